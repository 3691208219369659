#pragma once

#include <optional>
#include <string>
#include <vector>

class Shell;

// The application's command line: its own options, one scene file, and GLUT's own options,
// which are kept for glutInit. Read before any window exists, so --help and --version work
// without a display.
struct AppOptions
{
    enum class Action
    {
        Run,
        Help,
        Version,
        UsageError,
    };

    Action action = Action::Run;
    std::string error; // for UsageError: one line, without the program's name
    std::string file;
    std::string scene;
    bool paused = false;
    std::optional<float> hertz;
    // argv[0] and GLUT's options with their values, in their order, ended by a null pointer.
    std::vector<char*> glutArguments;
    bool glutGeometry = false; // -geometry is among them
};

AppOptions parseAppOptions(int argc, char** argv);

// Starts the shell as the options ask: the scene file or the named scene, paused, the step
// rate. False with a one-line error when the named scene does not exist.
bool applyAppOptions(const AppOptions& options, Shell& shell, std::string& error);

// The text of --help and of --version.
std::string appUsage(const Shell& shell);
std::string appVersion();
