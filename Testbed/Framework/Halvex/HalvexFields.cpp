// Field readers: one value of a document object, with its fallback when the
// key is missing and a refusal when the value is of the wrong kind.
#include "HalvexCodec.h"
#include "HalvexDecoder.h"
#include "HalvexKeys.h"
#include "HalvexNumbers.h"
#include "HalvexReadable.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace halvex
{
// Turns any spelling of a number into a float, trying the kinds from the narrowest to the widest.
// Null reads as 0, a text as hex digits, a flag as 1 or 0. A caller must look at the returned
// problem before using out, because out may already have been written when the last test refuses
// it.
template <class Node> NumberProblem readNumber(const Node& value, float& out)
{
    if (value.isNull())
    {
        out = 0.0f;
    }
    else if (value.isString())
    {
        const char* begin = nullptr;
        const char* end = nullptr;
        value.getString(begin, end);
        if (!codec::parseHex(begin, end, out))
        {
            return NumberProblem::badHex;
        }
    }
    else if (value.isBool())
    {
        // Flags are tested before the numeric branch, so true gives 1.0 whether or not a node type
        // also counts a flag as numeric.
        out = value.asBool() ? 1.0f : 0.0f;
    }
    else if (value.isUInt64() && !value.isInt64())
    {
        // Integers above the int64 range go straight to float, which rounds them once; through a
        // double they could be rounded twice. The largest, 2^64 - 1, becomes 2^64, well inside the
        // float range, so no range test is needed here.
        out = static_cast<float>(value.asUInt64());
    }
    else if (value.isNumeric())
    {
        if (!codec::narrowToFloat(value.asDouble(), out))
        {
            return NumberProblem::outOfRange;
        }
    }
    else
    {
        return NumberProblem::notNumber;
    }
    // Every branch that stored a value ends here, so an infinity or NaN is refused however it was
    // spelled.
    return std::isfinite(out) ? NumberProblem::none : NumberProblem::notFinite;
}

std::string number(double value)
{
    const int k_messageDigits = 6; // as a stream prints a double
    // Six digits hide the noise of widening a float: 0.1f arrives as 0.10000000149 and is shown as
    // 0.1.
    return numbers::general(value, k_messageDigits);
}

std::string quoted(const char* key)
{
    return std::string("\"") + key + "\"";
}

// Builds the prefix of a message from the indices that are set; a negative index means that level
// does not apply. Body 2, fixture 0, joint -1 gives "body 2 fixture 0: ", and three negative
// indices give an empty text, so the message then starts with what went wrong.
std::string placeText(int body, int fixture, int joint)
{
    std::string where;
    auto add = [&where](const char* what, int index)
    {
        if (index >= 0)
        {
            where += (where.empty() ? "" : " ") + std::string(what) + " " + std::to_string(index);
        }
    };
    add("body", body);
    add("fixture", fixture);
    add("joint", joint);
    return where.empty() ? std::string() : where + ": ";
}

template <class Node> std::string FieldReader<Node>::place() const
{
    return placeText(m_where.body, m_where.fixture, m_where.joint);
}

// A warning does not stop the reading. It takes its place from m_where at the moment of the call,
// so m_where must already point at the element being read.
template <class Node> void FieldReader<Node>::warn(const std::string& what)
{
    m_warnings.push_back(place() + what);
}

Refusal refusalAt(int body, int fixture, int joint, const std::string& what)
{
    Refusal refusal;
    refusal.message = "Invalid scene: " + placeText(body, fixture, joint) + what;
    refusal.body = body;
    refusal.fixture = fixture;
    refusal.joint = joint;
    // Every refusal that is about one key starts with it, quoted.
    size_t close = what.size() > 1 && what[0] == '"' ? what.find('"', 1) : std::string::npos;
    // For a text starting with "gravity.x" in quotes, the closing quote is at 10 and the nine
    // characters from 1 are the key. A text that starts otherwise, such as "body 3 is too light",
    // leaves the key empty.
    refusal.key = close == std::string::npos ? std::string() : what.substr(1, close - 1);
    return refusal;
}

// Returns false in all cases so that a reader can end with "return fail(...)". A later call
// overwrites m_refusal, which is why callers stop at the first false: the first refusal is then
// the one kept.
template <class Node> bool FieldReader<Node>::fail(const std::string& what)
{
    m_refusal = refusalAt(m_where.body, m_where.fixture, m_where.joint, what);
    return false;
}

// Joins the readable:: rules to the readers: such a rule answers with an empty text when the value
// is allowed, and otherwise with the message to refuse it with.
template <class Node> bool FieldReader<Node>::obeys(const std::string& refusal)
{
    return refusal.empty() || fail(refusal);
}

template <class Node>
bool FieldReader<Node>::flag(const Node& object, const char* key, bool fallback, bool& out)
{
    Node value = object.find(key);
    if (!value)
    {
        out = fallback;
        return true;
    }
    if (!value.convertsToBool())
    {
        return fail(quoted(key) + " is not a flag");
    }
    out = value.asBool();
    return true;
}

template <class Node>
bool FieldReader<Node>::integer(const Node& object, const char* key, int fallback, int& out)
{
    Node value = object.find(key);
    if (!value)
    {
        out = fallback;
        return true;
    }
    // Must come before asInt(), so that a value of the wrong kind or out of range becomes a
    // refusal instead of reaching the conversion.
    if (!value.convertsToInt())
    {
        return fail(quoted(key) + " is not an integer in range");
    }
    out = value.asInt();
    return wholeNumber(value, key);
}

// Outside strict mode a fraction passes without a warning, so 3.7 is read as 3; in strict mode it
// is refused. Callers store the value first, so out is set even when this fails.
template <class Node> bool FieldReader<Node>::wholeNumber(const Node& value, const char* key)
{
    if (!m_rules.strict || !value.isFractional())
    {
        return true;
    }
    return fail(quoted(key) + " " + number(value.asDouble()) +
                " is not a whole number (read as its integer part unless strict)");
}

// Named in key order, once each, as a JsonCpp object holds them.
template <class Node>
bool FieldReader<Node>::knownKeys(const Node& object, const KeySet& keys, const char* parent)
{
    if (!m_rules.checkKeys)
    {
        return true;
    }
    std::vector<std::string> unknown;
    object.eachKey(
        [&](const char* name, size_t length)
        {
            if (!keys.contains(name, length))
            {
                unknown.emplace_back(name, length);
            }
        });
    if (unknown.empty())
    {
        return true;
    }
    // Sorting makes the strict refusal and the order of warnings independent of the order in the
    // document, and it puts repeated keys side by side, which unique() needs.
    std::sort(unknown.begin(), unknown.end());
    unknown.erase(std::unique(unknown.begin(), unknown.end()), unknown.end());
    if (parent)
    {
        for (std::string& key : unknown)
        {
            // The same prefix goes before each key after the sort, so the order still holds. With
            // parent "gravity", an unknown z is reported as "gravity.z".
            key.insert(0, std::string(parent) + ".");
        }
    }
    if (m_rules.strict)
    {
        // Strict mode names just the first unknown key in sorted order, as a refusal holds one
        // message.
        return fail("\"" + unknown.front() + "\" is not a key of the format");
    }
    for (const std::string& key : unknown)
    {
        warn("unknown key \"" + key + "\" ignored");
    }
    return true;
}

// Reads a place in a list without refusing numbers that are out of range: they become -1, and the
// caller decides what a missing place means. An absent key or a value that is not numeric goes
// through integer(), so an absent key names place 0.
template <class Node> bool FieldReader<Node>::index(const Node& object, const char* key, int& out)
{
    Node value = object.find(key);
    if (!value || !value.isNumeric())
    {
        return integer(object, key, 0, out);
    }
    // A number with a fraction names the place of its integer part, as an integer key reads it;
    // any other number that is not a place in a list names no place, whatever its spelling.
    double place = value.isUInt64() ? static_cast<double>(value.asUInt64()) : value.asDouble();
    place = std::trunc(place);
    // 2.9 gives 2, and -0.5 truncates to negative zero, which passes as 0. Both -1 and 3000000000
    // give -1, and so would a NaN, since it fails both comparisons. The range test has to precede
    // the cast, which is undefined for a double that does not fit an int.
    out = place >= 0.0 && place <= INT32_MAX ? static_cast<int>(place) : -1;
    return wholeNumber(value, key);
}

// Keeps the low 16 bits of an integer of any size instead of refusing large ones. The 64-bit kinds
// are tried first, so a value beyond int still reaches the mask; convertsToInt() is left for other
// kinds such as a fraction.
template <class Node>
bool FieldReader<Node>::bits(const Node& object, const char* key, int fallback, int& out)
{
    Node value = object.find(key);
    uint64_t wide = 0;
    if (!value)
    {
        wide = static_cast<uint64_t>(fallback);
    }
    else if (value.isUInt64())
    {
        wide = value.asUInt64();
    }
    else if (value.isInt64())
    {
        wide = static_cast<uint64_t>(value.asInt64());
    }
    else if (value.convertsToInt())
    {
        wide = static_cast<uint64_t>(value.asInt());
    }
    else
    {
        return fail(quoted(key) + " is not an integer in range");
    }
    // Negative numbers were widened with their sign, so -1 gives 65535; 65536 gives 0 and 70000
    // gives 4464.
    out = static_cast<int>(wide & std::numeric_limits<uint16>::max()); // the filter's 16 bits
    // An absent key used the fallback, so there is no node to test for a fraction.
    return !value || wholeNumber(value, key);
}

template <class Node>
bool FieldReader<Node>::text(const Node& object, const char* key, std::string& out)
{
    Node value = object.find(key);
    if (!value)
    {
        out.clear();
        return true;
    }
    if (!value.convertsToString())
    {
        return fail(quoted(key) + " is not a text");
    }
    out = value.asString();
    return true;
}

template <class Node>
bool FieldReader<Node>::numberFailed(NumberProblem problem, const std::string& what)
{
    // Indexed by the value of NumberProblem, so the texts must stay in the order of its
    // enumerators; the empty first one stands for none.
    static const char* const reasons[] = {"", " is a text but not 8 hex digits",
                                          " is beyond the float range", " is not a number",
                                          " is not a finite number"};
    return fail(what + reasons[static_cast<int>(problem)]);
}

template <class Node>
bool FieldReader<Node>::scalar(const Node& object, const char* key, float fallback, float& out)
{
    Node value = present(object, key);
    if (!value)
    {
        out = fallback;
        return true;
    }
    NumberProblem problem = readNumber(value, out);
    return problem == NumberProblem::none || numberFailed(problem, quoted(key));
}

// An absent key leaves 0 in out, and that 0 goes through the rule as well; length() and span()
// work the same way.
template <class Node>
bool FieldReader<Node>::amount(const Node& object, const char* key, float& out)
{
    if (!scalar(object, key, 0.0f, out))
    {
        return false;
    }
    return obeys(readable::amount(key, out));
}

template <class Node>
bool FieldReader<Node>::sized(const Node& object, const char* key, float fallback, float& out)
{
    if (!scalar(object, key, fallback, out))
    {
        return false;
    }
    // The rule sees the fallback too, so a caller's fallback must itself be allowed.
    return obeys(readable::sized(key, out));
}

template <class Node>
bool FieldReader<Node>::length(const Node& object, const char* key, float& out)
{
    return scalar(object, key, 0.0f, out) && obeys(readable::length(key, out));
}

template <class Node> bool FieldReader<Node>::span(const Node& object, const char* key, float& out)
{
    return scalar(object, key, 0.0f, out) && obeys(readable::span(key, out));
}

template <class Node>
bool FieldReader<Node>::vector(const Node& object, const char* key, b2Vec2& out)
{
    Node value = object.find(key);
    out.SetZero();
    // Any plain integer stands for the zero vector, not just 0: a 5 in place of the object also
    // gives (0, 0).
    if (!value || value.isNull() || value.isIntegerKind())
    {
        return true;
    }
    if (!value.isObject())
    {
        return fail(quoted(key) + " is not a vector");
    }
    static const char* const k_components[] = {keys::Vector::x, keys::Vector::y};
    static const KeySet k_known(k_components);
    // The order decides which refusal is reported: unknown keys, then x, then y, and the rule on
    // the whole vector after both are read.
    if (!knownKeys(value, k_known, key) || !component(value, key, keys::Vector::x, out.x) ||
        !component(value, key, keys::Vector::y, out.y))
    {
        return false;
    }
    return obeys(readable::vector(key, out));
}

// A component is named by its key path ("gravity.x"), in the message and as the refused key.
template <class Node>
bool FieldReader<Node>::component(const Node& vector, const char* key, const char* axis, float& out)
{
    Node value = present(vector, axis);
    out = 0.0f;
    NumberProblem problem = value ? readNumber(value, out) : NumberProblem::none;
    return problem == NumberProblem::none ||
           numberFailed(problem, quoted((std::string(key) + "." + axis).c_str()));
}

template <class Node>
bool FieldReader<Node>::vertices(const Node& shape, const char* shapeKey, std::vector<b2Vec2>& out)
{
    out.clear();
    Node list = present(shape, keys::Vector::vertices);
    if (!list)
    {
        return true;
    }
    // The text starts with the quoted shape key, so refusalAt() reports that key. Being a lambda,
    // it costs nothing until a message is needed.
    auto where = [shapeKey] { return quoted(shapeKey) + " vertices"; };
    if (!list.isObject())
    {
        return fail(where() + " is not an object");
    }
    Node xs = present(list, keys::Vector::x);
    Node ys = present(list, keys::Vector::y);
    if ((xs && !xs.isArray()) || (ys && !ys.isArray()))
    {
        return fail(where() + " " + quoted(keys::Vector::x) + " and " + quoted(keys::Vector::y) +
                    " are not arrays");
    }
    // The x list sets the number of points, so without it there are none, even if y has entries.
    if (!xs)
    {
        return true;
    }
    unsigned count = xs.size();
    unsigned yCount = ys ? ys.size() : 0;
    // With x [1, 2, 3] and y [5] the points are (1, 5), (2, 0) and (3, 0); entries of y past the
    // end of x are ignored. After a failure out has its full size but is partly read, so it must
    // not be used.
    out.resize(count);
    for (unsigned i = 0; i < count; ++i)
    {
        // A missing y reads as 0, like a null one.
        out[i].y = 0.0f;
        NumberProblem problem = readNumber(xs[i], out[i].x);
        if (problem == NumberProblem::none && i < yCount)
        {
            problem = readNumber(ys[i], out[i].y);
        }
        if (problem != NumberProblem::none)
        {
            return numberFailed(problem, where() + " point " + std::to_string(i));
        }
        if (!obeys(readable::point(shapeKey, i, out[i])))
        {
            return false;
        }
    }
    return true;
}

template <class Node>
bool FieldReader<Node>::objects(const Node& parent, const char* key, std::vector<Node>& out)
{
    out.clear();
    Node list = present(parent, key);
    if (!list)
    {
        return true;
    }
    if (!list.isArray())
    {
        return fail(quoted(key) + " is not an array");
    }
    for (unsigned i = 0; i < list.size(); ++i)
    {
        Node item = list[i];
        if (item.isNull())
        {
            // A null in last place ends the list quietly. In [a, null, b, c] the null is at 1 of
            // 4, so 4 - 1 - 1 = 2 later elements are reported as not read and out keeps just a.
            return i + 1 == list.size() || droppedAfterNull(key, i, list.size());
        }
        if (!item.isObject())
        {
            return fail(quoted(key) + " element " + std::to_string(i) + " is not an object");
        }
        out.push_back(item);
    }
    return true;
}

// The list ends at its first null: what follows is not read.
template <class Node>
bool FieldReader<Node>::droppedAfterNull(const char* key, unsigned place, unsigned size)
{
    std::string what = quoted(key) + " element " + std::to_string(place) +
                       " is null: the list ends there and its " + std::to_string(size - place - 1) +
                       " later elements are not read";
    if (m_rules.strict)
    {
        return fail(what);
    }
    warn(what);
    return true;
}

// The template bodies live in this source file, so both node types have to be instantiated here; a
// further node type needs its own lines or its users will not link.
template NumberProblem readNumber(const JsonNode& value, float& out);
template NumberProblem readNumber(const RapidNode& value, float& out);
template class FieldReader<JsonNode>;
template class FieldReader<RapidNode>;
} // namespace halvex
