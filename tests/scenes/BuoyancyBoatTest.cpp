/*
 * Runs the buoyancy boat scene frame by frame in a harness and checks the bodies it builds, the
 * drive key, the spray, the camera and the jump back along the sea. The scene has no boat at
 * first: m_boatBody is null until a body touches the sea. Tests that need a working drive
 * therefore call untilDrivable before they press the key. Probe opens up the scene's inner state,
 * and the harness supplies keys, settings and recorded drawing.
 */
#include "SceneHarness.h"
#include "Tests/zelvan_Buoyancy_boat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace
{
// The using declarations make inherited members public so that the tests can read them. The
// helpers find bodies and fixtures by their features, since the scene keeps no pointer to the hull
// before it becomes the boat.
struct Probe : zelvan_Buoyancy_boat
{
    using zelvan_Buoyancy_boat::m_boatBody;
    using zelvan_Buoyancy_boat::m_bomb;
    using zelvan_Buoyancy_boat::m_driving;
    using zelvan_Buoyancy_boat::m_fixturePairs;
    using zelvan_Buoyancy_boat::m_sceneryPoints;
    using zelvan_Buoyancy_boat::m_sprayBodies;
    using zelvan_Buoyancy_boat::m_sprayIndex;
    using zelvan_Buoyancy_boat::m_world;

    std::vector<b2Body*> bodies() const
    {
        // Box2D lists the newest body first, and the base's ground body is part of the list.
        std::vector<b2Body*> result;
        for (b2Body* body = m_world->GetBodyList(); body; body = body->GetNext())
            result.push_back(body);
        return result;
    }
    static int fixtureCount(const b2Body* body)
    {
        int count = 0;
        for (const b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext())
            ++count;
        return count;
    }
    // Recognises the hull as the body with exactly five fixtures. Adding a fixture to the hull, or
    // giving another body five, would break this lookup.
    b2Body* hull() const
    {
        for (b2Body* body : bodies())
            if (fixtureCount(body) == 5)
                return body;
        return nullptr;
    }
    // Takes the first sensor fixture found to be the sea, and gives null if there is none.
    b2Fixture* sea() const
    {
        for (b2Body* body : bodies())
            for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext())
                if (f->IsSensor())
                    return f;
        return nullptr;
    }
    // Slots of the ring that have not been used yet hold null and are not counted.
    int sprayCount() const
    {
        return static_cast<int>(std::count_if(m_sprayBodies.begin(), m_sprayBodies.end(),
                                              [](const b2Body* body) { return body != nullptr; }));
    }
};

using Harness = SceneHarness<Probe>;

const char* const k_helpLine = "Press a to drive the boat";
// Lies 0.1 above the sea's surface at y = 10. The boat can be driven only while its position is
// below this height.
constexpr float k_driveHeight = 10.1f;

// ComputeAABB widens a polygon's box by the shape's radius, a thin skin. Taking that off again
// leaves the bounds of the corners themselves. This suits polygons; a circle would shrink to its
// centre.
b2AABB boundsOf(const b2Fixture* fixture)
{
    b2AABB box;
    fixture->GetShape()->ComputeAABB(&box, fixture->GetBody()->GetTransform(), 0);
    float skin = fixture->GetShape()->m_radius;
    box.lowerBound += b2Vec2(skin, skin);
    box.upperBound -= b2Vec2(skin, skin);
    return box;
}

// Runs frames until the hull is the boat and floats low enough to drive.
void untilDrivable(Harness& harness)
{
    for (int i = 0; i < 600; ++i)
    {
        harness.frame();
        Probe& scene = harness.scene();
        // The null check has to come first, because no boat exists until something touches the
        // sea.
        if (scene.m_boatBody && scene.m_boatBody->GetPosition().y < k_driveHeight)
            return;
    }
    FAIL() << "the boat never settled low enough to drive";
}

TEST(BuoyancyBoat, BuildsTheSeaAndTheBoat)
{
    Harness harness;
    Probe& scene = harness.scene();
    EXPECT_EQ(scene.bodies().size(), 9u) << "eight bodies and the base's ground";
    EXPECT_EQ(scene.m_world->GetJointCount(), 8);

    b2Fixture* sea = scene.sea();
    ASSERT_NE(sea, nullptr);
    EXPECT_EQ(sea->GetDensity(), 2.0f);
    EXPECT_EQ(sea->GetFilterData().categoryBits, 0x0002);
    b2AABB seaBox = boundsOf(sea);
    EXPECT_NEAR(seaBox.lowerBound.x, -600.0f, 1e-3f);
    EXPECT_NEAR(seaBox.upperBound.x, 600.0f, 1e-3f);
    EXPECT_NEAR(seaBox.lowerBound.y, -242.89f, 0.01f);
    EXPECT_NEAR(seaBox.upperBound.y, 10.0f, 1e-4f);

    b2Body* hull = scene.hull();
    ASSERT_NE(hull, nullptr);
    const b2Fixture* hullShell = nullptr;
    int touchNothing = 0;
    for (b2Body* body : scene.bodies())
        for (const b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext())
        {
            // The comparison counts as 1 or 0, so this adds up the fixtures whose empty mask keeps
            // them from colliding.
            touchNothing += f->GetFilterData().maskBits == 0;
            // 0xFFFE accepts every category except the lowest bit, a mask by which the hull's
            // outer shell can be told apart.
            if (f->GetFilterData().maskBits == 0xFFFE)
                hullShell = f;
        }
    EXPECT_EQ(touchNothing, 6) << "mast pieces, mast foot, heavy disc and deck trapezoid";
    ASSERT_NE(hullShell, nullptr);
    EXPECT_EQ(hullShell->GetBody(), hull);
    b2AABB hullBox = boundsOf(hullShell);
    EXPECT_NEAR(hullBox.lowerBound.x, -8.18f, 0.01f);
    EXPECT_NEAR(hullBox.upperBound.x, 7.90f, 0.01f);
    EXPECT_NEAR(hullBox.lowerBound.y, 10.57f, 0.01f);

    EXPECT_EQ(scene.m_boatBody, nullptr);
    EXPECT_EQ(scene.sprayCount(), 0);
}

TEST(BuoyancyBoat, HelpLineStandsAboveTheBaseTexts)
{
    Harness harness;
    // Pausing makes the base draw a text of its own, so that there is something for the help line
    // to stand above.
    harness.settings().pause = 1;
    harness.frame();
    std::vector<std::string> texts = harness.texts();
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[0], k_helpLine);
    EXPECT_EQ(texts[1], "****PAUSED****");
}

TEST(BuoyancyBoat, SceneryRepeatsEveryThreeHundredAcrossTheSea)
{
    Harness harness;
    harness.frame();
    std::vector<DrawCommand> scenery;
    // The recorded segments carry no names, so the scenery is picked out by its colour. The 400
    // expected ones cover a width of 1200, which is 100 for each stretch of 300.
    for (const DrawCommand& c : harness.drawn().CommandsOf(DrawCommand::Kind::Segment))
        if (c.colors[0].r == 0.5f && c.colors[0].g == 0.9f && c.colors[0].b == 0.5f)
            scenery.push_back(c);
    ASSERT_EQ(scenery.size(), 400u);
    float left = 1e9f, right = -1e9f;
    for (size_t i = 0; i < scenery.size(); ++i)
    {
        for (const b2Vec2& p : scenery[i].points)
        {
            left = std::min(left, p.x);
            right = std::max(right, p.x);
            EXPECT_GE(p.y, 0.0f);
            EXPECT_LE(p.y, 3.0f);
        }
        // Each segment's end is the next one's start, across the copies too.
        if (i + 1 < scenery.size())
        {
            EXPECT_NEAR(scenery[i].points[1].x, scenery[i + 1].points[0].x, 1e-3f) << i;
        }
        // The remainder pairs the last segment, 399, with segment 0. The heights must agree there
        // too, although the two ends lie 1200 apart in x, which the check above leaves out.
        EXPECT_FLOAT_EQ(scenery[i].points[1].y, scenery[(i + 1) % 400].points[0].y) << i;
    }
    EXPECT_FLOAT_EQ(left, -600.0f);
    EXPECT_FLOAT_EQ(right, 600.0f);
}

TEST(BuoyancyBoat, DriveKeyDoesNothingBeforeTheHullTouchesTheSea)
{
    Harness harness;
    Probe& scene = harness.scene();
    const b2Vec2 view = harness.settings().viewCenter;
    // The key stays down for the rest of the test, so it is also held while the hull is still
    // falling.
    harness.key('a');
    harness.frames(3);
    EXPECT_EQ(scene.m_boatBody, nullptr);
    EXPECT_EQ(scene.sprayCount(), 0);
    EXPECT_EQ(scene.bodies().size(), 9u);
    EXPECT_EQ(harness.settings().viewCenter.x, view.x);
    EXPECT_EQ(harness.settings().viewCenter.y, view.y);

    // The hull, the lowest dynamic body, is the first to reach the sea and becomes the boat.
    for (int i = 0; i < 60 && !scene.m_boatBody; ++i)
        harness.frame();
    EXPECT_EQ(scene.m_boatBody, scene.hull());
}

TEST(BuoyancyBoat, HoldingTheKeyThrowsASprayBoxEveryFrameFromARingOf32)
{
    Harness harness;
    Probe& scene = harness.scene();
    untilDrivable(harness);
    b2Body* boat = scene.m_boatBody;
    harness.key('a');

    std::set<b2Body*> thrown;
    for (int i = 0; i < zelvan_Buoyancy_boat::k_sprayCount; ++i)
    {
        // A boat that bobbed above the drive height would skip a throw, and the slot numbers below
        // would no longer match the frames.
        ASSERT_LT(boat->GetPosition().y, k_driveHeight) << "frame " << i;
        harness.frame();
        ASSERT_EQ(scene.sprayCount(), i + 1);
        b2Body* spray = scene.m_sprayBodies[i];
        thrown.insert(spray);
        // The box and the boat have different velocities, so exactly equal positions require that
        // the box is placed after the physics step.
        EXPECT_EQ(spray->GetPosition().x, boat->GetPosition().x);
        EXPECT_EQ(spray->GetPosition().y, boat->GetPosition().y);
        EXPECT_GE(spray->GetAngle(), 0.0f);
        EXPECT_LE(spray->GetAngle(), 1.0f);
        // Seen from the boat, the box flies backwards at 50 and downwards at 20 to 60. The extra
        // 0.001 allows for rounding in the turn to the boat's axes.
        b2Vec2 local = boat->GetLocalVector(spray->GetLinearVelocity());
        EXPECT_NEAR(local.x, -50.0f, 1e-3f);
        EXPECT_GE(local.y, -60.001f);
        EXPECT_LE(local.y, -19.999f);
        EXPECT_FLOAT_EQ(spray->GetFixtureList()->GetDensity(), 1.75f);
    }
    // All 32 boxes are different bodies, and the index has wrapped from 31 back to 0.
    EXPECT_EQ(thrown.size(), 32u);
    EXPECT_EQ(scene.m_sprayIndex, 0);
    const size_t bodyCount = scene.bodies().size();

    // The 33rd throw takes the first box back to the stern.
    b2Body* first = scene.m_sprayBodies[0];
    // The first box must have drifted away from the boat by now, or finding it at the boat after
    // the next frame would prove nothing.
    ASSERT_NE(first->GetPosition().x, boat->GetPosition().x);
    ASSERT_LT(boat->GetPosition().y, k_driveHeight);
    harness.frame();
    // The unchanged number of bodies shows that the old box was moved and no new one created.
    EXPECT_EQ(scene.bodies().size(), bodyCount);
    EXPECT_EQ(scene.m_sprayBodies[0], first);
    EXPECT_EQ(first->GetPosition().x, boat->GetPosition().x);
    EXPECT_EQ(first->GetPosition().y, boat->GetPosition().y);
    EXPECT_EQ(scene.m_sprayIndex, 1);

    // Released: no more throws.
    harness.keyUp('a');
    harness.frames(5);
    EXPECT_EQ(scene.m_sprayIndex, 1);
}

TEST(BuoyancyBoat, OnlyTheLowerCaseDriveKeyCounts)
{
    Harness harness;
    Probe& scene = harness.scene();
    untilDrivable(harness);
    for (unsigned char key : {'A', 'd', 's', 'q'})
    {
        harness.key(key);
        harness.frames(2);
        EXPECT_FALSE(scene.m_driving) << key;
        EXPECT_EQ(scene.sprayCount(), 0) << key;
        harness.keyUp(key);
    }
    // Letting go of 'A' is a different key from 'a', so the boat must still be driving.
    harness.key('a');
    harness.keyUp('A');
    EXPECT_TRUE(scene.m_driving);
}

TEST(BuoyancyBoat, NoDriveOrSprayWithTheBoatAboveTheDriveHeight)
{
    struct Case
    {
        float y;
        bool throws;
    } cases[] = {{10.0f, true}, {10.2f, false}, {12.0f, false}};
    for (const Case& c : cases)
    {
        Harness harness;
        Probe& scene = harness.scene();
        untilDrivable(harness);
        b2Body* boat = scene.m_boatBody;
        boat->SetTransform(b2Vec2(boat->GetPosition().x, c.y), boat->GetAngle());
        // The boat is put at rest so that its earlier speed cannot carry it across the limit of
        // 10.1 before the throw is decided.
        boat->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
        harness.key('a');
        // One step moves the boat by far less than the margin to 10.1.
        harness.frames(2);
        EXPECT_EQ(scene.sprayCount() > 0, c.throws) << c.y;
    }
}

TEST(BuoyancyBoat, PausedFramesNeitherDriveNorThrowSpray)
{
    Harness harness;
    Probe& scene = harness.scene();
    untilDrivable(harness);
    b2Body* boat = scene.m_boatBody;
    harness.settings().pause = 1;
    harness.key('a');
    harness.frames(20);
    EXPECT_EQ(scene.sprayCount(), 0);

    // One single step drives exactly as one running frame would.
    harness.settings().singleStep = 1;
    harness.frame();
    harness.frame();
    EXPECT_EQ(scene.sprayCount(), 1);
    harness.settings().pause = 0;
    harness.frames(3);
    // One box from the single step and three from the running frames make four.
    EXPECT_EQ(scene.sprayCount(), 4);
    // If the 20 paused frames had stored up their thrust, the boat would now be much faster than
    // this.
    EXPECT_LT(boat->GetLinearVelocity().Length(), 5.0f);
}

TEST(BuoyancyBoat, DrivingMovesTheBoatForwardAndTheViewFollows)
{
    float travelled[2];
    // The first run leaves the key alone and serves as the yardstick: without driving, the boat
    // may drift by no more than 1.
    for (int driving = 0; driving < 2; ++driving)
    {
        Harness harness;
        Probe& scene = harness.scene();
        untilDrivable(harness);
        b2Body* boat = scene.m_boatBody;
        float start = boat->GetPosition().x;
        if (driving)
            harness.key('a');
        harness.frames(300);
        travelled[driving] = boat->GetPosition().x - start;
        b2Vec2 view = harness.settings().viewCenter;
        EXPECT_LT(b2Distance(view, boat->GetWorldCenter()), 10.0f) << driving;
    }
    EXPECT_NEAR(travelled[0], 0.0f, 1.0f);
    EXPECT_GT(travelled[1], 20.0f);
}

TEST(BuoyancyBoat, PassingXOf450CarriesEveryDynamicBodyBack900)
{
    struct Case
    {
        float boatX;
        bool wraps;
    } cases[] = {{450.0f, false}, {451.0f, true}};
    // The two cases sit on either side of the limit. Exactly 450 stays, while 451 goes to 451 -
    // 900 = -449.
    for (const Case& c : cases)
    {
        Harness harness;
        Probe& scene = harness.scene();
        untilDrivable(harness);
        // Driving first gives the boat some speed and fills the sea with spray boxes, so the jump
        // is tested on more than the boat's own parts.
        harness.key('a');
        harness.frames(40);
        b2Body* boat = scene.m_boatBody;
        boat->SetTransform(b2Vec2(c.boatX, boat->GetPosition().y), boat->GetAngle());

        // Recorded after the boat was moved by hand, so the differences below come from the next
        // frame alone.
        std::vector<b2Vec2> before, velocities;
        for (b2Body* body : scene.bodies())
        {
            before.push_back(body->GetPosition());
            velocities.push_back(body->GetLinearVelocity());
        }
        Settings& settings = harness.settings();
        // With physics paused, no body moves by itself and any change of position is due to the
        // jump.
        settings.pause = 1;
        // The view glides first, then the wrap shifts it.
        b2Vec2 glide = 0.9f * settings.viewCenter +
                       0.1f * (boat->GetWorldCenter() + 0.25f * boat->GetLinearVelocity());
        // 900 is three times the 300 after which the scenery repeats, so the background looks the
        // same after the jump. The view moves by the same amount, which keeps the boat in place on
        // the screen.
        const float shift = c.wraps ? -900.0f : 0.0f;
        harness.keyUp('a');
        harness.frame();

        std::vector<b2Body*> bodies = scene.bodies();
        for (size_t i = 0; i < bodies.size(); ++i)
        {
            // The sea and the other static bodies stay where they are; only dynamic bodies are
            // carried back.
            bool moves = bodies[i]->GetType() == b2_dynamicBody;
            EXPECT_EQ(bodies[i]->GetPosition().x, before[i].x + (moves ? shift : 0.0f)) << i;
            EXPECT_EQ(bodies[i]->GetPosition().y, before[i].y) << i;
            EXPECT_EQ(bodies[i]->GetLinearVelocity().x, velocities[i].x) << i;
        }
        EXPECT_EQ(settings.viewCenter.x, glide.x + shift) << c.boatX;
        EXPECT_EQ(settings.viewCenter.y, glide.y);
    }
}

TEST(BuoyancyBoat, SprayBoxesFloatInTheSea)
{
    Harness harness;
    Probe& scene = harness.scene();
    untilDrivable(harness);
    harness.key('a');
    harness.frames(10);
    harness.keyUp('a');
    // The long run lets the boxes sink, rise and settle. They must end up near the surface at y =
    // 10, between 9 and 10.5.
    harness.frames(900);
    for (int i = 0; i < 10; ++i)
    {
        b2Body* spray = scene.m_sprayBodies[i];
        ASSERT_NE(spray, nullptr);
        EXPECT_GT(spray->GetPosition().y, 9.0f) << i;
        EXPECT_LT(spray->GetPosition().y, 10.5f) << i;
    }
}

TEST(BuoyancyBoat, ABombTakenAsTheBoatIsForgottenWhenItIsDestroyed)
{
    Harness harness;
    Probe& scene = harness.scene();
    // A bomb that reaches the sea before the hull is taken as the boat.
    scene.LaunchBomb(b2Vec2(30.0f, 10.5f), b2Vec2(0.0f, -30.0f));
    harness.frames(2);
    b2Body* bomb = scene.m_bomb;
    ASSERT_EQ(scene.m_boatBody, bomb);

    // The next bomb replaces it; the scene must not keep the dead body.
    scene.LaunchBomb(b2Vec2(50.0f, 100.0f), b2Vec2(0.0f, 0.0f));
    // No frame has run since the launch, so the pointer has to be cleared while the old bomb is
    // being destroyed, not at some later step.
    EXPECT_EQ(scene.m_boatBody, nullptr);
    // Without a boat, the held key must have no effect and throw no spray. The new bomb starts at
    // a height of 100 and cannot reach the sea within these ten frames.
    harness.key('a');
    harness.frames(10);
    EXPECT_EQ(scene.m_boatBody, nullptr);
    EXPECT_EQ(scene.sprayCount(), 0);
}
} // namespace
