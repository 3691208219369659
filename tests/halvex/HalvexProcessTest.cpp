// The library inside a program that does more than read scenes: a decimal-comma locale, other
// threads creating files, several Halvex objects on several threads.
#include "HalvexTestSupport.h"

#include <clocale>
#include <cstdlib>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

using namespace halvextest;

// Counts the library's calls of umask: the process umask belongs to every thread, so the library
// never changes it, not even to read it back.
namespace
{
// Exercises the library against state that a whole process shares: the locale, the umask and
// running threads. A umask defined in this program stands in for the C library's and counts calls,
// while the tests themselves use the raw system call and so stay out of the count. The locale test
// collects its results under the comma locale and compares most of them after switching back. The
// thread test shares one text between threads, each with a Halvex object of its own.
int g_umaskCalls = 0;
} // namespace

// C linkage and the exact name make calls to umask resolve to this function. It passes the mask on
// by system call, because calling umask here would call itself.
extern "C" mode_t umask(mode_t mask)
{
    ++g_umaskCalls;
    return static_cast<mode_t>(syscall(SYS_umask, mask));
}

namespace
{
// The values have fractions, so a locale's comma would show in the text; -9.8 and 0.3 have no
// exact float and also test the long spelling.
std::unique_ptr<b2World> decimalWorld()
{
    auto world = std::make_unique<b2World>(b2Vec2(0.0f, -9.8f));
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(-1.25f, 0.3f);
    b2Body* body = world->CreateBody(&def);
    b2CircleShape circle;
    circle.m_radius = 0.3f;
    body->CreateFixture(&circle, 2.5f);
    return world;
}

// A German locale built from the system's locale sources into a private folder, so the test
// needs no locale installed. Empty when localedef cannot build it.
std::string commaLocale(const std::string& folder)
{
    std::string command = "localedef -i de_DE -f UTF-8 " + folder + "/de_DE.UTF-8 2>/dev/null";
    if (std::system(command.c_str()) != 0)
    {
        return "";
    }
    // glibc looks for locales in this folder, so it must be set before setlocale runs.
    setenv("LOCPATH", folder.c_str(), 1);
    return "de_DE.UTF-8";
}
} // namespace

TEST(Process, ACommaLocaleWritesAndReadsTheCLocalesText)
{
    std::unique_ptr<b2World> world = decimalWorld();
    Halvex halvex(true);
    // Taken before the locale changes, as the text to compare with.
    std::string inC = halvex.writeToString(world.get());

    // mkdtemp writes the folder's name over the X characters, so this must be a writable array.
    char pattern[] = "/tmp/halvex_localeXXXXXX";
    std::string folder = mkdtemp(pattern);
    std::string name = commaLocale(folder);
    if (name.empty() || !setlocale(LC_ALL, name.c_str()))
    {
        unsetenv("LOCPATH");
        GTEST_SKIP() << "localedef could not build a de_DE locale";
    }
    // Proves that the comma is really in force; otherwise the comparisons would show nothing.
    ASSERT_STREQ(",", localeconv()->decimal_point);
    std::string inGerman = halvex.writeToString(world.get());
    std::string path = folder + "/scene.json";
    bool saved = halvex.writeToFile(world.get(), path.c_str());
    std::unique_ptr<b2World> fromText(halvex.readFromString(inGerman));
    std::unique_ptr<b2World> fromFile(halvex.readFromFile(path.c_str()));
    std::string message = halvex.lastError();
    // A number parser that followed the locale would take 5,5 for five and a half; as JSON it must
    // be refused.
    std::string refused = printedBy([&] { delete halvex.readFromString("{\"gravity\": 5,5}"); });
    // Back to the C locale before the checks below, so that one which ends the test early does not
    // leave later tests with the comma.
    setlocale(LC_ALL, "C");
    unsetenv("LOCPATH");
    std::system(("rm -rf " + folder).c_str());

    EXPECT_EQ(inC, inGerman);
    // The float nearest to -9.8, written with 17 significant digits and a point.
    EXPECT_NE(std::string::npos, inGerman.find("\"y\" : -9.8000001907348633"));
    EXPECT_TRUE(saved);
    ASSERT_NE(nullptr, fromText);
    ASSERT_NE(nullptr, fromFile) << message;
    EXPECT_EQ(inC, halvex.writeToString(fromText.get()));
    EXPECT_EQ(inC, halvex.writeToString(fromFile.get()));
    EXPECT_EQ(0u, refused.find("Failed to parse string")) << refused;
}

TEST(Process, SavesNeverTouchTheUmaskAndNewFilesFollowIt)
{
    std::unique_ptr<b2World> world = decimalWorld();
    Halvex halvex(true);
    char pattern[] = "/tmp/halvex_umaskXXXXXX";
    std::string folder = mkdtemp(pattern);
    std::string path = folder + "/new.json";
    // A new file made with 0666 under mask 027 comes out as 0640, the mode expected below.
    mode_t previous = static_cast<mode_t>(syscall(SYS_umask, 027));
    g_umaskCalls = 0;
    EXPECT_TRUE(halvex.writeToFile(world.get(), path.c_str()));
    // The first save creates the file, the second meets one that exists; neither may call umask.
    EXPECT_TRUE(halvex.writeToFile(world.get(), path.c_str()));
    EXPECT_EQ(0, g_umaskCalls);
    struct stat status;
    ASSERT_EQ(0, stat(path.c_str(), &status));
    EXPECT_EQ(0640u, status.st_mode & 0777);
    syscall(SYS_umask, previous);
    unlink(path.c_str());
    rmdir(folder.c_str());
}

TEST(Process, OneObjectAThreadReadsAndWritesAlongsideTheOthers)
{
    std::string text = Halvex(false).writeToString(decimalWorld().get());
    std::vector<std::thread> threads;
    // Each thread adds to its own element, so the counts need no lock.
    std::vector<int> good(4, 0);
    for (size_t t = 0; t < good.size(); ++t)
    {
        // The index is captured by value because the loop goes on changing it; text and good
        // outlive the threads and are captured by reference.
        threads.emplace_back(
            [&, t]
            {
                Halvex halvex(false);
                halvex.setQuiet(true);
                for (int i = 0; i < 50; ++i)
                {
                    std::unique_ptr<b2World> world =
                        halvex.readWorldFromBuffer(text.data(), text.size());
                    // Adds 1 for a round whose world loads and writes back the same text, so 50
                    // rounds give 50.
                    good[t] += world && halvex.writeToString(world.get()) == text;
                }
            });
    }
    for (std::thread& thread : threads)
    {
        // The counts may be read only after all threads have ended.
        thread.join();
    }
    EXPECT_EQ(std::vector<int>(4, 50), good);
}
