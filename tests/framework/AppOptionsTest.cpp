// The application's command line: its own options, GLUT's options handed on, one scene file, and
// the errors that stop it before any window opens.
#include "Framework/AppOptions.h"
#include "Framework/Shell.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace
{
// Arguments as main receives them, argv[0] first; the options point into them, so a line outlives
// the options parsed from it.
struct CommandLine
{
    std::vector<std::string> words;
    // These point into the characters held by words, so they stay good as long as words neither
    // grows nor has its strings changed. A copied CommandLine would still point into the
    // original's words.
    std::vector<char*> argv;

    CommandLine(std::initializer_list<const char*> arguments) : words{"testbed"}
    {
        // Every word is stored before the first pointer is taken. A vector that grows moves its
        // strings, and a short string keeps its characters inside itself, so a pointer taken
        // earlier would dangle.
        words.insert(words.end(), arguments.begin(), arguments.end());
        for (std::string& word : words)
            argv.push_back(word.data());
    }
    AppOptions Parse() { return parseAppOptions(static_cast<int>(argv.size()), argv.data()); }
};

// Copies the arguments meant for GLUT into strings, so that the tests compare text and not
// addresses. The list ends with a null pointer, as argv does, and that entry is skipped because no
// string can be made from it.
std::vector<std::string> glutArguments(const AppOptions& options)
{
    std::vector<std::string> arguments;
    for (char* argument : options.glutArguments)
        if (argument != nullptr)
            arguments.push_back(argument);
    return arguments;
}
} // namespace

TEST(AppOptions, NoArgumentsStartsAsAlways)
{
    CommandLine line{};
    AppOptions options = line.Parse();
    EXPECT_EQ(options.action, AppOptions::Action::Run);
    EXPECT_EQ(glutArguments(options), std::vector<std::string>{"testbed"});
    EXPECT_EQ(options.glutArguments.back(), nullptr);

    // The options are applied before Start, so the first scene opens with them already in place:
    // here scene 0, not paused, at 60 Hz.
    Shell shell;
    std::string error;
    ASSERT_TRUE(applyAppOptions(options, shell, error));
    shell.Start();
    EXPECT_EQ(shell.testIndex, 0);
    EXPECT_EQ(shell.settings.pause, 0);
    EXPECT_EQ(shell.settingsHz, 60.0f);
}

TEST(AppOptions, GlutsOwnOptionsAreHandedOnAndTheFileKept)
{
    // GLUT's -display and -geometry each take the word after them along, while -iconic stands
    // alone. The application's own --paused sits between them and must be taken out without
    // disturbing their order. After -- a word is a file name even when it begins with a dash.
    CommandLine line{"-display",  ":5",          "--paused", "-iconic",
                     "-geometry", "300x200+0+0", "--",       "-level.json"};
    AppOptions options = line.Parse();
    ASSERT_EQ(options.action, AppOptions::Action::Run) << options.error;
    EXPECT_EQ(glutArguments(options),
              (std::vector<std::string>{"testbed", "-display", ":5", "-iconic", "-geometry",
                                        "300x200+0+0"}));
    EXPECT_TRUE(options.glutGeometry);
    EXPECT_EQ(options.file, "-level.json");
    EXPECT_TRUE(options.paused);
}

TEST(AppOptions, SceneTakesTheNamesAndTheWebPagesForms)
{
    for (const char* name :
         {"Top-down car race", "topdown-car-race", "Top-down%20car%20race", "TOPDOWNCARRACE"})
    {
        // The command line is a temporary that ends with this statement, so nothing after it may
        // look at options.glutArguments, whose pointers led into its words. The = form of --hertz
        // is used here; the usage errors below give the value as a word of its own.
        AppOptions options = CommandLine{"--scene", name, "--hertz=30", "--paused"}.Parse();
        ASSERT_EQ(options.action, AppOptions::Action::Run) << options.error;
        Shell shell;
        std::string error;
        ASSERT_TRUE(applyAppOptions(options, shell, error)) << error;
        EXPECT_STREQ(shell.SceneName(shell.testIndex), "Top-down car race") << name;
        EXPECT_EQ(shell.settings.pause, 1);
        EXPECT_EQ(shell.settingsHz, 30.0f);
    }
    Shell shell;
    std::string error;
    // An unknown scene is reported when the options are applied, since that is where the shell and
    // its list of scenes come in.
    EXPECT_FALSE(applyAppOptions(CommandLine{"--scene", "Pinball"}.Parse(), shell, error));
    EXPECT_EQ(error, "unknown scene 'Pinball' (see --help for the scenes)");
}

TEST(AppOptions, HelpAndVersionNeedNothingElse)
{
    EXPECT_EQ(CommandLine{"--help"}.Parse().action, AppOptions::Action::Help);
    EXPECT_EQ(CommandLine{"-h"}.Parse().action, AppOptions::Action::Help);
    EXPECT_EQ(CommandLine{"--version"}.Parse().action, AppOptions::Action::Version);
    Shell shell;
    std::string usage = appUsage(shell);
    // Searching backwards from position 0 can match at the very start and nowhere else, so this
    // checks how the text begins.
    EXPECT_EQ(usage.rfind("usage: testbed [OPTION]... [FILE.json]\n", 0), 0u);
    EXPECT_NE(usage.find("  Conveyor belts\n"), std::string::npos) << usage;
    EXPECT_NE(usage.find("-geometry"), std::string::npos);
    EXPECT_EQ(appVersion().rfind("testbed ", 0), 0u);
}

TEST(AppOptions, UsageErrorsAreOneLine)
{
    struct Case
    {
        CommandLine line;
        const char* error;
    };
    // The value 1e-6 is a number but lies below 5, while fast is no number; both get the same
    // message with the word quoted as it was typed. A --hertz at the end of the line counts as an
    // empty value.
    Case cases[] = {
        {{"--fullscreen"}, "unknown option '--fullscreen' (see --help)"},
        {{"one.json", "two.json"}, "one scene file at most: 'two.json' is a second (see --help)"},
        {{"--hertz", "1e-6"}, "--hertz: expected a number from 5 to 200, not '1e-6' (see --help)"},
        {{"--hertz", "fast"}, "--hertz: expected a number from 5 to 200, not 'fast' (see --help)"},
        {{"--hertz"}, "--hertz: expected a number from 5 to 200, not '' (see --help)"},
        {{"--scene"}, "--scene needs the name of a scene (see --help)"},
        {{"-display"}, "-display needs a value (see --help)"},
        {{"--scene", "Buoyancy", "level.json"},
         "--scene and a scene file exclude each other (see --help)"},
    };
    for (Case& c : cases)
    {
        AppOptions options = c.line.Parse();
        EXPECT_EQ(options.action, AppOptions::Action::UsageError) << c.error;
        EXPECT_EQ(options.error, c.error);
    }
}
