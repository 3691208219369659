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
} // namespace

const char* halvex::version()
{
    return HALVEX_VERSION;
}

Halvex::Halvex(bool decimalFloats) : m_decimalFloats(decimalFloats)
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
    if (!m_quiet)
    {
        std::cout << text << std::flush;
    }
}

// Printed as one or more whole lines; kept without the final newline.
void Halvex::fail(const std::string& message)
{
    m_lastError = message.substr(0, message.find_last_not_of('\n') + 1);
    say(m_lastError + "\n");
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
