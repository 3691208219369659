#include "HalvexSink.h"
#include "HalvexDecoder.h"
#include "HalvexKeys.h"
#include "HalvexNumbers.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <unordered_map>
#include <vector>

namespace halvex
{
using codec::member;

void ValueSink::scalar(const char* key, float value)
{
    codec::putScalar(member(m_object, key), value, m_spelling);
}

// The codec decides how the pair is stored, using the same spelling that was given for single
// scalars.
void ValueSink::vector(const char* key, b2Vec2 value)
{
    codec::putVector(member(m_object, key), value, m_spelling);
}

void ValueSink::real(const char* key, double value)
{
    member(m_object, key) = value;
}

void ValueSink::flag(const char* key, bool value)
{
    member(m_object, key) = value;
}

void ValueSink::integer(const char* key, int value)
{
    member(m_object, key) = value;
}

void ValueSink::unsignedInteger(const char* key, unsigned value)
{
    member(m_object, key) = static_cast<Json::UInt>(value);
}

void ValueSink::text(const char* key, const std::string& value)
{
    member(m_object, key) = value;
}

void ValueSink::commentedInteger(const char* key, int value, const char* comment)
{
    // The value is assigned before the comment is attached, since assigning to a Json::Value can
    // replace its comments as well.
    Json::Value& slot = member(m_object, key);
    slot = value;
    slot.setComment(std::string(comment), Json::commentAfterOnSameLine);
}

void ValueSink::vertices(const char* key, const b2Vec2* points, int count)
{
    codec::putVertexList(member(m_object, key), points, count, m_spelling);
}

void ValueSink::object(const char* key, Fill fill)
{
    ValueSink child(member(m_object, key), m_spelling);
    fill(child);
}

void ValueSink::objects(const char* key, size_t count, FillElement fill)
{
    for (size_t i = 0; i < count; ++i)
    {
        ValueSink child(member(m_object, key)[static_cast<Json::ArrayIndex>(i)], m_spelling);
        fill(i, child);
    }
}

namespace
{
// The styled writers' layout: three spaces a level, and an array on one line
// unless it holds objects or would reach the right margin.
const int k_indentSize = 3;
const size_t k_rightMargin = 74;
const int k_realDigits = 17;
const char* const k_emptyObject = "{}";

// A new line and the indent of a depth, in one piece as far as this holds.
const int k_heldDepth = 16;
const std::string k_newLines = '\n' + std::string(k_heldDepth * k_indentSize, ' ');

void indent(std::string& out, int depth)
{
    int held = std::min(depth, k_heldDepth);
    out.append(k_newLines, 0, static_cast<size_t>(1 + held * k_indentSize));
    if (depth > held)
    {
        out.append(static_cast<size_t>((depth - held) * k_indentSize), ' ');
    }
}

// JsonCpp's spelling of a double: 17 significant digits, and ".0" on what
// would otherwise read back as an integer.
void appendReal(std::string& out, double value)
{
    if (!std::isfinite(value))
    {
        out += Json::valueToString(value);
        return;
    }
    size_t start = out.size();
    bool isFloat =
        std::fabs(value) <= FLT_MAX && static_cast<double>(static_cast<float>(value)) == value;
    if (isFloat)
    {
        numbers::appendFloat17(out, static_cast<float>(value));
    }
    else
    {
        numbers::appendGeneral(out, value, k_realDigits);
    }
    bool looksWhole = std::none_of(out.begin() + static_cast<std::ptrdiff_t>(start), out.end(),
                                   [](char c) { return c == '.' || c == 'e'; });
    if (looksWhole)
    {
        out += ".0";
    }
}

void appendScalar(std::string& out, float value, codec::ScalarForm form)
{
    switch (form)
    {
    case codec::ScalarForm::zero:
        out += '0';
        return;
    case codec::ScalarForm::one:
        out += '1';
        return;
    case codec::ScalarForm::real:
        appendReal(out, static_cast<double>(value));
        return;
    case codec::ScalarForm::hex:
        break;
    }
    codec::appendQuotedHex(out, value);
}

void appendInteger(std::string& out, long long value)
{
    char digits[24];
    std::to_chars_result written = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, written.ptr);
}

// Tells whether text can be quoted without escapes. Bytes from 0x80 up fail whether char is signed
// or not: they are either negative or above the upper bound.
bool isPlainText(const std::string& text)
{
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return c >= 0x20 && c < 0x7F && c != '"' && c != '\\'; });
}

void appendEscape(std::string& out, unsigned unit)
{
    static const char k_lowerHex[] = "0123456789abcdef";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
    {
        out += k_lowerHex[(unit >> shift) & 0xF];
    }
}

// JsonCpp's quoting, escapes and all, for every text that is UTF-8; bytes that are not (a
// Latin-1 name, which JsonCpp would write as U+FFFD) are kept as they are, so that the text
// reads back as the same bytes. A NUL is written as \u0000.
std::string quotedText(const std::string& text)
{
    if (isPlainText(text))
    {
        return "\"" + text + "\"";
    }
    static const struct
    {
        char byte;
        const char* escape;
    } k_escapes[] = {{'"', "\\\""}, {'\\', "\\\\"}, {'\b', "\\b"}, {'\f', "\\f"},
                     {'\n', "\\n"}, {'\r', "\\r"},  {'\t', "\\t"}};
    std::string out = "\"";
    const char* end = text.data() + text.size();
    for (const char* at = text.data(); at < end;)
    {
        auto escape = std::find_if(std::begin(k_escapes), std::end(k_escapes),
                                   [at](const auto& entry) { return entry.byte == *at; });
        unsigned codepoint = 0;
        // Named escapes are looked for first and take one byte. Otherwise the length comes from
        // the UTF-8 decoder, where 0 means that no valid sequence starts here.
        size_t length = escape == std::end(k_escapes) ? codec::utf8Sequence(at, end, codepoint) : 1;
        if (escape != std::end(k_escapes))
        {
            out += escape->escape;
        }
        else if (length == 0)
        {
            out += *at;
            // Advancing by one byte keeps the loop moving and lets decoding resume at the very
            // next byte.
            length = 1;
        }
        else if (codepoint >= 0x20 && codepoint < 0x80)
        {
            out += *at;
        }
        else if (codepoint < 0x10000)
        {
            appendEscape(out, codepoint);
        }
        else
        {
            // Codepoints above 0xFFFF need a surrogate pair. U+1F600 leaves 0xF600 after the
            // subtraction, which gives 0xD83D and 0xDE00.
            codepoint -= 0x10000;
            appendEscape(out, 0xD800 + (codepoint >> 10));
            appendEscape(out, 0xDC00 + (codepoint & 0x3FF));
        }
        at += length;
    }
    return out + "\"";
}

std::string nonFiniteText(double value)
{
    return std::isnan(value) ? "nan" : value > 0 ? "inf" : "-inf";
}

// Where an object lies in the document: its body, fixture and joint, and the keys above it
// inside that one. Each place is kept by the one who writes the object, for as long as it is
// written, so that a place inside it can refer to it.
struct Place
{
    int body = -1;
    int fixture = -1;
    int joint = -1;
    const Place* outer = nullptr; // none at the body, fixture or joint itself
    const char* key = nullptr;    // this object's key in the outer one

    Place inside(const char* key) const
    {
        Place child = *this;
        child.outer = this;
        child.key = key;
        return child;
    }
    Place element(const char* key, size_t index) const
    {
        Place child = *this;
        child.outer = nullptr;
        child.key = nullptr;
        int* list = std::strcmp(key, keys::World::body) == 0     ? &child.body
                    : std::strcmp(key, keys::Body::fixture) == 0 ? &child.fixture
                    : std::strcmp(key, keys::World::joint) == 0  ? &child.joint
                                                                 : nullptr;
        if (list)
        {
            *list = static_cast<int>(index);
        }
        return child;
    }
    // The keys down to this object, each followed by a dot ("circle.").
    std::string path() const { return outer ? outer->path() + key + '.' : std::string(); }
    std::string said() const { return placeText(body, fixture, joint); }
};

enum class Kind
{
    scalar,
    real,
    flag,
    integer,
    text,
    vector,
    vertices,
    object,
    objects
};

// A member as its object's fill gave it, kept until the object is written in key order.
struct Member
{
    const char* key = nullptr;
    Kind kind = Kind::flag;
    float scalar = 0.0f;
    double real = 0.0;
    long long integer = 0;
    b2Vec2 vector{0.0f, 0.0f};
    std::string text;
    const b2Vec2* points = nullptr;
    int count = 0;
    size_t elements = 0;
    const char* comment = nullptr;
    ObjectSink::Fill fill;
    ObjectSink::FillElement fillElement;
};

// Writes the text in one pass, straight to its end. An object's fill gives its members in any
// order; they are kept (as values, not text) until the fill is done, then written sorted by
// key, each object or array member's own fill running as its place in the text comes.
class TextWriter
{
  public:
    TextWriter(Layout layout, bool decimal, Unwritten& unwritten, ElementCheck* check,
               size_t pieceSize)
        : m_layout(layout), m_spelling{decimal}, m_unwritten(unwritten), m_check(check),
          m_pieceSize(pieceSize)
    {
        m_out.reserve(2 * m_pieceSize);
    }

    const codec::Spelling& spelling() const { return m_spelling; }
    Unwritten& unwritten() { return m_unwritten; }
    Member& add(const char* key, Kind kind)
    {
        m_order.push_back(m_members.size());
        m_members.emplace_back();
        m_members.back().key = key;
        m_members.back().kind = kind;
        return m_members.back();
    }
    size_t memberCount() const { return m_members.size(); }

    // The object whose fill gave the members from first on, its braces at that depth.
    void writeObject(size_t first, int depth, const Place& place);
    TextPieces finish()
    {
        m_out += '\n';
        m_pieces.push_back(std::move(m_out));
        return std::move(m_pieces);
    }

  private:
    void writeValue(size_t at, int depth, const Place& place);
    void writeVector(b2Vec2 value, int depth);
    void writeScalar(float value, codec::ScalarForm form);
    void writeVertices(const b2Vec2* points, int count, int depth);
    void writeFilled(const char* key, const ObjectSink::Fill& fill, int depth, const Place& place);
    void writeElements(const char* key, size_t count, const ObjectSink::FillElement& fill,
                       int depth, const Place& place);
    // An object or array value that spans lines starts on the next line in the stream layout.
    void openBlock(int depth)
    {
        if (m_layout == Layout::styledStreamWriter)
        {
            indent(m_out, depth);
        }
    }
    // The line of a member up to its value, added in one piece.
    void memberKey(const char* key, int depth)
    {
        const size_t k_heldKey = 64;
        size_t keyLength = std::strlen(key);
        if (depth > k_heldDepth || keyLength > k_heldKey)
        {
            indent(m_out, depth);
            m_out += '"';
            m_out.append(key, keyLength);
            m_out += "\" : ";
            return;
        }
        char line[1 + k_heldDepth * k_indentSize + k_heldKey + 5];
        size_t indentLength = 1 + static_cast<size_t>(depth * k_indentSize);
        std::memcpy(line, k_newLines.data(), indentLength);
        char* at = line + indentLength;
        *at++ = '"';
        std::memcpy(at, key, keyLength);
        at += keyLength;
        std::memcpy(at, "\" : ", 4);
        m_out.append(line, at + 4);
    }
    // The members from first on in key order: each object kind gives the same keys in the same
    // order each time, so the order found for a list of keys is kept for the next object that
    // has that list.
    void sortByKey(size_t first);
    // An array of the items held, at a depth, as a member's value.
    void writeItems(int depth);
    void holdItem() { m_itemEnds.push_back(m_items.size()); }
    // A new piece, between two elements that lie in no other element.
    void startPieceIfFull()
    {
        if (m_pieceSize > 0 && m_openElements == 0 && m_out.size() >= m_pieceSize)
        {
            m_pieces.push_back(std::move(m_out));
            m_out = std::string();
            m_out.reserve(2 * m_pieceSize);
        }
    }
    // The element, given to the check as it is written when its list is checked.
    void writeElement(const char* key, size_t index, const std::function<void()>& write)
    {
        if (!m_check || !m_check->checks(key))
        {
            write();
            return;
        }
        m_check->check(key, index,
                       [this, &write](rapidjson::Document& echo)
                       {
                           rapidjson::Document* outer = m_echo;
                           m_echo = &echo;
                           write();
                           m_echo = outer;
                       });
    }
    // What the reader makes of a value's text, given to the checked element's document.
    void echoScalar(float value, codec::ScalarForm form)
    {
        if (!m_echo)
        {
            return;
        }
        switch (form)
        {
        case codec::ScalarForm::zero:
            m_echo->Uint64(0);
            return;
        case codec::ScalarForm::one:
            m_echo->Uint64(1);
            return;
        case codec::ScalarForm::real:
            m_echo->Double(static_cast<double>(value));
            return;
        case codec::ScalarForm::hex:
            break;
        }
        std::string digits = codec::hexDigits(value);
        m_echo->String(digits.data(), static_cast<rapidjson::SizeType>(digits.size()), true);
    }
    void echoInteger(long long value)
    {
        if (m_echo)
        {
            value >= 0 ? m_echo->Uint64(static_cast<uint64_t>(value)) : m_echo->Int64(value);
        }
    }
    void echoKey(const char* key)
    {
        if (m_echo)
        {
            m_echo->Key(key, static_cast<rapidjson::SizeType>(std::strlen(key)), true);
        }
    }
    void echoEmptyObject()
    {
        if (m_echo)
        {
            m_echo->StartObject();
            m_echo->EndObject(0);
        }
    }

    Layout m_layout;
    codec::Spelling m_spelling;
    Unwritten& m_unwritten;
    ElementCheck* m_check;
    rapidjson::Document* m_echo = nullptr; // the checked element's document, while it is written
    // The piece being written; those before it are done.
    std::string m_out;
    TextPieces m_pieces;
    size_t m_pieceSize; // 0: one piece
    int m_openElements = 0;
    // The members of the objects being written, each object's above its outer one's, and
    // their order by key.
    std::vector<Member> m_members;
    std::vector<size_t> m_order;
    // The key order of each list of keys met, by the list's hash: the keys (as the fill gave
    // them, compared by address) and their places in key order.
    struct KeyOrder
    {
        std::vector<const char*> keys;
        std::vector<size_t> order;
    };
    std::unordered_map<size_t, KeyOrder> m_keyOrders;
    // The texts of a number array's items, one after another.
    std::string m_items;
    std::vector<size_t> m_itemEnds;
};

// What an object's fill writes to: its members, kept for the writer.
class TextObject final : public ObjectSink
{
  public:
    TextObject(TextWriter& writer, const Place& place) : m_writer(writer), m_place(place) {}

    void scalar(const char* key, float value) override
    {
        checkFinite(key, value);
        m_writer.add(key, Kind::scalar).scalar = value;
    }
    void vector(const char* key, b2Vec2 value) override
    {
        checkFinite(key, value.x, -1, keys::Vector::x);
        checkFinite(key, value.y, -1, keys::Vector::y);
        m_writer.add(key, Kind::vector).vector = value;
    }
    void real(const char* key, double value) override
    {
        checkFinite(key, value);
        m_writer.add(key, Kind::real).real = value;
    }
    void flag(const char* key, bool value) override
    {
        m_writer.add(key, Kind::flag).integer = value;
    }
    void integer(const char* key, int value) override
    {
        m_writer.add(key, Kind::integer).integer = value;
    }
    void unsignedInteger(const char* key, unsigned value) override
    {
        m_writer.add(key, Kind::integer).integer = value;
    }
    void text(const char* key, const std::string& value) override
    {
        m_writer.add(key, Kind::text).text = value;
    }
    void commentedInteger(const char* key, int value, const char* comment) override
    {
        Member& member = m_writer.add(key, Kind::integer);
        member.integer = value;
        member.comment = comment;
    }
    void vertices(const char* key, const b2Vec2* points, int count) override
    {
        for (int i = 0; i < count; ++i)
        {
            checkFinite(key, points[i].x, i);
            checkFinite(key, points[i].y, i);
        }
        Member& member = m_writer.add(key, Kind::vertices);
        member.points = points;
        member.count = count;
    }
    void object(const char* key, Fill fill) override
    {
        m_writer.add(key, Kind::object).fill = std::move(fill);
    }
    void objects(const char* key, size_t count, FillElement fill) override
    {
        if (count == 0)
        {
            return;
        }
        Member& member = m_writer.add(key, Kind::objects);
        member.elements = count;
        member.fillElement = std::move(fill);
    }

    // The object is written, its lists with it: what the reader would refuse at its end is
    // kept now.
    void finish()
    {
        if (!m_atEnd.empty())
        {
            refuse(m_atEnd);
        }
    }

  protected:
    // The first refusal of the document is kept, with its place.
    void refuse(const std::string& refusal) override
    {
        Unwritten& unwritten = m_writer.unwritten();
        if (!unwritten.refused)
        {
            unwritten.refused = true;
            unwritten.refusal = refusalAt(m_place.body, m_place.fixture, m_place.joint, refusal);
        }
    }
    void refuseAtEnd(const std::string& refusal) override
    {
        if (m_atEnd.empty())
        {
            m_atEnd = refusal;
        }
    }

  private:
    // The first value that is not finite is kept, with its place; a vertex list's by its point,
    // a vector's by its axis.
    void checkFinite(const char* key, double value, int point = -1, const char* axis = nullptr)
    {
        Unwritten& unwritten = m_writer.unwritten();
        if (std::isfinite(value) || unwritten.found)
        {
            return;
        }
        std::string path = m_place.path() + key;
        if (axis)
        {
            path += '.';
            path += axis;
        }
        unwritten.found = true;
        unwritten.message = "Invalid scene: " + m_place.said() + "\"" + path + "\" " +
                            (point >= 0 ? "point " + std::to_string(point) + " " : "") + "is " +
                            nonFiniteText(value) + ", not a finite number";
        unwritten.place.body = m_place.body;
        unwritten.place.fixture = m_place.fixture;
        unwritten.place.joint = m_place.joint;
        unwritten.place.key = path;
    }

    TextWriter& m_writer;
    const Place& m_place;
    std::string m_atEnd;
};

void TextWriter::writeObject(size_t first, int depth, const Place& place)
{
    size_t end = m_members.size();
    if (first == end)
    {
        m_out += k_emptyObject;
        echoEmptyObject();
        return;
    }
    sortByKey(first);
    m_out += '{';
    if (m_echo)
    {
        m_echo->StartObject();
    }
    for (size_t i = first; i < end; ++i)
    {
        size_t at = m_order[i];
        memberKey(m_members[at].key, depth + 1);
        echoKey(m_members[at].key);
        writeValue(at, depth + 1, place);
        if (i + 1 < end)
        {
            m_out += ',';
        }
        if (m_members[at].comment)
        {
            m_out += ' ';
            m_out += m_members[at].comment;
        }
    }
    indent(m_out, depth);
    m_out += '}';
    if (m_echo)
    {
        m_echo->EndObject(static_cast<rapidjson::SizeType>(end - first));
    }
    m_members.resize(first);
    m_order.resize(first);
}

void TextWriter::sortByKey(size_t first)
{
    size_t end = m_members.size();
    size_t hash = end - first;
    for (size_t i = first; i < end; ++i)
    {
        hash = hash * 31 + std::hash<const char*>()(m_members[i].key);
    }
    KeyOrder& known = m_keyOrders[hash];
    bool same = known.keys.size() == end - first &&
                std::equal(known.keys.begin(), known.keys.end(), m_members.begin() + first,
                           [](const char* key, const Member& member) { return key == member.key; });
    if (same)
    {
        for (size_t i = 0; i < known.order.size(); ++i)
        {
            m_order[first + i] = first + known.order[i];
        }
        return;
    }
    std::sort(m_order.begin() + static_cast<std::ptrdiff_t>(first), m_order.end(),
              [this](size_t a, size_t b)
              { return std::strcmp(m_members[a].key, m_members[b].key) < 0; });
    if (known.keys.empty())
    {
        for (size_t i = first; i < end; ++i)
        {
            known.keys.push_back(m_members[i].key);
            known.order.push_back(m_order[i] - first);
        }
    }
}

// A member's value, at its member's depth. Members are looked up by place each time, as the
// fills that run here add to them.
void TextWriter::writeValue(size_t at, int depth, const Place& place)
{
    const Member& member = m_members[at];
    switch (member.kind)
    {
    case Kind::scalar:
        writeScalar(member.scalar, codec::scalarForm(member.scalar, m_spelling));
        break;
    case Kind::real:
        appendReal(m_out, member.real);
        if (m_echo)
        {
            m_echo->Double(member.real);
        }
        break;
    case Kind::flag:
        m_out += member.integer ? "true" : "false";
        if (m_echo)
        {
            m_echo->Bool(member.integer != 0);
        }
        break;
    case Kind::integer:
        appendInteger(m_out, member.integer);
        echoInteger(member.integer);
        break;
    case Kind::text:
        m_out += quotedText(member.text);
        if (m_echo)
        {
            m_echo->String(member.text.data(), static_cast<rapidjson::SizeType>(member.text.size()),
                           true);
        }
        break;
    case Kind::vector:
        writeVector(member.vector, depth);
        break;
    case Kind::vertices:
        writeVertices(member.points, member.count, depth);
        break;
    case Kind::object:
    {
        ObjectSink::Fill fill = std::move(m_members[at].fill);
        writeFilled(member.key, fill, depth, place);
        break;
    }
    case Kind::objects:
    {
        ObjectSink::FillElement fill = std::move(m_members[at].fillElement);
        writeElements(member.key, member.elements, fill, depth, place);
        break;
    }
    }
}

// {"x": ..., "y": ...}, or 0 when both are 0.
void TextWriter::writeVector(b2Vec2 value, int depth)
{
    if (value.x == 0.0f && value.y == 0.0f)
    {
        m_out += '0';
        echoInteger(0);
        return;
    }
    openBlock(depth);
    m_out += '{';
    if (m_echo)
    {
        m_echo->StartObject();
    }
    memberKey(keys::Vector::x, depth + 1);
    echoKey(keys::Vector::x);
    writeScalar(value.x, codec::scalarForm(value.x, m_spelling));
    m_out += ',';
    memberKey(keys::Vector::y, depth + 1);
    echoKey(keys::Vector::y);
    writeScalar(value.y, codec::scalarForm(value.y, m_spelling));
    indent(m_out, depth);
    m_out += '}';
    if (m_echo)
    {
        m_echo->EndObject(2);
    }
}

void TextWriter::writeScalar(float value, codec::ScalarForm form)
{
    appendScalar(m_out, value, form);
    echoScalar(value, form);
}

// {"x": [...], "y": [...]}
void TextWriter::writeVertices(const b2Vec2* points, int count, int depth)
{
    openBlock(depth);
    m_out += '{';
    if (m_echo)
    {
        m_echo->StartObject();
    }
    for (float b2Vec2::*axis : {&b2Vec2::x, &b2Vec2::y})
    {
        const char* key = axis == &b2Vec2::x ? keys::Vector::x : keys::Vector::y;
        echoKey(key);
        if (m_echo)
        {
            m_echo->StartArray();
        }
        for (int i = 0; i < count; ++i)
        {
            float value = points[i].*axis;
            codec::ScalarForm form = codec::vertexForm(value, m_spelling);
            appendScalar(m_items, value, form);
            holdItem();
            echoScalar(value, form);
        }
        if (m_echo)
        {
            m_echo->EndArray(static_cast<rapidjson::SizeType>(count));
        }
        memberKey(key, depth + 1);
        writeItems(depth + 1);
        if (axis == &b2Vec2::x)
        {
            m_out += ',';
        }
    }
    indent(m_out, depth);
    m_out += '}';
    if (m_echo)
    {
        m_echo->EndObject(2);
    }
}

void TextWriter::writeFilled(const char* key, const ObjectSink::Fill& fill, int depth,
                             const Place& place)
{
    Place inner = place.inside(key);
    size_t first = m_members.size();
    TextObject object(*this, inner);
    fill(object);
    if (m_members.size() > first)
    {
        openBlock(depth);
    }
    writeObject(first, depth, inner);
    object.finish();
}

// An array of objects spans lines once one of them has a member: the elements before the first
// such one are written then, and each after it as its fill is done.
void TextWriter::writeElements(const char* key, size_t count, const ObjectSink::FillElement& fill,
                               int depth, const Place& place)
{
    size_t emptyBefore = 0;
    bool multiline = false;
    if (m_echo)
    {
        m_echo->StartArray();
    }
    for (size_t i = 0; i < count; ++i)
    {
        Place elementPlace = place.element(key, i);
        size_t first = m_members.size();
        TextObject element(*this, elementPlace);
        fill(i, element);
        if (!multiline && m_members.size() == first)
        {
            writeElement(key, i, [this] { echoEmptyObject(); }); // its text comes below
            element.finish();
            ++emptyBefore;
            continue;
        }
        if (!multiline)
        {
            multiline = true;
            openBlock(depth);
            m_out += '[';
            for (size_t empty = 0; empty < emptyBefore; ++empty)
            {
                indent(m_out, depth + 1);
                m_out += k_emptyObject;
                m_out += ',';
            }
        }
        else
        {
            m_out += ',';
        }
        indent(m_out, depth + 1);
        ++m_openElements;
        writeElement(key, i, [&] { writeObject(first, depth + 1, elementPlace); });
        element.finish();
        --m_openElements;
        startPieceIfFull();
    }
    if (m_echo)
    {
        m_echo->EndArray(static_cast<rapidjson::SizeType>(count));
    }
    if (!multiline)
    {
        for (size_t i = 0; i < count; ++i)
        {
            m_items += k_emptyObject;
            holdItem();
        }
        writeItems(depth);
        return;
    }
    indent(m_out, depth);
    m_out += ']';
}

void TextWriter::writeItems(int depth)
{
    size_t count = m_itemEnds.size();
    size_t lineLength = 4 + (count - 1) * 2 + m_items.size();
    bool multiline = count * 3 >= k_rightMargin || lineLength >= k_rightMargin;
    if (multiline)
    {
        openBlock(depth);
    }
    m_out += multiline ? "[" : "[ ";
    size_t start = 0;
    for (size_t i = 0; i < count; ++i)
    {
        if (multiline)
        {
            indent(m_out, depth + 1);
        }
        m_out.append(m_items, start, m_itemEnds[i] - start);
        start = m_itemEnds[i];
        if (i + 1 < count)
        {
            m_out += multiline ? "," : ", ";
        }
    }
    if (multiline)
    {
        indent(m_out, depth);
        m_out += ']';
    }
    else
    {
        m_out += " ]";
    }
    m_items.clear();
    m_itemEnds.clear();
}
} // namespace

TextPieces styledPieces(Layout layout, bool decimal, const ObjectSink::Fill& fillRoot,
                        Unwritten& unwritten, ElementCheck* check, size_t pieceSize)
{
    TextWriter writer(layout, decimal, unwritten, check, pieceSize);
    Place root;
    TextObject object(writer, root);
    fillRoot(object);
    writer.writeObject(0, 0, root);
    object.finish();
    return writer.finish();
}

std::string styledText(Layout layout, bool decimal, const ObjectSink::Fill& fillRoot,
                       Unwritten& unwritten, ElementCheck* check)
{
    return std::move(styledPieces(layout, decimal, fillRoot, unwritten, check, 0).front());
}
} // namespace halvex
