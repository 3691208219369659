#include "SceneHarness.h"
#include "Tests/zelvan_StickyProjectiles.h"
#include "Tests/zelvan_Trajectories.h"

#include <gtest/gtest.h>

namespace
{
template <typename SceneT> struct SpeedProbe : SceneT
{
    using SceneT::m_launchSpeed;
};

bool worldIsFinite(b2World& world)
{
    for (b2Body* body = world.GetBodyList(); body; body = body->GetNext())
        if (!body->GetPosition().IsValid() || !body->GetLinearVelocity().IsValid())
            return false;
    return true;
}

bool textIsFinite(const std::vector<std::string>& texts)
{
    for (const std::string& line : texts)
        if (line.find("inf") != std::string::npos || line.find("nan") != std::string::npos)
            return false;
    return true;
}

template <typename SceneT> class LaunchSpeed : public ::testing::Test
{
};
using ProjectileScenes = ::testing::Types<zelvan_Trajectories, zelvan_StickyProjectiles>;
TYPED_TEST_SUITE(LaunchSpeed, ProjectileScenes);

// Minutes of key repeat on a or s leave a speed the scene still works with: every fired
// projectile and every predicted path stays finite, and the other key turns it back at once.
TYPED_TEST(LaunchSpeed, FiveThousandPressesStopAtTheCaps)
{
    SceneHarness<SpeedProbe<TypeParam>> h;
    struct Run
    {
        unsigned char key;
        float limit;
        unsigned char back;
    };
    for (const Run& run : {Run{'a', k_maxLaunchSpeed, 's'}, Run{'s', k_minLaunchSpeed, 'a'}})
    {
        for (int i = 0; i < 5000; ++i)
        {
            h.key(run.key);
            h.frame();
        }
        EXPECT_FLOAT_EQ(h.scene().m_launchSpeed, run.limit) << run.key;
        EXPECT_TRUE(textIsFinite(h.texts()));

        h.key('q');
        for (int i = 0; i < 300; ++i)
            h.frame();
        EXPECT_TRUE(worldIsFinite(h.world())) << run.key;
        EXPECT_TRUE(textIsFinite(h.texts()));

        h.key(run.back);
        EXPECT_NE(h.scene().m_launchSpeed, run.limit) << run.back << " moves off the cap";
    }
}
} // namespace
