// Helpers shared by the scene-file tests.
#pragma once

#include "Halvex.h"
#include "HalvexReference.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>

namespace halvextest
{
// Loads documents for the tests and compares them as JSON trees. load reads a text with the test's
// own Halvex, keeps the world and the printed messages in a Loaded, then has expectSameVerdict
// read the same text along two paths. For a round trip, the second document goes through parse and
// inLoadedOrder before expectSameValue compares it with the first. load does not check for a null
// world, so callers must do that before using it.
inline std::string dataPath(const std::string& name)
{
    return std::string(TEST_SOURCE_DIR) + "/data/" + name;
}

// Binary mode keeps the line endings as they are in the file. A file that can't be opened gives an
// empty string.
inline std::string readText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// ASSERT needs a function that returns void, so bad text is recorded as a failure and the test
// goes on with whatever was parsed.
inline Json::Value parse(const std::string& text)
{
    Json::Value root;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::istringstream stream(text);
    EXPECT_TRUE(Json::parseFromStream(builder, stream, &root, &errors)) << errors;
    return root;
}

// Runs the action and returns what it printed to standard output.
inline std::string printedBy(const std::function<void()>& action)
{
    // GoogleTest allows one capture of standard output at a time, so the action must not call
    // printedBy itself.
    testing::internal::CaptureStdout();
    action();
    return testing::internal::GetCapturedStdout();
}

// Owns the world and deletes it at the end of the scope. Hand it on by reference, since a copy
// would delete the same world twice.
struct Loaded
{
    b2World* world = nullptr;
    std::string output;
    ~Loaded() { delete world; }
};

// The fast reader and the JsonCpp path give the same world or the same message.
inline void expectSameVerdict(const std::string& text, bool twoSidedChains = false)
{
    using halvexreference::verdictOf;
    if (halvexreference::roundsTwiceDifferently(text))
    {
        return;
    }
    halvexreference::Verdict fast = verdictOf(text, twoSidedChains, true);
    halvexreference::Verdict reference = verdictOf(text, twoSidedChains, false);
    EXPECT_EQ(reference.output, fast.output) << "the readers disagree on " << text.substr(0, 200);
    EXPECT_EQ(reference.hex, fast.hex) << "the readers disagree on " << text.substr(0, 200);
    EXPECT_EQ(reference.decimal, fast.decimal) << "the readers disagree on " << text.substr(0, 200);
}

// Every document a test loads is also read by both paths, which must agree.
inline void load(Halvex& halvex, const std::string& text, Loaded& loaded)
{
    // Captured before the verdicts run, so nothing they print can end up in loaded.output.
    loaded.output = printedBy([&] { loaded.world = halvex.readFromString(text); });
    expectSameVerdict(text, halvex.getTwoSidedChains());
}

inline int countBodies(b2World* world)
{
    return world->GetBodyCount();
}

inline int countFixtures(b2World* world)
{
    int count = 0;
    for (b2Body* body = world->GetBodyList(); body; body = body->GetNext())
    {
        for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext())
        {
            ++count;
        }
    }
    return count;
}

// Values the physics library recomputes on loading, compared to float rounding.
inline bool isRecomputed(const std::string& key)
{
    static const std::set<std::string> keys = {
        "anchorA",      "anchorB",         "frequency",
        "dampingRatio", "springFrequency", "springDampingRatio",
        "massData-I",   "linearVelocity",  "localAxisA",
        "lengthA",      "lengthB"};
    return keys.count(key) > 0;
}

inline bool closeEnough(float a, float b)
{
    // The floor of 1 makes the tolerance absolute for small values and relative for large ones:
    // 0.00001 at 0.5, 0.002 at 200. NaN on either side fails.
    float scale = std::max({1.0f, std::fabs(a), std::fabs(b)});
    return std::fabs(a - b) <= 1e-5f * scale;
}

// Compares two documents member by member, naming the path of each difference;
// values the library recomputes may differ by float rounding unless exact.
inline void expectSameValue(const Json::Value& expected, const Json::Value& actual,
                            const std::string& path, const std::string& key, bool exact = false)
{
    // Two whole numbers skip the tolerance and must match exactly further down. The pair exists
    // because jsonToFloat looks a value up by its name in an object.
    if (!exact && isRecomputed(key) && !expected.isObject() && !actual.isObject() &&
        !(expected.isIntegral() && actual.isIntegral()))
    {
        Json::Value pair;
        pair["a"] = expected;
        pair["b"] = actual;
        EXPECT_TRUE(closeEnough(Halvex::jsonToFloat("a", pair), Halvex::jsonToFloat("b", pair)))
            << path << ": " << expected.toStyledString() << " vs " << actual.toStyledString();
        return;
    }
    // One object is enough here, so a vector spelled differently on the other side still goes
    // through jsonToVec.
    if (!exact && isRecomputed(key) && (expected.isObject() || actual.isObject()))
    {
        Json::Value pair;
        pair["a"] = expected;
        pair["b"] = actual;
        b2Vec2 a = Halvex::jsonToVec("a", pair);
        b2Vec2 b = Halvex::jsonToVec("b", pair);
        EXPECT_TRUE(closeEnough(a.x, b.x) && closeEnough(a.y, b.y))
            << path << ": " << expected.toStyledString() << " vs " << actual.toStyledString();
        return;
    }
    if (expected.isObject() && actual.isObject())
    {
        EXPECT_EQ(expected.getMemberNames(), actual.getMemberNames()) << path;
        for (const std::string& name : expected.getMemberNames())
        {
            if (actual.isMember(name))
            {
                expectSameValue(expected[name], actual[name], path + "/" + name, name, exact);
            }
        }
        return;
    }
    if (expected.isArray() && actual.isArray())
    {
        // A size mismatch ends only this call; the caller goes on with the remaining members.
        ASSERT_EQ(expected.size(), actual.size()) << path;
        for (Json::ArrayIndex i = 0; i < expected.size(); ++i)
        {
            // Elements inherit the key of their array, which decides whether they get the
            // tolerance.
            expectSameValue(expected[i], actual[i], path + "/" + std::to_string(i), key, exact);
        }
        return;
    }
    EXPECT_EQ(expected, actual) << path;
}

inline Json::Value reversed(const Json::Value& list)
{
    Json::Value result(Json::arrayValue);
    // The index is unsigned, so the loop stops at 0 and reads i - 1. An empty or null list gives
    // an empty array.
    for (Json::ArrayIndex i = list.size(); i > 0; --i)
    {
        result.append(list[i - 1]);
    }
    return result;
}

// A document written from a loaded world lists bodies, fixtures and the
// non-gear and gear joints in reverse; put it back into the order of the
// document that was loaded.
inline Json::Value inLoadedOrder(const Json::Value& document)
{
    Json::Value result = document;
    int bodyCount = static_cast<int>(document["body"].size());
    if (document.isMember("body"))
    {
        result["body"] = reversed(document["body"]);
        for (Json::Value& body : result["body"])
        {
            if (body.isMember("fixture"))
            {
                body["fixture"] = reversed(body["fixture"]);
            }
        }
    }
    if (document.isMember("joint"))
    {
        Json::Value plain(Json::arrayValue);
        Json::Value gears(Json::arrayValue);
        for (const Json::Value& joint : document["joint"])
        {
            (joint["type"] == "gear" ? gears : plain).append(joint);
        }
        int plainCount = static_cast<int>(plain.size());
        Json::Value joints = reversed(plain);
        for (const Json::Value& gear : reversed(gears))
        {
            joints.append(gear);
        }
        for (Json::Value& joint : joints)
        {
            // With 3 bodies, index 0 becomes 2. With 4 plain joints, a gear's joint1 of 1 becomes
            // 2; plainCount suffices because gears couple plain joints, which come first in the
            // list.
            joint["bodyA"] = bodyCount - 1 - joint["bodyA"].asInt();
            joint["bodyB"] = bodyCount - 1 - joint["bodyB"].asInt();
            // Indexing a missing member would create it, so joint1 and joint2 are touched on gears
            // only.
            if (joint["type"] == "gear")
            {
                joint["joint1"] = plainCount - 1 - joint["joint1"].asInt();
                joint["joint2"] = plainCount - 1 - joint["joint2"].asInt();
            }
        }
        result["joint"] = joints;
    }
    return result;
}
} // namespace halvextest
