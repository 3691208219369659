#pragma once

#include "Framework/Shell.h"

// "Selection": the body the last click selected, its fixtures and joints, with the values a
// learner tunes editable in place.
void selectionSection(Shell& shell);
