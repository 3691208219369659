#include "HalvexCompat.h"

#include <cfloat>
#include <cmath>

namespace halvex
{
namespace compat
{
namespace
{
const float k_twoPi = 2.0f * b2_pi;
} // namespace

float effectiveMass(float massA, float massB)
{
    if (massA > 0.0f && massB > 0.0f)
    {
        return massA * massB / (massA + massB);
    }
    return massA > 0.0f ? massA : massB;
}

Softness softnessFromSpring(Spring spring, float massA, float massB)
{
    float mass = effectiveMass(massA, massB);
    float omega = k_twoPi * spring.frequency;
    return {mass * omega * omega, 2.0f * mass * spring.dampingRatio * omega};
}

Spring springFromSoftness(Softness softness, float massA, float massB)
{
    float mass = effectiveMass(massA, massB);
    if (softness.stiffness <= 0.0f || mass <= 0.0f)
    {
        return {0.0f, 0.0f};
    }
    float omega = std::sqrt(softness.stiffness / mass);
    return {omega / k_twoPi, softness.damping / (2.0f * mass * omega)};
}

float loadedBodyMass(b2BodyType type, float documentMass)
{
    if (type != b2_dynamicBody)
    {
        return 0.0f;
    }
    return documentMass > 0.0f ? documentMass : 1.0f;
}

void setDistanceSpring(b2DistanceJointDef& def, float length, Spring spring, float massA,
                       float massB)
{
    def.length = length;
    if (spring.frequency > 0.0f)
    {
        Softness softness = softnessFromSpring(spring, massA, massB);
        def.stiffness = softness.stiffness;
        def.damping = softness.damping;
        def.minLength = 0.0f;
        def.maxLength = FLT_MAX;
        return;
    }
    def.stiffness = 0.0f;
    def.damping = 0.0f;
    def.minLength = length;
    def.maxLength = length;
}

void setRope(b2DistanceJointDef& def, float maxLength)
{
    def.length = maxLength;
    def.minLength = 0.0f;
    def.maxLength = maxLength;
    def.stiffness = 0.0f;
    def.damping = 0.0f;
}

bool writesAsRope(const b2DistanceJoint& joint)
{
    return joint.GetStiffness() == 0.0f && joint.GetMinLength() < joint.GetMaxLength();
}

void setEdge(b2EdgeShape& edge, b2Vec2 v1, b2Vec2 v2, const b2Vec2* v0, const b2Vec2* v3)
{
    if (v0 && v3)
    {
        edge.SetOneSided(*v0, v1, v2, *v3);
    }
    else
    {
        edge.SetTwoSided(v1, v2);
    }
}

bool writesGhostVertices(const b2EdgeShape& edge)
{
    return edge.m_oneSided;
}

b2Vec2 extrapolatedPrevVertex(const std::vector<b2Vec2>& points)
{
    return 2.0f * points[0] - points[1];
}

b2Vec2 extrapolatedNextVertex(const std::vector<b2Vec2>& points)
{
    size_t last = points.size() - 1;
    return 2.0f * points[last] - points[last - 1];
}

std::vector<b2EdgeShape> twoSidedEdges(const std::vector<b2Vec2>& points, bool closed)
{
    std::vector<b2EdgeShape> edges;
    size_t count = closed ? points.size() : points.size() - 1;
    edges.resize(count);
    for (size_t i = 0; i < count; ++i)
    {
        edges[i].SetTwoSided(points[i], points[(i + 1) % points.size()]);
    }
    return edges;
}

bool writesAwake(const b2Body& body)
{
    return body.IsAwake();
}

b2Vec2 originVelocity(const b2Body& body)
{
    return body.GetLinearVelocityFromWorldPoint(body.GetPosition());
}
} // namespace compat
} // namespace halvex
