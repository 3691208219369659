#include "Framework/Panel/Panel.h"

#include "Framework/Panel/EditorSection.h"
#include "Framework/Panel/KeysSection.h"
#include "Framework/Panel/OpenFileSection.h"
#include "Framework/Panel/PlotSection.h"
#include "Framework/Panel/SceneFileSection.h"
#include "Framework/Panel/SceneListSection.h"
#include "Framework/Panel/SceneSection.h"
#include "Framework/Panel/SelectionSection.h"
#include "Framework/Panel/Widgets.h"

#include <imgui.h>

#include <string>

namespace
{
// No scroll bar: one would narrow the panel and move its fields whenever an open section makes it
// taller than the window. The wheel over the panel scrolls it.
constexpr ImGuiWindowFlags k_panelFlags =
    ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize |
    ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoScrollbar;

// The two file sections hand each other what they are asked for: the path field a folder to show
// in the list, the list a file to open through the field.
void showFolder(const std::string& folder)
{
    if (!folder.empty())
        showInOpenFile(folder);
}

void openChosen(Shell& shell, const std::string& path)
{
    if (!path.empty())
        showFolder(openInSceneFile(shell, path));
}
} // namespace

void addMissingGlyphBox()
{
    // ProggyClean, ImGui's own font: 7 pixels a character, 13 a line.
    constexpr int k_boxWidth = 5;
    constexpr int k_boxHeight = 9;
    constexpr float k_advance = 7.0f;
    const ImVec2 k_offset(1.0f, 2.0f);
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    ImFont* font = atlas.AddFontDefault();
    int rectIndex = atlas.AddCustomRectFontGlyph(font, IM_UNICODE_CODEPOINT_INVALID, k_boxWidth,
                                                 k_boxHeight, k_advance, k_offset);
    atlas.Build();
    unsigned char* pixels = nullptr;
    int atlasWidth = 0;
    int atlasHeight = 0;
    atlas.GetTexDataAsRGBA32(&pixels, &atlasWidth, &atlasHeight);
    const ImFontAtlasCustomRect& rect = *atlas.GetCustomRectByIndex(rectIndex);
    for (int y = 0; y < rect.Height; ++y)
        for (int x = 0; x < rect.Width; ++x)
        {
            bool edge = x == 0 || y == 0 || x + 1 == rect.Width || y + 1 == rect.Height;
            ImU32* pixel =
                reinterpret_cast<ImU32*>(pixels) + (rect.Y + y) * atlasWidth + rect.X + x;
            *pixel = edge ? IM_COL32_WHITE : IM_COL32_BLACK_TRANS;
        }
}

void drawPanel(Shell& shell)
{
    drawPanel(shell, static_cast<float>(shell.width), static_cast<float>(shell.height));
}

void drawPanel(Shell& shell, float displayWidth, float displayHeight)
{
    constexpr float k_width = static_cast<float>(Shell::k_panelWidth);
    ImGui::SetNextWindowPos(ImVec2(displayWidth - k_width, 0.0f));
    ImGui::SetNextWindowSize(ImVec2(k_width, displayHeight));
    ImGui::Begin("Panel", nullptr, k_panelFlags);
    clearPanelControls();
    ImGui::PushItemWidth(-80.0f);
    sceneListSection(shell);
    showFolder(sceneFileSection(shell));
    sceneSection(shell);
    selectionSection(shell);
    plotSection(shell);
    openChosen(shell, openFileSection(shell, sceneFilePath()));
    keysSection(shell);
    editorSection(shell);
    ImGui::PopItemWidth();
    ImGui::End();
}
