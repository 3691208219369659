/*
 * Takes a snapshot of one body and writes it back into the same live body. The constructor copies
 * the values twice: as the scene-file library's JSON, which serves equality and the read-back
 * test, and as raw Box2D values, which serve restoring. Fixtures are matched by their position in
 * the body's list, so Fits must hold before GiveTo. GiveTo then sets the body's flags, its
 * fixtures, the mass through GiveMass, and last the place, speeds and sleep, which earlier steps
 * can disturb.
 */
#include "Framework/BodyRecord.h"

#include "Framework/BodyInspector.h"
#include "Framework/LevelShapes.h"
#include "Halvex.h"

#include <cstring>

namespace
{
// Stricter than == for floats: 0 and -0 differ, while a NaN equals itself. Value must have no
// padding bytes, whose contents are arbitrary; hence shapes are compared member by member.
template <typename Value> bool sameBits(const Value& a, const Value& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool sameFilter(const b2Filter& a, const b2Filter& b)
{
    return a.categoryBits == b.categoryBits && a.maskBits == b.maskBits &&
           a.groupIndex == b.groupIndex;
}

bool sameMass(const b2MassData& a, const b2MassData& b)
{
    return sameBits(a.mass, b.mass) && sameBits(a.center, b.center) && sameBits(a.I, b.I);
}

// Only the first m_count entries of the fixed-size arrays are compared; those behind them mean
// nothing and may differ between equal polygons.
bool samePolygon(const b2PolygonShape& a, const b2PolygonShape& b)
{
    if (a.m_count != b.m_count || !sameBits(a.m_radius, b.m_radius) ||
        !sameBits(a.m_centroid, b.m_centroid))
        return false;
    for (int32 i = 0; i < a.m_count; ++i)
        if (!sameBits(a.m_vertices[i], b.m_vertices[i]) ||
            !sameBits(a.m_normals[i], b.m_normals[i]))
            return false;
    return true;
}

bool sameEdge(const b2EdgeShape& a, const b2EdgeShape& b)
{
    return sameBits(a.m_vertex0, b.m_vertex0) && sameBits(a.m_vertex1, b.m_vertex1) &&
           sameBits(a.m_vertex2, b.m_vertex2) && sameBits(a.m_vertex3, b.m_vertex3) &&
           a.m_oneSided == b.m_oneSided && sameBits(a.m_radius, b.m_radius);
}

std::string nameIn(const SceneNames& names, const b2Fixture* fixture)
{
    return nameOf(&names, fixture);
}
} // namespace

BodyRecord::BodyRecord(b2Body& body, const SceneNames& names)
    : m_type(body.GetType()), m_position(body.GetPosition()), m_angle(body.GetAngle()),
      m_velocity(body.GetLinearVelocity()), m_spin(body.GetAngularVelocity()),
      m_awake(body.IsAwake()), m_linearDamping(body.GetLinearDamping()),
      m_angularDamping(body.GetAngularDamping()), m_gravityScale(body.GetGravityScale()),
      m_bullet(body.IsBullet()), m_fixedRotation(body.IsFixedRotation()),
      m_sleepingAllowed(body.IsSleepingAllowed()), m_enabled(body.IsEnabled()),
      m_name(nameOf(&names, &body))
{
    Halvex json(false);
    json.setQuiet(true);
    // The writer is not given the names, so the document lacks them and operator== compares them
    // separately.
    m_document = json.b2j(&body);
    // Box2D gives the inertia about the body's origin, not about the centre of mass; GiveMass
    // relies on that.
    body.GetMassData(&m_mass);
    for (const b2Fixture* f = body.GetFixtureList(); f != nullptr; f = f->GetNext())
    {
        FixtureValues values{f->GetDensity(), f->GetFriction(),   f->GetRestitution(),
                             f->IsSensor(),   f->GetFilterData(), {},
                             nameIn(names, f)};
        const b2Shape& shape = *f->GetShape();
        values.shape.type = shape.GetType();
        switch (shape.GetType())
        {
        case b2Shape::e_circle:
            values.shape.circle = static_cast<const b2CircleShape&>(shape);
            break;
        case b2Shape::e_polygon:
            values.shape.polygon = static_cast<const b2PolygonShape&>(shape);
            break;
        case b2Shape::e_edge:
            values.shape.edge = static_cast<const b2EdgeShape&>(shape);
            break;
        default:
        {
            const auto& chain = static_cast<const b2ChainShape&>(shape);
            // Copies the stored array as it is, with a loop's closing point included, so that
            // SameAs can compare it directly with a live chain.
            values.shape.chain.assign(chain.m_vertices, chain.m_vertices + chain.m_count);
            values.shape.prev = chain.m_prevVertex;
            values.shape.next = chain.m_nextVertex;
            break;
        }
        }
        m_fixtures.push_back(std::move(values));
    }
}

bool BodyRecord::operator==(const BodyRecord& other) const
{
    if (m_document != other.m_document || m_name != other.m_name ||
        m_fixtures.size() != other.m_fixtures.size())
        return false;
    for (size_t i = 0; i < m_fixtures.size(); ++i)
        if (m_fixtures[i].name != other.m_fixtures[i].name)
            return false;
    return true;
}

bool BodyRecord::SameMassAs(const BodyRecord& other) const
{
    return sameMass(m_mass, other.m_mass);
}

// Catches a surplus fixture inside the loop and a missing one at the end, where index is the
// number of live fixtures. Polygons must also agree in corner count; a chain's length is not
// compared.
bool BodyRecord::Fits(const b2Body& body) const
{
    size_t index = 0;
    for (const b2Fixture* f = body.GetFixtureList(); f != nullptr; f = f->GetNext(), ++index)
    {
        if (index >= m_fixtures.size())
            return false;
        const ShapeValue& shape = m_fixtures[index].shape;
        if (f->GetType() != shape.type)
            return false;
        if (shape.type == b2Shape::e_polygon &&
            static_cast<const b2PolygonShape*>(f->GetShape())->m_count != shape.polygon.m_count)
            return false;
    }
    return index == m_fixtures.size();
}

// The casts follow the recorded type, so the live shape must be of that kind, as Fits establishes.
bool BodyRecord::ShapeValue::SameAs(const b2Shape& shape) const
{
    switch (type)
    {
    case b2Shape::e_circle:
    {
        const auto& other = static_cast<const b2CircleShape&>(shape);
        return sameBits(circle.m_p, other.m_p) && sameBits(circle.m_radius, other.m_radius);
    }
    case b2Shape::e_polygon:
        return samePolygon(polygon, static_cast<const b2PolygonShape&>(shape));
    case b2Shape::e_edge:
        return sameEdge(edge, static_cast<const b2EdgeShape&>(shape));
    default:
    {
        const auto& other = static_cast<const b2ChainShape&>(shape);
        // The count comes first, so that memcmp does not read past the shorter array.
        return static_cast<size_t>(other.m_count) == chain.size() &&
               std::memcmp(other.m_vertices, chain.data(), chain.size() * sizeof(b2Vec2)) == 0 &&
               sameBits(prev, other.m_prevVertex) && sameBits(next, other.m_nextVertex);
    }
    }
}

void BodyRecord::ShapeValue::GiveTo(b2Fixture& fixture) const
{
    switch (type)
    {
    case b2Shape::e_circle:
        reshapeFixture(&fixture, circle);
        break;
    case b2Shape::e_polygon:
        reshapeFixture(&fixture, polygon);
        break;
    case b2Shape::e_edge:
        reshapeFixture(&fixture, edge);
        break;
    default:
    {
        b2ChainShape shape;
        // CreateChain serves loops as well, since the closing point is already among the vertices
        // and prev and next hold its neighbours. A triangle a, b, c is stored as a, b, c, a with
        // prev c and next b.
        shape.CreateChain(chain.data(), static_cast<int32>(chain.size()), prev, next);
        reshapeFixture(&fixture, shape);
        break;
    }
    }
}

// Each value is set only where it differs, so that what was not changed keeps its bits and the
// body its contacts; the mass last, as the shapes and the type reset it.
void BodyRecord::GiveTo(b2Body& body, SceneNames& names) const
{
    // The type goes first: SetType recomputes the mass, wakes the body and, for a static one,
    // clears the speeds. SetFixedRotation also recomputes the mass and stops the spin. The world
    // must not be in a step, as Box2D asserts against such changes then.
    if (body.GetType() != m_type)
        body.SetType(m_type);
    if (body.IsFixedRotation() != m_fixedRotation)
        body.SetFixedRotation(m_fixedRotation);
    if (body.IsEnabled() != m_enabled)
        body.SetEnabled(m_enabled);
    if (!sameBits(body.GetLinearDamping(), m_linearDamping))
        body.SetLinearDamping(m_linearDamping);
    if (!sameBits(body.GetAngularDamping(), m_angularDamping))
        body.SetAngularDamping(m_angularDamping);
    if (!sameBits(body.GetGravityScale(), m_gravityScale))
        body.SetGravityScale(m_gravityScale);
    if (body.IsBullet() != m_bullet)
        body.SetBullet(m_bullet);
    if (body.IsSleepingAllowed() != m_sleepingAllowed)
        body.SetSleepingAllowed(m_sleepingAllowed);
    size_t index = 0;
    for (b2Fixture* f = body.GetFixtureList(); f != nullptr; f = f->GetNext(), ++index)
    {
        const FixtureValues& values = m_fixtures[index];
        if (!sameBits(f->GetDensity(), values.density))
            f->SetDensity(values.density);
        if (!sameBits(f->GetFriction(), values.friction))
            f->SetFriction(values.friction);
        if (!sameBits(f->GetRestitution(), values.restitution))
            f->SetRestitution(values.restitution);
        if (f->IsSensor() != values.sensor)
            f->SetSensor(values.sensor);
        if (!sameFilter(f->GetFilterData(), values.filter))
            f->SetFilterData(values.filter);
        if (!values.shape.SameAs(*f->GetShape()))
            values.shape.GiveTo(*f);
        setName(names, f, values.name);
    }
    // After the fixtures, whose densities and shapes decide the mass, and before the speeds: when
    // the centre of mass moves, Box2D adjusts the linear velocity of a spinning body.
    GiveMass(body);
    if (!sameBits(body.GetPosition(), m_position) || !sameBits(body.GetAngle(), m_angle))
        body.SetTransform(m_position, m_angle);
    if (!sameBits(body.GetLinearVelocity(), m_velocity))
        body.SetLinearVelocity(m_velocity);
    if (!sameBits(body.GetAngularVelocity(), m_spin))
        body.SetAngularVelocity(m_spin);
    // Last of the physical state, because a non-zero velocity wakes the body and putting it to
    // sleep clears its velocities.
    if (body.IsAwake() != m_awake)
        body.SetAwake(m_awake);
    setName(names, &body, m_name);
}

// A mass the fixtures give comes back from them; one a file set apart from them is set again,
// unless the physics library would refuse its inertia about the centre.
void BodyRecord::GiveMass(b2Body& body) const
{
    b2MassData mass;
    body.GetMassData(&mass);
    if (sameMass(mass, m_mass))
        return;
    // Tried before SetMassData, so that undoing a density or shape edit ends with the very mass
    // Box2D computes. SetMassData ignores bodies that are not dynamic, so those stop here.
    body.ResetMassData();
    body.GetMassData(&mass);
    if (sameMass(mass, m_mass) || body.GetType() != b2_dynamicBody)
        return;
    // Box2D subtracts mass times the squared distance of the centre from the inertia and asserts
    // that the rest is above 0. Mass 2 at (1,0) with inertia 3 leaves 1 and is set; inertia 2
    // leaves 0 and the fixtures' mass stays. Without inertia or with fixed rotation there is no
    // such test.
    bool turns = m_mass.I > 0.0f && !body.IsFixedRotation();
    if (!turns || m_mass.I - m_mass.mass * b2Dot(m_mass.center, m_mass.center) > 0.0f)
        body.SetMassData(&m_mass);
}

bool BodyRecord::Readable(std::string& error) const
{
    // The trial body is built in a world of its own and goes with it on return, so the live world
    // is not touched.
    b2World scratch(b2Vec2_zero);
    Halvex json(false);
    json.setQuiet(true);
    if (json.j2b2Body(&scratch, m_document) != nullptr)
        return true;
    error = json.lastError();
    return false;
}
