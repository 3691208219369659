/*
 * Gives display names for Box2D types and applies single edits to live bodies and fixtures. Plain
 * values are range-checked and then set. Edits that change the mass are made first, measured
 * through massRefusal and taken back when the result is unsound. Shape edits travel as JSON: the
 * setter writes the new geometry as a scene file would hold it, reshape builds a trial shape from
 * it, and the live fixture changes only if the trial succeeds. Part names live in the SceneNames
 * tables, keyed by the part's address.
 */
#include "Framework/BodyInspector.h"

#include "Framework/LevelShapes.h"
#include "Framework/SceneFile.h"
#include "Halvex.h"

#include <cmath>
#include <iterator>

namespace
{
// The loader's bounds: sizes, speeds and surface properties within 1e7 of 0, and the mass of a
// dynamic body, when not 0, within 1e-15 to 1e15; beyond them stepping leaves the finite range.
constexpr float k_maxSize = halvex::k_limits.maxSize;
// The mass needs bounds of its own, because a density and a size can each be in range while their
// product is not: density 1e7 on a box of 1e5 by 1e5 gives 1e17, above the upper bound.
constexpr float k_minMass = halvex::k_limits.minMass;
constexpr float k_maxMass = halvex::k_limits.maxMass;

// The sign is not looked at, so a setter that needs a value of 0 or more, or above 0, tests that
// as well. NaN and infinity fail.
bool isSize(float value)
{
    return std::isfinite(value) && std::fabs(value) <= k_maxSize;
}

bool isSize(const b2Vec2& value)
{
    return isSize(value.x) && isSize(value.y);
}

bool refuse(std::string& error, const std::string& what)
{
    error = what;
    return false;
}

// A part without an entry reads as an empty name, and find, unlike operator[], adds no entry to
// the table.
template <typename Part>
std::string lookUp(const std::map<const Part*, std::string>& table, const Part* part)
{
    auto found = table.find(part);
    return found == table.end() ? std::string() : found->second;
}

constexpr int k_maxBits = 0xFFFF;
constexpr int k_minGroup = -32768;
constexpr int k_maxGroup = 32767;

// The fixture object of a new shape under its format key, with the fixture's own values, for the
// library to build on trial.
Json::Value fixtureWithShape(const b2Fixture* fixture, const char* key, Json::Value shape)
{
    Json::Value value(Json::objectValue);
    value["density"] = fixture->GetDensity();
    value[key] = std::move(shape);
    return value;
}

// Builds the shape on trial and leaves the fixture alone on failure. The child count catches a
// chain that lost a segment; a polygon has one child whatever its corners, so its m_count is
// compared too. With the square (0,0), (2,0), (2,2), (0,2), moving the third corner to (0.5,0.5)
// puts it inside the triangle of the others: the hull keeps 3 of 4 corners and the edit is
// refused.
bool reshape(b2Fixture* fixture, const char* key, Json::Value shape, std::string& error)
{
    ShapeTrial trial;
    if (!trial.Build(fixtureWithShape(fixture, key, std::move(shape)), error))
        return false;
    if (trial.Shape().GetChildCount() != fixture->GetShape()->GetChildCount() ||
        (trial.Shape().GetType() == b2Shape::e_polygon &&
         static_cast<const b2PolygonShape&>(trial.Shape()).m_count !=
             static_cast<const b2PolygonShape*>(fixture->GetShape())->m_count))
        return refuse(error, "the shape would lose a corner: a polygon stays convex");
    reshapeFixture(fixture, trial.Shape());
    return true;
}

// Box2D stores a loop with its first point repeated at the end, so the smallest one, a triangle,
// has 4 vertices. An open chain whose ends coincide exactly counts as a loop too.
bool isLoop(const b2ChainShape& chain)
{
    return chain.m_count > 3 && chain.m_vertices[0] == chain.m_vertices[chain.m_count - 1];
}

// An edge as the format writes it, one-sided with its ghost vertices or two-sided.
Json::Value edgeValue(const b2EdgeShape& edge, const b2Vec2& v1, const b2Vec2& v2)
{
    Json::Value value(Json::objectValue);
    value["vertex1"] = vectorValue(v1);
    value["vertex2"] = vectorValue(v2);
    if (edge.m_oneSided)
    {
        value["hasVertex0"] = true;
        value["hasVertex3"] = true;
        value["vertex0"] = vectorValue(edge.m_vertex0);
        value["vertex3"] = vectorValue(edge.m_vertex3);
    }
    return value;
}

// An empty name erases the entry instead of storing "", so the table holds named parts alone.
template <typename Part>
void putName(std::map<const Part*, std::string>& table, const Part* part, const std::string& name)
{
    if (name.empty())
        table.erase(part);
    else
        table[part] = name;
}

// A dynamic body without mass still says "dynamic" yet ignores gravity and every contact, and a
// scene file cannot hold it: it would read back with a mass of 1.
bool massless(const b2Body* body)
{
    return body->GetType() == b2_dynamicBody && body->GetMass() == 0.0f;
}

// A NaN mass fails both comparisons and an infinite one the upper, so an overflow in the mass
// computation counts as unsound. Static and kinematic bodies pass, as they carry no mass.
bool massIsSound(const b2Body* body)
{
    float mass = body->GetMass();
    return body->GetType() != b2_dynamicBody || (mass >= k_minMass && mass <= k_maxMass);
}

// Why the body's new mass is refused, or "" when it is sound.
std::string massRefusal(const b2Body* body)
{
    // Asked before the range, because a mass of 0 is also below k_minMass and would otherwise get
    // the less helpful message.
    if (massless(body))
        return "a dynamic body needs mass, and this would leave its fixtures without density";
    if (!massIsSound(body))
        return "that would give the body a mass beyond 1e-15 to 1e15";
    return "";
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

const char* jointKindName(b2JointType type)
{
    // Indexed by the enumerator's value, so the order must follow b2JointType; a value outside the
    // table gives "?".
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

bool setBodyType(b2Body* body, int type, std::string& error)
{
    if (type < b2_staticBody || type > b2_dynamicBody)
        return refuse(error, "a body type is 0 (static), 1 (kinematic) or 2 (dynamic)");
    // The type is changed before it is judged, since Box2D computes a mass only for a dynamic
    // body. A refusal can come only from the change to dynamic, which leaves the velocities alone,
    // so setting the old type again brings back a kinematic body with its speed.
    b2BodyType before = body->GetType();
    body->SetType(static_cast<b2BodyType>(type));
    std::string refusal = massRefusal(body);
    if (refusal.empty())
        return true;
    body->SetType(before);
    return refuse(error, refusal);
}

bool setBodyPosition(b2Body* body, const b2Vec2& position, std::string& error)
{
    if (!isSize(position))
        return refuse(error, "a position is finite and within 1e7 of 0");
    body->SetTransform(position, body->GetAngle());
    // SetTransform does not wake a sleeping body; without this, one moved off its support would
    // hang in the air.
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
    // Box2D ignores a velocity given to a static body, so true means that the value was
    // acceptable, not that the body now moves.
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
    b2MassData massBefore;
    // Kept for the way back. SetMassData turns a mass of 0 into 1, so a body that had none gets
    // its mass recomputed from the restored densities instead.
    body->GetMassData(&massBefore);
    fixture->SetDensity(density);
    // SetDensity alone leaves the body's mass as it was; massRefusal would judge the old mass
    // without this.
    body->ResetMassData();
    std::string refusal = massRefusal(body);
    if (refusal.empty())
        return true;
    fixture->SetDensity(before);
    // The mass the body had, also one a file set apart from its fixtures' densities.
    if (massBefore.mass > 0.0f)
        body->SetMassData(&massBefore);
    else
        body->ResetMassData();
    return refuse(error, refusal);
}

bool setFixtureFriction(b2Fixture* fixture, float friction, std::string& error)
{
    if (!isSize(friction) || friction < 0.0f)
        return refuse(error, "a friction is finite, 0 or more and at most 1e7");
    // Contacts that already exist keep the friction mixed when they began; the new value counts
    // from the next contact on. The same holds for restitution.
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

void setFixtureSensor(b2Fixture* fixture, bool sensor)
{
    fixture->SetSensor(sensor);
    // Sensor contacts push nothing, so a body resting on this fixture's contacts must be awake to
    // start falling.
    fixture->GetBody()->SetAwake(true);
}

bool setFixtureFilter(b2Fixture* fixture, int category, int mask, int group, std::string& error)
{
    // Checked as int before the casts below, which would wrap silently: category 65536 would
    // become 0 and collide with nothing, and group 32768 would become -32768, turning "always
    // collide" into "never collide".
    if (category < 0 || category > k_maxBits || mask < 0 || mask > k_maxBits)
        return refuse(error, "category and mask bits are from 0 to 65535");
    if (group < k_minGroup || group > k_maxGroup)
        return refuse(error, "a group index is from -32768 to 32767");
    b2Filter filter;
    filter.categoryBits = static_cast<uint16>(category);
    filter.maskBits = static_cast<uint16>(mask);
    filter.groupIndex = static_cast<int16>(group);
    fixture->SetFilterData(filter);
    return true;
}

// The fixture must already be a circle: the kind is not compared here or in reshape. The centre is
// in body coordinates.
bool setCircle(b2Fixture* fixture, float radius, const b2Vec2& center, std::string& error)
{
    if (!isSize(radius) || radius <= 0.0f)
        return refuse(error, "a radius is finite, above 0 and at most 1e7");
    if (!isSize(center))
        return refuse(error, "a centre is finite and within 1e7 of 0");
    Json::Value circle(Json::objectValue);
    circle["radius"] = radius;
    circle["center"] = vectorValue(center);
    return reshape(fixture, "circle", circle, error);
}

// Each side must be exactly horizontal or vertical, so a box turned within its body is no box
// here, while the body's own angle does not matter. Corners 0 and 2 are opposite, and their
// difference is the size whichever corner comes first: (-1,-2) and (3,1) give 4 by 3. On false,
// size is left untouched.
bool boxSizeOf(const b2Fixture* fixture, b2Vec2& size)
{
    if (fixture->GetType() != b2Shape::e_polygon)
        return false;
    const auto* polygon = static_cast<const b2PolygonShape*>(fixture->GetShape());
    if (polygon->m_count != 4)
        return false;
    for (int32 i = 0; i < 4; ++i)
    {
        const b2Vec2& a = polygon->m_vertices[i];
        const b2Vec2& b = polygon->m_vertices[(i + 1) % 4];
        if (a.x != b.x && a.y != b.y)
            return false;
    }
    size = polygon->m_vertices[2] - polygon->m_vertices[0];
    size.Set(std::fabs(size.x), std::fabs(size.y));
    return true;
}

bool setBoxSize(b2Fixture* fixture, const b2Vec2& size, std::string& error)
{
    b2Vec2 before;
    if (!boxSizeOf(fixture, before))
        return refuse(error, "this fixture is no box");
    if (!isSize(size) || size.x <= 0.0f || size.y <= 0.0f)
        return refuse(error, "a box's width and height are finite, above 0 and at most 1e7");
    // The box grows about its own centre, not the body's origin. A size of 4 by 2 about (1,0)
    // gives half (2,1) and the corners (-1,-1), (3,-1), (3,1), (-1,1), counter-clockwise.
    b2Vec2 center = static_cast<const b2PolygonShape*>(fixture->GetShape())->m_centroid;
    b2Vec2 half = 0.5f * size;
    std::vector<b2Vec2> corners = {center - half, center + b2Vec2(half.x, -half.y), center + half,
                                   center + b2Vec2(-half.x, half.y)};
    Json::Value polygon(Json::objectValue);
    polygon["vertices"] = vertexList(corners, b2Vec2_zero);
    return reshape(fixture, "polygon", polygon, error);
}

std::vector<b2Vec2> verticesOf(const b2Fixture* fixture)
{
    const b2Shape* shape = fixture->GetShape();
    switch (shape->GetType())
    {
    case b2Shape::e_polygon:
    {
        const auto* polygon = static_cast<const b2PolygonShape*>(shape);
        return std::vector<b2Vec2>(polygon->m_vertices, polygon->m_vertices + polygon->m_count);
    }
    case b2Shape::e_edge:
    {
        const auto* edge = static_cast<const b2EdgeShape*>(shape);
        return {edge->m_vertex1, edge->m_vertex2};
    }
    case b2Shape::e_chain:
    {
        const auto* chain = static_cast<const b2ChainShape*>(shape);
        // Leaves out the repeated closing point, so each point of a loop has one index and moving
        // the first moves both ends of the stored array.
        int32 count = isLoop(*chain) ? chain->m_count - 1 : chain->m_count;
        return std::vector<b2Vec2>(chain->m_vertices, chain->m_vertices + count);
    }
    default:
        return {};
    }
}

bool setVertex(b2Fixture* fixture, int index, const b2Vec2& point, std::string& error)
{
    std::vector<b2Vec2> points = verticesOf(fixture);
    // A circle has no vertices, so it is refused here for any index, which is why the default case
    // below can cast to a chain.
    if (index < 0 || index >= static_cast<int>(points.size()))
        return refuse(error, "no such vertex");
    if (!isSize(point))
        return refuse(error, "a vertex is finite and within 1e7 of 0");
    points[index] = point;
    const b2Shape* shape = fixture->GetShape();
    Json::Value value(Json::objectValue);
    switch (shape->GetType())
    {
    case b2Shape::e_polygon:
        value["vertices"] = vertexList(points, b2Vec2_zero);
        return reshape(fixture, "polygon", value, error);
    case b2Shape::e_edge:
        // The ghost vertices come from the live edge, so a one-sided edge stays one-sided when an
        // end moves.
        return reshape(fixture, "edge",
                       edgeValue(*static_cast<const b2EdgeShape*>(shape), points[0], points[1]),
                       error);
    default:
        value["vertices"] = vertexList(points, b2Vec2_zero);
        // The key must match the kind: the points of a loop come without the closing one, and
        // written as "chain" they would lose the last segment.
        return reshape(fixture, isLoop(*static_cast<const b2ChainShape*>(shape)) ? "loop" : "chain",
                       value, error);
    }
}

void setName(SceneNames& names, const b2Body* body, const std::string& name)
{
    putName(names.bodies, body, name);
}

void setName(SceneNames& names, const b2Fixture* fixture, const std::string& name)
{
    putName(names.fixtures, fixture, name);
}

void setName(SceneNames& names, const b2Joint* joint, const std::string& name)
{
    putName(names.joints, joint, name);
}
