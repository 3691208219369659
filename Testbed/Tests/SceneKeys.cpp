// Each scene's own keys, as the panel's keys help lists them.
#include "Framework/KeysHelp.h"

#include <map>
#include <string>

// Looks up one scene's key help by its exact name in a table built on the first call. The names
// are spelled as in g_testEntries, so a renamed scene has to change in both places or its help
// goes empty. A name without an entry gets an empty list. sceneName must not be null, since the
// lookup turns it into a std::string.
const std::vector<KeyHelp>& sceneKeys(const char* sceneName)
{
    // Static, like the empty list below, so the returned reference stays valid after the call.
    static const std::map<std::string, std::vector<KeyHelp>> keys = {
        {"Buoyancy - boat", {{"hold a", "drive the boat (in the water)"}}},
        {"One-way walls example",
         {{"a / d", "walk left / right"}, {"w", "jump, with a foot on something"}}},
        {"Top-down car race",
         {{"w / s", "drive / brake, then reverse"}, {"a / d", "steer left / right"}}},
        {"Hovercar suspension", {{"a / d", "push left / right"}, {"w", "lift"}}},
        {"Sticky projectiles",
         {{"q", "fire an arrow"},
          {"a / s", "raise / lower the launch speed"},
          {"m", "stick by weld joint or as a fixture"},
          {"w", "arrows as arrows or polygons"},
          {"left drag on the launcher", "aim"}}},
        {"Trajectories",
         {{"a / s", "raise / lower the launch speed"},
          {"q / w", "launch / reset the box"},
          {"d / f", "launch / reset the computer's ball"},
          {"hold m, left button down", "move the target to the cursor"},
          {"left drag on the launcher", "aim"}}},
        {"Conveyor belts",
         {{"q / e", "run the circle's underside left / right"},
          {"w", "make the circle jump"},
          {"a / d", "run the polygon's underside left / right"}}},
    };
    static const std::vector<KeyHelp> none;
    auto found = keys.find(sceneName);
    return found == keys.end() ? none : found->second;
}
