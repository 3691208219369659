// The panel's plots, headless: what the running scene samples each step for the selected body and
// its world, over the latest 10 s of simulated time, frozen by a pause and cleared by a restart.
#include "Framework/Shell.h"
#include "TestBodies.h"

#include <gtest/gtest.h>

namespace
{
// A box falling freely beside a resting one on the ground.
class FallingBoxScene : public Test
{
  public:
    FallingBoxScene()
    {
        // The ground box spans x from 9 to 11, clear of the falling one, so nothing ends the fall
        // and the height drops with each step.
        m_falling = addBox(*m_world, b2_dynamicBody, b2Vec2(0.0f, 40.0f), 0.5f);
        m_ground = addBox(*m_world, b2_staticBody, b2Vec2(10.0f, 0.0f), 1.0f);
    }
    b2Body* m_falling;
    b2Body* m_ground;
};

Test* createFallingBoxScene()
{
    return new FallingBoxScene;
}

TestEntry k_entries[] = {{"falling box", createFallingBoxScene}, {nullptr, nullptr}};

struct PlotsFixture : ::testing::Test
{
    Shell shell{k_entries};
    void SetUp() override { shell.Start(); }
    // The cast holds because the table has a single scene. The scene is asked for anew on each
    // call, so it is the running one after a restart too.
    FallingBoxScene& scene() { return *static_cast<FallingBoxScene*>(shell.CurrentTest()); }
    const PlotHistory& plots() { return shell.CurrentTest()->Plots(); }
    const TimeSeries& height() { return plots().Body(0); }
    // While the shell is not paused a frame takes one step, and a step adds one sample, so frames
    // and samples count alike.
    void frames(int count)
    {
        for (int i = 0; i < count; ++i)
            shell.RunFrame();
    }
};

int plotRow(const char* label)
{
    // Looking a plot up by its label keeps the tests free of the order of the table. The text must
    // match exactly: -1 is no row.
    for (int row = 0; row < k_bodyPlotCount; ++row)
        if (std::string(k_bodyPlots[row].label) == label)
            return row;
    return -1;
}

TEST(Sampling, KineticEnergyTakesTheSpinAboutTheCentreOfMass)
{
    b2World world(b2Vec2(0.0f, 0.0f));
    b2BodyDef bd;
    bd.type = b2_dynamicBody;
    b2Body* body = world.CreateBody(&bd);
    b2PolygonShape shape;
    shape.SetAsBox(0.5f, 0.5f, b2Vec2(2.0f, 0.0f), 0.0f); // 1 kg, centre 2 m off the origin
    body->CreateFixture(&shape, 1.0f);
    body->SetLinearVelocity(b2Vec2(3.0f, 4.0f));
    body->SetAngularVelocity(2.0f);

    // Box2D's linear velocity is that of the centre of mass, hence a speed of 5. The origin, 2 m
    // to the left of it and turning at 2 rad/s, moves at (3, 4 - 4), which is 3 m/s.
    BodySample sample = sampleBody(*body);
    EXPECT_FLOAT_EQ(sample.position.x, 2.0f);
    EXPECT_FLOAT_EQ(sample.speed, 5.0f);
    // ½·1·25 + ½·(1/6)·4: the inertia about the origin would add ½·4·4.
    EXPECT_NEAR(sample.kineticEnergy, 12.5f + 1.0f / 3.0f, 1e-4f);
}

TEST_F(PlotsFixture, TheSelectedBodysValuesFollowEachStep)
{
    scene().SelectBodyAt(b2Vec2(0.0f, 40.0f));
    frames(30);
    ASSERT_EQ(plots().Followed(), scene().m_falling);
    ASSERT_EQ(height().Count(), 30);
    // The sample is taken after the step, so the latest one equals where the body is now.
    EXPECT_FLOAT_EQ(height().Latest(), scene().m_falling->GetWorldCenter().y);
    EXPECT_FLOAT_EQ(height().Max(), height().Value(0));
    EXPECT_FLOAT_EQ(height().Min(), height().Latest()) << "a falling body's height only drops";
    const TimeSeries& speed = plots().Body(plotRow("Speed"));
    EXPECT_FLOAT_EQ(speed.Latest(), scene().m_falling->GetLinearVelocity().Length());
    EXPECT_GT(speed.Latest(), speed.Value(0));
    EXPECT_EQ(plots().World(1).Latest(), 3.0f) << "the bodies: two boxes and the ground body";
}

TEST_F(PlotsFixture, TheSeriesHoldTheLatestTenSecondsOfSimulatedTimeAtAnyRate)
{
    scene().SelectBodyAt(b2Vec2(0.0f, 40.0f));
    frames(700);
    // 10 s at 60 Hz; whether the step 10 s back is in depends on the rounding of 1/60.
    EXPECT_NEAR(height().Count(), 600, 1);
    EXPECT_EQ(plots().World(0).Count(), height().Count());
    EXPECT_FLOAT_EQ(height().Latest(), scene().m_falling->GetWorldCenter().y);

    // The 400 frames that follow last 13.3 s, so every sample taken at 60 Hz has left the window.
    // A window counted in samples would still hold 600 here, 200 of them old ones.
    shell.settingsHz = 30.0f;
    frames(300);
    frames(100);
    EXPECT_NEAR(height().Count(), 300, 1) << "10 s at 30 Hz";
}

TEST_F(PlotsFixture, APauseFreezesThePlotsASingleStepAddsOneValue)
{
    scene().SelectBodyAt(b2Vec2(0.0f, 40.0f));
    frames(10);
    float latest = height().Latest();
    shell.Pause();
    frames(20);
    EXPECT_EQ(height().Count(), 10);
    EXPECT_EQ(plots().World(0).Count(), 10);
    EXPECT_EQ(height().Latest(), latest);
    // The shell stays paused after the single step, so five frames add one value to the ten.
    shell.SingleStep();
    frames(5);
    EXPECT_EQ(height().Count(), 11);
}

TEST_F(PlotsFixture, AnotherSelectionStartsTheBodysSeriesAfreshTheWorldsGoOn)
{
    scene().SelectBodyAt(b2Vec2(0.0f, 40.0f));
    frames(10);
    scene().SelectBodyAt(b2Vec2(10.0f, 0.0f));
    frames(3);
    EXPECT_EQ(plots().Followed(), scene().m_ground);
    EXPECT_EQ(height().Count(), 3);
    EXPECT_EQ(height().Min(), height().Max()) << "the ground does not move";
    // 10 + 3: the world's series does not depend on which body is selected.
    EXPECT_EQ(plots().World(0).Count(), 13);

    scene().ClearSelection();
    frames(1);
    EXPECT_EQ(plots().Followed(), nullptr);
    EXPECT_EQ(height().Count(), 0);
}

TEST_F(PlotsFixture, ARestartClearsThePlots)
{
    scene().SelectBodyAt(b2Vec2(0.0f, 40.0f));
    frames(10);
    shell.Restart();
    EXPECT_EQ(plots().World(0).Count(), 0);
    EXPECT_EQ(plots().Followed(), nullptr);
    // The restart dropped the selection as well, so the new steps fill the world's series and
    // leave the body's empty.
    frames(2);
    EXPECT_EQ(plots().World(0).Count(), 2);
    EXPECT_EQ(height().Count(), 0);
}
} // namespace
