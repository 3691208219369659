// The direct writer gives the bytes JsonCpp's styled writers give for b2j's
// value of the same world, in both spellings and both layouts.
#include "EveryKindWorld.h"
#include "HalvexTestSupport.h"

#include <cstdio>
#include <unistd.h>

using namespace halvextest;

namespace
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
std::string styledWriterText(const Json::Value& document)
{
    Json::StyledWriter writer;
    return writer.write(document);
}

std::string styledStreamWriterText(const Json::Value& document)
{
    std::ostringstream text;
    Json::StyledStreamWriter writer("   ");
    writer.write(text, document);
    return text.str();
}
#pragma GCC diagnostic pop

// JsonCpp writes a byte that is not UTF-8 as U+FFFD; the library keeps the byte.
std::string keepingBytes(std::string text, const std::string& byte)
{
    for (size_t at = text.find("\\ufffd"); at != std::string::npos; at = text.find("\\ufffd", at))
    {
        text.replace(at, 6, byte);
    }
    return text;
}

void expectStyledBytes(Halvex& halvex, b2World* world, const std::string& what,
                       const std::string& notUtf8 = "")
{
    std::string expected = keepingBytes(styledWriterText(halvex.b2j(world)), notUtf8);
    EXPECT_EQ(expected, halvex.writeToString(world)) << what;

    // One file for each test and process: other checkouts may run the same test at once.
    std::string path = testing::TempDir() + "halvex_direct_writer_" +
                       testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                       std::to_string(getpid()) + ".json";
    // A world that stepping turned non-finite, or that holds sizes beyond the reader's, is
    // written as text but never saved.
    if (halvex.lastErrorInfo().code == halvex::ErrorCode::notReadable)
    {
        EXPECT_FALSE(halvex.writeToFile(world, path.c_str())) << what;
        EXPECT_EQ(halvex::ErrorCode::notReadable, halvex.lastErrorInfo().code) << what;
        return;
    }
    ASSERT_TRUE(halvex.writeToFile(world, path.c_str())) << halvex.lastError();
    EXPECT_EQ(keepingBytes(styledStreamWriterText(halvex.b2j(world)), notUtf8), readText(path))
        << what;
    std::remove(path.c_str());
}
} // namespace

TEST(DirectWriter, GeneratedWorldsOfEveryShapeAndJointKindGiveStyledWritersBytes)
{
    for (unsigned seed = 1; seed <= 200; ++seed)
    {
        for (bool decimal : {false, true})
        {
            Halvex halvex(decimal);
            halvex.setQuiet(true);
            std::unique_ptr<b2World> world = everykind::steppedWorld(seed, halvex);
            expectStyledBytes(halvex, world.get(),
                              "seed " + std::to_string(seed) + (decimal ? " decimal" : " hex"));
        }
    }
}

TEST(DirectWriter, OddValuesAndNamesGiveStyledWritersBytes)
{
    for (bool decimal : {false, true})
    {
        Halvex halvex(decimal);
        b2World world(b2Vec2(1e-30f, -3.4e38f));
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position.Set(1e20f, -0.0f);
        def.angle = 1.0f;
        def.angularVelocity = 1.17549435e-38f;
        b2Body* body = world.CreateBody(&def);
        halvex.setBodyName(body, "\x01 \"\\/ \xc3\xa9\xe2\x82\xac \xf0\x9f\x98\x80 \xff");
        b2Vec2 points[24];
        for (int i = 0; i < 24; ++i)
        {
            points[i].Set(static_cast<float>(i) * 0.123f, static_cast<float>(i % 2));
        }
        b2ChainShape chain;
        chain.CreateChain(points, 24, b2Vec2(-1, 0), b2Vec2(4, 0));
        b2FixtureDef fixture;
        fixture.shape = &chain;
        body->CreateFixture(&fixture);
        expectStyledBytes(halvex, &world, decimal ? "decimal" : "hex", "\xff");
        b2World empty(b2Vec2(0, 0));
        expectStyledBytes(halvex, &empty, "empty world");
    }
}

// A file's text is made in pieces of about a megabyte: one far larger reads as one text.
TEST(DirectWriter, AFileOfManyPiecesGivesStyledStreamWritersBytes)
{
    b2World world(b2Vec2(0.0f, -10.0f));
    b2Body* previous = nullptr;
    for (int i = 0; i < 2500; ++i)
    {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position.Set(static_cast<float>(i) * 1.5f, 0.1f * static_cast<float>(i % 7));
        b2Body* body = world.CreateBody(&def);
        b2PolygonShape box;
        box.SetAsBox(0.5f, 0.25f, b2Vec2(0.1f, 0.0f), 0.01f * static_cast<float>(i));
        body->CreateFixture(&box, 1.0f);
        if (previous)
        {
            b2RevoluteJointDef hinge;
            hinge.Initialize(previous, body, body->GetPosition());
            world.CreateJoint(&hinge);
        }
        previous = body;
    }
    for (bool decimal : {false, true})
    {
        Halvex halvex(decimal);
        expectStyledBytes(halvex, &world, decimal ? "decimal" : "hex");
    }
}
