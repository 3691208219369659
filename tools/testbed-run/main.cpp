// Runs any registered scene with no window, exactly as the application's frame loop does, with
// scripted input, and prints what the scene drew or writes its world as a scene file; or soaks
// every scene in turn under seeded random input.

#include "../CommandLine.h"
#include "RunPictures.h"
#include "ScriptedInput.h"
#include "Soak.h"
#include "Trace.h"

#include "Framework/Pictures/Picture.h"
#include "Framework/Shell.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>

namespace
{
constexpr int k_failure = 1;
constexpr int k_maxFrames = 100000000;
constexpr int k_maxRounds = 1000000;
constexpr long k_defaultRssMarginKb = 4096;
// Browsers show a frame of less than 2 hundredths of a second for a tenth.
constexpr int k_maxGifFps = 50;
// 1 TiB: within a 32-bit long, as the web build's long is.
constexpr long k_maxRssMarginKb = 1L << 30;

// The command line as given. An optional tells an option left out from one given as an empty
// string, which main refuses for --dump and --trace; for scene and file, empty simply means not
// given.
struct Options
{
    bool list = false;
    std::string scene;
    std::string file;
    int frames = 1;
    std::optional<float> hertz;
    std::vector<std::string> settings;
    bool listParams = false;
    std::vector<std::string> params;
    std::vector<std::string> actions;
    bool text = false;
    std::optional<std::string> dump;
    std::optional<std::string> trace;
    std::vector<std::string> traceBodies;
    int soakRounds = 0;
    std::uint32_t seed = 1;
    long rssMarginKb = k_defaultRssMarginKb;
    PictureOptions pictures;
};

int usageError(const std::string& message)
{
    // The leading :: is needed: plain lookup would stop at this one-argument function and never
    // reach the global one.
    return ::usageError("testbed-run", message);
}

void listScenes()
{
    // The table has no stored length; an entry with a null createFunction ends it.
    for (int row = 0; g_testEntries[row].createFunction != nullptr; ++row)
        std::printf("%s\n", g_testEntries[row].name);
}

void listParams(int row)
{
    // Indexes the table unchecked, so the caller must have ruled out a negative row.
    for (const SceneParam& param : g_testEntries[row].params)
        std::printf("%s\n", describeSceneParam(param).c_str());
}

// Escape and Quit end the run where they come, before that frame's step; what was asked is
// still written, of the last frame that ran.
std::optional<int> g_quitCode;

// Only records the code and returns. The frame loop in run sees it and stops, which leaves run
// free to write the trace, the dump and the pictures before the process ends.
void quitRun(int code)
{
    g_quitCode = code;
}

// Applies the frame's scripted actions until one quits; false when one did.
bool applyActions(Shell& shell, const std::multimap<int, ScriptedAction>& script, int frame)
{
    // A multimap keeps equal keys in insertion order, so actions of one frame apply in the order
    // of their --at options. With "5:key a" and "5:bomb" the key comes first, and if it quits, the
    // bomb is not applied.
    auto [first, last] = script.equal_range(frame);
    for (auto it = first; it != last && !g_quitCode; ++it)
        applyScriptedAction(shell, it->second);
    return !g_quitCode;
}

int failure(const std::string& message)
{
    std::fprintf(stderr, "testbed-run: %s\n", message.c_str());
    return k_failure;
}

// Carries out one run: checks the remaining arguments, starts the scene, steps through the frames,
// then writes what was asked for. Arguments are checked before the scene starts or an output is
// opened, so a mistyped one costs no work. Returns the quit code if the run quit, 0 if it ran to
// its end, and an error status otherwise.
int run(const Options& options)
{
    Shell shell;
    shell.SetQuitFunction(quitRun);
    // The window's and the web page's matcher: "topdown-car-race" finds the race here too.
    int row = options.file.empty() ? shell.FindScene(options.scene) : 0;
    // A scene file skips the lookup and takes row 0, so only an unmatched --scene gives a negative
    // row.
    if (row < 0)
        return usageError("unknown scene '" + options.scene + "' (see --list)");
    if (options.listParams)
    {
        listParams(row);
        return 0;
    }
    if (!options.file.empty() && !options.params.empty())
        return usageError("a scene file has no parameters: --param needs --scene");

    // A trial copy that is thrown away: it finds a bad --set before anything starts. The real
    // settings get the same assignments after the start.
    Settings checked;
    for (const std::string& assignment : options.settings)
    {
        std::string error;
        if (!applySetting(checked, assignment, error))
            return usageError(error);
    }
    // Unlike the settings, these go straight into the shell's own values for the row, and must do
    // so before Start.
    for (const std::string& assignment : options.params)
    {
        std::string error;
        if (!shell.ParamValues(row).Assign(assignment, g_testEntries[row].name, error))
            return usageError(error);
    }

    // Keyed by frame, so --at options may come in any order. An action for a frame at or beyond
    // --frames is parsed but never applied.
    std::multimap<int, ScriptedAction> script;
    for (const std::string& text : options.actions)
    {
        int frame = 0;
        ScriptedAction action{};
        std::string error;
        if (!parseScriptedAction(text, frame, action, error))
            return usageError(error);
        script.emplace(frame, action);
    }

    RunPictures pictures(options.pictures);
    std::string error;
    if (pictures.Wanted() && !pictures.Open(shell, error))
        return failure(error);

    // The index has to be set before Start, which takes no argument to say which scene is meant.
    shell.testIndex = row;
    if (!options.file.empty())
        shell.StartWithSceneFile(options.file, false);
    shell.Start();
    // The shell has printed the loader's message on standard error.
    if (shell.FileTest() != nullptr && !shell.FileTest()->Loaded())
        return k_failure;
    // After the start, so that they win over what a scene file set, as a panel edit would.
    for (const std::string& assignment : options.settings)
    {
        // The same assignments were accepted on the trial copy above, so the message is dropped.
        std::string unused;
        applySetting(shell.settings, assignment, unused);
    }
    // Must follow the loop above, so that a --set of hertz counts when --hertz is absent. With
    // --set hertz=30 the value is 30; adding --hertz 120 makes it 120.
    shell.settingsHz = options.hertz.value_or(shell.settings.hertz);
    // Opened only once the scene has loaded, so a scene file that fails to load leaves an existing
    // trace file untouched.
    std::optional<StepTrace> trace;
    if (options.trace)
    {
        trace.emplace(options.traceBodies);
        if (!trace->Open(*options.trace, error))
            return failure(error);
    }
    DrawRecorder recorder;
    // Counts completed frames. A quit scripted at frame 3 of 10 ends the loop with frames 0 to 2
    // run and the count at 3.
    int framesRun = 0;
    for (; framesRun < options.frames && applyActions(shell, script, framesRun); ++framesRun)
    {
        // Text is kept from every frame, as a quit may make any frame the last.
        recorder = DrawRecorder(framesRun + 1 < options.frames);
        // Attached for RunFrame alone. The pointer is shared by all drawing while the recorder is
        // a local of run, so it is cleared again right after the frame.
        DebugDraw::SetRecorder(&recorder);
        pictures.BeginFrame();
        // Taken before the frame because a frame need not step the world, as when paused.
        // Comparing the counts afterwards keeps the trace from repeating the rows of the previous
        // step.
        int32 stepsBefore = shell.CurrentTest()->StepCount();
        double simulated = shell.CurrentTest()->SimulatedSeconds();
        shell.RunFrame();
        // Simulated rather than elapsed time, since the clip's frames are counted in seconds of
        // simulated time.
        double stepSeconds = shell.CurrentTest()->SimulatedSeconds() - simulated;
        DebugDraw::SetRecorder(nullptr);
        if (trace && shell.CurrentTest()->StepCount() != stepsBefore)
            trace->AddStep(shell);
        if (!pictures.EndFrame(stepSeconds, error))
            return failure(error);
        // Comes last in the frame: the trace and the picture above must still see the scene that
        // has just run, not its successor.
        shell.SwitchSceneIfSelected();
    }
    // With --text, main has already refused --frames 0, so no frame run here means a quit at frame
    // 0.
    if (g_quitCode && options.text && framesRun == 0)
        return usageError("the run quit at frame 0, before any frame drew text for --text");

    if (options.text)
        for (const std::string& line : recorder.Texts())
            std::printf("%s\n", line.c_str());

    // The outputs are written in turn and the first failure returns, so a bad trace also means no
    // dump and no finished pictures.
    if (trace && !trace->Finish(shell, error))
        return failure(error);
    if (options.dump && !shell.SaveWorld(*options.dump, true, error))
        return failure(error);
    if (pictures.Wanted() && !pictures.Finish(error))
        return failure(error);
    return g_quitCode.value_or(0);
}
} // namespace

// Declares the options, then picks one of three modes in order: list, soak, or a single run. Rules
// about one option sit in its declaration; those that depend on several, or on an empty value, are
// checked by hand below before run is called.
int main(int argc, char** argv)
{
    Options options;
    CLI::App app{"Runs a registered scene headless with scripted input."};
    app.add_flag("--list", options.list, "Print the registered scene names, one a line");
    app.add_option("--scene", options.scene, "Name of the scene to run");
    // excludes finds the other option by name, so --scene has to be declared first; the same holds
    // for each needs that is given a name.
    app.add_option("--file", options.file, "Scene file to run as the window runs an opened file")
        ->excludes("--scene");
    app.add_option("--frames", options.frames, "Number of frames to run (1 by default)")
        ->check(numberFrom(0, k_maxFrames));
    app.add_option("--hertz", options.hertz, "Steps per second (the panel's Hertz)")
        ->check(numberFrom(k_hertzSetting.min, k_hertzSetting.max));
    app.add_option("--set", options.settings, "FIELD=VALUE for any Settings field, repeatable");
    app.add_option(
        "--at", options.actions,
        "FRAME:ACTION applied before that frame's step, repeatable; ACTION is key C, "
        "keyup C (C a character or space), mousedown X Y, shiftmousedown X Y, "
        "mousemove X Y, mouseup X Y (world coordinates; while a level is edited they act "
        "on the chosen tool), bomb, pause, singlestep, restart, or the level editor's "
        "new, edit, play, stop, tool select|box|circle|polygon|edge|chain, joint KIND, "
        "bodytype static|kinematic|dynamic, finish, undo, redo, delete, duplicate, "
        "rotate DEGREES, grid SIZE|off");
    app.add_flag("--params", options.listParams,
                 "Print the scene's parameters, one a line: name default min max")
        ->needs("--scene");
    app.add_option("--param", options.params,
                   "NAME=VALUE for one of the scene's parameters before the first frame, "
                   "repeatable");
    app.add_flag("--text", options.text, "Print the text lines drawn in the last frame");
    app.add_option("--dump", options.dump, "Write the world after the last frame to FILE");
    CLI::Option* traceOption = app.add_option(
        "--trace", options.trace,
        "Write FILE.csv: one row per step for each body of a --trace-body name, with step, time, "
        "body, index (among the bodies of that name), x, y (of the centre of mass), angle, vx, vy, "
        "angular velocity, speed and kinetic energy");
    app.add_option("--trace-body", options.traceBodies,
                   "NAME of the bodies --trace follows (a scene file's names or the scene's own), "
                   "repeatable")
        ->needs(traceOption);
    // The other half of the pair: --trace and --trace-body each require the other. It can only be
    // stated here, once --trace-body exists, which is why the pointer to --trace was kept.
    traceOption->needs("--trace-body");
    app.add_option("--png", options.pictures.png,
                   "Write the last frame to FILE.png as a window of --size draws the scene, "
                   "without the panel; needs no display");
    app.add_option("--gif", options.pictures.gif,
                   "Write the run to FILE.gif as an animated clip of --gif-fps frames a second "
                   "of simulated time, drawn as --png draws");
    app.add_option("--gif-fps", options.pictures.gifFps,
                   "Frames a second of simulated time in the --gif clip (30 by default)")
        ->check(numberFrom(1, k_maxGifFps))
        ->needs("--gif");
    app.add_option("--size", options.pictures.size,
                   "WIDTHxHEIGHT of the --png picture and the --gif clip (1152x720 by default)");
    app.add_option("--soak", options.soakRounds,
                   "Run every scene in turn for ROUNDS rounds of --frames frames each under "
                   "seeded random input, printing the resident size after every round")
        ->check(numberFrom(1, k_maxRounds));
    // The type is spelled out because the two bounds differ in type, a plain int and an unsigned
    // constant.
    app.add_option("--seed", options.seed, "Seed of the random input of --soak")
        ->check(numberFrom<std::uint32_t>(0, UINT32_MAX));
    app.add_option("--rss-margin-kb", options.rssMarginKb,
                   "Most the resident size may grow from round 10 to the last round of --soak")
        ->check(numberFrom(0L, k_maxRssMarginKb));

    // A status here means the program is to end now with it; no value means the options are filled
    // in and the run goes on.
    if (std::optional<int> status = parseCommandLine(app, argc, argv, "testbed-run"))
        return *status;

    if (options.list)
    {
        listScenes();
        return 0;
    }
    if (options.soakRounds > 0)
    {
        if (!options.scene.empty() || !options.file.empty() || !options.actions.empty() ||
            options.text || options.dump || !options.params.empty() || options.trace ||
            !options.pictures.png.empty() || !options.pictures.gif.empty())
            return usageError("--soak runs every scene with random input: no --scene, --file, "
                              "--at, --param, --text, --dump, --trace, --png or --gif");
        // baselineRound keeps its default of 10, the round that the help of --rss-margin-kb names;
        // change both together.
        SoakOptions soak;
        soak.rounds = options.soakRounds;
        soak.framesPerScene = options.frames;
        soak.seed = options.seed;
        soak.rssMarginKb = options.rssMarginKb;
        return runSoak(soak);
    }
    if (options.dump && options.dump->empty())
        return usageError("--dump needs the name of the file to write");
    if (options.scene.empty() && options.file.empty())
        return usageError("--scene NAME, --file FILE, --soak ROUNDS or --list is required");
    if (options.trace && options.trace->empty())
        return usageError("--trace needs the name of the file to write");
    for (const std::string& name : options.traceBodies)
        if (name.empty())
            return usageError("--trace-body needs a name");
    // No frames at all is otherwise allowed: --dump then writes the world as it was started, and
    // --trace a file with just its header.
    if (options.text && options.frames == 0)
        return usageError("--text prints the last frame's lines: it needs --frames 1 or more");
    bool pictures = !options.pictures.png.empty() || !options.pictures.gif.empty();
    if (pictures && options.frames == 0)
        return usageError("--png and --gif draw the frames run: they need --frames 1 or more");
    // Parsed only to refuse a malformed size early. The result is not passed on; RunPictures
    // receives the text itself within options.pictures.
    PictureSize size;
    std::string sizeError;
    if (!options.pictures.size.empty() && !pictures)
        return usageError("--size is the size of --png or --gif: give one of them");
    if (!options.pictures.size.empty() && !parsePictureSize(options.pictures.size, size, sizeError))
        return usageError("--size: " + sizeError);
    return run(options);
}
