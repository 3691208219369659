// The one place where the file format's older physics vocabulary (spring
// frequencies, rope joints, ghost-vertex edges, two-sided chains, awake static
// bodies) is mapped onto the Box2D in use.
#pragma once

#include <box2d/box2d.h>

#include <vector>

namespace halvex
{
namespace compat
{
struct Softness
{
    float stiffness;
    float damping;
};

struct Spring
{
    float frequency;
    float dampingRatio;
};

// The mass a spring between two bodies acts on: both dynamic gives the reduced
// mass, otherwise the one that has mass.
float effectiveMass(float massA, float massB);
Softness softnessFromSpring(Spring spring, float massA, float massB);
Spring springFromSoftness(Softness softness, float massA, float massB);

// The mass a body of this type gets once the loader has set its mass data.
float loadedBodyMass(b2BodyType type, float documentMass);

// A rigid rod when the frequency is 0, a spring without limits otherwise.
void setDistanceSpring(b2DistanceJointDef& def, float length, Spring spring, float massA,
                       float massB);
void setRope(b2DistanceJointDef& def, float maxLength);
bool writesAsRope(const b2DistanceJoint& joint);

// Both ghost vertices make an edge one-sided; anything else is a plain two-sided edge.
void setEdge(b2EdgeShape& edge, b2Vec2 v1, b2Vec2 v2, const b2Vec2* v0, const b2Vec2* v3);
bool writesGhostVertices(const b2EdgeShape& edge);

// Ghost vertices a chain needs when the document has none: extend the end segments.
b2Vec2 extrapolatedPrevVertex(const std::vector<b2Vec2>& points);
b2Vec2 extrapolatedNextVertex(const std::vector<b2Vec2>& points);

// The two-sided edges standing in for a chain (closed adds the closing edge).
std::vector<b2EdgeShape> twoSidedEdges(const std::vector<b2Vec2>& points, bool closed);

// Static bodies never report themselves awake, so "awake" follows IsAwake.
bool writesAwake(const b2Body& body);

// "linearVelocity" is the velocity of the body origin; the library keeps the
// velocity of the centre of mass.
b2Vec2 originVelocity(const b2Body& body);
} // namespace compat
} // namespace halvex
