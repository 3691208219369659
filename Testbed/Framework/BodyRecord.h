#pragma once

// What the inspector and a vertex drag change of one body, taken from the live body and given
// back to it in place, bit for bit: its type, place, speeds, sleep, mass and flags, and each
// fixture's surface values, filter, shape and name. A body given back keeps its place in the
// world's list, its joints and its contacts' bookkeeping, which destroying and building it again
// would not.

#include "Framework/SceneNames.h"

#include <box2d/box2d.h>
#include <json/json.h>

#include <string>
#include <vector>

class BodyRecord
{
  public:
    BodyRecord() = default;
    BodyRecord(b2Body& body, const SceneNames& names);

    // The same values as the scene-file library writes them, names included.
    bool operator==(const BodyRecord& other) const;
    bool operator!=(const BodyRecord& other) const { return !(*this == other); }
    bool SameMassAs(const BodyRecord& other) const;
    // Whether the body still has the fixtures recorded, kind for kind, so that it can take the
    // record back.
    bool Fits(const b2Body& body) const;
    // Gives the body the recorded values; the body must fit.
    void GiveTo(b2Body& body, SceneNames& names) const;
    // Whether the library reads the recorded body back; error says why not.
    bool Readable(std::string& error) const;

  private:
    // A shape by value: a chain's vertices are its own, as the library's chain owns its array.
    struct ShapeValue
    {
        b2Shape::Type type = b2Shape::e_circle;
        b2CircleShape circle;
        b2PolygonShape polygon;
        b2EdgeShape edge;
        std::vector<b2Vec2> chain;
        b2Vec2 prev{0.0f, 0.0f};
        b2Vec2 next{0.0f, 0.0f};
        bool SameAs(const b2Shape& shape) const;
        void GiveTo(b2Fixture& fixture) const;
    };
    struct FixtureValues
    {
        float density, friction, restitution;
        bool sensor;
        b2Filter filter;
        ShapeValue shape;
        std::string name;
    };

    void GiveMass(b2Body& body) const;

    Json::Value m_document; // the body as the library writes it, without names
    b2BodyType m_type = b2_staticBody;
    b2Vec2 m_position{0.0f, 0.0f};
    float m_angle = 0.0f;
    b2Vec2 m_velocity{0.0f, 0.0f};
    float m_spin = 0.0f;
    bool m_awake = false;
    float m_linearDamping = 0.0f;
    float m_angularDamping = 0.0f;
    float m_gravityScale = 1.0f;
    bool m_bullet = false;
    bool m_fixedRotation = false;
    bool m_sleepingAllowed = true;
    bool m_enabled = true;
    b2MassData m_mass{};
    std::string m_name;
    std::vector<FixtureValues> m_fixtures;
};
