/*
 * Turns the text of scripted events and setting assignments into calls on the testbed's shell and
 * values in its settings. An event is parsed into a frame number and a ScriptedAction first, and
 * applied later by a separate call, while a setting is checked and stored in one go. The parsers
 * print nothing: they return false and put the reason in error. Frame and action may already have
 * been written to by then, so they are to be used only after true.
 */
#include "ScriptedInput.h"

#include <cmath>
#include <sstream>

namespace
{
struct ActionName
{
    const char* name;
    ScriptedAction::Kind kind;
};

// A new action needs a row here and a case in applyScriptedAction. If it takes arguments, it must
// also be added to takesKey or takesPoint, or any argument will be refused.
const ActionName k_actionNames[] = {
    {"key", ScriptedAction::Kind::Key},
    {"keyup", ScriptedAction::Kind::KeyUp},
    {"mousedown", ScriptedAction::Kind::MouseDown},
    {"shiftmousedown", ScriptedAction::Kind::ShiftMouseDown},
    {"mousemove", ScriptedAction::Kind::MouseMove},
    {"mouseup", ScriptedAction::Kind::MouseUp},
    {"bomb", ScriptedAction::Kind::Bomb},
    {"pause", ScriptedAction::Kind::Pause},
    {"singlestep", ScriptedAction::Kind::SingleStep},
    {"restart", ScriptedAction::Kind::Restart},
};

bool takesKey(ScriptedAction::Kind kind)
{
    return kind == ScriptedAction::Kind::Key || kind == ScriptedAction::Kind::KeyUp;
}

bool takesPoint(ScriptedAction::Kind kind)
{
    return kind == ScriptedAction::Kind::MouseDown ||
           kind == ScriptedAction::Kind::ShiftMouseDown ||
           kind == ScriptedAction::Kind::MouseMove || kind == ScriptedAction::Kind::MouseUp;
}

bool findKind(const std::string& name, ScriptedAction::Kind& kind)
{
    for (const ActionName& entry : k_actionNames)
        if (name == entry.name)
        {
            kind = entry.kind;
            return true;
        }
    return false;
}

// The space bar has to be spelled out, because words() splits at white space and could never
// deliver a bare blank. Any other key is a single character with its case kept, so "a" and "A"
// differ and "ab" is refused.
bool parseKey(const std::string& text, unsigned char& key)
{
    if (text == "space")
        key = ' ';
    else if (text.size() == 1)
        key = static_cast<unsigned char>(text[0]);
    else
        return false;
    return true;
}

// The whole text must be used up: "1.5x" stops at the x before the end of the stream and is
// refused, as is empty text. Value may be changed even when the result is false.
bool parseFloat(const std::string& text, float& value)
{
    std::istringstream in(text);
    in >> value;
    return !in.fail() && in.eof() && std::isfinite(value);
}

// Refuses "1.5", where reading stops at the point, and numbers too large for an int, which set the
// stream's fail state.
bool parseInt(const std::string& text, int& value)
{
    std::istringstream in(text);
    in >> value;
    return !in.fail() && in.eof();
}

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
    // Only the first colon separates, so the colon itself can be a key: "10:key :" gives frame 10
    // and the words "key" and ":".
    size_t colon = text.find(':');
    if (colon == std::string::npos || !parseInt(text.substr(0, colon), frame) || frame < 0)
    {
        error = "expected FRAME:ACTION with a frame number of 0 or more: '" + text + "'";
        return false;
    }
    std::vector<std::string> parts = words(text.substr(colon + 1));
    if (parts.empty() || !findKind(parts[0], action.kind))
    {
        error = "unknown action in '" + text + "'";
        return false;
    }
    // Counts the action's own word as well: "key a" is 2, "mousedown 1.5 3" is 3 and "bomb" is 1.
    // The count must match exactly, and it is tested before parts[1] and parts[2] are read, which
    // keeps those reads within the vector.
    size_t expected = takesKey(action.kind) ? 2 : takesPoint(action.kind) ? 3 : 1;
    bool valid = parts.size() == expected;
    if (valid && takesKey(action.kind))
        valid = parseKey(parts[1], action.key);
    if (valid && takesPoint(action.kind))
        valid = parseFloat(parts[1], action.point.x) && parseFloat(parts[2], action.point.y);
    if (!valid)
        error = "malformed arguments in '" + text + "'";
    return valid;
}

namespace
{
// Takes the value as the user typed it, since it may not be a number at all. The template serves
// both the float limits of hertz and the int limits of the table.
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
    // Without an equals sign, substr(0, npos) makes the whole text the name and the value is
    // empty, which then fails to parse as a number.
    size_t equals = assignment.find('=');
    std::string name = assignment.substr(0, equals);
    std::string value = equals == std::string::npos ? "" : assignment.substr(equals + 1);
    // Tested ahead of the table because this field is a float, while findIntSetting covers int
    // fields only. A value outside the limits is refused rather than clamped, and the old one
    // stays.
    if (name == k_hertzSetting.name)
    {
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
        size_t comma = value.find(',');
        // Splits at the first comma, so "1,2,3" fails: the second part, "2,3", is not used up by
        // parseFloat.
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
    if (valid)
        settings.*setting->field = number;
    else
        error = outOfRange(setting->name, setting->min, setting->max, value);
    return valid;
}

// The shell must have a current test, as it is dereferenced for every kind of action. Keys,
// pausing, stepping and restarting go through the shell; mouse actions and the bomb go straight to
// the test, with the point passed on unconverted. The test is looked up on each call, so no
// reference is kept from one action to the next.
void applyScriptedAction(Shell& shell, const ScriptedAction& action)
{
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
    }
}
