#include "Framework/Test.h"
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
    {"Empty", CreateEmptyTest},
    {"Hovercar suspension", zelvan_HovercarSuspension::Create},
    {"Conveyor belts", zelvan_Conveyors::Create},
    {nullptr, nullptr},
};
