#pragma once

#include "Framework/Shell.h"

// Collapsible sections of the panel below its fixed controls.

// "Scene": the running scene's parameters and a Reset button.
void sceneSection(Shell& shell);

// "Selection": the body the last click selected, its fixtures and joints, with the values a
// learner tunes editable in place.
void selectionSection(Shell& shell);
