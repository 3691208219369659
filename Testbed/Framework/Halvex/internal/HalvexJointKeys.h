// The keys of each joint kind, spelled once for the reader and the writer.
#pragma once

namespace halvex
{
namespace keys
{
// Keys every joint has.
struct Joint
{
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

struct Distance
{
    static constexpr const char* type = "distance";
    static constexpr const char* length = "length";
    static constexpr const char* frequency = "frequency";
    static constexpr const char* dampingRatio = "dampingRatio";
};

struct Rope
{
    static constexpr const char* type = "rope";
    static constexpr const char* maxLength = "maxLength";
};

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
    static constexpr const char* springFrequency = "springFrequency";
    static constexpr const char* springDampingRatio = "springDampingRatio";
    // Limits, added with Box2D 2.4: older documents have none.
    static constexpr const char* enableLimit = "enableLimit";
    static constexpr const char* lowerTranslation = "lowerTranslation";
    static constexpr const char* upperTranslation = "upperTranslation";
};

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

    static constexpr float maxForceDefault = 1.0f;
    static constexpr float maxTorqueDefault = 1.0f;
    static constexpr float correctionFactorDefault = 0.3f;
};
} // namespace keys
} // namespace halvex

#include <box2d/box2d.h>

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

struct JointKey
{
    const char* key;
    KeyUse use;
};

// One joint kind of the format: its "type", the Box2D joint it is built as, and its keys beside
// those every joint has. The decoder takes the keys it knows from here, and the tests check the
// writer, the format reference and the every-kind generator against it, so that a new key is
// one row here and none of them can miss it.
struct JointKind
{
    const char* type;
    b2JointType built;
    std::vector<JointKey> keys;
};

inline const std::vector<JointKind>& jointKinds()
{
    using J = keys::Joint;
    using R = keys::Revolute;
    using P = keys::Prismatic;
    using D = keys::Distance;
    using Y = keys::Pulley;
    using M = keys::Mouse;
    using G = keys::Gear;
    using W = keys::Wheel;
    using F = keys::Friction;
    using O = keys::Motor;
    const KeyUse both = KeyUse::both;
    static const std::vector<JointKind> kinds = {
        {R::type,
         e_revoluteJoint,
         {{J::anchorA, both},
          {J::anchorB, both},
          {R::refAngle, both},
          {R::jointSpeed, KeyUse::writtenOnly},
          {R::enableLimit, both},
          {R::lowerLimit, both},
          {R::upperLimit, both},
          {R::enableMotor, both},
          {R::motorSpeed, both},
          {R::maxMotorTorque, both}}},
        {P::type,
         e_prismaticJoint,
         {{J::anchorA, both},
          {J::anchorB, both},
          {P::localAxisA, both},
          {P::localAxis1, KeyUse::readOnly},
          {P::refAngle, both},
          {P::enableLimit, both},
          {P::lowerLimit, both},
          {P::upperLimit, both},
          {P::enableMotor, both},
          {P::maxMotorForce, both},
          {P::motorSpeed, both}}},
        {D::type,
         e_distanceJoint,
         {{J::anchorA, both}, {J::anchorB, both}, {D::length, both}, {D::frequency, both},
          {D::dampingRatio, both}}},
        {Y::type,
         e_pulleyJoint,
         {{Y::groundAnchorA, both},
          {Y::groundAnchorB, both},
          {J::anchorA, both},
          {J::anchorB, both},
          {Y::lengthA, both},
          {Y::lengthB, both},
          {Y::ratio, both}}},
        // A mouse joint's "anchorA" is taken and ignored, as older documents hold one.
        {M::type,
         e_mouseJoint,
         {{J::anchorA, KeyUse::readOnly},
          {J::anchorB, both},
          {M::target, both},
          {M::maxForce, both},
          {M::frequency, both},
          {M::dampingRatio, both}}},
        {G::type, e_gearJoint, {{G::joint1, both}, {G::joint2, both}, {G::ratio, both}}},
        {W::type,
         e_wheelJoint,
         {{J::anchorA, both},
          {J::anchorB, both},
          {W::localAxisA, both},
          {W::enableMotor, both},
          {W::motorSpeed, both},
          {W::maxMotorTorque, both},
          {W::springFrequency, both},
          {W::springDampingRatio, both},
          {W::enableLimit, both},
          {W::lowerTranslation, both},
          {W::upperTranslation, both}}},
        {keys::Weld::type,
         e_weldJoint,
         {{J::anchorA, both}, {J::anchorB, both}, {keys::Weld::refAngle, both}}},
        {F::type,
         e_frictionJoint,
         {{J::anchorA, both}, {J::anchorB, both}, {F::maxForce, both}, {F::maxTorque, both}}},
        // A rope is Box2D's distance joint with no shortest length.
        {keys::Rope::type,
         e_distanceJoint,
         {{J::anchorA, both}, {J::anchorB, both}, {keys::Rope::maxLength, both}}},
        {O::type,
         e_motorJoint,
         {{O::linearOffset, both},
          {O::angularOffset, both},
          {O::maxForce, both},
          {O::maxTorque, both},
          {O::correctionFactor, both}}},
    };
    return kinds;
}
} // namespace halvex
