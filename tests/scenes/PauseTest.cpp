// A pause changes nothing: every scene given the same inputs before a pause and the same number of
// steps ends in the same world, bit for bit, whether or not a pause of any length, with or
// without a single step in it, came between.

#include "Framework/Halvex/Halvex.h"
#include "Framework/Shell.h"
#include "SceneHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
constexpr int k_framesBefore = 20;
constexpr int k_framesAfter = 60;

// Keys pressed on the first frame and held: what drives each scene, and the space bar's bomb; a
// scene not named here gets the bomb alone.
struct SceneInput
{
    const char* scene;
    const char* keys;
};
constexpr SceneInput k_inputs[] = {
    {"Buoyancy", " "},
    {"Buoyancy - boat", "a "},
    {"One-way walls example", "dw "},
    {"One-way walls", " "},
    {"Top-down car race", "wa "},
    {"Hovercar suspension", "dw "},
    {"Sticky projectiles", "q "},
    {"Trajectories", "qd "},
    {"Conveyor belts", "qw "},
};

struct Pause
{
    const char* label;
    int frames;
    int singleStepAt; // a frame of the pause that asks for one step, or -1
};
constexpr Pause k_pauses[] = {
    {"one frame", 1, -1},
    {"five seconds", 300, -1},
    {"a single step in it", 30, 10},
};

const char* keysOf(const std::string& scene)
{
    for (const SceneInput& input : k_inputs)
        if (scene == input.scene)
            return input.keys;
    return " ";
}

// The world after the run, every number as its bit pattern. A pause of `pause` frames (none when
// null) comes after k_framesBefore frames; the steps after it make the same count in all.
std::string worldAfter(int row, const Pause* pause)
{
    std::srand(1);
    Shell shell;
    shell.testIndex = row;
    shell.Start();
    for (const char* key = keysOf(g_testEntries[row].name); *key != '\0'; ++key)
        shell.Keyboard(static_cast<unsigned char>(*key));
    for (int frame = 0; frame < k_framesBefore; ++frame)
        shell.RunFrame();
    int stepsAfter = k_framesAfter;
    if (pause != nullptr)
    {
        shell.Pause();
        for (int frame = 0; frame < pause->frames; ++frame)
        {
            if (frame == pause->singleStepAt)
            {
                shell.SingleStep();
                --stepsAfter;
            }
            shell.RunFrame();
        }
        shell.Pause();
    }
    for (int frame = 0; frame < stepsAfter; ++frame)
        shell.RunFrame();

    halvex::Options options;
    options.decimalFloats = false;
    options.quiet = true;
    return Halvex(options).writeToString(shell.CurrentTest()->GetWorld());
}

TEST(Pause, EveryScenesWorldIsTheSameWithOrWithoutAPauseOfAnyLength)
{
    InDataFolder inData;
    for (int row = 0; g_testEntries[row].createFunction != nullptr; ++row)
    {
        const char* scene = g_testEntries[row].name;
        std::string unpaused = worldAfter(row, nullptr);
        for (const Pause& pause : k_pauses)
            EXPECT_TRUE(worldAfter(row, &pause) == unpaused)
                << scene << ": a pause of " << pause.label << " changed the world";
    }
}
} // namespace
