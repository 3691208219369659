#include "Framework/LevelEditor.h"

#include "Framework/BodyInspector.h"
#include "Framework/DebugDraw.h"
#include "Framework/LevelShapes.h"
#include "Framework/SceneFileTest.h"
#include "Halvex.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <set>

const EditorToolName k_editorTools[7] = {
    {"select", EditorTool::Select},   {"box", EditorTool::Box},   {"circle", EditorTool::Circle},
    {"polygon", EditorTool::Polygon}, {"edge", EditorTool::Edge}, {"chain", EditorTool::Chain},
    {"joint", EditorTool::Joint},
};

const b2JointType k_editorJointKinds[10] = {
    e_revoluteJoint, e_prismaticJoint, e_distanceJoint, e_pulleyJoint, e_wheelJoint,
    e_weldJoint,     e_frictionJoint,  e_ropeJoint,     e_motorJoint,  e_gearJoint,
};

namespace
{
constexpr float k_maxSize = halvex::k_limits.maxSize;
// A grid finer than this many lines across the view is drawn coarser, by powers of two.
constexpr int k_maxGridLines = 120;
const b2Color k_gridColor(0.35f, 0.35f, 0.35f, 0.6f);
const b2Color k_selectedColor(1.0f, 0.8f, 0.1f);
const b2Color k_draftColor(0.4f, 0.9f, 1.0f);
const b2Color k_handleColor(1.0f, 1.0f, 1.0f);
constexpr float k_outlineWidth = 3.0f;
constexpr float k_anchorPointSize = 8.0f;
constexpr float k_handleSpan = 4.0f; // the rotate handle's distance above the selection, in radii
// A duplicate lands this far from its original, or one grid cell away while snapping.
const b2Vec2 k_duplicateOffset(0.5f, -0.5f);
constexpr float k_degrees = b2_pi / 180.0f;

bool sameBits(const b2Vec2& a, const b2Vec2& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// True when placing the body where it stands gives back exactly its state: a step can leave its
// centre a rounding away from where its origin and angle put it, and the written velocity of its
// origin follows the centre.
bool placedExactly(const b2Body* body)
{
    b2Transform placed(body->GetPosition(), b2Rot(body->GetAngle()));
    const b2Transform& transform = body->GetTransform();
    return sameBits(b2Mul(placed, body->GetLocalCenter()), body->GetWorldCenter()) &&
           std::memcmp(&placed.q, &transform.q, sizeof placed.q) == 0;
}

bool isSize(const b2Vec2& p)
{
    return p.IsValid() && std::fabs(p.x) <= k_maxSize && std::fabs(p.y) <= k_maxSize;
}

// A fixture of a new body as the format spells it, with the new bodies' surface values.
Json::Value newFixture(const char* shapeKey, Json::Value shape)
{
    Json::Value fixture(Json::objectValue);
    fixture["density"] = LevelEditor::k_newDensity;
    fixture["friction"] = LevelEditor::k_newFriction;
    fixture["restitution"] = LevelEditor::k_newRestitution;
    fixture[shapeKey] = std::move(shape);
    return fixture;
}

float distanceToSegment(const b2Vec2& p, const b2Vec2& a, const b2Vec2& b)
{
    b2Vec2 ab = b - a;
    float length = ab.LengthSquared();
    float t = length > 0.0f ? b2Clamp(b2Dot(p - a, ab) / length, 0.0f, 1.0f) : 0.0f;
    return b2Distance(p, a + t * ab);
}

// Whether the fixture covers p, or for an edge or chain lies within `reach` of it.
bool fixtureNear(const b2Fixture* fixture, const b2Vec2& p, float reach)
{
    if (fixture->TestPoint(p))
        return true;
    const b2Shape* shape = fixture->GetShape();
    if (shape->GetType() != b2Shape::e_edge && shape->GetType() != b2Shape::e_chain)
        return false;
    const b2Transform& xf = fixture->GetBody()->GetTransform();
    for (int32 child = 0; child < shape->GetChildCount(); ++child)
    {
        b2EdgeShape edge = childEdge(*shape, child);
        if (distanceToSegment(p, b2Mul(xf, edge.m_vertex1), b2Mul(xf, edge.m_vertex2)) <= reach)
            return true;
    }
    return false;
}

// The body under a point, dynamic before kinematic before static ones.
class BodyPick : public b2QueryCallback
{
  public:
    BodyPick(const b2Vec2& point, float reach) : m_point(point), m_reach(reach) {}
    bool ReportFixture(b2Fixture* fixture) override
    {
        b2Body* body = fixture->GetBody();
        if ((m_body == nullptr || body->GetType() > m_body->GetType()) &&
            fixtureNear(fixture, m_point, m_reach))
            m_body = body;
        return true;
    }

    b2Vec2 m_point;
    float m_reach;
    b2Body* m_body = nullptr;
};

// Bodies one of whose fixtures lies wholly inside a box.
class BoxPick : public b2QueryCallback
{
  public:
    explicit BoxPick(const b2AABB& box) : m_box(box) {}
    bool ReportFixture(b2Fixture* fixture) override
    {
        for (int32 child = 0; child < fixture->GetShape()->GetChildCount(); ++child)
            if (m_box.Contains(fixture->GetAABB(child)) && m_seen.insert(fixture->GetBody()).second)
                m_bodies.push_back(fixture->GetBody());
        return true;
    }

    b2AABB m_box;
    std::set<const b2Body*> m_seen;
    std::vector<b2Body*> m_bodies;
};

b2AABB boxOf(const b2Vec2& a, const b2Vec2& b)
{
    b2AABB box;
    box.lowerBound = b2Min(a, b);
    box.upperBound = b2Max(a, b);
    return box;
}

void drawBox(DebugDraw& draw, const b2Vec2& a, const b2Vec2& b, const b2Color& color)
{
    b2Vec2 corners[4] = {a, b2Vec2(b.x, a.y), b, b2Vec2(a.x, b.y)};
    draw.DrawPolygon(corners, 4, color);
}

bool isGearable(const b2Joint* joint)
{
    return joint->GetType() == e_revoluteJoint || joint->GetType() == e_prismaticJoint;
}

// A gear turns the second body of each joint it couples, which must be dynamic, and follows no
// disabled body: the physics library stops the process on either.
bool turnsForGear(b2Joint* joint)
{
    return isGearable(joint) && joint->GetBodyB()->GetType() == b2_dynamicBody &&
           joint->GetBodyA()->IsEnabled() && joint->GetBodyB()->IsEnabled();
}

// A joint of a kind that takes one anchor, or an anchor and an axis.
template <typename Def> Def anchoredAt(b2Body* a, b2Body* b, const b2Vec2& anchor)
{
    Def def;
    def.Initialize(a, b, anchor);
    return def;
}

template <typename Def>
Def alongAxis(b2Body* a, b2Body* b, const b2Vec2& anchor, const b2Vec2& axis)
{
    Def def;
    def.Initialize(a, b, anchor, axis);
    return def;
}

// The axis of a prismatic or wheel joint: from anchor A towards anchor B, or x.
b2Vec2 axisOf(const b2Vec2& a, const b2Vec2& b)
{
    b2Vec2 axis = b - a;
    if (axis.Normalize() < b2_epsilon)
        return b2Vec2(1.0f, 0.0f);
    return axis;
}

// The points of a joint the format writes in world coordinates: they move with a copy.
const char* const k_worldPointKeys[] = {"groundAnchorA", "groundAnchorB", "target"};

// The library spells a zero vector as 0, which it cannot write a vector into: the old value goes
// first.
void putVector(Halvex& codec, const char* key, const b2Vec2& point, Json::Value& object)
{
    object.removeMember(key);
    codec.vecToJson(key, point, object);
}

// A point moved with a copy, or left where it is when the move would take it past the sizes
// the reader accepts.
b2Vec2 moved(const b2Vec2& point, const b2Vec2& offset)
{
    b2Vec2 to = point + offset;
    return isSize(to) ? to : point;
}

// The keys by which a joint's document names its bodies and a gear's joints, by their places.
const char* const k_placeKeys[] = {"bodyA", "bodyB", "joint1", "joint2"};

// A joint as the library writes it but for the places it names.
Json::Value unplaced(Halvex& codec, b2Joint* joint)
{
    Json::Value document = codec.b2j(joint);
    for (const char* key : k_placeKeys)
        document.removeMember(key);
    return document;
}

// A copy's joint as the library would write it when the copy is `offset` away.
Json::Value movedJoint(Halvex& codec, b2Joint* joint, const b2Vec2& offset)
{
    Json::Value document = unplaced(codec, joint);
    for (const char* key : k_worldPointKeys)
        if (document.isMember(key))
            putVector(codec, key, moved(Halvex::jsonToVec(key, document), offset), document);
    return document;
}

template <typename Joint, typename Def> void anchorsOf(const Joint& joint, Def& def)
{
    def.localAnchorA = joint.GetLocalAnchorA();
    def.localAnchorB = joint.GetLocalAnchorB();
}

// The definition that builds a joint like this one between copies of its bodies `offset` away
// (a gear's joints to be set); null for a mouse joint. A pulley tells its anchors only in world
// coordinates, so its copy's local anchors may write a rounding off: the caller compares.
std::shared_ptr<b2JointDef> definitionOf(b2Joint* joint, const b2Vec2& offset)
{
    std::shared_ptr<b2JointDef> def;
    switch (joint->GetType())
    {
    case e_revoluteJoint:
    {
        auto& j = static_cast<const b2RevoluteJoint&>(*joint);
        auto d = std::make_shared<b2RevoluteJointDef>();
        anchorsOf(j, *d);
        d->referenceAngle = j.GetReferenceAngle();
        d->enableLimit = j.IsLimitEnabled();
        d->lowerAngle = j.GetLowerLimit();
        d->upperAngle = j.GetUpperLimit();
        d->enableMotor = j.IsMotorEnabled();
        d->motorSpeed = j.GetMotorSpeed();
        d->maxMotorTorque = j.GetMaxMotorTorque();
        def = d;
        break;
    }
    case e_prismaticJoint:
    {
        auto& j = static_cast<const b2PrismaticJoint&>(*joint);
        auto d = std::make_shared<b2PrismaticJointDef>();
        anchorsOf(j, *d);
        d->localAxisA = j.GetLocalAxisA();
        d->referenceAngle = j.GetReferenceAngle();
        d->enableLimit = j.IsLimitEnabled();
        d->lowerTranslation = j.GetLowerLimit();
        d->upperTranslation = j.GetUpperLimit();
        d->enableMotor = j.IsMotorEnabled();
        d->maxMotorForce = j.GetMaxMotorForce();
        d->motorSpeed = j.GetMotorSpeed();
        def = d;
        break;
    }
    case e_distanceJoint:
    {
        auto& j = static_cast<const b2DistanceJoint&>(*joint);
        auto d = std::make_shared<b2DistanceJointDef>();
        anchorsOf(j, *d);
        d->length = j.GetLength();
        d->minLength = j.GetMinLength();
        d->maxLength = j.GetMaxLength();
        d->stiffness = j.GetStiffness();
        d->damping = j.GetDamping();
        def = d;
        break;
    }
    case e_pulleyJoint:
    {
        auto& j = static_cast<b2PulleyJoint&>(*joint);
        auto d = std::make_shared<b2PulleyJointDef>();
        d->groundAnchorA = moved(j.GetGroundAnchorA(), offset);
        d->groundAnchorB = moved(j.GetGroundAnchorB(), offset);
        d->localAnchorA = j.GetBodyA()->GetLocalPoint(j.GetAnchorA());
        d->localAnchorB = j.GetBodyB()->GetLocalPoint(j.GetAnchorB());
        // As a file holds a pulley: its sides as long as they stand.
        d->lengthA = j.GetCurrentLengthA();
        d->lengthB = j.GetCurrentLengthB();
        d->ratio = j.GetRatio();
        def = d;
        break;
    }
    case e_wheelJoint:
    {
        auto& j = static_cast<const b2WheelJoint&>(*joint);
        auto d = std::make_shared<b2WheelJointDef>();
        anchorsOf(j, *d);
        d->localAxisA = j.GetLocalAxisA();
        d->enableLimit = j.IsLimitEnabled();
        d->lowerTranslation = j.GetLowerLimit();
        d->upperTranslation = j.GetUpperLimit();
        d->enableMotor = j.IsMotorEnabled();
        d->maxMotorTorque = j.GetMaxMotorTorque();
        d->motorSpeed = j.GetMotorSpeed();
        d->stiffness = j.GetStiffness();
        d->damping = j.GetDamping();
        def = d;
        break;
    }
    case e_weldJoint:
    {
        auto& j = static_cast<const b2WeldJoint&>(*joint);
        auto d = std::make_shared<b2WeldJointDef>();
        anchorsOf(j, *d);
        d->referenceAngle = j.GetReferenceAngle();
        d->stiffness = j.GetStiffness();
        d->damping = j.GetDamping();
        def = d;
        break;
    }
    case e_frictionJoint:
    {
        auto& j = static_cast<const b2FrictionJoint&>(*joint);
        auto d = std::make_shared<b2FrictionJointDef>();
        anchorsOf(j, *d);
        d->maxForce = j.GetMaxForce();
        d->maxTorque = j.GetMaxTorque();
        def = d;
        break;
    }
    case e_motorJoint:
    {
        auto& j = static_cast<const b2MotorJoint&>(*joint);
        auto d = std::make_shared<b2MotorJointDef>();
        d->linearOffset = j.GetLinearOffset();
        d->angularOffset = j.GetAngularOffset();
        d->maxForce = j.GetMaxForce();
        d->maxTorque = j.GetMaxTorque();
        d->correctionFactor = j.GetCorrectionFactor();
        def = d;
        break;
    }
    case e_gearJoint:
    {
        auto d = std::make_shared<b2GearJointDef>();
        d->ratio = static_cast<const b2GearJoint&>(*joint).GetRatio();
        def = d;
        break;
    }
    default:
        return nullptr;
    }
    def->collideConnected = joint->GetCollideConnected();
    return def;
}

// A body built from its document as a level's read builds it: the library builds a body's
// fixtures into the head of its list, reversing them, so the body is built twice.
b2Body* readBody(Halvex& json, b2World& world, const Json::Value& document)
{
    b2Body* reversed = json.j2b2Body(&world, document);
    if (reversed == nullptr)
        return nullptr;
    Json::Value again = json.b2j(reversed);
    world.DestroyBody(reversed);
    return json.j2b2Body(&world, again);
}

// The body or joint at a place in a world's list, or null; and the place of one, or -1.
template <typename Part> Part* atPlace(Part* head, int index)
{
    Part* part = index >= 0 ? head : nullptr;
    for (; part != nullptr && index > 0; --index)
        part = part->GetNext();
    return part;
}

template <typename Part> int placeOf(Part* head, const Part* part)
{
    int index = 0;
    for (const Part* p = head; p != nullptr; p = p->GetNext(), ++index)
        if (p == part)
            return index;
    return -1;
}

// A copy of a joint's definition of any kind the joint tool makes.
std::shared_ptr<const b2JointDef> copiedDef(const b2JointDef& def)
{
    switch (def.type)
    {
    case e_revoluteJoint:
        return std::make_shared<b2RevoluteJointDef>(static_cast<const b2RevoluteJointDef&>(def));
    case e_prismaticJoint:
        return std::make_shared<b2PrismaticJointDef>(static_cast<const b2PrismaticJointDef&>(def));
    case e_distanceJoint:
        return std::make_shared<b2DistanceJointDef>(static_cast<const b2DistanceJointDef&>(def));
    case e_pulleyJoint:
        return std::make_shared<b2PulleyJointDef>(static_cast<const b2PulleyJointDef&>(def));
    case e_wheelJoint:
        return std::make_shared<b2WheelJointDef>(static_cast<const b2WheelJointDef&>(def));
    case e_weldJoint:
        return std::make_shared<b2WeldJointDef>(static_cast<const b2WeldJointDef&>(def));
    case e_frictionJoint:
        return std::make_shared<b2FrictionJointDef>(static_cast<const b2FrictionJointDef&>(def));
    case e_motorJoint:
        return std::make_shared<b2MotorJointDef>(static_cast<const b2MotorJointDef&>(def));
    case e_gearJoint:
        return std::make_shared<b2GearJointDef>(static_cast<const b2GearJointDef&>(def));
    default:
        return nullptr;
    }
}

// A joint made from a copy of its definition on these bodies (and a gear on these joints).
b2Joint* jointFrom(b2World& world, const b2JointDef& def, b2Body* a, b2Body* b, b2Joint* joint1,
                   b2Joint* joint2)
{
    std::shared_ptr<b2JointDef> copy = std::const_pointer_cast<b2JointDef>(copiedDef(def));
    copy->bodyA = a;
    copy->bodyB = b;
    if (def.type == e_gearJoint)
    {
        auto& gear = static_cast<b2GearJointDef&>(*copy);
        gear.joint1 = joint1;
        gear.joint2 = joint2;
    }
    return world.CreateJoint(copy.get());
}

// The joint as the library reads it back with its bodies and, for a gear, the joints it couples:
// a level of just those parts, written and read, as the reader checks a joint only against them
// and builds it from them alone. Null (and error says why) when the library refuses it.
std::unique_ptr<b2World> jointReadBack(b2Joint* joint, std::string& error)
{
    std::vector<b2Joint*> joints;
    if (joint->GetType() == e_gearJoint)
    {
        auto* gear = static_cast<b2GearJoint*>(joint);
        joints = {gear->GetJoint1(), gear->GetJoint2()};
    }
    joints.push_back(joint);
    std::vector<b2Body*> bodies;
    auto place = [&bodies](b2Body* body)
    {
        auto found = std::find(bodies.begin(), bodies.end(), body);
        if (found == bodies.end())
            found = bodies.insert(bodies.end(), body);
        return static_cast<int>(found - bodies.begin());
    };
    Halvex json(false);
    json.setQuiet(true);
    Json::Value level(Json::objectValue);
    Json::Value& list = level["joint"] = Json::Value(Json::arrayValue);
    for (b2Joint* part : joints)
    {
        Json::Value value = json.b2j(part);
        value["bodyA"] = place(part->GetBodyA());
        value["bodyB"] = place(part->GetBodyB());
        if (part->GetType() == e_gearJoint)
        {
            value["joint1"] = 0;
            value["joint2"] = 1;
        }
        list.append(std::move(value));
    }
    Json::Value& bodyList = level["body"] = Json::Value(Json::arrayValue);
    for (b2Body* body : bodies)
        bodyList.append(json.b2j(body));
    std::unique_ptr<b2World> world(json.j2b2World(level));
    error = json.lastError();
    return world;
}

bool jointReadsBack(b2Joint* joint, std::string& error)
{
    return jointReadBack(joint, error) != nullptr;
}

// The joint of this kind in a level read back by jointReadBack: a gear is its only one.
b2Joint* readBackJoint(b2World& world, b2JointType kind)
{
    b2Joint* joint = world.GetJointList();
    while (joint != nullptr && joint->GetType() != kind)
        joint = joint->GetNext();
    return joint;
}

// A joint as the library writes it, but for the places of the parts it joins.
Json::Value writtenJoint(b2Joint* joint)
{
    Halvex json(false);
    json.setQuiet(true);
    Json::Value written = json.b2j(joint);
    for (const char* key : {"bodyA", "bodyB", "joint1", "joint2"})
        written.removeMember(key);
    return written;
}

// Sets a joint's values and tells whether it then writes as expected.
bool setsTo(b2Joint* joint, const JointValues& values, const Json::Value& written)
{
    return setJointValues(joint, values) && writtenJoint(joint) == written;
}

// Whether a body keeps its state through an edit that wakes it: a static body does not wake.
bool wakesUnchanged(const b2Body* body)
{
    return body->GetType() == b2_staticBody || body->IsAwake();
}
} // namespace

bool editorToolByName(const std::string& name, EditorTool& tool)
{
    for (const EditorToolName& row : k_editorTools)
        if (name == row.name && row.tool != EditorTool::Joint)
        {
            tool = row.tool;
            return true;
        }
    return false;
}

bool editorJointKindByName(const std::string& name, b2JointType& kind)
{
    for (b2JointType row : k_editorJointKinds)
        if (name == jointKindName(row))
        {
            kind = row;
            return true;
        }
    return false;
}

bool bodyTypeByName(const std::string& name, b2BodyType& type)
{
    for (b2BodyType row : {b2_staticBody, b2_kinematicBody, b2_dynamicBody})
        if (name == bodyTypeName(row))
        {
            type = row;
            return true;
        }
    return false;
}

b2World& LevelEditor::World() const
{
    return *m_level->GetWorld();
}

SceneNames& LevelEditor::Names() const
{
    return m_level->EditedNames();
}

bool LevelEditor::Begin(SceneFileTest* level, EditorMode mode, std::string& error)
{
    std::string document = writeLevel(*level->GetWorld(), level->EditedNames(), error);
    if (document.empty())
        return false;
    m_level = level;
    m_history.clear();
    m_position = 0;
    m_floor = 0;
    Push({std::move(document), {}, {}, {}, SettingsOf(), 0});
    m_savedSerial = m_history.front().serial;
    m_selection.clear();
    m_selectedJoints.clear();
    m_points.clear();
    m_drag = Drag::None;
    m_message.clear();
    SetMode(mode);
    m_level->Recount();
    NoteInspected();
    return true;
}

void LevelEditor::Detach()
{
    m_level = nullptr;
    m_mode = EditorMode::Off;
    m_inspected = Inspected();
    m_history.clear();
    m_position = 0;
    m_floor = 0;
    m_selection.clear();
    m_selectedJoints.clear();
    m_points.clear();
    m_drag = Drag::None;
}

void LevelEditor::SetMode(EditorMode mode)
{
    if (m_level == nullptr)
        return;
    m_mode = mode;
    m_drag = Drag::None;
    m_points.clear();
    m_level->SetFrozen(mode == EditorMode::Edit);
    if (mode == EditorMode::Edit)
        m_level->LetGoOfMouse();
}

bool LevelEditor::Refuse(const std::string& message)
{
    m_message = message;
    return false;
}

bool LevelEditor::Commit()
{
    if (m_level == nullptr)
        return false;
    std::string error;
    std::string document = writeLevel(World(), Names(), error);
    if (document.empty())
    {
        Reach(m_position);
        return Refuse("Refused: " + error);
    }
    m_message.clear();
    m_level->Recount();
    // After a move whose document is unwritten every edit that commits changed the level.
    if (document == m_history[m_position].document)
        return true;
    Push({std::move(document), {}, {}, {}, SettingsOf(), 0});
    return true;
}

bool LevelEditor::CommitOutsideEdits()
{
    const Step& current = m_history[m_position];
    if (m_level == nullptr || !Editing() || !current.document.empty() ||
        !(SettingsOf() == current.settings))
        return Commit();
    return !Snapshot().empty();
}

const std::string& LevelEditor::Snapshot()
{
    Step& current = m_history[m_position];
    if (current.document.empty() && Editing())
    {
        std::string error;
        current.document = writeLevel(World(), Names(), error);
        if (current.document.empty())
            Refuse("Refused: " + error);
    }
    return current.document;
}

// A move leaves the level readable where every moved body stands within the reader's sizes (the
// turn and the move keep them there) and no mouse joint, whose target is a world point, holds
// it; anything else the level holds, but for the world's own settings, changes only by an edit
// that commits. Its undo places the bodies back exactly where each stood as placed.
bool LevelEditor::CommitMove()
{
    if (m_level == nullptr)
        return false;
    bool plain = m_startExact && SettingsOf() == m_history[m_position].settings;
    for (const b2Body* body : m_selection)
        for (const b2JointEdge* edge = body->GetJointList(); edge; edge = edge->next)
            plain = plain && edge->joint->GetType() != e_mouseJoint;
    std::vector<Placement> after = Placements();
    if (!plain || after.size() != m_start.size())
    {
        m_start.clear();
        return Commit();
    }
    m_message.clear();
    bool same = std::equal(after.begin(), after.end(), m_start.begin(),
                           [](const Placement& a, const Placement& b)
                           { return a.position == b.position && a.angle == b.angle; });
    if (!same)
        Push({std::string(), std::move(m_start), std::move(after), {}, SettingsOf(), 0});
    m_start.clear();
    return true;
}

bool LevelEditor::CommitAddedBody(b2Body* body)
{
    m_selectedJoints.clear();
    if (!(SettingsOf() == m_history[m_position].settings))
    {
        SetSelection({body});
        return Commit();
    }
    Halvex json(false);
    json.setQuiet(true);
    AddedBody added{json.b2j(body), Json::Value()};
    DestroyBody(body);
    b2Body* built = readBody(json, World(), added.document);
    if (built == nullptr)
    {
        SyncInspector();
        return Refuse("Refused: " + json.lastError());
    }
    added.written = json.b2j(built);
    SetSelection({built});
    m_message.clear();
    m_level->Recount();
    Push({std::string(), {}, {}, std::move(added), SettingsOf(), 0});
    return true;
}

// The inspector checks each value as the reader does, and the reader checks a joint against its
// bodies' masses: a body with joints whose mass changed is checked with the whole level.
bool LevelEditor::CommitInspected()
{
    if (m_level == nullptr)
        return false;
    Inspected edit = m_inspected;
    b2Body* body = BodyAtIndex(edit.body);
    b2Joint* joint = JointAtIndex(edit.joint);
    if (body != m_level->SelectedBody() || (body != nullptr && !edit.before.Fits(*body)) ||
        !(SettingsOf() == m_history[m_position].settings))
        return Commit();
    if (body != nullptr)
        edit.after = BodyRecord(*body, Names());
    if (joint != nullptr)
        edit.jointAfter = nameOf(&Names(), joint);
    bool bodyChanged = body != nullptr && edit.after != edit.before;
    if (!bodyChanged && edit.jointAfter == edit.jointBefore)
    {
        m_message.clear();
        return true;
    }
    if (bodyChanged && body->GetJointList() != nullptr && !edit.after.SameMassAs(edit.before))
        return Commit();
    std::string error;
    if (bodyChanged && !edit.after.Readable(error))
    {
        edit.before.GiveTo(*body, Names());
        NoteInspected();
        return Refuse("Refused: " + error);
    }
    if (!bodyChanged)
        edit.body = -1;
    if (edit.jointAfter == edit.jointBefore)
        edit.joint = -1;
    m_message.clear();
    Push({std::string(), {}, {}, std::move(edit), SettingsOf(), 0});
    return true;
}

void LevelEditor::NoteInspected()
{
    m_inspected = Inspected();
    if (m_level == nullptr)
        return;
    b2Body* body = m_level->SelectedBody();
    m_inspected.body = IndexOf(body);
    if (m_inspected.body >= 0)
        m_inspected.before = BodyRecord(*body, Names());
    if (m_selectedJoints.size() == 1)
    {
        b2Joint* joint = m_selectedJoints.front();
        m_inspected.joint = IndexOf(joint);
        m_inspected.jointBefore = nameOf(&Names(), joint);
        m_inspected.jointAfter = m_inspected.jointBefore;
        m_inspected.valuesBefore = jointValuesOf(joint);
        m_inspected.valuesAfter = m_inspected.valuesBefore;
        m_inspected.jointWritten = writtenJoint(joint);
        m_inspected.bodiesUnchanged =
            wakesUnchanged(joint->GetBodyA()) && wakesUnchanged(joint->GetBodyB());
    }
}

// The inspector's edit woke the joint's bodies, which keeps them as they were only while they
// were awake; the inspected body is the one the inspector shows, which this edit leaves alone.
bool LevelEditor::CommitJointEdit()
{
    if (m_level == nullptr)
        return false;
    Inspected edit = m_inspected;
    b2Joint* joint = JointAtIndex(edit.joint);
    b2Body* body = BodyAtIndex(edit.body);
    if (joint == nullptr || m_selectedJoints != std::vector<b2Joint*>{joint} ||
        !edit.bodiesUnchanged || body != m_level->SelectedBody() ||
        (body != nullptr && BodyRecord(*body, Names()) != edit.before) ||
        !(SettingsOf() == m_history[m_position].settings))
        return CommitAndReload();
    std::string error;
    if (!SetReadBackValues(joint, edit, error))
        return error.empty() ? CommitAndReload() : Refuse("Refused: " + error);
    edit.jointAfter = nameOf(&Names(), joint);
    if (!edit.valuesChanged && edit.jointAfter == edit.jointBefore)
    {
        NoteInspected();
        m_message.clear();
        return true;
    }
    edit.body = -1;
    edit.jointWritten = Json::Value();
    m_message.clear();
    Push({std::string(), {}, {}, std::move(edit), SettingsOf(), 0});
    return true;
}

// Undo and redo set the values before and after in place, so both are tried here. When the
// setters cannot give them the joint keeps the values the edit gave it and error stays empty;
// when the library refuses the joint it goes back to its values before.
bool LevelEditor::SetReadBackValues(b2Joint* joint, Inspected& edit, std::string& error)
{
    const JointValues edited = jointValuesOf(joint);
    std::unique_ptr<b2World> readBack = jointReadBack(joint, error);
    if (readBack == nullptr)
    {
        if (!setsTo(joint, edit.valuesBefore, edit.jointWritten))
            Reach(m_position);
        NoteInspected();
        return false;
    }
    b2Joint* read = readBackJoint(*readBack, joint->GetType());
    edit.valuesAfter = jointValuesOf(read);
    const Json::Value after = writtenJoint(read);
    if (!setsTo(joint, edit.valuesAfter, after) ||
        !setsTo(joint, edit.valuesBefore, edit.jointWritten) ||
        !setsTo(joint, edit.valuesAfter, after))
    {
        setJointValues(joint, edited);
        error.clear();
        return false;
    }
    edit.valuesChanged = after != edit.jointWritten;
    return true;
}

bool LevelEditor::Apply(const Step& step, bool forward)
{
    if (step.IsMove())
    {
        Place(forward ? step.after : step.before);
        return true;
    }
    if (const auto* edit = std::get_if<Inspected>(&step.delta))
        return ApplyInspected(*edit, forward);
    if (const auto* added = std::get_if<AddedBody>(&step.delta))
        return ApplyAddedBody(*added, forward);
    if (const auto* added = std::get_if<AddedJoint>(&step.delta))
        return ApplyAddedJoint(*added, forward);
    if (const auto* copies = std::get_if<Duplicated>(&step.delta))
        return ApplyDuplicated(*copies, forward);
    return false;
}

bool LevelEditor::ApplyInspected(const Inspected& edit, bool forward)
{
    b2Body* body = BodyAtIndex(edit.body);
    b2Joint* joint = JointAtIndex(edit.joint);
    const BodyRecord& record = forward ? edit.after : edit.before;
    if ((edit.body >= 0 && (body == nullptr || !record.Fits(*body))) ||
        (edit.joint >= 0 && joint == nullptr))
        return false;
    if (edit.valuesChanged &&
        !setJointValues(joint, forward ? edit.valuesAfter : edit.valuesBefore))
        return false;
    if (body != nullptr)
        record.GiveTo(*body, Names());
    if (joint != nullptr)
        setName(Names(), joint, forward ? edit.jointAfter : edit.jointBefore);
    m_points.clear();
    m_drag = Drag::None;
    SyncInspector();
    return true;
}

// A step's parts come and go as the whole level's would: the selection is let go.
bool LevelEditor::ApplyAddedBody(const AddedBody& added, bool forward)
{
    if (forward)
    {
        Halvex json(false);
        json.setQuiet(true);
        if (readBody(json, World(), added.document) == nullptr)
            return false;
    }
    else
    {
        b2Body* body = BodyAtIndex(0);
        Halvex json(false);
        json.setQuiet(true);
        if (body == nullptr || body->GetJointList() != nullptr || json.b2j(body) != added.written)
            return false;
        DestroyBody(body);
    }
    m_selectedJoints.clear();
    m_points.clear();
    m_drag = Drag::None;
    ClearSelection();
    m_level->Recount();
    return true;
}

bool LevelEditor::ApplyAddedJoint(const AddedJoint& added, bool forward)
{
    if (forward)
    {
        if (BuildJoint(added) == nullptr)
            return false;
    }
    else
    {
        b2Joint* joint = JointAtIndex(0);
        if (joint == nullptr || joint->GetType() != added.def->type ||
            joint->GetBodyA() != BodyAtIndex(added.bodyA) ||
            joint->GetBodyB() != BodyAtIndex(added.bodyB))
            return false;
        ForgetJoint(joint);
    }
    m_selectedJoints.clear();
    m_points.clear();
    m_drag = Drag::None;
    ClearSelection();
    m_level->Recount();
    return true;
}

b2Joint* LevelEditor::BuildJoint(const AddedJoint& added)
{
    b2Body* a = BodyAtIndex(added.bodyA);
    b2Body* b = BodyAtIndex(added.bodyB);
    b2Joint* joint1 = JointAtIndex(added.joint1);
    b2Joint* joint2 = JointAtIndex(added.joint2);
    bool gear = added.def->type == e_gearJoint;
    if (a == nullptr || b == nullptr || a == b ||
        (gear && (joint1 == nullptr || joint2 == nullptr || !turnsForGear(joint1) ||
                  !turnsForGear(joint2))))
        return nullptr;
    return jointFrom(World(), *added.def, a, b, joint1, joint2);
}

bool LevelEditor::ApplyDuplicated(const Duplicated& copies, bool forward)
{
    if (forward && !BuildCopies(copies))
        return false;
    if (!forward)
    {
        if (!CopiesAtHead(copies))
            return false;
        // The gears stand before the joints they couple and go first.
        for (size_t i = 0; i < copies.joints.size(); ++i)
            ForgetJoint(World().GetJointList());
        for (size_t i = 0; i < copies.bodies.size(); ++i)
            DestroyBody(World().GetBodyList());
    }
    m_selectedJoints.clear();
    m_points.clear();
    m_drag = Drag::None;
    ClearSelection();
    m_level->Recount();
    return true;
}

b2Body* LevelEditor::BodyAtIndex(int index) const
{
    return atPlace(World().GetBodyList(), index);
}

int LevelEditor::IndexOf(const b2Body* body) const
{
    return placeOf(World().GetBodyList(), body);
}

b2Joint* LevelEditor::JointAtIndex(int index) const
{
    return atPlace(World().GetJointList(), index);
}

int LevelEditor::IndexOf(const b2Joint* joint) const
{
    return placeOf(World().GetJointList(), joint);
}

// Once a drag first moves the selection: a click that only selects walks no list.
void LevelEditor::TakeStart()
{
    if (!m_start.empty())
        return;
    m_start = Placements();
    m_startExact = std::all_of(m_selection.begin(), m_selection.end(), placedExactly);
}

void LevelEditor::Push(Step step)
{
    if (!m_history.empty())
        m_history.erase(m_history.begin() + static_cast<long>(m_position) + 1, m_history.end());
    step.serial = ++m_serial;
    m_history.push_back(std::move(step));
    m_position = m_history.size() - 1;
    if (m_position - m_floor > k_undoSteps)
        ++m_floor;
    // A later move needs the state it starts from: states are dropped from the oldest document
    // that undo still reaches.
    if (!m_history[m_floor].document.empty())
    {
        m_history.erase(m_history.begin(), m_history.begin() + static_cast<long>(m_floor));
        m_position -= m_floor;
        m_floor = 0;
    }
    NoteInspected();
}

bool LevelEditor::WorldSettings::operator==(const WorldSettings& other) const
{
    return gravity == other.gravity && allowSleeping == other.allowSleeping &&
           autoClearForces == other.autoClearForces && warmStarting == other.warmStarting &&
           continuousPhysics == other.continuousPhysics && subStepping == other.subStepping;
}

LevelEditor::WorldSettings LevelEditor::SettingsOf() const
{
    const b2World& world = World();
    return {world.GetGravity(),      world.GetAllowSleeping(),     world.GetAutoClearForces(),
            world.GetWarmStarting(), world.GetContinuousPhysics(), world.GetSubStepping()};
}

std::vector<LevelEditor::Placement> LevelEditor::Placements() const
{
    std::vector<const b2Body*> selected(m_selection.begin(), m_selection.end());
    std::sort(selected.begin(), selected.end());
    std::vector<Placement> placements;
    int index = 0;
    for (b2Body* body = World().GetBodyList(); body != nullptr; body = body->GetNext(), ++index)
        if (std::binary_search(selected.begin(), selected.end(), body))
            placements.push_back({index, body->GetPosition(), body->GetAngle()});
    return placements;
}

// Placements run in the order of the world's list.
void LevelEditor::Place(const std::vector<Placement>& placements)
{
    auto next = placements.begin();
    int index = 0;
    for (b2Body* body = World().GetBodyList(); body != nullptr && next != placements.end();
         body = body->GetNext(), ++index)
        if (next->index == index)
        {
            body->SetTransform(next->position, next->angle);
            ++next;
        }
    m_points.clear();
    m_drag = Drag::None;
    SyncInspector();
}

// A move's undo and redo place its bodies in the live world, which holds the current state
// unless a drag or a world setting changed it since.
bool LevelEditor::LiveIsCurrent() const
{
    return !(m_drag != Drag::None && m_moved) && SettingsOf() == m_history[m_position].settings;
}

bool LevelEditor::Reach(size_t position)
{
    size_t base = position;
    while (m_history[base].document.empty())
        --base;
    if (!Restore(m_history[base].document))
        return false;
    for (size_t step = base + 1; step <= position; ++step)
        if (!Apply(m_history[step], true))
            return Refuse("Refused: the history does not fit the level");
    return true;
}

bool LevelEditor::Restore(const std::string& document)
{
    if (m_level == nullptr)
        return false;
    std::vector<int> selected = SelectionIndices();
    std::vector<int> joints = JointIndices();
    int bodies = World().GetBodyCount();
    int jointCount = World().GetJointCount();
    SceneFileLoad load = readLevel(document);
    if (!load.world)
        return Refuse(load.error);
    m_level->ReplaceLevel(std::move(load));
    m_level->SetFrozen(m_mode == EditorMode::Edit);
    m_selectedJoints.clear();
    m_points.clear();
    m_drag = Drag::None;
    // The same places hold the same parts only while none was added or removed.
    bool same = World().GetBodyCount() == bodies && World().GetJointCount() == jointCount;
    SelectIndices(same ? selected : std::vector<int>());
    SelectJointIndices(same ? joints : std::vector<int>());
    NoteInspected();
    return true;
}

bool LevelEditor::CommitAndReload()
{
    return Commit() && Restore(Snapshot());
}

bool LevelEditor::Undo()
{
    if (!Editing() || !CanUndo())
        return false;
    const Step& undone = m_history[m_position];
    bool live = LiveIsCurrent();
    --m_position;
    m_message.clear();
    if (!undone.Touched() || !live || !Apply(undone, false))
        return Reach(m_position);
    return true;
}

bool LevelEditor::Redo()
{
    if (!Editing() || !CanRedo())
        return false;
    bool live = LiveIsCurrent();
    ++m_position;
    m_message.clear();
    const Step& redone = m_history[m_position];
    if (!redone.Touched() || !live || !Apply(redone, true))
        return Reach(m_position);
    return true;
}

std::vector<int> LevelEditor::SelectionIndices() const
{
    std::vector<int> indices;
    int index = 0;
    for (b2Body* body = World().GetBodyList(); body != nullptr; body = body->GetNext(), ++index)
        if (Selected(body))
            indices.push_back(index);
    return indices;
}

void LevelEditor::SelectIndices(const std::vector<int>& indices)
{
    std::vector<b2Body*> bodies;
    int index = 0;
    for (b2Body* body = World().GetBodyList(); body != nullptr; body = body->GetNext(), ++index)
        if (std::find(indices.begin(), indices.end(), index) != indices.end())
            bodies.push_back(body);
    SetSelection(std::move(bodies));
}

std::vector<int> LevelEditor::JointIndices() const
{
    std::vector<int> indices;
    int index = 0;
    for (b2Joint* joint = World().GetJointList(); joint != nullptr;
         joint = joint->GetNext(), ++index)
        if (std::find(m_selectedJoints.begin(), m_selectedJoints.end(), joint) !=
            m_selectedJoints.end())
            indices.push_back(index);
    return indices;
}

void LevelEditor::SelectJointIndices(const std::vector<int>& indices)
{
    m_selectedJoints.clear();
    int index = 0;
    for (b2Joint* joint = World().GetJointList(); joint != nullptr;
         joint = joint->GetNext(), ++index)
        if (std::find(indices.begin(), indices.end(), index) != indices.end())
            m_selectedJoints.push_back(joint);
}

void LevelEditor::SetTool(EditorTool tool)
{
    m_tool = tool;
    m_points.clear();
    m_drag = Drag::None;
}

void LevelEditor::SetJointKind(b2JointType kind)
{
    m_jointKind = kind;
    SetTool(EditorTool::Joint);
    if (kind == e_gearJoint && Editing())
        MakeGear();
}

void LevelEditor::SetGridSize(float size)
{
    m_gridSize = size > 0.0f && std::isfinite(size) ? b2Min(size, k_maxSize) : 0.0f;
    if (m_gridSize > 0.0f)
        m_gridStep = m_gridSize;
}

void LevelEditor::SetGridStep(float size)
{
    if (size > 0.0f && std::isfinite(size))
        m_gridStep = b2Min(size, k_maxSize);
    if (m_gridSize > 0.0f)
        m_gridSize = m_gridStep;
}

b2Vec2 LevelEditor::Snap(const b2Vec2& p) const
{
    if (m_gridSize <= 0.0f)
        return p;
    return b2Vec2(m_gridSize * std::round(p.x / m_gridSize),
                  m_gridSize * std::round(p.y / m_gridSize));
}

void LevelEditor::ClearSelection()
{
    m_selection.clear();
    SyncInspector();
}

void LevelEditor::SetSelection(std::vector<b2Body*> bodies)
{
    m_selection = std::move(bodies);
    SyncInspector();
}

// The inspector shows the body picked last.
void LevelEditor::SyncInspector()
{
    if (m_level != nullptr)
        m_level->SelectBody(m_selection.empty() ? nullptr : m_selection.back());
    NoteInspected();
}

bool LevelEditor::Selected(const b2Body* body) const
{
    return std::find(m_selection.begin(), m_selection.end(), body) != m_selection.end();
}

void LevelEditor::SelectJoint(b2Joint* joint, bool add)
{
    if (!add)
        m_selectedJoints.clear();
    auto found = std::find(m_selectedJoints.begin(), m_selectedJoints.end(), joint);
    if (found == m_selectedJoints.end())
        m_selectedJoints.push_back(joint);
    else if (add)
        m_selectedJoints.erase(found);
    NoteInspected();
}

b2Body* LevelEditor::BodyAt(const b2Vec2& p) const
{
    float reach = HandleRadius();
    BodyPick pick(p, reach);
    b2AABB box;
    box.lowerBound = p - b2Vec2(reach, reach);
    box.upperBound = p + b2Vec2(reach, reach);
    World().QueryAABB(&pick, box);
    return pick.m_body;
}

// A gear shares its anchors with the joints it couples, which are picked before it.
b2Joint* LevelEditor::JointAt(const b2Vec2& p) const
{
    float reach = HandleRadius();
    b2Joint* gear = nullptr;
    for (b2Joint* joint = World().GetJointList(); joint != nullptr; joint = joint->GetNext())
        if (b2Distance(joint->GetAnchorA(), p) <= reach ||
            b2Distance(joint->GetAnchorB(), p) <= reach)
        {
            if (joint->GetType() != e_gearJoint)
                return joint;
            gear = gear != nullptr ? gear : joint;
        }
    return gear;
}

std::vector<b2Body*> LevelEditor::BodiesInBox(const b2Vec2& a, const b2Vec2& b) const
{
    BoxPick pick(boxOf(a, b));
    World().QueryAABB(&pick, pick.m_box);
    return pick.m_bodies;
}

bool LevelEditor::SelectionBounds(b2AABB& bounds) const
{
    bool found = false;
    for (const b2Body* body : m_selection)
    {
        b2AABB box = boxOf(body->GetPosition(), body->GetPosition());
        for (const b2Fixture* f = body->GetFixtureList(); f != nullptr; f = f->GetNext())
            for (int32 child = 0; child < f->GetShape()->GetChildCount(); ++child)
                box.Combine(f->GetAABB(child));
        if (found)
            bounds.Combine(box);
        else
            bounds = box;
        found = true;
    }
    return found;
}

b2Vec2 LevelEditor::SelectionCenter() const
{
    b2AABB bounds;
    return SelectionBounds(bounds) ? bounds.GetCenter() : b2Vec2_zero;
}

b2Vec2 LevelEditor::RotateHandle() const
{
    b2AABB bounds;
    SelectionBounds(bounds);
    return b2Vec2(bounds.GetCenter().x, bounds.upperBound.y + k_handleSpan * HandleRadius());
}

void LevelEditor::MouseDown(const b2Vec2& p, bool shift)
{
    if (!Editing() || !p.IsValid())
        return;
    m_press = m_last = p;
    m_applied = b2Vec2_zero;
    m_shiftPress = shift;
    m_moved = false;
    m_start.clear();
    m_message.clear();
    switch (m_tool)
    {
    case EditorTool::Select:
        SelectDown(p, shift);
        break;
    case EditorTool::Box:
    case EditorTool::Circle:
        m_press = Snap(p);
        m_drag = Drag::Shape;
        break;
    case EditorTool::Polygon:
    case EditorTool::Edge:
    case EditorTool::Chain:
        AddPoint(Snap(p));
        break;
    case EditorTool::Joint:
        if (m_jointKind != e_gearJoint)
        {
            m_press = Snap(p);
            m_drag = Drag::Joint;
        }
        break;
    }
}

// The corners of a lone selected body's polygons and the points of its edges and chains have
// handles that a drag moves; of the handles within reach, the one nearest the press, as
// handles overlap when the view is zoomed out.
bool LevelEditor::VertexDown(const b2Vec2& p)
{
    if (m_selection.size() != 1)
        return false;
    const b2Body* body = m_selection.front();
    float nearest = HandleRadius();
    b2Fixture* found = nullptr;
    for (b2Fixture* f = m_selection.front()->GetFixtureList(); f != nullptr; f = f->GetNext())
    {
        std::vector<b2Vec2> points = verticesOf(f);
        for (size_t i = 0; i < points.size(); ++i)
        {
            float distance = b2Distance(body->GetWorldPoint(points[i]), p);
            if (distance <= nearest)
            {
                nearest = distance;
                found = f;
                m_vertexIndex = static_cast<int>(i);
            }
        }
    }
    if (found == nullptr)
        return false;
    m_vertexFixture = found;
    m_drag = Drag::Vertex;
    return true;
}

void LevelEditor::SelectDown(const b2Vec2& p, bool shift)
{
    if (!shift && VertexDown(p))
        return;
    if (!m_selection.empty() && b2Distance(p, RotateHandle()) <= HandleRadius())
    {
        m_drag = Drag::Rotate;
        m_pivot = SelectionCenter();
        return;
    }
    if (b2Joint* joint = JointAt(p))
    {
        if (!shift)
            ClearSelection();
        SelectJoint(joint, shift);
        return;
    }
    b2Body* body = BodyAt(p);
    if (body == nullptr)
    {
        m_drag = Drag::Box;
        return;
    }
    if (!shift)
        m_selectedJoints.clear();
    if (shift && Selected(body))
    {
        m_selection.erase(std::find(m_selection.begin(), m_selection.end(), body));
        SyncInspector();
        return;
    }
    if (shift)
    {
        m_selection.push_back(body);
        SyncInspector();
    }
    else if (!Selected(body))
        SetSelection({body});
    m_drag = Drag::Move;
}

void LevelEditor::MouseMove(const b2Vec2& p)
{
    if (!Editing() || !p.IsValid())
        return;
    b2Vec2 previous = m_last;
    m_last = p;
    switch (m_drag)
    {
    case Drag::Move:
    {
        // Snapping moves by whole cells from where the drag began.
        b2Vec2 offset = m_gridSize > 0.0f ? Snap(p - m_press) : p - m_press;
        if (offset == m_applied)
            break;
        TakeStart();
        MoveSelection(offset - m_applied);
        m_applied = offset;
        m_moved |= offset.LengthSquared() > 0.0f;
        break;
    }
    case Drag::Vertex:
    {
        std::string refusal;
        b2Vec2 local = m_vertexFixture->GetBody()->GetLocalPoint(Snap(p));
        if (setVertex(m_vertexFixture, m_vertexIndex, local, refusal))
            m_moved = true;
        else
            m_message = refusal;
        break;
    }
    case Drag::Rotate:
    {
        b2Vec2 from = previous - m_pivot;
        b2Vec2 to = p - m_pivot;
        float angle = std::atan2(b2Cross(from, to), b2Dot(from, to));
        if (std::isfinite(angle) && angle != 0.0f)
        {
            TakeStart();
            TurnSelection(m_pivot, angle);
            m_moved = true;
        }
        break;
    }
    default:
        break;
    }
}

void LevelEditor::MouseUp(const b2Vec2& p)
{
    if (!Editing() || !p.IsValid())
        return;
    MouseMove(p);
    Drag drag = m_drag;
    m_drag = Drag::None;
    switch (drag)
    {
    case Drag::Move:
    case Drag::Rotate:
        if (m_moved)
            CommitMove();
        break;
    case Drag::Vertex:
        if (m_moved)
            CommitInspected();
        break;
    case Drag::Box:
        SelectUp(p);
        break;
    case Drag::Shape:
        if (m_tool == EditorTool::Box)
            MakeBox(m_press, Snap(p));
        else
            MakeCircle(m_press, Snap(p));
        break;
    case Drag::Joint:
        MakeJoint(m_press, Snap(p));
        break;
    case Drag::None:
        break;
    }
}

void LevelEditor::SelectUp(const b2Vec2& p)
{
    std::vector<b2Body*> inside = BodiesInBox(m_press, p);
    if (!m_shiftPress)
    {
        m_selectedJoints.clear();
        SetSelection(std::move(inside));
        return;
    }
    for (b2Body* body : inside)
        if (!Selected(body))
            m_selection.push_back(body);
    SyncInspector();
}

void LevelEditor::MoveSelection(const b2Vec2& delta)
{
    for (b2Body* body : m_selection)
    {
        b2Vec2 position = body->GetPosition() + delta;
        if (isSize(position))
            body->SetTransform(position, body->GetAngle());
    }
}

void LevelEditor::TurnSelection(const b2Vec2& center, float angle)
{
    b2Rot turn(angle);
    for (b2Body* body : m_selection)
    {
        b2Vec2 position = center + b2Mul(turn, body->GetPosition() - center);
        float bodyAngle = body->GetAngle() + angle;
        if (isSize(position) && std::isfinite(bodyAngle) && std::fabs(bodyAngle) <= k_maxSize)
            body->SetTransform(position, bodyAngle);
    }
}

void LevelEditor::RotateSelection(float degrees)
{
    if (!Editing() || m_selection.empty() || !std::isfinite(degrees))
        return;
    m_start.clear();
    TakeStart();
    TurnSelection(SelectionCenter(), degrees * k_degrees);
    CommitMove();
}

void LevelEditor::AddPoint(const b2Vec2& p)
{
    bool onFirst = m_points.size() >= 3 && b2Distance(p, m_points.front()) <= HandleRadius();
    if (onFirst)
    {
        EndShape(true);
        return;
    }
    if (!m_points.empty() && b2Distance(p, m_points.back()) <= b2_linearSlop)
        return;
    m_points.push_back(p);
    if (m_tool == EditorTool::Polygon && m_points.size() == k_maxPolygonPoints)
        EndShape(false);
}

void LevelEditor::Finish()
{
    if (Editing() && !m_points.empty())
        EndShape(false);
}

void LevelEditor::EndShape(bool closed)
{
    std::vector<b2Vec2> points;
    points.swap(m_points);
    size_t least = m_tool == EditorTool::Polygon || closed ? 3 : 2;
    if (points.size() < least)
    {
        Refuse("Not made: it needs " + std::to_string(least) + " points or more");
        return;
    }
    const b2Vec2 first = points.front();
    switch (m_tool)
    {
    case EditorTool::Polygon:
    {
        // The origin is the hull's centroid, which the library's polygon tells.
        b2Vec2 mean = b2Vec2_zero;
        for (const b2Vec2& p : points)
            mean += (1.0f / static_cast<float>(points.size())) * p;
        Json::Value shape(Json::objectValue);
        shape["vertices"] = vertexList(points, mean);
        ShapeTrial trial;
        std::string error;
        if (!trial.Build(newFixture("polygon", shape), error))
        {
            Refuse("Not made: " + error);
            return;
        }
        b2Vec2 origin = mean + static_cast<const b2PolygonShape&>(trial.Shape()).m_centroid;
        shape["vertices"] = vertexList(points, origin);
        AddBody(origin, {newFixture("polygon", shape)});
        break;
    }
    case EditorTool::Edge:
    {
        if (closed)
            points.push_back(first);
        std::vector<Json::Value> fixtures;
        for (size_t i = 0; i + 1 < points.size(); ++i)
        {
            Json::Value edge(Json::objectValue);
            edge["vertex1"] = vectorValue(points[i] - first);
            edge["vertex2"] = vectorValue(points[i + 1] - first);
            fixtures.push_back(newFixture("edge", edge));
        }
        AddBody(first, fixtures);
        break;
    }
    default:
    {
        Json::Value chain(Json::objectValue);
        chain["vertices"] = vertexList(points, first);
        AddBody(first, {newFixture(closed ? "loop" : "chain", chain)});
        break;
    }
    }
}

void LevelEditor::MakeBox(const b2Vec2& a, const b2Vec2& b)
{
    b2Vec2 center = 0.5f * (a + b);
    b2Vec2 half = 0.5f * (b2Max(a, b) - b2Min(a, b));
    if (half.x <= 0.0f || half.y <= 0.0f)
    {
        Refuse("Not made: drag a box's corners apart");
        return;
    }
    std::vector<b2Vec2> corners = {center - half, center + b2Vec2(half.x, -half.y), center + half,
                                   center + b2Vec2(-half.x, half.y)};
    Json::Value shape(Json::objectValue);
    shape["vertices"] = vertexList(corners, center);
    AddBody(center, {newFixture("polygon", shape)});
}

void LevelEditor::MakeCircle(const b2Vec2& center, const b2Vec2& rim)
{
    float radius = b2Distance(center, rim);
    if (!(radius > 0.0f))
    {
        Refuse("Not made: drag from a circle's centre to its radius");
        return;
    }
    Json::Value shape(Json::objectValue);
    shape["center"] = vectorValue(b2Vec2_zero);
    shape["radius"] = radius;
    AddBody(center, {newFixture("circle", shape)});
}

bool LevelEditor::AddBody(const b2Vec2& origin, const std::vector<Json::Value>& fixtures)
{
    if (!isSize(origin))
        return Refuse("Not made: a position is finite and within 1e7 of 0");
    b2BodyDef def;
    def.type = m_bodyType;
    def.position = origin;
    b2Body* body = World().CreateBody(&def);
    Halvex json(false);
    json.setQuiet(true);
    for (const Json::Value& fixture : fixtures)
        if (json.j2b2Fixture(body, fixture) == nullptr)
        {
            World().DestroyBody(body);
            return Refuse("Not made: " + json.lastError());
        }
    // The library builds a fixture as a file holds it, with the body's mass to come from the
    // file; a new body's mass comes from its fixtures' density.
    body->ResetMassData();
    return CommitAddedBody(body);
}

void LevelEditor::MakeJoint(const b2Vec2& anchorA, const b2Vec2& anchorB)
{
    b2Body* a = BodyAt(anchorA);
    b2Body* b = BodyAt(anchorB);
    if (a == nullptr || b == nullptr || a == b)
    {
        Refuse("Not made: press on one body and release on another");
        return;
    }
    // A gear turns the second body of each joint it couples, so a hinge or a slider to a static
    // body holds that body first; the joint acts the same either way.
    if ((m_jointKind == e_revoluteJoint || m_jointKind == e_prismaticJoint) &&
        b->GetType() == b2_staticBody && a->GetType() != b2_staticBody)
        std::swap(a, b);
    switch (m_jointKind)
    {
    case e_revoluteJoint:
        AddJoint(anchoredAt<b2RevoluteJointDef>(a, b, anchorA));
        break;
    case e_weldJoint:
        AddJoint(anchoredAt<b2WeldJointDef>(a, b, anchorA));
        break;
    case e_frictionJoint:
        AddJoint(anchoredAt<b2FrictionJointDef>(a, b, anchorA));
        break;
    case e_prismaticJoint:
        AddJoint(alongAxis<b2PrismaticJointDef>(a, b, anchorA, axisOf(anchorA, anchorB)));
        break;
    case e_wheelJoint:
        AddJoint(alongAxis<b2WheelJointDef>(a, b, anchorA, axisOf(anchorA, anchorB)));
        break;
    case e_distanceJoint:
    case e_ropeJoint:
    {
        b2DistanceJointDef def;
        def.Initialize(a, b, anchorA, anchorB);
        // A rope holds its bodies at most this far apart and lets them come closer.
        if (m_jointKind == e_ropeJoint)
            def.minLength = 0.0f;
        AddJoint(def);
        break;
    }
    case e_pulleyJoint:
    {
        const b2Vec2 up(0.0f, k_pulleyGroundHeight);
        b2PulleyJointDef def;
        def.Initialize(a, b, pulleyGroundA.value_or(anchorA + up),
                       pulleyGroundB.value_or(anchorB + up), anchorA, anchorB, 1.0f);
        AddJoint(def);
        break;
    }
    case e_motorJoint:
    {
        b2MotorJointDef def;
        def.Initialize(a, b);
        AddJoint(def);
        break;
    }
    default:
        break;
    }
}

void LevelEditor::MakeGear()
{
    if (m_selectedJoints.size() != 2 || !isGearable(m_selectedJoints[0]) ||
        !isGearable(m_selectedJoints[1]))
    {
        Refuse("Not made: a gear joins two selected revolute or prismatic joints");
        return;
    }
    b2GearJointDef def;
    def.joint1 = m_selectedJoints[0];
    def.joint2 = m_selectedJoints[1];
    def.bodyA = def.joint1->GetBodyB();
    def.bodyB = def.joint2->GetBodyB();
    def.ratio = 1.0f;
    if (def.bodyA == def.bodyB)
    {
        Refuse("Not made: the two joints turn the same body");
        return;
    }
    if (!turnsForGear(def.joint1) || !turnsForGear(def.joint2))
    {
        Refuse("Not made: a gear turns the dynamic, enabled body B of each joint");
        return;
    }
    AddJoint(def);
}

bool LevelEditor::AddJoint(const b2JointDef& def)
{
    AddedJoint added{copiedDef(def), IndexOf(def.bodyA), IndexOf(def.bodyB)};
    if (def.type == e_gearJoint)
    {
        const auto& gear = static_cast<const b2GearJointDef&>(def);
        added.joint1 = IndexOf(gear.joint1);
        added.joint2 = IndexOf(gear.joint2);
    }
    b2Joint* joint = World().CreateJoint(&def);
    ClearSelection();
    m_selectedJoints = {joint};
    std::string error;
    if (added.def == nullptr || !(SettingsOf() == m_history[m_position].settings))
        return Commit();
    if (!jointReadsBack(joint, error))
    {
        ForgetJoint(joint);
        NoteInspected();
        return Refuse("Refused: " + error);
    }
    m_message.clear();
    m_level->Recount();
    Push({std::string(), {}, {}, std::move(added), SettingsOf(), 0});
    return true;
}

void LevelEditor::ForgetJoint(b2Joint* joint)
{
    Names().joints.erase(joint);
    m_selectedJoints.erase(std::remove(m_selectedJoints.begin(), m_selectedJoints.end(), joint),
                           m_selectedJoints.end());
    World().DestroyJoint(joint);
}

// The world destroys a body's fixtures and joints with it, and the level scene forgets their
// names as it is told of them.
void LevelEditor::DestroyBody(b2Body* body)
{
    Names().bodies.erase(body);
    World().DestroyBody(body);
}

// A body goes with its joints, and a joint with the gears that couple it: a gear must never
// outlive the joints it reads.
void LevelEditor::DeleteSelection()
{
    if (!Editing() || (m_selection.empty() && m_selectedJoints.empty()))
        return;
    std::set<b2Joint*> doomed(m_selectedJoints.begin(), m_selectedJoints.end());
    for (b2Body* body : m_selection)
        for (b2JointEdge* edge = body->GetJointList(); edge != nullptr; edge = edge->next)
            doomed.insert(edge->joint);
    for (b2Joint* joint = World().GetJointList(); joint != nullptr; joint = joint->GetNext())
        if (joint->GetType() == e_gearJoint)
        {
            auto* gear = static_cast<b2GearJoint*>(joint);
            if (doomed.count(gear->GetJoint1()) > 0 || doomed.count(gear->GetJoint2()) > 0)
                doomed.insert(gear);
        }
    // Gears first: each is gone before the joints it reads.
    std::vector<b2Joint*> order(doomed.begin(), doomed.end());
    std::stable_partition(order.begin(), order.end(),
                          [](const b2Joint* joint) { return joint->GetType() == e_gearJoint; });
    for (b2Joint* joint : order)
        ForgetJoint(joint);
    std::vector<b2Body*> bodies;
    bodies.swap(m_selection);
    for (b2Body* body : bodies)
        DestroyBody(body);
    m_selectedJoints.clear();
    ClearSelection();
    Commit();
}

// Copies keep everything the format holds of their originals, their names too (a level of many
// barrels names each "barrel"), and the joints among them. They are new bodies and joints, so
// they stand at the head of the world's lists as a tool's do, in their originals' order, and
// the step keeps only them.
void LevelEditor::DuplicateSelection()
{
    if (!Editing() || m_selection.empty())
        return;
    b2Vec2 offset = m_gridSize > 0.0f ? m_gridSize * b2Vec2(1.0f, -1.0f) : k_duplicateOffset;
    Duplicated copies;
    std::vector<Json::Value> expected = CopiesOfSelection(offset, copies);
    if (!BuildCopies(copies))
    {
        Refuse("Refused: a copy would not read back");
        return;
    }
    Halvex json(false);
    json.setQuiet(true);
    std::vector<b2Body*> built;
    b2Body* body = World().GetBodyList();
    for (CopiedBody& copy : copies.bodies)
    {
        copy.body.written = json.b2j(body);
        built.push_back(body);
        body = body->GetNext();
    }
    // The copies' joints stand at the head of the list, the last made first.
    bool exact = true;
    b2Joint* joint = World().GetJointList();
    for (auto copy = expected.rbegin(); copy != expected.rend(); ++copy, joint = joint->GetNext())
        exact = exact && unplaced(json, joint) == *copy;
    m_selectedJoints.clear();
    SetSelection(std::move(built));
    if (!exact || !(SettingsOf() == m_history[m_position].settings))
    {
        Commit();
        return;
    }
    m_message.clear();
    m_level->Recount();
    Push({std::string(), {}, {}, std::move(copies), SettingsOf(), 0});
}

std::vector<Json::Value> LevelEditor::CopiesOfSelection(const b2Vec2& offset, Duplicated& copies)
{
    Halvex json(false);
    json.setQuiet(true);
    // The selection in the order of the world's list: the copy of the i-th stands at place i.
    std::set<const b2Body*> selected(m_selection.begin(), m_selection.end());
    std::map<const b2Body*, int> places;
    for (b2Body* body = World().GetBodyList(); body != nullptr; body = body->GetNext())
    {
        if (selected.count(body) == 0)
            continue;
        places[body] = static_cast<int>(copies.bodies.size());
        CopiedBody copy{{json.b2j(body), Json::Value()}, nameOf(&Names(), body), {}};
        Json::Value& document = copy.body.document;
        putVector(json, "position", moved(Halvex::jsonToVec("position", document), offset),
                  document);
        for (const b2Fixture* f = body->GetFixtureList(); f != nullptr; f = f->GetNext())
            copy.fixtureNames.push_back(nameOf(&Names(), f));
        copies.bodies.push_back(std::move(copy));
    }
    // The joints between copied bodies in the list's order, and the gears among them that
    // couple two copied joints.
    std::vector<b2Joint*> joints, gears;
    std::map<const b2Joint*, int> jointPlaces;
    for (b2Joint* joint = World().GetJointList(); joint != nullptr; joint = joint->GetNext())
    {
        if (places.count(joint->GetBodyA()) == 0 || places.count(joint->GetBodyB()) == 0)
            continue;
        if (joint->GetType() == e_gearJoint)
            gears.push_back(joint);
        else if (joint->GetType() != e_mouseJoint)
        {
            jointPlaces[joint] = static_cast<int>(joints.size());
            joints.push_back(joint);
        }
    }
    gears.erase(std::remove_if(gears.begin(), gears.end(),
                               [&jointPlaces](b2Joint* joint)
                               {
                                   auto* gear = static_cast<b2GearJoint*>(joint);
                                   return jointPlaces.count(gear->GetJoint1()) == 0 ||
                                          jointPlaces.count(gear->GetJoint2()) == 0;
                               }),
                gears.end());
    // Made last to first, so that each list keeps its originals' order: the joints, then the
    // gears, each made with the gears before it at the head.
    std::vector<Json::Value> expected;
    auto copyOf = [&](b2Joint* joint, int gearsBefore)
    {
        AddedJoint added{definitionOf(joint, offset), places[joint->GetBodyA()],
                         places[joint->GetBodyB()]};
        if (joint->GetType() == e_gearJoint)
        {
            auto* gear = static_cast<b2GearJoint*>(joint);
            added.joint1 = gearsBefore + jointPlaces[gear->GetJoint1()];
            added.joint2 = gearsBefore + jointPlaces[gear->GetJoint2()];
        }
        copies.joints.push_back({std::move(added), nameOf(&Names(), joint)});
        expected.push_back(movedJoint(json, joint, offset));
    };
    for (auto joint = joints.rbegin(); joint != joints.rend(); ++joint)
        copyOf(*joint, 0);
    int gearsBefore = 0;
    for (auto gear = gears.rbegin(); gear != gears.rend(); ++gear)
        copyOf(*gear, gearsBefore++);
    return expected;
}

b2Body* LevelEditor::BuildCopy(Halvex& json, const CopiedBody& copy)
{
    b2Body* body = readBody(json, World(), copy.body.document);
    if (body == nullptr)
        return nullptr;
    setName(Names(), body, copy.name);
    auto name = copy.fixtureNames.begin();
    for (b2Fixture* f = body->GetFixtureList(); f != nullptr && name != copy.fixtureNames.end();
         f = f->GetNext(), ++name)
        setName(Names(), f, *name);
    return body;
}

bool LevelEditor::BuildCopies(const Duplicated& copies)
{
    Halvex json(false);
    json.setQuiet(true);
    size_t bodies = 0;
    for (auto copy = copies.bodies.rbegin();
         copy != copies.bodies.rend() && BuildCopy(json, *copy) != nullptr; ++copy)
        ++bodies;
    size_t joints = 0;
    for (auto copy = copies.joints.begin();
         bodies == copies.bodies.size() && copy != copies.joints.end(); ++copy, ++joints)
    {
        b2Joint* joint = BuildJoint(copy->joint);
        if (joint == nullptr)
            break;
        setName(Names(), joint, copy->name);
    }
    if (bodies == copies.bodies.size() && joints == copies.joints.size())
        return true;
    for (; joints > 0; --joints)
        ForgetJoint(World().GetJointList());
    for (; bodies > 0; --bodies)
        DestroyBody(World().GetBodyList());
    return false;
}

bool LevelEditor::CopiesAtHead(const Duplicated& copies) const
{
    Halvex json(false);
    json.setQuiet(true);
    std::set<const b2Body*> bodies;
    size_t edges = 0;
    b2Body* body = World().GetBodyList();
    for (const CopiedBody& copy : copies.bodies)
    {
        if (body == nullptr || json.b2j(body) != copy.body.written)
            return false;
        bodies.insert(body);
        for (const b2JointEdge* edge = body->GetJointList(); edge != nullptr; edge = edge->next)
            ++edges;
        body = body->GetNext();
    }
    b2Joint* joint = World().GetJointList();
    for (auto copy = copies.joints.rbegin(); copy != copies.joints.rend(); ++copy)
    {
        if (joint == nullptr || joint->GetType() != copy->joint.def->type ||
            bodies.count(joint->GetBodyA()) == 0 || bodies.count(joint->GetBodyB()) == 0)
            return false;
        joint = joint->GetNext();
    }
    return edges == 2 * copies.joints.size();
}

void LevelEditor::DrawGrid(DebugDraw& draw, const b2Vec2& lower, const b2Vec2& upper) const
{
    if (!Editing() || m_gridSize <= 0.0f)
        return;
    float step = m_gridSize;
    float span = b2Max(upper.x - lower.x, upper.y - lower.y);
    while (span / step > k_maxGridLines)
        step *= 2.0f;
    for (float x = step * std::floor(lower.x / step); x <= upper.x; x += step)
        draw.DrawSegment(b2Vec2(x, lower.y), b2Vec2(x, upper.y), k_gridColor);
    for (float y = step * std::floor(lower.y / step); y <= upper.y; y += step)
        draw.DrawSegment(b2Vec2(lower.x, y), b2Vec2(upper.x, y), k_gridColor);
}

void LevelEditor::DrawOverlay(DebugDraw& draw) const
{
    if (!Editing())
        return;
    for (const b2Body* body : m_selection)
        outlineBody(draw, *body, k_selectedColor, k_outlineWidth);
    if (!m_selection.empty())
    {
        b2AABB bounds;
        SelectionBounds(bounds);
        b2Vec2 handle = RotateHandle();
        draw.DrawSegment(b2Vec2(handle.x, bounds.upperBound.y), handle, k_selectedColor);
        draw.DrawCircle(handle, HandleRadius(), k_selectedColor);
    }
    if (m_selection.size() == 1)
    {
        const b2Body* body = m_selection.front();
        for (const b2Fixture* f = body->GetFixtureList(); f != nullptr; f = f->GetNext())
            for (const b2Vec2& point : verticesOf(f))
                draw.DrawPoint(body->GetWorldPoint(point), k_anchorPointSize, k_handleColor);
    }
    for (const b2Joint* joint : m_selectedJoints)
    {
        draw.DrawPoint(joint->GetAnchorA(), k_anchorPointSize, k_selectedColor);
        draw.DrawPoint(joint->GetAnchorB(), k_anchorPointSize, k_selectedColor);
    }
    switch (m_drag)
    {
    case Drag::Box:
        drawBox(draw, m_press, m_last, k_draftColor);
        break;
    case Drag::Shape:
        if (m_tool == EditorTool::Box)
            drawBox(draw, m_press, Snap(m_last), k_draftColor);
        else
            draw.DrawCircle(m_press, b2Distance(m_press, Snap(m_last)), k_draftColor);
        break;
    case Drag::Joint:
        draw.DrawSegment(m_press, Snap(m_last), k_draftColor);
        break;
    default:
        break;
    }
    for (size_t i = 0; i + 1 < m_points.size(); ++i)
        draw.DrawSegment(m_points[i], m_points[i + 1], k_draftColor);
    for (const b2Vec2& p : m_points)
        draw.DrawPoint(p, k_anchorPointSize, k_draftColor);
}
