#pragma once

#include "Framework/Test.h"

#include <set>
#include <utility>
#include <vector>

// A room with a pool and a bucket of fluid. Every fixture that overlaps a fluid (a sensor
// fixture, its density the fluid's) is lifted by the weight of the fluid it displaces and
// braked and turned by drag and lift on each edge of the overlap that faces the flow.
class zelvan_Buoyancy : public Test
{
  public:
    // (fluid, floating) fixtures whose overlap began and has not ended.
    using FixturePair = std::pair<b2Fixture*, b2Fixture*>;

    // A force and the world point it acts at.
    struct FluidForce
    {
        b2Vec2 force;
        b2Vec2 point;
    };

    // Drag against the flow and lift across it on one edge of an overlap polygon.
    struct EdgeForces
    {
        FluidForce drag;
        FluidForce lift;
    };

    zelvan_Buoyancy();

    static Test* Create() { return new zelvan_Buoyancy; }

    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    void Step(Settings* settings) override;

    // The fluid/floating pair a contact stands for: a sensor meeting a fixture of a dynamic
    // body. False when the contact is no such pair.
    static bool fluidPairOf(b2Contact* contact, FixturePair& pair);

    // Upward force of the fluid displaced by the overlap polygon, at the overlap's centroid.
    static FluidForce buoyancyOf(const std::vector<b2Vec2>& overlap, float density);

    // Drag and lift on the overlap edge start -> end; false when the edge faces away from the
    // flow and takes no force.
    static bool edgeForcesOf(const b2Body* fluidBody, const b2Body* floatingBody, float density,
                             b2Vec2 start, b2Vec2 end, EdgeForces& forces);

    // Applies buoyancy, drag and lift from the overlap polygon of the pair to the floating
    // fixture's body only.
    static void applyFluidForces(const FixturePair& pair, const std::vector<b2Vec2>& overlap);

  protected:
    std::set<FixturePair> m_fixturePairs;
};
