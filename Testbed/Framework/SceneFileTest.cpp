/*
 * Runs a world read from a scene file as a scene. The constructor swaps the base class's world for
 * the loaded one, and Step draws the text lines, runs the base step and then looks for bodies with
 * non-finite state. A non-empty m_stopMessage is the stopped state, which holds the pause until
 * ReplaceLevel clears it. The ground body of a mouse drag is made on MouseDown and destroyed once
 * no drag needs it, so it does not linger in the world.
 */
#include "Framework/SceneFileTest.h"

#include <cmath>
#include <ctime>
#include <sstream>

namespace
{
constexpr int k_maxErrorLines = 4;
constexpr const char* k_leftFiniteRange =
    "Stopped: a body left the finite range (Restart reloads the file)";

bool finite(const b2Vec2& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}

bool finite(const b2Body& body)
{
    return finite(body.GetPosition()) && std::isfinite(body.GetAngle()) &&
           finite(body.GetLinearVelocity()) && std::isfinite(body.GetAngularVelocity());
}
// The line above names the file, so the message on screen leaves out the path it starts with.
std::string withoutPath(const std::string& message, const std::string& path)
{
    const std::string prefix = path + ": ";
    // Searching back from position 0 tests only the start: with path "a.json", "a.json: bad" gives
    // "bad", and a message that starts otherwise comes back whole.
    return message.rfind(prefix, 0) == 0 ? message.substr(prefix.size()) : message;
}
} // namespace

// m_loaded is taken before the world is released from the load, and the bounds are measured last,
// on the world that will run. After a refused load the base class's own world stays, without its
// ground body.
SceneFileTest::SceneFileTest(const SceneFile& file, SceneFileLoad load)
    : m_file(file), m_loaded(load.world != nullptr), m_counts(load.counts),
      m_warnings(std::move(load.warnings))
{
    TakeNames(std::move(load.names));
    // The mouse joint's ground body exists only while a drag lasts, so the world holds exactly
    // what the file held and Save as writes nothing of the application's.
    if (m_loaded)
        AdoptWorld(load.world.release());
    else
        ReleaseGround();
    m_hasBounds = fixtureBounds(*m_world, m_bounds);
}

// Takes ownership of the world. Deleting the old one frees its ground body too, so that pointer is
// only cleared. Listeners and debug draw are set per world and must be set again.
void SceneFileTest::AdoptWorld(b2World* world)
{
    delete m_world;
    m_world = world;
    m_groundBody = nullptr;
    m_world->SetDestructionListener(&m_destructionListener);
    m_world->SetContactListener(this);
    m_world->SetDebugDraw(&m_debugDraw);
}

bool SceneFileTest::HomeBounds(b2AABB& bounds) const
{
    if (m_hasBounds)
        bounds = m_bounds;
    return m_hasBounds;
}

void SceneFileTest::Step(Settings* settings)
{
    DrawFileLines();
    if (Stopped())
    {
        // A single-step request is dropped as well, so that none is left pending in a stopped
        // world.
        settings->pause = 1;
        settings->singleStep = 0;
    }
    Test::Step(settings);
    // The check follows the step, so a body that went non-finite pauses the scene in the same
    // frame; once stopped, the world is not scanned again.
    if (!Stopped())
        CheckFinite();
    if (Stopped())
        settings->pause = 1;
}

const std::string& SceneFileTest::Title() const
{
    return m_title.empty() ? m_file.Name() : m_title;
}

void SceneFileTest::DrawFileLines()
{
    if (m_loaded)
        m_debugDraw.DrawString(k_textX, m_textLine, "%s: %d bodies, %d fixtures, %d joints%s",
                               Title().c_str(), m_counts.bodies, m_counts.fixtures, m_counts.joints,
                               m_title.empty() ? ReloadNote().c_str() : "");
    else
        m_debugDraw.DrawString(k_textX, m_textLine, "%s: not loaded", Title().c_str());
    m_textLine += k_textLineStep;
    if (!m_editorStatus.empty())
        DrawTextLine("%s", m_editorStatus.c_str());
    DrawErrorLines(m_editorMessage);
    // A level with a title of its own is not the open file, so the file's refusal is not its
    // concern.
    if (m_title.empty())
        DrawErrorLines(withoutPath(m_file.Error(), m_file.Path()));
    DrawErrorLines(m_stopMessage);
}

// The load must hold a world. Bomb, mouse joint and selection are cleared first, because they
// point into the world that AdoptWorld deletes. The home bounds stay those of the construction.
void SceneFileTest::ReplaceLevel(SceneFileLoad load)
{
    TakeNames(std::move(load.names));
    m_counts = load.counts;
    m_loaded = true;
    m_stopMessage.clear();
    m_bomb = nullptr;
    m_mouseJoint = nullptr;
    m_bombSpawning = false;
    ClearSelection();
    AdoptWorld(load.world.release());
}

void SceneFileTest::Recount()
{
    m_counts = countsOf(*m_world);
    m_loaded = true;
}

// A reload that changes nothing on screen still shows: the time of the last good read and the
// number of reloads.
std::string SceneFileTest::ReloadNote() const
{
    // The first read is the opening, not a reload: three reads show as #2.
    int reloads = m_file.Reads() - 1;
    if (reloads < 1)
        return "";
    std::time_t read = m_file.LastRead();
    std::tm local{};
    // Stays empty if the local time cannot be had; otherwise the text needs 9 of the 16
    // characters, terminator included.
    char time[16] = "";
    if (localtime_r(&read, &local) != nullptr)
        std::strftime(time, sizeof(time), "%H:%M:%S", &local);
    return ", reloaded " + std::string(time) + " (#" + std::to_string(reloads) + ")";
}

void SceneFileTest::DrawErrorLines(const std::string& message)
{
    std::istringstream lines(message);
    std::string line;
    // The count is tested before a line is read, so at most four are drawn; an empty message draws
    // nothing.
    for (int count = 0; count < k_maxErrorLines && std::getline(lines, line); ++count)
    {
        m_debugDraw.DrawErrorString(k_textX, m_textLine, line.c_str());
        m_textLine += k_textLineStep;
    }
}

void SceneFileTest::CheckFinite()
{
    for (const b2Body* body = m_world->GetBodyList(); body; body = body->GetNext())
        if (!finite(*body))
        {
            m_stopMessage = k_leftFiniteRange;
            return;
        }
}

void SceneFileTest::MouseDown(const b2Vec2& p)
{
    // A mouse joint needs a second body to hang on, so the ground must exist before the base class
    // handles the press. If the press hit nothing and made no joint, the ground goes again at
    // once.
    if (m_mouseJoint == nullptr && m_groundBody == nullptr)
    {
        b2BodyDef groundDef;
        m_groundBody = m_world->CreateBody(&groundDef);
    }
    Test::MouseDown(p);
    if (m_mouseJoint == nullptr)
        ReleaseGround();
}

void SceneFileTest::MouseUp(const b2Vec2& p)
{
    // The base class ends the drag first, because destroying the ground would destroy a joint
    // still attached to it.
    Test::MouseUp(p);
    ReleaseGround();
}

void SceneFileTest::ReleaseGround()
{
    // Box2D does not allow a body to be destroyed while the world is locked; the pointer is kept
    // so that a later call can do it.
    if (m_groundBody == nullptr || m_world->IsLocked())
        return;
    m_world->DestroyBody(m_groundBody);
    m_groundBody = nullptr;
}
