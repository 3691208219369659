#pragma once

#include "Framework/Shell.h"

#include <string>

// "Open file": finding files without a system dialog, which GLUT has not. The folders and scene
// files of one folder, first the folder of the path field's path, and the files opened in this
// run. Returns the file chosen to open in this frame; empty when none.
std::string openFileSection(Shell& shell, const std::string& fieldPath);
// Shows a folder in the section from the next time it is drawn, opened and scrolled into view.
void showInOpenFile(const std::string& folder);
