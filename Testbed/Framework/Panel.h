#pragma once

#include "Framework/Shell.h"

// The control panel docked along the right edge of the window: scene list, solver settings,
// draw flags and the four buttons, all bound to the shell's live state.
void drawPanel(Shell& shell);

// Gives the panel's font a hollow box for every character it has not, in place of the '?' that
// cannot be told from a real one. Call after ImGui::CreateContext, before the first frame.
void addMissingGlyphBox();
