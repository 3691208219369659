// Loading and writing a large generated scene against the work they are made
// of: JsonCpp parsing plus building the world with direct Box2D calls, and a
// StyledWriter pass over an equivalent value.
#include "Halvex.h"

#include <benchmark/benchmark.h>

#include <cfloat>
#include <iostream>
#include <memory>
#include <sstream>

namespace
{
const int k_bodyCount = 10000;
const int k_columns = 100;
const int k_jointEvery = 3;

b2Vec2 gridPoint(int i)
{
    return b2Vec2(static_cast<float>(i % k_columns) * 3.0f,
                  static_cast<float>(i / k_columns) * 3.0f);
}

void addFixture(b2Body* body, int i)
{
    b2FixtureDef def;
    def.density = 1.0f;
    def.friction = 0.3f;
    def.restitution = 0.1f;
    b2CircleShape circle;
    b2PolygonShape polygon;
    b2EdgeShape edge;
    b2ChainShape chain;
    b2Vec2 points[] = {{-1.0f, 0.0f}, {-0.3f, 0.2f}, {0.4f, -0.1f}, {1.0f, 0.3f}};
    switch (i % 6)
    {
    case 0:
        circle.m_radius = 0.5f;
        def.shape = &circle;
        break;
    case 1:
        polygon.SetAsBox(0.5f, 0.25f, b2Vec2(0.1f, 0.0f), 0.3f);
        def.shape = &polygon;
        break;
    case 2:
        edge.SetTwoSided(b2Vec2(-1.0f, 0.0f), b2Vec2(1.0f, 0.0f));
        def.shape = &edge;
        break;
    case 3:
        chain.CreateChain(points, 4, b2Vec2(-2.0f, 0.0f), b2Vec2(2.0f, 0.0f));
        def.shape = &chain;
        break;
    case 4:
        chain.CreateLoop(points, 4);
        def.shape = &chain;
        break;
    default:
        polygon.Set(points, 4);
        def.shape = &polygon;
        break;
    }
    body->CreateFixture(&def);
}

b2Body* addBody(b2World& world, int i)
{
    b2BodyDef def;
    // Edges and chains sit on static bodies; the rest move.
    int shape = i % 6;
    def.type = (shape == 2 || shape == 3 || shape == 4) ? b2_staticBody : b2_dynamicBody;
    def.position = gridPoint(i);
    def.angle = 0.01f * static_cast<float>(i % 50);
    b2Body* body = world.CreateBody(&def);
    addFixture(body, i);
    if (i % 2 == 0)
    {
        addFixture(body, i + 1);
    }
    return body;
}

void addJoint(b2World& world, int kind, b2Body* a, b2Body* b, b2Joint*& lastRevolute,
              b2Joint*& lastPrismatic)
{
    b2Vec2 pa = a->GetPosition();
    b2Vec2 pb = b->GetPosition();
    switch (kind)
    {
    case 0:
    {
        b2RevoluteJointDef def;
        def.Initialize(a, b, pb);
        lastRevolute = world.CreateJoint(&def);
        break;
    }
    case 1:
    {
        b2PrismaticJointDef def;
        def.Initialize(a, b, pb, b2Vec2(1.0f, 0.0f));
        lastPrismatic = world.CreateJoint(&def);
        break;
    }
    case 2:
    {
        b2DistanceJointDef def;
        def.Initialize(a, b, pa, pb);
        b2LinearStiffness(def.stiffness, def.damping, 2.0f, 0.5f, a, b);
        def.minLength = 0.0f;
        def.maxLength = FLT_MAX;
        world.CreateJoint(&def);
        break;
    }
    case 3:
    {
        b2DistanceJointDef def;
        def.Initialize(a, b, pa, pb);
        def.minLength = 0.0f;
        world.CreateJoint(&def);
        break;
    }
    case 4:
    {
        b2PulleyJointDef def;
        def.Initialize(a, b, pa + b2Vec2(0.0f, 5.0f), pb + b2Vec2(0.0f, 5.0f), pa, pb, 1.0f);
        world.CreateJoint(&def);
        break;
    }
    case 5:
    {
        b2MouseJointDef def;
        def.bodyA = a;
        def.bodyB = b;
        def.target = pb + b2Vec2(0.1f, 0.1f);
        def.maxForce = 100.0f;
        b2LinearStiffness(def.stiffness, def.damping, 5.0f, 0.7f, a, b);
        world.CreateJoint(&def);
        break;
    }
    case 6:
    {
        if (lastRevolute && lastPrismatic)
        {
            b2GearJointDef def;
            def.bodyA = lastRevolute->GetBodyB();
            def.bodyB = lastPrismatic->GetBodyB();
            def.joint1 = lastRevolute;
            def.joint2 = lastPrismatic;
            def.ratio = 2.0f;
            if (def.bodyA != def.bodyB)
            {
                world.CreateJoint(&def);
            }
        }
        break;
    }
    case 7:
    {
        b2WheelJointDef def;
        def.Initialize(a, b, pb, b2Vec2(0.0f, 1.0f));
        b2LinearStiffness(def.stiffness, def.damping, 4.0f, 0.7f, a, b);
        world.CreateJoint(&def);
        break;
    }
    case 8:
    {
        b2WeldJointDef def;
        def.Initialize(a, b, pb);
        world.CreateJoint(&def);
        break;
    }
    default:
    {
        b2FrictionJointDef def;
        def.Initialize(a, b, pb);
        def.maxForce = 10.0f;
        def.maxTorque = 5.0f;
        world.CreateJoint(&def);
        break;
    }
    }
}

// The scene, built with direct Box2D calls.
std::unique_ptr<b2World> buildDirectly()
{
    auto world = std::make_unique<b2World>(b2Vec2(0.0f, -10.0f));
    std::vector<b2Body*> bodies;
    bodies.reserve(k_bodyCount);
    for (int i = 0; i < k_bodyCount; ++i)
    {
        bodies.push_back(addBody(*world, i));
    }
    b2Joint* lastRevolute = nullptr;
    b2Joint* lastPrismatic = nullptr;
    int kind = 0;
    for (int i = 0; i + 1 < k_bodyCount; i += k_jointEvery)
    {
        // Every joint's body B is dynamic, as gear joints need.
        b2Body* b = bodies[static_cast<size_t>(i + 1)];
        if (b->GetType() != b2_dynamicBody)
        {
            continue;
        }
        addJoint(*world, kind++ % 10, bodies[static_cast<size_t>(i)], b, lastRevolute,
                 lastPrismatic);
    }
    return world;
}

const std::string& sceneText(bool decimal)
{
    static std::string texts[2];
    std::string& text = texts[decimal ? 1 : 0];
    if (text.empty())
    {
        auto world = buildDirectly();
        Halvex halvex(decimal);
        text = halvex.writeToString(world.get());
    }
    return text;
}

// The loader's notes about world settings go nowhere while timing.
struct QuietOutput
{
    std::ostringstream sink;
    std::streambuf* previous = std::cout.rdbuf(sink.rdbuf());
    ~QuietOutput() { std::cout.rdbuf(previous); }
};

void reportScene(benchmark::State& state, b2World* world)
{
    state.counters["bodies"] = world->GetBodyCount();
    state.counters["joints"] = world->GetJointCount();
}

void BM_Load(benchmark::State& state)
{
    const std::string& text = sceneText(state.range(0) != 0);
    QuietOutput quiet;
    for (auto _ : state)
    {
        Halvex halvex(false);
        std::unique_ptr<b2World> world(halvex.readFromString(text));
        if (!world)
        {
            state.SkipWithError("the scene did not load");
            return;
        }
        state.PauseTiming();
        reportScene(state, world.get());
        world.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

void BM_ParseAndBuildDirectly(benchmark::State& state)
{
    const std::string& text = sceneText(state.range(0) != 0);
    for (auto _ : state)
    {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        Json::Reader reader;
        Json::Value root;
        benchmark::DoNotOptimize(reader.parse(text, root, true));
#pragma GCC diagnostic pop
        std::unique_ptr<b2World> world = buildDirectly();
        state.PauseTiming();
        reportScene(state, world.get());
        world.reset();
        root = Json::Value();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

void BM_Write(benchmark::State& state)
{
    auto world = buildDirectly();
    Halvex halvex(state.range(0) != 0);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(halvex.writeToString(world.get()));
    }
}

void BM_StyledWriterOnly(benchmark::State& state)
{
    auto world = buildDirectly();
    Halvex halvex(state.range(0) != 0);
    const Json::Value value = halvex.b2j(world.get());
    for (auto _ : state)
    {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        Json::StyledWriter writer;
        benchmark::DoNotOptimize(writer.write(value));
#pragma GCC diagnostic pop
    }
}
// The least any writer through JsonCpp pays: allocating an equivalent tree
// (a copy of one), printing it and freeing it.
void BM_CopyValueAndStyledWriter(benchmark::State& state)
{
    auto world = buildDirectly();
    Halvex halvex(state.range(0) != 0);
    const Json::Value value = halvex.b2j(world.get());
    for (auto _ : state)
    {
        Json::Value copy = value;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        Json::StyledWriter writer;
        benchmark::DoNotOptimize(writer.write(copy));
#pragma GCC diagnostic pop
    }
}
} // namespace

// Argument: 0 = hex floats, 1 = decimal floats.
BENCHMARK(BM_Load)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseAndBuildDirectly)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Write)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StyledWriterOnly)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyValueAndStyledWriter)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
