// Data files are found in the working directory first, else in the installed data folder beside
// the executable (share/testbed seen from bin); a file in neither keeps its plain name.
#include "Framework/DataFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
class DataFiles : public testing::Test
{
  protected:
    void SetUp() override
    {
        m_previous = fs::current_path();
        m_dir = fs::temp_directory_path() / ("data_files_" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
        fs::current_path(m_dir);
    }
    void TearDown() override
    {
        fs::current_path(m_previous);
        fs::remove_all(m_dir);
    }
    fs::path m_previous;
    fs::path m_dir;
};
} // namespace

TEST_F(DataFiles, WorkingDirectoryFirstElseThePlainName)
{
    EXPECT_EQ("no-such-data-file.json", FindDataFile("no-such-data-file.json"));
    std::ofstream("local.json") << "{}";
    EXPECT_EQ("local.json", FindDataFile("local.json"));
}

// This test program runs from the build tree, whose folder has no share/testbed beside it:
// the installed folder is tried relative to the executable, never to the working directory.
TEST_F(DataFiles, InstalledFolderIsFoundFromTheExecutableNotTheWorkingDirectory)
{
    fs::create_directories(m_dir / "bin");
    fs::create_directories(m_dir / "share/testbed");
    std::ofstream(m_dir / "share/testbed/installed.json") << "{}";
    fs::current_path(m_dir / "bin");
    EXPECT_EQ("installed.json", FindDataFile("installed.json"));
}
