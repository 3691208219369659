/*
 * Turns the command line into an AppOptions value and later carries that value over to the Shell.
 * parseAppOptions walks argv once from left to right without touching a Shell, sorting each
 * argument into a scene file, one of the program's own options or an argument kept for GLUT; the
 * first mistake ends the walk with a UsageError result. applyAppOptions then resolves the scene
 * name against the shell's list, so a misspelt scene is reported there and not while parsing. The
 * usage text lists its scenes from the same shell.
 */
#include "Framework/AppOptions.h"

#include "Framework/Shell.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
// freeglut's own options; the first two take a value.
const char* const k_glutOptionsWithValue[] = {"-display", "-geometry"};
const char* const k_glutFlags[] = {"-direct", "-indirect", "-iconic", "-gldebug", "-sync"};

// N is deduced from the table, so a table can grow without a count to keep in step. Matching is
// exact and case-sensitive.
template <size_t N> bool isOneOf(const char* argument, const char* const (&options)[N])
{
    for (const char* option : options)
        if (std::strcmp(argument, option) == 0)
            return true;
    return false;
}

// Starts from fresh options, so whatever was parsed before the mistake is dropped and the caller
// sees just the action and its message.
AppOptions usageError(std::string message)
{
    AppOptions options;
    options.action = AppOptions::Action::UsageError;
    options.error = std::move(message) + " (see --help)";
    return options;
}

// "--name VALUE" or "--name=VALUE": true when the argument is that option; value is null when
// the command line ends before it.
bool takeValue(const char* name, int argc, char** argv, int& i, const char*& value)
{
    // With "--scene=abc" the length is 7, so the value starts at character 8. "--scenes" has the
    // same first 7 characters but goes on with 's', so it is not this option. In the two-word form
    // i moves onto the value, which keeps the caller's loop from reading it again; the next word
    // is taken even when it starts with '-'.
    size_t length = std::strlen(name);
    if (std::strncmp(argv[i], name, length) != 0)
        return false;
    if (argv[i][length] == '=')
        value = argv[i] + length + 1;
    else if (argv[i][length] != '\0')
        return false;
    else
        value = i + 1 < argc ? argv[++i] : nullptr;
    return true;
}

std::string hertzRange()
{
    char range[64];
    std::snprintf(range, sizeof(range), "--hertz: expected a number from %g to %g",
                  k_hertzSetting.min, k_hertzSetting.max);
    return range;
}

// The whole text must be a number: "" leaves end at the start and "60x" leaves it at the 'x', and
// both are refused. The range test is written so that NaN fails it, and infinity exceeds the
// maximum. hertz is written even on failure, so use it only after true.
bool parseHertz(const char* text, float& hertz)
{
    char* end = nullptr;
    hertz = std::strtof(text, &end);
    return end != text && *end == '\0' && k_hertzSetting.min <= hertz &&
           hertz <= k_hertzSetting.max;
}
} // namespace

AppOptions parseAppOptions(int argc, char** argv)
{
    // A later argument can still change the action: of --help and --version the last one wins, and
    // a mistake after either gives UsageError.
    AppOptions options;
    options.glutArguments.push_back(argv[0]);
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i)
    {
        const char* argument = argv[i];
        const char* value = nullptr;
        // A lone "-" counts as a file name, and so does anything after "--".
        bool isOption = !optionsEnded && argument[0] == '-' && argument[1] != '\0';
        if (!isOption)
        {
            if (!options.file.empty())
                return usageError(std::string("one scene file at most: '") + argument +
                                  "' is a second");
            options.file = argument;
        }
        else if (std::strcmp(argument, "--") == 0)
            optionsEnded = true;
        else if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0)
            options.action = AppOptions::Action::Help;
        else if (std::strcmp(argument, "--version") == 0)
            options.action = AppOptions::Action::Version;
        else if (std::strcmp(argument, "--paused") == 0)
            options.paused = true;
        else if (takeValue("--scene", argc, argv, i, value))
        {
            // An empty name is refused because an empty scene means that none was asked for.
            if (value == nullptr || *value == '\0')
                return usageError("--scene needs the name of a scene");
            options.scene = value;
        }
        else if (takeValue("--hertz", argc, argv, i, value))
        {
            float hertz = 0.0f;
            if (value == nullptr || !parseHertz(value, hertz))
                return usageError(hertzRange() + ", not '" + (value ? value : "") + "'");
            options.hertz = hertz;
        }
        else if (isOneOf(argument, k_glutOptionsWithValue))
        {
            // GLUT's options take their value as a separate word; "-geometry=..." matches no table
            // entry and ends up as an unknown option.
            if (i + 1 == argc)
                return usageError(std::string(argument) + " needs a value");
            options.glutGeometry |= std::strcmp(argument, "-geometry") == 0;
            // These are argv's own pointers, not copies, so argv must outlive the options.
            options.glutArguments.push_back(argv[i]);
            options.glutArguments.push_back(argv[++i]);
        }
        else if (isOneOf(argument, k_glutFlags))
            options.glutArguments.push_back(argv[i]);
        else
            return usageError(std::string("unknown option '") + argument + "'");
    }
    // Checked after the loop because the two can come in either order.
    if (!options.file.empty() && !options.scene.empty())
        return usageError("--scene and a scene file exclude each other");
    options.glutArguments.push_back(nullptr);
    return options;
}

bool applyAppOptions(const AppOptions& options, Shell& shell, std::string& error)
{
    if (!options.scene.empty())
    {
        // The name is looked up before anything is assigned, so an unknown scene leaves the pause
        // and rate settings as they were.
        int row = shell.FindScene(options.scene);
        if (row < 0)
        {
            error = "unknown scene '" + options.scene + "' (see --help for the scenes)";
            return false;
        }
        shell.testIndex = row;
    }
    if (!options.file.empty())
        shell.StartWithSceneFile(options.file, true);
    shell.settings.pause = options.paused ? 1 : 0;
    // Without --hertz the shell keeps the rate it already has.
    if (options.hertz)
        shell.settingsHz = *options.hertz;
    return true;
}

std::string appUsage(const Shell& shell)
{
    std::string usage =
        "usage: testbed [OPTION]... [FILE.json]\n"
        "The physics demonstrations in a window. With FILE.json the window starts with that\n"
        "scene file open and watched; with no argument it starts on the first scene.\n"
        "\n"
        "  --scene NAME   start on this scene: its name in any case, with or without spaces\n"
        "                 and punctuation, or as the web page's address spells it\n"
        "                 (\"Top-down car race\", topdown-car-race, Top-down%20car%20race)\n"
        "  --paused       start paused\n"
        "  --hertz H      steps per second, from 5 to 200 (the panel's Hertz)\n"
        "  --help         print this help and exit\n"
        "  --version      print the version and exit\n"
        "  --             end of the options: a file whose name starts with '-' follows\n"
        "\n"
        "GLUT's own options are passed to it: -display DISPLAY, -geometry WxH+X+Y, -direct,\n"
        "-indirect, -iconic, -gldebug, -sync.\n"
        "\n"
        "Scenes:\n";
    for (int row = 0; row < shell.SceneCount(); ++row)
        usage += std::string("  ") + shell.SceneName(row) + "\n";
    return usage;
}

std::string appVersion()
{
    return std::string("testbed ") + TESTBED_VERSION + " (Box2D " +
           std::to_string(b2_version.major) + "." + std::to_string(b2_version.minor) + "." +
           std::to_string(b2_version.revision) + ")\n";
}
