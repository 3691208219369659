#include "SceneHarness.h"
#include "Tests/zelvan_StickyProjectiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
struct StickyProbe : zelvan_StickyProjectiles
{
    using zelvan_StickyProjectiles::m_arrowBody;
    using zelvan_StickyProjectiles::m_flyingArrows;
    using zelvan_StickyProjectiles::m_groundBody;
    using zelvan_StickyProjectiles::m_launcherBody;
    using zelvan_StickyProjectiles::m_launchSpeed;
    using zelvan_StickyProjectiles::m_movingPlank;
    using zelvan_StickyProjectiles::m_stepCount;
    using zelvan_StickyProjectiles::m_stickWithWeldJoint;

    // The most sticking events recorded for one arrow within a single step.
    void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override
    {
        zelvan_StickyProjectiles::PreSolve(contact, oldManifold);
        for (const StickyInfo& stick : m_pendingSticks)
            maxEventsPerArrow = std::max(
                maxEventsPerArrow, static_cast<int>(std::count(m_pendingSticks.begin(),
                                                               m_pendingSticks.end(), stick)));
    }

    void aimLauncher(float angle)
    {
        m_launcherBody->SetTransform(m_launcherBody->GetPosition(), angle);
    }

    // Puts the last fired arrow at a pose and speed of the test's choosing.
    b2Body* placeFiredArrow(const b2Vec2& tip, float angle, const b2Vec2& velocity)
    {
        Keyboard('q');
        b2Body* arrow = m_flyingArrows.back();
        b2Rot rotation(angle);
        arrow->SetTransform(tip - b2Mul(rotation, b2Vec2(0.6f, 0.0f)), angle);
        arrow->SetLinearVelocity(velocity);
        return arrow;
    }

    int maxEventsPerArrow = 0;
};

using Harness = SceneHarness<StickyProbe>;

int countJoints(b2World& world, b2JointType type)
{
    int count = 0;
    for (b2Joint* joint = world.GetJointList(); joint; joint = joint->GetNext())
        count += joint->GetType() == type;
    return count;
}

bool weldedTo(b2Body* arrow, b2Body* target)
{
    for (b2JointEdge* edge = arrow->GetJointList(); edge; edge = edge->next)
        if (edge->joint->GetType() == e_weldJoint && edge->other == target)
            return true;
    return false;
}

int countFixtures(b2Body* body)
{
    int count = 0;
    for (b2Fixture* fixture = body->GetFixtureList(); fixture; fixture = fixture->GetNext())
        ++count;
    return count;
}

bool inWorld(b2World& world, b2Body* body)
{
    for (b2Body* b = world.GetBodyList(); b; b = b->GetNext())
        if (b == body)
            return true;
    return false;
}

b2Body* bodyNear(b2World& world, const b2Vec2& position)
{
    for (b2Body* body = world.GetBodyList(); body; body = body->GetNext())
        if (b2Distance(body->GetPosition(), position) < 1.0f)
            return body;
    return nullptr;
}

// Runs frames until a weld joint appears or the frames run out.
void runUntilWelded(Harness& h, int maxFrames)
{
    for (int i = 0; i < maxFrames && countJoints(h.world(), e_weldJoint) == 0; ++i)
        h.frame();
}

class StickyProjectilesModes : public ::testing::TestWithParam<bool>
{
};

TEST_P(StickyProjectilesModes, ArrowFiredAt50IntoTheFloorSticks)
{
    Harness h;
    h.scene().m_stickWithWeldJoint = GetParam();
    h.scene().aimLauncher(-1.0f);
    h.frame();
    h.key('q');
    b2Body* arrow = h.scene().m_flyingArrows.back();
    int bodies = h.world().GetBodyCount();

    bool stuck = false;
    for (int i = 0; i < 60 && !stuck; ++i)
    {
        h.frame();
        stuck = GetParam() ? weldedTo(arrow, h.scene().m_groundBody)
                           : countFixtures(h.scene().m_groundBody) == 5;
    }
    ASSERT_TRUE(stuck);
    if (GetParam())
    {
        b2Vec2 tip = arrow->GetWorldPoint(b2Vec2(0.6f, 0.0f));
        EXPECT_LT(tip.y, 1.0f) << "the tip is in the floor";
        h.frames(60);
        EXPECT_NEAR(arrow->GetWorldPoint(b2Vec2(0.6f, 0.0f)).x, tip.x, 1e-3f);
        EXPECT_TRUE(h.drewText("Number of arrows: 1"));
    }
    else
    {
        EXPECT_EQ(h.world().GetBodyCount(), bodies - 1);
        EXPECT_FALSE(inWorld(h.world(), arrow));
        EXPECT_TRUE(h.scene().m_flyingArrows.empty());
        h.frames(5);
        EXPECT_TRUE(h.drewText("Number of arrows: 0"));
        // The new fixture is a plain arrow shape: nothing sticks into it.
        b2Fixture* added = h.scene().m_groundBody->GetFixtureList();
        EXPECT_EQ(added->GetType(), b2Shape::e_polygon);
        EXPECT_EQ(added->GetUserData().pointer, 0u);
        EXPECT_FLOAT_EQ(added->GetDensity(), 1.0f);
    }
}

// Two floor-and-wall contacts in one step record the arrow twice; it sticks once.
TEST_P(StickyProjectilesModes, ArrowRecordedTwiceInOneStepSticksOnce)
{
    Harness h;
    h.scene().m_stickWithWeldJoint = GetParam();
    h.frame();
    int bodies = h.world().GetBodyCount();
    b2Body* arrow = h.scene().placeFiredArrow({49.05f, 0.95f}, -0.25f * b2_pi, {30.0f, -30.0f});
    h.frame();

    EXPECT_EQ(h.scene().maxEventsPerArrow, 2);
    if (GetParam())
    {
        EXPECT_EQ(countJoints(h.world(), e_weldJoint), 1);
        EXPECT_TRUE(weldedTo(arrow, h.scene().m_groundBody));
    }
    else
    {
        EXPECT_EQ(countFixtures(h.scene().m_groundBody), 5);
        EXPECT_EQ(h.world().GetBodyCount(), bodies);
    }
}

INSTANTIATE_TEST_SUITE_P(StickyProjectiles, StickyProjectilesModes, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Weld" : "NewFixture"; });

// An arrow dropped tip-first onto the floor (hardness 5) from just above it.
TEST(StickyProjectilesTest, FloorHoldsOnlyArrowsFasterThanItsHardness)
{
    struct Case
    {
        float speed;
        bool sticks;
    };
    for (Case c : {Case{3.0f, false}, Case{4.0f, false}, Case{8.0f, true}, Case{50.0f, true}})
    {
        Harness h;
        h.frame();
        b2Body* arrow = h.scene().placeFiredArrow({20.0f, 1.2f}, -0.5f * b2_pi, {0.0f, -c.speed});
        runUntilWelded(h, 60);
        EXPECT_EQ(weldedTo(arrow, h.scene().m_groundBody), c.sticks) << "speed " << c.speed;
    }
}

// An arrow flying level into the left wall from just in front of it.
TEST(StickyProjectilesTest, LeftWallHoldsOnlyArrowsFasterThan100)
{
    for (float speed : {60.0f, 99.0f, 101.0f, 110.0f})
    {
        Harness h;
        h.frame();
        b2Body* arrow = h.scene().placeFiredArrow({-48.5f, 20.0f}, b2_pi, {-speed, 0.0f});
        runUntilWelded(h, 10);
        EXPECT_EQ(weldedTo(arrow, h.scene().m_groundBody), speed > 100.0f) << "speed " << speed;
    }
}

// From the start speed of 50, 36 presses of a pass 100; the arrow leaving the launcher loses a
// little speed brushing the launcher and the next arrow, so a few more make it stick.
TEST(StickyProjectilesTest, FiredAtTheLeftWallAfterPressingA)
{
    struct Case
    {
        int presses;
        const char* speedText;
        bool sticks;
    };
    for (Case c : {Case{35, "Current launch velocity: 100.0", false},
                   Case{40, "Current launch velocity: 110.4", true}})
    {
        Harness h;
        h.scene().aimLauncher(b2_pi);
        for (int i = 0; i < c.presses; ++i)
            h.key('a');
        h.frame();
        EXPECT_TRUE(h.drewText(c.speedText));
        h.key('q');
        b2Body* arrow = h.scene().m_flyingArrows.back();
        runUntilWelded(h, 30);
        EXPECT_EQ(weldedTo(arrow, h.scene().m_groundBody), c.sticks) << c.presses << " presses";
    }
    EXPECT_GT(50.0f * std::pow(1.02f, 36.0f), 100.0f);
}

TEST(StickyProjectilesTest, ArrowInFlightTurnsNoseFirst)
{
    Harness h;
    h.frame();
    b2Vec2 velocity(30.0f, 30.0f);
    // Pointing straight up while flying up and to the right.
    b2Body* arrow = h.scene().placeFiredArrow({-30.0f, 8.0f}, 0.5f * b2_pi, velocity);
    // The tail swings past the flight line a few times before the angular damping settles it.
    h.frames(60);

    b2Vec2 flight = arrow->GetLinearVelocity();
    flight.Normalize();
    EXPECT_GT(b2Dot(flight, arrow->GetWorldVector(b2Vec2(1.0f, 0.0f))), 0.99f);
    EXPECT_EQ(countJoints(h.world(), e_weldJoint), 0) << "still in flight";
}

TEST(StickyProjectilesTest, ArrowsStickIntoTheBallButTheBallNeverSticks)
{
    Harness h;
    h.scene().m_stickWithWeldJoint = false;
    b2Body* ball = bodyNear(h.world(), {40.0f, 54.75f});
    ASSERT_NE(ball, nullptr);
    ASSERT_EQ(ball->GetFixtureList()->GetType(), b2Shape::e_circle);
    int bodies = h.world().GetBodyCount();
    // The ball rides the moving plank for a whole period, hitting it harder than 1 m/s.
    h.frames(700);
    EXPECT_EQ(h.world().GetBodyCount(), bodies);
    EXPECT_EQ(countFixtures(h.scene().m_movingPlank), 1);

    h.scene().m_stickWithWeldJoint = true;
    b2Vec2 ballCenter = ball->GetPosition();
    b2Body* arrow =
        h.scene().placeFiredArrow(ballCenter + b2Vec2(-0.8f, 0.0f), 0.0f, {20.0f, 0.0f});
    runUntilWelded(h, 5);
    EXPECT_TRUE(weldedTo(arrow, ball));
}

// The loaded arrow waits on the launcher and the moving plank is driven by the scene: neither
// is welded away or replaced by a fixture, however hard it touches a target.
TEST(StickyProjectilesTest, LoadedArrowAndMovingPlankNeverStick)
{
    Harness h;
    h.scene().m_stickWithWeldJoint = false;
    // Pointing down, the loaded arrow's tip rests in the floor.
    h.scene().aimLauncher(-0.5f * b2_pi);
    b2Body* plank2 = bodyNear(h.world(), {25.0f, 40.0f});
    ASSERT_NE(plank2, nullptr);
    // Far from its target height, the plank is driven at over 15 m/s into hanging plank 2.
    h.scene().m_movingPlank->SetTransform({25.5f, 41.0f}, 0.0f);
    int bodies = h.world().GetBodyCount();
    h.frames(30);

    EXPECT_EQ(h.world().GetBodyCount(), bodies);
    EXPECT_TRUE(inWorld(h.world(), h.scene().m_arrowBody));
    EXPECT_TRUE(inWorld(h.world(), h.scene().m_movingPlank));
    EXPECT_EQ(countJoints(h.world(), e_weldJoint), 0);
}

// A plank knocked into the post sticks there as an arrow would; an arrow striking that plank in
// the same step must not touch it once it is gone.
TEST(StickyProjectilesTest, StrikeIntoABodyReplacedInTheSameStepIsDropped)
{
    Harness h;
    h.scene().m_stickWithWeldJoint = false;
    h.frame();
    b2Body* plank1 = bodyNear(h.world(), {15.0f, 20.5f});
    ASSERT_NE(plank1, nullptr);
    plank1->SetTransform({0.8f, 5.0f}, 0.0f);
    plank1->SetLinearVelocity({-20.0f, 0.0f});
    b2Body* arrow = h.scene().placeFiredArrow({1.28f, 6.0f}, b2_pi, {-50.0f, 0.0f});
    int bodies = h.world().GetBodyCount();
    h.frames(5);

    EXPECT_FALSE(inWorld(h.world(), plank1));
    bool arrowListed = !h.scene().m_flyingArrows.empty();
    EXPECT_EQ(inWorld(h.world(), arrow), arrowListed);
    EXPECT_EQ(h.world().GetBodyCount(), bodies - (arrowListed ? 1 : 2));
}

// In fixture mode the plank gains the arrow's shape and mass. The library reorders the new
// polygon from its rightmost vertex: with the tip rightmost (struck from the left) it is drawn as
// the arrow graphic, with a side corner rightmost (struck from below) as a filled polygon.
TEST(StickyProjectilesTest, PlankGainsTheArrowAsAFixture)
{
    struct Case
    {
        b2Vec2 face; // where on the plank the tip goes in, plank coordinates
        float angle;
        bool drawnAsGraphic;
    };
    for (Case c : {Case{{-0.48f, 0.0f}, 0.0f, true}, Case{{0.0f, -3.98f}, 0.5f * b2_pi, false}})
    {
        Harness h;
        h.scene().m_stickWithWeldJoint = false;
        h.frame();
        b2Body* plank1 = bodyNear(h.world(), {15.0f, 20.5f});
        ASSERT_NE(plank1, nullptr);
        float plankMass = plank1->GetMass();
        b2Vec2 velocity = b2Mul(b2Rot(c.angle), b2Vec2(50.0f, 0.0f));
        b2Body* arrow = h.scene().placeFiredArrow(plank1->GetWorldPoint(c.face), c.angle, velocity);
        float arrowMass = arrow->GetMass();
        h.frame();
        h.frame(); // draws what the first frame stuck

        ASSERT_EQ(countFixtures(plank1), 2) << "angle " << c.angle;
        EXPECT_NEAR(plank1->GetMass(), plankMass + arrowMass, 1e-4f);
        int arrowPolygons = 0;
        for (const DrawCommand& d : h.drawn().CommandsOf(DrawCommand::Kind::SolidPolygon))
        {
            float diagonal02 = b2Distance(d.points[0], d.points[2]);
            float diagonal13 = b2Distance(d.points[1], d.points[3]);
            arrowPolygons += std::min(diagonal02, diagonal13) < 0.25f &&
                             std::abs(std::max(diagonal02, diagonal13) - 2.0f) < 1e-3f;
        }
        EXPECT_EQ(arrowPolygons, c.drawnAsGraphic ? 0 : 1) << "angle " << c.angle;
        int shafts = 0; // red to white, one of them the loaded arrow's
        for (const DrawCommand& d : h.drawn().CommandsOf(DrawCommand::Kind::Segment))
            shafts += d.colors[0].g == 0.0f && d.colors[1].g == 1.0f;
        EXPECT_EQ(shafts, c.drawnAsGraphic ? 2 : 1) << "angle " << c.angle;
    }
}

// Held down, q fires an arrow on every key repeat; past 50 the oldest arrow goes, joints and
// all, so frames stay short however long the key is held.
TEST(StickyProjectilesTest, AtMostFiftyArrowsTheOldestGoesFirst)
{
    Harness h;
    std::vector<b2Body*> fired;
    for (int i = 0; i < 80; ++i)
    {
        h.key('q');
        fired.push_back(h.scene().m_flyingArrows.back());
        h.frame();
    }
    ASSERT_EQ(h.scene().m_flyingArrows.size(), 50u);
    EXPECT_EQ(h.scene().m_flyingArrows.front(), fired[30]);
    EXPECT_TRUE(h.drewText("Number of arrows: 50"));
    // An arrow is the only body of mass 0.2 (its area at density 1): 50 fired, 1 loaded.
    int arrows = 0;
    for (b2Body* body = h.world().GetBodyList(); body; body = body->GetNext())
        arrows += std::fabs(body->GetMass() - 0.2f) < 1e-4f;
    EXPECT_EQ(arrows, 51);
}

TEST(StickyProjectilesTest, MovingPlankIsDrivenTowardsItsSineTarget)
{
    Harness h;
    h.frames(40);
    int32 steps = h.scene().m_stepCount;
    b2Vec2 target(40.0f, 50.0f + 25.0f * std::sin(static_cast<float>(steps) * 0.01f));
    b2Vec2 expected = target - h.scene().m_movingPlank->GetPosition();
    h.frame();
    b2Vec2 velocity = h.scene().m_movingPlank->GetLinearVelocity();
    EXPECT_FLOAT_EQ(velocity.x, expected.x);
    EXPECT_FLOAT_EQ(velocity.y, expected.y);
}

TEST(StickyProjectilesTest, KeysAndTextLines)
{
    Harness h;
    h.frame();
    std::vector<std::string> expected = {
        "Use q to fire an arrow",
        "Use a/s to change the launch velocity",
        "Use m to toggle stick-in mode",
        "Use w to toggle arrow draw",
        "Current launch velocity: 50.0",
        "Number of arrows: 0",
        "Current stick-in mode: weld joint",
        "scene",
    };
    EXPECT_EQ(h.texts(), expected);

    b2Body* loaded = h.scene().m_arrowBody;
    h.key('q');
    h.key('q');
    h.key('a');
    h.key('m');
    h.frame();
    EXPECT_EQ(h.scene().m_flyingArrows.size(), 2u);
    EXPECT_EQ(h.scene().m_flyingArrows.front(), loaded);
    EXPECT_TRUE(h.drewText("Number of arrows: 2"));
    EXPECT_TRUE(h.drewText("Current launch velocity: 51.0"));
    EXPECT_TRUE(h.drewText("Current stick-in mode: create new fixture"));
    // The newly loaded arrow rests on the launcher, weightless.
    b2Vec2 rest = h.scene().m_launcherBody->GetWorldPoint(b2Vec2(3.5f, 0.0f));
    EXPECT_LT(b2Distance(h.scene().m_arrowBody->GetPosition(), rest), 0.1f);
    EXPECT_EQ(h.scene().m_arrowBody->GetGravityScale(), 0.0f);

    h.key('s');
    h.frame();
    EXPECT_TRUE(h.drewText("Current launch velocity: 50.0")) << "51 x 0.98 = 49.98";
    EXPECT_NE(h.scene().m_launchSpeed, 50.0f);
}

// The loaded arrow is drawn as shaft, head and fletching in its own frame, or as a polygon.
TEST(StickyProjectilesTest, ArrowGraphicToggledWithWAndKeptOverRestarts)
{
    ASSERT_TRUE(g_showArrowGraphic);
    auto arrowPolygons = [](const DrawRecorder& drawn)
    {
        int count = 0;
        for (const DrawCommand& c : drawn.CommandsOf(DrawCommand::Kind::SolidPolygon))
            count += c.points.size() == 4 && b2Distance(c.points[1], c.points[3]) < 0.25f;
        return count;
    };
    {
        Harness h;
        h.scene().aimLauncher(0.7f);
        h.frame();
        b2Body* arrow = h.scene().m_arrowBody;
        EXPECT_EQ(arrowPolygons(h.drawn()), 0);
        EXPECT_GT(h.drawn().CommandsOf(DrawCommand::Kind::SolidPolygon).size(), 4u)
            << "the other shapes are still drawn";

        int shaft = 0, lines = 0;
        for (const DrawCommand& c : h.drawn().CommandsOf(DrawCommand::Kind::Segment))
        {
            b2Vec2 a = arrow->GetLocalPoint(c.points[0]);
            b2Vec2 b = arrow->GetLocalPoint(c.points[1]);
            if (std::abs(a.y) > 0.11f || std::abs(b.y) > 0.11f || a.x < -1.51f || a.x > 0.61f)
                continue;
            ++lines;
            if (c.colors[0].r == 1.0f && c.colors[0].g == 0.0f && c.colors[1].g == 1.0f)
            {
                ++shaft;
                EXPECT_NEAR(a.x, 0.2f, 1e-4f);
                EXPECT_NEAR(b.x, -1.4f, 1e-4f);
            }
        }
        EXPECT_EQ(shaft, 1);
        EXPECT_EQ(lines, 1 + 3 + 12) << "shaft, head, six feathers of two lines";

        h.key('w');
        h.frame();
        EXPECT_EQ(arrowPolygons(h.drawn()), 1);
    }
    {
        Harness restarted;
        restarted.frame();
        EXPECT_FALSE(g_showArrowGraphic);
        EXPECT_EQ(arrowPolygons(restarted.drawn()), 1);
        restarted.key('w');
    }
    EXPECT_TRUE(g_showArrowGraphic);
}

TEST(StickyProjectilesTest, DrawFlagsFollowTheSettings)
{
    Harness h;
    h.settings().drawShapes = 0;
    h.frame();
    EXPECT_TRUE(h.drawn().CommandsOf(DrawCommand::Kind::SolidPolygon).empty());
    EXPECT_TRUE(h.drawn().CommandsOf(DrawCommand::Kind::SolidCircle).empty());
    h.settings().drawShapes = 1;
    h.settings().drawCentersOfMass = 1;
    h.frame();
    EXPECT_FALSE(h.drawn().CommandsOf(DrawCommand::Kind::SolidCircle).empty());
    EXPECT_FALSE(h.drawn().CommandsOf(DrawCommand::Kind::Transform).empty());
}
} // namespace
