#include "Framework/Test.h"

namespace
{
Test* CreateEmptyTest()
{
    return new Test;
}
} // namespace

TestEntry g_testEntries[] = {
    {"Empty", CreateEmptyTest},
    {nullptr, nullptr},
};
