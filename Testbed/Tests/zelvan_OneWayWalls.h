#pragma once

#include "Framework/Test.h"
#include "Tests/SceneKit.h"

#include <cmath>
#include <unordered_set>

// The outline every one-way wall is made from: 5 wide, 1 thick, with a shallow point underneath.
// Its top face lies on local y = 0.5 and local +y is the solid side.
constexpr int k_oneWayWallVertexCount = 5;
inline const b2Vec2 k_oneWayWallOutline[k_oneWayWallVertexCount] = {
    b2Vec2(0.0f, -0.75f), b2Vec2(2.5f, -0.5f), b2Vec2(2.5f, 0.5f), b2Vec2(-2.5f, 0.5f),
    b2Vec2(-2.5f, -0.5f)};

// A body must come down onto the solid face faster than this to be held wherever it touches;
// slower bodies are held only where they touch the top face.
constexpr float k_oneWayApproachSpeed = -1.0f;
constexpr float k_oneWaySlowSpeed = 1.0f;
constexpr double k_oneWayTopFaceMargin = 0.05;

// Whether a contact that is just beginning between a one-way wall and another fixture holds the
// other body: true when at any point it comes down fast onto the wall's solid side, or touches
// near the top face without moving away from it fast. The top face lies at 0.5 / scaleDivisor.
inline bool oneWayContactHolds(b2Contact* contact, b2Fixture* wall, b2Fixture* other,
                               unsigned long scaleDivisor,
                               float approachSpeed = k_oneWayApproachSpeed)
{
    b2WorldManifold worldManifold;
    contact->GetWorldManifold(&worldManifold);
    b2Body* wallBody = wall->GetBody();
    b2Body* otherBody = other->GetBody();
    const double topFace = 0.5 / static_cast<double>(scaleDivisor) - k_oneWayTopFaceMargin;

    for (int32 i = 0; i < contact->GetManifold()->pointCount; ++i)
    {
        const b2Vec2& point = worldManifold.points[i];
        b2Vec2 relative =
            wallBody->GetLocalVector(otherBody->GetLinearVelocityFromWorldPoint(point) -
                                     wallBody->GetLinearVelocityFromWorldPoint(point));
        if (relative.y < approachSpeed)
            return true;
        if (relative.y < k_oneWaySlowSpeed && wallBody->GetLocalPoint(point).y > topFace)
            return true;
    }
    return false;
}

// The two moving walls both one-way scenes have, driven by the step count: wall A round an ellipse
// 4 wide and 5.1 high about centreA, wall B up and down about centreB against it. Fixed, whatever
// the step rate: at 60 Hz a wall reaches its target in one step.
inline void driveMovingWalls(int32 stepCount, b2Body* wallA, const b2Vec2& centreA, b2Body* wallB,
                             const b2Vec2& centreB, float pace = 1.0f)
{
    constexpr double k_anglePerStep = 0.025;
    constexpr float k_halfWidth = 2.0f;
    constexpr float k_travel = 2.55f;
    constexpr float k_catchUpRate = 60.0f;
    auto driveTowards = [](b2Body* wall, const b2Vec2& target)
    { wall->SetLinearVelocity(k_catchUpRate * (target - wall->GetPosition())); };

    float angle = static_cast<float>(stepCount * k_anglePerStep * pace);
    driveTowards(wallA, b2Vec2(centreA.x + k_halfWidth * std::sin(angle),
                               centreA.y + k_travel * std::cos(angle)));
    driveTowards(wallB, b2Vec2(centreB.x, centreB.y - k_travel * std::cos(angle)));
}

// The contacts that one-way walls switched off. The physics library switches every contact back
// on whenever it updates it, so each one is switched off again before it is solved, until the two
// fixtures separate: a body stays passing through a wall until it has left it entirely.
class OneWayPassingContacts
{
  public:
    void disable(b2Contact* contact)
    {
        m_contacts.insert(contact);
        contact->SetEnabled(false);
    }
    bool contains(b2Contact* contact) const { return m_contacts.count(contact) != 0; }
    void keepDisabled(b2Contact* contact)
    {
        if (contains(contact))
            contact->SetEnabled(false);
    }
    void release(b2Contact* contact)
    {
        m_contacts.erase(contact);
        contact->SetEnabled(true);
    }

  private:
    std::unordered_set<b2Contact*> m_contacts;
};

// A closed room with platforms that bodies pass through from below and stand on from above:
// static walls, two kinematic walls that move, a hinged wall, a flipped wall and a free box.
class zelvan_OneWayWalls : public Test
{
  public:
    enum : int
    {
        ApproachSpeed,
        WallPace,
    };
    static constexpr SceneParam k_params[] = {
        {"approachSpeed", "Landing speed held anywhere", -k_oneWayApproachSpeed, 0.0f, 20.0f,
         ParamTiming::Live},
        {"wallPace", "Moving walls' pace", 1.0f, 0.0f, 4.0f, ParamTiming::Live},
    };

    zelvan_OneWayWalls()
    {
        DeclareParams(k_params);
        b2Body* ground = buildRoom();
        addWall(b2_staticBody, b2Vec2(0.0f, 7.55f));
        addWall(b2_staticBody, b2Vec2(-10.0f, 7.5f));
        m_kinematicWallA = addWall(b2_kinematicBody, k_wallACentre);
        m_kinematicWallB = addWall(b2_kinematicBody, k_wallBCentre);
        addHingedWall(ground);
        addFlippedWall();
        addBox();
    }

    static Test* Create() { return new zelvan_OneWayWalls; }

    void BeginContact(b2Contact* contact) override
    {
        b2Fixture* fixtureA = contact->GetFixtureA();
        b2Fixture* fixtureB = contact->GetFixtureB();
        if (isWall(fixtureA))
            holdOrPass(contact, fixtureA, fixtureB);
        else if (isWall(fixtureB))
            holdOrPass(contact, fixtureB, fixtureA);
    }

    void EndContact(b2Contact* contact) override { m_disabledContacts.release(contact); }

    void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override
    {
        Test::PreSolve(contact, oldManifold);
        m_disabledContacts.keepDisabled(contact);
    }

    void Step(Settings* settings) override
    {
        if (StepsWorld(*settings))
            driveMovingWalls(m_stepCount, m_kinematicWallA, k_wallACentre, m_kinematicWallB,
                             k_wallBCentre, Param(WallPace));
        Test::Step(settings);
    }

  protected:
    b2Body* m_kinematicWallA;
    b2Body* m_kinematicWallB;

  private:
    static constexpr uintptr_t k_wallMarker = 1;
    static constexpr float k_roomHalfSize = 20.0f;
    inline static const b2Vec2 k_wallACentre{0.0f, 10.0f};
    inline static const b2Vec2 k_wallBCentre{0.0f, 15.0f};

    static bool isWall(b2Fixture* fixture) { return fixture->GetUserData().pointer != 0; }

    void holdOrPass(b2Contact* contact, b2Fixture* wall, b2Fixture* other)
    {
        if (!oneWayContactHolds(contact, wall, other, 1, -Param(ApproachSpeed)))
            m_disabledContacts.disable(contact);
    }

    b2Body* buildRoom()
    {
        b2BodyDef bd;
        b2Body* ground = m_world->CreateBody(&bd);
        addWalledRoom(ground, k_roomHalfSize, b2FixtureDef());
        return ground;
    }

    b2Body* addWall(b2BodyType type, const b2Vec2& position, float density = 0.0f)
    {
        b2BodyDef bd;
        bd.type = type;
        bd.position = position;
        b2Body* body = m_world->CreateBody(&bd);
        b2PolygonShape shape;
        shape.Set(k_oneWayWallOutline, k_oneWayWallVertexCount);
        body->CreateFixture(&shape, density)->GetUserData().pointer = k_wallMarker;
        return body;
    }

    void addHingedWall(b2Body* ground)
    {
        b2Body* wall = addWall(b2_dynamicBody, b2Vec2(10.0f, 15.0f), 1.0f);
        b2RevoluteJointDef jd;
        jd.bodyA = ground;
        jd.bodyB = wall;
        jd.localAnchorA.Set(12.25f, 15.0f);
        jd.localAnchorB.Set(2.25f, 0.0f);
        m_world->CreateJoint(&jd);
    }

    void addFlippedWall()
    {
        b2Body* wall = addWall(b2_dynamicBody, b2Vec2(-10.0f, 15.0f), 1.0f);
        wall->SetTransform(wall->GetPosition(), b2_pi);
    }

    void addBox()
    {
        b2BodyDef bd;
        bd.type = b2_dynamicBody;
        bd.position.Set(0.0f, 8.6f);
        b2Body* box = m_world->CreateBody(&bd);
        b2PolygonShape shape;
        shape.SetAsBox(0.5f, 0.5f);
        box->CreateFixture(&shape, 1.0f);
    }

    OneWayPassingContacts m_disabledContacts;
};
