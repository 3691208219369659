// The document level: the world's settings, the body list with each body's
// definition and mass data, and the joint list in the order the reader makes it.
#include "HalvexCompat.h"
#include "HalvexDecoder.h"
#include "HalvexJointKeys.h"
#include "HalvexKeys.h"
#include "HalvexReadable.h"

namespace halvex
{
namespace
{
// Condenses a decoded joint into the entry kept in readJoints: its type, whether body B is
// dynamic, and whether at least one of its two bodies is disabled. The body facts come from the
// context's lists, so addBody must have run for both bodies first.
ReadJoint readJoint(const JointContext& context, const JointPlan& plan)
{
    // A joint of unknown type returns before its body indices are used, yet still yields an entry,
    // so readJoints keeps one entry for each joint decoded.
    if (jointType(plan.def) == e_unknownJoint)
    {
        return {e_unknownJoint, false, false};
    }
    // Both indices must already lie inside the context's lists: the subscripts below are
    // unchecked, and a negative index would become a huge size_t.
    auto a = static_cast<size_t>(plan.bodyA);
    auto b = static_cast<size_t>(plan.bodyB);
    return {jointType(plan.def), context.bodyTypes[b] == b2_dynamicBody,
            !context.bodyEnabled[a] || !context.bodyEnabled[b]};
}
} // namespace

// Appends one entry to each of the context's five body lists, which run in parallel: entry i of
// each describes the i-th body added. Call it once per body, in body list order, before decoding a
// joint that refers to the body.
void addBody(JointContext& context, const BodyPlan& body)
{
    context.bodyMasses.push_back(compat::loadedBodyMass(body.def.type, body.massData.mass));
    context.bodyTypes.push_back(body.def.type);
    context.bodyEnabled.push_back(body.def.enabled);
    context.bodyTransforms.emplace_back(body.def.position, b2Rot(body.def.angle));
    compat::Inverses inverses =
        compat::loadedInverses(body.def.type, body.def.fixedRotation, body.massData);
    context.bodyInverses.push_back({inverses.mass, inverses.inertia, body.massData.center});
}

// Decodes a single joint against a context the caller keeps between calls. Position and refusal
// start afresh, so an earlier failure does not carry over, while readJoints keeps growing; the
// caller's order of calls is therefore the order of its entries.
template <class Node>
bool SceneDecoder<Node>::decodeJointAt(int index, const Node& joint, JointContext& context,
                                       JointPlan& plan)
{
    m_where = Where();
    m_refusal = Refusal();
    m_where.joint = index;
    if (!decodeJoint(joint, context, plan))
    {
        return false;
    }
    // Reached only on success, so a refused joint leaves no entry behind.
    context.readJoints.push_back(readJoint(context, plan));
    return true;
}

template <class Node> bool SceneDecoder<Node>::decodeScene(const Node& root, ScenePlan& scene)
{
    m_where = Where();
    m_refusal = Refusal();
    if (!root.isObject())
    {
        return fail("the document is not a JSON object");
    }
    // The order matters: decodeJoints builds its context from the bodies decodeBodies has filled
    // in. The first failure stops the chain and leaves the scene partly filled.
    return decodeWorld(root, scene) && decodeBodies(root, scene) && decodeJoints(root, scene);
}

template <class Node> bool SceneDecoder<Node>::decodeWorld(const Node& root, ScenePlan& scene)
{
    using K = keys::World;
    // The body and joint keys are listed although they are read elsewhere, because knownKeys
    // checks the root object as a whole.
    static const char* const k_keys[] = {K::gravity,           K::allowSleep,  K::autoClearForces,
                                         K::warmStarting,      K::subStepping, K::body,
                                         K::continuousPhysics, K::joint};
    static const KeySet k_known(k_keys);
    return knownKeys(root, k_known) && vector(root, K::gravity, scene.gravity) &&
           flag(root, K::allowSleep, false, scene.allowSleep) &&
           flag(root, K::autoClearForces, false, scene.autoClearForces) &&
           flag(root, K::warmStarting, false, scene.warmStarting) &&
           flag(root, K::continuousPhysics, false, scene.continuousPhysics) &&
           flag(root, K::subStepping, false, scene.subStepping);
}

template <class Node> bool SceneDecoder<Node>::decodeBodies(const Node& root, ScenePlan& scene)
{
    std::vector<Node> bodies;
    if (!objects(root, keys::World::body, bodies))
    {
        return false;
    }
    scene.bodies.resize(bodies.size());
    for (size_t i = 0; i < bodies.size(); ++i)
    {
        m_where.body = static_cast<int>(i);
        if (!decodeBody(bodies[i], scene.bodies[i]))
        {
            return false;
        }
    }
    // Cleared only after success, so a refusal inside the loop keeps its body index and a later
    // one about a joint does not name the last body.
    m_where.body = -1;
    return true;
}

template <class Node> bool SceneDecoder<Node>::decodeJoints(const Node& root, ScenePlan& scene)
{
    std::vector<Node> joints;
    if (!objects(root, keys::World::joint, joints))
    {
        return false;
    }
    JointContext context;
    context.bodyMasses.reserve(scene.bodies.size());
    context.bodyTypes.reserve(scene.bodies.size());
    for (const BodyPlan& body : scene.bodies)
    {
        addBody(context, body);
    }
    // The types are all read before a joint is decoded, since both passes below sort by them.
    std::vector<std::string> types(joints.size());
    for (size_t i = 0; i < joints.size(); ++i)
    {
        m_where.joint = static_cast<int>(i);
        if (!text(joints[i], keys::Joint::type, types[i]))
        {
            return false;
        }
    }
    scene.joints.reserve(joints.size());
    // Gears come last, so that readJoints already holds every other joint when they are decoded.
    // With gear, revolute, gear at 0, 1, 2 in the document, scene.joints gets 1, 0, 2.
    for (bool gearPass : {false, true})
    {
        for (size_t i = 0; i < joints.size(); ++i)
        {
            if ((types[i] == keys::Gear::type) != gearPass)
            {
                continue;
            }
            // The position is the index in the document, which can differ from the index in
            // scene.joints.
            m_where.joint = static_cast<int>(i);
            scene.joints.emplace_back();
            if (!decodeJoint(joints[i], context, scene.joints.back()))
            {
                return false;
            }
            context.readJoints.push_back(readJoint(context, scene.joints.back()));
        }
    }
    m_where.joint = -1;
    return true;
}

template <class Node> bool SceneDecoder<Node>::decodeBody(const Node& body, BodyPlan& plan)
{
    std::vector<Node> fixtures;
    using K = keys::Body;
    static const char* const k_keys[] = {K::name,           K::type,           K::position,
                                         K::angle,          K::linearVelocity, K::angularVelocity,
                                         K::linearDamping,  K::angularDamping, K::gravityScale,
                                         K::allowSleep,     K::awake,          K::fixedRotation,
                                         K::bullet,         K::active,         K::massDataMass,
                                         K::massDataCenter, K::massDataI,      K::fixture};
    static const KeySet k_known(k_keys);
    if (!knownKeys(body, k_known) || !decodeBodyDef(body, plan.def) ||
        !text(body, keys::Body::name, plan.name) || !objects(body, keys::Body::fixture, fixtures))
    {
        return false;
    }
    plan.fixtures.resize(fixtures.size());
    for (size_t i = 0; i < fixtures.size(); ++i)
    {
        m_where.fixture = static_cast<int>(i);
        if (!decodeFixture(fixtures[i], plan.fixtures[i]))
        {
            return false;
        }
    }
    m_where.fixture = -1;
    // Mass data comes after the definition because its rules depend on the body type and
    // fixedRotation set there.
    return decodeMassData(body, plan);
}

template <class Node> bool SceneDecoder<Node>::decodeBodyDef(const Node& body, b2BodyDef& def)
{
    using K = keys::Body;
    int type = 0;
    if (!integer(body, K::type, 0, type))
    {
        return false;
    }
    // Checked while still an int, before the cast: -1 and 3 are refused, and a missing type falls
    // back to 0, static.
    if (type < b2_staticBody || type > b2_dynamicBody)
    {
        return fail(quoted(K::type) + " " + std::to_string(type) +
                    " is not a body type (0 static, 1 kinematic, 2 dynamic)");
    }
    def.type = static_cast<b2BodyType>(type);
    return vector(body, K::position, def.position) && sized(body, K::angle, 0.0f, def.angle) &&
           vector(body, K::linearVelocity, def.linearVelocity) &&
           sized(body, K::angularVelocity, 0.0f, def.angularVelocity) &&
           amount(body, K::linearDamping, def.linearDamping) &&
           amount(body, K::angularDamping, def.angularDamping) &&
           sized(body, K::gravityScale, K::gravityScaleDefault, def.gravityScale) &&
           flag(body, K::allowSleep, K::allowSleepDefault, def.allowSleep) &&
           flag(body, K::awake, false, def.awake) &&
           flag(body, K::fixedRotation, false, def.fixedRotation) &&
           flag(body, K::bullet, false, def.bullet) &&
           flag(body, K::active, K::activeDefault, def.enabled);
}

template <class Node> bool SceneDecoder<Node>::decodeMassData(const Node& body, BodyPlan& plan)
{
    using K = keys::Body;
    b2MassData& mass = plan.massData;
    if (!scalar(body, K::massDataMass, 0.0f, mass.mass) ||
        !vector(body, K::massDataCenter, mass.center) || !scalar(body, K::massDataI, 0.0f, mass.I))
    {
        return false;
    }
    // The rules judge the values as written in the document; only then are they replaced by the
    // converted ones, which addBody later uses.
    if (!obeys(readable::massData(plan.def.type, plan.def.fixedRotation, mass)))
    {
        return false;
    }
    mass = readable::massDataAsRead(plan.def.type, plan.def.fixedRotation, mass);
    return true;
}

// The member templates are defined in this source file, so other sources can link only to the node
// types instantiated here; a new node type needs its own line.
template class SceneDecoder<JsonNode>;
template class SceneDecoder<RapidNode>;
} // namespace halvex
