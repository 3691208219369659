/*
 * Draws the running scene's parameters as check boxes and sliders that write into the shell's
 * values through references. It calls ImGui directly for the header, the controls and the Reset
 * button, so none of them is entered in the panel's layout log.
 */
#include "Framework/PanelSections.h"

#include <imgui.h>

namespace
{
constexpr const char* k_restartNote = " (at restart)";

// One parameter: its label (with when it acts) above a control across the panel.
void paramControl(const SceneParam& param, float& value)
{
    // Keeps apart the sliders, which share the id "##value"; each return must pop it.
    ImGui::PushID(param.name);
    if (param.kind == ParamKind::Switch)
    {
        // Any non-zero value shows as on. A click stores exactly 1 or 0, and an untouched box
        // leaves the number as it was.
        bool on = value != 0.0f;
        std::string label =
            std::string(param.label) + (param.timing == ParamTiming::Restart ? k_restartNote : "");
        if (ImGui::Checkbox(label.c_str(), &on))
            value = on ? 1.0f : 0.0f;
        ImGui::PopID();
        return;
    }
    ImGui::Text("%s%s", param.label, param.timing == ParamTiming::Restart ? k_restartNote : "");
    ImGui::SetNextItemWidth(-1.0f);
    if (param.kind == ParamKind::Count)
    {
        int count = static_cast<int>(value);
        if (ImGui::SliderInt("##value", &count, static_cast<int>(param.min),
                             static_cast<int>(param.max), "%d", ImGuiSliderFlags_AlwaysClamp))
            value = static_cast<float>(count);
    }
    else
        ImGui::SliderFloat("##value", &value, param.min, param.max, "%.3g",
                           ImGuiSliderFlags_AlwaysClamp);
    ImGui::PopID();
}
} // namespace

void sceneSection(Shell& shell)
{
    if (!ImGui::CollapsingHeader("Scene"))
        return;
    SceneParamValues* values = shell.CurrentParams();
    // Returns before the Reset button too, since there is nothing to reset.
    if (values == nullptr || values->Table().count == 0)
    {
        ImGui::TextUnformatted("No parameters");
        return;
    }
    for (int row = 0; row < values->Table().count; ++row)
        paramControl(values->Table().rows[row], (*values)[row]);
    if (ImGui::Button("Reset", ImVec2(-1.0f, 0.0f)))
        shell.ResetParams();
}
