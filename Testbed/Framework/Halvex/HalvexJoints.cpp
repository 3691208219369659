// Joint kinds: each reads the keys of its table in HalvexJointKeys.h.
#include "HalvexCompat.h"
#include "HalvexDecoder.h"
#include "HalvexJointKeys.h"
#include "HalvexLimits.h"

#include <cmath>
#include <type_traits>
#include <variant>
#include <vector>

namespace halvex
{
namespace
{
float massOf(const JointContext& context, int body)
{
    return context.bodyMasses[static_cast<size_t>(body)];
}

// The keys of each joint kind, in the order of jointKinds(): those every joint has and its own.
// What the writer writes for information reads back as a known key too.
std::vector<KeySet> jointKeySets()
{
    using J = keys::Joint;
    std::vector<KeySet> sets;
    for (const JointKind& kind : jointKinds())
    {
        std::vector<const char*> known = {J::type, J::bodyA, J::bodyB, J::collideConnected,
                                          J::name};
        for (const JointKey& key : kind.keys)
        {
            known.push_back(key.key);
        }
        sets.emplace_back(known.data(), known.size());
    }
    return sets;
}
} // namespace

b2JointType jointType(const JointDef& def)
{
    return std::visit(
        [](const auto& kind) -> b2JointType
        {
            if constexpr (std::is_same_v<std::decay_t<decltype(kind)>, std::monostate>)
            {
                return e_unknownJoint;
            }
            else
            {
                return kind.type;
            }
        },
        def);
}

b2JointDef* baseDef(JointDef& def)
{
    return std::visit(
        [](auto& kind) -> b2JointDef*
        {
            if constexpr (std::is_same_v<std::decay_t<decltype(kind)>, std::monostate>)
            {
                return nullptr;
            }
            else
            {
                return &kind;
            }
        },
        def);
}

template <class Node>
bool JointDecoder<Node>::decodeJoint(const Node& joint, const JointContext& context,
                                     JointPlan& plan)
{
    using K = keys::Joint;
    std::string type;
    if (!index(joint, K::bodyA, plan.bodyA) || !index(joint, K::bodyB, plan.bodyB) ||
        !text(joint, K::type, type))
    {
        return false;
    }
    int bodyCount = static_cast<int>(context.bodyMasses.size());
    if (plan.bodyA < 0 || plan.bodyA >= bodyCount || plan.bodyB < 0 || plan.bodyB >= bodyCount)
    {
        warn("skipped: \"bodyA\" or \"bodyB\" names no body");
        return true;
    }
    if (!decodeJointKind(type, joint, context, plan))
    {
        return false;
    }
    b2JointDef* def = baseDef(plan.def);
    if (!def)
    {
        return true;
    }
    // A gear joint takes its bodies from its two joints, which may share body B.
    if (plan.bodyA == plan.bodyB && jointType(plan.def) != e_gearJoint)
    {
        return fail(quoted(K::bodyA) + " and " + quoted(K::bodyB) + " are both body " +
                    std::to_string(plan.bodyA));
    }
    return withinLeverage(context, plan) &&
           flag(joint, K::collideConnected, false, def->collideConnected) &&
           text(joint, K::name, plan.name);
}

namespace
{
struct Arm
{
    int body;
    b2Vec2 anchor; // in the body's own coordinates
};

// The bodies the joint's solver moves, with the anchor on each: a mouse joint
// moves only body B, and a gear has no anchors of its own.
std::vector<Arm> armsOf(const JointContext& context, const JointPlan& plan)
{
    return std::visit(
        [&](const auto& def) -> std::vector<Arm>
        {
            using Def = std::decay_t<decltype(def)>;
            if constexpr (std::is_same_v<Def, b2MouseJointDef>)
            {
                const b2Transform& body = context.bodyTransforms[static_cast<size_t>(plan.bodyB)];
                return {{plan.bodyB, b2MulT(body, def.target)}};
            }
            else if constexpr (std::is_same_v<Def, std::monostate> ||
                               std::is_same_v<Def, b2GearJointDef>)
            {
                return {};
            }
            else if constexpr (std::is_same_v<Def, b2MotorJointDef>)
            {
                // A motor joint pushes each body at its centre of mass.
                auto centre = [&context](int body)
                { return context.bodyInverses[static_cast<size_t>(body)].centre; };
                return {{plan.bodyA, centre(plan.bodyA)}, {plan.bodyB, centre(plan.bodyB)}};
            }
            else
            {
                return {{plan.bodyA, def.localAnchorA}, {plan.bodyB, def.localAnchorB}};
            }
        },
        plan.def);
}

float leverage(const BodyInverses& body, b2Vec2 anchor)
{
    return body.mass + body.inertia * b2DistanceSquared(anchor, body.centre);
}
} // namespace

template <class Node>
bool JointDecoder<Node>::withinLeverage(const JointContext& context, const JointPlan& plan)
{
    for (const Arm& arm : armsOf(context, plan))
    {
        float value = leverage(context.bodyInverses[static_cast<size_t>(arm.body)], arm.anchor);
        if (!(value <= limits::k_maxLeverage))
        {
            return fail("body " + std::to_string(arm.body) +
                        " is too light for this joint: 1 / mass + (distance from its centre to "
                        "the anchor)^2 / rotational inertia is " +
                        number(value) + ", beyond " + number(limits::k_maxLeverage) +
                        ", where the joint solver overflows");
        }
    }
    return true;
}

template <class Node>
bool JointDecoder<Node>::decodeJointKind(const std::string& type, const Node& joint,
                                         const JointContext& context, JointPlan& plan)
{
    using Decode = bool (JointDecoder<Node>::*)(const Node&, const JointContext&, JointPlan&);
    // The decoder of each kind, in the order of jointKinds().
    static const Decode k_decoders[] = {
        &JointDecoder<Node>::decodeRevolute, &JointDecoder<Node>::decodePrismatic,
        &JointDecoder<Node>::decodeDistance, &JointDecoder<Node>::decodePulley,
        &JointDecoder<Node>::decodeMouse,    &JointDecoder<Node>::decodeGear,
        &JointDecoder<Node>::decodeWheel,    &JointDecoder<Node>::decodeWeld,
        &JointDecoder<Node>::decodeFriction, &JointDecoder<Node>::decodeRope,
        &JointDecoder<Node>::decodeMotor,
    };
    static_assert(sizeof k_decoders / sizeof k_decoders[0] == 11, "a decoder for each kind");
    static const std::vector<KeySet> k_known = jointKeySets();
    const std::vector<JointKind>& kinds = jointKinds();
    for (size_t i = 0; i < kinds.size(); ++i)
    {
        if (type == kinds[i].type)
        {
            return knownKeys(joint, k_known[i]) && (this->*k_decoders[i])(joint, context, plan);
        }
    }
    warn("skipped: \"type\" \"" + type + "\" is no joint kind of the format");
    plan.def = std::monostate();
    return true;
}

template <class Node>
bool JointDecoder<Node>::anchors(const Node& joint, b2Vec2& anchorA, b2Vec2& anchorB)
{
    return vector(joint, keys::Joint::anchorA, anchorA) &&
           vector(joint, keys::Joint::anchorB, anchorB);
}

template <class Node>
bool JointDecoder<Node>::spring(const Node& joint, const char* frequencyKey, const char* ratioKey,
                                float massA, float massB, float& frequency, float& ratio)
{
    if (!amount(joint, frequencyKey, frequency) || !amount(joint, ratioKey, ratio))
    {
        return false;
    }
    compat::Softness softness = compat::softnessFromSpring({frequency, ratio}, massA, massB);
    if (!std::isfinite(softness.stiffness) || !std::isfinite(softness.damping))
    {
        return fail(quoted(frequencyKey) + " " + number(frequency) + " and " + quoted(ratioKey) +
                    " " + number(ratio) + " give a stiffness beyond the float range");
    }
    return true;
}

template <class Node>
bool JointDecoder<Node>::decodeRevolute(const Node& joint, const JointContext&, JointPlan& plan)
{
    using K = keys::Revolute;
    b2RevoluteJointDef& def = plan.def.emplace<b2RevoluteJointDef>();
    return anchors(joint, def.localAnchorA, def.localAnchorB) &&
           sized(joint, K::refAngle, 0.0f, def.referenceAngle) &&
           flag(joint, K::enableLimit, false, def.enableLimit) &&
           sized(joint, K::lowerLimit, 0.0f, def.lowerAngle) &&
           sized(joint, K::upperLimit, 0.0f, def.upperAngle) &&
           flag(joint, K::enableMotor, false, def.enableMotor) &&
           sized(joint, K::motorSpeed, 0.0f, def.motorSpeed) &&
           amount(joint, K::maxMotorTorque, def.maxMotorTorque);
}

template <class Node>
bool JointDecoder<Node>::decodePrismatic(const Node& joint, const JointContext&, JointPlan& plan)
{
    using K = keys::Prismatic;
    b2PrismaticJointDef& def = plan.def.emplace<b2PrismaticJointDef>();
    const char* axisKey = present(joint, K::localAxisA) ? K::localAxisA : K::localAxis1;
    if (!anchors(joint, def.localAnchorA, def.localAnchorB) ||
        !vector(joint, axisKey, def.localAxisA) ||
        !sized(joint, K::refAngle, 0.0f, def.referenceAngle) ||
        !flag(joint, K::enableLimit, false, def.enableLimit) ||
        !sized(joint, K::lowerLimit, 0.0f, def.lowerTranslation) ||
        !sized(joint, K::upperLimit, 0.0f, def.upperTranslation) ||
        !flag(joint, K::enableMotor, false, def.enableMotor) ||
        !amount(joint, K::maxMotorForce, def.maxMotorForce) ||
        !sized(joint, K::motorSpeed, 0.0f, def.motorSpeed))
    {
        return false;
    }
    if (def.lowerTranslation > def.upperTranslation)
    {
        return fail(quoted(K::lowerLimit) + " " + number(def.lowerTranslation) + " is above " +
                    quoted(K::upperLimit) + " " + number(def.upperTranslation));
    }
    def.localAxisA = compat::axisNormalisingTo(def.localAxisA);
    return true;
}

template <class Node>
bool JointDecoder<Node>::decodeDistance(const Node& joint, const JointContext& context,
                                        JointPlan& plan)
{
    using K = keys::Distance;
    b2DistanceJointDef& def = plan.def.emplace<b2DistanceJointDef>();
    float restLength = 0.0f;
    float frequency = 0.0f;
    float ratio = 0.0f;
    float massA = massOf(context, plan.bodyA);
    float massB = massOf(context, plan.bodyB);
    if (!anchors(joint, def.localAnchorA, def.localAnchorB) ||
        !length(joint, K::length, restLength) ||
        !spring(joint, K::frequency, K::dampingRatio, massA, massB, frequency, ratio))
    {
        return false;
    }
    compat::setDistanceSpring(def, restLength, {frequency, ratio}, massA, massB);
    return true;
}

template <class Node>
bool JointDecoder<Node>::decodePulley(const Node& joint, const JointContext&, JointPlan& plan)
{
    using K = keys::Pulley;
    b2PulleyJointDef& def = plan.def.emplace<b2PulleyJointDef>();
    if (!vector(joint, K::groundAnchorA, def.groundAnchorA) ||
        !vector(joint, K::groundAnchorB, def.groundAnchorB) ||
        !anchors(joint, def.localAnchorA, def.localAnchorB) ||
        !span(joint, K::lengthA, def.lengthA) || !span(joint, K::lengthB, def.lengthB) ||
        !sized(joint, K::ratio, 0.0f, def.ratio))
    {
        return false;
    }
    if (!(def.ratio > b2_epsilon))
    {
        return fail("pulley " + quoted(K::ratio) + " " + number(def.ratio) + " is not above 0");
    }
    return true;
}

template <class Node>
bool JointDecoder<Node>::decodeMouse(const Node& joint, const JointContext& context,
                                     JointPlan& plan)
{
    using K = keys::Mouse;
    b2MouseJointDef& def = plan.def.emplace<b2MouseJointDef>();
    float frequency = 0.0f;
    float ratio = 0.0f;
    float massA = massOf(context, plan.bodyA);
    float massB = massOf(context, plan.bodyB);
    if (!vector(joint, K::target, plan.mouseTarget) ||
        !vector(joint, keys::Joint::anchorB, def.target) ||
        !amount(joint, K::maxForce, def.maxForce) ||
        !spring(joint, K::frequency, K::dampingRatio, massA, massB, frequency, ratio))
    {
        return false;
    }
    compat::Softness softness = compat::softnessFromSpring({frequency, ratio}, massA, massB);
    def.stiffness = softness.stiffness;
    def.damping = softness.damping;
    def.target = compat::worldPointKeeping(context.bodyTransforms[static_cast<size_t>(plan.bodyB)],
                                           def.target);
    return true;
}

template <class Node>
bool JointDecoder<Node>::gearTarget(const JointContext& context, const char* key, int place)
{
    ReadJoint joint = context.readJoints[static_cast<size_t>(place)];
    if (joint.type != e_revoluteJoint && joint.type != e_prismaticJoint)
    {
        return fail(quoted(key) + " " + std::to_string(place) +
                    " is not a revolute or prismatic joint");
    }
    if (!joint.dynamicBodyB)
    {
        return fail(quoted(key) + " " + std::to_string(place) +
                    " does not have a dynamic body B, which a gear joint turns");
    }
    if (joint.joinsDisabledBody)
    {
        // The solver would look the disabled body up in an island it is not part of.
        return fail(quoted(key) + " " + std::to_string(place) +
                    " joins an inactive body, which a gear joint cannot follow");
    }
    return true;
}

template <class Node>
bool JointDecoder<Node>::decodeGear(const Node& joint, const JointContext& context, JointPlan& plan)
{
    using K = keys::Gear;
    if (!index(joint, K::joint1, plan.joint1) || !index(joint, K::joint2, plan.joint2))
    {
        return false;
    }
    // A gear on a place that holds no joint is skipped, like the joint it names.
    auto created = [&context](int place)
    {
        return static_cast<size_t>(place) < context.readJoints.size() &&
               context.readJoints[static_cast<size_t>(place)].type != e_unknownJoint;
    };
    if (!created(plan.joint1) || !created(plan.joint2))
    {
        warn("skipped: \"joint1\" or \"joint2\" names no joint that was made");
        plan.def = std::monostate();
        return true;
    }
    b2GearJointDef& def = plan.def.emplace<b2GearJointDef>();
    return gearTarget(context, K::joint1, plan.joint1) &&
           gearTarget(context, K::joint2, plan.joint2) && sized(joint, K::ratio, 0.0f, def.ratio);
}

template <class Node>
bool JointDecoder<Node>::decodeWheel(const Node& joint, const JointContext& context,
                                     JointPlan& plan)
{
    using K = keys::Wheel;
    b2WheelJointDef& def = plan.def.emplace<b2WheelJointDef>();
    float frequency = 0.0f;
    float ratio = 0.0f;
    float massA = massOf(context, plan.bodyA);
    float massB = massOf(context, plan.bodyB);
    if (!anchors(joint, def.localAnchorA, def.localAnchorB) ||
        !vector(joint, K::localAxisA, def.localAxisA) ||
        !flag(joint, K::enableMotor, false, def.enableMotor) ||
        !sized(joint, K::motorSpeed, 0.0f, def.motorSpeed) ||
        !amount(joint, K::maxMotorTorque, def.maxMotorTorque) ||
        !spring(joint, K::springFrequency, K::springDampingRatio, massA, massB, frequency, ratio) ||
        !flag(joint, K::enableLimit, false, def.enableLimit) ||
        !sized(joint, K::lowerTranslation, 0.0f, def.lowerTranslation) ||
        !sized(joint, K::upperTranslation, 0.0f, def.upperTranslation))
    {
        return false;
    }
    if (def.lowerTranslation > def.upperTranslation)
    {
        return fail(quoted(K::lowerTranslation) + " " + number(def.lowerTranslation) +
                    " is above " + quoted(K::upperTranslation) + " " +
                    number(def.upperTranslation));
    }
    compat::Softness softness = compat::softnessFromSpring({frequency, ratio}, massA, massB);
    def.stiffness = softness.stiffness;
    def.damping = softness.damping;
    def.localAxisA = compat::unitAxis(def.localAxisA);
    return true;
}

template <class Node>
bool JointDecoder<Node>::decodeWeld(const Node& joint, const JointContext&, JointPlan& plan)
{
    b2WeldJointDef& def = plan.def.emplace<b2WeldJointDef>();
    return anchors(joint, def.localAnchorA, def.localAnchorB) &&
           sized(joint, keys::Weld::refAngle, 0.0f, def.referenceAngle);
}

template <class Node>
bool JointDecoder<Node>::decodeFriction(const Node& joint, const JointContext&, JointPlan& plan)
{
    using K = keys::Friction;
    b2FrictionJointDef& def = plan.def.emplace<b2FrictionJointDef>();
    return anchors(joint, def.localAnchorA, def.localAnchorB) &&
           amount(joint, K::maxForce, def.maxForce) && amount(joint, K::maxTorque, def.maxTorque);
}

template <class Node>
bool JointDecoder<Node>::decodeRope(const Node& joint, const JointContext&, JointPlan& plan)
{
    b2DistanceJointDef& def = plan.def.emplace<b2DistanceJointDef>();
    float maxLength = 0.0f;
    if (!anchors(joint, def.localAnchorA, def.localAnchorB) ||
        !length(joint, keys::Rope::maxLength, maxLength))
    {
        return false;
    }
    compat::setRope(def, maxLength);
    return true;
}

template <class Node>
bool JointDecoder<Node>::decodeMotor(const Node& joint, const JointContext&, JointPlan& plan)
{
    using K = keys::Motor;
    b2MotorJointDef& def = plan.def.emplace<b2MotorJointDef>();
    if (!vector(joint, K::linearOffset, def.linearOffset) ||
        !sized(joint, K::angularOffset, 0.0f, def.angularOffset) ||
        !scalar(joint, K::maxForce, K::maxForceDefault, def.maxForce) ||
        !scalar(joint, K::maxTorque, K::maxTorqueDefault, def.maxTorque) ||
        !scalar(joint, K::correctionFactor, K::correctionFactorDefault, def.correctionFactor))
    {
        return false;
    }
    if (def.maxForce < 0.0f || def.maxTorque < 0.0f)
    {
        const char* key = def.maxForce < 0.0f ? K::maxForce : K::maxTorque;
        return fail(quoted(key) + " is negative (" +
                    number(def.maxForce < 0.0f ? def.maxForce : def.maxTorque) + ")");
    }
    if (!(def.correctionFactor >= 0.0f && def.correctionFactor <= 1.0f))
    {
        return fail(quoted(K::correctionFactor) + " " + number(def.correctionFactor) +
                    " is outside 0 to 1");
    }
    return true;
}

template class JointDecoder<JsonNode>;
template class JointDecoder<RapidNode>;
} // namespace halvex
