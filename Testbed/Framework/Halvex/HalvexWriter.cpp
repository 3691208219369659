#include "HalvexCodec.h"
#include "HalvexCompat.h"
#include "HalvexImpl.h"
#include "HalvexJointKeys.h"
#include "HalvexLimits.h"
#include "HalvexSink.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
const char* const k_bodyTypeComments[] = {"//static", "//kinematic", "//dynamic"};

bool writeAll(int descriptor, const std::string& text)
{
    size_t written = 0;
    while (written < text.size())
    {
        ssize_t count = write(descriptor, text.data() + written, text.size() - written);
        if (count < 0)
        {
            return false;
        }
        written += static_cast<size_t>(count);
    }
    return true;
}

bool writeAndClose(int descriptor, const std::string& text, bool sync)
{
    bool ok = writeAll(descriptor, text) && (!sync || fsync(descriptor) == 0);
    return close(descriptor) == 0 && ok;
}

// Straight into the file: used for what is not a regular file (a FIFO, a
// terminal, /dev/stdout), which takes no temporary file beside it, and for a
// file in a folder that refuses one.
bool writeInPlace(const char* path, const std::string& text, bool regular)
{
    int descriptor = open(path, O_WRONLY | O_CREAT | (regular ? O_TRUNC : 0), 0666);
    return descriptor >= 0 && writeAndClose(descriptor, text, regular);
}

enum class Replaced
{
    done,
    failed,
    noTemporaryFile
};

// Writes beside the file and renames over it only once everything is on disk,
// so a failed write leaves the old file as it was. The new file keeps the old
// one's mode and, where allowed, its owner.
Replaced replaceFile(const std::string& path, const std::string& text, const struct stat* old)
{
    std::string temporary = path + ".XXXXXX";
    int descriptor = mkstemp(&temporary[0]);
    if (descriptor < 0)
    {
        return Replaced::noTemporaryFile;
    }
    mode_t mask = umask(0);
    umask(mask);
    // A new file is always readable and writable by its owner, so that the
    // writer can replace it again (the web's C library reports a umask of 0777).
    mode_t mode = old ? old->st_mode & 07777 : (0666 & ~mask) | S_IRUSR | S_IWUSR;
    if (old && fchown(descriptor, old->st_uid, old->st_gid) != 0)
    {
        mode &= 0777; // set-id bits are not kept for another owner
    }
    bool ok = fchmod(descriptor, mode) == 0 && writeAndClose(descriptor, text, true);
    ok = ok && rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok)
    {
        unlink(temporary.c_str());
    }
    return ok ? Replaced::done : Replaced::failed;
}

// The file the name stands for: a link is followed so that it stays a link
// and its target gets the new text.
std::string linkTarget(const char* filename)
{
    char* resolved = realpath(filename, nullptr);
    std::string path = resolved ? resolved : filename;
    free(resolved);
    return path;
}

bool writeText(const char* filename, const std::string& text)
{
    struct stat old;
    if (stat(filename, &old) != 0)
    {
        struct stat link;
        if (lstat(filename, &link) == 0)
        {
            return writeInPlace(filename, text, true); // a dangling link: create its target
        }
        return replaceFile(filename, text, nullptr) == Replaced::done;
    }
    if (!S_ISREG(old.st_mode))
    {
        return writeInPlace(filename, text, false);
    }
    if (access(filename, W_OK) != 0)
    {
        return false; // a file the user may not write stays as it is
    }
    std::string path = linkTarget(filename);
    Replaced replaced = replaceFile(path, text, &old);
    if (replaced == Replaced::noTemporaryFile)
    {
        return writeInPlace(path.c_str(), text, true);
    }
    return replaced == Replaced::done;
}
} // namespace

halvex::codec::Spelling Halvex::Impl::spelling() const
{
    return {m_decimalFloats};
}

std::string Halvex::Impl::styledText(b2World* world, halvex::Layout layout)
{
    return halvex::styledText(layout, m_decimalFloats,
                              [this, world](halvex::ObjectSink& root) { writeWorld(root, world); });
}

std::string Halvex::Impl::writeToString(b2World* world)
{
    m_lastError.clear();
    if (!world)
    {
        return "";
    }
    return styledText(world, halvex::Layout::styledWriter);
}

bool Halvex::Impl::writeToFile(b2World* world, const char* filename)
{
    m_lastError.clear();
    if (!world || !filename)
    {
        return false;
    }
    if (!writeText(filename, styledText(world, halvex::Layout::styledStreamWriter)))
    {
        fail(std::string("Could not open file ") + filename + " for writing");
        return false;
    }
    return true;
}

Json::Value Halvex::Impl::b2j(b2World* world)
{
    Json::Value root;
    halvex::ValueSink sink(root, spelling());
    writeWorld(sink, world);
    return root;
}

Json::Value Halvex::Impl::b2j(b2Body* body)
{
    Json::Value object;
    halvex::ValueSink sink(object, spelling());
    writeBody(sink, body);
    return object;
}

Json::Value Halvex::Impl::b2j(b2Fixture* fixture)
{
    Json::Value object;
    halvex::ValueSink sink(object, spelling());
    writeFixture(sink, fixture);
    return object;
}

Json::Value Halvex::Impl::b2j(b2Joint* joint)
{
    Json::Value object;
    halvex::ValueSink sink(object, spelling());
    writeJoint(sink, joint);
    return object;
}

void Halvex::Impl::writeWorld(halvex::ObjectSink& out, b2World* world)
{
    m_bodyIndexOf.clear();
    m_jointIndexOf.clear();
    out.vector("gravity", world->GetGravity());
    out.flag("allowSleep", world->GetAllowSleeping());
    out.flag("autoClearForces", world->GetAutoClearForces());
    out.flag("warmStarting", world->GetWarmStarting());
    out.flag("continuousPhysics", world->GetContinuousPhysics());
    out.flag("subStepping", world->GetSubStepping());

    std::vector<b2Body*> bodies;
    for (b2Body* body = world->GetBodyList(); body; body = body->GetNext())
    {
        m_bodyIndexOf[body] = static_cast<int>(bodies.size());
        bodies.push_back(body);
    }
    out.objects("body", bodies.size(),
                [this, &bodies](size_t i, halvex::ObjectSink& object)
                { writeBody(object, bodies[i]); });

    // Gear joints last, so that every joint they refer to has its place.
    std::vector<b2Joint*> joints;
    for (bool gears : {false, true})
    {
        for (b2Joint* joint = world->GetJointList(); joint; joint = joint->GetNext())
        {
            if ((joint->GetType() == e_gearJoint) == gears)
            {
                m_jointIndexOf[joint] = static_cast<int>(joints.size());
                joints.push_back(joint);
            }
        }
    }
    out.objects("joint", joints.size(),
                [this, &joints](size_t i, halvex::ObjectSink& object)
                { writeJoint(object, joints[i]); });
}

void Halvex::Impl::writeBody(halvex::ObjectSink& out, b2Body* body)
{
    std::string name = getBodyName(body);
    if (!name.empty())
    {
        out.text("name", name);
    }
    out.commentedInteger("type", static_cast<int>(body->GetType()),
                         k_bodyTypeComments[body->GetType()]);
    out.vector("position", body->GetPosition());
    out.scalar("angle", body->GetAngle());
    out.vector("linearVelocity", halvex::compat::originVelocity(*body));
    out.scalar("angularVelocity", body->GetAngularVelocity());
    if (body->GetLinearDamping() != 0.0f)
    {
        out.scalar("linearDamping", body->GetLinearDamping());
    }
    if (body->GetAngularDamping() != 0.0f)
    {
        out.scalar("angularDamping", body->GetAngularDamping());
    }
    if (body->GetGravityScale() != 1.0f)
    {
        out.scalar("gravityScale", body->GetGravityScale());
    }
    if (body->IsBullet())
    {
        out.flag("bullet", true);
    }
    if (!body->IsSleepingAllowed())
    {
        out.flag("allowSleep", false);
    }
    if (halvex::compat::writesAwake(*body))
    {
        out.flag("awake", true);
    }
    if (!body->IsEnabled())
    {
        out.flag("active", false);
    }
    if (body->IsFixedRotation())
    {
        out.flag("fixedRotation", true);
    }

    b2MassData massData;
    body->GetMassData(&massData);
    if (massData.mass != 0.0f)
    {
        out.scalar("massData-mass", massData.mass);
    }
    if (massData.center.x != 0.0f || massData.center.y != 0.0f)
    {
        out.vector("massData-center", massData.center);
    }
    // A body that does not turn reports the inertia of its mass about the
    // origin only; the document keeps it as no rotational inertia at all.
    if (massData.I != 0.0f && halvex::compat::inertiaAboutCentre(massData, massData.mass) != 0.0f)
    {
        out.scalar("massData-I", massData.I);
    }

    std::vector<b2Fixture*> fixtures;
    for (b2Fixture* fixture = body->GetFixtureList(); fixture; fixture = fixture->GetNext())
    {
        fixtures.push_back(fixture);
    }
    out.objects("fixture", fixtures.size(),
                [this, &fixtures](size_t i, halvex::ObjectSink& object)
                { writeFixture(object, fixtures[i]); });
}

namespace
{
void putCircle(halvex::ObjectSink& shape, const b2CircleShape& circle)
{
    shape.scalar("radius", circle.m_radius);
    shape.vector("center", circle.m_p);
}

void putEdge(halvex::ObjectSink& shape, const b2EdgeShape& edge)
{
    shape.vector("vertex1", edge.m_vertex1);
    shape.vector("vertex2", edge.m_vertex2);
    if (halvex::compat::writesGhostVertices(edge))
    {
        shape.flag("hasVertex0", true);
        shape.flag("hasVertex3", true);
        shape.vector("vertex0", edge.m_vertex0);
        shape.vector("vertex3", edge.m_vertex3);
    }
}

void putPolygon(halvex::ObjectSink& shape, const b2PolygonShape& polygon)
{
    assert(polygon.m_count <= b2_maxPolygonVertices);
    shape.vertices("vertices", polygon.m_vertices, polygon.m_count);
}

void putChain(halvex::ObjectSink& shape, const b2ChainShape& chain)
{
    shape.vertices("vertices", chain.m_vertices, chain.m_count);
    shape.flag("hasPrevVertex", true);
    shape.flag("hasNextVertex", true);
    shape.vector("prevVertex", chain.m_prevVertex);
    shape.vector("nextVertex", chain.m_nextVertex);
}
} // namespace

void Halvex::Impl::writeFixture(halvex::ObjectSink& out, b2Fixture* fixture)
{
    std::string name = getFixtureName(fixture);
    if (!name.empty())
    {
        out.text("name", name);
    }
    if (fixture->GetRestitution() != 0.0f)
    {
        out.scalar("restitution", fixture->GetRestitution());
    }
    if (fixture->GetFriction() != 0.0f)
    {
        out.scalar("friction", fixture->GetFriction());
    }
    if (fixture->GetDensity() != 0.0f)
    {
        out.scalar("density", fixture->GetDensity());
    }
    if (fixture->IsSensor())
    {
        out.flag("sensor", true);
    }
    const b2Filter& filter = fixture->GetFilterData();
    if (filter.categoryBits != 0x0001)
    {
        out.unsignedInteger("filter-categoryBits", filter.categoryBits);
    }
    if (filter.maskBits != 0xFFFF)
    {
        out.unsignedInteger("filter-maskBits", filter.maskBits);
    }
    if (filter.groupIndex != 0)
    {
        out.integer("filter-groupIndex", filter.groupIndex);
    }

    b2Shape* shape = fixture->GetShape();
    switch (shape->GetType())
    {
    case b2Shape::e_circle:
        out.object("circle", [shape](halvex::ObjectSink& object)
                   { putCircle(object, *static_cast<b2CircleShape*>(shape)); });
        break;
    case b2Shape::e_edge:
        out.object("edge", [shape](halvex::ObjectSink& object)
                   { putEdge(object, *static_cast<b2EdgeShape*>(shape)); });
        break;
    case b2Shape::e_polygon:
        out.object("polygon", [shape](halvex::ObjectSink& object)
                   { putPolygon(object, *static_cast<b2PolygonShape*>(shape)); });
        break;
    case b2Shape::e_chain:
        out.object("chain", [shape](halvex::ObjectSink& object)
                   { putChain(object, *static_cast<b2ChainShape*>(shape)); });
        break;
    default:
        say("Unknown shape type : " + std::to_string(shape->GetType()) + "\n");
        break;
    }
}

namespace
{
// Writes one joint kind's keys; the anchors the library keeps locally are
// written from there, without a round trip through world coordinates.
class JointWriter
{
  public:
    explicit JointWriter(halvex::ObjectSink& out) : m_out(out) {}

    void scalar(const char* key, float value) { m_out.scalar(key, value); }
    void vector(const char* key, b2Vec2 value) { m_out.vector(key, value); }
    void flag(const char* key, bool value) { m_out.flag(key, value); }
    void type(const char* name) { m_out.text(halvex::keys::Joint::type, name); }
    void anchors(b2Vec2 anchorA, b2Vec2 anchorB)
    {
        vector(halvex::keys::Joint::anchorA, anchorA);
        vector(halvex::keys::Joint::anchorB, anchorB);
    }
    void spring(const char* frequencyKey, const char* ratioKey, float stiffness, float damping,
                b2Joint& joint)
    {
        halvex::compat::Spring spring = halvex::compat::springFromSoftness(
            {stiffness, damping}, joint.GetBodyA()->GetMass(), joint.GetBodyB()->GetMass());
        scalar(frequencyKey, spring.frequency);
        scalar(ratioKey, spring.dampingRatio);
    }

    void revolute(b2RevoluteJoint& joint)
    {
        using K = halvex::keys::Revolute;
        type(K::type);
        anchors(joint.GetLocalAnchorA(), joint.GetLocalAnchorB());
        scalar(K::refAngle, joint.GetReferenceAngle());
        scalar(K::jointSpeed, joint.GetJointSpeed());
        flag(K::enableLimit, joint.IsLimitEnabled());
        scalar(K::lowerLimit, joint.GetLowerLimit());
        scalar(K::upperLimit, joint.GetUpperLimit());
        flag(K::enableMotor, joint.IsMotorEnabled());
        scalar(K::motorSpeed, joint.GetMotorSpeed());
        scalar(K::maxMotorTorque, joint.GetMaxMotorTorque());
    }

    void prismatic(b2PrismaticJoint& joint)
    {
        using K = halvex::keys::Prismatic;
        type(K::type);
        anchors(joint.GetLocalAnchorA(), joint.GetLocalAnchorB());
        vector(K::localAxisA, joint.GetLocalAxisA());
        scalar(K::refAngle, joint.GetReferenceAngle());
        flag(K::enableLimit, joint.IsLimitEnabled());
        scalar(K::lowerLimit, joint.GetLowerLimit());
        scalar(K::upperLimit, joint.GetUpperLimit());
        flag(K::enableMotor, joint.IsMotorEnabled());
        scalar(K::maxMotorForce, joint.GetMaxMotorForce());
        scalar(K::motorSpeed, joint.GetMotorSpeed());
    }

    void distance(b2DistanceJoint& joint)
    {
        using K = halvex::keys::Distance;
        anchors(joint.GetLocalAnchorA(), joint.GetLocalAnchorB());
        if (halvex::compat::writesAsRope(joint))
        {
            // A rope longer than any readable length never pulls either.
            type(halvex::keys::Rope::type);
            scalar(halvex::keys::Rope::maxLength,
                   std::min(joint.GetMaxLength(), halvex::limits::k_maxSize));
            return;
        }
        type(K::type);
        scalar(K::length, joint.GetLength());
        spring(K::frequency, K::dampingRatio, joint.GetStiffness(), joint.GetDamping(), joint);
    }

    void pulley(b2PulleyJoint& joint)
    {
        using K = halvex::keys::Pulley;
        type(K::type);
        vector(K::groundAnchorA, joint.GetGroundAnchorA());
        vector(K::groundAnchorB, joint.GetGroundAnchorB());
        anchors(
            halvex::compat::localPointOnto(joint.GetBodyA()->GetTransform(), joint.GetAnchorA()),
            halvex::compat::localPointOnto(joint.GetBodyB()->GetTransform(), joint.GetAnchorB()));
        scalar(K::lengthA, joint.GetCurrentLengthA());
        scalar(K::lengthB, joint.GetCurrentLengthB());
        scalar(K::ratio, joint.GetRatio());
    }

    void mouse(b2MouseJoint& joint)
    {
        using K = halvex::keys::Mouse;
        type(K::type);
        vector(K::target, joint.GetTarget());
        vector(halvex::keys::Joint::anchorB, joint.GetAnchorB());
        scalar(K::maxForce, joint.GetMaxForce());
        spring(K::frequency, K::dampingRatio, joint.GetStiffness(), joint.GetDamping(), joint);
    }

    void gear(b2GearJoint& joint, int joint1, int joint2)
    {
        using K = halvex::keys::Gear;
        type(K::type);
        m_out.integer(K::joint1, joint1);
        m_out.integer(K::joint2, joint2);
        m_out.real(K::ratio, static_cast<double>(joint.GetRatio()));
    }

    void wheel(b2WheelJoint& joint)
    {
        using K = halvex::keys::Wheel;
        type(K::type);
        anchors(joint.GetLocalAnchorA(), joint.GetLocalAnchorB());
        vector(K::localAxisA, joint.GetLocalAxisA());
        flag(K::enableMotor, joint.IsMotorEnabled());
        scalar(K::motorSpeed, joint.GetMotorSpeed());
        scalar(K::maxMotorTorque, joint.GetMaxMotorTorque());
        spring(K::springFrequency, K::springDampingRatio, joint.GetStiffness(), joint.GetDamping(),
               joint);
    }

    void weld(b2WeldJoint& joint)
    {
        using K = halvex::keys::Weld;
        type(K::type);
        anchors(joint.GetLocalAnchorA(), joint.GetLocalAnchorB());
        scalar(K::refAngle, joint.GetReferenceAngle());
    }

    void friction(b2FrictionJoint& joint)
    {
        using K = halvex::keys::Friction;
        type(K::type);
        anchors(joint.GetLocalAnchorA(), joint.GetLocalAnchorB());
        scalar(K::maxForce, joint.GetMaxForce());
        scalar(K::maxTorque, joint.GetMaxTorque());
    }

  private:
    halvex::ObjectSink& m_out;
};
} // namespace

void Halvex::Impl::writeJoint(halvex::ObjectSink& out, b2Joint* joint)
{
    using K = halvex::keys::Joint;
    out.integer(K::bodyA, lookupBodyIndex(joint->GetBodyA()));
    out.integer(K::bodyB, lookupBodyIndex(joint->GetBodyB()));
    if (joint->GetCollideConnected())
    {
        out.flag(K::collideConnected, true);
    }
    std::string name = getJointName(joint);
    if (!name.empty())
    {
        out.text(K::name, name);
    }

    JointWriter writer(out);
    switch (joint->GetType())
    {
    case e_revoluteJoint:
        writer.revolute(*static_cast<b2RevoluteJoint*>(joint));
        break;
    case e_prismaticJoint:
        writer.prismatic(*static_cast<b2PrismaticJoint*>(joint));
        break;
    case e_distanceJoint:
        writer.distance(*static_cast<b2DistanceJoint*>(joint));
        break;
    case e_pulleyJoint:
        writer.pulley(*static_cast<b2PulleyJoint*>(joint));
        break;
    case e_mouseJoint:
        writer.mouse(*static_cast<b2MouseJoint*>(joint));
        break;
    case e_gearJoint:
    {
        b2GearJoint* gear = static_cast<b2GearJoint*>(joint);
        writer.gear(*gear, lookupJointIndex(gear->GetJoint1()),
                    lookupJointIndex(gear->GetJoint2()));
        break;
    }
    case e_wheelJoint:
        writer.wheel(*static_cast<b2WheelJoint*>(joint));
        break;
    case e_weldJoint:
        writer.weld(*static_cast<b2WeldJoint*>(joint));
        break;
    case e_frictionJoint:
        writer.friction(*static_cast<b2FrictionJoint*>(joint));
        break;
    default:
        say("Unknown joint type not stored in snapshot : " + std::to_string(joint->GetType()) +
            "\n");
        break;
    }
}

int Halvex::Impl::lookupBodyIndex(b2Body* body)
{
    auto found = m_bodyIndexOf.find(body);
    return found == m_bodyIndexOf.end() ? 0 : found->second;
}

int Halvex::Impl::lookupJointIndex(b2Joint* joint)
{
    auto found = m_jointIndexOf.find(joint);
    return found == m_jointIndexOf.end() ? 0 : found->second;
}
