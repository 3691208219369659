#include "Framework/Test.h"
#include "Tests/zelvan_Buoyancy.h"
#include "Tests/zelvan_Buoyancy_boat.h"
#include "Tests/zelvan_Conveyors.h"
#include "Tests/zelvan_HovercarSuspension.h"

namespace
{
Test* CreateEmptyTest()
{
    return new Test;
}
} // namespace

TestEntry g_testEntries[] = {
    {"Buoyancy", zelvan_Buoyancy::Create},
    {"Buoyancy - boat", zelvan_Buoyancy_boat::Create},
    {"Empty", CreateEmptyTest},
    {"Hovercar suspension", zelvan_HovercarSuspension::Create},
    {"Conveyor belts", zelvan_Conveyors::Create},
    {nullptr, nullptr},
};
