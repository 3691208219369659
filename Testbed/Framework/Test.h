#pragma once

#include "Framework/DebugDraw.h"
#include "Framework/Settings.h"

#include <box2d/box2d.h>

#include <cstdlib>

class Test;

using TestCreateFcn = Test* (*)();

// One row of the scene registry.
struct TestEntry
{
    const char* name;
    TestCreateFcn createFunction;
};

// Every registered scene in display order, ended by a row whose createFunction is null.
extern TestEntry g_testEntries[];

// Number of rows before the terminator.
int CountTestEntries(const TestEntry* entries);

// A float between lo and hi from rand(), which is never seeded, so every run repeats.
inline float RandomFloat(float lo, float hi)
{
    float r = static_cast<float>(std::rand() & 0x7FFF) / 32767.0f;
    return (hi - lo) * r + lo;
}

// Held keys kept as bits: a press sets the key's bit, a release clears it. A key without a bit
// (0) changes nothing and gives false, so the scene hands it on to the base class.
inline bool UpdateHeldKeys(int32& state, int32 bit, bool pressed)
{
    if (pressed)
        state |= bit;
    else
        state &= ~bit;
    return bit != 0;
}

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

// Clears the scene's mouse joint when the world destroys it along with its body.
class DestructionListener : public b2DestructionListener
{
  public:
    void SayGoodbye(b2Joint* joint) override;
    void SayGoodbye(b2Fixture*) override {}

    Test* m_test = nullptr;
};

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
    Test();
    ~Test() override;
    Test(const Test&) = delete;
    Test& operator=(const Test&) = delete;

    void SetTextLine(int32 line) { m_textLine = line; }
    void DrawTitle(int x, int y, const char* string);

    virtual void Step(Settings* settings);
    virtual void Keyboard(unsigned char) {}
    virtual void KeyboardUp(unsigned char) {}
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

    void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override;

    b2World* GetWorld() const { return m_world; }

  protected:
    friend class DestructionListener;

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
    void DrawStatistics();
    void DrawProfile();
    void DrawMouseAndBomb();
    void DrawContactPoints(const Settings& settings);
};
