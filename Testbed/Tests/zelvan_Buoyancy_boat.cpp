/*
 * Builds a boat with a jointed mast and a ball on a wide sea, then drives, follows and wraps it.
 * The first body to touch the sea during a step is remembered as the boat, and driving, spray,
 * camera and wrapping wait for it. Step advances the world first and then adds drive and fluid
 * forces, which act in the next step. Fluid pairs and forces come from zelvan_Buoyancy's static
 * helpers, fed with this scene's own sea list and pair set.
 */
#include "zelvan_Buoyancy_boat.h"

#include "zelvan_Buoyancy_functions.h"

#include <cfloat>
#include <utility>
#include <vector>

namespace
{
constexpr float k_friction = 0.2f;
constexpr uint16 k_defaultCategory = 0x0001;
constexpr uint16 k_seaCategory = 0x0002;
constexpr uint16 k_touchNothing = 0x0000;
constexpr uint16 k_touchAll = 0xFFFF;
// Everything but the default category bit. Two fixtures meet only if each one's mask holds the
// other's category, so the hull meets the sea (0x0002) but not the ball, the mast or the spray
// thrown from inside it.
constexpr uint16 k_touchSeaOnly = 0xFFFE;

// The sea surface lies at y = 1.75 + 8.25 = 10, so the drive works only while the boat's origin is
// at most about 0.1 m above it. A boat in the air gets no thrust.
constexpr double k_maxDriveHeight = 10.1;
constexpr float k_driveDownForce = -25.0f;
// Local downward speed is this plus the range times rnd_1: a value of 0.5 gives -20 - 40 × 0.5 =
// -40 m/s.
constexpr float k_sprayMinDownSpeed = -20.0f;
constexpr float k_sprayDownSpeedRange = -40.0f;
constexpr float k_sprayHalfSize = 0.25f;
constexpr float k_sprayDensity = 1.75f;

// In seconds: the camera aims where the boat will be in a quarter of a second at its present
// speed.
constexpr float k_cameraLookAhead = 0.25f;
// Keep and pull must add up to 1, or the view would settle away from its target.
constexpr float k_cameraKeep = 0.9f;
constexpr float k_cameraPull = 0.1f;

constexpr float k_wrapLimit = 450.0f;
// Three scenery periods of 300 m, so the backdrop looks the same after the jump. A shift that is
// no multiple of the period would make it jump visibly.
const b2Vec2 k_wrapShift(-900.0f, 0.0f);

constexpr float k_sceneryStep = 3.0f;
constexpr float k_sceneryHeight = 3.0f;
constexpr float k_sceneryPeriod = 300.0f;
// Copies -2 to 1 cover x from -600 to 600, the same span as the sea. That leaves 150 m of both
// beyond the wrap range of ±450.
constexpr int k_sceneryFirstCopy = -2;
constexpr int k_sceneryLastCopy = 1;
const b2Color k_sceneryColor(0.5f, 0.9f, 0.5f);

constexpr unsigned char k_driveKey = 'a';

// One fixture: a convex polygon in body coordinates, or a circle about the body's origin.
struct FixturePlan
{
    std::vector<b2Vec2> vertices; // empty for a circle
    float radius;
    float density;
    // True marks the sea; createBody then adds the fixture to the sea list.
    bool sensor;
    uint16 category;
    uint16 mask;
};

struct BodyPlan
{
    b2BodyType type;
    b2Vec2 position;
    std::vector<FixturePlan> fixtures;
};

FixturePlan polygon(std::vector<b2Vec2> vertices, float density, uint16 mask)
{
    return {std::move(vertices), 0.0f, density, false, k_defaultCategory, mask};
}

// The empty vertex list is what tells createFixture to make a circle.
FixturePlan circle(float radius, float density, uint16 mask)
{
    return {{}, radius, density, false, k_defaultCategory, mask};
}

// Indices of bodies in creation order, naming them in the joint table.
constexpr int k_mastTop = 1;
constexpr int k_mastMiddle = 2;
constexpr int k_mastFoot = 3;
constexpr int k_ball = 5;
constexpr int k_hull = 7;

// The two static bodies without fixtures must keep their places, since the indices above count
// them. On the hull, the circle of density 30 touches nothing and serves as ballast: π × 0.231² ×
// 30 is about 5 kg at local x = 0, near one end of a hull that reaches to x = 15. The sea's
// density of 2 is replaced by the SeaDensity parameter before the first step.
const std::vector<BodyPlan> k_bodies = {
    {b2_staticBody, {1.4513812f, 16.72816f}, {}},
    {b2_dynamicBody,
     {-6.43084f, 15.682707f},
     {polygon({{0.017643452f, -0.553133f},
               {0.017643452f, 0.553133f},
               {-0.017643929f, 0.553133f},
               {-0.017643929f, -0.553133f}},
              0.01f, k_touchNothing)}},
    {b2_dynamicBody,
     {-6.43099f, 14.647635f},
     {polygon({{0.031970978f, -0.553133f},
               {0.031970978f, 0.55313396f},
               {-0.0319705f, 0.55313396f},
               {-0.0319705f, -0.553133f}},
              0.01f, k_touchNothing)}},
    {b2_dynamicBody,
     {-6.43099f, 13.6946f},
     {polygon({{0.048039f, -0.491907f},
               {0.048039f, 0.491908f},
               {-0.0480385f, 0.491908f},
               {-0.0480385f, -0.491907f}},
              0.01f, k_touchNothing)}},
    {b2_staticBody, {248.50948f, 0.0f}, {}},
    {b2_dynamicBody, {-2.2504425f, 14.040004f}, {circle(0.5f, 0.01f, k_touchAll)}},
    {b2_staticBody,
     {237.38318f, 1.7507973f},
     {{{{362.61682f, -244.64322f},
        {362.61682f, 8.249203f},
        {-837.3832f, 8.249203f},
        {-837.3832f, -244.64322f}},
       0.0f,
       2.0f,
       true,
       k_seaCategory,
       k_touchAll}}},
    {b2_dynamicBody,
     {-7.3804474f, 10.798484f},
     {polygon({{1.0135207f, 1.9345655f},
               {1.0135207f, 2.470789f},
               {0.88676023f, 2.470789f},
               {0.88676023f, 1.9345655f}},
              0.01f, k_touchNothing),
      polygon({{15.281832f, 1.9913263f},
               {0.110567f, 1.92627f},
               {-0.796392f, -0.05357021f},
               {5.31998f, -0.232133f},
               {11.7724f, 0.0213815f},
               {14.152021f, 0.762375f}},
              0.85f, k_touchSeaOnly),
      circle(0.23143622f, 30.0f, k_touchNothing),
      polygon({{10.60933f, 1.9687698f},
               {8.38057f, 3.367011f},
               {6.1438303f, 3.367011f},
               {5.670686f, 1.950999f}},
              0.01f, k_touchNothing),
      polygon({{5.42688f, 2.667344f},
               {4.776306f, 2.667344f},
               {4.679199f, 1.9525518f},
               {5.3463745f, 1.9525518f}},
              0.01f, k_touchAll)}},
};

struct SpringPlan
{
    // Bodies are given as indices into k_bodies and anchors in each body's own coordinates.
    int bodyA;
    int bodyB;
    b2Vec2 anchorA;
    b2Vec2 anchorB;
    float length;
    float frequencyHz;
    float dampingRatio;
};

// Limits are in radians and apply to body B's angle relative to body A's: ±0.5235988 is ±30°.
struct HingePlan
{
    int bodyA;
    int bodyB;
    b2Vec2 anchorA;
    b2Vec2 anchorB;
    float lowerAngle;
    float upperAngle;
};

// Below 1, the critical value, so a spring swings a little before it settles.
constexpr float k_springDampingRatio = 0.5f;

// Joints in creation order: a spring or a hinge each.
struct JointPlan
{
    // Says which of the two plans is filled in; the other holds only zeros and is not read.
    bool isSpring;
    SpringPlan spring;
    HingePlan hinge;
};

JointPlan spring(SpringPlan plan)
{
    return {true, plan, {}};
}

JointPlan hinge(HingePlan plan)
{
    return {false, {}, plan};
}

// Hull, foot, middle and top of the mast form a chain, with the ball attached to the hull. Each
// linked pair has one hinge and one spring: the hinge holds the parts together and limits their
// angle, while the spring, anchored off to the side, pulls them back upright. With the hinge alone
// a part would drop to its limit.
const std::vector<JointPlan> k_joints = {
    spring({k_hull,
            k_mastFoot,
            {-0.008293629f, 2.9029703f},
            {0.0f, 0.0f},
            0.9604416f,
            4.0f,
            k_springDampingRatio}),
    hinge({k_hull,
           k_mastFoot,
           {0.9498f, 2.4375f},
           {0.000341892f, -0.458617f},
           -0.5235988f,
           0.5235988f}),
    spring({k_mastFoot,
            k_mastMiddle,
            {-0.9550929f, 0.9493742f},
            {0.0f, 0.0f},
            0.953035f,
            8.0f,
            k_springDampingRatio}),
    spring({k_mastMiddle,
            k_mastTop,
            {-0.94942665f, 1.0294418f},
            {0.0f, 0.0f},
            0.95062506f,
            4.5f,
            k_springDampingRatio}),
    hinge({k_mastMiddle,
           k_mastTop,
           {0.0000748634f, 0.517536f},
           {-0.0000753403f, -0.517535f},
           -0.6981317f,
           0.6981317f}),
    hinge(
        {k_mastFoot, k_mastMiddle, {0.0f, 0.445905f}, {0.0f, -0.507131f}, -0.5235988f, 0.5235988f}),
    spring({k_hull,
            k_ball,
            {5.1246643f, 3.2374096f},
            {-0.685638f, 0.00781631f},
            0.6806583f,
            1.5f,
            k_springDampingRatio}),
    hinge({k_hull, k_ball, {5.09277f, 2.58471f}, {-0.036438f, -0.656793f}, -0.607138f, 0.3783507f}),
};

b2Fixture* createFixture(b2Body* body, const FixturePlan& plan)
{
    // Both shapes live outside the branches because fd.shape points at one of them until
    // CreateFixture has copied it.
    b2PolygonShape polygonShape;
    b2CircleShape circleShape;
    b2FixtureDef fd;
    if (plan.vertices.empty())
    {
        circleShape.m_radius = plan.radius;
        fd.shape = &circleShape;
    }
    else
    {
        polygonShape.Set(plan.vertices.data(), static_cast<int32>(plan.vertices.size()));
        fd.shape = &polygonShape;
    }
    fd.density = plan.density;
    fd.friction = k_friction;
    fd.isSensor = plan.sensor;
    fd.filter.categoryBits = plan.category;
    fd.filter.maskBits = plan.mask;
    return body->CreateFixture(&fd);
}

// Returns the body so the constructor can store it at its index in k_bodies. The angle stays 0,
// which the hinge limits rely on.
b2Body* createBody(b2World* world, const BodyPlan& plan, std::vector<b2Fixture*>& sea)
{
    b2BodyDef bd;
    bd.type = plan.type;
    bd.position = plan.position;
    b2Body* body = world->CreateBody(&bd);
    for (const FixturePlan& fixture : plan.fixtures)
    {
        b2Fixture* created = createFixture(body, fixture);
        if (fixture.sensor)
            sea.push_back(created);
    }
    return body;
}

// A spring with no length limits, its softness given as frequency and damping ratio.
void createSpring(b2World* world, const std::vector<b2Body*>& bodies, const SpringPlan& plan)
{
    b2DistanceJointDef jd;
    jd.bodyA = bodies[plan.bodyA];
    jd.bodyB = bodies[plan.bodyB];
    jd.localAnchorA = plan.anchorA;
    jd.localAnchorB = plan.anchorB;
    jd.length = plan.length;
    jd.minLength = 0.0f;
    jd.maxLength = FLT_MAX;
    // Derives stiffness and damping from the masses of the two bodies, so their fixtures must
    // exist before this call.
    b2LinearStiffness(jd.stiffness, jd.damping, plan.frequencyHz, plan.dampingRatio, jd.bodyA,
                      jd.bodyB);
    world->CreateJoint(&jd);
}

void createHinge(b2World* world, const std::vector<b2Body*>& bodies, const HingePlan& plan)
{
    b2RevoluteJointDef jd;
    jd.bodyA = bodies[plan.bodyA];
    jd.bodyB = bodies[plan.bodyB];
    jd.localAnchorA = plan.anchorA;
    jd.localAnchorB = plan.anchorB;
    // Angles are compared directly, and as the bodies all start at angle 0, each hinge starts
    // within its limits. collideConnected keeps its default of false, so the ball does not collide
    // with the hull it is joined to.
    jd.referenceAngle = 0.0f;
    jd.enableLimit = true;
    jd.lowerAngle = plan.lowerAngle;
    jd.upperAngle = plan.upperAngle;
    jd.enableMotor = false;
    world->CreateJoint(&jd);
}
} // namespace

zelvan_Buoyancy_boat::zelvan_Buoyancy_boat()
{
    DeclareParams(k_params);
    m_world->SetGravity(b2Vec2(0.0f, -10.0f));
    std::vector<b2Body*> bodies;
    // Keeps the order of k_bodies, which the joint table's indices depend on; the joints can only
    // follow once the bodies are there.
    for (const BodyPlan& plan : k_bodies)
        bodies.push_back(createBody(m_world, plan, m_sea));
    NameBody(bodies[k_hull], "boat");
    NameBody(bodies[k_ball], "ball");
    for (int part : {k_mastTop, k_mastMiddle, k_mastFoot})
        NameBody(bodies[part], "mast");
    for (const JointPlan& joint : k_joints)
    {
        if (joint.isSpring)
            createSpring(m_world, bodies, joint.spring);
        else
            createHinge(m_world, bodies, joint.hinge);
    }

    // Scenery points stand 3 m apart at random heights and are made once, so the skyline stays the
    // same from frame to frame.
    for (int i = 0; i < k_sceneryPointCount; ++i)
        m_sceneryPoints[i] = b2Vec2(k_sceneryStep * i, k_sceneryHeight * rnd_1());
    // Stays null until BeginContact sees a body touch the sea.
    m_boatBody = nullptr;
    m_driving = false;
    m_sprayBodies.fill(nullptr);
    m_sprayTimer = 0;
    m_sprayIndex = 0;
}

// Losing one of the boat's fixtures is enough to forget the boat, so Step does not use a destroyed
// body. The next body to touch the sea then takes its place.
void zelvan_Buoyancy_boat::FixtureDestroyed(b2Fixture* fixture)
{
    zelvan_Buoyancy::forgetFixture(m_sea, fixture);
    if (fixture->GetBody() == m_boatBody)
        m_boatBody = nullptr;
}

void zelvan_Buoyancy_boat::BeginContact(b2Contact* contact)
{
    zelvan_Buoyancy::FixturePair pair;
    if (!zelvan_Buoyancy::fluidPairOf(contact, pair))
        return;
    m_fixturePairs.insert(pair);
    // The first body to touch the sea is the boat.
    if (m_boatBody == nullptr)
        m_boatBody = pair.second->GetBody();
}

void zelvan_Buoyancy_boat::EndContact(b2Contact* contact)
{
    zelvan_Buoyancy::FixturePair pair;
    if (zelvan_Buoyancy::fluidPairOf(contact, pair))
        m_fixturePairs.erase(pair);
}

// Only records that the key is down. Step applies the force once per physics step, so the thrust
// does not depend on the keyboard's repeat rate.
void zelvan_Buoyancy_boat::Keyboard(unsigned char key)
{
    if (key == k_driveKey)
        m_driving = true;
    else
        Test::Keyboard(key);
}

void zelvan_Buoyancy_boat::KeyboardUp(unsigned char key)
{
    if (key == k_driveKey)
        m_driving = false;
    else
        Test::KeyboardUp(key);
}

void zelvan_Buoyancy_boat::Step(Settings* settings)
{
    DrawTextLine("Press a to drive the boat");
    zelvan_Buoyancy::setFluidDensity(m_sea, Param(SeaDensity));

    int32 stepsBefore = m_stepCount;
    Test::Step(settings);
    // Forces applied on a paused frame would pile up until the next step, as in the pool.
    bool worldMoved = m_stepCount != stepsBefore;

    // Checked after the world has stepped, because the contact that names the boat arrives during
    // that step.
    if (m_boatBody != nullptr)
    {
        if (worldMoved && m_driving &&
            static_cast<double>(m_boatBody->GetPosition().y) < k_maxDriveHeight)
            drive();
        ++m_sprayTimer;
        followBoat(settings);
        // Comes after followBoat so that the view it has just set moves along with the bodies, and
        // before the fluid forces so that overlaps are taken at the new positions.
        wrapAround(settings);
    }

    // Only the two factors are parameters here; the caps stay at FluidDrag's defaults of 2000 and
    // 500.
    FluidDrag drag;
    drag.dragFactor = Param(DragFactor);
    drag.liftFactor = Param(LiftFactor);
    for (const zelvan_Buoyancy::FixturePair& pair : m_fixturePairs)
    {
        std::vector<b2Vec2> overlap;
        // worldMoved is tested first, so a paused frame skips the clipping as well; unlike the
        // pool, this scene draws no outline.
        if (worldMoved && findIntersectionOfFixtures(pair.first, pair.second, overlap))
            zelvan_Buoyancy::applyFluidForces(pair, overlap, drag);
    }

    drawScenery();
}

void zelvan_Buoyancy_boat::drive()
{
    // Given in the boat's frame and turned with it, so a boat with its bow up is also pushed
    // upwards. It acts at the body's origin, away from the centre of mass, and therefore turns the
    // boat too.
    b2Vec2 driveForce(Param(Thrust), k_driveDownForce);
    m_boatBody->ApplyForce(m_boatBody->GetWorldVector(driveForce), m_boatBody->GetPosition(), true);
    // The timer is 0 only on the first frame with a boat. After that, throwSpray resets it and
    // Step raises it to 1 in the same frame, so each driven step throws one box while Spray is on.
    if (m_sprayTimer > 0 && Param(Spray) != 0.0f)
        throwSpray();
}

void zelvan_Buoyancy_boat::throwSpray()
{
    b2Vec2 spawnPoint = m_boatBody->GetPosition();
    // Backwards and down in the boat's frame. The boat's own speed is not added.
    b2Vec2 velocity = m_boatBody->GetWorldVector(
        b2Vec2(-Param(SpraySpeed), k_sprayMinDownSpeed + k_sprayDownSpeedRange * rnd_1()));

    // A reference to the slot, so a newly created body is stored in the array. Boxes are made only
    // on the first round; later rounds move the oldest one back to the boat, which limits them to
    // k_sprayCount.
    b2Body*& body = m_sprayBodies[m_sprayIndex];
    if (body == nullptr)
    {
        b2BodyDef bd;
        bd.type = b2_dynamicBody;
        body = m_world->CreateBody(&bd);
        b2PolygonShape box;
        box.SetAsBox(k_sprayHalfSize, k_sprayHalfSize);
        body->CreateFixture(&box, k_sprayDensity);
    }
    body->SetTransform(spawnPoint, rnd_1());
    // Replaces the speed left from the last throw; a reused box keeps its spin.
    body->SetLinearVelocity(velocity);

    m_sprayTimer = 0;
    m_sprayIndex = (m_sprayIndex + 1) % k_sprayCount;
}

void zelvan_Buoyancy_boat::followBoat(Settings* settings) const
{
    b2Vec2 lookAhead =
        m_boatBody->GetWorldCenter() + k_cameraLookAhead * m_boatBody->GetLinearVelocity();
    // Closes a tenth of the gap per frame: from 0 towards a target at 10 the view goes to 1, 1.9,
    // 2.71. This smooths out the boat's bumps.
    settings->viewCenter = k_cameraKeep * settings->viewCenter + k_cameraPull * lookAhead;
}

// Moves the boat back once it passes x = 450, so the sea never ends ahead of it: 451 becomes -449.
// Only the right-hand side wraps.
void zelvan_Buoyancy_boat::wrapAround(Settings* settings)
{
    if (m_boatBody->GetPosition().x <= k_wrapLimit)
        return;
    for (b2Body* body = m_world->GetBodyList(); body != nullptr; body = body->GetNext())
    {
        // Shifting the dynamic bodies by the same amount keeps the joints unstrained and leaves
        // ball, mast and spray where they were relative to the boat. The static sea stays put.
        if (body->GetType() == b2_dynamicBody)
            body->SetTransform(body->GetPosition() + k_wrapShift, body->GetAngle());
    }
    // Without this the camera would glide 900 m back to the boat over many frames.
    settings->viewCenter.x += k_wrapShift.x;
}

void zelvan_Buoyancy_boat::drawScenery()
{
    for (int copy = k_sceneryFirstCopy; copy <= k_sceneryLastCopy; ++copy)
    {
        b2Vec2 offset(k_sceneryPeriod * copy, 0.0f);
        for (int i = 0; i + 1 < k_sceneryPointCount; ++i)
            m_debugDraw.DrawSegment(m_sceneryPoints[i] + offset, m_sceneryPoints[i + 1] + offset,
                                    k_sceneryColor);
        // Joins the last point to the first point of the next copy, so the skyline runs on without
        // a gap.
        b2Vec2 closing(m_sceneryPoints[0].x + k_sceneryPeriod, m_sceneryPoints[0].y);
        m_debugDraw.DrawSegment(m_sceneryPoints[k_sceneryPointCount - 1] + offset, closing + offset,
                                k_sceneryColor);
    }
}
