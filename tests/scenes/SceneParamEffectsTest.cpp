// Each scene's parameters change its physics: every test builds the scene as the shell does,
// with some values set, and measures what the bodies do.

#include "SceneHarness.h"

#include "Tests/zelvan_Buoyancy.h"
#include "Tests/zelvan_Buoyancy_boat.h"
#include "Tests/zelvan_Conveyors.h"
#include "Tests/zelvan_HovercarSuspension.h"
#include "Tests/zelvan_OneWayWalls.h"
#include "Tests/zelvan_OneWayWalls_demo.h"
#include "Tests/zelvan_StickyProjectiles.h"
#include "Tests/zelvan_TopdownCarRaceTrack.h"
#include "Tests/zelvan_Trajectories.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace
{
// A scene built with the given NAME=VALUE assignments, as the shell builds one.
template <typename SceneT> class Tuned
{
  public:
    // The values start from the scene's own parameter table, so a parameter that is not assigned
    // keeps its default. An assignment that is refused fails the test with its error, but the
    // scene is still built.
    explicit Tuned(std::initializer_list<const char*> assignments)
    {
        SceneParamValues values(SceneT::k_params);
        for (const char* assignment : assignments)
        {
            std::string error;
            EXPECT_TRUE(values.Assign(assignment, "scene", error)) << error;
        }
        // The harness builds its scene in its constructor, so it can be made only once every
        // assignment is in; the pointer lets it wait until then.
        m_harness = std::make_unique<SceneHarness<SceneT>>(values);
    }

    SceneHarness<SceneT>& operator*() { return *m_harness; }
    SceneHarness<SceneT>* operator->() { return m_harness.get(); }
    SceneT& scene() { return m_harness->scene(); }

  private:
    std::unique_ptr<SceneHarness<SceneT>> m_harness;
};

// The dynamic body whose origin lies nearest to `point`.
b2Body* dynamicBodyNear(b2World& world, const b2Vec2& point)
{
    // Stays null if the world has no dynamic body; between equally near ones the first in the body
    // list wins. Call it before the first frame when `point` is a starting place, since the bodies
    // move away from it afterwards.
    b2Body* nearest = nullptr;
    for (b2Body* body = world.GetBodyList(); body != nullptr; body = body->GetNext())
        if (body->GetType() == b2_dynamicBody &&
            (nearest == nullptr ||
             b2Distance(body->GetPosition(), point) < b2Distance(nearest->GetPosition(), point)))
            nearest = body;
    return nearest;
}

int dynamicBodyCount(b2World& world)
{
    int count = 0;
    for (b2Body* body = world.GetBodyList(); body != nullptr; body = body->GetNext())
        count += body->GetType() == b2_dynamicBody;
    return count;
}

// Where the pool's floater, of density 1, and a plank of density 4 start, above the pool.
const b2Vec2 k_poolFloater(-43.229523f, 13.348647f);
const b2Vec2 k_poolPlank(-25.861755f, 35.155106f);

struct BoatProbe : zelvan_Buoyancy_boat
{
    using zelvan_Buoyancy_boat::m_boatBody;
};

struct WalkerProbe : zelvan_OneWayWalls_demo
{
    using zelvan_OneWayWalls_demo::m_playerBody;
};

struct WallsProbe : zelvan_OneWayWalls
{
    using zelvan_OneWayWalls::m_kinematicWallA;
};

struct RaceProbe : zelvan_TopdownCarRaceTrack
{
    using zelvan_TopdownCarRaceTrack::m_car;
};

// The car alone over flat ground at y = 0: no loose boxes, no bumps.
struct HovercarProbe : zelvan_HovercarSuspension
{
    // The base constructor has already built the whole scene by now. The bodies to remove are
    // gathered first because destroying one while walking the world's list would invalidate the
    // pointer that leads to the next.
    HovercarProbe()
    {
        std::vector<b2Body*> others;
        for (b2Body* body = m_world->GetBodyList(); body != nullptr; body = body->GetNext())
            if (body != m_carBody && body != m_groundBody)
                others.push_back(body);
        for (b2Body* body : others)
            m_world->DestroyBody(body);
        b2EdgeShape ground;
        ground.SetTwoSided(b2Vec2(-100.0f, 0.0f), b2Vec2(100.0f, 0.0f));
        m_groundBody->CreateFixture(&ground, 0.0f);
    }
    using zelvan_HovercarSuspension::m_carBody;
};

struct StickyProbe : zelvan_StickyProjectiles
{
    using zelvan_StickyProjectiles::m_flyingArrows;
};

struct TrajectoriesProbe : zelvan_Trajectories
{
    using zelvan_Trajectories::m_playerProjectile;
};

struct ConveyorProbe : zelvan_Conveyors
{
    using zelvan_Conveyors::m_circleBody;
};
} // namespace

// Both halves compare two runs that differ in a single parameter, so they check the direction and
// a least size of the effect and not exact heights.
TEST(SceneParamEffects, ADenserFluidFloatsTheSameBodyHigherAndDragSlowsASinkingOne)
{
    // The floater, of density 1, bobs at the pool's surface; its mean height over five seconds.
    auto floatHeight = [](const char* density)
    {
        Tuned<zelvan_Buoyancy> pool({density});
        b2Body* floater = dynamicBodyNear(pool->world(), k_poolFloater);
        // Ten seconds for the drop to die down, so that the mean below is taken over the bobbing
        // at the surface and not over the fall.
        pool->frames(600);
        float sum = 0.0f;
        for (int i = 0; i < 300; ++i)
        {
            pool->frame();
            sum += floater->GetPosition().y;
        }
        return sum / 300.0f;
    };
    // A floating body of density 1 has 1 / fluidDensity of itself under the surface: a quarter at
    // 4, a half at 2, five sixths at 1.2. So the height rises with the density, and 2 serves as
    // the middle case for both comparisons.
    EXPECT_GT(floatHeight("fluidDensity=4"), floatHeight("fluidDensity=2") + 0.2f);
    EXPECT_LT(floatHeight("fluidDensity=1.2"), floatHeight("fluidDensity=2") - 0.2f);

    // A plank of density 4 falls into the pool and sinks to its floor, slower through more drag.
    auto plankHeight = [](const char* drag)
    {
        Tuned<zelvan_Buoyancy> pool({drag});
        b2Body* plank = dynamicBodyNear(pool->world(), k_poolPlank);
        // Read while the plank with more drag is still on its way down. Much later both would lie
        // on the floor and the heights would no longer differ.
        pool->frames(170);
        return plank->GetPosition().y;
    };
    EXPECT_GT(plankHeight("dragFactor=2"), plankHeight("dragFactor=0.25") + 2.0f);
}

TEST(SceneParamEffects, TheBoatGoesAsFarAsItsThrustTakesItAndSpraysOnlyWhenAsked)
{
    // After two seconds of settling, a is held for five seconds and never released. The distance
    // is signed, so moving towards negative x would fail the checks below. bodiesMade is the net
    // change in dynamic bodies over the drive: those made less those destroyed.
    auto trip = [](std::initializer_list<const char*> assignments, int& bodiesMade)
    {
        Tuned<BoatProbe> boat(assignments);
        boat->frames(120);
        int before = dynamicBodyCount(boat->world());
        float start = boat.scene().m_boatBody->GetPosition().x;
        boat->key('a');
        boat->frames(300);
        bodiesMade = dynamicBodyCount(boat->world()) - before;
        return boat.scene().m_boatBody->GetPosition().x - start;
    };
    int sprayed = 0;
    int unsprayed = 0;
    float usual = trip({}, sprayed);
    float stronger = trip({"thrust=1200", "spray=0"}, unsprayed);
    EXPECT_GT(usual, 5.0f);
    EXPECT_GT(stronger, 1.5f * usual);
    EXPECT_EQ(sprayed, zelvan_Buoyancy_boat::k_sprayCount);
    EXPECT_EQ(unsprayed, 0);
}

TEST(SceneParamEffects, ThePlayerWalksAtItsWalkSpeedAndJumpsToItsJumpHeight)
{
    // The speed is read with d still held, after 40 frames of walking; the first 60 frames let the
    // player come to rest on the floor.
    auto walk = [](const char* speed)
    {
        Tuned<WalkerProbe> room({speed});
        room->frames(60);
        room->key('d');
        room->frames(40);
        return room.scene().m_playerBody->GetLinearVelocity().x;
    };
    // Friction on the floor takes a little off the speed the walk asks for.
    EXPECT_NEAR(walk("walkSpeed=5"), 5.0f, 0.15f);
    EXPECT_NEAR(walk("walkSpeed=2"), 2.0f, 0.15f);

    auto jump = [](const char* height)
    {
        Tuned<WalkerProbe> room({height});
        room->frames(60);
        float ground = room.scene().m_playerBody->GetPosition().y;
        // The key stays down for all 90 frames. A jump of 1 m under gravity 10 is in the air for
        // about 0.9 s, or 54 frames, so a second jump can begin within the loop; keeping the
        // maximum makes that harmless, as it only reaches the same height.
        room->key('w');
        float top = ground;
        for (int i = 0; i < 90; ++i)
        {
            room->frame();
            top = std::max(top, room.scene().m_playerBody->GetPosition().y);
        }
        return top - ground;
    };
    // The room's lowest wall stops a jump of more than about 3 m above the start.
    EXPECT_NEAR(jump("jumpHeight=1"), 1.0f, 0.1f);
    EXPECT_NEAR(jump("jumpHeight=2.5"), 2.5f, 0.1f);
}

TEST(SceneParamEffects, TheMovingWallsGoRoundAtTheirPace)
{
    auto travel = [](const char* pace)
    {
        Tuned<WallsProbe> room({pace});
        // A wall needs two steps to reach its path from where it is built, because the library
        // moves a body at most 2 units in a step. Measuring from here keeps that first jump out of
        // the distance, which is why pace 0 can be expected to give exactly zero.
        room->frames(2);
        b2Vec2 start = room.scene().m_kinematicWallA->GetPosition();
        room->frames(30);
        // This is the straight line between two points of a curved path, not the length travelled,
        // so doubling the pace gives a ratio only near 2; the tolerance below allows for that.
        return b2Distance(start, room.scene().m_kinematicWallA->GetPosition());
    };
    EXPECT_EQ(travel("wallPace=0"), 0.0f);
    EXPECT_NEAR(travel("wallPace=2") / travel("wallPace=1"), 2.0f, 0.2f);
}

TEST(SceneParamEffects, ALowerTopSpeedCapsTheCarsSpeed)
{
    // Taken as the speed after ten seconds with w held, by which time the car is expected to have
    // reached its limit.
    auto topSpeed = [](std::initializer_list<const char*> assignments)
    {
        Tuned<RaceProbe> race(assignments);
        race->key('w');
        race->frames(600);
        return race.scene().m_car->getForwardVelocity().Length();
    };
    EXPECT_GT(topSpeed({}), 60.0f);
    EXPECT_NEAR(topSpeed({"topSpeed=20"}), 20.0f, 0.5f);
    // Both drive forces are set, so the comparison is between 100 at the front alone and the
    // scene's default forces.
    EXPECT_LT(topSpeed({"rearDriveForce=0", "frontDriveForce=100"}), topSpeed({}));
}

// The frame after which the car's vertical speed stays below 5 cm/s.
template <typename Hovercar> int settlingFrame(Hovercar& hover)
{
    // Holds the last frame that was still too fast. Passing through zero speed at the top or
    // bottom of a swing therefore does not count as settled, because a later fast frame overwrites
    // it. A car that is still moving at the end gives 899, the last of the 900 frames.
    int settled = 0;
    for (int frame = 0; frame < 900; ++frame)
    {
        hover->frame();
        if (std::abs(hover.scene().m_carBody->GetLinearVelocity().y) > 0.05f)
            settled = frame;
    }
    return settled;
}

// Reads the number from the first line that starts with the prefix. With no such line it returns
// -1, which is far from any hover height, so the caller's check fails.
float shownDistance(const std::vector<std::string>& texts)
{
    const std::string prefix = "Distance above ground: ";
    for (const std::string& line : texts)
        if (line.rfind(prefix, 0) == 0)
            return std::strtof(line.c_str() + prefix.size(), nullptr);
    return -1.0f;
}

TEST(SceneParamEffects, AStifferSpringShortensTheHovercarsOscillation)
{
    // The damping is the spring's own times the damping time, so a stiffer spring settles the
    // car sooner after its drop from 10 m.
    Tuned<HovercarProbe> soft({"springStiffness=50"});
    Tuned<HovercarProbe> stiff({"springStiffness=200"});
    Tuned<HovercarProbe> undamped({"springStiffness=200", "damping=0"});
    int softFrames = settlingFrame(soft);
    int stiffFrames = settlingFrame(stiff);
    // The spring is four times as stiff and so its damping is four times as strong too; the test
    // asks only that settling takes less than half as long.
    EXPECT_LT(stiffFrames, softFrames / 2);
    EXPECT_EQ(settlingFrame(undamped), 899) << "with no damping the car never settles";

    for (float height : {2.0f, 4.0f})
    {
        // Kept in a named string because the list passed on holds bare character pointers, which
        // must stay valid while the scene is built.
        std::string assignment = "hoverHeight=" + formatParamNumber(height);
        Tuned<HovercarProbe> hover({assignment.c_str()});
        hover->frames(600);
        // Its weight cancelled, the spring alone holds the car at the hover height.
        EXPECT_NEAR(shownDistance(hover->texts()), height, 0.01f) << height;
        // The body's origin rides half a unit above the point the shown distance is measured from:
        // at hover height 2 the distance reads 2 and the origin is at 2.5.
        EXPECT_NEAR(hover.scene().m_carBody->GetPosition().y, height + 0.5f, 0.03f) << height;
    }
}

TEST(SceneParamEffects, AnArrowSticksOnlyIntoATargetSofterThanItsStrike)
{
    // Fired level from the launcher the arrow meets the post, hardness 1, at about 50 m/s.
    auto sticksInThePost = [](std::initializer_list<const char*> assignments)
    {
        Tuned<StickyProbe> range(assignments);
        range->frames(2);
        range->key('q');
        range->frames(60);
        int welds = 0;
        // A stuck arrow shows as a weld joint whose first body is static and stands at (0, 5), the
        // post. Welds to anything else are not counted, so an arrow that misses or bounces off and
        // sticks elsewhere gives 0.
        for (b2Joint* joint = range->world().GetJointList(); joint; joint = joint->GetNext())
            welds += joint->GetType() == e_weldJoint &&
                     joint->GetBodyA()->GetType() == b2_staticBody &&
                     b2Distance(joint->GetBodyA()->GetPosition(), b2Vec2(0.0f, 5.0f)) < 0.01f;
        return welds;
    };
    // A strike of about 50 beats the usual hardness of 1, so the arrow sticks. Against hardness 80
    // it does not, and launched at 100 it arrives hard enough to beat 80 again.
    EXPECT_EQ(sticksInThePost({}), 1);
    EXPECT_EQ(sticksInThePost({"hardnessSoft=80"}), 0);
    EXPECT_EQ(sticksInThePost({"hardnessSoft=80", "launchSpeed=100"}), 1);
}

TEST(SceneParamEffects, TheBoxFliesAtTheLaunchSpeedAndFallsWithTheGravity)
{
    auto flight = [](std::initializer_list<const char*> assignments, float& speed)
    {
        Tuned<TrajectoriesProbe> range(assignments);
        range->frame();
        range->key('q');
        range->frame();
        b2Body* box = range.scene().m_playerProjectile;
        // One step has already run since the key, so gravity has changed the velocity a little;
        // the tolerance of the speed checks covers it.
        speed = box->GetLinearVelocity().Length();
        range->frames(30);
        return box->GetLinearVelocity().y;
    };
    float usualSpeed = 0.0f;
    float fastSpeed = 0.0f;
    float heavySpeed = 0.0f;
    float usualFall = flight({}, usualSpeed);
    flight({"launchSpeed=20"}, fastSpeed);
    float heavyFall = flight({"gravity=20"}, heavySpeed);
    EXPECT_NEAR(usualSpeed, 10.0f, 0.5f);
    EXPECT_NEAR(fastSpeed, 20.0f, 0.5f);
    // Half a second later the vertical speed has changed by gravity × time.
    EXPECT_NEAR(usualFall - heavyFall, 10.0f * 0.5f, 0.5f);
}

TEST(SceneParamEffects, BeltsAndDriversRunAtTheirSpeeds)
{
    auto boxesFarthestRight = [](const char* speed)
    {
        Tuned<ConveyorProbe> belts({speed});
        belts->frames(150);
        // A start far to the left, which any box on the upper belt replaces. The height limit of
        // 29 keeps bodies lower in the scene, and boxes that have dropped off, out of the result.
        float farthest = -100.0f;
        for (b2Body* body = belts->world().GetBodyList(); body != nullptr; body = body->GetNext())
            if (body->GetType() == b2_dynamicBody && body->GetPosition().y > 29.0f)
                farthest = std::max(farthest, body->GetPosition().x);
        return farthest;
    };
    // A belt 4 units per second faster could carry a box up to 10 units further in the 2.5
    // seconds; only 5 are asked for, since the boxes first have to land and pick up the belt's
    // speed.
    EXPECT_GT(boxesFarthestRight("upperBeltSpeed=6"),
              boxesFarthestRight("upperBeltSpeed=2") + 5.0f);

    // The speed is read with e still held, a second after it was pressed. It is the signed x
    // velocity, so the circle has to be moving right.
    auto circleSpeed = [](const char* speed)
    {
        Tuned<ConveyorProbe> belts({speed});
        belts->frames(60);
        belts->key('e');
        belts->frames(60);
        return belts.scene().m_circleBody->GetLinearVelocity().x;
    };
    EXPECT_NEAR(circleSpeed("driveSpeed=5"), 5.0f, 0.3f);
    EXPECT_NEAR(circleSpeed("driveSpeed=2"), 2.0f, 0.3f);
}
