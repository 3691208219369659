#pragma once

#include <CLI/CLI.hpp>

#include <cstdio>
#include <optional>
#include <string>

// The command-line programs' shared exit status for a usage error.
constexpr int k_usageError = 2;

// One line on standard error, "PROGRAM: MESSAGE"; returns the usage-error status.
inline int usageError(const char* program, const std::string& message)
{
    std::fprintf(stderr, "%s: %s\n", program, message.c_str());
    return k_usageError;
}

// Parses the command line. --help prints the help and gives 0, a usage error one line on
// standard error and k_usageError; nothing means the program goes on.
inline std::optional<int> parseCommandLine(CLI::App& app, int argc, char** argv,
                                           const char* program)
{
    try
    {
        app.parse(argc, argv);
    }
    catch (const CLI::CallForHelp& help)
    {
        return app.exit(help);
    }
    catch (const CLI::ParseError& error)
    {
        return usageError(program, error.what());
    }
    return std::nullopt;
}
