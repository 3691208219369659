// Joint kinds: each reads the keys of its table in HalvexJointKeys.h, and checks what spans
// keys or converts them for Box2D.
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
// Does no range check of its own: body must already have passed the test in decodeJoint().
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
        // One set is added per kind, because decodeJointKind() picks the set by the position of
        // the kind.
        sets.emplace_back(known.data(), known.size());
    }
    return sets;
}
} // namespace

// An empty plan has no definition and reports e_unknownJoint; any other gives the type its Box2D
// constructor set. A rope therefore reports e_distanceJoint, since decodeRope() fills a distance
// definition.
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

// The pointer leads into the variant itself, so it is valid until def is given another value; null
// means that no joint is to be made.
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

// Returns false for a refusal alone. True with an empty plan.def means the joint was skipped with
// a warning, so a caller has to look at the definition before making a joint.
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
    // Comes before the kind is decoded, because the decoders index masses and transforms by these
    // two numbers. index() has turned an unusable number into -1, which is caught here as well.
    // The joint's other keys are not checked when it is skipped here.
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
    // Empty when the kind is unknown or a gear names a joint that was not made; the warning has
    // been given by then.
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
    // Needs the finished definition, as the anchors come from it. The two fields shared by all
    // kinds are read last, through the base definition.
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
                // The target is a world point while Arm holds body coordinates, so it is taken
                // back through the transform of body B.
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
                // With the anchor at the centre the distance is 0, so leverage() is left with the
                // inverse mass alone.
                return {{plan.bodyA, centre(plan.bodyA)}, {plan.bodyB, centre(plan.bodyB)}};
            }
            else
            {
                return {{plan.bodyA, def.localAnchorA}, {plan.bodyB, def.localAnchorB}};
            }
        },
        plan.def);
}

// Both members of body are inverses. With mass 2, rotational inertia 0.5 and an anchor 3 from the
// centre this is 0.5 + 2 * 9 = 18.5, so a distant anchor on a body that turns easily counts far
// more than its mass.
float leverage(const BodyInverses& body, b2Vec2 anchor)
{
    return body.mass + body.inertia * b2DistanceSquared(anchor, body.centre);
}
} // namespace

template <class Node>
bool JointDecoder<Node>::withinLeverage(const JointContext& context, const JointPlan& plan)
{
    // Body A comes first where both are moved, so it is the one named if both are too light. A
    // gear has no arms and passes.
    for (const Arm& arm : armsOf(context, plan))
    {
        float value = leverage(context.bodyInverses[static_cast<size_t>(arm.body)], arm.anchor);
        // Written as a negated comparison so that a NaN is refused too; "value > limit" would let
        // it through.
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

// Finds the kind by its name and uses its position to pick both the known keys and the decoder.
// Keys are checked first, so in strict mode an unknown key is refused before any value of the
// joint's own table is read.
template <class Node>
bool JointDecoder<Node>::decodeJointKind(const std::string& type, const Node& joint,
                                         const JointContext& context, JointPlan& plan)
{
    using Decode = bool (JointDecoder<Node>::*)(const Node&, const JointContext&, JointPlan&);
    // The decoder of each kind, in the order of jointKinds().
    using D = JointDecoder<Node>;
    static const Decode k_decoders[] = {
        &D::template decodePlain<&tables::revolute>,
        &D::decodePrismatic,
        &D::decodeDistance,
        &D::decodePulley,
        &D::decodeMouse,
        &D::decodeGear,
        &D::decodeWheel,
        &D::template decodePlain<&tables::weld>,
        &D::template decodePlain<&tables::friction>,
        &D::decodeRope,
        &D::template decodePlain<&tables::motor>,
    };
    // Counts the decoders but cannot see their order. A new kind needs its entry at the same
    // position here as in jointKinds(), or joints would be read by the decoder of another kind.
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
    // Clears whatever the plan held, so decodeJoint() finds no definition and ends without a
    // refusal.
    plan.def = std::monostate();
    return true;
}

// Walks the table and stores each value where its row points: a member of the Box2D definition, or
// a member of Unmapped for values the caller has to convert first. It stops at the first refusal,
// leaving def partly filled.
template <class Node>
template <class Def, class Joint>
bool JointDecoder<Node>::decodeRows(const Node& joint, const JointTable<Def, Joint>& table,
                                    Def& def, Unmapped& unmapped)
{
    for (const JointRow<Def, Joint>& row : table.rows)
    {
        // The current spelling wins when both are present; the older one is used just when the
        // current one is absent. Messages then name the key that was really looked up.
        const char* key =
            row.olderSpelling && !present(joint, row.key) ? row.olderSpelling : row.key;
        auto number = [&](float& out) { return limited(joint, key, row.form, row.fallback, out); };
        auto point = [&](b2Vec2& out) { return vector(joint, key, out); };
        bool read = std::visit(
            Overloaded{
                [](std::monostate) { return true; },
                [&](bool Def::*member)
                { return flag(joint, key, row.fallback != 0.0f, def.*member); },
                [&](float Def::*member) { return number(def.*member); },
                [&](b2Vec2 Def::*member) { return point(def.*member); },
                [&](float Unmapped::*member) { return number(unmapped.*member); },
                [&](b2Vec2 Unmapped::*member) { return point(unmapped.*member); },
            },
            row.into);
        if (!read)
        {
            return false;
        }
    }
    return true;
}

// Chooses the rule for a number by the form in its row. For amounts the row's fallback applies,
// unlike in amount(), which falls back to 0.
template <class Node>
bool JointDecoder<Node>::limited(const Node& joint, const char* key, Form form, float fallback,
                                 float& out)
{
    switch (form)
    {
    case Form::amount:
        return scalar(joint, key, fallback, out) &&
               (out >= 0.0f || fail(quoted(key) + " is negative (" + number(out) + ")"));
    case Form::length:
        // Lengths and spans ignore the row's fallback: an absent key reads as 0.
        return length(joint, key, out);
    case Form::span:
        return span(joint, key, out);
    case Form::fraction:
        // Both ends are allowed: 0 and 1 pass, 1.5 is refused.
        return scalar(joint, key, fallback, out) &&
               ((out >= 0.0f && out <= 1.0f) ||
                fail(quoted(key) + " " + number(out) + " is outside 0 to 1"));
    default:
        return sized(joint, key, fallback, out);
    }
}

// Equal limits pass, which locks the joint in one place; a lower limit of 2 with an upper of 1 is
// refused. Callers apply it whether or not the joint has its limit switched on.
template <class Node>
bool JointDecoder<Node>::ordered(const char* lowerKey, float lower, const char* upperKey,
                                 float upper)
{
    return lower <= upper || fail(quoted(lowerKey) + " " + number(lower) + " is above " +
                                  quoted(upperKey) + " " + number(upper));
}

// Frequency and damping ratio can each be finite and still give an infinite stiffness or damping
// with these masses, so the test is made on the converted result. Callers run it before they store
// that result in a definition.
template <class Node>
bool JointDecoder<Node>::finiteSpring(const char* frequencyKey, const char* ratioKey,
                                      const Unmapped& spring, float massA, float massB)
{
    compat::Softness softness =
        compat::softnessFromSpring({spring.frequency, spring.dampingRatio}, massA, massB);
    if (!std::isfinite(softness.stiffness) || !std::isfinite(softness.damping))
    {
        return fail(quoted(frequencyKey) + " " + number(spring.frequency) + " and " +
                    quoted(ratioKey) + " " + number(spring.dampingRatio) +
                    " give a stiffness beyond the float range");
    }
    return true;
}

// Serves the kinds whose table is all they need, with no conversion and no check across keys. The
// table function is a template argument, so the definition type follows from it and each use has
// the signature k_decoders expects.
template <class Node>
template <auto table>
bool JointDecoder<Node>::decodePlain(const Node& joint, const JointContext&, JointPlan& plan)
{
    using Def = typename std::decay_t<decltype(table())>::Definition;
    Unmapped unmapped;
    // emplace() starts from a fresh Box2D definition, so nothing stays from an earlier use of the
    // plan; fields without a row keep the defaults of its constructor.
    return decodeRows(joint, table(), plan.def.emplace<Def>(), unmapped);
}

template <class Node>
bool JointDecoder<Node>::decodePrismatic(const Node& joint, const JointContext&, JointPlan& plan)
{
    using K = keys::Prismatic;
    b2PrismaticJointDef& def = plan.def.emplace<b2PrismaticJointDef>();
    Unmapped unmapped;
    if (!decodeRows(joint, tables::prismatic(), def, unmapped) ||
        !ordered(K::lowerLimit, def.lowerTranslation, K::upperLimit, def.upperTranslation))
    {
        return false;
    }
    // Box2D normalises a prismatic axis itself when it makes the joint, so the value stored here
    // is the input to that step and not its result.
    def.localAxisA = compat::axisNormalisingTo(def.localAxisA);
    return true;
}

template <class Node>
bool JointDecoder<Node>::decodeDistance(const Node& joint, const JointContext& context,
                                        JointPlan& plan)
{
    using K = keys::Distance;
    b2DistanceJointDef& def = plan.def.emplace<b2DistanceJointDef>();
    Unmapped spring;
    float massA = massOf(context, plan.bodyA);
    float massB = massOf(context, plan.bodyB);
    if (!decodeRows(joint, tables::distance(), def, spring) ||
        !finiteSpring(K::frequency, K::dampingRatio, spring, massA, massB))
    {
        return false;
    }
    // The rest length and the spring go in together, after the rows, since the definition has no
    // fields for frequency and damping ratio. The masses must be those finiteSpring() tested, or
    // its answer would not cover this conversion.
    compat::setDistanceSpring(def, spring.length, {spring.frequency, spring.dampingRatio}, massA,
                              massB);
    return true;
}

template <class Node>
bool JointDecoder<Node>::decodePulley(const Node& joint, const JointContext&, JointPlan& plan)
{
    b2PulleyJointDef& def = plan.def.emplace<b2PulleyJointDef>();
    Unmapped unmapped;
    if (!decodeRows(joint, tables::pulley(), def, unmapped))
    {
        return false;
    }
    // The bound is b2_epsilon, about 1.2e-7, so a tiny positive ratio such as 1e-8 is refused
    // along with 0 and negatives. Box2D asserts on a zero ratio when it makes a pulley.
    if (!(def.ratio > b2_epsilon))
    {
        return fail("pulley " + quoted(keys::Pulley::ratio) + " " + number(def.ratio) +
                    " is not above 0");
    }
    return true;
}

template <class Node>
bool JointDecoder<Node>::decodeMouse(const Node& joint, const JointContext& context,
                                     JointPlan& plan)
{
    using K = keys::Mouse;
    b2MouseJointDef& def = plan.def.emplace<b2MouseJointDef>();
    Unmapped unmapped;
    float massA = massOf(context, plan.bodyA);
    float massB = massOf(context, plan.bodyB);
    if (!decodeRows(joint, tables::mouse(), def, unmapped) ||
        !finiteSpring(K::frequency, K::dampingRatio, unmapped, massA, massB))
    {
        return false;
    }
    // Gives the same result that finiteSpring() has just tested, so both values are finite here.
    compat::Softness softness =
        compat::softnessFromSpring({unmapped.frequency, unmapped.dampingRatio}, massA, massB);
    def.stiffness = softness.stiffness;
    def.damping = softness.damping;
    // Box2D finds the grabbed point on body B from def.target when it makes the joint, so this
    // field decides the anchor. The target the joint pulls towards is a separate value and travels
    // in plan.mouseTarget.
    def.target = compat::worldPointKeeping(context.bodyTransforms[static_cast<size_t>(plan.bodyB)],
                                           def.target);
    plan.mouseTarget = unmapped.target;
    return true;
}

// Expects a place that decodeGear() has found to hold a joint, as it indexes without a check.
// Box2D's gear joint accepts just revolute and prismatic joints and asserts on others, so a wrong
// one is refused here with a message.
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
        // The cast turns -1 into the largest size_t, so one comparison rejects both negative
        // places and places past the end. A skipped joint keeps its place in the list with type
        // e_unknownJoint.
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
    Unmapped unmapped;
    // The two joints are checked before the gear's own rows, so a bad target is reported ahead of
    // a bad value.
    return gearTarget(context, K::joint1, plan.joint1) &&
           gearTarget(context, K::joint2, plan.joint2) &&
           decodeRows(joint, tables::gear(), def, unmapped);
}

template <class Node>
bool JointDecoder<Node>::decodeWheel(const Node& joint, const JointContext& context,
                                     JointPlan& plan)
{
    using K = keys::Wheel;
    b2WheelJointDef& def = plan.def.emplace<b2WheelJointDef>();
    Unmapped spring;
    float massA = massOf(context, plan.bodyA);
    float massB = massOf(context, plan.bodyB);
    if (!decodeRows(joint, tables::wheel(), def, spring) ||
        !finiteSpring(K::springFrequency, K::springDampingRatio, spring, massA, massB) ||
        !ordered(K::lowerTranslation, def.lowerTranslation, K::upperTranslation,
                 def.upperTranslation))
    {
        return false;
    }
    compat::Softness softness =
        compat::softnessFromSpring({spring.frequency, spring.dampingRatio}, massA, massB);
    def.stiffness = softness.stiffness;
    def.damping = softness.damping;
    // Box2D uses a wheel axis as given, without normalising it, so it has to be of unit length
    // already; this is why the call differs from the one for a prismatic joint.
    def.localAxisA = compat::unitAxis(def.localAxisA);
    return true;
}

template <class Node>
bool JointDecoder<Node>::decodeRope(const Node& joint, const JointContext&, JointPlan& plan)
{
    // A rope is made as a distance joint, so later steps such as armsOf() treat it as one and use
    // its two anchors.
    b2DistanceJointDef& def = plan.def.emplace<b2DistanceJointDef>();
    Unmapped rope;
    if (!decodeRows(joint, tables::rope(), def, rope))
    {
        return false;
    }
    // Runs after the rows, because the length is read into rope and has no effect on def until
    // this call.
    compat::setRope(def, rope.length);
    return true;
}

// Instantiating the class also builds k_decoders for that node type, and with it the decodePlain()
// versions the table names.
template class JointDecoder<JsonNode>;
template class JointDecoder<RapidNode>;
} // namespace halvex
