#include "SceneHarness.h"
#include "Tests/zelvan_OneWayWalls_demo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
struct Probe : zelvan_OneWayWalls_demo
{
    using zelvan_OneWayWalls_demo::calculateVerticalVelocityForHeight;
    using zelvan_OneWayWalls_demo::m_footBody;
    using zelvan_OneWayWalls_demo::m_kinematicWallA;
    using zelvan_OneWayWalls_demo::m_kinematicWallB;
    using zelvan_OneWayWalls_demo::m_numFootContacts;
    using zelvan_OneWayWalls_demo::m_playerBody;
    using zelvan_OneWayWalls_demo::m_rotateCount;
    using zelvan_OneWayWalls_demo::m_rotateTimer;
    using zelvan_OneWayWalls_demo::m_rotatingWall;
    using zelvan_OneWayWalls_demo::m_world;
};

// Runs the scene frame by frame and remembers the lowest foot count it ever saw.
class Player
{
  public:
    Probe& scene() { return h.scene(); }
    SceneHarness<Probe>& harness() { return h; }
    b2Body* body() { return scene().m_playerBody; }
    int feet() { return scene().m_numFootContacts; }
    int lowestFeet() const { return m_lowestFeet; }
    // Of the player and its foot together.
    float momentumX()
    {
        b2Body* foot = scene().m_footBody;
        return body()->GetMass() * body()->GetLinearVelocity().x +
               foot->GetMass() * foot->GetLinearVelocity().x;
    }

    void frames(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            h.frame();
            m_lowestFeet = std::min(m_lowestFeet, feet());
        }
    }
    // Holds key for the given frames, then releases it.
    void hold(unsigned char key, int count)
    {
        h.key(key);
        frames(count);
        h.keyUp(key);
    }

  private:
    SceneHarness<Probe> h;
    int m_lowestFeet = 0;
};

constexpr float k_jumpSpeed = 11.0381f;
// Steps so short that gravity, friction and contacts change no velocity measurably: what the
// scene's own impulses give shows as they give it, one step at a time.
constexpr float k_instantHertz = 1e6f;
constexpr int k_settleFrames = 30;
// The player's centre stands this far above the surface under its foot.
constexpr float k_standingHeight = 1.25f;

bool isWall(b2Fixture* fixture)
{
    uintptr_t data = fixture->GetUserData().pointer;
    return data >= 1 && data <= 99;
}
} // namespace

TEST(OneWayWallsExample, JumpSpeedPeaksAtTheHeightAskedFor)
{
    SceneHarness<Probe> h;
    Probe& scene = h.scene();
    EXPECT_NEAR(scene.calculateVerticalVelocityForHeight(6.0f), k_jumpSpeed, 1e-3f);
    EXPECT_EQ(scene.calculateVerticalVelocityForHeight(0.0f), 0.0f);
    EXPECT_EQ(scene.calculateVerticalVelocityForHeight(-2.0f), 0.0f);
    // With no gravity pulling down no speed has a peak; nothing is asked of the square root.
    for (float gravity : {0.0f, 10.0f})
    {
        scene.m_world->SetGravity(b2Vec2(0.0f, gravity));
        EXPECT_EQ(scene.calculateVerticalVelocityForHeight(6.0f), 0.0f) << gravity;
    }
}

TEST(OneWayWallsExample, PlayerOnTheFloorHasOneFootContactAndJumpsSixUnitsHigh)
{
    Player p;
    p.frames(k_settleFrames);
    ASSERT_EQ(p.feet(), 1);
    float takeOff = p.body()->GetPosition().y;
    EXPECT_NEAR(takeOff, k_standingHeight, 0.02f);

    p.hold('w', 1);
    EXPECT_NEAR(p.body()->GetLinearVelocity().y, k_jumpSpeed - 10.0f / 60.0f, 0.05f);
    float peak = takeOff;
    for (int i = 0; i < 60; ++i)
    {
        p.frames(1);
        peak = std::max(peak, p.body()->GetPosition().y);
    }
    EXPECT_EQ(p.feet(), 0);
    EXPECT_NEAR(peak - takeOff, 6.0f, 0.05f) << peak - takeOff;
    p.frames(90);
    EXPECT_EQ(p.feet(), 1);
    EXPECT_NEAR(p.body()->GetPosition().y, takeOff, 0.02f);
    EXPECT_EQ(p.lowestFeet(), 0);
}

// In steps too short to lift it the foot stays on the floor while the jump timer runs: with w
// held the player jumps on the first step and then only every 16th.
TEST(OneWayWallsExample, NextJumpIsRefusedForFifteenSteps)
{
    Player p;
    p.frames(1);
    ASSERT_EQ(p.feet(), 1);
    p.harness().setHertz(k_instantHertz);
    p.harness().key('w');
    std::vector<int> jumps;
    for (int i = 0; i < 40; ++i)
    {
        p.frames(1);
        if (p.body()->GetLinearVelocity().y > 1.0f)
            jumps.push_back(i);
        p.body()->SetLinearVelocity(b2Vec2_zero);
        p.scene().m_footBody->SetLinearVelocity(b2Vec2_zero);
    }
    EXPECT_EQ(jumps, (std::vector<int>{0, 16, 32}));
}

// Walking right from the start the player passes wall 2 from its open side and is stopped by
// the solid side of wall 6; walking back, wall 2's solid side stops it. Jumping up from there
// it passes up through wall 10 and lands on top of it.
TEST(OneWayWallsExample, PlayerWalksThroughOpenSidesJumpsUpThroughAWallAndLandsOnIt)
{
    Player p;
    p.frames(k_settleFrames);
    p.hold('d', 120);
    EXPECT_NEAR(p.body()->GetPosition().x, -11.0f, 0.05f);
    EXPECT_EQ(p.feet(), 1);

    p.hold('a', 120);
    EXPECT_NEAR(p.body()->GetPosition().x, -14.0f, 0.05f);
    EXPECT_EQ(p.feet(), 1);

    p.hold('w', 1);
    p.frames(120);
    EXPECT_NEAR(p.body()->GetPosition().y, 5.5f + k_standingHeight, 0.02f);
    EXPECT_EQ(p.feet(), 1);
    EXPECT_EQ(p.lowestFeet(), 0);
}

TEST(OneWayWallsExample, LeftAndRightTogetherBrakeToAStandstill)
{
    Player p;
    p.frames(k_settleFrames);
    p.harness().key('d');
    p.frames(15);
    ASSERT_GT(p.body()->GetLinearVelocity().x, 2.0f);
    p.harness().key('a');
    p.frames(20);
    EXPECT_NEAR(p.body()->GetLinearVelocity().x, 0.0f, 0.05f);
}

// Paused frames still apply the walking impulse: a tenth of it in the air, where w does nothing.
TEST(OneWayWallsExample, AirControlIsATenthAndJumpingNeedsAFoothold)
{
    struct Case
    {
        int airFrames;
        float speedGain;
    };
    for (Case c : {Case{0, 0.5f}, Case{20, 0.05f}})
    {
        SCOPED_TRACE(c.airFrames);
        Player p;
        p.frames(k_settleFrames);
        if (c.airFrames > 0)
        {
            p.hold('w', 1);
            p.frames(c.airFrames);
        }
        EXPECT_EQ(p.feet(), c.airFrames > 0 ? 0 : 1);
        p.harness().setHertz(k_instantHertz);
        b2Vec2 before = p.body()->GetLinearVelocity();
        float momentumBefore = p.momentumX();
        p.hold('d', 1);
        // The hinge shares the impulse the player got with its foot.
        EXPECT_NEAR((p.momentumX() - momentumBefore) / p.body()->GetMass(), c.speedGain, 1e-4f);
        if (c.airFrames == 0)
            continue;
        p.frames(20);
        p.hold('w', 1);
        EXPECT_NEAR(p.body()->GetLinearVelocity().y, before.y, 1e-3f) << "no jump in the air";
    }
}

// Turning starts on the 112th step and takes half a revolution at pi rad/s before snapping onto
// it; paused frames leave the turning wall and the two kinematic walls standing, and a single step
// counts as a step.
TEST(OneWayWallsExample, RotatingWallTurnsHalfARevolutionAndRestsWhilePaused)
{
    SceneHarness<Probe> h;
    b2Body* wall = h.scene().m_rotatingWall;
    h.frames(111);
    EXPECT_EQ(wall->GetAngle(), 0.0f);
    EXPECT_EQ(wall->GetAngularVelocity(), 0.0f);
    h.frame();
    EXPECT_FLOAT_EQ(wall->GetAngularVelocity(), b2_pi);
    h.frames(28);

    h.settings().pause = 1;
    float angle = wall->GetAngle();
    int timer = h.scene().m_rotateTimer;
    b2Vec2 wallA = h.scene().m_kinematicWallA->GetPosition();
    b2Vec2 wallB = h.scene().m_kinematicWallB->GetPosition();
    h.frames(30);
    EXPECT_EQ(wall->GetAngle(), angle);
    EXPECT_EQ(h.scene().m_rotateTimer, timer);
    EXPECT_EQ(h.scene().m_kinematicWallA->GetPosition(), wallA);
    EXPECT_EQ(h.scene().m_kinematicWallB->GetPosition(), wallB);
    h.settings().singleStep = 1;
    h.frame();
    EXPECT_EQ(h.scene().m_rotateTimer, timer - 1);
    EXPECT_GT(wall->GetAngle(), angle);

    h.settings().pause = 0;
    h.frames(40);
    EXPECT_EQ(wall->GetAngle(), b2_pi);
    EXPECT_EQ(wall->GetAngularVelocity(), 0.0f);
    EXPECT_EQ(h.scene().m_rotateCount, 1);
    h.frames(181);
    EXPECT_EQ(h.scene().m_rotateCount, 2);
    EXPECT_FLOAT_EQ(wall->GetAngle(), 2.0f * b2_pi);
}

// The hinged door hangs among static walls and the bridge's first plank touches the end of a
// static wall: such contacts stay switched off, and the door keeps hanging from its hinge.
TEST(OneWayWallsExample, WallsNeverCollideWithEachOther)
{
    SceneHarness<Probe> h;
    int wallPairs = 0;
    for (int i = 0; i < 300; ++i)
    {
        h.frame();
        for (b2Contact* c = h.world().GetContactList(); c; c = c->GetNext())
        {
            if (!c->IsTouching() || !isWall(c->GetFixtureA()) || !isWall(c->GetFixtureB()))
                continue;
            ++wallPairs;
            ASSERT_FALSE(c->IsEnabled()) << "frame " << i;
        }
    }
    EXPECT_GT(wallPairs, 0);
}

TEST(OneWayWallsExample, ShowsTheControlsBelowTheBaseLines)
{
    SceneHarness<Probe> h;
    h.settings().pause = 1;
    h.frame();
    std::vector<std::string> texts = h.texts();
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[0], "****PAUSED****");
    EXPECT_EQ(texts[1], "Press a/w/d to control player body");
}
