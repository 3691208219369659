#pragma once

#include "zelvan_Buoyancy.h"

#include <array>
#include <set>
#include <vector>

// A boat with a springy mast and a sprung ball on deck floats on a wide sea. Holding a drives it
// and throws spray boxes out behind it; the view follows, and past x = 450 everything that moves
// is carried back by 900 so the trip never ends.
class zelvan_Buoyancy_boat : public Test
{
  public:
    static constexpr int k_sprayCount = 32;
    static constexpr int k_sceneryPointCount = 100;

    enum : int
    {
        Thrust,
        Spray,
        SpraySpeed,
        SeaDensity,
        DragFactor,
        LiftFactor,
    };
    static constexpr SceneParam k_params[] = {
        {"thrust", "Thrust", 400.0f, 0.0f, 2000.0f, ParamTiming::Live},
        {"spray", "Spray", 1.0f, 0.0f, 1.0f, ParamTiming::Live, ParamKind::Switch},
        {"spraySpeed", "Spray speed", 50.0f, 0.0f, 100.0f, ParamTiming::Live},
        {"seaDensity", "Sea density", 2.0f, 0.1f, 10.0f, ParamTiming::Live},
        {"dragFactor", "Drag factor", 0.25f, 0.0f, 2.0f, ParamTiming::Live},
        {"liftFactor", "Lift factor", 0.25f, 0.0f, 2.0f, ParamTiming::Live},
    };

    zelvan_Buoyancy_boat();

    static Test* Create() { return new zelvan_Buoyancy_boat; }

    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    void Step(Settings* settings) override;
    void Keyboard(unsigned char key) override;
    void KeyboardUp(unsigned char key) override;
    // Forgets the boat when its body is destroyed (a bomb that reached the sea first), so no
    // frame touches a dead body.
    void FixtureDestroyed(b2Fixture* fixture) override;

  protected:
    void drive();
    void throwSpray();
    void followBoat(Settings* settings) const;
    void wrapAround(Settings* settings);
    void drawScenery();

    std::set<zelvan_Buoyancy::FixturePair> m_fixturePairs;
    std::vector<b2Fixture*> m_sea;
    b2Body* m_boatBody;
    bool m_driving;
    std::array<b2Vec2, k_sceneryPointCount> m_sceneryPoints;
    std::array<b2Body*, k_sprayCount> m_sprayBodies;
    int m_sprayTimer;
    int m_sprayIndex;
};
