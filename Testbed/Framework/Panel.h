#pragma once

#include "Framework/Shell.h"

// The control panel docked along the right edge of the window: scene list, solver settings,
// draw flags and the four buttons, all bound to the shell's live state.
void drawPanel(Shell& shell);
