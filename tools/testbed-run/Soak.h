#pragma once

#include <cstdint>

struct SoakOptions
{
    int rounds = 0;
    int framesPerScene = 0;
    std::uint32_t seed = 0;
    // The resident size after the last round may exceed that after this round by the margin only.
    int baselineRound = 10;
    long rssMarginKb = 0;
};

// Runs every registered scene in turn for the given rounds, each scene for framesPerScene frames
// of seeded random keys, clicks, drags, shift-drags, wheel turns, bombs and panel changes, all
// in this process. Prints the resident size after every round; returns 0 when the size after the
// last round stays within the margin of the baseline round's, else 1.
int runSoak(const SoakOptions& options);
