/*
 * Drives the setters of the body and joint inspectors straight on a small world, with no shell or
 * panel between. The tests pair edits that must be taken with values that must be refused, then
 * read the fixture or joint back to see that a refusal left it as it was. A fixture class holds
 * the world, a 2 m box and the error text the setters share. Joint settings are reached through
 * rows looked up by label, the same rows for each kind of joint.
 */
#include "Framework/BodyInspector.h"
#include "Framework/JointInspector.h"
#include "TestBodies.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>

namespace
{
// NaN compares false with every number, so a bound written as "refuse if below or above" would let
// it through; it needs a check of its own.
const float k_nan = std::numeric_limits<float>::quiet_NaN();

struct ShapeEdits : ::testing::Test
{
    b2World world{b2Vec2(0.0f, -10.0f)};
    // Members are initialised in the order they stand: the world must come before the box, and the
    // box before the fixture read from it. At 2 m by 2 m and density 1 the box weighs 4 kg.
    b2Body* box = addBox(world, b2_dynamicBody, b2Vec2(0.0f, 5.0f), 1.0f);
    b2Fixture* fixture = box->GetFixtureList();
    std::string error;

    b2Body* circleBody(float radius)
    {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        b2Body* body = world.CreateBody(&def);
        // CreateFixture clones the shape, so the local circle may go out of scope.
        b2CircleShape circle;
        circle.m_radius = radius;
        body->CreateFixture(&circle, 1.0f);
        return body;
    }
};

TEST_F(ShapeEdits, AVertexMovesInPlaceAndTheMassFollowsButAConcaveCornerIsRefused)
{
    // The corner at (1, 1) pulled out to (2, 2): a kite of area 6 in place of 4.
    std::vector<b2Vec2> corners = verticesOf(fixture);
    // The corner is searched for since its index depends on the order in which the polygon keeps
    // its vertices. If it were not there the index would be 4, one past the last, and the
    // assertion below would stop the test.
    int corner =
        static_cast<int>(std::find(corners.begin(), corners.end(), b2Vec2(1, 1)) - corners.begin());
    ASSERT_LT(corner, 4);
    EXPECT_TRUE(setVertex(fixture, corner, b2Vec2(2.0f, 2.0f), error)) << error;
    EXPECT_EQ(box->GetFixtureList(), fixture) << "the fixture stays the same object";
    EXPECT_NEAR(box->GetMass(), 6.0f, 1e-5f);
    // Pushed inside, the corner would leave the hull with three corners.
    float mass = box->GetMass();
    // (0, 0) lies exactly on the line from (1, -1) to (-1, 1), so the corner would no longer be
    // one.
    EXPECT_FALSE(setVertex(fixture, corner, b2Vec2(0.0f, 0.0f), error));
    EXPECT_FALSE(setVertex(fixture, corner, b2Vec2(k_nan, 0.0f), error));
    EXPECT_FALSE(setVertex(fixture, 9, b2Vec2(0.0f, 0.0f), error));
    EXPECT_EQ(box->GetMass(), mass);
    EXPECT_EQ(verticesOf(fixture).size(), 4u);
}

TEST_F(ShapeEdits, ABoxTakesASizeAndACircleARadiusAndCentreWithinTheLoadersBounds)
{
    b2Vec2 size;
    ASSERT_TRUE(boxSizeOf(fixture, size));
    EXPECT_EQ(size, b2Vec2(2.0f, 2.0f));
    // Sizes are full widths, not the half extents of SetAsBox: 4 by 1 at density 1 is 4 kg.
    EXPECT_TRUE(setBoxSize(fixture, b2Vec2(4.0f, 1.0f), error)) << error;
    ASSERT_TRUE(boxSizeOf(fixture, size));
    EXPECT_EQ(size, b2Vec2(4.0f, 1.0f));
    EXPECT_FLOAT_EQ(box->GetMass(), 4.0f);
    for (b2Vec2 bad : {b2Vec2(0.0f, 1.0f), b2Vec2(-1.0f, 1.0f), b2Vec2(2e7f, 1.0f)})
        EXPECT_FALSE(setBoxSize(fixture, bad, error)) << bad.x;

    b2Fixture* circle = circleBody(1.0f)->GetFixtureList();
    EXPECT_FALSE(boxSizeOf(circle, size));
    EXPECT_TRUE(setCircle(circle, 2.0f, b2Vec2(1.0f, 0.0f), error)) << error;
    const auto* shape = static_cast<const b2CircleShape*>(circle->GetShape());
    EXPECT_EQ(shape->m_radius, 2.0f);
    EXPECT_EQ(shape->m_p, b2Vec2(1.0f, 0.0f));
    // Radius and centre are set together, so both must be checked before either is written: the
    // second call brings a good radius of 1 with a bad centre, and the radius must stay 2.
    EXPECT_FALSE(setCircle(circle, 0.0f, b2Vec2_zero, error));
    EXPECT_FALSE(setCircle(circle, 1.0f, b2Vec2(k_nan, 0.0f), error));
    EXPECT_EQ(shape->m_radius, 2.0f);
}

TEST_F(ShapeEdits, TheFilterTakesSixteenBitsAndTheSensorFlagSwitches)
{
    EXPECT_TRUE(setFixtureFilter(fixture, 2, 0xFFFD, -3, error)) << error;
    EXPECT_EQ(fixture->GetFilterData().categoryBits, 2);
    EXPECT_EQ(fixture->GetFilterData().groupIndex, -3);
    // Narrowed without a check, 0x10000 would become 0, a mask of -1 would become 0xFFFF and a
    // group of 40000 would wrap to -25536.
    EXPECT_FALSE(setFixtureFilter(fixture, 0x10000, 1, 0, error));
    EXPECT_FALSE(setFixtureFilter(fixture, 1, -1, 0, error));
    EXPECT_FALSE(setFixtureFilter(fixture, 1, 1, 40000, error));
    EXPECT_EQ(fixture->GetFilterData().categoryBits, 2);
    setFixtureSensor(fixture, true);
    EXPECT_TRUE(fixture->IsSensor());
}

// The value rows of a joint by label.
const JointValue& row(const b2Joint* joint, const std::string& label)
{
    for (const JointValue* value : jointValues(joint))
        if (label == value->label)
            return *value;
    // Throwing fails the test with the missing label in its message, where a reference has no null
    // to return.
    throw std::runtime_error("no row " + label);
}

TEST_F(ShapeEdits, JointValuesKeepLimitsInOrderAndRefuseWhatTheLoaderRefuses)
{
    b2Body* ground = addBox(world, b2_staticBody, b2Vec2(0.0f, 0.0f), 1.0f);
    b2RevoluteJointDef hinge;
    hinge.Initialize(ground, box, b2Vec2(0.0f, 4.0f));
    b2Joint* revolute = world.CreateJoint(&hinge);
    EXPECT_TRUE(setJointValue(revolute, row(revolute, "Upper"), 1.0f, error)) << error;
    EXPECT_TRUE(setJointValue(revolute, row(revolute, "Lower"), -1.0f, error)) << error;
    // With the limits at -1 and 1, a lower one of 2 or an upper one of -2 would cross the other.
    EXPECT_FALSE(setJointValue(revolute, row(revolute, "Lower"), 2.0f, error));
    EXPECT_FALSE(setJointValue(revolute, row(revolute, "Upper"), -2.0f, error));
    EXPECT_FALSE(setJointValue(revolute, row(revolute, "Max torque"), -1.0f, error));
    EXPECT_FALSE(setJointValue(revolute, row(revolute, "Motor speed"), k_nan, error));
    auto* r = static_cast<b2RevoluteJoint*>(revolute);
    EXPECT_EQ(r->GetLowerLimit(), -1.0f);
    EXPECT_EQ(r->GetUpperLimit(), 1.0f);
    EXPECT_EQ(jointSwitches(revolute).size(), 2u);

    // A rod stays a rod: its lengths follow its length.
    b2DistanceJointDef rod;
    // Initialize sets the length and both its bounds to the distance of the anchors, here 5. Were
    // the bounds left at 5, the new length of 3 would lie outside them.
    rod.Initialize(ground, box, b2Vec2(0.0f, 0.0f), b2Vec2(0.0f, 5.0f));
    b2Joint* distance = world.CreateJoint(&rod);
    EXPECT_TRUE(setJointValue(distance, row(distance, "Length"), 3.0f, error)) << error;
    auto* d = static_cast<b2DistanceJoint*>(distance);
    EXPECT_EQ(d->GetMinLength(), 3.0f);
    EXPECT_EQ(d->GetMaxLength(), 3.0f);
    EXPECT_FALSE(setJointValue(distance, row(distance, "Stiffness"), -1.0f, error));

    b2GearJointDef gear;
    b2PrismaticJointDef slide;
    b2Body* other = addBox(world, b2_dynamicBody, b2Vec2(5.0f, 5.0f), 1.0f);
    // A gear joint takes the second body of each joint as the geared one, so the ground comes
    // first here as it does in the hinge.
    slide.Initialize(ground, other, b2Vec2(5.0f, 5.0f), b2Vec2(1.0f, 0.0f));
    gear.joint1 = revolute;
    gear.joint2 = world.CreateJoint(&slide);
    gear.bodyA = box;
    gear.bodyB = other;
    b2Joint* geared = world.CreateJoint(&gear);
    // The gear holds coordinate1 + ratio * coordinate2 constant: a ratio of 0 would uncouple the
    // second joint, while a negative one just reverses the direction.
    EXPECT_FALSE(setJointValue(geared, row(geared, "Ratio"), 0.0f, error));
    EXPECT_TRUE(setJointValue(geared, row(geared, "Ratio"), -2.0f, error)) << error;
    EXPECT_EQ(static_cast<b2GearJoint*>(geared)->GetRatio(), -2.0f);
}
} // namespace
