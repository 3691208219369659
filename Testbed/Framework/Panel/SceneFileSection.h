#pragma once

#include "Framework/Shell.h"

#include <string>

// "Scene file": the path field with Open, Save as (asking before it replaces a file), Watch, and
// hex or decimal floats for saving. Returns a folder the field was asked to open, for the
// "Open file" section to show; empty otherwise.
std::string sceneFileSection(Shell& shell);
// Puts a path in the field and opens it as Open does; returns it when it is a folder.
std::string openInSceneFile(Shell& shell, const std::string& path);
// The path the field holds, with "~" expanded.
const std::string& sceneFilePath();
