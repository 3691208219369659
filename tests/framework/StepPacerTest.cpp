#include "Framework/StepPacer.h"

#include <gtest/gtest.h>

namespace
{
constexpr double k_periodMs = 16.0;
constexpr int k_maxSteps = 4;
constexpr double k_seconds = 10.0;

// Steps taken by frames at a steady rate over ten seconds.
int stepsAt(double framesPerSecond)
{
    StepPacer pacer(k_periodMs, k_maxSteps);
    double frameMs = 1000.0 / framesPerSecond;
    int frames = static_cast<int>(k_seconds * framesPerSecond);
    int steps = 0;
    for (int frame = 0; frame <= frames; ++frame)
        steps += pacer.StepsDue(frame * frameMs);
    return steps;
}

TEST(StepPacerTest, TheWallClockSetsThePaceWhateverTheDisplayRate)
{
    // 62.5 steps a second, as the native window's 16 ms timer gives.
    for (double rate : {30.0, 60.0, 75.0, 120.0, 144.0, 240.0})
        EXPECT_NEAR(stepsAt(rate), 625, 2) << rate << " frames a second";
}

TEST(StepPacerTest, FramesSlowerThanTheStepLimitRunInSlowMotion)
{
    EXPECT_EQ(stepsAt(10.0), 10 * 10 * k_maxSteps + 1);
    StepPacer pacer(k_periodMs, k_maxSteps);
    pacer.StepsDue(0.0);
    // A page hidden for a minute catches up by no more than one frame's steps.
    EXPECT_EQ(pacer.StepsDue(60000.0), k_maxSteps);
    EXPECT_EQ(pacer.StepsDue(60000.0), 1);
    EXPECT_EQ(pacer.StepsDue(60000.0), 0);
}

TEST(StepPacerTest, TheFirstFrameStepsAndAClockThatGoesBackStepsNone)
{
    StepPacer pacer(k_periodMs, k_maxSteps);
    EXPECT_EQ(pacer.StepsDue(5000.0), 1);
    EXPECT_EQ(pacer.StepsDue(4000.0), 0);
    EXPECT_EQ(pacer.StepsDue(4008.0), 0);
    EXPECT_EQ(pacer.StepsDue(4016.0), 1);
}
} // namespace
