// The cost of one headless frame of every registered scene, next to the cost of the physics
// step inside that frame, and how both grow when a scene carries more bodies.

#include "Framework/Shell.h"
#include "SceneLoads.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <string>

namespace
{
constexpr int k_warmupFrames = 300;
constexpr int k_measuredFrames = 1000;
constexpr double k_frameBudgetUs = 1000.0; // a sixteenth of the 16 ms frame period

constexpr float k_boxHalfSize = 0.4f;
constexpr float k_loadSpacing = 1.0f;
// Bombs leave in a spread of directions, so that they keep moving where there is no gravity.
constexpr float k_bombSpeed = 5.0f;
constexpr float k_bombDirectionStep = 2.4f;

// Arrows go one at a time from the launcher; this many frames apart they do not collide.
constexpr int k_framesBetweenArrows = 8;
constexpr unsigned char k_fireArrowKey = 'q';

enum class Load
{
    Bombs,
    Boxes,
    Arrows,
};

struct LoadKind
{
    const char* name;
    Load load;
};

constexpr LoadKind k_loadKinds[] = {
    {"bombs", Load::Bombs},
    {"boxes", Load::Boxes},
    {"arrows", Load::Arrows},
};

// The build checks every kind of the list of scenes against these names.
Load loadOf(const std::string& kind)
{
    for (const LoadKind& entry : k_loadKinds)
        if (kind == entry.name)
            return entry.load;
    return Load::Bombs;
}

// One scene run headless exactly as the application's frame loop runs it.
class SceneRun
{
  public:
    explicit SceneRun(int row)
    {
        m_shell.testIndex = row;
        m_shell.Start();
    }

    void Frame()
    {
        m_shell.RunFrame();
        m_shell.SwitchSceneIfSelected();
    }

    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            Frame();
    }

    b2World* World() const { return m_shell.CurrentTest()->GetWorld(); }
    Shell& GetShell() { return m_shell; }

  private:
    Shell m_shell;
};

b2Body* addBody(b2World* world, const b2Vec2& position, const b2Shape& shape, float density,
                bool bullet)
{
    b2BodyDef bd;
    bd.type = b2_dynamicBody;
    bd.position = position;
    bd.bullet = bullet;
    b2Body* body = world->CreateBody(&bd);
    body->CreateFixture(&shape, density);
    return body;
}

// A square grid of bodies, one metre apart, centred on what the camera shows.
void addGrid(SceneRun& run, Load load, int count)
{
    int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
    b2Vec2 center = run.GetShell().settings.viewCenter;
    b2Vec2 corner = center - 0.5f * k_loadSpacing * b2Vec2(columns - 1.0f, columns - 1.0f);
    b2CircleShape bomb;
    bomb.m_radius = Test::k_bombRadius;
    b2PolygonShape box;
    box.SetAsBox(k_boxHalfSize, k_boxHalfSize);
    for (int i = 0; i < count; ++i)
    {
        b2Vec2 position = corner + k_loadSpacing * b2Vec2(static_cast<float>(i % columns),
                                                          static_cast<float>(i / columns));
        if (load == Load::Bombs)
        {
            float direction = k_bombDirectionStep * static_cast<float>(i);
            addBody(run.World(), position, bomb, Test::k_bombDensity, true)
                ->SetLinearVelocity(k_bombSpeed * b2Vec2(std::cos(direction), std::sin(direction)));
        }
        else
            addBody(run.World(), position, box, 1.0f, false);
    }
}

void fireArrows(SceneRun& run, int count)
{
    for (int i = 0; i < count; ++i)
    {
        run.GetShell().Keyboard(k_fireArrowKey);
        run.Frames(k_framesBetweenArrows);
    }
}

void addLoad(SceneRun& run, Load load, int count)
{
    if (load == Load::Arrows)
        fireArrows(run, count);
    else
        addGrid(run, load, count);
}

// Times every frame and sums the world's own measure of its step inside that frame.
void measureFrames(benchmark::State& state, SceneRun& run)
{
    using Clock = std::chrono::steady_clock;
    double frameUs = 0.0;
    double stepUs = 0.0;
    for (auto _ : state)
    {
        Clock::time_point start = Clock::now();
        run.Frame();
        frameUs += std::chrono::duration<double, std::micro>(Clock::now() - start).count();
        stepUs += 1000.0 * run.World()->GetProfile().step;
    }
    double frames = static_cast<double>(state.iterations());
    state.counters["frame_us"] = frameUs / frames;
    state.counters["step_us"] = stepUs / frames;
    state.counters["frame/step"] = stepUs > 0.0 ? frameUs / stepUs : 0.0;
    state.counters["budget%"] = 100.0 * frameUs / frames / k_frameBudgetUs;
    state.counters["bodies"] = run.World()->GetBodyCount();
}

void sceneFrame(benchmark::State& state, int row)
{
    SceneRun run(row);
    run.Frames(k_warmupFrames);
    measureFrames(state, run);
}

void stressedFrame(benchmark::State& state, int row, Load load, int count)
{
    SceneRun run(row);
    addLoad(run, load, count);
    run.Frames(k_warmupFrames);
    measureFrames(state, run);
}

void configure(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Iterations(k_measuredFrames)->Unit(benchmark::kMicrosecond);
}

void registerBenchmarks()
{
    for (int row = 0; g_testEntries[row].createFunction != nullptr; ++row)
        configure(benchmark::RegisterBenchmark(
            ("Frame/" + std::string(g_testEntries[row].name)).c_str(), sceneFrame, row));
    // The registry and the loads are written from the same list, row for row.
    for (int row = 0; g_testEntries[row].createFunction != nullptr; ++row)
    {
        const SceneLoad& stress = k_sceneLoads[row];
        for (int count : stress.counts)
        {
            std::string name = "Stress/" + std::string(stress.scene) + "/" + stress.kind + ":" +
                               std::to_string(count);
            configure(benchmark::RegisterBenchmark(name.c_str(), stressedFrame, row,
                                                   loadOf(stress.kind), count));
        }
    }
}
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    registerBenchmarks();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
