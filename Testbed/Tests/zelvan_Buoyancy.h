#pragma once

#include "Framework/Test.h"

#include <set>
#include <utility>
#include <vector>

// How a fluid brakes and turns what moves through it: per edge of an overlap, drag against the
// flow and lift across it, each factor × edge length × density × speed², capped.
struct FluidDrag
{
    float dragFactor = 0.25f;
    float liftFactor = 0.25f;
    float maxDrag = 2000.0f;
    float maxLift = 500.0f;
};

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

    enum : int
    {
        FluidDensity,
        DragFactor,
        LiftFactor,
        MaxDrag,
        MaxLift,
    };
    static constexpr SceneParam k_params[] = {
        {"fluidDensity", "Fluid density", 2.0f, 0.1f, 10.0f, ParamTiming::Live},
        {"dragFactor", "Drag factor", 0.25f, 0.0f, 2.0f, ParamTiming::Live},
        {"liftFactor", "Lift factor", 0.25f, 0.0f, 2.0f, ParamTiming::Live},
        {"maxDrag", "Most drag per edge", 2000.0f, 0.0f, 10000.0f, ParamTiming::Live},
        {"maxLift", "Most lift per edge", 500.0f, 0.0f, 10000.0f, ParamTiming::Live},
    };

    zelvan_Buoyancy();

    static Test* Create() { return new zelvan_Buoyancy; }

    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    void Step(Settings* settings) override;
    void FixtureDestroyed(b2Fixture* fixture) override;

    // The fluid/floating pair a contact stands for: a sensor meeting a fixture of a dynamic
    // body. False when the contact is no such pair.
    static bool fluidPairOf(b2Contact* contact, FixturePair& pair);

    // Upward force of the fluid displaced by the overlap polygon, at the overlap's centroid.
    static FluidForce buoyancyOf(const std::vector<b2Vec2>& overlap, float density);

    // Drag and lift on the overlap edge start -> end; false when the edge faces away from the
    // flow and takes no force.
    static bool edgeForcesOf(const b2Body* fluidBody, const b2Body* floatingBody, float density,
                             b2Vec2 start, b2Vec2 end, EdgeForces& forces,
                             const FluidDrag& drag = FluidDrag());

    // Applies buoyancy, drag and lift from the overlap polygon of the pair to the floating
    // fixture's body only.
    static void applyFluidForces(const FixturePair& pair, const std::vector<b2Vec2>& overlap,
                                 const FluidDrag& drag);

    // Gives every fluid fixture that density; a dynamic body carrying one gets its new mass.
    static void setFluidDensity(const std::vector<b2Fixture*>& fluids, float density);
    static void forgetFixture(std::vector<b2Fixture*>& fixtures, b2Fixture* fixture);

  protected:
    FluidDrag fluidDrag() const;

    std::set<FixturePair> m_fixturePairs;
    std::vector<b2Fixture*> m_fluids;
};
