// Inputs the fuzzer once found: each must now load, step, write and read back,
// or be refused, in both float spellings and both chain modes.
#include "../../fuzz/HalvexFuzzCheck.h"
#include "HalvexTestSupport.h"

#include <dirent.h>

using namespace halvextest;

TEST(FuzzRegressions, EveryKeptInputLoadsStepsAndReadsBackOrIsRefused)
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
        for (bool decimal : {false, true})
        {
            for (bool twoSidedChains : {false, true})
            {
                const char* finding = nullptr;
                printedBy([&] { finding = halvexfuzz::findingIn(text, decimal, twoSidedChains); });
                EXPECT_EQ(nullptr, finding) << entry->d_name << ": " << finding;
            }
        }
    }
    closedir(directory);
}
