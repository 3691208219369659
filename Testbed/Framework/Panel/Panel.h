#pragma once

#include "Framework/Shell.h"

// The control panel docked along the right edge of the window: the scene list, solver settings,
// draw flags and buttons, then its collapsible sections, all bound to the shell's live state.
//
// Each section lives in a file of its own in this folder (NameSection.h and .cpp) with one
// function that draws it, built from the widgets of Widgets.h; it includes no other section.
// Adding one: write the two files, list the .cpp in the panel's sources (Testbed/CMakeLists.txt)
// and call the function in its place in drawPanel.
void drawPanel(Shell& shell);
// The same panel along the right edge of a display of this size in the panel's own pixels, for a
// window that shows the panel larger than its own pixels.
void drawPanel(Shell& shell, float displayWidth, float displayHeight);

// Gives the panel's font a hollow box for every character it has not, in place of the '?' that
// cannot be told from a real one. Call after ImGui::CreateContext, before the first frame.
void addMissingGlyphBox();
