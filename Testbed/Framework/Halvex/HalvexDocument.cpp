// The document level: the world's settings, the body list with each body's
// definition and mass data, and the joint list in the order the reader makes it.
#include "HalvexCompat.h"
#include "HalvexDecoder.h"
#include "HalvexJointKeys.h"
#include "HalvexLimits.h"

namespace halvex
{
namespace
{
ReadJoint readJoint(const JointContext& context, const JointPlan& plan)
{
    if (jointType(plan.def) == e_unknownJoint)
    {
        return {e_unknownJoint, false, false};
    }
    auto a = static_cast<size_t>(plan.bodyA);
    auto b = static_cast<size_t>(plan.bodyB);
    return {jointType(plan.def), context.bodyTypes[b] == b2_dynamicBody,
            !context.bodyEnabled[a] || !context.bodyEnabled[b]};
}
} // namespace

template <class Node> bool SceneDecoder<Node>::decodeScene(const Node& root, ScenePlan& scene)
{
    m_where = Where();
    m_refusal = Refusal();
    if (!root.isObject())
    {
        return fail("the document is not a JSON object");
    }
    return decodeWorld(root, scene) && decodeBodies(root, scene) && decodeJoints(root, scene);
}

template <class Node> bool SceneDecoder<Node>::decodeWorld(const Node& root, ScenePlan& scene)
{
    return vector(root, "gravity", scene.gravity) &&
           flag(root, "allowSleep", false, scene.allowSleep) &&
           flag(root, "autoClearForces", false, scene.autoClearForces) &&
           flag(root, "warmStarting", false, scene.warmStarting) &&
           flag(root, "continuousPhysics", false, scene.continuousPhysics) &&
           flag(root, "subStepping", false, scene.subStepping);
}

template <class Node> bool SceneDecoder<Node>::decodeBodies(const Node& root, ScenePlan& scene)
{
    std::vector<Node> bodies;
    if (!objects(root, "body", bodies))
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
    m_where.body = -1;
    return true;
}

template <class Node> bool SceneDecoder<Node>::decodeJoints(const Node& root, ScenePlan& scene)
{
    std::vector<Node> joints;
    if (!objects(root, "joint", joints))
    {
        return false;
    }
    JointContext context;
    context.bodyMasses.reserve(scene.bodies.size());
    context.bodyTypes.reserve(scene.bodies.size());
    for (const BodyPlan& body : scene.bodies)
    {
        context.bodyMasses.push_back(compat::loadedBodyMass(body.def.type, body.massData.mass));
        context.bodyTypes.push_back(body.def.type);
        context.bodyEnabled.push_back(body.def.enabled);
        context.bodyTransforms.emplace_back(body.def.position, b2Rot(body.def.angle));
        compat::Inverses inverses =
            compat::loadedInverses(body.def.type, body.def.fixedRotation, body.massData);
        context.bodyInverses.push_back({inverses.mass, inverses.inertia, body.massData.center});
    }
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
    for (bool gearPass : {false, true})
    {
        for (size_t i = 0; i < joints.size(); ++i)
        {
            if ((types[i] == keys::Gear::type) != gearPass)
            {
                continue;
            }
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
    if (!decodeBodyDef(body, plan.def) || !text(body, "name", plan.name) ||
        !objects(body, "fixture", fixtures))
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
    return decodeMassData(body, plan);
}

template <class Node> bool SceneDecoder<Node>::decodeBodyDef(const Node& body, b2BodyDef& def)
{
    int type = 0;
    if (!integer(body, "type", 0, type))
    {
        return false;
    }
    if (type < b2_staticBody || type > b2_dynamicBody)
    {
        return fail("\"type\" " + std::to_string(type) +
                    " is not a body type (0 static, 1 kinematic, 2 dynamic)");
    }
    def.type = static_cast<b2BodyType>(type);
    return vector(body, "position", def.position) && sized(body, "angle", 0.0f, def.angle) &&
           vector(body, "linearVelocity", def.linearVelocity) &&
           sized(body, "angularVelocity", 0.0f, def.angularVelocity) &&
           amount(body, "linearDamping", def.linearDamping) &&
           amount(body, "angularDamping", def.angularDamping) &&
           sized(body, "gravityScale", 1.0f, def.gravityScale) &&
           flag(body, "allowSleep", true, def.allowSleep) &&
           flag(body, "awake", false, def.awake) &&
           flag(body, "fixedRotation", false, def.fixedRotation) &&
           flag(body, "bullet", false, def.bullet) && flag(body, "active", true, def.enabled);
}

template <class Node> bool SceneDecoder<Node>::decodeMassData(const Node& body, BodyPlan& plan)
{
    b2MassData& mass = plan.massData;
    if (!scalar(body, "massData-mass", 0.0f, mass.mass) ||
        !vector(body, "massData-center", mass.center) || !scalar(body, "massData-I", 0.0f, mass.I))
    {
        return false;
    }
    if (plan.def.type != b2_dynamicBody)
    {
        return true; // the library ignores the mass data of other bodies
    }
    if (mass.mass > 0.0f && (mass.mass < limits::k_minMass || mass.mass > limits::k_maxMass))
    {
        return fail("\"massData-mass\" " + number(mass.mass) + " is outside " +
                    number(limits::k_minMass) + " to " + number(limits::k_maxMass) +
                    ", where stepping stays finite");
    }
    if (plan.def.fixedRotation || !(mass.I > 0.0f))
    {
        return true;
    }
    float aboutCentre =
        compat::inertiaAboutCentre(mass, compat::loadedBodyMass(plan.def.type, mass.mass));
    if (aboutCentre < 0.0f)
    {
        return fail("\"massData-I\" " + number(mass.I) +
                    " is below the mass times the squared distance of \"massData-center\"");
    }
    if (aboutCentre == 0.0f)
    {
        mass.I = 0.0f; // no rotational inertia: the body does not turn
        return true;
    }
    if (aboutCentre < limits::k_minMass)
    {
        return fail("\"massData-I\" " + number(mass.I) +
                    " leaves a rotational inertia about the centre of " + number(aboutCentre) +
                    ", too small to invert (at least " + number(limits::k_minMass) + ")");
    }
    return true;
}

template class SceneDecoder<JsonNode>;
template class SceneDecoder<RapidNode>;
} // namespace halvex
