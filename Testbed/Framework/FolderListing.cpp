/*
 * Reads folders and reshapes path strings for choosing scene files, with failures handed back as
 * values and nothing kept between calls. listFolder filters the entries while it reads them and
 * sorts them at the end. parentFolder and folderOfPath make the path absolute before they cut it.
 */
#include "Framework/FolderListing.h"

#include <pwd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace
{
bool isSceneFileName(const std::string& name)
{
    constexpr const char* k_extension = ".json";
    constexpr size_t k_length = 5;
    // A bare ".json" has nothing before the extension and is refused.
    if (name.size() <= k_length)
        return false;
    // The cast keeps tolower defined for bytes above 127, which a signed char holds as negative
    // numbers.
    return std::equal(name.end() - k_length, name.end(), k_extension,
                      [](char a, char b)
                      { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

fs::path absolute(const std::string& path)
{
    std::error_code error;
    fs::path result = fs::absolute(path.empty() ? "." : path, error);
    // Tidying works on the text alone: "/a/b/../c" becomes "/a/c", and links are not followed.
    return error ? fs::path(path) : result.lexically_normal();
}

std::string withoutTrailingSlash(const fs::path& path)
{
    std::string text = path.string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}
} // namespace

bool listFolder(const std::string& folder, std::vector<FolderEntry>& entries, std::string& error)
{
    entries.clear();
    std::error_code code;
    fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, code);
    // A failed step sets code instead of throwing, which ends the loop and leads to the branch
    // that drops the partial list.
    for (; !code && it != fs::directory_iterator(); it.increment(code))
    {
        std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.')
            continue;
        std::error_code kind;
        // Links are followed, so a link to a folder counts as a folder. On an error the answer is
        // false and only the name decides.
        bool isFolder = it->is_directory(kind);
        if (isFolder || isSceneFileName(name))
            entries.push_back({name, isFolder});
    }
    if (code)
    {
        error = folder + ": " + code.message();
        entries.clear();
        return false;
    }
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b)
              { return a.isFolder != b.isFolder ? a.isFolder : a.name < b.name; });
    error.clear();
    return true;
}

std::string parentFolder(const std::string& folder)
{
    fs::path path = absolute(folder);
    if (!path.has_relative_path() || path.relative_path() == ".")
        return path.root_path().string();
    // The trailing slash goes first, because parent_path of "/a/b/" is "/a/b", while that of
    // "/a/b" is "/a".
    return withoutTrailingSlash(fs::path(withoutTrailingSlash(path)).parent_path());
}

std::string folderOfPath(const std::string& path)
{
    return withoutTrailingSlash(absolute(path).parent_path());
}

std::string joinPath(const std::string& folder, const std::string& name)
{
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::string expandHome(const std::string& path)
{
    if (path.empty() || path[0] != '~')
        return path;
    size_t slash = path.find('/');
    // For "~user/x" the slash is at 5, so the four characters from 1 give "user".
    std::string user = path.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
    const char* home = nullptr;
    if (user.empty())
        home = std::getenv("HOME");
    else if (const passwd* entry = ::getpwnam(user.c_str()))
        home = entry->pw_dir;
    if (home == nullptr || *home == '\0')
        return path;
    return std::string(home) + (slash == std::string::npos ? "" : path.substr(slash));
}
