#include "HalvexNumbers.h"

#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace halvex
{
namespace numbers
{
#if defined(__cpp_lib_to_chars)
// to_chars and from_chars never look at the locale.
void appendGeneral(std::string& out, double value, int precision)
{
    char digits[40];
    std::to_chars_result written =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::general, precision);
    out.append(digits, written.ptr);
}

namespace
{
template <typename Real> bool parse(const char* begin, const char* end, Real& value)
{
    // from_chars takes no leading '+', as JSON has none; a JSON number has no other sign rule.
    std::from_chars_result read = std::from_chars(begin, end, value, std::chars_format::general);
    return read.ec == std::errc() && read.ptr == end;
}
} // namespace

bool parseDouble(const char* begin, const char* end, double& value)
{
    if (parse(begin, end, value))
    {
        return true;
    }
    // Out of range: below it the nearest is a zero, which from_chars does not give; the C
    // library's strtod in the C locale does, and tells the two ends apart.
    static const locale_t k_cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    std::string copy(begin, end);
    char* stop = nullptr;
    value = strtod_l(copy.c_str(), &stop, k_cLocale);
    return stop == copy.c_str() + copy.size() && std::isfinite(value);
}

bool parseFloat(const char* begin, const char* end, float& value)
{
    return parse(begin, end, value);
}
#else
// A standard library without floating-point to_chars (libc++, which the web build uses) sits on a
// C library whose printf and strtod have no locale of their own (the web's musl): they are what
// to_chars and from_chars are defined as.
void appendGeneral(std::string& out, double value, int precision)
{
    char digits[40];
    int length = std::snprintf(digits, sizeof digits, "%.*g", precision, value);
    out.append(digits, static_cast<size_t>(length));
}

namespace
{
// The conversion of the whole text, with errno set as the C library sets it.
template <typename Real, typename Convert>
bool convertAll(const char* begin, const char* end, Real& value, Convert convert)
{
    std::string copy(begin, end);
    char* stop = nullptr;
    errno = 0;
    value = convert(copy.c_str(), &stop);
    return stop == copy.c_str() + copy.size();
}
} // namespace

bool parseDouble(const char* begin, const char* end, double& value)
{
    return convertAll(begin, end, value,
                      [](const char* text, char** stop) { return std::strtod(text, stop); }) &&
           std::isfinite(value);
}

bool parseFloat(const char* begin, const char* end, float& value)
{
    return convertAll(begin, end, value,
                      [](const char* text, char** stop) { return std::strtof(text, stop); }) &&
           errno != ERANGE;
}
#endif

std::string general(double value, int precision)
{
    std::string text;
    appendGeneral(text, value, precision);
    return text;
}
} // namespace numbers
} // namespace halvex
