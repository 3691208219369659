/*
 * Drives a Shell through key, mouse, resize and frame calls and checks the camera, scene
 * switching, pausing and settings that result. ShellFixture starts it on scenes that record the
 * input and step rates reaching them. For the guard that pauses after slow steps, one fixture uses
 * a scene that is really slow and reads the drawn texts, while another sets the time limit to zero
 * so the outcome does not depend on the machine. Guard options are set before Start there, and a
 * scene reference must be fetched again after a switch or restart.
 */
#include "Framework/Shell.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
// A scene that remembers what reached it.
class RecordingScene : public Test
{
  public:
    // The counter is static and runs on across tests, so a test has to compare it with a value
    // taken earlier.
    RecordingScene() { ++s_created; }

    void Keyboard(unsigned char key) override { m_keys.push_back(key); }
    void KeyboardUp(unsigned char key) override { m_keysUp.push_back(key); }
    // Counts the press and still passes it on, so the base class handles it as usual. A press that
    // starts a bomb does not arrive here, which is how the bomb test tells the two apart.
    void MouseDown(const b2Vec2& p) override
    {
        ++m_mouseDowns;
        Test::MouseDown(p);
    }
    void Step(Settings* settings) override
    {
        Test::Step(settings);
        // Written after the base step, so the rate stays in the shell's settings when the frame
        // ends. The log below then holds the written rate, or the one the shell supplied when the
        // field is zero.
        if (m_hertzForNextFrame > 0.0f)
            settings->hertz = m_hertzForNextFrame;
        m_hertzSeen.push_back(settings->hertz);
    }

    using Test::m_bombSpawning;
    std::vector<unsigned char> m_keys;
    std::vector<unsigned char> m_keysUp;
    std::vector<float> m_hertzSeen;
    float m_hertzForNextFrame = 0.0f;
    int m_mouseDowns = 0;
    static int s_created;
};
int RecordingScene::s_created = 0;

Test* createRecordingScene()
{
    return new RecordingScene;
}

TestEntry k_entries[] = {
    {"first", createRecordingScene},
    {"second", createRecordingScene},
    {"third", createRecordingScene},
    {nullptr, nullptr},
};

struct ShellFixture : ::testing::Test
{
    Shell shell{k_entries};
    void SetUp() override { shell.Start(); }
    // The cast holds because each row of k_entries creates a RecordingScene.
    RecordingScene& scene() { return *static_cast<RecordingScene*>(shell.CurrentTest()); }
};

TEST_F(ShellFixture, CountsTheRegistryUpToTheTerminator)
{
    EXPECT_EQ(shell.testCount, 3);
    EXPECT_EQ(shell.CurrentEntry(), &k_entries[0]);
}

TEST_F(ShellFixture, BracketsWrapAndTheSwitchWaitsForTheNextFrameAndResetsTheCamera)
{
    // From index 0, '[' wraps to 2, and the two ']' then go to 0 and 1. Only testSelection moves;
    // testIndex stays with the running scene.
    shell.Keyboard('[');
    EXPECT_EQ(shell.testSelection, 2);
    EXPECT_EQ(shell.testIndex, 0);
    shell.Keyboard(']');
    shell.Keyboard(']');
    EXPECT_EQ(shell.testSelection, 1);

    // Moves the camera off its home position first, or the reset checked below would prove
    // nothing.
    shell.Keyboard('z');
    shell.KeyboardSpecial(SpecialKey::Up);
    shell.RunFrame();
    shell.SwitchSceneIfSelected();
    EXPECT_EQ(shell.CurrentEntry(), &k_entries[1]);
    EXPECT_EQ(shell.viewZoom, 1.0f);
    EXPECT_EQ(shell.settings.viewCenter, b2Vec2(0.0f, 20.0f));

    shell.testSelection = 2;
    shell.Keyboard(']');
    EXPECT_EQ(shell.testSelection, 0);
}

TEST_F(ShellFixture, RestartAndRKeepTheCamera)
{
    shell.Keyboard('x');
    shell.KeyboardSpecial(SpecialKey::Left);
    // No frame runs between here and the count below, so 'r' and Restart must each build their
    // scene within the call.
    int created = RecordingScene::s_created;
    shell.Keyboard('r');
    shell.Restart();
    EXPECT_EQ(RecordingScene::s_created, created + 2);
    // One 'x' multiplies the zoom by 0.9, and Left moves the centre by half a metre.
    EXPECT_FLOAT_EQ(shell.viewZoom, 0.9f);
    EXPECT_EQ(shell.settings.viewCenter, b2Vec2(-0.5f, 20.0f));
}

TEST_F(ShellFixture, KeyZoomStopsAtItsLimitsButTheWheelDoesNot)
{
    for (int i = 0; i < 100; ++i)
        shell.Keyboard('z');
    EXPECT_FLOAT_EQ(shell.viewZoom, 20.0f);
    // A notch of -1 multiplies by 1.1, taking 20 to 22, past the limit that holds for the keys.
    shell.MouseWheel(-1);
    EXPECT_FLOAT_EQ(shell.viewZoom, 22.0f);

    // At 0.9 a press, going from 22 down to 0.02 takes about 67 presses, so 200 surely reach the
    // limit.
    for (int i = 0; i < 200; ++i)
        shell.Keyboard('x');
    EXPECT_FLOAT_EQ(shell.viewZoom, 0.02f);
    shell.MouseWheel(1);
    EXPECT_FLOAT_EQ(shell.viewZoom, 0.02f / 1.1f);
}

// Thousands of wheel notches either way leave a camera that maps pixels to distinct finite
// points, and a slingshot bomb dragged across the whole view stays finite too.
TEST_F(ShellFixture, WheelStopsWhereTheCameraStaysFinite)
{
    shell.Resize(1152, 720);
    for (int direction : {-1, 1})
    {
        // Unchecked, 1.1 to the power 2000 is about 10 to the 82nd, far beyond a float, and its
        // inverse would become zero.
        for (int i = 0; i < 2000; ++i)
            shell.MouseWheel(direction);
        b2Vec2 topLeft = shell.ConvertScreenToWorld(0, 0);
        // The viewport is 952 pixels wide: the window's 1152 less the 200 of the docked panel.
        b2Vec2 bottomRight = shell.ConvertScreenToWorld(952, 720);
        ASSERT_TRUE(topLeft.IsValid() && bottomRight.IsValid()) << "zoom " << shell.viewZoom;
        EXPECT_LT(topLeft.x, bottomRight.x);
        // World y grows upwards while pixel y grows downwards, so the top corner has the larger y.
        EXPECT_GT(topLeft.y, bottomRight.y);

        // Shift starts the bomb in one corner and the release in the opposite one launches it, the
        // longest drag the view allows. The frame then steps the world with that bomb in it.
        shell.Mouse(MouseButton::Left, true, k_modifierShift, 0, 0);
        shell.Mouse(MouseButton::Left, false, k_modifierShift, 952, 720);
        shell.RunFrame();
        for (b2Body* body = scene().GetWorld()->GetBodyList(); body; body = body->GetNext())
            EXPECT_TRUE(body->GetPosition().IsValid() && body->GetLinearVelocity().IsValid());
    }

    // The loop ended with direction 1, so the zoom is at its smallest. Were it allowed down to the
    // tiniest floats, multiplying by 1.1 would round back to the same number and no notch could
    // bring the camera back.
    float stuck = shell.viewZoom;
    shell.MouseWheel(-1);
    EXPECT_GT(shell.viewZoom, stuck) << "zooming in as far as it goes must not freeze the camera";
}

// A panel that opens over the scene leaves the whole window to the scene's viewport, which keeps
// the view's centre and shape.
TEST_F(ShellFixture, APanelOverTheSceneGivesTheSceneTheWholeWindow)
{
    shell.Resize(375, 600);
    EXPECT_EQ(shell.tw, 175);
    shell.SetDockedPanelWidth(0);
    EXPECT_EQ(shell.tw, 375);
    EXPECT_EQ(shell.th, 600);
    b2Vec2 topLeft = shell.ConvertScreenToWorld(0, 0);
    b2Vec2 bottomRight = shell.ConvertScreenToWorld(375, 600);
    // Both viewports are narrower than the native one's shape: each shows the native width.
    EXPECT_NEAR(bottomRight.x - topLeft.x, 2 * 25.0f * Shell::k_nativeViewportRatio, 1e-3f);
    EXPECT_NEAR((topLeft.x + bottomRight.x) / 2, shell.settings.viewCenter.x, 1e-4f);
    // Metres across over metres down must equal pixels across over pixels down, or the scene would
    // look stretched.
    EXPECT_NEAR((bottomRight.x - topLeft.x) / (topLeft.y - bottomRight.y), 375.0f / 600.0f, 1e-4f);
    shell.SetDockedPanelWidth(Shell::k_panelWidth);
    EXPECT_EQ(shell.tw, 175);
}

// Measures to tw, the viewport's right edge, so a docked panel is left out of the width.
float viewWidth(const Shell& shell)
{
    return shell.ConvertScreenToWorld(shell.tw, 0).x - shell.ConvertScreenToWorld(0, 0).x;
}

// A viewport narrower than the native window's shape (a phone upright) starts, and comes Home,
// zoomed out to show the width the native window shows at start, also when it takes that shape
// before the camera moved; one the user zoomed keeps its zoom; a wider one shows 50 m of height.
TEST_F(ShellFixture, ANarrowViewportsHomeShowsTheNativeWidth)
{
    const float nativeWidth = 2 * 25.0f * Shell::k_nativeViewportRatio;
    shell.SetDockedPanelWidth(0);
    shell.Resize(375, 600);
    EXPECT_NEAR(viewWidth(shell), nativeWidth, 1e-3f);
    // This key press marks the camera as the user's, so the resize that follows must not fit it
    // again.
    shell.Keyboard('x');
    float zoomed = shell.viewZoom;
    shell.Resize(360, 640);
    EXPECT_EQ(shell.viewZoom, zoomed);
    shell.KeyboardSpecial(SpecialKey::Home);
    EXPECT_NEAR(viewWidth(shell), nativeWidth, 1e-3f);
    // Home has just undone the user's zoom, so this resize may fit the view again. At 1000 by 400
    // the viewport is wide, and the zoom returns to 1.
    shell.Resize(1000, 400);
    EXPECT_EQ(shell.viewZoom, 1.0f);
    EXPECT_NEAR(shell.ConvertScreenToWorld(0, 0).y - shell.ConvertScreenToWorld(0, 400).y, 50.0f,
                1e-3f);
}

TEST_F(ShellFixture, CameraKeys)
{
    struct Case
    {
        SpecialKey key;
        b2Vec2 center;
    };
    // F1 moves the view just as Left does, and PageUp leaves the centre alone. The centre is put
    // back before each key, so the moves do not add up.
    const Case cases[] = {
        {SpecialKey::Left, {-0.5f, 20.0f}}, {SpecialKey::F1, {-0.5f, 20.0f}},
        {SpecialKey::Right, {0.5f, 20.0f}}, {SpecialKey::Down, {0.0f, 19.5f}},
        {SpecialKey::Up, {0.0f, 20.5f}},    {SpecialKey::PageUp, {0.0f, 20.0f}},
    };
    for (const Case& c : cases)
    {
        shell.settings.viewCenter.Set(0.0f, 20.0f);
        shell.KeyboardSpecial(c.key);
        EXPECT_EQ(shell.settings.viewCenter, c.center) << "key " << static_cast<int>(c.key);
    }
    shell.viewZoom = 3.0f;
    shell.KeyboardSpecial(SpecialKey::Home);
    EXPECT_EQ(shell.viewZoom, 1.0f);
    EXPECT_EQ(shell.settings.viewCenter, b2Vec2(0.0f, 20.0f));
}

TEST_F(ShellFixture, KeysTheShellDoesNotUseReachTheScene)
{
    // Key commands are case-sensitive: 'z', 'x', 'r' and 'p' belong to the shell, but their
    // capitals go to the scene.
    for (unsigned char key : std::string("ZXRPaq1"))
        shell.Keyboard(key);
    // A release reaches the scene even for 'z', whose press the shell keeps for itself.
    shell.KeyboardUp('z');
    EXPECT_EQ(std::string(scene().m_keys.begin(), scene().m_keys.end()), "ZXRPaq1");
    EXPECT_EQ(scene().m_keysUp, std::vector<unsigned char>{'z'});
}

TEST_F(ShellFixture, PKeyAndButtonsPauseAndStep)
{
    shell.Keyboard('p');
    EXPECT_EQ(shell.settings.pause, 1);
    shell.Pause();
    EXPECT_EQ(shell.settings.pause, 0);
    // Single-stepping from a running world also sets pause. The next frame uses up singleStep and
    // leaves the pause, so the world stops again after that one step.
    shell.SingleStep();
    EXPECT_EQ(shell.settings.pause, 1);
    EXPECT_EQ(shell.settings.singleStep, 1);
    shell.RunFrame();
    EXPECT_EQ(shell.settings.singleStep, 0);
    EXPECT_EQ(shell.settings.pause, 1);
}

TEST_F(ShellFixture, ScreenToWorldMapsTheViewportCorners)
{
    shell.Resize(1152, 720);
    // The view is 50 m high around a centre at y = 20, which gives 45 at the top and -5 at the
    // bottom. Half the width is 25 * 952 / 720, about 33.06 m.
    float halfWidth = 25.0f * 952.0f / 720.0f;
    b2Vec2 topLeft = shell.ConvertScreenToWorld(0, 0);
    b2Vec2 bottomRight = shell.ConvertScreenToWorld(952, 720);
    EXPECT_FLOAT_EQ(topLeft.x, -halfWidth);
    EXPECT_FLOAT_EQ(topLeft.y, 45.0f);
    EXPECT_FLOAT_EQ(bottomRight.x, halfWidth);
    EXPECT_FLOAT_EQ(bottomRight.y, -5.0f);
}

TEST_F(ShellFixture, RightDragKeepsTheWorldPointUnderTheCursor)
{
    shell.Resize(1152, 720);
    b2Vec2 grabbed = shell.ConvertScreenToWorld(300, 200);
    shell.Mouse(MouseButton::Right, true, 0, 300, 200);
    // Two moves check that the second continues from where the first left the camera, not from the
    // original press.
    shell.MouseMotion(350, 260);
    shell.MouseMotion(420, 300);
    b2Vec2 under = shell.ConvertScreenToWorld(420, 300);
    EXPECT_NEAR(under.x, grabbed.x, 1e-4f);
    EXPECT_NEAR(under.y, grabbed.y, 1e-4f);

    shell.Mouse(MouseButton::Right, false, 0, 420, 300);
    b2Vec2 center = shell.settings.viewCenter;
    // With the button released, motion must no longer drag the view.
    shell.MouseMotion(500, 500);
    EXPECT_EQ(shell.settings.viewCenter, center);
}

TEST_F(ShellFixture, OnlyShiftAloneStartsABomb)
{
    shell.Mouse(MouseButton::Left, true, k_modifierShift | k_modifierCtrl, 100, 100);
    EXPECT_EQ(scene().m_mouseDowns, 1);
    EXPECT_FALSE(scene().m_bombSpawning);
    shell.Mouse(MouseButton::Left, false, 0, 100, 100);

    shell.Mouse(MouseButton::Left, true, k_modifierShift, 100, 100);
    // Still 1 from the Ctrl+Shift press: a press with Shift alone starts a bomb and bypasses
    // MouseDown.
    EXPECT_EQ(scene().m_mouseDowns, 1);
    EXPECT_TRUE(scene().m_bombSpawning);
    shell.Mouse(MouseButton::Left, false, k_modifierShift, 120, 100);
    EXPECT_FALSE(scene().m_bombSpawning);
}

TEST_F(ShellFixture, PanelSpinnersClampToTheirLimits)
{
    struct Case
    {
        int velocity, position;
        float hertz;
        int clampedVelocity, clampedPosition;
        float clampedHertz;
    };
    // The first row lies below all three lower limits and the second above all three upper ones.
    // The third sits exactly on the lower limits, which must be kept, and the last is well inside.
    const Case cases[] = {
        {0, -1, 4.9f, 1, 0, 5.0f},
        {501, 101, 200.1f, 500, 100, 200.0f},
        {1, 0, 5.0f, 1, 0, 5.0f},
        {8, 3, 60.0f, 8, 3, 60.0f},
    };
    for (const Case& c : cases)
    {
        shell.settings.velocityIterations = c.velocity;
        shell.settings.positionIterations = c.position;
        shell.settingsHz = c.hertz;
        shell.ClampPanelValues();
        EXPECT_EQ(shell.settings.velocityIterations, c.clampedVelocity);
        EXPECT_EQ(shell.settings.positionIterations, c.clampedPosition);
        EXPECT_EQ(shell.settingsHz, c.clampedHertz);
    }
}

TEST_F(ShellFixture, AHertzWrittenByASceneLastsOneFrame)
{
    shell.settingsHz = 50.0f;
    scene().m_hertzForNextFrame = 120.0f;
    shell.RunFrame();
    // The scene's 120 remains in settings.hertz after the frame. The next frame loads settingsHz
    // again before stepping, so a scene that writes nothing sees 50.
    EXPECT_EQ(shell.settings.hertz, 120.0f);
    scene().m_hertzForNextFrame = 0.0f;
    shell.RunFrame();
    EXPECT_EQ(scene().m_hertzSeen.back(), 50.0f);
}

// A heap of overlapping circles: every step resolves tens of thousands of contacts, far over
// the shell's limit for a frame.
class HeapScene : public Test
{
  public:
    // 1200 circles in 30 columns make 40 rows. With radius 0.5 and a pitch of 0.25, centres less
    // than four pitches apart overlap, so a circle well inside the heap starts out touching 44
    // others.
    static constexpr int k_bodies = 1200;
    static constexpr int k_columns = 30;
    static constexpr float k_pitch = 0.25f;

    HeapScene()
    {
        b2CircleShape circle;
        circle.m_radius = 0.5f;
        for (int i = 0; i < k_bodies; ++i)
        {
            b2BodyDef def;
            def.type = b2_dynamicBody;
            // The remainder picks the column and the integer division the row: body 31 goes to
            // column 1, row 1, at (0.25, 0.25).
            def.position.Set(k_pitch * (i % k_columns), k_pitch * (i / k_columns));
            m_world->CreateBody(&def)->CreateFixture(&circle, 1.0f);
        }
    }
};

Test* createHeapScene()
{
    return new HeapScene;
}

TestEntry k_heavyEntries[] = {
    {"heap", createHeapScene},
    {nullptr, nullptr},
};

struct HeavyStepFixture : ::testing::Test
{
    Shell shell{k_heavyEntries};
    DrawRecorder texts{true};
    void SetUp() override
    {
        shell.SetPauseAfterHeavySteps(true);
        shell.Start();
        DebugDraw::SetRecorder(&texts);
    }
    // The recorder is a member of the fixture, so DebugDraw must let go of its pointer before the
    // fixture is destroyed.
    void TearDown() override { DebugDraw::SetRecorder(nullptr); }
    // Runs frames until one after the first steps longer than the limit; false if none does
    // within a few.
    bool RunUntilAHeavyStep()
    {
        for (int frame = 0; frame < 5; ++frame)
        {
            shell.RunFrame();
            // The guard ignores a scene's first step, so a slow first step does not count here
            // either.
            if (shell.CurrentTest()->StepCount() > 1 &&
                shell.CurrentTest()->LastStepSeconds() > Shell::k_heavyStepSeconds)
                return true;
        }
        return false;
    }
    std::vector<std::string> NextFrameTexts()
    {
        // Cleared first, so the result holds the texts of this one frame.
        texts.Clear();
        shell.RunFrame();
        return texts.Texts();
    }
};

// "stepping takes 250 ms a frame; paused: p steps on", or "1.3 s" for a second or more.
bool isHeavyStepNote(const std::string& line)
{
    const std::string prefix = "stepping takes ";
    const std::string suffix = " a frame; paused: p steps on";
    // The length test has to come first. It keeps prefix and suffix from overlapping, and for a
    // line shorter than the suffix the unsigned subtraction would wrap and compare would throw.
    if (line.size() <= prefix.size() + suffix.size() || line.rfind(prefix, 0) != 0 ||
        line.compare(line.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    std::string duration = line.substr(prefix.size(), line.size() - prefix.size() - suffix.size());
    double value = 0.0;
    char unit[3] = {};
    int length = 0;
    // The %n is not counted in the result, so 2 means both number and unit were read. It stores
    // how far reading got: "250 msx" stops at 6 of 7 characters and is refused.
    if (std::sscanf(duration.c_str(), "%lf %2s%n", &value, unit, &length) != 2 ||
        length != static_cast<int>(duration.size()))
        return false;
    bool tenths = duration.find('.') == duration.size() - 4;
    return (std::string(unit) == "ms" && duration.find('.') == std::string::npos) ||
           (std::string(unit) == "s" && tenths);
}

bool hasHeavyStepNote(const std::vector<std::string>& lines)
{
    for (const std::string& line : lines)
        if (isHeavyStepNote(line))
            return true;
    return false;
}

TEST_F(HeavyStepFixture, AHeavyStepPausesTheWorldWithANoteAndPStepsOnOnce)
{
    ASSERT_TRUE(RunUntilAHeavyStep());
    EXPECT_EQ(shell.settings.pause, 1);
    std::vector<std::string> lines = NextFrameTexts();
    EXPECT_EQ(shell.CurrentTest()->LastStepSeconds(), 0.0) << "a paused frame stepped";
    EXPECT_TRUE(hasHeavyStepNote(lines)) << ::testing::PrintToString(lines);
    // The backdrop belongs to the note alone; other texts in the frame must be drawn without one.
    for (const DrawCommand& text : texts.CommandsOf(DrawCommand::Kind::Text))
        EXPECT_EQ(text.backdrop, isHeavyStepNote(text.text)) << text.text;

    // While the guard holds the world, 'p' lets it run on instead of adding a pause. The step it
    // allows is slow again, so the guard pauses once more in the same frame.
    shell.Keyboard('p');
    shell.RunFrame();
    EXPECT_GT(shell.CurrentTest()->LastStepSeconds(), Shell::k_heavyStepSeconds);
    EXPECT_EQ(shell.settings.pause, 1) << "the heavy world ran on after p";
    EXPECT_TRUE(hasHeavyStepNote(NextFrameTexts()));
}

// With a limit of no time at all every step is heavy: what the guard does, whatever the
// machine's speed.
struct EveryStepHeavyFixture : ShellFixture
{
    void SetUp() override
    {
        // Set before the base SetUp, which starts the shell, so the zero limit is in force from
        // the first step.
        shell.SetPauseAfterHeavySteps(true, 0.0);
        ShellFixture::SetUp();
    }
    void SwitchToNextScene()
    {
        shell.Keyboard(']');
        shell.SwitchSceneIfSelected();
    }
};

TEST_F(EveryStepHeavyFixture, TheFirstStepOfAStartOrRestartDoesNotCount)
{
    shell.RunFrame();
    EXPECT_EQ(shell.settings.pause, 0) << "the first step paused";
    shell.RunFrame();
    EXPECT_EQ(shell.settings.pause, 1);

    // Lifts the guard's pause. The restarted scene counts its steps afresh, so its first one is
    // exempt again.
    shell.Pause();
    shell.Restart();
    shell.RunFrame();
    EXPECT_EQ(shell.settings.pause, 0) << "the first step after a restart paused";
}

TEST_F(EveryStepHeavyFixture, LeavingTheSceneEndsTheGuardsPauseButNotTheUsers)
{
    // Two frames are needed, because the first step never triggers the guard.
    shell.RunFrame();
    shell.RunFrame();
    ASSERT_EQ(shell.settings.pause, 1);
    SwitchToNextScene();
    EXPECT_EQ(shell.settings.pause, 0) << "the guard's pause outlived its scene";

    shell.RunFrame();
    shell.RunFrame();
    ASSERT_EQ(shell.settings.pause, 1);
    // The first call lifts the guard's pause and the second sets one. The flag is 1 as before, but
    // the pause is now the user's and must survive the switch.
    shell.Pause();
    shell.Pause();
    SwitchToNextScene();
    EXPECT_EQ(shell.settings.pause, 1) << "the pause the user set was lost";

    // Lifts the user's pause, so that the next one comes from SingleStep alone.
    shell.Pause();
    shell.SingleStep();
    SwitchToNextScene();
    EXPECT_EQ(shell.settings.pause, 1) << "Single Step's pause was lost";
}

TEST_F(ShellFixture, LightStepsNeverPauseAWindowsWorld)
{
    // No limit is passed, so the default applies, and the nearly empty scene should stay under it
    // for all ten frames.
    shell.SetPauseAfterHeavySteps(true);
    for (int frame = 0; frame < 10; ++frame)
        shell.RunFrame();
    EXPECT_EQ(shell.settings.pause, 0);
}
} // namespace
