/*
 * Converts floats and vectors to and from their JSON spellings, and checks UTF-8 text. Writing
 * first chooses a form for each number (integer 0 or 1, decimal, or eight hex digits of the bit
 * pattern) and then builds the value. Vertices have their own rule for that choice and are stored
 * as parallel x and y arrays. Strict parsing reports failure and leaves its output alone, while
 * the lenient readers at the end build on the decoder's reading and replace what it refuses with a
 * usable float.
 */
#include "HalvexCodec.h"
#include "HalvexDecoder.h"
#include "HalvexImpl.h"
#include "HalvexKeys.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace halvex
{
namespace codec
{
namespace
{
// A 32-bit float at four bits a digit.
const int k_hexDigitCount = 8;
const char k_hexDigits[] = "0123456789ABCDEF";

uint32_t bitsOf(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

float floatOf(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Each byte's value as a hex digit, -1 for a byte that is none: the reader looks up eight for
// every hex float.
struct HexDigits
{
    // The initializer is needed before C++20, where a constexpr constructor may not leave a member
    // uninitialized.
    signed char value[256] = {};

    constexpr HexDigits()
    {
        // Must run before the two loops below, which overwrite the entries of real digits.
        for (int byte = 0; byte < 256; ++byte)
        {
            value[byte] = -1;
        }
        for (int digit = 0; digit < 10; ++digit)
        {
            value['0' + digit] = static_cast<signed char>(digit);
        }
        for (int digit = 0; digit < 6; ++digit)
        {
            value['A' + digit] = static_cast<signed char>(10 + digit);
            value['a' + digit] = static_cast<signed char>(10 + digit);
        }
    }
};
// Built at compile time, so it is ready even for code that runs during static initialization.
constexpr HexDigits k_hexValues;

int hexDigitValue(char digit)
{
    // Plain char may be signed; without the cast a byte from 0x80 up could index before the table.
    return k_hexValues.value[static_cast<unsigned char>(digit)];
}

// Negative zero compares equal to zero, so it counts here too.
bool isZero(b2Vec2 vector)
{
    return vector.x == 0.0f && vector.y == 0.0f;
}
} // namespace

// The type is tested first because JsonCpp's find accepts only objects and null. The result points
// into the object and is valid only while that member stays in place.
const Json::Value* find(const Json::Value& object, const char* key)
{
    if (!object.isObject())
    {
        return nullptr;
    }
    return object.find(key, key + std::strlen(key));
}

void appendQuotedHex(std::string& out, float value)
{
    uint32_t bits = bitsOf(value);
    char text[k_hexDigitCount + 2];
    text[0] = '"';
    for (int i = 0; i < k_hexDigitCount; ++i)
    {
        // Highest digit first: the shift runs from 28 at i = 0 down to 0 at i = 7.
        text[1 + i] = k_hexDigits[(bits >> (4 * (k_hexDigitCount - 1 - i))) & 0xF];
    }
    text[k_hexDigitCount + 1] = '"';
    // The ten bytes have no terminating NUL, so the length has to be passed.
    out.append(text, sizeof text);
}

std::string hexDigits(float value)
{
    std::string quoted;
    appendQuotedHex(quoted, value);
    return quoted.substr(1, k_hexDigitCount);
}

// Accepts exactly eight digits in either case and leaves value unchanged on failure. Every bit
// pattern passes, NaN and infinity included, so a caller that needs finite numbers must check for
// itself.
bool parseHex(const char* begin, const char* end, float& value)
{
    if (end - begin != k_hexDigitCount)
    {
        return false;
    }
    uint32_t bits = 0;
    int anyBad = 0; // negative once a byte is no hex digit
    for (const char* digit = begin; digit != end; ++digit)
    {
        int nibble = hexDigitValue(*digit);
        // A bad byte contributes -1, whose sign bit no later OR can clear, so one test after the
        // loop covers all eight digits.
        anyBad |= nibble;
        bits = (bits << 4) | static_cast<uint32_t>(nibble & 0xF);
    }
    if (anyBad < 0)
    {
        return false;
    }
    value = floatOf(bits);
    return true;
}

// Returns the length of the sequence at the given position, or 0 when it is malformed. The first
// byte is read unchecked, so at must lie before end; codepoint may be overwritten even when the
// result is 0.
size_t utf8Sequence(const char* at, const char* end, unsigned& codepoint)
{
    auto byte = [at](size_t i) { return static_cast<unsigned char>(at[i]); };
    unsigned first = byte(0);
    if (first < 0x80)
    {
        codepoint = first;
        return 1;
    }
    // The length of the sequence its first byte starts and the smallest code point it may hold.
    static const struct
    {
        // Exclusive upper bound for the first byte; rows ascend, so the first row that exceeds the
        // byte applies.
        unsigned below;
        // 0 marks bytes 0x80 to 0xBF, which can only continue a sequence.
        size_t length;
        unsigned leadMask;
        // Catches overlong spellings: C0 80 decodes to 0, which is below 0x80 and so refused.
        unsigned smallest;
    } k_sequences[] = {
        {0xC0, 0, 0, 0}, {0xE0, 2, 0x1F, 0x80}, {0xF0, 3, 0x0F, 0x800}, {0xF8, 4, 0x07, 0x10000}};
    for (const auto& sequence : k_sequences)
    {
        if (first >= sequence.below)
        {
            continue;
        }
        // Tested before the loop so that a sequence cut off by the end is not read past it.
        if (sequence.length == 0 || end - at < static_cast<ptrdiff_t>(sequence.length))
        {
            return 0;
        }
        codepoint = first & sequence.leadMask;
        for (size_t i = 1; i < sequence.length; ++i)
        {
            if ((byte(i) & 0xC0) != 0x80)
            {
                return 0;
            }
            // Each further byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            codepoint = (codepoint << 6) | (byte(i) & 0x3F);
        }
        bool surrogate = codepoint >= 0xD800 && codepoint <= 0xDFFF;
        return codepoint < sequence.smallest || surrogate || codepoint > 0x10FFFF ? 0
                                                                                  : sequence.length;
    }
    // Reached by first bytes from 0xF8 up, which start no sequence.
    return 0;
}

bool isUtf8(const std::string& text)
{
    const char* end = text.data() + text.size();
    unsigned codepoint = 0;
    for (const char* at = text.data(); at < end;)
    {
        size_t length = utf8Sequence(at, end, codepoint);
        if (length == 0)
        {
            return false;
        }
        // Length is at least 1 here, so the loop always advances; an empty text passes.
        at += length;
    }
    return true;
}

size_t byteOrderMarkLength(const char* text, size_t length)
{
    static const char k_byteOrderMark[] = "\xEF\xBB\xBF";
    // Leaves out the literal's terminating NUL, giving 3.
    const size_t k_markLength = sizeof k_byteOrderMark - 1;
    return length >= k_markLength && std::memcmp(text, k_byteOrderMark, k_markLength) == 0
               ? k_markLength
               : 0;
}

bool narrowToFloat(double wide, float& value)
{
    // Handled apart because NaN fails every comparison and the range test below would refuse it.
    if (std::isnan(wide))
    {
        value = NAN;
        return true;
    }
    // Every decimal below the midpoint between FLT_MAX and the next power of
    // two rounds to a finite float, FLT_MAX itself in every spelling.
    const double roundingLimit = std::ldexp(2.0 - std::ldexp(1.0, -24), 127);
    // The midpoint itself is refused, as are both infinities.
    if (!(std::fabs(wide) < roundingLimit))
    {
        return false;
    }
    // Values between FLT_MAX and the midpoint are clamped first, since converting a double outside
    // the float range is undefined.
    value = static_cast<float>(std::clamp(wide, -double(FLT_MAX), double(FLT_MAX)));
    return true;
}

// 0 and 1 become short integers in both spellings. NaN equals neither and takes the real or hex
// form.
ScalarForm scalarForm(float value, const Spelling& spelling)
{
    if (value == 0.0f)
    {
        return ScalarForm::zero;
    }
    if (value == 1.0f)
    {
        return ScalarForm::one;
    }
    return spelling.decimal ? ScalarForm::real : ScalarForm::hex;
}

// Differs from scalarForm: decimal vertices stay real even at 0 and 1, and in hex only 0 is
// shortened, so 1 is written as 3F800000.
ScalarForm vertexForm(float value, const Spelling& spelling)
{
    if (spelling.decimal)
    {
        return ScalarForm::real;
    }
    return value == 0.0f ? ScalarForm::zero : ScalarForm::hex;
}

namespace
{
Json::Value valueOf(float value, ScalarForm form)
{
    switch (form)
    {
    case ScalarForm::zero:
        return Json::Value(0);
    case ScalarForm::one:
        return Json::Value(1);
    case ScalarForm::real:
        // Every float is exactly representable as a double, so widening loses nothing.
        return Json::Value(static_cast<double>(value));
    case ScalarForm::hex:
        break;
    }
    return Json::Value(hexDigits(value));
}
} // namespace

void putScalar(Json::Value& slot, float value, const Spelling& spelling)
{
    slot = valueOf(value, scalarForm(value, spelling));
}

// A zero vector collapses to the integer 0, which jsonToVec turns back into a zero vector.
void putVector(Json::Value& slot, b2Vec2 vector, const Spelling& spelling)
{
    if (isZero(vector))
    {
        slot = 0;
        return;
    }
    putScalar(member(slot, keys::Vector::x), vector.x, spelling);
    putScalar(member(slot, keys::Vector::y), vector.y, spelling);
}

namespace
{
Json::Value vertexComponent(float value, const Spelling& spelling)
{
    return valueOf(value, vertexForm(value, spelling));
}
} // namespace

// The same index in both arrays forms one point, so x and y must always be written together.
void putVertex(Json::Value& list, Json::ArrayIndex index, b2Vec2 point, const Spelling& spelling)
{
    member(list, keys::Vector::x)[index] = vertexComponent(point.x, spelling);
    member(list, keys::Vector::y)[index] = vertexComponent(point.y, spelling);
}

// Appends after whatever the lists already hold; points must have at least count elements.
void putVertexList(Json::Value& list, const b2Vec2* points, int count, const Spelling& spelling)
{
    Json::Value& xs = member(list, keys::Vector::x);
    Json::Value& ys = member(list, keys::Vector::y);
    for (int i = 0; i < count; ++i)
    {
        xs.append(vertexComponent(points[i].x, spelling));
        ys.append(vertexComponent(points[i].y, spelling));
    }
}
} // namespace codec
} // namespace halvex

namespace
{
// The lenient reading of one scalar element: the decoder's reading, with what it refuses read
// leniently (a short or foreign hex text digit by digit, a decimal beyond the float range as
// an infinity) and wrong kinds as the default.
float lenientScalar(const Json::Value* value, float defaultValue)
{
    if (!value || value->isNull())
    {
        return defaultValue;
    }
    float out = 0.0f;
    switch (halvex::readNumber(halvex::JsonNode(*value), out))
    {
    case halvex::NumberProblem::none:
    case halvex::NumberProblem::notFinite:
        return out;
    case halvex::NumberProblem::badHex:
        // Keeps the digits that are readable instead of dropping the value.
        return Halvex::hexToFloat(value->asString());
    case halvex::NumberProblem::outOfRange:
        // Takes the sign from the document, so -1e60 reads as negative infinity.
        return std::copysign(INFINITY, value->asDouble());
    case halvex::NumberProblem::notNumber:
        break;
    }
    return defaultValue;
}
} // namespace

void Halvex::Impl::floatToJson(const char* name, float value, Json::Value& object)
{
    halvex::codec::putScalar(object[name], value, {m_options.decimalFloats});
}

void Halvex::Impl::vecToJson(const char* name, b2Vec2 vector, Json::Value& object, int index)
{
    // A negative index means one whole vector; otherwise name holds vertex lists and the index
    // picks a slot.
    if (index < 0)
    {
        halvex::codec::putVector(object[name], vector, {m_options.decimalFloats});
    }
    else
    {
        halvex::codec::putVertex(object[name], static_cast<Json::ArrayIndex>(index), vector,
                                 {m_options.decimalFloats});
    }
}

std::string Halvex::floatToHex(float value)
{
    return halvex::codec::hexDigits(value);
}

float Halvex::hexToFloat(const std::string& text)
{
    // Missing or foreign characters count as the digit 0.
    uint32_t bits = 0;
    // Always builds eight digits: "3F8" is padded to 3F800000 and gives 1.0, and characters past
    // the eighth are ignored.
    for (size_t i = 0; i < halvex::codec::k_hexDigitCount; ++i)
    {
        int nibble = i < text.size() ? halvex::codec::hexDigitValue(text[i]) : 0;
        bits = (bits << 4) | static_cast<uint32_t>(nibble < 0 ? 0 : nibble);
    }
    return halvex::codec::floatOf(bits);
}

float Halvex::jsonToFloat(const char* name, const Json::Value& object, float defaultValue)
{
    return lenientScalar(halvex::codec::find(object, name), defaultValue);
}

b2Vec2 Halvex::jsonToVec(const char* name, const Json::Value& object, int index,
                         b2Vec2 defaultValue)
{
    const Json::Value* value = halvex::codec::find(object, name);
    if (!value)
    {
        // The only use of defaultValue: once the key exists, an unreadable or missing axis reads
        // as 0.
        return defaultValue;
    }
    if (index < 0)
    {
        // Any integer, not just 0, reads as the zero vector.
        if (halvex::codec::isJsonInteger(*value))
        {
            return b2Vec2(0.0f, 0.0f);
        }
        return b2Vec2(jsonToFloat("x", *value, 0.0f), jsonToFloat("y", *value, 0.0f));
    }
    // Gives null for a missing axis, a non-array or an index past its end, which lenientScalar
    // turns into 0; x and y are checked separately, so lists of unequal length are tolerated.
    auto element = [&](const char* axis) -> const Json::Value*
    {
        const Json::Value* list = halvex::codec::find(*value, axis);
        if (!list || !list->isArray() || static_cast<Json::ArrayIndex>(index) >= list->size())
        {
            return nullptr;
        }
        return &(*list)[static_cast<Json::ArrayIndex>(index)];
    };
    return b2Vec2(lenientScalar(element("x"), 0.0f), lenientScalar(element("y"), 0.0f));
}
