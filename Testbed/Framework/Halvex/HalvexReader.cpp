#include "HalvexCodec.h"
#include "HalvexCompat.h"
#include "HalvexDecoder.h"
#include "HalvexFastRead.h"
#include "HalvexImpl.h"

#include <fstream>
#include <memory>
#include <sstream>

namespace
{
// Json::Reader throws on documents nested beyond its stack limit; that is a
// parse failure like any other.
bool parseDocument(const std::string& text, Json::Value& root, std::string& errors)
{
    const char* begin = text.data() + halvex::codec::byteOrderMarkLength(text);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    try
    {
        Json::Reader reader;
        if (reader.parse(begin, text.data() + text.size(), root, true))
        {
            return true;
        }
        errors = reader.getFormattedErrorMessages();
    }
    catch (const std::exception& error)
    {
        errors = std::string("* ") + error.what() + "\n";
    }
#pragma GCC diagnostic pop
    return false;
}

// A regular file goes straight into one string of its size, so that a large
// file is held once; anything else is read as a stream and cannot be read
// twice.
bool readWholeFile(const char* filename, std::string& text, bool& readsAgain)
{
    std::ifstream file(filename, std::ios::binary);
    if (!file)
    {
        return false;
    }
    std::streamoff size = file.seekg(0, std::ios::end).tellg();
    file.seekg(0, std::ios::beg);
    readsAgain = size >= 0 && file;
    if (!readsAgain)
    {
        file.clear();
        std::ostringstream content;
        content << file.rdbuf();
        text = content.str();
        return !file.bad();
    }
    text.resize(static_cast<size_t>(size));
    file.read(&text[0], size);
    text.resize(static_cast<size_t>(file.gcount()));
    // A file holding more than its size says (those in /proc) is read on to its end.
    file.clear();
    std::ostringstream rest;
    rest << file.rdbuf();
    text += rest.str();
    return !file.bad();
}

std::string couldNotOpen(const char* filename)
{
    return std::string("Could not open file ") + filename + " for reading";
}

// The notes printed for world settings that may make a loaded world behave
// differently from the one that was saved.
std::string worldNotes(const b2World& world)
{
    std::string notes;
    auto note = [&notes](bool condition, const char* text)
    {
        if (condition)
        {
            notes += text;
        }
    };
    note(!world.GetAutoClearForces(), "Note: world is not set to auto clear forces.\n");
    note(world.GetWarmStarting(), "Note: world is set to use warm starting.\n");
    note(world.GetContinuousPhysics(), "Note: world is set to use continuous physics.\n");
    note(world.GetSubStepping(), "Note: world is set to use sub stepping.\n");
    if (!notes.empty())
    {
        notes += "Recreated behaviour may differ from original.\n";
    }
    return notes;
}
} // namespace

b2World* Halvex::Impl::readFromFile(const char* filename)
{
    m_lastError.clear();
    if (!filename)
    {
        return nullptr;
    }
    std::string text;
    bool readsAgain = false;
    if (!readWholeFile(filename, text, readsAgain))
    {
        fail(couldNotOpen(filename));
        return nullptr;
    }
    std::string parseFailure = std::string("Failed to parse ") + filename + "\n";
    if (!readsAgain)
    {
        return readText(text, parseFailure);
    }
    halvex::ScenePlan scene;
    switch (decodeInPlace(text, scene))
    {
    case halvex::FastRead::decoded:
        std::string().swap(text);
        return buildChecked(scene);
    case halvex::FastRead::refused:
        return nullptr;
    case halvex::FastRead::fallBack:
        break;
    }
    // The fast parse changed the text in place: JsonCpp reads the file again.
    if (!readWholeFile(filename, text, readsAgain))
    {
        fail(couldNotOpen(filename));
        return nullptr;
    }
    return readThroughJsonCpp(text, parseFailure);
}

b2World* Halvex::Impl::readFromString(const std::string& text)
{
    m_lastError.clear();
    return readText(text, "Failed to parse string\n");
}

b2World* Halvex::Impl::readText(const std::string& text, const std::string& parseFailure)
{
    std::string buffer = text;
    halvex::ScenePlan scene;
    switch (decodeInPlace(buffer, scene))
    {
    case halvex::FastRead::decoded:
        std::string().swap(buffer);
        return buildChecked(scene);
    case halvex::FastRead::refused:
        return nullptr;
    case halvex::FastRead::fallBack:
        break;
    }
    return readThroughJsonCpp(text, parseFailure);
}

halvex::FastRead Halvex::Impl::decodeInPlace(std::string& text, halvex::ScenePlan& scene)
{
    m_readBodies.clear();
    m_readJoints.clear();
    std::string error;
    try
    {
        halvex::FastRead verdict = halvex::fastRead(text, scene, error);
        if (verdict == halvex::FastRead::refused)
        {
            fail(error);
        }
        return verdict;
    }
    catch (const std::exception& failure)
    {
        fail(std::string("Invalid scene: ") + failure.what());
        return halvex::FastRead::refused;
    }
}

b2World* Halvex::Impl::readThroughJsonCpp(const std::string& text, const std::string& parseFailure)
{
    Json::Value root;
    std::string errors;
    if (!parseDocument(text, root, errors))
    {
        fail(parseFailure + errors);
        return nullptr;
    }
    return j2b2World(root);
}

b2World* Halvex::Impl::j2b2World(const Json::Value& root)
{
    m_lastError.clear();
    m_readBodies.clear();
    m_readJoints.clear();
    try
    {
        halvex::ScenePlan scene;
        halvex::SceneDecoder<halvex::JsonNode> decoder;
        if (!decoder.decodeScene(halvex::JsonNode(root), scene))
        {
            fail(decoder.error());
            return nullptr;
        }
        return buildChecked(scene);
    }
    catch (const std::exception& error)
    {
        fail(std::string("Invalid scene: ") + error.what());
        return nullptr;
    }
}

b2Body* Halvex::Impl::j2b2Body(b2World* world, const Json::Value& body)
{
    m_lastError.clear();
    halvex::BodyPlan plan;
    halvex::SceneDecoder<halvex::JsonNode> decoder;
    if (!world)
    {
        return nullptr;
    }
    if (!body.isObject())
    {
        fail("Invalid scene: body is not an object");
        return nullptr;
    }
    if (!decoder.decodeBody(halvex::JsonNode(body), plan))
    {
        fail(decoder.error());
        return nullptr;
    }
    return buildBody(world, plan);
}

b2Fixture* Halvex::Impl::j2b2Fixture(b2Body* body, const Json::Value& fixture)
{
    m_lastError.clear();
    halvex::FixturePlan plan;
    halvex::SceneDecoder<halvex::JsonNode> decoder;
    if (!body || fixture.isNull())
    {
        return nullptr;
    }
    if (!fixture.isObject())
    {
        fail("Invalid scene: fixture is not an object");
        return nullptr;
    }
    if (!decoder.decodeFixture(halvex::JsonNode(fixture), plan))
    {
        fail(decoder.error());
        return nullptr;
    }
    std::vector<b2Fixture*> created;
    buildFixture(body, plan, &created);
    return created.empty() ? nullptr : created.front();
}

b2Joint* Halvex::Impl::j2b2Joint(b2World* world, const Json::Value& joint)
{
    m_lastError.clear();
    halvex::JointContext context;
    for (b2Body* body : m_readBodies)
    {
        context.bodyMasses.push_back(body->GetMass());
        context.bodyTypes.push_back(body->GetType());
        context.bodyEnabled.push_back(body->IsEnabled());
        context.bodyTransforms.push_back(body->GetTransform());
        b2MassData massData;
        body->GetMassData(&massData);
        halvex::compat::Inverses inverses =
            halvex::compat::loadedInverses(body->GetType(), body->IsFixedRotation(), massData);
        context.bodyInverses.push_back({inverses.mass, inverses.inertia, massData.center});
    }
    for (b2Joint* known : m_readJoints)
    {
        if (!known)
        {
            context.readJoints.push_back({e_unknownJoint, false, false});
            continue;
        }
        context.readJoints.push_back(
            {known->GetType(), known->GetBodyB()->GetType() == b2_dynamicBody,
             !known->GetBodyA()->IsEnabled() || !known->GetBodyB()->IsEnabled()});
    }
    halvex::JointPlan plan;
    halvex::SceneDecoder<halvex::JsonNode> decoder;
    if (!world)
    {
        return nullptr;
    }
    if (!joint.isObject())
    {
        fail("Invalid scene: joint is not an object");
        return nullptr;
    }
    if (!decoder.decodeJoint(halvex::JsonNode(joint), context, plan))
    {
        fail(decoder.error());
        return nullptr;
    }
    return buildJoint(world, plan);
}

b2World* Halvex::Impl::buildChecked(const halvex::ScenePlan& scene)
{
    try
    {
        return buildWorld(scene);
    }
    catch (const std::exception& error)
    {
        m_readBodies.clear();
        m_readJoints.clear();
        fail(std::string("Invalid scene: ") + error.what());
        return nullptr;
    }
}

b2World* Halvex::Impl::buildWorld(const halvex::ScenePlan& scene)
{
    std::unique_ptr<b2World> world(new b2World(scene.gravity));
    world->SetAllowSleeping(scene.allowSleep);
    world->SetAutoClearForces(scene.autoClearForces);
    world->SetWarmStarting(scene.warmStarting);
    world->SetContinuousPhysics(scene.continuousPhysics);
    world->SetSubStepping(scene.subStepping);
    say(worldNotes(*world));

    m_readBodies.reserve(scene.bodies.size());
    for (const halvex::BodyPlan& body : scene.bodies)
    {
        m_readBodies.push_back(buildBody(world.get(), body));
    }
    m_readJoints.reserve(scene.joints.size());
    for (const halvex::JointPlan& joint : scene.joints)
    {
        m_readJoints.push_back(buildJoint(world.get(), joint));
    }
    return world.release();
}

b2Body* Halvex::Impl::buildBody(b2World* world, const halvex::BodyPlan& plan)
{
    b2Body* body = world->CreateBody(&plan.def);
    if (!plan.name.empty())
    {
        setBodyName(body, plan.name.c_str());
    }
    for (const halvex::FixturePlan& fixture : plan.fixtures)
    {
        buildFixture(body, fixture, nullptr);
    }
    body->SetMassData(&plan.massData);
    return body;
}

void Halvex::Impl::buildFixture(b2Body* body, const halvex::FixturePlan& plan,
                                std::vector<b2Fixture*>* created)
{
    // Created without density so the library does not compute a mass that
    // the document's mass data replaces anyway.
    b2FixtureDef def = plan.def;
    def.density = 0.0f;
    auto create = [&](const b2Shape& shape)
    {
        def.shape = &shape;
        b2Fixture* fixture = body->CreateFixture(&def);
        fixture->SetDensity(plan.def.density);
        if (!plan.name.empty())
        {
            setFixtureName(fixture, plan.name.c_str());
        }
        if (created)
        {
            created->push_back(fixture);
        }
    };

    bool closed = plan.kind == halvex::ShapeKind::loop;
    int count = static_cast<int>(plan.points.size());
    switch (plan.kind)
    {
    case halvex::ShapeKind::circle:
        create(plan.circle);
        break;
    case halvex::ShapeKind::edge:
        create(plan.edge);
        break;
    case halvex::ShapeKind::polygon:
        create(plan.polygon);
        break;
    case halvex::ShapeKind::chain:
    case halvex::ShapeKind::loop:
        if (m_twoSidedChains)
        {
            for (const b2EdgeShape& edge : halvex::compat::twoSidedEdges(plan.points, closed))
            {
                create(edge);
            }
        }
        else
        {
            b2ChainShape chain;
            if (closed)
            {
                chain.CreateLoop(plan.points.data(), count);
            }
            else
            {
                chain.CreateChain(plan.points.data(), count, plan.prevVertex, plan.nextVertex);
            }
            create(chain);
        }
        break;
    case halvex::ShapeKind::none:
        break;
    }
}

b2Joint* Halvex::Impl::buildJoint(b2World* world, const halvex::JointPlan& plan)
{
    halvex::JointDef def = plan.def;
    b2JointDef* base = halvex::baseDef(def);
    if (!base)
    {
        return nullptr;
    }
    base->bodyA = m_readBodies[static_cast<size_t>(plan.bodyA)];
    base->bodyB = m_readBodies[static_cast<size_t>(plan.bodyB)];
    if (auto* gear = std::get_if<b2GearJointDef>(&def))
    {
        gear->joint1 = m_readJoints[static_cast<size_t>(plan.joint1)];
        gear->joint2 = m_readJoints[static_cast<size_t>(plan.joint2)];
        // The gear joint turns the two joints' bodies B; the definition only
        // needs two different bodies, whatever the document named.
        gear->bodyA = gear->joint1->GetBodyB();
        gear->bodyB = gear->joint2->GetBodyB();
        if (gear->bodyA == gear->bodyB)
        {
            gear->bodyB = gear->joint2->GetBodyA();
        }
    }
    b2Joint* joint = world->CreateJoint(base);
    if (base->type == e_mouseJoint)
    {
        static_cast<b2MouseJoint*>(joint)->SetTarget(plan.mouseTarget);
    }
    if (!plan.name.empty())
    {
        setJointName(joint, plan.name.c_str());
    }
    return joint;
}
