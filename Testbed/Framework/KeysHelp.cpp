#include "Framework/KeysHelp.h"

const std::vector<KeyHelp>& commonKeys()
{
    static const std::vector<KeyHelp> keys = {
        {"left drag on a body", "drag it"},
        {"Shift + left drag", "slingshot a bomb"},
        {"space", "drop a bomb from above"},
        {"right drag", "pan the view"},
        {"wheel", "zoom"},
        {"z / x", "zoom out / in"},
        {"arrow keys, F1", "pan (F1: left)"},
        {"Home", "reset the view"},
        {"p", "pause or resume"},
        {"r", "restart (a scene file: read it again)"},
        {"[ / ]", "previous / next scene"},
        {"Escape", "quit"},
    };
    return keys;
}
