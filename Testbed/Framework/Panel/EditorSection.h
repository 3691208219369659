#pragma once

#include "Framework/Shell.h"

// "Level editor": Edit, Play, Stop and New, the tools, undo and redo, grid snap and the values
// new bodies and joints take; the same commands the keys and the headless runner give.
void editorSection(Shell& shell);
