/*
 * Looks a data file up by name in the working directory first, then in a folder placed relative to
 * the running executable. The lookup and the error text take that folder from the same helper, so
 * the message names the folder that was searched.
 */
#include "DataFiles.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace
{
// The running executable, however it was started (a relative path, a symbolic link, PATH).
fs::path executablePath()
{
    std::error_code error;
    fs::path path = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path() : path;
}

fs::path installedDataFolder()
{
    fs::path executable = executablePath();
    // An empty path means the link could not be read; callers then skip this folder.
    return executable.empty()
               ? executable
               : (executable.parent_path() / TESTBED_DATA_FROM_BIN).lexically_normal();
}
} // namespace

std::string FindDataFile(const std::string& name)
{
    // With an error_code a failed query counts as not found instead of throwing.
    std::error_code error;
    if (fs::exists(name, error))
        return name;
    fs::path folder = installedDataFolder();
    if (folder.empty())
        return name;
    fs::path installed = folder / name;
    return fs::exists(installed, error) ? installed.string() : name;
}

std::string DataFileMissing(const std::string& name)
{
    std::error_code error;
    std::string text =
        name + " is in neither the working directory (" + fs::current_path(error).string() + ")";
    fs::path folder = installedDataFolder();
    if (!folder.empty())
        text += " nor the data folder beside the program (" + folder.string() + ")";
    return text + ": no such file";
}
