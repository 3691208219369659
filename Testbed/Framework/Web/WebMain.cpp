// The web page's platform layer: the GLFW window on the page's canvas, its events translated into
// the core's codes, the panel on ImGui's GLFW and OpenGL ES 3 back ends, a frame driver that draws
// once per display refresh and steps at the native window's pace, the batched WebGL2 back end of
// the renderer, and the page's way in for files, addresses and its tests.

#include "Framework/ClipRecord.h"
#include "Framework/MouseRouting.h"
#include "Framework/Panel/Panel.h"
#include "Framework/Panel/Widgets.h"
#include "Framework/Pictures/PanelClip.h"
#include "Framework/Shell.h"
#include "Framework/StepPacer.h"
#include "Framework/Web/DrawBackendWebGL.h"

#include <GLES3/gl3.h>
#include <GLFW/glfw3.h>
#include <emscripten.h>
#include <emscripten/html5.h>
#include <imgui.h>
#include <imgui_impl_glfw.h>
#include <imgui_impl_opengl3.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace
{
constexpr int k_keyCount = GLFW_KEY_LAST + 1;
constexpr unsigned int k_lastAsciiCharacter = 126;
// Two frames can carry the same timestamp in the browser; ImGui refuses a zero time step.
constexpr float k_minDeltaTime = 1.0e-4f;
// Beyond this many steps in one frame the scene runs in slow motion instead of catching up.
constexpr int k_maxStepsPerFrame = 4;
// A frame takes a step after its first only while its steps have taken less than this.
constexpr double k_stepBudgetMs = 10.0;
// Web users press Escape to dismiss things: one that nothing in the panel takes only warns, and a
// second within this time ends the application.
constexpr double k_escapeAgainMs = 2000.0;

Shell shell;
DrawBackendWebGL renderer;
GLFWwindow* window = nullptr;
bool ended = false;
int framesShown = 0;
// The shell's count of scene starts when the page was last told what runs.
unsigned publishedStarts = 0;
// Frames that drew the canvas anew (the others left it as it was).
int framesDrawn = 0;
int stepsTaken = 0;
StepPacer pacer(Shell::k_framePeriodMs, k_maxStepsPerFrame);
// Escape pressed while the panel had a list open: the list closes at the next frame.
bool closePopups = false;
// When the last Escape that only warned came.
double warnedEscapeMs = -k_escapeAgainMs;
// Spent stepping and drawing the scenes of the frames shown, before WebGL draws the batches, for
// the benchmark: the browser's own share of a frame (the GL work, compositing) is not in it.
double sceneMilliseconds = 0.0;
// The character each held key typed, so that its release reaches the scene as that character.
unsigned char typedByKey[k_keyCount] = {};
int lastPressedKey = GLFW_KEY_UNKNOWN;
// The core's modifier bits of the last key pressed, for the character it types.
int lastModifiers = 0;
MouseRouting mouseRouting;
// Drawing-buffer pixels per window pixel, which the page sets to fit the canvas to the screen at
// its pixel density; the window keeps its size in the page's pixels.
ImVec2 pixelScale(1.0f, 1.0f);

// Where the panel goes. On the desktop page it is docked at the right edge of the native-sized
// window, which the page scales to the screen. On a phone the window is the canvas's size in the
// page's pixels, the scene fills it, and the panel opens over the scene when the page asks,
// drawn larger: its 13-pixel font and 19-pixel controls become 19.5 and 28.5 page pixels, large
// enough to read and to tap.
constexpr float k_overlayPanelScale = 1.5f;
struct PanelPlacement
{
    bool overlay = false;
    bool shown = true;
    float scale = 1.0f; // window pixels per panel pixel
};
PanelPlacement panel;
// Window pixels a finger drew over the panel since the last frame, which scroll it.
float panelScrollPixels = 0.0f;
// Where the last wheel turned, in window pixels, until the pointer moves: the browser moves the
// toolkit's pointer on a motion only, so a wheel turned over the panel with no motion there first
// (the pointer resting where the page appeared under it) would scroll nothing.
std::optional<ImVec2> wheelPointer;

// The page's own text field, which a phone's keyboard types into, stands in for the panel's
// active text field: its text replaces the field's at the next frame, and its Enter is the
// panel's, pressed for one frame. The page hears when a field becomes active and what it holds.
struct PageTextEntry
{
    bool textPending = false;
    std::string text;
    bool enterPending = false;
    int keyDown = GLFW_KEY_UNKNOWN; // pressed at the last frame, released at this one
    bool active = false;            // as the page was last told
};
PageTextEntry pageText;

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

// The address names the running scene, so the view can be linked; for the scene file itself (not
// a level) the page is told its path too, to name the file it put there.
void publishScene()
{
    publishedStarts = shell.SceneStarts();
    bool isFile = shell.CurrentEntry() == nullptr;
    bool fileItself = isFile && !shell.Editor().Active();
    EM_ASM(
        {
            if (Module.onScene)
                Module.onScene(UTF8ToString($0), $1 != 0, UTF8ToString($2));
        },
        shell.SceneName(shell.testIndex), isFile,
        fileItself ? shell.SceneFileState().Path().c_str() : "");
}

// A document Save as wrote into the page's memory goes to the user as a download.
void offerDownload(const std::string& path)
{
    EM_ASM(
        {
            if (Module.onSaved)
                Module.onSaved(UTF8ToString($0));
        },
        path.c_str());
}

// Whether this frame has drawn the scene on the canvas (the panel then goes over it): a frame
// that would draw what the canvas shows leaves it as it is.
bool sceneDrawn = false;

void drawScene()
{
    if (sceneDrawn)
        return;
    glViewport(0, 0, static_cast<GLsizei>(std::lround(shell.width * pixelScale.x)),
               static_cast<GLsizei>(std::lround(shell.height * pixelScale.y)));
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    renderer.DrawFrame();
    sceneDrawn = true;
}

// The canvas's pixels of the scene viewport, read before the panel is drawn over them: WebGL
// reads RGBA rows from the bottom, a picture keeps RGB rows from the top.
Picture readCanvas(int width, int height)
{
    drawScene();
    std::vector<unsigned char> rgba(static_cast<size_t>(width) * height * 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    Picture picture;
    picture.width = width;
    picture.height = height;
    picture.rgb.resize(static_cast<size_t>(width) * height * Picture::k_channels);
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
        {
            const unsigned char* from =
                &rgba[(static_cast<size_t>(height - 1 - row) * width + column) * 4];
            unsigned char* to =
                &picture.rgb[(static_cast<size_t>(row) * width + column) * Picture::k_channels];
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
        }
    return picture;
}

// The panel's Record hands the clip to the user as a download and keeps no copy in the page's
// memory.
void downloadClip(const std::string& path)
{
    offerDownload(path);
    std::remove(path.c_str());
}

PanelClip clip(readCanvas, downloadClip);

// The panel's Share: the page puts the running level in a link.
void shareLevel()
{
    EM_ASM({
        if (Module.onShare)
            Module.onShare();
    });
}

// The page's status line says why the world paused itself, as the scene's text does.
void showHeavyPause(const std::string& note)
{
    EM_ASM(
        {
            if (Module.onHeavyPause)
                Module.onHeavyPause(UTF8ToString($0));
        },
        note.c_str());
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

// The cursor in window pixels (the browser gives it in drawing-buffer pixels).
void cursor(GLFWwindow* w, double& x, double& y)
{
    glfwGetCursorPos(w, &x, &y);
    x /= pixelScale.x;
    y /= pixelScale.y;
}

void updatePixelScale()
{
    int width = 0, height = 0;
    emscripten_get_canvas_element_size("#canvas", &width, &height);
    if (width <= 0 || height <= 0)
        return;
    pixelScale =
        ImVec2(static_cast<float>(width) / shell.width, static_cast<float>(height) / shell.height);
    renderer.SetPixelScale(pixelScale.x, pixelScale.y);
}

bool panelShown()
{
    return !panel.overlay || panel.shown;
}

// The window column where the panel begins: the window's width while no panel shows.
float panelLeft()
{
    return panelShown() ? shell.width - Shell::k_panelWidth * panel.scale
                        : static_cast<float>(shell.width);
}

bool overPanel(double x)
{
    return x >= panelLeft();
}

bool imguiTakesKeys()
{
    return ImGui::GetIO().WantTextInput;
}

bool panelListOpen()
{
    return ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopup);
}

// Escape leaves a text field or closes an open list, as in the native panel; only otherwise does
// it reach the shell, which ends the application.
bool panelTakesEscape()
{
    if (panelListOpen())
        closePopups = true;
    return closePopups || imguiTakesKeys();
}

// Whether this Escape ends the application: the second within k_escapeAgainMs of one that warned.
bool escapeEnds()
{
    double now = emscripten_get_now();
    if (now - warnedEscapeMs <= k_escapeAgainMs)
        return true;
    warnedEscapeMs = now;
    EM_ASM(
        {
            if (Module.onEscapeOnce)
                Module.onEscapeOnce($0);
        },
        k_escapeAgainMs);
    return false;
}

void typed(int glfwKey, unsigned char character)
{
    if (glfwKey >= 0 && glfwKey < k_keyCount)
        typedByKey[glfwKey] = character;
    if (!imguiTakesKeys())
        shell.Keyboard(character, lastModifiers);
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
    lastModifiers = translateModifiers(mods, GLFW_MOD_SHIFT, GLFW_MOD_CONTROL, GLFW_MOD_ALT);
    // The browser types no character with Ctrl held: the editor's Ctrl+Z, Ctrl+Y and Ctrl+D
    // come as their letters with the modifier.
    if ((mods & GLFW_MOD_CONTROL) != 0 && key >= GLFW_KEY_A && key <= GLFW_KEY_Z)
    {
        typed(key, static_cast<unsigned char>('a' + (key - GLFW_KEY_A)));
        return;
    }
    // A held Escape repeats: only a second press ends the application.
    if (key == GLFW_KEY_ESCAPE && (action == GLFW_REPEAT || panelTakesEscape() || !escapeEnds()))
        return;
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
    cursor(w, x, y);
    MouseButton button = coreButton(glfwButton);
    bool down = action == GLFW_PRESS;
    if (mouseRouting.ToScene(button, down, static_cast<int>(x), static_cast<int>(panelLeft())))
        shell.Mouse(button, down,
                    translateModifiers(mods, GLFW_MOD_SHIFT, GLFW_MOD_CONTROL, GLFW_MOD_ALT),
                    static_cast<int>(x), static_cast<int>(y));
}

void CursorPosition(GLFWwindow*, double x, double y)
{
    wheelPointer.reset();
    if (!ended && mouseRouting.SceneHoldsButton())
        shell.MouseMotion(static_cast<int>(x / pixelScale.x), static_cast<int>(y / pixelScale.y));
}

// The browser reports the wheel in pixels, lines or pages, positive downwards; one notch of a
// mouse wheel is 100 pixels or 3 lines, and half a page is one too, so that a touchpad's many
// small moves and a pinch (Ctrl + wheel) zoom in proportion to how far they go.
constexpr double k_pixelsPerNotch = 100.0;
constexpr double k_linesPerNotch = 3.0;
constexpr double k_pagesPerNotch = 0.5;

double wheelNotches(const EmscriptenWheelEvent& event)
{
    switch (event.deltaMode)
    {
    case DOM_DELTA_LINE:
        return -event.deltaY / k_linesPerNotch;
    case DOM_DELTA_PAGE:
        return -event.deltaY / k_pagesPerNotch;
    default:
        return -event.deltaY / k_pixelsPerNotch;
    }
}

// Positive notches turn the wheel up: the panel scrolls up, the scene zooms in. The page keeps
// the event, so that Ctrl + wheel does not zoom the page itself.
EM_BOOL Wheel(int, const EmscriptenWheelEvent* event, void*)
{
    double notches = wheelNotches(*event);
    if (ended || notches == 0.0)
        return EM_TRUE;
    double cssWidth = 0.0, cssHeight = 0.0;
    emscripten_get_element_css_size("#canvas", &cssWidth, &cssHeight);
    double x = cssWidth > 0.0 ? event->mouse.targetX * shell.width / cssWidth : 0.0;
    double y = cssHeight > 0.0 ? event->mouse.targetY * shell.height / cssHeight : 0.0;
    wheelPointer = ImVec2(static_cast<float>(x), static_cast<float>(y));
    ImGui_ImplGlfw_ScrollCallback(window, 0.0, notches);
    if (!overPanel(x))
        shell.MouseWheelNotches(static_cast<float>(notches));
    return EM_TRUE;
}

void WindowSize(GLFWwindow*, int width, int height)
{
    renderer.SetWindowSize(width, height);
    shell.Resize(width, height);
}

// A finger drawn over the panel scrolls it as the wheel does, by as many pixels as it moved. The
// toolkit floors the scroll position, so the wheel is given whole panel pixels and half a pixel
// that the floor takes off again; the rest waits for the next frame.
void scrollPanelByFinger(ImGuiIO& io)
{
    constexpr float k_linesPerWheelNotch = 5.0f; // the toolkit's scroll step
    float pixels = std::trunc(panelScrollPixels / panel.scale);
    if (pixels == 0.0f)
        return;
    float notch = k_linesPerWheelNotch * io.Fonts->Fonts[0]->FontSize;
    io.MouseWheel += (pixels - 0.5f) / notch;
    panelScrollPixels -= pixels * panel.scale;
}

// The panel's bitmap font stays sharp when each of its pixels covers a whole number of buffer
// pixels (the phone's panel at twice the density covers 3); between, it is smoothed.
void filterPanelFont(float bufferPerPanelPixel)
{
    static GLint shownFilter = 0;
    GLint filter = std::fabs(bufferPerPanelPixel - std::round(bufferPerPanelPixel)) < 1e-3f
                       ? GL_NEAREST
                       : GL_LINEAR;
    if (filter == shownFilter)
        return;
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D,
                  static_cast<GLuint>(reinterpret_cast<intptr_t>(ImGui::GetIO().Fonts->TexID)));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    shownFilter = filter;
}

void pressPanelKey(int glfwKey)
{
    ImGui_ImplGlfw_KeyCallback(window, glfwKey, 0, GLFW_PRESS, 0);
    pageText.keyDown = glfwKey;
}

// The page's text typed over the active field's (all of it selected, so the typing replaces it;
// an empty text deletes it), then, at a later frame, its Enter.
void enterPageText(ImGuiIO& io)
{
    if (pageText.keyDown != GLFW_KEY_UNKNOWN)
    {
        ImGui_ImplGlfw_KeyCallback(window, pageText.keyDown, 0, GLFW_RELEASE, 0);
        pageText.keyDown = GLFW_KEY_UNKNOWN;
        return;
    }
    ImGuiInputTextState* field = ImGui::GetInputTextState(ImGui::GetActiveID());
    if (pageText.textPending && field != nullptr)
    {
        field->SelectAll();
        if (pageText.text.empty())
            pressPanelKey(GLFW_KEY_DELETE);
        else
            io.AddInputCharactersUTF8(pageText.text.c_str());
    }
    else if (pageText.enterPending && field != nullptr)
        pressPanelKey(GLFW_KEY_ENTER);
    if (!pageText.textPending)
        pageText.enterPending = false;
    pageText.textPending = false;
}

// Tells the page when the panel starts or stops taking text, with the field's text.
void reportTextInput()
{
    bool active = ImGui::GetIO().WantTextInput;
    if (active == pageText.active)
        return;
    pageText.active = active;
    const ImGuiInputTextState* field = ImGui::GetInputTextState(ImGui::GetActiveID());
    const char* text =
        field != nullptr && field->InitialTextA.Size > 0 ? field->InitialTextA.Data : "";
    EM_ASM(
        {
            if (Module.onTextInput)
                Module.onTextInput($0 != 0, UTF8ToString($1));
        },
        active, text);
}

// The toolkit works in panel pixels, which are the window's scaled by the panel's scale. Returns
// what to draw.
ImDrawData* buildPanelFrame()
{
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplGlfw_NewFrame();
    ImGuiIO& io = ImGui::GetIO();
    if (!(io.DeltaTime > 0.0f))
        io.DeltaTime = k_minDeltaTime;
    const ImVec2 bufferPerPanelPixel(pixelScale.x * panel.scale, pixelScale.y * panel.scale);
    io.DisplaySize = ImVec2(shell.width / panel.scale, shell.height / panel.scale);
    io.DisplayFramebufferScale = bufferPerPanelPixel;
    if (wheelPointer)
        io.MousePos = ImVec2(wheelPointer->x * pixelScale.x, wheelPointer->y * pixelScale.y);
    if (ImGui::IsMousePosValid(&io.MousePos))
        io.MousePos =
            ImVec2(io.MousePos.x / bufferPerPanelPixel.x, io.MousePos.y / bufferPerPanelPixel.y);
    scrollPanelByFinger(io);
    enterPageText(io);
    filterPanelFont(bufferPerPanelPixel.y);
    ImGui::NewFrame();
    // A closed panel leaves no list of its own open.
    if ((closePopups || !panelShown()) && panelListOpen())
        ImGui::ClosePopupToLevel(0, true);
    closePopups = false;
    if (panelShown())
        drawPanel(shell, io.DisplaySize.x, io.DisplaySize.y);
    else
        clearPanelControls();
    ImGui::Render();
    return ImGui::GetDrawData();
}

template <typename T> void appendBytes(std::vector<char>& bytes, const T* data, size_t count)
{
    const char* first = reinterpret_cast<const char*>(data);
    bytes.insert(bytes.end(), first, first + count * sizeof(T));
}

// Whether the panel draws other pixels than in the last frame: its draw lists, as bytes, differ.
bool panelChanged(const ImDrawData& data)
{
    static std::vector<char> last, current;
    current.clear();
    appendBytes(current, &data.DisplaySize, 1);
    appendBytes(current, &data.FramebufferScale, 1);
    for (int i = 0; i < data.CmdListsCount; ++i)
    {
        const ImDrawList& list = *data.CmdLists[i];
        appendBytes(current, list.VtxBuffer.Data, list.VtxBuffer.Size);
        appendBytes(current, list.IdxBuffer.Data, list.IdxBuffer.Size);
        for (const ImDrawCmd& command : list.CmdBuffer)
        {
            appendBytes(current, &command.ClipRect, 1);
            appendBytes(current, &command.TextureId, 1);
            appendBytes(current, &command.VtxOffset, 1);
            appendBytes(current, &command.IdxOffset, 1);
            appendBytes(current, &command.ElemCount, 1);
        }
    }
    bool changed = current != last;
    last.swap(current);
    return changed;
}

// Takes the steps due by the wall clock: always one, more only while the frame's stepping has
// taken under k_stepBudgetMs, so that a level too heavy for the display rate runs in even slow
// motion rather than in jerks of catch-up steps. Only the last step draws (the renderer is
// detached for the others, and the view set again for it): a step is taken as the last when it
// is the last due or when, by the last step's time, the budget will be spent after it. A frame
// that draws no step keeps what the last drawn step drew. Returns the steps taken.
int stepScene()
{
    static double lastStepMs = 0.0;
    int due = pacer.StepsDue(emscripten_get_now());
    double start = emscripten_get_now();
    for (int step = 1; step <= due; ++step)
    {
        double before = emscripten_get_now();
        if (step > 1 && before - start >= k_stepBudgetMs)
            break;
        bool drawn = step == due || before - start + lastStepMs >= k_stepBudgetMs;
        if (drawn)
        {
            DebugDraw::SetBackend(&renderer);
            shell.Resize(shell.width, shell.height);
            renderer.BeginFrame();
        }
        else
            DebugDraw::SetBackend(nullptr);
        shell.RunFrame();
        ++stepsTaken;
        lastStepMs = emscripten_get_now() - before;
        if (drawn)
            break;
    }
    sceneMilliseconds += emscripten_get_now() - start;
    return due;
}

// The drawing buffer's size the canvas showed at the last frame drawn: a resized canvas is
// blank.
struct BufferSize
{
    int width = 0, height = 0;
};
BufferSize drawnBuffer;

BufferSize bufferSize()
{
    BufferSize size;
    emscripten_get_canvas_element_size("#canvas", &size.width, &size.height);
    return size;
}

// A frame whose scene and panel would draw the same pixels as the canvas shows leaves the canvas
// as it is: the browser keeps showing the last frame drawn.
void Frame()
{
    sceneDrawn = false;
    updatePixelScale();
    double simulated = shell.CurrentTest()->SimulatedSeconds();
    if (stepScene() > 0)
        DebugDraw::Flush();
    BufferSize buffer = bufferSize();
    if (renderer.FrameChanged() || buffer.width != drawnBuffer.width ||
        buffer.height != drawnBuffer.height)
        drawScene();
    // A clip's capture draws the scene first when this frame did not.
    clip.AfterFrame(shell, shell.CurrentTest()->SimulatedSeconds() - simulated, pixelScale.x,
                    pixelScale.y);
    ImDrawData* panelData = buildPanelFrame();
    reportTextInput();
    if (panelChanged(*panelData))
        drawScene();
    if (sceneDrawn)
    {
        ImGui_ImplOpenGL3_RenderDrawData(panelData);
        drawnBuffer = buffer;
        ++framesDrawn;
    }
    // A switch, or an answer of the panel that dropped unsaved edits, starts another scene.
    shell.SwitchSceneIfSelected();
    if (shell.SceneStarts() != publishedStarts)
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
    emscripten_set_wheel_callback("#canvas", nullptr, true, Wheel);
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

extern "C" EMSCRIPTEN_KEEPALIVE int testbed_frames_drawn()
{
    return framesDrawn;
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

// Steps taken since the page started (at the native window's pace, paused or not), so that
// tests wait on the scene's time rather than on the wall clock's.
extern "C" EMSCRIPTEN_KEEPALIVE int testbed_step_count()
{
    return stepsTaken;
}

// The physics library's own timing of the last step, in milliseconds, as the Profile lines show.
extern "C" EMSCRIPTEN_KEEPALIVE double testbed_step_milliseconds()
{
    return shell.CurrentTest()->GetWorld()->GetProfile().step;
}

// Whether the left button went down on the scene but on no body, so that the page turns a
// one-finger touch there into a pan; while a level is edited a finger is always the editor's.
extern "C" EMSCRIPTEN_KEEPALIVE int testbed_left_press_missed()
{
    return mouseRouting.SceneHoldsButton() && !shell.Editor().Editing() &&
           !shell.CurrentTest()->DraggingBody();
}

// Whether the panel shows a list open, for the page's tests.
extern "C" EMSCRIPTEN_KEEPALIVE int testbed_panel_list_open()
{
    return panelListOpen();
}

// The page's layout: the window's size in its pixels, and whether the panel opens over the scene
// (a phone) instead of being docked beside it. A panel that begins to open over the scene starts
// closed, so that the scene first has the whole screen.
extern "C" EMSCRIPTEN_KEEPALIVE void testbed_set_layout(int width, int height, int overlay)
{
    if (width <= 0 || height <= 0)
        return;
    if (overlay && !panel.overlay)
        panel.shown = false;
    panel.overlay = overlay != 0;
    // The whole panel stays on a window too narrow for it at full scale.
    panel.scale = panel.overlay ? std::min(k_overlayPanelScale,
                                           static_cast<float>(width) / Shell::k_panelWidth)
                                : 1.0f;
    shell.SetDockedPanelWidth(panel.overlay ? 0 : Shell::k_panelWidth);
    WindowSize(window, width, height);
}

// A key of the page's on-screen buttons pressed or released, as the keyboard's reach the scene.
extern "C" EMSCRIPTEN_KEEPALIVE void testbed_key(int character, int down)
{
    if (ended || character <= 0 || character > static_cast<int>(k_lastAsciiCharacter))
        return;
    unsigned char key = static_cast<unsigned char>(character);
    if (down)
        shell.Keyboard(key);
    else
        shell.KeyboardUp(key);
}

// The text of the page's own field, for the panel's active text field.
extern "C" EMSCRIPTEN_KEEPALIVE void testbed_set_text(const char* text)
{
    pageText.text = text;
    pageText.textPending = true;
}

// Enter in the page's own field: the panel's active field takes it as its Enter.
extern "C" EMSCRIPTEN_KEEPALIVE void testbed_enter_text()
{
    pageText.enterPending = true;
}

// Opens or closes a panel that opens over the scene; returns whether the panel shows.
extern "C" EMSCRIPTEN_KEEPALIVE int testbed_show_panel(int shown)
{
    panel.shown = shown != 0;
    return panelShown();
}

// The window column where the panel begins (the window's width while it is closed), so that the
// page tells a touch on the panel from one on the scene.
extern "C" EMSCRIPTEN_KEEPALIVE double testbed_panel_left()
{
    return panelLeft();
}

// Scrolls the panel under the cursor as a finger drawn this many window pixels down would.
extern "C" EMSCRIPTEN_KEEPALIVE void testbed_scroll_panel(double windowPixels)
{
    panelScrollPixels += static_cast<float>(windowPixels);
}

// Where the panel is and how large it draws, for the page's tests, as JSON: its left edge, the
// window pixels per panel pixel, its font's and its controls' heights in window pixels, and how
// far it is scrolled in panel pixels.
extern "C" EMSCRIPTEN_KEEPALIVE const char* testbed_panel_state()
{
    static char state[160];
    const ImGuiWindow* panelWindow = ImGui::FindWindowByName("Panel");
    std::snprintf(state, sizeof(state),
                  "{\"left\": %g, \"scale\": %g, \"font\": %g, \"frame\": %g, \"scroll\": %g}",
                  panelLeft(), panel.scale, ImGui::GetFontSize() * panel.scale,
                  ImGui::GetFrameHeight() * panel.scale,
                  panelWindow != nullptr ? panelWindow->Scroll.y : 0.0f);
    return state;
}

// The panel's named controls where the last frame drew them, in the native window's layout log's
// lines in window pixels, for the page's tests. The first call starts keeping them: until the
// next frame there are none.
extern "C" EMSCRIPTEN_KEEPALIVE const char* testbed_panel_controls()
{
    static std::string lines;
    recordPanelControls(true);
    lines = panelControlLines(panel.scale);
    return lines.c_str();
}

// Switches to the scene the address names (on the next frame); false, changing nothing, for a
// name no scene has.
extern "C" EMSCRIPTEN_KEEPALIVE int testbed_select_scene(const char* name)
{
    int row = sceneRow(name);
    if (row >= 0)
        shell.testSelection = row;
    return row >= 0;
}

// Switches back to the open scene file (on the next frame); false when no file is open.
extern "C" EMSCRIPTEN_KEEPALIVE int testbed_select_file()
{
    if (!shell.SceneFileState().IsOpen())
        return false;
    shell.testSelection = shell.SceneCount() - 1;
    return true;
}

// The largest scene file the application reads, for the page to refuse bigger ones before
// copying them into memory.
extern "C" EMSCRIPTEN_KEEPALIVE double testbed_max_file_bytes()
{
    return static_cast<double>(k_maxSceneFileBytes);
}

// Opens a scene file the page put into its file system, as the panel's Open does; the empty
// string when it runs, else why it was refused.
extern "C" EMSCRIPTEN_KEEPALIVE const char* testbed_open_file(const char* path)
{
    static std::string error;
    if (!shell.OpenSceneFile(path, error))
        return error.c_str();
    publishScene();
    return "";
}

// The running level or scene as the scene-file library writes it, for a link that carries it;
// the empty string when the world holds what a file cannot.
extern "C" EMSCRIPTEN_KEEPALIVE const char* testbed_level_document()
{
    static std::string document;
    std::string error;
    document = writeLevel(*shell.CurrentTest()->GetWorld(), shell.CurrentTest()->Names(), error);
    if (document.empty())
        std::printf("testbed: this world cannot be shared: %s\n", error.c_str());
    return document.c_str();
}

// Opens a level a link carried, in edit mode under this title; the empty string when it runs,
// else why it was refused.
extern "C" EMSCRIPTEN_KEEPALIVE const char* testbed_open_level(const char* document,
                                                               const char* title)
{
    static std::string error;
    if (!shell.OpenLevel(document, title, error))
        return error.c_str();
    publishScene();
    return "";
}

namespace
{
// Creates the first scene: the one named, when a scene has that name. Returns whether one had.
bool startShell(const char* scene)
{
    shell.SetQuitFunction(quitPage);
    shell.SetSavedFunction(offerDownload);
    shell.SetShareFunction(shareLevel);
    shell.SetPauseAfterHeavySteps(true);
    shell.SetHeavyPauseFunction(showHeavyPause);
    bool named = scene != nullptr && sceneRow(scene) >= 0;
    if (named)
        shell.testIndex = sceneRow(scene);
    shell.Start();
    return named;
}
} // namespace

// Start again after the application ended: a new application in the same window and page, so
// that the files the page holds stay, starting on the first scene at the page's layout; the page
// then switches to what its address names.
extern "C" EMSCRIPTEN_KEEPALIVE void testbed_start_again()
{
    if (!ended)
        return;
    const int width = shell.width, height = shell.height;
    shell.~Shell();
    new (&shell) Shell();
    startShell(nullptr);
    publishedStarts = shell.SceneStarts();
    ended = false;
    pacer = StepPacer(Shell::k_framePeriodMs, k_maxStepsPerFrame);
    mouseRouting = MouseRouting();
    std::fill(std::begin(typedByKey), std::end(typedByKey), 0);
    shell.SetDockedPanelWidth(panel.overlay ? 0 : Shell::k_panelWidth);
    WindowSize(window, width, height);
    emscripten_set_main_loop(Frame, 0, false);
}

// Arguments: the name of the scene to start with, from the page's address.
int main(int argc, char** argv)
{
    bool named = startShell(argc > 1 ? argv[1] : nullptr);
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
    clipRecord().SetOffered(true);
    WindowSize(window, shell.width, shell.height);
    publishScene();
    EM_ASM(
        {
            if (Module.onReady)
                Module.onReady($0 != 0);
        },
        named || argc <= 1);
    emscripten_set_main_loop(Frame, 0, true);
    return 0;
}
