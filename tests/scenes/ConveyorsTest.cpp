/*
 * Steps the conveyor scene frame by frame and checks both the tangent speed on its contacts and
 * the motion that results. A probe derived from the scene opens its protected members, and a
 * fixture counts as part of a conveyor when its user data holds the address of that conveyor's
 * record. The motion tests let bodies settle, press keys through the harness, step on, then read
 * velocities and contacts. Contacts are looked up again after a step instead of being kept,
 * because Box2D may destroy them while stepping. The key sequence test needs no world steps and
 * reads the records directly.
 */
#include "SceneHarness.h"
#include "Tests/zelvan_Conveyors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
struct Probe : zelvan_Conveyors
{
    using zelvan_Conveyors::m_bomb;
    using zelvan_Conveyors::m_circleBody;
    using zelvan_Conveyors::m_circleConveyor;
    using zelvan_Conveyors::m_lowerBeltConveyor;
    using zelvan_Conveyors::m_pointCount;
    using zelvan_Conveyors::m_polygonConveyor;
    using zelvan_Conveyors::m_upperBeltConveyor;
    using zelvan_Conveyors::m_world;

    // The match is by address, so info must be the scene's own member; a copy of it would have
    // another address and find nothing. Returns null when no fixture carries the record.
    b2Fixture* fixtureOf(const ConveyorInfo& info) const
    {
        for (b2Body* body = m_world->GetBodyList(); body; body = body->GetNext())
            for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext())
                if (f->GetUserData().pointer == reinterpret_cast<uintptr_t>(&info))
                    return f;
        return nullptr;
    }

    // The lookup result is dereferenced at once, so the scene must already have tagged a fixture
    // with the polygon's record.
    b2Body* polygonBody() const { return fixtureOf(m_polygonConveyor)->GetBody(); }

    // The 25 loose boxes: dynamic bodies whose fixture is no conveyor, bomb aside.
    std::vector<b2Body*> boxes() const
    {
        // The two drivers drop out because their fixtures carry a record. Only the first fixture
        // is looked at, so a dynamic body must have at least one. Before a launch a null m_bomb
        // excludes nothing.
        std::vector<b2Body*> result;
        for (b2Body* body = m_world->GetBodyList(); body; body = body->GetNext())
            if (body->GetType() == b2_dynamicBody && body != m_bomb &&
                body->GetFixtureList()->GetUserData().pointer == 0)
                result.push_back(body);
        return result;
    }
};

using Harness = SceneHarness<Probe>;

const std::string k_helpLine = "Use q/w/e to control circle, a/d to control polygon";

bool partOf(b2Fixture* fixture, const ConveyorInfo& belt)
{
    return fixture->GetUserData().pointer == reinterpret_cast<uintptr_t>(&belt);
}

// A touching contact between a body and any fixture of a belt, or null.
b2Contact* touchingContact(b2Body* body, const ConveyorInfo& belt)
{
    // Box2D keeps a contact as soon as the bounding boxes overlap, hence the IsTouching test. The
    // belt may be either fixture of the pair, so both sides are compared.
    for (b2ContactEdge* edge = body->GetContactList(); edge; edge = edge->next)
    {
        b2Contact* c = edge->contact;
        if (c->IsTouching() && (partOf(c->GetFixtureA(), belt) || partOf(c->GetFixtureB(), belt)))
            return c;
    }
    return nullptr;
}

// How fast the body's surface slides along the conveyor fixture A at their contact: the speed
// the conveyor imposes while friction holds.
float slidingSpeed(b2Contact* contact, const b2Body* body)
{
    // The world normal points from fixture A to B, and b2Cross(normal, 1) turns it into (y, -x).
    // For a box lying on a belt that is fixture A, the normal (0, 1) gives the tangent (1, 0), so
    // a positive result means moving right. If the body were fixture A, the sign would flip.
    b2WorldManifold manifold;
    contact->GetWorldManifold(&manifold);
    const int32 count = contact->GetManifold()->pointCount;
    // A box lying flat has two contact points, each weighted 1/2, so the velocity is read midway
    // between them. The contact must be touching: with no points the loop would leave the world
    // origin as the place to measure.
    b2Vec2 point(0.0f, 0.0f);
    for (int32 i = 0; i < count; ++i)
        point += (1.0f / static_cast<float>(count)) * manifold.points[i];
    return b2Dot(body->GetLinearVelocityFromWorldPoint(point), b2Cross(manifold.normal, 1.0f));
}

// Taken by value because nth_element reorders the list. For an even count this is the upper of the
// two middle values: with 4 samples, index 2.
float median(std::vector<float> values)
{
    // EXPECT records the failure but carries on, so the return below is still needed to keep the
    // index off an empty vector.
    EXPECT_FALSE(values.empty());
    if (values.empty())
        return 0.0f;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// A body on the ground and out of the way of the boxes, which reach the floor after ~10 s.
constexpr int k_settleFrames = 150;
constexpr int k_driveFrames = 60;

TEST(Conveyors, BoxesRideTheUpperBeltAtSixAndTheLowerAtMinusFour)
{
    Harness h;
    const ConveyorInfo& upper = h.scene().m_upperBeltConveyor;
    const ConveyorInfo& lower = h.scene().m_lowerBeltConveyor;
    std::vector<float> upperSpeeds, lowerSpeeds;
    bool leftUpperEnd = false, leftLowerEnd = false;

    // Twenty simulated seconds, long enough for boxes to land, ride a belt and drop off its end.
    for (int frame = 0; frame < 20 * 60; ++frame)
    {
        h.frame();
        for (b2Body* box : h.scene().boxes())
        {
            const b2Vec2 p = box->GetPosition();
            if (b2Contact* c = touchingContact(box, upper))
            {
                // The tangent speed is a value assigned to the contact, so it is compared exactly.
                // The sliding speed comes out of the solver and is only judged later, through the
                // median.
                EXPECT_EQ(c->GetTangentSpeed(), 6.0f);
                upperSpeeds.push_back(slidingSpeed(c, box));
            }
            if (b2Contact* c = touchingContact(box, lower))
            {
                EXPECT_EQ(c->GetTangentSpeed(), -4.0f);
                lowerSpeeds.push_back(slidingSpeed(c, box));
            }
            // Latched with |=, since a box is past the end only for part of the run. Left of -9.5
            // and below 19, for instance, lies beyond the lower belt's left end at -9 and under
            // its level.
            leftUpperEnd |= p.x > 10.5f && p.y < 29.0f;
            leftLowerEnd |= p.x < -9.5f && p.y < 19.0f;
        }
    }
    // The median ignores the minority of frames in which a box has just landed and still slips, or
    // is tipping over the end; a mean would be pulled off by them.
    EXPECT_NEAR(median(upperSpeeds), 6.0f, 0.3f);
    EXPECT_NEAR(median(lowerSpeeds), -4.0f, 0.3f);
    EXPECT_TRUE(leftUpperEnd) << "no box fell off the right end of the upper belt";
    EXPECT_TRUE(leftLowerEnd) << "no box fell off the left end of the lower belt";
}

TEST(Conveyors, ContactsWithoutConveyorsGetNoSurfaceSpeed)
{
    Harness h;
    h.frames(k_settleFrames);
    // Counted so that the test fails, instead of passing without a check, if no plain contact is
    // touching at this moment.
    int checked = 0;
    for (b2Contact* c = h.world().GetContactList(); c; c = c->GetNext())
    {
        bool conveyor = c->GetFixtureA()->GetUserData().pointer != 0 ||
                        c->GetFixtureB()->GetUserData().pointer != 0;
        if (c->IsTouching() && !conveyor)
        {
            EXPECT_EQ(c->GetTangentSpeed(), 0.0f);
            ++checked;
        }
    }
    EXPECT_GT(checked, 0);
}

TEST(Conveyors, WithNoKeyHeldTheDriversStayPut)
{
    Harness h;
    h.frames(k_settleFrames);
    b2Body* circle = h.scene().m_circleBody;
    b2Body* polygon = h.scene().polygonBody();
    const b2Vec2 circleAt = circle->GetPosition();
    const b2Vec2 polygonAt = polygon->GetPosition();
    const float polygonAngle = polygon->GetAngle();

    h.frames(3 * 60);
    EXPECT_NEAR(b2Distance(circle->GetPosition(), circleAt), 0.0f, 0.01f);
    EXPECT_NEAR(b2Distance(polygon->GetPosition(), polygonAt), 0.0f, 0.01f);
    EXPECT_NEAR(polygon->GetAngle(), polygonAngle, 0.001f);
    // Box2D skips contact updates between a sleeping body and a static one, so a driver that fell
    // asleep would not pick up a new surface speed until something woke it.
    EXPECT_TRUE(circle->IsAwake());
    EXPECT_TRUE(polygon->IsAwake());
}

// The speed is signed, positive to the right. Where a test allows it, the key '\0' means that
// nothing is pressed.
struct DriveCase
{
    unsigned char key;
    float speed;
};

TEST(Conveyors, CircleRollsAlongTheFloorWithoutTurning)
{
    for (DriveCase drive : {DriveCase{'e', 5.0f}, DriveCase{'q', -5.0f}})
    {
        SCOPED_TRACE(std::string(1, drive.key));
        Harness h;
        b2Body* circle = h.scene().m_circleBody;
        h.frames(k_settleFrames);
        const float startX = circle->GetPosition().x;

        h.key(drive.key);
        h.frames(k_driveFrames);
        EXPECT_NEAR(circle->GetLinearVelocity().x, drive.speed, 0.1f);
        // The product is positive only when the circle moved in the expected direction: for 'q', a
        // shift of -4 times -5 gives 20.
        EXPECT_GT((circle->GetPosition().x - startX) * drive.speed, 0.0f);
        EXPECT_NEAR(circle->GetPosition().y, 3.0f, 0.05f);
        // Compared exactly, so even a slight rotation fails: the circle has to be carried by its
        // surface speed and not by rolling.
        EXPECT_EQ(circle->GetAngle(), 0.0f);

        h.keyUp(drive.key);
        h.frames(k_driveFrames);
        EXPECT_NEAR(circle->GetLinearVelocity().x, 0.0f, 0.05f);
    }
}

TEST(Conveyors, WMakesTheCircleJumpWhateverItsSpeed)
{
    for (unsigned char held : {'\0', 'e', 'q'})
    {
        SCOPED_TRACE(held == '\0' ? std::string("no key") : std::string(1, held));
        Harness h;
        b2Body* circle = h.scene().m_circleBody;
        h.frames(k_settleFrames);
        if (held != '\0')
        {
            h.key(held);
            h.frames(k_driveFrames / 2);
        }
        // Taken before the press, as the paused frame must leave exactly this velocity. The same
        // press must then take effect once stepping resumes, because w is not pressed again.
        const float vy = circle->GetLinearVelocity().y;

        h.key('w');
        h.settings().pause = 1;
        h.frame();
        EXPECT_EQ(circle->GetLinearVelocity().y, vy) << "a jump waits for a frame that steps";
        h.settings().pause = 0;
        float highest = 0.0f;
        for (int i = 0; i < 60; ++i)
        {
            h.frame();
            highest = std::max(highest, circle->GetPosition().y);
        }
        // The circle rests with its centre at about 3, so this asks for a rise of some 5 m in
        // every held-key case.
        EXPECT_GT(highest, 8.0f);
    }
}

// The belts are solid from below too: the circle jumping twice under the upper belt's left
// end, clear of the lower belt, bounces off its underside, whose surface moves as well.
TEST(Conveyors, CircleJumpingIntoTheUpperBeltFromBelowBouncesOff)
{
    Harness h;
    b2Body* circle = h.scene().m_circleBody;
    const float radius = circle->GetFixtureList()->GetShape()->m_radius;
    h.frames(k_settleFrames);
    h.key('q');
    // The frame limit keeps the loop from running forever if the circle is blocked; the ASSERT
    // below then ends the test. Its bound of -12 leaves slack for the stop at -14.
    for (int i = 0; i < 300 && circle->GetPosition().x > -14.0f; ++i)
        h.frame();
    h.keyUp('q');
    h.frames(30);
    ASSERT_LT(circle->GetPosition().x, -12.0f) << "clear of the lower belt, which starts at -9";

    h.key('w');
    // The frame in between lets the first jump act before the second is requested.
    h.frame();
    h.key('w');
    float highest = circle->GetPosition().y;
    int touchingFrames = 0;
    for (int i = 0; i < 300; ++i)
    {
        h.frame();
        highest = std::max(highest, circle->GetPosition().y);
        if (b2Contact* c = touchingContact(circle, h.scene().m_upperBeltConveyor))
        {
            ++touchingFrames;
            // The speed stays 6 from below, but there the normal away from the belt is (0, -1) and
            // the tangent (-1, 0), so the underside moves left while the top moves right.
            EXPECT_EQ(c->GetTangentSpeed(), 6.0f);
        }
    }
    const float beltTop = 30.5f;
    EXPECT_GT(touchingFrames, 0) << "the circle never reached the belt";
    // The centre plus the radius is the circle's topmost point; below 30.5 it never came out above
    // the belt.
    EXPECT_LT(highest + radius, beltTop) << "the circle rose through the belt";
    EXPECT_LT(circle->GetPosition().y, 10.0f) << "the circle rides on top of the belt";
}

TEST(Conveyors, PolygonIsDrivenOnlyThroughItsUnderside)
{
    struct Case
    {
        unsigned char key;
        float angle;
        float speed;
    };
    // Turned by a quarter, the polygon lands on another side, so the same key that gave 5 must
    // give 0.
    const Case cases[] = {{'d', 0.0f, 5.0f}, {'a', 0.0f, -5.0f}, {'d', b2_pi / 2.0f, 0.0f}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(std::string(1, test.key) + " at angle " + std::to_string(test.angle));
        Harness h;
        b2Body* polygon = h.scene().polygonBody();
        // Placed before the settling frames, so that it drops onto the floor in its new
        // orientation before a key is pressed.
        polygon->SetTransform(b2Vec2(5.0f, 4.0f), test.angle);
        h.frames(k_settleFrames);

        h.key(test.key);
        h.frames(k_driveFrames);
        EXPECT_NEAR(polygon->GetLinearVelocity().x, test.speed, 0.15f);
    }
}

TEST(Conveyors, DriverOnABeltGetsTheSumOfBothSpeeds)
{
    // The belt adds -4 to the driver's own speed: 0 - 4 = -4, 5 - 4 = 1 and -5 - 4 = -9.
    const DriveCase cases[] = {{'\0', -4.0f}, {'e', 1.0f}, {'q', -9.0f}};
    for (const DriveCase& test : cases)
    {
        SCOPED_TRACE(test.key == '\0' ? std::string("no key") : std::string(1, test.key));
        Harness h;
        const ConveyorInfo& lower = h.scene().m_lowerBeltConveyor;
        b2Body* circle = h.scene().m_circleBody;
        circle->SetTransform(b2Vec2(12.0f, 22.6f), 0.0f);
        if (test.key != '\0')
            h.key(test.key);

        // One second to land and reach the common speed, then half a second of samples. Even at -9
        // the circle covers at most 13.5 m from x = 12, which keeps it right of the belt's end at
        // -9.
        h.frames(k_driveFrames);
        std::vector<float> speeds;
        for (int i = 0; i < k_driveFrames / 2; ++i)
        {
            h.frame();
            if (b2Contact* c = touchingContact(circle, lower))
            {
                EXPECT_EQ(c->GetTangentSpeed(), test.speed);
                speeds.push_back(slidingSpeed(c, circle));
            }
        }
        EXPECT_NEAR(median(speeds), test.speed, 0.3f);
    }
}

TEST(Conveyors, BombRidesTheBeltLikeABox)
{
    Harness h;
    const ConveyorInfo& upper = h.scene().m_upperBeltConveyor;
    h.scene().LaunchBomb(b2Vec2(-2.0f, 31.0f), b2Vec2(0.0f, 0.0f));
    // Read after the launch, which is what provides the body.
    b2Body* bomb = h.scene().m_bomb;

    int touching = 0;
    for (int i = 0; i < 60; ++i)
    {
        h.frame();
        b2Contact* c = touchingContact(bomb, upper);
        if (c == nullptr)
            continue;
        ++touching;
        EXPECT_EQ(c->GetTangentSpeed(), 6.0f);
        // The belt's surface slides under the ball's contact point at the belt's speed.
        b2WorldManifold manifold;
        c->GetWorldManifold(&manifold);
        b2Vec2 tangent = b2Cross(manifold.normal, 1.0f);
        // A ball touches at a single point, so points[0] is the whole manifold and no averaging is
        // needed.
        float surface = b2Dot(bomb->GetLinearVelocityFromWorldPoint(manifold.points[0]), tangent);
        EXPECT_NEAR(surface, 6.0f, 0.3f);
    }
    // Guarantees that the checks in the loop ran for more than half of the frames.
    EXPECT_GT(touching, 30);
    EXPECT_GT(bomb->GetPosition().x, -2.0f);
}

TEST(Conveyors, KeysSetTheDriversSurfaceSpeedsUntilEitherKeyOfThePairIsReleased)
{
    struct Event
    {
        bool press;
        unsigned char key;
    };
    struct Case
    {
        std::vector<Event> events;
        float circle;
        float polygon;
    };
    // Releasing either key of a pair zeroes its driver even while the other is held: +q +e -q ends
    // at 0, not 5. The pairs q/e and a/d do not affect each other, and the unrelated key x changes
    // nothing.
    const Case cases[] = {
        {{{true, 'q'}}, -5.0f, 0.0f},
        {{{true, 'q'}, {true, 'e'}}, 5.0f, 0.0f},
        {{{true, 'q'}, {true, 'e'}, {false, 'q'}}, 0.0f, 0.0f},
        {{{true, 'a'}, {true, 'e'}}, 5.0f, -5.0f},
        {{{true, 'd'}, {true, 'a'}, {false, 'd'}}, 0.0f, 0.0f},
        {{{true, 'd'}, {false, 'e'}, {false, 'x'}, {true, 'x'}}, 0.0f, 5.0f},
    };
    for (const Case& test : cases)
    {
        // A fresh scene per case, as key effects carry over from one event to the next.
        Probe scene;
        std::string trace;
        for (const Event& event : test.events)
        {
            trace += (event.press ? "+" : "-") + std::string(1, event.key);
            event.press ? scene.Keyboard(event.key) : scene.KeyboardUp(event.key);
        }
        SCOPED_TRACE(trace);
        EXPECT_EQ(scene.m_circleConveyor.tangentSpeed, test.circle);
        EXPECT_EQ(scene.m_polygonConveyor.tangentSpeed, test.polygon);
        EXPECT_EQ(scene.m_upperBeltConveyor.tangentSpeed, 6.0f);
        EXPECT_EQ(scene.m_lowerBeltConveyor.tangentSpeed, -4.0f);
    }
}

TEST(Conveyors, HelpLineSitsAboveTheBaseLinesAndNoContactPointsAreShown)
{
    Harness h;
    h.settings().drawContactPoints = 1;
    h.settings().drawStatistics = 1;
    h.frames(k_settleFrames);
    // Markers are switched on above, so a count of 0 cannot be put down to the setting.
    EXPECT_EQ(h.scene().m_pointCount, 0);
    // Contact markers are 10 (new) or 5 (lasting) pixels; the belts' edge ends are drawn at 4.
    for (const DrawCommand& point : h.drawn().CommandsOf(DrawCommand::Kind::Point))
        EXPECT_EQ(point.size, 4.0f) << "a contact point marker was drawn";
    std::vector<std::string> texts = h.texts();
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[0], k_helpLine);
    // rfind with position 0 matches only at the start of the line, which tests the prefix and
    // leaves the changing numbers open.
    EXPECT_EQ(texts[1].rfind("bodies/contacts/joints = ", 0), 0u) << texts[1];

    h.settings().pause = 1;
    h.frame();
    texts = h.texts();
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[0], k_helpLine);
    EXPECT_EQ(texts[1], "****PAUSED****");
}
} // namespace
