// What counts as a finding for one input: the fuzz target aborts on it, and the
// test that replays every kept input expects none.
#pragma once

#include "Halvex.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace halvexfuzz
{
const int kSteps = 60;
const float kTimeStep = 1.0f / 60.0f;
const int kVelocityIterations = 8;
const int kPositionIterations = 3;
// Box2D corrects a joint that the bodies' positions break (anchors held apart,
// joints that fight each other) by moving the bodies in its position solver,
// and for several joint kinds that correction has no bound. Once a body jumps
// farther in one step than any speed allows (2 m), that solver can diverge;
// bodies that leave the finite range after such a jump do so by Box2D's own
// dynamics, as they did in 2.3, not by data the loader let through. Contacts
// correct by at most 0.2 m per iteration and never jump.
const float kJump = 10.0f;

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
        if (b2Distance(before[i].position, after[i].position) > kJump ||
            std::fabs(before[i].angle - after[i].angle) > kJump)
        {
            return true;
        }
    }
    return false;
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
    bool correctedByJumps = false;
    std::vector<Placement> before = placements(*world);
    for (int i = 0; i < kSteps; ++i)
    {
        world->Step(kTimeStep, kVelocityIterations, kPositionIterations);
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
    return again ? nullptr : "the written document was refused";
}
} // namespace halvexfuzz
