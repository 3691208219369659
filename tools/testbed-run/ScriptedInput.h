#pragma once

#include "Framework/Shell.h"

#include <map>
#include <string>
#include <vector>

// One scripted input event, applied before the step of its frame.
struct ScriptedAction
{
    enum class Kind
    {
        Key,
        KeyUp,
        MouseDown,
        ShiftMouseDown,
        MouseMove,
        MouseUp,
        Bomb,
        Pause,
        SingleStep,
        Restart,
        // The level editor's.
        NewLevel,
        Edit,
        Play,
        Stop,
        Tool,
        JointTool,
        BodyType,
        Finish,
        Undo,
        Redo,
        Delete,
        Duplicate,
        Rotate,
        Grid,
    };

    Kind kind;
    unsigned char key = 0;
    b2Vec2 point{0.0f, 0.0f};
    float number = 0.0f; // degrees, or a grid size (0: off)
    EditorTool tool = EditorTool::Select;
    b2JointType jointKind = e_revoluteJoint;
    b2BodyType bodyType = b2_dynamicBody;
};

// Parses "FRAME:ACTION" (for example "10:key a", "20:mousedown 1.5 3"); on failure returns
// false and says why in error.
bool parseScriptedAction(const std::string& text, int& frame, ScriptedAction& action,
                         std::string& error);

// Parses "FIELD=VALUE" for any Settings field by its name and stores it; viewCenter takes "X,Y".
bool applySetting(Settings& settings, const std::string& assignment, std::string& error);

void applyScriptedAction(Shell& shell, const ScriptedAction& action);
