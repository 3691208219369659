// Seeded random worlds with every shape and joint kind, names and odd
// settings, stepped a little so that velocities and forces are not all zero.
#pragma once

#include "Halvex.h"

#include <memory>
#include <random>
#include <vector>

namespace halvextest
{
// Turns a seed into a stepped Box2D world by drawing each setting from one random engine. build
// creates the bodies, each with its fixtures, then joins neighbours in the list, then steps the
// world. Names go into the caller's Halvex object, tied to the objects of the returned world.
// Since all draws share the engine, adding, removing or moving one changes everything drawn after
// it, and a second build on the same object continues the sequence instead of repeating it.
class RandomWorld
{
  public:
    explicit RandomWorld(unsigned seed) : m_random(seed) {}

    // The caller owns the world. The names refer to its objects by address, so the world and the
    // Halvex object belong together.
    std::unique_ptr<b2World> build(Halvex& halvex)
    {
        auto world = std::make_unique<b2World>(b2Vec2(between(-2, 2), between(-12, 0)));
        world->SetAllowSleeping(chance(0.5f));
        world->SetWarmStarting(chance(0.5f));
        std::vector<b2Body*> bodies;
        // The cast drops the fraction: a draw of 5.7 becomes 5 and gives 8 bodies. Starting from 3
        // leaves at least two neighbour joints, the number a gear needs.
        int bodyCount = 3 + static_cast<int>(between(0, 6));
        for (int i = 0; i < bodyCount; ++i)
        {
            bodies.push_back(addBody(*world, halvex, i));
        }
        // Joints come last because they need both bodies in place, and the spring formulas use the
        // masses that the fixtures gave them.
        addJoints(*world, halvex, bodies);
        for (int i = 0; i < 5; ++i)
        {
            world->Step(1.0f / 60.0f, 8, 3);
        }
        return world;
    }

  private:
    // The standard fixes the engine's numbers but not how a distribution uses them, so a seed may
    // give another world with another standard library.
    float between(float low, float high)
    {
        return std::uniform_real_distribution<float>(low, high)(m_random);
    }
    // With 0.3 a draw of 0.25 says yes and one of 0.3 says no.
    bool chance(float probability) { return between(0, 1) < probability; }

    b2Body* addBody(b2World& world, Halvex& halvex, int index)
    {
        b2BodyDef def;
        // The first body is static, so each world has one. For the others 0 to 2.999 is cut to 0,
        // 1 or 2: static, kinematic or dynamic.
        def.type = index == 0 ? b2_staticBody
                              : static_cast<b2BodyType>(static_cast<int>(between(0, 2.999f)));
        def.position.Set(between(-20, 20), between(0, 20));
        def.angle = between(-3, 3);
        def.linearVelocity.Set(between(-2, 2), between(-2, 2));
        def.angularVelocity = between(-1, 1);
        // chance draws each time, between just on a yes, so the number of draws differs from body
        // to body.
        def.linearDamping = chance(0.3f) ? between(0, 1) : 0.0f;
        def.angularDamping = chance(0.3f) ? between(0, 1) : 0.0f;
        // A negative scale makes the body rise under downward gravity.
        def.gravityScale = chance(0.2f) ? between(-1, 2) : 1.0f;
        def.fixedRotation = chance(0.1f);
        def.bullet = chance(0.1f);
        def.allowSleep = chance(0.8f);
        def.awake = chance(0.8f);
        def.enabled = chance(0.95f);
        b2Body* body = world.CreateBody(&def);
        if (chance(0.5f))
        {
            // Half of the named bodies share a plain name, which gives duplicates. The other name
            // has a two-byte character, quotes and a tab, which a JSON writer must escape or keep
            // intact.
            halvex.setBodyName(body, chance(0.5f) ? "body" : "b\xc3\xa9 \"quoted\"\t");
        }
        int fixtureCount = 1 + static_cast<int>(between(0, 3));
        for (int i = 0; i < fixtureCount; ++i)
        {
            // Kinds 0 to 4 are circle, box, edge, open chain and closed loop.
            addFixture(body, halvex, static_cast<int>(between(0, 4.999f)));
        }
        return body;
    }

    void addFixture(b2Body* body, Halvex& halvex, int kind)
    {
        b2FixtureDef def;
        def.density = chance(0.8f) ? between(0.1f, 5) : 0.0f;
        def.friction = between(0, 1);
        def.restitution = chance(0.5f) ? between(0, 1) : 0.0f;
        def.isSensor = chance(0.1f);
        if (chance(0.3f))
        {
            // Starting at 1 leaves at least one category bit set; the mask may be 0, and the group
            // may have either sign.
            def.filter.categoryBits = static_cast<uint16>(between(1, 65535));
            def.filter.maskBits = static_cast<uint16>(between(0, 65535));
            def.filter.groupIndex = static_cast<int16>(between(-100, 100));
        }
        // All four shapes are declared outside the switch because def.shape points at one of them
        // until CreateFixture, which makes its own copy.
        b2CircleShape circle;
        b2PolygonShape polygon;
        b2EdgeShape edge;
        b2ChainShape chain;
        b2Vec2 c(between(-1, 1), between(-1, 1));
        switch (kind)
        {
        case 0:
            circle.m_radius = between(0.1f, 2);
            circle.m_p = c;
            def.shape = &circle;
            break;
        case 1:
            polygon.SetAsBox(between(0.1f, 2), between(0.1f, 2), c, between(-3, 3));
            def.shape = &polygon;
            break;
        case 2:
            if (chance(0.5f))
            {
                // A two-sided edge has just its two ends. The one-sided form below also takes a
                // neighbour point before and after, here a little to the left and right of the
                // edge.
                edge.SetTwoSided(c, c + b2Vec2(between(1, 3), between(-1, 1)));
            }
            else
            {
                edge.SetOneSided(c - b2Vec2(1, 0), c, c + b2Vec2(2, 0.5f), c + b2Vec2(3, 0));
            }
            def.shape = &edge;
            break;
        // Serves kinds 3 and 4, which share the points and differ in how the chain is closed.
        default:
        {
            std::vector<b2Vec2> points;
            int count = 3 + static_cast<int>(between(0, 4));
            for (int i = 0; i < count; ++i)
            {
                // Spreads the points evenly round the centre: a count of 4 gives 0, 90, 180 and
                // 270 degrees. With 3 to 6 points at distance 1 or more, neighbours stay well
                // apart, as Box2D requires of chain vertices.
                float angle = 6.2831853f * static_cast<float>(i) / static_cast<float>(count);
                points.push_back(c + between(1, 3) * b2Vec2(std::cos(angle), std::sin(angle)));
            }
            if (kind == 3)
            {
                // An open chain takes two extra neighbour points, here one unit left of its first
                // vertex and one unit right of its last.
                chain.CreateChain(points.data(), count, points[0] - b2Vec2(1, 0),
                                  points.back() + b2Vec2(1, 0));
            }
            else
            {
                // Box2D closes the loop by storing the first vertex again at the end, so 4 points
                // become 5 vertices.
                chain.CreateLoop(points.data(), count);
            }
            def.shape = &chain;
            break;
        }
        }
        b2Fixture* fixture = body->CreateFixture(&def);
        if (chance(0.3f))
        {
            halvex.setFixtureName(fixture, "fixture");
        }
    }

    void addJoints(b2World& world, Halvex& halvex, const std::vector<b2Body*>& bodies)
    {
        std::vector<b2Joint*> gearable;
        // Written as a + 1 < size so that an empty list does not wrap below zero. Eight bodies
        // give seven joints.
        for (size_t a = 0; a + 1 < bodies.size(); ++a)
        {
            b2Body* bodyA = bodies[a];
            b2Body* bodyB = bodies[a + 1];
            // Kinds 8 and 9 both end in the default case, so friction joints are twice as likely
            // as a weld.
            b2Joint* joint = addJoint(world, bodyA, bodyB, static_cast<int>(between(0, 9.999f)));
            if (chance(0.3f))
            {
                halvex.setJointName(joint, "joint");
            }
            // Box2D's gear joint couples only revolute and prismatic joints.
            bool turnable =
                joint->GetType() == e_revoluteJoint || joint->GetType() == e_prismaticJoint;
            // The gear acts on body B of each joint, so that body must be able to move; disabled
            // bodies are left out as well.
            if (turnable && bodyB->GetType() == b2_dynamicBody && bodyA->IsEnabled() &&
                bodyB->IsEnabled())
            {
                gearable.push_back(joint);
            }
        }
        if (gearable.size() >= 2)
        {
            b2GearJointDef gear;
            gear.joint1 = gearable[0];
            gear.joint2 = gearable[1];
            // The gear's own bodies are the second bodies of the two joints it couples, and those
            // joints must exist before it.
            gear.bodyA = gearable[0]->GetBodyB();
            gear.bodyB = gearable[1]->GetBodyB();
            gear.ratio = between(0.5f, 2);
            if (gear.bodyA != gear.bodyB)
            {
                world.CreateJoint(&gear);
            }
        }
    }

    b2Joint* addJoint(b2World& world, b2Body* a, b2Body* b, int kind)
    {
        // Halfway between the bodies: positions (0, 2) and (4, 6) give (2, 4).
        b2Vec2 anchor = 0.5f * (a->GetPosition() + b->GetPosition());
        b2Vec2 axis(std::cos(between(0, 6)), std::sin(between(0, 6)));
        switch (kind)
        {
        case 0:
        {
            b2RevoluteJointDef def;
            def.Initialize(a, b, anchor);
            def.enableLimit = chance(0.5f);
            // The range always includes 0, the angle at which Initialize sets the joint up, so it
            // starts within its limits.
            def.lowerAngle = between(-1, 0);
            def.upperAngle = between(0, 1);
            def.enableMotor = chance(0.5f);
            def.motorSpeed = between(-2, 2);
            def.maxMotorTorque = between(0, 50);
            return world.CreateJoint(&def);
        }
        case 1:
        {
            b2PrismaticJointDef def;
            def.Initialize(a, b, anchor, axis);
            def.enableLimit = chance(0.5f);
            // As with the angles above, the limits enclose the starting translation of 0.
            def.lowerTranslation = between(-2, 0);
            def.upperTranslation = between(0, 2);
            def.enableMotor = chance(0.5f);
            def.maxMotorForce = between(0, 50);
            def.motorSpeed = between(-2, 2);
            return world.CreateJoint(&def);
        }
        case 2:
        case 3:
        {
            b2DistanceJointDef def;
            // Initialize sets the length and both limits to the present distance, which makes a
            // rigid rod unless the lines below widen them.
            def.Initialize(a, b, a->GetPosition(), b->GetPosition());
            if (kind == 3)
            {
                // A rope: slack down to 0, taut a little beyond the present distance, and with no
                // spring.
                def.minLength = 0.0f;
                def.maxLength = def.length + between(0.1f, 2);
                def.stiffness = 0.0f;
            }
            else if (chance(0.5f))
            {
                // Turns a frequency and a damping ratio into stiffness and damping for the masses
                // of these two bodies. The limits are opened because the spring has no play while
                // minimum and maximum are equal.
                b2LinearStiffness(def.stiffness, def.damping, between(0.5f, 5), between(0, 1), a,
                                  b);
                def.minLength = 0.0f;
                def.maxLength = FLT_MAX;
            }
            return world.CreateJoint(&def);
        }
        case 4:
        {
            b2PulleyJointDef def;
            b2Vec2 up(0, 5);
            // The ground anchors hang 5 above each body. A ratio of 0.5 to 2 stays clear of 0,
            // which Box2D does not accept.
            def.Initialize(a, b, a->GetPosition() + up, b->GetPosition() + up, a->GetPosition(),
                           b->GetPosition(), between(0.5f, 2));
            return world.CreateJoint(&def);
        }
        case 5:
        {
            b2MouseJointDef def;
            def.bodyA = a;
            def.bodyB = b;
            // Puts the target up to one unit from body B on each axis, so the joint has something
            // to pull towards during the steps.
            def.target = b->GetPosition() + b2Vec2(between(-1, 1), between(-1, 1));
            def.maxForce = between(0, 500);
            b2LinearStiffness(def.stiffness, def.damping, 5.0f, 0.7f, a, b);
            return world.CreateJoint(&def);
        }
        case 6:
        {
            b2WheelJointDef def;
            def.Initialize(a, b, anchor, axis);
            def.enableMotor = chance(0.5f);
            def.motorSpeed = between(-2, 2);
            def.maxMotorTorque = between(0, 50);
            b2LinearStiffness(def.stiffness, def.damping, between(0.5f, 5), between(0, 1), a, b);
            return world.CreateJoint(&def);
        }
        case 7:
        {
            b2WeldJointDef def;
            def.Initialize(a, b, anchor);
            return world.CreateJoint(&def);
        }
        default:
        {
            b2FrictionJointDef def;
            def.Initialize(a, b, anchor);
            def.maxForce = between(0, 10);
            def.maxTorque = between(0, 10);
            return world.CreateJoint(&def);
        }
        }
    }

    // Every draw advances this engine; it is the one state that lasts between calls.
    std::mt19937 m_random;
};
} // namespace halvextest
