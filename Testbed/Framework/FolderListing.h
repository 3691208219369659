#pragma once

#include <string>
#include <vector>

// What the panel's Open dialog lists of a folder.
struct FolderEntry
{
    std::string name;
    bool isFolder;
};

// The folders and the scene files (".json", in any case) of a folder: folders first, each group
// by name; hidden entries (a leading '.') are left out. False, with a one-line error, when the
// folder cannot be read.
bool listFolder(const std::string& folder, std::vector<FolderEntry>& entries, std::string& error);

// The folder above; "/" stays "/". Relative paths are made absolute first.
std::string parentFolder(const std::string& folder);

// The folder a path's file lies in, made absolute; the working directory for a bare name.
std::string folderOfPath(const std::string& path);

// A name in a folder.
std::string joinPath(const std::string& folder, const std::string& name);

// "~" and "~/..." become the home folder ($HOME), "~user/..." that user's; other paths and
// unknown users stay as typed.
std::string expandHome(const std::string& path);
