// Inputs the fuzzer once broke the loader with; each must now load or be refused.
#include "HalvexTestSupport.h"

#include <dirent.h>

using namespace halvextest;

TEST(FuzzRegressions, EveryKeptInputLoadsOrIsRefused)
{
    std::string folder = std::string(TEST_SOURCE_DIR) + "/fuzz-regressions";
    DIR* directory = opendir(folder.c_str());
    ASSERT_NE(nullptr, directory);
    while (dirent* entry = readdir(directory))
    {
        if (entry->d_name[0] == '.')
        {
            continue;
        }
        std::string text = readText(folder + "/" + entry->d_name);
        for (bool twoSidedChains : {false, true})
        {
            Halvex halvex(true);
            halvex.setTwoSidedChains(twoSidedChains);
            Loaded loaded;
            load(halvex, text, loaded);
            if (loaded.world)
            {
                EXPECT_NO_THROW(halvex.writeToString(loaded.world)) << entry->d_name;
            }
            else
            {
                EXPECT_FALSE(loaded.output.empty()) << entry->d_name;
            }
        }
    }
    closedir(directory);
}
