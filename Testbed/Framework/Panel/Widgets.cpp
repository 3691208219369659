#include "Framework/Panel/Widgets.h"

#include "Framework/DebugDraw.h"

#include <cmath>

namespace
{
// The controls drawn in this frame, for the layout log; kept only while a log asks for them.
std::vector<PanelControl> g_controls;
bool g_recordControls = false;

// Made when drawn: the renderer's colour is another file's static object.
ImVec4 errorColor()
{
    const b2Color& color = DebugDraw::k_errorTextColor;
    return ImVec4(color.r, color.g, color.b, 1.0f);
}
} // namespace

bool sectionHeader(const char* label, ImGuiTreeNodeFlags flags)
{
    constexpr float k_headerPaddingY = 0.0f;
    constexpr float k_headerSpacingY = 1.0f;
    const ImGuiStyle& style = ImGui::GetStyle();
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(style.FramePadding.x, k_headerPaddingY));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(style.ItemSpacing.x, k_headerSpacingY));
    bool open = ImGui::CollapsingHeader(label, flags);
    ImGui::PopStyleVar(2);
    // A section opened near the bottom would open out of sight: the panel scrolls its header up
    // as far as the panel's length allows.
    if (open && ImGui::IsItemToggledOpen())
        ImGui::SetScrollHereY(0.0f);
    noteControl(label);
    return open;
}

bool button(const char* label, const ImVec2& size)
{
    bool pressed = ImGui::Button(label, size);
    noteControl(label);
    return pressed;
}

void message(const std::string& text, bool isError)
{
    if (isError)
        ImGui::PushStyleColor(ImGuiCol_Text, errorColor());
    ImGui::TextWrapped("%s", text.c_str());
    if (isError)
        ImGui::PopStyleColor();
}

void noteControl(const std::string& name)
{
    if (!g_recordControls)
        return;
    ImVec2 min = ImGui::GetItemRectMin();
    ImVec2 size = ImGui::GetItemRectSize();
    g_controls.push_back({name, static_cast<int>(min.x), static_cast<int>(min.y),
                          static_cast<int>(size.x), static_cast<int>(size.y)});
}

void recordPanelControls(bool record)
{
    g_recordControls = record;
}

void clearPanelControls()
{
    g_controls.clear();
}

const std::vector<PanelControl>& panelControls()
{
    return g_controls;
}

std::string panelControlLines(float scale)
{
    auto pixels = [scale](int panelPixels)
    { return std::to_string(std::lround(scale * static_cast<float>(panelPixels))); };
    std::string lines;
    for (const PanelControl& control : g_controls)
        lines += pixels(control.x) + ' ' + pixels(control.y) + ' ' + pixels(control.width) + ' ' +
                 pixels(control.height) + ' ' + control.name + '\n';
    return lines;
}
