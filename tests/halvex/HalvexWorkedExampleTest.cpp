// The ground-and-ball world of the format description, built in code.
#include "HalvexTestSupport.h"

using namespace halvextest;

namespace
{
struct WorkedExample
{
    // The world owns the bodies, fixtures and joint, so ground and ball are plain pointers that
    // stay valid as long as this struct does.
    b2World world{b2Vec2(0.0f, -10.0f)};
    b2Body* ground = nullptr;
    b2Body* ball = nullptr;

    // The body names are registered with the given Halvex, not with the world. The same object
    // must therefore write the world, or the names would not be at hand for the document.
    explicit WorkedExample(Halvex& halvex)
    {
        b2BodyDef groundDef;
        ground = world.CreateBody(&groundDef);
        b2EdgeShape edge;
        edge.SetTwoSided(b2Vec2(-20.0f, 0.0f), b2Vec2(20.0f, 0.0f));
        b2FixtureDef edgeFixture;
        edgeFixture.shape = &edge;
        edgeFixture.friction = 0.6f;
        ground->CreateFixture(&edgeFixture);
        halvex.setBodyName(ground, "ground");

        b2BodyDef ballDef;
        ballDef.type = b2_dynamicBody;
        ballDef.position.Set(0.0f, 4.0f);
        ball = world.CreateBody(&ballDef);
        b2CircleShape circle;
        circle.m_radius = 0.5f;
        b2FixtureDef ballFixture;
        ballFixture.shape = &circle;
        ballFixture.density = 1.0f;
        ballFixture.friction = 0.3f;
        ballFixture.restitution = 0.5f;
        ball->CreateFixture(&ballFixture);
        halvex.setBodyName(ball, "ball");

        // The ground anchor lies at (0, 8) and the ball's centre at (0, 4), so the bodies start 8
        // - 4 = 4 apart, exactly the joint's length. With the shortest and longest length also 4,
        // the joint is a rigid rod under no strain.
        b2DistanceJointDef joint;
        joint.bodyA = ground;
        joint.bodyB = ball;
        joint.localAnchorA.Set(0.0f, 8.0f);
        joint.localAnchorB.Set(0.0f, 0.0f);
        joint.length = 4.0f;
        joint.minLength = 4.0f;
        joint.maxLength = 4.0f;
        world.CreateJoint(&joint);
    }
};
} // namespace

TEST(WorkedExample, HexDocumentIsExactlyTheDescribedOne)
{
    Halvex halvex(false);
    WorkedExample example(halvex);
    // The raw texts are compared, so key order, spacing and the form of the numbers count as well
    // as the values.
    EXPECT_EQ(readText(dataPath("worked_example_hex.json")), halvex.writeToString(&example.world));
}

TEST(WorkedExample, DecimalDocumentHoldsTheSameValuesAsPlainNumbers)
{
    Halvex hexWriter(false);
    WorkedExample hexExample(hexWriter);
    Json::Value hex = parse(hexWriter.writeToString(&hexExample.world));
    Halvex decimalWriter(true);
    WorkedExample decimalExample(decimalWriter);
    Json::Value decimal = parse(decimalWriter.writeToString(&decimalExample.world));

    EXPECT_EQ(-10.0, decimal["gravity"]["y"].asDouble());
    EXPECT_TRUE(decimal["gravity"]["x"].isInt());
    EXPECT_TRUE(decimal["body"][0]["fixture"][0]["density"].isInt());
    // 0.3f widened to double is about 0.3000000119, not 0.3, so a document that rounded the value
    // to "0.3" would fail here.
    EXPECT_DOUBLE_EQ(static_cast<double>(0.3f),
                     decimal["body"][0]["fixture"][0]["friction"].asDouble());
    // Bodies are written newest first, so body 0 is the ball and body 1 the ground.
    EXPECT_EQ(Halvex::hexToFloat(hex["body"][0]["massData-I"].asString()),
              decimal["body"][0]["massData-I"].asFloat());
    EXPECT_EQ(hex["body"][1]["fixture"][0]["edge"]["vertex1"]["y"],
              decimal["body"][1]["fixture"][0]["edge"]["vertex1"]["y"]);
}

TEST(WorkedExample, FileIsWrittenWithTheStreamWriterAndReadsBack)
{
    Halvex halvex(false);
    WorkedExample example(halvex);
    std::string path = testing::TempDir() + "halvex_worked_example.json";
    ASSERT_TRUE(halvex.writeToFile(&example.world, path.c_str()));
    // Both sides are parsed first, because the layout of the file may differ from that of the
    // string.
    EXPECT_EQ(parse(readText(dataPath("worked_example_hex.json"))), parse(readText(path)));

    Halvex reader(false);
    Loaded loaded;
    loaded.output = printedBy([&] { loaded.world = reader.readFromFile(path.c_str()); });
    ASSERT_NE(nullptr, loaded.world);
    EXPECT_EQ(2, loaded.world->GetBodyCount());
    EXPECT_EQ(1, loaded.world->GetJointCount());
    EXPECT_NE(nullptr, reader.getBodyByName("ball"));
    std::remove(path.c_str());
}
