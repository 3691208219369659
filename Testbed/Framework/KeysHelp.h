#pragma once

#include <vector>

// One line of the keys help the panel shows: an input and what it does.
struct KeyHelp
{
    const char* input;
    const char* action;
};

// The keys and mouse actions every scene answers to.
const std::vector<KeyHelp>& commonKeys();

// The scene's own keys, by its name in the registry; none for a scene without keys of its own or
// a scene file.
const std::vector<KeyHelp>& sceneKeys(const char* sceneName);
