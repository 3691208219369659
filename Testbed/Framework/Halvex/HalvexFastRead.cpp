#include "HalvexFastRead.h"

#include "HalvexCodec.h"
#include "HalvexDecoder.h"
#include "HalvexNumbers.h"

#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <charconv>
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
bool readsDifferently(const char* begin, const char* end)
{
    if (std::memchr(begin, '\0', static_cast<size_t>(end - begin)))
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
        return numbers::parseDouble(text, end, real) && m_document.Double(real);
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

// Parses the stream into the document with the builder's checks.
template <unsigned k_flags, class Stream> bool parse(Stream& stream, rapidjson::Document& document)
{
    bool parsed = false;
    auto generate = [&stream, &parsed](rapidjson::Document& target)
    {
        CheckedBuilder builder(target);
        rapidjson::Reader reader;
        parsed = !reader.Parse<k_parseFlags | k_flags>(stream, builder).IsError();
        return parsed;
    };
    document.Populate(generate);
    return parsed;
}

FastRead decode(const rapidjson::Document& document, ScenePlan& scene, Refusal& refusal)
{
    SceneDecoder<RapidNode> decoder;
    if (!decoder.decodeScene(RapidNode(document), scene))
    {
        refusal = decoder.refusal();
        return FastRead::refused;
    }
    return FastRead::decoded;
}
} // namespace

FastRead fastReadInPlace(std::string& text, ScenePlan& scene, Refusal& refusal)
{
    if (readsDifferently(text.data(), text.data() + text.size()))
    {
        return FastRead::fallBack;
    }
    rapidjson::Document document;
    rapidjson::InsituStringStream stream(
        &text[codec::byteOrderMarkLength(text.data(), text.size())]);
    if (!parse<rapidjson::kParseInsituFlag>(stream, document))
    {
        return FastRead::fallBack;
    }
    return decode(document, scene, refusal);
}

FastRead fastRead(const char* text, size_t length, ScenePlan& scene, Refusal& refusal)
{
    if (readsDifferently(text, text + length))
    {
        return FastRead::fallBack;
    }
    size_t mark = codec::byteOrderMarkLength(text, length);
    rapidjson::Document document;
    rapidjson::MemoryStream stream(text + mark, length - mark);
    if (!parse<0>(stream, document))
    {
        return FastRead::fallBack;
    }
    return decode(document, scene, refusal);
}
} // namespace halvex
