#pragma once

#include "Framework/Shell.h"

// "Scene": the running scene's parameters and a Reset button.
void sceneSection(Shell& shell);
