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
// A stiffness or damping too small for the solver comes out as 0.
Softness softnessFromSpring(Spring spring, float massA, float massB);
Spring springFromSoftness(Softness softness, float massA, float massB);

// The mass a body of this type gets once the loader has set its mass data.
float loadedBodyMass(b2BodyType type, float documentMass);

// The rotational inertia about the centre of mass that the library keeps from
// mass data whose "I" is about the body origin; 0 means the body does not turn,
// and so does an inertia lost in the rounding of "I" (a few float steps of it),
// which a written document cannot carry and which no solver can invert.
float inertiaAboutCentre(const b2MassData& massData, float mass);

// The inverse mass and inverse rotational inertia about the centre a body ends
// up with once the loader has set its mass data.
struct Inverses
{
    float mass;
    float inertia;
};
Inverses loadedInverses(b2BodyType type, bool fixedRotation, const b2MassData& massData);

// A spring without limits when the frequency is above 0 and the bodies have
// mass between them; otherwise a rigid rod, which between bodies that cannot
// move is inert, as such a spring was.
void setDistanceSpring(b2DistanceJointDef& def, float length, Spring spring, float massA,
                       float massB);
void setRope(b2DistanceJointDef& def, float maxLength);
bool writesAsRope(const b2DistanceJoint& joint);

// The axis to hand to a joint that normalises it, so that it keeps this one
// where some input normalises to it; otherwise the axis itself.
b2Vec2 axisNormalisingTo(b2Vec2 axis);
// A wheel joint takes its axis as it is, and its solver diverges to NaN on an
// axis that is not of unit length: such an axis is normalised; one that is of
// unit length to float rounding is kept, so that it reads back unchanged.
b2Vec2 unitAxis(b2Vec2 axis);

// Anchors the library keeps in body coordinates but reports in world
// coordinates (pulley anchors) or takes in world coordinates (a mouse joint's
// point of body B): the local point that maps exactly onto the world point,
// and the world point whose local point maps exactly back onto it, so that a
// written anchor reads back as the one written. Near misses give the plain
// conversion.
b2Vec2 localPointOnto(const b2Transform& transform, b2Vec2 worldPoint);
b2Vec2 worldPointKeeping(const b2Transform& transform, b2Vec2 worldPoint);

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
