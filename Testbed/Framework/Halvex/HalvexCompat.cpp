/*
 * Maps between the document's values and Box2D's: springs given as frequency and damping ratio,
 * joint lengths, body mass and inertia, anchor points, axes and edges. The functions share no
 * mutable state; each works from its arguments. Conversions that must survive a save and a load
 * compute an approximate inverse, then search neighbouring floats for one that the forward
 * conversion maps exactly onto the wanted value. The forward and inverse halves therefore have to
 * change together.
 */
#include "HalvexCompat.h"
#include "HalvexLimits.h"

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

// The reduced mass of the pair: 2 and 6 give 12 / 8 = 1.5. A body without mass acts as immovable,
// leaving the other's mass, and two such bodies give 0.
float effectiveMass(float massA, float massB)
{
    if (massA > 0.0f && massB > 0.0f)
    {
        return massA * massB / (massA + massB);
    }
    return massA > 0.0f ? massA : massB;
}

// Stiffness is m * omega^2 and damping is 2 * m * ratio * omega. springFromSoftness runs its
// candidates through here, so even reordering the float products can change which spring it finds.
Softness softnessFromSpring(Spring spring, float massA, float massB)
{
    float mass = effectiveMass(massA, massB);
    float omega = k_twoPi * spring.frequency;
    Softness softness{mass * omega * omega, 2.0f * mass * spring.dampingRatio * omega};
    // Results below the least softness become exactly 0, each independently of the other.
    auto atLeastTheLeast = [](float value) { return value < limits::k_minSoftness ? 0.0f : value; };
    return {atLeastTheLeast(softness.stiffness), atLeastTheLeast(softness.damping)};
}

namespace
{
// The scalar search tests the guess and up to three float steps on either side. The point search
// goes up to four steps along each axis.
const int k_preimageSearch = 4;

// The float nearest to guess whose conversion gives exactly target, so that a
// written spring loads with the stiffness it was written from; guess itself
// when there is none nearby.
template <typename Conversion> float exactPreimage(float guess, float target, Conversion convert)
{
    float below = guess;
    float above = guess;
    for (int i = 0; i < k_preimageSearch; ++i)
    {
        if (convert(above) == target)
        {
            return above;
        }
        if (convert(below) == target)
        {
            return below;
        }
        above = std::nextafter(above, INFINITY);
        below = std::nextafter(below, -INFINITY);
    }
    return guess;
}
} // namespace

// Inverts softnessFromSpring for the same pair of masses. For mass 1, stiffness 39.478 gives omega
// 6.283 and frequency 1, and damping 6.283 then gives ratio 0.5. Without stiffness or mass there
// is no frequency to divide by, so the result is zero.
Spring springFromSoftness(Softness softness, float massA, float massB)
{
    double mass = effectiveMass(massA, massB);
    if (softness.stiffness <= 0.0f || mass <= 0.0)
    {
        return {0.0f, 0.0f};
    }
    double omega = std::sqrt(softness.stiffness / mass);
    float frequency =
        exactPreimage(static_cast<float>(omega / (2.0 * b2_pi)), softness.stiffness,
                      [&](float f) {
                          return softnessFromSpring({f, 0.0f}, massA, massB).stiffness;
                      });
    // Uses the frequency actually chosen, not the first omega, because loading computes the
    // damping from that rounded frequency.
    double exactOmega = k_twoPi * frequency;
    float ratio = exactPreimage(static_cast<float>(softness.damping / (2.0 * mass * exactOmega)),
                                softness.damping,
                                [&](float r) {
                                    return softnessFromSpring({frequency, r}, massA, massB).damping;
                                });
    return {frequency, ratio};
}

// A dynamic body whose document mass is not positive gets mass 1, as Box2D itself does; other
// types count as massless.
float loadedBodyMass(b2BodyType type, float documentMass)
{
    if (type != b2_dynamicBody)
    {
        return 0.0f;
    }
    return documentMass > 0.0f ? documentMass : 1.0f;
}

float inertiaAboutCentre(const b2MassData& massData, float mass)
{
    // Eight float steps of the inertia about the origin: what its rounding
    // may have made of an inertia about the centre.
    const float roundingOfInertia = 8.0f * FLT_EPSILON;
    // Parallel axis theorem: I = 5 with mass 2 and centre (1, 0) leaves 5 - 2 = 3. A clearly
    // negative result is returned as it is, and decodeMassData refuses it.
    float aboutCentre = massData.I - mass * b2Dot(massData.center, massData.center);
    return std::fabs(aboutCentre) <= roundingOfInertia * massData.I ? 0.0f : aboutCentre;
}

// An inverse of 0 means the body cannot be moved or turned. Inertia is inverted only when it is
// positive about the centre, which also prevents a division by zero.
Inverses loadedInverses(b2BodyType type, bool fixedRotation, const b2MassData& massData)
{
    float mass = loadedBodyMass(type, massData.mass);
    if (mass <= 0.0f)
    {
        return {0.0f, 0.0f};
    }
    float aboutCentre = inertiaAboutCentre(massData, mass);
    bool turns = !fixedRotation && massData.I > 0.0f && aboutCentre > 0.0f;
    return {1.0f / mass, turns ? 1.0f / aboutCentre : 0.0f};
}

void setDistanceSpring(b2DistanceJointDef& def, float length, Spring spring, float massA,
                       float massB)
{
    def.length = length;
    // With no mass between the bodies the spring's stiffness is 0, and an
    // unlimited length would make the limit solver multiply 0 by infinity.
    if (spring.frequency > 0.0f && effectiveMass(massA, massB) > 0.0f)
    {
        Softness softness = softnessFromSpring(spring, massA, massB);
        def.stiffness = softness.stiffness;
        def.damping = softness.damping;
        def.minLength = 0.0f;
        def.maxLength = FLT_MAX;
        return;
    }
    // Equal limits make the joint a rigid rod of the given length.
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

// Equal limits distinguish a rod from a rope, whose lower limit lies below its upper one.
bool writesAsRope(const b2DistanceJoint& joint)
{
    return joint.GetStiffness() == 0.0f && joint.GetMinLength() < joint.GetMaxLength();
}

namespace
{
b2Vec2 stepped(b2Vec2 point, int x, int y)
{
    for (; x != 0; x += x > 0 ? -1 : 1)
    {
        point.x = std::nextafter(point.x, x > 0 ? INFINITY : -INFINITY);
    }
    for (; y != 0; y += y > 0 ? -1 : 1)
    {
        point.y = std::nextafter(point.y, y > 0 ? INFINITY : -INFINITY);
    }
    return point;
}

// The point within a few ulps of guess, nearest first, that convert maps
// exactly onto target; guess itself when there is none.
template <typename Conversion> b2Vec2 exactPreimage(b2Vec2 guess, b2Vec2 target, Conversion convert)
{
    // Candidates go by total steps over both axes, so the first match is the nearest by that
    // count. With y at 0 both signs yield the same point.
    for (int distance = 0; distance <= 2 * k_preimageSearch; ++distance)
    {
        for (int x = -k_preimageSearch; x <= k_preimageSearch; ++x)
        {
            int y = distance - std::abs(x);
            if (y < 0 || y > k_preimageSearch)
            {
                continue;
            }
            for (int sign : {1, -1})
            {
                b2Vec2 candidate = stepped(guess, x, sign * y);
                if (convert(candidate) == target)
                {
                    return candidate;
                }
            }
        }
    }
    return guess;
}
} // namespace

b2Vec2 localPointOnto(const b2Transform& transform, b2Vec2 worldPoint)
{
    return exactPreimage(b2MulT(transform, worldPoint), worldPoint,
                         [&](b2Vec2 local) { return b2Mul(transform, local); });
}

// The result may differ slightly from worldPoint. What equals worldPoint is the result after a
// trip into the local frame and back.
b2Vec2 worldPointKeeping(const b2Transform& transform, b2Vec2 worldPoint)
{
    return exactPreimage(worldPoint, worldPoint,
                         [&](b2Vec2 world) { return b2Mul(transform, b2MulT(transform, world)); });
}

// Normalising a stored unit axis again can change its last bits. If the once-normalised vector
// normalises exactly to axis, it is returned; otherwise axis comes back unchanged.
b2Vec2 axisNormalisingTo(b2Vec2 axis)
{
    b2Vec2 once = axis;
    once.Normalize();
    b2Vec2 twice = once;
    twice.Normalize();
    return twice == axis ? once : axis;
}

b2Vec2 unitAxis(b2Vec2 axis)
{
    const float roundingOfUnitLength = 8.0f * FLT_EPSILON;
    // An axis already of unit length within rounding keeps its exact bits; (3, 4) has length 5 and
    // becomes (0.6, 0.8).
    if (std::fabs(axis.Length() - 1.0f) > roundingOfUnitLength)
    {
        axis.Normalize();
    }
    return axis;
}

void setEdge(b2EdgeShape& edge, b2Vec2 v1, b2Vec2 v2, const b2Vec2* v0, const b2Vec2* v3)
{
    // Both neighbours are needed for a one-sided edge; a lone one is ignored.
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

// Continues the first segment backwards by its own length: (1, 0), (2, 0) gives (0, 0). At least
// two points are required, as in extrapolatedNextVertex.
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
    // Four points give four edges when closed, the last running from point 3 to point 0 through
    // the modulo, and three when open. An open list must not be empty, because the subtraction is
    // unsigned.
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
    // Box2D stores the velocity of the centre of mass, so a spinning body with an offset centre
    // has a different velocity at its origin.
    return body.GetLinearVelocityFromWorldPoint(body.GetPosition());
}
} // namespace compat
} // namespace halvex
