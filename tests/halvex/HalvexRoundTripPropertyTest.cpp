// The round trip as a property: seeded random worlds built with direct Box2D
// calls, stepped, written, read back and stepped again. Every world Box2D keeps
// finite must give a document that loads, a reloaded world that stays finite,
// and the same document from the second write on (the invariant in Halvex.h).
#include "EveryKindWorld.h"
#include "HalvexLimits.h"
#include "HalvexTestSupport.h"

#include <algorithm>
#include <cmath>

using namespace halvextest;

namespace
{
const int k_worldsPerSpelling = 200;
const int k_steps = 60;
const float k_timeStep = 1.0f / 60.0f;

// Steps the world; true when every body stays finite and within the size the
// reader accepts (a solver that flings a body beyond it leaves the format).
bool staysFinite(b2World& world)
{
    for (int i = 0; i < k_steps; ++i)
    {
        world.Step(k_timeStep, 8, 3);
    }
    for (b2Body* body = world.GetBodyList(); body; body = body->GetNext())
    {
        b2Vec2 position = body->GetPosition();
        float size =
            std::max({std::fabs(position.x), std::fabs(position.y), std::fabs(body->GetAngle())});
        if (!Halvex::isFinite(body) || size > halvex::limits::k_maxSize)
        {
            return false;
        }
    }
    return true;
}

class RoundTripProperty : public testing::TestWithParam<bool>
{
};
} // namespace

TEST_P(RoundTripProperty, RandomWorldsReadBackStayFiniteAndWriteTheSameDocument)
{
    bool decimal = GetParam();
    int checked = 0;
    for (int i = 0; i < k_worldsPerSpelling; ++i)
    {
        unsigned seed = 20261222u + static_cast<unsigned>(i);
        SCOPED_TRACE("seed " + std::to_string(seed));
        Halvex original(decimal);
        b2World world(b2Vec2(0.0f, -10.0f));
        everykind::WorldMaker(seed).build(world, original);
        if (!staysFinite(world))
        {
            continue;
        }
        ++checked;
        std::string first = original.writeToString(&world);

        Halvex reader(decimal);
        Loaded loaded;
        load(reader, first, loaded);
        ASSERT_NE(nullptr, loaded.world) << loaded.output << first;
        EXPECT_EQ(world.GetBodyCount(), loaded.world->GetBodyCount());
        EXPECT_EQ(world.GetJointCount(), loaded.world->GetJointCount());
        std::string second = reader.writeToString(loaded.world);
        expectSameValue(parse(first), inLoadedOrder(parse(second)), "", "");

        // From the second write on the documents agree exactly, up to the
        // reversed order that every load gives.
        Halvex again(decimal);
        Loaded reloaded;
        load(again, second, reloaded);
        ASSERT_NE(nullptr, reloaded.world) << reloaded.output << second;
        expectSameValue(inLoadedOrder(parse(second)), parse(again.writeToString(reloaded.world)),
                        "", "", true);

        // The reload must stay finite wherever the original does.
        if (staysFinite(world))
        {
            EXPECT_TRUE(staysFinite(*loaded.world)) << first;
        }
        if (HasFailure())
        {
            return;
        }
    }
    EXPECT_GT(checked, k_worldsPerSpelling / 2);
}

INSTANTIATE_TEST_SUITE_P(BothFloatModes, RoundTripProperty, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info)
                         { return info.param ? "Decimal" : "Hex"; });
