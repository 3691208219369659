#pragma once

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
