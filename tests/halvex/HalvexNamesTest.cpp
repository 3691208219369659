// The name tables and their lookups.
#include "HalvexTestSupport.h"

#include <algorithm>

namespace
{
// Checks how names are tied to the addresses of bodies, fixtures and joints, and how lookups find
// them again. This fixture supplies three bodies sorted by address and a Halvex object that did
// not load them, so names come from the setters. Lookups without a world search the whole table
// and answer in address order; those given a world answer in the order of that world's list. The
// tests that stand without the fixture load scenes themselves, to see names go through
// destruction, reload and writing. Lookups into a vector append to it, so a test that reuses one
// must clear it or count what it holds.
struct ThreeBodies : testing::Test
{
    b2World world{b2Vec2(0.0f, 0.0f)};
    // The world owns the bodies; these are borrowed addresses.
    std::vector<b2Body*> bodies;
    Halvex halvex{false};

    void SetUp() override
    {
        b2BodyDef def;
        for (int i = 0; i < 3; ++i)
        {
            bodies.push_back(world.CreateBody(&def));
        }
        // The allocator promises no order for bodies created in turn. After sorting, bodies[0] has
        // the lowest address, which the expected results rely on.
        std::sort(bodies.begin(), bodies.end());
    }
};
} // namespace

TEST_F(ThreeBodies, DuplicatesComeInAddressOrderAndLookupsAppend)
{
    // The highest address is named first, so a table that answered in order of naming would give
    // bodies[2] before bodies[0] and fail.
    halvex.setBodyName(bodies[2], "barrel");
    halvex.setBodyName(bodies[0], "barrel");
    halvex.setBodyName(bodies[1], "Barrel");

    std::vector<b2Body*> found;
    EXPECT_EQ(2, halvex.getBodiesByName("barrel", found));
    EXPECT_EQ((std::vector<b2Body*>{bodies[0], bodies[2]}), found);
    EXPECT_EQ(bodies[0], halvex.getBodyByName("barrel"));
    EXPECT_EQ(bodies[1], halvex.getBodyByName("Barrel"));
    EXPECT_EQ(nullptr, halvex.getBodyByName("BARREL"));

    halvex.setBodyName(bodies[1], "barrel");
    std::vector<b2Body*> held = {bodies[1], bodies[1]};
    // The result is the size of the vector afterwards, not the number of matches: two entries held
    // before plus three found make 5.
    EXPECT_EQ(5, halvex.getBodiesByName("barrel", held));
}

TEST_F(ThreeBodies, RenamingReplacesAndUnnamedAddsNothing)
{
    halvex.setBodyName(bodies[0], "first");
    halvex.setBodyName(bodies[0], "second");
    EXPECT_EQ(nullptr, halvex.getBodyByName("first"));
    EXPECT_EQ("second", halvex.getBodyName(bodies[0]));
    // Asking for the name of an unnamed body must not enter that body in the table, which the
    // search below would show.
    EXPECT_EQ("", halvex.getBodyName(bodies[1]));
    std::vector<b2Body*> empty;
    EXPECT_EQ(0, halvex.getBodiesByName("", empty));
}

TEST_F(ThreeBodies, EachKindAnswersForItself)
{
    b2CircleShape circle;
    circle.m_radius = 1.0f;
    b2Fixture* fixture = bodies[0]->CreateFixture(&circle, 0.0f);
    b2WeldJointDef weld;
    weld.bodyA = bodies[0];
    weld.bodyB = bodies[1];
    b2Joint* joint = world.CreateJoint(&weld);
    // One name on three kinds of object: each lookup must find its own kind and give a count of 1,
    // not 3.
    halvex.setBodyName(bodies[2], "water");
    halvex.setFixtureName(fixture, "water");
    halvex.setJointName(joint, "water");

    std::vector<b2Fixture*> fixtures;
    std::vector<b2Joint*> joints;
    EXPECT_EQ(1, halvex.getFixturesByName("water", fixtures));
    EXPECT_EQ(fixture, fixtures[0]);
    EXPECT_EQ(1, halvex.getJointsByName("water", joints));
    EXPECT_EQ(joint, halvex.getJointByName("water"));
    EXPECT_EQ(bodies[2], halvex.getBodyByName("water"));
    EXPECT_EQ("water", halvex.getFixtureName(fixture));
    EXPECT_EQ("water", halvex.getJointName(joint));
}

TEST(Names, AReloadThroughOneObjectNeverHandsBackTheOldWorld)
{
    Halvex halvex(true);
    halvex.setQuiet(true);
    const std::string named = R"({"body": [{"type": 2, "name": "ball"}, {"type": 0, "name": "crate",
        "fixture": [{"name": "lid", "circle": {"radius": 1}}]}],
        "joint": [{"type": "weld", "bodyA": 0, "bodyB": 1, "name": "glue"}]})";
    std::unique_ptr<b2World> level = halvex.readWorldFromBuffer(named.data(), named.size());
    ASSERT_NE(nullptr, level) << halvex.lastError();
    EXPECT_NE(nullptr, halvex.getBodyByName(level.get(), "ball"));
    EXPECT_NE(nullptr, halvex.getFixtureByName(level.get(), "lid"));
    EXPECT_NE(nullptr, halvex.getJointByName(level.get(), "glue"));
    // Frees the old world while the table still holds its names, so the next load may get the same
    // addresses for new, unnamed objects.
    level.reset();

    // The same bodies, fixture and joint without names. The like sizes make it probable that the
    // allocator hands the old addresses out again.
    const std::string unnamed = R"({"body": [{"type": 2}, {"type": 0,
        "fixture": [{"circle": {"radius": 1}}]}], "joint": [{"type": "weld", "bodyA": 0, "bodyB": 1}]})";
    std::unique_ptr<b2World> reloaded = halvex.readWorldFromBuffer(unnamed.data(), unnamed.size());
    ASSERT_NE(nullptr, reloaded);
    std::vector<b2Body*> bodies;
    std::vector<b2Fixture*> fixtures;
    std::vector<b2Joint*> joints;
    // The vector is shared by both rounds; a count of 0 holds just because neither round adds to
    // it.
    for (const char* name : {"ball", "crate"})
    {
        EXPECT_EQ(nullptr, halvex.getBodyByName(reloaded.get(), name));
        EXPECT_EQ(0, halvex.getBodiesByName(reloaded.get(), name, bodies));
    }
    EXPECT_EQ(nullptr, halvex.getFixtureByName(reloaded.get(), "lid"));
    EXPECT_EQ(0, halvex.getFixturesByName(reloaded.get(), "lid", fixtures));
    EXPECT_EQ(nullptr, halvex.getJointByName(reloaded.get(), "glue"));
    EXPECT_EQ(0, halvex.getJointsByName(reloaded.get(), "glue", joints));

    // Names stay by default, except where a new object took the address; clear() lets them go.
    halvex.clear();
    EXPECT_EQ(nullptr, halvex.getBodyByName("ball"));
    EXPECT_EQ(nullptr, halvex.getFixtureByName("lid"));
    EXPECT_EQ(nullptr, halvex.getJointByName("glue"));
}

TEST_F(ThreeBodies, ScopedLookupsFollowTheWorldsListAndForgetDropsOneName)
{
    for (b2Body* body : bodies)
    {
        halvex.setBodyName(body, "barrel");
    }
    b2World other(b2Vec2(0.0f, 0.0f));
    b2BodyDef def;
    // A body of the same name in a second world: a lookup over the whole table would find four,
    // the one limited to the first world must find three.
    halvex.setBodyName(other.CreateBody(&def), "barrel");

    std::vector<b2Body*> found;
    EXPECT_EQ(3, halvex.getBodiesByName(&world, "barrel", found));
    // Box2D puts a new body at the front of its list, so this order runs against creation and need
    // not be the address order either.
    std::vector<b2Body*> listed;
    for (b2Body* body = world.GetBodyList(); body; body = body->GetNext())
    {
        listed.push_back(body);
    }
    EXPECT_EQ(listed, found);
    EXPECT_EQ(listed.front(), halvex.getBodyByName(&world, "barrel"));

    // This body lives on without its name, while the last one loses both its place in the world
    // and its name. Of the three, listed[1] is left as the one match.
    halvex.forget(listed.front());
    world.DestroyBody(listed.back());
    halvex.forget(listed.back()); // after destruction too
    // Lookups append, so without this the three earlier results would make the count 4.
    found.clear();
    EXPECT_EQ(1, halvex.getBodiesByName(&world, "barrel", found));
    EXPECT_EQ(listed[1], found[0]);
    EXPECT_EQ("", halvex.getBodyName(listed.front()));
    // A null world gives a null result, not a search through the names of all worlds.
    EXPECT_EQ(nullptr, halvex.getBodyByName(nullptr, "barrel"));
}

TEST_F(ThreeBodies, ACopyKeepsItsOwnTablesAndMode)
{
    world.SetGravity(b2Vec2(0.0f, -10.0f));
    halvex.setBodyName(bodies[0], "kept");
    Halvex copy(halvex);
    // Built in the other mode on purpose: the equal texts below prove that assignment carries the
    // mode over along with the names.
    Halvex assigned(true);
    assigned = halvex;
    EXPECT_EQ(halvex.writeToString(&world), copy.writeToString(&world));
    EXPECT_EQ(halvex.writeToString(&world), assigned.writeToString(&world));

    // Renaming through the copies comes after the texts are compared. The original must see
    // neither change, and the assigned object must still hold the name it took over.
    copy.setBodyName(bodies[0], "copy's");
    assigned.setBodyName(bodies[1], "assigned's");
    EXPECT_EQ("kept", halvex.getBodyName(bodies[0]));
    EXPECT_EQ("", halvex.getBodyName(bodies[1]));
    EXPECT_EQ("copy's", copy.getBodyName(bodies[0]));
    EXPECT_EQ("kept", assigned.getBodyName(bodies[0]));
}

TEST(Names, EveryNameTheReaderTakesIsWrittenAsTheSameBytes)
{
    // The explicit length keeps the bytes after the NUL; without it the string would end at "a".
    const std::string nul("a\0b", 3);
    // X is no hex digit, so it ends the \xE9 escape. The byte E9 followed by X is not valid UTF-8.
    const std::string latin1 = "caf\xE9X";
    // The three-byte pattern applied to DC00: its bits split into D, 30 and 00 in hex, which gives
    // ED, B0 and 80.
    const std::string lone = "\xED\xB0\x80"; // what "\udc00" reads as
    const struct
    {
        const char* what;
        std::string document; // a body named in the document, or unnamed to be named by the program
        // The exact bytes expected in memory. The escaped pair d83d, de00, for example, joins to
        // U+1F600, which is F0 9F 98 80 in UTF-8.
        std::string name;
        // Whether writing the name must leave a warning: true for the names that are not valid
        // UTF-8.
        bool warned;
    } cases[] = {
        {"an escaped NUL", R"({"body": [{"type": 0, "name": "a\u0000b"}]})", nul, false},
        {"a lone surrogate", R"({"body": [{"type": 0, "name": "\udc00"}]})", lone, true},
        {"raw Latin-1", "{\"body\": [{\"type\": 0, \"name\": \"caf\xE9X\"}]}", latin1, true},
        {"Latin-1 from the program", R"({"body": [{"type": 0}]})", latin1, true},
        {"astral UTF-8", R"({"body": [{"type": 0, "name": "\ud83d\ude00 ok"}]})",
         "\xF0\x9F\x98\x80 ok", false},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.what);
        Halvex halvex(true);
        halvex.setQuiet(true);
        halvextest::Loaded loaded;
        halvextest::load(halvex, test.document, loaded);
        ASSERT_NE(nullptr, loaded.world);
        b2Body* body = loaded.world->GetBodyList();
        // Just the case without a name in its document comes in here. Its name holds no NUL, so
        // passing it through c_str() cuts nothing off.
        if (halvex.getBodyName(body).empty())
        {
            halvex.setBodyName(body, test.name.c_str());
        }
        EXPECT_EQ(test.name, halvex.getBodyName(body));
        std::string written = halvex.writeToString(loaded.world);
        // Must be read between the write and the reload, since each call starts the list anew.
        EXPECT_EQ(test.warned, !halvex.warnings().empty());
        halvextest::Loaded again;
        halvextest::load(halvex, written, again);
        ASSERT_NE(nullptr, again.world) << written;
        EXPECT_EQ(test.name, halvex.getBodyName(again.world->GetBodyList()));
    }
}
