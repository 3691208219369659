// Fixtures and their shapes, with the geometry checks the library's shape
// constructors would otherwise assert on.
#include "HalvexCompat.h"
#include "HalvexDecoder.h"
#include "HalvexKeys.h"
#include "HalvexReadable.h"

#include <cmath>
#include <cstdint>

namespace halvex
{
namespace
{
// The library starts a polygon at its rightmost point; when the document lists
// the same convex polygon from another corner, keep the document's first
// corner so that writing the polygon gives back the document's list.
void keepDocumentOrder(b2PolygonShape& polygon, const std::vector<b2Vec2>& points)
{
    // Set builds a convex hull and may merge points that lie very close together, so the polygon
    // can hold fewer corners than the document lists. No rotation can match then, and the
    // library's order stays.
    int count = polygon.m_count;
    if (static_cast<size_t>(count) != points.size())
    {
        return;
    }
    int start = 0;
    // Corners are compared exactly. If the first corner is not found, start ends equal to count,
    // which the next loop tests before it uses the index.
    while (start < count && !(polygon.m_vertices[start] == points[0]))
    {
        ++start;
    }
    // The whole list is compared before anything is written, so an early return leaves the polygon
    // untouched. Example: for document corners A, B, C, D held as C, D, A, B, start is 2 and the
    // places read are 2, 3, 0, 1.
    for (int i = 0; i < count; ++i)
    {
        if (start == count || !(polygon.m_vertices[(start + i) % count] == points[i]))
        {
            return;
        }
    }
    // Normal i belongs to the edge that leaves vertex i, so normals must turn by the same offset
    // as the vertices. They go through a copy because writing m_normals in place would overwrite
    // entries still to be read.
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

} // namespace

template <class Node> bool ShapeDecoder<Node>::decodeFixture(const Node& fixture, FixturePlan& plan)
{
    using K = keys::Fixture;
    // The shape keys are listed beside the plain fields because knownKeys looks at the fixture as
    // a whole; decodeShape deals with them later.
    static const char* const k_keys[] = {
        K::name,         K::restitution,   K::friction,       K::density,        K::sensor,
        K::categoryBits, K::maskBits,      K::groupIndex,     keys::Circle::key, keys::Edge::key,
        keys::Loop::key, keys::Chain::key, keys::Polygon::key};
    static const KeySet k_known(k_keys);
    b2FixtureDef& def = plan.def;
    // The chain stops at the first step that returns false, so a failed fixture can leave the plan
    // partly filled.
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
    // The filter is written only once all three values have been read, so a failure leaves it as
    // it was.
    filter.categoryBits = static_cast<uint16>(category);
    filter.maskBits = static_cast<uint16>(mask);
    // Going through uint16 keeps the low 16 bits as a pattern: both 65535 and -1 end up as group
    // -1.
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
        // A reference is enough, since the key sets are statics that are constructed before the
        // table and live as long as it does.
        const KeySet& keys;
    };
    // The order of this table, not of the document, decides which shape wins: a fixture with both
    // a polygon and a circle gets the circle.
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
    // Outside strict mode a fixture without a shape still decodes successfully, so a true result
    // does not promise a shape; ShapeKind::none marks this case.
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
    // The kind is set before the shape is decoded, so it says nothing about the shape's data when
    // this returns false.
    plan.kind = chosen->kind;
    return knownKeys(value, chosen->keys) && (this->*chosen->decode)(value, plan);
}

// What the format reads past: a warning, or strict, a refusal.
template <class Node> bool ShapeDecoder<Node>::notBuilt(const std::string& what)
{
    // True tells decodeShape to carry on after the warning; in strict mode the result of fail ends
    // the decoding.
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
    // b2Vec2's default constructor sets no values, so v0 and v3 hold something meaningful only
    // when their flags are true.
    b2Vec2 v0, v1, v2, v3;
    bool has0 = false;
    bool has3 = false;
    // A neighbour vertex is read only if its flag is set; one given without the flag is ignored,
    // though its key is accepted.
    if (!vector(shape, K::vertex1, v1) || !vector(shape, K::vertex2, v2) ||
        !flag(shape, K::hasVertex0, false, has0) || !flag(shape, K::hasVertex3, false, has3) ||
        (has0 && !vector(shape, K::vertex0, v0)) || (has3 && !vector(shape, K::vertex3, v3)))
    {
        return false;
    }
    if (!obeys(readable::edge(v1, v2)))
    {
        return false;
    }
    // A null pointer stands for a neighbour the document does not switch on, which keeps the unset
    // v0 or v3 from being read.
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
    // The points are checked before the end neighbours are worked out from them.
    if (!obeys(readable::chain(plan.points.data(), plan.points.size())))
    {
        return false;
    }
    bool hasPrev = false;
    bool hasNext = false;
    if (!flag(shape, K::hasPrevVertex, false, hasPrev) ||
        !flag(shape, K::hasNextVertex, false, hasNext))
    {
        return false;
    }
    // Both neighbours get a computed value first, and the document's own vertex replaces it only
    // where its flag is set. A chain without flags thus still leaves with both filled in.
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
    // No library shape is built here: the checked points stay in the plan, as they do for a chain.
    return obeys(readable::loop(plan.points.data(), plan.points.size()));
}

template <class Node> bool ShapeDecoder<Node>::decodePolygon(const Node& shape, FixturePlan& plan)
{
    if (!vertices(shape, keys::Polygon::key, plan.points))
    {
        return false;
    }
    // This has to come before Set, which asserts on a point count outside its limits instead of
    // reporting an error.
    if (!obeys(readable::polygon(plan.points.data(), plan.points.size())))
    {
        return false;
    }
    plan.polygon.Set(plan.points.data(), static_cast<int>(plan.points.size()));
    // This needs both the finished polygon and the document's points, so it sits between Set and
    // clear.
    keepDocumentOrder(plan.polygon, plan.points);
    // The polygon holds its own vertices by now, so after a successful decode only chains and
    // loops leave points in the plan.
    plan.points.clear();
    return true;
}

// The member bodies are defined in this source file, so each node type has to be instantiated
// here; another one would fail to link without its own line.
template class ShapeDecoder<JsonNode>;
template class ShapeDecoder<RapidNode>;
} // namespace halvex
