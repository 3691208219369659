#include "Framework/Panel/SceneListSection.h"

#include "Framework/Panel/Widgets.h"

#include <imgui.h>

#include <algorithm>
#include <iterator>

namespace
{
constexpr float k_hertzStep = 1.0f;
// Half ImGui's window padding above and below the draw group's contents.
constexpr float k_drawGroupPaddingY = 4.0f;

bool sceneName(void* data, int index, const char** name)
{
    *name = static_cast<const Shell*>(data)->SceneName(index);
    return true;
}

// The controls of one kind, in the order of the settings table; true when one was edited.
bool settingControls(Settings& settings, SettingsControl control)
{
    bool edited = false;
    for (const IntSetting& setting : k_intSettings)
    {
        if (setting.control != control)
            continue;
        int32& value = settings.*setting.field;
        if (control == SettingsControl::Spinner)
            edited |= ImGui::InputInt(setting.label, &value);
        else
            edited |= ImGui::CheckboxFlags(setting.label, &value, 1);
        noteControl(setting.label);
    }
    return edited;
}

void sceneList(Shell& shell)
{
    ImGui::TextUnformatted("Tests");
    ImGui::SetNextItemWidth(-1.0f);
    // The list opens tall enough for every scene: ImGui's default shows eight.
    ImGui::Combo("##Tests", &shell.testSelection, sceneName, &shell, shell.testCount,
                 shell.testCount);
    noteControl("Tests");
    ImGui::Separator();
}

void solverControls(Shell& shell)
{
    Settings& settings = shell.settings;
    bool edited = settingControls(settings, SettingsControl::Spinner);
    edited |= ImGui::InputFloat(k_hertzSetting.label, &shell.settingsHz, k_hertzStep,
                                10.0f * k_hertzStep, "%.1f");
    noteControl(k_hertzSetting.label);
    if (edited)
        shell.ClampPanelValues();
    settingControls(settings, SettingsControl::WorldSwitch);
}

// Tall enough for its title and its check boxes, and no taller: the panel's sections need the room.
float drawGroupHeight()
{
    const ImGuiStyle& style = ImGui::GetStyle();
    int flags = static_cast<int>(std::count_if(
        std::begin(k_intSettings), std::end(k_intSettings),
        [](const IntSetting& setting) { return setting.control == SettingsControl::DrawFlag; }));
    float title = ImGui::GetTextLineHeightWithSpacing() + style.ItemSpacing.y; // and its separator
    float checkBoxes = flags * ImGui::GetFrameHeightWithSpacing() - style.ItemSpacing.y;
    return title + checkBoxes + 2.0f * k_drawGroupPaddingY;
}

void drawGroup(Settings& settings)
{
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding,
                        ImVec2(ImGui::GetStyle().WindowPadding.x, k_drawGroupPaddingY));
    ImGui::BeginChild("Draw", ImVec2(0.0f, drawGroupHeight()), true);
    ImGui::PopStyleVar();
    ImGui::TextUnformatted("Draw");
    ImGui::Separator();
    settingControls(settings, SettingsControl::DrawFlag);
    ImGui::EndChild();
}

struct ShellButton
{
    const char* label;
    void (*press)(Shell&);
};

// Two to a row, read left to right and down: the sections below need the room.
constexpr ShellButton k_shellButtons[] = {
    {"Pause", [](Shell& shell) { shell.Pause(); }},
    {"Single Step", [](Shell& shell) { shell.SingleStep(); }},
    {"Restart", [](Shell& shell) { shell.Restart(); }},
    {"Quit", [](Shell& shell) { shell.Quit(0); }},
};
constexpr int k_buttonsPerRow = 2;

void buttons(Shell& shell)
{
    float spacing = ImGui::GetStyle().ItemSpacing.x;
    const ImVec2 size((ImGui::GetContentRegionAvail().x - spacing) / k_buttonsPerRow, 0.0f);
    int column = 0;
    for (const ShellButton& shellButton : k_shellButtons)
    {
        if (column++ % k_buttonsPerRow != 0)
            ImGui::SameLine();
        if (button(shellButton.label, size))
            shellButton.press(shell);
    }
}
} // namespace

void sceneListSection(Shell& shell)
{
    sceneList(shell);
    solverControls(shell);
    drawGroup(shell.settings);
    buttons(shell);
}
