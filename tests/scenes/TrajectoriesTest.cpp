/*
 * Compares the flight that the scene predicts and draws with what Box2D then does to the launched
 * bodies. Predictions are counted in time steps rather than seconds, so they can be held against
 * the body frame by frame. What is drawn is picked out of the recorder by colour: yellow for the
 * path, cyan for the ray's hit, green for the box and white for the peak line. The computer's side
 * is tested from the target back to the launch velocity, then by letting the ball fly and land.
 */
#include "SceneHarness.h"
#include "Tests/zelvan_Trajectories.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace
{
// Opens the scene's members to the tests and works out the player's launch from the launcher body
// as it stands, so both results follow when a test turns the launcher or changes the speed.
struct TrajectoriesProbe : zelvan_Trajectories
{
    using zelvan_Trajectories::m_computerProjectile;
    using zelvan_Trajectories::m_launcherBody;
    using zelvan_Trajectories::m_launchSpeed;
    using zelvan_Trajectories::m_playerProjectile;
    using zelvan_Trajectories::m_targetBody;

    // Three metres along the launcher's own x axis: with the launcher level at (-15, 5) that is
    // (-12, 5).
    b2Vec2 launchPoint() const { return m_launcherBody->GetWorldPoint(b2Vec2(3.0f, 0.0f)); }
    b2Vec2 launchVelocity() const
    {
        // GetWorldVector rotates without adding the body's position, as a velocity needs.
        return m_launcherBody->GetWorldVector(b2Vec2(m_launchSpeed, 0.0f));
    }
};

using Harness = SceneHarness<TrajectoriesProbe>;

const b2Vec2 k_computerLaunch(15.0f, 5.0f);

bool touchesAnything(b2Body* body)
{
    for (b2ContactEdge* edge = body->GetContactList(); edge; edge = edge->next)
        if (edge->contact->IsTouching())
            return true;
    return false;
}

bool sameColor(const b2Color& a, const b2Color& b)
{
    // Alpha is left out, which lets the half-transparent peak line match the opaque white
    // constant.
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

std::vector<DrawCommand> segmentsIn(const DrawRecorder& drawn, const b2Color& color)
{
    std::vector<DrawCommand> matching;
    // Both ends have to match, so the computer's aim line, which runs from red to green, does not
    // count for either colour.
    for (const DrawCommand& c : drawn.CommandsOf(DrawCommand::Kind::Segment))
        if (sameColor(c.colors[0], color) && sameColor(c.colors[1], color))
            matching.push_back(c);
    return matching;
}

std::optional<DrawCommand> pointIn(const DrawRecorder& drawn, const b2Color& color)
{
    for (const DrawCommand& c : drawn.CommandsOf(DrawCommand::Kind::Point))
        if (sameColor(c.colors[0], color))
            return c;
    return std::nullopt;
}

const b2Color k_yellow(1.0f, 1.0f, 0.0f);
const b2Color k_cyan(0.0f, 1.0f, 1.0f);
const b2Color k_green(0.0f, 1.0f, 0.0f);
const b2Color k_white(1.0f, 1.0f, 1.0f);

// Launched with q, the box is where the prediction says after every step until it hits.
TEST(TrajectoriesTest, ProjectileFollowsThePredictedPointsStepForStep)
{
    Harness h;
    h.frame();
    // Read before the launch, because the prediction starts from these two values for the whole
    // flight.
    b2Vec2 p = h.scene().launchPoint();
    b2Vec2 v = h.scene().launchVelocity();
    EXPECT_NEAR(p.x, -12.0f, 1e-5f);
    EXPECT_NEAR(p.y, 5.0f, 1e-5f);

    h.key('q');
    b2Body* box = h.scene().m_playerProjectile;
    int steps = 0;
    for (int n = 1; n < 300; ++n)
    {
        h.frame();
        // Tested before the comparison, as the prediction knows nothing of collisions and no
        // longer holds in the step that brings one.
        if (touchesAnything(box))
            break;
        b2Vec2 predicted = h.scene().getTrajectoryPoint(p, v, static_cast<float>(n));
        ASSERT_NEAR(box->GetPosition().x, predicted.x, 1e-4f) << "step " << n;
        ASSERT_NEAR(box->GetPosition().y, predicted.y, 1e-4f) << "step " << n;
        steps = n;
    }
    // Without this a box that hit something at once would pass with hardly a step compared.
    EXPECT_GT(steps, 45) << "it flies most of a second before meeting the floor";
}

TEST(TrajectoriesTest, PathIsDashedAndCutWhereTheRayFirstMeetsTheFloor)
{
    Harness h;
    for (bool fired : {false, true})
    {
        if (fired)
        {
            // In flight the box sits on its own path: the ray test must pass over it.
            h.key('q');
            h.frames(20);
        }
        // Taken before the frame, since the green point shows where the box was before that
        // frame's step.
        b2Vec2 boxBefore = h.scene().m_playerProjectile->GetPosition();
        h.frame();
        b2Vec2 p = h.scene().launchPoint();
        b2Vec2 v = h.scene().launchVelocity();
        std::vector<DrawCommand> dashes = segmentsIn(h.drawn(), k_yellow);
        ASSERT_GT(dashes.size(), 10u);
        EXPECT_EQ(dashes[0].points[0].x, p.x);
        // Dashes start at steps 0, 2 and so on, so the second one starts at the point for step 2.
        b2Vec2 second = h.scene().getTrajectoryPoint(p, v, 2.0f);
        EXPECT_EQ(dashes[1].points[0].x, second.x) << "every other gap is left out";

        std::optional<DrawCommand> hit = pointIn(h.drawn(), k_cyan);
        ASSERT_TRUE(hit);
        b2Vec2 hitPoint = hit->points[0];
        EXPECT_NEAR(hitPoint.y, 1.0f, 1e-4f) << "the top of the floor";
        EXPECT_EQ(hit->size, 5.0f);
        // The hit point ends the path; it is the last dash's end or, left unpaired, just past it.
        b2Vec2 end = dashes.back().points[1];
        EXPECT_LE(end.x, hitPoint.x);
        EXPECT_LT(b2Distance(end, hitPoint), 2.0f * v.Length() / 60.0f);

        std::optional<DrawCommand> box = pointIn(h.drawn(), k_green);
        ASSERT_TRUE(box);
        EXPECT_EQ(box->points[0].x, fired ? boxBefore.x : p.x) << "drawn before the step";
    }
}

// The peak line lies where the launched box really turns, not at the textbook parabola's top.
TEST(TrajectoriesTest, PeakLineAtTheHeightTheProjectileReaches)
{
    Harness h;
    h.frame();
    std::vector<DrawCommand> peak = segmentsIn(h.drawn(), k_white);
    ASSERT_EQ(peak.size(), 1u);
    EXPECT_EQ(peak[0].points[0].x, -20.0f);
    EXPECT_EQ(peak[0].points[1].x, 20.0f);
    EXPECT_FLOAT_EQ(peak[0].points[0].y, 5.0f) << "launched level, the start is the peak";
    EXPECT_EQ(peak[0].colors[0].a, 0.5f);

    // Launched at 45 degrees with 20 m/s, the box rises at 14.14 m/s at first. With gravity 10 it
    // reaches its top after about 85 steps, well within the 150 frames below.
    h.scene().m_launcherBody->SetTransform({-15.0f, 5.0f}, 0.25f * b2_pi);
    h.scene().m_launchSpeed = 20.0f;
    h.frame();
    float predicted = segmentsIn(h.drawn(), k_white)[0].points[0].y;
    h.key('q');
    float highest = 0.0f;
    for (int i = 0; i < 150; ++i)
    {
        h.frame();
        highest = std::max(highest, h.scene().m_playerProjectile->GetPosition().y);
    }
    EXPECT_NEAR(predicted, highest, 2e-3f);
    // The textbook height is 14.14 squared / (2 * 10) = 10. Box2D applies gravity before it moves
    // the body in a step, which costs about half a step of climb: 14.14 / 120 = 0.12 m.
    float parabolaTop = h.scene().launchPoint().y + 10.0f;
    EXPECT_GT(parabolaTop - predicted, 0.1f);
}

TEST(TrajectoriesTest, ComputerAimIsDrawnFromItsLaunchPoint)
{
    Harness h;
    h.frame();
    b2Vec2 u = h.scene().getComputerLaunchVelocity();
    int aims = 0;
    for (const DrawCommand& c : h.drawn().CommandsOf(DrawCommand::Kind::Segment))
        if (sameColor(c.colors[0], b2Color(1, 0, 0)) && sameColor(c.colors[1], k_green))
        {
            ++aims;
            EXPECT_EQ(c.points[0].x, k_computerLaunch.x);
            // The line is a tenth of the launch velocity long, so its tip gives away both
            // direction and speed.
            EXPECT_FLOAT_EQ(c.points[1].x, k_computerLaunch.x + 0.1f * u.x);
            EXPECT_FLOAT_EQ(c.points[1].y, k_computerLaunch.y + 0.1f * u.y);
        }
    // The checks above sit inside a search and would pass unnoticed if no such line were drawn.
    EXPECT_EQ(aims, 1);
}

TEST(TrajectoriesTest, VerticalSpeedForHeightReachesThatHeight)
{
    Harness h;
    for (float height : {0.5f, 5.0f, 17.26f})
    {
        // Goes from height to speed and back again by two routes: the maximum height, and the
        // point of the path at the step where the top is reached.
        float speed = h.scene().calculateVerticalVelocityForHeight(height);
        b2Vec2 start(0.0f, 0.0f);
        b2Vec2 velocity(0.0f, speed);
        EXPECT_NEAR(h.scene().getMaxHeight(start, velocity), height, 1e-3f) << height;
        float top = h.scene().getTimestepsToTop(velocity);
        EXPECT_NEAR(h.scene().getTrajectoryPoint(start, velocity, top).y, height, 1e-3f);
    }
    // A height of zero or less gives exactly 0 and not the root of a negative number.
    for (float height : {0.0f, -0.01f, -3.0f})
        EXPECT_EQ(h.scene().calculateVerticalVelocityForHeight(height), 0.0f) << height;
    b2Vec2 still(0.0f, 0.0f);
    EXPECT_EQ(h.scene().getTimestepsToTop(still), -1.0f);
    b2Vec2 falling(3.0f, -1.0f);
    b2Vec2 start(2.0f, 7.0f);
    // A body that already falls is never higher than at its start.
    EXPECT_EQ(h.scene().getMaxHeight(start, falling), 7.0f);
}

// The same rule as the platformer's jump: no speed peaks where gravity does not pull down, and
// the square root is never asked for a negative number.
TEST(TrajectoriesTest, NoVerticalSpeedWithoutGravityPullingDown)
{
    Harness h;
    for (float gravity : {0.0f, 10.0f})
    {
        h.world().SetGravity(b2Vec2(0.0f, gravity));
        EXPECT_EQ(h.scene().calculateVerticalVelocityForHeight(6.0f), 0.0f) << gravity;
    }
}

// Moves the target with a click at the new place followed by m, and returns the launch velocity
// the computer works out for it there.
b2Vec2 aimAt(Harness& h, const b2Vec2& target)
{
    h.scene().MouseDown(target);
    h.scene().MouseUp(target);
    h.key('m');
    return h.scene().getComputerLaunchVelocity();
}

// Launched level, the ball is aimed to fall past the target's near rim at the target's height,
// towards the target rather than away from it.
TEST(TrajectoriesTest, TargetAtOrBelowTheLaunchHeightGetsNoVerticalSpeed)
{
    Harness h;
    // The ball is aimed 0.26 above the target's origin, so 4.74 + 0.26 = 5 is exactly the launch
    // height. Just above that the launch needs a rising part, and from there down it is level.
    EXPECT_GT(aimAt(h, {5.0f, 4.75f}).y, 0.0f);
    b2Vec2 level = aimAt(h, {5.0f, 4.74f});
    EXPECT_EQ(level.y, 0.0f);
    EXPECT_LT(level.x, 0.0f);
    // Level with the launcher or barely above it, the speed stays finite: one step at least.
    for (float y : {4.74f, std::nextafter(4.74f, 5.0f), std::nextafter(4.74f, 5.0f) + 1e-6f})
    {
        b2Vec2 u = aimAt(h, {5.0f, y});
        EXPECT_TRUE(std::isfinite(u.x)) << y;
        // With hardly any height to fall, the flight time goes to zero and the speed would grow
        // without bound. Counting at least one step caps it at 9.75 m per step, which is 585 m/s.
        EXPECT_LE(std::abs(u.x), 60.0f * (15.0f - 5.25f)) << y;
    }
    struct Case
    {
        b2Vec2 target;
        float rimX;
    };
    for (Case c :
         {Case{{5.0f, 4.0f}, 5.25f}, Case{{-12.0f, 1.6f}, -11.75f}, Case{{19.0f, 3.0f}, 18.75f}})
    {
        b2Vec2 u = aimAt(h, c.target);
        EXPECT_EQ(u.y, 0.0f);
        // Distance to the rim divided by the distance covered per step. For the target at (5, 4)
        // the rim is 9.75 m to the left, and in that time the ball has to drop from 5 to 4.26.
        float steps = (c.rimX - k_computerLaunch.x) / u.x * 60.0f;
        EXPECT_GT(steps, 1.0f);
        b2Vec2 atRim = h.scene().getTrajectoryPoint(k_computerLaunch, u, steps);
        EXPECT_NEAR(atRim.y, c.target.y + 0.26f, 1e-3f) << c.target.x << ", " << c.target.y;
    }
}

// The aim is at the near rim: a target right above the launcher counts as on its left.
TEST(TrajectoriesTest, ComputerAimsAtTheNearRim)
{
    Harness h;
    struct Case
    {
        float targetX;
        float rimX;
    };
    // The rims are 0.25 from the target's centre. For a target at 15, straight above the launcher,
    // the rim at 15.25 is used, as for targets on the left.
    for (Case c : {Case{11.0f, 11.25f}, Case{15.0f, 15.25f}, Case{18.0f, 17.75f}})
    {
        b2Vec2 u = aimAt(h, {c.targetX, 20.0f});
        float steps = h.scene().getTimestepsToTop(b2Vec2(0.0f, u.y));
        // The sideways speed is chosen so that the ball is over the rim at the very step in which
        // it stops rising.
        EXPECT_NEAR(k_computerLaunch.x + u.x / 60.0f * steps, c.rimX, 1e-4f) << c.targetX;
    }
}

TEST(TrajectoriesTest, ComputerBallLandsInTheTarget)
{
    for (b2Vec2 target : {b2Vec2(11.0f, 22.0f), b2Vec2(10.0f, 28.0f), b2Vec2(12.0f, 14.0f),
                          b2Vec2(18.0f, 16.0f), b2Vec2(16.0f, 6.0f)})
    {
        Harness h;
        // The first target is left where the scene puts it, so the starting position is covered
        // too.
        if (target.x != 11.0f)
            aimAt(h, target);
        EXPECT_EQ(h.scene().m_targetBody->GetPosition().x, target.x);
        h.frame();
        h.key('d');
        h.frames(300);
        b2Body* ball = h.scene().m_computerProjectile;
        // Resting in the notch: 0.25 below the target's origin, cupped by the 45-degree sides.
        b2Vec2 rest = target + b2Vec2(0.0f, -0.25f + 0.25f * std::sqrt(2.0f));
        // A ball of radius 0.25 in a right-angled notch has its centre 0.25 * 1.414 = 0.354 above
        // the corner, which is 0.104 above the target's origin.
        EXPECT_LT(b2Distance(ball->GetPosition(), rest), 0.05f)
            << "target (" << target.x << ", " << target.y << "), ball at (" << ball->GetPosition().x
            << ", " << ball->GetPosition().y << ")";
    }
}

TEST(TrajectoriesTest, KeysLaunchAndResetBothProjectiles)
{
    Harness h;
    h.frame();
    h.key('q');
    h.key('d');
    h.frames(30);
    b2Body* box = h.scene().m_playerProjectile;
    b2Body* ball = h.scene().m_computerProjectile;
    EXPECT_GT(b2Distance(box->GetPosition(), h.scene().launchPoint()), 3.0f);
    EXPECT_GT(b2Distance(ball->GetPosition(), k_computerLaunch), 3.0f);

    h.key('w');
    h.key('f');
    h.frame();
    // A gravity scale of 0 is what keeps a reset projectile hovering at its launch point.
    EXPECT_EQ(box->GetGravityScale(), 0.0f);
    EXPECT_EQ(ball->GetGravityScale(), 0.0f);
    h.frame();
    EXPECT_EQ(box->GetPosition().x, h.scene().launchPoint().x);
    EXPECT_EQ(ball->GetPosition().x, k_computerLaunch.x);
    EXPECT_EQ(ball->GetPosition().y, k_computerLaunch.y);

    h.key('a');
    h.key('s');
    // One key multiplies by 1.02 and the other by 0.98: 10 * 1.02 * 0.98 = 9.996.
    EXPECT_NEAR(h.scene().m_launchSpeed, 9.996f, 1e-5f) << "a and s do not cancel";
    for (int i = 0; i < 35; ++i)
        h.key('a');
    // 35 presses multiply the speed by 1.02 to the power of 35, almost exactly 2, and so reach
    // about 19.99.
    EXPECT_NEAR(h.scene().m_launchSpeed, 9.996f * std::pow(1.02f, 35.0f), 1e-3f);
}

TEST(TrajectoriesTest, TextLinesWithABlankLine)
{
    Harness h;
    h.frame();
    const std::vector<std::string> expected = {
        "Rotate the circle on the left to change launch direction",
        "Use a/s to change the launch speed",
        "Use q/w to launch and reset the projectile",
        "Use d/f to launch and reset the computer controlled projectile",
        "Hold down m and use the left mouse button to move the computer's target",
        "scene",
    };
    EXPECT_EQ(h.texts(), expected);
    std::vector<int> ys;
    for (const DrawCommand& c : h.drawn().CommandsOf(DrawCommand::Kind::Text))
        ys.push_back(c.y);
    // Lines are 15 apart, and the jump from 60 to 90 is the blank line. The title comes last in
    // drawing order although it stands at the top.
    EXPECT_EQ(ys, (std::vector<int>{30, 45, 60, 90, 105, 15}));
}
} // namespace
