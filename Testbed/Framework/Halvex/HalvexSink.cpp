#include "HalvexSink.h"
#include "HalvexDecoder.h"
#include "HalvexKeys.h"
#include "HalvexNumbers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace halvex
{
using codec::member;

void ValueSink::scalar(const char* key, float value)
{
    codec::putScalar(member(m_object, key), value, m_spelling);
}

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
    Json::Value& slot = member(m_object, key);
    slot = value;
    slot.setComment(std::string(comment), Json::commentAfterOnSameLine);
}

void ValueSink::vertices(const char* key, const b2Vec2* points, int count)
{
    codec::putVertexList(member(m_object, key), points, count, m_spelling);
}

void ValueSink::object(const char* key, const Fill& fill)
{
    ValueSink child(member(m_object, key), m_spelling);
    fill(child);
}

void ValueSink::objects(const char* key, size_t count, const FillElement& fill)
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

void indent(std::string& out, int depth)
{
    out += '\n';
    out.append(static_cast<size_t>(depth * k_indentSize), ' ');
}

// JsonCpp's spelling of a double: 17 significant digits, and ".0" on what
// would otherwise read back as an integer.
std::string realText(double value)
{
    if (!std::isfinite(value))
    {
        return Json::valueToString(value);
    }
    std::string text = numbers::general(value, k_realDigits);
    if (text.find_first_of(".e") == std::string::npos)
    {
        text += ".0";
    }
    return text;
}

std::string hexText(float value)
{
    std::string text(1, '"');
    text += codec::hexDigits(value);
    text += '"';
    return text;
}

std::string scalarText(float value, codec::ScalarForm form)
{
    switch (form)
    {
    case codec::ScalarForm::zero:
        return "0";
    case codec::ScalarForm::one:
        return "1";
    case codec::ScalarForm::real:
        return realText(static_cast<double>(value));
    case codec::ScalarForm::hex:
        break;
    }
    return hexText(value);
}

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
        size_t length = escape == std::end(k_escapes) ? codec::utf8Sequence(at, end, codepoint) : 1;
        if (escape != std::end(k_escapes))
        {
            out += escape->escape;
        }
        else if (length == 0)
        {
            out += *at;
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
            codepoint -= 0x10000;
            appendEscape(out, 0xD800 + (codepoint >> 10));
            appendEscape(out, 0xDC00 + (codepoint & 0x3FF));
        }
        at += length;
    }
    return out + "\"";
}

struct Style
{
    Layout layout;
    codec::Spelling spelling;
    Unwritten& unwritten;
};

// Where an object lies in the document: its body, fixture and joint, and the keys above it
// inside that one ("circle.").
struct Place
{
    int body = -1;
    int fixture = -1;
    int joint = -1;
    std::string path;

    Place inside(const char* key) const
    {
        Place child = *this;
        child.path += key;
        child.path += '.';
        return child;
    }
    Place element(const char* key, size_t index) const
    {
        Place child = *this;
        child.path.clear();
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
    std::string said() const { return placeText(body, fixture, joint); }
};

std::string nonFiniteText(double value)
{
    return std::isnan(value) ? "nan" : value > 0 ? "inf" : "-inf";
}

// An array of ready element texts at this depth.
std::string arrayText(const std::vector<std::string>& items, bool holdsObjects, int depth)
{
    size_t lineLength = 4 + (items.size() - 1) * 2;
    for (const std::string& item : items)
    {
        lineLength += item.size();
    }
    bool multiline =
        holdsObjects || items.size() * 3 >= k_rightMargin || lineLength >= k_rightMargin;
    std::string out;
    out.reserve(lineLength + items.size() * static_cast<size_t>(depth + 2) * k_indentSize + 8);
    out += multiline ? "[" : "[ ";
    for (size_t i = 0; i < items.size(); ++i)
    {
        if (multiline)
        {
            indent(out, depth + 1);
        }
        out += items[i];
        if (i + 1 < items.size())
        {
            out += multiline ? "," : ", ";
        }
    }
    if (multiline)
    {
        indent(out, depth);
        out += ']';
    }
    else
    {
        out += " ]";
    }
    return out;
}

// One object at a depth (its braces indented that many levels): its members
// are kept until it is finished, then sorted as a Json::Value sorts them.
class TextObject final : public ObjectSink
{
  public:
    TextObject(const Style& style, int depth, Place place = Place())
        : m_style(style), m_depth(depth), m_place(std::move(place))
    {
    }

    void scalar(const char* key, float value) override
    {
        checkFinite(key, value);
        add(key, scalarText(value, codec::scalarForm(value, m_style.spelling)));
    }
    void vector(const char* key, b2Vec2 value) override
    {
        if (value.x == 0.0f && value.y == 0.0f)
        {
            add(key, "0");
            return;
        }
        TextObject child(m_style, m_depth + 1, m_place.inside(key));
        child.scalar(keys::Vector::x, value.x);
        child.scalar(keys::Vector::y, value.y);
        addBlock(key, child.finish());
    }
    void real(const char* key, double value) override
    {
        checkFinite(key, value);
        add(key, realText(value));
    }
    void flag(const char* key, bool value) override { add(key, value ? "true" : "false"); }
    void integer(const char* key, int value) override { add(key, std::to_string(value)); }
    void unsignedInteger(const char* key, unsigned value) override
    {
        add(key, std::to_string(value));
    }
    void text(const char* key, const std::string& value) override { add(key, quotedText(value)); }
    void commentedInteger(const char* key, int value, const char* comment) override
    {
        add(key, std::to_string(value));
        m_members.back().comment = comment;
    }
    void vertices(const char* key, const b2Vec2* points, int count) override
    {
        std::vector<std::string> xs;
        std::vector<std::string> ys;
        for (int i = 0; i < count; ++i)
        {
            checkFinite(key, points[i].x, i);
            checkFinite(key, points[i].y, i);
            xs.push_back(scalarText(points[i].x, codec::vertexForm(points[i].x, m_style.spelling)));
            ys.push_back(scalarText(points[i].y, codec::vertexForm(points[i].y, m_style.spelling)));
        }
        TextObject child(m_style, m_depth + 1, m_place.inside(key));
        child.addArray(keys::Vector::x, arrayText(xs, false, m_depth + 2));
        child.addArray(keys::Vector::y, arrayText(ys, false, m_depth + 2));
        addBlock(key, child.finish());
    }
    void object(const char* key, const Fill& fill) override
    {
        TextObject child(m_style, m_depth + 1, m_place.inside(key));
        fill(child);
        addBlock(key, child.finish());
    }
    void objects(const char* key, size_t count, const FillElement& fill) override
    {
        if (count == 0)
        {
            return;
        }
        std::vector<std::string> items;
        items.reserve(count);
        bool holdsObjects = false;
        for (size_t i = 0; i < count; ++i)
        {
            TextObject element(m_style, m_depth + 2, m_place.element(key, i));
            fill(i, element);
            holdsObjects = holdsObjects || !element.m_members.empty();
            items.push_back(element.finish());
        }
        addArray(key, arrayText(items, holdsObjects, m_depth + 1));
    }

    std::string finish()
    {
        if (m_members.empty())
        {
            return "{}";
        }
        std::sort(m_members.begin(), m_members.end(),
                  [](const Member& a, const Member& b) { return std::strcmp(a.key, b.key) < 0; });
        // Room for everything at once: the members' texts are copied only once more.
        size_t size = 4 + static_cast<size_t>(m_depth) * k_indentSize;
        for (const Member& member : m_members)
        {
            size += member.value.size() + std::strlen(member.key) + 16 +
                    2 * static_cast<size_t>(m_depth + 1) * k_indentSize;
        }
        std::string out;
        out.reserve(size);
        out += '{';
        for (size_t i = 0; i < m_members.size(); ++i)
        {
            const Member& member = m_members[i];
            indent(out, m_depth + 1);
            out += '"';
            out += member.key;
            out += "\" : ";
            if (member.opensBlock && m_style.layout == Layout::styledStreamWriter)
            {
                indent(out, m_depth + 1);
            }
            out += member.value;
            if (i + 1 < m_members.size())
            {
                out += ',';
            }
            if (member.comment)
            {
                out += ' ';
                out += member.comment;
            }
        }
        indent(out, m_depth);
        out += '}';
        return out;
    }

  private:
    struct Member
    {
        const char* key;
        std::string value;
        bool opensBlock;
        const char* comment;
    };

    void add(const char* key, std::string value)
    {
        m_members.push_back({key, std::move(value), false, nullptr});
    }
    // An object value opens a block unless it is empty.
    void addBlock(const char* key, std::string value)
    {
        bool opens = value != "{}";
        m_members.push_back({key, std::move(value), opens, nullptr});
    }
    // An array value opens a block when it spans lines.
    void addArray(const char* key, std::string value)
    {
        bool opens = value.size() > 1 && value[1] != ' ';
        m_members.push_back({key, std::move(value), opens, nullptr});
    }

    // The first value that is not finite is kept, with its place; a vertex list's by its point.
    void checkFinite(const char* key, double value, int point = -1)
    {
        Unwritten& unwritten = m_style.unwritten;
        if (std::isfinite(value) || unwritten.found)
        {
            return;
        }
        std::string path = m_place.path + key;
        unwritten.found = true;
        unwritten.message = "Invalid scene: " + m_place.said() + "\"" + path + "\" " +
                            (point >= 0 ? "point " + std::to_string(point) + " " : "") + "is " +
                            nonFiniteText(value) + ", not a finite number";
        unwritten.place.body = m_place.body;
        unwritten.place.fixture = m_place.fixture;
        unwritten.place.joint = m_place.joint;
        unwritten.place.key = path;
    }

    const Style& m_style;
    int m_depth;
    Place m_place;
    std::vector<Member> m_members;
};
} // namespace

std::string styledText(Layout layout, bool decimal, const ObjectSink::Fill& fillRoot,
                       Unwritten& unwritten)
{
    Style style{layout, {decimal}, unwritten};
    TextObject root(style, 0);
    fillRoot(root);
    return root.finish() + "\n";
}
} // namespace halvex
