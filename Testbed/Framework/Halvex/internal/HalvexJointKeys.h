// The keys of each joint kind, spelled once, and the table of each kind: what each key holds,
// its default and limit, and where it goes in Box2D. The reader, the writer and the tests
// take every kind from here.
#pragma once

namespace halvex
{
namespace keys
{
// Keys every joint has.
struct Joint
{
    // Here "type" is the member's key; in the structs below the same constant is the value stored
    // under it. codec::member wraps keys in Json::StaticString, which keeps the pointer without
    // copying, so keys must be literals or live as long.
    static constexpr const char* type = "type";
    static constexpr const char* bodyA = "bodyA";
    static constexpr const char* bodyB = "bodyB";
    static constexpr const char* collideConnected = "collideConnected";
    static constexpr const char* name = "name";
    static constexpr const char* anchorA = "anchorA";
    static constexpr const char* anchorB = "anchorB";
};

struct Revolute
{
    static constexpr const char* type = "revolute";
    static constexpr const char* refAngle = "refAngle";
    static constexpr const char* jointSpeed = "jointSpeed"; // written for information only
    static constexpr const char* enableLimit = "enableLimit";
    static constexpr const char* lowerLimit = "lowerLimit";
    static constexpr const char* upperLimit = "upperLimit";
    static constexpr const char* enableMotor = "enableMotor";
    static constexpr const char* motorSpeed = "motorSpeed";
    static constexpr const char* maxMotorTorque = "maxMotorTorque";
};

// The motor's strength is a force here, so its key is maxMotorForce, where revolute and wheel
// joints use maxMotorTorque.
struct Prismatic
{
    static constexpr const char* type = "prismatic";
    static constexpr const char* localAxisA = "localAxisA";
    static constexpr const char* localAxis1 = "localAxis1"; // the older spelling, read only
    static constexpr const char* refAngle = "refAngle";
    static constexpr const char* enableLimit = "enableLimit";
    static constexpr const char* lowerLimit = "lowerLimit";
    static constexpr const char* upperLimit = "upperLimit";
    static constexpr const char* enableMotor = "enableMotor";
    static constexpr const char* maxMotorForce = "maxMotorForce";
    static constexpr const char* motorSpeed = "motorSpeed";
};

// Box2D takes stiffness and damping, so the spring is converted with the mass between the bodies.
// Two dynamic bodies of mass 2 have a reduced mass of 1; at 2 Hz and ratio 0.5 that gives a
// stiffness of about 158 and a damping of about 12.6. Frequency 0 means a rigid rod.
struct Distance
{
    static constexpr const char* type = "distance";
    static constexpr const char* length = "length";
    static constexpr const char* frequency = "frequency";
    static constexpr const char* dampingRatio = "dampingRatio";
};

// Box2D 2.4 has no rope joint: a rope is set up as a distance joint with a maximum length, and
// writesAsRope tells which distance joints go back under this type.
struct Rope
{
    static constexpr const char* type = "rope";
    static constexpr const char* maxLength = "maxLength";
};

// The joint keeps lengthA + ratio * lengthB constant: with 3, 4 and ratio 2 the total is 11, so
// lengthening A by 2 shortens B by 1. Ground anchors are world points, unlike the body anchors.
struct Pulley
{
    static constexpr const char* type = "pulley";
    static constexpr const char* groundAnchorA = "groundAnchorA";
    static constexpr const char* groundAnchorB = "groundAnchorB";
    static constexpr const char* lengthA = "lengthA";
    static constexpr const char* lengthB = "lengthB";
    static constexpr const char* ratio = "ratio";
};

struct Mouse
{
    static constexpr const char* type = "mouse";
    static constexpr const char* target = "target";
    static constexpr const char* maxForce = "maxForce";
    static constexpr const char* frequency = "frequency";
    static constexpr const char* dampingRatio = "dampingRatio";
};

// joint1 and joint2 are places in the document's joint list, not names. Box2D accepts only
// revolute and prismatic joints there.
struct Gear
{
    static constexpr const char* type = "gear";
    static constexpr const char* joint1 = "joint1";
    static constexpr const char* joint2 = "joint2";
    static constexpr const char* ratio = "ratio";
};

struct Wheel
{
    static constexpr const char* type = "wheel";
    static constexpr const char* localAxisA = "localAxisA";
    static constexpr const char* enableMotor = "enableMotor";
    static constexpr const char* motorSpeed = "motorSpeed";
    static constexpr const char* maxMotorTorque = "maxMotorTorque";
    // Prefixed, unlike the plain frequency and dampingRatio of distance and mouse joints, so the
    // keys are not interchangeable.
    static constexpr const char* springFrequency = "springFrequency";
    static constexpr const char* springDampingRatio = "springDampingRatio";
    // Limits, added with Box2D 2.4: older documents have none.
    static constexpr const char* enableLimit = "enableLimit";
    static constexpr const char* lowerTranslation = "lowerTranslation";
    static constexpr const char* upperTranslation = "upperTranslation";
};

// Has no spring keys, so a soft weld reads back rigid.
struct Weld
{
    static constexpr const char* type = "weld";
    static constexpr const char* refAngle = "refAngle";
};

struct Friction
{
    static constexpr const char* type = "friction";
    static constexpr const char* maxForce = "maxForce";
    static constexpr const char* maxTorque = "maxTorque";
};
// Added to the format for Box2D's motor joint, with the definition's defaults.
struct Motor
{
    static constexpr const char* type = "motor";
    static constexpr const char* linearOffset = "linearOffset";
    static constexpr const char* angularOffset = "angularOffset";
    static constexpr const char* maxForce = "maxForce";
    static constexpr const char* maxTorque = "maxTorque";
    static constexpr const char* correctionFactor = "correctionFactor";

    // Zero would be a poor fallback for these: without force or torque the joint moves nothing,
    // and a correction factor of 0 never removes a position error. Box2D requires that factor to
    // lie from 0 to 1.
    static constexpr float maxForceDefault = 1.0f;
    static constexpr float maxTorqueDefault = 1.0f;
    static constexpr float correctionFactorDefault = 0.3f;
};
} // namespace keys
} // namespace halvex

#include "HalvexCompat.h"
#include "HalvexLimits.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <type_traits>
#include <variant>
#include <vector>

namespace halvex
{
// Which way a kind's key goes.
enum class KeyUse
{
    both,        // written and read
    readOnly,    // an older spelling the reader still takes
    writtenOnly, // written for information, never read
};

// What a key holds and what the reader accepts of it.
enum class Form
{
    flag,
    vector,   // two numbers, each within k_limits.maxSize
    scalar,   // a number within k_limits.maxSize: a position, an angle, a limit, a speed
    amount,   // a number of 0 or more: a force, a torque, a frequency, a damping ratio
    length,   // 0 or more, within k_limits.maxSize
    span,     // 0 or more, within k_limits.maxSpan
    fraction, // 0 to 1
    real,     // a scalar written as a decimal double in either spelling
    index,    // a place in the document's joint list, read by the kind's own code
};

// What the format holds that reaches Box2D only through the kind's own conversion: a distance
// joint's spring, a rope's length, a mouse joint's target.
struct Unmapped
{
    float length = 0.0f;
    float frequency = 0.0f;
    float dampingRatio = 0.0f;
    b2Vec2 target{0.0f, 0.0f};
};

// What the every-kind generator draws for a key: a flag set with a chance, or a number between
// two bounds. A key it does not draw is set by the kind's geometry. It draws in the order of the
// rows, so a row moved gives every seed another world.
struct Draw
{
    bool drawn = false;
    float low = 0.0f;
    float high = 0.0f;

    static constexpr Draw chance(float p) { return {true, p, p}; }
    static constexpr Draw uniform(float low, float high) { return {true, low, high}; }
};

// The visitor of a variant's alternatives, one callable each.
template <class... Callables> struct Overloaded : Callables...
{
    using Callables::operator()...;
};
template <class... Callables> Overloaded(Callables...) -> Overloaded<Callables...>;

// A live joint's getter as a plain function, so that a row can hold any of them.
template <class Method> struct Getter;
template <class Joint, class Value> struct Getter<Value (Joint::*)() const>
{
    using Of = Joint;
    using Gives = std::decay_t<Value>;
};
template <auto method>
typename Getter<decltype(method)>::Gives get(typename Getter<decltype(method)>::Of& joint)
{
    return (joint.*method)();
}

// One key of a kind: what it holds, where the reader puts it (a member of the kind's Box2D
// definition, a value the kind converts, or nowhere) and what the writer writes for it (the live
// joint's value, or nothing where the kind writes it itself).
template <class Def, class Joint> struct JointRow
{
    using Into = std::variant<std::monostate, bool Def::*, float Def::*, b2Vec2 Def::*,
                              float Unmapped::*, b2Vec2 Unmapped::*>;
    using From =
        std::variant<std::monostate, bool (*)(Joint&), float (*)(Joint&), b2Vec2 (*)(Joint&)>;

    const char* key;
    Form form;
    Into into;
    From from;
    float fallback = 0.0f; // when the key is missing
    Draw draw = {};
    KeyUse use = KeyUse::both;
    const char* olderSpelling = nullptr; // read where the key is missing
};

// One joint kind of the format: its "type", the Box2D joint it is built as, and its keys beside
// those every joint has.
template <class Def, class Joint> struct JointTable
{
    using Definition = Def;
    const char* type;
    b2JointType built;
    std::vector<JointRow<Def, Joint>> rows;
};

namespace tables
{
// The body-local anchors most kinds start with.
template <class Def, class Joint>
std::vector<JointRow<Def, Joint>> anchored(std::vector<JointRow<Def, Joint>> rows)
{
    using J = keys::Joint;
    rows.insert(rows.begin(),
                {{J::anchorA, Form::vector, &Def::localAnchorA, &get<&Joint::GetLocalAnchorA>},
                 {J::anchorB, Form::vector, &Def::localAnchorB, &get<&Joint::GetLocalAnchorB>}});
    return rows;
}

inline const JointTable<b2RevoluteJointDef, b2RevoluteJoint>& revolute()
{
    using K = keys::Revolute;
    using D = b2RevoluteJointDef;
    using J = b2RevoluteJoint;
    static const JointTable<D, J> table = {
        K::type, e_revoluteJoint,
        anchored<D, J>({
            {K::refAngle, Form::scalar, &D::referenceAngle, &get<&J::GetReferenceAngle>},
            {K::jointSpeed,
             Form::scalar,
             std::monostate(),
             &get<&J::GetJointSpeed>,
             0.0f,
             {},
             KeyUse::writtenOnly},
            {K::enableLimit, Form::flag, &D::enableLimit, &get<&J::IsLimitEnabled>, 0.0f,
             Draw::chance(0.5f)},
            {K::lowerLimit, Form::scalar, &D::lowerAngle, &get<&J::GetLowerLimit>, 0.0f,
             Draw::uniform(-1.0f, 0.0f)},
            {K::upperLimit, Form::scalar, &D::upperAngle, &get<&J::GetUpperLimit>, 0.0f,
             Draw::uniform(0.0f, 1.0f)},
            {K::enableMotor, Form::flag, &D::enableMotor, &get<&J::IsMotorEnabled>, 0.0f,
             Draw::chance(0.5f)},
            {K::motorSpeed, Form::scalar, &D::motorSpeed, &get<&J::GetMotorSpeed>, 0.0f,
             Draw::uniform(-2.0f, 2.0f)},
            {K::maxMotorTorque, Form::amount, &D::maxMotorTorque, &get<&J::GetMaxMotorTorque>, 0.0f,
             Draw::uniform(0.0f, 50.0f)},
        })};
    return table;
}

inline const JointTable<b2PrismaticJointDef, b2PrismaticJoint>& prismatic()
{
    using K = keys::Prismatic;
    using D = b2PrismaticJointDef;
    using J = b2PrismaticJoint;
    static const JointTable<D, J> table = {
        K::type, e_prismaticJoint,
        anchored<D, J>({
            {K::localAxisA,
             Form::vector,
             &D::localAxisA,
             &get<&J::GetLocalAxisA>,
             0.0f,
             {},
             KeyUse::both,
             K::localAxis1},
            {K::localAxis1,
             Form::vector,
             std::monostate(),
             std::monostate(),
             0.0f,
             {},
             KeyUse::readOnly},
            {K::refAngle, Form::scalar, &D::referenceAngle, &get<&J::GetReferenceAngle>},
            {K::enableLimit, Form::flag, &D::enableLimit, &get<&J::IsLimitEnabled>, 0.0f,
             Draw::chance(0.5f)},
            {K::lowerLimit, Form::scalar, &D::lowerTranslation, &get<&J::GetLowerLimit>, 0.0f,
             Draw::uniform(-2.0f, 0.0f)},
            {K::upperLimit, Form::scalar, &D::upperTranslation, &get<&J::GetUpperLimit>, 0.0f,
             Draw::uniform(0.0f, 2.0f)},
            {K::enableMotor, Form::flag, &D::enableMotor, &get<&J::IsMotorEnabled>, 0.0f,
             Draw::chance(0.5f)},
            {K::motorSpeed, Form::scalar, &D::motorSpeed, &get<&J::GetMotorSpeed>, 0.0f,
             Draw::uniform(-2.0f, 2.0f)},
            {K::maxMotorForce, Form::amount, &D::maxMotorForce, &get<&J::GetMaxMotorForce>, 0.0f,
             Draw::uniform(0.0f, 50.0f)},
        })};
    return table;
}

// A distance joint's spring goes through the kind's conversion to stiffness and damping.
inline const JointTable<b2DistanceJointDef, b2DistanceJoint>& distance()
{
    using K = keys::Distance;
    using D = b2DistanceJointDef;
    using J = b2DistanceJoint;
    static const JointTable<D, J> table = {
        K::type, e_distanceJoint,
        anchored<D, J>({
            {K::length, Form::length, &Unmapped::length, &get<&J::GetLength>},
            {K::dampingRatio, Form::amount, &Unmapped::dampingRatio, std::monostate(), 0.0f,
             Draw::uniform(0.0f, 1.0f)},
            {K::frequency, Form::amount, &Unmapped::frequency, std::monostate(), 0.0f,
             Draw::uniform(0.5f, 8.0f)},
        })};
    return table;
}

// The library keeps a pulley's anchors on the bodies but reports them in world coordinates.
inline const JointTable<b2PulleyJointDef, b2PulleyJoint>& pulley()
{
    using K = keys::Pulley;
    using D = b2PulleyJointDef;
    using J = b2PulleyJoint;
    static const JointTable<D, J> table = {
        K::type,
        e_pulleyJoint,
        {
            {K::groundAnchorA, Form::vector, &D::groundAnchorA, &get<&J::GetGroundAnchorA>},
            {K::groundAnchorB, Form::vector, &D::groundAnchorB, &get<&J::GetGroundAnchorB>},
            {keys::Joint::anchorA, Form::vector, &D::localAnchorA,
             +[](J& joint) {
                 return compat::localPointOnto(joint.GetBodyA()->GetTransform(),
                                               joint.GetAnchorA());
             }},
            {keys::Joint::anchorB, Form::vector, &D::localAnchorB,
             +[](J& joint) {
                 return compat::localPointOnto(joint.GetBodyB()->GetTransform(),
                                               joint.GetAnchorB());
             }},
            {K::lengthA, Form::span, &D::lengthA, &get<&J::GetCurrentLengthA>},
            {K::lengthB, Form::span, &D::lengthB, &get<&J::GetCurrentLengthB>},
            {K::ratio, Form::scalar, &D::ratio, &get<&J::GetRatio>, 0.0f,
             Draw::uniform(0.5f, 2.0f)},
        }};
    return table;
}

// A mouse joint's "anchorB" is the held point of body B in world coordinates, which is Box2D's
// "target" of the definition; the format's "target" is where it pulls towards.
inline const JointTable<b2MouseJointDef, b2MouseJoint>& mouse()
{
    using K = keys::Mouse;
    using D = b2MouseJointDef;
    using J = b2MouseJoint;
    static const JointTable<D, J> table = {
        K::type,
        e_mouseJoint,
        {
            // Taken and ignored, as older documents hold one.
            {keys::Joint::anchorA,
             Form::vector,
             std::monostate(),
             std::monostate(),
             0.0f,
             {},
             KeyUse::readOnly},
            {K::target, Form::vector, &Unmapped::target, &get<&J::GetTarget>},
            {keys::Joint::anchorB, Form::vector, &D::target, &get<&J::GetAnchorB>},
            {K::maxForce, Form::amount, &D::maxForce, &get<&J::GetMaxForce>, 0.0f,
             Draw::uniform(0.0f, 500.0f)},
            {K::dampingRatio, Form::amount, &Unmapped::dampingRatio, std::monostate(), 0.0f,
             Draw::uniform(0.0f, 1.0f)},
            {K::frequency, Form::amount, &Unmapped::frequency, std::monostate(), 0.0f,
             Draw::uniform(0.5f, 8.0f)},
        }};
    return table;
}

// A gear's joints are places in the joint list, read and written by the kind's own code; the
// generator draws the ratio's size and then its sign.
inline const JointTable<b2GearJointDef, b2GearJoint>& gear()
{
    using K = keys::Gear;
    using D = b2GearJointDef;
    using J = b2GearJoint;
    static const JointTable<D, J> table = {
        K::type,
        e_gearJoint,
        {
            {K::joint1, Form::index, std::monostate(), std::monostate()},
            {K::joint2, Form::index, std::monostate(), std::monostate()},
            {K::ratio, Form::real, &D::ratio, &get<&J::GetRatio>, 0.0f, Draw::uniform(0.5f, 2.0f)},
        }};
    return table;
}

inline const JointTable<b2WheelJointDef, b2WheelJoint>& wheel()
{
    using K = keys::Wheel;
    using D = b2WheelJointDef;
    using J = b2WheelJoint;
    static const JointTable<D, J> table = {
        K::type, e_wheelJoint,
        anchored<D, J>({
            {K::localAxisA, Form::vector, &D::localAxisA, &get<&J::GetLocalAxisA>},
            {K::enableMotor, Form::flag, &D::enableMotor, &get<&J::IsMotorEnabled>, 0.0f,
             Draw::chance(0.5f)},
            {K::motorSpeed, Form::scalar, &D::motorSpeed, &get<&J::GetMotorSpeed>, 0.0f,
             Draw::uniform(-5.0f, 5.0f)},
            {K::maxMotorTorque, Form::amount, &D::maxMotorTorque, &get<&J::GetMaxMotorTorque>, 0.0f,
             Draw::uniform(0.0f, 20.0f)},
            {K::springDampingRatio, Form::amount, &Unmapped::dampingRatio, std::monostate(), 0.0f,
             Draw::uniform(0.0f, 1.0f)},
            {K::springFrequency, Form::amount, &Unmapped::frequency, std::monostate(), 0.0f,
             Draw::uniform(0.5f, 8.0f)},
            {K::enableLimit, Form::flag, &D::enableLimit, &get<&J::IsLimitEnabled>, 0.0f,
             Draw::chance(0.5f)},
            {K::lowerTranslation, Form::scalar, &D::lowerTranslation, &get<&J::GetLowerLimit>, 0.0f,
             Draw::uniform(-1.0f, 0.0f)},
            {K::upperTranslation, Form::scalar, &D::upperTranslation, &get<&J::GetUpperLimit>, 0.0f,
             Draw::uniform(0.0f, 1.0f)},
        })};
    return table;
}

inline const JointTable<b2WeldJointDef, b2WeldJoint>& weld()
{
    using K = keys::Weld;
    using D = b2WeldJointDef;
    using J = b2WeldJoint;
    static const JointTable<D, J> table = {
        K::type, e_weldJoint,
        anchored<D, J>({
            {K::refAngle, Form::scalar, &D::referenceAngle, &get<&J::GetReferenceAngle>},
        })};
    return table;
}

inline const JointTable<b2FrictionJointDef, b2FrictionJoint>& friction()
{
    using K = keys::Friction;
    using D = b2FrictionJointDef;
    using J = b2FrictionJoint;
    static const JointTable<D, J> table = {
        K::type, e_frictionJoint,
        anchored<D, J>({
            {K::maxForce, Form::amount, &D::maxForce, &get<&J::GetMaxForce>, 0.0f,
             Draw::uniform(0.0f, 10.0f)},
            {K::maxTorque, Form::amount, &D::maxTorque, &get<&J::GetMaxTorque>, 0.0f,
             Draw::uniform(0.0f, 10.0f)},
        })};
    return table;
}

// A rope is Box2D's distance joint with no shortest length; one longer than any readable
// length never pulls either.
inline const JointTable<b2DistanceJointDef, b2DistanceJoint>& rope()
{
    using D = b2DistanceJointDef;
    using J = b2DistanceJoint;
    static const JointTable<D, J> table = {
        keys::Rope::type, e_distanceJoint,
        anchored<D, J>({
            {keys::Rope::maxLength, Form::length, &Unmapped::length,
             +[](J& joint) { return std::min(joint.GetMaxLength(), limits::k_maxSize); }},
        })};
    return table;
}

inline const JointTable<b2MotorJointDef, b2MotorJoint>& motor()
{
    using K = keys::Motor;
    using D = b2MotorJointDef;
    using J = b2MotorJoint;
    static const JointTable<D, J> table = {
        K::type,
        e_motorJoint,
        {
            {K::linearOffset, Form::vector, &D::linearOffset, &get<&J::GetLinearOffset>},
            {K::angularOffset, Form::scalar, &D::angularOffset, &get<&J::GetAngularOffset>},
            {K::maxForce, Form::amount, &D::maxForce, &get<&J::GetMaxForce>, K::maxForceDefault,
             Draw::uniform(0.0f, 100.0f)},
            {K::maxTorque, Form::amount, &D::maxTorque, &get<&J::GetMaxTorque>, K::maxTorqueDefault,
             Draw::uniform(0.0f, 20.0f)},
            {K::correctionFactor, Form::fraction, &D::correctionFactor,
             &get<&J::GetCorrectionFactor>, K::correctionFactorDefault, Draw::uniform(0.0f, 1.0f)},
        }};
    return table;
}
} // namespace tables

// A key of a kind as the checks that need no Box2D types see it.
struct JointKey
{
    const char* key;
    KeyUse use;
    Form form;
    float fallback;
};

struct JointKind
{
    const char* type;
    b2JointType built;
    std::vector<JointKey> keys;
};

template <class Def, class Joint> JointKind describe(const JointTable<Def, Joint>& table)
{
    JointKind kind{table.type, table.built, {}};
    for (const JointRow<Def, Joint>& row : table.rows)
    {
        kind.keys.push_back({row.key, row.use, row.form, row.fallback});
    }
    return kind;
}

// Every kind, in the order the decoder dispatches them. The decoder takes the keys it knows from
// here, and the tests check the writer, the format reference and the every-kind generator
// against it.
inline const std::vector<JointKind>& jointKinds()
{
    using namespace tables;
    static const std::vector<JointKind> kinds = {
        describe(revolute()), describe(prismatic()), describe(distance()), describe(pulley()),
        describe(mouse()),    describe(gear()),      describe(wheel()),    describe(weld()),
        describe(friction()), describe(rope()),      describe(motor()),
    };
    return kinds;
}
} // namespace halvex
