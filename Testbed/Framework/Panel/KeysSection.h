#pragma once

#include "Framework/Shell.h"

// "Keys": the keys every scene shares and the running scene's own.
void keysSection(Shell& shell);
