// Scene files in the shell: the file scene after the registry's, its framing, reloads, refusals,
// Save as and the watcher that follows a file being rewritten in place or replaced by a rename.
#include "Framework/FileWatcher.h"
#include "Framework/Shell.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

Test* createEmptyScene()
{
    // A plain Test has a world with nothing but its ground body, which counts as one body when the
    // world is saved.
    return new Test;
}

TestEntry k_entries[] = {
    {"first", createEmptyScene},
    {"second", createEmptyScene},
    {nullptr, nullptr},
};

// Two static boxes far from the default camera, 2 m wide at x = 100 and x = 140, and a falling
// dynamic circle between them.
const char* const k_twoBoxes = R"({
  "gravity": {"x": 0, "y": -10},
  "body": [
    {"name": "left", "type": 0, "position": {"x": 100, "y": 50},
     "fixture": [{"polygon": {"vertices": {"x": [-1, 1, 1, -1], "y": [-1, -1, 1, 1]}}}]},
    {"name": "right", "type": 0, "position": {"x": 140, "y": 50},
     "fixture": [{"polygon": {"vertices": {"x": [-1, 1, 1, -1], "y": [-1, -1, 1, 1]}}}]},
    {"name": "ball", "type": 2, "position": {"x": 120, "y": 55}, "massData-mass": 1,
     "fixture": [{"density": 1, "circle": {"center": {"x": 0, "y": 0}, "radius": 1}}]}
  ]
})";

// One body against the three of the other file, so a body count tells which version is running.
const char* const k_oneBall = R"({
  "body": [
    {"type": 2, "position": {"x": 0, "y": 0}, "massData-mass": 1,
     "fixture": [{"circle": {"center": {"x": 0, "y": 0}, "radius": 0.5}}]}
  ]
})";

void writeFile(const fs::path& path, const std::string& text)
{
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // the next line runs. An existing file is rewritten in place, not replaced.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Runs one frame and returns the texts it drew, in drawing order. The colours, if asked for, are
// added in the same order, so colors[i] belongs to line i when the vector comes in empty.
std::vector<std::string> frameTexts(Shell& shell, std::vector<b2Color>* colors = nullptr)
{
    DrawRecorder recorder;
    DebugDraw::SetRecorder(&recorder);
    shell.RunFrame();
    // The recorder is a local: it must be taken off before the function returns, or later frames
    // would draw into a dead object.
    DebugDraw::SetRecorder(nullptr);
    if (colors != nullptr)
        for (const DrawCommand& text : recorder.CommandsOf(DrawCommand::Kind::Text))
            colors->push_back(text.colors.front());
    return recorder.Texts();
}

bool contains(const std::vector<std::string>& lines, const std::string& part)
{
    for (const std::string& line : lines)
        if (line.find(part) != std::string::npos)
            return true;
    return false;
}

bool inView(const Shell& shell, const b2Vec2& lower, const b2Vec2& upper)
{
    // Screen rows count downwards, so the pixel in the bottom row at the left gives the lower
    // corner of the view and the one in the top row at the right gives the upper.
    b2Vec2 viewLower = shell.ConvertScreenToWorld(0, shell.th);
    b2Vec2 viewUpper = shell.ConvertScreenToWorld(shell.tw, 0);
    return viewLower.x <= lower.x && viewLower.y <= lower.y && upper.x <= viewUpper.x &&
           upper.y <= viewUpper.y;
}

struct SceneFileFixture : ::testing::Test
{
    fs::path folder;
    fs::path level;
    Shell shell{k_entries};

    void SetUp() override
    {
        // The process id and the test's name keep tests that run side by side out of each other's
        // folders.
        folder = fs::temp_directory_path() /
                 ("scenefile-test-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder);
        level = folder / "level.json";
        // The file is there before any shell starts. A test that needs another first version
        // overwrites it before it calls start().
        writeFile(level, k_twoBoxes);
    }
    void TearDown() override { fs::remove_all(folder); }

    // The path is handed over before Start, which then comes up on the file's scene. Without the
    // watcher a rewritten file is read when a test restarts the scene, not at some moment of its
    // own.
    void start(bool watch = false)
    {
        shell.StartWithSceneFile(level.string(), watch);
        shell.Start();
    }
    // Asked for on each use, because a reload replaces the world and a kept pointer would dangle.
    b2World* world() const { return shell.CurrentTest()->GetWorld(); }
};

TEST_F(SceneFileFixture, TheFileRunsAsTheSceneAfterTheRegistrysNamedAfterTheFile)
{
    start();
    ASSERT_NE(shell.FileTest(), nullptr);
    EXPECT_EQ(shell.testCount, 3);
    EXPECT_EQ(shell.testIndex, 2);
    EXPECT_STREQ(shell.SceneName(0), "first");
    EXPECT_STREQ(shell.SceneName(2), "level.json");
    EXPECT_EQ(world()->GetBodyCount(), 3);
    EXPECT_EQ(world()->GetGravity(), b2Vec2(0.0f, -10.0f));

    std::vector<std::string> lines = frameTexts(shell);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.front(), "level.json: 3 bodies, 3 fixtures, 0 joints");
    EXPECT_EQ(lines.back(), "level.json");

    // With three scenes the selection wraps both ways: from 2 on to 0, and from 0 back to 2.
    shell.Keyboard(']');
    EXPECT_EQ(shell.testSelection, 0);
    shell.Keyboard('[');
    EXPECT_EQ(shell.testSelection, 2);
}

// The panel lists the library's warnings about the running file; its notes on the world's
// settings are no warnings. Standard error has both, each naming the file.
TEST_F(SceneFileFixture, TheRunningFileKeepsItsWarningsApartFromItsNotes)
{
    // One setting that gives a note and two slips that give warnings: a misspelt key in the
    // fixture, and a joint to body 7 where body 0 is the only one. The file still loads.
    writeFile(level, R"({"autoClearForces": false, "body": [
        {"type": 0, "fixture": [{"frction": 0.5, "circle": {"radius": 1}}]}],
        "joint": [{"type": "revolute", "bodyA": 0, "bodyB": 7}]})");
    // The messages are printed while the file is loaded, so the capture must begin before start().
    testing::internal::CaptureStderr();
    start();
    std::string printed = testing::internal::GetCapturedStderr();
    ASSERT_NE(shell.FileTest(), nullptr);
    const std::vector<std::string>& warnings = shell.FileTest()->Warnings();
    ASSERT_EQ(warnings.size(), 2u) << ::testing::PrintToString(warnings);
    EXPECT_NE(warnings[0].find("frction"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[1].find("joint 0"), std::string::npos) << warnings[1];
    for (const std::string& warning : warnings)
        EXPECT_NE(printed.find(level.string() + ": " + warning), std::string::npos) << printed;
    EXPECT_NE(printed.find(level.string() + ": Note: world is not set to auto clear forces."),
              std::string::npos)
        << printed;
}

TEST_F(SceneFileFixture, TheCameraFramesEveryFixtureAndHomeReturnsThere)
{
    start();
    // The boxes reach from x = 99 to 141 and down to y = 49; the ball at y = 55 with radius 1
    // reaches up to 56.
    EXPECT_TRUE(inView(shell, b2Vec2(99.0f, 49.0f), b2Vec2(141.0f, 56.0f)));
    EXPECT_LT(shell.viewZoom, 1.0f) << "a 42 m wide world needs less than the default 47 m";
    b2Vec2 framedCenter = shell.settings.viewCenter;
    float framedZoom = shell.viewZoom;

    // The view is changed first so that Home has something to undo. The comparisons are exact:
    // Home must set the framed values again, not step back towards them.
    shell.Keyboard('z');
    shell.KeyboardSpecial(SpecialKey::Left);
    shell.KeyboardSpecial(SpecialKey::Home);
    EXPECT_EQ(shell.settings.viewCenter, framedCenter);
    EXPECT_EQ(shell.viewZoom, framedZoom);

    // Switching away and back frames it again; the registry's scenes keep the default camera.
    shell.testSelection = 0;
    // Setting testSelection alone leaves the running scene as it is; this call makes the switch.
    shell.SwitchSceneIfSelected();
    EXPECT_EQ(shell.settings.viewCenter, b2Vec2(0.0f, 20.0f));
    shell.testSelection = 2;
    shell.SwitchSceneIfSelected();
    EXPECT_EQ(shell.settings.viewCenter, framedCenter);
}

TEST_F(SceneFileFixture, RestartReloadsTheFileAndARefusedReloadKeepsTheRunningWorld)
{
    start();
    writeFile(level, k_oneBall);
    shell.Restart();
    EXPECT_EQ(world()->GetBodyCount(), 1);

    // Valid JSON, but body types run from 0 to 2, so the file is refused after parsing and not for
    // its syntax.
    writeFile(level, "{ \"body\": [ {\"type\": 7} ] }");
    b2World* running = world();
    shell.Keyboard('r');
    // The same pointer as before: the running world was neither destroyed nor built again from the
    // old file.
    EXPECT_EQ(world(), running);
    EXPECT_NE(shell.SceneFileState().Error(), "");

    std::vector<b2Color> colors;
    std::vector<std::string> lines = frameTexts(shell, &colors);
    ASSERT_GE(lines.size(), 2u);
    // The header tells of the one good reload, at the time it was read.
    const std::string header = "level.json: 1 bodies, 1 fixtures, 0 joints, reloaded ";
    // rfind with position 0 can match at the very start alone, so this asks whether the line
    // begins with the header.
    ASSERT_EQ(lines[0].rfind(header, 0), 0u) << lines[0];
    int hours = -1, minutes = -1, seconds = -1, reloads = 0;
    char end = 0;
    // Four conversions are the three parts of the time and the reload count. The %c would make a
    // fifth if any text followed the closing bracket.
    EXPECT_EQ(std::sscanf(lines[0].c_str() + header.size(), "%2d:%2d:%2d (#%d)%c", &hours, &minutes,
                          &seconds, &reloads, &end),
              4)
        << lines[0];
    // A second of 60 is allowed, as the C library's time has it for leap seconds.
    EXPECT_TRUE(hours >= 0 && hours < 24 && minutes >= 0 && minutes < 60 && seconds >= 0 &&
                seconds < 61)
        << lines[0];
    // The refused reload is not counted, though it came after the good one.
    EXPECT_EQ(reloads, 1);
    // Standard error names the file; on screen the header above does.
    EXPECT_EQ(shell.SceneFileState().Path() + ": " + lines[1], shell.SceneFileState().Error());
    EXPECT_EQ(colors[1].r, DebugDraw::k_errorTextColor.r);
    EXPECT_EQ(colors[1].g, DebugDraw::k_errorTextColor.g);
    EXPECT_NE(colors[0].g, DebugDraw::k_errorTextColor.g);
}

TEST_F(SceneFileFixture, BadFilesNeverStopTheRunningScene)
{
    shell.Start();
    ::Test* running = shell.CurrentTest();
    fs::path huge = folder / "huge.json";
    {
        // The inner scope closes the stream before the file is resized.
        std::ofstream(huge).put(' ');
    }
    // Growing the file by resize_file puts it one byte over the limit without the test writing all
    // that content.
    fs::resize_file(huge, static_cast<std::uintmax_t>(k_maxSceneFileBytes) + 1);
    fs::path broken = folder / "broken.json";
    writeFile(broken, "{ \"body\": [ ");

    struct Case
    {
        fs::path path;
        const char* message;
    };
    const Case cases[] = {
        {folder / "missing.json", "Could not open file"},
        {folder, "is not a regular file"},
        {huge, "is too large"},
        {broken, "Failed to parse"},
    };
    for (const Case& c : cases)
    {
        std::string error;
        EXPECT_FALSE(shell.OpenSceneFile(c.path.string(), error)) << c.path;
        // The new file must be read and accepted before the running scene is touched, so a refusal
        // leaves the same scene object and adds no third entry to the list.
        EXPECT_EQ(shell.CurrentTest(), running) << c.path;
        EXPECT_EQ(shell.testCount, 2) << c.path;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    std::string error;
    EXPECT_TRUE(shell.OpenSceneFile(level.string(), error)) << error;
    EXPECT_EQ(shell.testCount, 3);
    // The four refusals before this went to their callers and left no error behind in the scene
    // file's state.
    EXPECT_EQ(shell.SceneFileState().Error(), "");
}

TEST_F(SceneFileFixture, ARefusedFileAtStartRunsEmptyUntilAGoodVersionArrives)
{
    writeFile(level, "not json");
    start(true);
    // The file scene exists even though its file was refused, so there is something to watch and
    // reload. Its world is quite empty, without even a ground body.
    ASSERT_NE(shell.FileTest(), nullptr);
    EXPECT_FALSE(shell.FileTest()->Loaded());
    EXPECT_EQ(world()->GetBodyCount(), 0);
    EXPECT_TRUE(contains(frameTexts(shell), "Failed to parse"));

    writeFile(level, k_twoBoxes);
    // The watcher goes by the real clock, so the frames are spread over time: up to 100 waits of
    // 10 ms, about a second, ending as soon as the file is loaded.
    for (int frame = 0; frame < 100 && !shell.FileTest()->Loaded(); ++frame)
    {
        usleep(10000);
        shell.RunFrame();
    }
    ASSERT_TRUE(shell.FileTest()->Loaded());
    EXPECT_EQ(world()->GetBodyCount(), 3);
    // The first good version is framed although it came through the watcher and not through a
    // start.
    EXPECT_TRUE(inView(shell, b2Vec2(99.0f, 49.0f), b2Vec2(141.0f, 56.0f)));
}

TEST_F(SceneFileFixture, DraggingLeavesNothingInTheWorldAndSaveAsWritesWhatRuns)
{
    start();
    b2Vec2 ball(120.0f, 55.0f);
    shell.CurrentTest()->MouseDown(ball);
    // The drag is a joint in the world while the button is down. Were it or a helper body still
    // there after the release, Save as would write it into the file.
    EXPECT_EQ(world()->GetJointCount(), 1);
    shell.CurrentTest()->MouseMove(ball + b2Vec2(3.0f, 0.0f));
    for (int frame = 0; frame < 30; ++frame)
        shell.RunFrame();
    shell.CurrentTest()->MouseUp(ball);
    EXPECT_EQ(world()->GetJointCount(), 0);
    EXPECT_EQ(world()->GetBodyCount(), 3);

    fs::path saved = folder / "saved.json";
    // Both ways of writing numbers must give back the very same floats: the positions below are
    // compared without a tolerance.
    for (bool decimal : {false, true})
    {
        std::string error;
        ASSERT_TRUE(shell.SaveWorld(saved.string(), decimal, error)) << error;
        SceneFileLoad load = loadSceneFile(saved.string());
        ASSERT_NE(load.world, nullptr) << load.error;
        EXPECT_EQ(load.counts.bodies, 3);
        std::map<std::string, b2Vec2> positions;
        for (const auto& [body, name] : load.names.bodies)
            positions[name] = body->GetPosition();
        EXPECT_EQ(positions.size(), 3u) << "names were lost";
        // Box2D puts a new body at the head of its list, so the first one is the last in the file,
        // the ball. It has moved since the load, so this is the running position and not the
        // file's.
        EXPECT_EQ(positions["ball"], world()->GetBodyList()->GetPosition());
        EXPECT_EQ(positions["left"], b2Vec2(100.0f, 50.0f));
    }

    std::string error;
    // Saving does not create missing folders, so this path cannot be written.
    std::string unwritable = (folder / "no-such-folder" / "x.json").string();
    EXPECT_FALSE(shell.SaveWorld(unwritable, false, error));
    EXPECT_NE(error.find("Could not open file"), std::string::npos) << error;
}

TEST_F(SceneFileFixture, SaveAsWritesARegisteredScenesWorldThatOpensAsAFile)
{
    shell.Start();
    // Adds a second body to the scene, so the saved file must hold what was made while it ran.
    shell.CurrentTest()->LaunchBomb();
    fs::path saved = folder / "first.json";
    std::string error;
    ASSERT_TRUE(shell.SaveWorld(saved.string(), false, error)) << error;
    ASSERT_TRUE(shell.OpenSceneFile(saved.string(), error)) << error;
    EXPECT_STREQ(shell.SceneName(shell.testIndex), "first.json");
    EXPECT_EQ(shell.FileTest()->Counts().bodies, 2) << "the ground body and the bomb";
}

// The four switches Test::Step writes into the world every frame, as the file sets them and
// as the panel had them.
std::array<int32, 4> switchesOf(const Settings& settings)
{
    // Both overloads must list the switches in one order, since their results are compared with
    // each other: sleeping, warm starting, continuous physics, sub-stepping.
    return {settings.enableSleep, settings.enableWarmStarting, settings.enableTimeOfImpact,
            settings.enableSubStepping};
}

std::array<int32, 4> switchesOf(const b2World& world)
{
    return {world.GetAllowSleeping(), world.GetWarmStarting(), world.GetContinuousPhysics(),
            world.GetSubStepping()};
}

TEST_F(SceneFileFixture, TheFilesWorldSwitchesRunUntilAnotherSceneBringsThePanelsBack)
{
    const std::array<int32, 4> files = {0, 0, 0, 1};
    std::string text = k_twoBoxes;
    // Inserted at index 1, just after the opening brace; the comma at the end joins the new keys
    // to those that follow.
    text.insert(1, R"("allowSleep": false, "warmStarting": false, "continuousPhysics": false,
                      "subStepping": true, "autoClearForces": true,)");
    writeFile(level, text);
    const std::array<int32, 4> panels = switchesOf(shell.settings);
    // If the panel already had the file's values, the checks that they come back would prove
    // nothing.
    ASSERT_NE(panels, files);

    start();
    for (int frame = 0; frame < 3; ++frame)
        shell.RunFrame();
    EXPECT_EQ(switchesOf(shell.settings), files) << "the panel shows the file's switches";
    EXPECT_EQ(switchesOf(*world()), files) << "the file's switches run";
    std::string error;
    fs::path saved = folder / "saved.json";
    ASSERT_TRUE(shell.SaveWorld(saved.string(), true, error)) << error;
    SceneFileLoad load = loadSceneFile(saved.string());
    ASSERT_NE(load.world, nullptr) << load.error;
    EXPECT_EQ(switchesOf(*load.world), files) << "Save as keeps what runs";

    // The file sets the switches when it is loaded and does not hold them: after that the settings
    // are what each frame writes into the world.
    shell.settings.enableWarmStarting = 1;
    shell.RunFrame();
    EXPECT_TRUE(world()->GetWarmStarting()) << "a box of the panel changes the running world";

    shell.testSelection = 0;
    shell.SwitchSceneIfSelected();
    EXPECT_EQ(switchesOf(shell.settings), panels);
    shell.testSelection = 2;
    shell.SwitchSceneIfSelected();
    EXPECT_EQ(switchesOf(shell.settings), files) << "coming back reads the file again";
    // The second file opens while the first one's switches are in the settings. Saving the
    // settings again at this point would keep the file's values as if they were the panel's, and
    // leaving for scene 0 would bring back the wrong ones.
    ASSERT_TRUE(shell.OpenSceneFile(saved.string(), error)) << error;
    shell.Keyboard(']');
    shell.SwitchSceneIfSelected();
    EXPECT_EQ(switchesOf(shell.settings), panels) << "a second file kept the first saving";
}

TEST_F(SceneFileFixture, AFailedOpenSaysWhichPathFailedAndLeavesTheRunningFilesHeader)
{
    start();
    std::string missing = (folder / "nothere.json").string();
    std::string error;
    EXPECT_FALSE(shell.OpenSceneFile(missing, error));
    EXPECT_EQ(error, "Could not open file " + missing + " for reading: no such file");
    // The failed path is told to the caller alone. Kept in the scene file's state, it would be
    // drawn under the header of a file that is running well.
    EXPECT_EQ(shell.SceneFileState().Error(), "");
    std::vector<b2Color> colors;
    std::vector<std::string> lines = frameTexts(shell, &colors);
    EXPECT_EQ(lines.front(), "level.json: 3 bodies, 3 fixtures, 0 joints");
    EXPECT_FALSE(contains(lines, "nothere"));
    for (const b2Color& color : colors)
        EXPECT_NE(color.r, DebugDraw::k_errorTextColor.r) << "an error line under the header";
}

TEST(SceneFileMessages, SayWhyAFileCouldNotBeOpened)
{
    // The folder is made by hand and removed at the end, since this test has no fixture to do it.
    fs::path folder = fs::temp_directory_path() / ("reasons-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::string missing = (folder / "missing.json").string();
    std::string deep = (folder / "no-folder" / "new.json").string();
    std::string plain = (folder / "plain").string();
    writeFile(plain, "");
    struct Case
    {
        std::string message;
        std::string expected;
    };
    // The messages are worked out as the array is built, while the files are as set up above. In
    // the path below "plain" a file stands where a folder is needed, which reads as a missing
    // folder. An empty refusal means the path can be written, be it a new file or an existing one.
    const Case cases[] = {
        {loadSceneFile("").error, "Could not open file for reading: no path given"},
        {loadSceneFile(missing).error,
         "Could not open file " + missing + " for reading: no such file"},
        {loadSceneFile(deep).error, "Could not open file " + deep + " for reading: no such folder"},
        {loadSceneFile(plain + "/x.json").error,
         "Could not open file " + plain + "/x.json for reading: no such folder"},
        {writeRefusal(""), "Could not open file for writing: no path given"},
        {writeRefusal(deep), "Could not open file " + deep + " for writing: no such folder"},
        {writeRefusal(folder.string()),
         "Could not open file " + folder.string() + " for writing: is a folder"},
        {writeRefusal(missing), ""},
        {writeRefusal(plain), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.message, c.expected);
    fs::remove_all(folder);
}

TEST_F(SceneFileFixture, AWorldLeavingTheFiniteRangeIsPausedWithAMessage)
{
    start();
    // The first body in the list is the ball, the last one in the file. It has to be a dynamic
    // body: Box2D ignores a velocity set on a static one. The next step carries the NaN into its
    // position.
    world()->GetBodyList()->SetLinearVelocity(b2Vec2(NAN, 0.0f));
    shell.RunFrame();
    EXPECT_TRUE(shell.FileTest()->Stopped());
    EXPECT_EQ(shell.settings.pause, 1);

    // Resuming or single-stepping does not step it again.
    for (void (Shell::*resume)() : {&Shell::Pause, &Shell::SingleStep})
    {
        (shell.*resume)();
        // Pause would resume the scene and SingleStep would step it once, yet after either the
        // frame shows the message and the scene is paused again.
        std::vector<std::string> lines = frameTexts(shell);
        EXPECT_TRUE(contains(lines, "left the finite range"));
        EXPECT_TRUE(contains(lines, "****PAUSED****"));
        EXPECT_EQ(shell.settings.pause, 1);
    }

    // The file is read again, so the NaN goes with the old world.
    shell.Restart();
    EXPECT_FALSE(shell.FileTest()->Stopped());
}

// The pause a run ended in goes with it: Stop brings back the level and the pause state Play
// found, running or paused.
TEST_F(SceneFileFixture, StopAfterAWorldLeftTheFiniteRangeBringsBackThePauseStatePlayFound)
{
    start();
    shell.EditLevel();
    ASSERT_TRUE(shell.Editor().Editing());
    std::string error;
    // The level before any run, as text. It is written with a default SceneNames both here and
    // after Stop, so the names play no part in the comparison.
    const std::string before = writeLevel(*world(), SceneNames(), error);
    for (int pausedAtPlay : {1, 0})
    {
        shell.settings.pause = pausedAtPlay;
        shell.PlayLevel();
        world()->GetBodyList()->SetLinearVelocity(b2Vec2(NAN, 0.0f));
        // Makes the frame take one step even in the round that starts paused, so the NaN is met in
        // both rounds.
        shell.settings.singleStep = 1;
        shell.RunFrame();
        ASSERT_TRUE(shell.FileTest()->Stopped());
        ASSERT_EQ(shell.settings.pause, 1);
        shell.StopLevel();
        EXPECT_FALSE(shell.FileTest()->Stopped()) << pausedAtPlay;
        // The run ended paused in both rounds. In the second, Stop must therefore set the pause
        // back to 0 and not just leave it as the run did.
        EXPECT_EQ(shell.settings.pause, pausedAtPlay);
        EXPECT_EQ(writeLevel(*world(), SceneNames(), error), before) << pausedAtPlay;
    }
    // Play again runs at once, as it did before the run that stopped.
    shell.PlayLevel();
    // The last round of the loop left the pause at 0, so the frame after Play must take exactly
    // one step.
    int steps = shell.CurrentTest()->StepCount();
    shell.RunFrame();
    EXPECT_EQ(shell.CurrentTest()->StepCount(), steps + 1) << "the level did not run";
}

TEST(FileWatcher, SeesInPlaceRewritesAndRenameReplacementsAtMostOncePerInterval)
{
    fs::path folder = fs::temp_directory_path() / ("watcher-test-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    fs::path file = folder / "watched.json";
    writeFile(file, "one");
    auto interval = std::chrono::milliseconds(250);
    FileWatcher watcher(file.string(), interval);
    // The watcher is handed the time, so the test moves the clock on itself and need not sleep.
    // Starting one interval ahead makes the first look due at once.
    auto now = FileWatcher::Clock::now() + interval;
    EXPECT_FALSE(watcher.Changed(now));

    // Four bytes in place of three: the change shows in the size even where both writes get the
    // same file time.
    writeFile(file, "two!");
    EXPECT_FALSE(watcher.Changed(now + interval / 2)) << "looked again within the interval";
    now += interval;
    // The change passed over within the interval is not lost; the next look that is due reports
    // it, and the one after that is quiet.
    EXPECT_TRUE(watcher.Changed(now));
    EXPECT_FALSE(watcher.Changed(now += interval));

    // Same size, and the new file's time set to the old one's: only the rename shows.
    fs::path replacement = folder / "replacement.json";
    // Four bytes, as in "two!". The old file exists until the rename, so the two cannot share an
    // identity in the file system.
    writeFile(replacement, "thre");
    fs::last_write_time(replacement, fs::last_write_time(file));
    fs::rename(replacement, file);
    EXPECT_TRUE(watcher.Changed(now += interval));

    // A removal counts as one change and the file's absence as a state like any other, so whoever
    // asks must expect a change with no file to read.
    fs::remove(file);
    EXPECT_TRUE(watcher.Changed(now += interval));
    EXPECT_FALSE(watcher.Changed(now += interval));
    fs::remove_all(folder);
}
} // namespace

// New and Open over unsaved edits ask first, as Restart does: the request is refused once,
// saying why, and the same request again (or Drop edits) goes ahead; another file asks anew,
// and a file that cannot be read is refused for itself, keeping the edits.
TEST_F(SceneFileFixture, NewAndOpenOverUnsavedEditsAskFirst)
{
    shell.Start();
    fs::path other = folder / "other.json";
    writeFile(other, k_twoBoxes);
    LevelEditor& editor = shell.Editor();
    // Starts a new level and drags out one box, 2 m by 1 m. It must be called with nothing
    // unsaved, or its own NewLevel would merely ask and leave the old level in place. The
    // assertion inside ends the lambda, not the whole test.
    auto editedLevel = [&]
    {
        shell.NewLevel();
        editor.SetTool(EditorTool::Box);
        editor.MouseDown(b2Vec2(-1, 4), false);
        editor.MouseUp(b2Vec2(1, 5));
        ASSERT_TRUE(editor.Unsaved());
    };
    const std::string question = "Unsaved edits: open it again to drop them";

    editedLevel();
    shell.NewLevel();
    EXPECT_TRUE(shell.DropAsked());
    // The first request changed nothing: the box is still there. The second empties the level and
    // clears the question.
    EXPECT_EQ(world()->GetBodyCount(), 1);
    shell.NewLevel();
    EXPECT_EQ(world()->GetBodyCount(), 0);
    EXPECT_FALSE(shell.DropAsked());

    editedLevel();
    std::string error;
    EXPECT_FALSE(shell.OpenSceneFile((folder / "missing.json").string(), error));
    // The file is read before the question is put. With no question open, a repeated request for a
    // missing file cannot drop the edits.
    EXPECT_FALSE(shell.DropAsked());
    EXPECT_FALSE(shell.OpenSceneFile(level.string(), error));
    EXPECT_EQ(error, question);
    EXPECT_EQ(world()->GetBodyCount(), 1);
    // The question open at this point is about the first file, so it does not stand for this one.
    // It is replaced, and the repeat below answers the new one.
    EXPECT_FALSE(shell.OpenSceneFile(other.string(), error)) << "another file asks anew";
    EXPECT_TRUE(shell.OpenSceneFile(other.string(), error)) << error;
    EXPECT_FALSE(editor.Active());
    EXPECT_EQ(shell.SceneFileState().Path(), other.string());
    // Both files hold the same text, so this count serves for the first file too when it is opened
    // below.
    const int fileBodies = world()->GetBodyCount();

    editedLevel();
    EXPECT_FALSE(shell.OpenSceneFile(level.string(), error));
    // Carries out the request that was refused, here the opening of the first file and further
    // down a new level, without being told again which it was.
    shell.ConfirmDrop();
    EXPECT_EQ(shell.SceneFileState().Path(), level.string());
    EXPECT_EQ(world()->GetBodyCount(), fileBodies);

    editedLevel();
    shell.NewLevel();
    shell.ConfirmDrop();
    EXPECT_EQ(world()->GetBodyCount(), 0);
}

// A move or turn is kept as where the bodies stood and stand, among edits kept as the written
// level: every undo gives back byte for byte the level before its edit, in any mix of them, and
// redo the level after it; a world setting changed before a move is undone with it.
TEST_F(SceneFileFixture, MovesAndTurnsUndoAndRedoExactlyAmongWrittenEdits)
{
    shell.Start();
    shell.NewLevel();
    LevelEditor& editor = shell.Editor();
    // The whole world as text, so two states are equal only if every written value is, to the last
    // digit.
    auto written = [&]
    {
        std::string error;
        return writeLevel(*world(), SceneNames(), error);
    };
    // states[0] is the empty level and states[i] the level after the i-th edit.
    std::vector<std::string> states{written()};
    auto box = [&](b2Vec2 a, b2Vec2 b)
    {
        editor.SetTool(EditorTool::Box);
        editor.MouseDown(a, false);
        editor.MouseUp(b);
    };
    auto drag = [&](b2Vec2 from, b2Vec2 to)
    {
        editor.SetTool(EditorTool::Select);
        editor.MouseDown(from, false);
        // A stop half way, so that the drag is made of several moves and must still be undone as
        // one step.
        editor.MouseMove(0.5f * (from + to));
        editor.MouseUp(to);
    };
    // A drag must press where the edits before it left the box, so the points hang together: the
    // first box goes from (0, 4.5) to (0.3, 7.1), (-2, 6) and (-2.5, 6.5), the second from (3.5,
    // 1) to (5, 1) and (5, 1.5). Turning a box leaves its centre in place. Change one point and
    // the later ones must follow.
    std::vector<std::function<void()>> edits{
        [&] { box(b2Vec2(-1, 4), b2Vec2(1, 5)); },
        [&] { box(b2Vec2(3, 0), b2Vec2(4, 2)); },
        [&] { drag(b2Vec2(0, 4.5f), b2Vec2(0.3f, 7.1f)); },
        [&] { editor.RotateSelection(30.0f); },
        [&]
        {
            // Set on the world directly, with no step in the history of its own, so the drag that
            // follows has to take it along.
            world()->SetGravity(b2Vec2(0, -4));
            drag(b2Vec2(0.3f, 7.1f), b2Vec2(-2, 6));
        },
        [&] { drag(b2Vec2(3.5f, 1), b2Vec2(5, 1)); },
        [&] { box(b2Vec2(-6, -1), b2Vec2(6, 0)); },
        [&] { editor.RotateSelection(-12.5f); },
        [&] { drag(b2Vec2(5, 1), b2Vec2(5, 1.5f)); },
        [&] { editor.DeleteSelection(); },
        [&] { drag(b2Vec2(-2, 6), b2Vec2(-2.5f, 6.5f)); },
        [&] { editor.RotateSelection(7.0f); },
    };
    for (const std::function<void()>& edit : edits)
    {
        edit();
        std::string state = written();
        // An edit that missed its box would leave the text as it was, and from there on the states
        // would no longer match the steps of the history.
        ASSERT_NE(state, states.back()) << "edit " << states.size();
        states.push_back(state);
    }
    // Twelve edits make thirteen states: the first undo leads from states[12] to states[11], the
    // last one to states[0].
    for (size_t i = states.size() - 1; i > 0; --i)
    {
        ASSERT_TRUE(editor.CanUndo()) << i;
        EXPECT_TRUE(editor.Undo()) << i;
        EXPECT_EQ(written(), states[i - 1]) << "undo to " << i - 1;
    }
    // The history holds exactly one step for each edit: nothing is left once the empty level is
    // back.
    EXPECT_FALSE(editor.CanUndo());
    for (size_t i = 1; i < states.size(); ++i)
    {
        EXPECT_TRUE(editor.Redo()) << i;
        EXPECT_EQ(written(), states[i]) << "redo to " << i;
    }
    EXPECT_FALSE(editor.CanRedo());

    // Play after a move: Stop gives back the level as it was, and the next undo undoes the turn.
    shell.PlayLevel();
    // Time for the running level to move away from what Stop has to bring back.
    for (int frame = 0; frame < 30; ++frame)
        shell.RunFrame();
    shell.StopLevel();
    EXPECT_EQ(written(), states.back());
    // Play and Stop add no step of their own, so this undo takes back the last edit, the turn by 7
    // degrees.
    EXPECT_TRUE(editor.Undo());
    EXPECT_EQ(written(), states[states.size() - 2]);

    // Undo in the middle of a drag drops the drag too.
    editor.MouseDown(b2Vec2(-2.5f, 6.5f), false);
    editor.MouseMove(b2Vec2(0, 0));
    // The unfinished drag is not a step: the undo drops it and takes back the edit before the turn
    // as well, which leads to states[10].
    EXPECT_TRUE(editor.Undo());
    EXPECT_EQ(written(), states[states.size() - 3]);
    // The rest of the mouse's way comes after its drag is gone and must do nothing. Were it kept
    // as a new edit, there would be nothing left to redo.
    editor.MouseMove(b2Vec2(1, 1));
    editor.MouseUp(b2Vec2(1, 1));
    EXPECT_TRUE(editor.Redo());
    EXPECT_EQ(written(), states[states.size() - 2]);
}

// Past the history's length of moves undo stops at the oldest state it keeps, exactly.
TEST_F(SceneFileFixture, AHistoryOfMovesKeepsItsLengthAndUndoesExactly)
{
    shell.Start();
    shell.NewLevel();
    LevelEditor& editor = shell.Editor();
    editor.SetTool(EditorTool::Box);
    editor.MouseDown(b2Vec2(-1, 4), false);
    editor.MouseUp(b2Vec2(1, 5));
    std::vector<std::string> states;
    // Fifty turns more than the history keeps, so the making of the box and the first fifty turns
    // drop out of it.
    const size_t turns = LevelEditor::k_undoSteps + 50;
    std::string error;
    for (size_t i = 0; i < turns; ++i)
    {
        // Taken before the turn, so states[i] is the level after i turns.
        states.push_back(writeLevel(*world(), SceneNames(), error));
        // Angles from 1 to 7 degrees in rotation, so that neighbouring steps differ and a skipped
        // one would show in the text.
        editor.RotateSelection(1.0f + static_cast<float>(i % 7));
    }
    for (size_t i = 0; i < LevelEditor::k_undoSteps; ++i)
        ASSERT_TRUE(editor.Undo()) << i;
    EXPECT_FALSE(editor.CanUndo());
    // Undoing k_undoSteps of the turns leaves the first fifty, which is states[50].
    EXPECT_EQ(writeLevel(*world(), SceneNames(), error), states[turns - LevelEditor::k_undoSteps]);
}

// A body a step left spinning, its centre off its origin, turned and the turn undone: the level
// comes back byte for byte, the velocity of its origin too.
TEST_F(SceneFileFixture, ATurnOfABodyLeftSpinningByPlayUndoesExactly)
{
    shell.Start();
    shell.NewLevel();
    LevelEditor& editor = shell.Editor();
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(0.3f, 2.7f);
    def.angularVelocity = 3.1f;
    def.linearVelocity.Set(1.3f, 0.7f);
    // Made in the world behind the editor's back; Commit below takes it into the level.
    b2Body* body = world()->CreateBody(&def);
    b2CircleShape circle;
    circle.m_radius = 0.45f;
    // The centre of mass lies off the body's origin, so with spin the two move at different
    // velocities, and the origin's depends on the angle.
    circle.m_p.Set(0.77f, -0.31f);
    body->CreateFixture(&circle, 1.0f);
    ASSERT_TRUE(editor.Commit());
    shell.PlayLevel();
    for (int frame = 0; frame < 17; ++frame)
        shell.RunFrame();
    // Editing from the running level keeps the state the 17 steps led to, where Stop would have
    // brought back the level before Play.
    shell.EditLevel();
    std::string error;
    const std::string played = writeLevel(*world(), SceneNames(), error);
    // The press is in empty space, so the drag to the opposite corner selects what lies between,
    // wherever the body has got to.
    editor.MouseDown(b2Vec2(-50, -50), false);
    editor.MouseUp(b2Vec2(50, 50));
    ASSERT_EQ(editor.Selection().size(), 1u);
    editor.RotateSelection(10.0f);
    // Shows that the turn did change the level, so the undo has something to take back.
    ASSERT_NE(writeLevel(*world(), SceneNames(), error), played);
    EXPECT_TRUE(editor.Undo());
    // Turning back by 10 degrees would leave rounding in the angle and the velocity; equal text
    // needs the values from before the turn themselves.
    EXPECT_EQ(writeLevel(*world(), SceneNames(), error), played);
}
