// The round trip as a property: seeded random worlds built with direct Box2D
// calls, stepped, written, read back and stepped again. Every world Box2D keeps
// finite must give a document that loads, a reloaded world that stays finite,
// and the same document from the second write on (the invariant in Halvex.h).
#include "HalvexLimits.h"
#include "HalvexTestSupport.h"

#include <algorithm>
#include <cmath>
#include <random>

using namespace halvextest;

namespace
{
const int k_worldsPerSpelling = 200;
const int k_steps = 60;
const float k_timeStep = 1.0f / 60.0f;

class WorldMaker
{
  public:
    explicit WorldMaker(unsigned seed) : m_random(seed) {}

    void build(b2World& world, Halvex& names)
    {
        world.SetAllowSleeping(chance(0.8f));
        world.SetWarmStarting(chance(0.8f));
        world.SetContinuousPhysics(chance(0.8f));
        world.SetSubStepping(chance(0.2f));
        if (chance(0.3f))
        {
            world.SetGravity(point(15.0f));
        }
        int bodyCount = between(2, 7);
        for (int i = 0; i < bodyCount; ++i)
        {
            m_bodies.push_back(addBody(world));
            if (chance(0.3f))
            {
                names.setBodyName(m_bodies.back(), chance(0.5f) ? "barrel" : "crate");
            }
        }
        int jointCount = between(0, 8);
        for (int i = 0; i < jointCount; ++i)
        {
            if (b2Joint* joint = addJoint(world))
            {
                m_joints.push_back(joint);
                if (chance(0.2f))
                {
                    names.setJointName(joint, "link");
                }
            }
        }
        for (int i = between(0, 2); i > 0; --i)
        {
            addGear(world);
        }
    }

  private:
    float uniform(float low, float high)
    {
        return std::uniform_real_distribution<float>(low, high)(m_random);
    }
    int between(int low, int high)
    {
        return std::uniform_int_distribution<int>(low, high)(m_random);
    }
    bool chance(float p) { return uniform(0.0f, 1.0f) < p; }
    b2Vec2 point(float size) { return b2Vec2(uniform(-size, size), uniform(-size, size)); }
    b2Body* anyBody()
    {
        return m_bodies[static_cast<size_t>(between(0, int(m_bodies.size()) - 1))];
    }

    b2Body* addBody(b2World& world)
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
        // Box2D leaves a dynamic body without density at mass 0, which the
        // format cannot hold: its reader gives such a body mass 1, as 2.3 did.
        if (def.type == b2_dynamicBody && (chance(0.4f) || body->GetMass() == 0.0f))
        {
            setMassData(body);
        }
        return body;
    }

    void setMassData(b2Body* body)
    {
        b2MassData mass;
        mass.mass = uniform(0.1f, 10.0f);
        mass.center = point(1.0f);
        // No rotational inertia about an off-origin centre, or some.
        float aboutCentre = chance(0.4f) ? 0.0f : uniform(0.01f, 5.0f);
        mass.I =
            aboutCentre > 0.0f ? aboutCentre + mass.mass * b2Dot(mass.center, mass.center) : 0.0f;
        body->SetMassData(&mass);
    }

    void addFixture(b2Body* body)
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
        b2CircleShape circle;
        b2EdgeShape edge;
        b2PolygonShape polygon;
        b2ChainShape chain;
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

    void regularPolygon(b2PolygonShape& polygon, b2Vec2 centre)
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
            float angle = turn + 2.0f * b2_pi * static_cast<float>(i) / static_cast<float>(count);
            points[i] = centre + radius * b2Vec2(std::cos(angle), std::sin(angle));
        }
        polygon.Set(points, count);
    }

    void wavyChain(b2ChainShape& chain, b2Vec2 start, bool closed)
    {
        b2Vec2 points[6];
        int count = between(closed ? 3 : 2, 6);
        for (int i = 0; i < count; ++i)
        {
            float angle = 2.0f * b2_pi * static_cast<float>(i) / static_cast<float>(count);
            points[i] = closed ? start + 3.0f * b2Vec2(std::cos(angle), std::sin(angle))
                               : start + b2Vec2(1.5f * static_cast<float>(i), uniform(-1, 1));
        }
        if (closed)
        {
            chain.CreateLoop(points, count);
        }
        else
        {
            chain.CreateChain(points, count, points[0] - b2Vec2(1, 0),
                              points[count - 1] + b2Vec2(1, 0));
        }
    }

    void spring(float& stiffness, float& damping, b2Body* a, b2Body* b)
    {
        b2LinearStiffness(stiffness, damping, uniform(0.5f, 8.0f), uniform(0.0f, 1.0f), a, b);
    }

    b2Joint* addJoint(b2World& world)
    {
        b2Body* a = anyBody();
        b2Body* b = anyBody();
        if (a == b)
        {
            return nullptr;
        }
        b2Vec2 anchor = 0.5f * (a->GetPosition() + b->GetPosition()) + point(1.0f);
        b2Vec2 axis = point(1.0f) + b2Vec2(0.01f, 0.0f);
        axis.Normalize();
        bool collide = chance(0.2f);
        switch (between(0, 8))
        {
        case 0:
        {
            b2RevoluteJointDef def;
            def.Initialize(a, b, anchor);
            def.enableLimit = chance(0.5f);
            def.lowerAngle = uniform(-1.0f, 0.0f);
            def.upperAngle = uniform(0.0f, 1.0f);
            def.enableMotor = chance(0.5f);
            def.motorSpeed = uniform(-2.0f, 2.0f);
            def.maxMotorTorque = uniform(0.0f, 50.0f);
            def.collideConnected = collide;
            return world.CreateJoint(&def);
        }
        case 1:
        {
            b2PrismaticJointDef def;
            def.Initialize(a, b, anchor, axis);
            def.enableLimit = chance(0.5f);
            def.lowerTranslation = uniform(-2.0f, 0.0f);
            def.upperTranslation = uniform(0.0f, 2.0f);
            def.enableMotor = chance(0.5f);
            def.motorSpeed = uniform(-2.0f, 2.0f);
            def.maxMotorForce = uniform(0.0f, 50.0f);
            def.collideConnected = collide;
            return world.CreateJoint(&def);
        }
        case 2:
        {
            // A rod, a spring without limits, or a rope, as scene files know them.
            b2DistanceJointDef def;
            def.Initialize(a, b, a->GetPosition(), b->GetPosition() + point(0.5f));
            int form = between(0, 2);
            if (form == 0)
            {
                def.minLength = def.maxLength = def.length;
            }
            else if (form == 1)
            {
                spring(def.stiffness, def.damping, a, b);
                def.minLength = 0.0f;
                def.maxLength = FLT_MAX;
            }
            else
            {
                def.minLength = 0.0f;
                def.maxLength = def.length + uniform(0.0f, 3.0f);
            }
            def.collideConnected = collide;
            return world.CreateJoint(&def);
        }
        case 3:
        {
            b2PulleyJointDef def;
            b2Vec2 top(0.0f, 25.0f);
            def.Initialize(a, b, a->GetPosition() + top, b->GetPosition() + top, a->GetPosition(),
                           b->GetPosition(), uniform(0.5f, 2.0f));
            return world.CreateJoint(&def);
        }
        case 4:
        {
            b2MouseJointDef def;
            def.bodyA = a;
            def.bodyB = b;
            def.target = b->GetPosition() + point(0.5f);
            def.maxForce = uniform(0.0f, 500.0f);
            spring(def.stiffness, def.damping, a, b);
            b2MouseJoint* mouse = static_cast<b2MouseJoint*>(world.CreateJoint(&def));
            mouse->SetTarget(b->GetPosition() + point(2.0f));
            return mouse;
        }
        case 5:
        {
            b2WheelJointDef def;
            def.Initialize(a, b, b->GetPosition(), axis);
            def.enableMotor = chance(0.5f);
            def.motorSpeed = uniform(-5.0f, 5.0f);
            def.maxMotorTorque = uniform(0.0f, 20.0f);
            spring(def.stiffness, def.damping, a, b);
            return world.CreateJoint(&def);
        }
        case 6:
        {
            // A weld at an angle.
            b2WeldJointDef def;
            def.Initialize(a, b, anchor);
            def.referenceAngle += chance(0.5f) ? uniform(-1.0f, 1.0f) : 0.0f;
            return world.CreateJoint(&def);
        }
        default:
        {
            b2FrictionJointDef def;
            def.Initialize(a, b, anchor);
            def.maxForce = uniform(0.0f, 10.0f);
            def.maxTorque = uniform(0.0f, 10.0f);
            def.collideConnected = collide;
            return world.CreateJoint(&def);
        }
        }
    }

    // A gear follows the dynamic, enabled body B of a revolute or prismatic
    // joint; its two joints may share that body or be the same joint.
    static bool gearable(b2Joint* joint)
    {
        bool kind = joint->GetType() == e_revoluteJoint || joint->GetType() == e_prismaticJoint;
        return kind && joint->GetBodyB()->GetType() == b2_dynamicBody &&
               joint->GetBodyA()->IsEnabled() && joint->GetBodyB()->IsEnabled();
    }

    void addGear(b2World& world)
    {
        std::vector<b2Joint*> candidates;
        for (b2Joint* joint : m_joints)
        {
            if (gearable(joint))
            {
                candidates.push_back(joint);
            }
        }
        if (candidates.empty())
        {
            return;
        }
        auto pick = [&]
        { return candidates[static_cast<size_t>(between(0, int(candidates.size()) - 1))]; };
        b2GearJointDef def;
        def.joint1 = pick();
        def.joint2 = pick();
        def.bodyA = def.joint1->GetBodyA();
        def.bodyB = def.joint1->GetBodyB();
        def.ratio = uniform(0.5f, 2.0f) * (chance(0.5f) ? 1.0f : -1.0f);
        world.CreateJoint(&def);
    }

    std::mt19937 m_random;
    std::vector<b2Body*> m_bodies;
    std::vector<b2Joint*> m_joints;
};

// Steps the world; true when every body stays finite and within the size the
// reader accepts (a solver that flings a body beyond it leaves the format).
bool staysFinite(b2World& world)
{
    for (int i = 0; i < k_steps; ++i)
    {
        world.Step(k_timeStep, 8, 3);
    }
    for (b2Body* body = world.GetBodyList(); body; body = body->GetNext())
    {
        b2Vec2 position = body->GetPosition();
        float size =
            std::max({std::fabs(position.x), std::fabs(position.y), std::fabs(body->GetAngle())});
        if (!Halvex::isFinite(body) || size > halvex::limits::k_maxSize)
        {
            return false;
        }
    }
    return true;
}

class RoundTripProperty : public testing::TestWithParam<bool>
{
};
} // namespace

TEST_P(RoundTripProperty, RandomWorldsReadBackStayFiniteAndWriteTheSameDocument)
{
    bool decimal = GetParam();
    int checked = 0;
    for (int i = 0; i < k_worldsPerSpelling; ++i)
    {
        unsigned seed = 20261222u + static_cast<unsigned>(i);
        SCOPED_TRACE("seed " + std::to_string(seed));
        Halvex original(decimal);
        b2World world(b2Vec2(0.0f, -10.0f));
        WorldMaker(seed).build(world, original);
        if (!staysFinite(world))
        {
            continue;
        }
        ++checked;
        std::string first = original.writeToString(&world);

        Halvex reader(decimal);
        Loaded loaded;
        load(reader, first, loaded);
        ASSERT_NE(nullptr, loaded.world) << loaded.output << first;
        EXPECT_EQ(world.GetBodyCount(), loaded.world->GetBodyCount());
        EXPECT_EQ(world.GetJointCount(), loaded.world->GetJointCount());
        std::string second = reader.writeToString(loaded.world);
        expectSameValue(parse(first), inLoadedOrder(parse(second)), "", "");

        // From the second write on the documents agree exactly, up to the
        // reversed order that every load gives.
        Halvex again(decimal);
        Loaded reloaded;
        load(again, second, reloaded);
        ASSERT_NE(nullptr, reloaded.world) << reloaded.output << second;
        expectSameValue(inLoadedOrder(parse(second)), parse(again.writeToString(reloaded.world)),
                        "", "", true);

        // The reload must stay finite wherever the original does.
        if (staysFinite(world))
        {
            EXPECT_TRUE(staysFinite(*loaded.world)) << first;
        }
        if (HasFailure())
        {
            return;
        }
    }
    EXPECT_GT(checked, k_worldsPerSpelling / 2);
}

INSTANTIATE_TEST_SUITE_P(BothFloatModes, RoundTripProperty, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info)
                         { return info.param ? "Decimal" : "Hex"; });
