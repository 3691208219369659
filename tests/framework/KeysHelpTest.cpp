// The panel's keys help, from the list of scenes: every registered scene that has keys of its own
// has its lines, each an input and an action, and a scene the list gives no keys has none.
#include "Framework/KeysHelp.h"
#include "Framework/Test.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <fstream>
#include <set>
#include <string>

namespace
{
// The scenes whose "keys" in the list of scenes is empty.
std::set<std::string> scenesWithoutKeys()
{
    std::ifstream file(SCENE_LIST);
    Json::Value list;
    std::string errors;
    EXPECT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), file, &list, &errors)) << errors;
    std::set<std::string> names;
    for (const Json::Value& scene : list["scenes"])
        if (scene["keys"].asString().empty())
            names.insert(scene["name"].asString());
    return names;
}
} // namespace

TEST(KeysHelp, EveryRegisteredSceneWithKeysOfItsOwnHasItsLines)
{
    const std::set<std::string> withoutKeys = scenesWithoutKeys();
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
