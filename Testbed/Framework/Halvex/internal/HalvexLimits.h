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

namespace halvex
{
namespace limits
{
// Every position, coordinate, radius, anchor, length, angle, limit, speed,
// friction and the gravity: at most this far from 0.
const float k_maxSize = 1e7f;
// A distance between two such points, as a pulley's sides are written: a body
// origin and an anchor of that size from it, and a ground anchor.
const float k_maxSpan = 5.0f * k_maxSize;
// The mass of a dynamic body and its rotational inertia about its centre,
// when not 0: within these.
const float k_minMass = 1e-15f;
const float k_maxMass = 1e15f;
// A spring's stiffness or damping below this is none at all: the solver's
// soft-constraint term 1 / (h (damping + h stiffness)) overflows on a tiny
// spring (a wheel spring of 1.6e-19 Hz turned its world NaN).
const float k_minSoftness = 1e-15f;
// What one body adds to a joint's effective-mass matrix, 1 / mass plus the
// squared distance from its centre to the anchor over its rotational inertia,
// at most: the solver's 3 x 3 determinants overflow beyond about 7e12 (a
// prismatic joint on a body of inertia 2.4e-12 anchored 6 m from its centre
// turned its world NaN).
const float k_maxLeverage = 1e12f;
} // namespace limits
} // namespace halvex
