#pragma once

#include "Framework/FileWatcher.h"
#include "Framework/SceneNames.h"

#include <box2d/box2d.h>

#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

class Halvex;

// What a scene file held when it was read.
struct SceneFileCounts
{
    int bodies = 0;
    int fixtures = 0;
    int joints = 0;
};

// A world read from a scene file, or the reason there is none.
struct SceneFileLoad
{
    std::unique_ptr<b2World> world;
    SceneFileCounts counts;
    SceneNames names;
    std::string error;
    // The library's warnings of a read that did not fail on them, as the panel lists them, and
    // its notes on the world's settings, which are no warnings; standard error has both, each
    // naming the file.
    std::vector<std::string> warnings;
    std::vector<std::string> notes;
    std::string path;
};

// The largest scene file the application reads; bigger ones are refused before reading, so a
// wrong file cannot exhaust memory.
constexpr long long k_maxSceneFileBytes = 64ll * 1024 * 1024;

// Reads a scene file with the scene-file library, printing nothing. A missing, unreadable,
// oversized or refused file gives no world and a one-line-per-fact message, with the reason a
// file could not be opened after the library's text; nothing of it reaches the physics library.
SceneFileLoad loadSceneFile(const std::string& path);
// A message of the library about a file, naming the file where the library's text does not.
std::string namingFile(const std::string& path, const std::string& message);
// The names the library read for the objects of a world it built.
SceneNames namesOf(b2World& world, Halvex& json);
// Prints a load's warnings and message on standard error: standard output carries only the data
// the user asked for.
void reportLoad(const SceneFileLoad& load);

// Why a world cannot be written to this path, as the library's message with the reason after
// it, or "" when writing looks possible: no path, a folder, no such folder, no permission.
std::string writeRefusal(const std::string& path);
// Writes a world with the scene-file library, atomically, with the names of those of its
// objects that have one: on failure the old file stays as it was and the message says why. The
// library's warnings of the write go to standard error.
bool saveSceneFile(b2World* world, const SceneNames& names, const std::string& path,
                   bool decimalFloats, std::string& error);

// What a world holds.
SceneFileCounts countsOf(const b2World& world);

// A level as the library writes it, scalars spelled as exact bit patterns, with the names of
// its named objects; "" with error set when the world holds a value the reader would refuse.
std::string writeLevel(b2World& world, const SceneNames& names, std::string& error);
// Reads a document writeLevel wrote into a world whose lists run in the order of the world it
// was written from (a plain read reverses them), so that writing it gives the same document.
SceneFileLoad readLevel(const std::string& document);

// The union of every fixture's bounding box; false when the world has no fixture with finite
// bounds.
bool fixtureBounds(const b2World& world, b2AABB& bounds);

// The file name of a path, without its folders.
std::string fileNameOf(const std::string& path);

// The scene file the application has open: its path, whether it is watched for changes, the
// loader's last refusal of it and when it was last read.
class SceneFile
{
  public:
    // Makes this path the open file, watched from its present state on, with no read yet.
    void Assign(const std::string& path);
    // Reads the open file again; its message is kept when it is refused and forgotten when a
    // read succeeds. Prints nothing.
    SceneFileLoad Reload();
    // Counts a successful read of the open file done elsewhere.
    void NoteRead();
    // True when Watch is on and the open file changed on disk since it was last read; looks at
    // the disk at most a few times a second.
    bool ChangedOnDisk();

    bool IsOpen() const { return !m_path.empty(); }
    const std::string& Path() const { return m_path; }
    const std::string& Name() const { return m_name; }
    const std::string& Error() const { return m_error; }
    // Successful reads since the file was opened, and the wall-clock time of the last one.
    int Reads() const { return m_reads; }
    std::time_t LastRead() const { return m_lastRead; }

    bool watch = false;

  private:
    std::string m_path;
    std::string m_name;
    std::string m_error;
    int m_reads = 0;
    std::time_t m_lastRead = 0;
    FileWatcher m_watcher;
};
