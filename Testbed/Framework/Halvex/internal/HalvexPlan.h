// The checked plan of a scene: plain definitions that the loader turns into a
// world without further checks, so that no world is created for a document
// that cannot be built completely.
#pragma once

#include <box2d/box2d.h>

#include <string>
#include <variant>
#include <vector>

namespace halvex
{
enum class ShapeKind
{
    none,
    circle,
    edge,
    chain,
    loop,
    polygon
};

struct FixturePlan
{
    b2FixtureDef def; // its shape is set when the fixture is built
    std::string name;
    ShapeKind kind = ShapeKind::none;
    b2CircleShape circle;
    b2EdgeShape edge;
    b2PolygonShape polygon;
    std::vector<b2Vec2> points; // chain and loop
    b2Vec2 prevVertex{0.0f, 0.0f};
    b2Vec2 nextVertex{0.0f, 0.0f};
};

struct BodyPlan
{
    b2BodyDef def;
    std::string name;
    std::vector<FixturePlan> fixtures;
    b2MassData massData{};
};

// A rope is a distance joint definition; monostate is an entry that creates no joint.
using JointDef = std::variant<std::monostate, b2RevoluteJointDef, b2PrismaticJointDef,
                              b2DistanceJointDef, b2PulleyJointDef, b2MouseJointDef, b2GearJointDef,
                              b2WheelJointDef, b2WeldJointDef, b2FrictionJointDef, b2MotorJointDef>;

struct JointPlan
{
    JointDef def;
    int bodyA = 0;
    int bodyB = 0;
    int joint1 = 0; // gear: places in the reader's joint list
    int joint2 = 0;
    b2Vec2 mouseTarget{0.0f, 0.0f};
    std::string name;
};

struct ScenePlan
{
    b2Vec2 gravity{0.0f, 0.0f};
    bool allowSleep = false;
    bool autoClearForces = false;
    bool warmStarting = false;
    bool continuousPhysics = false;
    bool subStepping = false;
    std::vector<BodyPlan> bodies;
    std::vector<JointPlan> joints; // in the reader's joint list order
};

b2JointType jointType(const JointDef& def);
b2JointDef* baseDef(JointDef& def);
} // namespace halvex
