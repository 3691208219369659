#include "Framework/Panel/SceneFileSection.h"

#include "Framework/FolderListing.h"
#include "Framework/Panel/FileWarnings.h"
#include "Framework/Panel/Widgets.h"

#include <imgui.h>

#include <sys/stat.h>

#include <cctype>
#include <cstdio>

namespace
{
constexpr int k_pathFieldSize = 4096;

// What the section keeps between frames.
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

void report(SceneFileControls& controls, const std::string& message, bool isError)
{
    controls.message = message;
    controls.messagePath = controls.path;
    controls.messageIsError = isError;
}

// A folder is not opened here: it is returned, for the "Open file" section to show.
std::string openFile(Shell& shell, SceneFileControls& controls)
{
    if (isFolder(controls.path))
        return controls.path;
    std::string error;
    if (shell.OpenSceneFile(controls.path, error))
        report(controls, "Opened " + fileNameOf(controls.path), false);
    else
        report(controls, error, true);
    return std::string();
}

void saveFile(Shell& shell, SceneFileControls& controls)
{
    std::string error;
    if (shell.SaveWorld(controls.path, controls.decimalFloats != 0, error))
        report(controls, "Saved " + fileNameOf(controls.path), false);
    else
        report(controls, error, true);
}

// A scene's name as a file name: letters and digits in lower case, words joined by hyphens.
std::string fileNameForScene(const std::string& name)
{
    std::string fileName;
    for (unsigned char c : name)
    {
        if (std::isalnum(c))
            fileName += static_cast<char>(std::tolower(c));
        else if ((c == ' ' || c == '-') && !fileName.empty() && fileName.back() != '-')
            fileName += '-';
    }
    while (!fileName.empty() && fileName.back() == '-')
        fileName.pop_back();
    return (fileName.empty() ? "scene" : fileName) + ".json";
}

// With no name in the field, Save as offers the running file's own name, or the scene's, there.
void offerName(Shell& shell, SceneFileControls& controls)
{
    const SceneFile& file = shell.SceneFileState();
    std::string name = shell.CurrentEntry() == nullptr && file.IsOpen()
                           ? fileNameOf(file.Path())
                           : fileNameForScene(shell.SceneName(shell.testIndex));
    std::snprintf(controls.field, sizeof(controls.field), "%s", name.c_str());
    controls.path = name;
    report(controls, "Save as " + name + "? Click Save as again, or change the name", false);
}

void askSave(Shell& shell, SceneFileControls& controls)
{
    if (controls.path.empty())
    {
        offerName(shell, controls);
        return;
    }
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
} // namespace

std::string sceneFileSection(Shell& shell)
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
        return std::string();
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
    std::string folder;
    if (button("Open") || entered)
        folder = openFile(shell, controls);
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
        message(controls.message, controls.messageIsError);
    if (const SceneFileTest* running = shell.FileTest())
        fileWarnings(running->Warnings());
    return folder;
}

std::string openInSceneFile(Shell& shell, const std::string& path)
{
    SceneFileControls& controls = g_sceneFileControls;
    std::snprintf(controls.field, sizeof(controls.field), "%s", path.c_str());
    controls.path = path;
    return openFile(shell, controls);
}

const std::string& sceneFilePath()
{
    return g_sceneFileControls.path;
}
