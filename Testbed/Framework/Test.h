#pragma once

#include "Framework/DebugDraw.h"
#include "Framework/Random.h"
#include "Framework/Sampling.h"
#include "Framework/SceneNames.h"
#include "Framework/SceneParams.h"
#include "Framework/Settings.h"

#include <box2d/box2d.h>

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

class Test;

using TestCreateFcn = Test* (*)();

// One row of the scene registry: its name, how to build it and its parameter table.
struct TestEntry
{
    const char* name;
    TestCreateFcn createFunction;
    SceneParamTable params = {};
};

// Every registered scene in display order, ended by a row whose createFunction is null.
extern TestEntry g_testEntries[];

// Number of rows before the terminator.
int countTestEntries(const TestEntry* entries);

// A key a scene acts on while it is held, and its bit in the scene's bit set of held keys.
struct HeldKey
{
    unsigned char key;
    int32 bit;
};

constexpr int32 k_maxContactPoints = 2048;

struct ContactPoint
{
    b2Fixture* fixtureA;
    b2Fixture* fixtureB;
    b2Vec2 normal;
    b2Vec2 position;
    b2PointState state;
    float normalImpulse;
    float tangentImpulse;
};

// Clears the scene's mouse joint when the world destroys it along with its body, and tells the
// scene of the other joints and the fixtures that go that way.
class DestructionListener : public b2DestructionListener
{
  public:
    void SayGoodbye(b2Joint* joint) override;
    void SayGoodbye(b2Fixture* fixture) override;

    Test* m_test = nullptr;
};

// An edge shape, or the edge of a chain at this child index.
b2EdgeShape childEdge(const b2Shape& shape, int32 child);

// Outlines every fixture of a body, polygons at the given line width.
void outlineBody(DebugDraw& draw, const b2Body& body, const b2Color& color, float lineWidth);

// Finds the first dynamic fixture that contains a point.
class QueryCallback : public b2QueryCallback
{
  public:
    explicit QueryCallback(const b2Vec2& point) : m_point(point) {}
    bool ReportFixture(b2Fixture* fixture) override;

    b2Vec2 m_point;
    b2Fixture* m_fixture = nullptr;
};

// The base of every demo scene: owns the world, applies the settings, steps and draws it,
// prints status text, records contact points and lets the mouse drag bodies and fire bombs.
class Test : public b2ContactListener
{
  public:
    // A scene without parameters; a scene with some declares its own table by this name.
    static constexpr SceneParamTable k_params = {};

    // Screen text: lines run down the left edge 15 pixels apart from y = 30 each frame; the
    // title sits above them.
    static constexpr int k_textX = 5;
    static constexpr int k_firstTextLine = 30;
    static constexpr int k_textLineStep = 15;
    static constexpr int k_titleY = 15;

    // The bomb every scene can fire: a heavy little ball.
    static constexpr float k_bombRadius = 0.3f;
    static constexpr float k_bombDensity = 20.0f;

    Test();
    ~Test() override;
    Test(const Test&) = delete;
    Test& operator=(const Test&) = delete;

    void SetTextLine(int32 line) { m_textLine = line; }
    void DrawTitle(int x, int y, const char* string);

    virtual void Step(Settings* settings);
    // Whether Step steps the world with these settings: a positive step rate, a world not
    // frozen, and no pause or a single step asked for. Scenes apply their forces, impulses and
    // velocity changes on such frames only, so that a pause of any length leaves the outcome as it
    // was.
    bool StepsWorld(const Settings& settings) const;
    // Set and clear the bits of the held keys the scene declared with HoldKeys; other keys do
    // nothing.
    virtual void Keyboard(unsigned char key);
    virtual void KeyboardUp(unsigned char key);
    // The mouse operations ignore a point that is not finite: the world must never see one.
    virtual void MouseDown(const b2Vec2& p);
    virtual void MouseUp(const b2Vec2& p);
    void ShiftMouseDown(const b2Vec2& p);
    void MouseMove(const b2Vec2& p);
    void LaunchBomb();
    void LaunchBomb(const b2Vec2& position, const b2Vec2& velocity);
    void SpawnBomb(const b2Vec2& worldPt);
    void CompleteBombSpawn(const b2Vec2& p);

    // Called for every joint the world destroys along with a body, except the mouse joint.
    virtual void JointDestroyed(b2Joint*) {}
    // Called for every fixture the world destroys along with a body.
    virtual void FixtureDestroyed(b2Fixture*) {}

    void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override;

    b2World* GetWorld() const { return m_world; }
    // Whether the left button holds a body with the mouse joint.
    bool DraggingBody() const { return m_mouseJoint != nullptr; }
    // The processor time the world's step took in the latest Step, 0 when it took none.
    double LastStepSeconds() const { return m_lastStepSeconds; }
    // Forgets the bomb, which stays in the world as a body like any other, and lets go of what
    // the mouse holds.
    void LetGoOfMouse();
    // A frozen world is drawn but never stepped, with no pause line: the level editor holds it.
    void SetFrozen(bool frozen) { m_frozen = frozen; }
    bool Frozen() const { return m_frozen; }
    // The scene's renderer, for what the shell draws over the scene.
    DebugDraw& Renderer() { return m_debugDraw; }
    // Why the shell paused the scene, shown under the pause line until the next step.
    void SetPauseNote(const std::string& note) { m_pauseNote = note; }

    // The body the inspector shows: the one under `p` (a dynamic one before others), or none.
    // A destroyed body is no longer selected.
    void SelectBodyAt(const b2Vec2& p);
    void ClearSelection() { m_selectedBody = nullptr; }
    void SelectBody(b2Body* body) { m_selectedBody = body; }
    b2Body* SelectedBody() const { return m_selectedBody; }
    // The name the scene gave a body for the inspector, or "".
    std::string BodyName(const b2Body* body) const;
    // Every name the scene gave, which Save as writes with the world.
    const SceneNames& Names() const { return m_names; }

    // Steps taken since the scene was built, and the simulated seconds they add up to.
    int32 StepCount() const { return m_stepCount; }
    double SimulatedSeconds() const { return m_simulatedSeconds; }
    // The selected body's and the world's values over the latest steps, for the panel's plots.
    const PlotHistory& Plots() const { return m_plots; }

    // The values of the scene's parameter table (empty for a scene without one).
    SceneParamValues& Params() { return *m_params; }

  protected:
    friend class DestructionListener;

    // One status or help line at the left edge; the next line goes 15 pixels below it.
    void DrawTextLine(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Help lines in order; an empty one leaves a gap.
    void DrawTextLines(std::initializer_list<const char*> lines);

    // The keys whose held state the base keeps in bits of `bits`, a member of the scene.
    void HoldKeys(int32& bits, std::initializer_list<HeldKey> keys);

    // Called first by a scene's constructor: the scene reads its parameters from the values the
    // shell built it with, or from its defaults.
    void DeclareParams(SceneParamTable table);
    float Param(int row) const { return m_params->Get(row); }

    void NameBody(const b2Body* body, std::string name) { m_names.bodies[body] = std::move(name); }
    void TakeNames(SceneNames names) { m_names = std::move(names); }
    SceneNames& MutableNames() { return m_names; }

    // Takes over `world` (a loaded scene, say) in place of the scene's own, which is deleted,
    // with the scene's listeners and renderer and a new ground body.
    void ReplaceWorld(b2World* world);

    b2Body* m_groundBody;
    ContactPoint m_points[k_maxContactPoints];
    int32 m_pointCount;
    DestructionListener m_destructionListener;
    DebugDraw m_debugDraw;
    int32 m_textLine;
    b2World* m_world;
    b2Body* m_bomb;
    b2MouseJoint* m_mouseJoint;
    b2Vec2 m_bombSpawnPoint;
    bool m_bombSpawning;
    b2Vec2 m_mouseWorld;
    int32 m_stepCount;
    b2Profile m_maxProfile;
    b2Profile m_avgProfile;

  private:
    void UpdateHeldKey(unsigned char key, bool pressed);
    void DrawStatistics();
    void DrawProfile();
    void DrawMouseAndBomb();
    void DrawContactPoints(const Settings& settings);
    void DrawSelection();
    bool InWorld(const b2Body* body) const;
    void AttachWorld();

    double m_lastStepSeconds = 0.0;
    bool m_frozen = false;
    double m_simulatedSeconds = 0.0;
    PlotHistory m_plots;
    std::string m_pauseNote;
    b2Body* m_selectedBody = nullptr;
    SceneNames m_names;
    SceneParamValues m_ownParams;
    SceneParamValues* m_params = &m_ownParams;
    int32* m_heldKeyBits = nullptr;
    std::vector<HeldKey> m_heldKeys;
};
