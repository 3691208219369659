// What a program can read about failures without watching standard output: lastError(), quiet
// mode, and the library's version.
#include "HalvexTestSupport.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace halvextest;

namespace
{
// Loads without error yet prints: warm starting and continuous physics each bring a note, while
// autoClearForces set to true keeps that note away.
const char* k_defaultWorld = R"({"gravity": {"x": 0, "y": -10}, "autoClearForces": true,
                                 "warmStarting": true, "continuousPhysics": true})";
// Well-formed JSON that is refused for its content, so it gets past the parser and fails as an
// invalid scene.
const char* k_badBodyType = R"({"body": [ {"type": 7} ]})";

// One row of the failure table: a way to make a given Halvex fail, and how its message must begin.
struct Failure
{
    const char* what;
    std::function<b2World*(Halvex&)> read;
    std::string messageStart;
};
} // namespace

// Every kind of failure: the printed message, and the same text, without its final newline, as
// the last error.
TEST(Messages, LastErrorIsThePrintedFailure)
{
    // The temporary stream is destroyed at the end of the next statement, which flushes and closes
    // the file before any row reads it.
    std::string broken = testing::TempDir() + "halvex_messages_broken.json";
    std::ofstream(broken) << "{ \"body\": [ }";
    const Failure failures[] = {
        {"missing file", [](Halvex& h) { return h.readFromFile("no-such-file.json"); },
         "Could not open file no-such-file.json for reading"},
        {"broken file", [&](Halvex& h) { return h.readFromFile(broken.c_str()); },
         "Failed to parse " + broken + "\n* Line 1"},
        {"broken string", [](Halvex& h) { return h.readFromString("[1, 2"); },
         "Failed to parse string\n* Line 1"},
        {"refused document", [](Halvex& h) { return h.readFromString(k_badBodyType); },
         "Invalid scene: "},
    };
    for (const Failure& failure : failures)
    {
        // A new object for each row, so that an error left by the row before cannot satisfy the
        // checks.
        Halvex halvex(false);
        b2World* world = nullptr;
        std::string printed = printedBy([&] { world = failure.read(halvex); });
        EXPECT_EQ(nullptr, world) << failure.what;
        // find() gives 0 when the message begins with the expected text; a match further in, or
        // none, fails.
        EXPECT_EQ(0u, halvex.lastError().find(failure.messageStart))
            << failure.what << ": " << halvex.lastError();
        // Lines inside the message are kept in lastError(); the printed form differs by one final
        // newline alone.
        EXPECT_EQ(halvex.lastError() + "\n", printed) << failure.what;
    }
    std::remove(broken.c_str());
}

// One object goes through failure, success, failure and success, by reading and then by writing,
// to show that each success empties the error of the call before.
TEST(Messages, SuccessClearsTheLastErrorAndNotesAreNoErrors)
{
    Halvex halvex(false);
    // A refused read returns null, and deleting null does nothing; the delete matters if the
    // document should ever load.
    delete halvex.readFromString(k_badBodyType);
    // Without an error to clear, the check for an empty one after the next read would prove
    // nothing.
    ASSERT_NE("", halvex.lastError());
    std::unique_ptr<b2World> world;
    std::string printed = printedBy([&] { world.reset(halvex.readFromString(k_defaultWorld)); });
    ASSERT_NE(nullptr, world);
    EXPECT_NE("", printed); // the notes about warm starting and continuous physics
    EXPECT_EQ("", halvex.lastError());

    // A failed write reports the system's reason after the path, which the message for a missing
    // input file does not do.
    EXPECT_FALSE(halvex.writeToFile(world.get(), "/no-such-folder/out.json"));
    EXPECT_EQ("Could not open file /no-such-folder/out.json for writing: No such file or directory",
              halvex.lastError());
    EXPECT_NE("", halvex.writeToString(world.get()));
    EXPECT_EQ("", halvex.lastError());
}

TEST(Messages, QuietPrintsNothingAndKeepsTheError)
{
    Halvex halvex(false);
    halvex.setQuiet(true);
    EXPECT_TRUE(halvex.getQuiet());
    std::unique_ptr<b2World> world;
    // The same document prints notes when the object is not quiet, so the empty output here comes
    // from the quiet setting.
    EXPECT_EQ("", printedBy([&] { world.reset(halvex.readFromString(k_defaultWorld)); }));
    ASSERT_NE(nullptr, world);
    EXPECT_EQ("", printedBy([&] { world.reset(halvex.readFromFile("no-such-file.json")); }));
    EXPECT_EQ("Could not open file no-such-file.json for reading", halvex.lastError());
    EXPECT_EQ("", printedBy([&] { halvex.writeToFile(world.get(), "/no-such-folder/x.json"); }));
}

// The macros are compiled into this test while version() answers from the library, so headers and
// library of different versions fail the first check. The second keeps the text macro in step with
// its three numbers.
TEST(Messages, VersionOfHeadersAndLibraryAgree)
{
    EXPECT_STREQ(HALVEX_VERSION, halvex::version());
    EXPECT_EQ(std::to_string(HALVEX_VERSION_MAJOR) + "." + std::to_string(HALVEX_VERSION_MINOR) +
                  "." + std::to_string(HALVEX_VERSION_PATCH),
              HALVEX_VERSION);
}

// The document earns one warning from a fixture, two from joints and one from the world, and the
// list must hold them in that order, without line ends. The closing line about recreated
// behaviour, which is printed after notes, is no entry of its own.
TEST(Messages, WarningsAreKeptOneAnEntryUntilTheNextCall)
{
    Halvex halvex(true);
    halvex.setQuiet(true);
    const std::string document =
        R"({"autoClearForces": false, "body": [{"type": 2, "fixture": [{"frction": 0.5,
            "circle": {"radius": 1}}]}, {"type": 0}], "joint": [{"type": "motorized",
            "bodyA": 0, "bodyB": 1}, {"type": "weld", "bodyA": 0, "bodyB": 9}]})";
    std::unique_ptr<b2World> world = halvex.readWorldFromBuffer(document.data(), document.size());
    ASSERT_NE(nullptr, world) << halvex.lastError();
    EXPECT_EQ((std::vector<std::string>{
                  "body 0 fixture 0: unknown key \"frction\" ignored",
                  "joint 0: skipped: \"type\" \"motorized\" is no joint kind of the format",
                  "joint 1: skipped: \"bodyA\" or \"bodyB\" names no body",
                  "Note: world is not set to auto clear forces.",
              }),
              halvex.warnings());
    EXPECT_EQ("", halvex.lastError());
    // A write counts as the next call too: it empties the warnings of the read.
    halvex.writeToString(world.get());
    EXPECT_TRUE(halvex.warnings().empty());

    // The length 30 is that of the whole literal, without its terminating NUL; it must change with
    // the text.
    EXPECT_EQ(nullptr, halvex.readWorldFromBuffer(R"({"body": [{}, {"angle": "x"}]})", 30));
    const halvex::Error& info = halvex.lastErrorInfo();
    EXPECT_EQ(halvex::ErrorCode::invalidScene, info.code);
    // The places are those of the document's arrays, from 0: the second body is 1. With no fixture
    // involved, the fixture stays -1.
    EXPECT_EQ(1, info.body);
    EXPECT_EQ(-1, info.fixture);
    EXPECT_EQ("angle", info.key);
}

// A game routes the printed lines to its own log; what is no failure nor world note (a skipped
// joint, an unknown key) is only a warning; quiet silences the handler too.
TEST(Messages, AMessageHandlerTakesThePrintedLines)
{
    // Declared before the Halvex object, so it is destroyed after it: the handler holds a
    // reference to this vector.
    std::vector<std::string> lines;
    halvex::Options options;
    options.messageHandler = [&lines](const std::string& line) { lines.push_back(line); };
    Halvex halvex(options);
    // autoClearForces is on to keep the world note away; what remains is an unknown key and a
    // joint to a body 4 that does not exist.
    const std::string skipping = R"({"autoClearForces": true, "body": [{"type": 2, "frction": 1}],
        "joint": [{"type": "weld", "bodyA": 0, "bodyB": 4}]})";
    std::unique_ptr<b2World> world;
    EXPECT_EQ(
        "",
        printedBy([&] { world = halvex.readWorldFromBuffer(skipping.data(), skipping.size()); }));
    ASSERT_NE(nullptr, world);
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(2u, halvex.warnings().size());

    // The handler gets one call a line, without line ends. Column 6 is one past the five
    // characters of the text, where the array breaks off.
    EXPECT_EQ("", printedBy([&] { delete halvex.readFromString("[1, 2"); }));
    EXPECT_EQ((std::vector<std::string>{"Failed to parse string", "* Line 1, Column 6",
                                        "  Missing ',' or ']' in array declaration"}),
              lines);
    lines.clear();
    printedBy([&] { delete halvex.readFromString(k_defaultWorld); });
    EXPECT_EQ((std::vector<std::string>{"Note: world is set to use warm starting.",
                                        "Note: world is set to use continuous physics.",
                                        "Recreated behaviour may differ from original."}),
              lines);

    lines.clear();
    halvex.setQuiet(true);
    delete halvex.readFromString("[1, 2");
    EXPECT_TRUE(lines.empty());
    halvex.setQuiet(false);
    // With the handler taken away, lines go to standard output again. The comparison takes 23
    // characters, which is the first line with its newline.
    halvex.setMessageHandler(nullptr);
    EXPECT_EQ("Failed to parse string\n",
              printedBy([&] { delete halvex.readFromString("["); }).substr(0, 23));
}

// A null argument is refused with its own code and a message, printing nothing.
TEST(Messages, NullArgumentsAreRefusedWithTheirCode)
{
    b2World world(b2Vec2_zero);
    // Each function turns its call's own sign of failure (null, false or an empty string) into
    // true for refused.
    const struct
    {
        const char* call;
        std::function<bool(Halvex&)> refused;
    } calls[] = {
        {"readFromFile", [](Halvex& h) { return !h.readFromFile(nullptr); }},
        {"readFromBuffer", [](Halvex& h) { return !h.readFromBuffer(nullptr, 3); }},
        {"writeToFile", [&](Halvex& h) { return !h.writeToFile(&world, nullptr); }},
        {"writeToFile", [](Halvex& h) { return !h.writeToFile(nullptr, "x.json"); }},
        {"writeToString", [](Halvex& h) { return h.writeToString(nullptr).empty(); }},
        {"j2b2Body", [](Halvex& h) { return !h.j2b2Body(nullptr, Json::Value()); }},
        {"j2b2Fixture", [](Halvex& h) { return !h.j2b2Fixture(nullptr, Json::Value()); }},
        {"j2b2Joint", [](Halvex& h) { return !h.j2b2Joint(nullptr, Json::Value()); }},
    };
    for (const auto& call : calls)
    {
        SCOPED_TRACE(call.call);
        Halvex halvex(false);
        EXPECT_EQ("", printedBy([&] { EXPECT_TRUE(call.refused(halvex)); }));
        EXPECT_EQ(halvex::ErrorCode::nullArgument, halvex.lastErrorInfo().code);
        // The message opens with the name of the method called, so a row's name must match the
        // method exactly.
        EXPECT_EQ(0u, halvex.lastError().find(std::string(call.call) + ": the "));
    }
}

// A file the user may not read is told apart from a missing one.
TEST(Messages, AFileThatMayNotBeReadIsNoMissingFile)
{
    // The content would load, so the permissions are the one thing that can make the read fail.
    std::string path = testing::TempDir() + "halvex_unreadable.json";
    std::ofstream(path) << "{}";
    ASSERT_EQ(0, chmod(path.c_str(), 0));
    // Giving up root cannot be undone within a process, so a child does it and the test runner
    // keeps its rights. The child reports by exit code: 0 for the expected refusal, 1 for any
    // other result, 2 when the user could not be changed.
    pid_t child = fork();
    ASSERT_LE(0, child);
    if (child == 0)
    {
        // root reads every file: the check runs as nobody, where the test runs as root.
        const uid_t k_nobody = 65534;
        if (geteuid() == 0 && setuid(k_nobody) != 0)
        {
            _exit(2);
        }
        Halvex halvex(false);
        halvex.setQuiet(true);
        bool refused = !halvex.readWorldFromFile(path.c_str()) &&
                       halvex.lastErrorInfo().code == halvex::ErrorCode::permissionDenied &&
                       halvex.lastErrorInfo().systemError == EACCES;
        // _exit leaves without running the exit handlers or flushing the output buffers copied
        // from the parent, which would otherwise print twice.
        _exit(refused ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    // The exit code means something only after a normal exit, so a child killed by a signal has to
    // fail here.
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status));
    // Removing a file needs rights on its folder, not on the file, so mode 0 is no obstacle.
    std::remove(path.c_str());
}
