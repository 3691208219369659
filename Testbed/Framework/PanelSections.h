#pragma once

#include "Framework/Shell.h"

#include <imgui.h>

// Collapsible sections of the panel below its fixed controls.

// A section's header, drawn tight so that every header fits a 720-pixel window below the fixed
// controls; true while the section is open.
bool sectionHeader(const char* label, ImGuiTreeNodeFlags flags = 0);
// A button the panel's layout log names by its label.
bool button(const char* label, const ImVec2& size = ImVec2(0.0f, 0.0f));

// "Scene": the running scene's parameters and a Reset button.
void sceneSection(Shell& shell);

// "Selection": the body the last click selected, its fixtures and joints, with the values a
// learner tunes editable in place.
void selectionSection(Shell& shell);
