/*
 * Lists the scene file's warnings in one colour, cutting a long list short and giving the number
 * left out.
 */
#include "Framework/Panel/FileWarnings.h"

#include "Framework/Panel/Widgets.h"

#include <imgui.h>

namespace
{
// A file may hold thousands of misspelt keys: the panel lists this many, standard error all.
constexpr size_t k_listedWarnings = 10;
const ImVec4 k_warningColor(1.0f, 0.8f, 0.2f, 1.0f);
} // namespace

void fileWarnings(const std::vector<std::string>& warnings)
{
    if (warnings.empty())
        return;
    // Pushed after the early return, so every path that pushes the colour also reaches the pop.
    ImGui::PushStyleColor(ImGuiCol_Text, k_warningColor);
    ImGui::Text(warnings.size() == 1 ? "%zu warning" : "%zu warnings", warnings.size());
    noteControl("Warnings");
    for (size_t i = 0; i < warnings.size() && i < k_listedWarnings; ++i)
    {
        ImGui::Bullet();
        ImGui::TextWrapped("%s", warnings[i].c_str());
        noteControl("Warning " + std::to_string(i + 1));
    }
    // With 12 warnings, 10 are listed and this line says "and 2 more".
    if (warnings.size() > k_listedWarnings)
        ImGui::TextWrapped("and %zu more on standard error", warnings.size() - k_listedWarnings);
    ImGui::PopStyleColor();
}
