/*
 * Gathers the scenes into one table, pairing a display name with the scene's Create function and
 * its parameter table. A new scene needs its header included here and a row below.
 */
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

// The row with the null name marks the end, so new rows go above it; its parameter table is left
// out and therefore empty. Scene names also serve as the lookup keys in sceneKeys.
TestEntry g_testEntries[] = {
    {"Buoyancy", zelvan_Buoyancy::Create, zelvan_Buoyancy::k_params},
    {"Buoyancy - boat", zelvan_Buoyancy_boat::Create, zelvan_Buoyancy_boat::k_params},
    {"One-way walls example", zelvan_OneWayWalls_demo::Create, zelvan_OneWayWalls_demo::k_params},
    {"One-way walls", zelvan_OneWayWalls::Create, zelvan_OneWayWalls::k_params},
    {"Top-down car race", zelvan_TopdownCarRaceTrack::Create, zelvan_TopdownCarRaceTrack::k_params},
    {"Hovercar suspension", zelvan_HovercarSuspension::Create, zelvan_HovercarSuspension::k_params},
    {"Sticky projectiles", zelvan_StickyProjectiles::Create, zelvan_StickyProjectiles::k_params},
    {"Trajectories", zelvan_Trajectories::Create, zelvan_Trajectories::k_params},
    {"Conveyor belts", zelvan_Conveyors::Create, zelvan_Conveyors::k_params},
    {nullptr, nullptr},
};
