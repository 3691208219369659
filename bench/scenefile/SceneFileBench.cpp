// What watching an open scene file costs next to the frame it runs in: a watched 10,000-body
// file stepped frame by frame as the frame loop does, with and without Watch, and the watcher's
// look at the disk on its own, both when it stats the file and when its interval skips the look.

#include "Framework/Shell.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

constexpr int k_bodyCount = 10000;
constexpr int k_columns = 100;
constexpr float k_spacing = 3.0f;
constexpr float k_halfSize = 0.5f;
constexpr int k_warmupFrames = 60;

// Boxes on a grid drifting slowly in every direction with no gravity, so that none sleeps and
// neighbours now and then collide.
fs::path writeLevel()
{
    fs::path path =
        fs::temp_directory_path() / ("scenefile-bench-" + std::to_string(::getpid()) + ".json");
    b2World world(b2Vec2(0.0f, 0.0f));
    b2PolygonShape box;
    box.SetAsBox(k_halfSize, k_halfSize);
    for (int i = 0; i < k_bodyCount; ++i)
    {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position.Set(k_spacing * static_cast<float>(i % k_columns),
                         k_spacing * static_cast<float>(i / k_columns));
        def.linearVelocity.Set(std::cos(static_cast<float>(i)), std::sin(static_cast<float>(i)));
        def.allowSleep = false;
        world.CreateBody(&def)->CreateFixture(&box, 1.0f);
    }
    std::string error;
    if (!saveSceneFile(&world, SceneNames(), path.string(), false, error))
        std::fprintf(stderr, "%s\n", error.c_str());
    return path;
}

const fs::path& level()
{
    static const fs::path path = writeLevel();
    return path;
}

void runFrames(benchmark::State& state, bool watch)
{
    Shell shell;
    shell.StartWithSceneFile(level().string(), watch);
    shell.Start();
    for (int frame = 0; frame < k_warmupFrames; ++frame)
        shell.RunFrame();
    for (auto _ : state)
        shell.RunFrame();
    state.counters["bodies"] = shell.CurrentTest()->GetWorld()->GetBodyCount();
}

void BM_FrameWatched(benchmark::State& state)
{
    runFrames(state, true);
}
BENCHMARK(BM_FrameWatched)->Unit(benchmark::kMicrosecond)->MinTime(3.0);

void BM_FrameUnwatched(benchmark::State& state)
{
    runFrames(state, false);
}
BENCHMARK(BM_FrameUnwatched)->Unit(benchmark::kMicrosecond)->MinTime(3.0);

// Every call looks at the disk: what one check costs in the frame that makes it.
void BM_WatchLook(benchmark::State& state)
{
    FileWatcher watcher(level().string(), FileWatcher::Clock::duration::zero());
    for (auto _ : state)
        benchmark::DoNotOptimize(watcher.Changed());
}
BENCHMARK(BM_WatchLook)->Unit(benchmark::kMicrosecond);

// Within the interval: what the check costs in every other frame.
void BM_WatchSkip(benchmark::State& state)
{
    FileWatcher watcher(level().string());
    for (auto _ : state)
        benchmark::DoNotOptimize(watcher.Changed());
}
BENCHMARK(BM_WatchSkip)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    fs::remove(level(), ignored);
    return 0;
}
