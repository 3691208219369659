/*
 * Checks how a scene's name becomes a GIF file name, with a lambda standing in for the lookup of
 * names already taken.
 */
#include "Framework/ClipRecord.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{
struct NameCase
{
    const char* scene;
    const char* file;
};

TEST(ClipFileName, TheSceneNameInLowerCaseWithItsWordsJoinedByHyphens)
{
    // A run of spaces or punctuation gives one hyphen, none at either end; with nothing left, the
    // name is "clip".
    const NameCase k_cases[] = {
        {"Buoyancy", "buoyancy.gif"},
        {"Buoyancy - boat", "buoyancy-boat.gif"},
        {"Top-down car race", "top-down-car-race.gif"},
        {"  One-way walls example!", "one-way-walls-example.gif"},
        {"../../etc/passwd", "etc-passwd.gif"},
        {"", "clip.gif"},
        {"- / -", "clip.gif"},
    };
    for (const NameCase& c : k_cases)
        EXPECT_EQ(clipFileName(c.scene, [](const std::string&) { return false; }), c.file)
            << c.scene;
}

TEST(ClipFileName, ANameTakenGetsTheNextNumber)
{
    // Numbering starts at 2, so with the plain name and 2 taken, 3 comes next.
    std::set<std::string> taken = {"buoyancy.gif", "buoyancy-2.gif"};
    auto exists = [&](const std::string& name) { return taken.count(name) > 0; };
    EXPECT_EQ(clipFileName("Buoyancy", exists), "buoyancy-3.gif");
    // Sharing a taken name's beginning doesn't count as taken.
    EXPECT_EQ(clipFileName("Buoyancy - boat", exists), "buoyancy-boat.gif");
}
} // namespace
