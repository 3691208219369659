// Halvex: reads JSON scene documents into Box2D worlds, writes worlds back out
// and keeps names for bodies, fixtures and joints.
//
// Threads: a Halvex object is used by one thread at a time; separate objects may read and write
// at the same time on separate threads (each with its own worlds, as Box2D requires). The
// library keeps no state of its own outside its objects, changes no process-wide setting (the
// umask, the locale, signal handlers), and its reads and writes report failures, running out of
// memory included, instead of throwing them.
//
// Locale: what is read and written never depends on the process locale: numbers are written
// and read in the C locale's spelling, byte for byte, under a locale with a decimal comma too.
#pragma once

#include "HalvexVersion.h"

#include <box2d/box2d.h>
#include <json/json.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace halvex
{
// What made the last read or write fail, beside its text (Halvex::lastError()).
enum class ErrorCode
{
    none,
    fileNotFound,     // the file could not be opened for reading; systemError says why
    notRegularFile,   // the path names a folder
    tooLarge,         // the file holds more than Options::maxFileSize bytes
    readFailed,       // the file opened but could not be read; systemError says why
    parseError,       // the text is not JSON; line and column say where
    invalidScene,     // JSON, but no scene the library can build; the object and key say where
    notReadable,      // writing: the world holds a value the reader refuses; the object and key
                      // say which
    writeFailed,      // the file could not be written; systemError says why
    permissionDenied, // the file may not be read; systemError says why
    nullArgument      // a null world, body, file name or text; nothing was read or written
};

struct Error
{
    ErrorCode code = ErrorCode::none;
    // Places in the document's lists ("body", that body's "fixture", "joint"), -1 for none.
    int body = -1;
    int fixture = -1;
    int joint = -1;
    std::string key; // the key whose value was refused, or empty
    int line = 0;    // of a parse error, counted from 1 (0: unknown)
    int column = 0;
    int systemError = 0; // errno of a failed file operation, 0 for none
};

// Files larger than this are refused unread unless the caller sets another limit.
const size_t k_defaultMaxFileSize = size_t(1) << 30;

// Takes each line the library prints (without its newline), in place of standard output.
using MessageHandler = std::function<void(const std::string& line)>;

// Every setting of a Halvex object in one place.
struct Options
{
    // The writer spells scalars as decimal numbers (true) or as 8-digit hex bit patterns
    // (false). Reading accepts both.
    bool decimalFloats = true;
    // Build every "chain" and "loop" as a run of two-sided edge fixtures.
    bool twoSidedChains = false;
    // Print nothing, not even to the message handler; errors and warnings are still kept.
    bool quiet = false;
    // Refuse what the default reading lets through for the sake of older files: text after the
    // document, a key given twice in one object, an integer value with a fraction (read as its
    // integer part by default) and a key the format does not have (a warning by default).
    bool strict = false;
    // readFromFile refuses a file holding more bytes than this.
    size_t maxFileSize = k_defaultMaxFileSize;
    // Where the printed lines go: standard output when empty.
    MessageHandler messageHandler;
};

// The bounds within which Box2D keeps a loaded world finite: the reader refuses a document
// beyond them and the writer a world, and a program that edits a world checks its values against
// the same ones.
struct Limits
{
    // Every position, coordinate, radius, anchor, length, angle, limit, speed, friction and the
    // gravity: at most this far from 0.
    float maxSize;
    // A distance between two such points (a pulley's sides).
    float maxSpan;
    // The mass of a dynamic body and its rotational inertia about its centre, when not 0.
    float minMass;
    float maxMass;
    // A spring's stiffness or damping below this is none at all.
    float minSoftness;
    // What one body adds to a joint's effective mass: 1 / mass plus the squared distance from
    // its centre to the anchor over its rotational inertia.
    float maxLeverage;
};
constexpr Limits k_limits = {1e7f, 5e7f, 1e-15f, 1e15f, 1e-15f, 1e12f};
} // namespace halvex

class Halvex
{
  public:
    // decimalFloats: the writer spells scalars as decimal numbers (true) or as
    // 8-digit hex bit patterns (false). Reading accepts both.
    explicit Halvex(bool decimalFloats);
    explicit Halvex(const halvex::Options& options);
    Halvex(const Halvex& other);
    Halvex& operator=(const Halvex& other);
    ~Halvex();
    const halvex::Options& options() const;

    // Off by default: build every "chain" and "loop" as a run of two-sided
    // edge fixtures, for documents made for two-sided chains.
    void setTwoSidedChains(bool enabled);
    bool getTwoSidedChains() const;
    // readFromFile refuses a file larger than this (halvex::k_defaultMaxFileSize unless set).
    void setMaxFileSize(size_t bytes);
    size_t getMaxFileSize() const;

    // Messages. Every failure is printed, one line for each refusal, and kept as the last error
    // (without its final newline) until the next read or write starts, so the text is empty
    // after a success. A loaded world's notes about its settings and a written shape or joint
    // of a kind the format does not have are printed too; nothing else is. Printed lines go to
    // standard output, or to the message handler when one is set. Quiet: nothing is printed,
    // failures are still kept.
    const std::string& lastError() const;
    // The code and place of that failure (code none after a success).
    const halvex::Error& lastErrorInfo() const;
    // What the last read or write did not fail on but a program may want to know, one entry a
    // warning (world settings that may make the world behave differently, keys and joints the
    // reader skipped, objects a save left out or changed, values the format cannot hold):
    // never printed but for the world notes, and emptied when the next read or write starts.
    const std::vector<std::string>& warnings() const;
    void setQuiet(bool quiet);
    bool getQuiet() const;
    // Sends the printed lines to the handler (an empty one: back to standard output).
    void setMessageHandler(halvex::MessageHandler handler);

    // Reading. A document that cannot be parsed or built gives null and a
    // message, and no world is left behind. The caller owns the returned world.
    // Every text is read with JsonCpp's grammar (Json::Reader's, comments
    // allowed), so readFromFile, readFromString, readFromBuffer and j2b2World on
    // what Json::Reader parsed agree on every document. Decimals read from text
    // round once, to the float nearest to their exact value; a Json::Value
    // already holds doubles, so j2b2World rounds those. An integer key given a
    // number with a fraction reads as its integer part unless strict.
    b2World* readFromFile(const char* filename);
    b2World* readFromString(const std::string& text);
    // The text as it lies in memory, read without a copy of it.
    b2World* readFromBuffer(const char* text, size_t length);
    // The same reads, handing the world over in a unique_ptr.
    std::unique_ptr<b2World> readWorldFromFile(const char* filename);
    std::unique_ptr<b2World> readWorldFromBuffer(const char* text, size_t length);
    b2World* j2b2World(const Json::Value& root);
    // One body or fixture, built into what is given. A joint's "bodyA" and "bodyB" name bodies
    // of the last read: j2b2Joint refuses (null, the error kept, nothing printed) a world that
    // is not the one that read built, or a named body the program has destroyed since.
    b2Body* j2b2Body(b2World* world, const Json::Value& body);
    b2Fixture* j2b2Fixture(b2Body* body, const Json::Value& fixture);
    b2Joint* j2b2Joint(b2World* world, const Json::Value& joint);

    // Writing. The round trip the library promises, for any world (built by
    // the library or by a program) whose bodies lie within the sizes the
    // reader accepts: the document d written from it reads back, into a world
    // of the same bodies, fixtures, shapes, joints and names, listed in
    // reverse order. Writing that world gives d again, in that reverse order,
    // with every number equal to d's except the values Box2D recomputes on
    // loading (the inertia about the origin, the origin's velocity, spring
    // frequencies and damping ratios, normalised axes, pulley anchors and
    // lengths, a mouse joint's point of body B), which agree to float
    // rounding. From the second write on they agree exactly too: reading a
    // document w this library wrote and writing the world gives w again, up
    // to that order. Box2D 2.4 state the format cannot hold is written as the
    // nearest world the format describes (a dynamic body without mass gets
    // mass 1 on reading, as in 2.3; a body that does not turn is written
    // without "massData-I").
    //
    // writeToFile replaces a regular file atomically, writes the file a link
    // points to, writes a FIFO or device directly, writes in place in a folder
    // that refuses a temporary file (once the disk holds room for the whole new
    // text, so a full disk keeps the old bytes), leaves a file the user may not
    // write untouched, and returns false with a message (and the system's
    // reason) when the file cannot be written. A new file gets the mode the
    // umask gives it. A world the reader would refuse (a value beyond its
    // sizes, a non-finite one in either spelling) is no save: writeToFile
    // returns false naming the first such value and leaves the file as it was;
    // writeToString returns the text and sets the same error. A pipe whose
    // reader has gone is a failed write ("Broken pipe"), the caller's SIGPIPE
    // handling left as it was. What the format cannot hold (a weld joint's
    // softness, a restitution threshold, a dynamic body without mass) and names
    // that are not UTF-8 (written as their bytes) are warnings.
    std::string writeToString(b2World* world);
    bool writeToFile(b2World* world, const char* filename);
    Json::Value b2j(b2World* world);
    Json::Value b2j(b2Body* body);
    Json::Value b2j(b2Fixture* fixture);
    Json::Value b2j(b2Joint* joint);
    int lookupBodyIndex(b2Body* body);
    int lookupJointIndex(b2Joint* joint);

    // True while the body's position, angle and velocities are finite numbers.
    static bool isFinite(const b2Body* body);

    // Value codec.
    void floatToJson(const char* name, float value, Json::Value& object);
    void vecToJson(const char* name, b2Vec2 vector, Json::Value& object, int index = -1);
    static std::string floatToHex(float value);
    static float hexToFloat(const std::string& text);
    // Lenient readers: a value of the wrong kind reads as the default.
    static float jsonToFloat(const char* name, const Json::Value& object,
                             float defaultValue = 0.0f);
    static b2Vec2 jsonToVec(const char* name, const Json::Value& object, int index = -1,
                            b2Vec2 defaultValue = b2Vec2(0.0f, 0.0f));

    // Names. The object keeps the name of every body, fixture and joint that a read made or a
    // set call named, keyed by its address, until clear() or forget(); reading another document
    // adds to them, and an object a read makes never inherits the name of a destroyed one at its
    // address. The lookups without a world may return a destroyed object: programs that delete
    // or reload worlds look names up through the forms that take a world, which only ever return
    // live objects of that world, or forget the names of what they destroy. A body, fixture or
    // joint the program itself creates where Box2D reuses a destroyed one's memory keeps that
    // one's name until forget().
    void clear();
    // Forgets one name. Safe to call before or after the object is destroyed (the pointer is
    // not followed); a body's fixtures and joints keep theirs.
    void forget(b2Body* body);
    void forget(b2Fixture* fixture);
    void forget(b2Joint* joint);
    // Named objects of the world, in the world's list order; the plural forms append to the list
    // and return its length.
    b2Body* getBodyByName(const b2World* world, const std::string& name);
    b2Fixture* getFixtureByName(const b2World* world, const std::string& name);
    b2Joint* getJointByName(const b2World* world, const std::string& name);
    int getBodiesByName(const b2World* world, const std::string& name,
                        std::vector<b2Body*>& bodies);
    int getFixturesByName(const b2World* world, const std::string& name,
                          std::vector<b2Fixture*>& fixtures);
    int getJointsByName(const b2World* world, const std::string& name,
                        std::vector<b2Joint*>& joints);
    void setBodyName(b2Body* body, const char* name);
    void setFixtureName(b2Fixture* fixture, const char* name);
    void setJointName(b2Joint* joint, const char* name);
    std::string getBodyName(b2Body* body);
    std::string getFixtureName(b2Fixture* fixture);
    std::string getJointName(b2Joint* joint);
    int getBodiesByName(const std::string& name, std::vector<b2Body*>& bodies);
    int getFixturesByName(const std::string& name, std::vector<b2Fixture*>& fixtures);
    int getJointsByName(const std::string& name, std::vector<b2Joint*>& joints);
    b2Body* getBodyByName(const std::string& name);
    b2Fixture* getFixtureByName(const std::string& name);
    b2Joint* getJointByName(const std::string& name);

  private:
    // The settings, the reader's and the writer's lists, the name tables and
    // the messages: the library's own state, kept out of this header so that
    // a change inside the library does not recompile its users.
    class Impl;
    std::unique_ptr<Impl> m_impl;
};
