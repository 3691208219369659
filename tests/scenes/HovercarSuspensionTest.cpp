/*
 * Steps the hovering car over random terrain and checks the terrain itself, the height the car
 * settles at, the distance it prints and the speed limits of its keys. The suite reseeds std::rand
 * before a scene is built, so the ground is the same for each test. Most tests first clear the
 * loose boxes and let the car come to rest, then press keys and step on. The printed distance is
 * parsed back from the drawn text and, where the exact value matters, compared with a separate ray
 * cast taken before the step.
 */
#include "SceneHarness.h"
#include "Tests/zelvan_HovercarSuspension.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
struct Probe : zelvan_HovercarSuspension
{
    using zelvan_HovercarSuspension::m_carBody;
    using zelvan_HovercarSuspension::m_world;

    std::vector<b2Body*> looseBoxes() const
    {
        std::vector<b2Body*> boxes;
        for (b2Body* body = m_world->GetBodyList(); body; body = body->GetNext())
            if (body->GetType() == b2_dynamicBody && body != m_carBody)
                boxes.push_back(body);
        return boxes;
    }

    void removeLooseBoxes()
    {
        // looseBoxes returns a separate vector, so bodies can be destroyed while looping; walking
        // the world's own list would read the next pointer of a body already freed.
        for (b2Body* box : looseBoxes())
            m_world->DestroyBody(box);
    }
};

using Harness = SceneHarness<Probe>;

// Every scene of this suite sees the terrain of a fresh process, whatever ran before.
struct FreshRandom
{
    // By the C standard, rand behaves as if seeded with 1 when srand was never called, so this
    // restores the starting state.
    FreshRandom() { std::srand(1); }
};
class HovercarSuspension : public ::testing::Test
{
  protected:
    // Members are constructed in the order declared, so this must stay above the harness: the
    // scene draws its terrain while being built.
    FreshRandom m_fresh;
    Harness h;
};

const std::string k_helpLine = "Press a/d to move left/right, w to fly upwards";
const std::string k_outOfRange = "Distance above ground: (out of range)";
constexpr int k_settleFrames = 10 * 60;

// The distance the last frame printed; NaN when it printed none or "(out of range)".
float shownDistance(const Harness& h)
{
    for (const std::string& line : h.texts())
    {
        // The conversion fails on the "(" of "(out of range)", so that line yields no number. The
        // resulting NaN makes any EXPECT_NEAR or EXPECT_LT on it fail, so a missing reading cannot
        // pass as a value.
        float distance = 0.0f;
        if (std::sscanf(line.c_str(), "Distance above ground: %f", &distance) == 1)
            return distance;
    }
    return std::nanf("");
}

// The car on its own, hovering at rest: the loose boxes land on it and weigh it down otherwise.
// It hovers over the middle of an edge: a ray straight through a vertex of the terrain can slip
// between the two edges by rounding in the physics library, and the car would stand still on it.
void settleAlone(Harness& h)
{
    h.scene().removeLooseBoxes();
    // Terrain vertices lie at whole x values, so 0.5 is the middle of the edge between 0 and 1.
    h.scene().m_carBody->SetTransform(b2Vec2(0.5f, 10.0f), 0.0f);
    h.frames(k_settleFrames);
}

// What the ray from the car's underside finds, measured independently of the scene.
struct Reading
{
    // The distance means something only when hit is true; otherwise it stays 0.
    bool hit = false;
    float distance = 0.0f;
};
Reading measure(Probe& scene)
{
    struct Closest : b2RayCastCallback
    {
        float ReportFixture(b2Fixture*, const b2Vec2& point, const b2Vec2&, float f) override
        {
            hit = true;
            this->point = point;
            // Returning the fraction clips the ray at this hit. Box2D reports fixtures in no fixed
            // order, and with the clipping the last one reported is the closest.
            return f;
        }
        bool hit = false;
        b2Vec2 point{0.0f, 0.0f};
    } closest;
    // Both ends are in the car's local frame, so the ray tilts with the car. It runs from 0.5 to 5
    // below the centre and can therefore measure up to 4.5 m.
    const b2Vec2 start = scene.m_carBody->GetWorldPoint(b2Vec2(0.0f, -0.5f));
    scene.m_world->RayCast(&closest, start, scene.m_carBody->GetWorldPoint(b2Vec2(0.0f, -5.0f)));
    return {closest.hit, closest.hit ? b2Distance(start, closest.point) : 0.0f};
}

TEST_F(HovercarSuspension, TerrainIsAPolylineOf122RandomHeights)
{
    std::srand(1); // the state of a fresh process, which never seeds
    std::vector<float> heights;
    for (int i = 0; i < 122; ++i)
        heights.push_back(2.0f * rnd_1());
    // Serves as a marker of the generator's position: if the scene draws one value more or fewer
    // than 122, its next rand call gives a different number.
    const int nextDraw = std::rand();
    std::srand(1);

    Probe scene;
    EXPECT_EQ(std::rand(), nextDraw) << "the scene drew other than 122 random values";
    std::vector<b2Vec2> points;
    // The line starts at -60, steps back to -61 and then runs forward to 59. The vector's size
    // before each push is the index of the next height: x = -61 takes heights[1] and x = 59 takes
    // heights[121].
    points.push_back(b2Vec2(-60.0f, heights[0]));
    for (int x = -61; x <= 59; ++x)
        points.push_back(b2Vec2(static_cast<float>(x), heights[points.size()]));

    // Fixtures are listed newest first.
    std::vector<const b2EdgeShape*> edges;
    for (b2Body* body = scene.m_world->GetBodyList(); body; body = body->GetNext())
        if (body->GetType() == b2_staticBody)
            for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext())
                if (f->GetType() == b2Shape::e_edge)
                    edges.insert(edges.begin(), static_cast<const b2EdgeShape*>(f->GetShape()));
    // An ASSERT, because the loop reads points[i + 1]: 121 edges join 122 points, and one more
    // edge would index past the end.
    ASSERT_EQ(edges.size(), 121u);
    for (size_t i = 0; i < edges.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(edges[i]->m_vertex1, points[i]);
        EXPECT_EQ(edges[i]->m_vertex2, points[i + 1]);
        EXPECT_FALSE(edges[i]->m_oneSided);
    }
}

TEST_F(HovercarSuspension, LeftAloneTheCarSettlesAtTheTargetHeight)
{
    settleAlone(h);
    for (int i = 0; i < 5 * 60; ++i)
    {
        h.frame();
        EXPECT_NEAR(shownDistance(h), 3.0f, 0.05f);
    }
    EXPECT_NEAR(h.scene().m_carBody->GetLinearVelocity().x, 0.0f, 1e-3f);
    EXPECT_EQ(h.scene().m_carBody->GetAngle(), 0.0f);
}

TEST_F(HovercarSuspension, ShownDistanceIsDampedWithinRangeAndRawAboveIt)
{
    settleAlone(h);
    h.key('w');
    bool sawDamped = false, sawRaw = false, sawOutOfRange = false;
    for (int i = 0; i < 3 * 60 && !sawOutOfRange; ++i)
    {
        // Distance and velocity are read before the step, since the text drawn by the frame is
        // based on the state the car had when the frame began.
        const Reading reading = measure(h.scene());
        const float vy = h.scene().m_carBody->GetLinearVelocity().y;
        h.frame();
        if (!reading.hit)
        {
            sawOutOfRange = h.drewText(k_outOfRange);
            EXPECT_TRUE(sawOutOfRange);
        }
        else if (reading.distance < 3.0f)
        {
            // Below 3 m the climbing speed is mixed in: at 2.5 m and rising at 2 m/s the line
            // shows 2.5 + 0.5 = 3.0. The raw distance, not the damped one, decides which branch
            // applies.
            EXPECT_NEAR(shownDistance(h), reading.distance + 0.25f * vy, 1e-3f);
            sawDamped = true;
        }
        else
        {
            EXPECT_NEAR(shownDistance(h), reading.distance, 1e-3f);
            sawRaw = true;
        }
    }
    EXPECT_TRUE(sawDamped);
    EXPECT_TRUE(sawRaw);
    EXPECT_TRUE(sawOutOfRange) << "w never lifted the car beyond the ray";
}

TEST_F(HovercarSuspension, OutOfRangeTheCarFallsBackUntilTheRayFindsGround)
{
    settleAlone(h);
    h.key('w');
    while (!h.drewText(k_outOfRange))
        h.frame();
    h.keyUp('w');
    const float vyAtRelease = h.scene().m_carBody->GetLinearVelocity().y;

    int outOfRangeFrames = 0;
    for (; h.drewText(k_outOfRange); ++outOfRangeFrames)
    {
        const float vy = h.scene().m_carBody->GetLinearVelocity().y;
        h.frame();
        // With the ray finding nothing, gravity alone may act: 10 / 60, or about 0.167 m/s lost
        // per step.
        EXPECT_NEAR(h.scene().m_carBody->GetLinearVelocity().y - vy, -10.0f / 60.0f, 1e-3f);
        // Ends the test after ten seconds instead of looping forever if the car never comes back
        // into range.
        ASSERT_LT(outOfRangeFrames, 10 * 60);
    }
    EXPECT_GT(outOfRangeFrames, 0);
    EXPECT_LT(h.scene().m_carBody->GetLinearVelocity().y, vyAtRelease);
    h.frames(k_settleFrames);
    EXPECT_NEAR(shownDistance(h), 3.0f, 0.05f);
}

TEST_F(HovercarSuspension, LateralPushStopsAtTenMetresPerSecond)
{
    struct Case
    {
        std::vector<unsigned char> keys;
        float speed;
    };
    const Case cases[] = {{{'d'}, 10.0f}, {{'a'}, -10.0f}, {{'a', 'd'}, 0.0f}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(std::string(test.keys.begin(), test.keys.end()));
        // The suite's own harness has already drawn from the generator, so it is seeded again to
        // give this case the same terrain.
        std::srand(1);
        Harness run;
        settleAlone(run);
        b2Body* car = run.scene().m_carBody;
        for (unsigned char key : test.keys)
            run.key(key);
        // One push adds 50 N / mass / 60 Hz, so the speed ends at most one push past the limit.
        const float onePush = 50.0f / car->GetMass() / 60.0f;
        float fastest = 0.0f;
        for (int i = 0; i < 2 * 60; ++i)
        {
            run.frame();
            fastest = std::max(fastest, std::fabs(car->GetLinearVelocity().x));
        }
        if (test.speed == 0.0f)
            EXPECT_NEAR(fastest, 0.0f, 1e-3f);
        else
        {
            // One check for both directions: 10 * 10 and -10 * -10 are both 100, so the car must
            // reach at least 10 m/s the right way.
            EXPECT_GE(car->GetLinearVelocity().x * test.speed, 100.0f);
            EXPECT_LE(fastest, 10.0f + onePush + 1e-3f);
        }
    }
}

TEST_F(HovercarSuspension, LiftStopsAtTenMetresPerSecond)
{
    settleAlone(h);
    b2Body* car = h.scene().m_carBody;
    h.key('w');
    float fastest = 0.0f;
    for (int i = 0; i < 3 * 60; ++i)
    {
        h.frame();
        fastest = std::max(fastest, car->GetLinearVelocity().y);
    }
    // Shows that the lift came close to its limit; without it, a car that hardly rose would also
    // satisfy the upper bound.
    EXPECT_GT(fastest, 9.0f);
    EXPECT_LE(fastest, 10.0f + 100.0f / car->GetMass() / 60.0f);
}

TEST_F(HovercarSuspension, ABoxUnderTheCarIsMeasuredLikeGround)
{
    settleAlone(h);
    b2Body* car = h.scene().m_carBody;
    const float hoverY = car->GetPosition().y;
    // Height of the ground under the car: with the centre at 4 and a reading of 3, it is 4 - 0.5 -
    // 3 = 0.5.
    const float groundBelow = hoverY - 0.5f - measure(h.scene()).distance;

    b2BodyDef def;
    // A b2BodyDef is static by default, so the box stays put. It is 1 m high and stands on the
    // ground, so the reading drops from 3 to about 2 and the car must then rise by 1 m.
    def.position.Set(car->GetPosition().x, groundBelow + 0.5f);
    b2PolygonShape box;
    box.SetAsBox(1.0f, 0.5f);
    h.world().CreateBody(&def)->CreateFixture(&box, 0.0f);

    h.frame();
    EXPECT_LT(shownDistance(h), 2.1f);
    h.frames(k_settleFrames);
    EXPECT_NEAR(shownDistance(h), 3.0f, 0.05f);
    EXPECT_NEAR(car->GetPosition().y - hoverY, 1.0f, 0.05f);
}

// A paused frame applies no force: none piles up to act on resuming.
TEST_F(HovercarSuspension, PausedFramesApplyNoForceThatActsOnResuming)
{
    settleAlone(h);
    b2Body* car = h.scene().m_carBody;
    const b2Vec2 position = car->GetPosition();
    const b2Vec2 velocity = car->GetLinearVelocity();
    constexpr int pausedFrames = 30;

    h.settings().pause = 1;
    h.key('d');
    // Box2D sums applied forces until a step clears them. If paused frames pushed the car, 30 of
    // them would act together in the first step afterwards.
    for (int i = 0; i < pausedFrames; ++i)
    {
        h.frame();
        EXPECT_EQ(car->GetPosition(), position);
        EXPECT_TRUE(h.drewText(k_helpLine));
        EXPECT_FALSE(std::isnan(shownDistance(h)));
        const auto segments = h.drawn().CommandsOf(DrawCommand::Kind::Segment);
        ASSERT_FALSE(segments.empty());
        EXPECT_EQ(segments.front().points[0], car->GetWorldPoint(b2Vec2(0.0f, -0.5f)));
        EXPECT_EQ(segments.front().points[1], car->GetWorldPoint(b2Vec2(0.0f, -5.0f)));
    }
    // Released before resuming, so that any sideways speed in the next frame could only come from
    // the paused frames.
    h.keyUp('d');
    h.settings().pause = 0;
    h.frame();

    EXPECT_NEAR(car->GetLinearVelocity().x, velocity.x, 0.01f);
    EXPECT_LT(std::abs(car->GetLinearVelocity().y), 0.5f) << "the car must not jump on resuming";
}

TEST_F(HovercarSuspension, TextLinesSitBelowTheBaseLines)
{
    h.settings().drawStatistics = 1;
    // Pausing brings up the pause line together with the statistics and also keeps the car at its
    // starting place.
    h.settings().pause = 1;
    h.frame();
    const std::vector<std::string> texts = h.texts();
    ASSERT_GE(texts.size(), 5u);
    EXPECT_EQ(texts[0], "****PAUSED****");
    EXPECT_EQ(texts[1].rfind("bodies/contacts/joints = ", 0), 0u);
    EXPECT_EQ(texts[2].rfind("proxies/height/balance/quality = ", 0), 0u);
    EXPECT_EQ(texts[3], k_helpLine);
    EXPECT_EQ(texts[4], k_outOfRange); // the car starts beyond the ray
}

} // namespace
