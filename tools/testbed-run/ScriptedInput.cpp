/*
 * Turns command-line text into actions and settings, and carries the actions out.
 * parseScriptedAction splits FRAME:ACTION, looks the name up in one table and lets the entry's
 * argument shape choose the parser for the remaining words. applyScriptedAction offers an action
 * to the level editor's mouse handling first, then to the shell and the current test, and last to
 * the editor's commands. applySetting stands apart and writes one NAME=VALUE into the settings.
 */
#include "ScriptedInput.h"

#include <cmath>
#include <sstream>

namespace
{
// What follows an action's name.
enum class Arguments
{
    None,
    Key,
    Point,
    Word, // one word the action reads itself
};

struct ActionName
{
    const char* name;
    ScriptedAction::Kind kind;
    Arguments arguments;
};

// A new Word entry also needs a case in parseWord, whose default reads the word as a grid size. A
// new kind needs a case in the apply functions too, where an unmatched kind does nothing.
const ActionName k_actionNames[] = {
    {"key", ScriptedAction::Kind::Key, Arguments::Key},
    {"keyup", ScriptedAction::Kind::KeyUp, Arguments::Key},
    {"mousedown", ScriptedAction::Kind::MouseDown, Arguments::Point},
    {"shiftmousedown", ScriptedAction::Kind::ShiftMouseDown, Arguments::Point},
    {"mousemove", ScriptedAction::Kind::MouseMove, Arguments::Point},
    {"mouseup", ScriptedAction::Kind::MouseUp, Arguments::Point},
    {"bomb", ScriptedAction::Kind::Bomb, Arguments::None},
    {"pause", ScriptedAction::Kind::Pause, Arguments::None},
    {"singlestep", ScriptedAction::Kind::SingleStep, Arguments::None},
    {"restart", ScriptedAction::Kind::Restart, Arguments::None},
    {"new", ScriptedAction::Kind::NewLevel, Arguments::None},
    {"edit", ScriptedAction::Kind::Edit, Arguments::None},
    {"play", ScriptedAction::Kind::Play, Arguments::None},
    {"stop", ScriptedAction::Kind::Stop, Arguments::None},
    {"tool", ScriptedAction::Kind::Tool, Arguments::Word},
    {"joint", ScriptedAction::Kind::JointTool, Arguments::Word},
    {"bodytype", ScriptedAction::Kind::BodyType, Arguments::Word},
    {"finish", ScriptedAction::Kind::Finish, Arguments::None},
    {"undo", ScriptedAction::Kind::Undo, Arguments::None},
    {"redo", ScriptedAction::Kind::Redo, Arguments::None},
    {"delete", ScriptedAction::Kind::Delete, Arguments::None},
    {"duplicate", ScriptedAction::Kind::Duplicate, Arguments::None},
    {"rotate", ScriptedAction::Kind::Rotate, Arguments::Word},
    {"grid", ScriptedAction::Kind::Grid, Arguments::Word},
};

const ActionName* findAction(const std::string& name)
{
    for (const ActionName& entry : k_actionNames)
        if (name == entry.name)
            return &entry;
    return nullptr;
}

bool parseKey(const std::string& text, unsigned char& key)
{
    // Actions are split at white space, so a blank cannot arrive as a word and needs this
    // spelling.
    if (text == "space")
        key = ' ';
    else if (text.size() == 1)
        key = static_cast<unsigned char>(text[0]);
    else
        return false;
    return true;
}

bool parseFloat(const std::string& text, float& value)
{
    std::istringstream in(text);
    in >> value;
    // Requiring the end of the text refuses trailing characters: "1.5x" fails, and so does "1.5"
    // followed by a blank. Empty text already fails in the extraction.
    return !in.fail() && in.eof() && std::isfinite(value);
}

bool parseInt(const std::string& text, int& value)
{
    std::istringstream in(text);
    in >> value;
    // "12.5" is refused because reading stops at the point, short of the end. A number too large
    // for an int sets the fail bit.
    return !in.fail() && in.eof();
}

bool parseGrid(const std::string& word, float& size)
{
    if (word == "off")
    {
        size = 0.0f;
        return true;
    }
    // Zero is refused, so a size of 0 in the action can only mean "off"; applyEditorAction relies
    // on that.
    return parseFloat(word, size) && size > 0.0f;
}

// The word of a tool, joint, bodytype, rotate or grid action.
bool parseWord(const std::string& word, ScriptedAction& action)
{
    switch (action.kind)
    {
    case ScriptedAction::Kind::Tool:
        return editorToolByName(word, action.tool);
    case ScriptedAction::Kind::JointTool:
        return editorJointKindByName(word, action.jointKind);
    case ScriptedAction::Kind::BodyType:
        return bodyTypeByName(word, action.bodyType);
    case ScriptedAction::Kind::Rotate:
        return parseFloat(word, action.number);
    default:
        return parseGrid(word, action.number);
    }
}

// Blank text gives an empty list, which parseScriptedAction reports as an unknown action.
std::vector<std::string> words(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> result;
    for (std::string word; in >> word;)
        result.push_back(word);
    return result;
}
} // namespace

bool parseScriptedAction(const std::string& text, int& frame, ScriptedAction& action,
                         std::string& error)
{
    // The first colon ends the frame number and later ones belong to the action, so "5:key :" is
    // the key ':' at frame 5.
    size_t colon = text.find(':');
    if (colon == std::string::npos || !parseInt(text.substr(0, colon), frame) || frame < 0)
    {
        error = "expected FRAME:ACTION with a frame number of 0 or more: '" + text + "'";
        return false;
    }
    std::vector<std::string> parts = words(text.substr(colon + 1));
    const ActionName* name = parts.empty() ? nullptr : findAction(parts[0]);
    if (name == nullptr)
    {
        error = "unknown action in '" + text + "'";
        return false;
    }
    // parseWord switches on the kind, so it is set before the arguments are read. After a false
    // return the action may be partly filled.
    action.kind = name->kind;
    Arguments arguments = name->arguments;
    // The counts include the action's name: "mousedown 3 4" has 3 parts, "key a" has 2 and "pause"
    // has 1. The exact match refuses extra words and also guards the indexing of parts[1] and
    // parts[2] below.
    size_t expected = arguments == Arguments::Point ? 3 : arguments == Arguments::None ? 1 : 2;
    bool valid = parts.size() == expected;
    if (valid && arguments == Arguments::Key)
        valid = parseKey(parts[1], action.key);
    if (valid && arguments == Arguments::Point)
        valid = parseFloat(parts[1], action.point.x) && parseFloat(parts[2], action.point.y);
    if (valid && arguments == Arguments::Word)
        valid = parseWord(parts[1], action);
    if (!valid)
        error = "malformed arguments in '" + text + "'";
    return valid;
}

namespace
{
// The value is the text as typed, not a parsed number, so one message serves both for a number
// outside the limits and for text that is no number.
template <typename T>
std::string outOfRange(const char* name, T min, T max, const std::string& value)
{
    std::ostringstream message;
    message << "--set " << name << " must be from " << min << " to " << max << ", not '" << value
            << "'";
    return message.str();
}
} // namespace

// The limits are the settings table's, the ones the panel keeps.
bool applySetting(Settings& settings, const std::string& assignment, std::string& error)
{
    size_t equals = assignment.find('=');
    // Without an equals sign the whole text becomes the name and the value stays empty, which each
    // parse below refuses.
    std::string name = assignment.substr(0, equals);
    std::string value = equals == std::string::npos ? "" : assignment.substr(equals + 1);
    if (name == k_hertzSetting.name)
    {
        // The number goes through a local, so a refused value leaves the setting as it was. The
        // limits themselves are allowed.
        float hertz = 0.0f;
        bool valid =
            parseFloat(value, hertz) && k_hertzSetting.min <= hertz && hertz <= k_hertzSetting.max;
        if (valid)
            settings.*k_hertzSetting.field = hertz;
        else
            error = outOfRange(name.c_str(), k_hertzSetting.min, k_hertzSetting.max, value);
        return valid;
    }
    if (name == "viewCenter")
    {
        // The first comma splits the pair, so "1,2,3" fails on its second half, "2,3".
        size_t comma = value.find(',');
        if (comma != std::string::npos &&
            parseFloat(value.substr(0, comma), settings.viewCenter.x) &&
            parseFloat(value.substr(comma + 1), settings.viewCenter.y))
            return true;
        error = "--set viewCenter must be two finite numbers X,Y, not '" + value + "'";
        return false;
    }
    const IntSetting* setting = findIntSetting(name.c_str());
    if (setting == nullptr)
    {
        error = "unknown setting '" + name + "'";
        return false;
    }
    int number = 0;
    bool valid = parseInt(value, number) && setting->min <= number && number <= setting->max;
    // The table entry holds a pointer to member, and -> binds before .*, so the write lands in the
    // int of settings that the entry selects.
    if (valid)
        settings.*setting->field = number;
    else
        error = outOfRange(setting->name, setting->min, setting->max, value);
    return valid;
}

namespace
{
// While a level is edited the mouse acts on the chosen tool.
bool applyEditorMouse(LevelEditor& editor, const ScriptedAction& action)
{
    // False tells the caller to go on with the action. Commands such as undo take that way even
    // while a level is edited.
    if (!editor.Editing())
        return false;
    switch (action.kind)
    {
    case ScriptedAction::Kind::MouseDown:
    case ScriptedAction::Kind::ShiftMouseDown:
        editor.MouseDown(action.point, action.kind == ScriptedAction::Kind::ShiftMouseDown);
        return true;
    case ScriptedAction::Kind::MouseMove:
        editor.MouseMove(action.point);
        return true;
    case ScriptedAction::Kind::MouseUp:
        editor.MouseUp(action.point);
        return true;
    default:
        return false;
    }
}

// Takes the kinds applyScriptedAction has no case for. Making, editing, playing and stopping a
// level go through the shell; the others act on its editor directly.
void applyEditorAction(Shell& shell, const ScriptedAction& action)
{
    LevelEditor& editor = shell.Editor();
    switch (action.kind)
    {
    case ScriptedAction::Kind::NewLevel:
        shell.NewLevel();
        break;
    case ScriptedAction::Kind::Edit:
        shell.EditLevel();
        break;
    case ScriptedAction::Kind::Play:
        shell.PlayLevel();
        break;
    case ScriptedAction::Kind::Stop:
        shell.StopLevel();
        break;
    case ScriptedAction::Kind::Tool:
        editor.SetTool(action.tool);
        break;
    case ScriptedAction::Kind::JointTool:
        editor.SetJointKind(action.jointKind);
        break;
    case ScriptedAction::Kind::BodyType:
        editor.SetNewBodyType(action.bodyType);
        break;
    case ScriptedAction::Kind::Finish:
        editor.Finish();
        break;
    case ScriptedAction::Kind::Undo:
        editor.Undo();
        break;
    case ScriptedAction::Kind::Redo:
        editor.Redo();
        break;
    case ScriptedAction::Kind::Delete:
        editor.DeleteSelection();
        break;
    case ScriptedAction::Kind::Duplicate:
        editor.DuplicateSelection();
        break;
    case ScriptedAction::Kind::Rotate:
        editor.RotateSelection(action.number);
        break;
    case ScriptedAction::Kind::Grid:
        // "grid 0.5" sets both the step and the size to 0.5. "grid off" arrives as 0, which goes
        // to the size alone and is never passed as a step.
        if (action.number > 0.0f)
            editor.SetGridStep(action.number);
        editor.SetGridSize(action.number);
        break;
    default:
        break;
    }
}
} // namespace

void applyScriptedAction(Shell& shell, const ScriptedAction& action)
{
    // The editor comes first, because a mouse action it takes must not also reach the test through
    // the mouse cases below.
    if (applyEditorMouse(shell.Editor(), action))
        return;
    // The test is dereferenced before the switch, so a current test has to exist even for kinds
    // that go to the shell.
    Test& test = *shell.CurrentTest();
    switch (action.kind)
    {
    case ScriptedAction::Kind::Key:
        shell.Keyboard(action.key);
        break;
    case ScriptedAction::Kind::KeyUp:
        shell.KeyboardUp(action.key);
        break;
    case ScriptedAction::Kind::MouseDown:
        test.MouseDown(action.point);
        break;
    case ScriptedAction::Kind::ShiftMouseDown:
        test.ShiftMouseDown(action.point);
        break;
    case ScriptedAction::Kind::MouseMove:
        test.MouseMove(action.point);
        break;
    case ScriptedAction::Kind::MouseUp:
        test.MouseUp(action.point);
        break;
    case ScriptedAction::Kind::Bomb:
        test.LaunchBomb();
        break;
    case ScriptedAction::Kind::Pause:
        shell.Pause();
        break;
    case ScriptedAction::Kind::SingleStep:
        shell.SingleStep();
        break;
    case ScriptedAction::Kind::Restart:
        shell.Restart();
        break;
    default:
        applyEditorAction(shell, action);
    }
}
