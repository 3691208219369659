// The ranges within which Box2D keeps a loaded world finite. Measured by
// stepping worlds with one value raised or lowered by powers of ten and by
// fuzzing: a circle of radius 1e10 in contact gives NaN, a polygon vertex of
// 1e18 aborts in the time-of-impact code, a reference angle of 1e26 gives NaN,
// two touching fixtures of friction 3e28 give NaN (their mixed friction, the
// square root of the product, overflows);
// a mass of 1e-21 on a weld or 1e21 on a hinge gives NaN, and a mass or
// rotational inertia below 1e-38 has no finite inverse. The bounds keep a
// margin of a thousand or more below those; beyond 1e7 a float cannot tell
// points a metre apart anyway.
#pragma once

#include "Halvex.h"

namespace halvex
{
namespace limits
{
// The public table's bounds under the names the library's parts use.
const float k_maxSize = k_limits.maxSize;
const float k_maxSpan = k_limits.maxSpan;
const float k_minMass = k_limits.minMass;
const float k_maxMass = k_limits.maxMass;
// The solver's soft-constraint term 1 / (h (damping + h stiffness)) overflows on a tiny spring
// (a wheel spring of 1.6e-19 Hz turned its world NaN).
const float k_minSoftness = k_limits.minSoftness;
// The solver's 3 x 3 determinants overflow beyond about 7e12 (a prismatic joint on a body of
// inertia 2.4e-12 anchored 6 m from its centre turned its world NaN).
const float k_maxLeverage = k_limits.maxLeverage;
} // namespace limits
} // namespace halvex
