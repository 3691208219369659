/*
 * Turns points into scene-file JSON and tests or applies the shapes such JSON describes. A fixture
 * object goes through Build, which has the library make it on a scratch body; on success the
 * resulting shape can be handed to reshapeFixture, which copies it into a live fixture.
 */
#include "Framework/LevelShapes.h"

#include "Halvex.h"

Json::Value vectorValue(const b2Vec2& p)
{
    Json::Value value(Json::objectValue);
    value["x"] = p.x;
    value["y"] = p.y;
    return value;
}

// Entry i of both lists belongs to one point: point (3, 5) with origin (1, 2) appends 2 to x and 3
// to y.
Json::Value vertexList(const std::vector<b2Vec2>& points, const b2Vec2& origin)
{
    Json::Value list(Json::objectValue);
    list["x"] = Json::Value(Json::arrayValue);
    list["y"] = Json::Value(Json::arrayValue);
    for (const b2Vec2& p : points)
    {
        list["x"].append(p.x - origin.x);
        list["y"].append(p.y - origin.y);
    }
    return list;
}

ShapeTrial::ShapeTrial() : m_world(b2Vec2_zero)
{
    b2BodyDef def;
    m_body = m_world.CreateBody(&def);
}

// Each call destroys the previous fixture, so a reference from Shape() lasts only until the next
// Build. After a refusal m_fixture is null and Shape() must not be called.
bool ShapeTrial::Build(const Json::Value& fixture, std::string& error)
{
    if (m_fixture != nullptr)
        m_body->DestroyFixture(m_fixture);
    Halvex json(false);
    json.setQuiet(true);
    m_fixture = json.j2b2Fixture(m_body, fixture);
    error = m_fixture == nullptr ? json.lastError() : std::string();
    return m_fixture != nullptr;
}

void reshapeFixture(b2Fixture* fixture, const b2Shape& shape)
{
    b2Shape* target = fixture->GetShape();
    switch (target->GetType())
    {
    case b2Shape::e_circle:
        *static_cast<b2CircleShape*>(target) = static_cast<const b2CircleShape&>(shape);
        break;
    case b2Shape::e_polygon:
        *static_cast<b2PolygonShape*>(target) = static_cast<const b2PolygonShape&>(shape);
        break;
    case b2Shape::e_edge:
        *static_cast<b2EdgeShape*>(target) = static_cast<const b2EdgeShape&>(shape);
        break;
    case b2Shape::e_chain:
    {
        const auto& chain = static_cast<const b2ChainShape&>(shape);
        auto* targetChain = static_cast<b2ChainShape*>(target);
        // A chain owns its heap-allocated vertices, so plain assignment would leave two shapes
        // freeing one array. CreateChain needs an empty chain, hence Clear first.
        targetChain->Clear();
        targetChain->CreateChain(chain.m_vertices, chain.m_count, chain.m_prevVertex,
                                 chain.m_nextVertex);
        break;
    }
    default:
        return;
    }
    b2Body* body = fixture->GetBody();
    body->ResetMassData();
    // Moving the body where it is brings the broad-phase boxes up to the new shape.
    body->SetTransform(body->GetPosition(), body->GetAngle());
}
