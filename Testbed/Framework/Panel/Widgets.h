#pragma once

#include <imgui.h>

#include <string>
#include <vector>

// The widgets every section of the panel draws with, and the log of where the last frame drew
// its named controls. No section is included here: a section includes this file, never another
// section.

// A section's header, drawn tight so that every header fits a 720-pixel window below the fixed
// controls; true while the section is open.
bool sectionHeader(const char* label, ImGuiTreeNodeFlags flags = 0);
// A button the panel's layout log names by its label.
bool button(const char* label, const ImVec2& size = ImVec2(0.0f, 0.0f));
// A wrapped line of text, in the renderer's error colour when it reports a fault.
void message(const std::string& text, bool isError);
// Names the control drawn last in the layout log.
void noteControl(const std::string& name);

// A control of the panel by name and where the last frame drew it, in window pixels; the window
// tests find the controls they click in this list.
struct PanelControl
{
    std::string name;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const PanelControl& other) const
    {
        return name == other.name && x == other.x && y == other.y && width == other.width &&
               height == other.height;
    }
};

// Whether the panel keeps its named controls each frame; off until a layout log asks for them.
void recordPanelControls(bool record);
// Forgets the last frame's controls; the panel calls it as it starts a frame.
void clearPanelControls();
// The panel's named controls in the order the last frame drew them, while they are recorded.
const std::vector<PanelControl>& panelControls();
// The same as the layout log's text: "X Y WIDTH HEIGHT NAME" a line, in window pixels for a panel
// drawn `scale` window pixels to each of its own.
std::string panelControlLines(float scale = 1.0f);
