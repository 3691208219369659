#pragma once

#include "Framework/Random.h"

#include <box2d/box2d.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

// Overlap geometry of two polygon fixtures, in world coordinates and single precision, and the
// random numbers of the buoyancy scenes (rnd_1).

// True when p lies strictly left of the directed edge cp1 -> cp2: the inner side of a
// counter-clockwise polygon. A point on the line is outside.
inline bool inside(b2Vec2 cp1, b2Vec2 cp2, b2Vec2 p)
{
    return (cp2.x - cp1.x) * (p.y - cp1.y) > (cp2.y - cp1.y) * (p.x - cp1.x);
}

// Crossing point of the line through cp1, cp2 with the line through s, e. Only called for an
// edge s -> e whose ends lie on different sides, so the lines are never parallel.
inline b2Vec2 intersection(b2Vec2 cp1, b2Vec2 cp2, b2Vec2 s, b2Vec2 e)
{
    b2Vec2 dc = cp1 - cp2;
    b2Vec2 dp = s - e;
    float crossClip = cp1.x * cp2.y - cp1.y * cp2.x;
    float crossSubject = s.x * e.y - s.y * e.x;
    float inverse = 1.0f / (dc.x * dp.y - dc.y * dp.x);
    return b2Vec2((crossClip * dp.x - crossSubject * dc.x) * inverse,
                  (crossClip * dp.y - crossSubject * dc.y) * inverse);
}

// Centroid and signed area of a simple polygon, by a fan of triangles from the world origin.
// A clockwise or degenerate polygon gives area 0 and the unscaled accumulator. Fewer than three
// vertices is a programming error that stops the process in every build, NDEBUG or not.
static inline b2Vec2 ComputeCentroid(std::vector<b2Vec2> vs, float& area)
{
    int32 count = static_cast<int32>(vs.size());
    if (count < 3)
    {
        std::fprintf(stderr, "ComputeCentroid: count >= 3 failed (%d vertices)\n",
                     static_cast<int>(count));
        std::abort();
    }

    const float inv3 = 1.0f / 3.0f;
    const b2Vec2 origin(0.0f, 0.0f);
    b2Vec2 sum(0.0f, 0.0f);
    area = 0.0f;
    for (int32 i = 0; i < count; ++i)
    {
        b2Vec2 p1 = origin;
        b2Vec2 p2 = vs[i];
        b2Vec2 p3 = i + 1 < count ? vs[i + 1] : vs[0];
        b2Vec2 e1 = p2 - p1;
        b2Vec2 e2 = p3 - p1;
        float triangleArea = 0.5f * b2Cross(e1, e2);
        area += triangleArea;
        sum += (triangleArea * inv3) * (p1 + p2 + p3);
    }
    if (area > b2_epsilon)
        sum *= 1.0f / area;
    else
        area = 0.0f;
    return sum;
}

namespace buoyancy_detail
{
inline void appendWorldVertices(b2Fixture* fixture, std::vector<b2Vec2>& out)
{
    const b2PolygonShape* polygon = static_cast<const b2PolygonShape*>(fixture->GetShape());
    b2Body* body = fixture->GetBody();
    for (int32 i = 0; i < polygon->m_count; ++i)
        out.push_back(body->GetWorldPoint(polygon->m_vertices[i]));
}

// One Sutherland-Hodgman pass: keeps the part of the polygon left of cp1 -> cp2.
inline std::vector<b2Vec2> clipByEdge(const std::vector<b2Vec2>& input, b2Vec2 cp1, b2Vec2 cp2)
{
    std::vector<b2Vec2> output;
    b2Vec2 s = input.back();
    for (const b2Vec2& e : input)
    {
        if (inside(cp1, cp2, e))
        {
            if (!inside(cp1, cp2, s))
                output.push_back(intersection(cp1, cp2, s, e));
            output.push_back(e);
        }
        else if (inside(cp1, cp2, s))
        {
            output.push_back(intersection(cp1, cp2, s, e));
        }
        s = e;
    }
    return output;
}
} // namespace buoyancy_detail

// The polygon where fA's polygon (the subject) lies inside fB's (the clip polygon), in world
// coordinates and fA's vertex order. outputVertices must be empty on entry. Non-polygon
// fixtures never overlap and leave outputVertices untouched.
inline bool findIntersectionOfFixtures(b2Fixture* fA, b2Fixture* fB,
                                       std::vector<b2Vec2>& outputVertices)
{
    if (fA->GetShape()->GetType() != b2Shape::e_polygon ||
        fB->GetShape()->GetType() != b2Shape::e_polygon)
        return false;

    buoyancy_detail::appendWorldVertices(fA, outputVertices);
    std::vector<b2Vec2> clipPolygon;
    buoyancy_detail::appendWorldVertices(fB, clipPolygon);

    b2Vec2 cp1 = clipPolygon.back();
    for (const b2Vec2& cp2 : clipPolygon)
    {
        if (outputVertices.empty())
            return false;
        outputVertices = buoyancy_detail::clipByEdge(outputVertices, cp1, cp2);
        cp1 = cp2;
    }
    return !outputVertices.empty();
}
