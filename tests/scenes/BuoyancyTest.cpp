/*
 * Runs the buoyancy scene through a harness and checks its layout, its bookkeeping and its forces.
 * One derived scene exposes the full room; the other clears the room and leaves a single large
 * pool with simple numbers. Fluids are sensor fixtures, and the scene keeps a set of pairs, fluid
 * first and floating fixture second, filled by contacts as frames run. Some tests therefore step
 * frames and watch bodies settle, while others skip stepping and compute the forces of single
 * edges directly from the current overlap.
 */
#include "SceneHarness.h"
#include "Tests/zelvan_Buoyancy.h"
#include "Tests/zelvan_Buoyancy_functions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
using FixturePair = zelvan_Buoyancy::FixturePair;

// The using-declarations make inherited members reachable from the tests and add no state of their
// own.
struct Probe : zelvan_Buoyancy
{
    using zelvan_Buoyancy::m_bomb;
    using zelvan_Buoyancy::m_fixturePairs;
    using zelvan_Buoyancy::m_world;

    // Leaves out the ground body, so the counts cover what the scene itself placed.
    std::vector<b2Body*> bodies() const
    {
        std::vector<b2Body*> result;
        for (b2Body* body = m_world->GetBodyList(); body; body = body->GetNext())
            if (body != m_groundBody)
                result.push_back(body);
        return result;
    }
    std::vector<b2Fixture*> fixtures() const
    {
        std::vector<b2Fixture*> result;
        for (b2Body* body : bodies())
            for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext())
                result.push_back(f);
        return result;
    }
    // Being a sensor is what marks a fixture as fluid here.
    std::vector<b2Fixture*> fluids() const
    {
        std::vector<b2Fixture*> result;
        for (b2Fixture* f : fixtures())
            if (f->IsSensor())
                result.push_back(f);
        return result;
    }
    // Tells the fluids apart by body type: static for the pool, dynamic for the bucket. It gives
    // the first match, or null if there is none.
    b2Fixture* fluidOn(b2BodyType type) const
    {
        for (b2Fixture* f : fluids())
            if (f->GetBody()->GetType() == type)
                return f;
        return nullptr;
    }
};

// The scene's own machinery on a plain pool instead of the room: a static fluid of density 2
// whose surface lies at y = 0.
struct SmallPool : zelvan_Buoyancy
{
    static constexpr float k_density = 2.0f;

    // The base constructor has already built the room by now, so it is torn down before the pool
    // goes in.
    SmallPool()
    {
        // Stops at one body because the ground body must survive.
        while (m_world->GetBodyCount() > 1)
        {
            b2Body* body = m_world->GetBodyList();
            // If the ground body heads the list, its successor is destroyed instead; one exists
            // because the count is above 1.
            m_world->DestroyBody(body != m_groundBody ? body : body->GetNext());
        }
        m_world->SetGravity(b2Vec2(0.0f, -10.0f));
        b2BodyDef bd;
        // Centre -20 with half-height 20 spans y from -40 to 0, which puts the surface at 0. In x
        // the pool reaches from -50 to 50.
        bd.position.Set(0.0f, -20.0f);
        b2PolygonShape shape;
        shape.SetAsBox(50.0f, 20.0f);
        b2FixtureDef fd;
        fd.shape = &shape;
        fd.density = k_density;
        fd.isSensor = true;
        m_fluid = m_world->CreateBody(&bd)->CreateFixture(&fd);
    }

    b2Body* addBox(b2Vec2 position, float halfWidth, float halfHeight, float density,
                   b2BodyType type = b2_dynamicBody)
    {
        b2BodyDef bd;
        bd.type = type;
        bd.position = position;
        b2PolygonShape shape;
        shape.SetAsBox(halfWidth, halfHeight);
        b2Body* body = m_world->CreateBody(&bd);
        body->CreateFixture(&shape, density);
        return body;
    }

    // Returns early without an overlap, because ComputeCentroid stops the process when given fewer
    // than three vertices.
    float submergedArea(b2Body* body) const
    {
        std::vector<b2Vec2> overlap;
        if (!findIntersectionOfFixtures(m_fluid, body->GetFixtureList(), overlap))
            return 0.0f;
        float area = 0.0f;
        ComputeCentroid(overlap, area);
        return area;
    }

    using zelvan_Buoyancy::m_fixturePairs;
    b2Fixture* m_fluid;
};

// Meant for polygons. A circle's m_radius is its real radius, so its box would shrink to a point.
b2AABB boundsOf(const b2Fixture* fixture)
{
    b2AABB box;
    fixture->GetShape()->ComputeAABB(&box, fixture->GetBody()->GetTransform(), 0);
    // Polygons carry a skin; the table's extents are those of the vertices.
    float skin = fixture->GetShape()->m_radius;
    box.lowerBound += b2Vec2(skin, skin);
    box.upperBound -= b2Vec2(skin, skin);
    return box;
}

// Recomputes the overlap from the current transforms and collects the forces edge by edge, without
// stepping the world. Edges for which edgeForcesOf returns false are left out, so the result can
// be shorter than the outline.
std::vector<zelvan_Buoyancy::EdgeForces> edgeForcesOn(b2Fixture* fluid, b2Body* body)
{
    std::vector<b2Vec2> overlap;
    EXPECT_TRUE(findIntersectionOfFixtures(fluid, body->GetFixtureList(), overlap));
    std::vector<zelvan_Buoyancy::EdgeForces> result;
    for (size_t i = 0; i < overlap.size(); ++i)
    {
        zelvan_Buoyancy::EdgeForces forces;
        // The modulo closes the outline by joining the last vertex to the first.
        if (zelvan_Buoyancy::edgeForcesOf(fluid->GetBody(), body, fluid->GetDensity(), overlap[i],
                                          overlap[(i + 1) % overlap.size()], forces))
            result.push_back(forces);
    }
    return result;
}

TEST(Buoyancy, BuildsTheRoomPoolAndBucket)
{
    SceneHarness<Probe> harness;
    Probe& scene = harness.scene();
    EXPECT_EQ(scene.bodies().size(), 18u);
    EXPECT_EQ(scene.fixtures().size(), 24u);
    EXPECT_EQ(scene.m_world->GetJointCount(), 0);
    EXPECT_EQ(scene.m_world->GetGravity().y, -10.0f);
    ASSERT_EQ(scene.fluids().size(), 2u);
    // No frame has run yet, so no contact has begun.
    EXPECT_TRUE(scene.m_fixturePairs.empty());

    const b2Fixture* pool = scene.fluidOn(b2_staticBody);
    const b2Fixture* bucketFluid = scene.fluidOn(b2_dynamicBody);
    // Ends the test here if a fluid is missing, since both pointers are dereferenced below.
    ASSERT_TRUE(pool && bucketFluid);
    EXPECT_EQ(pool->GetDensity(), 2.0f);
    EXPECT_EQ(bucketFluid->GetDensity(), 2.0f);

    struct Extent
    {
        const char* name;
        const b2Fixture* fixture;
        float left, bottom, right, top;
    } extents[] = {
        {"pool", pool, -54.54f, 0.24f, -11.68f, 9.27f},
        {"bucket fluid", bucketFluid, 8.42f, 1.22f, 18.52f, 4.29f},
    };
    for (const Extent& e : extents)
    {
        b2AABB box = boundsOf(e.fixture);
        EXPECT_NEAR(box.lowerBound.x, e.left, 0.01f) << e.name;
        EXPECT_NEAR(box.lowerBound.y, e.bottom, 0.01f) << e.name;
        EXPECT_NEAR(box.upperBound.x, e.right, 0.01f) << e.name;
        EXPECT_NEAR(box.upperBound.y, e.top, 0.01f) << e.name;
    }

    // Floor, walls and ceiling close the room.
    float floorTop = -1e9f, ceilingBottom = 1e9f, leftWall = 1e9f, rightWall = -1e9f;
    // Sorts the solid static fixtures by shape to find the room's borders; the bucket and the
    // fluids are skipped.
    for (b2Fixture* f : scene.fixtures())
    {
        if (f->GetBody()->GetType() != b2_staticBody || f->IsSensor())
            continue;
        b2AABB box = boundsOf(f);
        b2Vec2 centre = box.GetCenter();
        // Wider than tall means floor or ceiling, and a centre below y = 20 picks the floor. The
        // floor is measured at its upper face, the other borders at their centres.
        if (box.upperBound.x - box.lowerBound.x > box.upperBound.y - box.lowerBound.y)
        {
            if (centre.y < 20.0f)
                floorTop = box.upperBound.y;
            else
                ceilingBottom = centre.y;
        }
        else
        {
            // Minimum and maximum keep the outermost uprights, so a wall standing between them has
            // no influence.
            leftWall = std::min(leftWall, centre.x);
            rightWall = std::max(rightWall, centre.x);
        }
    }
    EXPECT_NEAR(floorTop, 0.5f, 1e-4f);
    EXPECT_NEAR(ceilingBottom, 40.0f, 1e-4f);
    EXPECT_NEAR(leftWall, -54.85f, 0.01f);
    EXPECT_NEAR(rightWall, 20.0f, 1e-4f);
}

TEST(Buoyancy, RecordsFluidPairsWhileTheyOverlap)
{
    SceneHarness<Probe> harness;
    Probe& scene = harness.scene();
    // Gives the bodies time to fall into the fluids.
    harness.frames(240);
    const b2Fixture* pool = scene.fluidOn(b2_staticBody);
    const b2Fixture* bucketFluid = scene.fluidOn(b2_dynamicBody);
    ASSERT_FALSE(scene.m_fixturePairs.empty());
    int inPool = 0, inBucket = 0;
    for (const FixturePair& pair : scene.m_fixturePairs)
    {
        EXPECT_TRUE(pair.first == pool || pair.first == bucketFluid);
        EXPECT_EQ(pair.second->GetBody()->GetType(), b2_dynamicBody);
        EXPECT_NE(pair.second->GetBody(), pair.first->GetBody()) << "the bucket's own walls";
        // This check holds because no bomb exists yet: a circle's pair is recorded although its
        // overlap comes back false.
        std::vector<b2Vec2> overlap;
        EXPECT_TRUE(findIntersectionOfFixtures(pair.first, pair.second, overlap));
        (pair.first == pool ? inPool : inBucket) += 1;
    }
    // The odd-shaped body and the three planks fall into the pool, both octagons into the
    // bucket.
    EXPECT_EQ(inPool, 4);
    EXPECT_EQ(inBucket, 2);

    // A bomb in the pool is recorded but, being a circle, gets no force and no outline.
    scene.LaunchBomb(b2Vec2(-30.0f, 3.0f), b2Vec2(0.0f, 0.0f));
    harness.frame();
    bool bombRecorded = false;
    for (const FixturePair& pair : scene.m_fixturePairs)
        bombRecorded |= pair.second->GetBody() == scene.m_bomb;
    EXPECT_TRUE(bombRecorded);

    int outlines = 0;
    for (const DrawCommand& c : harness.drawn().CommandsOf(DrawCommand::Kind::Polygon))
    {
        // A line size of 2 singles out the overlap outlines from the other polygons drawn in the
        // frame.
        if (c.size != 2.0f)
            continue;
        EXPECT_EQ(c.colors[0].r, 0.0f);
        EXPECT_EQ(c.colors[0].g, 1.0f);
        EXPECT_EQ(c.colors[0].b, 1.0f);
        ++outlines;
    }
    // One fewer than the pairs, because the bomb's pair has no outline.
    EXPECT_EQ(outlines, static_cast<int>(scene.m_fixturePairs.size()) - 1);

    // Destroying a floating body ends its contact, so the set never keeps a dead fixture.
    scene.m_world->DestroyBody(scene.m_bomb);
    // The scene would otherwise keep a pointer to the destroyed body.
    scene.m_bomb = nullptr;
    for (const FixturePair& pair : scene.m_fixturePairs)
        EXPECT_NE(pair.second->GetShape()->GetType(), b2Shape::e_circle);
}

TEST(Buoyancy, InThePoolTheLightBodyFloatsAndThePlanksSink)
{
    SceneHarness<Probe> harness;
    Probe& scene = harness.scene();
    b2Fixture* pool = scene.fluidOn(b2_staticBody);
    // Gives the fraction of a fixture's area that lies in the pool, or 0 if it is outside.
    auto submergedShare = [pool](b2Fixture* f)
    {
        std::vector<b2Vec2> overlap;
        float submerged = 0.0f;
        if (findIntersectionOfFixtures(pool, f, overlap))
            ComputeCentroid(overlap, submerged);
        b2MassData unitMass;
        // With density 1 the mass equals the full area.
        f->GetShape()->ComputeMass(&unitMass, 1.0f);
        return submerged / unitMass.mass;
    };
    // The fixtures are picked before any frame runs, while start positions still tell them apart:
    // x < -20 separates the light eight-sided body from the octagons near the bucket. The cast
    // relies on the room's fixtures being polygons.
    b2Fixture* light = nullptr;
    std::vector<b2Fixture*> planks;
    for (b2Fixture* f : scene.fixtures())
    {
        if (f->GetDensity() == 4.0f)
            planks.push_back(f);
        else if (static_cast<b2PolygonShape*>(f->GetShape())->m_count == 8 &&
                 f->GetBody()->GetPosition().x < -20.0f)
            light = f;
    }
    ASSERT_EQ(planks.size(), 3u);
    ASSERT_NE(light, nullptr);

    harness.frames(1200);
    // Half the fluid's density: on average half of it below the surface while it still bobs.
    float shareSum = 0.0f;
    // A single frame could catch the body high or low in its bobbing, so the share is averaged
    // over many.
    const int samples = 240;
    for (int i = 0; i < samples; ++i)
    {
        harness.frame();
        shareSum += submergedShare(light);
    }
    EXPECT_NEAR(shareSum / samples, 0.5f, 0.02f);
    for (b2Fixture* plank : planks)
    {
        EXPECT_NEAR(submergedShare(plank), 1.0f, 1e-3f);
        // The pool's bottom lies at about 0.24, so a centre below 1.6 means the plank has sunk
        // close to it.
        EXPECT_LT(plank->GetBody()->GetPosition().y, 1.6f);
    }
}

TEST(Buoyancy, DragOnASubmergedSquareActsOnItsLeadingEdgeOnly)
{
    SceneHarness<SmallPool> harness;
    SmallPool& pool = harness.scene();
    // A unit square well below the surface. No frame runs in this test, so it keeps exactly the
    // position and velocity set here.
    b2Body* square = pool.addBox(b2Vec2(3.0f, -5.0f), 0.5f, 0.5f, 1.0f);
    square->SetLinearVelocity(b2Vec2(2.0f, 0.0f));

    std::vector<zelvan_Buoyancy::EdgeForces> forces = edgeForcesOn(pool.m_fluid, square);
    int dragging = 0;
    for (const zelvan_Buoyancy::EdgeForces& f : forces)
    {
        // Each side is either square to the motion or parallel to it, and neither gives lift.
        EXPECT_NEAR(f.lift.force.Length(), 0.0f, 1e-5f);
        if (f.drag.force.Length() == 0.0f)
            continue;
        ++dragging;
        EXPECT_FLOAT_EQ(f.drag.force.x, -2.0f);
        EXPECT_FLOAT_EQ(f.drag.force.y, 0.0f);
        // The midpoint of the right-hand side: centre 3 plus half-width 0.5.
        EXPECT_FLOAT_EQ(f.drag.point.x, 3.5f);
        EXPECT_FLOAT_EQ(f.drag.point.y, -5.0f);
    }
    EXPECT_EQ(dragging, 1);

    // At rest relative to the fluid there is neither drag nor lift.
    square->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
    for (const zelvan_Buoyancy::EdgeForces& f : edgeForcesOn(pool.m_fluid, square))
    {
        EXPECT_EQ(f.drag.force.Length(), 0.0f);
        EXPECT_EQ(f.lift.force.Length(), 0.0f);
    }
}

TEST(Buoyancy, DragAndLiftPerEdgeAreCapped)
{
    SceneHarness<SmallPool> harness;
    SmallPool& pool = harness.scene();
    b2Body* plank = pool.addBox(b2Vec2(0.0f, -10.0f), 2.0f, 0.5f, 1.0f);
    // The tilt leaves no edge square or parallel to the motion, so lift appears as well as drag.
    plank->SetTransform(plank->GetPosition(), 0.5f);

    struct Case
    {
        float speed;
        float maxDrag;
        // The slow case stays under loose bounds, while the fast one must land exactly on the
        // caps, 2000 for drag and 500 for lift.
        float maxLift;
    } cases[] = {{1.0f, 3.0f, 1.0f}, {1000.0f, 2000.0f, 500.0f}};
    for (const Case& c : cases)
    {
        plank->SetLinearVelocity(b2Vec2(c.speed, 0.0f));
        float largestDrag = 0.0f, largestLift = 0.0f;
        for (const zelvan_Buoyancy::EdgeForces& f : edgeForcesOn(pool.m_fluid, plank))
        {
            largestDrag = std::max(largestDrag, f.drag.force.Length());
            largestLift = std::max(largestLift, f.lift.force.Length());
            // Drag opposes the motion; lift stands across it.
            EXPECT_LE(f.drag.force.x, 0.0f);
            EXPECT_NEAR(f.lift.force.x, 0.0f, 1e-3f);
        }
        EXPECT_LE(largestDrag, c.maxDrag) << c.speed;
        EXPECT_LE(largestLift, c.maxLift) << c.speed;
        // Without this, forces of zero would satisfy the upper bounds too.
        EXPECT_GT(largestLift, 0.0f) << c.speed;
        if (c.speed > 100.0f)
        {
            EXPECT_FLOAT_EQ(largestDrag, 2000.0f);
            EXPECT_FLOAT_EQ(largestLift, 500.0f);
        }
    }
}

TEST(Buoyancy, DensityDecidesWhetherABodyFloatsHoversOrSinks)
{
    struct Case
    {
        float density;
        float minRise;
        // A unit box displaces a weight of 2 * 10 = 20. At density 1 it weighs 10, so it starts
        // upward at 10; at density 4 it weighs 40 and has mass 4, so it starts downward at 5. Drag
        // slows both, hence the modest limit of 0.5. A rise of 10 would bring the centre to the
        // surface.
        float maxRise;
    } cases[] = {{1.0f, 0.5f, 10.0f}, {2.0f, -1e-3f, 1e-3f}, {4.0f, -10.0f, -0.5f}};
    for (const Case& c : cases)
    {
        SceneHarness<SmallPool> harness;
        SmallPool& pool = harness.scene();
        b2Body* box = pool.addBox(b2Vec2(0.0f, -10.0f), 0.5f, 0.5f, c.density);
        // The first step runs before the pair is known; start still from there.
        harness.frame();
        // Undoes the drop of that first frame, in which gravity acted without buoyancy.
        box->SetTransform(b2Vec2(0.0f, -10.0f), 0.0f);
        box->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
        harness.frames(60);
        float rise = box->GetPosition().y + 10.0f;
        EXPECT_GE(rise, c.minRise) << c.density;
        EXPECT_LE(rise, c.maxRise) << c.density;
    }
}

TEST(Buoyancy, FloatingBodyRestsWithItsDisplacedWeightSubmerged)
{
    struct Case
    {
        float density;
        // The balance is body density over fluid density, for example 1.5 / 2 = 0.75.
        float submergedShare;
    } cases[] = {{1.0f, 0.5f}, {0.5f, 0.25f}, {1.5f, 0.75f}};
    for (const Case& c : cases)
    {
        SceneHarness<SmallPool> harness;
        SmallPool& pool = harness.scene();
        // The plank's lower side starts at y = 0.1, just above the surface, so it drops in.
        b2Body* plank = pool.addBox(b2Vec2(0.0f, 0.6f), 2.0f, 0.5f, c.density);
        // Quadratic drag alone leaves a slow bobbing; body damping settles it on the same
        // balance of weight and buoyancy.
        plank->SetLinearDamping(1.0f);
        plank->SetAngularDamping(1.0f);
        harness.frames(1200);
        // The plank measures 4 by 1, hence the division by 4.
        EXPECT_NEAR(pool.submergedArea(plank) / 4.0f, c.submergedShare, 0.002f) << c.density;
        EXPECT_NEAR(plank->GetLinearVelocity().Length(), 0.0f, 0.001f) << c.density;
    }
}

TEST(Buoyancy, ForcesActOnTheFloatingBodyOnly)
{
    SceneHarness<SmallPool> harness;
    SmallPool& pool = harness.scene();
    // Without gravity the tank cannot fall, so any motion must come from the fluid forces. The box
    // is still expected to rise, so buoyancy does not depend on the world's gravity.
    harness.world().SetGravity(b2Vec2(0.0f, 0.0f));
    // A dynamic fluid, like the bucket's, holding a box.
    b2Body* tank = pool.addBox(b2Vec2(100.0f, 0.0f), 5.0f, 5.0f, 1.0f);
    tank->GetFixtureList()->SetSensor(true);
    b2Body* box = pool.addBox(b2Vec2(100.0f, 0.0f), 0.5f, 0.5f, 1.0f);
    harness.frames(10);
    EXPECT_GT(box->GetLinearVelocity().y, 0.5f);
    // Exactly zero: the fluid's own body receives no counterforce.
    EXPECT_EQ(tank->GetLinearVelocity().Length(), 0.0f);
    EXPECT_EQ(tank->GetAngularVelocity(), 0.0f);

    ASSERT_EQ(pool.m_fixturePairs.size(), 1u);
    EXPECT_EQ(pool.m_fixturePairs.begin()->first, tank->GetFixtureList());
    EXPECT_EQ(pool.m_fixturePairs.begin()->second, box->GetFixtureList());
}

TEST(Buoyancy, PausedFramesDoNotPileUpForces)
{
    // Both runs advance the simulation by 31 steps; one of them has 60 paused frames in between.
    auto runFloating = [](bool pauseFirst)
    {
        SceneHarness<SmallPool> harness;
        b2Body* box = harness.scene().addBox(b2Vec2(0.0f, -3.0f), 0.5f, 0.5f, 1.0f);
        harness.frames(30);
        if (pauseFirst)
        {
            harness.settings().pause = 1;
            harness.frames(60);
            // The outline still shows while paused.
            EXPECT_EQ(harness.drawn().CommandsOf(DrawCommand::Kind::Polygon).back().size, 2.0f);
            // Lets one step through although the scene is still paused. If paused frames had added
            // forces, this step would apply them all at once.
            harness.settings().singleStep = 1;
        }
        harness.frame();
        return box->GetLinearVelocity();
    };
    b2Vec2 running = runFloating(false);
    b2Vec2 afterPause = runFloating(true);
    // Exact equality works because identical steps from identical states give identical results.
    EXPECT_EQ(afterPause.x, running.x);
    EXPECT_EQ(afterPause.y, running.y);
}

TEST(Buoyancy, StaticBodiesInAFluidAreNotRecorded)
{
    SceneHarness<SmallPool> harness;
    SmallPool& pool = harness.scene();
    // Box2D forms contacts only if at least one of the two bodies is dynamic. The pool is static,
    // so neither of these boxes can touch it.
    pool.addBox(b2Vec2(0.0f, -5.0f), 1.0f, 1.0f, 1.0f, b2_staticBody);
    pool.addBox(b2Vec2(5.0f, -5.0f), 1.0f, 1.0f, 1.0f, b2_kinematicBody);
    harness.frames(3);
    EXPECT_TRUE(pool.m_fixturePairs.empty());
}
} // namespace
