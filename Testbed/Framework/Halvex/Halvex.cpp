#include "HalvexImpl.h"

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
} // namespace

const char* halvex::version()
{
    return HALVEX_VERSION;
}

Halvex::Impl::Impl(bool decimalFloats) : m_decimalFloats(decimalFloats)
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

void Halvex::Impl::say(const std::string& text)
{
    if (!m_quiet)
    {
        std::cout << text << std::flush;
    }
}

// Printed as one or more whole lines; kept without the final newline.
void Halvex::Impl::fail(const std::string& message)
{
    m_lastError = message.substr(0, message.find_last_not_of('\n') + 1);
    say(m_lastError + "\n");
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

// The public object hands every call to its implementation.
Halvex::Halvex(bool decimalFloats) : m_impl(std::make_unique<Impl>(decimalFloats))
{
}

Halvex::Halvex(const Halvex& other) : m_impl(std::make_unique<Impl>(*other.m_impl))
{
}

Halvex& Halvex::operator=(const Halvex& other)
{
    *m_impl = *other.m_impl;
    return *this;
}

Halvex::~Halvex() = default;

void Halvex::setTwoSidedChains(bool enabled)
{
    m_impl->m_twoSidedChains = enabled;
}

bool Halvex::getTwoSidedChains() const
{
    return m_impl->m_twoSidedChains;
}

const std::string& Halvex::lastError() const
{
    return m_impl->m_lastError;
}

void Halvex::setQuiet(bool quiet)
{
    m_impl->m_quiet = quiet;
}

bool Halvex::getQuiet() const
{
    return m_impl->m_quiet;
}

b2World* Halvex::readFromFile(const char* filename)
{
    return m_impl->readFromFile(filename);
}

b2World* Halvex::readFromString(const std::string& text)
{
    return m_impl->readFromString(text);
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
