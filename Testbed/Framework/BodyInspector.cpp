/*
 * Gives display names for the parts of a Box2D world and applies single edits to bodies and
 * fixtures. Each edit tests its value first and returns through refuse with a message when the
 * value is out of bounds. The two edits that can change a body's mass work differently: they make
 * the change, let Box2D compute the mass, and put the old value back when massIsSound rejects the
 * result.
 */
#include "Framework/BodyInspector.h"

#include "Framework/SceneFile.h"

#include <cmath>
#include <iterator>

namespace
{
// The loader's bounds: sizes, speeds and surface properties within 1e7 of 0, and the mass of a
// dynamic body, when not 0, within 1e-15 to 1e15; beyond them stepping leaves the finite range.
constexpr float k_maxSize = 1e7f;
constexpr float k_minMass = 1e-15f;
constexpr float k_maxMass = 1e15f;

// NaN and both infinities fail here, so callers need no finiteness test of their own. Negative
// values pass; density, friction and restitution test the sign themselves.
bool isSize(float value)
{
    return std::isfinite(value) && std::fabs(value) <= k_maxSize;
}

bool isSize(const b2Vec2& value)
{
    return isSize(value.x) && isSize(value.y);
}

// Returns false so that a caller can set the message and leave in one statement.
bool refuse(std::string& error, const std::string& what)
{
    error = what;
    return false;
}

// Uses find rather than operator[], which would need a mutable table and add an empty entry for
// every unnamed part.
template <typename Part>
std::string lookUp(const std::map<const Part*, std::string>& table, const Part* part)
{
    auto found = table.find(part);
    return found == table.end() ? std::string() : found->second;
}

// Only dynamic bodies are tested, since static and kinematic ones do not move by their mass. A
// dynamic body of mass 0 passes, but one of 1e-16 does not.
bool massIsSound(const b2Body* body)
{
    float mass = body->GetMass();
    return body->GetType() != b2_dynamicBody || mass == 0.0f ||
           (mass >= k_minMass && mass <= k_maxMass);
}
} // namespace

const char* bodyTypeName(b2BodyType type)
{
    switch (type)
    {
    case b2_staticBody:
        return "static";
    case b2_kinematicBody:
        return "kinematic";
    case b2_dynamicBody:
        return "dynamic";
    }
    return "?";
}

const char* shapeKindName(b2Shape::Type type)
{
    switch (type)
    {
    case b2Shape::e_circle:
        return "circle";
    case b2Shape::e_edge:
        return "edge";
    case b2Shape::e_polygon:
        return "polygon";
    case b2Shape::e_chain:
        return "chain";
    default:
        return "?";
    }
}

// The table is in the order of b2JointType's values, which serve as its index: the weld joint is 8
// and finds "weld". Keep that order when adding a kind; a value past the end gives "?".
const char* jointKindName(b2JointType type)
{
    static const char* const k_names[] = {"unknown", "revolute", "prismatic", "distance",
                                          "pulley",  "mouse",    "gear",      "wheel",
                                          "weld",    "friction", "rope",      "motor"};
    int index = static_cast<int>(type);
    return index >= 0 && index < static_cast<int>(std::size(k_names)) ? k_names[index] : "?";
}

std::string nameOf(const SceneNames* names, const b2Body* body)
{
    return names != nullptr ? lookUp(names->bodies, body) : std::string();
}

std::string nameOf(const SceneNames* names, const b2Fixture* fixture)
{
    return names != nullptr ? lookUp(names->fixtures, fixture) : std::string();
}

std::string nameOf(const SceneNames* names, const b2Joint* joint)
{
    return names != nullptr ? lookUp(names->joints, joint) : std::string();
}

// The type arrives as an int, so its range is tested before the cast to the enum.
bool setBodyType(b2Body* body, int type, std::string& error)
{
    if (type < b2_staticBody || type > b2_dynamicBody)
        return refuse(error, "a body type is 0 (static), 1 (kinematic) or 2 (dynamic)");
    b2BodyType before = body->GetType();
    // SetType recomputes the mass from the fixtures, so the new mass can be judged only after the
    // change. A change to static or kinematic always passes that test; a refused change to dynamic
    // is undone with a second SetType.
    body->SetType(static_cast<b2BodyType>(type));
    if (massIsSound(body))
        return true;
    body->SetType(before);
    return refuse(error, "as a dynamic body its mass would be beyond 1e-15 to 1e15");
}

bool setBodyPosition(b2Body* body, const b2Vec2& position, std::string& error)
{
    if (!isSize(position))
        return refuse(error, "a position is finite and within 1e7 of 0");
    body->SetTransform(position, body->GetAngle());
    // SetTransform does not wake a sleeping body. Without this a body moved into the air would
    // hang there until something touched it.
    body->SetAwake(true);
    return true;
}

bool setBodyAngle(b2Body* body, float angle, std::string& error)
{
    if (!isSize(angle))
        return refuse(error, "an angle is finite and within 1e7 of 0");
    body->SetTransform(body->GetPosition(), angle);
    body->SetAwake(true);
    return true;
}

bool setBodyLinearVelocity(b2Body* body, const b2Vec2& velocity, std::string& error)
{
    if (!isSize(velocity))
        return refuse(error, "a velocity is finite and within 1e7 of 0");
    // No SetAwake is needed: Box2D wakes the body itself for a velocity other than zero. It
    // ignores the call for a static body, and the result is still true.
    body->SetLinearVelocity(velocity);
    return true;
}

bool setBodyAngularVelocity(b2Body* body, float velocity, std::string& error)
{
    if (!isSize(velocity))
        return refuse(error, "an angular velocity is finite and within 1e7 of 0");
    body->SetAngularVelocity(velocity);
    return true;
}

bool setFixtureDensity(b2Fixture* fixture, float density, std::string& error)
{
    if (!isSize(density) || density < 0.0f)
        return refuse(error, "a density is finite, 0 or more and at most 1e7");
    float before = fixture->GetDensity();
    b2Body* body = fixture->GetBody();
    fixture->SetDensity(density);
    // SetDensity alone leaves the body's mass as it was, so the reset must come before the mass is
    // tested, and again after the old density is restored. The mass is the sum over all fixtures,
    // so the same density can be accepted on one body and refused on another.
    body->ResetMassData();
    if (massIsSound(body))
        return true;
    fixture->SetDensity(before);
    body->ResetMassData();
    return refuse(error, "that density gives the body a mass beyond 1e-15 to 1e15");
}

bool setFixtureFriction(b2Fixture* fixture, float friction, std::string& error)
{
    if (!isSize(friction) || friction < 0.0f)
        return refuse(error, "a friction is finite, 0 or more and at most 1e7");
    fixture->SetFriction(friction);
    return true;
}

bool setFixtureRestitution(b2Fixture* fixture, float restitution, std::string& error)
{
    if (!isSize(restitution) || restitution < 0.0f)
        return refuse(error, "a restitution is finite, 0 or more and at most 1e7");
    fixture->SetRestitution(restitution);
    return true;
}
