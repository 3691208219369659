#pragma once

#include "Framework/Shell.h"

// Collapsible sections of the panel below its fixed controls.

// "Scene": the running scene's parameters and a Reset button.
void sceneSection(Shell& shell);
