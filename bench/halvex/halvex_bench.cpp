// Loading and writing a large generated scene against the work they are made
// of (the parse of the same text, building the world with direct Box2D calls,
// RapidJSON's PrettyWriter writing the same document) and against the JsonCpp
// paths they replace; ends with a table of the best runs, the ratios and the
// memory a load and a save peak at.
#include "EveryKindWorld.h"
#include "Halvex.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>

namespace
{
// Together with k_columns this makes a grid of 100 rows of 100 bodies. The count is also printed
// in the heading of the final table.
const int k_bodyCount = 10000;
const int k_columns = 100;
// The step between joint attempts in buildDirectly, counted in bodies. Since shapes repeat with
// period 6, changing it also changes which bodies get paired and how many attempts are skipped.
const int k_jointEvery = 3;
// Fixed, so that each call of buildDirectly starts the joint maker from the same seed.
const unsigned k_jointSeed = 1;

// Fills the grid row by row, 3 units apart. Body 250 has column 250 % 100 = 50 and row 250 / 100 =
// 2, which gives the point (150, 6); the integer division is what picks the row.
b2Vec2 gridPoint(int i)
{
    return b2Vec2(static_cast<float>(i % k_columns) * 3.0f,
                  static_cast<float>(i / k_columns) * 3.0f);
}

// The index modulo 6 picks one of six shape setups, so a run of six consecutive indices covers
// each of them once.
void addFixture(b2Body* body, int i)
{
    b2FixtureDef def;
    def.density = 1.0f;
    def.friction = 0.3f;
    def.restitution = 0.1f;
    // The shapes are declared outside the switch because def.shape holds just a pointer, which has
    // to stay valid until CreateFixture at the end. Box2D clones the shape there, so these locals
    // may go when the function returns.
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
        // The last two arguments are the ghost vertices before the first and after the last point;
        // an open chain needs them for smooth collision at its ends.
        chain.CreateChain(points, 4, b2Vec2(-2.0f, 0.0f), b2Vec2(2.0f, 0.0f));
        def.shape = &chain;
        break;
    case 4:
        chain.CreateLoop(points, 4);
        def.shape = &chain;
        break;
    default:
        // Box2D builds the convex hull of the points itself, so their order, chosen for the
        // chains, does not matter here. All four lie on the hull.
        polygon.Set(points, 4);
        def.shape = &polygon;
        break;
    }
    body->CreateFixture(&def);
}

// Even bodies carry two fixtures and odd ones a single one, so 10,000 bodies hold 15,000 fixtures.
b2Body* addBody(b2World& world, int i)
{
    b2BodyDef def;
    // Edges and chains sit on static bodies; the rest move.
    int shape = i % 6;
    // This test looks at the first fixture alone, yet it also covers the second. Second fixtures
    // come from even i, giving the pairs 0 and 1 (circle, box; dynamic), 2 and 3 (edge, chain;
    // static) and 4 and 5 (loop, polygon; static), so no chain lands on a dynamic body.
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

// The scene, built with direct Box2D calls.
std::unique_ptr<b2World> buildDirectly()
{
    auto world = std::make_unique<b2World>(b2Vec2(0.0f, -10.0f));
    // Keeps the bodies in creation order, so that the joint loop can reach body i by index;
    // Box2D's own body list offers no indexing.
    std::vector<b2Body*> bodies;
    bodies.reserve(k_bodyCount);
    for (int i = 0; i < k_bodyCount; ++i)
    {
        bodies.push_back(addBody(*world, i));
    }
    // Joints of every kind in turn, each turn ended by a gear; every joint's body B is dynamic,
    // as gear joints need.
    everykind::WorldMaker joints(k_jointSeed);
    int kindCount = static_cast<int>(everykind::k_jointKinds.size());
    int kind = 0;
    // The condition i + 1 < k_bodyCount keeps body B inside the vector.
    for (int i = 0; i + 1 < k_bodyCount; i += k_jointEvery)
    {
        b2Body* b = bodies[static_cast<size_t>(i + 1)];
        // With a step of 3, i % 6 is 0 or 3, so body B is of kind 1 or kind 4. Kind 4 is a static
        // loop and is skipped, which leaves joints at i = 0, 6, 12 and so on, between a circle
        // body and a box body. A skipped pair does not advance the joint kind.
        if (b->GetType() != b2_dynamicBody)
        {
            continue;
        }
        joints.addJoint(*world, bodies[static_cast<size_t>(i)], b, kind);
        // After one joint of each kind a gear closes the turn and the kinds start over. A turn cut
        // short by the end of the bodies gets no gear.
        if (++kind == kindCount)
        {
            joints.addGear(*world);
            kind = 0;
        }
    }
    return world;
}

// Builds the text of either format on first use and keeps it for the rest of the run, with empty
// text meaning not built yet. The returned reference stays valid, and callers fetch it before
// their timed loop so that the building is not measured.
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
    // Must be declared before previous, whose initializer already hands this buffer to std::cout.
    // The destructor body restores the old buffer before the members are destroyed, so std::cout
    // never points at a dead sink.
    std::ostringstream sink;
    std::streambuf* previous = std::cout.rdbuf(sink.rdbuf());
    ~QuietOutput() { std::cout.rdbuf(previous); }
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
// The reading path before the fast reader: JsonCpp's Reader, then the Json::Value decoder.
b2World* readThroughJsonCpp(Halvex& halvex, const std::string& text)
{
    // The parser and the value tree are locals, so freeing them counts towards the time of a load
    // through this path. A text that does not parse yields a null world, which timeLoad reports as
    // an error.
    Json::Reader reader;
    Json::Value root;
    return reader.parse(text, root, true) ? halvex.j2b2World(root) : nullptr;
}

std::string styledWriterText(const Json::Value& value)
{
    Json::StyledWriter writer;
    return writer.write(value);
}
#pragma GCC diagnostic pop

bool decimalArgument(const benchmark::State& state)
{
    return state.range(0) != 0;
}

// Shared loop for both loading paths: read takes a Halvex and the text and returns a world that
// the caller then owns. Each iteration starts with a new Halvex, so nothing carries over from the
// previous load.
template <typename Read> void timeLoad(benchmark::State& state, Read read)
{
    const std::string& text = sceneText(decimalArgument(state));
    QuietOutput quiet;
    for (auto _ : state)
    {
        Halvex halvex(false);
        std::unique_ptr<b2World> world(read(halvex, text));
        if (!world)
        {
            // Returning here also destroys quiet, so std::cout is back in place before the
            // reporter prints the error.
            state.SkipWithError("the scene did not load");
            return;
        }
        // Destroying 10,000 bodies is not part of loading, so it happens with the clock stopped.
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
    // Lets the library report throughput in bytes per second beside the time.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

void BM_Load(benchmark::State& state)
{
    timeLoad(state,
             [](Halvex& halvex, const std::string& text) { return halvex.readFromString(text); });
}

void BM_LoadThroughJsonCpp(benchmark::State& state)
{
    timeLoad(state, readThroughJsonCpp);
}

void BM_JsonCppParse(benchmark::State& state)
{
    const std::string& text = sceneText(decimalArgument(state));
    for (auto _ : state)
    {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        Json::Reader reader;
        Json::Value root;
        benchmark::DoNotOptimize(reader.parse(text, root, true));
#pragma GCC diagnostic pop
        state.PauseTiming();
        // Assigning an empty value frees the parsed tree while the clock is stopped, so the figure
        // covers the parse and not the teardown.
        root = Json::Value();
        state.ResumeTiming();
    }
}

void BM_RapidJsonParse(benchmark::State& state)
{
    const std::string& text = sceneText(decimalArgument(state));
    for (auto _ : state)
    {
        rapidjson::Document document;
        // Comments are accepted, as the JsonCpp reader accepts them, and the iterative flag makes
        // the parser keep its own stack instead of recursing per nesting level.
        document.Parse<rapidjson::kParseCommentsFlag | rapidjson::kParseIterativeFlag>(
            text.c_str());
        benchmark::DoNotOptimize(document.HasParseError());
    }
}

// Does not read its argument. It is still registered with 0 and 1, so that the table finds a
// figure for both columns and can add it to the parse time of either format.
void BM_BuildDirectly(benchmark::State& state)
{
    for (auto _ : state)
    {
        std::unique_ptr<b2World> world = buildDirectly();
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
}

void BM_Write(benchmark::State& state)
{
    // The world and the writer are made once and reused, so an iteration covers the writing and
    // the release of the resulting string.
    auto world = buildDirectly();
    Halvex halvex(decimalArgument(state));
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(halvex.writeToString(world.get()));
    }
}

void BM_WriteThroughJsonValue(benchmark::State& state)
{
    auto world = buildDirectly();
    Halvex halvex(decimalArgument(state));
    for (auto _ : state)
    {
        // Times both halves of this path, building the value tree and turning it into text;
        // BM_StyledWriterOnly times the second half alone.
        benchmark::DoNotOptimize(styledWriterText(halvex.b2j(world.get())));
    }
}

void BM_StyledWriterOnly(benchmark::State& state)
{
    auto world = buildDirectly();
    Halvex halvex(decimalArgument(state));
    const Json::Value value = halvex.b2j(world.get());
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(styledWriterText(value));
    }
}

// RapidJSON's PrettyWriter writing the document the library writes, indented as it is.
void BM_RapidJsonPrettyWriter(benchmark::State& state)
{
    auto world = buildDirectly();
    Halvex halvex(decimalArgument(state));
    rapidjson::Document document;
    // The temporary string lives until the parse returns, and a parse that is not in situ copies
    // strings into the document, so nothing refers to the text afterwards.
    document.Parse<rapidjson::kParseCommentsFlag>(halvex.writeToString(world.get()).c_str());
    for (auto _ : state)
    {
        rapidjson::StringBuffer text;
        rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(text);
        writer.SetIndent(' ', 3);
        document.Accept(writer);
        benchmark::DoNotOptimize(text.GetString());
    }
}

// Remembers the best time of every run for the table printed at the end.
class TableReporter : public benchmark::ConsoleReporter
{
  public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
        {
            // Repetitions also produce aggregate runs such as mean and standard deviation; these
            // must not compete for the minimum.
            if (run.run_type != Run::RT_Iteration)
            {
                continue;
            }
            std::string name = run.benchmark_name();
            // Cuts the repetition suffix, so "BM_Load/0/repeats:5" becomes "BM_Load/0", the key
            // that ms() looks up. A name without the suffix is kept whole, because find then
            // returns npos.
            name = name.substr(0, name.find("/repeats"));
            // The value comes in the unit the benchmark was registered with, so a benchmark needs
            // kMillisecond for its row in the table to be right.
            double ms = run.GetAdjustedRealTime();
            auto found = m_best.find(name);
            m_best[name] = found == m_best.end() ? ms : std::min(found->second, ms);
        }
    }
    double ms(const std::string& name, bool decimal) const
    {
        auto found = m_best.find(name + (decimal ? "/1" : "/0"));
        // A benchmark that did not run, for example because a filter left it out, reads as 0.0.
        return found == m_best.end() ? 0.0 : found->second;
    }

  private:
    std::map<std::string, double> m_best;
};

// Scans the process status for the line starting with field, which must include the colon. For a
// line such as "VmRSS:   1234 kB" atol skips the blanks, stops at the unit and returns 1234.
// Without a matching line the result is 0.
long statusKilobytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
    {
        if (line.compare(0, std::strlen(field), field) == 0)
        {
            return std::atol(line.c_str() + std::strlen(field));
        }
    }
    return 0;
}

// The resident memory a load peaks at above what the finished world holds,
// in MB: the peak is reset just before it, freed memory returned after it.
template <typename Read> double peakAboveWorld(const std::string& path, Read read)
{
    QuietOutput quiet;
    Halvex halvex(false);
    malloc_trim(0);
    // Writing 5 to clear_refs makes Linux reset the peak resident size (VmHWM) to the present one.
    // The temporary stream is flushed and closed at the end of this statement, before the load
    // starts.
    std::ofstream("/proc/self/clear_refs") << "5";
    std::unique_ptr<b2World> world(read(halvex, path));
    // Shrinks the resident size to what is still in use but leaves the recorded peak alone. The
    // world must still be alive here, since its memory is what gets subtracted.
    malloc_trim(0);
    long above = statusKilobytes("VmHWM:") - statusKilobytes("VmRSS:");
    // The kernel counts units of 1024 bytes while the report uses MB of a million bytes: 1000 kB
    // become 1.024 MB.
    return static_cast<double>(above) * 1024.0 / 1e6;
}

// All figures are in MB of a million bytes and concern the decimal text. The first three belong to
// loading, the last two to saving, so that each peak can be divided by the size of the text it
// handled.
struct Memory
{
    double megabytes;
    double fast;
    double before;
    double saveMegabytes;
    double save;
};

// The resident memory writeToFile peaks at above the world it writes, in MB.
double savePeakAboveWorld(const std::string& path, double& textMegabytes)
{
    auto world = buildDirectly();
    Halvex halvex(true);
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    // The world exists before and after the save, so its size is taken up front and subtracted
    // from the peak that follows.
    long before = statusKilobytes("VmRSS:");
    halvex.writeToFile(world.get(), path.c_str());
    long above = statusKilobytes("VmHWM:") - before;
    // Opened at its end, so tellg gives the file size.
    std::ifstream written(path, std::ios::binary | std::ios::ate);
    textMegabytes = static_cast<double>(written.tellg()) / 1e6;
    return static_cast<double>(above) * 1024.0 / 1e6;
}

// Measured before the benchmarks run, on a heap they have not yet cut up.
Memory measureMemory()
{
    std::string path = "/tmp/halvex_bench_scene.json";
    // The temporary stream closes at the end of the statement, so the whole text is in the file
    // before the first load. The cached scene text stays resident throughout and cancels out of
    // the differences.
    std::ofstream(path, std::ios::binary) << sceneText(true);
    Memory memory;
    memory.megabytes = static_cast<double>(sceneText(true).size()) / 1e6;
    memory.fast = peakAboveWorld(path, [](Halvex& halvex, const std::string& file)
                                 { return halvex.readFromFile(file.c_str()); });
    memory.before = peakAboveWorld(path,
                                   [](Halvex& halvex, const std::string& file)
                                   {
                                       std::ifstream in(file, std::ios::binary);
                                       std::ostringstream text;
                                       text << in.rdbuf();
                                       // The stream's buffer and the string that str() returns are
                                       // both alive during the parse, so both count towards this
                                       // path's peak.
                                       return readThroughJsonCpp(halvex, text.str());
                                   });
    // Runs last because it overwrites the scene file the two loads read.
    memory.save = savePeakAboveWorld(path, memory.saveMegabytes);
    std::remove(path.c_str());
    return memory;
}

void printRow(const char* what, double hex, double decimal, const char* unit = "ms")
{
    std::printf("| %s | %.1f %s | %.1f %s |\n", what, hex, unit, decimal, unit);
}

void printRatio(const char* what, double hex, double decimal)
{
    std::printf("| %s | %.2f | %.2f |\n", what, hex, decimal);
}

void printTable(const TableReporter& times, const Memory& memory)
{
    // Yields the best times of one benchmark as a pair, hex first and decimal second. The names
    // must match the registered functions, otherwise the row shows 0.0.
    auto both = [&times](const char* name)
    { return std::make_pair(times.ms(name, false), times.ms(name, true)); };
    auto jsoncpp = both("BM_JsonCppParse");
    auto rapid = both("BM_RapidJsonParse");
    auto build = both("BM_BuildDirectly");
    auto load = both("BM_Load");
    auto loadBefore = both("BM_LoadThroughJsonCpp");
    auto styled = both("BM_StyledWriterOnly");
    auto pretty = both("BM_RapidJsonPrettyWriter");
    auto write = both("BM_Write");
    auto writeBefore = both("BM_WriteThroughJsonValue");
    std::printf("\n%d bodies, %.1f MB hex, %.1f MB decimal; best run of each\n\n", k_bodyCount,
                static_cast<double>(sceneText(false).size()) / 1e6,
                static_cast<double>(sceneText(true).size()) / 1e6);
    std::printf("| | hex | decimal |\n|---|---|---|\n");
    printRow("JsonCpp `Reader` parse alone", jsoncpp.first, jsoncpp.second);
    printRow("RapidJSON parse, comments allowed", rapid.first, rapid.second);
    printRow("the same world built with direct Box2D calls", build.first, build.second);
    printRow("`Halvex::readFromString` through JsonCpp (before)", loadBefore.first,
             loadBefore.second);
    printRow("`Halvex::readFromString`", load.first, load.second);
    // The load is held against the sum of its two unavoidable parts. With a parse of 40 ms, a
    // build of 20 ms and a load of 75 ms the ratio would be 75 / 60 = 1.25.
    printRatio("load / (RapidJSON parse + direct build), aim at most 1.5",
               load.first / (rapid.first + build.first),
               load.second / (rapid.second + build.second));
    // Above 1 means the present path is the faster one, unlike the ratio before it, where smaller
    // is better.
    printRatio("load before / load now", loadBefore.first / load.first,
               loadBefore.second / load.second);
    printRow("JsonCpp `StyledWriter` pass alone over a ready value", styled.first, styled.second);
    printRow("RapidJSON `PrettyWriter` writing the same document", pretty.first, pretty.second);
    printRow("`Halvex::writeToString` through a `Json::Value` (before)", writeBefore.first,
             writeBefore.second);
    printRow("`Halvex::writeToString`", write.first, write.second);
    printRatio("write / StyledWriter pass", write.first / styled.first,
               write.second / styled.second);
    printRatio("write / RapidJSON PrettyWriter, aim at most 2", write.first / pretty.first,
               write.second / pretty.second);
    printRatio("write before / write now", writeBefore.first / write.first,
               writeBefore.second / write.second);

    std::printf("\nLoading the %.1f MB decimal file: peak above the finished world %.1f MB "
                "(%.2f times the text, target at most 2); through JsonCpp before %.1f MB "
                "(%.2f times)\n",
                memory.megabytes, memory.fast, memory.fast / memory.megabytes, memory.before,
                memory.before / memory.megabytes);
    std::printf("Saving it with writeToFile: peak above the world %.1f MB (%.2f times the "
                "%.1f MB text, aim at most 1.2)\n",
                memory.save, memory.save / memory.saveMegabytes, memory.saveMegabytes);
}
} // namespace

// Argument: 0 = hex floats, 1 = decimal floats. Five repetitions; the table takes the best.
BENCHMARK(BM_JsonCppParse)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(5);
// The table looks results up by these function names and by the arguments 0 and 1, so renaming a
// benchmark or dropping an argument needs a matching change in printTable.
BENCHMARK(BM_RapidJsonParse)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_BuildDirectly)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_LoadThroughJsonCpp)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_Load)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_StyledWriterOnly)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_RapidJsonPrettyWriter)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_WriteThroughJsonValue)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_Write)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(5);

int main(int argc, char** argv)
{
    // Takes the library's own flags out of the arguments; it has to come before the benchmarks
    // run.
    benchmark::Initialize(&argc, argv);
    Memory memory = measureMemory();
    TableReporter reporter;
    // Passing the reporter replaces the default console output and fills the best times, so the
    // table can be printed only after this call.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printTable(reporter, memory);
    return 0;
}
