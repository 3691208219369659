/*
 * Turns a parsed JSON scene into a ScenePlan of Box2D definitions and rejects values that the
 * library would assert on or that would break stepping. decodeScene runs the world, then the
 * bodies, then the joints, because joints need the types, masses, transforms and enabled flags of
 * bodies already decoded. Small readers fetch one field each, apply its fallback and range, and
 * return false through fail. Callers chain them with && so that decoding stops at the first bad
 * value. The readers share m_where, which says what is being decoded, and m_error, which holds the
 * finished message. A joint that can't be built is kept as an empty entry instead of failing the
 * scene.
 */
#include "HalvexValidation.h"

#include "HalvexCodec.h"
#include "HalvexCompat.h"
#include "HalvexLimits.h"

#include <cmath>
#include <cstdint>
#include <sstream>

namespace halvex
{
namespace
{
const int kMinPolygonVertices = 3;
const int kMinChainVertices = 2;
const int kMinLoopVertices = 3;

// The stream's default precision of six significant digits suits messages: a float 0.1 widened to
// double prints as 0.1, not 0.100000001.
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

bool isFinite(b2Vec2 vector)
{
    return std::isfinite(vector.x) && std::isfinite(vector.y);
}

// The limit itself is allowed. NaN compares false with everything, so it fails here along with
// infinity.
bool withinSize(float value)
{
    return std::fabs(value) <= limits::kMaxSize;
}

bool withinSize(b2Vec2 vector)
{
    return withinSize(vector.x) && withinSize(vector.y);
}

// The tail of a message, with its own leading space, so callers append it straight after the
// offending value.
std::string beyondSize()
{
    return " is beyond " + number(limits::kMaxSize) + " in size, where stepping stays finite";
}

std::string pair(b2Vec2 vector)
{
    return "(" + number(vector.x) + ", " + number(vector.y) + ")";
}

// A found member, treating null like a missing one.
const Json::Value* present(const Json::Value& object, const char* key)
{
    const Json::Value* value = codec::find(object, key);
    return value && !value->isNull() ? value : nullptr;
}

// The library starts a polygon at its rightmost point; when the document lists
// the same convex polygon from another corner, keep the document's first
// corner so that writing the polygon gives back the document's list.
void keepDocumentOrder(b2PolygonShape& polygon, const std::vector<b2Vec2>& points)
{
    int count = polygon.m_count;
    // Set welds close points and drops those inside the hull or along an edge, so a different
    // count means the two lists can't be rotations of each other.
    if (static_cast<size_t>(count) != points.size())
    {
        return;
    }
    int start = 0;
    // Exact comparison works because Set copies the coordinates it keeps. With library order p2,
    // p3, p0, p1 the search stops at start = 2.
    while (start < count && !(polygon.m_vertices[start] == points[0]))
    {
        ++start;
    }
    for (int i = 0; i < count; ++i)
    {
        // Nothing has been written yet, so every mismatch leaves the library's order intact. That
        // covers a first corner that wasn't found (start == count) and a clockwise list, since the
        // library winds counter-clockwise.
        if (start == count || !(polygon.m_vertices[(start + i) % count] == points[i]))
        {
            return;
        }
    }
    // Normal i belongs to the edge leaving vertex i, so normals must rotate by the same offset as
    // the vertices. The copy is needed because rotating in place would overwrite entries still to
    // be read.
    b2Vec2 normals[b2_maxPolygonVertices];
    for (int i = 0; i < count; ++i)
    {
        normals[i] = polygon.m_normals[(start + i) % count];
    }
    for (int i = 0; i < count; ++i)
    {
        polygon.m_vertices[i] = points[i];
        polygon.m_normals[i] = normals[i];
    }
}

// Reads the accepted spellings of a number: null is 0, a text goes through the hex parser, and a
// flag is 1 or 0. The result is a reason code rather than a message, because only the caller knows
// which key or point to name.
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
    // Checked once for all branches, so a text that parses to infinity or NaN is refused here too.
    return std::isfinite(out) ? NumberProblem::none : NumberProblem::notFinite;
}

// Condenses a decoded joint into what a later gear joint has to know about it.
ReadJoint readJoint(const JointContext& context, const JointPlan& plan)
{
    // The type test must come first: decodeJoint accepts a joint with body indices outside the
    // list and leaves it empty, and those indices would run past the context's arrays below.
    if (jointType(plan.def) == e_unknownJoint)
    {
        return {e_unknownJoint, false, false};
    }
    auto a = static_cast<size_t>(plan.bodyA);
    auto b = static_cast<size_t>(plan.bodyB);
    return {jointType(plan.def), context.bodyTypes[b] == b2_dynamicBody,
            !context.bodyEnabled[a] || !context.bodyEnabled[b]};
}

// The body index must already be in range. decodeJoint checks it before any joint kind is decoded.
float massOf(const JointContext& context, int body)
{
    return context.bodyMasses[static_cast<size_t>(body)];
}
} // namespace

// Gives e_unknownJoint for an empty entry, which is how the rest of the decoder recognises a joint
// that is to be skipped.
b2JointType jointType(const JointDef& def)
{
    return std::visit(
        [](const auto& kind) -> b2JointType
        {
            // The branch has to be constexpr, because std::monostate has no type member and the
            // other branch would not compile for it.
            if constexpr (std::is_same_v<std::decay_t<decltype(kind)>, std::monostate>)
            {
                return e_unknownJoint;
            }
            else
            {
                return kind.type;
            }
        },
        def);
}

// Returns a pointer into the variant itself, or null for an empty entry. The pointer dies as soon
// as another definition is emplaced or assigned.
b2JointDef* baseDef(JointDef& def)
{
    return std::visit(
        [](auto& kind) -> b2JointDef*
        {
            if constexpr (std::is_same_v<std::decay_t<decltype(kind)>, std::monostate>)
            {
                return nullptr;
            }
            else
            {
                return &kind;
            }
        },
        def);
}

// Mirrors b2PolygonShape::Set: weld close points, wrap the hull, and demand
// non-zero edges and a positive area, which the library asserts on.
bool polygonIsSound(const b2Vec2* points, int count)
{
    const float weldDistance = 0.5f * b2_linearSlop;
    b2Vec2 unique[b2_maxPolygonVertices];
    int n = 0;
    for (int i = 0; i < count && i < b2_maxPolygonVertices; ++i)
    {
        bool isNew = true;
        for (int j = 0; j < n && isNew; ++j)
        {
            // Each point is compared only with points already kept, so the first of a close group
            // survives. The scan ends early once a near match is found.
            isNew = b2DistanceSquared(points[i], unique[j]) >= weldDistance * weldDistance;
        }
        if (isNew)
        {
            unique[n++] = points[i];
        }
    }
    // Welding can leave fewer points than the document listed: four corners with two pairs of near
    // duplicates come down to two and enclose nothing.
    if (n < kMinPolygonVertices)
    {
        return false;
    }

    // The rightmost point, and the lowest of those on a tie, is certain to be a hull corner, so
    // wrapping can start there and end on returning to it.
    int i0 = 0;
    float x0 = unique[0].x;
    for (int i = 1; i < n; ++i)
    {
        float x = unique[i].x;
        if (x > x0 || (x == x0 && unique[i].y < unique[i0].y))
        {
            i0 = i;
            x0 = x;
        }
    }

    int hull[b2_maxPolygonVertices];
    int m = 0;
    int ih = i0;
    // Gift wrapping: each round takes the current corner ih and searches for the next corner ie
    // such that all points lie to the left of the edge between them. This yields a
    // counter-clockwise hull.
    for (;;)
    {
        // A hull can't have more corners than there are points. If rounding keeps the walk from
        // returning to i0, this ends the loop before hull is overrun.
        if (m >= b2_maxPolygonVertices)
        {
            return false;
        }
        hull[m] = ih;
        int ie = 0;
        for (int j = 1; j < n; ++j)
        {
            // While the candidate is the current corner itself, r would have no length and no
            // direction, so the next point replaces it without a test.
            if (ie == ih)
            {
                ie = j;
                continue;
            }
            b2Vec2 r = unique[ie] - unique[hull[m]];
            b2Vec2 v = unique[j] - unique[hull[m]];
            float c = b2Cross(r, v);
            // A negative cross product puts point j to the right of the candidate's line, so j is
            // further out. From (1, 0) with candidate (0, 1), r is (-1, 1); for (1, 1), v is (0,
            // 1) and c is -1, so (1, 1) takes over. On a straight line the farther point wins,
            // which drops points in the middle of an edge.
            if (c < 0.0f || (c == 0.0f && v.LengthSquared() > r.LengthSquared()))
            {
                ie = j;
            }
        }
        ++m;
        ih = ie;
        if (ie == i0)
        {
            break;
        }
    }
    // Points that all lie on one line wrap to two corners, out and back.
    if (m < kMinPolygonVertices)
    {
        return false;
    }

    b2Vec2 vertices[b2_maxPolygonVertices];
    for (int i = 0; i < m; ++i)
    {
        vertices[i] = unique[hull[i]];
    }
    for (int i = 0; i < m; ++i)
    {
        b2Vec2 edge = vertices[(i + 1) % m] - vertices[i];
        // Written as a negated "greater than" so that a NaN length is rejected too.
        if (!(edge.LengthSquared() > b2_epsilon * b2_epsilon))
        {
            return false;
        }
    }

    // The centroid's area, as the library sums it from the first vertex.
    float area = 0.0f;
    b2Vec2 origin = vertices[0];
    // Sums a fan of triangles measured from the first vertex, which keeps precision for polygons
    // far from the origin. For a unit square the four terms are 0, 0.5, 0.5 and 0, because the
    // first and last triangles have a zero side, so the area is 1.
    for (int i = 0; i < m; ++i)
    {
        b2Vec2 p1 = vertices[0] - origin;
        b2Vec2 p2 = vertices[i] - origin;
        b2Vec2 p3 = i + 1 < m ? vertices[i + 1] - origin : vertices[0] - origin;
        area += 0.5f * b2Cross(p2 - p1, p3 - p1);
    }
    // An area that overflowed to infinity would pass the first test, hence the second.
    return area > b2_epsilon && std::isfinite(area);
}

// Requires each pair of successive points to be more than the linear slop apart. With closed set,
// the pair from the last point back to the first counts too. The list must not be empty in that
// case, so callers check the vertex count first.
bool chainNeighboursApart(const std::vector<b2Vec2>& points, bool closed)
{
    const float minSquared = b2_linearSlop * b2_linearSlop;
    for (size_t i = 1; i < points.size(); ++i)
    {
        if (!(b2DistanceSquared(points[i - 1], points[i]) > minSquared))
        {
            return false;
        }
    }
    return !closed || b2DistanceSquared(points.back(), points.front()) > minSquared;
}

// Builds the message from whatever m_where currently holds and skips entries at -1. With body 2
// and fixture 0 it reads "Invalid scene: body 2 fixture 0: " and then the reason. It always
// returns false, so callers can write "return fail(...)" or "condition || fail(...)".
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

// Only a missing key takes the fallback. An explicit null converts to false, so a null "active"
// disables a body while a missing one leaves it enabled.
bool SceneDecoder::flag(const Json::Value& object, const char* key, bool fallback, bool& out)
{
    const Json::Value* value = codec::find(object, key);
    if (!value)
    {
        out = fallback;
        return true;
    }
    // Asking first matters because the JSON library raises an error when asked for a conversion it
    // doesn't support. The other readers of converted values do the same.
    if (!value->isConvertibleTo(Json::booleanValue))
    {
        return fail(quoted(key) + " is not a flag");
    }
    out = value->asBool();
    return true;
}

// A fraction within int range is truncated, so 2.7 reads as 2, and null reads as 0 rather than as
// the fallback.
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

// Reads a position in the body or joint list. A numeric value that can't be a position becomes -1
// instead of an error: 2.0 gives 2, while 2.5, -3 and 1e12 give -1. The joint decoders then skip
// the joint. A missing key means place 0.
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
    // The cast is made only after the range test, since converting an out-of-range double to int
    // is undefined.
    out = whole ? static_cast<int>(place) : -1;
    return true;
}

// Keeps the low 16 bits of an integer of up to 64 bits, so -1 becomes 65535 and 65537 becomes 1.
// The result always lies in 0 to 65535.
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

// Numbers and flags are accepted and turned into their text form, and null or a missing key gives
// an empty text.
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
    // Indexed by the numeric value of NumberProblem, so the texts must stay in the order of its
    // enumerators. The empty first entry stands for none, which callers don't pass.
    static const char* const reasons[] = {"", " is a text but not 8 hex digits",
                                          " is beyond the float range", " is not a number",
                                          " is not a finite number"};
    return fail(what + reasons[static_cast<int>(problem)]);
}

// Null counts as missing here and takes the fallback, so a null "gravityScale" becomes 1. That
// differs from a null inside a vertex array, which readNumber turns into 0.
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

// For quantities that can't be negative. A missing one is 0, and the only upper bound is the float
// range, so use length where a size limit is needed as well.
bool SceneDecoder::amount(const Json::Value& object, const char* key, float& out)
{
    if (!scalar(object, key, 0.0f, out))
    {
        return false;
    }
    return out >= 0.0f || fail(quoted(key) + " is negative (" + number(out) + ")");
}

// Bounds the magnitude but allows either sign. The fallback passes through the same test as a
// value that was read.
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
    // Reads the key twice to combine both checks: amount refuses negatives and sized refuses large
    // values. Both store the same number.
    return amount(object, key, out) && sized(object, key, 0.0f, out);
}

// A missing key, null or a plain integer gives the zero vector. Whatever the caller had in out is
// lost even then, so a default of another value has to be guarded by the caller.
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

// Joins the separate "x" and "y" arrays into points. The x array sets the count: x [1, 2, 3] with
// y [5] gives (1, 5), (2, 0) and (3, 0), and surplus y values are ignored. A missing list is an
// empty result, not an error, and the shape decoders refuse it by its count.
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
    // A null value to stand for absent y entries, since readNumber turns null into 0.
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

// Collects pointers to the elements of an array of objects. They point into the document, so it
// must stay alive and unchanged while they are in use. A missing or null list is empty.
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
        // A null element ends the list, so [a, null, b] yields only a. Elements before it keep
        // their positions, which the joints' indices rely on.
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

// The scene should arrive fresh, because joints are appended to it while gear joints count their
// places from zero. After a false result it is only partly filled.
bool SceneDecoder::decodeScene(const Json::Value& root, ScenePlan& scene)
{
    // Clearing both lets one decoder be used again without an old position or error leaking into
    // the new result.
    m_where = Where();
    m_error.clear();
    if (!root.isObject())
    {
        return fail("the document is not a JSON object");
    }
    return decodeWorld(root, scene) && decodeBodies(root, scene) && decodeJoints(root, scene);
}

// A missing flag turns its feature off, although the library itself starts with sleeping, warm
// starting and continuous physics on.
bool SceneDecoder::decodeWorld(const Json::Value& root, ScenePlan& scene)
{
    return vector(root, "gravity", scene.gravity) &&
           flag(root, "allowSleep", false, scene.allowSleep) &&
           flag(root, "autoClearForces", false, scene.autoClearForces) &&
           flag(root, "warmStarting", false, scene.warmStarting) &&
           flag(root, "continuousPhysics", false, scene.continuousPhysics) &&
           flag(root, "subStepping", false, scene.subStepping);
}

bool SceneDecoder::decodeBodies(const Json::Value& root, ScenePlan& scene)
{
    std::vector<const Json::Value*> bodies;
    if (!objects(root, "body", bodies))
    {
        return false;
    }
    // One plan per listed body, in document order, so a joint's "bodyA" and "bodyB" can index the
    // plans directly.
    scene.bodies.resize(bodies.size());
    for (size_t i = 0; i < bodies.size(); ++i)
    {
        m_where.body = static_cast<int>(i);
        if (!decodeBody(*bodies[i], scene.bodies[i]))
        {
            return false;
        }
    }
    // Without this reset, a later joint error would also name the last body.
    m_where.body = -1;
    return true;
}

// Decodes in two passes, gears last, because a gear is checked against the joints it refers to.
// The numbers in "joint1" and "joint2" count places in this new order: for a document listing
// gear, revolute, prismatic, place 0 is the revolute, 1 the prismatic and 2 the gear.
bool SceneDecoder::decodeJoints(const Json::Value& root, ScenePlan& scene)
{
    std::vector<const Json::Value*> joints;
    if (!objects(root, "joint", joints))
    {
        return false;
    }
    // A snapshot of the decoded bodies. The arrays run parallel and are all indexed by body
    // number.
    JointContext context;
    context.bodyMasses.reserve(scene.bodies.size());
    context.bodyTypes.reserve(scene.bodies.size());
    for (const BodyPlan& body : scene.bodies)
    {
        // Springs depend on the mass the body will have once loaded, which can differ from the
        // number in the document, so that value is stored here.
        context.bodyMasses.push_back(compat::loadedBodyMass(body.def.type, body.massData.mass));
        context.bodyTypes.push_back(body.def.type);
        context.bodyEnabled.push_back(body.def.enabled);
        context.bodyTransforms.emplace_back(body.def.position, b2Rot(body.def.angle));
    }
    // Types are read up front because both passes need them to tell gears from the rest.
    std::vector<std::string> types(joints.size());
    for (size_t i = 0; i < joints.size(); ++i)
    {
        m_where.joint = static_cast<int>(i);
        if (!text(*joints[i], "type", types[i]))
        {
            return false;
        }
    }
    scene.joints.reserve(joints.size());
    for (bool gearPass : {false, true})
    {
        for (size_t i = 0; i < joints.size(); ++i)
        {
            if ((types[i] == "gear") != gearPass)
            {
                continue;
            }
            // Messages name the joint's position in the document, not its place in the reordered
            // plan.
            m_where.joint = static_cast<int>(i);
            scene.joints.emplace_back();
            if (!decodeJoint(*joints[i], context, scene.joints.back()))
            {
                return false;
            }
            // Pushed for skipped joints as well, so that readJoints and scene.joints share the
            // same numbering. A gear isn't in this list while it is being decoded, so one that
            // names itself finds no joint and is skipped.
            context.readJoints.push_back(readJoint(context, scene.joints.back()));
        }
    }
    m_where.joint = -1;
    return true;
}

bool SceneDecoder::decodeBody(const Json::Value& body, BodyPlan& plan)
{
    std::vector<const Json::Value*> fixtures;
    if (!decodeBodyDef(body, plan.def) || !text(body, "name", plan.name) ||
        !objects(body, "fixture", fixtures))
    {
        return false;
    }
    plan.fixtures.resize(fixtures.size());
    for (size_t i = 0; i < fixtures.size(); ++i)
    {
        m_where.fixture = static_cast<int>(i);
        if (!decodeFixture(*fixtures[i], plan.fixtures[i]))
        {
            return false;
        }
    }
    // Reset before the mass data is read, so that an error there names the body alone. The mass
    // data comes last because its checks depend on the body type and fixedRotation.
    m_where.fixture = -1;
    return decodeMassData(body, plan);
}

bool SceneDecoder::decodeBodyDef(const Json::Value& body, b2BodyDef& def)
{
    int type = 0;
    if (!integer(body, "type", 0, type))
    {
        return false;
    }
    // The range test must precede the cast, so that no value outside the enumeration reaches the
    // library.
    if (type < b2_staticBody || type > b2_dynamicBody)
    {
        return fail("\"type\" " + std::to_string(type) +
                    " is not a body type (0 static, 1 kinematic, 2 dynamic)");
    }
    def.type = static_cast<b2BodyType>(type);
    // Some fallbacks decide behaviour: without "awake" a body starts asleep, and without
    // "gravityScale" it gets full gravity. "active" fills the enabled field, which later keeps
    // gear joints off disabled bodies.
    return vector(body, "position", def.position) && sized(body, "angle", 0.0f, def.angle) &&
           vector(body, "linearVelocity", def.linearVelocity) &&
           sized(body, "angularVelocity", 0.0f, def.angularVelocity) &&
           amount(body, "linearDamping", def.linearDamping) &&
           amount(body, "angularDamping", def.angularDamping) &&
           sized(body, "gravityScale", 1.0f, def.gravityScale) &&
           flag(body, "allowSleep", true, def.allowSleep) &&
           flag(body, "awake", false, def.awake) &&
           flag(body, "fixedRotation", false, def.fixedRotation) &&
           flag(body, "bullet", false, def.bullet) && flag(body, "active", true, def.enabled);
}

bool SceneDecoder::decodeMassData(const Json::Value& body, BodyPlan& plan)
{
    b2MassData& mass = plan.massData;
    // Read for every body type, so malformed values fail even where the library would ignore the
    // mass.
    if (!scalar(body, "massData-mass", 0.0f, mass.mass) ||
        !vector(body, "massData-center", mass.center) || !scalar(body, "massData-I", 0.0f, mass.I))
    {
        return false;
    }
    if (plan.def.type != b2_dynamicBody)
    {
        return true; // the library ignores the mass data of other bodies
    }
    // A mass of zero or below passes here and is left to compat::loadedBodyMass. Only positive
    // masses are held to the limits.
    if (mass.mass > 0.0f && (mass.mass < limits::kMinMass || mass.mass > limits::kMaxMass))
    {
        return fail("\"massData-mass\" " + number(mass.mass) + " is outside " +
                    number(limits::kMinMass) + " to " + number(limits::kMaxMass) +
                    ", where stepping stays finite");
    }
    // Inertia plays no part when rotation is fixed or when none is given, so the checks below
    // would reject harmless documents.
    if (plan.def.fixedRotation || !(mass.I > 0.0f))
    {
        return true;
    }
    // "massData-I" is measured about the body's origin, but the solver needs it about the centre
    // of mass, which is lower by mass times squared distance. With mass 2 and centre (1, 0), an
    // inertia of 3 leaves 1, 2 leaves 0 and 1.5 leaves -0.5, which is refused.
    float aboutCentre =
        compat::inertiaAboutCentre(mass, compat::loadedBodyMass(plan.def.type, mass.mass));
    if (aboutCentre < 0.0f)
    {
        return fail("\"massData-I\" " + number(mass.I) +
                    " is below the mass times the squared distance of \"massData-center\"");
    }
    if (aboutCentre == 0.0f)
    {
        mass.I = 0.0f; // no rotational inertia: the body does not turn
        return true;
    }
    // The solver uses the inverse of the inertia, and a tiny value would give an enormous one. The
    // lower limit for masses serves here too.
    if (aboutCentre < limits::kMinMass)
    {
        return fail("\"massData-I\" " + number(mass.I) +
                    " leaves a rotational inertia about the centre of " + number(aboutCentre) +
                    ", too small to invert (at least " + number(limits::kMinMass) + ")");
    }
    return true;
}

bool SceneDecoder::decodeFixture(const Json::Value& fixture, FixturePlan& plan)
{
    b2FixtureDef& def = plan.def;
    // Evaluated left to right, so the message is about the first bad field in this order.
    // Restitution is bounded only in size, while friction and density must not be negative.
    return sized(fixture, "restitution", 0.0f, def.restitution) &&
           amount(fixture, "friction", def.friction) && amount(fixture, "density", def.density) &&
           flag(fixture, "sensor", false, def.isSensor) && decodeFilter(fixture, def.filter) &&
           text(fixture, "name", plan.name) && decodeShape(fixture, plan);
}

bool SceneDecoder::decodeFilter(const Json::Value& fixture, b2Filter& filter)
{
    int category = 0;
    int mask = 0;
    int group = 0;
    if (!bits(fixture, "filter-categoryBits", 0x0001, category) ||
        !bits(fixture, "filter-maskBits", 0xFFFF, mask) ||
        !bits(fixture, "filter-groupIndex", 0, group))
    {
        return false;
    }
    filter.categoryBits = static_cast<uint16>(category);
    filter.maskBits = static_cast<uint16>(mask);
    // bits delivers 0 to 65535, and going through uint16 to int16 restores the sign: a group of -1
    // arrives as 65535 and ends as -1 again.
    filter.groupIndex = static_cast<int16>(static_cast<uint16>(group));
    return true;
}

// Takes the first shape key present in table order and ignores the others unread, so a fixture
// with both "circle" and "polygon" becomes a circle. A fixture with no shape is accepted with kind
// none.
bool SceneDecoder::decodeShape(const Json::Value& fixture, FixturePlan& plan)
{
    using Decode = bool (SceneDecoder::*)(const Json::Value&, FixturePlan&);
    static const struct
    {
        const char* key;
        ShapeKind kind;
        Decode decode;
    } shapes[] = {
        {"circle", ShapeKind::circle, &SceneDecoder::decodeCircle},
        {"edge", ShapeKind::edge, &SceneDecoder::decodeEdge},
        {"loop", ShapeKind::loop, &SceneDecoder::decodeLoop},
        {"chain", ShapeKind::chain, &SceneDecoder::decodeChain},
        {"polygon", ShapeKind::polygon, &SceneDecoder::decodePolygon},
    };
    for (const auto& shape : shapes)
    {
        const Json::Value* value = present(fixture, shape.key);
        if (!value)
        {
            continue;
        }
        if (!value->isObject())
        {
            return fail(quoted(shape.key) + " is not an object");
        }
        plan.kind = shape.kind;
        // The table holds pointers to member functions, so the decoder is called on this object
        // and shares its position and error.
        return (this->*shape.decode)(*value, plan);
    }
    plan.kind = ShapeKind::none;
    return true;
}

bool SceneDecoder::decodeCircle(const Json::Value& shape, FixturePlan& plan)
{
    return length(shape, "radius", plan.circle.m_radius) &&
           vector(shape, "center", plan.circle.m_p);
}

bool SceneDecoder::decodeEdge(const Json::Value& shape, FixturePlan& plan)
{
    b2Vec2 v0, v1, v2, v3;
    bool has0 = false;
    bool has3 = false;
    // The neighbour vertices are read only when their flags are set. Otherwise they stay
    // uninitialised, and a malformed one goes unnoticed.
    if (!vector(shape, "vertex1", v1) || !vector(shape, "vertex2", v2) ||
        !flag(shape, "hasVertex0", false, has0) || !flag(shape, "hasVertex3", false, has3) ||
        (has0 && !vector(shape, "vertex0", v0)) || (has3 && !vector(shape, "vertex3", v3)))
    {
        return false;
    }
    if (!(b2DistanceSquared(v1, v2) > b2_linearSlop * b2_linearSlop))
    {
        // Collision against a degenerate edge trips the library's assertions.
        return fail("edge is shorter than the linear slop");
    }
    // A null pointer tells setEdge that there is no neighbour on that side.
    compat::setEdge(plan.edge, v1, v2, has0 ? &v0 : nullptr, has3 ? &v3 : nullptr);
    return true;
}

bool SceneDecoder::decodeChain(const Json::Value& shape, FixturePlan& plan)
{
    if (!vertices(shape, "chain", plan.points))
    {
        return false;
    }
    // At least two points are needed before the ghost vertices can be extrapolated from the ends
    // of the chain.
    if (plan.points.size() < kMinChainVertices)
    {
        return fail("chain has " + std::to_string(plan.points.size()) +
                    " vertices (needs at least 2)");
    }
    if (!chainNeighboursApart(plan.points, false))
    {
        return fail("chain has neighbouring vertices closer than the linear slop");
    }
    bool hasPrev = false;
    bool hasNext = false;
    if (!flag(shape, "hasPrevVertex", false, hasPrev) ||
        !flag(shape, "hasNextVertex", false, hasNext))
    {
        return false;
    }
    // Set first as defaults and replaced only when the matching flag is set. If the flag is set
    // but the vertex is missing, the zero vector is used instead of the extrapolated point.
    plan.prevVertex = compat::extrapolatedPrevVertex(plan.points);
    plan.nextVertex = compat::extrapolatedNextVertex(plan.points);
    if ((hasPrev && !vector(shape, "prevVertex", plan.prevVertex)) ||
        (hasNext && !vector(shape, "nextVertex", plan.nextVertex)))
    {
        return false;
    }
    // Matters for the extrapolated vertices, since vector has already bounded those read from the
    // document.
    if (!isFinite(plan.prevVertex) || !isFinite(plan.nextVertex))
    {
        return fail("chain ghost vertices are beyond the float range");
    }
    return true;
}

bool SceneDecoder::decodeLoop(const Json::Value& shape, FixturePlan& plan)
{
    if (!vertices(shape, "loop", plan.points))
    {
        return false;
    }
    if (plan.points.size() < kMinLoopVertices)
    {
        return fail("loop has " + std::to_string(plan.points.size()) +
                    " vertices (needs at least 3)");
    }
    // The loop closes itself, so a list that repeats its first point at the end is refused: the
    // closing pair would have distance 0.
    if (!chainNeighboursApart(plan.points, true))
    {
        return fail("loop has neighbouring vertices closer than the linear slop");
    }
    return true;
}

bool SceneDecoder::decodePolygon(const Json::Value& shape, FixturePlan& plan)
{
    if (!vertices(shape, "polygon", plan.points))
    {
        return false;
    }
    int count = static_cast<int>(plan.points.size());
    // The upper bound matters to the next check as well, which looks at no more than
    // b2_maxPolygonVertices points.
    if (plan.points.size() < kMinPolygonVertices || plan.points.size() > b2_maxPolygonVertices)
    {
        return fail("polygon has " + std::to_string(plan.points.size()) +
                    " vertices (needs 3 to 8)");
    }
    // Must run before Set, which asserts on a degenerate hull instead of reporting it.
    if (!polygonIsSound(plan.points.data(), count))
    {
        return fail("polygon is degenerate (its hull has no area)");
    }
    plan.polygon.Set(plan.points.data(), count);
    keepDocumentOrder(plan.polygon, plan.points);
    // The polygon now holds its own vertices. The points list is left filled only for chains and
    // loops.
    plan.points.clear();
    return true;
}

bool SceneDecoder::decodeJoint(const Json::Value& joint, const JointContext& context,
                               JointPlan& plan)
{
    std::string type;
    if (!index(joint, "bodyA", plan.bodyA) || !index(joint, "bodyB", plan.bodyB) ||
        !text(joint, "type", type))
    {
        return false;
    }
    int bodyCount = static_cast<int>(context.bodyMasses.size());
    // A joint naming a body that doesn't exist is no error. It returns before a definition is
    // chosen and still occupies its place in the joint list.
    if (plan.bodyA < 0 || plan.bodyA >= bodyCount || plan.bodyB < 0 || plan.bodyB >= bodyCount)
    {
        return true;
    }
    if (!decodeJointKind(type, joint, context, plan))
    {
        return false;
    }
    b2JointDef* def = baseDef(plan.def);
    // An unknown type or a skipped gear has no definition to fill, so its name and bodies aren't
    // checked either.
    if (!def)
    {
        return true;
    }
    // A gear joint takes its bodies from its two joints, which may share body B.
    if (plan.bodyA == plan.bodyB && jointType(plan.def) != e_gearJoint)
    {
        // The library asserts that a joint's two bodies differ.
        return fail("\"bodyA\" and \"bodyB\" are both body " + std::to_string(plan.bodyA));
    }
    return flag(joint, "collideConnected", false, def->collideConnected) &&
           text(joint, "name", plan.name);
}

// Matches the type text exactly, case included, and hands over to the decoder for that kind. A
// type not in the table empties the definition and succeeds.
bool SceneDecoder::decodeJointKind(const std::string& type, const Json::Value& joint,
                                   const JointContext& context, JointPlan& plan)
{
    using Decode = bool (SceneDecoder::*)(const Json::Value&, const JointContext&, JointPlan&);
    static const struct
    {
        const char* type;
        Decode decode;
    } kinds[] = {
        {"revolute", &SceneDecoder::decodeRevolute}, {"prismatic", &SceneDecoder::decodePrismatic},
        {"distance", &SceneDecoder::decodeDistance}, {"pulley", &SceneDecoder::decodePulley},
        {"mouse", &SceneDecoder::decodeMouse},       {"gear", &SceneDecoder::decodeGear},
        {"wheel", &SceneDecoder::decodeWheel},       {"weld", &SceneDecoder::decodeWeld},
        {"friction", &SceneDecoder::decodeFriction}, {"rope", &SceneDecoder::decodeRope},
    };
    for (const auto& kind : kinds)
    {
        if (type == kind.type)
        {
            return (this->*kind.decode)(joint, context, plan);
        }
    }
    plan.def = std::monostate();
    return true;
}

bool SceneDecoder::anchors(const Json::Value& joint, b2Vec2& anchorA, b2Vec2& anchorB)
{
    return vector(joint, "anchorA", anchorA) && vector(joint, "anchorB", anchorB);
}

// Reads frequency and damping ratio and converts them once just to see whether the result is
// finite. The softness is then dropped, and callers convert again with the same masses to store
// it.
bool SceneDecoder::spring(const Json::Value& joint, const char* frequencyKey, const char* ratioKey,
                          float massA, float massB, float& frequency, float& ratio)
{
    if (!amount(joint, frequencyKey, frequency) || !amount(joint, ratioKey, ratio))
    {
        return false;
    }
    compat::Softness softness = compat::softnessFromSpring({frequency, ratio}, massA, massB);
    if (!std::isfinite(softness.stiffness) || !std::isfinite(softness.damping))
    {
        return fail(quoted(frequencyKey) + " " + number(frequency) + " and " + quoted(ratioKey) +
                    " " + number(ratio) + " give a stiffness beyond the float range");
    }
    return true;
}

bool SceneDecoder::decodeRevolute(const Json::Value& joint, const JointContext&, JointPlan& plan)
{
    // Each decoder begins with emplace, which gives a definition with the library's defaults. Its
    // body pointers stay null, and the plan carries the bodies as indices.
    b2RevoluteJointDef& def = plan.def.emplace<b2RevoluteJointDef>();
    return anchors(joint, def.localAnchorA, def.localAnchorB) &&
           sized(joint, "refAngle", 0.0f, def.referenceAngle) &&
           flag(joint, "enableLimit", false, def.enableLimit) &&
           sized(joint, "lowerLimit", 0.0f, def.lowerAngle) &&
           sized(joint, "upperLimit", 0.0f, def.upperAngle) &&
           flag(joint, "enableMotor", false, def.enableMotor) &&
           sized(joint, "motorSpeed", 0.0f, def.motorSpeed) &&
           amount(joint, "maxMotorTorque", def.maxMotorTorque);
}

bool SceneDecoder::decodePrismatic(const Json::Value& joint, const JointContext&, JointPlan& plan)
{
    b2PrismaticJointDef& def = plan.def.emplace<b2PrismaticJointDef>();
    // Two spellings are accepted, and "localAxisA" wins when both are present. If neither is, the
    // axis reads as the zero vector.
    const char* axisKey = present(joint, "localAxisA") ? "localAxisA" : "localAxis1";
    if (!anchors(joint, def.localAnchorA, def.localAnchorB) ||
        !vector(joint, axisKey, def.localAxisA) ||
        !sized(joint, "refAngle", 0.0f, def.referenceAngle) ||
        !flag(joint, "enableLimit", false, def.enableLimit) ||
        !sized(joint, "lowerLimit", 0.0f, def.lowerTranslation) ||
        !sized(joint, "upperLimit", 0.0f, def.upperTranslation) ||
        !flag(joint, "enableMotor", false, def.enableMotor) ||
        !amount(joint, "maxMotorForce", def.maxMotorForce) ||
        !sized(joint, "motorSpeed", 0.0f, def.motorSpeed))
    {
        return false;
    }
    // Equal limits are allowed and lock the slide at one position. The library asserts on reversed
    // ones.
    if (def.lowerTranslation > def.upperTranslation)
    {
        return fail("\"lowerLimit\" " + number(def.lowerTranslation) + " is above \"upperLimit\" " +
                    number(def.upperTranslation));
    }
    // The library normalises a prismatic axis when it builds the joint, so what is stored here is
    // the input to that step.
    def.localAxisA = compat::axisNormalisingTo(def.localAxisA);
    return true;
}

bool SceneDecoder::decodeDistance(const Json::Value& joint, const JointContext& context,
                                  JointPlan& plan)
{
    b2DistanceJointDef& def = plan.def.emplace<b2DistanceJointDef>();
    float restLength = 0.0f;
    float frequency = 0.0f;
    float ratio = 0.0f;
    float massA = massOf(context, plan.bodyA);
    float massB = massOf(context, plan.bodyB);
    if (!anchors(joint, def.localAnchorA, def.localAnchorB) || !length(joint, "length", restLength) ||
        !spring(joint, "frequency", "dampingRatio", massA, massB, frequency, ratio))
    {
        return false;
    }
    // Converts the spring with the loaded masses that spring has just checked, so the stiffness
    // stored is known to be finite.
    compat::setDistanceSpring(def, restLength, {frequency, ratio}, massA, massB);
    return true;
}

bool SceneDecoder::decodePulley(const Json::Value& joint, const JointContext&, JointPlan& plan)
{
    b2PulleyJointDef& def = plan.def.emplace<b2PulleyJointDef>();
    if (!vector(joint, "groundAnchorA", def.groundAnchorA) ||
        !vector(joint, "groundAnchorB", def.groundAnchorB) ||
        !anchors(joint, def.localAnchorA, def.localAnchorB) ||
        !length(joint, "lengthA", def.lengthA) || !length(joint, "lengthB", def.lengthB) ||
        !scalar(joint, "ratio", 0.0f, def.ratio))
    {
        return false;
    }
    // A missing "ratio" reads as 0 and is refused here, because the library divides by it.
    if (!(def.ratio > b2_epsilon))
    {
        return fail("pulley \"ratio\" " + number(def.ratio) + " is not above 0");
    }
    return true;
}

bool SceneDecoder::decodeMouse(const Json::Value& joint, const JointContext& context,
                               JointPlan& plan)
{
    b2MouseJointDef& def = plan.def.emplace<b2MouseJointDef>();
    float frequency = 0.0f;
    float ratio = 0.0f;
    float massA = massOf(context, plan.bodyA);
    float massB = massOf(context, plan.bodyB);
    // The document's "target" goes to the plan, while def.target briefly holds "anchorB" in body
    // B's own coordinates until it is converted below.
    if (!vector(joint, "target", plan.mouseTarget) || !vector(joint, "anchorB", def.target) ||
        !amount(joint, "maxForce", def.maxForce) ||
        !spring(joint, "frequency", "dampingRatio", massA, massB, frequency, ratio))
    {
        return false;
    }
    compat::Softness softness = compat::softnessFromSpring({frequency, ratio}, massA, massB);
    def.stiffness = softness.stiffness;
    def.damping = softness.damping;
    // The library works out a mouse joint's anchor from the target it is created with, so that
    // target must be the anchor's world position. With body B unrotated at (3, 0) and an anchor of
    // (1, 2), it is about (4, 2). The real target is kept apart in plan.mouseTarget.
    def.target = compat::worldPointKeeping(context.bodyTransforms[static_cast<size_t>(plan.bodyB)],
                                           def.target);
    return true;
}

// Checks that a joint can drive a gear. The place must already be known to hold a joint, because
// it is used as an index without a test.
bool SceneDecoder::gearTarget(const JointContext& context, const char* key, int place)
{
    ReadJoint joint = context.readJoints[static_cast<size_t>(place)];
    if (joint.type != e_revoluteJoint && joint.type != e_prismaticJoint)
    {
        return fail(quoted(key) + " " + std::to_string(place) +
                    " is not a revolute or prismatic joint");
    }
    if (!joint.dynamicBodyB)
    {
        return fail(quoted(key) + " " + std::to_string(place) +
                    " does not have a dynamic body B, which a gear joint turns");
    }
    if (joint.joinsDisabledBody)
    {
        // The solver would look the disabled body up in an island it is not part of.
        return fail(quoted(key) + " " + std::to_string(place) +
                    " joins an inactive body, which a gear joint cannot follow");
    }
    return true;
}

bool SceneDecoder::decodeGear(const Json::Value& joint, const JointContext& context,
                              JointPlan& plan)
{
    if (!index(joint, "joint1", plan.joint1) || !index(joint, "joint2", plan.joint2))
    {
        return false;
    }
    // A gear on a place that holds no joint is skipped, like the joint it names.
    auto created = [&context](int place)
    {
        // A place of -1 becomes a huge value when cast to size_t, so the one comparison rejects it
        // along with places past the end.
        return static_cast<size_t>(place) < context.readJoints.size() &&
               context.readJoints[static_cast<size_t>(place)].type != e_unknownJoint;
    };
    if (!created(plan.joint1) || !created(plan.joint2))
    {
        plan.def = std::monostate();
        return true;
    }
    b2GearJointDef& def = plan.def.emplace<b2GearJointDef>();
    // Reached only when both places hold a joint. From here on an unsuitable joint fails the
    // scene, whereas a missing one merely skipped the gear.
    return gearTarget(context, "joint1", plan.joint1) &&
           gearTarget(context, "joint2", plan.joint2) && sized(joint, "ratio", 0.0f, def.ratio);
}

bool SceneDecoder::decodeWheel(const Json::Value& joint, const JointContext& context,
                               JointPlan& plan)
{
    b2WheelJointDef& def = plan.def.emplace<b2WheelJointDef>();
    float frequency = 0.0f;
    float ratio = 0.0f;
    float massA = massOf(context, plan.bodyA);
    float massB = massOf(context, plan.bodyB);
    // The spring keys have their own names here, and the axis is stored as read, unlike that of a
    // prismatic joint.
    if (!anchors(joint, def.localAnchorA, def.localAnchorB) ||
        !vector(joint, "localAxisA", def.localAxisA) ||
        !flag(joint, "enableMotor", false, def.enableMotor) ||
        !sized(joint, "motorSpeed", 0.0f, def.motorSpeed) ||
        !amount(joint, "maxMotorTorque", def.maxMotorTorque) ||
        !spring(joint, "springFrequency", "springDampingRatio", massA, massB, frequency, ratio))
    {
        return false;
    }
    compat::Softness softness = compat::softnessFromSpring({frequency, ratio}, massA, massB);
    def.stiffness = softness.stiffness;
    def.damping = softness.damping;
    return true;
}

bool SceneDecoder::decodeWeld(const Json::Value& joint, const JointContext&, JointPlan& plan)
{
    // Stiffness and damping keep the library's default of 0, which makes the weld rigid.
    b2WeldJointDef& def = plan.def.emplace<b2WeldJointDef>();
    return anchors(joint, def.localAnchorA, def.localAnchorB) &&
           sized(joint, "refAngle", 0.0f, def.referenceAngle);
}

bool SceneDecoder::decodeFriction(const Json::Value& joint, const JointContext&, JointPlan& plan)
{
    b2FrictionJointDef& def = plan.def.emplace<b2FrictionJointDef>();
    // Missing limits read as 0, and such a joint exerts no friction.
    return anchors(joint, def.localAnchorA, def.localAnchorB) &&
           amount(joint, "maxForce", def.maxForce) && amount(joint, "maxTorque", def.maxTorque);
}

bool SceneDecoder::decodeRope(const Json::Value& joint, const JointContext&, JointPlan& plan)
{
    // A rope is expressed as a distance joint, so jointType reports it as one from here on.
    // setRope turns the maximum length into that joint's settings.
    b2DistanceJointDef& def = plan.def.emplace<b2DistanceJointDef>();
    float maxLength = 0.0f;
    if (!anchors(joint, def.localAnchorA, def.localAnchorB) ||
        !length(joint, "maxLength", maxLength))
    {
        return false;
    }
    compat::setRope(def, maxLength);
    return true;
}
} // namespace halvex
