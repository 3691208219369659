#include "Halvex.h"

#include <cmath>
#include <iostream>

namespace
{
template <typename Object>
void setName(std::map<Object*, std::string>& table, Object* object, const char* name)
{
    table[object] = name ? name : "";
}

template <typename Object>
std::string getName(const std::map<Object*, std::string>& table, Object* object)
{
    auto found = table.find(object);
    return found == table.end() ? std::string() : found->second;
}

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
    return static_cast<int>(out.size());
}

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
    for (const b2Body* body = world ? world->GetBodyList() : nullptr; body; body = body->GetNext())
    {
        if (visit(const_cast<b2Body*>(body)))
        {
            return;
        }
    }
}

template <typename Visit> void eachFixture(const b2World* world, const Visit& visit)
{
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
            return false;
        });
    return static_cast<int>(out.size());
}

template <typename Object, typename Each>
Object* firstLiveByName(const std::map<Object*, std::string>& table, const Each& each,
                        const std::string& name)
{
    Object* found = nullptr;
    each(
        [&](Object* object)
        {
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

Halvex::Halvex(bool decimalFloats) : Halvex(halvex::Options{decimalFloats})
{
}

Halvex::Halvex(const halvex::Options& options) : m_options(options)
{
}

bool Halvex::isFinite(const b2Body* body)
{
    b2Vec2 position = body->GetPosition();
    b2Vec2 velocity = body->GetLinearVelocity();
    return std::isfinite(position.x) && std::isfinite(position.y) &&
           std::isfinite(body->GetAngle()) && std::isfinite(velocity.x) &&
           std::isfinite(velocity.y) && std::isfinite(body->GetAngularVelocity());
}

void Halvex::say(const std::string& text)
{
    if (!m_options.quiet)
    {
        std::cout << text << std::flush;
    }
}

void Halvex::begin()
{
    m_lastError.clear();
    m_errorInfo = halvex::Error();
    m_warnings.clear();
}

// Printed as one or more whole lines; kept without the final newline.
void Halvex::fail(const std::string& message, const halvex::Error& info)
{
    m_lastError = message.substr(0, message.find_last_not_of('\n') + 1);
    m_errorInfo = info;
    say(m_lastError + "\n");
}

void Halvex::fail(halvex::ErrorCode code, const std::string& message)
{
    halvex::Error info;
    info.code = code;
    fail(message, info);
}

void Halvex::warn(const std::string& text)
{
    m_warnings.push_back(text);
    say(text + "\n");
}

void Halvex::setBodyName(b2Body* body, const char* name)
{
    setName(m_bodyNames, body, name);
}

void Halvex::setFixtureName(b2Fixture* fixture, const char* name)
{
    setName(m_fixtureNames, fixture, name);
}

void Halvex::setJointName(b2Joint* joint, const char* name)
{
    setName(m_jointNames, joint, name);
}

std::string Halvex::getBodyName(b2Body* body)
{
    return getName(m_bodyNames, body);
}

std::string Halvex::getFixtureName(b2Fixture* fixture)
{
    return getName(m_fixtureNames, fixture);
}

std::string Halvex::getJointName(b2Joint* joint)
{
    return getName(m_jointNames, joint);
}

int Halvex::getBodiesByName(const std::string& name, std::vector<b2Body*>& bodies)
{
    return appendByName(m_bodyNames, name, bodies);
}

int Halvex::getFixturesByName(const std::string& name, std::vector<b2Fixture*>& fixtures)
{
    return appendByName(m_fixtureNames, name, fixtures);
}

int Halvex::getJointsByName(const std::string& name, std::vector<b2Joint*>& joints)
{
    return appendByName(m_jointNames, name, joints);
}

b2Body* Halvex::getBodyByName(const std::string& name)
{
    return firstByName(m_bodyNames, name);
}

b2Fixture* Halvex::getFixtureByName(const std::string& name)
{
    return firstByName(m_fixtureNames, name);
}

b2Joint* Halvex::getJointByName(const std::string& name)
{
    return firstByName(m_jointNames, name);
}

void Halvex::clear()
{
    m_bodyNames.clear();
    m_fixtureNames.clear();
    m_jointNames.clear();
}

void Halvex::forget(b2Body* body)
{
    m_bodyNames.erase(body);
}

void Halvex::forget(b2Fixture* fixture)
{
    m_fixtureNames.erase(fixture);
}

void Halvex::forget(b2Joint* joint)
{
    m_jointNames.erase(joint);
}

namespace
{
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

b2Body* Halvex::getBodyByName(const b2World* world, const std::string& name)
{
    return firstLiveByName(m_bodyNames, bodiesOf(world), name);
}

b2Fixture* Halvex::getFixtureByName(const b2World* world, const std::string& name)
{
    return firstLiveByName(m_fixtureNames, fixturesOf(world), name);
}

b2Joint* Halvex::getJointByName(const b2World* world, const std::string& name)
{
    return firstLiveByName(m_jointNames, jointsOf(world), name);
}

int Halvex::getBodiesByName(const b2World* world, const std::string& name,
                            std::vector<b2Body*>& bodies)
{
    return appendLiveByName(m_bodyNames, bodiesOf(world), name, bodies);
}

int Halvex::getFixturesByName(const b2World* world, const std::string& name,
                              std::vector<b2Fixture*>& fixtures)
{
    return appendLiveByName(m_fixtureNames, fixturesOf(world), name, fixtures);
}

int Halvex::getJointsByName(const b2World* world, const std::string& name,
                            std::vector<b2Joint*>& joints)
{
    return appendLiveByName(m_jointNames, jointsOf(world), name, joints);
}
