#include "HalvexNumbers.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace halvex
{
namespace numbers
{
#if defined(__cpp_lib_to_chars)
// to_chars and from_chars never look at the locale.
std::string general(double value, int precision)
{
    char digits[40];
    std::to_chars_result written =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::general, precision);
    return std::string(digits, written.ptr);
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
    return parse(begin, end, value);
}

bool parseFloat(const char* begin, const char* end, float& value)
{
    return parse(begin, end, value);
}
#else
// A C library without floating-point to_chars (libc++, which the web build uses) sits on a C
// library whose printf and strtod have no locale of their own (the web's musl): they are what
// to_chars and from_chars are defined as.
std::string general(double value, int precision)
{
    char digits[40];
    int length = std::snprintf(digits, sizeof digits, "%.*g", precision, value);
    return std::string(digits, static_cast<size_t>(length));
}

namespace
{
template <typename Real, typename Convert>
bool parse(const char* begin, const char* end, Real& value, Convert convert)
{
    constexpr size_t k_shortNumber = 64;
    size_t length = static_cast<size_t>(end - begin);
    char shortCopy[k_shortNumber];
    std::string longCopy;
    const char* copy = shortCopy;
    if (length < k_shortNumber)
    {
        std::memcpy(shortCopy, begin, length);
        shortCopy[length] = '\0';
    }
    else
    {
        longCopy.assign(begin, end);
        copy = longCopy.c_str();
    }
    char* stop = nullptr;
    errno = 0;
    value = convert(copy, &stop);
    return errno != ERANGE && stop == copy + length;
}
} // namespace

bool parseDouble(const char* begin, const char* end, double& value)
{
    return parse(begin, end, value,
                 [](const char* text, char** stop) { return std::strtod(text, stop); });
}

bool parseFloat(const char* begin, const char* end, float& value)
{
    return parse(begin, end, value,
                 [](const char* text, char** stop) { return std::strtof(text, stop); });
}
#endif
} // namespace numbers
} // namespace halvex
