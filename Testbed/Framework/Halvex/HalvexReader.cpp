/*
 * Turns a saved scene, given as a file, a text or a JsonCpp tree, into a Box2D world in two
 * stages: decoding fills a plan, and building makes the Box2D objects from that plan, so a
 * document refused while decoding creates no world. Text goes through the fast reader first and
 * reaches JsonCpp only when that reader says it is not JSON. Bodies are built before joints, and
 * pointers to both are kept in plan order, because joints name bodies, and gears name joints, by
 * index. The same record lets a single joint be added later, but only to the world of the last
 * read. A failure gives null, with its reason passed to the error functions.
 */
#include "HalvexCodec.h"
#include "HalvexCompat.h"
#include "HalvexDecoder.h"
#include "HalvexFastRead.h"
#include "HalvexImpl.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

namespace
{
// Where a parse error lies: line and column from 1, counted in bytes.
struct TextPlace
{
    // Zero stands for a place that is not known: parseDocument leaves it so when the reader throws
    // or reports no structured error, while placeOf counts from 1.
    int line = 0;
    int column = 0;
};

// Lines end as JsonCpp ends them in its messages: at a LF, a CR LF or a CR alone.
TextPlace placeOf(const char* begin, const char* at)
{
    TextPlace place{1, 1};
    for (const char* c = begin; c < at; ++c)
    {
        bool crLf = *c == '\r' && c + 1 < at && c[1] == '\n';
        if ((*c == '\n' || *c == '\r') && !crLf)
        {
            ++place.line;
            place.column = 1;
        }
        else if (!crLf)
        {
            ++place.column;
        }
    }
    return place;
}

// Json::Reader throws on documents nested beyond its stack limit; that is a
// parse failure like any other.
bool parseDocument(const char* text, size_t length, Json::Value& root, std::string& errors,
                   TextPlace& place)
{
    // The mark is skipped before parsing, so the offsets JsonCpp reports count from begin and not
    // from text; placeOf below has to be given the same start.
    const char* begin = text + halvex::codec::byteOrderMarkLength(text, length);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    try
    {
        Json::Reader reader;
        if (reader.parse(begin, text + length, root, true))
        {
            return true;
        }
        errors = reader.getFormattedErrorMessages();
        std::vector<Json::Reader::StructuredError> found = reader.getStructuredErrors();
        if (!found.empty())
        {
            // Only the first error gives the place, though the message lists each one the reader
            // found.
            place = placeOf(begin, begin + found.front().offset_start);
        }
    }
    catch (const std::exception& error)
    {
        // Shaped like one entry of JsonCpp's own messages, so the caller can put the same heading
        // before either. No place is known here, so the line and column stay as the caller set
        // them.
        errors = std::string("* ") + error.what() + "\n";
    }
#pragma GCC diagnostic pop
    return false;
}

// What reading a file gave: its text, or why there is none.
enum class FileRead
{
    // Only notOpened and failed come with a meaningful errno; for folder and tooLarge the code in
    // failFileRead supplies one.
    read,
    notOpened,
    folder,
    tooLarge,
    failed
};

// Appends what the descriptor holds up to its end, refusing more than the limit in all (the
// largest limit is none).
FileRead readToEnd(int descriptor, std::string& text, size_t limit)
{
    const size_t k_chunk = 1 << 16;
    for (;;)
    {
        size_t held = text.size();
        // Checked at the start of each round, so a text that is over the limit still holds the
        // bytes read so far. readStream relies on that to keep a full piece.
        if (held > limit)
        {
            return FileRead::tooLarge;
        }
        size_t room = limit - held;
        // Near the limit the buffer has room for one byte more than allowed, which is how an
        // excess shows. With a limit of 10, the first read may take 11 bytes and the next round
        // refuses them; if exactly 10 arrive, the next round asks for 1 more and the end of the
        // file accepts the text. At the largest limit the room stays above a chunk, so adding one
        // does not overflow.
        text.resize(held + (room < k_chunk ? room + 1 : k_chunk));
        ssize_t count = read(descriptor, &text[held], text.size() - held);
        if (count < 0 && errno == EINTR)
        {
            // A signal interrupted the read before it gave any data, so the bytes added for it are
            // taken off again and the read is repeated.
            text.resize(held);
            continue;
        }
        // A read may return fewer bytes than asked for, so the string is cut back to what really
        // came; a short read is not taken as the end, only a read of zero bytes is.
        text.resize(count > 0 ? held + static_cast<size_t>(count) : held);
        if (count <= 0)
        {
            return count == 0 ? FileRead::read : FileRead::failed;
        }
    }
}

// A stream of unknown length is read in pieces, each of its own size, and joined only once its
// end came within the limit: what is held never outgrows the limit by more than a piece, as a
// string doubling its room would.
FileRead readStream(int descriptor, std::string& text, size_t limit)
{
    const size_t k_piece = size_t(1) << 22;
    std::vector<std::string> pieces;
    size_t total = 0;
    FileRead outcome = FileRead::read;
    do
    {
        pieces.emplace_back();
        pieces.back().reserve(k_piece);
        // readToEnd may take one byte over its limit, so a limit of k_piece - 1 fills a piece
        // exactly to its reserved size and never makes it reallocate. Near the overall limit the
        // piece gets only what is left: with 10 MiB allowed and two pieces of 4 MiB held, the
        // third has a limit of 2 MiB and can take one byte beyond it.
        size_t pieceLimit = std::min(k_piece - 1, limit - std::min(limit, total));
        outcome = readToEnd(descriptor, pieces.back(), pieceLimit);
        // Here tooLarge from readToEnd only means that the piece is full and more may follow. It
        // is a refusal of the whole stream only once the total has passed the limit, which is what
        // ends the loop in that case.
        total += pieces.back().size();
    } while (outcome == FileRead::tooLarge && total <= limit);
    if (outcome == FileRead::tooLarge || outcome == FileRead::failed)
    {
        return outcome;
    }
    text.reserve(total);
    for (std::string& piece : pieces)
    {
        text += piece;
        // Each piece gives up its memory as soon as it is copied, since clearing the string would
        // keep its capacity.
        std::string().swap(piece);
    }
    return FileRead::read;
}

// A regular file goes straight into one string of its size, so that a large file is held once;
// anything else but a folder is read as a stream. errno says why a file could not be opened or
// read.
FileRead readWholeFile(const char* filename, size_t limit, std::string& text)
{
    text.clear();
    int descriptor = open(filename, O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
    {
        return FileRead::notOpened;
    }
    struct stat status;
    FileRead outcome = FileRead::failed;
    // The status is asked of the open descriptor and not of the name, so the kind and size belong
    // to the very file that is read, even if the name comes to mean another file meanwhile.
    if (fstat(descriptor, &status) == 0)
    {
        bool regular = S_ISREG(status.st_mode);
        if (S_ISDIR(status.st_mode))
        {
            outcome = FileRead::folder;
        }
        else if (regular && static_cast<uintmax_t>(status.st_size) > limit)
        {
            outcome = FileRead::tooLarge;
        }
        else
        {
            // A file holding more than its size says (those in /proc) is read on to its end.
            text.reserve(regular ? static_cast<size_t>(status.st_size) + 1 : 0);
            outcome =
                regular ? readToEnd(descriptor, text, limit) : readStream(descriptor, text, limit);
        }
    }
    // close may set errno itself, so the value from a failed fstat or read is carried over it for
    // the caller, which reports it.
    int reason = errno;
    close(descriptor);
    errno = reason;
    return outcome;
}

std::string fileMessage(const char* filename, const std::string& what)
{
    return std::string("Could not read file ") + filename + ": " + what;
}
// A new object's name, or none: never the name of a destroyed object that had its address.
template <typename Object>
void nameNew(std::map<Object*, std::string>& table, Object* object, const std::string& name)
{
    if (name.empty())
    {
        table.erase(object);
    }
    else
    {
        table[object] = name;
    }
}
} // namespace

// A failed file read, said as the library has always said it for a file that cannot be opened.
void Halvex::Impl::failFileRead(const char* filename, int outcome, int reason)
{
    // The outcome comes as an int and is cast back to FileRead, a type local to this source. The
    // reason is the errno that readWholeFile left, so it has to be taken before any other call can
    // change it.
    halvex::Error info;
    info.systemError = reason;
    std::string message;
    switch (static_cast<FileRead>(outcome))
    {
    case FileRead::notOpened:
        // Whatever kept the file from opening, other than a lack of permission, gets the code
        // fileNotFound; systemError still holds the exact errno.
        info.code = reason == EACCES || reason == EPERM ? halvex::ErrorCode::permissionDenied
                                                        : halvex::ErrorCode::fileNotFound;
        message = std::string("Could not open file ") + filename + " for reading";
        break;
    case FileRead::folder:
        info.code = halvex::ErrorCode::notRegularFile;
        // No system call failed in this case or the next, so errno says nothing about them and a
        // fitting value is put in its place.
        info.systemError = EISDIR;
        message = fileMessage(filename, "it is a folder, not a regular file");
        break;
    case FileRead::tooLarge:
        info.code = halvex::ErrorCode::tooLarge;
        info.systemError = EFBIG;
        message = fileMessage(filename, "it is larger than the limit of " +
                                            std::to_string(m_options.maxFileSize) +
                                            " bytes (Halvex::setMaxFileSize)");
        break;
    case FileRead::read:
    case FileRead::failed:
        info.code = halvex::ErrorCode::readFailed;
        message = fileMessage(filename, std::strerror(reason));
        break;
    }
    fail(message, info);
}

namespace
{
// The notes for world settings that may make a loaded world behave differently from the one
// that was saved.
std::vector<std::string> worldNotes(const b2World& world)
{
    std::vector<std::string> notes;
    auto note = [&notes](bool condition, const char* text)
    {
        if (condition)
        {
            notes.push_back(text);
        }
    };
    // The first note is for a setting that is off, the other three for settings that are on. A
    // world that clears its forces and has the rest off gives no notes, and buildWorld then leaves
    // out its remark on differing behaviour.
    note(!world.GetAutoClearForces(), "Note: world is not set to auto clear forces.");
    note(world.GetWarmStarting(), "Note: world is set to use warm starting.");
    note(world.GetContinuousPhysics(), "Note: world is set to use continuous physics.");
    note(world.GetSubStepping(), "Note: world is set to use sub stepping.");
    return notes;
}
} // namespace

// Nothing but a world or null leaves the library: running out of memory on a huge document is
// a failure like any other.
template <class Read> b2World* Halvex::Impl::guarded(const Read& read)
{
    try
    {
        return read();
    }
    catch (const std::exception& error)
    {
        // The record is dropped before the failure is reported, so that no later joint is built on
        // pointers from an unfinished read. Exceptions while decoding or building are mostly
        // caught further in, with the code invalidScene; this handler takes what is thrown outside
        // those, such as while the file's text is read.
        forgetRead();
        fail(halvex::ErrorCode::readFailed,
             std::string("Could not read the scene: ") + error.what());
        return nullptr;
    }
}

void Halvex::Impl::forgetRead()
{
    // These three belong together: the vectors hold bodies and joints of m_readWorld and own none
    // of them. With the world set to null, j2b2Joint refuses every world until another read
    // succeeds in building one.
    m_readWorld = nullptr;
    m_readBodies.clear();
    m_readJoints.clear();
}

b2World* Halvex::Impl::readFromFile(const char* filename)
{
    begin();
    if (!filename)
    {
        refuseNull("readFromFile: the file name is null");
        return nullptr;
    }
    return guarded([this, filename] { return readFile(filename); });
}

b2World* Halvex::Impl::readFile(const char* filename)
{
    std::string text;
    FileRead outcome = readWholeFile(filename, m_options.maxFileSize, text);
    if (outcome != FileRead::read)
    {
        // errno is still the one readWholeFile restored, as nothing that could change it runs in
        // between.
        failFileRead(filename, static_cast<int>(outcome), errno);
        return nullptr;
    }
    halvex::ScenePlan scene;
    bool decoded = decodeText(text.data(), text.size(),
                              std::string("Failed to parse ") + filename + "\n", scene);
    std::string().swap(text); // the world is built without the text beside it
    return decoded ? buildChecked(scene) : nullptr;
}

b2World* Halvex::Impl::readFromString(const std::string& text)
{
    // The length is passed along, so a zero byte inside the string does not end the text. An empty
    // string is not null and goes on to the decoder.
    return readFromBuffer(text.data(), text.size());
}

b2World* Halvex::Impl::readFromBuffer(const char* text, size_t length)
{
    begin();
    if (!text)
    {
        refuseNull("readFromBuffer: the text is null");
        return nullptr;
    }
    return guarded([&] { return readText(text, length, "Failed to parse string\n"); });
}

b2World* Halvex::Impl::readText(const char* text, size_t length, const std::string& parseFailure)
{
    halvex::ScenePlan scene;
    return decodeText(text, length, parseFailure, scene) ? buildChecked(scene) : nullptr;
}

bool Halvex::Impl::decodeText(const char* text, size_t length, const std::string& parseFailure,
                              halvex::ScenePlan& scene)
{
    // The former record goes before anything is decoded, so a refused document does not leave the
    // bodies of an earlier read to be named by new joints.
    forgetRead();
    halvex::Refusal refusal;
    std::vector<std::string> notes;
    halvex::FastRead verdict = halvex::FastRead::refused;
    try
    {
        verdict = halvex::fastRead(text, length, rules(), scene, refusal, notes);
    }
    catch (const std::exception& failure)
    {
        fail(halvex::ErrorCode::invalidScene, std::string("Invalid scene: ") + failure.what());
        return false;
    }
    // Notes are passed on before the verdict is looked at, so a refused text reports them too.
    for (const std::string& note : notes)
    {
        warn(note);
    }
    switch (verdict)
    {
    case halvex::FastRead::decoded:
        return true;
    case halvex::FastRead::refused:
        // SIZE_MAX means the refusal has no position in the text: it is about the scene's content
        // and is told by body, fixture, joint and key. Any other value is a byte offset, told as
        // line and column.
        if (refusal.parseAt != SIZE_MAX)
        {
            failStrictText(text, refusal, parseFailure);
        }
        else
        {
            failRefused(refusal);
        }
        return false;
    case halvex::FastRead::notJson:
        break;
    }
    // JsonCpp refuses the text as well; its messages say why.
    Json::Value root;
    std::string errors;
    TextPlace place;
    if (!parseDocument(text, length, root, errors, place))
    {
        halvex::Error info;
        info.code = halvex::ErrorCode::parseError;
        info.line = place.line;
        info.column = place.column;
        fail(parseFailure + errors, info);
        return false;
    }
    // Should JsonCpp accept a text the fast reader did not, its tree is decoded like one the
    // program passed in, so the outcome rests on the scene decoder.
    return decodeRoot(root, scene);
}

halvex::ReadRules Halvex::Impl::rules() const
{
    halvex::ReadRules rules;
    rules.strict = m_options.strict;
    return rules;
}

// A text that strict reading refuses, said the way JsonCpp says where a parse failed.
void Halvex::Impl::failStrictText(const char* text, const halvex::Refusal& refusal,
                                  const std::string& parseFailure)
{
    const char* begin = text + halvex::codec::byteOrderMarkLength(text, refusal.parseAt);
    TextPlace place = placeOf(begin, text + refusal.parseAt);
    halvex::Error info;
    info.code = halvex::ErrorCode::parseError;
    info.line = place.line;
    info.column = place.column;
    fail(parseFailure + "* Line " + std::to_string(place.line) + ", Column " +
             std::to_string(place.column) + "\n  " + refusal.message + "\n",
         info);
}

void Halvex::Impl::failRefused(const halvex::Refusal& refusal)
{
    halvex::Error info;
    info.code = halvex::ErrorCode::invalidScene;
    info.body = refusal.body;
    info.fixture = refusal.fixture;
    info.joint = refusal.joint;
    info.key = refusal.key;
    fail(refusal.message, info);
}

b2World* Halvex::Impl::j2b2World(const Json::Value& root)
{
    begin();
    return guarded([&] { return readTree(root); });
}

b2World* Halvex::Impl::readTree(const Json::Value& root)
{
    // A tree does not pass through decodeText, so the former record has to be dropped here as
    // well.
    forgetRead();
    halvex::ScenePlan scene;
    return decodeRoot(root, scene) ? buildChecked(scene) : nullptr;
}

bool Halvex::Impl::decodeRoot(const Json::Value& root, halvex::ScenePlan& scene)
{
    try
    {
        halvex::SceneDecoder<halvex::JsonNode> decoder(rules());
        bool decoded = decoder.decodeScene(halvex::JsonNode(root), scene);
        // As in decodeText, the warnings go out whether or not the scene was accepted.
        for (const std::string& note : decoder.warnings())
        {
            warn(note);
        }
        if (!decoded)
        {
            failRefused(decoder.refusal());
        }
        return decoded;
    }
    catch (const std::exception& error)
    {
        fail(halvex::ErrorCode::invalidScene, std::string("Invalid scene: ") + error.what());
        return false;
    }
}

b2Body* Halvex::Impl::j2b2Body(b2World* world, const Json::Value& body)
{
    begin();
    halvex::BodyPlan plan;
    halvex::SceneDecoder<halvex::JsonNode> decoder;
    if (!world)
    {
        refuseNull("j2b2Body: the world is null");
        return nullptr;
    }
    if (!body.isObject())
    {
        fail(halvex::ErrorCode::invalidScene, "Invalid scene: body is not an object");
        return nullptr;
    }
    if (!decoder.decodeBody(halvex::JsonNode(body), plan))
    {
        failRefused(decoder.refusal());
        return nullptr;
    }
    // The body is not added to m_readBodies, so joints given to j2b2Joint cannot name it by index.
    m_warnings = decoder.warnings();
    return buildBody(world, plan);
}

b2Fixture* Halvex::Impl::j2b2Fixture(b2Body* body, const Json::Value& fixture)
{
    begin();
    halvex::FixturePlan plan;
    halvex::SceneDecoder<halvex::JsonNode> decoder;
    if (!body)
    {
        refuseNull("j2b2Fixture: the body is null");
        return nullptr;
    }
    // A null value is taken as no fixture and gives null without an error; any other value that is
    // not an object is a failure.
    if (fixture.isNull())
    {
        return nullptr;
    }
    if (!fixture.isObject())
    {
        fail(halvex::ErrorCode::invalidScene, "Invalid scene: fixture is not an object");
        return nullptr;
    }
    if (!decoder.decodeFixture(halvex::JsonNode(fixture), plan))
    {
        failRefused(decoder.refusal());
        return nullptr;
    }
    m_warnings = decoder.warnings();
    std::vector<b2Fixture*> created;
    // The fixture's density is stored but the body's mass is left as it was; unlike buildBody,
    // nothing here sets mass data afterwards. The program calls ResetMassData if the new density
    // is to count.
    buildFixture(body, plan, &created);
    // A chain split into two-sided edges makes a fixture for each edge, and only the first is
    // returned; the others are reached through the body's fixture list.
    return created.empty() ? nullptr : created.front();
}

// The bodies and joints of the last read that the world still holds; nothing else of that
// read is followed, as the program may have destroyed it.
void Halvex::Impl::liveReadParts(b2World* world, std::vector<bool>& bodies,
                                 std::vector<bool>& joints) const
{
    // Only addresses are compared: the recorded pointers may lead to destroyed objects, so they
    // must not be followed before they are found in the world's own lists.
    std::unordered_set<const void*> live;
    for (b2Body* body = world->GetBodyList(); body; body = body->GetNext())
    {
        live.insert(body);
    }
    for (b2Joint* joint = world->GetJointList(); joint; joint = joint->GetNext())
    {
        live.insert(joint);
    }
    for (b2Body* body : m_readBodies)
    {
        // One flag is added for each recorded body, in the same order, so the caller must pass
        // empty vectors for the flags and the recorded pointers to share their indices.
        bodies.push_back(live.count(body) > 0);
    }
    for (b2Joint* joint : m_readJoints)
    {
        // A joint whose plan held no definition was recorded as null and counts as not live.
        joints.push_back(joint && live.count(joint) > 0);
    }
}

b2Joint* Halvex::Impl::j2b2Joint(b2World* world, const Json::Value& joint)
{
    begin();
    if (!world)
    {
        refuseNull("j2b2Joint: the world is null");
        return nullptr;
    }
    // The indices in a joint mean something only for the bodies recorded from the last read. After
    // a failed read m_readWorld is null, which no world passed here can equal.
    if (world != m_readWorld)
    {
        refuse(halvex::ErrorCode::invalidScene,
               "Invalid scene: a joint's \"bodyA\" and \"bodyB\" name bodies of the last read, "
               "and the world is not the one it built");
        return nullptr;
    }
    std::vector<bool> liveBodies;
    std::vector<bool> liveJoints;
    liveReadParts(world, liveBodies, liveJoints);
    halvex::JointContext context;
    for (size_t i = 0; i < m_readBodies.size(); ++i)
    {
        // A destroyed body stands in as a static one at the origin until the joint names it.
        b2Body* body = m_readBodies[i];
        if (!liveBodies[i])
        {
            // Each list gets an entry for a destroyed body too; leaving it out would shift the
            // later bodies and make the joint's indices name the wrong ones.
            context.bodyMasses.push_back(0.0f);
            context.bodyTypes.push_back(b2_staticBody);
            context.bodyEnabled.push_back(true);
            context.bodyTransforms.push_back(b2Transform(b2Vec2_zero, b2Rot(0.0f)));
            context.bodyInverses.push_back({0.0f, 0.0f, b2Vec2_zero});
            continue;
        }
        context.bodyMasses.push_back(body->GetMass());
        context.bodyTypes.push_back(body->GetType());
        context.bodyEnabled.push_back(body->IsEnabled());
        context.bodyTransforms.push_back(body->GetTransform());
        b2MassData massData;
        body->GetMassData(&massData);
        halvex::compat::Inverses inverses =
            halvex::compat::loadedInverses(body->GetType(), body->IsFixedRotation(), massData);
        context.bodyInverses.push_back({inverses.mass, inverses.inertia, massData.center});
    }
    for (size_t i = 0; i < m_readJoints.size(); ++i)
    {
        b2Joint* known = m_readJoints[i];
        if (!liveJoints[i])
        {
            // A joint that is gone, or was never made, keeps its place as an unknown type, so that
            // later joints keep their indices and the old pointer is not followed.
            context.readJoints.push_back({e_unknownJoint, false, false});
            continue;
        }
        // Told of each joint are its type, whether its body B is dynamic, and whether either of
        // its bodies is disabled. Body B matters because it is the one a gear turns.
        context.readJoints.push_back(
            {known->GetType(), known->GetBodyB()->GetType() == b2_dynamicBody,
             !known->GetBodyA()->IsEnabled() || !known->GetBodyB()->IsEnabled()});
    }
    halvex::JointPlan plan;
    halvex::SceneDecoder<halvex::JsonNode> decoder;
    if (!joint.isObject())
    {
        fail(halvex::ErrorCode::invalidScene, "Invalid scene: joint is not an object");
        return nullptr;
    }
    if (!decoder.decodeJoint(halvex::JsonNode(joint), context, plan))
    {
        failRefused(decoder.refusal());
        return nullptr;
    }
    m_warnings = decoder.warnings();
    if (halvex::baseDef(plan.def) && halvex::jointType(plan.def) != e_gearJoint &&
        (!liveBodies[static_cast<size_t>(plan.bodyA)] ||
         !liveBodies[static_cast<size_t>(plan.bodyB)]))
    {
        refuse(halvex::ErrorCode::invalidScene,
               "Invalid scene: \"bodyA\" " + std::to_string(plan.bodyA) + " or \"bodyB\" " +
                   std::to_string(plan.bodyB) + " is no longer a body of the world");
        return nullptr;
    }
    // The joint is not added to m_readJoints, so a gear passed in later cannot name it by index.
    return buildJoint(world, plan);
}

b2World* Halvex::Impl::buildChecked(const halvex::ScenePlan& scene)
{
    try
    {
        return buildWorld(scene);
    }
    catch (const std::exception& error)
    {
        // By now the unique_ptr in buildWorld has destroyed the half-built world with its bodies
        // and joints, so the recorded pointers must go too.
        forgetRead();
        fail(halvex::ErrorCode::invalidScene, std::string("Invalid scene: ") + error.what());
        return nullptr;
    }
}

b2World* Halvex::Impl::buildWorld(const halvex::ScenePlan& scene)
{
    // The world is owned here until the end, so an exception in any later step destroys it;
    // release() then hands it to the caller, who must delete it.
    std::unique_ptr<b2World> world(new b2World(scene.gravity));
    m_readWorld = world.get();
    world->SetAllowSleeping(scene.allowSleep);
    world->SetAutoClearForces(scene.autoClearForces);
    world->SetWarmStarting(scene.warmStarting);
    world->SetContinuousPhysics(scene.continuousPhysics);
    world->SetSubStepping(scene.subStepping);
    std::vector<std::string> notes = worldNotes(*world);
    for (const std::string& text : notes)
    {
        note(text);
    }
    if (!notes.empty())
    {
        say("Recreated behaviour may differ from original.\n");
    }

    m_readBodies.reserve(scene.bodies.size());
    for (const halvex::BodyPlan& body : scene.bodies)
    {
        // All bodies come before the first joint, since buildJoint looks them up in m_readBodies
        // by index.
        m_readBodies.push_back(buildBody(world.get(), body));
    }
    m_readJoints.reserve(scene.joints.size());
    for (const halvex::JointPlan& joint : scene.joints)
    {
        // A null result is recorded as well, to keep the indices in step with the plan. A gear can
        // use only joints already in this vector, so the two it names must stand before it.
        m_readJoints.push_back(buildJoint(world.get(), joint));
    }
    return world.release();
}

b2Body* Halvex::Impl::buildBody(b2World* world, const halvex::BodyPlan& plan)
{
    // A new object at the address of a destroyed one takes none of its name.
    b2Body* body = world->CreateBody(&plan.def);
    nameNew(m_bodyNames, body, plan.name);
    for (const halvex::FixturePlan& fixture : plan.fixtures)
    {
        buildFixture(body, fixture, nullptr);
    }
    // Creating the fixtures with zero density and then storing their densities does not compute a
    // mass, so the document's values stand until something calls ResetMassData. Box2D ignores the
    // call for a body that is not dynamic.
    body->SetMassData(&plan.massData);
    return body;
}

void Halvex::Impl::buildFixture(b2Body* body, const halvex::FixturePlan& plan,
                                std::vector<b2Fixture*>* created)
{
    // Created without density so the library does not compute a mass that
    // the document's mass data replaces anyway.
    b2FixtureDef def = plan.def;
    def.density = 0.0f;
    auto create = [&](const b2Shape& shape)
    {
        // Box2D clones the shape in CreateFixture, so the pointer needs to hold only for that
        // call; the chain and the edges below are locals that end soon after it.
        def.shape = &shape;
        b2Fixture* fixture = body->CreateFixture(&def);
        // SetDensity stores the number without touching the body's mass, so saving the world again
        // finds the density the document gave.
        fixture->SetDensity(plan.def.density);
        nameNew(m_fixtureNames, fixture, plan.name);
        if (created)
        {
            created->push_back(fixture);
        }
    };

    bool closed = plan.kind == halvex::ShapeKind::loop;
    int count = static_cast<int>(plan.points.size());
    switch (plan.kind)
    {
    case halvex::ShapeKind::circle:
        create(plan.circle);
        break;
    case halvex::ShapeKind::edge:
        create(plan.edge);
        break;
    case halvex::ShapeKind::polygon:
        create(plan.polygon);
        break;
    case halvex::ShapeKind::chain:
    case halvex::ShapeKind::loop:
        if (m_options.twoSidedChains)
        {
            // Each edge becomes a fixture of its own, with the same definition and name as the
            // others.
            for (const b2EdgeShape& edge : halvex::compat::twoSidedEdges(plan.points, closed))
            {
                create(edge);
            }
        }
        else
        {
            b2ChainShape chain;
            if (closed)
            {
                chain.CreateLoop(plan.points.data(), count);
            }
            else
            {
                // An open chain needs a ghost vertex beyond each end for smooth collision there; a
                // loop needs none from the plan, as its own points continue around it.
                chain.CreateChain(plan.points.data(), count, plan.prevVertex, plan.nextVertex);
            }
            create(chain);
        }
        break;
    case halvex::ShapeKind::none:
        break;
    }
}

b2Joint* Halvex::Impl::buildJoint(b2World* world, const halvex::JointPlan& plan)
{
    // The plan is const and holds indices, so the definition is copied and the pointers are filled
    // into the copy. base points into that copy and is valid only within this method.
    halvex::JointDef def = plan.def;
    b2JointDef* base = halvex::baseDef(def);
    if (!base)
    {
        return nullptr;
    }
    // The indices are not checked here, so the plan must come from a decoder that held them to the
    // recorded bodies. For a gear these pointers are only placeholders, replaced below without
    // being followed.
    base->bodyA = m_readBodies[static_cast<size_t>(plan.bodyA)];
    base->bodyB = m_readBodies[static_cast<size_t>(plan.bodyB)];
    if (auto* gear = std::get_if<b2GearJointDef>(&def))
    {
        gear->joint1 = m_readJoints[static_cast<size_t>(plan.joint1)];
        gear->joint2 = m_readJoints[static_cast<size_t>(plan.joint2)];
        // The gear joint turns the two joints' bodies B; the definition only
        // needs two different bodies, whatever the document named.
        gear->bodyA = gear->joint1->GetBodyB();
        gear->bodyB = gear->joint2->GetBodyB();
        // Box2D asserts that a joint's two bodies differ. If joint1 links ground to wheel and
        // joint2 links arm to wheel, both bodies B are the wheel, and the arm is taken as the
        // second body instead.
        if (gear->bodyA == gear->bodyB)
        {
            gear->bodyB = gear->joint2->GetBodyA();
        }
    }
    b2Joint* joint = world->CreateJoint(base);
    if (base->type == e_mouseJoint)
    {
        // The target in the definition fixes the point where body B is held, when the joint is
        // created. The target it is pulled towards may lie elsewhere by the time of saving, so it
        // is set only afterwards.
        static_cast<b2MouseJoint*>(joint)->SetTarget(plan.mouseTarget);
    }
    nameNew(m_jointNames, joint, plan.name);
    return joint;
}
