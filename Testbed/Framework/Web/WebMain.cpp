// The web page's platform layer: the GLFW window on the page's canvas, its events translated into
// the core's codes, the panel on ImGui's GLFW and OpenGL ES 3 back ends, a frame driver that runs
// one frame per display refresh, and the batched WebGL2 back end of the renderer.

#include "Framework/MouseRouting.h"
#include "Framework/Panel.h"
#include "Framework/Shell.h"
#include "Framework/Web/DrawBackendWebGL.h"

#include <GLES3/gl3.h>
#include <GLFW/glfw3.h>
#include <emscripten.h>
#include <imgui.h>
#include <imgui_impl_glfw.h>
#include <imgui_impl_opengl3.h>

#include <cstdio>
#include <string>

namespace
{
constexpr int k_keyCount = GLFW_KEY_LAST + 1;
constexpr unsigned int k_lastAsciiCharacter = 126;
// Two frames can carry the same timestamp in the browser; ImGui refuses a zero time step.
constexpr float k_minDeltaTime = 1.0e-4f;

Shell shell;
DrawBackendWebGL renderer;
GLFWwindow* window = nullptr;
bool ended = false;
int framesShown = 0;
// Spent stepping and drawing the scenes of the frames shown, before WebGL draws the batches, for
// the benchmark: the browser's own share of a frame (the GL work, compositing) is not in it.
double sceneMilliseconds = 0.0;
// The character each held key typed, so that its release reaches the scene as that character.
unsigned char typedByKey[k_keyCount] = {};
int lastPressedKey = GLFW_KEY_UNKNOWN;
MouseRouting mouseRouting;

const KeyTranslation<SpecialKey> k_specialKeys[] = {
    {GLFW_KEY_F1, SpecialKey::F1},          {GLFW_KEY_F2, SpecialKey::F2},
    {GLFW_KEY_F3, SpecialKey::F3},          {GLFW_KEY_F4, SpecialKey::F4},
    {GLFW_KEY_F5, SpecialKey::F5},          {GLFW_KEY_F6, SpecialKey::F6},
    {GLFW_KEY_F7, SpecialKey::F7},          {GLFW_KEY_F8, SpecialKey::F8},
    {GLFW_KEY_F9, SpecialKey::F9},          {GLFW_KEY_F10, SpecialKey::F10},
    {GLFW_KEY_F11, SpecialKey::F11},        {GLFW_KEY_F12, SpecialKey::F12},
    {GLFW_KEY_LEFT, SpecialKey::Left},      {GLFW_KEY_UP, SpecialKey::Up},
    {GLFW_KEY_RIGHT, SpecialKey::Right},    {GLFW_KEY_DOWN, SpecialKey::Down},
    {GLFW_KEY_PAGE_UP, SpecialKey::PageUp}, {GLFW_KEY_PAGE_DOWN, SpecialKey::PageDown},
    {GLFW_KEY_HOME, SpecialKey::Home},      {GLFW_KEY_END, SpecialKey::End},
    {GLFW_KEY_INSERT, SpecialKey::Insert},
};

// Keys that type no character in the browser but do in the native window; space is here too,
// because the page keeps it from scrolling, which also keeps its character from arriving.
const KeyTranslation<unsigned char> k_asciiKeys[] = {
    {GLFW_KEY_ESCAPE, 27},   {GLFW_KEY_ENTER, 13},   {GLFW_KEY_KP_ENTER, 13}, {GLFW_KEY_TAB, 9},
    {GLFW_KEY_BACKSPACE, 8}, {GLFW_KEY_DELETE, 127}, {GLFW_KEY_SPACE, ' '},
};

MouseButton coreButton(int glfwButton)
{
    switch (glfwButton)
    {
    case GLFW_MOUSE_BUTTON_RIGHT:
        return MouseButton::Right;
    case GLFW_MOUSE_BUTTON_MIDDLE:
        return MouseButton::Middle;
    default:
        return MouseButton::Left;
    }
}

int sceneRow(const char* name)
{
    return shell.FindScene(name);
}

// The address names the running scene, so the view can be linked.
void publishScene()
{
    EM_ASM(
        {
            if (Module.onScene)
                Module.onScene(UTF8ToString($0));
        },
        shell.SceneName(shell.testIndex));
}

void quitPage(int code)
{
    ended = true;
    emscripten_cancel_main_loop();
    EM_ASM(
        {
            if (Module.onQuit)
                Module.onQuit($0);
        },
        code);
}

bool overPanel(double x)
{
    return x >= shell.tw;
}

bool imguiTakesKeys()
{
    return ImGui::GetIO().WantTextInput;
}

void typed(int glfwKey, unsigned char character)
{
    if (glfwKey >= 0 && glfwKey < k_keyCount)
        typedByKey[glfwKey] = character;
    if (!imguiTakesKeys())
        shell.Keyboard(character);
}

void released(int glfwKey)
{
    if (glfwKey < 0 || glfwKey >= k_keyCount || typedByKey[glfwKey] == 0)
        return;
    shell.KeyboardUp(typedByKey[glfwKey]);
    typedByKey[glfwKey] = 0;
}

void Key(GLFWwindow* w, int key, int scancode, int action, int mods)
{
    ImGui_ImplGlfw_KeyCallback(w, key, scancode, action, mods);
    if (ended)
        return;
    if (action == GLFW_RELEASE)
    {
        released(key);
        return;
    }
    lastPressedKey = key;
    SpecialKey special;
    unsigned char ascii;
    if (translateKey(k_specialKeys, key, special))
    {
        if (!imguiTakesKeys())
            shell.KeyboardSpecial(special);
    }
    else if (translateKey(k_asciiKeys, key, ascii))
        typed(key, ascii);
}

void Character(GLFWwindow* w, unsigned int character)
{
    ImGui_ImplGlfw_CharCallback(w, character);
    if (ended || character > k_lastAsciiCharacter || character == ' ')
        return;
    typed(lastPressedKey, static_cast<unsigned char>(character));
}

void MouseButtonEvent(GLFWwindow* w, int glfwButton, int action, int mods)
{
    ImGui_ImplGlfw_MouseButtonCallback(w, glfwButton, action, mods);
    if (ended || glfwButton >= MouseRouting::k_buttons)
        return;
    double x, y;
    glfwGetCursorPos(w, &x, &y);
    MouseButton button = coreButton(glfwButton);
    bool down = action == GLFW_PRESS;
    if (mouseRouting.ToScene(button, down, static_cast<int>(x), shell.tw))
        shell.Mouse(button, down,
                    translateModifiers(mods, GLFW_MOD_SHIFT, GLFW_MOD_CONTROL, GLFW_MOD_ALT),
                    static_cast<int>(x), static_cast<int>(y));
}

void CursorPosition(GLFWwindow*, double x, double y)
{
    if (!ended && mouseRouting.SceneHoldsButton())
        shell.MouseMotion(static_cast<int>(x), static_cast<int>(y));
}

// The browser reports the wheel in pixels, positive downwards; the shell takes one step per
// notch, positive upwards.
void Scroll(GLFWwindow* w, double, double dy)
{
    int direction = dy < 0.0 ? 1 : (dy > 0.0 ? -1 : 0);
    ImGui_ImplGlfw_ScrollCallback(w, 0.0, direction);
    double x, y;
    glfwGetCursorPos(w, &x, &y);
    if (!ended && direction != 0 && !overPanel(x))
        shell.MouseWheel(direction);
}

void WindowSize(GLFWwindow*, int width, int height)
{
    renderer.SetWindowSize(width, height);
    shell.Resize(width, height);
}

void drawPanelFrame()
{
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplGlfw_NewFrame();
    ImGuiIO& io = ImGui::GetIO();
    if (!(io.DeltaTime > 0.0f))
        io.DeltaTime = k_minDeltaTime;
    ImGui::NewFrame();
    drawPanel(shell);
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void Frame()
{
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    double start = emscripten_get_now();
    shell.RunFrame();
    sceneMilliseconds += emscripten_get_now() - start;
    DebugDraw::Flush();
    drawPanelFrame();
    int shown = shell.testIndex;
    shell.SwitchSceneIfSelected();
    if (shell.testIndex != shown)
        publishScene();
    ++framesShown;
}

bool openWindow()
{
    if (!glfwInit())
        return false;
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    glfwWindowHint(GLFW_ALPHA_BITS, 0);
    glfwWindowHint(GLFW_SAMPLES, 0);
    char title[32];
    std::snprintf(title, sizeof(title), "Box2D Version %d.%d.%d", b2_version.major,
                  b2_version.minor, b2_version.revision);
    window = glfwCreateWindow(shell.width, shell.height, title, nullptr, nullptr);
    if (window == nullptr)
        return false;
    glfwMakeContextCurrent(window);
    return renderer.Init();
}

void listen()
{
    glfwSetKeyCallback(window, Key);
    glfwSetCharCallback(window, Character);
    glfwSetMouseButtonCallback(window, MouseButtonEvent);
    glfwSetCursorPosCallback(window, CursorPosition);
    glfwSetScrollCallback(window, Scroll);
    glfwSetWindowSizeCallback(window, WindowSize);
}

void initImGui()
{
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;
    ImGui::StyleColorsDark();
    addMissingGlyphBox();
    ImGui_ImplGlfw_InitForOpenGL(window, false);
    ImGui_ImplOpenGL3_Init("#version 300 es");
}
} // namespace

// Frames drawn since the page started, and the milliseconds spent stepping and drawing their
// scenes, for the page's benchmark.
extern "C" EMSCRIPTEN_KEEPALIVE int testbed_frame_count()
{
    return framesShown;
}

extern "C" EMSCRIPTEN_KEEPALIVE double testbed_scene_milliseconds()
{
    return sceneMilliseconds;
}

// The pause switch, for tests that wait on the program's own state.
extern "C" EMSCRIPTEN_KEEPALIVE int testbed_paused()
{
    return shell.settings.pause;
}

// Switches to the scene the address names (on the next frame); unknown names change nothing.
extern "C" EMSCRIPTEN_KEEPALIVE void testbed_select_scene(const char* name)
{
    int row = sceneRow(name);
    if (row >= 0)
        shell.testSelection = row;
}

// Arguments: the name of the scene to start with, from the page's address.
int main(int argc, char** argv)
{
    shell.SetQuitFunction(quitPage);
    shell.SetPauseAfterHeavySteps(true);
    if (argc > 1)
        shell.testIndex = b2Max(sceneRow(argv[1]), 0);
    shell.Start();
    if (!openWindow())
    {
        std::printf("testbed: this browser gives no WebGL2 context\n");
        EM_ASM({
            if (Module.onNoWebGL2)
                Module.onNoWebGL2();
        });
        return 1;
    }
    DebugDraw::SetBackend(&renderer);
    listen();
    initImGui();
    WindowSize(window, shell.width, shell.height);
    publishScene();
    emscripten_set_main_loop(Frame, 0, true);
    return 0;
}
