#include "Halvex.h"
#include "HalvexCodec.h"
#include "HalvexCompat.h"
#include "HalvexJointKeys.h"
#include "HalvexLimits.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <iostream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

using halvex::codec::member;

namespace
{
const char* const kBodyTypeComments[] = {"//static", "//kinematic", "//dynamic"};
const char* const kIndentation = "   ";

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
    mode_t mode = old ? old->st_mode & 07777 : 0666 & ~mask;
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

halvex::codec::Spelling Halvex::spelling() const
{
    return {m_decimalFloats, m_textPool};
}

// The document of a world for printing straight away: its hex strings point
// into a pool instead of each holding a copy.
Json::Value Halvex::documentOf(b2World* world, halvex::codec::TextPool& pool)
{
    struct PoolInUse
    {
        halvex::codec::TextPool*& slot;
        ~PoolInUse() { slot = nullptr; }
    } inUse{m_textPool};
    m_textPool = &pool;
    return b2j(world);
}

std::string Halvex::writeToString(b2World* world)
{
    if (!world)
    {
        return "";
    }
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    halvex::codec::TextPool pool;
    Json::Value document = documentOf(world, pool);
    Json::StyledWriter writer;
    return writer.write(document);
#pragma GCC diagnostic pop
}

bool Halvex::writeToFile(b2World* world, const char* filename)
{
    if (!world || !filename)
    {
        return false;
    }
    std::ostringstream text;
    halvex::codec::TextPool pool;
    Json::Value document = documentOf(world, pool);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    Json::StyledStreamWriter writer(kIndentation);
    writer.write(text, document);
#pragma GCC diagnostic pop
    if (!writeText(filename, text.str()))
    {
        std::cout << "Could not open file " << filename << " for writing\n";
        return false;
    }
    return true;
}

Json::Value Halvex::b2j(b2World* world)
{
    m_bodyIndexOf.clear();
    m_jointIndexOf.clear();
    Json::Value root;
    halvex::codec::putVector(member(root, "gravity"), world->GetGravity(), spelling());
    member(root, "allowSleep") = world->GetAllowSleeping();
    member(root, "autoClearForces") = world->GetAutoClearForces();
    member(root, "warmStarting") = world->GetWarmStarting();
    member(root, "continuousPhysics") = world->GetContinuousPhysics();
    member(root, "subStepping") = world->GetSubStepping();

    Json::ArrayIndex i = 0;
    for (b2Body* body = world->GetBodyList(); body; body = body->GetNext())
    {
        m_bodyIndexOf[body] = static_cast<int>(i);
        member(root, "body")[i++] = b2j(body);
    }

    // Gear joints last, so that every joint they refer to has its place.
    i = 0;
    for (bool gears : {false, true})
    {
        for (b2Joint* joint = world->GetJointList(); joint; joint = joint->GetNext())
        {
            if ((joint->GetType() == e_gearJoint) == gears)
            {
                member(root, "joint")[i] = b2j(joint);
                m_jointIndexOf[joint] = static_cast<int>(i++);
            }
        }
    }
    return root;
}

Json::Value Halvex::b2j(b2Body* body)
{
    Json::Value object;
    std::string name = getBodyName(body);
    if (!name.empty())
    {
        member(object, "name") = name;
    }
    Json::Value& type = member(object, "type");
    type = static_cast<int>(body->GetType());
    type.setComment(std::string(kBodyTypeComments[body->GetType()]), Json::commentAfterOnSameLine);

    halvex::codec::putVector(member(object, "position"), body->GetPosition(), spelling());
    halvex::codec::putScalar(member(object, "angle"), body->GetAngle(), spelling());
    halvex::codec::putVector(member(object, "linearVelocity"),
                             halvex::compat::originVelocity(*body), spelling());
    halvex::codec::putScalar(member(object, "angularVelocity"), body->GetAngularVelocity(),
                             spelling());
    if (body->GetLinearDamping() != 0.0f)
    {
        halvex::codec::putScalar(member(object, "linearDamping"), body->GetLinearDamping(),
                                 spelling());
    }
    if (body->GetAngularDamping() != 0.0f)
    {
        halvex::codec::putScalar(member(object, "angularDamping"), body->GetAngularDamping(),
                                 spelling());
    }
    if (body->GetGravityScale() != 1.0f)
    {
        halvex::codec::putScalar(member(object, "gravityScale"), body->GetGravityScale(),
                                 spelling());
    }
    if (body->IsBullet())
    {
        member(object, "bullet") = true;
    }
    if (!body->IsSleepingAllowed())
    {
        member(object, "allowSleep") = false;
    }
    if (halvex::compat::writesAwake(*body))
    {
        member(object, "awake") = true;
    }
    if (!body->IsEnabled())
    {
        member(object, "active") = false;
    }
    if (body->IsFixedRotation())
    {
        member(object, "fixedRotation") = true;
    }

    b2MassData massData;
    body->GetMassData(&massData);
    if (massData.mass != 0.0f)
    {
        halvex::codec::putScalar(member(object, "massData-mass"), massData.mass, spelling());
    }
    if (massData.center.x != 0.0f || massData.center.y != 0.0f)
    {
        halvex::codec::putVector(member(object, "massData-center"), massData.center, spelling());
    }
    // A body that does not turn reports the inertia of its mass about the
    // origin only; the document keeps it as no rotational inertia at all.
    if (massData.I != 0.0f && halvex::compat::inertiaAboutCentre(massData, massData.mass) != 0.0f)
    {
        halvex::codec::putScalar(member(object, "massData-I"), massData.I, spelling());
    }

    Json::ArrayIndex k = 0;
    for (b2Fixture* fixture = body->GetFixtureList(); fixture; fixture = fixture->GetNext())
    {
        member(object, "fixture")[k++] = b2j(fixture);
    }
    return object;
}

namespace
{
void putVertices(Json::Value& shape, const b2Vec2* points, int count,
                 const halvex::codec::Spelling& spelling)
{
    halvex::codec::putVertexList(member(shape, "vertices"), points, count, spelling);
}

void putCircle(Json::Value& shape, const b2CircleShape& circle,
               const halvex::codec::Spelling& spelling)
{
    halvex::codec::putScalar(member(shape, "radius"), circle.m_radius, spelling);
    halvex::codec::putVector(member(shape, "center"), circle.m_p, spelling);
}

void putEdge(Json::Value& shape, const b2EdgeShape& edge, const halvex::codec::Spelling& spelling)
{
    halvex::codec::putVector(member(shape, "vertex1"), edge.m_vertex1, spelling);
    halvex::codec::putVector(member(shape, "vertex2"), edge.m_vertex2, spelling);
    if (halvex::compat::writesGhostVertices(edge))
    {
        member(shape, "hasVertex0") = true;
        member(shape, "hasVertex3") = true;
        halvex::codec::putVector(member(shape, "vertex0"), edge.m_vertex0, spelling);
        halvex::codec::putVector(member(shape, "vertex3"), edge.m_vertex3, spelling);
    }
}

void putPolygon(Json::Value& shape, const b2PolygonShape& polygon,
                const halvex::codec::Spelling& spelling)
{
    int vertexCount = polygon.m_count;
    assert(vertexCount <= b2_maxPolygonVertices);
    putVertices(shape, polygon.m_vertices, vertexCount, spelling);
}

void putChain(Json::Value& shape, const b2ChainShape& chain,
              const halvex::codec::Spelling& spelling)
{
    putVertices(shape, chain.m_vertices, chain.m_count, spelling);
    member(shape, "hasPrevVertex") = true;
    member(shape, "hasNextVertex") = true;
    halvex::codec::putVector(member(shape, "prevVertex"), chain.m_prevVertex, spelling);
    halvex::codec::putVector(member(shape, "nextVertex"), chain.m_nextVertex, spelling);
}
} // namespace

Json::Value Halvex::b2j(b2Fixture* fixture)
{
    Json::Value object;
    std::string name = getFixtureName(fixture);
    if (!name.empty())
    {
        member(object, "name") = name;
    }
    if (fixture->GetRestitution() != 0.0f)
    {
        halvex::codec::putScalar(member(object, "restitution"), fixture->GetRestitution(),
                                 spelling());
    }
    if (fixture->GetFriction() != 0.0f)
    {
        halvex::codec::putScalar(member(object, "friction"), fixture->GetFriction(), spelling());
    }
    if (fixture->GetDensity() != 0.0f)
    {
        halvex::codec::putScalar(member(object, "density"), fixture->GetDensity(), spelling());
    }
    if (fixture->IsSensor())
    {
        member(object, "sensor") = true;
    }
    const b2Filter& filter = fixture->GetFilterData();
    if (filter.categoryBits != 0x0001)
    {
        member(object, "filter-categoryBits") = static_cast<Json::UInt>(filter.categoryBits);
    }
    if (filter.maskBits != 0xFFFF)
    {
        member(object, "filter-maskBits") = static_cast<Json::UInt>(filter.maskBits);
    }
    if (filter.groupIndex != 0)
    {
        member(object, "filter-groupIndex") = static_cast<int>(filter.groupIndex);
    }

    b2Shape* shape = fixture->GetShape();
    switch (shape->GetType())
    {
    case b2Shape::e_circle:
        putCircle(member(object, "circle"), *static_cast<b2CircleShape*>(shape), spelling());
        break;
    case b2Shape::e_edge:
        putEdge(member(object, "edge"), *static_cast<b2EdgeShape*>(shape), spelling());
        break;
    case b2Shape::e_polygon:
        putPolygon(member(object, "polygon"), *static_cast<b2PolygonShape*>(shape), spelling());
        break;
    case b2Shape::e_chain:
        putChain(member(object, "chain"), *static_cast<b2ChainShape*>(shape), spelling());
        break;
    default:
        std::cout << "Unknown shape type : " << shape->GetType() << std::endl;
        break;
    }
    return object;
}

namespace
{
// Writes one joint kind's keys; the anchors the library keeps locally are
// written from there, without a round trip through world coordinates.
class JointWriter
{
  public:
    JointWriter(Json::Value& object, const halvex::codec::Spelling& spelling)
        : m_object(object), m_spelling(spelling)
    {
    }

    void scalar(const char* key, float value)
    {
        halvex::codec::putScalar(member(m_object, key), value, m_spelling);
    }
    void vector(const char* key, b2Vec2 value)
    {
        halvex::codec::putVector(member(m_object, key), value, m_spelling);
    }
    void flag(const char* key, bool value) { member(m_object, key) = value; }
    void type(const char* name) { member(m_object, halvex::keys::Joint::type) = name; }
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
                   std::min(joint.GetMaxLength(), halvex::limits::kMaxSize));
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
        member(m_object, K::joint1) = joint1;
        member(m_object, K::joint2) = joint2;
        member(m_object, K::ratio) = static_cast<double>(joint.GetRatio());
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
    Json::Value& m_object;
    halvex::codec::Spelling m_spelling;
};
} // namespace

Json::Value Halvex::b2j(b2Joint* joint)
{
    using K = halvex::keys::Joint;
    Json::Value object;
    member(object, K::bodyA) = lookupBodyIndex(joint->GetBodyA());
    member(object, K::bodyB) = lookupBodyIndex(joint->GetBodyB());
    if (joint->GetCollideConnected())
    {
        member(object, K::collideConnected) = true;
    }
    std::string name = getJointName(joint);
    if (!name.empty())
    {
        member(object, K::name) = name;
    }

    JointWriter writer(object, spelling());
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
        std::cout << "Unknown joint type not stored in snapshot : " << joint->GetType()
                  << std::endl;
        break;
    }
    return object;
}

int Halvex::lookupBodyIndex(b2Body* body)
{
    auto found = m_bodyIndexOf.find(body);
    return found == m_bodyIndexOf.end() ? 0 : found->second;
}

int Halvex::lookupJointIndex(b2Joint* joint)
{
    auto found = m_jointIndexOf.find(joint);
    return found == m_jointIndexOf.end() ? 0 : found->second;
}
