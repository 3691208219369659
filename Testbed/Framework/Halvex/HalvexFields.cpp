// Field readers: one value of a document object, with its fallback when the
// key is missing and a refusal when the value is of the wrong kind.
#include "HalvexCodec.h"
#include "HalvexDecoder.h"
#include "HalvexLimits.h"

#include <cmath>
#include <cstdint>
#include <sstream>

namespace halvex
{
namespace
{
NumberProblem readNumber(const Json::Value& value, float& out)
{
    if (value.isNull())
    {
        out = 0.0f;
    }
    else if (value.isString())
    {
        const char* begin = nullptr;
        const char* end = nullptr;
        value.getString(&begin, &end);
        if (!codec::parseHex(begin, end, out))
        {
            return NumberProblem::badHex;
        }
    }
    else if (value.isBool())
    {
        out = value.asBool() ? 1.0f : 0.0f;
    }
    else if (value.isUInt64() && !value.isInt64())
    {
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
    return std::isfinite(out) ? NumberProblem::none : NumberProblem::notFinite;
}

} // namespace

std::string number(double value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}

std::string quoted(const char* key)
{
    return std::string("\"") + key + "\"";
}

namespace
{
bool withinSize(float value, float limit = limits::kMaxSize)
{
    return std::fabs(value) <= limit;
}

bool withinSize(b2Vec2 vector)
{
    return withinSize(vector.x) && withinSize(vector.y);
}

std::string beyondSize(float limit = limits::kMaxSize)
{
    return " is beyond " + number(limit) + " in size, where stepping stays finite";
}

std::string pair(b2Vec2 vector)
{
    return "(" + number(vector.x) + ", " + number(vector.y) + ")";
}
} // namespace

// A found member, treating null like a missing one.
const Json::Value* present(const Json::Value& object, const char* key)
{
    const Json::Value* value = codec::find(object, key);
    return value && !value->isNull() ? value : nullptr;
}

// The library starts a polygon at its rightmost point; when the document lists
// the same convex polygon from another corner, keep the document's first
bool SceneDecoder::fail(const std::string& what)
{
    std::string where;
    auto add = [&where](const char* what, int index)
    {
        if (index >= 0)
        {
            where += (where.empty() ? "" : " ") + std::string(what) + " " + std::to_string(index);
        }
    };
    add("body", m_where.body);
    add("fixture", m_where.fixture);
    add("joint", m_where.joint);
    m_error = "Invalid scene: " + (where.empty() ? std::string() : where + ": ") + what;
    return false;
}

bool SceneDecoder::flag(const Json::Value& object, const char* key, bool fallback, bool& out)
{
    const Json::Value* value = codec::find(object, key);
    if (!value)
    {
        out = fallback;
        return true;
    }
    if (!value->isConvertibleTo(Json::booleanValue))
    {
        return fail(quoted(key) + " is not a flag");
    }
    out = value->asBool();
    return true;
}

bool SceneDecoder::integer(const Json::Value& object, const char* key, int fallback, int& out)
{
    const Json::Value* value = codec::find(object, key);
    if (!value)
    {
        out = fallback;
        return true;
    }
    if (!value->isConvertibleTo(Json::intValue))
    {
        return fail(quoted(key) + " is not an integer in range");
    }
    out = value->asInt();
    return true;
}

bool SceneDecoder::index(const Json::Value& object, const char* key, int& out)
{
    const Json::Value* value = codec::find(object, key);
    if (!value || !value->isNumeric())
    {
        return integer(object, key, 0, out);
    }
    // Any number that is not a place in a list names no place, whatever its spelling.
    double place = value->isUInt64() ? static_cast<double>(value->asUInt64()) : value->asDouble();
    bool whole = std::floor(place) == place && place >= 0.0 && place <= INT32_MAX;
    out = whole ? static_cast<int>(place) : -1;
    return true;
}

bool SceneDecoder::bits(const Json::Value& object, const char* key, int fallback, int& out)
{
    const Json::Value* value = codec::find(object, key);
    uint64_t wide = 0;
    if (!value)
    {
        wide = static_cast<uint64_t>(fallback);
    }
    else if (value->isUInt64())
    {
        wide = value->asUInt64();
    }
    else if (value->isInt64())
    {
        wide = static_cast<uint64_t>(value->asInt64());
    }
    else if (value->isConvertibleTo(Json::intValue))
    {
        wide = static_cast<uint64_t>(value->asInt());
    }
    else
    {
        return fail(quoted(key) + " is not an integer in range");
    }
    out = static_cast<int>(wide & 0xFFFF);
    return true;
}

bool SceneDecoder::text(const Json::Value& object, const char* key, std::string& out)
{
    const Json::Value* value = codec::find(object, key);
    if (!value)
    {
        out.clear();
        return true;
    }
    if (!value->isConvertibleTo(Json::stringValue))
    {
        return fail(quoted(key) + " is not a text");
    }
    out = value->asString();
    return true;
}

bool SceneDecoder::numberFailed(NumberProblem problem, const std::string& what)
{
    static const char* const reasons[] = {"", " is a text but not 8 hex digits",
                                          " is beyond the float range", " is not a number",
                                          " is not a finite number"};
    return fail(what + reasons[static_cast<int>(problem)]);
}

bool SceneDecoder::scalar(const Json::Value& object, const char* key, float fallback, float& out)
{
    const Json::Value* value = present(object, key);
    if (!value)
    {
        out = fallback;
        return true;
    }
    NumberProblem problem = readNumber(*value, out);
    return problem == NumberProblem::none || numberFailed(problem, quoted(key));
}

bool SceneDecoder::amount(const Json::Value& object, const char* key, float& out)
{
    if (!scalar(object, key, 0.0f, out))
    {
        return false;
    }
    return out >= 0.0f || fail(quoted(key) + " is negative (" + number(out) + ")");
}

bool SceneDecoder::sized(const Json::Value& object, const char* key, float fallback, float& out)
{
    if (!scalar(object, key, fallback, out))
    {
        return false;
    }
    return withinSize(out) || fail(quoted(key) + " " + number(out) + beyondSize());
}

bool SceneDecoder::length(const Json::Value& object, const char* key, float& out)
{
    return amount(object, key, out) && sized(object, key, 0.0f, out);
}

bool SceneDecoder::span(const Json::Value& object, const char* key, float& out)
{
    if (!amount(object, key, out))
    {
        return false;
    }
    return withinSize(out, limits::kMaxSpan) ||
           fail(quoted(key) + " " + number(out) + beyondSize(limits::kMaxSpan));
}

bool SceneDecoder::vector(const Json::Value& object, const char* key, b2Vec2& out)
{
    const Json::Value* value = codec::find(object, key);
    out.SetZero();
    if (!value || value->isNull() || codec::isJsonInteger(*value))
    {
        return true;
    }
    if (!value->isObject())
    {
        return fail(quoted(key) + " is not a vector");
    }
    if (!scalar(*value, "x", 0.0f, out.x) || !scalar(*value, "y", 0.0f, out.y))
    {
        return false;
    }
    return withinSize(out) || fail(quoted(key) + " " + pair(out) + beyondSize());
}

bool SceneDecoder::vertices(const Json::Value& shape, const char* shapeKey,
                            std::vector<b2Vec2>& out)
{
    out.clear();
    const Json::Value* list = present(shape, "vertices");
    if (!list)
    {
        return true;
    }
    auto where = [shapeKey] { return quoted(shapeKey) + " vertices"; };
    if (!list->isObject())
    {
        return fail(where() + " is not an object");
    }
    const Json::Value* xs = present(*list, "x");
    const Json::Value* ys = present(*list, "y");
    if ((xs && !xs->isArray()) || (ys && !ys->isArray()))
    {
        return fail(where() + " \"x\" and \"y\" are not arrays");
    }
    if (!xs)
    {
        return true;
    }
    Json::ArrayIndex count = xs->size();
    Json::ArrayIndex yCount = ys ? ys->size() : 0;
    out.resize(count);
    static const Json::Value missing;
    for (Json::ArrayIndex i = 0; i < count; ++i)
    {
        NumberProblem problem = readNumber((*xs)[i], out[i].x);
        if (problem == NumberProblem::none)
        {
            problem = readNumber(i < yCount ? (*ys)[i] : missing, out[i].y);
        }
        if (problem != NumberProblem::none)
        {
            return numberFailed(problem, where() + " point " + std::to_string(i));
        }
        if (!withinSize(out[i]))
        {
            return fail(where() + " point " + std::to_string(i) + " " + pair(out[i]) +
                        beyondSize());
        }
    }
    return true;
}

bool SceneDecoder::objects(const Json::Value& parent, const char* key,
                           std::vector<const Json::Value*>& out)
{
    out.clear();
    const Json::Value* list = present(parent, key);
    if (!list)
    {
        return true;
    }
    if (!list->isArray())
    {
        return fail(quoted(key) + " is not an array");
    }
    for (Json::ArrayIndex i = 0; i < list->size(); ++i)
    {
        const Json::Value& item = (*list)[i];
        if (item.isNull())
        {
            break;
        }
        if (!item.isObject())
        {
            return fail(quoted(key) + " element " + std::to_string(i) + " is not an object");
        }
        out.push_back(&item);
    }
    return true;
}

} // namespace halvex
