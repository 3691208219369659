#include "HalvexNumbers.h"

#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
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

namespace
{
// A float's value times a power of ten, as an integer of 17 digits, exactly: the float is
// m 2^e with m below 2^24, so the product fits 128 bits wherever the scale stays within these.
__extension__ typedef unsigned __int128 Wide;
const int k_floatDigits = 17;
const uint64_t k_lowestDigits = 10000000000000000ull; // 10^16
const int k_maxScale = 31;                            // m 10^31 stays below 2^128
const int k_maxShift = 127;
const int k_lowestExponent = -4; // below it, and at 17 or above, "%g" is scientific

struct PowersOfTen
{
    Wide power[k_maxScale + 1];
    PowersOfTen()
    {
        power[0] = 1;
        for (int i = 1; i <= k_maxScale; ++i)
        {
            power[i] = power[i - 1] * 10;
        }
    }
};

// The float's magnitude m 2^e times 10^scale, rounded down, and whether rounding it to nearest
// (ties to even) raises it by one; false where it is no whole number of 128 bits (a value of
// 10^17 or more, or one too small for the scale).
bool scaled(uint32_t mantissa, int exponent, int scale, uint64_t& digits, bool& roundsUp)
{
    static const PowersOfTen k_powers;
    if (scale < 0 || scale > k_maxScale || -exponent > k_maxShift)
    {
        return false;
    }
    Wide product = mantissa * k_powers.power[scale];
    roundsUp = false;
    if (exponent >= 0)
    {
        digits = static_cast<uint64_t>(product << exponent);
        return true;
    }
    int shift = -exponent;
    Wide rest = product & ((Wide(1) << shift) - 1);
    Wide half = Wide(1) << (shift - 1);
    digits = static_cast<uint64_t>(product >> shift);
    roundsUp = rest > half || (rest == half && (digits & 1) != 0);
    return true;
}

// The 17 significant digits of a finite float other than zero and their decimal exponent;
// false where the value lies beyond what scaled() holds.
bool significantDigits(float magnitude, char (&text)[k_floatDigits], int& decimalExponent)
{
    uint32_t bits;
    std::memcpy(&bits, &magnitude, sizeof bits);
    const uint32_t k_fractionBits = 23;
    const int k_exponentBias = 150; // 127 and the 23 fraction bits
    uint32_t field = bits >> k_fractionBits;
    uint32_t mantissa = bits & ((1u << k_fractionBits) - 1);
    int exponent = 1 - k_exponentBias;
    if (field != 0)
    {
        mantissa |= 1u << k_fractionBits;
        exponent = static_cast<int>(field) - k_exponentBias;
    }
    // log10(2) as 1233 / 4096 puts the estimate within one of the decimal exponent.
    int topBit = exponent + 31 - __builtin_clz(mantissa);
    int estimate = topBit >= 0 ? (topBit * 1233) >> 12 : -((-topBit * 1233 + 4095) >> 12);
    uint64_t digits = 0;
    bool roundsUp = false;
    for (;;)
    {
        if (!scaled(mantissa, exponent, k_floatDigits - 1 - estimate, digits, roundsUp))
        {
            return false;
        }
        if (digits < k_lowestDigits)
        {
            --estimate;
        }
        else if (digits >= 10 * k_lowestDigits)
        {
            ++estimate;
        }
        else
        {
            break;
        }
    }
    digits += roundsUp ? 1 : 0;
    if (digits == 10 * k_lowestDigits)
    {
        digits = k_lowestDigits;
        ++estimate;
    }
    static const char k_pairs[] = "00010203040506070809101112131415161718192021222324252627282930"
                                  "31323334353637383940414243444546474849505152535455565758596061"
                                  "62636465666768697071727374757677787980818283848586878889909192"
                                  "93949596979899";
    for (int i = k_floatDigits - 2; i > 0; i -= 2)
    {
        std::memcpy(text + i, k_pairs + 2 * (digits % 100), 2);
        digits /= 100;
    }
    text[0] = static_cast<char>('0' + digits);
    decimalExponent = estimate;
    return true;
}

// Where the digits end once the zeros that end them are dropped.
char* significantEnd(char* first, char* last)
{
    while (last > first && last[-1] == '0')
    {
        --last;
    }
    return last;
}

// The digits from first to last, without the zeros that end them, after a point; returns the
// end of what is written.
char* putFraction(char* at, char* first, char* last)
{
    last = significantEnd(first, last);
    if (last == first)
    {
        return at;
    }
    *at++ = '.';
    std::memmove(at, first, static_cast<size_t>(last - first));
    return at + (last - first);
}

char* putExponent(char* at, int exponent)
{
    *at++ = 'e';
    *at++ = exponent < 0 ? '-' : '+';
    int size = exponent < 0 ? -exponent : exponent;
    if (size < 10)
    {
        *at++ = '0';
    }
    return std::to_chars(at, at + 3, size).ptr;
}
} // namespace

void appendFloat17(std::string& out, float value)
{
    char digits[k_floatDigits];
    int exponent = 0;
    if (!std::isfinite(value) || value == 0.0f ||
        !significantDigits(std::fabs(value), digits, exponent))
    {
        appendGeneral(out, static_cast<double>(value), k_floatDigits);
        return;
    }
    char* const end = digits + k_floatDigits;
    char text[32]; // a sign, 17 digits, "0.000", a point and "e-38" at most
    char* at = text;
    if (value < 0.0f)
    {
        *at++ = '-';
    }
    if (exponent < k_lowestExponent || exponent >= k_floatDigits)
    {
        *at++ = digits[0];
        at = putFraction(at, digits + 1, end);
        at = putExponent(at, exponent);
    }
    else if (exponent >= 0)
    {
        std::memcpy(at, digits, static_cast<size_t>(exponent + 1));
        at = putFraction(at + exponent + 1, digits + exponent + 1, end);
    }
    else
    {
        *at++ = '0';
        *at++ = '.';
        std::memset(at, '0', static_cast<size_t>(-exponent - 1));
        at += -exponent - 1;
        char* last = significantEnd(digits, end);
        std::memcpy(at, digits, static_cast<size_t>(last - digits));
        at += last - digits;
    }
    out.append(text, at);
}

std::string general(double value, int precision)
{
    std::string text;
    appendGeneral(text, value, precision);
    return text;
}
} // namespace numbers
} // namespace halvex
