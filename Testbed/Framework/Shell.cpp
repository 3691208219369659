#include "Framework/Shell.h"

#include "Framework/DrawBackend.h"

#include <GL/freeglut_std.h>

#include <cstdlib>

namespace
{
constexpr float k_viewHalfHeight = 25.0f;
const b2Vec2 k_defaultViewCenter(0.0f, 20.0f);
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

void exitProcess(int code)
{
    std::exit(code);
}
} // namespace

Shell::Shell(const TestEntry* entries)
    : m_entries(entries), m_registryCount(countTestEntries(entries)), m_quit(exitProcess)
{
}

void Shell::Start()
{
    testCount = SceneCount();
    testIndex = b2Clamp(testIndex, 0, testCount - 1);
    testSelection = testIndex;
    CreateTest();
    if (m_fileTest != nullptr)
        ResetCamera();
}

void Shell::StartWithSceneFile(const std::string& path, bool watch)
{
    m_file.Assign(path);
    m_file.watch = watch;
    testIndex = m_registryCount;
}

const char* Shell::SceneName(int row) const
{
    return row < m_registryCount ? m_entries[row].name : m_file.Name().c_str();
}

void Shell::DeleteTest()
{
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
    m_entry = m_entries + testIndex;
    m_test.reset(m_entry->createFunction());
}

// A refused reload leaves a running world of the file as it was; with none running yet, the
// scene starts empty and shows the refusal until a good version arrives.
void Shell::CreateFileTest()
{
    SceneFileLoad load = m_file.Reload();
    if (load.world == nullptr && m_fileTest != nullptr)
        return;
    RunFileTest(std::move(load));
}

void Shell::RunFileTest(SceneFileLoad load)
{
    DeleteTest();
    m_entry = nullptr;
    m_fileTest = new SceneFileTest(m_file, std::move(load));
    m_test.reset(m_fileTest);
}

bool Shell::OpenSceneFile(const std::string& path)
{
    SceneFileLoad load = m_file.Read(path);
    if (load.world == nullptr)
        return false;
    m_file.Assign(path);
    testCount = m_registryCount + 1;
    testIndex = testSelection = m_registryCount;
    RunFileTest(std::move(load));
    ResetCamera();
    Resize(width, height);
    return true;
}

bool Shell::SaveWorld(const std::string& path, bool decimalFloats, std::string& error) const
{
    static const SceneNames k_noNames;
    const SceneNames& names = m_fileTest != nullptr ? m_fileTest->Names() : k_noNames;
    if (!saveSceneFile(m_test->GetWorld(), names, path, decimalFloats, error))
        return false;
    if (m_saved != nullptr)
        m_saved(path);
    return true;
}

// Watch keeps the camera where the user put it, unless the file had no world to show before.
void Shell::ReloadChangedFile()
{
    if (m_fileTest == nullptr || !m_file.ChangedOnDisk())
        return;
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
    b2AABB bounds;
    if (m_fileTest != nullptr && m_fileTest->HomeBounds(bounds))
    {
        FrameBounds(bounds);
        return;
    }
    viewZoom = 1.0f;
    settings.viewCenter = k_defaultViewCenter;
}

void Shell::FrameBounds(const b2AABB& bounds)
{
    float ratio = static_cast<float>(tw) / static_cast<float>(th);
    b2Vec2 half = bounds.GetExtents();
    float zoom = b2Max(half.x / (ratio * k_viewHalfHeight), half.y / k_viewHalfHeight);
    viewZoom = b2Clamp(k_framingMargin * zoom, k_minFramingZoom, k_maxFramingZoom);
    settings.viewCenter = bounds.GetCenter();
}

void Shell::ViewBounds(b2Vec2& lower, b2Vec2& upper) const
{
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
    tw = b2Max(w - k_panelWidth, 1);
    th = b2Max(h, 1);
    ApplyProjection();
}

void Shell::ApplyProjection() const
{
    if (!DebugDraw::GLEnabled())
        return;
    b2Vec2 lower, upper;
    ViewBounds(lower, upper);
    DrawBackend::SetView(tx, ty, tw, th, lower, upper);
}

b2Vec2 Shell::ConvertScreenToWorld(int x, int y) const
{
    float u = static_cast<float>(x) / static_cast<float>(tw);
    float v = static_cast<float>(th - y) / static_cast<float>(th);
    b2Vec2 lower, upper;
    ViewBounds(lower, upper);
    return b2Vec2((1.0f - u) * lower.x + u * upper.x, (1.0f - v) * lower.y + v * upper.y);
}

void Shell::RunFrame()
{
    ReloadChangedFile();
    m_test->SetTextLine(Test::k_firstTextLine);
    b2Vec2 oldCenter = settings.viewCenter;
    settings.hertz = settingsHz;
    m_test->Step(&settings);
    if (oldCenter.x != settings.viewCenter.x || oldCenter.y != settings.viewCenter.y)
        Resize(width, height);
    m_test->DrawTitle(Test::k_textX, Test::k_titleY, SceneName(testIndex));
}

void Shell::SwitchSceneIfSelected()
{
    if (testSelection == testIndex)
        return;
    testIndex = testSelection;
    CreateTest();
    ResetCamera();
    Resize(width, height);
}

void Shell::ClampPanelValues()
{
    for (const IntSetting& setting : k_intSettings)
        if (setting.control == SettingsControl::Spinner)
            settings.*setting.field = b2Clamp(settings.*setting.field, setting.min, setting.max);
    settingsHz = b2Clamp(settingsHz, k_minHertz, k_maxHertz);
}

void Shell::Pause()
{
    settings.pause = !settings.pause;
}

void Shell::SingleStep()
{
    settings.pause = 1;
    settings.singleStep = 1;
}

void Shell::Restart()
{
    CreateTest();
    Resize(width, height);
}

void Shell::Quit(int code)
{
    m_quit(code);
}

void Shell::Keyboard(unsigned char key)
{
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
        CreateTest();
        break;
    case ' ':
        m_test->LaunchBomb();
        break;
    case 'p':
        Pause();
        break;
    case '[':
        testSelection = testSelection == 0 ? testCount - 1 : testSelection - 1;
        break;
    case ']':
        testSelection = testSelection + 1 == testCount ? 0 : testSelection + 1;
        break;
    default:
        m_test->Keyboard(key);
    }
}

void Shell::KeyboardSpecial(int key)
{
    switch (key)
    {
    case GLUT_KEY_LEFT:
    case GLUT_KEY_F1:
        settings.viewCenter.x -= k_panStep;
        break;
    case GLUT_KEY_RIGHT:
        settings.viewCenter.x += k_panStep;
        break;
    case GLUT_KEY_DOWN:
        settings.viewCenter.y -= k_panStep;
        break;
    case GLUT_KEY_UP:
        settings.viewCenter.y += k_panStep;
        break;
    case GLUT_KEY_HOME:
        ResetCamera();
        break;
    default:
        return;
    }
    Resize(width, height);
}

void Shell::KeyboardUp(unsigned char key)
{
    m_test->KeyboardUp(key);
}

void Shell::Mouse(int button, int state, int modifiers, int x, int y)
{
    if (button == GLUT_LEFT_BUTTON)
    {
        b2Vec2 p = ConvertScreenToWorld(x, y);
        if (state == GLUT_UP)
            m_test->MouseUp(p);
        else if (modifiers == GLUT_ACTIVE_SHIFT)
            m_test->ShiftMouseDown(p);
        else
            m_test->MouseDown(p);
    }
    else if (button == GLUT_RIGHT_BUTTON)
    {
        m_rightMouseDown = state == GLUT_DOWN;
        if (m_rightMouseDown)
            m_lastp = ConvertScreenToWorld(x, y);
    }
}

void Shell::MouseMotion(int x, int y)
{
    b2Vec2 p = ConvertScreenToWorld(x, y);
    m_test->MouseMove(p);
    if (!m_rightMouseDown)
        return;
    settings.viewCenter -= p - m_lastp;
    Resize(width, height);
    m_lastp = ConvertScreenToWorld(x, y);
}

void Shell::MouseWheel(int direction)
{
    float zoom = direction > 0 ? viewZoom / k_wheelZoom : viewZoom * k_wheelZoom;
    viewZoom = b2Clamp(zoom, k_minWheelZoom, k_maxWheelZoom);
    Resize(width, height);
}
