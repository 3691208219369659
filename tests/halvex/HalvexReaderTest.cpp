// Reading documents: defaults, notes, joint list places and gear joints.
#include "HalvexTestSupport.h"

#include <cfloat>
#include <cstdint>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace halvextest;

namespace
{
// Members without the outer braces, so that a test can append a "joint" list before document()
// closes the object. Joints refer to these bodies by place: 0 is static, 1 is dynamic and stands
// at (1, 0).
const char* const k_twoBodies = R"(
    "body": [ {"type": 0}, {"type": 2, "position": {"x": 1, "y": 0}} ]
)";

// Wraps a list of members in braces; an empty list gives "{}", a valid document with everything at
// its default.
std::string document(const std::string& members)
{
    return "{" + members + "}";
}

// Box2D puts a new joint at the head of the world's list, so walking it gives the newest first.
// Inserting each at the front turns that round: a list of gear, slider, hinge comes back as hinge,
// slider, gear.
std::vector<b2Joint*> jointsInCreationOrder(b2World* world)
{
    std::vector<b2Joint*> joints;
    for (b2Joint* joint = world->GetJointList(); joint; joint = joint->GetNext())
    {
        joints.insert(joints.begin(), joint);
    }
    return joints;
}
} // namespace

// Checks the notes printed for several settings, then the flags of a world read from an empty
// object.
TEST(Reader, WorldFlagsDefaultToOffAndNotesFollowTheSettings)
{
    // Auto clear forces is noted when it is off, the other settings when they are on. The closing
    // line about recreated behaviour comes once after one or more notes, and not at all without
    // them.
    const struct
    {
        const char* members;
        const char* notes;
    } cases[] = {
        {"", "Note: world is not set to auto clear forces.\n"
             "Recreated behaviour may differ from original.\n"},
        {R"("autoClearForces": true)", ""},
        {R"("autoClearForces": true, "warmStarting": true, "continuousPhysics": true)",
         "Note: world is set to use warm starting.\n"
         "Note: world is set to use continuous physics.\n"
         "Recreated behaviour may differ from original.\n"},
        {R"("autoClearForces": true, "subStepping": true)",
         "Note: world is set to use sub stepping.\nRecreated behaviour may differ from "
         "original.\n"},
    };
    for (const auto& c : cases)
    {
        Halvex halvex(false);
        Loaded loaded;
        load(halvex, document(c.members), loaded);
        ASSERT_NE(nullptr, loaded.world) << c.members;
        EXPECT_EQ(c.notes, loaded.output) << c.members;
    }

    // Box2D itself starts a world with sleeping, warm starting and continuous physics on. A
    // document that leaves the keys out must still get them off, so the reader has to set them
    // rather than leave Box2D's values.
    Halvex halvex(false);
    Loaded loaded;
    load(halvex, "{}", loaded);
    EXPECT_FALSE(loaded.world->GetAllowSleeping());
    EXPECT_FALSE(loaded.world->GetWarmStarting());
    EXPECT_FALSE(loaded.world->GetContinuousPhysics());
    EXPECT_FALSE(loaded.world->GetSubStepping());
    EXPECT_EQ(b2Vec2(0.0f, 0.0f), loaded.world->GetGravity());
}

// A null ends the list instead of being passed over: "a" is built, "b" is not, and the load still
// succeeds. The warning counts what is lost: of 3 elements, 1 comes after element 1.
TEST(Reader, BodyArrayStopsAtTheFirstNull)
{
    Halvex halvex(false);
    Loaded loaded;
    load(halvex, R"({"body": [ {"name": "a"}, null, {"name": "b"} ]})", loaded);
    ASSERT_NE(nullptr, loaded.world);
    EXPECT_EQ(1, loaded.world->GetBodyCount());
    EXPECT_EQ(nullptr, halvex.getBodyByName("b"));
    EXPECT_EQ("\"body\" element 1 is null: the list ends there and its 1 later elements are not "
              "read",
              halvex.warnings().front());
}

// Compares a body without mass data to one with it, and checks the defaults for keys left out.
TEST(Reader, BodyDefaultsAndMassDataDecideTheMass)
{
    Halvex halvex(false);
    Loaded loaded;
    load(halvex, R"({"body": [
        {"type": 2, "fixture": [ {"density": 5, "circle": {"radius": 1}} ]},
        {"type": 2, "awake": true, "massData-mass": 3, "massData-I": 2,
         "massData-center": {"x": 0.5, "y": 0}}
    ]})",
         loaded);
    ASSERT_NE(nullptr, loaded.world);
    // The body list runs from newest to oldest, so its head is the second body of the document.
    b2Body* withMass = loaded.world->GetBodyList();
    b2Body* plain = withMass->GetNext();
    // The fixture's density would give 5 times pi, about 15.7. Without mass data in the document
    // the mass is 1 instead, though the density itself is kept on the fixture.
    EXPECT_EQ(1.0f, plain->GetMass());
    // A missing "awake" means asleep, while the sleeping permission and the enabled flag default
    // to true.
    EXPECT_FALSE(plain->IsAwake());
    EXPECT_TRUE(plain->IsSleepingAllowed());
    EXPECT_TRUE(plain->IsEnabled());
    EXPECT_EQ(1.0f, plain->GetGravityScale());
    EXPECT_EQ(5.0f, plain->GetFixtureList()->GetDensity());
    // A b2FixtureDef starts with a friction of 0.2; a document without the key must give 0.
    EXPECT_EQ(0.0f, plain->GetFixtureList()->GetFriction());
    EXPECT_EQ(3.0f, withMass->GetMass());
    // Box2D keeps the inertia about the centre of mass and converts it back when asked: 2 - 3 *
    // 0.25 = 1.25 is stored, and 1.25 + 0.75 gives 2 again. The comparison leaves room for
    // rounding in those steps.
    EXPECT_FLOAT_EQ(2.0f, withMass->GetInertia());
    EXPECT_EQ(b2Vec2(0.5f, 0.0f), withMass->GetLocalCenter());
    EXPECT_TRUE(withMass->IsAwake());
}

// Three fixtures are described and two are made: one has two shapes, one has none, and one has
// filter bits too wide for their field.
TEST(Reader, FixtureShapeChoiceFiltersAndNames)
{
    Halvex halvex(false);
    Loaded loaded;
    load(halvex, R"({"body": [ {"type": 2, "fixture": [
        {"name": "both", "circle": {"radius": 1},
         "polygon": {"vertices": {"x": [0, 1, 0], "y": [0, 0, 1]}}},
        {"name": "none"},
        {"name": "bits", "filter-categoryBits": 98304, "filter-maskBits": 3,
         "filter-groupIndex": -3, "sensor": true, "edge": {"vertex2": {"x": 1, "y": 0}}}
    ]} ]})",
         loaded);
    ASSERT_NE(nullptr, loaded.world);
    EXPECT_EQ(2, countFixtures(loaded.world));
    ASSERT_NE(nullptr, halvex.getFixtureByName("both"));
    // With two shape keys the circle wins, and the polygon is reported in the warnings below.
    EXPECT_EQ(b2Shape::e_circle, halvex.getFixtureByName("both")->GetType());
    EXPECT_EQ(nullptr, halvex.getFixtureByName("none"));
    b2Fixture* bits = halvex.getFixtureByName("bits");
    ASSERT_NE(nullptr, bits);
    // Box2D's category is 16 bits wide: 98304 is 0x18000, and dropping the bit above the sixteenth
    // leaves 0x8000. The group index is signed, so -3 comes through unchanged.
    EXPECT_EQ(0x8000, bits->GetFilterData().categoryBits);
    EXPECT_EQ(3, bits->GetFilterData().maskBits);
    EXPECT_EQ(-3, bits->GetFilterData().groupIndex);
    EXPECT_TRUE(bits->IsSensor());
    EXPECT_EQ((std::vector<std::string>{
                  "body 0 fixture 0: \"polygon\" is not built: the fixture already has \"circle\"",
                  "body 0 fixture 1: no fixture is made: it has no shape key",
                  "Note: world is not set to auto clear forces."}),
              halvex.warnings());
}

// Covers joint keys with a twist: a prismatic axis under "localAxis1", a reference angle written
// as the hexadecimal bits of a float, and a mouse joint with both a target and an anchor.
TEST(Reader, JointKeysThatNeedCare)
{
    Halvex halvex(false);
    Loaded loaded;
    load(halvex, document(std::string(k_twoBodies) + R"(, "joint": [
        {"type": "prismatic", "bodyA": 0, "bodyB": 1, "localAxis1": {"x": 0, "y": 1},
         "name": "slider"},
        {"type": "weld", "bodyA": 0, "bodyB": 1, "refAngle": "3E800000", "name": "weld"},
        {"type": "weld", "bodyA": 0, "bodyB": 1, "name": "older weld"},
        {"type": "mouse", "bodyA": 0, "bodyB": 1, "target": {"x": 3, "y": 4},
         "anchorB": {"x": 1, "y": 0}, "maxForce": 100, "frequency": 5, "dampingRatio": 0.7,
         "name": "mouse"}
    ])"),
         loaded);
    ASSERT_NE(nullptr, loaded.world);
    auto* slider = static_cast<b2PrismaticJoint*>(halvex.getJointByName("slider"));
    auto* weld = static_cast<b2WeldJoint*>(halvex.getJointByName("weld"));
    auto* mouse = static_cast<b2MouseJoint*>(halvex.getJointByName("mouse"));
    // The casts above do not check the joint's type and pass null through, so a missing name has
    // to stop the test before the pointers are used.
    ASSERT_TRUE(slider && weld && mouse);
    EXPECT_EQ(b2Vec2(0.0f, 1.0f), slider->GetLocalAxisA());
    // A weld keeps its reference angle; files without one load as before.
    EXPECT_EQ(0.25f, weld->GetReferenceAngle());
    EXPECT_EQ(0.0f,
              static_cast<b2WeldJoint*>(halvex.getJointByName("older weld"))->GetReferenceAngle());
    // Box2D fixes a mouse joint's anchor on the body from the target it is created with; a later
    // SetTarget moves the target alone. Target (3, 4) and anchor (1, 0) can therefore both hold
    // only when the joint is created at the anchor and its target is set afterwards.
    EXPECT_EQ(b2Vec2(3.0f, 4.0f), mouse->GetTarget());
    EXPECT_EQ(b2Vec2(1.0f, 0.0f), mouse->GetAnchorB());
    EXPECT_EQ(100.0f, mouse->GetMaxForce());
}

// Seven joints are listed and three are made. One has an unknown type, one has no type, and two
// name body 3 or -1 in a document of two bodies; all four are skipped without failing the read.
TEST(Reader, SkippedJointsKeepTheirPlacesAndGearsComeLast)
{
    Halvex halvex(false);
    Loaded loaded;
    load(halvex, document(std::string(k_twoBodies) + R"(, "joint": [
        {"type": "gear", "bodyA": 0, "bodyB": 1, "joint1": 2, "joint2": 5, "ratio": 2,
         "name": "gear"},
        {"type": "unknown", "bodyA": 0, "bodyB": 1},
        {"bodyA": 0, "bodyB": 1},
        {"type": "revolute", "bodyA": 0, "bodyB": 1, "name": "hinge"},
        {"type": "revolute", "bodyA": 3, "bodyB": 1},
        {"type": "revolute", "bodyA": -1, "bodyB": 1},
        {"type": "prismatic", "bodyA": 0, "bodyB": 1, "name": "slider"}
    ])"),
         loaded);
    ASSERT_NE(nullptr, loaded.world) << loaded.output;
    // The gear stands first in the document but must be created last, because Box2D needs both of
    // its joints to exist when it is made.
    std::vector<b2Joint*> joints = jointsInCreationOrder(loaded.world);
    ASSERT_EQ(3u, joints.size());
    EXPECT_EQ(halvex.getJointByName("hinge"), joints[0]);
    EXPECT_EQ(halvex.getJointByName("slider"), joints[1]);
    auto* gear = static_cast<b2GearJoint*>(joints[2]);
    EXPECT_EQ(e_gearJoint, gear->GetType());
    // The hinge is element 3 of the array and the slider element 6, yet the gear names them 2 and
    // 5. That fits a count that leaves the gear out and keeps a place for each skipped joint;
    // closing up the gaps would make the gear pick the wrong joints or none.
    EXPECT_EQ(halvex.getJointByName("hinge"), gear->GetJoint1());
    EXPECT_EQ(halvex.getJointByName("slider"), gear->GetJoint2());
    EXPECT_EQ(2.0f, gear->GetRatio());
}

// Reads two documents of the same layout with one object. Joint places must start afresh with each
// read, while the names of both reads stay available.
TEST(Reader, OneObjectReadsTwoDocuments)
{
    const std::string joints = R"(, "joint": [
        {"type": "revolute", "bodyA": 0, "bodyB": 1},
        {"type": "revolute", "bodyA": 0, "bodyB": 1},
        {"type": "gear", "bodyA": 0, "bodyB": 1, "joint1": 0, "joint2": 1}
    ])";
    Halvex halvex(false);
    Loaded first;
    Loaded second;
    load(halvex, document(R"("body": [ {"name": "one"}, {"type": 2} ])" + joints), first);
    load(halvex, document(R"("body": [ {"name": "two"}, {"type": 2} ])" + joints), second);
    ASSERT_TRUE(first.world && second.world);
    // The gear was created last, so it is the head of the joint list.
    auto* gear = static_cast<b2GearJoint*>(second.world->GetJointList());
    ASSERT_EQ(e_gearJoint, gear->GetType());
    // Were the places carried over from the first read, joint 0 of the second document would name
    // a joint of the first world, and the gear would tie two worlds together.
    for (b2Joint* joint = first.world->GetJointList(); joint; joint = joint->GetNext())
    {
        EXPECT_NE(joint, gear->GetJoint1());
        EXPECT_NE(joint, gear->GetJoint2());
    }
    EXPECT_NE(nullptr, halvex.getBodyByName("one"));
    EXPECT_NE(nullptr, halvex.getBodyByName("two"));
}

// Goes from no path at all to a missing file, a file that does not parse and a string that does
// not parse.
TEST(Reader, MissingAndBrokenFiles)
{
    Halvex halvex(false);
    b2World* world = nullptr;
    // A null path is refused without printing, unlike the missing file after it.
    EXPECT_EQ("", printedBy([&] { world = halvex.readFromFile(nullptr); }));
    EXPECT_EQ("Could not open file no-such-racetrack.json for reading\n",
              printedBy([&] { world = halvex.readFromFile("no-such-racetrack.json"); }));
    EXPECT_EQ(nullptr, world);

    std::string broken = testing::TempDir() + "halvex_broken.json";
    std::ofstream(broken) << "{ \"body\": [ }";
    std::string output = printedBy([&] { world = halvex.readFromFile(broken.c_str()); });
    EXPECT_EQ(nullptr, world);
    // A parse failure names its source, the path here and "string" below, and then gives the place
    // on a line of its own.
    EXPECT_EQ(0u, output.find("Failed to parse " + broken + "\n* Line 1")) << output;
    std::remove(broken.c_str());

    output = printedBy([&] { world = halvex.readFromString("[1, 2"); });
    EXPECT_EQ(0u, output.find("Failed to parse string\n* Line 1")) << output;
    EXPECT_EQ(halvex::ErrorCode::parseError, halvex.lastErrorInfo().code);
    EXPECT_EQ(1, halvex.lastErrorInfo().line);
    // Columns count from 1. The text has five characters, so an end that comes too early is
    // reported at column 6.
    EXPECT_EQ(6, halvex.lastErrorInfo().column);
}

TEST(Reader, WhatIsNoRegularFileOrTooLargeIsRefusedUnread)
{
    // mkdtemp writes the folder's name over the X characters, so this has to be a writable array
    // and not a string literal.
    char pattern[] = "/tmp/halvex_filesXXXXXX";
    std::string folder = mkdtemp(pattern);
    std::string sparse = folder + "/sparse.json";
    std::ofstream(sparse).close();
    // The cast comes before the shift because an int is too narrow to be shifted by 40.
    ASSERT_EQ(0, truncate(sparse.c_str(), off_t(1) << 40)); // 1 TB, no disk used
    std::string small = folder + "/small.json";
    std::ofstream(small) << "{\"body\": [ {\"type\": 2} ] }";
    // The rows give each path a limit and the exact refusal. The default limit, 1073741824, is 2
    // to the 30th. /dev/zero has no size to look up beforehand, so its row needs the reader to
    // count what it has read; it is refused for its size, not for being no regular file.
    const struct
    {
        std::string path;
        size_t limit;
        halvex::ErrorCode code;
        std::string message;
    } cases[] = {
        {folder + "/missing.json", halvex::k_defaultMaxFileSize, halvex::ErrorCode::fileNotFound,
         "Could not open file " + folder + "/missing.json for reading"},
        {folder, halvex::k_defaultMaxFileSize, halvex::ErrorCode::notRegularFile,
         "Could not read file " + folder + ": it is a folder, not a regular file"},
        {sparse, halvex::k_defaultMaxFileSize, halvex::ErrorCode::tooLarge,
         "Could not read file " + sparse + ": it is larger than the limit of 1073741824 bytes " +
             "(Halvex::setMaxFileSize)"},
        {small, 10, halvex::ErrorCode::tooLarge,
         "Could not read file " + small + ": it is larger than the limit of 10 bytes " +
             "(Halvex::setMaxFileSize)"},
        {"/dev/zero", 1000, halvex::ErrorCode::tooLarge,
         "Could not read file /dev/zero: it is larger than the limit of 1000 bytes " +
             std::string("(Halvex::setMaxFileSize)")},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.path);
        Halvex halvex(true);
        halvex.setMaxFileSize(test.limit);
        b2World* world = nullptr;
        EXPECT_EQ(test.message + "\n",
                  printedBy([&] { world = halvex.readFromFile(test.path.c_str()); }));
        EXPECT_EQ(nullptr, world);
        EXPECT_EQ(test.code, halvex.lastErrorInfo().code);
    }
    // The file refused above at a limit of 10 bytes loads at 1000, so the limit was the reason and
    // not the content.
    Halvex halvex(true);
    halvex.setMaxFileSize(1000);
    EXPECT_NE(nullptr, halvex.readWorldFromFile(small.c_str()));
    // rmdir removes empty folders only, so the files go first.
    unlink(sparse.c_str());
    unlink(small.c_str());
    rmdir(folder.c_str());
}

// A name is a key of its object only when every byte agrees: names that share a key's length,
// first and last byte, that hold a key or a NUL, or that differ only in case, are unknown.
TEST(Reader, NamesNearTheKeysAreUnknownKeys)
{
    const std::string document = R"({"gravitx": 0, "body": [{"type": 2, "agle": 1, "angle": 1,
        "ANGLE": 2, "anglee": 3, "angl": 4, "anxle": 5, "": 6, "name\u0000": 7,
        "position": {"x": 1, "xx": 2, "": 3}, "massData-I": 1, "massData-J": 2,
        "fixture": [{"circle": {"radius": 1, "radiuss": 2}, "density": 1, "densitx": 2}]}, {}],
        "joint": [{"type": "revolute", "bodyA": 0, "bodyB": 1, "motorSpeed": 1, "motorSpeee": 2,
        "rotorSpeed": 3}]})";
    halvex::Options options;
    options.quiet = true;
    Halvex halvex(options);
    std::unique_ptr<b2World> world = halvex.readWorldFromBuffer(document.data(), document.size());
    ASSERT_NE(nullptr, world) << halvex.lastError();
    // Within one object the warnings follow the byte order of the keys, not their order in the
    // document: the empty key first, then capitals, then small letters. Keys inside a vector carry
    // its name and a dot, as in "position.xx", while "radiuss" inside the circle is reported
    // without a prefix.
    const std::vector<std::string> expected = {
        "unknown key \"gravitx\" ignored",
        "body 0: unknown key \"\" ignored",
        "body 0: unknown key \"ANGLE\" ignored",
        "body 0: unknown key \"agle\" ignored",
        "body 0: unknown key \"angl\" ignored",
        "body 0: unknown key \"anglee\" ignored",
        "body 0: unknown key \"anxle\" ignored",
        "body 0: unknown key \"massData-J\" ignored",
        std::string("body 0: unknown key \"name") + '\0' + "\" ignored",
        "body 0: unknown key \"position.\" ignored",
        "body 0: unknown key \"position.xx\" ignored",
        "body 0 fixture 0: unknown key \"densitx\" ignored",
        "body 0 fixture 0: unknown key \"radiuss\" ignored",
        "joint 0: unknown key \"motorSpeee\" ignored",
        "joint 0: unknown key \"rotorSpeed\" ignored",
        "Note: world is not set to auto clear forces.",
    };
    EXPECT_EQ(expected, halvex.warnings());
    expectSameVerdict(document);
}

// More long key names than the reader keeps copies of, and names that share a known key's
// length and its first, middle and last bytes: each is still its own key.
TEST(Reader, EveryLongKeyNameIsItsOwnPastTheKeptNames)
{
    // Adding 1000 to the index gives four digits each time, 1000 to 1299. All these names have the
    // same length, and their byte order is the order in which they are made, so the expected list
    // needs no sorting.
    const int unknownCount = 300;
    // The odd key has the 15 characters of "angularVelocity" and the same first, eighth and last
    // one. A lookup that compared just these would take the 5 for the angular velocity.
    std::string document = R"({"body": [{"type": 2, "aqqqqqqVqqqqqqy": 5, )";
    std::vector<std::string> expected;
    for (int i = 0; i < unknownCount; ++i)
    {
        std::string key = "unknownLongKey" + std::to_string(1000 + i);
        document += "\"" + key + "\": " + std::to_string(i) + ", ";
        expected.push_back("body 0: unknown key \"" + key + "\" ignored");
    }
    // It goes in front because "a" sorts before the "u" of the other unknown keys.
    expected.insert(expected.begin(), "body 0: unknown key \"aqqqqqqVqqqqqqy\" ignored");
    expected.push_back("Note: world is not set to auto clear forces.");
    // The real keys come after the 300 unknown ones, so they must still be recognised once the
    // reader keeps no more copies of names.
    document += R"("angularVelocity": 2, "linearVelocity": {"x": 3, "y": 4}}]})";
    halvex::Options options;
    options.quiet = true;
    Halvex halvex(options);
    std::unique_ptr<b2World> world = halvex.readWorldFromBuffer(document.data(), document.size());
    ASSERT_NE(nullptr, world) << halvex.lastError();
    EXPECT_EQ(expected, halvex.warnings());
    // The value is 2 from the true key, not 5 from the one that resembles it.
    EXPECT_EQ(2.0f, world->GetBodyList()->GetAngularVelocity());
    EXPECT_EQ(b2Vec2(3.0f, 4.0f), world->GetBodyList()->GetLinearVelocity());
    expectSameVerdict(document);
}

TEST(Reader, CommentsAreAllowed)
{
    Halvex halvex(false);
    Loaded loaded;
    // Covers both comment styles. The line comment ends at the \n; without it the closing brackets
    // would belong to the comment and the document would be cut short.
    load(halvex, "/* scene */ {\"body\": [ {\"type\": 2 //dynamic\n } ]}", loaded);
    ASSERT_NE(nullptr, loaded.world);
    EXPECT_EQ(b2_dynamicBody, loaded.world->GetBodyList()->GetType());
}

TEST(Reader, AByteOrderMarkIsSkipped)
{
    // The three bytes are the UTF-8 byte order mark. The hexadecimal escape ends at the brace, as
    // that is no hexadecimal digit; a letter from a to f there would be drawn into it.
    const std::string text = "\xEF\xBB\xBF{\"body\": [ {\"type\": 2} ]}";
    Halvex halvex(false);
    Loaded loaded;
    load(halvex, text, loaded);
    ASSERT_NE(nullptr, loaded.world) << loaded.output;
    EXPECT_EQ(1, loaded.world->GetBodyCount());

    // The mark has to be skipped when reading from a file as well as from a string. Binary mode
    // writes the bytes exactly as given.
    std::string path = testing::TempDir() + "halvex_bom.json";
    std::ofstream(path, std::ios::binary) << text;
    b2World* world = nullptr;
    printedBy([&] { world = halvex.readFromFile(path.c_str()); });
    EXPECT_NE(nullptr, world);
    delete world;
    std::remove(path.c_str());
}

// Reads each number as a fixture's density and expects the float nearest to the decimal text, not
// the float nearest to a double made from it.
TEST(Reader, DecimalsRoundOnceToTheNearestFloat)
{
    // The first two texts lie to either side of 1 + 2^-24, halfway between 1 and the next float,
    // and both become exactly that midpoint as doubles. Rounding the double again would go to even
    // and give 1 for both, which is wrong for the first. In the FLT_MAX row, rounding first to a
    // double can reach the midpoint, from which the next step goes to infinity.
    const struct
    {
        const char* text;
        float expected;
    } cases[] = {
        {"1.0000000596046448", 1.00000012f},  // just above the midpoint its double is on
        {"1.0000000596046447", 1.0f},         // just below it
        {"1.000000059604644775390625", 1.0f}, // the midpoint itself: to even
        {"3.40282356779733651e38", FLT_MAX},  // below the midpoint past FLT_MAX
        {"0.1", 0.1f},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.text);
        Halvex halvex(false);
        halvex.setQuiet(true);
        std::string document =
            std::string(R"({"body": [{"type": 2, "massData-mass": 1, "fixture": [{"circle":
            {"radius": 1}, "density": )") +
            test.text + "}]}]}";
        std::unique_ptr<b2World> world(halvex.readFromString(document));
        ASSERT_NE(nullptr, world) << halvex.lastError();
        EXPECT_EQ(test.expected, world->GetBodyList()->GetFixtureList()->GetDensity());
    }
}

TEST(Reader, StrictReadingRefusesWhatTheDefaultLetsThrough)
{
    const struct
    {
        const char* what;
        std::string document;
        std::string strictError; // the default reading loads the document
        std::string warning;     // and warns of it so, where it drops something
    } cases[] = {
        {"text after the document", R"({"body": [{"type": 2}]} garbage)",
         "Failed to parse string\n* Line 1, Column 25\n  Extra text after the document", ""},
        {"a key given twice", "{\"body\": [{\"type\": 2,\n \"type\": 1}]}",
         "Failed to parse string\n* Line 2, Column 2\n  Duplicate key \"type\"", ""},
        {"a key given twice after CR line ends", "{\"body\": [{\"type\": 2,\r\r \"type\": 1}]}",
         "Failed to parse string\n* Line 3, Column 2\n  Duplicate key \"type\"", ""},
        {"a fractional body type", R"({"body": [{"type": 1.99}]})",
         "Invalid scene: body 0: \"type\" 1.99 is not a whole number (read as its integer part "
         "unless strict)",
         ""},
        {"fractional filter bits", R"({"body": [{"fixture": [{"filter-categoryBits": 2.5}]}]})",
         "Invalid scene: body 0 fixture 0: \"filter-categoryBits\" 2.5 is not a whole number "
         "(read as its integer part unless strict)",
         ""},
        {"a fractional body index", R"({"body": [{}, {}], "joint": [{"type": "weld",
         "bodyA": 0, "bodyB": 1.5}]})",
         "Invalid scene: joint 0: \"bodyB\" 1.5 is not a whole number (read as its integer part "
         "unless strict)",
         ""},
        {"an unknown key", R"({"body": [{"type": 2, "fixture": [{"frction": 0.5}]}]})",
         "Invalid scene: body 0 fixture 0: \"frction\" is not a key of the format", ""},
        {"an unknown key in a vector", R"({"gravity": {"x": 0, "y": -10, "z": 1}})",
         "Invalid scene: \"gravity.z\" is not a key of the format",
         "unknown key \"gravity.z\" ignored"},
        {"two shapes", R"({"body": [{"fixture": [{"circle": {}, "edge": {}}]}]})",
         "Invalid scene: body 0 fixture 0: \"edge\" is not built: the fixture already has "
         "\"circle\"",
         "body 0 fixture 0: \"edge\" is not built: the fixture already has \"circle\""},
        {"no shape", R"({"body": [{"fixture": [{"friction": 1}]}]})",
         "Invalid scene: body 0 fixture 0: no fixture is made: it has no shape key",
         "body 0 fixture 0: no fixture is made: it has no shape key"},
        {"a null in the fixtures", R"({"body": [{"fixture": [null, {"circle": {}}]}]})",
         "Invalid scene: body 0: \"fixture\" element 0 is null: the list ends there and its 1 "
         "later elements are not read",
         "body 0: \"fixture\" element 0 is null: the list ends there and its 1 later elements "
         "are not read"},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.what);
        halvex::Options options;
        options.quiet = true;
        Halvex lenient(options);
        // The world returned is a temporary and is freed at the end of the statement; the warnings
        // stay with the Halvex object.
        EXPECT_NE(nullptr, lenient.readWorldFromBuffer(test.document.data(), test.document.size()))
            << lenient.lastError();
        // An empty text means that the row makes no claim about warnings, not that there are none.
        if (!test.warning.empty())
        {
            ASSERT_FALSE(lenient.warnings().empty());
            EXPECT_EQ(test.warning, lenient.warnings().front());
        }
        // The second object gets the same options apart from strict, so the flag alone decides
        // between loading and refusing.
        options.strict = true;
        Halvex strict(options);
        EXPECT_EQ(nullptr, strict.readWorldFromBuffer(test.document.data(), test.document.size()));
        EXPECT_EQ(test.strictError, strict.lastError());
    }
    halvex::Options options;
    options.quiet = true;
    Halvex lenient(options);
    // The length 94 covers the whole literal and has to be changed with it.
    std::unique_ptr<b2World> world = lenient.readWorldFromBuffer(
        R"({"body": [{"type": 1.99, "fixture": [{"filter-categoryBits": 2.5, "circle": {"radius": 1}}]}]})",
        94);
    ASSERT_NE(nullptr, world) << lenient.lastError();
    // Fractions are cut off, not rounded: 1.99 becomes 1, a kinematic body, where rounding would
    // give 2, a dynamic one. In the same way 2.5 becomes 2.
    EXPECT_EQ(b2_kinematicBody, world->GetBodyList()->GetType());
    EXPECT_EQ(2, world->GetBodyList()->GetFixtureList()->GetFilterData().categoryBits);

    // A body index with a fraction names the body of its integer part.
    const std::string fractional = R"({"body": [{"type": 0}, {"type": 2}], "joint": [{"type":
        "weld", "bodyA": 0.5, "bodyB": 1.9}]})";
    world = lenient.readWorldFromBuffer(fractional.data(), fractional.size());
    ASSERT_NE(nullptr, world) << lenient.lastError();
    ASSERT_EQ(1, world->GetJointCount());
    // 0.5 names body 0 and 1.9 names body 1; rounding 1.9 up would name a body 2 that does not
    // exist.
    EXPECT_EQ(b2_staticBody, world->GetJointList()->GetBodyA()->GetType());
    EXPECT_EQ(b2_dynamicBody, world->GetJointList()->GetBodyB()->GetType());
}

// j2b2Joint names bodies by their places in the last read: it is refused, with nothing created
// or printed, for any other world, once that world is gone, or with no read before it. j2b2Body
// and j2b2Fixture build on what they are given, whatever was read before.
TEST(Reader, SingleObjectBuildsHoldToTheWorldOfTheLastRead)
{
    const Json::Value joint = parse(R"({"type": "weld", "bodyA": 0, "bodyB": 1})");
    const Json::Value body = parse(R"({"type": 2, "fixture": [{"circle": {"radius": 1}}]})");
    const Json::Value fixture = parse(R"({"circle": {"radius": 0.5}})");
    const std::string scene = document(k_twoBodies);
    const std::string k_otherWorld = "Invalid scene: a joint's \"bodyA\" and \"bodyB\" name "
                                     "bodies of the last read, and the world is not the one it "
                                     "built";
    // Each row prepares a Halvex with some history and returns a world in which the joint must be
    // refused; the loop then builds a body and a fixture in that same world.
    const struct
    {
        const char* what;
        std::function<std::unique_ptr<b2World>(Halvex&)> prepare; // the world to build into
        std::string jointError;
    } cases[] = {
        {"no earlier read", [](Halvex&) { return std::make_unique<b2World>(b2Vec2_zero); },
         k_otherWorld},
        {"another live world",
         [&](Halvex& halvex)
         {
             std::unique_ptr<b2World> read(halvex.readFromString(scene));
             std::unique_ptr<b2World> other = std::make_unique<b2World>(b2Vec2_zero);
             halvex.j2b2Joint(other.get(), joint);
             EXPECT_EQ(0, other->GetJointCount());
             // Had the joint joined the read world's bodies, stepping that world would abort.
             other.reset();
             read->Step(1.0f / 60.0f, 8, 3);
             // The new world is made before the local variables are destroyed, so it cannot share
             // the address of the world that was read. By the time the loop tries the joint, that
             // world is gone.
             return std::make_unique<b2World>(b2Vec2_zero);
         },
         k_otherWorld},
        {"a deleted world",
         [&](Halvex& halvex)
         {
             // Made first, so that it cannot take the deleted world's address.
             std::unique_ptr<b2World> other = std::make_unique<b2World>(b2Vec2_zero);
             delete halvex.readFromString(scene);
             return other;
         },
         k_otherWorld},
        {"a destroyed body of the world read",
         [&](Halvex& halvex)
         {
             std::unique_ptr<b2World> read(halvex.readFromString(scene));
             read->DestroyBody(read->GetBodyList()); // body 1, the newest
             // Here the world is the right one, so the refusal is about the bodies. The message
             // names both places, although only body 1 was destroyed.
             return read;
         },
         "Invalid scene: \"bodyA\" 0 or \"bodyB\" 1 is no longer a body of the world"},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.what);
        Halvex halvex(false);
        halvex.setQuiet(true);
        // The scene leaves autoClearForces out, so reading it would print a note. Quiet is
        // switched off again before the joint is tried, so that the empty output shows the refusal
        // itself prints nothing.
        std::unique_ptr<b2World> world = test.prepare(halvex);
        halvex.setQuiet(false);
        EXPECT_EQ("", printedBy([&] { EXPECT_EQ(nullptr, halvex.j2b2Joint(world.get(), joint)); }));
        EXPECT_EQ(test.jointError, halvex.lastError());
        EXPECT_EQ(halvex::ErrorCode::invalidScene, halvex.lastErrorInfo().code);
        // A refused joint must leave no trace in the world.
        EXPECT_EQ(0, world->GetJointCount());

        // The same object and world that refused the joint take a body and a fixture, since these
        // name no other bodies by place.
        b2Body* built = halvex.j2b2Body(world.get(), body);
        ASSERT_NE(nullptr, built) << halvex.lastError();
        EXPECT_EQ(b2_dynamicBody, built->GetType());
        b2Fixture* added = halvex.j2b2Fixture(built, fixture);
        ASSERT_NE(nullptr, added) << halvex.lastError();
        EXPECT_EQ(built, added->GetBody());
        EXPECT_EQ(0.5f, added->GetShape()->m_radius);
        // Stepping puts the new body and its two fixtures through the solver, which a half-built
        // object might not survive.
        world->Step(1.0f / 60.0f, 8, 3);
    }

    // The world read takes joints on its live bodies.
    Halvex halvex(false);
    halvex.setQuiet(true);
    std::unique_ptr<b2World> read(halvex.readFromString(scene));
    // The same joint description is accepted here, so the refusals above came from the world or
    // its bodies and not from the joint.
    EXPECT_NE(nullptr, halvex.j2b2Joint(read.get(), joint)) << halvex.lastError();
    read->Step(1.0f / 60.0f, 8, 3);
}

TEST(Reader, TheLargestFileSizeLimitIsNone)
{
    std::string path = testing::TempDir() + "halvex_no_limit.json";
    std::ofstream(path) << R"({"body": [ {"type": 2} ]})";
    Halvex halvex(false);
    halvex.setQuiet(true);
    // SIZE_MAX is the edge case for sums: adding even 1 to it wraps to 0, which would turn the
    // widest limit into one that refuses every file.
    halvex.setMaxFileSize(SIZE_MAX);
    EXPECT_NE(nullptr, halvex.readWorldFromFile(path.c_str())) << halvex.lastError();
    std::remove(path.c_str());
}

// An endless stream is refused holding no more than the limit and a small margin: the peak
// the read adds to the process stays within 1.25 times the limit.
TEST(Reader, AnEndlessStreamIsRefusedWithinTheLimitsMemory)
{
    // 64 MiB, large enough for the read's buffer to stand out from the other memory of the
    // process.
    const size_t k_limit = size_t(64) << 20;
    // The read runs in a child, so that the memory it takes does not stay with the test runner. As
    // the child cannot report through the test's checks, its exit code carries the result.
    pid_t child = fork();
    ASSERT_LE(0, child);
    if (child == 0)
    {
        struct rusage before;
        getrusage(RUSAGE_SELF, &before);
        Halvex halvex(false);
        halvex.setQuiet(true);
        halvex.setMaxFileSize(k_limit);
        bool refused = !halvex.readWorldFromFile("/dev/zero") &&
                       halvex.lastErrorInfo().code == halvex::ErrorCode::tooLarge;
        struct rusage after;
        getrusage(RUSAGE_SELF, &after);
        // ru_maxrss is a peak and does not fall when memory is freed, so a buffer that was too
        // large for a moment is still counted. Linux gives it in KiB.
        long addedKiB = after.ru_maxrss - before.ru_maxrss;
        // The limit is 65536 KiB, and times 5 / 4 that allows 81920 KiB. A buffer that doubled
        // past the limit, to 131072 KiB, would fail.
        _exit(refused && addedKiB <= static_cast<long>(k_limit / 1024 * 5 / 4) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    // A child ended by a signal has no exit code to compare, so the test stops here in that case.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status));
}
