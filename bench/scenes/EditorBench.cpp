// The level editor's own work on a level of 10,000 bodies, beside the frame it runs in: a click
// that picks a body through the world's AABB query, a drag that moves the selection, drawing the
// grid, the selection and its handles into the frame's batches, the frame that ends a turn and
// its undo, the level's snapshot (Play and a save), the frame that ends each other kind of edit
// (a joint's values in the inspector among them) and its undo and redo, and for scale the frame
// that draws and steps the level.

#include "Framework/BodyInspector.h"
#include "Framework/DrawBackend.h"
#include "Framework/JointInspector.h"
#include "Framework/Shell.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{
constexpr int k_bodies = 10000;
constexpr int k_columns = 100;
constexpr float k_spacing = 1.2f;
constexpr float k_halfSize = 0.5f;

// Takes every batch and draws nothing: the batches are filled as in the window.
class NullBackend : public DrawBackend
{
  public:
    void SetView(int, int, int, int, const b2Vec2&, const b2Vec2&) override {}
    void Draw(DrawBatch&) override {}
};
NullBackend g_backend;

// A resting grid of boxes and circles on a static floor, half each, as the piles of the
// window's frame-rate benchmark.
std::string pileLevel()
{
    b2World world(b2Vec2(0.0f, -10.0f));
    b2BodyDef floorDef;
    b2Body* floor = world.CreateBody(&floorDef);
    b2PolygonShape floorShape;
    floorShape.SetAsBox(k_columns * k_spacing, 0.5f, b2Vec2(0.5f * k_columns * k_spacing, -0.5f),
                        0.0f);
    floor->CreateFixture(&floorShape, 0.0f);
    for (int i = 0; i < k_bodies; ++i)
    {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position.Set(k_spacing * static_cast<float>(i % k_columns),
                         k_halfSize + k_spacing * static_cast<float>(i / k_columns));
        b2Body* body = world.CreateBody(&def);
        b2PolygonShape box;
        box.SetAsBox(k_halfSize, k_halfSize);
        b2CircleShape circle;
        circle.m_radius = k_halfSize;
        body->CreateFixture(i % 2 == 0 ? static_cast<b2Shape*>(&box) : &circle, 1.0f);
    }
    std::string error;
    return writeLevel(world, SceneNames(), error);
}

// The pile as a level in edit mode, the view on its lower left corner as a user works there.
struct EditedPile
{
    Shell shell;
    EditedPile()
    {
        static const std::string document = pileLevel();
        DebugDraw::SetBackend(&g_backend);
        std::string error;
        shell.OpenLevel(document, "pile", error);
        shell.settings.viewCenter.Set(10.0f, 10.0f);
        shell.Resize(shell.width, shell.height);
    }
    ~EditedPile() { DebugDraw::SetBackend(nullptr); }
    LevelEditor& editor() { return shell.Editor(); }
};

const b2Vec2 k_bodyPoint(k_spacing * 3.0f, k_halfSize);
const b2Vec2 k_emptyPoint(-5.0f, 5.0f);

void BM_EditorPick(benchmark::State& state)
{
    EditedPile pile;
    for (auto _ : state)
    {
        pile.editor().MouseDown(k_bodyPoint, false);
        pile.editor().MouseUp(k_bodyPoint);
    }
    benchmark::DoNotOptimize(pile.editor().Selection().size());
}
BENCHMARK(BM_EditorPick)->Unit(benchmark::kMicrosecond);

// One frame of a drag: the selected body follows the pointer (the snapshot comes at release).
void BM_EditorDragFrame(benchmark::State& state)
{
    EditedPile pile;
    pile.editor().MouseDown(k_bodyPoint, false);
    float x = 0.0f;
    for (auto _ : state)
    {
        x = x > 1.0f ? 0.0f : x + 0.01f;
        pile.editor().MouseMove(k_bodyPoint + b2Vec2(x, 0.0f));
    }
}
BENCHMARK(BM_EditorDragFrame)->Unit(benchmark::kMicrosecond);

// The grid, a selection of a hundred bodies with its rotate handle, drawn into the batches.
void BM_EditorOverlay(benchmark::State& state)
{
    EditedPile pile;
    pile.editor().SetGridSize(LevelEditor::k_defaultGridSize);
    pile.editor().MouseDown(k_emptyPoint, false);
    pile.editor().MouseUp(b2Vec2(k_spacing * 10.0f, k_spacing * 10.0f - 0.1f));
    DebugDraw& draw = pile.shell.CurrentTest()->Renderer();
    b2Vec2 lower = pile.shell.ConvertScreenToWorld(0, pile.shell.th);
    b2Vec2 upper = pile.shell.ConvertScreenToWorld(pile.shell.tw, 0);
    for (auto _ : state)
    {
        pile.editor().DrawGrid(draw, lower, upper);
        pile.editor().DrawOverlay(draw);
        DebugDraw::Flush();
    }
    state.counters["selected"] = static_cast<double>(pile.editor().Selection().size());
}
BENCHMARK(BM_EditorOverlay)->Unit(benchmark::kMicrosecond);

// Selects one body, or every body by a box around the whole pile.
void selectBodies(EditedPile& pile, int64_t bodies)
{
    if (bodies == 1)
    {
        pile.editor().MouseDown(k_bodyPoint, false);
        pile.editor().MouseUp(k_bodyPoint);
        return;
    }
    pile.editor().MouseDown(k_emptyPoint, false);
    pile.editor().MouseUp(b2Vec2(k_columns * k_spacing + 5.0f, k_columns * k_spacing + 5.0f));
}

// The frame that ends a turn of the selection (a move ends the same way): its undo step keeps
// where the bodies stood and stand.
void BM_EditorTurn(benchmark::State& state)
{
    EditedPile pile;
    selectBodies(pile, state.range(0));
    float angle = 0.0f;
    for (auto _ : state)
    {
        angle = -angle + 1.0f;
        pile.editor().RotateSelection(angle);
    }
    state.counters["selected"] = static_cast<double>(pile.editor().Selection().size());
}
BENCHMARK(BM_EditorTurn)->Arg(1)->Arg(k_bodies)->ArgName("bodies")->Unit(benchmark::kMillisecond);

void BM_EditorTurnUndo(benchmark::State& state)
{
    EditedPile pile;
    selectBodies(pile, state.range(0));
    pile.editor().RotateSelection(1.0f);
    for (auto _ : state)
    {
        pile.editor().Undo();
        pile.editor().Redo();
    }
}
BENCHMARK(BM_EditorTurnUndo)
    ->Arg(1)
    ->Arg(k_bodies)
    ->ArgName("bodies")
    ->Unit(benchmark::kMillisecond);

// The snapshot of every other edit (and of Play and a save): the level written as the library
// writes it.
void BM_EditorSnapshot(benchmark::State& state)
{
    EditedPile pile;
    std::string error;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            writeLevel(*pile.shell.CurrentTest()->GetWorld(), SceneNames(), error));
}
BENCHMARK(BM_EditorSnapshot)->Unit(benchmark::kMillisecond);

// Each kind of edit on the pile: what sets it up once, what readies each run (a selection the
// undo let go), and the edit itself, which every run makes anew from the same state.
struct EditKind
{
    const char* name;
    std::function<void(EditedPile&)> prepare;
    std::function<void(EditedPile&)> ready; // before each run, not timed; may be empty
    std::function<void(EditedPile&)> edit;
};

const b2Vec2 k_boxPoint(k_spacing * 2.0f, k_halfSize); // a box's centre
const b2Vec2 k_boxCorner = k_boxPoint + b2Vec2(k_halfSize, k_halfSize);

void clickBody(EditedPile& pile, b2Vec2 p)
{
    pile.editor().SetTool(EditorTool::Select);
    pile.editor().MouseDown(p, false);
    pile.editor().MouseUp(p);
}

void points(EditedPile& pile, EditorTool tool, std::vector<b2Vec2> points)
{
    pile.editor().SetTool(tool);
    for (const b2Vec2& p : points)
    {
        pile.editor().MouseDown(p, false);
        pile.editor().MouseUp(p);
    }
    pile.editor().Finish();
}

void hinge(EditedPile& pile, float x)
{
    pile.editor().SetJointKind(e_revoluteJoint);
    pile.editor().MouseDown(b2Vec2(x, k_halfSize), false);
    pile.editor().MouseUp(b2Vec2(x, -k_halfSize));
}

// An inspector edit of the selected joint's spring, as the panel makes it: values the library
// reads back a rounding away.
void inspectSpring(EditedPile& pile)
{
    b2Joint* joint = pile.editor().SelectedJoints().front();
    for (const JointValue* row : jointValues(joint))
    {
        std::string label = row->label;
        std::string error;
        if (label == "Stiffness")
            setJointValue(joint, *row, 4.5f, error);
        else if (label == "Damping")
            setJointValue(joint, *row, 0.37f, error);
    }
    pile.editor().CommitJointEdit();
}

// An inspector edit of the body at the box point, as the panel makes it.
void inspect(EditedPile& pile, const std::function<void(b2Body&)>& edit)
{
    edit(*pile.shell.CurrentTest()->SelectedBody());
    pile.editor().CommitInspected();
}

const EditKind k_editKinds[] = {
    {"box", [](EditedPile& p) { p.editor().SetTool(EditorTool::Box); }, nullptr,
     [](EditedPile& p)
     {
         p.editor().MouseDown(k_emptyPoint, false);
         p.editor().MouseUp(k_emptyPoint + b2Vec2(1.0f, 1.0f));
     }},
    {"circle", [](EditedPile& p) { p.editor().SetTool(EditorTool::Circle); }, nullptr,
     [](EditedPile& p)
     {
         p.editor().MouseDown(k_emptyPoint, false);
         p.editor().MouseUp(k_emptyPoint + b2Vec2(1.0f, 0.0f));
     }},
    {"polygon", [](EditedPile&) {}, nullptr,
     [](EditedPile& p)
     {
         points(p, EditorTool::Polygon,
                {k_emptyPoint, k_emptyPoint + b2Vec2(1, 0), k_emptyPoint + b2Vec2(0, 1)});
     }},
    {"edge", [](EditedPile&) {}, nullptr,
     [](EditedPile& p)
     {
         points(p, EditorTool::Edge,
                {k_emptyPoint, k_emptyPoint + b2Vec2(1, 0), k_emptyPoint + b2Vec2(2, 1)});
     }},
    {"chain", [](EditedPile&) {}, nullptr,
     [](EditedPile& p)
     {
         points(p, EditorTool::Chain,
                {k_emptyPoint, k_emptyPoint + b2Vec2(1, 0), k_emptyPoint + b2Vec2(2, 1)});
     }},
    {"revolute joint", [](EditedPile&) {}, nullptr, [](EditedPile& p) { hinge(p, 0.0f); }},
    {"gear",
     [](EditedPile& p)
     {
         hinge(p, 0.0f);
         hinge(p, k_spacing);
     },
     [](EditedPile& p)
     {
         b2Joint* joint = p.shell.CurrentTest()->GetWorld()->GetJointList();
         p.editor().SelectJoint(joint, false);
         p.editor().SelectJoint(joint->GetNext(), true);
     },
     [](EditedPile& p) { p.editor().SetJointKind(e_gearJoint); }},
    {"position", [](EditedPile& p) { clickBody(p, k_boxPoint); }, nullptr,
     [](EditedPile& p)
     {
         inspect(p,
                 [](b2Body& b)
                 {
                     std::string error;
                     setBodyPosition(&b, k_boxPoint + b2Vec2(0.0f, 30.0f), error);
                 });
     }},
    {"friction", [](EditedPile& p) { clickBody(p, k_boxPoint); }, nullptr,
     [](EditedPile& p)
     {
         inspect(p,
                 [](b2Body& b)
                 {
                     std::string error;
                     setFixtureFriction(b.GetFixtureList(), 0.7f, error);
                 });
     }},
    {"body type", [](EditedPile& p) { clickBody(p, k_boxPoint); }, nullptr,
     [](EditedPile& p)
     {
         inspect(p,
                 [](b2Body& b)
                 {
                     std::string error;
                     setBodyType(&b, b2_staticBody, error);
                 });
     }},
    // A distance joint between two boxes, given a spring.
    {"joint values",
     [](EditedPile& p)
     {
         p.editor().SetJointKind(e_distanceJoint);
         p.editor().MouseDown(b2Vec2(0.0f, k_halfSize), false);
         p.editor().MouseUp(b2Vec2(k_spacing * 2.0f, k_halfSize));
     },
     nullptr, inspectSpring},
    // Zoomed in, so that the handle picked is the corner's.
    {"vertex drag",
     [](EditedPile& p)
     {
         clickBody(p, k_boxPoint);
         p.editor().SetPixelSize(0.01f);
     },
     nullptr,
     [](EditedPile& p)
     {
         b2Vec2 out = k_boxCorner + b2Vec2(0.2f, 0.2f);
         p.editor().MouseDown(k_boxCorner, false);
         p.editor().MouseMove(out);
         p.editor().MouseUp(out);
     }},
    {"name", [](EditedPile& p) { clickBody(p, k_boxPoint); }, nullptr,
     [](EditedPile& p)
     { inspect(p, [&p](b2Body& b) { setName(p.shell.FileTest()->EditedNames(), &b, "crate"); }); }},
    {"delete", [](EditedPile&) {}, nullptr,
     [](EditedPile& p)
     {
         clickBody(p, k_boxPoint);
         p.editor().DeleteSelection();
     }},
    {"duplicate", [](EditedPile&) {}, nullptr,
     [](EditedPile& p)
     {
         clickBody(p, k_boxPoint);
         p.editor().DuplicateSelection();
     }},
    // Two bodies hinged to the ground and geared, duplicated with the ground: three bodies,
    // three joints.
    {"duplicate with joints",
     [](EditedPile& p)
     {
         hinge(p, 0.0f);
         hinge(p, k_spacing);
         b2Joint* joint = p.shell.CurrentTest()->GetWorld()->GetJointList();
         p.editor().SelectJoint(joint, false);
         p.editor().SelectJoint(joint->GetNext(), true);
         p.editor().SetJointKind(e_gearJoint);
         p.editor().SetPixelSize(0.01f);
     },
     nullptr,
     [](EditedPile& p)
     {
         // Off the hinges' anchors, where a click picks the joint (zoomed in).
         const b2Vec2 off(0.2f, 0.0f);
         clickBody(p, b2Vec2(0.0f, k_halfSize) + off);
         for (b2Vec2 at : {b2Vec2(k_spacing, k_halfSize) + off, b2Vec2(0.0f, -k_halfSize)})
         {
             p.editor().MouseDown(at, true);
             p.editor().MouseUp(at);
         }
         p.editor().DuplicateSelection();
     }},
};

// The frame that ends an edit of this kind; the undo between runs is not counted.
void BM_EditorEndEdit(benchmark::State& state, const EditKind* kind)
{
    EditedPile pile;
    kind->prepare(pile);
    for (auto _ : state)
    {
        if (kind->ready)
        {
            state.PauseTiming();
            kind->ready(pile);
            state.ResumeTiming();
        }
        kind->edit(pile);
        state.PauseTiming();
        pile.editor().Undo();
        state.ResumeTiming();
    }
}

// Its undo, or its redo, the other one between runs not counted.
void BM_EditorUndoRedo(benchmark::State& state, const EditKind* kind)
{
    EditedPile pile;
    kind->prepare(pile);
    if (kind->ready)
        kind->ready(pile);
    kind->edit(pile);
    bool undo = state.range(0) == 0;
    for (auto _ : state)
    {
        if (undo)
        {
            pile.editor().Undo();
            state.PauseTiming();
            pile.editor().Redo();
            state.ResumeTiming();
        }
        else
        {
            state.PauseTiming();
            pile.editor().Undo();
            state.ResumeTiming();
            pile.editor().Redo();
        }
    }
}

bool registerEditKinds()
{
    for (const EditKind& kind : k_editKinds)
    {
        std::string name = kind.name;
        benchmark::RegisterBenchmark(("BM_EditorEndEdit/" + name).c_str(), BM_EditorEndEdit, &kind)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_EditorUndoRedo/" + name).c_str(), BM_EditorUndoRedo,
                                     &kind)
            ->Arg(0)
            ->Arg(1)
            ->ArgName("redo")
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}
const bool g_editKindsRegistered = registerEditKinds();

// For scale: the whole frame of the edited level, drawn into the batches, and of the level
// playing.
void BM_LevelFrame(benchmark::State& state)
{
    EditedPile pile;
    if (state.range(0) != 0)
        pile.shell.PlayLevel();
    for (auto _ : state)
    {
        pile.shell.RunFrame();
        DebugDraw::Flush();
    }
}
BENCHMARK(BM_LevelFrame)->Arg(0)->Arg(1)->ArgName("playing")->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
