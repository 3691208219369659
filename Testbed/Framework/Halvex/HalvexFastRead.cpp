// The document text read with JsonCpp's own grammar (Json::Reader with its default features:
// comments allowed, any value at the root, text after it ignored), transcribed token for token,
// so that this reader accepts exactly the texts JsonCpp accepts and reads the same values from
// them, comments and all. The values go into a RapidJSON document, which the decoder reads
// through RapidNode with JsonCpp's answers.
#include "HalvexFastRead.h"

#include "HalvexCodec.h"
#include "HalvexDecoder.h"
#include "HalvexNumbers.h"

#include <rapidjson/document.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace halvex
{
namespace
{
// Json::Reader throws on a value nested this deep (its stack limit).
const size_t k_jsonCppDepthLimit = 1000;

// The bytes the tokenizer skips over in runs: JsonCpp's spaces between tokens, and the bytes
// that end a run of plain bytes in a string.
struct ByteClasses
{
    bool space[256] = {};
    bool stringStop[256] = {};

    constexpr ByteClasses()
    {
        for (unsigned char c : {' ', '\t', '\r', '\n'})
        {
            space[c] = true;
        }
        stringStop[static_cast<unsigned char>('"')] = true;
        stringStop[static_cast<unsigned char>('\\')] = true;
    }
};
constexpr ByteClasses k_classes;

// A string this short that the document copies is held inside its value (RapidJSON's short
// strings on a 64-bit machine), costing no room of its own. The decoder reads the keys and short
// strings again after the parse, so such a copy spares it going back to the text, which by then
// has left the cache.
const rapidjson::SizeType k_heldLength = 13;

// The names of a document's longer keys, each kept once. A document repeats a few dozen key
// names many thousand times; a key that points at its one copy here, rather than into the text,
// is still in the cache when the decoder reads it again after the parse.
class KeyNames
{
  public:
    KeyNames() : m_slots(k_slots, nullptr) {}

    // The kept copy of these bytes, or null once the names fill their room (a document of
    // made-up keys then points into its text as before).
    const char* held(const char* name, rapidjson::SizeType size)
    {
        for (size_t at = hash(name, size), probes = 0; probes < k_slots; at = next(at), ++probes)
        {
            const std::string* slot = m_slots[at];
            if (!slot)
            {
                return keep(at, name, size);
            }
            if (slot->size() == size && std::memcmp(slot->data(), name, size) == 0)
            {
                return slot->data();
            }
        }
        return nullptr;
    }

  private:
    static const size_t k_slots = 512;
    static const size_t k_mostNames = k_slots / 2;

    static size_t hash(const char* name, rapidjson::SizeType size)
    {
        auto byte = [name](size_t i)
        { return static_cast<size_t>(static_cast<unsigned char>(name[i])); };
        return (size * 131 + byte(0) * 31 + byte(size / 2) * 7 + byte(size - 1)) & (k_slots - 1);
    }

    static size_t next(size_t at) { return (at + 1) & (k_slots - 1); }

    const char* keep(size_t at, const char* name, rapidjson::SizeType size)
    {
        if (m_names.size() == k_mostNames)
        {
            return nullptr;
        }
        m_names.emplace_back(name, size);
        m_slots[at] = &m_names.back();
        return m_names.back().data();
    }

    std::deque<std::string> m_names;
    std::vector<const std::string*> m_slots;
};

const ptrdiff_t k_spaceWordSize = sizeof(uint64_t);

// How many of the eight bytes at `at` are spaces before the first that is not one.
ptrdiff_t leadingSpaces(const char* at)
{
    static const uint64_t k_spaces = 0x2020202020202020u;
    uint64_t word = 0;
    std::memcpy(&word, at, sizeof word);
    uint64_t other = word ^ k_spaces;
    if (other == 0)
    {
        return k_spaceWordSize;
    }
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    return __builtin_ctzll(other) / 8;
#else
    return __builtin_clzll(other) / 8;
#endif
}

// A decimal number's double nudged off a midpoint between two floats it lands on by rounding,
// towards the float nearest to the exact decimal, so that narrowing it to a float rounds once:
// "1.0000000596046448" lies above the midpoint 1 + 2^-24 that its double is.
double roundingOnce(double real, const char* text, const char* end)
{
    // For that text the double is 1 + 2^-24 and near is 1.0, because a tie goes to the even float.
    // The next float up is 1 + 2^-23, and the average of the two equals real, so the double alone
    // no longer tells on which side the decimal lies. parseFloat goes back to the digits and gives
    // 1 + 2^-23; real then moves up by one double and narrows to that float instead of 1.0.
    float near = static_cast<float>(real);
    // A double that is itself a float narrows without rounding, so there is no tie to settle.
    if (static_cast<double>(near) == real)
    {
        return real;
    }
    double limit = std::ldexp(2.0 - std::ldexp(1.0, -24), 127); // FLT_MAX + half its last place
    // Above FLT_MAX there is no finite neighbour to average with: a real equal to limit narrows to
    // infinity. That midpoint is therefore compared by value, and the isfinite test keeps infinity
    // out of the averaging.
    bool midpoint = std::fabs(real) == limit;
    if (!midpoint && std::isfinite(near))
    {
        float other = std::nextafter(near, real > near ? INFINITY : -INFINITY);
        midpoint = (static_cast<double>(near) + static_cast<double>(other)) / 2.0 == real;
    }
    float exact = 0.0f;
    if (!midpoint || !numbers::parseFloat(text, end, exact))
    {
        return real;
    }
    // One step between doubles is far smaller than the gap between floats, so this settles the tie
    // without reaching past either neighbour.
    return std::nextafter(real, static_cast<double>(exact));
}

class Grammar
{
  public:
    Grammar(const char* begin, const char* end, bool strict, rapidjson::Document& document,
            KeyNames* names)
        : m_at(begin), m_end(end), m_strict(strict), m_document(document), m_names(names)
    {
    }

    // Json::Reader::parse: one value, then one more token that is read and ignored. Strict:
    // nothing but spaces and comments after the value.
    bool parse()
    {
        if (!readValue())
        {
            return false;
        }
        Token token;
        // Unless strict, what this finds is dropped, so even a broken token after the value does
        // not refuse the text.
        skipCommentTokens(token);
        // A NUL byte in the text also reads as endOfStream, so the token must start at m_end too
        // before the text counts as finished. An unclosed comment arrives as an error token and is
        // refused as well.
        if (m_strict && (token.type != Type::endOfStream || token.start != m_end))
        {
            return problem(token.start, "Extra text after the document");
        }
        return true;
    }

    // Set when a strict rule, not the grammar, refused the text.
    const char* problemAt() const { return m_problemAt; }
    const std::string& problemText() const { return m_problem; }

  private:
    enum class Type
    {
        objectBegin,
        objectEnd,
        arrayBegin,
        arrayEnd,
        string,
        number,
        trueValue,
        falseValue,
        nullValue,
        arraySeparator,
        memberSeparator,
        comment,
        endOfStream,
        error
    };

    struct Token
    {
        Type type = Type::error;
        const char* start = nullptr;
        const char* end = nullptr;
        bool escaped = false; // a string holding a backslash
        bool real = false;    // a number with a fraction or an exponent
    };

    // A string's bytes: where the token holds no escape, the bytes in the text itself, which
    // outlives the document; otherwise decoded into m_text and copied.
    struct Text
    {
        const char* data = nullptr;
        rapidjson::SizeType size = 0;
        bool copy = false;

        bool copied() const { return copy || size <= k_heldLength; }
    };

    // Returns false so that a strict check can record its reason and fail in one statement.
    // fastRead tells a strict refusal from a grammar failure by m_problemAt being set.
    bool problem(const char* at, const std::string& what)
    {
        m_problemAt = at;
        m_problem = what;
        return false;
    }

    // At the end this gives '\0' without moving. A NUL byte in the text gives the same character
    // but is consumed, so code that must tell the two apart compares m_at with m_end.
    char nextChar() { return m_at == m_end ? '\0' : *m_at++; }

    // Byte by byte, and after each space (a line end before an indentation) the run of spaces
    // that follows eight bytes at a time: indentation is long runs of spaces.
    void skipSpaces()
    {
        while (m_at != m_end && k_classes.space[static_cast<unsigned char>(*m_at)])
        {
            ++m_at;
            while (m_end - m_at >= k_spaceWordSize)
            {
                ptrdiff_t run = leadingSpaces(m_at);
                m_at += run;
                if (run != k_spaceWordSize)
                {
                    break;
                }
            }
        }
    }

    // Compares what follows the first letter, which readToken has already taken. The length is
    // tested first so that nothing at or beyond m_end is read, and m_at moves only on a full
    // match.
    bool match(const char* pattern, int length)
    {
        if (m_end - m_at < length)
        {
            return false;
        }
        for (int i = length; i--;)
        {
            if (m_at[i] != pattern[i])
            {
                return false;
            }
        }
        m_at += length;
        return true;
    }

    bool readToken(Token& token)
    {
        skipSpaces();
        token.start = m_at;
        token.escaped = false;
        token.real = false;
        char c = nextChar();
        bool ok = true;
        switch (c)
        {
        case '{':
            token.type = Type::objectBegin;
            break;
        case '}':
            token.type = Type::objectEnd;
            break;
        case '[':
            token.type = Type::arrayBegin;
            break;
        case ']':
            token.type = Type::arrayEnd;
            break;
        case '"':
            token.type = Type::string;
            ok = readString(token);
            break;
        case '/':
            token.type = Type::comment;
            ok = readComment();
            break;
        case '0':
        case '1':
        case '2':
        case '3':
        case '4':
        case '5':
        case '6':
        case '7':
        case '8':
        case '9':
        case '-':
            token.type = Type::number;
            readNumber(token);
            break;
        case 't':
            token.type = Type::trueValue;
            ok = match("rue", 3);
            break;
        case 'f':
            token.type = Type::falseValue;
            ok = match("alse", 4);
            break;
        case 'n':
            token.type = Type::nullValue;
            ok = match("ull", 3);
            break;
        case ',':
            token.type = Type::arraySeparator;
            break;
        case ':':
            token.type = Type::memberSeparator;
            break;
        case '\0':
            token.type = Type::endOfStream;
            break;
        default:
            ok = false;
            break;
        }
        if (!ok)
        {
            token.type = Type::error;
        }
        token.end = m_at;
        return ok;
    }

    void skipCommentTokens(Token& token)
    {
        // A broken comment ends the loop too, because its type has become error. The result of
        // readToken is dropped here, so callers must judge the token by its type.
        do
        {
            readToken(token);
        } while (token.type == Type::comment);
    }

    bool readComment()
    {
        char c = nextChar();
        if (c == '*')
        {
            return readBlockComment();
        }
        if (c == '/')
        {
            readLineComment();
            return true;
        }
        return false;
    }

    bool readBlockComment()
    {
        // Two bytes must remain, because once nextChar has taken one, the other is read through
        // *m_at. The loop takes the '*' and the last nextChar takes the '/'.
        while (m_at + 1 < m_end)
        {
            char c = nextChar();
            if (c == '*' && *m_at == '/')
            {
                break;
            }
        }
        return nextChar() == '/';
    }

    // To the end of the line: a newline, a carriage return and a newline, or a carriage return.
    void readLineComment()
    {
        while (m_at != m_end)
        {
            char c = nextChar();
            if (c == '\n')
            {
                break;
            }
            if (c == '\r')
            {
                if (m_at != m_end && *m_at == '\n')
                {
                    nextChar();
                }
                break;
            }
        }
    }

    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    const char* skipDigits(const char* c) const
    {
        while (c != m_end && isDigit(*c))
        {
            ++c;
        }
        return c;
    }

    bool at(const char* c, char wanted) const { return c != m_end && *c == wanted; }

    // The longest run of digits, a fraction and an exponent, each part optional. A fraction or
    // an exponent makes it real.
    void readNumber(Token& token)
    {
        const char* c = skipDigits(m_at);
        if (at(c, '.'))
        {
            token.real = true;
            c = skipDigits(c + 1);
        }
        if (at(c, 'e') || at(c, 'E'))
        {
            token.real = true;
            ++c;
            if (at(c, '+') || at(c, '-'))
            {
                ++c;
            }
            c = skipDigits(c);
        }
        m_at = c;
    }

    // To the closing quote, over the plain bytes in runs; an escape takes the byte after it,
    // whatever it is. Without a closing quote the token runs to the end of the text.
    bool readString(Token& token)
    {
        const char* c = m_at;
        for (;;)
        {
            while (c != m_end && !k_classes.stringStop[static_cast<unsigned char>(*c)])
            {
                ++c;
            }
            if (c == m_end)
            {
                m_at = m_end;
                return false;
            }
            if (*c++ == '"')
            {
                m_at = c;
                return true;
            }
            token.escaped = true;
            if (c != m_end)
            {
                ++c;
            }
        }
    }

    bool readValue()
    {
        if (m_depth >= k_jsonCppDepthLimit)
        {
            return false;
        }
        Token token;
        skipCommentTokens(token);
        switch (token.type)
        {
        case Type::objectBegin:
            return readObject();
        case Type::arrayBegin:
            return readArray();
        case Type::number:
            return decodeNumber(token);
        case Type::string:
        {
            Text text;
            return decodeString(token, text) &&
                   m_document.String(text.data, text.size, text.copied());
        }
        case Type::trueValue:
            return m_document.Bool(true);
        case Type::falseValue:
            return m_document.Bool(false);
        case Type::nullValue:
            return m_document.Null();
        default:
            return false;
        }
    }

    // A longer key found in the text is pointed at its name's one copy.
    bool addKey(const Text& key)
    {
        const char* held = key.copied() || !m_names ? nullptr : m_names->held(key.data, key.size);
        return held ? m_document.Key(held, key.size, false)
                    : m_document.Key(key.data, key.size, key.copied());
    }

    bool readObject()
    {
        m_document.StartObject();
        ++m_depth;
        std::vector<std::string> keys;
        Token name;
        rapidjson::SizeType count = 0;
        bool lastKeyEmpty = true;
        while (readToken(name))
        {
            bool ok = true;
            while (name.type == Type::comment && ok)
            {
                ok = readToken(name);
            }
            if (!ok)
            {
                break;
            }
            // JsonCpp takes "}" here only while the last key it read is empty.
            if (name.type == Type::objectEnd && lastKeyEmpty)
            {
                return closeObject(count);
            }
            Text key;
            if (name.type != Type::string || !decodeString(name, key))
            {
                return false;
            }
            lastKeyEmpty = key.size == 0;
            if (m_strict && !uniqueKey(keys, key, name.start))
            {
                return false;
            }
            addKey(key);
            Token colon;
            if (!readToken(colon) || colon.type != Type::memberSeparator || !readValue())
            {
                return false;
            }
            ++count;
            Token comma;
            if (!readToken(comma) ||
                (comma.type != Type::objectEnd && comma.type != Type::arraySeparator &&
                 comma.type != Type::comment))
            {
                return false;
            }
            // After comments JsonCpp takes any one token as the separator.
            ok = true;
            while (comma.type == Type::comment && ok)
            {
                ok = readToken(comma);
            }
            if (comma.type == Type::objectEnd)
            {
                return closeObject(count);
            }
        }
        return false;
    }

    bool closeObject(rapidjson::SizeType count)
    {
        // The failing returns leave m_depth raised, which does no harm because the first false
        // ends the whole parse.
        --m_depth;
        return m_document.EndObject(count);
    }

    // Strict: a key given twice in one object.
    bool uniqueKey(std::vector<std::string>& keys, const Text& key, const char* at)
    {
        std::string spelled(key.data, key.size);
        for (const std::string& known : keys)
        {
            if (known == spelled)
            {
                return problem(at, "Duplicate key \"" + spelled + "\"");
            }
        }
        keys.push_back(spelled);
        return true;
    }

    bool readArray()
    {
        m_document.StartArray();
        ++m_depth;
        rapidjson::SizeType count = 0;
        skipSpaces();
        // The empty array is caught here because readValue takes "]" for no value. Just spaces are
        // skipped first, so an array holding nothing but a comment is refused, while such an
        // object is accepted.
        if (m_at != m_end && *m_at == ']')
        {
            ++m_at;
            --m_depth;
            return m_document.EndArray(0);
        }
        for (;;)
        {
            if (!readValue())
            {
                return false;
            }
            ++count;
            Token token;
            bool ok = readToken(token);
            // Unlike in an object, the token after the comments must still be a comma or the
            // closing bracket.
            while (token.type == Type::comment && ok)
            {
                ok = readToken(token);
            }
            if (!ok || (token.type != Type::arraySeparator && token.type != Type::arrayEnd))
            {
                return false;
            }
            if (token.type == Type::arrayEnd)
            {
                --m_depth;
                return m_document.EndArray(count);
            }
        }
    }

    // JsonCpp's number rule: without '.', 'e', 'E', '+' or an inner '-' it is an integer when it
    // fits 64 bits (a lone "-" is 0), anything else a double. A number token holds '+' or an
    // inner '-' only in its exponent.
    bool decodeNumber(const Token& token)
    {
        return token.real ? decodeReal(token) : decodeInteger(token);
    }

    bool decodeInteger(const Token& token)
    {
        const char* c = token.start;
        bool negative = *c == '-';
        c += negative;
        // The digits are gathered without their sign, so a negative number may reach 2^63, one
        // more than INT64_MAX.
        uint64_t limit = negative ? uint64_t(INT64_MAX) + 1 : UINT64_MAX;
        uint64_t threshold = limit / 10;
        uint64_t value = 0;
        while (c < token.end)
        {
            unsigned digit = static_cast<unsigned>(*c++ - '0');
            // Tested before the digit is added, so value cannot wrap. For UINT64_MAX,
            // 18446744073709551615, threshold is 1844674407370955161 and the last digit may be at
            // most 5: the same digits ending in 6 go to decodeReal. c already stands behind the
            // digit, so c != token.end means that yet more digits follow.
            if (value >= threshold && (value > threshold || c != token.end || digit > limit % 10))
            {
                return decodeReal(token);
            }
            value = value * 10 + digit;
        }
        if (!negative)
        {
            return m_document.Uint64(value);
        }
        // 2^63 does not fit an int64_t and cannot be cast and negated, so it is mapped to
        // INT64_MIN directly. "-0" becomes the integer 0 and loses its sign.
        return m_document.Int64(value == limit ? INT64_MIN : -static_cast<int64_t>(value));
    }

    // A stream's reading of a double: beyond the double range it fails, below it reads 0.
    bool decodeReal(const Token& token)
    {
        double real = 0.0;
        // No problem is recorded for a failure here, so fastRead reports the whole text as
        // notJson.
        if (!numbers::parseDouble(token.start, token.end, real))
        {
            return false;
        }
        return m_document.Double(roundingOnce(real, token.start, token.end));
    }

    bool decodeString(const Token& token, Text& text)
    {
        const char* begin = token.start + 1;
        const char* end = token.end - 1;
        if (!token.escaped)
        {
            text = {begin, static_cast<rapidjson::SizeType>(end - begin), false};
            return true;
        }
        if (!decodeEscapes(begin, end))
        {
            return false;
        }
        text = {m_text.data(), static_cast<rapidjson::SizeType>(m_text.size()), true};
        return true;
    }

    // Escapes decoded as JsonCpp decodes them.
    bool decodeEscapes(const char* c, const char* end)
    {
        m_text.clear();
        while (c != end)
        {
            char byte = *c++;
            if (byte != '\\')
            {
                m_text += byte;
                continue;
            }
            if (c == end)
            {
                return false;
            }
            char escape = *c++;
            static const char k_plain[] = "\"/\\bfnrt";
            static const char k_meant[] = "\"/\\\b\f\n\r\t";
            // The two tables are read in step: 'n' stands at index 5 of the first, and index 5 of
            // the second is the newline. The test of escape is needed because strchr also finds
            // the closing NUL, which would let a backslash before a NUL byte pass.
            if (const char* found = escape ? std::strchr(k_plain, escape) : nullptr)
            {
                m_text += k_meant[found - k_plain];
            }
            else if (escape != 'u' || !decodeCodePoint(c, end))
            {
                return false;
            }
        }
        return true;
    }

    static bool hexUnit(const char*& c, const char* end, unsigned& unit)
    {
        // c is the caller's own position and moves past each digit taken. "00e9" builds up as 0,
        // 0, 14 and 233.
        if (end - c < 4)
        {
            return false;
        }
        unit = 0;
        for (int i = 0; i < 4; ++i, ++c)
        {
            char digit = *c;
            unit *= 16;
            if (isDigit(digit))
            {
                unit += static_cast<unsigned>(digit - '0');
            }
            else if (digit >= 'a' && digit <= 'f')
            {
                unit += static_cast<unsigned>(digit - 'a' + 10);
            }
            else if (digit >= 'A' && digit <= 'F')
            {
                unit += static_cast<unsigned>(digit - 'A' + 10);
            }
            else
            {
                return false;
            }
        }
        return true;
    }

    // A \u escape; a high surrogate takes the next \u escape as its second half, whatever it is.
    bool decodeCodePoint(const char*& c, const char* end)
    {
        unsigned code = 0;
        if (!hexUnit(c, end, code))
        {
            return false;
        }
        if (code >= 0xD800 && code <= 0xDBFF)
        {
            unsigned second = 0;
            if (end - c < 6 || *c++ != '\\' || *c++ != 'u' || !hexUnit(c, end, second))
            {
                return false;
            }
            code = 0x10000 + ((code & 0x3FF) << 10) + (second & 0x3FF);
        }
        appendUtf8(code);
        return true;
    }

    void appendUtf8(unsigned code)
    {
        // The largest code two halves can make is 0x10FFFF, so four bytes are enough. 0x20AC takes
        // the three-byte branch and becomes E2 82 AC.
        auto put = [this](unsigned byte) { m_text += static_cast<char>(byte); };
        if (code <= 0x7F)
        {
            put(code);
        }
        else if (code <= 0x7FF)
        {
            put(0xC0 | (code >> 6));
            put(0x80 | (code & 0x3F));
        }
        else if (code <= 0xFFFF)
        {
            put(0xE0 | (code >> 12));
            put(0x80 | ((code >> 6) & 0x3F));
            put(0x80 | (code & 0x3F));
        }
        else
        {
            put(0xF0 | (code >> 18));
            put(0x80 | ((code >> 12) & 0x3F));
            put(0x80 | ((code >> 6) & 0x3F));
            put(0x80 | (code & 0x3F));
        }
    }

    const char* m_at;
    const char* m_end;
    bool m_strict;
    rapidjson::Document& m_document;
    KeyNames* m_names; // none: keys point into the text
    size_t m_depth = 0;
    std::string m_text;
    const char* m_problemAt = nullptr;
    std::string m_problem;
};
} // namespace

namespace
{
// The text as a document; when it is none, the verdict and, for a strict rule, the refusal.
FastRead parse(const char* text, size_t length, bool strict, rapidjson::Document& document,
               Refusal& refusal, KeyNames* names = nullptr)
{
    size_t mark = codec::byteOrderMarkLength(text, length);
    bool parsed = false;
    Grammar grammar(text + mark, text + length, strict, document, names);
    auto generate = [&](rapidjson::Document&)
    {
        parsed = grammar.parse();
        return parsed;
    };
    document.Populate(generate);
    if (parsed)
    {
        return FastRead::decoded;
    }
    if (!grammar.problemAt())
    {
        return FastRead::notJson;
    }
    refusal.message = grammar.problemText();
    refusal.parseAt = static_cast<size_t>(grammar.problemAt() - text);
    return FastRead::refused;
}

// Room for the document of one object of the library's own text; a larger one takes more.
const size_t k_objectRoom = 16 * 1024;

ReadRules ownTextRules()
{
    ReadRules rules;
    rules.checkKeys = false;
    return rules;
}
} // namespace

FastRead fastRead(const char* text, size_t length, const ReadRules& rules, ScenePlan& scene,
                  Refusal& refusal, std::vector<std::string>& warnings)
{
    KeyNames names; // outlives the document that points at it
    rapidjson::Document document;
    FastRead verdict = parse(text, length, rules.strict, document, refusal, &names);
    if (verdict != FastRead::decoded)
    {
        return verdict;
    }
    SceneDecoder<RapidNode> decoder(rules);
    bool decoded = decoder.decodeScene(RapidNode(document), scene);
    warnings = decoder.warnings();
    if (!decoded)
    {
        refusal = decoder.refusal();
        return FastRead::refused;
    }
    return FastRead::decoded;
}

ReadBack::ReadBack()
    : m_room(k_objectRoom), m_allocator(m_room.data(), m_room.size()), m_document(&m_allocator),
      m_decoder(ownTextRules())
{
}

void ReadBack::populate(const Write& write)
{
    m_refusal = Refusal();
    m_allocator.Clear();
    auto generate = [&write](rapidjson::Document& document)
    {
        write(document);
        return true;
    };
    m_document.Populate(generate);
}

bool ReadBack::settings(const std::string& text)
{
    m_refusal = Refusal();
    m_allocator.Clear();
    FastRead verdict = parse(text.data(), text.size(), false, m_document, m_refusal);
    if (verdict != FastRead::decoded)
    {
        if (verdict == FastRead::notJson)
        {
            m_refusal.message = "the text is not JSON";
        }
        return false;
    }
    ScenePlan scene;
    bool decoded = m_decoder.decodeScene(RapidNode(m_document), scene);
    m_refusal = m_decoder.refusal();
    return decoded;
}

void ReadBack::addBody(const BodyPlan& body)
{
    halvex::addBody(m_context, body);
}

bool ReadBack::joint(size_t index, const Write& write)
{
    populate(write);
    JointPlan plan;
    if (!m_decoder.decodeJointAt(static_cast<int>(index), RapidNode(m_document), m_context, plan))
    {
        m_refusal = m_decoder.refusal();
        return false;
    }
    return true;
}
} // namespace halvex
