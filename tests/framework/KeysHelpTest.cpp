// The panel's keys help: every scene the table names is registered, and every registered scene
// that has keys of its own has its lines, so a renamed scene cannot lose its help silently.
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
            EXPECT_TRUE(*key.input != '\0' && *key.action != '\0') << name;
    }
    EXPECT_TRUE(sceneKeys("level.json").empty());
    EXPECT_GE(commonKeys().size(), 10u);
}
