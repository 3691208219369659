#include "Framework/Panel.h"

#include <imgui.h>

namespace
{
constexpr float k_hertzStep = 1.0f;
constexpr float k_drawGroupHeight = 275.0f;

constexpr ImGuiWindowFlags k_panelFlags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove |
                                          ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse |
                                          ImGuiWindowFlags_NoSavedSettings;

bool sceneName(void* data, int index, const char** name)
{
    *name = static_cast<const TestEntry*>(data)[index].name;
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
    }
    return edited;
}

void sceneList(Shell& shell)
{
    ImGui::TextUnformatted("Tests");
    ImGui::SetNextItemWidth(-1.0f);
    void* entries = const_cast<TestEntry*>(shell.Entries());
    // The list opens tall enough for every scene: ImGui's default shows eight.
    ImGui::Combo("##Tests", &shell.testSelection, sceneName, entries, shell.testCount,
                 shell.testCount);
    ImGui::Separator();
}

void solverControls(Shell& shell)
{
    Settings& settings = shell.settings;
    bool edited = settingControls(settings, SettingsControl::Spinner);
    edited |=
        ImGui::InputFloat("Hertz", &shell.settingsHz, k_hertzStep, 10.0f * k_hertzStep, "%.1f");
    if (edited)
        shell.ClampPanelValues();
    settingControls(settings, SettingsControl::WorldSwitch);
}

void drawGroup(Settings& settings)
{
    ImGui::BeginChild("Draw", ImVec2(0.0f, k_drawGroupHeight), true);
    ImGui::TextUnformatted("Draw");
    ImGui::Separator();
    settingControls(settings, SettingsControl::DrawFlag);
    ImGui::EndChild();
}

void buttons(Shell& shell)
{
    const ImVec2 fullWidth(-1.0f, 0.0f);
    if (ImGui::Button("Pause", fullWidth))
        shell.Pause();
    if (ImGui::Button("Single Step", fullWidth))
        shell.SingleStep();
    if (ImGui::Button("Restart", fullWidth))
        shell.Restart();
    if (ImGui::Button("Quit", fullWidth))
        shell.Quit(0);
}
} // namespace

void drawPanel(Shell& shell)
{
    ImGui::SetNextWindowPos(ImVec2(static_cast<float>(shell.width - Shell::k_panelWidth), 0.0f));
    ImGui::SetNextWindowSize(
        ImVec2(static_cast<float>(Shell::k_panelWidth), static_cast<float>(shell.height)));
    ImGui::Begin("Panel", nullptr, k_panelFlags);
    ImGui::PushItemWidth(-80.0f);
    sceneList(shell);
    solverControls(shell);
    drawGroup(shell.settings);
    buttons(shell);
    ImGui::PopItemWidth();
    ImGui::End();
}
