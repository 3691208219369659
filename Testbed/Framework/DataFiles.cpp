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
} // namespace

std::string FindDataFile(const std::string& name)
{
    std::error_code error;
    if (fs::exists(name, error))
        return name;
    fs::path executable = executablePath();
    if (executable.empty())
        return name;
    fs::path installed = executable.parent_path() / TESTBED_DATA_FROM_BIN / name;
    return fs::exists(installed, error) ? installed.lexically_normal().string() : name;
}
