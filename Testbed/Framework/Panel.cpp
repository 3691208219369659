#include "Framework/Panel.h"

#include "Framework/PanelSections.h"

#include <imgui.h>

#include <sys/stat.h>

#include <cstdio>
#include <iterator>
#include <string>

namespace
{
constexpr float k_hertzStep = 1.0f;
constexpr float k_drawGroupHeight = 275.0f;
constexpr int k_pathFieldSize = 4096;

constexpr ImGuiWindowFlags k_panelFlags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove |
                                          ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse |
                                          ImGuiWindowFlags_NoSavedSettings;

// Made when drawn: the renderer's colour is another file's static object.
ImVec4 errorColor()
{
    const b2Color& color = DebugDraw::k_errorTextColor;
    return ImVec4(color.r, color.g, color.b, 1.0f);
}

// What the "Scene file" section keeps between frames.
struct SceneFileControls
{
    bool started = false;
    // The panel's toolkit edits a fixed buffer; the std::string form is not in every build of it.
    char field[k_pathFieldSize] = {};
    std::string path;
    int decimalFloats = 0;
    std::string replacing; // the existing file Save as waits to replace
    std::string message;
    std::string messagePath; // the path the message is about: it goes when the field changes
    bool messageIsError = false;
};
SceneFileControls g_sceneFileControls;

bool sceneName(void* data, int index, const char** name)
{
    *name = static_cast<const Shell*>(data)->SceneName(index);
    return true;
}

bool fileExists(const std::string& path)
{
    struct stat status;
    return ::stat(path.c_str(), &status) == 0;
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
    // The list opens tall enough for every scene: ImGui's default shows eight.
    ImGui::Combo("##Tests", &shell.testSelection, sceneName, &shell, shell.testCount,
                 shell.testCount);
    ImGui::Separator();
}

void solverControls(Shell& shell)
{
    Settings& settings = shell.settings;
    bool edited = settingControls(settings, SettingsControl::Spinner);
    edited |= ImGui::InputFloat(k_hertzSetting.label, &shell.settingsHz, k_hertzStep,
                                10.0f * k_hertzStep, "%.1f");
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
void report(SceneFileControls& controls, const std::string& message, bool isError)
{
    controls.message = message;
    controls.messagePath = controls.path;
    controls.messageIsError = isError;
}

void openFile(Shell& shell, SceneFileControls& controls)
{
    std::string error;
    if (shell.OpenSceneFile(controls.path, error))
        report(controls, "Opened " + fileNameOf(controls.path), false);
    else
        report(controls, error, true);
}

void saveFile(Shell& shell, SceneFileControls& controls)
{
    std::string error;
    if (shell.SaveWorld(controls.path, controls.decimalFloats != 0, error))
        report(controls, "Saved " + fileNameOf(controls.path), false);
    else
        report(controls, error, true);
}

void askSave(Shell& shell, SceneFileControls& controls)
{
    // A file that cannot be replaced is refused at once, not offered for replacing.
    std::string refusal = writeRefusal(controls.path);
    if (!refusal.empty())
    {
        report(controls, refusal, true);
        return;
    }
    if (!fileExists(controls.path))
    {
        saveFile(shell, controls);
        return;
    }
    controls.replacing = controls.path;
    report(controls, fileNameOf(controls.path) + " exists", false);
}

// An existing file is replaced only after a second, confirming click.
void confirmReplace(Shell& shell, SceneFileControls& controls)
{
    if (ImGui::Button("Replace file"))
    {
        controls.replacing.clear();
        saveFile(shell, controls);
    }
    ImGui::SameLine();
    if (ImGui::Button("Cancel"))
    {
        controls.replacing.clear();
        controls.message.clear();
    }
}

void message(const SceneFileControls& controls)
{
    if (controls.messageIsError)
        ImGui::PushStyleColor(ImGuiCol_Text, errorColor());
    ImGui::TextWrapped("%s", controls.message.c_str());
    if (controls.messageIsError)
        ImGui::PopStyleColor();
}

void sceneFileSection(Shell& shell)
{
    SceneFileControls& controls = g_sceneFileControls;
    SceneFile& file = shell.SceneFileState();
    if (!controls.started)
    {
        std::snprintf(controls.field, sizeof(controls.field), "%s", file.Path().c_str());
        controls.started = true;
    }
    ImGui::Separator();
    ImGui::TextUnformatted("Scene file");
    ImGui::SetNextItemWidth(-1.0f);
    bool entered = ImGui::InputText("##Path", controls.field, sizeof(controls.field),
                                    ImGuiInputTextFlags_EnterReturnsTrue);
    controls.path = controls.field;
    if (controls.path != controls.messagePath)
    {
        controls.replacing.clear();
        controls.message.clear();
    }
    if (ImGui::Button("Open") || entered)
        openFile(shell, controls);
    ImGui::SameLine();
    if (ImGui::Button("Save as"))
        askSave(shell, controls);
    ImGui::SameLine();
    ImGui::Checkbox("Watch", &file.watch);
    ImGui::RadioButton("Hex", &controls.decimalFloats, 0);
    ImGui::SameLine();
    ImGui::RadioButton("Decimal", &controls.decimalFloats, 1);
    if (!controls.replacing.empty())
        confirmReplace(shell, controls);
    if (!controls.message.empty())
        message(controls);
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
    ImGui::SetNextWindowPos(ImVec2(static_cast<float>(shell.width - Shell::k_panelWidth), 0.0f));
    ImGui::SetNextWindowSize(
        ImVec2(static_cast<float>(Shell::k_panelWidth), static_cast<float>(shell.height)));
    ImGui::Begin("Panel", nullptr, k_panelFlags);
    ImGui::PushItemWidth(-80.0f);
    sceneList(shell);
    solverControls(shell);
    drawGroup(shell.settings);
    buttons(shell);
    sceneFileSection(shell);
    sceneSection(shell);
    selectionSection(shell);
    ImGui::PopItemWidth();
    ImGui::End();
}
