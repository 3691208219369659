// What the panel's Open dialog shows of a folder, and the paths it walks to.
#include "Framework/FolderListing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

TEST(FolderListing, FoldersFirstThenSceneFilesByNameWithoutHiddenOnes)
{
    // The process id keeps test programs running at the same time out of each other's folders.
    fs::path folder = fs::temp_directory_path() / ("listing-" + std::to_string(::getpid()));
    fs::create_directories(folder / "levels");
    fs::create_directories(folder / "Art");
    fs::create_directories(folder / ".git");
    // Two of these names belong in the list. A.JSON shows that the case of the extension does not
    // matter, json is a name without an extension, c.json~ ends in something else, and
    // .hidden.json is left out for its leading dot.
    for (const char* name : {"b.json", "A.JSON", "notes.txt", ".hidden.json", "json", "c.json~"})
        std::ofstream(folder / name) << "{}";
    fs::create_directory_symlink(folder / "levels", folder / "linked");

    std::vector<FolderEntry> entries;
    std::string error;
    ASSERT_TRUE(listFolder(folder.string(), entries, error)) << error;
    std::vector<std::pair<std::string, bool>> listed;
    for (const FolderEntry& entry : entries)
        listed.emplace_back(entry.name, entry.isFolder);
    // The link counts as a folder because it leads to one, and levels comes before A.JSON because
    // folders go first whatever their names.
    const std::vector<std::pair<std::string, bool>> expected = {
        {"Art", true}, {"levels", true}, {"linked", true}, {"A.JSON", false}, {"b.json", false}};
    EXPECT_EQ(listed, expected);

    // The entries of the successful call are still in the vector here, so a failed listing has to
    // empty it.
    EXPECT_FALSE(listFolder((folder / "none").string(), entries, error));
    EXPECT_TRUE(entries.empty());
    EXPECT_NE(error.find("none"), std::string::npos) << error;
    fs::remove_all(folder);
}

TEST(FolderListing, PathsUpAndAroundAFolder)
{
    EXPECT_EQ(parentFolder("/a/b"), "/a");
    EXPECT_EQ(parentFolder("/a/b/"), "/a");
    EXPECT_EQ(parentFolder("/a"), "/");
    // The root is its own parent, so walking up from any depth comes to rest there.
    EXPECT_EQ(parentFolder("/"), "/");
    EXPECT_EQ(folderOfPath("/a/b/level.json"), "/a/b");
    EXPECT_EQ(folderOfPath("level.json"), fs::current_path().string());
    EXPECT_EQ(folderOfPath(""), fs::current_path().string());
    EXPECT_EQ(joinPath("/a", "b.json"), "/a/b.json");
    EXPECT_EQ(joinPath("/", "b.json"), "/b.json");
}

TEST(FolderListing, TildeIsTheHomeFolder)
{
    const char* saved = std::getenv("HOME");
    // Setting HOME may invalidate the text that getenv returned, so it is copied first; afterwards
    // the pointer just tells whether HOME was set at all.
    std::string home = saved ? saved : "";
    ::setenv("HOME", "/home/learner", 1);
    EXPECT_EQ(expandHome("~"), "/home/learner");
    EXPECT_EQ(expandHome("~/levels/a.json"), "/home/learner/levels/a.json");
    // A name after the tilde means that user's home folder, whatever HOME says; for an unknown
    // user the path stays as typed.
    EXPECT_EQ(expandHome("~root/a.json"), "/root/a.json");
    EXPECT_EQ(expandHome("~no-such-user-here/a.json"), "~no-such-user-here/a.json");
    EXPECT_EQ(expandHome("levels/~/a.json"), "levels/~/a.json");
    EXPECT_EQ(expandHome(""), "");
    if (saved)
        ::setenv("HOME", home.c_str(), 1);
    else
        ::unsetenv("HOME");
}
