/*
 * Keeps the names, messages and settings behind the public class, which itself only forwards to
 * its Impl. A name table maps an object's address to its text, and lookups come in two kinds: some
 * scan a table, others walk a world's own lists and consult the table for each object met there.
 * Failures go through fail or refuse and remarks through warn or note into fields that the public
 * getters return by reference, with say doing the printing. begin empties those fields, so it has
 * to run before an operation records anything, not after.
 */
#include "HalvexImpl.h"

#include <cmath>
#include <iostream>
#include <sstream>

namespace
{
// A later call for the same address overwrites the earlier name, so an object has at most one name
// while several objects may share one.
template <typename Object>
void setName(std::map<Object*, std::string>& table, Object* object, const char* name)
{
    // A std::string must not be built from a null pointer, so null is replaced first. The entry is
    // stored either way; removing it takes forget or clear.
    table[object] = name ? name : "";
}

template <typename Object>
std::string getName(const std::map<Object*, std::string>& table, Object* object)
{
    // Uses find, not the subscript operator, because a lookup must not add an entry for an unnamed
    // object.
    auto found = table.find(object);
    return found == table.end() ? std::string() : found->second;
}

// Matches come out in the map's key order, which is the order of addresses and says nothing about
// creation order. The keys are copied out without being followed, so they may belong to destroyed
// objects.
template <typename Object>
int appendByName(const std::map<Object*, std::string>& table, const std::string& name,
                 std::vector<Object*>& out)
{
    for (const auto& entry : table)
    {
        if (entry.second == name)
        {
            out.push_back(entry.first);
        }
    }
    // Counts what the caller's list already held: with 2 entries on entry and 3 matches the result
    // is 5. Pass an empty list to get the number of matches.
    return static_cast<int>(out.size());
}

// When several objects share the name, the one with the lowest key in the map wins, so the choice
// can differ from run to run.
template <typename Object>
Object* firstByName(const std::map<Object*, std::string>& table, const std::string& name)
{
    for (const auto& entry : table)
    {
        if (entry.second == name)
        {
            return entry.first;
        }
    }
    return nullptr;
}
// Compares the address only and never follows the pointer. An object without an entry matches no
// name at all.
template <typename Object>
bool hasName(const std::map<Object*, std::string>& table, Object* object, const std::string& name)
{
    auto found = table.find(object);
    return found != table.end() && found->second == name;
}

// Calls visit on every live body, fixture or joint of the world, in its list order, until it
// returns true.
template <typename Visit> void eachBody(const b2World* world, const Visit& visit)
{
    // A null world counts as an empty list. GetNext is read after visit returns, so visit must not
    // destroy the body it is given.
    for (const b2Body* body = world ? world->GetBodyList() : nullptr; body; body = body->GetNext())
    {
        if (visit(const_cast<b2Body*>(body)))
        {
            return;
        }
    }
}

// A fixture is reachable only through its body, so this nests a fixture loop inside eachBody.
// Order is therefore by body first, then by each body's fixture list.
template <typename Visit> void eachFixture(const b2World* world, const Visit& visit)
{
    // Shared by both loops: once visit returns true it ends the fixture loop, and returning it
    // from the lambda ends the body loop as well. Without it the search would carry on with the
    // next body.
    bool done = false;
    eachBody(world,
             [&](b2Body* body)
             {
                 for (b2Fixture* fixture = body->GetFixtureList(); fixture && !done;
                      fixture = fixture->GetNext())
                 {
                     done = visit(fixture);
                 }
                 return done;
             });
}

// Same contract as eachBody: null world means nothing to visit, and visit must leave the current
// joint alive because its successor is read afterwards.
template <typename Visit> void eachJoint(const b2World* world, const Visit& visit)
{
    for (const b2Joint* joint = world ? world->GetJointList() : nullptr; joint;
         joint = joint->GetNext())
    {
        if (visit(const_cast<b2Joint*>(joint)))
        {
            return;
        }
    }
}

// The walk supplies the candidates and the table only filters them, so an entry left by a
// destroyed object is not reported unless a live object now has its address. The result is the
// whole length of out, as in appendByName.
template <typename Object, typename Each>
int appendLiveByName(const std::map<Object*, std::string>& table, const Each& each,
                     const std::string& name, std::vector<Object*>& out)
{
    each(
        [&](Object* object)
        {
            if (hasName(table, object, name))
            {
                out.push_back(object);
            }
            // Returning false keeps the walk going, since every match is wanted.
            return false;
        });
    return static_cast<int>(out.size());
}

// Stops at the first match in the world's list order, unlike firstByName, which goes by address.
template <typename Object, typename Each>
Object* firstLiveByName(const std::map<Object*, std::string>& table, const Each& each,
                        const std::string& name)
{
    Object* found = nullptr;
    each(
        [&](Object* object)
        {
            // Assigned on each visit, so a non-matching object leaves null behind and a match
            // survives because the walk ends right there. A world without a match, or without
            // objects, gives null.
            found = hasName(table, object, name) ? object : nullptr;
            return found != nullptr;
        });
    return found;
}
} // namespace

const char* halvex::version()
{
    return HALVEX_VERSION;
}

Halvex::Impl::Impl(const halvex::Options& options) : m_options(options)
{
}

// One NaN or infinity among the six numbers makes the result false. The body is dereferenced at
// once, so it must not be null.
bool Halvex::isFinite(const b2Body* body)
{
    b2Vec2 position = body->GetPosition();
    b2Vec2 velocity = body->GetLinearVelocity();
    return std::isfinite(position.x) && std::isfinite(position.y) &&
           std::isfinite(body->GetAngle()) && std::isfinite(velocity.x) &&
           std::isfinite(velocity.y) && std::isfinite(body->GetAngularVelocity());
}

// One or more whole lines.
void Halvex::Impl::say(const std::string& text)
{
    // Quiet is tested first, so it silences the handler as well as standard output.
    if (m_options.quiet)
    {
        return;
    }
    if (!m_options.messageHandler)
    {
        // Written as it stands: callers supply the final newline. The flush makes the message
        // visible even if the program stops soon after.
        std::cout << text << std::flush;
        return;
    }
    // The handler is called once per line, with newlines removed. For "a\nb\n" it gets "a" and
    // then "b", with no empty third call, because getline finds nothing after the last newline.
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
    {
        m_options.messageHandler(line);
    }
}

// Clears text, code and warnings together, so that a stale error cannot be taken for the result of
// the next operation. Names and options stay.
void Halvex::Impl::begin()
{
    m_lastError.clear();
    m_errorInfo = halvex::Error();
    m_warnings.clear();
}

// Printed as one or more whole lines; kept without the final newline.
void Halvex::Impl::fail(const std::string& message, const halvex::Error& info)
{
    // Cuts all trailing newlines, so "bad\n\n" is kept as "bad". For a text that is empty or only
    // newlines the search gives npos, and adding 1 wraps to 0, which keeps an empty string.
    m_lastError = message.substr(0, message.find_last_not_of('\n') + 1);
    m_errorInfo = info;
    // Exactly one newline is put back, so the printed form ends the same way however the caller
    // ended its message.
    say(m_lastError + "\n");
}

// For failures without a place in the document: body, fixture and joint stay at -1 and the key
// stays empty.
void Halvex::Impl::fail(halvex::ErrorCode code, const std::string& message)
{
    halvex::Error info;
    info.code = code;
    fail(message, info);
}

// The silent counterpart of fail: the error is kept but nothing is printed, and the text is stored
// without trimming, so callers pass it without a final newline.
void Halvex::Impl::refuse(halvex::ErrorCode code, const std::string& message)
{
    m_lastError = message;
    // Resets the whole record before setting the code, so no place or key from an earlier failure
    // clings to this one.
    m_errorInfo = halvex::Error();
    m_errorInfo.code = code;
}

void Halvex::Impl::refuseNull(const std::string& message)
{
    refuse(halvex::ErrorCode::nullArgument, message);
}

// Kept without printing; note is the variant that also prints. Neither touches the last error, so
// a successful operation can still carry warnings.
void Halvex::Impl::warn(const std::string& text)
{
    m_warnings.push_back(text);
}

void Halvex::Impl::note(const std::string& text)
{
    warn(text);
    say(text + "\n");
}

void Halvex::Impl::setBodyName(b2Body* body, const char* name)
{
    setName(m_bodyNames, body, name);
}

void Halvex::Impl::setFixtureName(b2Fixture* fixture, const char* name)
{
    setName(m_fixtureNames, fixture, name);
}

void Halvex::Impl::setJointName(b2Joint* joint, const char* name)
{
    setName(m_jointNames, joint, name);
}

std::string Halvex::Impl::getBodyName(b2Body* body)
{
    return getName(m_bodyNames, body);
}

std::string Halvex::Impl::getFixtureName(b2Fixture* fixture)
{
    return getName(m_fixtureNames, fixture);
}

std::string Halvex::Impl::getJointName(b2Joint* joint)
{
    return getName(m_jointNames, joint);
}

// This form and its siblings without a world scan the table alone, so they also find objects of
// other worlds whose names are held here.
int Halvex::Impl::getBodiesByName(const std::string& name, std::vector<b2Body*>& bodies)
{
    return appendByName(m_bodyNames, name, bodies);
}

int Halvex::Impl::getFixturesByName(const std::string& name, std::vector<b2Fixture*>& fixtures)
{
    return appendByName(m_fixtureNames, name, fixtures);
}

int Halvex::Impl::getJointsByName(const std::string& name, std::vector<b2Joint*>& joints)
{
    return appendByName(m_jointNames, name, joints);
}

b2Body* Halvex::Impl::getBodyByName(const std::string& name)
{
    return firstByName(m_bodyNames, name);
}

b2Fixture* Halvex::Impl::getFixtureByName(const std::string& name)
{
    return firstByName(m_fixtureNames, name);
}

b2Joint* Halvex::Impl::getJointByName(const std::string& name)
{
    return firstByName(m_jointNames, name);
}

// Drops the three name tables only; options, the last error and warnings are left alone.
void Halvex::Impl::clear()
{
    m_bodyNames.clear();
    m_fixtureNames.clear();
    m_jointNames.clear();
}

// Erasing by key does nothing when the body has no entry, so repeated calls are harmless.
void Halvex::Impl::forget(b2Body* body)
{
    m_bodyNames.erase(body);
}

void Halvex::Impl::forget(b2Fixture* fixture)
{
    m_fixtureNames.erase(fixture);
}

void Halvex::Impl::forget(b2Joint* joint)
{
    m_jointNames.erase(joint);
}

namespace
{
// Binds a world to its walk, giving the world lookups one callable shape for bodies, fixtures and
// joints. The lambda holds just the pointer, so the world must outlive the call that uses it.
// These helpers have deduced return types and so must be defined above their first use.
auto bodiesOf(const b2World* world)
{
    return [world](const auto& visit) { eachBody(world, visit); };
}

auto fixturesOf(const b2World* world)
{
    return [world](const auto& visit) { eachFixture(world, visit); };
}

auto jointsOf(const b2World* world)
{
    return [world](const auto& visit) { eachJoint(world, visit); };
}
} // namespace

// Walks the world's bodies rather than the table, so the cost grows with the world's size, plus
// one table lookup per body visited.
b2Body* Halvex::Impl::getBodyByName(const b2World* world, const std::string& name)
{
    return firstLiveByName(m_bodyNames, bodiesOf(world), name);
}

b2Fixture* Halvex::Impl::getFixtureByName(const b2World* world, const std::string& name)
{
    return firstLiveByName(m_fixtureNames, fixturesOf(world), name);
}

b2Joint* Halvex::Impl::getJointByName(const b2World* world, const std::string& name)
{
    return firstLiveByName(m_jointNames, jointsOf(world), name);
}

int Halvex::Impl::getBodiesByName(const b2World* world, const std::string& name,
                                  std::vector<b2Body*>& bodies)
{
    return appendLiveByName(m_bodyNames, bodiesOf(world), name, bodies);
}

int Halvex::Impl::getFixturesByName(const b2World* world, const std::string& name,
                                    std::vector<b2Fixture*>& fixtures)
{
    return appendLiveByName(m_fixtureNames, fixturesOf(world), name, fixtures);
}

int Halvex::Impl::getJointsByName(const b2World* world, const std::string& name,
                                  std::vector<b2Joint*>& joints)
{
    return appendLiveByName(m_jointNames, jointsOf(world), name, joints);
}

namespace
{
// Lets the bool constructor delegate to the Options one, with the other settings at their
// defaults.
halvex::Options optionsWith(bool decimalFloats)
{
    halvex::Options options;
    options.decimalFloats = decimalFloats;
    return options;
}
} // namespace

// The public object hands every call to its implementation.
Halvex::Halvex(bool decimalFloats) : Halvex(optionsWith(decimalFloats))
{
}

Halvex::Halvex(const halvex::Options& options) : m_impl(std::make_unique<Impl>(options))
{
}

// Copies the Impl object rather than sharing the pointer, so each Halvex has its own. The class
// declares its copies and destructor and therefore has no move: std::move on a Halvex copies too,
// m_impl is never left null, and the forwarding calls need no check.
Halvex::Halvex(const Halvex& other) : m_impl(std::make_unique<Impl>(*other.m_impl))
{
}

// Assigns into the existing Impl instead of replacing it, so references handed out earlier by
// options(), lastError() or warnings() stay attached to this object and show the new values.
Halvex& Halvex::operator=(const Halvex& other)
{
    *m_impl = *other.m_impl;
    return *this;
}

// Defaulted here and not in the header, because destroying the unique_ptr needs Impl to be a
// complete type.
Halvex::~Halvex() = default;

const halvex::Options& Halvex::options() const
{
    return m_impl->m_options;
}

void Halvex::setTwoSidedChains(bool enabled)
{
    m_impl->m_options.twoSidedChains = enabled;
}

bool Halvex::getTwoSidedChains() const
{
    return m_impl->m_options.twoSidedChains;
}

void Halvex::setMaxFileSize(size_t bytes)
{
    m_impl->m_options.maxFileSize = bytes;
}

size_t Halvex::getMaxFileSize() const
{
    return m_impl->m_options.maxFileSize;
}

// The reference is to live state: the next begin, fail or refuse changes what it shows, so copy
// the text to keep it.
const std::string& Halvex::lastError() const
{
    return m_impl->m_lastError;
}

const halvex::Error& Halvex::lastErrorInfo() const
{
    return m_impl->m_errorInfo;
}

const std::vector<std::string>& Halvex::warnings() const
{
    return m_impl->m_warnings;
}

void Halvex::setQuiet(bool quiet)
{
    m_impl->m_options.quiet = quiet;
}

bool Halvex::getQuiet() const
{
    return m_impl->m_options.quiet;
}

// Taken by value and moved in, which spares a second copy of whatever the handler captured.
void Halvex::setMessageHandler(halvex::MessageHandler handler)
{
    m_impl->m_options.messageHandler = std::move(handler);
}

// Wraps the raw pointer at once so that ownership is never loose; a failed read gives an empty
// unique_ptr, with the reason in lastError().
std::unique_ptr<b2World> Halvex::readWorldFromFile(const char* filename)
{
    return std::unique_ptr<b2World>(readFromFile(filename));
}

std::unique_ptr<b2World> Halvex::readWorldFromBuffer(const char* text, size_t length)
{
    return std::unique_ptr<b2World>(readFromBuffer(text, length));
}

b2World* Halvex::readFromFile(const char* filename)
{
    return m_impl->readFromFile(filename);
}

b2World* Halvex::readFromString(const std::string& text)
{
    return m_impl->readFromString(text);
}

b2World* Halvex::readFromBuffer(const char* text, size_t length)
{
    return m_impl->readFromBuffer(text, length);
}

b2World* Halvex::j2b2World(const Json::Value& root)
{
    return m_impl->j2b2World(root);
}

b2Body* Halvex::j2b2Body(b2World* world, const Json::Value& body)
{
    return m_impl->j2b2Body(world, body);
}

b2Fixture* Halvex::j2b2Fixture(b2Body* body, const Json::Value& fixture)
{
    return m_impl->j2b2Fixture(body, fixture);
}

b2Joint* Halvex::j2b2Joint(b2World* world, const Json::Value& joint)
{
    return m_impl->j2b2Joint(world, joint);
}

std::string Halvex::writeToString(b2World* world)
{
    return m_impl->writeToString(world);
}

bool Halvex::writeToFile(b2World* world, const char* filename)
{
    return m_impl->writeToFile(world, filename);
}

Json::Value Halvex::b2j(b2World* world)
{
    return m_impl->b2j(world);
}

Json::Value Halvex::b2j(b2Body* body)
{
    return m_impl->b2j(body);
}

Json::Value Halvex::b2j(b2Fixture* fixture)
{
    return m_impl->b2j(fixture);
}

Json::Value Halvex::b2j(b2Joint* joint)
{
    return m_impl->b2j(joint);
}

int Halvex::lookupBodyIndex(b2Body* body)
{
    return m_impl->lookupBodyIndex(body);
}

int Halvex::lookupJointIndex(b2Joint* joint)
{
    return m_impl->lookupJointIndex(joint);
}

void Halvex::floatToJson(const char* name, float value, Json::Value& object)
{
    m_impl->floatToJson(name, value, object);
}

void Halvex::vecToJson(const char* name, b2Vec2 vector, Json::Value& object, int index)
{
    m_impl->vecToJson(name, vector, object, index);
}

void Halvex::clear()
{
    m_impl->clear();
}

void Halvex::forget(b2Body* body)
{
    m_impl->forget(body);
}

void Halvex::forget(b2Fixture* fixture)
{
    m_impl->forget(fixture);
}

void Halvex::forget(b2Joint* joint)
{
    m_impl->forget(joint);
}

// The overloads with a world go to the walking lookups, the ones without go to the table scans, so
// dropping the argument changes both the order and which objects can come back.
b2Body* Halvex::getBodyByName(const b2World* world, const std::string& name)
{
    return m_impl->getBodyByName(world, name);
}

b2Fixture* Halvex::getFixtureByName(const b2World* world, const std::string& name)
{
    return m_impl->getFixtureByName(world, name);
}

b2Joint* Halvex::getJointByName(const b2World* world, const std::string& name)
{
    return m_impl->getJointByName(world, name);
}

int Halvex::getBodiesByName(const b2World* world, const std::string& name,
                            std::vector<b2Body*>& bodies)
{
    return m_impl->getBodiesByName(world, name, bodies);
}

int Halvex::getFixturesByName(const b2World* world, const std::string& name,
                              std::vector<b2Fixture*>& fixtures)
{
    return m_impl->getFixturesByName(world, name, fixtures);
}

int Halvex::getJointsByName(const b2World* world, const std::string& name,
                            std::vector<b2Joint*>& joints)
{
    return m_impl->getJointsByName(world, name, joints);
}

void Halvex::setBodyName(b2Body* body, const char* name)
{
    m_impl->setBodyName(body, name);
}

void Halvex::setFixtureName(b2Fixture* fixture, const char* name)
{
    m_impl->setFixtureName(fixture, name);
}

void Halvex::setJointName(b2Joint* joint, const char* name)
{
    m_impl->setJointName(joint, name);
}

std::string Halvex::getBodyName(b2Body* body)
{
    return m_impl->getBodyName(body);
}

std::string Halvex::getFixtureName(b2Fixture* fixture)
{
    return m_impl->getFixtureName(fixture);
}

std::string Halvex::getJointName(b2Joint* joint)
{
    return m_impl->getJointName(joint);
}

int Halvex::getBodiesByName(const std::string& name, std::vector<b2Body*>& bodies)
{
    return m_impl->getBodiesByName(name, bodies);
}

int Halvex::getFixturesByName(const std::string& name, std::vector<b2Fixture*>& fixtures)
{
    return m_impl->getFixturesByName(name, fixtures);
}

int Halvex::getJointsByName(const std::string& name, std::vector<b2Joint*>& joints)
{
    return m_impl->getJointsByName(name, joints);
}

b2Body* Halvex::getBodyByName(const std::string& name)
{
    return m_impl->getBodyByName(name);
}

b2Fixture* Halvex::getFixtureByName(const std::string& name)
{
    return m_impl->getFixtureByName(name);
}

b2Joint* Halvex::getJointByName(const std::string& name)
{
    return m_impl->getJointByName(name);
}
