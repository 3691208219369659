/*
 * Tests what the base class offers a scene: keys held as bits, text lines that move their own y
 * downwards, and replacing the world. ToolkitScene makes the base's members public with
 * using-declarations so that the tests can call them directly. It also counts contact and fixture
 * callbacks, which shows whether the scene's listeners are attached to a world it did not create.
 */
#include "Framework/Test.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
constexpr int32 k_leftBit = 1;
constexpr int32 k_jumpBit = 4;

// A scene that uses what the base offers every scene: held keys, text lines and a world of its
// choosing.
class ToolkitScene : public Test
{
  public:
    // The keys change m_controlState long after the constructor has returned, so it must be a
    // variable that lives as long as the scene.
    ToolkitScene() { HoldKeys(m_controlState, {{'a', k_leftBit}, {'w', k_jumpBit}}); }

    void BeginContact(b2Contact*) override { ++m_contactsBegun; }
    void FixtureDestroyed(b2Fixture*) override { ++m_fixturesDestroyed; }

    using Test::DrawTextLine;
    using Test::DrawTextLines;
    using Test::m_groundBody;
    using Test::m_mouseJoint;
    using Test::m_textLine;
    using Test::m_world;
    using Test::ReplaceWorld;

    int32 m_controlState = 0;
    int m_contactsBegun = 0;
    int m_fixturesDestroyed = 0;
};

struct Line
{
    std::string text;
    int y;
};

std::vector<Line> textLines(const DrawRecorder& recorder)
{
    std::vector<Line> lines;
    for (const DrawCommand& command : recorder.CommandsOf(DrawCommand::Kind::Text))
    {
        // All lines must share the left margin, so x is checked here and only y is handed to the
        // tests.
        EXPECT_EQ(command.x, Test::k_textX);
        lines.push_back({command.text, command.y});
    }
    return lines;
}

b2Body* addBall(b2World* world, const b2Vec2& position)
{
    b2BodyDef bd;
    bd.type = b2_dynamicBody;
    bd.position = position;
    b2Body* body = world->CreateBody(&bd);
    b2CircleShape circle;
    circle.m_radius = 0.5f;
    body->CreateFixture(&circle, 1.0f);
    return body;
}
} // namespace

TEST(SceneToolkit, HeldKeysSetTheirBitsWhilePressedAndNothingElse)
{
    ToolkitScene scene;
    scene.Keyboard('a');
    scene.Keyboard('w');
    EXPECT_EQ(scene.m_controlState, k_leftBit | k_jumpBit);
    scene.KeyboardUp('a');
    EXPECT_EQ(scene.m_controlState, k_jumpBit);
    scene.Keyboard('d');
    scene.KeyboardUp('d');
    // Keys are told apart by case: releasing A does not touch the bit of a.
    scene.KeyboardUp('A');
    EXPECT_EQ(scene.m_controlState, k_jumpBit) << "keys the scene did not declare change nothing";
    scene.KeyboardUp('w');
    EXPECT_EQ(scene.m_controlState, 0);
}

TEST(SceneToolkit, TextLinesRunDownFifteenPixelsApartAndAnEmptyHelpLineLeavesAGap)
{
    ToolkitScene scene;
    DrawRecorder recorder;
    DebugDraw::SetRecorder(&recorder);
    // The first line is at y = 30 and each line moves on by 15. The empty one takes y = 60 without
    // drawing anything, so five lines give four commands, at 30, 45, 75 and 90, and the next free
    // line is 105.
    scene.SetTextLine(::Test::k_firstTextLine);
    scene.DrawTextLine("Speed: %.2f", 1.5);
    scene.DrawTextLines({"first", "", "after the gap"});
    scene.DrawTextLine("%s", std::string(200, 'x').c_str());
    DebugDraw::SetRecorder(nullptr);

    std::vector<Line> lines = textLines(recorder);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].text, "Speed: 1.50");
    EXPECT_EQ(lines[0].y, 30);
    EXPECT_EQ(lines[1].text, "first");
    EXPECT_EQ(lines[1].y, 45);
    EXPECT_EQ(lines[2].text, "after the gap");
    EXPECT_EQ(lines[2].y, 75);
    EXPECT_EQ(lines[3].y, 90);
    // One character of the buffer is kept for the terminating zero.
    EXPECT_EQ(lines[3].text.size(), static_cast<size_t>(DebugDraw::k_textBufferSize - 1))
        << "a long line is cut to the renderer's buffer, as DrawString cuts it";
    EXPECT_EQ(scene.m_textLine, 105);
}

TEST(SceneToolkit, AReplacedWorldGetsTheScenesListenersAndAGroundBody)
{
    ToolkitScene scene;
    auto* world = new b2World(b2Vec2(0.0f, 0.0f));
    b2Body* ball = addBall(world, b2Vec2(0.0f, 0.0f));
    // Two circles of radius 0.5 with centres 0.8 apart overlap by 0.2, so the first step begins
    // exactly one contact.
    b2Body* other = addBall(world, b2Vec2(0.8f, 0.0f));
    // The scene takes the world over, so the test does not delete it. The ground body added here
    // is the third beside the two balls.
    scene.ReplaceWorld(world);

    ASSERT_EQ(scene.m_world, world);
    EXPECT_EQ(scene.m_groundBody->GetWorld(), world);
    EXPECT_EQ(scene.m_groundBody->GetType(), b2_staticBody);
    EXPECT_EQ(world->GetBodyCount(), 3);

    Settings settings;
    scene.Step(&settings);
    EXPECT_EQ(scene.m_contactsBegun, 1) << "the scene hears the new world's contacts";

    scene.MouseDown(ball->GetPosition());
    ASSERT_NE(scene.m_mouseJoint, nullptr);
    // Box2D destroys a body's joints with it and tells the destruction listener. Without that call
    // m_mouseJoint would keep pointing at freed memory.
    world->DestroyBody(ball);
    EXPECT_EQ(scene.m_mouseJoint, nullptr) << "the base's destruction listener serves it";
    EXPECT_EQ(scene.m_fixturesDestroyed, 1);
    world->DestroyBody(other);
    EXPECT_EQ(scene.m_fixturesDestroyed, 2);
}
