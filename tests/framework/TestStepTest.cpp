/*
 * Steps a small scene of one box on the ground frame by frame, checking what a frame changes in
 * the scene and what it draws. Frame::step() puts a recorder in place of the normal drawing for
 * the length of one Step, then hands back the texts that were drawn. The scene and its settings
 * carry over from one step() to the next, so a test changes a setting between frames to see its
 * effect. The recorder holds the latest frame only.
 */
#include "Framework/Test.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The base scene with a box resting on a ground box, exposing what the tests read.
class RestingBox : public Test
{
  public:
    RestingBox()
    {
        b2BodyDef groundDef;
        b2Body* ground = m_world->CreateBody(&groundDef);
        b2PolygonShape groundBox;
        groundBox.SetAsBox(20.0f, 1.0f);
        ground->CreateFixture(&groundBox, 0.0f);

        b2BodyDef boxDef;
        boxDef.type = b2_dynamicBody;
        // The ground's top is at y = 1 and the box is 0.5 high on each side of its centre, so y =
        // 1.5 sets it exactly on the ground. The statistics and contact tests need this touching
        // contact from the start.
        boxDef.position.Set(0.0f, 1.5f);
        m_box = m_world->CreateBody(&boxDef);
        b2PolygonShape box;
        box.SetAsBox(0.5f, 0.5f);
        m_box->CreateFixture(&box, 1.0f);
    }

    void JointDestroyed(b2Joint*) override { ++m_jointsDestroyed; }

    using Test::m_avgProfile;
    using Test::m_groundBody;
    using Test::m_mouseJoint;
    using Test::m_pointCount;
    using Test::m_stepCount;
    using Test::m_world;
    using Test::PreSolve;
    // Owned by the world. After DestroyBody it points to nothing and must not be used.
    b2Body* m_box;
    int m_jointsDestroyed = 0;
};

struct Frame
{
    RestingBox scene;
    Settings settings;
    DrawRecorder recorder;

    std::vector<std::string> step()
    {
        recorder.Clear();
        // The recorder is set for all of DebugDraw, so it has to be taken off again before this
        // Frame and its recorder go out of scope.
        DebugDraw::SetRecorder(&recorder);
        scene.SetTextLine(30);
        scene.Step(&settings);
        DebugDraw::SetRecorder(nullptr);
        return recorder.Texts();
    }
};

TEST(TestStep, PausedFramesDoNotStepButStillDraw)
{
    Frame frame;
    // Without a velocity the resting box would stay put even if a step were taken, and the
    // position check would prove nothing.
    frame.scene.m_box->SetLinearVelocity(b2Vec2(1.0f, 0.0f));
    frame.settings.pause = 1;
    b2Vec2 before = frame.scene.m_box->GetPosition();

    std::vector<std::string> texts = frame.step();

    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front(), "****PAUSED****");
    EXPECT_EQ(frame.scene.m_box->GetPosition(), before);
    EXPECT_EQ(frame.scene.m_stepCount, 0);
    EXPECT_EQ(frame.scene.m_pointCount, 0);
    EXPECT_FALSE(frame.recorder.CommandsOf(DrawCommand::Kind::SolidPolygon).empty());
}

TEST(TestStep, SingleStepTakesExactlyOneStepAndStaysPaused)
{
    Frame frame;
    frame.settings.hertz = 30.0f;
    frame.settings.pause = 1;
    frame.settings.singleStep = 1;
    // Lifted well clear of the ground, so that gravity alone sets the velocity checked below.
    frame.scene.m_box->SetTransform(b2Vec2(0.0f, 10.0f), 0.0f);

    std::vector<std::string> texts = frame.step();

    EXPECT_EQ(texts.front(), "****PAUSED****");
    EXPECT_EQ(frame.settings.singleStep, 0);
    EXPECT_EQ(frame.scene.m_stepCount, 1);
    // One step of 1/30 s under gravity -10 from rest (semi-implicit Euler).
    float dt = 1.0f / 30.0f;
    EXPECT_FLOAT_EQ(frame.scene.m_box->GetLinearVelocity().y, -10.0f * dt);

    // The first frame has cleared singleStep while pause is still 1, so this one must not step.
    frame.step();
    EXPECT_EQ(frame.scene.m_stepCount, 1);
}

TEST(TestStep, StepCountCountsOnlyRealSteps)
{
    Frame frame;
    for (int i = 0; i < 5; ++i)
        frame.step();
    frame.settings.pause = 1;
    frame.step();
    frame.settings.pause = 0;
    // With pause off, a rate of zero is the other way for a frame to pass without a counted step.
    frame.settings.hertz = 0.0f;
    frame.step();
    EXPECT_EQ(frame.scene.m_stepCount, 5);
}

TEST(TestStep, StatisticsLinesHaveTheirTexts)
{
    Frame frame;
    frame.settings.drawStatistics = 1;
    frame.step();
    std::vector<std::string> texts = frame.step();
    ASSERT_EQ(texts.size(), 2u);
    // The scene's own ground body, the ground box and the box; one touching contact.
    EXPECT_EQ(texts[0], "bodies/contacts/joints = 3/1/0");
    // Two proxies: one fixture on the ground box and one on the box. Only the start of the line is
    // compared, as the other figures depend on the shape of the broad-phase tree.
    EXPECT_EQ(texts[1].rfind("proxies/height/balance/quality = 2/", 0), 0u) << texts[1];
}

TEST(TestStep, ProfileLinesAndSmoothing)
{
    Frame frame;
    frame.step();
    EXPECT_EQ(frame.scene.m_avgProfile.step, 0.0f) << "smoothing only runs while Profile is on";

    frame.settings.drawProfile = 1;
    std::vector<std::string> texts = frame.step();
    float latest = frame.scene.m_world->GetProfile().step;
    // The average starts at 0 and takes in a hundredth of the newest value: a step of 2 ms would
    // give 0.02.
    EXPECT_FLOAT_EQ(frame.scene.m_avgProfile.step, 0.01f * latest);

    const char* labels[] = {"step",           "collide",        "solve",    "solve init",
                            "solve velocity", "solve position", "solveTOI", "broad-phase"};
    ASSERT_EQ(texts.size(), 8u);
    for (size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(texts[i].rfind(std::string(labels[i]) + " [ave] (max) = ", 0), 0u) << texts[i];
}

TEST(TestStep, RecordsAtMost2048ContactPointsPerStep)
{
    Frame frame;
    frame.step();
    b2Contact* contact = frame.scene.m_world->GetContactList();
    ASSERT_NE(contact, nullptr);
    ASSERT_EQ(contact->GetManifold()->pointCount, 2);
    // 1100 calls with two points each offer 2200 points, more than the array takes, so the count
    // must stop at the limit.
    b2Manifold old = *contact->GetManifold();
    for (int i = 0; i < 1100; ++i)
        frame.scene.PreSolve(contact, &old);
    EXPECT_EQ(frame.scene.m_pointCount, k_maxContactPoints);
}

TEST(TestStep, ContactMarkersFollowTheirFlags)
{
    struct Case
    {
        int points, normals, impulses, friction;
        int segmentsPerPoint;
    };
    const Case cases[] = {
        {0, 1, 1, 1, 0}, // nothing without contact points
        {1, 0, 0, 0, 0},
        {1, 1, 1, 0, 1}, // normals win over impulses
        {1, 0, 1, 1, 2},
    };
    for (const Case& c : cases)
    {
        // Shapes and joints are off because their own lines would be counted among the markers'
        // segments.
        Frame frame;
        frame.settings.drawShapes = 0;
        frame.settings.drawJoints = 0;
        frame.settings.drawContactPoints = c.points;
        frame.settings.drawContactNormals = c.normals;
        frame.settings.drawContactImpulses = c.impulses;
        frame.settings.drawFrictionImpulses = c.friction;
        frame.step();
        frame.step();
        size_t recorded = static_cast<size_t>(frame.scene.m_pointCount);
        ASSERT_GE(recorded, 2u) << "the resting box touches the ground at two points";
        // In the last case two recorded points give two Point commands and 2 x 2 = 4 segments, an
        // impulse and a friction line for each.
        size_t shown = c.points ? recorded : 0;
        EXPECT_EQ(frame.recorder.CommandsOf(DrawCommand::Kind::Point).size(), shown);
        EXPECT_EQ(frame.recorder.CommandsOf(DrawCommand::Kind::Segment).size(),
                  shown * c.segmentsPerPoint);
    }
}

TEST(TestStep, DestroyingTheDraggedBodyClearsTheMouseJointQuietly)
{
    Frame frame;
    frame.scene.MouseDown(frame.scene.m_box->GetPosition());
    ASSERT_NE(frame.scene.m_mouseJoint, nullptr);

    // Box2D destroys a body's joints along with it and tells the destruction listener, which is
    // how the scene learns that its mouse joint is gone.
    frame.scene.m_world->DestroyBody(frame.scene.m_box);

    EXPECT_EQ(frame.scene.m_mouseJoint, nullptr);
    EXPECT_EQ(frame.scene.m_jointsDestroyed, 0);
    frame.step();
}

TEST(TestStep, OtherDestroyedJointsReachTheScene)
{
    Frame frame;
    b2DistanceJointDef jd;
    jd.Initialize(frame.scene.m_groundBody, frame.scene.m_box, b2Vec2(0, 0), b2Vec2(0, 1.5f));
    frame.scene.m_world->CreateJoint(&jd);
    // The same implicit destruction as in the test above, but this joint is not the mouse joint,
    // so JointDestroyed must hear of it.
    frame.scene.m_world->DestroyBody(frame.scene.m_box);
    EXPECT_EQ(frame.scene.m_jointsDestroyed, 1);
}
} // namespace
