/*
 * Checks what the mouse and the bomb do to a scene: grabbing and dragging a body, firing a bomb
 * like a slingshot, and dropping one from above. The tests call the scene's own handlers with
 * world points, with no window or camera between. A plain press may create a mouse joint and a
 * shift press may start a slingshot; moves then update the target, and the release ends either
 * one. The joint, the bomb and the slingshot flag are state shared by these handlers, so the tests
 * look at them after each stage.
 */
#include "Framework/Test.h"
#include "TestBodies.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// A static ledge, a kinematic platform and a dynamic unit box standing apart from each other.
class Playground : public Test
{
  public:
    Playground()
    {
        m_ledge = addBox(*m_world, b2_staticBody, b2Vec2(-10.0f, 0.0f), 0.5f);
        m_platform = addBox(*m_world, b2_kinematicBody, b2Vec2(10.0f, 0.0f), 0.5f);
        m_box = addBox(*m_world, b2_dynamicBody, b2Vec2(0.0f, 5.0f), 0.5f);
        // Without gravity the box waits at (0, 5) until something moves it, and its weight does
        // not pull a dragged point below its target.
        m_world->SetGravity(b2Vec2(0.0f, 0.0f));
    }

    // Advances the scene by one step with default settings.
    void step()
    {
        Settings settings;
        Step(&settings);
    }

    using Test::m_bomb;
    using Test::m_bombSpawning;
    using Test::m_mouseJoint;
    using Test::m_mouseWorld;
    b2Body* m_ledge;
    b2Body* m_platform;
    b2Body* m_box;
};

TEST(MouseJoint, OnlyADynamicBodyUnderTheCursorIsGrabbed)
{
    // The points are empty space, the ledge, the platform, and a spot 1 mm outside the right edge
    // of the box, which ends at x = 0.5. That last one still lies within the enlarged bounding box
    // Box2D keeps for the fixture, so grabbing needs an exact test of the point.
    const b2Vec2 misses[] = {{0.0f, -20.0f}, {-10.0f, 0.0f}, {10.0f, 0.0f}, {0.501f, 5.0f}};
    for (const b2Vec2& p : misses)
    {
        Playground scene;
        scene.MouseDown(p);
        EXPECT_EQ(scene.m_mouseJoint, nullptr) << p.x << ", " << p.y;
        // The point is remembered even when nothing was grabbed.
        EXPECT_EQ(scene.m_mouseWorld, p);
    }
}

TEST(MouseJoint, DraggingMovesTheBodyAndReleaseLetsGo)
{
    Playground scene;
    scene.MouseDown(b2Vec2(0.2f, 5.2f));
    ASSERT_NE(scene.m_mouseJoint, nullptr);
    float mass = scene.m_box->GetMass();
    // Angular frequency of a 5 Hz spring, about 31.4 radians per second. Stiffness is mass times
    // its square, about 987 N/m for each kilogram, and damping at ratio 0.7 comes to about 44 N
    // s/m for each kilogram. As both scale with the mass, light and heavy bodies follow the cursor
    // alike.
    float omega = 2.0f * b2_pi * 5.0f;
    EXPECT_FLOAT_EQ(scene.m_mouseJoint->GetMaxForce(), 1000.0f * mass);
    EXPECT_FLOAT_EQ(scene.m_mouseJoint->GetStiffness(), mass * omega * omega) << "5 Hz";
    EXPECT_FLOAT_EQ(scene.m_mouseJoint->GetDamping(), 2.0f * mass * 0.7f * omega) << "ratio 0.7";

    scene.MouseMove(b2Vec2(3.2f, 5.2f));
    for (int i = 0; i < 120; ++i)
        scene.step();
    // Anchor B is the grabbed spot on the box in world coordinates. It is this spot, not the
    // centre of the box, that has to arrive at the target.
    b2Vec2 held = scene.m_mouseJoint->GetAnchorB();
    EXPECT_NEAR(held.x, 3.2f, 0.05f);
    EXPECT_NEAR(held.y, 5.2f, 0.05f);

    scene.MouseUp(b2Vec2(3.2f, 5.2f));
    EXPECT_EQ(scene.m_mouseJoint, nullptr);
    EXPECT_EQ(scene.GetWorld()->GetJointCount(), 0);
}

TEST(Bomb, SlingshotFiresFromTheStartPointAgainstTheDrag)
{
    Playground scene;
    scene.ShiftMouseDown(b2Vec2(0.0f, 20.0f));
    EXPECT_TRUE(scene.m_bombSpawning);
    scene.MouseMove(b2Vec2(-1.0f, 20.0f));
    scene.MouseUp(b2Vec2(-1.0f, 20.0f));

    EXPECT_FALSE(scene.m_bombSpawning);
    ASSERT_NE(scene.m_bomb, nullptr);
    EXPECT_EQ(scene.m_bomb->GetPosition(), b2Vec2(0.0f, 20.0f));
    // The velocity is 30 times the way from the release point back to the start: 30 * (0 - (-1)) =
    // 30 m/s to the right.
    EXPECT_EQ(scene.m_bomb->GetLinearVelocity(), b2Vec2(30.0f, 0.0f));
    // A bullet is swept against other moving bodies too, so a fast bomb does not pass through them
    // between two steps.
    EXPECT_TRUE(scene.m_bomb->IsBullet());
    const b2Fixture* fixture = scene.m_bomb->GetFixtureList();
    EXPECT_FLOAT_EQ(fixture->GetShape()->m_radius, 0.3f);
    EXPECT_FLOAT_EQ(fixture->GetDensity(), 20.0f);
}

TEST(Bomb, ShiftClickWhileDraggingStartsNoBomb)
{
    Playground scene;
    // This press grabs the box, so a drag is under way when the shift press comes.
    scene.MouseDown(b2Vec2(0.0f, 5.0f));
    scene.ShiftMouseDown(b2Vec2(0.0f, 5.0f));
    EXPECT_FALSE(scene.m_bombSpawning);
}

TEST(Bomb, AtMostOneBombAndSpaceWhileDraggingItRemovesTheJoint)
{
    Playground scene;
    scene.LaunchBomb(b2Vec2(0.0f, 10.0f), b2Vec2(0.0f, 0.0f));
    scene.MouseDown(b2Vec2(0.0f, 10.0f));
    ASSERT_NE(scene.m_mouseJoint, nullptr);
    // The count includes the old bomb, so finding it unchanged later shows that the old one was
    // destroyed and not merely forgotten.
    int bodies = scene.GetWorld()->GetBodyCount();

    scene.LaunchBomb();

    EXPECT_EQ(scene.m_bomb->GetPosition().y, 30.0f) << "the new bomb replaced the old one";
    EXPECT_EQ(scene.m_mouseJoint, nullptr);
    EXPECT_EQ(scene.GetWorld()->GetBodyCount(), bodies);
    // Box2D destroys a body's joints along with it, so this late release must find no joint left
    // to destroy.
    scene.MouseUp(b2Vec2(0.0f, 10.0f));
    EXPECT_EQ(scene.GetWorld()->GetJointCount(), 0);
}

TEST(Bomb, SpaceBarBombFallsFromAboveTowardsTheAxis)
{
    Playground scene;
    scene.LaunchBomb();
    b2Vec2 p = scene.m_bomb->GetPosition();
    EXPECT_EQ(p.y, 30.0f);
    EXPECT_GE(p.x, -15.0f);
    EXPECT_LE(p.x, 15.0f);
    // Gravity aside, the bomb falls 30 m at 150 m/s in 0.2 s and moves sideways by -5 * x * 0.2 =
    // -x in that time, so it heads for the origin. From x = 10 it flies at -50 m/s and covers the
    // 10 m.
    EXPECT_EQ(scene.m_bomb->GetLinearVelocity(), b2Vec2(-5.0f * p.x, -150.0f));
}

// A camera gone wrong must not reach the world: Box2D stops the process on a body at a
// non-finite place.
TEST(Mouse, NonFinitePointsNeverReachTheWorld)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const b2Vec2 bad[] = {{inf, 0.0f}, {0.0f, -inf}, {nan, 5.0f}, {0.0f, nan}};
    const b2Vec2 good(0.0f, 20.0f);
    for (const b2Vec2& p : bad)
    {
        Playground scene;
        // Leaves a known good point behind, so that the check below can tell a refused point from
        // one that was stored.
        scene.MouseMove(good);
        scene.MouseDown(p);
        scene.MouseMove(p);
        EXPECT_EQ(scene.m_mouseWorld, good);
        scene.ShiftMouseDown(p);
        EXPECT_FALSE(scene.m_bombSpawning) << "no bomb starts at a non-finite point";

        // Here the start is good and the release is bad: the slingshot must end all the same, or
        // it would still be waiting at the next press.
        scene.ShiftMouseDown(good);
        scene.MouseUp(p);
        EXPECT_FALSE(scene.m_bombSpawning);
        EXPECT_EQ(scene.m_bomb, nullptr)
            << "a slingshot released at a non-finite point fires nothing";

        scene.MouseDown(b2Vec2(0.0f, 5.0f));
        ASSERT_NE(scene.m_mouseJoint, nullptr);
        scene.MouseMove(p);
        EXPECT_EQ(scene.m_mouseJoint->GetTarget(), b2Vec2(0.0f, 5.0f));
        scene.MouseUp(p);
        EXPECT_EQ(scene.m_mouseJoint, nullptr) << "the release still lets go";

        scene.LaunchBomb(good, b2Vec2(inf, 0.0f));
        EXPECT_EQ(scene.m_bomb, nullptr);
        // A step makes Box2D work with whatever got in, so a bad value that slipped past the
        // checks above could still show here.
        scene.step();
    }
}

TEST(RandomFloat, StaysWithinItsBounds)
{
    for (int i = 0; i < 1000; ++i)
    {
        float r = RandomFloat(-2.0f, 3.0f);
        EXPECT_GE(r, -2.0f);
        EXPECT_LE(r, 3.0f);
    }
}
} // namespace
