// Writing worlds: order, indices, per-kind keys and safe file replacement.
#include "HalvexTestSupport.h"

#include <cerrno>
#include <cfloat>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace halvextest;

namespace
{
// Only a dynamic body gets a fixture: a 1 by 1 box of density 1, hence mass 1. Static and
// kinematic bodies stay bare, so a shape that a test adds to one of them is its fixture 0.
b2Body* addBody(b2World& world, b2BodyType type, b2Vec2 position)
{
    b2BodyDef def;
    def.type = type;
    def.position = position;
    b2Body* body = world.CreateBody(&def);
    if (type == b2_dynamicBody)
    {
        b2PolygonShape box;
        box.SetAsBox(0.5f, 0.5f);
        body->CreateFixture(&box, 1.0f);
    }
    return body;
}
} // namespace

// A world without bodies or joints is written without "body" and "joint" keys, rather than with
// empty arrays. jsoncpp returns member names sorted, so the expected list is alphabetical and says
// nothing about the order in the text.
TEST(Writer, EmptyWorldHasGravityAndFlagsOnly)
{
    Halvex halvex(true);
    b2World world(b2Vec2(0.0f, -10.0f));
    Json::Value document = parse(halvex.writeToString(&world));
    EXPECT_EQ((std::vector<std::string>{"allowSleep", "autoClearForces", "continuousPhysics",
                                        "gravity", "subStepping", "warmStarting"}),
              document.getMemberNames());
    EXPECT_EQ("", halvex.writeToString(nullptr));
}

// Box2D puts each new body and joint at the front of its list, and the writer numbers them in list
// order. Here the last body is 0, the middle one 1 and the first one 2.
TEST(Writer, BodiesNewestFirstAndGearJointsLast)
{
    Halvex halvex(false);
    b2World world(b2Vec2(0.0f, 0.0f));
    b2Body* first = addBody(world, b2_staticBody, b2Vec2(0.0f, 0.0f));
    addBody(world, b2_dynamicBody, b2Vec2(1.0f, 0.0f));
    b2Body* last = addBody(world, b2_dynamicBody, b2Vec2(2.0f, 0.0f));

    b2RevoluteJointDef revolute;
    revolute.Initialize(first, last, b2Vec2(2.0f, 0.0f));
    b2Joint* hinge = world.CreateJoint(&revolute);
    b2PrismaticJointDef prismatic;
    prismatic.Initialize(first, last->GetNext(), b2Vec2(1.0f, 0.0f), b2Vec2(1.0f, 0.0f));
    b2Joint* slider = world.CreateJoint(&prismatic);
    b2GearJointDef gearDef;
    // A gear couples the second bodies of its two joints, so bodyA and bodyB here repeat the bodyB
    // of the hinge and of the slider.
    gearDef.bodyA = last;
    gearDef.bodyB = last->GetNext();
    gearDef.joint1 = hinge;
    gearDef.joint2 = slider;
    gearDef.ratio = 1.0f;
    world.CreateJoint(&gearDef);
    // World order: gear, slider, hinge.

    Json::Value document = parse(halvex.writeToString(&world));
    const Json::Value& joints = document["joint"];
    ASSERT_EQ(3u, joints.size());
    EXPECT_EQ("prismatic", joints[0]["type"].asString());
    EXPECT_EQ("revolute", joints[1]["type"].asString());
    // The hinge runs from the first body, which was created first and so has index 2, to the
    // newest, index 0.
    EXPECT_EQ(2, joints[1]["bodyA"].asInt());
    EXPECT_EQ(0, joints[1]["bodyB"].asInt());
    EXPECT_EQ("gear", joints[2]["type"].asString());
    // A gear names its joints by their index in the written array, not in the world's list. With
    // the gear moved to the end, the slider is 0 and the hinge 1, so joint1 (the hinge) is written
    // as 1. Keeping gears last means that both joints they refer to stand earlier in the text.
    EXPECT_EQ(1, joints[2]["joint1"].asInt());
    EXPECT_EQ(0, joints[2]["joint2"].asInt());
    // jsoncpp parses a number without a decimal point or exponent as an integer, so this type
    // check shows that a whole ratio is still spelt as a real number, here by a writer made for
    // hex.
    EXPECT_EQ(Json::realValue, joints[2]["ratio"].type());
    EXPECT_EQ(1.0, joints[2]["ratio"].asDouble());

    // Writing leaves nothing behind in the world or in the writer that changes the next text: two
    // saves of the same world are identical.
    EXPECT_EQ(halvex.writeToString(&world), halvex.writeToString(&world));
}

// The joints are made first and the bodies moved afterwards, so that a value fixed at creation and
// one that follows the bodies come out different and each key shows which of the two it holds.
TEST(Writer, JointValuesFollowTheLibrary)
{
    Halvex halvex(true);
    b2World world(b2Vec2(0.0f, 0.0f));
    b2Body* ground = addBody(world, b2_staticBody, b2Vec2(0.0f, 0.0f));
    b2Body* a = addBody(world, b2_dynamicBody, b2Vec2(-2.0f, 0.0f));
    b2Body* b = addBody(world, b2_dynamicBody, b2Vec2(2.0f, 0.0f));

    b2RevoluteJointDef revolute;
    revolute.Initialize(a, b, b2Vec2(0.0f, 0.0f));
    // Initialize has just set this to the difference of the body angles, which is 0. Setting it
    // afterwards gives a value that could not come from the bodies.
    revolute.referenceAngle = 0.25f;
    world.CreateJoint(&revolute);
    b2PulleyJointDef pulley;
    pulley.Initialize(a, b, b2Vec2(-2.0f, 5.0f), b2Vec2(2.0f, 5.0f), a->GetPosition(),
                      b->GetPosition(), 1.0f);
    world.CreateJoint(&pulley);
    b2MouseJointDef mouse;
    mouse.bodyA = ground;
    mouse.bodyB = b;
    // The mouse joint ties the target to the point of b that lies there at creation. With b at (2,
    // 0) and unrotated, that is the local point (0.5, 0.5).
    mouse.target.Set(2.5f, 0.5f);
    mouse.maxForce = 10.0f;
    world.CreateJoint(&mouse);

    // The turns of 0.7 and -0.4 would make a reference angle taken from the bodies now -1.1, and
    // the moves change both pulley lengths, which began as 5.
    a->SetTransform(b2Vec2(-2.0f, 1.0f), 0.7f);
    b->SetTransform(b2Vec2(2.0f, -1.0f), -0.4f);

    Json::Value document = parse(halvex.writeToString(&world));
    // The joints come newest first, so the mouse joint made last is at index 0.
    const Json::Value& mouseJoint = document["joint"][0];
    const Json::Value& pulleyJoint = document["joint"][1];
    const Json::Value& revoluteJoint = document["joint"][2];
    EXPECT_FLOAT_EQ(0.25f, revoluteJoint["refAngle"].asFloat());
    // The pulley's lengths are the present ones. Its anchors are the body centres, so turning the
    // bodies has no effect: a is now at height 1 under a ground anchor at 5, which gives 4, and b
    // at height -1 gives 6.
    EXPECT_FLOAT_EQ(4.0f, pulleyJoint["lengthA"].asFloat());
    EXPECT_FLOAT_EQ(6.0f, pulleyJoint["lengthB"].asFloat());
    b2Vec2 anchor = b->GetWorldPoint(b2Vec2(0.5f, 0.5f));
    // The mouse joint's anchorB is written in world coordinates. Without this check the test could
    // not tell the world point, now about (2.66, -0.73), from the local one (0.5, 0.5).
    EXPECT_NE(0.5f, anchor.x);
    EXPECT_FLOAT_EQ(anchor.x, mouseJoint["anchorB"]["x"].asFloat());
    EXPECT_FLOAT_EQ(anchor.y, mouseJoint["anchorB"]["y"].asFloat());
}

TEST(Writer, FixtureFilterAndFlagKeys)
{
    Halvex halvex(false);
    b2World world(b2Vec2(0.0f, 0.0f));
    b2Body* body = addBody(world, b2_dynamicBody, b2Vec2(0.0f, 0.0f));
    b2Filter filter;
    filter.groupIndex = -3;
    // The top bit of a 16-bit mask: read as a signed value it would come out as -32768, so the
    // test expects the unsigned 32768. The group index, in contrast, is signed and must keep its
    // minus.
    filter.categoryBits = 0x8000;
    body->GetFixtureList()->SetFilterData(filter);
    body->SetBullet(true);
    body->SetSleepingAllowed(false);
    body->SetEnabled(false);
    body->SetFixedRotation(true);

    Json::Value document = parse(halvex.writeToString(&world));
    const Json::Value& written = document["body"][0];
    EXPECT_EQ(-3, written["fixture"][0]["filter-groupIndex"].asInt());
    EXPECT_EQ(32768, written["fixture"][0]["filter-categoryBits"].asInt());
    // The mask was left at Box2D's default, and a default value is omitted from the text.
    EXPECT_FALSE(written["fixture"][0].isMember("filter-maskBits"));
    EXPECT_TRUE(written["bullet"].asBool());
    EXPECT_FALSE(written["allowSleep"].asBool());
    // Box2D 2.4 calls this state "enabled"; the format's key for it is "active".
    EXPECT_FALSE(written["active"].asBool());
    EXPECT_TRUE(written["fixedRotation"].asBool());
}

TEST(Writer, FailedFileWriteKeepsTheOldFile)
{
    Halvex halvex(true);
    b2World world(b2Vec2(0.0f, -10.0f));
    // With 200 bodies the text is longer than the 4096 bytes that the child may write, so the
    // failure comes after some of it has been written.
    for (int i = 0; i < 200; ++i)
    {
        addBody(world, b2_dynamicBody, b2Vec2(static_cast<float>(i), 0.0f));
    }
    std::string path = testing::TempDir() + "halvex_keep.json";
    // The stream is a temporary that closes at the end of the statement, so the old text is on
    // disk before the fork.
    std::ofstream(path) << "old contents";

    // A file size limit makes the write fail half way; the child reports how it went.
    pid_t child = fork();
    // The limit is set in a child because it holds for the whole process, and a lowered hard limit
    // cannot be raised again without privilege. An expectation that failed here would be lost to
    // the parent, so the result travels in the exit status.
    if (child == 0)
    {
        // By default SIGXFSZ ends the process. When it is ignored, the write returns the error
        // EFBIG instead, whose text is "File too large".
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::string output = printedBy([&] { halvex.writeToFile(&world, path.c_str()); });
        // _exit skips the exit handlers and the flush of stdio buffers that the child inherited
        // from the test program.
        _exit(output == "Could not open file " + path + " for writing: File too large\n" ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ("old contents", readText(path));

    // The limit ended with the child, so the same save now succeeds and replaces the old text with
    // all 200 bodies.
    EXPECT_TRUE(halvex.writeToFile(&world, path.c_str()));
    EXPECT_EQ(200u, parse(readText(path))["body"].size());
    std::remove(path.c_str());

    // Starts as true so that the false expected below can only come from the call.
    bool written = true;
    EXPECT_EQ("Could not open file /no/such/dir/x.json for writing: No such file or directory\n",
              printedBy([&] { written = halvex.writeToFile(&world, "/no/such/dir/x.json"); }));
    EXPECT_FALSE(written);
}

namespace
{
const uid_t k_nobody = 65534;

// Names that start with a dot are left out, which covers "." and ".." as well as hidden files.
// readdir promises no order, so the names are sorted for comparison. A folder that cannot be
// opened gives an empty list.
std::vector<std::string> folderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* directory = opendir(folder.c_str());
    while (dirent* entry = directory ? readdir(directory) : nullptr)
    {
        if (entry->d_name[0] != '.')
        {
            names.push_back(entry->d_name);
        }
    }
    if (directory)
    {
        closedir(directory);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// writeToFile as a user who is not root (root may write anything), in a child
// process; true when it reported success.
bool writtenAsUser(b2World& world, const std::string& path)
{
    pid_t child = fork();
    if (child == 0)
    {
        // The group has to change first, since after setuid the process no longer has the right to
        // change it. A process that is not root skips both calls and keeps its own user.
        if (geteuid() == 0 && (setgid(k_nobody) != 0 || setuid(k_nobody) != 0))
        {
            // Status 2 is kept for a failed change of user, so that it is not mistaken for a
            // refused write, which ends with 1.
            _exit(2);
        }
        // Keeps the child's messages out of the test's output; only the exit status is of
        // interest.
        freopen("/dev/null", "w", stdout);
        Halvex halvex(true);
        _exit(halvex.writeToFile(&world, path.c_str()) ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 2);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// One row of the table below: how to set the folder up, and what the save should report and leave
// behind.
struct FileTarget
{
    const char* what;
    // Prepares the folder and returns the name to write to.
    std::function<std::string(const std::string& folder)> prepare;
    bool written;
    // The folder's entries afterwards and the text that "scene.json" holds then.
    std::vector<std::string> entries;
    // False means that "scene.json" must still hold "old contents", or, where no entries are
    // expected, that it does not exist.
    bool sceneIsNew;
};
} // namespace

TEST(Writer, FilesAreWrittenWhereTheyAreAndOnlyWhenTheUserMay)
{
    b2World world(b2Vec2(0.0f, -10.0f));
    addBody(world, b2_dynamicBody, b2Vec2(1.0f, 2.0f));
    auto oldScene = [](const std::string& folder, mode_t mode)
    {
        std::string path = folder + "/scene.json";
        std::ofstream(path) << "old contents";
        // The mode given at creation is cut down by the umask, so chmod sets the exact one.
        chmod(path.c_str(), mode);
        return path;
    };
    // The folder starts with mode 0777, in which a rename could replace even a read-only file. The
    // second row therefore shows that the file's own mode decides, not just what the folder
    // allows.
    const FileTarget targets[] = {
        {"a writable file",
         [&](const std::string& folder) { return oldScene(folder, 0666); },
         true,
         {"scene.json"},
         true},
        {"a read-only file",
         [&](const std::string& folder) { return oldScene(folder, 0444); },
         false,
         {"scene.json"},
         false},
        {"a writable file in a read-only folder",
         [&](const std::string& folder)
         {
             // The folder's mode forbids new entries and renames while the file itself may be
             // written, so this save has to succeed without a temporary file beside the target.
             // The file must be made before the folder is closed to writing.
             std::string path = oldScene(folder, 0666);
             chmod(folder.c_str(), 0555);
             return path;
         },
         true,
         {"scene.json"},
         true},
        {"a new file in a read-only folder",
         [&](const std::string& folder)
         {
             chmod(folder.c_str(), 0555);
             return folder + "/new.json";
         },
         false,
         {},
         false},
        {"a link to a file",
         [&](const std::string& folder)
         {
             oldScene(folder, 0666);
             // The link's target is relative, so it resolves against the folder that holds the
             // link, not the process's working directory. The save must reach "scene.json" through
             // it and leave the link in place.
             symlink("scene.json", (folder + "/link.json").c_str());
             return folder + "/link.json";
         },
         true,
         {"link.json", "scene.json"},
         true},
        {"a dangling link",
         [&](const std::string& folder)
         {
             // The target does not exist yet, so the save through the link has to create it:
             // "scene.json" appears in the entries although this row never made it.
             symlink("scene.json", (folder + "/link.json").c_str());
             return folder + "/link.json";
         },
         true,
         {"link.json", "scene.json"},
         true},
    };
    std::string expected = Halvex(true).writeToString(&world);
    for (const FileTarget& target : targets)
    {
        SCOPED_TRACE(target.what);
        char pattern[] = "/tmp/halvex_targetsXXXXXX";
        std::string folder = mkdtemp(pattern);
        // mkdtemp makes the folder with mode 0700, which would keep the unprivileged child out
        // altogether.
        chmod(folder.c_str(), 0777);
        std::string path = target.prepare(folder);
        EXPECT_EQ(target.written, writtenAsUser(world, path));
        // Undoes the 0555 that some rows set, since otherwise a test not run as root could not
        // remove the files below.
        chmod(folder.c_str(), 0777);
        EXPECT_EQ(target.entries, folderEntries(folder));
        std::string scene = readText(folder + "/scene.json");
        if (target.sceneIsNew)
        {
            // Both texts are compared as parsed JSON, so differences in spacing do not count.
            EXPECT_EQ(parse(expected), parse(scene));
        }
        else if (!target.entries.empty())
        {
            EXPECT_EQ("old contents", scene);
        }
        struct stat link;
        // lstat looks at the link itself where stat would follow it. It fails in the rows without
        // a link; in the others it shows that the save did not put a plain file in the link's
        // place.
        if (lstat((folder + "/link.json").c_str(), &link) == 0)
        {
            EXPECT_TRUE(S_ISLNK(link.st_mode));
        }
        for (const std::string& name : folderEntries(folder))
        {
            unlink((folder + "/" + name).c_str());
        }
        rmdir(folder.c_str());
    }
}

TEST(Writer, AFifoOrDeviceIsWrittenDirectly)
{
    b2World world(b2Vec2(0.0f, -10.0f));
    addBody(world, b2_dynamicBody, b2Vec2(1.0f, 2.0f));
    Halvex halvex(false);
    char pattern[] = "/tmp/halvex_fifoXXXXXX";
    std::string folder = mkdtemp(pattern);
    std::string fifo = folder + "/scene.fifo";
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    std::string received;
    // Opening a FIFO for writing waits until someone opens it for reading, so the reader needs a
    // thread of its own. It reaches the end of the text when the writer closes the FIFO.
    std::thread reader([&] { received = readText(fifo); });
    EXPECT_TRUE(halvex.writeToFile(&world, fifo.c_str()));
    // The join must come before the use of "received", which the thread fills.
    reader.join();
    EXPECT_EQ(parse(halvex.writeToString(&world)), parse(received));
    // The FIFO is still the one entry listed, as expected of a save that wrote into it directly.
    EXPECT_EQ(std::vector<std::string>{"scene.fifo"}, folderEntries(folder));
    EXPECT_TRUE(halvex.writeToFile(&world, "/dev/null"));
    unlink(fifo.c_str());
    rmdir(folder.c_str());
}

namespace
{
// A tiny filesystem of its own, where the test may mount one (it needs root); empty otherwise.
std::string mountTinyFilesystem(const std::string& options)
{
    char pattern[] = "/tmp/halvex_tinyXXXXXX";
    std::string folder = mkdtemp(pattern);
    // The mount fails without the needed rights; the folder is then removed and the empty name
    // tells the caller to skip its test.
    if (std::system(
            ("mount -t tmpfs -o " + options + " tmpfs " + folder + " 2>/dev/null").c_str()) != 0)
    {
        rmdir(folder.c_str());
        return "";
    }
    return folder;
}

void unmount(const std::string& folder)
{
    // A mount point cannot be removed while it is in use, so umount comes first. The files inside
    // vanish with the tmpfs and need no unlinking.
    std::system(("umount " + folder).c_str());
    rmdir(folder.c_str());
}

// Uses up the filesystem's free inodes.
void takeEveryInode(const std::string& folder)
{
    // The loop ends only when an open fails, so the folder must be on a filesystem with a small
    // limit on inodes. The files stay empty and take no data space, which lets this work on a full
    // disk too.
    for (int i = 0;; ++i)
    {
        int descriptor =
            open((folder + "/inode" + std::to_string(i)).c_str(), O_CREAT | O_WRONLY, 0600);
        if (descriptor < 0)
        {
            return;
        }
        // Closing each file keeps the process from running out of descriptors before the
        // filesystem runs out of inodes.
        close(descriptor);
    }
}

// Fills the filesystem's free space with one file.
void takeEverySpace(const std::string& path)
{
    int descriptor = open(path.c_str(), O_CREAT | O_WRONLY, 0600);
    std::string block(4096, 'x');
    // Ends at the first write that stores nothing, which on a full filesystem returns -1.
    while (write(descriptor, block.data(), block.size()) > 0)
    {
    }
    close(descriptor);
}
} // namespace

// With neither a free inode for a temporary file nor space for a longer text, the save has to fail
// before it damages the old file. Once there is room again, the same saves must succeed.
TEST(Writer, AFullDiskWithoutATemporaryFileKeepsTheOldFile)
{
    std::string folder = mountTinyFilesystem("size=256k,nr_inodes=8");
    if (folder.empty())
    {
        GTEST_SKIP() << "no tmpfs can be mounted here";
    }
    b2World small(b2Vec2(0.0f, -10.0f));
    addBody(small, b2_dynamicBody, b2Vec2(1.0f, 2.0f));
    b2World large(b2Vec2(0.0f, -10.0f));
    for (int i = 0; i < 300; ++i)
    {
        addBody(large, b2_dynamicBody, b2Vec2(static_cast<float>(i), 0.0f));
    }
    Halvex halvex(true);
    std::string path = folder + "/scene.json";
    std::string filler = folder + "/filler";
    ASSERT_TRUE(halvex.writeToFile(&small, path.c_str()));
    std::string old = readText(path);
    // The space goes first because the filler file needs an inode of its own, which takeEveryInode
    // would have used up.
    takeEverySpace(filler);
    takeEveryInode(folder);

    std::string printed =
        printedBy([&] { EXPECT_FALSE(halvex.writeToFile(&large, path.c_str())); });
    EXPECT_EQ("Could not open file " + path + " for writing: No space left on device\n", printed);
    // This code marks a write that the system refused, unlike notReadable for a world that the
    // reader would refuse; systemError then holds the errno value.
    EXPECT_EQ(halvex::ErrorCode::writeFailed, halvex.lastErrorInfo().code);
    EXPECT_EQ(ENOSPC, halvex.lastErrorInfo().systemError);
    EXPECT_EQ(old, readText(path));

    // Gives back the filler's space and its single inode, enough for the larger scene.
    unlink(filler.c_str());
    EXPECT_TRUE(halvex.writeToFile(&large, path.c_str())) << halvex.lastError();
    EXPECT_EQ(parse(halvex.writeToString(&large)), parse(readText(path)));
    // Going back to the shorter scene must give exactly the old text, with no tail of the longer
    // one after it.
    EXPECT_TRUE(halvex.writeToFile(&small, path.c_str()));
    EXPECT_EQ(old, readText(path));
    unmount(folder);
}

namespace
{
// A save of a world the reader would refuse fails with the refusal and its place, and keeps
// the old file.
void expectUnreadableSave(Halvex& halvex, b2World& world, const std::string& path,
                          const std::string& refusal, int body, int joint, const std::string& key)
{
    std::ofstream(path) << "old contents";
    EXPECT_FALSE(halvex.writeToFile(&world, path.c_str()));
    EXPECT_EQ("Could not write file " + path +
                  ": it would not read back: Invalid scene: " + refusal,
              halvex.lastError());
    // The refusal comes before the target is touched, so a world that cannot be read back does not
    // cost the user the last good file.
    EXPECT_EQ("old contents", readText(path));
    const halvex::Error& info = halvex.lastErrorInfo();
    EXPECT_EQ(halvex::ErrorCode::notReadable, info.code);
    EXPECT_EQ(body, info.body);
    EXPECT_EQ(joint, info.joint);
    EXPECT_EQ(key, info.key);
}

} // namespace

// Each object is checked as it is written, by the reader's rules: those of one value, of a
// shape's geometry, of the world's settings, of a body's mass data and of a joint against its
// bodies.
TEST(Writer, AWorldTheReaderWouldRefuseIsNoSave)
{
    // Sets the mass directly, in place of the value that came from the box's density, so the text
    // carries mass data that no ordinary fixture would give.
    auto massData = [](b2Body* body, float mass, float inertia)
    {
        b2MassData data{mass, b2Vec2(0.0f, 0.0f), inertia};
        body->SetMassData(&data);
    };
    // SetAsBox stores its corners without the hull checks that b2PolygonShape::Set makes, so a box
    // only 2e-4 across can get into the world and reach the writer.
    auto addShape = [](b2Body* body, void (*shape)(b2PolygonShape&))
    {
        b2PolygonShape polygon;
        shape(polygon);
        body->CreateFixture(&polygon, 0.0f);
    };
    const struct
    {
        const char* what;
        std::function<void(b2World&, b2Body* ground, b2Body* loose)> spoil;
        std::string refusal;
        // The loose body is created last and so is body 0, the ground body 1. A value of -1 means
        // that the refusal concerns no body, or for the next field no joint; the key is empty when
        // no single key is at fault.
        int body;
        int joint;
        std::string key;
    } cases[] = {
        {"a position beyond the size",
         [](b2World&, b2Body*, b2Body* loose) { loose->SetTransform(b2Vec2(3e7f, 0.0f), 0.0f); },
         "body 0: \"position\" (3e+07, 0) is beyond 1e+07 in size, where stepping stays finite", 0,
         -1, "position"},
        {"gravity beyond the size",
         [](b2World& world, b2Body*, b2Body*) { world.SetGravity(b2Vec2(0.0f, -3e7f)); },
         "\"gravity\" (0, -3e+07) is beyond 1e+07 in size, where stepping stays finite", -1, -1,
         "gravity"},
        {"a mass too small to invert",
         [&](b2World&, b2Body*, b2Body* loose) { massData(loose, 1e-30f, 0.0f); },
         "body 0: \"massData-mass\" 1e-30 is outside 1e-15 to 1e+15, where stepping stays finite",
         0, -1, "massData-mass"},
        {"a negative damping",
         [](b2World&, b2Body*, b2Body* loose) { loose->SetLinearDamping(-1.0f); },
         "body 0: \"linearDamping\" is negative (-1)", 0, -1, "linearDamping"},
        // The reader meets a body's fixtures before its mass data.
        {"a fixture's friction beyond the size, on a body whose mass is too small",
         [&](b2World&, b2Body*, b2Body* loose)
         {
             massData(loose, 1e-30f, 0.0f);
             loose->GetFixtureList()->SetFriction(3e7f);
         },
         "body 0 fixture 0: \"friction\" 3e+07 is beyond 1e+07 in size, where stepping stays "
         "finite",
         0, -1, "friction"},
        {"a polygon point beyond the size",
         [&](b2World&, b2Body* ground, b2Body*)
         {
             // Point 0 is the box's lower left corner, (-1, -1) moved by 3e7 in x. At that size
             // the 1 disappears in the printed digits, which gives (3e+07, -1).
             addShape(ground, [](b2PolygonShape& box)
                      { box.SetAsBox(1.0f, 1.0f, b2Vec2(3e7f, 0.0f), 0.0f); });
         },
         "body 1 fixture 0: \"polygon\" vertices point 0 (3e+07, -1) is beyond 1e+07 in size, "
         "where stepping stays finite",
         1, -1, "polygon"},
        {"a polygon without area",
         [&](b2World&, b2Body* ground, b2Body*)
         { addShape(ground, [](b2PolygonShape& box) { box.SetAsBox(1e-4f, 1e-4f); }); },
         "body 1 fixture 0: polygon is degenerate (its hull has no area)", 1, -1, ""},
        {"an edge shorter than the linear slop",
         [&](b2World&, b2Body* ground, b2Body*)
         {
             b2EdgeShape edge;
             // The length 1e-3 is below Box2D's linear slop of 0.005. SetTwoSided accepts it all
             // the same, so the rule has to be applied on writing.
             edge.SetTwoSided(b2Vec2(0.0f, 0.0f), b2Vec2(1e-3f, 0.0f));
             ground->CreateFixture(&edge, 0.0f);
         },
         "body 1 fixture 0: edge is shorter than the linear slop", 1, -1, ""},
        {"a joint whose body turns too easily about its anchor",
         [&](b2World& world, b2Body* ground, b2Body* loose)
         {
             // Mass and inertia pass on their own; it is the distance to the anchor that makes
             // them too small. With the anchor 6 away, 1 / 1 + 36 / 1e-12 is 3.6e+13, above the
             // limit of 1e+12. That is why the refusal names the joint and gives body -1.
             massData(loose, 1.0f, 1e-12f);
             b2RevoluteJointDef hinge;
             hinge.Initialize(ground, loose, loose->GetPosition() + b2Vec2(6.0f, 0.0f));
             world.CreateJoint(&hinge);
         },
         "joint 0: body 0 is too light for this joint: 1 / mass + (distance from its centre to "
         "the anchor)^2 / rotational inertia is 3.6e+13, beyond 1e+12, where the joint solver "
         "overflows",
         -1, 0, ""},
    };
    std::string path = testing::TempDir() + "halvex_beyond.json";
    for (const auto& test : cases)
    {
        for (bool decimal : {true, false})
        {
            SCOPED_TRACE(std::string(test.what) + (decimal ? " in decimal" : " in hex"));
            b2World world(b2Vec2(0.0f, -10.0f));
            b2Body* ground = addBody(world, b2_staticBody, b2Vec2(0.0f, 0.0f));
            b2Body* loose = addBody(world, b2_dynamicBody, b2Vec2(0.0f, 2.0f));
            test.spoil(world, ground, loose);
            Halvex halvex(decimal);
            expectUnreadableSave(halvex, world, path, test.refusal, test.body, test.joint,
                                 test.key);

            // Unlike a file save, writeToString still returns the text and reports the refusal
            // only through lastError. That text can therefore be given to a reader to show that
            // both apply the same rule.
            std::string text = halvex.writeToString(&world);
            EXPECT_EQ("The written scene: it would not read back: Invalid scene: " + test.refusal,
                      halvex.lastError());
            // The reader refuses the text itself for the same reason.
            Halvex reader(decimal);
            reader.setQuiet(true);
            EXPECT_EQ(nullptr, reader.readFromString(text));
            EXPECT_EQ("Invalid scene: " + test.refusal, reader.lastError());
        }
    }
    std::remove(path.c_str());
}

TEST(Writer, MotorJointsAndWheelLimitsAreSavedAndSoftWeldsWarned)
{
    b2World world(b2Vec2(0.0f, -10.0f));
    b2Body* ground = addBody(world, b2_staticBody, b2Vec2(0.0f, 0.0f));
    b2Body* platform = addBody(world, b2_dynamicBody, b2Vec2(2.0f, 1.0f));
    b2Body* wheel = addBody(world, b2_dynamicBody, b2Vec2(4.0f, 1.0f));
    b2MotorJointDef motorDef;
    // Initialize takes the offset from the present positions: the platform at (2, 1) seen from the
    // ground at the origin gives the linear offset (2, 1). It also resets the angular offset, so
    // that one is set afterwards.
    motorDef.Initialize(ground, platform);
    motorDef.maxForce = 500.0f;
    motorDef.maxTorque = 25.0f;
    motorDef.correctionFactor = 0.5f;
    motorDef.angularOffset = 0.25f;
    b2WheelJointDef wheelDef;
    wheelDef.Initialize(platform, wheel, wheel->GetPosition(), b2Vec2(0.0f, 1.0f));
    wheelDef.enableLimit = true;
    wheelDef.lowerTranslation = -0.5f;
    wheelDef.upperTranslation = 0.75f;
    b2WeldJointDef weldDef;
    weldDef.Initialize(ground, wheel, b2Vec2(3.0f, 0.0f));
    // Any stiffness above 0 makes the weld a soft one. The format has no key for it, so the save
    // goes through with a warning instead of failing.
    weldDef.stiffness = 100.0f;
    Halvex halvex(true);
    halvex.setJointName(world.CreateJoint(&motorDef), "platform-mover");
    world.CreateJoint(&wheelDef);
    world.CreateJoint(&weldDef);

    Json::Value written = parse(halvex.writeToString(&world));
    EXPECT_EQ(
        (std::vector<std::string>{
            "joint 0: the weld joint's stiffness and damping are not saved; it reads back rigid"}),
        halvex.warnings());
    // The joints were created as motor, wheel, weld and are written newest first: the weld is 0,
    // the wheel 1 and the motor 2.
    const Json::Value& motor = written["joint"][2];
    EXPECT_EQ("motor", motor["type"].asString());
    EXPECT_EQ("platform-mover", motor["name"].asString());
    EXPECT_EQ(2.0f, Halvex::jsonToVec("linearOffset", motor).x);
    EXPECT_EQ(0.25f, Halvex::jsonToFloat("angularOffset", motor));
    EXPECT_EQ(500.0f, Halvex::jsonToFloat("maxForce", motor));
    EXPECT_EQ(25.0f, Halvex::jsonToFloat("maxTorque", motor));
    EXPECT_EQ(0.5f, Halvex::jsonToFloat("correctionFactor", motor));
    const Json::Value& wheelJoint = written["joint"][1];
    EXPECT_TRUE(wheelJoint["enableLimit"].asBool());
    EXPECT_EQ(-0.5f, Halvex::jsonToFloat("lowerTranslation", wheelJoint));
    EXPECT_EQ(0.75f, Halvex::jsonToFloat("upperTranslation", wheelJoint));

    Loaded loaded;
    load(halvex, halvex.writeToString(&world), loaded);
    ASSERT_NE(nullptr, loaded.world);
    auto* readMotor =
        static_cast<b2MotorJoint*>(halvex.getJointByName(loaded.world, "platform-mover"));
    ASSERT_NE(nullptr, readMotor);
    EXPECT_EQ(e_motorJoint, readMotor->GetType());
    EXPECT_EQ(500.0f, readMotor->GetMaxForce());
    EXPECT_EQ(0.5f, readMotor->GetCorrectionFactor());
    for (b2Joint* joint = loaded.world->GetJointList(); joint; joint = joint->GetNext())
    {
        // The cast picks out the wheel joint by its type, so the check does not depend on the
        // order in which the reader creates the joints.
        if (auto* readWheel = dynamic_cast<b2WheelJoint*>(joint))
        {
            EXPECT_TRUE(readWheel->IsLimitEnabled());
            EXPECT_EQ(-0.5f, readWheel->GetLowerLimit());
            EXPECT_EQ(0.75f, readWheel->GetUpperLimit());
        }
    }

    // The smallest pair of bodies a joint can use: type 0 is static and type 2 dynamic.
    const std::string twoBodies = R"("body": [{"type": 0}, {"type": 2, "massData-mass": 1}])";
    Loaded refused;
    // One value out of range refuses the whole scene: no world is returned, not a world without
    // the joint.
    load(halvex,
         "{" + twoBodies +
             R"(, "joint": [{"type": "motor", "bodyA": 0, "bodyB": 1, "correctionFactor": 2}]})",
         refused);
    EXPECT_EQ(nullptr, refused.world);
    EXPECT_EQ("Invalid scene: joint 0: \"correctionFactor\" 2 is outside 0 to 1",
              halvex.lastError());
    // A wheel joint without the limit keys must still load, with its limit switched off.
    Loaded older;
    load(halvex, "{" + twoBodies + R"(, "joint": [{"type": "wheel", "bodyA": 0, "bodyB": 1}]})",
         older);
    ASSERT_NE(nullptr, older.world);
    EXPECT_FALSE(static_cast<b2WheelJoint*>(older.world->GetJointList())->IsLimitEnabled());
}

TEST(Writer, DistanceLimitsTheFormatCannotHoldAreWarned)
{
    b2World world(b2Vec2(0.0f, -10.0f));
    b2Body* ground = addBody(world, b2_staticBody, b2Vec2(0.0f, 0.0f));
    b2Body* ball = addBody(world, b2_dynamicBody, b2Vec2(0.0f, -2.0f));
    // Without stiffness, the format can hold a rod, whose limits both equal the length of 2, or a
    // rope, which has only a longest length. A spring fits only without limits, that is from 0 to
    // FLT_MAX. Other combinations lose something and are warned about.
    const struct
    {
        const char* what;
        float stiffness;
        float minLength;
        float maxLength;
        bool warned;
    } cases[] = {
        {"a rod", 0.0f, 2.0f, 2.0f, false},
        {"a rope", 0.0f, 0.0f, 3.0f, false},
        {"a rope with a shortest length", 0.0f, 1.0f, 3.0f, true},
        {"a spring", 10.0f, 0.0f, FLT_MAX, false},
        {"a spring with limits", 10.0f, 1.0f, 3.0f, true},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.what);
        b2DistanceJointDef def;
        def.Initialize(ground, ball, ground->GetPosition(), ball->GetPosition());
        // These values come after Initialize because it works out the lengths from the two anchors
        // and would overwrite them.
        def.stiffness = test.stiffness;
        def.minLength = test.minLength;
        def.maxLength = test.maxLength;
        b2Joint* joint = world.CreateJoint(&def);
        Halvex halvex(true);
        halvex.setQuiet(true);
        halvex.writeToString(&world);
        EXPECT_EQ(test.warned, !halvex.warnings().empty());
        // Removes the joint so that the next row writes a world with its own joint only.
        world.DestroyJoint(joint);
    }
}

// A value that is not finite is no save in either spelling: decimal would write it as null,
// which reads back as 0, and hex as a bit pattern the reader refuses.
TEST(Writer, AValueThatIsNotFiniteIsNoSaveInEitherSpelling)
{
    const float k_nan = std::numeric_limits<float>::quiet_NaN();
    const float k_inf = std::numeric_limits<float>::infinity();
    const struct
    {
        const char* what;
        // GetBodyList and GetJointList return the newest object, so each row spoils the loose
        // body, which is body 0, or the hinge, which is joint 0.
        std::function<void(b2World&)> spoil;
        std::string refusal;
        int body;
        int joint;
        std::string key;
    } cases[] = {
        {"a NaN position",
         [&](b2World& world) { world.GetBodyList()->SetTransform(b2Vec2(k_nan, 0.0f), 0.0f); },
         "body 0: \"position.x\" is nan, not a finite number", 0, -1, "position.x"},
        {"an infinite angle",
         [&](b2World& world) { world.GetBodyList()->SetTransform(b2Vec2(1.0f, 0.0f), -k_inf); },
         "body 0: \"angle\" is -inf, not a finite number", 0, -1, "angle"},
        {"a NaN motor speed",
         [&](b2World& world)
         { static_cast<b2RevoluteJoint*>(world.GetJointList())->SetMotorSpeed(k_nan); },
         "joint 0: \"motorSpeed\" is nan, not a finite number", -1, 0, "motorSpeed"},
    };
    std::string path = testing::TempDir() + "halvex_not_finite.json";
    for (const auto& test : cases)
    {
        for (bool decimal : {true, false})
        {
            SCOPED_TRACE(std::string(test.what) + (decimal ? " in decimal" : " in hex"));
            b2World world(b2Vec2(0.0f, -10.0f));
            b2Body* ground = addBody(world, b2_staticBody, b2Vec2(0.0f, 0.0f));
            // addBody gives a kinematic body no fixture, so moving it to a NaN position computes
            // no collision box from that value.
            b2Body* loose = addBody(world, b2_kinematicBody, b2Vec2(1.0f, 0.0f));
            b2RevoluteJointDef hinge;
            hinge.Initialize(ground, loose, b2Vec2(0.0f, 0.0f));
            world.CreateJoint(&hinge);
            test.spoil(world);
            Halvex halvex(decimal);
            std::string printed = printedBy(
                [&] {
                    expectUnreadableSave(halvex, world, path, test.refusal, test.body, test.joint,
                                         test.key);
                });
            // The writer is not set quiet here, and the printed text must equal the error plus one
            // line break, so the refusal is printed exactly once.
            EXPECT_EQ(halvex.lastError() + "\n", printed);
        }
    }
    std::remove(path.c_str());
}

// A pipe whose reader has gone: the write fails with the system's reason and the process lives,
// its own SIGPIPE handling as it was.
TEST(Writer, APipeWhoseReaderHasGoneIsAFailedWrite)
{
    b2World world(b2Vec2(0.0f, -10.0f));
    for (int i = 0; i < 2000; ++i) // far more text than a pipe holds
    {
        addBody(world, b2_dynamicBody, b2Vec2(static_cast<float>(i), 0.0f));
    }
    int ends[2];
    ASSERT_EQ(0, pipe(ends));
    pid_t child = fork();
    ASSERT_LE(0, child);
    if (child == 0)
    {
        // The child's standard output becomes the pipe, so writing to "/dev/stdout" writes into
        // it. The writer is set quiet below because its messages would go there too.
        dup2(ends[1], STDOUT_FILENO);
        // As long as the child held a read end itself, the pipe would still have a reader, and the
        // write would wait forever instead of failing.
        close(ends[0]);
        close(ends[1]);
        struct sigaction before;
        // A null new action only asks for the present handling, which is compared with the state
        // after the write.
        sigaction(SIGPIPE, nullptr, &before);
        Halvex halvex(true);
        halvex.setQuiet(true);
        bool written = halvex.writeToFile(&world, "/dev/stdout");
        struct sigaction after;
        sigaction(SIGPIPE, nullptr, &after);
        // A SIGPIPE that was blocked during the write and left pending would strike as soon as it
        // was unblocked, so an unchanged handler alone is not enough.
        sigset_t pending;
        sigpending(&pending);
        bool asBefore = after.sa_handler == before.sa_handler && !sigismember(&pending, SIGPIPE);
        bool said =
            halvex.lastError() == "Could not open file /dev/stdout for writing: Broken pipe";
        _exit(!written && said && asBefore ? 0 : 1);
    }
    // With the parent's write end closed, the read below would see the end of the pipe, rather
    // than wait, if the child ended without writing.
    close(ends[1]);
    char head[10];
    // Waits until the child has begun to write. The text does not fit in the pipe, so the child
    // still has some left to write when the read end closes, and that write fails with EPIPE.
    EXPECT_EQ(10, read(ends[0], head, sizeof head));
    close(ends[0]);
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    // If SIGPIPE had ended the child, this fails and names the signal.
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(0, WEXITSTATUS(status));
}

// The temporary file beside a file of the longest legal name is within the limit too, so that
// such a file is written, and rewritten atomically.
TEST(Writer, AFileOfTheLongestNameIsReplacedAtomically)
{
    b2World world(b2Vec2(0.0f, -10.0f));
    addBody(world, b2_dynamicBody, b2Vec2(1.0f, 2.0f));
    Halvex halvex(true);
    char pattern[] = "/tmp/halvex_longXXXXXX";
    std::string folder = mkdtemp(pattern);
    for (size_t length : {244, 255})
    {
        SCOPED_TRACE(length);
        // The 5 is the length of ".json", so the whole name has exactly the wanted length: for
        // 255, 250 letters and the ending. On Linux 255 bytes is the usual limit for one name.
        std::string path = folder + "/" + std::string(length - 5, 'n') + ".json";
        ASSERT_TRUE(halvex.writeToFile(&world, path.c_str())) << halvex.lastError();
        struct stat first;
        // The inode number identifies the file itself. A new file made while the old one still
        // exists must get another number, so a changed number after the second save shows a
        // replacement.
        ASSERT_EQ(0, stat(path.c_str(), &first));
        ASSERT_TRUE(halvex.writeToFile(&world, path.c_str())) << halvex.lastError();
        struct stat second;
        ASSERT_EQ(0, stat(path.c_str(), &second));
        EXPECT_NE(first.st_ino, second.st_ino); // renamed over, not written in place
        EXPECT_EQ(parse(halvex.writeToString(&world)), parse(readText(path)));
        EXPECT_EQ(1u, folderEntries(folder).size());
        unlink(path.c_str());
    }
    rmdir(folder.c_str());
}

// What the format cannot hold and Box2D 2.4 keeps is said in the warnings, and never printed.
TEST(Writer, MasslessDynamicBodiesAndRestitutionThresholdsAreWarned)
{
    b2World world(b2Vec2(0.0f, -10.0f));
    b2BodyDef def;
    def.type = b2_dynamicBody;
    b2Body* massless = world.CreateBody(&def);
    b2CircleShape circle;
    circle.m_radius = 1.0f;
    b2FixtureDef fixture;
    fixture.shape = &circle;
    // Without density the circle adds no mass, so the dynamic body is left with none.
    fixture.density = 0.0f;
    fixture.restitutionThreshold = 5.0f;
    massless->CreateFixture(&fixture);
    // An ordinary body made later, so the massless one is written as body 1. It has mass and the
    // default threshold and must add no warning of its own.
    addBody(world, b2_dynamicBody, b2Vec2(1.0f, 2.0f));
    Halvex halvex(true);
    // The writer has not been set quiet, so the empty output shows that warnings are only
    // collected. They are no errors either, which is why lastError stays empty.
    EXPECT_EQ("", printedBy([&] { halvex.writeToString(&world); }));
    EXPECT_EQ("", halvex.lastError());
    EXPECT_EQ((std::vector<std::string>{
                  "body 1: the dynamic body has no mass (its fixtures have no density); it reads "
                  "back with mass 1, and falls and collides as this one does not",
                  "a fixture of body 1: the restitution threshold 5 is not saved; it reads back as "
                  "Box2D's default",
              }),
              halvex.warnings());
}
