#include "Framework/Panel.h"

#include "Framework/FolderListing.h"
#include "Framework/KeysHelp.h"
#include "Framework/PanelSections.h"

#include <imgui.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iterator>
#include <string>

namespace
{
constexpr float k_hertzStep = 1.0f;
// Half ImGui's window padding above and below the draw group's contents.
constexpr float k_drawGroupPaddingY = 4.0f;
constexpr int k_pathFieldSize = 4096;

// No scroll bar: one would narrow the panel and move its fields whenever an open section makes it
// taller than the window. The wheel over the panel scrolls it.
constexpr ImGuiWindowFlags k_panelFlags =
    ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize |
    ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoScrollbar;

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

// What the "Open file" section keeps between frames: the folder it shows, listed again once a
// second while the section is open, and the files opened in this run, latest first.
constexpr float k_fileListHeight = 150.0f;
constexpr std::chrono::seconds k_relistInterval(1);
struct OpenDialog
{
    std::string folder;
    std::vector<FolderEntry> entries;
    std::string error;
    bool listed = false;
    std::chrono::steady_clock::time_point listedAt;
    bool expand = false; // open the section on the next frame
    std::vector<std::string> opened;
    std::string lastSeen; // the scene file last seen running
};
OpenDialog g_openDialog;

void showFolder(OpenDialog& dialog, const std::string& folder)
{
    dialog.folder = folder;
    dialog.listed = false;
}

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

bool isFolder(const std::string& path)
{
    struct stat status;
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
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

void buttons(Shell& shell)
{
    const ImVec2 fullWidth(-1.0f, 0.0f);
    if (button("Pause", fullWidth))
        shell.Pause();
    if (button("Single Step", fullWidth))
        shell.SingleStep();
    if (button("Restart", fullWidth))
        shell.Restart();
    if (button("Quit", fullWidth))
        shell.Quit(0);
}
void report(SceneFileControls& controls, const std::string& message, bool isError)
{
    controls.message = message;
    controls.messagePath = controls.path;
    controls.messageIsError = isError;
}

// A folder typed in the path field is shown in the "Open file" section.
void openFile(Shell& shell, SceneFileControls& controls)
{
    if (isFolder(controls.path))
    {
        showFolder(g_openDialog, controls.path);
        g_openDialog.expand = true;
        return;
    }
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
    if (button("Replace file"))
    {
        controls.replacing.clear();
        saveFile(shell, controls);
    }
    ImGui::SameLine();
    if (button("Cancel"))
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
    // Open from the start: the path field is where a file is opened or saved.
    if (!sectionHeader("Scene file", ImGuiTreeNodeFlags_DefaultOpen))
        return;
    ImGui::SetNextItemWidth(-1.0f);
    bool entered = ImGui::InputText("##Path", controls.field, sizeof(controls.field),
                                    ImGuiInputTextFlags_EnterReturnsTrue);
    noteControl("Path");
    controls.path = expandHome(controls.field);
    if (controls.path != controls.messagePath)
    {
        controls.replacing.clear();
        controls.message.clear();
    }
    if (button("Open") || entered)
        openFile(shell, controls);
    ImGui::SameLine();
    if (button("Save as"))
        askSave(shell, controls);
    ImGui::SameLine();
    ImGui::Checkbox("Watch", &file.watch);
    noteControl("Watch");
    ImGui::RadioButton("Hex", &controls.decimalFloats, 0);
    noteControl("Hex");
    ImGui::SameLine();
    ImGui::RadioButton("Decimal", &controls.decimalFloats, 1);
    noteControl("Decimal");
    if (!controls.replacing.empty())
        confirmReplace(shell, controls);
    if (!controls.message.empty())
        message(controls);
}
void noteOpened(OpenDialog& dialog, const SceneFile& file)
{
    if (!file.IsOpen() || file.Path() == dialog.lastSeen)
        return;
    dialog.lastSeen = file.Path();
    dialog.opened.erase(std::remove(dialog.opened.begin(), dialog.opened.end(), file.Path()),
                        dialog.opened.end());
    dialog.opened.insert(dialog.opened.begin(), file.Path());
}

void relist(OpenDialog& dialog)
{
    auto now = std::chrono::steady_clock::now();
    if (dialog.listed && now - dialog.listedAt < k_relistInterval)
        return;
    listFolder(dialog.folder, dialog.entries, dialog.error);
    dialog.listed = true;
    dialog.listedAt = now;
}

// The folder on one line, so the list below never moves: a path too long loses its start.
void folderLine(const std::string& folder)
{
    const float width = ImGui::GetContentRegionAvail().x;
    const char* shown = folder.c_str();
    bool cut = false;
    while (*shown != '\0' &&
           ImGui::CalcTextSize((cut ? "..." + std::string(shown) : shown).c_str()).x > width)
    {
        do
            ++shown;
        while ((static_cast<unsigned char>(*shown) & 0xc0) == 0x80); // whole UTF-8 characters
        cut = true;
    }
    ImGui::Text("%s%s", cut ? "..." : "", shown);
    if (cut && ImGui::IsItemHovered())
        ImGui::SetTooltip("%s", folder.c_str());
}

void openChosen(Shell& shell, const std::string& path)
{
    SceneFileControls& controls = g_sceneFileControls;
    std::snprintf(controls.field, sizeof(controls.field), "%s", path.c_str());
    controls.path = path;
    openFile(shell, controls);
}

// The folder's entries, "../" first: a folder is entered, a file opened. Returns the path chosen.
std::string folderList(OpenDialog& dialog, bool& chosenIsFolder)
{
    std::string chosen;
    ImGui::BeginChild("Files", ImVec2(0.0f, k_fileListHeight), true);
    bool up = ImGui::Selectable("../");
    noteControl("Files/../");
    if (up)
    {
        chosen = parentFolder(dialog.folder);
        chosenIsFolder = true;
    }
    for (const FolderEntry& entry : dialog.entries)
    {
        std::string label = entry.name + (entry.isFolder ? "/" : "");
        bool clicked = ImGui::Selectable(label.c_str());
        noteControl("Files/" + label);
        if (clicked)
        {
            chosen = joinPath(dialog.folder, entry.name);
            chosenIsFolder = entry.isFolder;
        }
    }
    if (!dialog.error.empty())
    {
        ImGui::PushStyleColor(ImGuiCol_Text, errorColor());
        ImGui::TextWrapped("%s", dialog.error.c_str());
        ImGui::PopStyleColor();
    }
    ImGui::EndChild();
    return chosen;
}

void openedThisRun(Shell& shell, const OpenDialog& dialog)
{
    if (dialog.opened.empty())
        return;
    ImGui::TextUnformatted("Opened in this run");
    std::string chosen;
    for (size_t i = 0; i < dialog.opened.size(); ++i)
    {
        ImGui::PushID(static_cast<int>(i));
        std::string name = fileNameOf(dialog.opened[i]);
        if (ImGui::Selectable(name.c_str()))
            chosen = dialog.opened[i];
        noteControl("Opened/" + name);
        if (ImGui::IsItemHovered())
            ImGui::SetTooltip("%s", dialog.opened[i].c_str());
        ImGui::PopID();
    }
    if (!chosen.empty())
        openChosen(shell, chosen);
}

// Finding files without a system dialog, which GLUT has not: the folders and scene files of one
// folder, and the files opened in this run.
void openSection(Shell& shell)
{
    OpenDialog& dialog = g_openDialog;
    noteOpened(dialog, shell.SceneFileState());
    if (dialog.expand)
        ImGui::SetNextItemOpen(true);
    bool opened = sectionHeader("Open file");
    // A folder typed in the path field brings the section into view.
    if (dialog.expand)
        ImGui::SetScrollHereY(0.0f);
    dialog.expand = false;
    if (!opened)
        return;
    if (dialog.folder.empty())
        showFolder(dialog, folderOfPath(g_sceneFileControls.path));
    relist(dialog);
    folderLine(dialog.folder);
    bool chosenIsFolder = false;
    std::string chosen = folderList(dialog, chosenIsFolder);
    if (chosenIsFolder)
        showFolder(dialog, chosen);
    else if (!chosen.empty())
        openChosen(shell, chosen);
    openedThisRun(shell, dialog);
}

void keyLines(const std::vector<KeyHelp>& keys)
{
    for (const KeyHelp& key : keys)
        ImGui::TextWrapped("%s: %s", key.input.c_str(), key.action.c_str());
}

// The common keys and the running scene's own.
void keysSection(Shell& shell)
{
    if (!sectionHeader("Keys"))
        return;
    keyLines(commonKeys());
    ImGui::Separator();
    const char* scene = shell.SceneName(shell.testIndex);
    const std::vector<KeyHelp> own = sceneKeys(scene);
    ImGui::TextWrapped("%s%s", scene, own.empty() ? ": no keys of its own" : ":");
    keyLines(own);
}

// The controls drawn in this frame, for the layout log; kept only while a log asks for them.
std::vector<PanelControl> g_controls;
bool g_recordControls = false;
} // namespace

void recordPanelControls(bool record)
{
    g_recordControls = record;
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

const std::vector<PanelControl>& panelControls()
{
    return g_controls;
}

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
    g_controls.clear();
    ImGui::PushItemWidth(-80.0f);
    sceneList(shell);
    solverControls(shell);
    drawGroup(shell.settings);
    buttons(shell);
    sceneFileSection(shell);
    sceneSection(shell);
    selectionSection(shell);
    openSection(shell);
    keysSection(shell);
    ImGui::PopItemWidth();
    ImGui::End();
}
