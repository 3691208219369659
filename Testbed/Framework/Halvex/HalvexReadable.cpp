// The rules by which the reader takes a value; see HalvexReadable.h.
#include "HalvexReadable.h"
#include "HalvexCompat.h"
#include "HalvexDecoder.h"
#include "HalvexKeys.h"
#include "HalvexLimits.h"

#include <cmath>

namespace halvex
{
namespace readable
{
namespace
{
const int k_minPolygonVertices = 3;
const size_t k_minChainVertices = 2;
const size_t k_minLoopVertices = 3;

std::string beyondSize(float limit = limits::k_maxSize)
{
    return " is beyond " + number(limit) + " in size, where stepping stays finite";
}

std::string pair(b2Vec2 vector)
{
    return "(" + number(vector.x) + ", " + number(vector.y) + ")";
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

bool chainNeighboursApart(const b2Vec2* points, size_t count, bool closed)
{
    const float minSquared = b2_linearSlop * b2_linearSlop;
    for (size_t i = 1; i < count; ++i)
    {
        if (!(b2DistanceSquared(points[i - 1], points[i]) > minSquared))
        {
            return false;
        }
    }
    return !closed || b2DistanceSquared(points[count - 1], points[0]) > minSquared;
}

std::string verticesNeeded(const char* shape, size_t count, const std::string& needed)
{
    return std::string(shape) + " has " + std::to_string(count) + " vertices (needs " + needed +
           ")";
}

// A chain, or a loop (closed): enough vertices, each neighbour apart from the next.
std::string linked(const char* shape, const b2Vec2* points, size_t count, size_t fewest,
                   bool closed)
{
    if (count < fewest)
    {
        return verticesNeeded(shape, count, "at least " + std::to_string(fewest));
    }
    if (!chainNeighboursApart(points, count, closed))
    {
        return std::string(shape) + " has neighbouring vertices closer than the linear slop";
    }
    return std::string();
}
} // namespace

std::string negative(const char* key, float value)
{
    return quoted(key) + " is negative (" + number(value) + ")";
}

std::string beyond(const char* key, float value, float limit)
{
    return quoted(key) + " " + number(value) + beyondSize(limit);
}

std::string vectorBeyond(const char* key, b2Vec2 value)
{
    return quoted(key) + " " + pair(value) + beyondSize();
}

std::string pointBeyond(const char* shapeKey, size_t place, b2Vec2 value)
{
    return quoted(shapeKey) + " vertices point " + std::to_string(place) + " " + pair(value) +
           beyondSize();
}

std::string edge(b2Vec2 vertex1, b2Vec2 vertex2)
{
    // Collision against a degenerate edge trips the library's assertions.
    if (b2DistanceSquared(vertex1, vertex2) > b2_linearSlop * b2_linearSlop)
    {
        return std::string();
    }
    return "edge is shorter than the linear slop";
}

std::string chain(const b2Vec2* points, size_t count)
{
    return linked("chain", points, count, k_minChainVertices, false);
}

std::string loop(const b2Vec2* points, size_t count)
{
    return linked("loop", points, count, k_minLoopVertices, true);
}

std::string polygon(const b2Vec2* points, size_t count)
{
    if (count < static_cast<size_t>(k_minPolygonVertices) || count > b2_maxPolygonVertices)
    {
        return verticesNeeded("polygon", count, "3 to 8");
    }
    if (!polygonIsSound(points, static_cast<int>(count)))
    {
        return "polygon is degenerate (its hull has no area)";
    }
    return std::string();
}

std::string massData(b2BodyType type, bool fixedRotation, const b2MassData& mass)
{
    using K = keys::Body;
    std::string refusal = vector(K::massDataCenter, mass.center);
    if (!refusal.empty() || type != b2_dynamicBody)
    {
        return refusal; // the library ignores the mass data of other bodies
    }
    if (mass.mass > 0.0f && (mass.mass < limits::k_minMass || mass.mass > limits::k_maxMass))
    {
        return quoted(K::massDataMass) + " " + number(mass.mass) + " is outside " +
               number(limits::k_minMass) + " to " + number(limits::k_maxMass) +
               ", where stepping stays finite";
    }
    if (fixedRotation || !(mass.I > 0.0f))
    {
        return std::string();
    }
    float aboutCentre = compat::inertiaAboutCentre(mass, compat::loadedBodyMass(type, mass.mass));
    if (aboutCentre < 0.0f)
    {
        return quoted(K::massDataI) + " " + number(mass.I) +
               " is below the mass times the squared distance of " + quoted(K::massDataCenter);
    }
    if (aboutCentre > 0.0f && aboutCentre < limits::k_minMass)
    {
        return quoted(K::massDataI) + " " + number(mass.I) +
               " leaves a rotational inertia about the centre of " + number(aboutCentre) +
               ", too small to invert (at least " + number(limits::k_minMass) + ")";
    }
    return std::string();
}

b2MassData massDataAsRead(b2BodyType type, bool fixedRotation, b2MassData mass)
{
    if (type == b2_dynamicBody && !fixedRotation && mass.I > 0.0f &&
        compat::inertiaAboutCentre(mass, compat::loadedBodyMass(type, mass.mass)) == 0.0f)
    {
        mass.I = 0.0f; // no rotational inertia: the body does not turn
    }
    return mass;
}
} // namespace readable
} // namespace halvex
