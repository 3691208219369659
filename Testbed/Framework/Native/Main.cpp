// The native platform layer: the freeglut window, its events translated into the core's codes,
// the panel on ImGui's GLUT and OpenGL 2 back ends, the GLUT timer that drives the frames, and
// the renderer's GL back end.

#include "Framework/AppOptions.h"
#include "Framework/ClipRecord.h"
#include "Framework/MouseRouting.h"
#include "Framework/Native/DrawBackendGL.h"
#include "Framework/Native/GlutSurface.h"
#include "Framework/Panel/Panel.h"
#include "Framework/Panel/Widgets.h"
#include "Framework/Pictures/PanelClip.h"
#include "Framework/Shell.h"

#include <GL/freeglut.h>
#include <backends/imgui_impl_glut.h>
#include <backends/imgui_impl_opengl2.h>
#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

namespace
{
constexpr int k_titleSize = 32;
// GLUT's left, middle and right buttons; 3 and 4 are the wheel's notches.
constexpr int k_mouseButtons = 3;
// GLUT's character codes and special-key codes both fit in a byte.
constexpr int k_keyCodes = 256;

Shell shell;
GlutSurface windowSurface;
DrawBackendGL renderer(windowSurface);
// The panel's Record: the window's own pixels, the clip left in the working folder.
PanelClip clip(readFramebuffer, [](const std::string&) {});
int mainWindow = 0;
// A redisplay the timer asked for has not run yet.
bool framePending = false;

const KeyTranslation<SpecialKey> k_specialKeys[] = {
    {GLUT_KEY_F1, SpecialKey::F1},          {GLUT_KEY_F2, SpecialKey::F2},
    {GLUT_KEY_F3, SpecialKey::F3},          {GLUT_KEY_F4, SpecialKey::F4},
    {GLUT_KEY_F5, SpecialKey::F5},          {GLUT_KEY_F6, SpecialKey::F6},
    {GLUT_KEY_F7, SpecialKey::F7},          {GLUT_KEY_F8, SpecialKey::F8},
    {GLUT_KEY_F9, SpecialKey::F9},          {GLUT_KEY_F10, SpecialKey::F10},
    {GLUT_KEY_F11, SpecialKey::F11},        {GLUT_KEY_F12, SpecialKey::F12},
    {GLUT_KEY_LEFT, SpecialKey::Left},      {GLUT_KEY_UP, SpecialKey::Up},
    {GLUT_KEY_RIGHT, SpecialKey::Right},    {GLUT_KEY_DOWN, SpecialKey::Down},
    {GLUT_KEY_PAGE_UP, SpecialKey::PageUp}, {GLUT_KEY_PAGE_DOWN, SpecialKey::PageDown},
    {GLUT_KEY_HOME, SpecialKey::Home},      {GLUT_KEY_END, SpecialKey::End},
    {GLUT_KEY_INSERT, SpecialKey::Insert},
};

const MouseButton k_buttonOfGlut[k_mouseButtons] = {MouseButton::Left, MouseButton::Middle,
                                                    MouseButton::Right};

// Opt-in for the frame-rate benchmark and the window tests: TESTBED_FRAME_LOG=path gets one line
// per shown frame, "SECONDS ROW PAUSED STEP_MS FRAME_MS REUSED": the steady clock after the frame
// was shown, the scene's row, the pause switch after the frame, the processor time of the frame's
// physics step, the whole frame's time, and 1 when the scene's pixels were the last frame's
// copied back (DrawBackendGL), else 0. Each line is flushed at once so that it can be read
// while the window runs.
constexpr const char* k_frameLogVariable = "TESTBED_FRAME_LOG";
FILE* frameLog = nullptr;

void openFrameLog()
{
    const char* path = std::getenv(k_frameLogVariable);
    if (path == nullptr || *path == '\0')
        return;
    frameLog = std::fopen(path, "w");
    if (frameLog == nullptr)
        std::fprintf(stderr, "testbed: cannot write the frame log '%s'\n", path);
}

double steadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void logFrame(double frameStart, double stepSeconds)
{
    if (frameLog == nullptr)
        return;
    double now = steadySeconds();
    std::fprintf(frameLog, "%.6f %d %d %.3f %.3f %d\n", now, shell.testIndex, shell.settings.pause,
                 1000.0 * stepSeconds, 1000.0 * (now - frameStart), renderer.LastFrameReused());
    std::fflush(frameLog);
}

// Opt-in for the window tests: TESTBED_PANEL_LOG=path holds the panel's named controls, one a
// line, "X Y WIDTH HEIGHT NAME" in window pixels, rewritten whole (through a rename, so that a
// reader never sees half of it) whenever a frame draws them elsewhere.
constexpr const char* k_panelLogVariable = "TESTBED_PANEL_LOG";
std::string panelLogPath;
std::vector<PanelControl> loggedControls;

void openPanelLog()
{
    const char* path = std::getenv(k_panelLogVariable);
    if (path != nullptr)
        panelLogPath = path;
    recordPanelControls(!panelLogPath.empty());
}

void logPanel()
{
    if (panelLogPath.empty() || panelControls() == loggedControls)
        return;
    loggedControls = panelControls();
    std::string next = panelLogPath + ".new";
    FILE* file = std::fopen(next.c_str(), "w");
    if (file == nullptr)
        return;
    std::fputs(panelControlLines().c_str(), file);
    if (std::fclose(file) == 0)
        std::rename(next.c_str(), panelLogPath.c_str());
}

// ImGui reads the mouse buttons once per frame, so a press and release inside one frame would
// be lost. A press is held until ImGui has seen it in a frame; then the release is delivered.
struct ButtonLatch
{
    bool seen = true;
    bool releasePending = false;
    int releaseX = 0;
    int releaseY = 0;
};
ButtonLatch latches[k_mouseButtons];
MouseRouting mouseRouting;

// ImGui reads Return, Backspace, Delete, Tab and the arrows the same way, as a state once per
// frame. A key's release that comes before ImGui has seen its press waits for the end of the
// frame; then the io.KeysDown entries the press set are cleared directly, because the back end
// would ask freeglut for the modifiers outside an input callback.
struct KeyLatch
{
    std::vector<int> keysDown;
    bool seen = true;
    bool releasePending = false;
};
KeyLatch characterLatches[k_keyCodes];
KeyLatch specialLatches[k_keyCodes];

template <typename Press> void pressKey(KeyLatch& latch, Press press)
{
    ImGuiIO& io = ImGui::GetIO();
    bool before[IM_ARRAYSIZE(io.KeysDown)];
    std::copy(std::begin(io.KeysDown), std::end(io.KeysDown), before);
    press();
    for (int i = 0; i < IM_ARRAYSIZE(io.KeysDown); ++i)
        if (io.KeysDown[i] && !before[i])
            latch.keysDown.push_back(i);
    latch.seen = false;
    latch.releasePending = false;
}

template <typename Release> void releaseKey(KeyLatch& latch, Release release)
{
    if (!latch.seen)
    {
        latch.releasePending = true;
        return;
    }
    release();
    latch.keysDown.clear();
}

void releaseLatchedKeys(KeyLatch (&keys)[k_keyCodes])
{
    ImGuiIO& io = ImGui::GetIO();
    for (KeyLatch& latch : keys)
    {
        latch.seen = true;
        if (!latch.releasePending)
            continue;
        latch.releasePending = false;
        for (int index : latch.keysDown)
            io.KeysDown[index] = false;
        latch.keysDown.clear();
    }
}

bool overPanel(int x)
{
    return x >= shell.tw;
}

void Exit(int code)
{
    glutLeaveMainLoop();
    std::exit(code);
}

void Resize(int w, int h)
{
    ImGui_ImplGLUT_ReshapeFunc(w, h);
    shell.Resize(w, h);
}

void releaseLatchedButtons()
{
    for (int button = 0; button < k_mouseButtons; ++button)
    {
        ButtonLatch& latch = latches[button];
        latch.seen = true;
        if (latch.releasePending)
        {
            latch.releasePending = false;
            ImGui_ImplGLUT_MouseFunc(button, GLUT_UP, latch.releaseX, latch.releaseY);
        }
    }
}

void drawPanelFrame()
{
    ImGui_ImplOpenGL2_NewFrame();
    ImGui_ImplGLUT_NewFrame();
    drawPanel(shell);
    logPanel();
    ImGui::Render();
    ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
    releaseLatchedButtons();
    releaseLatchedKeys(characterLatches);
    releaseLatchedKeys(specialLatches);
}

void SimulationLoop()
{
    double frameStart = steadySeconds();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    renderer.BeginFrame();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    double simulated = shell.CurrentTest()->SimulatedSeconds();
    shell.RunFrame();
    DebugDraw::Flush();
    clip.AfterFrame(shell, shell.CurrentTest()->SimulatedSeconds() - simulated);
    double stepSeconds = shell.CurrentTest()->LastStepSeconds();
    drawPanelFrame();
    glutSwapBuffers();
    logFrame(frameStart, stepSeconds);
    shell.SwitchSceneIfSelected();
    framePending = false;
}

// freeglut runs no redisplay of a window one pixel wide or tall (measured: not one frame in 2 s at
// 1 x 1, 1 x 100, 100 x 1 and 1152 x 1). A redisplay still pending a whole period later is run
// here, so the simulation keeps stepping whatever the window's size.
void Timer(int)
{
    glutSetWindow(mainWindow);
    if (framePending)
        SimulationLoop();
    framePending = true;
    glutPostRedisplay();
    glutTimerFunc(Shell::k_framePeriodMs, Timer, 0);
}

bool imguiTakesKeys()
{
    return ImGui::GetIO().WantTextInput;
}

void Keyboard(unsigned char key, int x, int y)
{
    pressKey(characterLatches[key], [&] { ImGui_ImplGLUT_KeyboardFunc(key, x, y); });
    if (!imguiTakesKeys())
        shell.Keyboard(key, translateModifiers(glutGetModifiers(), GLUT_ACTIVE_SHIFT,
                                               GLUT_ACTIVE_CTRL, GLUT_ACTIVE_ALT));
}

void KeyboardUp(unsigned char key, int x, int y)
{
    releaseKey(characterLatches[key], [&] { ImGui_ImplGLUT_KeyboardUpFunc(key, x, y); });
    shell.KeyboardUp(key);
}

KeyLatch& specialLatch(int key)
{
    return specialLatches[static_cast<unsigned>(key) % k_keyCodes];
}

void KeyboardSpecial(int key, int x, int y)
{
    pressKey(specialLatch(key), [&] { ImGui_ImplGLUT_SpecialFunc(key, x, y); });
    // GLUT's modifier keys and the others the core has no code for go to ImGui only.
    SpecialKey special;
    if (!imguiTakesKeys() && translateKey(k_specialKeys, key, special))
        shell.KeyboardSpecial(special);
}

// The shell has no use for special-key releases, but ImGui must see them or it keeps the key
// held and repeats it in the next text field.
void KeyboardSpecialUp(int key, int x, int y)
{
    releaseKey(specialLatch(key), [&] { ImGui_ImplGLUT_SpecialUpFunc(key, x, y); });
}

void imguiMouse(int button, int state, int x, int y)
{
    if (button >= k_mouseButtons)
    {
        ImGui_ImplGLUT_MouseFunc(button, state, x, y);
        return;
    }
    ButtonLatch& latch = latches[button];
    if (state == GLUT_DOWN)
    {
        latch.seen = false;
        latch.releasePending = false;
        ImGui_ImplGLUT_MouseFunc(button, state, x, y);
    }
    else if (!latch.seen)
    {
        latch.releasePending = true;
        latch.releaseX = x;
        latch.releaseY = y;
    }
    else
        ImGui_ImplGLUT_MouseFunc(button, state, x, y);
}

// ImGui's GLUT back end reads the modifiers only with a key, and a modifier's own press comes
// before X counts it as held: a Ctrl+click, which turns a slider into a field to type the value
// in, needs them as they are at the click.
void imguiModifiers(int modifiers)
{
    ImGuiIO& io = ImGui::GetIO();
    io.KeyCtrl = (modifiers & GLUT_ACTIVE_CTRL) != 0;
    io.KeyShift = (modifiers & GLUT_ACTIVE_SHIFT) != 0;
    io.KeyAlt = (modifiers & GLUT_ACTIVE_ALT) != 0;
}

void Mouse(int button, int state, int x, int y)
{
    int modifiers = glutGetModifiers();
    imguiModifiers(modifiers);
    imguiMouse(button, state, x, y);
    if (button < 0 || button >= k_mouseButtons)
        return;
    MouseButton core = k_buttonOfGlut[button];
    bool down = state == GLUT_DOWN;
    if (mouseRouting.ToScene(core, down, x, shell.tw))
        shell.Mouse(
            core, down,
            translateModifiers(modifiers, GLUT_ACTIVE_SHIFT, GLUT_ACTIVE_CTRL, GLUT_ACTIVE_ALT), x,
            y);
}

void MouseMotion(int x, int y)
{
    ImGui_ImplGLUT_MotionFunc(x, y);
    if (mouseRouting.SceneHoldsButton())
        shell.MouseMotion(x, y);
}

void PassiveMotion(int x, int y)
{
    ImGui_ImplGLUT_MotionFunc(x, y);
}

void MouseWheel(int wheel, int direction, int x, int y)
{
    ImGui_ImplGLUT_MouseWheelFunc(wheel, direction, x, y);
    if (!overPanel(x))
        shell.MouseWheel(direction);
}

void initImGui()
{
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;
    ImGui::StyleColorsDark();
    addMissingGlyphBox();
    ImGui_ImplGLUT_Init();
    ImGui_ImplOpenGL2_Init();
}

} // namespace

int main(int argc, char** argv)
{
    AppOptions options = parseAppOptions(argc, argv);
    switch (options.action)
    {
    case AppOptions::Action::Help:
        std::fputs(appUsage(shell).c_str(), stdout);
        return 0;
    case AppOptions::Action::Version:
        std::fputs(appVersion().c_str(), stdout);
        return 0;
    case AppOptions::Action::UsageError:
        std::fprintf(stderr, "testbed: %s\n", options.error.c_str());
        return 2;
    case AppOptions::Action::Run:
        break;
    }
    std::string error;
    if (!applyAppOptions(options, shell, error))
    {
        std::fprintf(stderr, "testbed: %s\n", error.c_str());
        return 2;
    }
    int glutArgc = static_cast<int>(options.glutArguments.size()) - 1;
    glutInit(&glutArgc, options.glutArguments.data());
    shell.SetQuitFunction(Exit);
    shell.SetPauseAfterHeavySteps(true);
    openFrameLog();
    openPanelLog();
    shell.Start();

    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE);
    // GLUT's -geometry, when given, sets the size instead.
    if (!options.glutGeometry)
        glutInitWindowSize(shell.width, shell.height);
    char title[k_titleSize];
    std::snprintf(title, sizeof(title), "Box2D Version %d.%d.%d", b2_version.major,
                  b2_version.minor, b2_version.revision);
    mainWindow = glutCreateWindow(title);
    DebugDraw::SetBackend(&renderer);

    glutDisplayFunc(SimulationLoop);
    glutReshapeFunc(Resize);
    glutKeyboardFunc(Keyboard);
    glutSpecialFunc(KeyboardSpecial);
    glutSpecialUpFunc(KeyboardSpecialUp);
    glutMouseFunc(Mouse);
    glutMouseWheelFunc(MouseWheel);
    glutMotionFunc(MouseMotion);
    glutPassiveMotionFunc(PassiveMotion);
    glutKeyboardUpFunc(KeyboardUp);

    initImGui();
    clipRecord().SetOffered(true);
    glutTimerFunc(Shell::k_framePeriodMs, Timer, 0);
    glutMainLoop();
    return 0;
}
