/*
 * Draws the panel's level editor section anew each frame and turns clicks into calls on the shell
 * and its LevelEditor. The mode buttons and the question about unsaved edits are drawn whenever
 * the section is open, the tools and values below them only while a level is being edited. Tools,
 * joint kind, body type and grid are read from the editor every frame and written back on a
 * change, so no copy of them is kept here. Only the rotation angle and last frame's two flags live
 * in this code.
 */
#include "Framework/Panel/EditorSection.h"

#include "Framework/BodyInspector.h"
#include "Framework/Panel/Widgets.h"

#include <imgui.h>

#include <iterator>

namespace
{
constexpr float k_rotateStepDegrees = 15.0f;
constexpr int k_toolColumns = 2;

// The rotation the Rotate button turns the selection by, kept between frames.
float g_rotateDegrees = k_rotateStepDegrees;
// Whether a level was edited, and Restart asked, in the last frame: the section comes into view
// when either starts.
bool g_wasActive = false;
bool g_wasAsked = false;

void modeButtons(Shell& shell)
{
    if (button("Edit"))
        shell.EditLevel();
    ImGui::SameLine();
    if (button("Play"))
        shell.PlayLevel();
    ImGui::SameLine();
    if (button("Stop"))
        shell.StopLevel();
    ImGui::SameLine();
    if (button("New"))
        shell.NewLevel();
    // Without a share function the button is not drawn at all; the width of -1 stretches it to the
    // right edge.
    if (shell.ShareFunction() != nullptr && button("Share", ImVec2(-1.0f, 0.0f)))
        shell.ShareFunction()();
}

void toolButtons(LevelEditor& editor)
{
    int column = 0;
    for (const EditorToolName& row : k_editorTools)
    {
        if (row.tool == EditorTool::Joint)
            continue;
        // Counts drawn tools only, so skipping Joint leaves no gap: column 0 starts a row, column
        // 1 joins it at half the width, column 2 starts the next.
        if (column++ % k_toolColumns != 0)
            ImGui::SameLine(ImGui::GetContentRegionAvail().x / 2.0f);
        if (ImGui::RadioButton(row.name, editor.Tool() == row.tool))
            editor.SetTool(row.tool);
        noteControl(std::string("Tool/") + row.name);
    }
    bool jointTool = editor.Tool() == EditorTool::Joint;
    // Clicking the radio button hands the current kind back through SetJointKind, the same call
    // the list beside it makes.
    if (ImGui::RadioButton("joint", jointTool))
        editor.SetJointKind(editor.JointKind());
    noteControl("Tool/joint");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(-1.0f);
    if (ImGui::BeginCombo("##jointKind", jointKindName(editor.JointKind())))
    {
        for (b2JointType kind : k_editorJointKinds)
            if (ImGui::Selectable(jointKindName(kind), kind == editor.JointKind()))
                editor.SetJointKind(kind);
        ImGui::EndCombo();
    }
    noteControl("Joint kind");
}

void newBodyType(LevelEditor& editor)
{
    int type = editor.NewBodyType();
    ImGui::SetNextItemWidth(-1.0f);
    // The chosen index is cast straight to b2BodyType, so the names must stay in the enum's order:
    // static 0, kinematic 1, dynamic 2.
    if (ImGui::Combo("##newBodyType", &type, "static\0kinematic\0dynamic\0"))
        editor.SetNewBodyType(static_cast<b2BodyType>(type));
    noteControl("New body type");
}

void commandButtons(LevelEditor& editor)
{
    if (button("Finish"))
        editor.Finish();
    ImGui::SameLine();
    // BeginDisabled and EndDisabled are called whatever the condition, so they stay paired even
    // when the click changes what CanUndo returns.
    ImGui::BeginDisabled(!editor.CanUndo());
    if (button("Undo"))
        editor.Undo();
    ImGui::EndDisabled();
    ImGui::SameLine();
    ImGui::BeginDisabled(!editor.CanRedo());
    if (button("Redo"))
        editor.Redo();
    ImGui::EndDisabled();
    if (button("Delete"))
        editor.DeleteSelection();
    ImGui::SameLine();
    if (button("Duplicate"))
        editor.DuplicateSelection();
    if (button("Rotate"))
        editor.RotateSelection(g_rotateDegrees);
    ImGui::SameLine();
    ImGui::SetNextItemWidth(-1.0f);
    ImGui::InputFloat("##degrees", &g_rotateDegrees, 0.0f, 0.0f, "%.1f deg");
    noteControl("Rotate degrees");
}

void gridControls(LevelEditor& editor)
{
    // A grid size of 0 means no snapping; ticking the box takes the size from GridStep.
    bool snapping = editor.GridSize() > 0.0f;
    if (ImGui::Checkbox("Grid", &snapping))
        editor.SetGridSize(snapping ? editor.GridStep() : 0.0f);
    noteControl("Grid");
    ImGui::SameLine();
    float step = editor.GridStep();
    ImGui::SetNextItemWidth(-1.0f);
    // Enter applies the step, so a 0 typed on the way to 0.25 is not passed on.
    if (ImGui::InputFloat("##gridStep", &step, 0.0f, 0.0f, "%.2f m",
                          ImGuiInputTextFlags_EnterReturnsTrue))
        editor.SetGridStep(step);
    noteControl("Grid size");
}

// A pulley's ground anchors stand above its anchors until they are given here.
void pulleyControls(LevelEditor& editor)
{
    if (editor.Tool() != EditorTool::Joint || editor.JointKind() != e_pulleyJoint)
        return;
    std::optional<b2Vec2>* grounds[] = {&editor.pulleyGroundA, &editor.pulleyGroundB};
    const char* labels[] = {"Ground A above anchor", "Ground B above anchor"};
    for (size_t i = 0; i < std::size(grounds); ++i)
    {
        // Both rows use the label "##ground"; the pushed index keeps their ImGui IDs apart.
        ImGui::PushID(static_cast<int>(i));
        bool above = !grounds[i]->has_value();
        // Unticking gives the anchor a point at the origin, so its field appears below in the same
        // frame; ticking clears the point.
        if (ImGui::Checkbox(labels[i], &above))
            *grounds[i] = above ? std::nullopt : std::optional<b2Vec2>(b2Vec2_zero);
        if (grounds[i]->has_value())
        {
            b2Vec2 point = **grounds[i];
            ImGui::SetNextItemWidth(-1.0f);
            // Edits a copy, through x and the y that follows it in memory; an infinite or NaN
            // coordinate is dropped and the old point stays.
            if (ImGui::InputFloat2("##ground", &point.x, "%.2f") && point.IsValid())
                *grounds[i] = point;
        }
        ImGui::PopID();
    }
}

void dropQuestion(Shell& shell)
{
    if (!shell.DropAsked())
        return;
    message("This drops the unsaved edits", true);
    if (button("Drop edits"))
        shell.ConfirmDrop();
    ImGui::SameLine();
    if (button("Keep"))
        shell.CancelDrop();
}
} // namespace

void editorSection(Shell& shell)
{
    LevelEditor& editor = shell.Editor();
    // The section opens and comes into view by itself when a level starts to be edited (F2, say)
    // and when a request asks about unsaved edits.
    bool show = (editor.Active() && !g_wasActive) || (shell.DropAsked() && !g_wasAsked);
    // Stored before the early return, so a closed section tracks them too. Each start forces the
    // section open for one frame, after which the user can close it.
    g_wasActive = editor.Active();
    g_wasAsked = shell.DropAsked();
    if (show)
        ImGui::SetNextItemOpen(true);
    bool open = sectionHeader("Level editor");
    if (show)
        ImGui::SetScrollHereY(0.0f);
    if (!open)
        return;
    modeButtons(shell);
    dropQuestion(shell);
    if (!editor.Editing())
    {
        ImGui::TextWrapped(editor.Active() ? "Playing: Stop brings the level back"
                                           : "Edit (F2) stops the scene and makes it a level");
        return;
    }
    toolButtons(editor);
    newBodyType(editor);
    pulleyControls(editor);
    commandButtons(editor);
    gridControls(editor);
    if (!editor.Message().empty())
        message(editor.Message(), true);
}
