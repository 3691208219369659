// scenefile: checks scene files, converts them between float spellings and draws them.
#include "Framework/SceneFile.h"
#include "../CommandLine.h"
#include "Framework/DebugDraw.h"
#include "Framework/Pictures/PictureFiles.h"
#include "Framework/Pictures/PictureSurface.h"
#include "Halvex.h"

#include <iostream>
#include <memory>
#include <sstream>

namespace
{
// Exit status for a file that could not be loaded, did not stay finite or could not be written. It
// differs from k_usageError, which is 2, so a script can tell a bad file from a bad command line.
constexpr int k_failure = 1;
constexpr const char* k_program = "scenefile";

struct Options
{
    std::vector<std::string> files;
    std::string input;
    std::string output;
    bool hex = false;
    bool decimal = false;
    bool twoSidedChains = false;
    int steps = 0;
    std::string size;
};

// This must stay a sixtieth of a second while the --steps help speaks of 60 Hz and k_maxSteps is
// explained in hours.
const float k_timeStep = 1.0f / 60.0f;
const int k_velocityIterations = 8;
const int k_positionIterations = 3;
// A million steps at 60 Hz: over four hours of simulated time.
constexpr int k_maxSteps = 1000000;

// A rendered level fills the picture but for this share of margin, and shows at least this many
// metres of height (a world of one bodiless point has no size of its own).
constexpr float k_renderMargin = 1.1f;
constexpr float k_minRenderHalfHeight = 1.0f;
const b2Vec2 k_emptyWorldHalfExtents(25.0f, 25.0f);

// Fills in the program name. The leading :: is needed: inside this namespace the plain name finds
// only this one-argument function, and the call would not compile.
int usageError(const std::string& message)
{
    return ::usageError(k_program, message);
}

// A message of the library, which may run over several lines, as one line.
std::string oneLine(const std::string& text)
{
    std::istringstream lines(text);
    std::string line;
    std::string joined;
    while (std::getline(lines, line))
    {
        // Dropping the indentation and skipping blank lines leaves one space between the joined
        // parts: "Bad file\n\n  no bodies" becomes "Bad file no bodies".
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos)
        {
            continue;
        }
        joined += (joined.empty() ? "" : " ") + line.substr(start);
    }
    return joined;
}

// Loads a file with the library's messages held back; on failure its error is
// returned as one line.
// The library's warnings about a file, each on its own line of standard error.
void printWarnings(const std::string& file, const Halvex& halvex)
{
    for (const std::string& warning : halvex.warnings())
    {
        std::cerr << file << ": " << warning << "\n";
    }
}

// Returns null on failure with error filled in; on success error is left as it was. Warnings are
// printed before the result is tested, so they appear for a file that fails too, ahead of the
// error line the caller prints.
std::unique_ptr<b2World> load(Halvex& halvex, const std::string& file, std::string& error)
{
    halvex.setQuiet(true);
    std::unique_ptr<b2World> world(halvex.readFromFile(file.c_str()));
    printWarnings(file, halvex);
    if (!world)
    {
        error = oneLine(halvex.lastError());
    }
    return world;
}

int countFixtures(b2World& world)
{
    int count = 0;
    for (b2Body* body = world.GetBodyList(); body; body = body->GetNext())
    {
        for (b2Fixture* fixture = body->GetFixtureList(); fixture; fixture = fixture->GetNext())
        {
            ++count;
        }
    }
    return count;
}

// Steps the world and lists the bodies that left the finite range, by their
// place in the document and their name: "" when every body stayed finite.
std::string leftFiniteRange(Halvex& halvex, b2World& world, int steps)
{
    for (int i = 0; i < steps; ++i)
    {
        world.Step(k_timeStep, k_velocityIterations, k_positionIterations);
    }
    std::string bodies;
    // Starts one past the last place and is lowered before the finite test, so bodies that are
    // skipped still count. With three bodies the first one listed gets place 2 and the last gets
    // 0.
    int place = world.GetBodyCount();
    for (b2Body* body = world.GetBodyList(); body; body = body->GetNext())
    {
        --place; // the world lists the bodies in reverse document order
        if (Halvex::isFinite(body))
        {
            continue;
        }
        std::string name = halvex.getBodyName(body);
        // Each find goes in front of the earlier ones, which turns the reversed walk back into
        // document order: body 2 is met before body 0, yet the text reads "body 0, body 2".
        bodies = "body " + std::to_string(place) + (name.empty() ? "" : " \"" + name + "\"") +
                 (bodies.empty() ? "" : ", ") + bodies;
    }
    return bodies;
}

// A file that fails does not stop the run: the remaining files are still checked, and one failure
// is enough to make the final status k_failure.
int check(const Options& options)
{
    int status = 0;
    for (const std::string& file : options.files)
    {
        // Each file gets its own Halvex, declared before the world so that it is destroyed after
        // it.
        Halvex halvex(false);
        halvex.setTwoSidedChains(options.twoSidedChains);
        std::string error;
        std::unique_ptr<b2World> world = load(halvex, file, error);
        if (!world)
        {
            std::cerr << file << ": " << error << "\n";
            status = k_failure;
            continue;
        }
        std::cout << file << ": " << world->GetBodyCount() << " bodies, " << countFixtures(*world)
                  << " fixtures, " << world->GetJointCount() << " joints";
        if (options.steps > 0)
        {
            std::string left = leftFiniteRange(halvex, *world, options.steps);
            std::cout << "; after " << options.steps << " steps "
                      << (left.empty() ? "every body is finite" : left + " left the finite range");
            // Keeps the old status when this file is fine, so a good file cannot hide an earlier
            // failure.
            status = left.empty() ? status : k_failure;
        }
        std::cout << "\n";
    }
    return status;
}

// The input file's world, or null once the loader's error is said.
std::unique_ptr<b2World> loadInput(Halvex& halvex, const Options& options)
{
    halvex.setTwoSidedChains(options.twoSidedChains);
    std::string error;
    std::unique_ptr<b2World> world = load(halvex, options.input, error);
    if (!world)
        std::cerr << options.input << ": " << error << "\n";
    return world;
}

int convert(const Options& options)
{
    Halvex halvex(options.decimal);
    std::unique_ptr<b2World> world = loadInput(halvex, options);
    if (!world)
        return k_failure;
    bool written = halvex.writeToFile(world.get(), options.output.c_str());
    printWarnings(options.output, halvex);
    if (!written)
    {
        std::cerr << options.output << ": " << oneLine(halvex.lastError()) << "\n";
        return k_failure;
    }
    return 0;
}
// What the level's fixtures cover, else where its bodies are, else the origin.
b2AABB levelBounds(const b2World& world)
{
    b2AABB bounds;
    if (fixtureBounds(world, bounds))
        return bounds;
    bounds.lowerBound = bounds.upperBound = b2Vec2(0.0f, 0.0f);
    bool found = false;
    for (const b2Body* body = world.GetBodyList(); body; body = body->GetNext())
    {
        b2Vec2 p = body->GetPosition();
        bounds.lowerBound = found ? b2Min(bounds.lowerBound, p) : p;
        bounds.upperBound = found ? b2Max(bounds.upperBound, p) : p;
        found = true;
    }
    if (!found)
    {
        bounds.lowerBound = -k_emptyWorldHalfExtents;
        bounds.upperBound = k_emptyWorldHalfExtents;
    }
    return bounds;
}

// The world's shapes and joints framed whole, centred, with a margin.
Picture drawLevel(b2World& world, PictureSurface& surface, const PictureSize& size)
{
    float ratio = static_cast<float>(size.width) / static_cast<float>(size.height);
    b2AABB bounds = levelBounds(world);
    b2Vec2 half = k_renderMargin * bounds.GetExtents();
    float halfHeight = b2Max(b2Max(half.y, half.x / ratio), k_minRenderHalfHeight);
    b2Vec2 extents(ratio * halfHeight, halfHeight);
    b2Vec2 center = bounds.GetCenter();

    DebugDraw draw;
    draw.SetFlags(b2Draw::e_shapeBit | b2Draw::e_jointBit);
    world.SetDebugDraw(&draw);
    DebugDraw::SetBackend(&surface.Backend());
    surface.Clear();
    DebugDraw::SetView(0, 0, size.width, size.height, center - extents, center + extents);
    world.DebugDraw();
    DebugDraw::Flush();
    DebugDraw::SetBackend(nullptr);
    world.SetDebugDraw(nullptr);
    return surface.Read();
}

int render(const Options& options, const PictureSize& size)
{
    Halvex halvex(false);
    std::unique_ptr<b2World> world = loadInput(halvex, options);
    if (!world)
        return k_failure;
    std::string error;
    std::unique_ptr<PictureSurface> surface = openPictureSurface(size.width, size.height, error);
    if (!surface || !writePng(options.output, drawLevel(*world, *surface, size), error))
    {
        std::cerr << k_program << ": " << error << "\n";
        return k_failure;
    }
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    Options options;
    CLI::App app{
        "Checks scene files, converts them between hex and decimal floats and draws them."};
    app.require_subcommand(0, 1);
    app.fallthrough();
    app.add_flag("--two-sided-chains", options.twoSidedChains,
                 "Build chains and loops as two-sided edges");

    CLI::App* checkCommand =
        app.add_subcommand("check", "Load each file; print its counts or the loader's error");
    checkCommand->add_option("files", options.files, "Scene files")->required();
    checkCommand
        ->add_option("--steps", options.steps,
                     "Step each world N times at 60 Hz and report bodies that left the finite "
                     "range")
        ->check(numberFrom(0, k_maxSteps));

    CLI::App* convertCommand =
        app.add_subcommand("convert", "Rewrite a scene file with the chosen float spelling");
    CLI::Option_group* mode = convertCommand->add_option_group("float mode");
    mode->add_flag("--hex", options.hex, "Write floats as 8-digit hex bit patterns");
    mode->add_flag("--decimal", options.decimal, "Write floats as decimal numbers");
    mode->require_option(1);
    convertCommand->add_option("input", options.input, "Scene file to read")->required();
    convertCommand->add_option("output", options.output, "Scene file to write")->required();

    CLI::App* renderCommand = app.add_subcommand(
        "render", "Draw a level whole, framed to its bodies with a margin, as a PNG picture");
    renderCommand->add_option("level", options.input, "Scene file to draw")->required();
    renderCommand->add_option("-o,--output", options.output, "PNG file to write")->required();
    renderCommand->add_option("--size", options.size,
                              "WIDTHxHEIGHT of the picture (1152x720 by default)");

    // Words no subcommand takes are kept, so that the error can name them.
    app.allow_extras();
    if (std::optional<int> status = parseCommandLine(app, argc, argv, k_program))
        return *status;
    const std::vector<std::string> extras = app.remaining();
    if (!extras.empty() && app.get_subcommands().empty())
        return usageError("unknown subcommand '" + extras.front() + "' (check, convert or render)");
    if (!extras.empty())
        return usageError("unexpected argument '" + extras.front() + "'");
    if (checkCommand->parsed())
        return check(options);
    if (convertCommand->parsed())
        return convert(options);
    if (renderCommand->parsed())
    {
        PictureSize size;
        std::string error;
        if (!options.size.empty() && !parsePictureSize(options.size, size, error))
            return usageError("--size: " + error);
        return render(options, size);
    }
    return usageError("a subcommand is required: check, convert or render (see --help)");
}
