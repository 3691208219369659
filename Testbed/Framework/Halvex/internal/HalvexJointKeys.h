// The keys of each joint kind, spelled once for the reader and the writer.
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
