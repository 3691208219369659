#pragma once

#include <cstdlib>

// Random numbers for the scenes from the shared rand(), which is never seeded, so every run
// repeats the same sequence.

// A float between lo and hi.
inline float RandomFloat(float lo, float hi)
{
    float r = static_cast<float>(std::rand() & 0x7FFF) / 32767.0f;
    return (hi - lo) * r + lo;
}

// A float in [0, 1]; the largest values round to 1.
inline float rnd_1()
{
    return static_cast<float>(std::rand()) / 2147483648.0f;
}
