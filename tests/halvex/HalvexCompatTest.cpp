// The mapping of the format's older physics vocabulary onto the library in use.
#include "HalvexCompat.h"
#include "HalvexTestSupport.h"

using namespace halvextest;
namespace compat = halvex::compat;

namespace
{
// Body 0 is static and has mass 0; body 1 is dynamic with mass 2 and has no fixtures, so its mass
// comes from massData-mass alone. The expected springs below rely on these two masses.
const char* const k_groundAndBall = R"(
    "body": [ {"type": 0},
              {"type": 2, "position": {"x": 0, "y": 2}, "massData-mass": 2, "awake": true} ]
)";

std::string withJoint(const std::string& joint)
{
    return std::string("{") + k_groundAndBall + ", \"joint\": [" + joint + "]}";
}

// Loads the two bodies with one joint described in JSON and keeps the resulting Box2D joint at
// hand. The same Halvex object that read the world also writes it, in decimal, so a test can check
// both directions.
struct OneJoint
{
    Halvex halvex{true};
    Loaded loaded;
    b2Joint* joint = nullptr;

    explicit OneJoint(const std::string& json)
    {
        load(halvex, withJoint(json), loaded);
        // A fatal ASSERT returns from the enclosing function, which GoogleTest does not allow in a
        // constructor, hence EXPECT and the null check that follows.
        EXPECT_NE(nullptr, loaded.world) << loaded.output;
        joint = loaded.world ? loaded.world->GetJointList() : nullptr;
    }

    // The world holds a single joint, so entry 0 of the written array is the one under test.
    Json::Value written() { return parse(halvex.writeToString(loaded.world))["joint"][0]; }
};
} // namespace

TEST(Compat, SoftnessIsTheLibrarysConversionAndInvertsBack)
{
    b2World world(b2Vec2(0.0f, 0.0f));
    b2BodyDef def;
    b2Body* ground = world.CreateBody(&def);
    def.type = b2_dynamicBody;
    b2Body* light = world.CreateBody(&def);
    b2Body* heavy = world.CreateBody(&def);
    b2MassData mass{1.5f, b2Vec2(0.0f, 0.0f), 0.0f};
    light->SetMassData(&mass);
    mass.mass = 3.0f;
    heavy->SetMassData(&mass);

    // The pairs cover both ways of finding the effective mass. Ground has mass 0, so the first
    // pair uses the light body's 1.5 alone; the second uses 1.5 * 3 / (1.5 + 3) = 1. At 4 Hz the
    // second pair gives a stiffness of (2 * pi * 4)^2, about 632, and a damping of about 25.1.
    for (auto pair : {std::make_pair(ground, light), std::make_pair(light, heavy)})
    {
        float stiffness = 0.0f;
        float damping = 0.0f;
        b2LinearStiffness(stiffness, damping, 4.0f, 0.5f, pair.first, pair.second);
        compat::Softness softness =
            compat::softnessFromSpring({4.0f, 0.5f}, pair.first->GetMass(), pair.second->GetMass());
        // The comparison is exact, so the conversion must round just as b2LinearStiffness does.
        // The way back goes through a square root and a division, so it is held only to float
        // tolerance.
        EXPECT_EQ(stiffness, softness.stiffness);
        EXPECT_EQ(damping, softness.damping);
        compat::Spring spring =
            compat::springFromSoftness(softness, pair.first->GetMass(), pair.second->GetMass());
        EXPECT_FLOAT_EQ(4.0f, spring.frequency);
        EXPECT_FLOAT_EQ(0.5f, spring.dampingRatio);
    }
    // Read back, a written spring gives exactly the stiffness and damping it was
    // written from, so frequencies do not drift over round trips.
    const struct
    {
        compat::Spring spring;
        float massA;
        float massB;
    } springs[] = {{{3.0f, 0.25f}, 0.0f, 2.0f},
                   {{5.0f, 0.7f}, 0.0f, 0.3f},
                   {{0.37f, 1.3f}, 7.25f, 0.0f},
                   {{12.9f, 0.01f}, 1.1f, 9.7f},
                   {{1.0f / 3.0f, 0.9f}, 123.4f, 0.017f}};
    // The rows put zero mass on side A, on side B and on neither. The written frequency may differ
    // from the original in its last digits, but converting it again must land on the same
    // stiffness and damping bits.
    for (const auto& row : springs)
    {
        compat::Softness softness = compat::softnessFromSpring(row.spring, row.massA, row.massB);
        compat::Spring written = compat::springFromSoftness(softness, row.massA, row.massB);
        compat::Softness read = compat::softnessFromSpring(written, row.massA, row.massB);
        EXPECT_EQ(softness.stiffness, read.stiffness) << row.spring.frequency;
        EXPECT_EQ(softness.damping, read.damping) << row.spring.frequency;
        EXPECT_FLOAT_EQ(row.spring.frequency, written.frequency);
        EXPECT_FLOAT_EQ(row.spring.dampingRatio, written.dampingRatio);
    }
    // A spring too weak for the solver to invert has no stiffness or damping.
    compat::Softness tiny = compat::softnessFromSpring({1.6e-19f, 0.5f}, 3.0f, 3.5f);
    // The plain formula would give a stiffness of about 1.6e-36, which an ordinary float can hold.
    // The zero therefore comes from a deliberate cut-off and not from underflow.
    EXPECT_EQ(0.0f, tiny.stiffness);
    EXPECT_EQ(0.0f, tiny.damping);
    // Without stiffness there is no frequency, even though damping is 2; a ratio worked out from
    // it would divide by zero.
    compat::Spring none = compat::springFromSoftness({0.0f, 2.0f}, 1.0f, 1.0f);
    EXPECT_EQ(0.0f, none.frequency);
    // With two massless bodies the effective mass is 0, and dividing the stiffness by it would
    // give infinity.
    EXPECT_EQ(0.0f, compat::springFromSoftness({5.0f, 2.0f}, 0.0f, 0.0f).frequency);
}

TEST(Compat, DistanceJointWithoutFrequencyIsARigidRod)
{
    OneJoint rod(R"({"type": "distance", "bodyA": 0, "bodyB": 1, "length": 2})");
    auto* joint = static_cast<b2DistanceJoint*>(rod.joint);
    // Equal minimum and maximum lengths with no stiffness are how this Box2D version expresses a
    // rigid rod.
    EXPECT_EQ(2.0f, joint->GetMinLength());
    EXPECT_EQ(2.0f, joint->GetMaxLength());
    EXPECT_EQ(0.0f, joint->GetStiffness());
    EXPECT_EQ("distance", rod.written()["type"].asString());
}

TEST(Compat, DistanceJointWithFrequencyIsASpringWithoutLimits)
{
    OneJoint spring(R"({"type": "distance", "bodyA": 0, "bodyB": 1, "length": 2,
                        "frequency": 3, "dampingRatio": 0.25})");
    auto* joint = static_cast<b2DistanceJoint*>(spring.joint);
    // Box2D keeps joint lengths from falling below b2_linearSlop, so a missing lower limit shows
    // up as at most that value and not necessarily as 0.
    EXPECT_GE(b2_linearSlop, joint->GetMinLength());
    EXPECT_EQ(FLT_MAX, joint->GetMaxLength());
    // Ground contributes no mass, so the effective mass is the ball's 2 and the stiffness is 2 *
    // (2 * pi * 3)^2, about 711.
    compat::Softness expected = compat::softnessFromSpring({3.0f, 0.25f}, 0.0f, 2.0f);
    EXPECT_EQ(expected.stiffness, joint->GetStiffness());
    Json::Value written = spring.written();
    EXPECT_EQ("distance", written["type"].asString());
    EXPECT_FLOAT_EQ(3.0f, written["frequency"].asFloat());
    EXPECT_FLOAT_EQ(0.25f, written["dampingRatio"].asFloat());
}

TEST(Compat, RopeIsADistanceJointWithOnlyAnUpperLimit)
{
    OneJoint rope(R"({"type": "rope", "bodyA": 0, "bodyB": 1, "maxLength": 3.5})");
    auto* joint = static_cast<b2DistanceJoint*>(rope.joint);
    // The library has no separate rope type here, so the writer must tell a rope from a distance
    // joint by its limits and stiffness. That is why the checks below look for the type "rope" and
    // for no "length".
    EXPECT_EQ(e_distanceJoint, joint->GetType());
    EXPECT_GE(b2_linearSlop, joint->GetMinLength());
    EXPECT_EQ(3.5f, joint->GetMaxLength());
    EXPECT_EQ(0.0f, joint->GetStiffness());
    Json::Value written = rope.written();
    EXPECT_EQ("rope", written["type"].asString());
    EXPECT_EQ(3.5, written["maxLength"].asDouble());
    EXPECT_FALSE(written.isMember("length"));
}

TEST(Compat, MouseAndWheelSpringsBecomeStiffness)
{
    OneJoint mouse(R"({"type": "mouse", "bodyA": 0, "bodyB": 1, "maxForce": 10,
                       "frequency": 5, "dampingRatio": 0.7, "target": {"x": 1, "y": 2}})");
    // The masses are passed in joint order: the static body A gives 0 and the ball gives 2. Both
    // joints attach the same bodies, so the wheel below uses the same pair.
    compat::Softness expected = compat::softnessFromSpring({5.0f, 0.7f}, 0.0f, 2.0f);
    EXPECT_EQ(expected.stiffness, static_cast<b2MouseJoint*>(mouse.joint)->GetStiffness());
    EXPECT_EQ(expected.damping, static_cast<b2MouseJoint*>(mouse.joint)->GetDamping());
    EXPECT_FLOAT_EQ(5.0f, mouse.written()["frequency"].asFloat());

    // The wheel has its own key names, springFrequency and springDampingRatio, while the mouse
    // joint uses the same names as a distance joint.
    OneJoint wheel(R"({"type": "wheel", "bodyA": 0, "bodyB": 1, "localAxisA": {"x": 0, "y": 1},
                       "springFrequency": 2, "springDampingRatio": 0.5})");
    expected = compat::softnessFromSpring({2.0f, 0.5f}, 0.0f, 2.0f);
    EXPECT_EQ(expected.stiffness, static_cast<b2WheelJoint*>(wheel.joint)->GetStiffness());
    EXPECT_FLOAT_EQ(0.5f, wheel.written()["springDampingRatio"].asFloat());
}

TEST(Compat, EdgesAreOneSidedOnlyWithBothGhostVertices)
{
    Halvex halvex(true);
    Loaded loaded;
    load(halvex, R"({"body": [ {"fixture": [
        {"name": "both", "edge": {"vertex1": {"x": 0, "y": 0}, "vertex2": {"x": 1, "y": 0},
          "hasVertex0": true, "vertex0": {"x": -1, "y": 0.5},
          "hasVertex3": true, "vertex3": {"x": 2, "y": 0.5}}},
        {"name": "one", "edge": {"vertex1": {"x": 0, "y": 0}, "vertex2": {"x": 1, "y": 0},
          "hasVertex0": true, "vertex0": {"x": -1, "y": 0.5}}}
    ]} ]})",
         loaded);
    ASSERT_NE(nullptr, loaded.world);
    auto* both = static_cast<b2EdgeShape*>(halvex.getFixtureByName("both")->GetShape());
    auto* one = static_cast<b2EdgeShape*>(halvex.getFixtureByName("one")->GetShape());
    EXPECT_TRUE(both->m_oneSided);
    EXPECT_EQ(b2Vec2(-1.0f, 0.5f), both->m_vertex0);
    // A single ghost vertex is not enough for a one-sided edge, so this one stays two-sided and
    // its vertex0 is dropped when the world is written.
    EXPECT_FALSE(one->m_oneSided);

    Json::Value fixtures = parse(halvex.writeToString(loaded.world))["body"][0]["fixture"];
    for (const Json::Value& fixture : fixtures)
    {
        // Matching by name keeps the check independent of fixture order, which changes because
        // Box2D puts new fixtures at the head of a body's list.
        bool oneSided = fixture["name"] == "both";
        EXPECT_EQ(oneSided, fixture["edge"].isMember("hasVertex0"));
        EXPECT_EQ(oneSided, fixture["edge"].isMember("vertex3"));
    }
}

TEST(Compat, ChainGhostVerticesAreExtrapolatedWhenMissing)
{
    Halvex halvex(true);
    Loaded loaded;
    load(halvex, R"({"body": [ {"fixture": [
        {"name": "bare", "chain": {"vertices": {"x": [0, 1, 3], "y": [0, 1, 1]}}},
        {"name": "ghosts", "chain": {"vertices": {"x": [0, 1], "y": [0, 0]},
          "hasPrevVertex": true, "prevVertex": {"x": -5, "y": 5},
          "hasNextVertex": true, "nextVertex": {"x": 6, "y": 6}}},
        {"name": "loop", "loop": {"vertices": {"x": [0, 1, 1], "y": [0, 0, 1]}}}
    ]} ]})",
         loaded);
    ASSERT_NE(nullptr, loaded.world) << loaded.output;
    auto* bare = static_cast<b2ChainShape*>(halvex.getFixtureByName("bare")->GetShape());
    // A missing ghost mirrors the second point through the first: 2 * (0, 0) - (1, 1) = (-1, -1).
    // At the other end, 2 * (3, 1) - (1, 1) = (5, 1).
    EXPECT_EQ(b2Vec2(-1.0f, -1.0f), bare->m_prevVertex);
    EXPECT_EQ(b2Vec2(5.0f, 1.0f), bare->m_nextVertex);
    auto* ghosts = static_cast<b2ChainShape*>(halvex.getFixtureByName("ghosts")->GetShape());
    EXPECT_EQ(b2Vec2(-5.0f, 5.0f), ghosts->m_prevVertex);
    EXPECT_EQ(b2Vec2(6.0f, 6.0f), ghosts->m_nextVertex);

    Json::Value fixtures = parse(halvex.writeToString(loaded.world))["body"][0]["fixture"];
    // Fixtures are written in list order, newest first, so the loop read last comes out at index
    // 0.
    const Json::Value& loop = fixtures[0];
    EXPECT_EQ("loop", loop["name"].asString());
    ASSERT_TRUE(loop.isMember("chain"));
    // A loop is written as an ordinary chain. Its three points become four because Box2D repeats
    // the first one at the end to close it.
    EXPECT_EQ(4u, loop["chain"]["vertices"]["x"].size());
    for (const Json::Value& fixture : fixtures)
    {
        // The library's chain shape holds both ghost vertices in each case, so even the chain read
        // without them is written with them.
        EXPECT_TRUE(fixture["chain"]["hasPrevVertex"].asBool());
        EXPECT_TRUE(fixture["chain"]["hasNextVertex"].asBool());
    }
}

TEST(Compat, TwoSidedChainOptionHoldsWhatFallsFromEitherSide)
{
    // A chain laid left to right is solid only from below.
    const std::string scene = R"({"gravity": {"x": 0, "y": -10}, "body": [
        {"fixture": [ {"name": "floor", "friction": 0.5,
          "chain": {"vertices": {"x": [-5, 0, 5], "y": [0, 0, 0]}}} ]},
        {"type": 2, "awake": true, "position": {"x": 0, "y": 2}, "massData-mass": 1,
         "fixture": [ {"density": 1, "polygon": {"vertices": {"x": [-0.5, 0.5, 0.5, -0.5],
                                                               "y": [-0.5, -0.5, 0.5, 0.5]}}} ]}
    ]})";
    // Loads the scene afresh, lets it run for two seconds and returns the height of the box. It
    // also reports how many fixtures carry the floor's name, since the option changes that number.
    auto restingHeight = [&](bool twoSided, int& floorFixtures)
    {
        Halvex halvex(true);
        EXPECT_FALSE(halvex.getTwoSidedChains());
        // The option has to be set before loading, because it decides how the chain is built.
        halvex.setTwoSidedChains(twoSided);
        Loaded loaded;
        load(halvex, scene, loaded);
        std::vector<b2Fixture*> floor;
        floorFixtures = halvex.getFixturesByName("floor", floor);
        // Any extra fixture made for the second side must carry the same material as the first.
        for (b2Fixture* fixture : floor)
        {
            EXPECT_EQ(0.5f, fixture->GetFriction());
        }
        // Box2D adds new bodies at the head of its list, so the head is the box, which comes last
        // in the JSON.
        b2Body* box = loaded.world->GetBodyList();
        for (int i = 0; i < 120; ++i)
        {
            loaded.world->Step(1.0f / 60.0f, 8, 3);
        }
        return box->GetPosition().y;
    };
    int fixtures = 0;
    // Two seconds of free fall cover about 20 m, so a box that passes through the floor ends far
    // below -1.
    EXPECT_LT(restingHeight(false, fixtures), -1.0f);
    EXPECT_EQ(1, fixtures);
    // The box is 1 m high, so it rests with its centre near 0.5; the bound of 0.4 leaves room for
    // solver slop.
    EXPECT_GT(restingHeight(true, fixtures), 0.4f);
    EXPECT_EQ(2, fixtures);
}

TEST(Compat, StaticBodiesAreNeverWrittenAwakeAndActiveMeansEnabled)
{
    Halvex halvex(true);
    Loaded loaded;
    load(halvex, R"({"body": [ {"type": 0, "awake": true},
                               {"type": 2, "awake": true, "active": false} ]})",
         loaded);
    ASSERT_NE(nullptr, loaded.world);
    // The list runs newest first: the head is the dynamic body and the next one is static. The
    // written array keeps this order, so bodies[0] is the dynamic body too.
    b2Body* dynamic = loaded.world->GetBodyList();
    EXPECT_FALSE(dynamic->IsEnabled());
    EXPECT_FALSE(dynamic->GetNext()->IsAwake());
    Json::Value bodies = parse(halvex.writeToString(loaded.world))["body"];
    // A disabled body still records its awake flag; only the static one goes without the key.
    EXPECT_TRUE(bodies[0]["awake"].asBool());
    EXPECT_FALSE(bodies[0]["active"].asBool());
    EXPECT_FALSE(bodies[1].isMember("awake"));
}

TEST(Compat, LinearVelocityIsTheVelocityOfTheBodyOrigin)
{
    Halvex halvex(true);
    Loaded loaded;
    load(halvex, R"({"body": [ {"type": 2, "awake": true, "angularVelocity": 2,
        "linearVelocity": {"x": 1, "y": 0}, "massData-mass": 1, "massData-I": 2,
        "massData-center": {"x": 0.5, "y": 0}} ]})",
         loaded);
    ASSERT_NE(nullptr, loaded.world);
    b2Body* body = loaded.world->GetBodyList();
    EXPECT_EQ(b2Vec2(1.0f, 0.0f), body->GetLinearVelocityFromLocalPoint(b2Vec2(0.0f, 0.0f)));
    // Box2D stores the velocity of the centre of mass. The centre lies 0.5 to the right of the
    // origin and the body turns at 2 rad/s, which adds 2 * 0.5 = 1 upwards to the (1, 0) from the
    // file. Writing has to take this away again, or the velocity would shift on each round trip.
    EXPECT_EQ(b2Vec2(1.0f, 1.0f), body->GetLinearVelocity());
    Json::Value written = parse(halvex.writeToString(loaded.world))["body"][0];
    EXPECT_EQ(1, written["linearVelocity"]["x"].asInt());
    EXPECT_EQ(0, written["linearVelocity"]["y"].asInt());
}

TEST(Compat, JointsBetweenBodiesThatCannotMoveStepInertAndFinite)
{
    // A static ground and a kinematic platform moving right at 1 m/s: no joint
    // between them may move either or turn the world to NaN, as in 2.3.
    const char* const joints[] = {
        R"({"type": "distance", "bodyA": 0, "bodyB": 1, "length": 2, "frequency": 3,
            "dampingRatio": 0.5})",
        R"({"type": "distance", "bodyA": 0, "bodyB": 1, "length": 2})",
        R"({"type": "rope", "bodyA": 0, "bodyB": 1, "maxLength": 1e7})",
        R"({"type": "wheel", "bodyA": 0, "bodyB": 1, "localAxisA": {"x": 0, "y": 1},
            "springFrequency": 4, "springDampingRatio": 0.7, "enableMotor": true,
            "motorSpeed": 3, "maxMotorTorque": 10})",
        R"({"type": "mouse", "bodyA": 0, "bodyB": 1, "target": {"x": 5, "y": 5},
            "maxForce": 1000, "frequency": 5, "dampingRatio": 0.7})",
        R"({"type": "revolute", "bodyA": 0, "bodyB": 1, "enableLimit": true,
            "lowerLimit": -1e7, "upperLimit": 1e7, "enableMotor": true, "motorSpeed": 1,
            "maxMotorTorque": 5})",
        R"({"type": "prismatic", "bodyA": 0, "bodyB": 1, "localAxisA": {"x": 1, "y": 0},
            "enableLimit": true, "lowerLimit": -1e7, "upperLimit": 1e7})",
        R"({"type": "pulley", "bodyA": 0, "bodyB": 1, "groundAnchorA": {"x": 0, "y": 5},
            "groundAnchorB": {"x": 1, "y": 5}, "lengthA": 5, "lengthB": 3, "ratio": 1})",
        R"({"type": "weld", "bodyA": 0, "bodyB": 1, "refAngle": 0.5})",
        R"({"type": "friction", "bodyA": 0, "bodyB": 1, "maxForce": 5, "maxTorque": 5})",
    };
    // Box2D starts its islands from awake bodies that are not static, so the kinematic platform is
    // what makes the joint reach the solver. Both inverse masses are 0 there, and an unguarded
    // effective mass would be a division by zero.
    for (const char* joint : joints)
    {
        Halvex halvex(true);
        Loaded loaded;
        load(halvex,
             std::string(R"({"body": [ {"type": 0},
            {"type": 1, "position": {"x": 0, "y": 2}, "linearVelocity": {"x": 1, "y": 0},
             "awake": true} ], "joint": [)") +
                 joint + "]}",
             loaded);
        ASSERT_NE(nullptr, loaded.world) << joint << loaded.output;
        for (int i = 0; i < 60; ++i)
        {
            loaded.world->Step(1.0f / 60.0f, 8, 3);
        }
        b2Body* platform = loaded.world->GetBodyList();
        b2Body* ground = platform->GetNext();
        EXPECT_EQ(b2Vec2(0.0f, 0.0f), ground->GetPosition()) << joint;
        // Sixty steps at 1 m/s cover one metre. The tolerance absorbs rounding in the sums; y has
        // no velocity and must stay exactly 2.
        EXPECT_NEAR(1.0f, platform->GetPosition().x, 1e-4f) << joint;
        EXPECT_EQ(2.0f, platform->GetPosition().y) << joint;
        EXPECT_EQ(b2Vec2(1.0f, 0.0f), platform->GetLinearVelocity()) << joint;

        Halvex again(true);
        Loaded reloaded;
        // Having stepped, the joint must also be written with values that the reader accepts
        // again.
        load(again, halvex.writeToString(loaded.world), reloaded);
        EXPECT_NE(nullptr, reloaded.world) << joint << reloaded.output;
    }
}

TEST(Compat, WheelAxesAreOfUnitLength)
{
    // Box2D's wheel joint takes its axis as it is; the fuzzer found worlds that
    // an axis of length 2 or more turned NaN.
    OneJoint wheel(R"({"type": "wheel", "bodyA": 1, "bodyB": 0, "localAxisA": {"x": 2, "y": 0},
                       "springFrequency": 4, "springDampingRatio": 0.7})");
    auto* joint = static_cast<b2WheelJoint*>(wheel.joint);
    // The axis (2, 0) keeps its direction and is scaled to length 1 while loading; the written
    // file then holds the unit axis and not the original.
    EXPECT_EQ(b2Vec2(1.0f, 0.0f), joint->GetLocalAxisA());
    for (int i = 0; i < 60; ++i)
    {
        wheel.loaded.world->Step(1.0f / 60.0f, 8, 3);
    }
    EXPECT_TRUE(Halvex::isFinite(joint->GetBodyA()));
    Json::Value axis = wheel.written()["localAxisA"];
    EXPECT_EQ(1, axis["x"].asInt());
}
