/*
 * Reads, checks and changes the settings of a Box2D joint through two constant tables, one of
 * on/off switches and one of numbers. A joint's type selects its rows, and a row casts the joint
 * to its concrete class before calling Box2D. A number goes through its row's refusal check before
 * the setter runs, and an empty refusal means it is accepted. A joint's settings can also be
 * copied out as plain lists and put back later. Those lists carry no names: a value belongs to a
 * row only by its position, so copying and restoring both depend on table order.
 */
#include "Framework/JointInspector.h"

#include "Halvex.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// The loader's bound on every value of a joint.
constexpr float k_maxSize = halvex::k_limits.maxSize;

// An unchecked downcast: the caller must already know the joint's kind. Rows picked by rowsOf meet
// this, because their kind equals the joint's GetType().
template <typename Joint> Joint* as(b2Joint* joint)
{
    return static_cast<Joint*>(joint);
}

template <typename Joint> const Joint* as(const b2Joint* joint)
{
    return static_cast<const Joint*>(joint);
}

// An empty string accepts the value. NaN and the infinities are refused along with anything beyond
// the bound, so the checks built on this one compare only finite numbers.
std::string anyValue(const b2Joint*, float value)
{
    return std::isfinite(value) && std::fabs(value) <= k_maxSize
               ? ""
               : "a value is finite and within 1e7 of 0";
}

std::string notNegative(const b2Joint* joint, float value)
{
    // The general check goes first and its words win: -2 gets the message about 0 or more, while
    // NaN or -2e30 gets the one about finite values.
    std::string refusal = anyValue(joint, value);
    return refusal.empty() && value < 0.0f ? "this value is 0 or more" : refusal;
}

// Both ends are allowed, so 0 and 1 pass and 1.5 is refused.
std::string share(const b2Joint* joint, float value)
{
    std::string refusal = anyValue(joint, value);
    return refusal.empty() && (value < 0.0f || value > 1.0f) ? "this value is from 0 to 1"
                                                             : refusal;
}

std::string ratio(const b2Joint* joint, float value)
{
    // Negative ratios pass; 0 and -0 are both refused, since they compare equal.
    std::string refusal = anyValue(joint, value);
    return refusal.empty() && value == 0.0f ? "a gear's ratio is not 0" : refusal;
}

// A lower limit not above the upper one, and the upper not below the lower.
template <typename Joint> std::string lowerLimit(const b2Joint* joint, float value)
{
    // Checked against the upper limit the joint holds now, because Box2D asserts that lower is not
    // above upper. With limits 0 and 1, a lower of 1 passes and a lower of 2 is refused until the
    // upper has been raised.
    std::string refusal = anyValue(joint, value);
    return refusal.empty() && value > as<Joint>(joint)->GetUpperLimit()
               ? "the lower limit is not above the upper one"
               : refusal;
}

template <typename Joint> std::string upperLimit(const b2Joint* joint, float value)
{
    std::string refusal = anyValue(joint, value);
    return refusal.empty() && value < as<Joint>(joint)->GetLowerLimit()
               ? "the upper limit is not below the lower one"
               : refusal;
}

// The switches and numbers every kind with a limit and a motor shares.
template <typename Joint> constexpr JointSwitch limitSwitch(b2JointType kind)
{
    // The joint classes offer these calls under the same names but through no common base, hence
    // the template. Joint and kind must stand for the same class, or the cast in the row is wrong.
    return {"Limit", kind, [](const b2Joint* j) { return as<Joint>(j)->IsLimitEnabled(); },
            [](b2Joint* j, bool on) { as<Joint>(j)->EnableLimit(on); }};
}

template <typename Joint> constexpr JointSwitch motorSwitch(b2JointType kind)
{
    return {"Motor", kind, [](const b2Joint* j) { return as<Joint>(j)->IsMotorEnabled(); },
            [](b2Joint* j, bool on) { as<Joint>(j)->EnableMotor(on); }};
}

template <typename Joint> constexpr JointValue lowerRow(b2JointType kind)
{
    // SetLimits takes both limits at once, so the setter passes the other one back as it stands.
    return {"Lower", kind, [](const b2Joint* j) { return as<Joint>(j)->GetLowerLimit(); },
            [](b2Joint* j, float v) { as<Joint>(j)->SetLimits(v, as<Joint>(j)->GetUpperLimit()); },
            lowerLimit<Joint>};
}

template <typename Joint> constexpr JointValue upperRow(b2JointType kind)
{
    return {"Upper", kind, [](const b2Joint* j) { return as<Joint>(j)->GetUpperLimit(); },
            [](b2Joint* j, float v) { as<Joint>(j)->SetLimits(as<Joint>(j)->GetLowerLimit(), v); },
            upperLimit<Joint>};
}

template <typename Joint> constexpr JointValue speedRow(b2JointType kind)
{
    // The sign of the speed is its direction, so negative values are accepted.
    return {"Motor speed", kind, [](const b2Joint* j) { return as<Joint>(j)->GetMotorSpeed(); },
            [](b2Joint* j, float v) { as<Joint>(j)->SetMotorSpeed(v); }, anyValue};
}

template <typename Joint> constexpr JointValue torqueRow(b2JointType kind)
{
    return {"Max torque", kind, [](const b2Joint* j) { return as<Joint>(j)->GetMaxMotorTorque(); },
            [](b2Joint* j, float v) { as<Joint>(j)->SetMaxMotorTorque(v); }, notNegative};
}

// A distance joint is a rod (its lengths equal), a rope (stiffness 0 and shorter at will) or a
// spring; its length is the rod's, the rope's longest or the spring's rest length, as the format
// writes it.
bool isRope(const b2DistanceJoint* joint)
{
    // Decided from the joint's present state, so changing the stiffness can change which length
    // the Length row means: a rope given a stiffness above 0 reads as a spring, by its rest
    // length.
    return joint->GetStiffness() == 0.0f && joint->GetMinLength() < joint->GetMaxLength();
}

float distanceLength(const b2Joint* joint)
{
    const auto* distance = as<b2DistanceJoint>(joint);
    return isRope(distance) ? distance->GetMaxLength() : distance->GetLength();
}

void setDistanceLength(b2Joint* joint, float length)
{
    auto* distance = as<b2DistanceJoint>(joint);
    if (isRope(distance))
    {
        distance->SetMaxLength(length);
        return;
    }
    // Not a rope, so zero stiffness here means that the least and longest lengths leave no slack.
    bool rod = distance->GetStiffness() == 0.0f;
    distance->SetLength(length);
    if (rod)
    {
        // The least length first, so that the longest may shrink below the old least.
        distance->SetMinLength(0.0f);
        // The length is read back because Box2D raises a tiny one to its own minimum, and all
        // three must agree. The longest is set before the least, which Box2D holds at or below it:
        // growing a rod from 3 to 5 the other way round would leave the least at 3.
        distance->SetMaxLength(distance->GetLength());
        distance->SetMinLength(distance->GetLength());
    }
}

const JointSwitch k_switches[] = {
    limitSwitch<b2RevoluteJoint>(e_revoluteJoint),
    motorSwitch<b2RevoluteJoint>(e_revoluteJoint),
    limitSwitch<b2PrismaticJoint>(e_prismaticJoint),
    motorSwitch<b2PrismaticJoint>(e_prismaticJoint),
    limitSwitch<b2WheelJoint>(e_wheelJoint),
    motorSwitch<b2WheelJoint>(e_wheelJoint),
};

// Lower stands before Upper and Length before Stiffness; setJointValues applies rows in this order
// and relies on its second round to settle such pairs.
const JointValue k_values[] = {
    lowerRow<b2RevoluteJoint>(e_revoluteJoint),
    upperRow<b2RevoluteJoint>(e_revoluteJoint),
    speedRow<b2RevoluteJoint>(e_revoluteJoint),
    torqueRow<b2RevoluteJoint>(e_revoluteJoint),
    lowerRow<b2PrismaticJoint>(e_prismaticJoint),
    upperRow<b2PrismaticJoint>(e_prismaticJoint),
    speedRow<b2PrismaticJoint>(e_prismaticJoint),
    {"Max force", e_prismaticJoint,
     [](const b2Joint* j) { return as<b2PrismaticJoint>(j)->GetMaxMotorForce(); },
     [](b2Joint* j, float v) { as<b2PrismaticJoint>(j)->SetMaxMotorForce(v); }, notNegative},
    lowerRow<b2WheelJoint>(e_wheelJoint),
    upperRow<b2WheelJoint>(e_wheelJoint),
    speedRow<b2WheelJoint>(e_wheelJoint),
    torqueRow<b2WheelJoint>(e_wheelJoint),
    {"Stiffness", e_wheelJoint,
     [](const b2Joint* j) { return as<b2WheelJoint>(j)->GetStiffness(); },
     [](b2Joint* j, float v) { as<b2WheelJoint>(j)->SetStiffness(v); }, notNegative},
    {"Damping", e_wheelJoint, [](const b2Joint* j) { return as<b2WheelJoint>(j)->GetDamping(); },
     [](b2Joint* j, float v) { as<b2WheelJoint>(j)->SetDamping(v); }, notNegative},
    {"Length", e_distanceJoint, distanceLength, setDistanceLength, notNegative},
    {"Stiffness", e_distanceJoint,
     [](const b2Joint* j) { return as<b2DistanceJoint>(j)->GetStiffness(); },
     [](b2Joint* j, float v) { as<b2DistanceJoint>(j)->SetStiffness(v); }, notNegative},
    {"Damping", e_distanceJoint,
     [](const b2Joint* j) { return as<b2DistanceJoint>(j)->GetDamping(); },
     [](b2Joint* j, float v) { as<b2DistanceJoint>(j)->SetDamping(v); }, notNegative},
    {"Max force", e_frictionJoint,
     [](const b2Joint* j) { return as<b2FrictionJoint>(j)->GetMaxForce(); },
     [](b2Joint* j, float v) { as<b2FrictionJoint>(j)->SetMaxForce(v); }, notNegative},
    {"Max torque", e_frictionJoint,
     [](const b2Joint* j) { return as<b2FrictionJoint>(j)->GetMaxTorque(); },
     [](b2Joint* j, float v) { as<b2FrictionJoint>(j)->SetMaxTorque(v); }, notNegative},
    {"Angle offset", e_motorJoint,
     [](const b2Joint* j) { return as<b2MotorJoint>(j)->GetAngularOffset(); },
     [](b2Joint* j, float v) { as<b2MotorJoint>(j)->SetAngularOffset(v); }, anyValue},
    {"Max force", e_motorJoint, [](const b2Joint* j) { return as<b2MotorJoint>(j)->GetMaxForce(); },
     [](b2Joint* j, float v) { as<b2MotorJoint>(j)->SetMaxForce(v); }, notNegative},
    {"Max torque", e_motorJoint,
     [](const b2Joint* j) { return as<b2MotorJoint>(j)->GetMaxTorque(); },
     [](b2Joint* j, float v) { as<b2MotorJoint>(j)->SetMaxTorque(v); }, notNegative},
    {"Correction", e_motorJoint,
     [](const b2Joint* j) { return as<b2MotorJoint>(j)->GetCorrectionFactor(); },
     [](b2Joint* j, float v) { as<b2MotorJoint>(j)->SetCorrectionFactor(v); }, share},
    {"Ratio", e_gearJoint, [](const b2Joint* j) { return as<b2GearJoint>(j)->GetRatio(); },
     [](b2Joint* j, float v) { as<b2GearJoint>(j)->SetRatio(v); }, ratio},
};

template <typename Row, size_t N>
std::vector<const Row*> rowsOf(const Row (&table)[N], const b2Joint* joint)
{
    // Rows come out in table order and point into the constant tables, so they stay valid. A kind
    // with no rows, such as a weld joint, gives an empty list.
    std::vector<const Row*> rows;
    for (const Row& row : table)
        if (row.kind == joint->GetType())
            rows.push_back(&row);
    return rows;
}
} // namespace

std::vector<const JointSwitch*> jointSwitches(const b2Joint* joint)
{
    return rowsOf(k_switches, joint);
}

std::vector<const JointValue*> jointValues(const b2Joint* joint)
{
    return rowsOf(k_values, joint);
}

bool setJointValue(b2Joint* joint, const JointValue& row, float value, std::string& error)
{
    // The row must be one for this joint's kind. A refusal leaves the joint untouched and its
    // reason in error; success leaves error empty.
    error = row.refusal(joint, value);
    if (!error.empty())
        return false;
    row.set(joint, value);
    // Box2D does not solve joints between sleeping bodies, so without this a new value could show
    // no effect until something else woke them.
    joint->GetBodyA()->SetAwake(true);
    joint->GetBodyB()->SetAwake(true);
    return true;
}

bool JointValues::operator==(const JointValues& other) const
{
    // Compares bits, not numbers: a NaN equals the same NaN, while 0 and -0 differ. Lists of
    // different lengths are unequal.
    auto sameBits = [](float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    return switches == other.switches &&
           std::equal(values.begin(), values.end(), other.values.begin(), other.values.end(),
                      sameBits);
}

JointValues jointValuesOf(const b2Joint* joint)
{
    JointValues held;
    for (const JointSwitch* row : jointSwitches(joint))
        held.switches.push_back(row->get(joint));
    for (const JointValue* row : jointValues(joint))
        held.values.push_back(row->get(joint));
    return held;
}

// Puts back what jointValuesOf copied. For limits at 0 and 1 with 2 and 3 wanted, round one
// refuses the lower 2, being above 1, and sets the upper to 3; round two then takes the 2.
bool setJointValues(b2Joint* joint, const JointValues& values)
{
    std::vector<const JointSwitch*> switches = jointSwitches(joint);
    std::vector<const JointValue*> rows = jointValues(joint);
    // Lists of another shape cannot be matched to rows by position, so they are turned down before
    // anything changes.
    if (switches.size() != values.switches.size() || rows.size() != values.values.size())
        return false;
    for (size_t i = 0; i < switches.size(); ++i)
        switches[i]->set(joint, values.switches[i]);
    // Two rounds: a value its neighbour refuses in the first is taken in the second.
    for (int round = 0; round < 2; ++round)
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i]->get(joint) != values.values[i] &&
                rows[i]->refusal(joint, values.values[i]).empty())
                rows[i]->set(joint, values.values[i]);
    // Refusals along the way are not reported, so the result is judged by reading the joint again.
    // On false here, some of the values may already have been applied.
    return jointValuesOf(joint) == values;
}
