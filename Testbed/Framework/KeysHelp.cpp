/*
 * Supplies the text of the keys help: a fixed list built once and shared, and a scene's own list
 * parsed afresh on each call from the build's table.
 */
#include "Framework/KeysHelp.h"

#include <cstring>

const std::vector<KeyHelp>& commonKeys()
{
    // Built on the first call and kept until exit, so the returned reference stays valid.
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
        {"F2", "edit the running level, or play the edited one"},
        {"editing: 1 to 7", "select, box, circle, polygon, edge, chain, joint"},
        {"editing: Ctrl+Z / Ctrl+Shift+Z, Ctrl+Y", "undo / redo"},
        {"editing: Delete, Ctrl+D", "delete, duplicate the selection"},
        {"editing: Enter, g", "end a polygon, edge or chain; grid snap"},
        {"Escape", "quit"},
    };
    return keys;
}

std::vector<KeyHelp> sceneKeys(const char* sceneName)
{
    std::vector<KeyHelp> keys;
    // The scan goes on after a match, so rows repeating a scene name would add up; sceneName must
    // not be null, as strcmp reads it.
    for (const SceneKeysText* row = g_sceneKeys; row->scene != nullptr; ++row)
    {
        if (std::strcmp(row->scene, sceneName) != 0)
            continue;
        const std::string text = row->keys;
        // For "a: left, b: jump" the first pass finds end 7, keeps "a: left" and resumes at 9; the
        // second finds no separator and takes the rest.
        for (size_t start = 0; start < text.size();)
        {
            size_t end = text.find(", ", start);
            std::string item = text.substr(start, end == std::string::npos ? end : end - start);
            size_t colon = item.find(": ");
            if (colon == std::string::npos)
                keys.push_back({item, ""});
            else
                keys.push_back({item.substr(0, colon), item.substr(colon + 2)});
            start = end == std::string::npos ? text.size() : end + 2;
        }
    }
    return keys;
}
