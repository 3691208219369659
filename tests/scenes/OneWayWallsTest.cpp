#include "SceneHarness.h"
#include "Tests/zelvan_OneWayWalls.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
struct Probe : zelvan_OneWayWalls
{
    using zelvan_OneWayWalls::m_kinematicWallA;
    using zelvan_OneWayWalls::m_kinematicWallB;
    using zelvan_OneWayWalls::m_stepCount;
    using zelvan_OneWayWalls::m_world;

    // The scene's body whose origin is at p, looked up before anything moves.
    b2Body* bodyAt(const b2Vec2& p) const
    {
        for (b2Body* body = m_world->GetBodyList(); body; body = body->GetNext())
            if (b2Distance(body->GetPosition(), p) < 1e-4f)
                return body;
        return nullptr;
    }

    // A small box with no wall marker, moving at velocity; gravity may be switched off.
    b2Body* addBox(const b2Vec2& position, const b2Vec2& velocity, float halfSize,
                   float gravityScale = 1.0f)
    {
        b2BodyDef bd;
        bd.type = b2_dynamicBody;
        bd.position = position;
        bd.linearVelocity = velocity;
        bd.gravityScale = gravityScale;
        bd.allowSleep = false;
        b2Body* body = m_world->CreateBody(&bd);
        b2PolygonShape shape;
        shape.SetAsBox(halfSize, halfSize);
        body->CreateFixture(&shape, 1.0f);
        return body;
    }
};

using Harness = SceneHarness<Probe>;

bool touching(b2Body* a, b2Body* b)
{
    for (b2ContactEdge* edge = a->GetContactList(); edge; edge = edge->next)
        if (edge->other == b && edge->contact->IsTouching())
            return true;
    return false;
}

const b2Vec2 k_wall1(0.0f, 7.55f);
const b2Vec2 k_wall2(-10.0f, 7.5f);
const b2Vec2 k_flippedWall(-10.0f, 15.0f);
const b2Vec2 k_freeBox(0.0f, 8.6f);
constexpr float k_wall2Top = 8.0f;
constexpr float k_floorTop = 1.0f;
constexpr float k_smallHalf = 0.25f;

const b2Vec2 k_parkedFlipped(-10.0f, 30.0f);

// Moves the flipped wall out of the way of wall 2 and holds it still high up, where bodies can
// reach it from above and from below.
void parkFlippedWall(Harness& h)
{
    b2Body* flipped = h.scene().bodyAt(k_flippedWall);
    ASSERT_NE(flipped, nullptr);
    flipped->SetType(b2_staticBody);
    flipped->SetTransform(k_parkedFlipped, b2_pi);
}
} // namespace

TEST(OneWayWalls, BoxRestsOnWallOneWhileTheKinematicWallPassesThroughIt)
{
    Harness h;
    b2Body* box = h.scene().bodyAt(k_freeBox);
    ASSERT_NE(box, nullptr);
    bool wallPassedThrough = false;
    h.frames(20);
    // Wall A comes down through the box from about step 66 and is at its lowest at step 126.
    for (int i = 20; i < 125; ++i)
    {
        h.frame();
        wallPassedThrough |= touching(box, h.scene().m_kinematicWallA);
        ASSERT_NEAR(box->GetPosition().x, 0.0f, 0.01f) << "frame " << i;
        ASSERT_NEAR(box->GetPosition().y, 8.55f, 0.02f) << "frame " << i;
    }
    EXPECT_TRUE(wallPassedThrough);
}

// Launched up from under wall 2: fast enough, it passes and lands on top; stalling inside the
// wall, it keeps passing and falls back out of the bottom to the floor.
TEST(OneWayWalls, BoxPushedUpFromBelowPassesThroughTheWall)
{
    struct Case
    {
        float launchSpeed;
        float restingY;
    };
    for (Case c : {Case{10.0f, k_wall2Top + k_smallHalf}, Case{8.37f, k_floorTop + k_smallHalf}})
    {
        SCOPED_TRACE(c.launchSpeed);
        Harness h;
        parkFlippedWall(h);
        b2Body* box =
            h.scene().addBox(b2Vec2(-11.0f, 4.0f), b2Vec2(0.0f, c.launchSpeed), k_smallHalf);
        bool inside = false;
        for (int i = 0; i < 240; ++i)
        {
            h.frame();
            inside |= touching(box, h.scene().bodyAt(k_wall2));
        }
        EXPECT_TRUE(inside);
        EXPECT_NEAR(box->GetPosition().y, c.restingY, 0.02f);
        EXPECT_NEAR(box->GetPosition().x, -11.0f, 0.05f);
    }
}

// Gravity off, sliding slowly right into the left end of wall 2: level with the wall's body the
// box passes; with its bottom edge below the top face, touching at the top face, it is held.
TEST(OneWayWalls, BoxSlidingSlowlySidewaysPassesBelowTheTopFaceAndIsHeldAtIt)
{
    struct Case
    {
        float height;
        bool held;
    };
    constexpr float half = 0.2f;
    for (Case c : {Case{7.5f, false}, Case{7.2f, false}, Case{8.1f, true}})
    {
        SCOPED_TRACE(c.height);
        Harness h;
        parkFlippedWall(h);
        b2Body* box = h.scene().addBox(b2Vec2(-13.5f, c.height), b2Vec2(0.9f, 0.0f), half, 0.0f);
        // Stopped at the end of the wall a moment after reaching it, or moving on into it.
        h.frames(80);
        if (c.held)
        {
            EXPECT_LT(box->GetPosition().x, -12.6f);
            EXPECT_LT(box->GetLinearVelocity().x, 0.2f);
            continue;
        }
        EXPECT_GT(box->GetPosition().x, -12.4f);
        h.frames(420);
        EXPECT_GT(box->GetPosition().x, -7.5f + half);
    }
}

// The parked flipped wall faces its solid side down: from above a box falls through it onto
// wall 2, from below a box is stopped by it.
TEST(OneWayWalls, FlippedWallLetsBodiesFallThroughAndCatchesThemFromBelow)
{
    struct Case
    {
        b2Vec2 start;
        float launchSpeed;
        bool passes;
    };
    for (Case c :
         {Case{b2Vec2(-11.0f, 33.0f), 0.0f, true}, Case{b2Vec2(-11.0f, 25.0f), 12.0f, false}})
    {
        SCOPED_TRACE(c.start.y);
        Harness h;
        parkFlippedWall(h);
        b2Body* box = h.scene().addBox(c.start, b2Vec2(0.0f, c.launchSpeed), k_smallHalf);
        float highest = c.start.y;
        float lowest = c.start.y;
        for (int i = 0; i < 180; ++i)
        {
            h.frame();
            highest = std::max(highest, box->GetPosition().y);
            lowest = std::min(lowest, box->GetPosition().y);
        }
        if (c.passes)
            EXPECT_NEAR(box->GetPosition().y, k_wall2Top + k_smallHalf, 0.02f);
        else
            EXPECT_LT(highest, k_parkedFlipped.y - 0.5f - k_smallHalf + 0.02f);
        EXPECT_LT(lowest, k_parkedFlipped.y);
    }
}

// Left in place, the flipped wall falls onto wall 2: two walls meet, one of them counts as the
// wall, and coming down fast onto it the other is held there.
TEST(OneWayWalls, FlippedWallLandsOnWallTwo)
{
    Harness h;
    b2Body* flipped = h.scene().bodyAt(k_flippedWall);
    h.frames(240);
    EXPECT_NEAR(flipped->GetPosition().y, k_wall2Top + 0.5f, 0.05f);
    EXPECT_NEAR(flipped->GetPosition().x, -10.0f, 0.05f);
}

TEST(OneWayWalls, KinematicWallsFollowTheirTargetsAndStandStillWhilePaused)
{
    Harness h;
    // The library moves no body more than 2 units in a step, so the first 2.55 takes two.
    h.frame();
    EXPECT_NEAR(h.scene().m_kinematicWallA->GetPosition().y, 12.0f, 1e-3f);
    EXPECT_NEAR(h.scene().m_kinematicWallB->GetPosition().y, 13.0f, 1e-3f);
    h.frame();
    EXPECT_NEAR(h.scene().m_kinematicWallA->GetPosition().y, 10.0f + 2.55f * std::cos(0.025f),
                1e-3f);
    EXPECT_NEAR(h.scene().m_kinematicWallB->GetPosition().y, 15.0f - 2.55f * std::cos(0.025f),
                1e-3f);
    h.frames(48);
    b2Vec2 a = h.scene().m_kinematicWallA->GetPosition();
    b2Vec2 b = h.scene().m_kinematicWallB->GetPosition();
    EXPECT_NEAR(a.x, 2.0f * std::sin(49 * 0.025f), 1e-3f);
    EXPECT_NEAR(a.y, 10.0f + 2.55f * std::cos(49 * 0.025f), 1e-3f);
    EXPECT_NEAR(b.y, 15.0f - 2.55f * std::cos(49 * 0.025f), 1e-3f);

    h.settings().pause = 1;
    h.frames(30);
    EXPECT_EQ(h.scene().m_stepCount, 50);
    EXPECT_EQ(h.scene().m_kinematicWallA->GetPosition(), a);
    EXPECT_EQ(h.scene().m_kinematicWallB->GetPosition(), b);

    h.settings().pause = 0;
    h.frame();
    EXPECT_NEAR(h.scene().m_kinematicWallA->GetPosition().x, 2.0f * std::sin(50 * 0.025f), 1e-3f);
}
