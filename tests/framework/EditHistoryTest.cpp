#include "Framework/BodyInspector.h"
#include "Framework/JointInspector.h"
#include "Framework/Shell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace
{
Test* createEmptyScene()
{
    return new Test;
}

TestEntry k_entries[] = {
    {"empty", createEmptyScene},
    {nullptr, nullptr},
};

// A level as a user's file holds one: named parts, two bodies with a mass set apart from their
// fixtures' densities, hinges coupled by a gear, a rod, a cart held to the ground by one joint of
// each other kind the inspector edits, and one body with no joint.
std::string jointedLevel()
{
    b2World world(b2Vec2(0.0f, -10.0f));
    SceneNames names;
    b2BodyDef def;
    b2Body* ground = world.CreateBody(&def);
    b2PolygonShape floor;
    floor.SetAsBox(20.0f, 0.5f);
    names.fixtures[ground->CreateFixture(&floor, 0.0f)] = "floor";
    names.bodies[ground] = "ground";
    def.type = b2_dynamicBody;
    auto box = [&](b2Vec2 at, const char* name)
    {
        def.position = at;
        b2Body* body = world.CreateBody(&def);
        b2PolygonShape shape;
        shape.SetAsBox(0.5f, 0.5f);
        body->CreateFixture(&shape, 1.0f);
        names.bodies[body] = name;
        return body;
    };
    b2Body* wheelA = box(b2Vec2(-4.0f, 3.0f), "wheelA");
    b2Body* wheelB = box(b2Vec2(4.0f, 3.0f), "wheelB");
    b2Body* crate = box(b2Vec2(0.0f, 6.0f), "crate");
    b2Body* loose = box(b2Vec2(8.0f, 6.0f), "loose");
    b2MassData mass{2.5f, b2Vec2(0.1f, 0.0f), 1.7f};
    crate->SetMassData(&mass);
    loose->SetMassData(&mass);
    def.position.Set(2.0f, 8.0f);
    b2Body* ball = world.CreateBody(&def);
    b2CircleShape circle;
    circle.m_radius = 0.4f;
    ball->CreateFixture(&circle, 2.0f);
    b2RevoluteJointDef hinge;
    hinge.Initialize(ground, wheelA, wheelA->GetPosition());
    b2Joint* hingeA = world.CreateJoint(&hinge);
    names.joints[hingeA] = "hingeA";
    hinge.Initialize(ground, wheelB, wheelB->GetPosition());
    b2Joint* hingeB = world.CreateJoint(&hinge);
    b2GearJointDef gear;
    gear.bodyA = wheelA;
    gear.bodyB = wheelB;
    gear.joint1 = hingeA;
    gear.joint2 = hingeB;
    gear.ratio = 2.0f;
    world.CreateJoint(&gear);
    b2DistanceJointDef rod;
    rod.Initialize(crate, ball, crate->GetPosition(), ball->GetPosition());
    world.CreateJoint(&rod);
    b2Body* cart = box(b2Vec2(-8.0f, 2.0f), "cart");
    b2PrismaticJointDef slider;
    slider.Initialize(ground, cart, cart->GetPosition(), b2Vec2(1.0f, 0.0f));
    names.joints[world.CreateJoint(&slider)] = "slider";
    b2WheelJointDef wheel;
    wheel.Initialize(ground, cart, cart->GetPosition(), b2Vec2(0.0f, 1.0f));
    names.joints[world.CreateJoint(&wheel)] = "wheel";
    b2DistanceJointDef spring;
    spring.Initialize(ground, cart, b2Vec2(-8.0f, 0.5f), cart->GetPosition());
    spring.stiffness = 40.0f;
    spring.damping = 2.0f;
    names.joints[world.CreateJoint(&spring)] = "spring";
    b2FrictionJointDef friction;
    friction.Initialize(ground, cart, cart->GetPosition());
    names.joints[world.CreateJoint(&friction)] = "friction";
    b2MotorJointDef motor;
    motor.Initialize(ground, cart);
    names.joints[world.CreateJoint(&motor)] = "motor";
    std::string error;
    return writeLevel(world, names, error);
}

void expectOk(bool done, const std::string& error)
{
    EXPECT_TRUE(done) << error;
}

const b2Vec2 k_wheelA(-4.0f, 3.0f);
const b2Vec2 k_wheelB(4.0f, 3.0f);
const b2Vec2 k_crate(0.0f, 6.0f);
const b2Vec2 k_loose(8.0f, 6.0f);
const b2Vec2 k_ball(2.0f, 8.0f);

struct EditedLevel
{
    Shell shell{k_entries};
    LevelEditor& editor = shell.Editor();

    EditedLevel()
    {
        shell.Start();
        std::string error;
        EXPECT_TRUE(shell.OpenLevel(jointedLevel(), "level", error)) << error;
        shell.EditLevel();
        editor.SetPixelSize(0.01f);
    }
    b2World& world() const { return *shell.CurrentTest()->GetWorld(); }
    SceneNames& names() const { return shell.FileTest()->EditedNames(); }
    b2Body* inspected() const { return shell.CurrentTest()->SelectedBody(); }
    // The tail of the world's list, which no edit here touches.
    b2Body* oldest() const
    {
        b2Body* body = world().GetBodyList();
        while (body->GetNext() != nullptr)
            body = body->GetNext();
        return body;
    }
    // The level as a save writes it, names and all.
    std::string written() const
    {
        std::string error;
        std::string document = writeLevel(world(), names(), error);
        EXPECT_FALSE(document.empty()) << error;
        return document;
    }
    // A click off the body's origin, where the joints' anchors stand.
    void click(b2Vec2 p, bool shift = false)
    {
        p += b2Vec2(-0.2f, 0.2f);
        editor.SetTool(EditorTool::Select);
        editor.MouseDown(p, shift);
        editor.MouseUp(p);
    }
    void drag(EditorTool tool, b2Vec2 from, b2Vec2 to)
    {
        editor.SetTool(tool);
        editor.MouseDown(from, false);
        editor.MouseMove(0.5f * (from + to));
        editor.MouseUp(to);
    }
    void points(EditorTool tool, const std::vector<b2Vec2>& points)
    {
        editor.SetTool(tool);
        for (const b2Vec2& p : points)
        {
            editor.MouseDown(p, false);
            editor.MouseUp(p);
        }
        editor.Finish();
    }
    void joint(b2JointType kind, b2Vec2 a, b2Vec2 b)
    {
        editor.SetJointKind(kind);
        editor.MouseDown(a, false);
        editor.MouseUp(b);
    }
    // An inspector edit of the body at p, as the panel makes one; none where no body is.
    void inspect(b2Vec2 p, const std::function<void(b2Body&)>& edit)
    {
        click(p);
        if (inspected() == nullptr)
            return;
        edit(*inspected());
        editor.CommitInspected();
    }
    // An inspector edit of the named joint's rows, as the panel makes one.
    void inspectJoint(b2Joint* joint, const std::vector<std::pair<const char*, bool>>& switches,
                      const std::vector<std::pair<const char*, float>>& values)
    {
        if (joint == nullptr)
            return;
        editor.SelectJoint(joint, false);
        for (const auto& [label, on] : switches)
            for (const JointSwitch* row : jointSwitches(joint))
                if (std::string(row->label) == label)
                    row->set(joint, on);
        for (const auto& [label, value] : values)
            for (const JointValue* row : jointValues(joint))
                if (std::string(row->label) == label)
                {
                    std::string e;
                    expectOk(setJointValue(joint, *row, value, e), e);
                }
        editor.CommitJointEdit();
    }
    b2Joint* jointOf(const char* name) const
    {
        for (b2Joint* j = world().GetJointList(); j != nullptr; j = j->GetNext())
            if (nameOf(&names(), j) == name)
                return j;
        return nullptr;
    }
    // The revolute joints to the ground.
    std::vector<b2Joint*> hinges() const
    {
        std::vector<b2Joint*> found;
        for (b2Joint* j = world().GetJointList(); j != nullptr; j = j->GetNext())
            if (j->GetType() == e_revoluteJoint && j->GetBodyA()->GetType() == b2_staticBody)
                found.push_back(j);
        return found;
    }
};

using Edit = std::function<void(EditedLevel&)>;
struct EditRow
{
    const char* name;
    Edit edit;
    // Undo and redo change the live world in place, as the edit kept only what it touched.
    bool inPlace = true;
};

const char* const k_massless = "dynamic edge, without mass";

// Every kind of edit, each made on the level as it was opened.
const std::vector<EditRow>& editRows()
{
    static const std::vector<EditRow> rows = {
        {"box", [](EditedLevel& l) { l.drag(EditorTool::Box, b2Vec2(-9, 10), b2Vec2(-7, 11)); }},
        {"circle",
         [](EditedLevel& l) { l.drag(EditorTool::Circle, b2Vec2(-9, 14), b2Vec2(-8.3f, 14)); }},
        {"polygon",
         [](EditedLevel& l) {
             l.points(EditorTool::Polygon, {b2Vec2(-3, 12), b2Vec2(-2, 12), b2Vec2(-2.5f, 13)});
         }},
        {"dynamic edge, without mass",
         [](EditedLevel& l) {
             l.points(EditorTool::Edge, {b2Vec2(-3, 15), b2Vec2(-1, 15.5f)});
         }},
        // Static, as a dynamic body without mass reads back with a mass of 1.
        {"edge",
         [](EditedLevel& l)
         {
             l.editor.SetNewBodyType(b2_staticBody);
             l.points(EditorTool::Edge, {b2Vec2(-3, 15), b2Vec2(-1, 15.5f), b2Vec2(1, 15)});
             l.editor.SetNewBodyType(b2_dynamicBody);
         }},
        {"chain",
         [](EditedLevel& l)
         {
             l.editor.SetNewBodyType(b2_staticBody);
             l.points(EditorTool::Chain, {b2Vec2(3, 15), b2Vec2(5, 15.5f), b2Vec2(7, 15)});
             l.editor.SetNewBodyType(b2_dynamicBody);
         }},
        {"revolute", [](EditedLevel& l) { l.joint(e_revoluteJoint, k_crate, k_loose); }},
        {"prismatic", [](EditedLevel& l) { l.joint(e_prismaticJoint, k_crate, k_loose); }},
        {"distance", [](EditedLevel& l) { l.joint(e_distanceJoint, k_crate, k_loose); }},
        {"pulley", [](EditedLevel& l) { l.joint(e_pulleyJoint, k_crate, k_loose); }},
        {"wheel", [](EditedLevel& l) { l.joint(e_wheelJoint, k_loose, k_ball); }},
        {"weld", [](EditedLevel& l) { l.joint(e_weldJoint, k_crate, k_loose); }},
        {"friction", [](EditedLevel& l) { l.joint(e_frictionJoint, k_crate, k_loose); }},
        {"rope", [](EditedLevel& l) { l.joint(e_ropeJoint, k_crate, k_loose); }},
        {"motor", [](EditedLevel& l) { l.joint(e_motorJoint, k_loose, k_ball); }},
        {"gear",
         [](EditedLevel& l)
         {
             std::vector<b2Joint*> hinges = l.hinges();
             if (hinges.size() < 2)
                 return;
             l.editor.SelectJoint(hinges[0], false);
             l.editor.SelectJoint(hinges[1], true);
             l.editor.SetJointKind(e_gearJoint);
         }},
        {"type",
         [](EditedLevel& l)
         {
             l.inspect(k_loose,
                       [](b2Body& b)
                       {
                           std::string e;
                           expectOk(setBodyType(&b, 0, e), e);
                       });
         }},
        {"type of a jointed body",
         [](EditedLevel& l)
         {
             l.inspect(k_crate,
                       [](b2Body& b)
                       {
                           std::string e;
                           expectOk(setBodyType(&b, 1, e), e);
                       });
         },
         false},
        {"position",
         [](EditedLevel& l)
         {
             l.inspect(k_crate,
                       [](b2Body& b)
                       {
                           std::string e;
                           expectOk(setBodyPosition(&b, b2Vec2(0.25f, 6.5f), e), e);
                       });
         }},
        {"angle",
         [](EditedLevel& l)
         {
             l.inspect(k_wheelA,
                       [](b2Body& b)
                       {
                           std::string e;
                           expectOk(setBodyAngle(&b, 0.3f, e), e);
                       });
         }},
        {"velocity",
         [](EditedLevel& l)
         {
             l.inspect(k_loose,
                       [](b2Body& b)
                       {
                           std::string e;
                           expectOk(setBodyLinearVelocity(&b, b2Vec2(1.5f, -2), e), e);
                           expectOk(setBodyAngularVelocity(&b, 0.7f, e), e);
                       });
         }},
        {"density",
         [](EditedLevel& l)
         {
             l.inspect(k_loose,
                       [](b2Body& b)
                       {
                           std::string e;
                           expectOk(setFixtureDensity(b.GetFixtureList(), 3.5f, e), e);
                       });
         }},
        {"density of a jointed body",
         [](EditedLevel& l)
         {
             l.inspect(k_ball,
                       [](b2Body& b)
                       {
                           std::string e;
                           expectOk(setFixtureDensity(b.GetFixtureList(), 0.5f, e), e);
                       });
         },
         false},
        {"surface and sensor",
         [](EditedLevel& l)
         {
             l.inspect(k_crate,
                       [](b2Body& b)
                       {
                           std::string e;
                           expectOk(setFixtureFriction(b.GetFixtureList(), 0.9f, e), e);
                           expectOk(setFixtureRestitution(b.GetFixtureList(), 0.4f, e), e);
                           setFixtureSensor(b.GetFixtureList(), true);
                       });
         }},
        {"filter",
         [](EditedLevel& l)
         {
             l.inspect(k_loose,
                       [](b2Body& b)
                       {
                           std::string e;
                           expectOk(setFixtureFilter(b.GetFixtureList(), 2, 5, -3, e), e);
                       });
         }},
        {"box size",
         [](EditedLevel& l)
         {
             l.inspect(k_loose,
                       [](b2Body& b)
                       {
                           std::string e;
                           expectOk(setBoxSize(b.GetFixtureList(), b2Vec2(1.5f, 0.5f), e), e);
                       });
         }},
        {"circle radius",
         [](EditedLevel& l)
         {
             l.inspect(k_ball,
                       [](b2Body& b)
                       {
                           std::string e;
                           expectOk(setCircle(b.GetFixtureList(), 0.6f, b2Vec2(0.1f, 0), e), e);
                       });
         },
         false},
        {"vertex drag",
         [](EditedLevel& l)
         {
             l.click(k_loose);
             l.drag(EditorTool::Select, k_loose + b2Vec2(-0.5f, 0.5f),
                    k_loose + b2Vec2(0.8f, 0.9f));
         }},
        {"names",
         [](EditedLevel& l)
         {
             l.inspect(k_crate,
                       [&l](b2Body& b)
                       {
                           setName(l.names(), &b, "box");
                           setName(l.names(), b.GetFixtureList(), "lid");
                       });
         }},
        {"joint name",
         [](EditedLevel& l)
         {
             b2Joint* hinge = l.jointOf("hingeA");
             if (hinge == nullptr)
                 return;
             l.editor.SelectJoint(hinge, false);
             setName(l.names(), hinge, "axle");
             l.editor.CommitInspected();
         }},
        // The inspector's rows of each joint kind. The hinge's lower limit rises above where its
        // upper one stood, so that setting it waits for the upper one.
        {"revolute joint's values",
         [](EditedLevel& l)
         {
             l.inspectJoint(
                 l.jointOf("hingeA"), {{"Limit", true}, {"Motor", true}},
                 {{"Upper", 0.7f}, {"Lower", 0.5f}, {"Motor speed", 1.5f}, {"Max torque", 3.0f}});
         }},
        {"prismatic joint's values",
         [](EditedLevel& l)
         {
             l.inspectJoint(
                 l.jointOf("slider"), {{"Limit", true}, {"Motor", true}},
                 {{"Lower", -0.5f}, {"Upper", 0.7f}, {"Motor speed", -1.5f}, {"Max force", 3.0f}});
         }},
        {"wheel joint's values",
         [](EditedLevel& l)
         {
             l.inspectJoint(l.jointOf("wheel"), {{"Limit", true}, {"Motor", true}},
                            {{"Lower", -0.5f},
                             {"Upper", 0.7f},
                             {"Motor speed", 1.5f},
                             {"Max torque", 3.0f},
                             {"Stiffness", 4.5f},
                             {"Damping", 0.37f}});
         }},
        // The format writes a spring as a frequency and a damping ratio: this stiffness and damping
        // read back a rounding away.
        {"distance joint's spring",
         [](EditedLevel& l) {
             l.inspectJoint(l.jointOf("spring"), {}, {{"Stiffness", 4.5f}, {"Damping", 0.37f}});
         }},
        {"distance joint's length",
         [](EditedLevel& l) {
             l.inspectJoint(l.jointOf("spring"), {}, {{"Length", 2.3f}});
         }},
        {"friction joint's values",
         [](EditedLevel& l) {
             l.inspectJoint(l.jointOf("friction"), {}, {{"Max force", 3.1f}, {"Max torque", 2.2f}});
         }},
        {"motor joint's values",
         [](EditedLevel& l)
         {
             l.inspectJoint(l.jointOf("motor"), {},
                            {{"Angle offset", 0.3f},
                             {"Max force", 3.1f},
                             {"Max torque", 2.2f},
                             {"Correction", 0.6f}});
         }},
        {"gear's ratio",
         [](EditedLevel& l)
         {
             b2Joint* gear = l.world().GetJointList();
             while (gear != nullptr && gear->GetType() != e_gearJoint)
                 gear = gear->GetNext();
             l.inspectJoint(gear, {}, {{"Ratio", -1.3f}});
         }},
        {"delete",
         [](EditedLevel& l)
         {
             l.click(k_wheelA);
             l.editor.DeleteSelection();
         },
         false},
        // The hinges to the ground and the gear between them come along.
        {"duplicate with hinges and a gear",
         [](EditedLevel& l)
         {
             l.click(k_wheelA);
             l.click(k_wheelB, true);
             l.click(b2Vec2(10, 0), true);
             l.editor.DuplicateSelection();
         }},
        {"duplicate with a rod, without the gear",
         [](EditedLevel& l)
         {
             l.click(k_crate);
             l.click(k_ball, true);
             l.click(k_wheelA, true);
             l.editor.DuplicateSelection();
         }},
        // The ground stands at (0, 0), which the library spells as 0.
        {"duplicate of a body at the origin",
         [](EditedLevel& l)
         {
             l.click(b2Vec2(10, 0));
             l.editor.DuplicateSelection();
         }},
    };
    return rows;
}

// Each kind of edit, undone and redone: the level comes back byte for byte as it was written
// before the edit and after it, and again after the redo is undone once more.
TEST(EditHistory, EveryKindOfEditUndoesAndRedoesExactly)
{
    for (const EditRow& row : editRows())
    {
        SCOPED_TRACE(row.name);
        EditedLevel level;
        const std::string before = level.written();
        row.edit(level);
        EXPECT_TRUE(level.editor.Message().empty()) << level.editor.Message();
        const std::string after = level.written();
        ASSERT_NE(after, before);
        // The live world is the level its document reads back as.
        SceneFileLoad load = readLevel(after);
        ASSERT_TRUE(load.world) << load.error;
        std::string error;
        EXPECT_EQ(writeLevel(*load.world, load.names, error), after);
        // A level read back from a snapshot is a world of its own, without the mark.
        const uintptr_t mark = 0x5eed;
        level.oldest()->GetUserData().pointer = mark;
        ASSERT_TRUE(level.editor.Undo());
        EXPECT_EQ(level.written(), before);
        EXPECT_FALSE(level.editor.Unsaved());
        ASSERT_TRUE(level.editor.Redo());
        EXPECT_EQ(level.written(), after);
        EXPECT_EQ(level.oldest()->GetUserData().pointer == mark, row.inPlace);
        EXPECT_TRUE(level.editor.Unsaved());
        ASSERT_TRUE(level.editor.Undo());
        EXPECT_EQ(level.written(), before);
        // The snapshot Play and a save take is the level as the live world writes it.
        ASSERT_TRUE(level.editor.Redo());
        EXPECT_EQ(level.editor.Snapshot(), after);
    }
}

// Every kind of edit one after another on the same level, with Play and Stop between some and a
// world setting changed (which undo then reads back from a snapshot): undo walks back through
// every state byte for byte, and redo forward again.
TEST(EditHistory, AMixedHistoryWalksBackAndForthExactly)
{
    EditedLevel level;
    std::vector<std::string> states{level.written()};
    int edits = 0;
    for (int round = 0; round < 2; ++round)
        for (const EditRow& row : editRows())
        {
            SCOPED_TRACE(row.name);
            // A dynamic body without mass comes back from Stop with a mass of 1 written.
            if (std::string(row.name) == k_massless)
                continue;
            row.edit(level);
            if (level.written() == states.back())
                continue;
            states.push_back(level.written());
            if (++edits % 7 == 0)
            {
                level.shell.PlayLevel();
                for (int frame = 0; frame < 10; ++frame)
                    level.shell.RunFrame();
                level.shell.StopLevel();
                EXPECT_EQ(level.written(), states.back());
            }
            if (edits % 11 == 0)
                level.world().SetGravity(b2Vec2(0.0f, -2.0f - static_cast<float>(edits)));
        }
    ASSERT_GT(states.size(), editRows().size());
    // The history holds every state but the one the world setting's change made live.
    for (size_t i = states.size() - 1; i > 0; --i)
    {
        ASSERT_TRUE(level.editor.Undo()) << i;
        ASSERT_EQ(level.written(), states[i - 1]) << "undo to " << i - 1;
    }
    EXPECT_FALSE(level.editor.CanUndo());
    for (size_t i = 1; i < states.size(); ++i)
    {
        ASSERT_TRUE(level.editor.Redo()) << i;
        ASSERT_EQ(level.written(), states[i]) << "redo to " << i;
    }
}

// Past the history's length undo stops at the oldest state it keeps, exactly, with every step
// kept as what it touched.
TEST(EditHistory, AHistoryOfInspectorEditsKeepsItsLength)
{
    EditedLevel level;
    std::vector<std::string> states;
    const size_t edits = LevelEditor::k_undoSteps + 30;
    for (size_t i = 0; i < edits; ++i)
    {
        states.push_back(level.written());
        level.inspect(k_loose,
                      [i](b2Body& body)
                      {
                          std::string e;
                          expectOk(setFixtureFriction(body.GetFixtureList(),
                                                      0.01f * static_cast<float>(i + 1), e),
                                   e);
                      });
    }
    for (size_t i = 0; i < LevelEditor::k_undoSteps; ++i)
        ASSERT_TRUE(level.editor.Undo()) << i;
    EXPECT_FALSE(level.editor.CanUndo());
    EXPECT_EQ(level.written(), states[edits - LevelEditor::k_undoSteps]);
}

// Copies keep their originals' names and stand at the head of the lists in their originals'
// order, the copied gear first.
// Zoomed out, the handles of a box's corners overlap: a press drags the corner nearest it.
TEST(EditHistory, AVertexDragTakesTheNearestCorner)
{
    EditedLevel level;
    level.click(k_loose);
    const float pixel = 0.2f;
    ASSERT_GT(LevelEditor::k_pickPixels * pixel, 1.0f) << "two corners of the box within reach";
    level.editor.SetPixelSize(pixel);
    const b2Vec2 corner = k_loose + b2Vec2(0.5f, 0.5f);
    level.drag(EditorTool::Select, corner, corner + b2Vec2(0.5f, 0.5f));
    ASSERT_NE(nullptr, level.inspected());
    std::vector<b2Vec2> corners = verticesOf(level.inspected()->GetFixtureList());
    auto has = [&corners](b2Vec2 local)
    { return std::find(corners.begin(), corners.end(), local) != corners.end(); };
    EXPECT_TRUE(has(b2Vec2(1.0f, 1.0f))) << "the pressed corner moved";
    EXPECT_TRUE(has(b2Vec2(0.5f, -0.5f))) << "the corner before it in the list stayed";
    EXPECT_TRUE(has(b2Vec2(-0.5f, 0.5f)));
}

TEST(EditHistory, ADuplicateKeepsNamesAndOrder)
{
    EditedLevel level;
    level.click(k_wheelA);
    level.click(k_wheelB, true);
    level.click(b2Vec2(10, 0), true);
    level.editor.DuplicateSelection();
    ASSERT_TRUE(level.editor.Message().empty()) << level.editor.Message();
    std::vector<std::string> names;
    for (b2Body* body = level.world().GetBodyList(); body != nullptr; body = body->GetNext())
        names.push_back(nameOf(&level.names(), body));
    EXPECT_EQ(names, (std::vector<std::string>{"wheelB", "wheelA", "ground", "cart", "", "loose",
                                               "crate", "wheelB", "wheelA", "ground"}));
    EXPECT_EQ(
        nameOf(&level.names(), level.world().GetBodyList()->GetNext()->GetNext()->GetFixtureList()),
        "floor");
    auto* gear = static_cast<b2GearJoint*>(level.world().GetJointList());
    ASSERT_EQ(gear->GetType(), e_gearJoint);
    EXPECT_EQ(gear->GetBodyA()->GetPosition(), k_wheelA + b2Vec2(0.5f, -0.5f));
    std::set<b2Joint*> coupled{gear->GetJoint1(), gear->GetJoint2()};
    EXPECT_EQ(coupled, (std::set<b2Joint*>{gear->GetNext(), gear->GetNext()->GetNext()}));
    std::set<std::string> hingeNames{nameOf(&level.names(), gear->GetNext()),
                                     nameOf(&level.names(), gear->GetNext()->GetNext())};
    EXPECT_EQ(hingeNames, (std::set<std::string>{"hingeA", ""}));
}

// A gear on a joint whose body B is not dynamic is refused, as the physics library would stop
// the process on it.
TEST(EditHistory, AGearOnAJointOfAStillBodyIsRefused)
{
    EditedLevel level;
    for (b2Joint* j = level.world().GetJointList(); j != nullptr; j = j->GetNext())
        if (j->GetType() == e_gearJoint)
            level.editor.SelectJoint(j, false);
    level.editor.DeleteSelection();
    level.inspect(k_wheelA,
                  [](b2Body& b)
                  {
                      std::string e;
                      expectOk(setBodyType(&b, 1, e), e);
                  });
    ASSERT_EQ(level.inspected()->GetType(), b2_kinematicBody);
    const std::string before = level.written();
    std::vector<b2Joint*> hinges = level.hinges();
    ASSERT_EQ(hinges.size(), 2u);
    level.editor.SelectJoint(hinges[0], false);
    level.editor.SelectJoint(hinges[1], true);
    level.editor.SetJointKind(e_gearJoint);
    EXPECT_NE(level.editor.Message().find("Not made"), std::string::npos);
    EXPECT_EQ(level.written(), before);
}

// A spring's edited values show as the library reads them back, a rounding away from those
// typed; undo and redo set the values before and after in place.
TEST(EditHistory, AJointEditShowsItsValuesAsReadBack)
{
    for (const char* name : {"spring", "wheel"})
    {
        SCOPED_TRACE(name);
        EditedLevel level;
        b2Joint* joint = level.jointOf(name);
        ASSERT_NE(joint, nullptr);
        const JointValues before = jointValuesOf(joint);
        level.inspectJoint(joint, {}, {{"Stiffness", 4.5f}, {"Damping", 0.37f}});
        ASSERT_TRUE(level.editor.Message().empty()) << level.editor.Message();
        ASSERT_EQ(level.jointOf(name), joint);
        SceneFileLoad load = readLevel(level.written());
        ASSERT_TRUE(load.world) << load.error;
        const b2Joint* read = nullptr;
        for (const auto& [part, partName] : load.names.joints)
            if (partName == name)
                read = part;
        ASSERT_NE(read, nullptr);
        const JointValues after = jointValuesOf(read);
        EXPECT_EQ(jointValuesOf(joint), after);
        for (const JointValue* row : jointValues(read))
            EXPECT_TRUE(std::string(row->label) != "Stiffness" || row->get(read) != 4.5f)
                << "the fixture's stiffness reads back as typed";
        ASSERT_TRUE(level.editor.Undo());
        EXPECT_EQ(jointValuesOf(joint), before);
        ASSERT_TRUE(level.editor.Redo());
        EXPECT_EQ(jointValuesOf(joint), after);
    }
}

// The inspector's edit wakes the joint's bodies, which undoing the values in place would not put
// back to sleep: the edit is kept as the level's snapshot and undoes exactly.
TEST(EditHistory, AJointEditThatWakesABodyIsASnapshot)
{
    EditedLevel level;
    b2Joint* spring = level.jointOf("spring");
    ASSERT_NE(spring, nullptr);
    spring->GetBodyB()->SetAwake(false);
    ASSERT_TRUE(level.editor.CommitOutsideEdits());
    const std::string before = level.written();
    const uintptr_t mark = 0x5eed;
    level.oldest()->GetUserData().pointer = mark;
    level.inspectJoint(spring, {}, {{"Length", 2.3f}});
    ASSERT_TRUE(level.editor.Message().empty()) << level.editor.Message();
    const std::string after = level.written();
    ASSERT_NE(after, before);
    EXPECT_NE(level.oldest()->GetUserData().pointer, mark);
    ASSERT_TRUE(level.editor.Undo());
    EXPECT_EQ(level.written(), before);
    ASSERT_TRUE(level.editor.Redo());
    EXPECT_EQ(level.written(), after);
}

// A body the library would not read back is refused and the level stays as it was.
TEST(EditHistory, AnInspectedBodyTheLibraryRefusesIsUndone)
{
    EditedLevel level;
    const std::string before = level.written();
    level.inspect(k_loose, [](b2Body& body) { body.SetLinearVelocity(b2Vec2(3e38f, 0.0f)); });
    EXPECT_NE(level.editor.Message().find("Refused"), std::string::npos) << level.editor.Message();
    EXPECT_EQ(level.written(), before);
    EXPECT_FALSE(level.editor.CanUndo());
}

// The joints of a kind a level's document holds, but for the bodies they join.
std::vector<Json::Value> jointsOfKind(const std::string& level, b2JointType kind)
{
    Json::Value document;
    EXPECT_TRUE(Json::Reader().parse(level, document));
    std::vector<Json::Value> joints;
    for (Json::Value joint : document["joint"])
        if (joint["type"].asString() == jointKindName(kind))
        {
            joint.removeMember("bodyA");
            joint.removeMember("bodyB");
            joints.push_back(joint);
        }
    return joints;
}

// A copy's joint keeps every value of its original, set apart from the joint tool's defaults:
// the level writes the two alike but for the bodies they join, and the duplicate undoes and
// redoes exactly.
TEST(EditHistory, ACopiedJointKeepsItsValues)
{
    using Tune = std::function<void(b2Joint&)>;
    const std::vector<std::pair<b2JointType, Tune>> rows = {
        {e_revoluteJoint,
         [](b2Joint& j)
         {
             auto& r = static_cast<b2RevoluteJoint&>(j);
             r.EnableLimit(true);
             r.SetLimits(-0.5f, 0.7f);
             r.EnableMotor(true);
             r.SetMotorSpeed(1.5f);
             r.SetMaxMotorTorque(3.0f);
         }},
        {e_prismaticJoint,
         [](b2Joint& j)
         {
             auto& p = static_cast<b2PrismaticJoint&>(j);
             p.EnableLimit(true);
             p.SetLimits(-0.5f, 0.7f);
             p.EnableMotor(true);
             p.SetMotorSpeed(1.5f);
             p.SetMaxMotorForce(3.0f);
         }},
        {e_distanceJoint,
         [](b2Joint& j)
         {
             auto& d = static_cast<b2DistanceJoint&>(j);
             d.SetMinLength(2.0f);
             d.SetMaxLength(12.0f);
             d.SetStiffness(30.0f);
             d.SetDamping(0.5f);
         }},
        {e_wheelJoint,
         [](b2Joint& j)
         {
             auto& w = static_cast<b2WheelJoint&>(j);
             w.EnableLimit(true);
             w.SetLimits(-0.5f, 0.7f);
             w.EnableMotor(true);
             w.SetMotorSpeed(1.5f);
             w.SetMaxMotorTorque(3.0f);
             w.SetStiffness(30.0f);
             w.SetDamping(0.5f);
         }},
        {e_weldJoint,
         [](b2Joint& j)
         {
             auto& w = static_cast<b2WeldJoint&>(j);
             w.SetStiffness(30.0f);
             w.SetDamping(0.5f);
         }},
        {e_frictionJoint,
         [](b2Joint& j)
         {
             auto& f = static_cast<b2FrictionJoint&>(j);
             f.SetMaxForce(3.0f);
             f.SetMaxTorque(2.0f);
         }},
        {e_motorJoint,
         [](b2Joint& j)
         {
             auto& m = static_cast<b2MotorJoint&>(j);
             m.SetLinearOffset(b2Vec2(0.5f, -1.0f));
             m.SetAngularOffset(0.3f);
             m.SetMaxForce(3.0f);
             m.SetMaxTorque(2.0f);
             m.SetCorrectionFactor(0.6f);
         }},
    };
    for (const auto& [kind, tune] : rows)
    {
        SCOPED_TRACE(jointKindName(kind));
        EditedLevel level;
        level.joint(kind, k_crate + b2Vec2(0.31f, 0.17f), k_loose + b2Vec2(-0.23f, 0.37f));
        ASSERT_EQ(level.world().GetJointList()->GetType(), kind);
        tune(*level.world().GetJointList());
        ASSERT_TRUE(level.editor.CommitOutsideEdits());
        level.click(k_crate);
        level.click(k_loose, true);
        const std::string before = level.written();
        level.editor.DuplicateSelection();
        const std::string after = level.written();
        // The joints after the duplicate are those before it and one more, a copy of one.
        std::vector<Json::Value> joints = jointsOfKind(before, kind);
        std::vector<Json::Value> added = jointsOfKind(after, kind);
        for (const Json::Value& joint : joints)
        {
            auto found = std::find(added.begin(), added.end(), joint);
            ASSERT_NE(found, added.end());
            added.erase(found);
        }
        ASSERT_EQ(added.size(), 1u);
        EXPECT_NE(std::find(joints.begin(), joints.end(), added.front()), joints.end());
        ASSERT_TRUE(level.editor.Undo());
        EXPECT_EQ(level.written(), before);
        ASSERT_TRUE(level.editor.Redo());
        EXPECT_EQ(level.written(), after);
    }
}
} // namespace
