/*
 * Draws a collapsible section that turns the running scene's parameter table into widgets, one row
 * at a time. Values are edited through references, so a change goes straight into the shell's
 * values. The clip controls come first and appear even when the scene has no parameters.
 */
#include "Framework/Panel/SceneSection.h"

#include "Framework/Panel/ClipControls.h"
#include "Framework/Panel/Widgets.h"

#include <imgui.h>

#include <string>

namespace
{
constexpr const char* k_restartNote = " (at restart)";

// One parameter: a check box for a switch, else its label (saying when it acts) above a slider
// across the panel.
void paramControl(const SceneParam& param, float& value)
{
    // Every slider uses the id "##value", so the name pushed here is what tells the rows apart;
    // both ways out have to pop it.
    ImGui::PushID(param.name);
    std::string label =
        std::string(param.label) + (param.timing == ParamTiming::Restart ? k_restartNote : "");
    if (param.kind == ParamKind::Switch)
    {
        bool on = value != 0.0f;
        if (ImGui::Checkbox(label.c_str(), &on))
            value = on ? 1.0f : 0.0f;
        noteControl(param.name);
        ImGui::PopID();
        return;
    }
    ImGui::TextWrapped("%s", label.c_str());
    ImGui::SetNextItemWidth(-1.0f);
    if (param.kind == ParamKind::Count)
    {
        // The count lives in a float and is written back only when the slider moves, so drawing
        // alone never truncates it: 2.7 shows as 2 but stays 2.7 until then.
        int count = static_cast<int>(value);
        if (ImGui::SliderInt("##value", &count, static_cast<int>(param.min),
                             static_cast<int>(param.max), "%d", ImGuiSliderFlags_AlwaysClamp))
            value = static_cast<float>(count);
    }
    else
        ImGui::SliderFloat("##value", &value, param.min, param.max, sliderFormat(param).c_str(),
                           ImGuiSliderFlags_AlwaysClamp);
    noteControl(param.name);
    ImGui::PopID();
}

void paramControls(Shell& shell)
{
    SceneParamValues* values = shell.CurrentParams();
    if (values == nullptr || values->Table().count == 0)
    {
        ImGui::TextUnformatted("No parameters");
        return;
    }
    for (int row = 0; row < values->Table().count; ++row)
        paramControl(values->Table().rows[row], (*values)[row]);
    if (button("Reset", ImVec2(-1.0f, 0.0f)))
        shell.ResetParams();
}
} // namespace

void sceneSection(Shell& shell)
{
    if (!sectionHeader("Scene"))
        return;
    clipControls();
    paramControls(shell);
}
