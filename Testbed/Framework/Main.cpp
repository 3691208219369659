#include "Framework/MouseRouting.h"
#include "Framework/Panel.h"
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
#include <vector>

namespace
{
constexpr int k_titleSize = 32;
constexpr int k_mouseButtons = MouseRouting::k_buttons;
// GLUT's character codes and special-key codes both fit in a byte.
constexpr int k_keyCodes = 256;

Shell shell;
int mainWindow = 0;

// Opt-in for the frame-rate benchmark and the window tests: TESTBED_FRAME_LOG=path gets one line
// per shown frame, "SECONDS ROW PAUSED STEP_MS FRAME_MS": the steady clock after the frame was
// shown, the scene's row, the pause switch after the frame, the processor time of the frame's
// physics step and the whole frame's time. Each line is flushed at once so that it can be read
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
    std::fprintf(frameLog, "%.6f %d %d %.3f %.3f\n", now, shell.testIndex, shell.settings.pause,
                 1000.0 * stepSeconds, 1000.0 * (now - frameStart));
    std::fflush(frameLog);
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

void Timer(int)
{
    glutSetWindow(mainWindow);
    glutPostRedisplay();
    glutTimerFunc(Shell::k_framePeriodMs, Timer, 0);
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
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    shell.RunFrame();
    DebugDraw::Flush();
    double stepSeconds = shell.CurrentTest()->LastStepSeconds();
    drawPanelFrame();
    glutSwapBuffers();
    logFrame(frameStart, stepSeconds);
    shell.SwitchSceneIfSelected();
}

bool imguiTakesKeys()
{
    return ImGui::GetIO().WantTextInput;
}

void Keyboard(unsigned char key, int x, int y)
{
    pressKey(characterLatches[key], [&] { ImGui_ImplGLUT_KeyboardFunc(key, x, y); });
    if (!imguiTakesKeys())
        shell.Keyboard(key);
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
    if (!imguiTakesKeys())
        shell.KeyboardSpecial(key);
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

void Mouse(int button, int state, int x, int y)
{
    imguiMouse(button, state, x, y);
    if (mouseRouting.ToScene(button, state == GLUT_DOWN, x, shell.tw))
        shell.Mouse(button, state, glutGetModifiers(), x, y);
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
    ImGui_ImplGLUT_Init();
    ImGui_ImplOpenGL2_Init();
}

// After glutInit has taken its own arguments, one may be left: a scene file to start with,
// watched for changes.
bool takeSceneFileArgument(int argc, char** argv)
{
    if (argc > 2)
    {
        std::fprintf(stderr, "usage: testbed [FILE.json]\n");
        return false;
    }
    if (argc == 2)
        shell.StartWithSceneFile(argv[1], true);
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    // Loader messages appear as they happen, also when the output goes to a pipe or a log.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    glutInit(&argc, argv);
    if (!takeSceneFileArgument(argc, argv))
        return 2;
    shell.SetQuitFunction(Exit);
    openFrameLog();
    shell.Start();

    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE);
    glutInitWindowSize(shell.width, shell.height);
    char title[k_titleSize];
    std::snprintf(title, sizeof(title), "Box2D Version %d.%d.%d", b2_version.major,
                  b2_version.minor, b2_version.revision);
    mainWindow = glutCreateWindow(title);
    DebugDraw::EnableGL(true);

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
    glutTimerFunc(Shell::k_framePeriodMs, Timer, 0);
    glutMainLoop();
    return 0;
}
