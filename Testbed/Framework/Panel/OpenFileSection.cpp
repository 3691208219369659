#include "Framework/Panel/OpenFileSection.h"

#include "Framework/FolderListing.h"
#include "Framework/Panel/Widgets.h"

#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace
{
// What the section keeps between frames: the folder it shows, listed again once a second while
// the section is open, and the files opened in this run, latest first.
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
        message(dialog.error, true);
    ImGui::EndChild();
    return chosen;
}

// Returns the file chosen from the list.
std::string openedThisRun(const OpenDialog& dialog)
{
    if (dialog.opened.empty())
        return std::string();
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
    return chosen;
}
} // namespace

std::string openFileSection(Shell& shell, const std::string& fieldPath)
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
        return std::string();
    if (dialog.folder.empty())
        showFolder(dialog, folderOfPath(fieldPath));
    relist(dialog);
    folderLine(dialog.folder);
    bool chosenIsFolder = false;
    std::string chosen = folderList(dialog, chosenIsFolder);
    if (chosenIsFolder)
    {
        showFolder(dialog, chosen);
        chosen.clear();
    }
    std::string reopened = openedThisRun(dialog);
    return reopened.empty() ? chosen : reopened;
}

void showInOpenFile(const std::string& folder)
{
    showFolder(g_openDialog, folder);
    g_openDialog.expand = true;
}
