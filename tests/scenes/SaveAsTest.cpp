// Save as of every scene writes the names the inspector shows and reads back with the masses
// that run.

#include "Framework/Halvex/Halvex.h"
#include "Framework/Shell.h"
#include "SceneHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

constexpr int k_frames = 30;

// What a world holds that a save must keep, sorted so that the reader's order does not count.
struct Kept
{
    std::multiset<std::string> bodyNames;
    // The masses are compared exactly, without a tolerance, so a mass that comes back even one bit
    // different fails the test. Being a multiset, it also catches a lost or doubled body that
    // shares its mass with another.
    std::multiset<float> dynamicMasses;
};

// The running scene and the reader look names up differently, so the caller passes the lookup in.
// A body with an empty name is left out of the names, but if it is dynamic its mass still counts.
Kept keptOf(const b2World& world, const std::function<std::string(const b2Body*)>& nameOf)
{
    Kept kept;
    for (const b2Body* body = world.GetBodyList(); body; body = body->GetNext())
    {
        if (std::string name = nameOf(body); !name.empty())
            kept.bodyNames.insert(name);
        if (body->GetType() == b2_dynamicBody)
            kept.dynamicMasses.insert(body->GetMass());
    }
    return kept;
}

TEST(SaveAs, EverySceneKeepsTheNamesTheInspectorShowsAndItsMasses)
{
    InDataFolder inData;
    const std::string path = testing::TempDir() + "save-as.json";
    for (int row = 0; g_testEntries[row].createFunction != nullptr; ++row)
    {
        SCOPED_TRACE(g_testEntries[row].name);
        Shell shell;
        shell.testIndex = row;
        shell.Start();
        for (int frame = 0; frame < k_frames; ++frame)
            shell.RunFrame();
        // Inside a TEST body a plain Test would mean gtest's base class, so the testbed's own
        // class needs the leading colons.
        const ::Test& test = *shell.CurrentTest();
        Kept running =
            keptOf(*test.GetWorld(), [&test](const b2Body* body) { return test.BodyName(body); });

        std::string error;
        ASSERT_TRUE(shell.SaveWorld(path, false, error)) << error;
        Halvex json(false);
        json.setQuiet(true);
        std::unique_ptr<b2World> saved = json.readWorldFromFile(path.c_str());
        ASSERT_NE(saved, nullptr) << json.lastError();
        // Names are asked of the same reader that built the world, so json has to live as long as
        // this lookup. The cast is there because keptOf hands out const bodies.
        Kept read = keptOf(*saved, [&json](const b2Body* body)
                           { return json.getBodyName(const_cast<b2Body*>(body)); });
        EXPECT_EQ(read.bodyNames, running.bodyNames);
        EXPECT_EQ(read.dynamicMasses, running.dynamicMasses);
    }
    fs::remove(path);
}
} // namespace
