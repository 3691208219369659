// The panel's keys help, from the list of scenes: every registered scene that has keys of its own
// has its lines, each an input and an action.
#include "Framework/KeysHelp.h"
#include "Framework/Test.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST(KeysHelp, EveryRegisteredSceneWithKeysOfItsOwnHasItsLines)
{
    const std::set<std::string> withoutKeys = {"Buoyancy", "One-way walls"};
    for (int row = 0; g_testEntries[row].createFunction != nullptr; ++row)
    {
        const std::string name = g_testEntries[row].name;
        EXPECT_EQ(sceneKeys(name.c_str()).empty(), withoutKeys.count(name) == 1) << name;
        for (const KeyHelp& key : sceneKeys(name.c_str()))
            EXPECT_TRUE(!key.input.empty() && !key.action.empty()) << name << ": " << key.input;
    }
    EXPECT_TRUE(sceneKeys("level.json").empty());
    const std::vector<KeyHelp> hovercar = sceneKeys("Hovercar suspension");
    ASSERT_EQ(hovercar.size(), 2u);
    EXPECT_EQ(hovercar[0].input, "a / d");
    EXPECT_EQ(hovercar[0].action, "push left / right");
    EXPECT_EQ(hovercar[1].input, "w");
    EXPECT_EQ(hovercar[1].action, "lift");
    EXPECT_GE(commonKeys().size(), 10u);
}
