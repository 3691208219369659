#include "HalvexFastRead.h"

#include "HalvexCodec.h"
#include "HalvexDecoder.h"

#include <rapidjson/reader.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>

namespace halvex
{
namespace
{
// JsonCpp refuses values nested deeper than 1000; well before that, leave the
// verdict to it.
const unsigned k_maxFastDepth = 900;

// Numbers come as their text and are converted here, the way JsonCpp converts them.
const unsigned k_parseFlags = rapidjson::kParseCommentsFlag | rapidjson::kParseIterativeFlag |
                              rapidjson::kParseNumbersAsStringsFlag;

// A number's text as the nearest double; false beyond the double's range. strtod rounds as
// from_chars does and is in every standard library (libc++, which the web build uses, has no
// floating-point from_chars); the text is copied to end it with a NUL.
bool readDouble(const char* text, const char* end, double& real)
{
    constexpr size_t k_shortNumber = 64;
    size_t length = static_cast<size_t>(end - text);
    char shortCopy[k_shortNumber];
    std::string longCopy;
    const char* copy = shortCopy;
    if (length < k_shortNumber)
    {
        std::memcpy(shortCopy, text, length);
        shortCopy[length] = '\0';
    }
    else
    {
        longCopy.assign(text, end);
        copy = longCopy.c_str();
    }
    char* stop = nullptr;
    errno = 0;
    real = std::strtod(copy, &stop);
    return errno != ERANGE && stop == copy + length;
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

const char* skipSpaces(const char* at, const char* end)
{
    while (at < end && isSpace(*at))
    {
        ++at;
    }
    return at;
}

// The end of a comment starting at `slash`, or null when the slash starts none.
const char* commentEnd(const char* slash, const char* end)
{
    if (slash + 1 >= end)
    {
        return nullptr;
    }
    if (slash[1] == '/')
    {
        const void* newline = std::memchr(slash + 2, '\n', static_cast<size_t>(end - slash - 2));
        return newline ? static_cast<const char*>(newline) + 1 : end;
    }
    if (slash[1] == '*')
    {
        const void* close = memmem(slash + 2, static_cast<size_t>(end - slash - 2), "*/", 2);
        return close ? static_cast<const char*>(close) + 2 : end;
    }
    return nullptr;
}

// Where RapidJSON and JsonCpp read the same text differently, judged from the
// text alone (a slash inside a string may look like a comment here; that only
// costs the fast path):
// - a NUL byte ends RapidJSON's text but not JsonCpp's;
// - a lone carriage return ends a // comment for JsonCpp only;
// - JsonCpp refuses a comment between a key and its colon, and a comment
//   inside an otherwise empty array.
bool readsDifferently(const std::string& text)
{
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (std::memchr(begin, '\0', text.size()))
    {
        return true;
    }
    for (const char* at = begin;
         (at = static_cast<const char*>(std::memchr(at, '\r', static_cast<size_t>(end - at))));
         ++at)
    {
        if (at + 1 == end || at[1] != '\n')
        {
            return true;
        }
    }
    for (const char* slash = begin;
         (slash =
              static_cast<const char*>(std::memchr(slash, '/', static_cast<size_t>(end - slash))));
         ++slash)
    {
        const char* after = commentEnd(slash, end);
        if (!after)
        {
            continue;
        }
        after = skipSpaces(after, end);
        if (after < end && *after == ':')
        {
            return true;
        }
        const char* before = slash;
        while (before > begin && isSpace(before[-1]))
        {
            --before;
        }
        if (after < end && *after == ']' && before > begin &&
            (before[-1] == '[' || before[-1] == '/'))
        {
            return true;
        }
    }
    return false;
}

// Builds the document and stops the parse at what JsonCpp would treat
// differently: nesting near its limit, and numbers beyond the double range.
class CheckedBuilder
{
  public:
    explicit CheckedBuilder(rapidjson::Document& document) : m_document(document) {}

    bool Null() { return value() && m_document.Null(); }
    bool Bool(bool b) { return value() && m_document.Bool(b); }
    bool Int(int i) { return value() && m_document.Int(i); }
    bool Uint(unsigned i) { return value() && m_document.Uint(i); }
    bool Int64(int64_t i) { return value() && m_document.Int64(i); }
    bool Uint64(uint64_t i) { return value() && m_document.Uint64(i); }
    bool Double(double d) { return value() && m_document.Double(d); }
    // JsonCpp's rule: a number spelled without '.', 'e', 'E', '+' or an inner
    // '-' is an integer when it fits 64 bits, anything else a double.
    bool RawNumber(const char* text, rapidjson::SizeType length, bool)
    {
        if (!value())
        {
            return false;
        }
        const char* end = text + length;
        bool integer =
            std::find_if(text + 1, end,
                         [](char c) {
                             return c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-';
                         }) == end;
        if (integer && integerNumber(text, end))
        {
            return true;
        }
        double real = 0.0;
        // Beyond the double range JsonCpp refuses or rounds to 0: its verdict.
        return readDouble(text, end, real) && m_document.Double(real);
    }
    bool String(const char* text, rapidjson::SizeType length, bool copy)
    {
        return value() && m_document.String(text, length, copy);
    }
    bool StartObject() { return open() && m_document.StartObject(); }
    bool Key(const char* text, rapidjson::SizeType length, bool copy)
    {
        return m_document.Key(text, length, copy);
    }
    bool EndObject(rapidjson::SizeType count)
    {
        --m_depth;
        return m_document.EndObject(count);
    }
    bool StartArray() { return open() && m_document.StartArray(); }
    bool EndArray(rapidjson::SizeType count)
    {
        --m_depth;
        return m_document.EndArray(count);
    }

  private:
    bool value() const { return m_depth < k_maxFastDepth; }
    // False when it does not fit 64 bits, and so is a double.
    bool integerNumber(const char* text, const char* end)
    {
        bool negative = *text == '-';
        uint64_t magnitude = 0;
        std::from_chars_result read = std::from_chars(text + negative, end, magnitude);
        if (read.ec != std::errc() || read.ptr != end)
        {
            return false;
        }
        if (!negative)
        {
            return m_document.Uint64(magnitude);
        }
        const uint64_t mostNegative = uint64_t(1) << 63;
        return magnitude <= mostNegative && m_document.Int64(static_cast<int64_t>(~magnitude + 1));
    }
    bool open()
    {
        if (!value())
        {
            return false;
        }
        ++m_depth;
        return true;
    }

    rapidjson::Document& m_document;
    unsigned m_depth = 0;
};

bool parse(std::string& text, rapidjson::Document& document)
{
    bool parsed = false;
    auto generate = [&text, &parsed](rapidjson::Document& target)
    {
        CheckedBuilder builder(target);
        rapidjson::InsituStringStream stream(&text[codec::byteOrderMarkLength(text)]);
        rapidjson::Reader reader;
        parsed =
            !reader.Parse<k_parseFlags | rapidjson::kParseInsituFlag>(stream, builder).IsError();
        return parsed;
    };
    document.Populate(generate);
    return parsed;
}
} // namespace

FastRead fastRead(std::string& text, ScenePlan& scene, std::string& error)
{
    if (readsDifferently(text))
    {
        return FastRead::fallBack;
    }
    rapidjson::Document document;
    if (!parse(text, document))
    {
        return FastRead::fallBack;
    }
    SceneDecoder<RapidNode> decoder;
    if (!decoder.decodeScene(RapidNode(document), scene))
    {
        error = decoder.error();
        return FastRead::refused;
    }
    return FastRead::decoded;
}
} // namespace halvex
