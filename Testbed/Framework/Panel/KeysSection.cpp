/*
 * Prints the shared keys, then the running scene's own, looked up by scene name on every frame the
 * section is open.
 */
#include "Framework/Panel/KeysSection.h"

#include "Framework/KeysHelp.h"
#include "Framework/Panel/Widgets.h"

#include <imgui.h>

#include <vector>

namespace
{
void keyLines(const std::vector<KeyHelp>& keys)
{
    for (const KeyHelp& key : keys)
        ImGui::TextWrapped("%s: %s", key.input.c_str(), key.action.c_str());
}
} // namespace

void keysSection(Shell& shell)
{
    if (!sectionHeader("Keys"))
        return;
    keyLines(commonKeys());
    ImGui::Separator();
    const char* scene = shell.SceneName(shell.testIndex);
    const std::vector<KeyHelp> own = sceneKeys(scene);
    // With no keys the heading says so, and keyLines then draws nothing.
    ImGui::TextWrapped("%s%s", scene, own.empty() ? ": no keys of its own" : ":");
    keyLines(own);
}
