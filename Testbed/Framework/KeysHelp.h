#pragma once

#include <string>
#include <vector>

// One line of the keys help the panel shows: an input and what it does.
struct KeyHelp
{
    std::string input;
    std::string action;
};

// A scene's own keys as the list of scenes (Tests/scenes.json) gives them, for the web page too:
// "INPUT: ACTION, INPUT: ACTION".
struct SceneKeysText
{
    const char* scene;
    const char* keys;
};
// One row a registered scene, ended by a null row; written by the build with the registry.
extern const SceneKeysText g_sceneKeys[];

// The keys and mouse actions every scene answers to.
const std::vector<KeyHelp>& commonKeys();

// The scene's own keys, by its name in the registry; none for a scene without keys of its own or
// a scene file.
std::vector<KeyHelp> sceneKeys(const char* sceneName);
