// Seeded random worlds of every shape and joint kind, with names and odd settings: the one
// generator the scene-file library's tests, its benchmark and its fuzzers' seed documents use.
// The same seed always gives the same world. A new joint kind is one row of k_jointKinds; a new
// key is drawn from its row in the library's table of its kind.
#pragma once

#include "Halvex.h"

#include <memory>
#include <random>
#include <vector>

namespace everykind
{
class WorldMaker;

// One joint kind: how to make one between two bodies, and how often a random world draws it
// against the others.
struct JointKind
{
    const char* name;
    int weight;
    b2Joint* (*make)(WorldMaker& maker, b2World& world, b2Body* a, b2Body* b);
};

// Every joint kind but the gear, which joins two joints and is added by addGear.
extern const std::vector<JointKind> k_jointKinds;

class WorldMaker
{
  public:
    explicit WorldMaker(unsigned seed) : m_random(seed) {}

    // A random world: its switches and gravity, 2 to 7 bodies with fixtures of every shape,
    // joints of every kind between them, gears on their revolute and prismatic joints, and
    // names for some of each.
    void build(b2World& world, Halvex& names);

    // A random body of any type at a random place, with 0 to 3 fixtures.
    b2Body* addBody(b2World& world);
    // A joint of the kind at that row of k_jointKinds, or of a random kind for -1.
    b2Joint* addJoint(b2World& world, b2Body* a, b2Body* b, int kind = -1);
    // A gear on two of the joints made so far that can carry one; nothing when none can.
    void addGear(b2World& world);

    // The draws the joint kinds make their settings from.
    float uniform(float low, float high)
    {
        return std::uniform_real_distribution<float>(low, high)(m_random);
    }
    int between(int low, int high)
    {
        return std::uniform_int_distribution<int>(low, high)(m_random);
    }
    bool chance(float p) { return uniform(0.0f, 1.0f) < p; }
    b2Vec2 point(float size) { return b2Vec2(uniform(-size, size), uniform(-size, size)); }

    // Where the joint being made sits and what it does, drawn before its kind.
    b2Vec2 anchor{0.0f, 0.0f};
    b2Vec2 axis{1.0f, 0.0f};
    bool collide = false;

  private:
    b2Body* anyBody();
    int randomKind();
    void setMassData(b2Body* body);
    void addFixture(b2Body* body);
    void regularPolygon(b2PolygonShape& polygon, b2Vec2 centre);
    void wavyChain(b2ChainShape& chain, b2Vec2 start, bool closed);
    void nameFixtures(Halvex& names);

    std::mt19937 m_random;
    std::vector<b2Body*> m_bodies;
    std::vector<b2Joint*> m_gearable; // the joints made so far that can carry a gear
};

// The random world of a seed in a world of its own, stepped a little so that velocities and
// forces are not all zero.
std::unique_ptr<b2World> steppedWorld(unsigned seed, Halvex& names);
} // namespace everykind
