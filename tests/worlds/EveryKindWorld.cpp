/*
 * Builds random Box2D worlds out of one seeded stream of numbers. WorldMaker::build draws the
 * world's switches, then bodies, joints between pairs of them, gears and fixture names. For a
 * joint, addJoint first leaves an anchor, an axis and a collide flag in the maker, then calls a
 * function from k_jointKinds, which reads what it needs of them and draws further settings through
 * drawRows. Each draw moves the shared stream on, so adding, dropping or reordering one changes
 * what a seed gives from there on. The maker keeps plain pointers to bodies and joints, which must
 * stay alive while it is in use.
 */
#include "EveryKindWorld.h"

#include "HalvexJointKeys.h"

#include <cfloat>
#include <cmath>
#include <variant>

namespace everykind
{
namespace
{
// Sets the keys of the kind's table that the generator draws, in the table's order, and gives
// the drawn values the kind converts itself.
template <class Def, class Joint>
halvex::Unmapped drawRows(WorldMaker& m, const halvex::JointTable<Def, Joint>& table, Def& def)
{
    // Collects the drawn values that have no member of their own in the definition, such as a
    // frequency that must first become a stiffness.
    halvex::Unmapped unmapped;
    for (const halvex::JointRow<Def, Joint>& row : table.rows)
    {
        const halvex::Draw& draw = row.draw;
        if (!draw.drawn)
        {
            // A row that is not drawn takes nothing from the stream and leaves the definition's
            // value as it was.
            continue;
        }
        auto number = [&] { return m.uniform(draw.low, draw.high); };
        auto point = [&] { return b2Vec2(number(), number()); };
        // The member pointer held in row.into picks the branch, so its type decides how many
        // numbers are taken: one for a float, two for a vector. For a bool, draw.low is the
        // probability of true and draw.high is not used.
        std::visit(
            halvex::Overloaded{
                [](std::monostate) {},
                [&](bool Def::*member) { def.*member = m.chance(draw.low); },
                [&](float Def::*member) { def.*member = number(); },
                [&](b2Vec2 Def::*member) { def.*member = point(); },
                [&](float halvex::Unmapped::*member) { unmapped.*member = number(); },
                [&](b2Vec2 halvex::Unmapped::*member) { unmapped.*member = point(); },
            },
            row.into);
    }
    return unmapped;
}

// The stiffness and damping of a drawn spring between the two bodies.
template <class Def> void soften(Def& def, const halvex::Unmapped& spring, b2Body* a, b2Body* b)
{
    // Box2D works these out from the masses of the two bodies, so fixtures and mass data must be
    // in place first. Two bodies of 2 kg count as 1 kg together, and at 1 Hz that gives a
    // stiffness of about 39.5 N/m.
    b2LinearStiffness(def.stiffness, def.damping, spring.frequency, spring.dampingRatio, a, b);
}

b2Joint* revolute(WorldMaker& m, b2World& world, b2Body* a, b2Body* b)
{
    b2RevoluteJointDef def;
    // Initialize comes before drawRows because it derives the local anchors and the reference
    // angle from the bodies' present poses; the table's draws then go on top.
    def.Initialize(a, b, m.anchor);
    drawRows(m, halvex::tables::revolute(), def);
    def.collideConnected = m.collide;
    return world.CreateJoint(&def);
}

b2Joint* prismatic(WorldMaker& m, b2World& world, b2Body* a, b2Body* b)
{
    b2PrismaticJointDef def;
    def.Initialize(a, b, m.anchor, m.axis);
    drawRows(m, halvex::tables::prismatic(), def);
    def.collideConnected = m.collide;
    return world.CreateJoint(&def);
}

// A rod, a spring without limits, or a rope, as scene files know them.
b2Joint* distance(WorldMaker& m, b2World& world, b2Body* a, b2Body* b)
{
    b2DistanceJointDef def;
    def.Initialize(a, b, a->GetPosition() + m.point(0.5f), b->GetPosition() + m.point(0.5f));
    int form = m.between(0, 2);
    if (form == 0)
    {
        // Equal limits at the present length hold the anchors rigidly apart.
        def.minLength = def.maxLength = def.length;
    }
    else if (form == 1)
    {
        // drawRows finishes before soften starts, and both work on the same def, so the stiffness
        // and damping are written last.
        soften(def, drawRows(m, halvex::tables::distance(), def), a, b);
        def.minLength = 0.0f;
        def.maxLength = FLT_MAX;
    }
    else
    {
        def.minLength = 0.0f;
        // The upper limit is never below the starting length, so the rope begins slack or just
        // taut: a length of 4 and a draw of 1.5 give a limit of 5.5.
        def.maxLength = def.length + m.uniform(0.0f, 3.0f);
    }
    def.collideConnected = m.collide;
    return world.CreateJoint(&def);
}

b2Joint* pulley(WorldMaker& m, b2World& world, b2Body* a, b2Body* b)
{
    b2PulleyJointDef def;
    // Each ground anchor hangs 25 above its body, so both rope lengths start at 25.
    b2Vec2 top(0.0f, 25.0f);
    def.Initialize(a, b, a->GetPosition() + top, b->GetPosition() + top, a->GetPosition(),
                   b->GetPosition(), 1.0f);
    drawRows(m, halvex::tables::pulley(), def);
    return world.CreateJoint(&def);
}

b2Joint* mouse(WorldMaker& m, b2World& world, b2Body* a, b2Body* b)
{
    b2MouseJointDef def;
    def.bodyA = a;
    def.bodyB = b;
    def.target = b->GetPosition() + m.point(0.5f);
    soften(def, drawRows(m, halvex::tables::mouse(), def), a, b);
    b2MouseJoint* joint = static_cast<b2MouseJoint*>(world.CreateJoint(&def));
    // The joint grabs body B at def.target when it is made. Moving the target afterwards stretches
    // the spring, so that there is a force to solve for.
    joint->SetTarget(b->GetPosition() + m.point(2.0f));
    return joint;
}

b2Joint* wheel(WorldMaker& m, b2World& world, b2Body* a, b2Body* b)
{
    b2WheelJointDef def;
    def.Initialize(a, b, b->GetPosition() + m.point(0.3f), m.axis);
    soften(def, drawRows(m, halvex::tables::wheel(), def), a, b);
    return world.CreateJoint(&def);
}

// A motor joint driving body B towards an offset from body A.
b2Joint* motor(WorldMaker& m, b2World& world, b2Body* a, b2Body* b)
{
    b2MotorJointDef def;
    def.Initialize(a, b);
    // Initialize takes the offsets from the present poses, where the motor would have nothing to
    // correct; the nudges give it an error to work on.
    def.linearOffset += m.point(0.5f);
    def.angularOffset += m.uniform(-0.5f, 0.5f);
    drawRows(m, halvex::tables::motor(), def);
    def.collideConnected = m.collide;
    return world.CreateJoint(&def);
}

// A weld at an angle.
b2Joint* weld(WorldMaker& m, b2World& world, b2Body* a, b2Body* b)
{
    b2WeldJointDef def;
    def.Initialize(a, b, m.anchor);
    def.referenceAngle += m.chance(0.5f) ? m.uniform(-1.0f, 1.0f) : 0.0f;
    drawRows(m, halvex::tables::weld(), def);
    return world.CreateJoint(&def);
}

b2Joint* friction(WorldMaker& m, b2World& world, b2Body* a, b2Body* b)
{
    b2FrictionJointDef def;
    def.Initialize(a, b, m.anchor);
    drawRows(m, halvex::tables::friction(), def);
    def.collideConnected = m.collide;
    return world.CreateJoint(&def);
}

// A gear follows the dynamic, enabled body B of a revolute or prismatic joint; its two joints
// may share that body or be the same joint.
bool gearable(b2Joint* joint)
{
    // Asked once, when the joint is made, so the bodies' types and enabled states should not
    // change between then and addGear. Body A may be of any type.
    bool kind = joint->GetType() == e_revoluteJoint || joint->GetType() == e_prismaticJoint;
    return kind && joint->GetBodyB()->GetType() == b2_dynamicBody &&
           joint->GetBodyA()->IsEnabled() && joint->GetBodyB()->IsEnabled();
}

constexpr int k_settlingSteps = 5;
} // namespace

// The row number is the kind that addJoint takes, so moving rows changes both its callers' meaning
// and the world of a seed. The weights add up to 10: friction comes up in 2 draws of 10, each
// other kind in 1.
const std::vector<JointKind> k_jointKinds = {
    {"revolute", 1, revolute}, {"prismatic", 1, prismatic}, {"distance", 1, distance},
    {"pulley", 1, pulley},     {"mouse", 1, mouse},         {"wheel", 1, wheel},
    {"weld", 1, weld},         {"friction", 2, friction},   {"motor", 1, motor},
};

void WorldMaker::build(b2World& world, Halvex& names)
{
    world.SetAllowSleeping(chance(0.8f));
    world.SetWarmStarting(chance(0.8f));
    world.SetContinuousPhysics(chance(0.8f));
    world.SetSubStepping(chance(0.2f));
    if (chance(0.3f))
    {
        // In the other 70% of worlds the gravity that the caller gave the world stays.
        world.SetGravity(point(15.0f));
    }
    int bodyCount = between(2, 7);
    for (int i = 0; i < bodyCount; ++i)
    {
        b2Body* body = addBody(world);
        if (chance(0.3f))
        {
            names.setBodyName(body, chance(0.5f) ? "barrel" : "crate");
        }
    }
    int jointCount = between(0, 8);
    for (int i = 0; i < jointCount; ++i)
    {
        b2Body* a = anyBody();
        b2Body* b = anyBody();
        if (a == b)
        {
            // Box2D does not allow a joint from a body to itself. The pair is dropped rather than
            // drawn again, so a world can have fewer joints than jointCount.
            continue;
        }
        b2Joint* joint = addJoint(world, a, b);
        if (chance(0.2f))
        {
            names.setJointName(joint, "link");
        }
    }
    // Gears come after the joints because addGear picks from those already made.
    for (int i = between(0, 2); i > 0; --i)
    {
        addGear(world);
    }
    nameFixtures(names);
}

// Last, so that the names take no draws from the world itself. Names of bytes that need
// escaping (a quote, a tab, two-byte UTF-8) are among them.
void WorldMaker::nameFixtures(Halvex& names)
{
    for (b2Body* body : m_bodies)
    {
        for (b2Fixture* fixture = body->GetFixtureList(); fixture; fixture = fixture->GetNext())
        {
            if (chance(0.3f))
            {
                // The backslash after \xc3 and the space after \xa9 end the hex escapes; a letter
                // from a to f straight after one would be read as part of it.
                names.setFixtureName(fixture, chance(0.5f) ? "water" : "b\xc3\xa9 \"quoted\"\t");
            }
        }
    }
}

b2Body* WorldMaker::anyBody()
{
    // Needs at least one body, since the range would otherwise run from 0 to -1. In build there
    // are at least two.
    return m_bodies[static_cast<size_t>(between(0, int(m_bodies.size()) - 1))];
}

int WorldMaker::randomKind()
{
    int total = 0;
    for (const JointKind& kind : k_jointKinds)
    {
        total += kind.weight;
    }
    // The draw walks down the table, giving up each row's weight until it falls inside one. A draw
    // of 8 loses 1 at each of the first seven rows and arrives at friction as 1, below its weight
    // of 2. A draw of 9 arrives there as 2, moves on and lands on motor as 0. As the draw stays
    // below the total, the walk cannot pass the last row.
    int draw = between(0, total - 1);
    int row = 0;
    while (draw >= k_jointKinds[static_cast<size_t>(row)].weight)
    {
        draw -= k_jointKinds[static_cast<size_t>(row++)].weight;
    }
    return row;
}

b2Body* WorldMaker::addBody(b2World& world)
{
    b2BodyDef def;
    def.type = static_cast<b2BodyType>(between(0, 2));
    def.position = point(20.0f);
    def.angle = uniform(-b2_pi, b2_pi);
    def.linearVelocity = point(5.0f);
    def.angularVelocity = uniform(-3.0f, 3.0f);
    def.linearDamping = chance(0.3f) ? uniform(0.0f, 2.0f) : 0.0f;
    def.angularDamping = chance(0.3f) ? uniform(0.0f, 2.0f) : 0.0f;
    def.gravityScale = chance(0.3f) ? uniform(-1.0f, 2.0f) : 1.0f;
    def.bullet = chance(0.1f);
    def.fixedRotation = chance(0.1f);
    def.awake = chance(0.8f);
    def.allowSleep = chance(0.8f);
    def.enabled = chance(0.9f);
    b2Body* body = world.CreateBody(&def);
    for (int i = between(0, 3); i > 0; --i)
    {
        addFixture(body);
    }
    // Box2D leaves a dynamic body without density at mass 0, which the format cannot hold: its
    // reader gives such a body mass 1, as 2.3 did.
    if (def.type == b2_dynamicBody && (chance(0.4f) || body->GetMass() == 0.0f))
    {
        // Has to follow the fixtures: adding one with density makes Box2D compute the mass afresh
        // and lose what is set here.
        setMassData(body);
    }
    m_bodies.push_back(body);
    return body;
}

void WorldMaker::setMassData(b2Body* body)
{
    b2MassData mass;
    mass.mass = uniform(0.1f, 10.0f);
    mass.center = point(1.0f);
    // No rotational inertia about an off-origin centre, or some.
    float aboutCentre = chance(0.4f) ? 0.0f : uniform(0.01f, 5.0f);
    // Box2D wants the inertia about the body's origin and takes mass times squared distance off
    // again, and the rest must be above zero. Mass 2, centre (1, 0.5) and 0.5 about the centre
    // give 0.5 + 2 * 1.25 = 3. A plain 0 means no rotational inertia.
    mass.I = aboutCentre > 0.0f ? aboutCentre + mass.mass * b2Dot(mass.center, mass.center) : 0.0f;
    body->SetMassData(&mass);
}

void WorldMaker::addFixture(b2Body* body)
{
    b2FixtureDef def;
    def.density = chance(0.2f) ? 0.0f : uniform(0.1f, 5.0f);
    def.friction = uniform(0.0f, 1.0f);
    def.restitution = chance(0.3f) ? uniform(0.0f, 1.0f) : 0.0f;
    def.isSensor = chance(0.1f);
    if (chance(0.2f))
    {
        def.filter.categoryBits = static_cast<uint16>(1u << between(0, 15));
        def.filter.maskBits = static_cast<uint16>(between(0, 0xFFFF));
        def.filter.groupIndex = static_cast<int16>(between(-3, 3));
    }
    b2Vec2 offset = point(2.0f);
    // The shapes are declared outside the switch because def.shape points at one of them until
    // CreateFixture has made its own copy.
    b2CircleShape circle;
    b2EdgeShape edge;
    b2PolygonShape polygon;
    b2ChainShape chain;
    // Both 3 and 4 fall to the default, so a chain is twice as likely as each other shape.
    switch (between(0, 4))
    {
    case 0:
        circle.m_radius = uniform(0.1f, 2.0f);
        circle.m_p = offset;
        def.shape = &circle;
        break;
    case 1:
        if (chance(0.5f))
        {
            edge.SetTwoSided(offset, offset + point(3.0f) + b2Vec2(1.0f, 0.0f));
        }
        else
        {
            // The edge itself runs between the two middle points; the outer two are its
            // neighbours, which Box2D uses to smooth contacts at the ends.
            edge.SetOneSided(offset - b2Vec2(1, 0.3f), offset, offset + b2Vec2(2, 0.5f),
                             offset + b2Vec2(3, 0.2f));
        }
        def.shape = &edge;
        break;
    case 2:
        regularPolygon(polygon, offset);
        def.shape = &polygon;
        break;
    default:
        wavyChain(chain, offset, chance(0.5f));
        def.shape = &chain;
        break;
    }
    body->CreateFixture(&def);
}

void WorldMaker::regularPolygon(b2PolygonShape& polygon, b2Vec2 centre)
{
    if (chance(0.4f))
    {
        polygon.SetAsBox(uniform(0.1f, 2.0f), uniform(0.1f, 2.0f), centre, uniform(-1, 1));
        return;
    }
    int count = between(3, b2_maxPolygonVertices);
    float radius = uniform(0.2f, 2.0f);
    float turn = uniform(0.0f, b2_pi);
    b2Vec2 points[b2_maxPolygonVertices];
    for (int i = 0; i < count; ++i)
    {
        // Even steps round a circle keep the points convex and well apart. With 4 points, each is
        // a quarter turn after the one before.
        float angle = turn + 2.0f * b2_pi * static_cast<float>(i) / static_cast<float>(count);
        points[i] = centre + radius * b2Vec2(std::cos(angle), std::sin(angle));
    }
    polygon.Set(points, count);
}

void WorldMaker::wavyChain(b2ChainShape& chain, b2Vec2 start, bool closed)
{
    b2Vec2 points[6];
    // A loop needs at least three points, an open chain two.
    int count = between(closed ? 3 : 2, 6);
    for (int i = 0; i < count; ++i)
    {
        float angle = 2.0f * b2_pi * static_cast<float>(i) / static_cast<float>(count);
        // Neighbouring points must not coincide. The loop spaces them round a circle of radius 3,
        // while the open chain moves 1.5 to the right each time, whatever height is drawn.
        points[i] = closed ? start + 3.0f * b2Vec2(std::cos(angle), std::sin(angle))
                           : start + b2Vec2(1.5f * static_cast<float>(i), uniform(-1, 1));
    }
    if (closed)
    {
        // CreateLoop joins the last point to the first itself, so the first is not repeated here.
        chain.CreateLoop(points, count);
    }
    else
    {
        chain.CreateChain(points, count, points[0] - b2Vec2(1, 0),
                          points[count - 1] + b2Vec2(1, 0));
    }
}

b2Joint* WorldMaker::addJoint(b2World& world, b2Body* a, b2Body* b, int kind)
{
    anchor = 0.5f * (a->GetPosition() + b->GetPosition()) + point(1.0f);
    // The small shift moves a draw of exactly (0, 0) off zero, which Normalize could not turn into
    // a unit vector.
    axis = point(1.0f) + b2Vec2(0.01f, 0.0f);
    axis.Normalize();
    collide = chance(0.2f);
    if (kind < 0)
    {
        // Takes a draw that a given kind does not, so the stream differs between the two ways of
        // calling. A given kind must be a row of the table.
        kind = randomKind();
    }
    b2Joint* joint = k_jointKinds[static_cast<size_t>(kind)].make(*this, world, a, b);
    if (gearable(joint))
    {
        m_gearable.push_back(joint);
    }
    return joint;
}

void WorldMaker::addGear(b2World& world)
{
    if (m_gearable.empty())
    {
        return;
    }
    auto pick = [&]
    { return m_gearable[static_cast<size_t>(between(0, int(m_gearable.size()) - 1))]; };
    b2GearJointDef def;
    def.joint1 = pick();
    def.joint2 = pick();
    // Box2D requires the two bodies of a definition to differ. Those of joint1 do, even when both
    // picks are the same joint; the gear finds the bodies it turns through the joints themselves.
    def.bodyA = def.joint1->GetBodyA();
    def.bodyB = def.joint1->GetBodyB();
    drawRows(*this, halvex::tables::gear(), def);
    def.ratio *= chance(0.5f) ? 1.0f : -1.0f;
    world.CreateJoint(&def);
}
std::unique_ptr<b2World> steppedWorld(unsigned seed, Halvex& names)
{
    auto world = std::make_unique<b2World>(b2Vec2(0.0f, -10.0f));
    // The maker is gone after this statement, but the world owns the bodies and joints, so they
    // live on.
    WorldMaker(seed).build(*world, names);
    for (int i = 0; i < k_settlingSteps; ++i)
    {
        // Five steps of 1/60 s come to a twelfth of a second.
        world->Step(1.0f / 60.0f, 8, 3);
    }
    return world;
}
} // namespace everykind
