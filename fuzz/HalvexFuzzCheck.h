// What counts as a finding for one input: the fuzz target aborts on it, and the
// test that replays every kept input expects none.
#pragma once

#include "Halvex.h"
#include "HalvexLimits.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace halvexfuzz
{
const int k_steps = 60;
const float k_timeStep = 1.0f / 60.0f;
const int k_velocityIterations = 8;
const int k_positionIterations = 3;
// Box2D corrects a joint that the bodies' positions break (anchors held apart,
// joints that fight each other) by moving the bodies in its position solver,
// and for several joint kinds that correction has no bound. When a joint
// starts broken by more than k_broken (a hundred linear slops; a running world
// keeps its joints within centimetres), or a body jumps farther in one step
// than any speed allows (2 m), that solver can diverge: bodies that leave the
// finite range after that do so by Box2D's own dynamics, as they did in 2.3,
// not by data the loader let through. Contacts correct by at most 0.2 m per
// iteration and never jump.
const float k_broken = 100.0f * b2_linearSlop;
const float k_jump = 10.0f;

// How far the bodies' positions break the joint's position constraint; 0 for
// the soft kinds (mouse, friction) and for gears, which start where they are.
inline float positionError(b2Joint& joint)
{
    b2Vec2 a = joint.GetAnchorA();
    b2Vec2 b = joint.GetAnchorB();
    switch (joint.GetType())
    {
    case e_revoluteJoint:
    case e_weldJoint:
        return b2Distance(a, b);
    case e_prismaticJoint:
    case e_wheelJoint:
    {
        b2Vec2 axis = joint.GetType() == e_prismaticJoint
                          ? static_cast<b2PrismaticJoint&>(joint).GetLocalAxisA()
                          : static_cast<b2WheelJoint&>(joint).GetLocalAxisA();
        b2Vec2 worldAxis = b2Mul(joint.GetBodyA()->GetTransform().q, axis);
        return std::fabs(b2Cross(worldAxis, b - a));
    }
    case e_distanceJoint:
    {
        auto& distance = static_cast<b2DistanceJoint&>(joint);
        float length = b2Distance(a, b);
        return std::max({0.0f, distance.GetMinLength() - length,
                         length - std::min(distance.GetMaxLength(), 1e30f)});
    }
    case e_pulleyJoint:
    {
        auto& pulley = static_cast<b2PulleyJoint&>(joint);
        float lengths = pulley.GetCurrentLengthA() + pulley.GetRatio() * pulley.GetCurrentLengthB();
        return std::fabs(pulley.GetLengthA() + pulley.GetRatio() * pulley.GetLengthB() - lengths);
    }
    default:
        return 0.0f;
    }
}

inline bool startsBroken(b2World& world)
{
    for (b2Joint* joint = world.GetJointList(); joint; joint = joint->GetNext())
    {
        if (!(positionError(*joint) <= k_broken))
        {
            return true;
        }
    }
    return false;
}

struct Placement
{
    b2Vec2 position;
    float angle;
};

inline std::vector<Placement> placements(b2World& world)
{
    std::vector<Placement> all;
    for (b2Body* body = world.GetBodyList(); body; body = body->GetNext())
    {
        all.push_back({body->GetPosition(), body->GetAngle()});
    }
    return all;
}

inline bool jumped(const std::vector<Placement>& before, const std::vector<Placement>& after)
{
    for (size_t i = 0; i < before.size(); ++i)
    {
        if (b2Distance(before[i].position, after[i].position) > k_jump ||
            std::fabs(before[i].angle - after[i].angle) > k_jump)
        {
            return true;
        }
    }
    return false;
}

// A world whose bodies moved beyond the sizes the reader accepts (by a jump
// or by drifting past the bound) writes a document that is refused, rightly.
inline bool withinLimits(b2World& world)
{
    const float limit = halvex::limits::k_maxSize;
    for (b2Body* body = world.GetBodyList(); body; body = body->GetNext())
    {
        b2Vec2 position = body->GetPosition();
        b2Vec2 velocity = body->GetLinearVelocity();
        float sizes[] = {position.x, position.y,       velocity.x,
                         velocity.y, body->GetAngle(), body->GetAngularVelocity()};
        for (float size : sizes)
        {
            if (std::fabs(size) > limit)
            {
                return false;
            }
        }
    }
    return true;
}

inline bool allFinite(b2World& world)
{
    for (b2Body* body = world.GetBodyList(); body; body = body->GetNext())
    {
        if (!Halvex::isFinite(body))
        {
            return false;
        }
    }
    return true;
}

// Loads the text, steps what loads, writes it and reads the writing back.
// Null when all went as it should, else what went wrong. Box2D aborts the
// process on what it cannot take; that is a finding the fuzzer sees itself.
inline const char* findingIn(const std::string& text, bool decimal, bool twoSidedChains)
{
    Halvex halvex(decimal);
    halvex.setTwoSidedChains(twoSidedChains);
    std::unique_ptr<b2World> world(halvex.readFromString(text));
    if (!world)
    {
        return nullptr;
    }
    bool correctedByJumps = startsBroken(*world);
    std::vector<Placement> before = placements(*world);
    for (int i = 0; i < k_steps; ++i)
    {
        world->Step(k_timeStep, k_velocityIterations, k_positionIterations);
        if (!allFinite(*world))
        {
            return correctedByJumps ? nullptr : "a body left the finite range";
        }
        std::vector<Placement> after = placements(*world);
        correctedByJumps = correctedByJumps || jumped(before, after);
        before = after;
    }
    Halvex reader(decimal);
    reader.setTwoSidedChains(twoSidedChains);
    std::unique_ptr<b2World> again(reader.readFromString(halvex.writeToString(world.get())));
    return again || !withinLimits(*world) ? nullptr : "the written document was refused";
}
} // namespace halvexfuzz
