#pragma once

#include "Framework/Shell.h"

#include <string>
#include <vector>

// The control panel docked along the right edge of the window: scene list, solver settings,
// draw flags and the four buttons, all bound to the shell's live state.
void drawPanel(Shell& shell);
// The same panel along the right edge of a display of this size in the panel's own pixels, for a
// window that shows the panel larger than its own pixels.
void drawPanel(Shell& shell, float displayWidth, float displayHeight);

// Gives the panel's font a hollow box for every character it has not, in place of the '?' that
// cannot be told from a real one. Call after ImGui::CreateContext, before the first frame.
void addMissingGlyphBox();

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
// The panel's named controls in the order the last frame drew them, while they are recorded.
const std::vector<PanelControl>& panelControls();

// Names the control drawn last; for the panel's own code.
void noteControl(const std::string& name);
