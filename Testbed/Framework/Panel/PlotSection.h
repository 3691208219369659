#pragma once

#include "Framework/Shell.h"

// "Plot": the selected body's height, speed, angle, angular velocity and kinetic energy, and the
// world's step time and counts, over the last 10 s of simulated time.
void plotSection(Shell& shell);
