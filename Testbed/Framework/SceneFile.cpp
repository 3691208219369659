/*
 * Loads and saves physics worlds as scene files or as text in memory, with the names of their
 * bodies, fixtures and joints. Paths are checked before Halvex gets them, so common failures get a
 * short, plain reason. Names live in tables keyed by object pointers: namesOf fills them after a
 * read, and nameLiveObjects hands them to a new Halvex before a write. A load carries its world,
 * names and error together, and a null world means that it failed. SceneFile keeps one path with
 * its last error, its count of reads and its watcher.
 */
#include "Framework/SceneFile.h"

#include "Halvex.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace
{
// The part before the last slash: dir/a.json gives dir, a.json gives the current folder, and
// /a.json gives the root, which would otherwise come out empty.
std::string folderOf(const std::string& path)
{
    std::string::size_type slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool isFolder(const std::string& path)
{
    struct stat status;
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The reason a system call on a path failed, in a few plain words.
std::string reasonOf(int error, const std::string& path)
{
    switch (error)
    {
    case ENOENT:
        // ENOENT covers both a missing file and a missing folder on the way to it; looking up the
        // folder tells them apart. The error came by value, so the stat in isFolder cannot disturb
        // it.
        return isFolder(folderOf(path)) ? "no such file" : "no such folder";
    case ENOTDIR:
        return "no such folder";
    case EACCES:
    case EPERM:
        return "permission denied";
    case EISDIR:
        return "is a folder";
    case EROFS:
        return "read-only file system";
    default:
        std::string reason = std::strerror(error);
        if (!reason.empty())
            reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
        return reason;
    }
}

void printWarnings(const std::vector<std::string>& warnings)
{
    for (const std::string& warning : warnings)
        std::fprintf(stderr, "%s\n", warning.c_str());
}

// The library's own failure text, with the reason after it.
std::string openFailure(const std::string& path, const char* purpose, const std::string& reason)
{
    // An empty path drops its space too, so the text reads "Could not open file for reading: no
    // path given".
    std::string file = path.empty() ? "" : path + " ";
    return "Could not open file " + file + "for " + purpose + ": " + reason;
}

// Only regular files of a sane size are handed to the library: a directory or a pipe could
// block it or be read without end.
bool checkReadable(const std::string& path, std::string& error)
{
    // The order of the tests matters: stat fills status before its mode and size are read, and
    // open comes last because opening a pipe can wait for a writer. The open only tests read
    // permission, so its descriptor is closed at once. A file of exactly k_maxSceneFileBytes
    // passes.
    struct stat status;
    int descriptor = -1;
    if (path.empty())
        error = openFailure(path, "reading", "no path given");
    else if (::stat(path.c_str(), &status) != 0)
        error = openFailure(path, "reading", reasonOf(errno, path));
    else if (!S_ISREG(status.st_mode))
        error = path + " is not a regular file";
    else if (status.st_size > k_maxSceneFileBytes)
        error = path + " is too large: " + std::to_string(status.st_size) + " bytes, at most " +
                std::to_string(k_maxSceneFileBytes);
    else if ((descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC)) < 0)
        error = openFailure(path, "reading", reasonOf(errno, path));
    else
    {
        ::close(descriptor);
        return true;
    }
    return false;
}

} // namespace

SceneFileCounts countsOf(const b2World& world)
{
    SceneFileCounts counts;
    counts.bodies = world.GetBodyCount();
    counts.joints = world.GetJointCount();
    for (const b2Body* body = world.GetBodyList(); body; body = body->GetNext())
        for (const b2Fixture* fixture = body->GetFixtureList(); fixture;
             fixture = fixture->GetNext())
            ++counts.fixtures;
    return counts;
}

namespace
{
// Only objects still in the world are named: a pointer of the table may have been reused.
void nameLiveObjects(b2World& world, const SceneNames& names, Halvex& json)
{
    // The lookup starts from the world's own objects and compares pointers only, so the table's
    // keys are never dereferenced. Objects without an entry are left unnamed.
    auto find = [](const auto& table, const auto* object) -> const char*
    {
        auto found = table.find(object);
        return found == table.end() ? nullptr : found->second.c_str();
    };
    for (b2Body* body = world.GetBodyList(); body; body = body->GetNext())
    {
        if (const char* name = find(names.bodies, body))
            json.setBodyName(body, name);
        for (b2Fixture* fixture = body->GetFixtureList(); fixture; fixture = fixture->GetNext())
            if (const char* name = find(names.fixtures, fixture))
                json.setFixtureName(fixture, name);
    }
    for (b2Joint* joint = world.GetJointList(); joint; joint = joint->GetNext())
        if (const char* name = find(names.joints, joint))
            json.setJointName(joint, name);
}

bool finite(const b2AABB& box)
{
    return box.lowerBound.IsValid() && box.upperBound.IsValid();
}

// The library's warnings about a file, each naming the file.
std::vector<std::string> warningsOf(const std::string& path, const Halvex& json)
{
    std::vector<std::string> warnings;
    for (const std::string& warning : json.warnings())
        warnings.push_back(path + ": " + warning);
    return warnings;
}
} // namespace

std::string namingFile(const std::string& path, const std::string& message)
{
    return message.find(path) == std::string::npos ? path + ": " + message : message;
}

SceneNames namesOf(b2World& world, Halvex& json)
{
    SceneNames names;
    auto keep = [](auto& table, auto* object, std::string name)
    {
        // Unnamed objects get no entry, which nameLiveObjects takes as having no name to set.
        if (!name.empty())
            table[object] = std::move(name);
    };
    for (b2Body* body = world.GetBodyList(); body; body = body->GetNext())
    {
        keep(names.bodies, body, json.getBodyName(body));
        for (b2Fixture* fixture = body->GetFixtureList(); fixture; fixture = fixture->GetNext())
            keep(names.fixtures, fixture, json.getFixtureName(fixture));
    }
    for (b2Joint* joint = world.GetJointList(); joint; joint = joint->GetNext())
        keep(names.joints, joint, json.getJointName(joint));
    return names;
}

SceneFileLoad loadSceneFile(const std::string& path)
{
    SceneFileLoad load;
    load.path = path;
    if (!checkReadable(path, load.error))
        return load;
    // The lines the library prints are its failures and its notes on the world's settings: a
    // warning it also prints is such a note.
    std::vector<std::string> printed;
    halvex::Options options;
    options.decimalFloats = false;
    // The handler keeps a reference to printed, which is declared before options and json and so
    // outlives both.
    options.messageHandler = [&printed](const std::string& line) { printed.push_back(line); };
    Halvex json(options);
    load.world.reset(json.readFromFile(path.c_str()));
    if (load.world)
    {
        load.counts = countsOf(*load.world);
        load.names = namesOf(*load.world, json);
    }
    else
        load.error = namingFile(path, json.lastError());
    for (const std::string& warning : json.warnings())
    {
        // Only a warning printed as the very same line counts as a note. Failed reads pass through
        // here too, so their warnings are kept.
        bool note = std::find(printed.begin(), printed.end(), warning) != printed.end();
        (note ? load.notes : load.warnings).push_back(warning);
    }
    return load;
}

bool saveSceneFile(b2World* world, const SceneNames& names, const std::string& path,
                   bool decimalFloats, std::string& error)
{
    // A path that cannot be written is turned away before Halvex is set up. This also empties
    // error, which stays empty when the write succeeds.
    error = writeRefusal(path);
    if (!error.empty())
        return false;
    Halvex json(decimalFloats);
    json.setQuiet(true);
    nameLiveObjects(*world, names, json);
    bool written = json.writeToFile(world, path.c_str());
    if (!written)
        error = namingFile(path, json.lastError());
    printWarnings(warningsOf(path, json));
    return written;
}

std::string writeRefusal(const std::string& path)
{
    struct stat status;
    if (path.empty())
        return openFailure(path, "writing", "no path given");
    if (::stat(path.c_str(), &status) == 0)
    {
        if (S_ISDIR(status.st_mode))
            return openFailure(path, "writing", "is a folder");
        if (::access(path.c_str(), W_OK) != 0)
            return openFailure(path, "writing", reasonOf(errno, path));
        return "";
    }
    // errno is still the one from the stat above. Only ENOENT goes on, since the file may simply
    // be new.
    if (errno != ENOENT)
        return openFailure(path, "writing", reasonOf(errno, path));
    std::string folder = folderOf(path);
    if (!isFolder(folder))
        return openFailure(path, "writing", "no such folder");
    // Making a new entry in a folder needs both write and search permission on it.
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return openFailure(path, "writing", reasonOf(errno, folder));
    return "";
}

std::string writeLevel(b2World& world, const SceneNames& names, std::string& error)
{
    Halvex json(false);
    json.setQuiet(true);
    nameLiveObjects(world, names, json);
    std::string document = json.writeToString(&world);
    error = json.lastError();
    // Text that came with an error is dropped, so an empty string stands for failure; readLevel
    // tests for just that.
    return error.empty() ? document : std::string();
}

namespace
{
SceneFileLoad readOnce(const std::string& document)
{
    SceneFileLoad load;
    Halvex json(false);
    json.setQuiet(true);
    load.world.reset(json.readFromString(document));
    if (load.world)
        load.names = namesOf(*load.world, json);
    else
        load.error = json.lastError();
    return load;
}
} // namespace

SceneFileLoad readLevel(const std::string& document)
{
    // Box2D puts each new object at the head of its list, so bodies created as A, B, C are listed
    // C, B, A. The write and second read below turn such a reversal back.
    SceneFileLoad reversed = readOnce(document);
    if (!reversed.world)
        return reversed;
    std::string error;
    std::string again = writeLevel(*reversed.world, reversed.names, error);
    if (again.empty())
    {
        // Dropping the world marks the load as failed, although the first read worked.
        reversed.world.reset();
        reversed.error = error;
        return reversed;
    }
    // The second read makes new objects, so the names must come from it too: the first tables hold
    // pointers into the other world.
    SceneFileLoad load = readOnce(again);
    if (load.world)
        load.counts = countsOf(*load.world);
    return load;
}

void reportLoad(const SceneFileLoad& load)
{
    for (const std::vector<std::string>* lines : {&load.warnings, &load.notes})
        for (const std::string& line : *lines)
            std::fprintf(stderr, "%s: %s\n", load.path.c_str(), line.c_str());
    // No path is put in front here, because loadSceneFile's errors already name the file.
    if (!load.error.empty())
        std::fprintf(stderr, "%s\n", load.error.c_str());
}

bool fixtureBounds(const b2World& world, b2AABB& bounds)
{
    bool found = false;
    for (const b2Body* body = world.GetBodyList(); body; body = body->GetNext())
        for (const b2Fixture* fixture = body->GetFixtureList(); fixture;
             fixture = fixture->GetNext())
        {
            const b2Shape* shape = fixture->GetShape();
            for (int32 child = 0; child < shape->GetChildCount(); ++child)
            {
                b2AABB box;
                shape->ComputeAABB(&box, body->GetTransform(), child);
                // One infinite or NaN box would spoil the union, so it is left out.
                if (!finite(box))
                    continue;
                // The caller's bounds may hold anything, so the first box replaces them instead of
                // joining them. When no box is found they stay as they were.
                if (found)
                    bounds.Combine(box);
                else
                    bounds = box;
                found = true;
            }
        }
    return found;
}

std::string fileNameOf(const std::string& path)
{
    std::string::size_type slash = path.find_last_of('/');
    // A path that ends in a slash has no name after it and comes back whole: a/b.json gives
    // b.json, but a/ stays a/.
    if (slash == std::string::npos || slash + 1 == path.size())
        return path;
    return path.substr(slash + 1);
}

void SceneFile::Assign(const std::string& path)
{
    m_path = path;
    m_name = fileNameOf(path);
    m_error.clear();
    m_reads = 0;
    m_watcher = FileWatcher(path);
}

SceneFileLoad SceneFile::Reload()
{
    // The reset comes before the read, so it cannot swallow a change made to the file while the
    // read is going on.
    m_watcher.Reset();
    SceneFileLoad load = loadSceneFile(m_path);
    // Set after a good read as well, where the empty text clears an earlier failure. Only reads
    // that gave a world are counted.
    m_error = load.error;
    if (load.world)
        NoteRead();
    return load;
}

void SceneFile::NoteRead()
{
    ++m_reads;
    m_lastRead = std::time(nullptr);
}

bool SceneFile::ChangedOnDisk()
{
    // The watcher is not asked while watching is off or no file is open.
    return watch && IsOpen() && m_watcher.Changed();
}
