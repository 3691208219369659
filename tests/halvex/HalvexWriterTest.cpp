// Writing worlds: order, indices, per-kind keys and safe file replacement.
#include "HalvexTestSupport.h"

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace halvextest;

namespace
{
b2Body* addBody(b2World& world, b2BodyType type, b2Vec2 position)
{
    b2BodyDef def;
    def.type = type;
    def.position = position;
    b2Body* body = world.CreateBody(&def);
    if (type == b2_dynamicBody)
    {
        b2PolygonShape box;
        box.SetAsBox(0.5f, 0.5f);
        body->CreateFixture(&box, 1.0f);
    }
    return body;
}
} // namespace

TEST(Writer, EmptyWorldHasGravityAndFlagsOnly)
{
    Halvex halvex(true);
    b2World world(b2Vec2(0.0f, -10.0f));
    Json::Value document = parse(halvex.writeToString(&world));
    EXPECT_EQ((std::vector<std::string>{"allowSleep", "autoClearForces", "continuousPhysics",
                                        "gravity", "subStepping", "warmStarting"}),
              document.getMemberNames());
    EXPECT_EQ("", halvex.writeToString(nullptr));
}

TEST(Writer, BodiesNewestFirstAndGearJointsLast)
{
    Halvex halvex(false);
    b2World world(b2Vec2(0.0f, 0.0f));
    b2Body* first = addBody(world, b2_staticBody, b2Vec2(0.0f, 0.0f));
    addBody(world, b2_dynamicBody, b2Vec2(1.0f, 0.0f));
    b2Body* last = addBody(world, b2_dynamicBody, b2Vec2(2.0f, 0.0f));

    b2RevoluteJointDef revolute;
    revolute.Initialize(first, last, b2Vec2(2.0f, 0.0f));
    b2Joint* hinge = world.CreateJoint(&revolute);
    b2PrismaticJointDef prismatic;
    prismatic.Initialize(first, last->GetNext(), b2Vec2(1.0f, 0.0f), b2Vec2(1.0f, 0.0f));
    b2Joint* slider = world.CreateJoint(&prismatic);
    b2GearJointDef gearDef;
    gearDef.bodyA = last;
    gearDef.bodyB = last->GetNext();
    gearDef.joint1 = hinge;
    gearDef.joint2 = slider;
    gearDef.ratio = 1.0f;
    world.CreateJoint(&gearDef);
    // World order: gear, slider, hinge.

    Json::Value document = parse(halvex.writeToString(&world));
    const Json::Value& joints = document["joint"];
    ASSERT_EQ(3u, joints.size());
    EXPECT_EQ("prismatic", joints[0]["type"].asString());
    EXPECT_EQ("revolute", joints[1]["type"].asString());
    EXPECT_EQ(2, joints[1]["bodyA"].asInt());
    EXPECT_EQ(0, joints[1]["bodyB"].asInt());
    EXPECT_EQ("gear", joints[2]["type"].asString());
    EXPECT_EQ(1, joints[2]["joint1"].asInt());
    EXPECT_EQ(0, joints[2]["joint2"].asInt());
    EXPECT_EQ(Json::realValue, joints[2]["ratio"].type());
    EXPECT_EQ(1.0, joints[2]["ratio"].asDouble());

    EXPECT_EQ(halvex.writeToString(&world), halvex.writeToString(&world));
}

TEST(Writer, JointValuesFollowTheLibrary)
{
    Halvex halvex(true);
    b2World world(b2Vec2(0.0f, 0.0f));
    b2Body* ground = addBody(world, b2_staticBody, b2Vec2(0.0f, 0.0f));
    b2Body* a = addBody(world, b2_dynamicBody, b2Vec2(-2.0f, 0.0f));
    b2Body* b = addBody(world, b2_dynamicBody, b2Vec2(2.0f, 0.0f));

    b2RevoluteJointDef revolute;
    revolute.Initialize(a, b, b2Vec2(0.0f, 0.0f));
    revolute.referenceAngle = 0.25f;
    world.CreateJoint(&revolute);
    b2PulleyJointDef pulley;
    pulley.Initialize(a, b, b2Vec2(-2.0f, 5.0f), b2Vec2(2.0f, 5.0f), a->GetPosition(),
                      b->GetPosition(), 1.0f);
    world.CreateJoint(&pulley);
    b2MouseJointDef mouse;
    mouse.bodyA = ground;
    mouse.bodyB = b;
    mouse.target.Set(2.5f, 0.5f);
    mouse.maxForce = 10.0f;
    world.CreateJoint(&mouse);

    a->SetTransform(b2Vec2(-2.0f, 1.0f), 0.7f);
    b->SetTransform(b2Vec2(2.0f, -1.0f), -0.4f);

    Json::Value document = parse(halvex.writeToString(&world));
    const Json::Value& mouseJoint = document["joint"][0];
    const Json::Value& pulleyJoint = document["joint"][1];
    const Json::Value& revoluteJoint = document["joint"][2];
    EXPECT_FLOAT_EQ(0.25f, revoluteJoint["refAngle"].asFloat());
    EXPECT_FLOAT_EQ(4.0f, pulleyJoint["lengthA"].asFloat());
    EXPECT_FLOAT_EQ(6.0f, pulleyJoint["lengthB"].asFloat());
    b2Vec2 anchor = b->GetWorldPoint(b2Vec2(0.5f, 0.5f));
    EXPECT_NE(0.5f, anchor.x);
    EXPECT_FLOAT_EQ(anchor.x, mouseJoint["anchorB"]["x"].asFloat());
    EXPECT_FLOAT_EQ(anchor.y, mouseJoint["anchorB"]["y"].asFloat());
}

TEST(Writer, FixtureFilterAndFlagKeys)
{
    Halvex halvex(false);
    b2World world(b2Vec2(0.0f, 0.0f));
    b2Body* body = addBody(world, b2_dynamicBody, b2Vec2(0.0f, 0.0f));
    b2Filter filter;
    filter.groupIndex = -3;
    filter.categoryBits = 0x8000;
    body->GetFixtureList()->SetFilterData(filter);
    body->SetBullet(true);
    body->SetSleepingAllowed(false);
    body->SetEnabled(false);
    body->SetFixedRotation(true);

    Json::Value document = parse(halvex.writeToString(&world));
    const Json::Value& written = document["body"][0];
    EXPECT_EQ(-3, written["fixture"][0]["filter-groupIndex"].asInt());
    EXPECT_EQ(32768, written["fixture"][0]["filter-categoryBits"].asInt());
    EXPECT_FALSE(written["fixture"][0].isMember("filter-maskBits"));
    EXPECT_TRUE(written["bullet"].asBool());
    EXPECT_FALSE(written["allowSleep"].asBool());
    EXPECT_FALSE(written["active"].asBool());
    EXPECT_TRUE(written["fixedRotation"].asBool());
}

TEST(Writer, FailedFileWriteKeepsTheOldFile)
{
    Halvex halvex(true);
    b2World world(b2Vec2(0.0f, -10.0f));
    for (int i = 0; i < 200; ++i)
    {
        addBody(world, b2_dynamicBody, b2Vec2(static_cast<float>(i), 0.0f));
    }
    std::string path = testing::TempDir() + "halvex_keep.json";
    std::ofstream(path) << "old contents";

    // A file size limit makes the write fail half way; the child reports how it went.
    pid_t child = fork();
    if (child == 0)
    {
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::string output = printedBy([&] { halvex.writeToFile(&world, path.c_str()); });
        _exit(output == "Could not open file " + path + " for writing\n" ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ("old contents", readText(path));

    EXPECT_TRUE(halvex.writeToFile(&world, path.c_str()));
    EXPECT_EQ(200u, parse(readText(path))["body"].size());
    std::remove(path.c_str());

    bool written = true;
    EXPECT_EQ("Could not open file /no/such/dir/x.json for writing\n",
              printedBy([&] { written = halvex.writeToFile(&world, "/no/such/dir/x.json"); }));
    EXPECT_FALSE(written);
}
