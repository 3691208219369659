// Fixtures and their shapes, with the geometry checks the library's shape
// constructors would otherwise assert on.
#include "HalvexCompat.h"
#include "HalvexDecoder.h"
#include "HalvexKeys.h"

#include <cmath>
#include <cstdint>

namespace halvex
{
namespace
{
const int k_minPolygonVertices = 3;
const int k_minChainVertices = 2;
const int k_minLoopVertices = 3;

// The library starts a polygon at its rightmost point; when the document lists
// the same convex polygon from another corner, keep the document's first
// corner so that writing the polygon gives back the document's list.
void keepDocumentOrder(b2PolygonShape& polygon, const std::vector<b2Vec2>& points)
{
    int count = polygon.m_count;
    if (static_cast<size_t>(count) != points.size())
    {
        return;
    }
    int start = 0;
    while (start < count && !(polygon.m_vertices[start] == points[0]))
    {
        ++start;
    }
    for (int i = 0; i < count; ++i)
    {
        if (start == count || !(polygon.m_vertices[(start + i) % count] == points[i]))
        {
            return;
        }
    }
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

// The checks below mirror b2PolygonShape::Set step by step, so that a polygon
// they pass is one the library builds without tripping an assertion.

// The points left once each point closer than half the linear slop to an
// earlier one is welded onto it; returns their count.
int weldClosePoints(const b2Vec2* points, int count, b2Vec2* unique)
{
    const float weldDistance = 0.5f * b2_linearSlop;
    int n = 0;
    for (int i = 0; i < count && i < b2_maxPolygonVertices; ++i)
    {
        bool isNew = true;
        for (int j = 0; j < n && isNew; ++j)
        {
            isNew = b2DistanceSquared(points[i], unique[j]) >= weldDistance * weldDistance;
        }
        if (isNew)
        {
            unique[n++] = points[i];
        }
    }
    return n;
}

// Where the hull starts: the rightmost point, the lowest of those equally far right.
int rightmostPoint(const b2Vec2* points, int count)
{
    int i0 = 0;
    float x0 = points[0].x;
    for (int i = 1; i < count; ++i)
    {
        float x = points[i].x;
        if (x > x0 || (x == x0 && points[i].y < points[i0].y))
        {
            i0 = i;
            x0 = x;
        }
    }
    return i0;
}

// The point the hull turns to from the point at ih: the one with every other
// point on its left, the farthest of those in line.
int nextHullPoint(const b2Vec2* points, int count, int ih)
{
    int ie = 0;
    for (int j = 1; j < count; ++j)
    {
        if (ie == ih)
        {
            ie = j;
            continue;
        }
        b2Vec2 r = points[ie] - points[ih];
        b2Vec2 v = points[j] - points[ih];
        float c = b2Cross(r, v);
        if (c < 0.0f || (c == 0.0f && v.LengthSquared() > r.LengthSquared()))
        {
            ie = j;
        }
    }
    return ie;
}

// The convex hull by gift wrapping; returns its vertex count, 0 when the wrap
// does not close within the library's vertex limit.
int wrapHull(const b2Vec2* points, int count, b2Vec2* hull)
{
    int start = rightmostPoint(points, count);
    int m = 0;
    int ih = start;
    do
    {
        if (m >= b2_maxPolygonVertices)
        {
            return 0;
        }
        hull[m++] = points[ih];
        ih = nextHullPoint(points, count, ih);
    } while (ih != start);
    return m;
}

bool edgesHaveLength(const b2Vec2* vertices, int count)
{
    for (int i = 0; i < count; ++i)
    {
        b2Vec2 edge = vertices[(i + 1) % count] - vertices[i];
        if (!(edge.LengthSquared() > b2_epsilon * b2_epsilon))
        {
            return false;
        }
    }
    return true;
}

// The area the library's centroid computation sums, fanning from the first vertex.
float fanArea(const b2Vec2* vertices, int count)
{
    float area = 0.0f;
    b2Vec2 origin = vertices[0];
    for (int i = 0; i < count; ++i)
    {
        b2Vec2 p1 = vertices[0] - origin;
        b2Vec2 p2 = vertices[i] - origin;
        b2Vec2 p3 = i + 1 < count ? vertices[i + 1] - origin : vertices[0] - origin;
        area += 0.5f * b2Cross(p2 - p1, p3 - p1);
    }
    return area;
}

// At least three points once close ones are welded, a hull of at least three
// vertices, no edge of zero length and a positive, finite area.
bool polygonIsSound(const b2Vec2* points, int count)
{
    b2Vec2 unique[b2_maxPolygonVertices];
    int n = weldClosePoints(points, count, unique);
    if (n < k_minPolygonVertices)
    {
        return false;
    }
    b2Vec2 hull[b2_maxPolygonVertices];
    int m = wrapHull(unique, n, hull);
    if (m < k_minPolygonVertices || !edgesHaveLength(hull, m))
    {
        return false;
    }
    float area = fanArea(hull, m);
    return area > b2_epsilon && std::isfinite(area);
}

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
} // namespace

template <class Node> bool ShapeDecoder<Node>::decodeFixture(const Node& fixture, FixturePlan& plan)
{
    using K = keys::Fixture;
    static const char* const k_keys[] = {
        K::name,         K::restitution,   K::friction,       K::density,        K::sensor,
        K::categoryBits, K::maskBits,      K::groupIndex,     keys::Circle::key, keys::Edge::key,
        keys::Loop::key, keys::Chain::key, keys::Polygon::key};
    static const KeySet k_known(k_keys);
    b2FixtureDef& def = plan.def;
    return knownKeys(fixture, k_known) && sized(fixture, K::restitution, 0.0f, def.restitution) &&
           length(fixture, K::friction, def.friction) && amount(fixture, K::density, def.density) &&
           flag(fixture, K::sensor, false, def.isSensor) && decodeFilter(fixture, def.filter) &&
           text(fixture, K::name, plan.name) && decodeShape(fixture, plan);
}

template <class Node> bool ShapeDecoder<Node>::decodeFilter(const Node& fixture, b2Filter& filter)
{
    using K = keys::Fixture;
    int category = 0;
    int mask = 0;
    int group = 0;
    if (!bits(fixture, K::categoryBits, K::categoryBitsDefault, category) ||
        !bits(fixture, K::maskBits, K::maskBitsDefault, mask) ||
        !bits(fixture, K::groupIndex, 0, group))
    {
        return false;
    }
    filter.categoryBits = static_cast<uint16>(category);
    filter.maskBits = static_cast<uint16>(mask);
    filter.groupIndex = static_cast<int16>(static_cast<uint16>(group));
    return true;
}

template <class Node> bool ShapeDecoder<Node>::decodeShape(const Node& fixture, FixturePlan& plan)
{
    using Decode = bool (ShapeDecoder<Node>::*)(const Node&, FixturePlan&);
    using V = keys::Vector;
    static const char* const k_circle[] = {keys::Circle::radius, keys::Circle::center};
    using E = keys::Edge;
    static const char* const k_edge[] = {E::vertex1,    E::vertex2, E::hasVertex0,
                                         E::hasVertex3, E::vertex0, E::vertex3};
    using C = keys::Chain;
    static const char* const k_chain[] = {V::vertices, C::hasPrevVertex, C::hasNextVertex,
                                          C::prevVertex, C::nextVertex};
    static const char* const k_vertices[] = {V::vertices};
    static const KeySet k_circleKeys(k_circle);
    static const KeySet k_edgeKeys(k_edge);
    static const KeySet k_chainKeys(k_chain);
    static const KeySet k_verticesKeys(k_vertices);
    struct Kind
    {
        const char* key;
        ShapeKind kind;
        Decode decode;
        const KeySet& keys;
    };
    static const Kind shapes[] = {
        {keys::Circle::key, ShapeKind::circle, &ShapeDecoder<Node>::decodeCircle, k_circleKeys},
        {keys::Edge::key, ShapeKind::edge, &ShapeDecoder<Node>::decodeEdge, k_edgeKeys},
        {keys::Loop::key, ShapeKind::loop, &ShapeDecoder<Node>::decodeLoop, k_verticesKeys},
        {keys::Chain::key, ShapeKind::chain, &ShapeDecoder<Node>::decodeChain, k_chainKeys},
        {keys::Polygon::key, ShapeKind::polygon, &ShapeDecoder<Node>::decodePolygon,
         k_verticesKeys},
    };
    const Kind* chosen = nullptr;
    for (const auto& shape : shapes)
    {
        if (!present(fixture, shape.key))
        {
            continue;
        }
        // The first shape key is built; a later one is not.
        if (chosen && !notBuilt(quoted(shape.key) + " is not built: the fixture already has " +
                                quoted(chosen->key)))
        {
            return false;
        }
        chosen = chosen ? chosen : &shape;
    }
    if (!chosen)
    {
        plan.kind = ShapeKind::none;
        return notBuilt("no fixture is made: it has no shape key");
    }
    Node value = present(fixture, chosen->key);
    if (!value.isObject())
    {
        return fail(quoted(chosen->key) + " is not an object");
    }
    plan.kind = chosen->kind;
    return knownKeys(value, chosen->keys) && (this->*chosen->decode)(value, plan);
}

// What the format reads past: a warning, or strict, a refusal.
template <class Node> bool ShapeDecoder<Node>::notBuilt(const std::string& what)
{
    if (this->m_rules.strict)
    {
        return fail(what);
    }
    warn(what);
    return true;
}

template <class Node> bool ShapeDecoder<Node>::decodeCircle(const Node& shape, FixturePlan& plan)
{
    return length(shape, keys::Circle::radius, plan.circle.m_radius) &&
           vector(shape, keys::Circle::center, plan.circle.m_p);
}

template <class Node> bool ShapeDecoder<Node>::decodeEdge(const Node& shape, FixturePlan& plan)
{
    using K = keys::Edge;
    b2Vec2 v0, v1, v2, v3;
    bool has0 = false;
    bool has3 = false;
    if (!vector(shape, K::vertex1, v1) || !vector(shape, K::vertex2, v2) ||
        !flag(shape, K::hasVertex0, false, has0) || !flag(shape, K::hasVertex3, false, has3) ||
        (has0 && !vector(shape, K::vertex0, v0)) || (has3 && !vector(shape, K::vertex3, v3)))
    {
        return false;
    }
    if (!(b2DistanceSquared(v1, v2) > b2_linearSlop * b2_linearSlop))
    {
        // Collision against a degenerate edge trips the library's assertions.
        return fail("edge is shorter than the linear slop");
    }
    compat::setEdge(plan.edge, v1, v2, has0 ? &v0 : nullptr, has3 ? &v3 : nullptr);
    return true;
}

template <class Node> bool ShapeDecoder<Node>::decodeChain(const Node& shape, FixturePlan& plan)
{
    using K = keys::Chain;
    if (!vertices(shape, K::key, plan.points))
    {
        return false;
    }
    if (plan.points.size() < k_minChainVertices)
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
    if (!flag(shape, K::hasPrevVertex, false, hasPrev) ||
        !flag(shape, K::hasNextVertex, false, hasNext))
    {
        return false;
    }
    plan.prevVertex = compat::extrapolatedPrevVertex(plan.points);
    plan.nextVertex = compat::extrapolatedNextVertex(plan.points);
    return (!hasPrev || vector(shape, K::prevVertex, plan.prevVertex)) &&
           (!hasNext || vector(shape, K::nextVertex, plan.nextVertex));
}

template <class Node> bool ShapeDecoder<Node>::decodeLoop(const Node& shape, FixturePlan& plan)
{
    if (!vertices(shape, keys::Loop::key, plan.points))
    {
        return false;
    }
    if (plan.points.size() < k_minLoopVertices)
    {
        return fail("loop has " + std::to_string(plan.points.size()) +
                    " vertices (needs at least 3)");
    }
    if (!chainNeighboursApart(plan.points, true))
    {
        return fail("loop has neighbouring vertices closer than the linear slop");
    }
    return true;
}

template <class Node> bool ShapeDecoder<Node>::decodePolygon(const Node& shape, FixturePlan& plan)
{
    if (!vertices(shape, keys::Polygon::key, plan.points))
    {
        return false;
    }
    int count = static_cast<int>(plan.points.size());
    if (plan.points.size() < k_minPolygonVertices || plan.points.size() > b2_maxPolygonVertices)
    {
        return fail("polygon has " + std::to_string(plan.points.size()) +
                    " vertices (needs 3 to 8)");
    }
    if (!polygonIsSound(plan.points.data(), count))
    {
        return fail("polygon is degenerate (its hull has no area)");
    }
    plan.polygon.Set(plan.points.data(), count);
    keepDocumentOrder(plan.polygon, plan.points);
    plan.points.clear();
    return true;
}

template class ShapeDecoder<JsonNode>;
template class ShapeDecoder<RapidNode>;
} // namespace halvex
