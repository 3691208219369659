#pragma once

#include <cstddef>

// The core's own codes for the keys that type no character, the mouse buttons and the modifier
// keys. Each platform layer translates its window system's events into these, so the shell, the
// scenes, the headless runner and the tests know no window system. Keys that type a character
// reach the shell as that character (Escape as 27, Return as 13, Backspace as 8, Delete as 127).
enum class SpecialKey
{
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Left,
    Up,
    Right,
    Down,
    PageUp,
    PageDown,
    Home,
    End,
    Insert,
    Count,
};

enum class MouseButton
{
    Left,
    Middle,
    Right,
    Count,
};

// Bits of the modifier mask that comes with a mouse button.
enum KeyModifier : int
{
    k_modifierShift = 1,
    k_modifierCtrl = 2,
    k_modifierAlt = 4,
};

// For the platform layers: one row of a table from a window system's key code to the core's.
template <typename Code> struct KeyTranslation
{
    int platformKey;
    Code code;
};

// The core's code of a platform's key; false for a key the table does not hold.
template <typename Code, std::size_t N>
bool translateKey(const KeyTranslation<Code> (&table)[N], int platformKey, Code& code)
{
    for (const KeyTranslation<Code>& row : table)
        if (row.platformKey == platformKey)
        {
            code = row.code;
            return true;
        }
    return false;
}

// The core's modifier mask from a platform's, given the platform's bits for Shift, Ctrl and Alt.
constexpr int translateModifiers(int platformModifiers, int shift, int ctrl, int alt)
{
    return ((platformModifiers & shift) ? k_modifierShift : 0) |
           ((platformModifiers & ctrl) ? k_modifierCtrl : 0) |
           ((platformModifiers & alt) ? k_modifierAlt : 0);
}
