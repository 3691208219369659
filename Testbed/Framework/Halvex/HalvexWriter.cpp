#include "HalvexCodec.h"
#include "HalvexCompat.h"
#include "HalvexDecoder.h"
#include "HalvexFastRead.h"
#include "HalvexImpl.h"
#include "HalvexJointKeys.h"
#include "HalvexKeys.h"
#include "HalvexLimits.h"
#include "HalvexReadable.h"
#include "HalvexSink.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
const char* const k_bodyTypeComments[] = {"//static", "//kinematic", "//dynamic"};
// A file's text is made in pieces of about this size.
const size_t k_filePieceSize = size_t(1) << 20;

using halvex::TextPieces;

size_t sizeOf(const TextPieces& text)
{
    size_t size = 0;
    for (const std::string& piece : text)
    {
        size += piece.size();
    }
    return size;
}

// Each step says whether it worked; errno says why not.
bool writeAll(int descriptor, const std::string& piece)
{
    size_t written = 0;
    while (written < piece.size())
    {
        ssize_t count = write(descriptor, piece.data() + written, piece.size() - written);
        if (count < 0 && errno != EINTR)
        {
            return false;
        }
        written += count > 0 ? static_cast<size_t>(count) : 0;
    }
    return true;
}

bool writeAll(int descriptor, const TextPieces& text)
{
    return std::all_of(text.begin(), text.end(),
                       [descriptor](const std::string& piece)
                       { return writeAll(descriptor, piece); });
}

// The descriptor is closed whether or not the earlier steps worked. close may set errno itself, so
// the first failure's reason is put back over it; when the earlier steps were fine, the reason of
// a failing close is the one that stays.
bool closeKeepingReason(int descriptor, bool ok)
{
    int reason = errno;
    bool closed = close(descriptor) == 0;
    if (!ok)
    {
        errno = reason;
    }
    return closed && ok;
}

bool writeAndClose(int descriptor, const TextPieces& text, bool sync)
{
    bool ok = writeAll(descriptor, text) && (!sync || fsync(descriptor) == 0);
    return closeKeepingReason(descriptor, ok);
}

// Makes room on the disk for a file of that size without changing what it holds, so that
// writing it over cannot run out of space half way.
bool reserveSpace(int descriptor, size_t size)
{
#if defined(__linux__)
    // KEEP_SIZE allocates blocks beyond the end while the file still reports its old length, so a
    // failure right after this leaves the same contents and size.
    return fallocate(descriptor, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size)) == 0;
#else
    // posix_fallocate returns its error number instead of setting errno, so it is copied there for
    // callers that report errno.
    int failure = posix_fallocate(descriptor, 0, static_cast<off_t>(size));
    errno = failure;
    return failure == 0;
#endif
}

// Straight into a regular file that takes no temporary file beside it: the old text is
// overwritten only once the disk holds room for the whole new one, so a full disk leaves it as
// it was.
bool writeOverFile(const char* path, const TextPieces& text)
{
    size_t size = sizeOf(text);
    int descriptor = open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (descriptor < 0)
    {
        return false;
    }
    struct stat old;
    bool ok = fstat(descriptor, &old) == 0 &&
              (static_cast<uintmax_t>(old.st_size) >= size || reserveSpace(descriptor, size)) &&
              writeAll(descriptor, text) && ftruncate(descriptor, static_cast<off_t>(size)) == 0 &&
              fsync(descriptor) == 0;
    return closeKeepingReason(descriptor, ok);
}

// A pipe whose reader has gone makes a write fail with EPIPE instead of ending the process:
// SIGPIPE is blocked for this thread while the text is written, and one that the write raised
// is taken before the caller's mask comes back, so that the caller's own handling of it, and a
// SIGPIPE that was pending already, are as they were.
class BrokenPipeAsError
{
  public:
    BrokenPipeAsError()
    {
        sigemptyset(&m_pipe);
        sigaddset(&m_pipe, SIGPIPE);
        m_pendingBefore = pending();
        pthread_sigmask(SIG_BLOCK, &m_pipe, &m_callerMask);
    }
    ~BrokenPipeAsError()
    {
        int reason = errno;
        if (!m_pendingBefore && pending())
        {
            struct timespec now = {0, 0};
            while (sigtimedwait(&m_pipe, nullptr, &now) < 0 && errno == EINTR)
            {
            }
        }
        pthread_sigmask(SIG_SETMASK, &m_callerMask, nullptr);
        errno = reason;
    }
    BrokenPipeAsError(const BrokenPipeAsError&) = delete;
    BrokenPipeAsError& operator=(const BrokenPipeAsError&) = delete;

  private:
    static bool pending()
    {
        sigset_t set;
        return sigpending(&set) == 0 && sigismember(&set, SIGPIPE) == 1;
    }

    sigset_t m_pipe;
    sigset_t m_callerMask;
    bool m_pendingBefore;
};

// What is not a regular file (a FIFO, a terminal, /dev/stdout) takes the text as a stream.
bool writeToStream(const char* path, const TextPieces& text)
{
    int descriptor = open(path, O_WRONLY | O_CLOEXEC);
    if (descriptor < 0)
    {
        return false;
    }
#if !defined(__EMSCRIPTEN__) // the browser's file system has no pipes nor signals
    BrokenPipeAsError brokenPipe;
#endif
    return writeAndClose(descriptor, text, false);
}

// noTemporaryFile is kept apart from failed because the caller answers it differently: it may
// still overwrite in place, while failed ends the save.
enum class Replaced
{
    done,
    failed,
    noTemporaryFile
};

// A new file beside the path, created as any new file there would be: with the mode the process
// umask and the folder give it, which is never read or changed here (changing the umask would
// change it for every other thread too).
// Its name is the file's own with a suffix, the name cut short where the whole would pass the
// longest name a folder holds.
int createTemporary(const std::string& path, std::string& temporary)
{
    static std::atomic<unsigned> counter{0};
    const int k_attempts = 100;
    size_t nameStart = path.rfind('/') + 1; // npos + 1 is 0: a name without a folder
    for (int attempt = 0; attempt < k_attempts; ++attempt)
    {
        std::string suffix =
            ".tmp" + std::to_string(getpid()) + "-" + std::to_string(counter.fetch_add(1));
        size_t nameRoom = NAME_MAX - suffix.size();
        temporary =
            path.substr(0, nameStart + std::min(nameRoom, path.size() - nameStart)) + suffix;
        int descriptor = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor >= 0 || errno != EEXIST)
        {
            return descriptor;
        }
    }
    return -1;
}

// Writes beside the file and renames over it only once everything is on disk,
// so a failed write leaves the old file as it was. The new file keeps the old
// one's mode and, where allowed, its owner.
Replaced replaceFile(const std::string& path, const TextPieces& text, const struct stat* old)
{
    std::string temporary;
    int descriptor = createTemporary(path, temporary);
    if (descriptor < 0)
    {
        return Replaced::noTemporaryFile;
    }
    struct stat created;
    bool ok = fstat(descriptor, &created) == 0;
    // A new file is always readable and writable by its owner, so that the
    // writer can replace it again (the web's C library reports a umask of 0777).
    mode_t mode = old ? old->st_mode & 07777 : (created.st_mode & 0777) | S_IRUSR | S_IWUSR;
    if (old && fchown(descriptor, old->st_uid, old->st_gid) != 0)
    {
        mode &= 0777; // set-id bits are not kept for another owner
    }
    ok = ok && fchmod(descriptor, mode) == 0;
    ok = closeKeepingReason(descriptor, ok && writeAll(descriptor, text) && fsync(descriptor) == 0);
    ok = ok && rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok)
    {
        int reason = errno;
        unlink(temporary.c_str());
        errno = reason;
    }
    return ok ? Replaced::done : Replaced::failed;
}

// The file the name stands for: a link is followed so that it stays a link
// and its target gets the new text.
std::string linkTarget(const char* filename)
{
    // Given a null buffer, realpath allocates the result, so it is freed here; freeing null does
    // nothing. If the name cannot be resolved, it is used as given.
    char* resolved = realpath(filename, nullptr);
    std::string path = resolved ? resolved : filename;
    free(resolved);
    return path;
}

bool writeText(const char* filename, const TextPieces& text)
{
    struct stat old;
    if (stat(filename, &old) != 0)
    {
        struct stat link;
        if (lstat(filename, &link) == 0)
        {
            return writeOverFile(filename, text); // a dangling link: create its target
        }
        return replaceFile(filename, text, nullptr) == Replaced::done;
    }
    if (S_ISDIR(old.st_mode))
    {
        errno = EISDIR;
        return false;
    }
    if (!S_ISREG(old.st_mode))
    {
        return writeToStream(filename, text);
    }
    if (access(filename, W_OK) != 0)
    {
        return false; // a file the user may not write stays as it is
    }
    std::string path = linkTarget(filename);
    Replaced replaced = replaceFile(path, text, &old);
    if (replaced == Replaced::noTemporaryFile)
    {
        return writeOverFile(path.c_str(), text);
    }
    return replaced == Replaced::done;
}
// A float as the reader takes its text: a zero is written without its sign.
float asRead(float value)
{
    return value == 0.0f ? 0.0f : value;
}

b2Vec2 asRead(b2Vec2 value)
{
    return b2Vec2(asRead(value.x), asRead(value.y));
}

// The mass data as the document holds it: a body that does not turn reports the inertia of its
// mass about the origin only, which the document keeps as no rotational inertia at all.
b2MassData writtenMassData(const b2Body& body)
{
    b2MassData mass;
    body.GetMassData(&mass);
    mass.mass = asRead(mass.mass);
    mass.center = asRead(mass.center);
    if (halvex::compat::inertiaAboutCentre(mass, mass.mass) == 0.0f)
    {
        mass.I = 0.0f;
    }
    mass.I = asRead(mass.I);
    return mass;
}

// What the joints written after a body need of it, as the reader takes it.
halvex::BodyPlan bodyAsRead(const b2Body& body)
{
    halvex::BodyPlan plan;
    plan.def.type = body.GetType();
    plan.def.position = asRead(body.GetPosition());
    plan.def.angle = asRead(body.GetAngle());
    plan.def.enabled = body.IsEnabled();
    plan.def.fixedRotation = body.IsFixedRotation();
    plan.massData = halvex::readable::massDataAsRead(body.GetType(), body.IsFixedRotation(),
                                                     writtenMassData(body));
    return plan;
}

// Reads each joint back as it is written, against every body of the world, until one is
// refused: the rules of a joint span objects (its bodies, their masses, a gear's joints).
class ReadEach final : public halvex::ElementCheck
{
  public:
    // Nothing is read once the settings were refused.
    ReadEach(halvex::ReadBack& readBack, b2World& world, bool settingsRead)
        : m_readBack(readBack), m_readable(settingsRead)
    {
        if (world.GetJointCount() == 0)
        {
            return;
        }
        for (const b2Body* body = world.GetBodyList(); body; body = body->GetNext())
        {
            m_readBack.addBody(bodyAsRead(*body));
        }
    }

    bool checks(const char* key) const override
    {
        return m_readable && std::strcmp(key, halvex::keys::World::joint) == 0;
    }
    void check(const char*, size_t index, const Write& write) override
    {
        m_readable = m_readBack.joint(index, write);
    }
    bool readable() const { return m_readable; }

  private:
    halvex::ReadBack& m_readBack;
    bool m_readable;
};
} // namespace

halvex::codec::Spelling Halvex::Impl::spelling() const
{
    return {m_options.decimalFloats};
}

std::string Halvex::Impl::writeToString(b2World* world)
{
    begin();
    if (!world)
    {
        refuseNull("writeToString: the world is null");
        return std::string();
    }
    TextPieces text;
    writtenText(world, halvex::Layout::styledWriter, 0, text, "The written scene");
    return text.empty() ? std::string() : std::move(text.front());
}

bool Halvex::Impl::writeToFile(b2World* world, const char* filename)
{
    begin();
    TextPieces text;
    if (!world || !filename)
    {
        refuseNull(std::string("writeToFile: the ") + (world ? "file name" : "world") + " is null");
        return false;
    }
    std::string what = std::string("Could not write file ") + filename;
    if (!writtenText(world, halvex::Layout::styledStreamWriter, k_filePieceSize, text, what))
    {
        return false;
    }
    if (!writeText(filename, text))
    {
        halvex::Error info;
        info.code = halvex::ErrorCode::writeFailed;
        info.systemError = errno;
        fail(std::string("Could not open file ") + filename +
                 " for writing: " + std::strerror(info.systemError),
             info);
        return false;
    }
    return true;
}

// A document that the reader would refuse is no save: each object is read back as it is
// written, and the refusal names the first value that cannot be (one that is not finite, or
// beyond the sizes the reader accepts).
bool Halvex::Impl::writtenText(b2World* world, halvex::Layout layout, size_t pieceSize,
                               TextPieces& text, const std::string& what)
{
    try
    {
        bool decimal = m_options.decimalFloats;
        halvex::Unwritten unwritten;
        halvex::ReadBack readBack;
        bool readable = readBack.settings(halvex::styledText(
            layout, decimal,
            [this, world](halvex::ObjectSink& root) { writeSettings(root, world); }, unwritten));
        ReadEach readEach(readBack, *world, readable);
        text = halvex::styledPieces(
            layout, decimal, [this, world](halvex::ObjectSink& root) { writeWorld(root, world); },
            unwritten, &readEach, pieceSize);
        if (unwritten.found)
        {
            failUnreadable(what, unwritten.message, unwritten.place);
            return false;
        }
        // The reader meets the settings first, then the bodies, then the joints.
        if (readable && unwritten.refused)
        {
            failUnreadable(what, unwritten.refusal);
            return false;
        }
        if (!readEach.readable())
        {
            failUnreadable(what, readBack.refusal());
            return false;
        }
        return true;
    }
    catch (const std::exception& error)
    {
        fail(halvex::ErrorCode::writeFailed,
             std::string("Could not write the scene: ") + error.what());
        return false;
    }
}

void Halvex::Impl::failUnreadable(const std::string& what, const std::string& refusal,
                                  halvex::Error place)
{
    place.code = halvex::ErrorCode::notReadable;
    fail(what + ": it would not read back: " + refusal, place);
}

void Halvex::Impl::failUnreadable(const std::string& what, const halvex::Refusal& refusal)
{
    halvex::Error info;
    info.body = refusal.body;
    info.fixture = refusal.fixture;
    info.joint = refusal.joint;
    info.key = refusal.key;
    failUnreadable(what, refusal.message, info);
}

// Builds a tree instead of text. Nothing is read back and exceptions are not caught, so they reach
// the caller. The world must not be null.
Json::Value Halvex::Impl::b2j(b2World* world)
{
    Json::Value root;
    halvex::ValueSink sink(root, spelling());
    writeWorld(sink, world);
    return root;
}

// For one body the index maps are used as they stand, and only to name it in a warning about its
// name.
Json::Value Halvex::Impl::b2j(b2Body* body)
{
    Json::Value object;
    halvex::ValueSink sink(object, spelling());
    writeBody(sink, body);
    return object;
}

Json::Value Halvex::Impl::b2j(b2Fixture* fixture)
{
    Json::Value object;
    halvex::ValueSink sink(object, spelling());
    writeFixture(sink, fixture);
    return object;
}

// The body references come from the index maps as they stand, since nothing is numbered here. A
// body that is not in them is written as 0, so the numbers mean something only when the maps
// describe this joint's world.
Json::Value Halvex::Impl::b2j(b2Joint* joint)
{
    Json::Value object;
    halvex::ValueSink sink(object, spelling());
    writeJoint(sink, joint);
    return object;
}

void Halvex::Impl::writeSettings(halvex::ObjectSink& out, b2World* world)
{
    using K = halvex::keys::World;
    out.vector(K::gravity, world->GetGravity());
    out.flag(K::allowSleep, world->GetAllowSleeping());
    out.flag(K::autoClearForces, world->GetAutoClearForces());
    out.flag(K::warmStarting, world->GetWarmStarting());
    out.flag(K::continuousPhysics, world->GetContinuousPhysics());
    out.flag(K::subStepping, world->GetSubStepping());
}

void Halvex::Impl::writeWorld(halvex::ObjectSink& out, b2World* world)
{
    m_bodyIndexOf.clear();
    m_jointIndexOf.clear();
    using K = halvex::keys::World;
    writeSettings(out, world);

    std::vector<b2Body*> bodies;
    m_bodyIndexOf.reserve(static_cast<size_t>(world->GetBodyCount()));
    m_jointIndexOf.reserve(static_cast<size_t>(world->GetJointCount()));
    for (b2Body* body = world->GetBodyList(); body; body = body->GetNext())
    {
        m_bodyIndexOf[body] = static_cast<int>(bodies.size());
        bodies.push_back(body);
    }
    size_t bodyCount = bodies.size();
    out.objects(K::body, bodyCount,
                [this, bodies = std::move(bodies)](size_t i, halvex::ObjectSink& object)
                { writeBody(object, bodies[i]); });

    // Gear joints last, so that every joint they refer to has its place.
    std::vector<b2Joint*> joints;
    for (bool gears : {false, true})
    {
        for (b2Joint* joint = world->GetJointList(); joint; joint = joint->GetNext())
        {
            if ((joint->GetType() == e_gearJoint) == gears)
            {
                m_jointIndexOf[joint] = static_cast<int>(joints.size());
                joints.push_back(joint);
            }
        }
    }
    size_t jointCount = joints.size();
    out.objects(K::joint, jointCount,
                [this, joints = std::move(joints)](size_t i, halvex::ObjectSink& object)
                { writeJoint(object, joints[i]); });
}

void Halvex::Impl::writeBody(halvex::ObjectSink& out, b2Body* body)
{
    using K = halvex::keys::Body;
    std::string name = getBodyName(body);
    if (!name.empty())
    {
        out.text(K::name, name);
        warnIfNotUtf8("body " + std::to_string(lookupBodyIndex(body)), name);
    }
    out.commentedInteger(K::type, static_cast<int>(body->GetType()),
                         k_bodyTypeComments[body->GetType()]);
    out.sizedVector(K::position, body->GetPosition());
    out.ruled(K::angle, body->GetAngle(), halvex::readable::sized);
    out.sizedVector(K::linearVelocity, halvex::compat::originVelocity(*body));
    out.ruled(K::angularVelocity, body->GetAngularVelocity(), halvex::readable::sized);
    if (body->GetLinearDamping() != 0.0f)
    {
        out.ruled(K::linearDamping, body->GetLinearDamping(), halvex::readable::amount);
    }
    if (body->GetAngularDamping() != 0.0f)
    {
        out.ruled(K::angularDamping, body->GetAngularDamping(), halvex::readable::amount);
    }
    if (body->GetGravityScale() != K::gravityScaleDefault)
    {
        out.ruled(K::gravityScale, body->GetGravityScale(), halvex::readable::sized);
    }
    if (body->IsBullet())
    {
        out.flag(K::bullet, true);
    }
    if (body->IsSleepingAllowed() != K::allowSleepDefault)
    {
        out.flag(K::allowSleep, body->IsSleepingAllowed());
    }
    if (halvex::compat::writesAwake(*body))
    {
        out.flag(K::awake, true);
    }
    if (body->IsEnabled() != K::activeDefault)
    {
        out.flag(K::active, body->IsEnabled());
    }
    if (body->IsFixedRotation())
    {
        out.flag(K::fixedRotation, true);
    }

    b2MassData massData = writtenMassData(*body);
    if (massData.mass != 0.0f)
    {
        out.scalar(K::massDataMass, massData.mass);
    }
    if (massData.center.x != 0.0f || massData.center.y != 0.0f)
    {
        out.vector(K::massDataCenter, massData.center);
    }
    if (massData.I != 0.0f)
    {
        out.scalar(K::massDataI, massData.I);
    }
    out.requireAtEnd(
        halvex::readable::massData(body->GetType(), body->IsFixedRotation(), massData));
    if (body->GetType() == b2_dynamicBody && massData.mass == 0.0f)
    {
        warn("body " + std::to_string(lookupBodyIndex(body)) +
             ": the dynamic body has no mass (its fixtures have no density); it reads back with "
             "mass 1, and falls and collides as this one does not");
    }

    std::vector<b2Fixture*> fixtures;
    for (b2Fixture* fixture = body->GetFixtureList(); fixture; fixture = fixture->GetNext())
    {
        fixtures.push_back(fixture);
    }
    size_t fixtureCount = fixtures.size();
    out.objects(K::fixture, fixtureCount,
                [this, fixtures = std::move(fixtures)](size_t i, halvex::ObjectSink& object)
                { writeFixture(object, fixtures[i]); });
}

namespace
{
void putCircle(halvex::ObjectSink& shape, const b2CircleShape& circle)
{
    shape.ruled(halvex::keys::Circle::radius, circle.m_radius, halvex::readable::length);
    shape.sizedVector(halvex::keys::Circle::center, circle.m_p);
}

void putEdge(halvex::ObjectSink& shape, const b2EdgeShape& edge)
{
    using K = halvex::keys::Edge;
    shape.sizedVector(K::vertex1, edge.m_vertex1);
    shape.sizedVector(K::vertex2, edge.m_vertex2);
    if (halvex::compat::writesGhostVertices(edge))
    {
        shape.flag(K::hasVertex0, true);
        shape.flag(K::hasVertex3, true);
        shape.sizedVector(K::vertex0, edge.m_vertex0);
        shape.sizedVector(K::vertex3, edge.m_vertex3);
    }
    shape.require(halvex::readable::edge(edge.m_vertex1, edge.m_vertex2));
}

// A vertex list with the rule for each point, read under the shape's key.
void putVertices(halvex::ObjectSink& shape, const char* shapeKey, const b2Vec2* points, int count)
{
    shape.vertices(halvex::keys::Vector::vertices, points, count);
    for (int i = 0; i < count; ++i)
    {
        shape.require(halvex::readable::point(shapeKey, static_cast<size_t>(i), points[i]));
    }
}

void putPolygon(halvex::ObjectSink& shape, const b2PolygonShape& polygon)
{
    assert(polygon.m_count <= b2_maxPolygonVertices);
    putVertices(shape, halvex::keys::Polygon::key, polygon.m_vertices, polygon.m_count);
    shape.require(
        halvex::readable::polygon(polygon.m_vertices, static_cast<size_t>(polygon.m_count)));
}

void putChain(halvex::ObjectSink& shape, const b2ChainShape& chain)
{
    using K = halvex::keys::Chain;
    putVertices(shape, K::key, chain.m_vertices, chain.m_count);
    shape.require(halvex::readable::chain(chain.m_vertices, static_cast<size_t>(chain.m_count)));
    shape.flag(K::hasPrevVertex, true);
    shape.flag(K::hasNextVertex, true);
    shape.sizedVector(K::prevVertex, chain.m_prevVertex);
    shape.sizedVector(K::nextVertex, chain.m_nextVertex);
}
} // namespace

void Halvex::Impl::writeFixture(halvex::ObjectSink& out, b2Fixture* fixture)
{
    using K = halvex::keys::Fixture;
    std::string name = getFixtureName(fixture);
    if (!name.empty())
    {
        out.text(K::name, name);
        warnIfNotUtf8("a fixture of body " + std::to_string(lookupBodyIndex(fixture->GetBody())),
                      name);
    }
    if (fixture->GetRestitution() != 0.0f)
    {
        out.ruled(K::restitution, fixture->GetRestitution(), halvex::readable::sized);
    }
    if (fixture->GetFriction() != 0.0f)
    {
        out.ruled(K::friction, fixture->GetFriction(), halvex::readable::length);
    }
    if (fixture->GetDensity() != 0.0f)
    {
        out.ruled(K::density, fixture->GetDensity(), halvex::readable::amount);
    }
    if (fixture->GetRestitutionThreshold() != b2FixtureDef().restitutionThreshold)
    {
        warn("a fixture of body " + std::to_string(lookupBodyIndex(fixture->GetBody())) +
             ": the restitution threshold " + halvex::number(fixture->GetRestitutionThreshold()) +
             " is not saved; it reads back as Box2D's default");
    }
    if (fixture->IsSensor())
    {
        out.flag(K::sensor, true);
    }
    const b2Filter& filter = fixture->GetFilterData();
    if (filter.categoryBits != K::categoryBitsDefault)
    {
        out.unsignedInteger(K::categoryBits, filter.categoryBits);
    }
    if (filter.maskBits != K::maskBitsDefault)
    {
        out.unsignedInteger(K::maskBits, filter.maskBits);
    }
    if (filter.groupIndex != 0)
    {
        out.integer(K::groupIndex, filter.groupIndex);
    }

    b2Shape* shape = fixture->GetShape();
    switch (shape->GetType())
    {
    case b2Shape::e_circle:
        out.object(halvex::keys::Circle::key, [shape](halvex::ObjectSink& object)
                   { putCircle(object, *static_cast<b2CircleShape*>(shape)); });
        break;
    case b2Shape::e_edge:
        out.object(halvex::keys::Edge::key, [shape](halvex::ObjectSink& object)
                   { putEdge(object, *static_cast<b2EdgeShape*>(shape)); });
        break;
    case b2Shape::e_polygon:
        out.object(halvex::keys::Polygon::key, [shape](halvex::ObjectSink& object)
                   { putPolygon(object, *static_cast<b2PolygonShape*>(shape)); });
        break;
    case b2Shape::e_chain:
        out.object(halvex::keys::Chain::key, [shape](halvex::ObjectSink& object)
                   { putChain(object, *static_cast<b2ChainShape*>(shape)); });
        break;
    default:
        note("Unknown shape type : " + std::to_string(shape->GetType()));
        break;
    }
}

namespace
{
// Writes one joint kind's keys from its table; the kind writes what its table leaves to it.
class JointWriter
{
  public:
    // Only a reference is kept, so the sink must outlive the writer; writeJoint makes one on the
    // stack for each joint.
    explicit JointWriter(halvex::ObjectSink& out) : m_out(out) {}

    template <class Def, class Joint>
    void rows(const halvex::JointTable<Def, Joint>& table, b2Joint& live)
    {
        Joint& joint = static_cast<Joint&>(live);
        m_out.text(halvex::keys::Joint::type, table.type);
        for (const halvex::JointRow<Def, Joint>& row : table.rows)
        {
            std::visit(
                halvex::Overloaded{
                    [](std::monostate) {},
                    [&](bool (*get)(Joint&)) { m_out.flag(row.key, get(joint)); },
                    [&](float (*get)(Joint&)) { number(row, get(joint)); },
                    [&](b2Vec2 (*get)(Joint&)) { m_out.vector(row.key, get(joint)); },
                },
                row.from);
        }
    }

    void spring(const char* frequencyKey, const char* ratioKey, float stiffness, float damping,
                b2Joint& joint)
    {
        halvex::compat::Spring spring = halvex::compat::springFromSoftness(
            {stiffness, damping}, joint.GetBodyA()->GetMass(), joint.GetBodyB()->GetMass());
        m_out.scalar(frequencyKey, spring.frequency);
        m_out.scalar(ratioKey, spring.dampingRatio);
    }

    void distance(b2DistanceJoint& joint)
    {
        using K = halvex::keys::Distance;
        if (halvex::compat::writesAsRope(joint))
        {
            rows(halvex::tables::rope(), joint);
            return;
        }
        rows(halvex::tables::distance(), joint);
        spring(K::frequency, K::dampingRatio, joint.GetStiffness(), joint.GetDamping(), joint);
    }

    void mouse(b2MouseJoint& joint)
    {
        using K = halvex::keys::Mouse;
        rows(halvex::tables::mouse(), joint);
        spring(K::frequency, K::dampingRatio, joint.GetStiffness(), joint.GetDamping(), joint);
    }

    void wheel(b2WheelJoint& joint)
    {
        using K = halvex::keys::Wheel;
        rows(halvex::tables::wheel(), joint);
        spring(K::springFrequency, K::springDampingRatio, joint.GetStiffness(), joint.GetDamping(),
               joint);
    }

    void gear(b2GearJoint& joint, int joint1, int joint2)
    {
        using K = halvex::keys::Gear;
        rows(halvex::tables::gear(), joint);
        m_out.integer(K::joint1, joint1);
        m_out.integer(K::joint2, joint2);
    }

  private:
    template <class Row> void number(const Row& row, float value)
    {
        if (row.form == halvex::Form::real)
        {
            m_out.real(row.key, static_cast<double>(value));
        }
        else
        {
            m_out.scalar(row.key, value);
        }
    }

    halvex::ObjectSink& m_out;
};
} // namespace

void Halvex::Impl::writeJoint(halvex::ObjectSink& out, b2Joint* joint)
{
    using K = halvex::keys::Joint;
    out.integer(K::bodyA, lookupBodyIndex(joint->GetBodyA()));
    out.integer(K::bodyB, lookupBodyIndex(joint->GetBodyB()));
    if (joint->GetCollideConnected())
    {
        out.flag(K::collideConnected, true);
    }
    std::string name = getJointName(joint);
    if (!name.empty())
    {
        out.text(K::name, name);
        warnIfNotUtf8("joint " + std::to_string(lookupJointIndex(joint)), name);
    }

    namespace tables = halvex::tables;
    JointWriter writer(out);
    switch (joint->GetType())
    {
    case e_revoluteJoint:
        writer.rows(tables::revolute(), *joint);
        break;
    case e_prismaticJoint:
        writer.rows(tables::prismatic(), *joint);
        break;
    case e_distanceJoint:
        writer.distance(*static_cast<b2DistanceJoint*>(joint));
        warnUnsavedLimits(*static_cast<b2DistanceJoint*>(joint));
        break;
    case e_pulleyJoint:
        writer.rows(tables::pulley(), *joint);
        break;
    case e_mouseJoint:
        writer.mouse(*static_cast<b2MouseJoint*>(joint));
        break;
    case e_gearJoint:
    {
        b2GearJoint* gear = static_cast<b2GearJoint*>(joint);
        writer.gear(*gear, lookupJointIndex(gear->GetJoint1()),
                    lookupJointIndex(gear->GetJoint2()));
        break;
    }
    case e_wheelJoint:
        writer.wheel(*static_cast<b2WheelJoint*>(joint));
        break;
    case e_weldJoint:
        writer.rows(tables::weld(), *joint);
        warnUnsavedSoftness(*static_cast<b2WeldJoint*>(joint));
        break;
    case e_frictionJoint:
        writer.rows(tables::friction(), *joint);
        break;
    case e_motorJoint:
        writer.rows(tables::motor(), *joint);
        break;
    default:
        note("Unknown joint type not stored in snapshot : " + std::to_string(joint->GetType()));
        break;
    }
}

// Only reports: callers have already written the name, and it is not altered.
void Halvex::Impl::warnIfNotUtf8(const std::string& what, const std::string& name)
{
    if (!halvex::codec::isUtf8(name))
    {
        warn(what + ": the name is not UTF-8; its bytes are written as they are, which some JSON "
                    "readers refuse");
    }
}

// The format holds a distance joint as a rod, a rope (no shortest length) or a spring (no
// limits): a spring's limits and a rope's shortest length read back as none.
void Halvex::Impl::warnUnsavedLimits(b2DistanceJoint& joint)
{
    bool spring = joint.GetStiffness() > 0.0f;
    // Box2D raises smaller minimum lengths to b2_linearSlop, so a joint at exactly that value
    // counts as having no shortest length.
    bool shortest = joint.GetMinLength() > b2_linearSlop;
    bool rope = halvex::compat::writesAsRope(joint);
    // A spring with a maximum of 5 warns, and so does a rope with a minimum of 1. A spring with
    // minimum b2_linearSlop and maximum FLT_MAX has no limits to lose and stays silent.
    if ((spring && (shortest || joint.GetMaxLength() < FLT_MAX)) || (rope && shortest))
    {
        warn("joint " + std::to_string(lookupJointIndex(&joint)) +
             ": the distance joint's length limits are not saved; it reads back without them");
    }
}

// The format holds a weld joint as rigid: a soft one reads back rigid.
void Halvex::Impl::warnUnsavedSoftness(b2WeldJoint& joint)
{
    if (joint.GetStiffness() != 0.0f || joint.GetDamping() != 0.0f)
    {
        warn("joint " + std::to_string(lookupJointIndex(&joint)) +
             ": the weld joint's stiffness and damping are not saved; it reads back rigid");
    }
}

// Gives the body's position in the written array. One that is not in the map gives 0, so 0 means
// either the first body or an unknown one.
int Halvex::Impl::lookupBodyIndex(b2Body* body)
{
    auto found = m_bodyIndexOf.find(body);
    return found == m_bodyIndexOf.end() ? 0 : found->second;
}

// Works as lookupBodyIndex does, with 0 for a joint that is not in the map; gears use it for the
// joints they refer to, and warnings to name a joint.
int Halvex::Impl::lookupJointIndex(b2Joint* joint)
{
    auto found = m_jointIndexOf.find(joint);
    return found == m_jointIndexOf.end() ? 0 : found->second;
}
