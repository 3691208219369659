#include "Framework/Panel.h"

#include <imgui.h>

#include <iterator>

namespace
{
constexpr float k_hertzStep = 1.0f;
constexpr float k_drawGroupHeight = 275.0f;

constexpr ImGuiWindowFlags k_panelFlags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove |
                                          ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse |
                                          ImGuiWindowFlags_NoSavedSettings;

struct FlagControl
{
    const char* label;
    int32 Settings::*flag;
};

const FlagControl k_worldSwitches[] = {
    {"Sleep", &Settings::enableSleep},
    {"Warm Starting", &Settings::enableWarmStarting},
    {"Time of Impact", &Settings::enableTimeOfImpact},
    {"Sub-Stepping", &Settings::enableSubStepping},
};

const FlagControl k_drawFlags[] = {
    {"Shapes", &Settings::drawShapes},
    {"Joints", &Settings::drawJoints},
    {"AABBs", &Settings::drawAABBs},
    {"Contact Points", &Settings::drawContactPoints},
    {"Contact Normals", &Settings::drawContactNormals},
    {"Contact Impulses", &Settings::drawContactImpulses},
    {"Friction Impulses", &Settings::drawFrictionImpulses},
    {"Center of Masses", &Settings::drawCentersOfMass},
    {"Statistics", &Settings::drawStatistics},
    {"Profile", &Settings::drawProfile},
};

bool sceneName(void* data, int index, const char** name)
{
    *name = static_cast<const TestEntry*>(data)[index].name;
    return true;
}

void flagBoxes(Settings& settings, const FlagControl* begin, const FlagControl* end)
{
    for (const FlagControl* control = begin; control != end; ++control)
        ImGui::CheckboxFlags(control->label, &(settings.*control->flag), 1);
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
    bool edited = ImGui::InputInt("Vel Iters", &settings.velocityIterations);
    edited |= ImGui::InputInt("Pos Iters", &settings.positionIterations);
    edited |=
        ImGui::InputFloat("Hertz", &shell.settingsHz, k_hertzStep, 10.0f * k_hertzStep, "%.1f");
    if (edited)
        shell.ClampPanelValues();
    flagBoxes(settings, std::begin(k_worldSwitches), std::end(k_worldSwitches));
}

void drawGroup(Settings& settings)
{
    ImGui::BeginChild("Draw", ImVec2(0.0f, k_drawGroupHeight), true);
    ImGui::TextUnformatted("Draw");
    ImGui::Separator();
    flagBoxes(settings, std::begin(k_drawFlags), std::end(k_drawFlags));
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

void DrawPanel(Shell& shell)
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
