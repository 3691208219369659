#pragma once

#include <box2d/box2d.h>

#include <string_view>

// Everything the user can tune for the running scene. The panel and the input handlers write
// the fields directly; every frame the running scene receives a pointer to the one instance.
// Flags hold exactly 0 or 1.
struct Settings
{
    b2Vec2 viewCenter{0.0f, 20.0f};
    float hertz = 60.0f;
    int32 velocityIterations = 8;
    int32 positionIterations = 3;
    int32 drawShapes = 1;
    int32 drawJoints = 1;
    int32 drawAABBs = 0;
    int32 drawContactPoints = 0;
    int32 drawContactNormals = 0;
    int32 drawContactImpulses = 0;
    int32 drawFrictionImpulses = 0;
    int32 drawCentersOfMass = 0;
    int32 drawStatistics = 0;
    int32 drawProfile = 0;
    int32 enableWarmStarting = 1;
    int32 enableTimeOfImpact = 1;
    int32 enableSubStepping = 0;
    int32 enableSleep = 1;
    int32 pause = 0;
    int32 singleStep = 0;
};

// Where the panel shows an integer field of Settings.
enum class SettingsControl
{
    Spinner,     // "Vel Iters", "Pos Iters", clamped to the field's limits
    WorldSwitch, // a check box above the draw group
    DrawFlag,    // a check box of the draw group
    None,        // set by keys and buttons only
};

// One integer field of Settings, as the panel, the headless runner's --set and the soak know it,
// with the values every one of them keeps it within.
struct IntSetting
{
    const char* name;
    const char* label;
    int32 Settings::*field;
    SettingsControl control;
    int32 min;
    int32 max;
};

// The step rate, as the panel's Hertz spinner, the programs' --hertz and --set know it.
struct FloatSetting
{
    const char* name;
    const char* label;
    float Settings::*field;
    float min;
    float max;
};
inline constexpr FloatSetting k_hertzSetting = {"hertz", "Hertz", &Settings::hertz, 5.0f, 200.0f};

// Every integer field in the order the panel lists its controls.
inline constexpr IntSetting k_intSettings[] = {
    {"velocityIterations", "Vel Iters", &Settings::velocityIterations, SettingsControl::Spinner, 1,
     500},
    {"positionIterations", "Pos Iters", &Settings::positionIterations, SettingsControl::Spinner, 0,
     100},
    {"enableSleep", "Sleep", &Settings::enableSleep, SettingsControl::WorldSwitch, 0, 1},
    {"enableWarmStarting", "Warm Starting", &Settings::enableWarmStarting,
     SettingsControl::WorldSwitch, 0, 1},
    {"enableTimeOfImpact", "Time of Impact", &Settings::enableTimeOfImpact,
     SettingsControl::WorldSwitch, 0, 1},
    {"enableSubStepping", "Sub-Stepping", &Settings::enableSubStepping,
     SettingsControl::WorldSwitch, 0, 1},
    {"drawShapes", "Shapes", &Settings::drawShapes, SettingsControl::DrawFlag, 0, 1},
    {"drawJoints", "Joints", &Settings::drawJoints, SettingsControl::DrawFlag, 0, 1},
    {"drawAABBs", "AABBs", &Settings::drawAABBs, SettingsControl::DrawFlag, 0, 1},
    {"drawContactPoints", "Contact Points", &Settings::drawContactPoints, SettingsControl::DrawFlag,
     0, 1},
    {"drawContactNormals", "Contact Normals", &Settings::drawContactNormals,
     SettingsControl::DrawFlag, 0, 1},
    {"drawContactImpulses", "Contact Impulses", &Settings::drawContactImpulses,
     SettingsControl::DrawFlag, 0, 1},
    {"drawFrictionImpulses", "Friction Impulses", &Settings::drawFrictionImpulses,
     SettingsControl::DrawFlag, 0, 1},
    {"drawCentersOfMass", "Center of Masses", &Settings::drawCentersOfMass,
     SettingsControl::DrawFlag, 0, 1},
    {"drawStatistics", "Statistics", &Settings::drawStatistics, SettingsControl::DrawFlag, 0, 1},
    {"drawProfile", "Profile", &Settings::drawProfile, SettingsControl::DrawFlag, 0, 1},
    {"pause", nullptr, &Settings::pause, SettingsControl::None, 0, 1},
    {"singleStep", nullptr, &Settings::singleStep, SettingsControl::None, 0, 1},
};

// The field of that name, or null.
inline const IntSetting* findIntSetting(const char* name)
{
    for (const IntSetting& setting : k_intSettings)
        if (std::string_view(name) == setting.name)
            return &setting;
    return nullptr;
}

// The physics library's debug-draw bits the settings ask for; the pair bit is never set.
inline uint32 drawFlagsOf(const Settings& settings)
{
    return settings.drawShapes * b2Draw::e_shapeBit + settings.drawJoints * b2Draw::e_jointBit +
           settings.drawAABBs * b2Draw::e_aabbBit +
           settings.drawCentersOfMass * b2Draw::e_centerOfMassBit;
}
