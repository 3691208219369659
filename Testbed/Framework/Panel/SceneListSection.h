#pragma once

#include "Framework/Shell.h"

// The panel's fixed controls at its top: the scene list, the solver's settings, the "Draw" group
// of draw flags and the Pause, Single Step, Restart and Quit buttons.
void sceneListSection(Shell& shell);
