#pragma once

#include <CLI/CLI.hpp>

#include <cstdio>
#include <optional>
#include <string>
#include <type_traits>

// The command-line programs' shared exit status for a usage error.
constexpr int k_usageError = 2;

// One line on standard error, "PROGRAM: MESSAGE"; returns the usage-error status.
inline int usageError(const char* program, const std::string& message)
{
    std::fprintf(stderr, "%s: %s\n", program, message.c_str());
    return k_usageError;
}

// A number in [min, max], said in plain words when the text is not one: CLI11's own range check
// prints the limits of the type and calls a word "not in range". Integer types take whole
// numbers only.
template <typename T> CLI::Validator numberFrom(T min, T max)
{
    char limits[64];
    std::snprintf(limits, sizeof(limits), "%.10g to %.10g", static_cast<double>(min),
                  static_cast<double>(max));
    const std::string expected = std::string(std::is_integral_v<T> ? "expected a whole number from "
                                                                   : "expected a number from ") +
                                 limits;
    return CLI::Validator(
        [=](std::string& text)
        {
            T value{};
            bool valid = CLI::detail::lexical_cast(text, value) && min <= value && value <= max;
            return valid ? std::string() : expected + ", not '" + text + "'";
        },
        "");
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
