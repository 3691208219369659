#pragma once

#include "Framework/DataFiles.h"
#include "Framework/Halvex/Halvex.h"
#include "Framework/SceneFile.h"
#include "Framework/Test.h"
#include "Tests/zelvan_TopdownCarModel.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// The top-down car on a track loaded from "racetrack.json": barrels slide to a halt over the
// ground and water slows the tires down.
class zelvan_TopdownCarRaceTrack : public Test
{
  public:
    static constexpr const char* k_trackFile = "racetrack.json";
    static constexpr const char* k_barrelName = "barrel";
    static constexpr const char* k_waterName = "water";
    static constexpr float k_barrelMaxForce = 400.0f;
    static constexpr float k_waterTraction = 1.0f;
    static constexpr float k_waterDrag = 30.0f;
    static constexpr float k_lookAheadTime = 0.25f;
    static constexpr float k_cameraFollow = 0.1f;

    enum : int
    {
        TopSpeed,
        ReverseSpeed,
        RearDriveForce,
        FrontDriveForce,
        SidewaysGrip,
        WaterDrag,
        BarrelFriction,
    };
    static constexpr SceneParam k_params[] = {
        {"topSpeed", "Top speed", topdown_car::k_maxForwardSpeed, 0.0f, 1000.0f, ParamTiming::Live},
        {"reverseSpeed", "Reverse speed", -topdown_car::k_maxBackwardSpeed, 0.0f, 300.0f,
         ParamTiming::Live},
        {"rearDriveForce", "Rear drive force", 950.0f, 0.0f, 5000.0f, ParamTiming::Live},
        {"frontDriveForce", "Front drive force", 400.0f, 0.0f, 5000.0f, ParamTiming::Live},
        {"sidewaysGrip", "Sideways grip", topdown_car::k_maxLateralImpulse, 0.0f, 100.0f,
         ParamTiming::Live},
        {"waterDrag", "Water's drag factor", k_waterDrag, 1.0f, 100.0f, ParamTiming::Live},
        {"barrelFriction", "Barrels' ground friction", k_barrelMaxForce, 0.0f, 5000.0f,
         ParamTiming::Restart},
    };

    zelvan_TopdownCarRaceTrack()
    {
        DeclareParams(k_params);
        loadTrack();
        m_world->SetGravity(b2Vec2(0.0f, 0.0f));
        m_car = std::make_unique<TDRCar>(m_world);
        NameBody(m_car->m_body, "car");
        for (const std::unique_ptr<TDRTire>& tire : m_car->m_tires)
            NameBody(tire->m_body, "tire");
        HoldKeys(
            m_controlState,
            {{'a', CONTROL_LEFT}, {'d', CONTROL_RIGHT}, {'w', CONTROL_UP}, {'s', CONTROL_DOWN}});
    }

    // The car goes first so that no tire still points at a ground area when the bodies
    // carrying the areas are destroyed; destroying every body frees the remaining records.
    ~zelvan_TopdownCarRaceTrack() override
    {
        m_car.reset();
        while (b2Body* body = m_world->GetBodyList())
            m_world->DestroyBody(body);
    }

    static Test* Create() { return new zelvan_TopdownCarRaceTrack; }

    // The base's destruction listener forgets the mouse joint; the car's frees fixture records.
    void FixtureDestroyed(b2Fixture* fixture) override
    {
        m_carDestructionListener.SayGoodbye(fixture);
    }

    void BeginContact(b2Contact* contact) override { handleContact(contact, true); }
    void EndContact(b2Contact* contact) override { handleContact(contact, false); }

    void Step(Settings* settings) override
    {
        m_car->setTireCharacteristics(Param(TopSpeed), -Param(ReverseSpeed), Param(RearDriveForce),
                                      Param(FrontDriveForce), Param(SidewaysGrip));
        setWaterDrag(Param(WaterDrag));
        if (StepsWorld(*settings))
            m_car->update(m_controlState);
        Test::Step(settings);
        followCar(settings);

        DrawTextLine("Press w/a/s/d to control the car");
        DrawTextLine("Speed: %.2f", m_car->getForwardVelocity().Length());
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
    MyDestructionListenerR m_carDestructionListener;
    std::unique_ptr<TDRCar> m_car;
    std::vector<GroundAreaFUDR*> m_water; // owned by their fixtures

  private:
    // The tires on water feel a new drag at once.
    void setWaterDrag(float drag)
    {
        if (m_water.empty() || m_water.front()->m_dragModifier == drag)
            return;
        for (GroundAreaFUDR* area : m_water)
            area->m_dragModifier = drag;
        for (const std::unique_ptr<TDRTire>& tire : m_car->m_tires)
            tire->updateTractionAndDrag();
    }

    // Where the track was looked for and why it could not be read.
    static std::string trackFailure(const Halvex& json, const std::string& path)
    {
        const halvex::Error& error = json.lastErrorInfo();
        if (error.code != halvex::ErrorCode::fileNotFound)
            return namingFile(path, json.lastError());
        if (error.systemError == ENOENT)
            return DataFileMissing(k_trackFile) + "; the car drives alone";
        return json.lastError() + ": " + std::strerror(error.systemError);
    }

    // Without a readable file the car drives alone in the base world.
    void loadTrack()
    {
        Halvex json(false);
        json.setQuiet(true);
        const std::string path = FindDataFile(k_trackFile);
        b2World* track = json.readFromFile(path.c_str());
        // The track is the application's own file: only a failure to read it is worth a line.
        if (track != nullptr)
            ReplaceWorld(track);
        else
            std::fprintf(stderr, "%s\n", trackFailure(json, path).c_str());
        // The inspector shows, and Save as writes, the names the track file gave.
        if (track != nullptr)
            TakeNames(namesOf(*m_world, json));

        std::vector<b2Body*> barrels;
        json.getBodiesByName(track, k_barrelName, barrels);
        holdBarrels(barrels);

        std::vector<b2Fixture*> water;
        json.getFixturesByName(track, k_waterName, water);
        for (b2Fixture* fixture : water)
        {
            m_water.push_back(new GroundAreaFUDR(k_waterTraction, Param(WaterDrag)));
            setFixtureRecord(fixture, m_water.back());
        }
    }

    // A friction joint to the ground makes a barrel slide to rest as if pushed over the ground.
    void holdBarrels(const std::vector<b2Body*>& barrels)
    {
        b2FrictionJointDef jointDef;
        jointDef.bodyA = m_groundBody;
        jointDef.localAnchorA.SetZero();
        jointDef.localAnchorB.SetZero();
        jointDef.maxForce = Param(BarrelFriction);
        jointDef.maxTorque = Param(BarrelFriction);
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
