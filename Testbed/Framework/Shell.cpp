/*
 * Holds the application's state between the input events and the running scene: it builds,
 * replaces and steps scenes and keeps the camera. Registry scenes take the rows below
 * m_registryCount, and an open file or a level takes the one row after them. Input changes
 * testSelection, which SwitchSceneIfSelected turns into testIndex. m_test owns the scene;
 * m_fileTest points to the same object while a file or level runs and is null otherwise. A change
 * of viewZoom or settings.viewCenter needs a Resize to reach the projection. Replacing a level
 * with unsaved edits goes through AskBeforeDropping first.
 */
#include "Framework/Shell.h"

#include "Framework/BodyInspector.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

namespace
{
// Half the world height in view at zoom 1, in metres; the width follows from the viewport's shape.
constexpr float k_viewHalfHeight = 25.0f;
const b2Vec2 k_defaultViewCenter(0.0f, 20.0f);
const b2Vec2 k_defaultGravity(0.0f, -10.0f);
constexpr float k_keyZoomOut = 1.1f;
constexpr float k_keyZoomIn = 0.9f;
constexpr float k_maxKeyZoom = 20.0f;
constexpr float k_minKeyZoom = 0.02f;
constexpr float k_wheelZoom = 1.1f;
// The wheel goes far past the keys' limits but stops where the picture still resolves: at
// 1e-4 the view is 5 mm tall, a few float steps per pixel at the scenes' coordinates; at 1e6
// it is 50,000 km tall and every point, drag and slingshot speed the mouse makes stays finite.
constexpr float k_minWheelZoom = 1e-4f;
constexpr float k_maxWheelZoom = 1e6f;
constexpr float k_panStep = 0.5f;
// A framed world fills the view but for this share of margin.
constexpr float k_framingMargin = 1.1f;
constexpr float k_minFramingZoom = 1e-4f;
constexpr float k_maxFramingZoom = 1e6f;

constexpr unsigned char k_escapeKey = 27;
constexpr unsigned char k_returnKey = 13;
constexpr unsigned char k_backspaceKey = 8;
constexpr unsigned char k_deleteKey = 127;
constexpr const char* k_newLevelTitle = "New level";
constexpr const char* k_openAsks = "Unsaved edits: open it again to drop them";
// A press and release this many pixels apart or less, in x and in y, is a click.
constexpr int k_clickSlop = 3;

// The world switches of the settings, each with what a world reports for it.
struct WorldSwitch
{
    int32 Settings::*field;
    bool (b2World::*get)() const;
};
// Saved switch values are stored by position in this table.
constexpr WorldSwitch k_worldSwitches[] = {
    {&Settings::enableSleep, &b2World::GetAllowSleeping},
    {&Settings::enableWarmStarting, &b2World::GetWarmStarting},
    {&Settings::enableTimeOfImpact, &b2World::GetContinuousPhysics},
    {&Settings::enableSubStepping, &b2World::GetSubStepping},
};

// The value of a hex digit in either case, or -1. The casts are needed because the character
// functions are undefined for negative char values.
int hexDigit(char c)
{
    if (std::isdigit(static_cast<unsigned char>(c)))
        return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// A scene name as names are compared: %XX escapes decoded, then its letters and digits only,
// in lower case.
std::string nameKey(const std::string& name)
{
    std::string key;
    for (size_t i = 0; i < name.size(); ++i)
    {
        unsigned char c = static_cast<unsigned char>(name[i]);
        // Both digits must lie inside the text. "Car%20Ride" gives "carride", as the decoded space
        // is dropped; in "50%" the percent sign is no escape and is dropped as well.
        if (c == '%' && i + 2 < name.size() && hexDigit(name[i + 1]) >= 0 &&
            hexDigit(name[i + 2]) >= 0)
        {
            c = static_cast<unsigned char>(16 * hexDigit(name[i + 1]) + hexDigit(name[i + 2]));
            i += 2;
        }
        if (std::isalnum(c))
            key += static_cast<char>(std::tolower(c));
    }
    return key;
}

// A Ctrl+letter some window systems hand over as a control character, as the letter.
unsigned char letterOf(unsigned char key, int modifiers)
{
    constexpr unsigned char k_lastControlLetter = 26;
    // With Ctrl held, 26 becomes 'a' + 25 = 'z'. Without Ctrl, codes such as 8 and 13 stay
    // Backspace and Return.
    if ((modifiers & k_modifierCtrl) != 0 && key >= 1 && key <= k_lastControlLetter)
        return static_cast<unsigned char>('a' + key - 1);
    return static_cast<unsigned char>(std::tolower(key));
}

// The editor's tools on the digit keys, in the panel's order.
constexpr unsigned char k_firstToolKey = '1';

const char* toolName(EditorTool tool)
{
    for (const EditorToolName& row : k_editorTools)
        if (row.tool == tool)
            return row.name;
    return "?";
}

void exitProcess(int code)
{
    std::exit(code);
}

// Under a second the time reads in milliseconds, from then on in tenths of a second.
std::string heavyStepNote(double seconds)
{
    // 0.25 reads "250 ms" and 2.5 reads "2.5 s".
    char duration[32];
    if (seconds < 1.0)
        std::snprintf(duration, sizeof(duration), "%.0f ms", 1000.0 * seconds);
    else
        std::snprintf(duration, sizeof(duration), "%.1f s", seconds);
    return std::string("stepping takes ") + duration + " a frame; paused: p steps on";
}
} // namespace

Shell::Shell(const TestEntry* entries)
    : m_entries(entries), m_registryCount(countTestEntries(entries)), m_quit(exitProcess)
{
    // One set of values per registry row, at the same index, kept as long as the shell, so a scene
    // finds the user's values again after a switch away and back.
    for (int row = 0; row < m_registryCount; ++row)
        m_paramValues.emplace_back(entries[row].params);
}

void Shell::Start()
{
    testCount = SceneCount();
    // A file given to StartWithSceneFile already counts in SceneCount, so its row is the last
    // valid one and survives the clamp.
    testIndex = b2Clamp(testIndex, 0, testCount - 1);
    testSelection = testIndex;
    CreateTest();
    // Framing a file needs its fixtures' bounds, which exist only after CreateTest has read it.
    if (m_fileTest != nullptr)
        ResetCamera();
}

// Only notes the file and selects its row, so it must come before Start, whose CreateTest does the
// reading.
void Shell::StartWithSceneFile(const std::string& path, bool watch)
{
    m_file.Assign(path);
    m_file.watch = watch;
    testIndex = m_registryCount;
}

int Shell::SceneCount() const
{
    // A file and a level share the one extra row, so both together still add 1.
    return m_registryCount + (m_file.IsOpen() || m_editor.Active() ? 1 : 0);
}

// The pointer leads into a string held by the scene or the file and is good only until that title
// or name changes or the scene is deleted.
const char* Shell::SceneName(int row) const
{
    if (row < m_registryCount)
        return m_entries[row].name;
    return m_editor.Active() ? m_fileTest->Title().c_str() : m_file.Name().c_str();
}

int Shell::FindScene(const std::string& name) const
{
    // Both sides are reduced to their keys; when two scenes share a key, the lower row wins.
    std::string wanted = nameKey(name);
    for (int row = 0; row < SceneCount(); ++row)
        if (nameKey(SceneName(row)) == wanted)
            return row;
    return -1;
}

// Every scene that starts replaces the one deleted here.
void Shell::DeleteTest()
{
    ++m_sceneStarts;
    // The editor works on the scene behind m_fileTest, so it must let go before the scene is
    // destroyed. A pending question about unsaved edits loses its meaning with the scene.
    m_editor.Detach();
    m_dropAsked = DropAction::None;
    m_test.reset();
    m_fileTest = nullptr;
}

void Shell::CreateTest()
{
    if (testIndex == m_registryCount)
    {
        CreateFileTest();
        return;
    }
    DeleteTest();
    // The panel's own switches must be back before the new scene is constructed and stepped.
    RestoreWorldSwitches();
    m_entry = m_entries + testIndex;
    // Must live until the create function returns, since the scene's constructor reads its values
    // through this scope.
    SceneParamScope scope(m_paramValues[testIndex]);
    m_test.reset(m_entry->createFunction());
}

SceneParamValues* Shell::CurrentParams()
{
    // A file or level has no parameter table, and testIndex would then lie past the end of
    // m_paramValues.
    return m_fileTest != nullptr ? nullptr : &m_paramValues[testIndex];
}

void Shell::ResetParams()
{
    SceneParamValues* values = CurrentParams();
    if (values == nullptr)
        return;
    bool rebuild = false;
    // Compared before the reset overwrites the values. A row that takes effect live, or one
    // already at its default, does not call for a rebuild.
    for (int row = 0; row < values->Table().count; ++row)
        rebuild |= values->Table().rows[row].timing == ParamTiming::Restart &&
                   values->Get(row) != values->Table().rows[row].defaultValue;
    values->ResetToDefaults();
    if (rebuild)
        Restart();
}

// While a scene file runs, its world switches are what runs and what the panel shows; the
// panel's own come back when another scene takes over.
void Shell::TakeWorldSwitches(const b2World& world)
{
    // Only the first file or level in a row saves the switches; otherwise a second one would
    // record the first one's switches as the panel's.
    if (!m_switchesBeforeFile)
    {
        std::array<int32, std::size(k_worldSwitches)> saved;
        for (size_t i = 0; i < saved.size(); ++i)
            saved[i] = settings.*k_worldSwitches[i].field;
        m_switchesBeforeFile = saved;
    }
    for (const WorldSwitch& worldSwitch : k_worldSwitches)
        settings.*worldSwitch.field = (world.*worldSwitch.get)() ? 1 : 0;
}

void Shell::RestoreWorldSwitches()
{
    if (!m_switchesBeforeFile)
        return;
    for (size_t i = 0; i < m_switchesBeforeFile->size(); ++i)
        settings.*k_worldSwitches[i].field = (*m_switchesBeforeFile)[i];
    // Emptied so that the next file saves the panel's switches afresh.
    m_switchesBeforeFile.reset();
}

// A refused reload leaves a running world of the file as it was; with none running yet, the
// scene starts empty and shows the refusal until a good version arrives.
void Shell::CreateFileTest()
{
    SceneFileLoad load = m_file.Reload();
    reportLoad(load);
    // Returning before RunFileTest is what keeps the old world running; the file object has kept
    // the refusal, and the scene draws it.
    if (load.world == nullptr && m_fileTest != nullptr)
        return;
    RunFileTest(std::move(load));
}

void Shell::RunFileTest(SceneFileLoad load)
{
    DeleteTest();
    // The switches are read here because the load is moved into the scene just below. Without a
    // world they stay as they are.
    if (load.world)
        TakeWorldSwitches(*load.world);
    m_entry = nullptr;
    m_fileTest = new SceneFileTest(m_file, std::move(load));
    m_test.reset(m_fileTest);
}

bool Shell::OpenSceneFile(const std::string& path, std::string& error)
{
    // The file is read before anything is torn down, so a refused one leaves the running scene
    // untouched.
    SceneFileLoad load = loadSceneFile(path);
    reportLoad(load);
    error = load.error;
    if (load.world == nullptr)
        return false;
    // The stored action calls this method again with the same path; the question then counts as
    // answered and the opening goes through, with the file read anew.
    if (AskBeforeDropping(DropAction::Open, path,
                          [this, path]
                          {
                              std::string error;
                              if (!OpenSceneFile(path, error))
                                  std::fprintf(stderr, "testbed: %s\n", error.c_str());
                          }))
    {
        error = k_openAsks;
        return false;
    }
    LeaveScene();
    m_file.Assign(path);
    // Assign starts the file with no reads, and the read above happened outside it. Counting it
    // here makes the first later reload show as #1.
    m_file.NoteRead();
    testCount = m_registryCount + 1;
    testIndex = testSelection = m_registryCount;
    RunFileTest(std::move(load));
    ResetCamera();
    Resize(width, height);
    return true;
}

bool Shell::SaveWorld(const std::string& path, bool decimalFloats, std::string& error)
{
    if (!saveSceneFile(m_test->GetWorld(), m_test->Names(), path, decimalFloats, error))
        return false;
    // Only a save made while editing can mark the level as saved. During play the written world is
    // the running one, not the level that Stop brings back.
    if (m_editor.Editing() && m_editor.CommitOutsideEdits())
        m_editor.NoteSaved();
    if (m_saved != nullptr)
        m_saved(path);
    return true;
}

// Watch keeps the camera where the user put it, unless the file had no world to show before.
void Shell::ReloadChangedFile()
{
    // A level in the editor is not replaced from disk, which would drop its edits. The disk is
    // asked last, and only when the other conditions hold.
    if (m_fileTest == nullptr || m_editor.Active() || !m_file.ChangedOnDisk())
        return;
    // Read beforehand, because CreateFileTest may delete the scene m_fileTest points to.
    bool hadWorld = m_fileTest->Loaded();
    CreateFileTest();
    if (!hadWorld && m_fileTest->Loaded())
    {
        ResetCamera();
        Resize(width, height);
    }
}

void Shell::ResetCamera()
{
    SetHomeView();
    // Remembered so that Resize can tell an untouched camera from one the user has moved.
    m_home = {ViewportRatio(), viewZoom, settings.viewCenter};
}

void Shell::SetHomeView()
{
    b2AABB bounds;
    // A file without fixtures, or one that was refused, has nothing to frame and gets the default
    // view.
    if (m_fileTest != nullptr && m_fileTest->HomeBounds(bounds))
    {
        FrameBounds(bounds);
        return;
    }
    viewZoom = HomeZoom();
    settings.viewCenter = k_defaultViewCenter;
}

// The native window's viewport at start, 952 x 720 pixels, shows 66 m across at zoom 1; a viewport
// narrower than that shape (a phone upright) zooms out until it shows as much.
float Shell::HomeZoom() const
{
    // A 360 by 720 viewport has ratio 0.5; against the native 1.32 that gives zoom 2.64, and 50 *
    // 0.5 * 2.64 is again 66 m across.
    return b2Max(1.0f, k_nativeViewportRatio / ViewportRatio());
}

float Shell::ViewportRatio() const
{
    return static_cast<float>(tw) / static_cast<float>(th);
}

void Shell::FrameBounds(const b2AABB& bounds)
{
    float ratio = static_cast<float>(tw) / static_cast<float>(th);
    b2Vec2 half = bounds.GetExtents();
    // Each axis gives the zoom it needs, and the larger one fits both. A world of 100 by 20 m in a
    // viewport of ratio 2 needs 50 / 50 = 1 and 10 / 25 = 0.4, so 1 is taken and the margin makes
    // it 1.1.
    float zoom = b2Max(half.x / (ratio * k_viewHalfHeight), half.y / k_viewHalfHeight);
    // The lower limit also serves a world of zero extent, whose zoom would otherwise be 0.
    viewZoom = b2Clamp(k_framingMargin * zoom, k_minFramingZoom, k_maxFramingZoom);
    settings.viewCenter = bounds.GetCenter();
}

void Shell::ViewBounds(b2Vec2& lower, b2Vec2& upper) const
{
    // At zoom 1, ratio 1.32 and centre (0, 20), the view runs from about -33 to 33 in x and from
    // -5 to 45 in y.
    float ratio = static_cast<float>(tw) / static_cast<float>(th);
    b2Vec2 extents(ratio * k_viewHalfHeight, k_viewHalfHeight);
    extents *= viewZoom;
    lower = settings.viewCenter - extents;
    upper = settings.viewCenter + extents;
}

void Shell::Resize(int w, int h)
{
    width = w;
    height = h;
    tx = 0;
    ty = 0;
    // The viewport is what the docked panel leaves. At least one pixel each way keeps the ratio
    // and the pixel size free of division by zero.
    tw = b2Max(w - m_dockedPanelWidth, 1);
    th = b2Max(h, 1);
    // A camera still at its home view gets the home view of the viewport's new shape.
    if (ViewportRatio() != m_home.ratio && viewZoom == m_home.zoom &&
        settings.viewCenter == m_home.center)
        ResetCamera();
    // Metres per pixel: 50 / 720, about 0.07, at zoom 1 in a viewport 720 pixels high. It comes
    // after the home view, which may have changed the zoom.
    m_editor.SetPixelSize(2.0f * k_viewHalfHeight * viewZoom / static_cast<float>(th));
    ApplyProjection();
}

void Shell::SetDockedPanelWidth(int panelWidth)
{
    m_dockedPanelWidth = panelWidth;
    // The window keeps its size; Resize works out the narrower or wider viewport from it.
    Resize(width, height);
}

void Shell::ApplyProjection() const
{
    b2Vec2 lower, upper;
    ViewBounds(lower, upper);
    DebugDraw::SetView(tx, ty, tw, th, lower, upper);
}

b2Vec2 Shell::ConvertScreenToWorld(int x, int y) const
{
    // Screen y grows downward, so it is flipped: pixel row 0 gives v = 1, the upper edge of the
    // view. Points outside the viewport extrapolate beyond its bounds.
    float u = static_cast<float>(x) / static_cast<float>(tw);
    float v = static_cast<float>(th - y) / static_cast<float>(th);
    b2Vec2 lower, upper;
    ViewBounds(lower, upper);
    return b2Vec2((1.0f - u) * lower.x + u * upper.x, (1.0f - v) * lower.y + v * upper.y);
}

void Shell::RunFrame()
{
    // Comes first because it may replace m_test, which everything below uses.
    ReloadChangedFile();
    m_test->SetTextLine(Test::k_firstTextLine);
    // The scene gets a pointer to the settings and may move the view while it steps; the
    // comparison after the step then brings the projection up to date.
    b2Vec2 oldCenter = settings.viewCenter;
    // The panel edits settingsHz, and the scene sees the value only from here on.
    settings.hertz = settingsHz;
    if (m_editor.Active())
    {
        ShowEditorStatus();
        b2Vec2 lower, upper;
        ViewBounds(lower, upper);
        // The grid is drawn before the step and the overlay after it, so that the scene's shapes
        // lie between them.
        m_editor.DrawGrid(m_test->Renderer(), lower, upper);
    }
    m_test->Step(&settings);
    m_editor.DrawOverlay(m_test->Renderer());
    PauseIfHeavy();
    if (oldCenter.x != settings.viewCenter.x || oldCenter.y != settings.viewCenter.y)
        Resize(width, height);
    m_test->DrawTitle(Test::k_textX, Test::k_titleY, SceneName(testIndex));
}

void Shell::PauseIfHeavy()
{
    double seconds = m_test->LastStepSeconds();
    // The first step of a scene is exempt, however long it takes.
    if (!m_pauseAfterHeavySteps || seconds <= m_heavyStepSeconds || m_test->StepCount() <= 1)
        return;
    settings.pause = 1;
    // Marks the pause as the shell's own, so that LeaveScene may lift it.
    m_pausedAfterHeavyStep = true;
    std::string note = heavyStepNote(seconds);
    m_test->SetPauseNote(note);
    std::fprintf(stderr, "testbed: %s\n", note.c_str());
    if (m_heavyPaused != nullptr)
        m_heavyPaused(note);
}

// The next scene starts running unless the user paused.
void Shell::LeaveScene()
{
    if (m_pausedAfterHeavyStep)
        settings.pause = 0;
    m_pausedAfterHeavyStep = false;
}

void Shell::SwitchSceneIfSelected()
{
    if (testSelection == testIndex)
        return;
    int row = testSelection;
    // The row is the subject of the question, so choosing a different scene asks again.
    if (AskBeforeDropping(DropAction::Switch, std::to_string(row),
                          [this, row] { testSelection = row; }))
    {
        // The selection goes back so that the question is not raised anew by every call. The
        // stored action sets the row again, and the next call goes through.
        testSelection = testIndex;
        return;
    }
    testIndex = testSelection;
    LeaveScene();
    CreateTest();
    // The extra row may be gone once a level has been left, so the count is taken again and the
    // index kept inside it.
    testCount = SceneCount();
    testIndex = testSelection = b2Min(testIndex, testCount - 1);
    ResetCamera();
    Resize(width, height);
}

void Shell::ClampPanelValues()
{
    // Only spinners can leave their range; the check boxes hold 0 or 1.
    for (const IntSetting& setting : k_intSettings)
        if (setting.control == SettingsControl::Spinner)
            settings.*setting.field = b2Clamp(settings.*setting.field, setting.min, setting.max);
    settingsHz = b2Clamp(settingsHz, k_hertzSetting.min, k_hertzSetting.max);
}

void Shell::Pause()
{
    settings.pause = !settings.pause;
    // From here the pause state is the user's choice, which leaving the scene must not undo.
    m_pausedAfterHeavyStep = false;
}

void Shell::SingleStep()
{
    // The pause goes with the request so that the scene halts again after the one step.
    settings.pause = 1;
    settings.singleStep = 1;
}

void Shell::Restart()
{
    if (m_editor.Active())
    {
        RestartLevel();
        return;
    }
    CreateTest();
    Resize(width, height);
}

void Shell::Quit(int code)
{
    m_quit(code);
}

void Shell::Keyboard(unsigned char key, int modifiers)
{
    // The editor has first refusal of each key while it edits. Only it sees the key as a
    // lower-case letter; the switch below works on the raw key.
    if (m_editor.Editing() && EditorKey(letterOf(key, modifiers), modifiers))
        return;
    switch (key)
    {
    case k_escapeKey:
        Quit(0);
        break;
    case 'z':
        viewZoom = b2Min(k_keyZoomOut * viewZoom, k_maxKeyZoom);
        Resize(width, height);
        break;
    case 'x':
        viewZoom = b2Max(k_keyZoomIn * viewZoom, k_minKeyZoom);
        Resize(width, height);
        break;
    case 'r':
        if (m_editor.Active())
            RestartLevel();
        else
            CreateTest();
        break;
    case ' ':
        m_test->LaunchBomb();
        break;
    case 'p':
        Pause();
        break;
    case '[':
        // Wraps around at both ends. Only the selection moves here; the scene changes when
        // SwitchSceneIfSelected next runs.
        testSelection = testSelection == 0 ? testCount - 1 : testSelection - 1;
        break;
    case ']':
        testSelection = testSelection + 1 == testCount ? 0 : testSelection + 1;
        break;
    default:
        m_test->Keyboard(key);
    }
}

void Shell::KeyboardSpecial(SpecialKey key)
{
    switch (key)
    {
    case SpecialKey::Left:
    case SpecialKey::F1:
        settings.viewCenter.x -= k_panStep;
        break;
    case SpecialKey::Right:
        settings.viewCenter.x += k_panStep;
        break;
    case SpecialKey::Down:
        settings.viewCenter.y -= k_panStep;
        break;
    case SpecialKey::Up:
        settings.viewCenter.y += k_panStep;
        break;
    case SpecialKey::Home:
        ResetCamera();
        break;
    case SpecialKey::F2:
        if (m_editor.Editing())
            PlayLevel();
        else
            EditLevel();
        // Switching between editing and playing does not move the camera, so the Resize below is
        // not needed.
        return;
    default:
        return;
    }
    Resize(width, height);
}

void Shell::KeyboardUp(unsigned char key)
{
    m_test->KeyboardUp(key);
}

void Shell::Mouse(MouseButton button, bool down, int modifiers, int x, int y)
{
    // While a level is edited the scene gets no left-button events; the right button still pans.
    if (button == MouseButton::Left && m_editor.Editing())
    {
        b2Vec2 p = ConvertScreenToWorld(x, y);
        if (down)
            m_editor.MouseDown(p, (modifiers & k_modifierShift) != 0);
        else
            m_editor.MouseUp(p);
        return;
    }
    if (button == MouseButton::Left)
    {
        b2Vec2 p = ConvertScreenToWorld(x, y);
        if (!down)
        {
            // The drag ends before any selection is made. A plain press released within 3 pixels
            // in both x and y then also selects: a move of (3, 3) is a click, (4, 0) is a drag.
            m_test->MouseUp(p);
            if (m_leftPressPlain && std::abs(x - m_leftPressX) <= k_clickSlop &&
                std::abs(y - m_leftPressY) <= k_clickSlop)
                m_test->SelectBodyAt(p);
            m_leftPressPlain = false;
            return;
        }
        m_leftPressPlain = modifiers != k_modifierShift;
        m_leftPressX = x;
        m_leftPressY = y;
        if (modifiers == k_modifierShift)
            m_test->ShiftMouseDown(p);
        else
            m_test->MouseDown(p);
    }
    else if (button == MouseButton::Right)
    {
        m_rightMouseDown = down;
        if (m_rightMouseDown)
            m_lastp = ConvertScreenToWorld(x, y);
    }
}

void Shell::MouseMotion(int x, int y)
{
    b2Vec2 p = ConvertScreenToWorld(x, y);
    if (m_editor.Editing())
        m_editor.MouseMove(p);
    else
        m_test->MouseMove(p);
    if (!m_rightMouseDown)
        return;
    // Moving the centre by the opposite of the cursor's world movement keeps the grabbed point
    // under the cursor.
    settings.viewCenter -= p - m_lastp;
    Resize(width, height);
    // Converted again because the view has moved and the same pixel now names another world point;
    // the value of p would make the next move count this pan twice.
    m_lastp = ConvertScreenToWorld(x, y);
}

void Shell::MouseWheel(int direction)
{
    // A smaller viewZoom shows less of the world, so a positive direction zooms in.
    float zoom = direction > 0 ? viewZoom / k_wheelZoom : viewZoom * k_wheelZoom;
    viewZoom = b2Clamp(zoom, k_minWheelZoom, k_maxWheelZoom);
    Resize(width, height);
}

void Shell::MouseWheelNotches(float notches)
{
    // Fractions of a notch work too: two notches divide the zoom by 1.21, and one does the same as
    // a MouseWheel call.
    float zoom = viewZoom * std::pow(k_wheelZoom, -notches);
    viewZoom = b2Clamp(zoom, k_minWheelZoom, k_maxWheelZoom);
    Resize(width, height);
}

// A level runs as a scene file does, in the row after the registry's, with the world switches
// it holds.
bool Shell::RunLevel(SceneFileLoad load, const std::string& title, std::string& error)
{
    // Checked before RunFileTest, which deletes the running scene.
    if (!load.world)
    {
        error = load.error;
        return false;
    }
    RunFileTest(std::move(load));
    m_fileTest->SetTitle(title);
    testIndex = testSelection = m_registryCount;
    testCount = m_registryCount + 1;
    return m_editor.Begin(m_fileTest, EditorMode::Edit, error);
}

// Three ways into editing. From play, the world is kept as it stands now and committed as an edit,
// where StopLevel would bring back the old one. A running scene file is edited in place. A
// registry scene is written to a document and read back as a level, which takes the row after the
// registry's.
void Shell::EditLevel()
{
    m_dropAsked = DropAction::None;
    if (m_editor.Mode() == EditorMode::Play)
    {
        m_editor.SetMode(EditorMode::Edit);
        m_editor.Commit();
        return;
    }
    if (m_editor.Active())
        return;
    std::string error;
    if (m_fileTest != nullptr)
    {
        // Tells RestartLevel to read the file again, so no origin document is needed.
        m_levelFromFile = true;
        m_levelOrigin.clear();
        if (!m_editor.Begin(m_fileTest, EditorMode::Edit, error))
            std::fprintf(stderr, "testbed: cannot edit this level: %s\n", error.c_str());
        return;
    }
    std::string document = writeLevel(*m_test->GetWorld(), m_test->Names(), error);
    std::string title = SceneName(testIndex);
    // An empty document means the world could not be written, and error already says why; nothing
    // is read or torn down in that case.
    if (document.empty() || !RunLevel(readLevel(document), title, error))
    {
        std::fprintf(stderr, "testbed: %s cannot become a level: %s\n", title.c_str(),
                     error.c_str());
        return;
    }
    m_levelFromFile = false;
    m_levelOrigin = document;
}

void Shell::PlayLevel()
{
    if (!m_editor.Editing())
        return;
    m_dropAsked = DropAction::None;
    // Whatever changed the level since the last edit (a world switch of the panel, say) is an
    // edit too, so that Stop brings back the level exactly as it was written just now.
    m_editor.CommitOutsideEdits();
    // The snapshot and the pause state are what StopLevel restores, so both are taken before the
    // mode changes.
    m_playStart = m_editor.Snapshot();
    m_playPause = settings.pause;
    m_editor.SetMode(EditorMode::Play);
}

void Shell::StopLevel()
{
    if (m_editor.Mode() != EditorMode::Play)
        return;
    m_dropAsked = DropAction::None;
    // Editing mode is set before the restore, which puts back the level as PlayLevel recorded it.
    m_editor.SetMode(EditorMode::Edit);
    m_editor.Restore(m_playStart);
    // A pause of the run (a body that left the finite range, a heavy step) ends with it.
    settings.pause = m_playPause;
    m_pausedAfterHeavyStep = false;
}

void Shell::NewLevel()
{
    Settings defaults;
    // Serves only to be written out: the level is built from the resulting document, the same way
    // as one that is opened.
    b2World world(k_defaultGravity);
    for (const WorldSwitch& worldSwitch : k_worldSwitches)
        settings.*worldSwitch.field = defaults.*worldSwitch.field;
    world.SetAllowSleeping(defaults.enableSleep != 0);
    world.SetWarmStarting(defaults.enableWarmStarting != 0);
    world.SetContinuousPhysics(defaults.enableTimeOfImpact != 0);
    world.SetSubStepping(defaults.enableSubStepping != 0);
    std::string error;
    std::string document = writeLevel(world, SceneNames(), error);
    if (!AskBeforeDropping(DropAction::New, "", [this] { NewLevel(); }))
        StartLevel(readLevel(document), k_newLevelTitle, error);
}

bool Shell::OpenLevel(const std::string& document, const std::string& title, std::string& error)
{
    // Read before the question is asked, so the user is not asked to drop edits for a document
    // that would be refused anyway.
    SceneFileLoad load = readLevel(document);
    if (!load.world)
    {
        error = load.error;
        return false;
    }
    // The document itself is the subject, so a different one asks again. The stored action owns
    // copies of the text and title, because it may run after the caller's strings are gone.
    if (AskBeforeDropping(DropAction::Open, document,
                          [this, document, title]
                          {
                              std::string error;
                              if (!OpenLevel(document, title, error))
                                  std::fprintf(stderr, "testbed: %s\n", error.c_str());
                          }))
    {
        error = k_openAsks;
        return false;
    }
    return StartLevel(std::move(load), title, error);
}

bool Shell::StartLevel(SceneFileLoad load, const std::string& title, std::string& error)
{
    LeaveScene();
    if (!RunLevel(std::move(load), title, error))
        return false;
    m_levelFromFile = false;
    // Restart returns to this snapshot, taken before any edit is made.
    m_levelOrigin = m_editor.Snapshot();
    ResetCamera();
    Resize(width, height);
    return true;
}

void Shell::RestartLevel()
{
    // The stored action comes back here through Restart, and the question then counts as answered.
    if (AskBeforeDropping(DropAction::Restart, "", [this] { Restart(); }))
        return;
    // A copy, because running the level again deletes the scene that holds the title.
    std::string title = m_fileTest->Title();
    std::string error;
    bool restarted = false;
    if (m_levelFromFile)
    {
        SceneFileLoad load = m_file.Reload();
        reportLoad(load);
        // No title is given, so the scene goes back to showing the file's name. A refused file
        // leaves the level running and error empty; reportLoad has already dealt with the message.
        restarted = load.world && RunLevel(std::move(load), "", error);
    }
    else
        restarted = RunLevel(readLevel(m_levelOrigin), title, error);
    // Cleared even when the restart failed, so that the next attempt with unsaved edits asks
    // again.
    m_dropAsked = DropAction::None;
    if (!restarted && !error.empty())
        std::fprintf(stderr, "testbed: %s\n", error.c_str());
    Resize(width, height);
}

// The editor's keys while it edits: true when the key was the editor's.
bool Shell::EditorKey(unsigned char key, int modifiers)
{
    bool ctrl = (modifiers & k_modifierCtrl) != 0;
    bool shift = (modifiers & k_modifierShift) != 0;
    // The key arrives in lower case, so Shift is read from the modifiers: Ctrl+Z undoes and
    // Ctrl+Shift+Z redoes.
    if (ctrl && key == 'z')
        shift ? m_editor.Redo() : m_editor.Undo();
    else if (ctrl && key == 'y')
        m_editor.Redo();
    else if (ctrl && key == 'd')
        m_editor.DuplicateSelection();
    else if (key == k_deleteKey || key == k_backspaceKey)
        m_editor.DeleteSelection();
    else if (key == k_returnKey)
        m_editor.Finish();
    else if (key == 'g')
        m_editor.SetGridSize(m_editor.GridSize() > 0.0f ? 0.0f : m_editor.GridStep());
    else if (key >= k_firstToolKey && key < k_firstToolKey + std::size(k_editorTools))
        m_editor.SetTool(k_editorTools[key - k_firstToolKey].tool);
    else if (ctrl || key == ' ')
        return true; // the bomb and the scene's keys rest while the level is edited
    else
        return false;
    return true;
}

void Shell::ShowEditorStatus()
{
    std::string status;
    if (m_editor.Editing())
    {
        status = std::string("Editing: ") + toolName(m_editor.Tool());
        if (m_editor.Tool() == EditorTool::Joint)
            status += std::string(" ") + jointKindName(m_editor.JointKind());
        if (m_editor.GridSize() > 0.0f)
        {
            char grid[32];
            std::snprintf(grid, sizeof(grid), ", grid %g m",
                          static_cast<double>(m_editor.GridSize()));
            status += grid;
        }
        status += " (F2 plays)";
    }
    else
        status = "Playing (Stop brings back the level)";
    // A pending question takes the place of the editor's own message until it is answered or
    // withdrawn.
    std::string message =
        m_dropAsked == DropAction::None ? m_editor.Message() : DropQuestion(m_dropAsked);
    m_fileTest->SetEditorLines(status, message);
}

bool Shell::AskBeforeDropping(DropAction action, const std::string& subject,
                              std::function<void()> goOn)
{
    // False means go ahead: no level is active, nothing is unsaved, or the same action on the same
    // subject was already asked about. Otherwise the request is stored, true tells the caller to
    // stop, and either a repeat or ConfirmDrop carries it out.
    if (!m_editor.Active() || !m_editor.Unsaved() ||
        (m_dropAsked == action && m_dropSubject == subject))
        return false;
    m_dropAsked = action;
    m_dropSubject = subject;
    m_dropGoesOn = std::move(goOn);
    return true;
}

const char* Shell::DropQuestion(DropAction action)
{
    switch (action)
    {
    case DropAction::Restart:
        return "Unsaved edits: Restart again to drop them";
    case DropAction::Switch:
        return "Unsaved edits: choose the scene again to drop them";
    case DropAction::New:
        return "Unsaved edits: New again to drop them";
    case DropAction::Open:
        return k_openAsks;
    default:
        return "";
    }
}

void Shell::ConfirmDrop()
{
    if (m_dropAsked == DropAction::None)
        return;
    // Runs a copy, so that m_dropGoesOn can be reassigned during the call. m_dropAsked stays set,
    // since it is what lets the repeated request pass AskBeforeDropping.
    std::function<void()> goOn = m_dropGoesOn;
    goOn();
}
