#include "Framework/Test.h"

#include "Tests/zelvan_Buoyancy.h"
#include "Tests/zelvan_Buoyancy_boat.h"
#include "Tests/zelvan_Conveyors.h"
#include "Tests/zelvan_HovercarSuspension.h"
#include "Tests/zelvan_OneWayWalls.h"
#include "Tests/zelvan_OneWayWalls_demo.h"
#include "Tests/zelvan_StickyProjectiles.h"
#include "Tests/zelvan_TopdownCarRaceTrack.h"
#include "Tests/zelvan_Trajectories.h"

TestEntry g_testEntries[] = {
    {"Buoyancy", zelvan_Buoyancy::Create},
    {"Buoyancy - boat", zelvan_Buoyancy_boat::Create},
    {"One-way walls example", zelvan_OneWayWalls_demo::Create},
    {"One-way walls", zelvan_OneWayWalls::Create},
    {"Top-down car race", zelvan_TopdownCarRaceTrack::Create},
    {"Hovercar suspension", zelvan_HovercarSuspension::Create},
    {"Sticky projectiles", zelvan_StickyProjectiles::Create},
    {"Trajectories", zelvan_Trajectories::Create},
    {"Conveyor belts", zelvan_Conveyors::Create},
    {nullptr, nullptr},
};
