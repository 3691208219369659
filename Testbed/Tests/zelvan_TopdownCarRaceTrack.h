#pragma once

#include "Framework/DataFiles.h"
#include "Framework/Halvex/Halvex.h"
#include "Framework/Test.h"
#include "Tests/zelvan_TopdownCarModel.h"

#include <vector>

// Frees the fixture records like the car's listener and, like the scene base's, forgets the
// mouse joint when the world takes it away with its body (a dragged bomb replaced by a new one).
class RaceTrackDestructionListener : public MyDestructionListenerR
{
  public:
    explicit RaceTrackDestructionListener(b2DestructionListener* jointListener)
        : m_jointListener(jointListener)
    {
    }
    using MyDestructionListenerR::SayGoodbye;
    void SayGoodbye(b2Joint* joint) override { m_jointListener->SayGoodbye(joint); }

  private:
    b2DestructionListener* m_jointListener;
};

// The top-down car on a track loaded from "racetrack.json": barrels slide to a halt over the
// ground and water slows the tires down.
class zelvan_TopdownCarRaceTrack : public Test
{
  public:
    static constexpr const char* k_trackFile = "racetrack.json";
    static constexpr const char* k_barrelName = "barrel";
    static constexpr const char* k_waterName = "water";
    static constexpr float k_barrelMaxForce = 400.0f;
    static constexpr float k_barrelMaxTorque = 400.0f;
    static constexpr float k_waterTraction = 1.0f;
    static constexpr float k_waterDrag = 30.0f;
    static constexpr float k_lookAheadTime = 0.25f;
    static constexpr float k_cameraFollow = 0.1f;
    static constexpr int k_textLineStep = 15;

    zelvan_TopdownCarRaceTrack() : m_carDestructionListener(&m_destructionListener)
    {
        loadTrack();
        m_world->SetGravity(b2Vec2(0.0f, 0.0f));
        m_world->SetDestructionListener(&m_carDestructionListener);
        m_car = new TDRCar(m_world);
    }

    // The car goes first so that no tire still points at a ground area when the bodies
    // carrying the areas are destroyed; destroying every body frees the remaining records.
    ~zelvan_TopdownCarRaceTrack() override
    {
        delete m_car;
        while (b2Body* body = m_world->GetBodyList())
            m_world->DestroyBody(body);
    }

    static Test* Create() { return new zelvan_TopdownCarRaceTrack; }

    void BeginContact(b2Contact* contact) override { handleContact(contact, true); }
    void EndContact(b2Contact* contact) override { handleContact(contact, false); }

    void Keyboard(unsigned char key) override
    {
        if (!UpdateHeldKeys(m_controlState, controlBit(key), true))
            Test::Keyboard(key);
    }

    void KeyboardUp(unsigned char key) override
    {
        if (!UpdateHeldKeys(m_controlState, controlBit(key), false))
            Test::KeyboardUp(key);
    }

    void Step(Settings* settings) override
    {
        m_car->update(m_controlState);
        Test::Step(settings);
        followCar(settings);

        m_debugDraw.DrawString(5, m_textLine, "Press w/a/s/d to control the car");
        m_textLine += k_textLineStep;
        m_debugDraw.DrawString(5, m_textLine, "Speed: %.2f", m_car->getForwardVelocity().Length());
        m_textLine += k_textLineStep;
    }

    void handleContact(b2Contact* contact, bool began)
    {
        b2Fixture* a = contact->GetFixtureA();
        b2Fixture* b = contact->GetFixtureB();
        FixtureUserDataR* recordA = fixtureRecord(a);
        FixtureUserDataR* recordB = fixtureRecord(b);
        if (recordA == nullptr || recordB == nullptr)
            return;

        if (recordA->getType() == FUDR_CAR_TIRE && recordB->getType() == FUDR_GROUND_AREA)
            tire_vs_groundArea(a, b, began);
        else if (recordA->getType() == FUDR_GROUND_AREA && recordB->getType() == FUDR_CAR_TIRE)
            tire_vs_groundArea(b, a, began);
    }

    void tire_vs_groundArea(b2Fixture* tireFixture, b2Fixture* groundAreaFixture, bool began)
    {
        auto* tire = reinterpret_cast<TDRTire*>(tireFixture->GetBody()->GetUserData().pointer);
        auto* area = static_cast<GroundAreaFUDR*>(fixtureRecord(groundAreaFixture));
        if (began)
            tire->addGroundArea(area);
        else
            tire->removeGroundArea(area);
    }

  protected:
    int m_controlState = 0;
    RaceTrackDestructionListener m_carDestructionListener;
    TDRCar* m_car;

  private:
    static int controlBit(unsigned char key)
    {
        switch (key)
        {
        case 'a':
            return CONTROL_LEFT;
        case 'd':
            return CONTROL_RIGHT;
        case 'w':
            return CONTROL_UP;
        case 's':
            return CONTROL_DOWN;
        default:
            return 0;
        }
    }

    // Without a readable file the car drives alone in the base world.
    void loadTrack()
    {
        Halvex json(false);
        b2World* track = json.readFromFile(FindDataFile(k_trackFile).c_str());
        if (track != nullptr)
            adoptWorld(track);

        std::vector<b2Body*> barrels;
        json.getBodiesByName(k_barrelName, barrels);
        holdBarrels(barrels);

        std::vector<b2Fixture*> water;
        json.getFixturesByName(k_waterName, water);
        for (b2Fixture* fixture : water)
            setFixtureRecord(fixture, new GroundAreaFUDR(k_waterTraction, k_waterDrag));
    }

    void adoptWorld(b2World* world)
    {
        delete m_world;
        m_world = world;
        m_world->SetContactListener(this);
        m_world->SetDebugDraw(&m_debugDraw);
        b2BodyDef groundDef;
        m_groundBody = m_world->CreateBody(&groundDef);
    }

    // A friction joint to the ground makes a barrel slide to rest as if pushed over the ground.
    void holdBarrels(const std::vector<b2Body*>& barrels)
    {
        b2FrictionJointDef jointDef;
        jointDef.bodyA = m_groundBody;
        jointDef.localAnchorA.SetZero();
        jointDef.localAnchorB.SetZero();
        jointDef.maxForce = k_barrelMaxForce;
        jointDef.maxTorque = k_barrelMaxTorque;
        jointDef.collideConnected = true;
        for (b2Body* barrel : barrels)
        {
            jointDef.bodyB = barrel;
            m_world->CreateJoint(&jointDef);
        }
    }

    // The view glides after the car and leads it in the direction of travel.
    void followCar(Settings* settings) const
    {
        b2Vec2 lookAhead =
            m_car->m_body->GetPosition() + k_lookAheadTime * m_car->m_body->GetLinearVelocity();
        settings->viewCenter =
            (1.0f - k_cameraFollow) * settings->viewCenter + k_cameraFollow * lookAhead;
    }
};
