/*
 * Builds a room with floating bodies from tables and pushes whatever overlaps a fluid. Contact
 * callbacks keep the set of (fluid, floating) pairs current while the world steps; Step then clips
 * each pair to its overlap polygon and turns that into buoyancy, drag and lift. Those forces are
 * applied after the physics step, so they act in the following one. The static helpers hold no
 * scene state, and the boat scene uses them with its own fluid list and pairs.
 */
#include "zelvan_Buoyancy.h"

#include "zelvan_Buoyancy_functions.h"

#include <algorithm>

namespace
{
// Fixed rather than read from the world, so a scene's own gravity does not change the lift.
const b2Vec2 k_fluidGravity(0.0f, -10.0f);

const b2Color k_overlapColor(0.0f, 1.0f, 1.0f);
constexpr float k_overlapLineWidth = 2.0f;

constexpr float k_friction = 0.2f;

// One convex polygon in the body's own coordinates.
struct FixturePlan
{
    std::vector<b2Vec2> vertices;
    // For a fluid this is only a starting value: Step replaces it with the FluidDensity parameter
    // before the first physics step.
    float density;
    // True makes the fixture a fluid: it lets bodies through and createBody adds it to the fluid
    // list.
    bool sensor;
};

struct BodyPlan
{
    b2BodyType type;
    b2Vec2 position;
    float angle;
    std::vector<FixturePlan> fixtures;
};

const std::vector<b2Vec2> k_box2x2 = {{1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}, {-1.0f, -1.0f}};
const std::vector<b2Vec2> k_plank = {
    {0.09294319f, -1.0f}, {0.09294319f, 1.0f}, {-0.09816074f, 1.0f}, {-0.09816074f, -1.0f}};
const std::vector<b2Vec2> k_octagon = {
    {1.0f, 0.0f},  {0.707106f, 0.70710754f},   {0.0f, 1.0f},  {-0.707106f, 0.70710754f},
    {-1.0f, 0.0f}, {-0.707106f, -0.70710754f}, {0.0f, -1.0f}, {0.707108f, -0.70710754f}};
const std::vector<b2Vec2> k_floorOrCeiling = {
    {20.0f, -0.5f}, {20.0f, 0.5f}, {-54.850616f, 0.5f}, {-54.850616f, -0.5f}};

// With world and fluid gravity equal, a solid body floats with the share density / fluid density
// under the surface. At the default fluid density of 2, a box of density 1 sits half submerged,
// one of 1.5 three quarters, and the planks of 4 sink. The sensor on a dynamic body is the
// bucket's fluid; its density counts towards the bucket's mass.
const std::vector<BodyPlan> k_bodies = {
    {b2_dynamicBody, {-10.156105f, 1.7526531f}, 0.0f, {{k_box2x2, 1.0f, false}}},
    {b2_staticBody, {0.0f, 0.0f}, 0.0f, {{k_floorOrCeiling, 1.0f, false}}},
    {b2_dynamicBody, {-28.111752f, 35.155106f}, -0.7853982f, {{k_plank, 4.0f, false}}},
    {b2_dynamicBody, {13.439578f, 14.12565f}, 0.0f, {{k_octagon, 1.0f, false}}},
    {b2_staticBody,
     {-11.126293f, 1.7507973f},
     0.0f,
     {{{{-0.5544052f, -1.5151194f},
        {-0.5544052f, 7.5164766f},
        {-43.41684f, 7.5164766f},
        {-43.41684f, -1.5151194f}},
       2.0f,
       true}}},
    {b2_dynamicBody, {-25.861755f, 35.155106f}, 0.0f, {{k_plank, 4.0f, false}}},
    {b2_dynamicBody, {-23.731136f, 35.1551f}, 1.5707964f, {{k_plank, 4.0f, false}}},
    {b2_staticBody,
     {20.0f, 19.999998f},
     -1.5707964f,
     {{{{20.0f, -0.5f}, {20.0f, 0.5f}, {-20.0f, 0.5f}, {-20.0f, -0.5f}}, 1.0f, false}}},
    {b2_dynamicBody,
     {13.320151f, 2.8232327f},
     -3.1264646f,
     {{{{5.4580007f, 1.9322447f},
        {4.2315884f, 1.0353827f},
        {4.1367183f, -1.9740303f},
        {5.366769f, -2.0287616f}},
       1.0f,
       false},
      {{{5.4580007f, 1.9322447f},
        {-5.8039627f, 2.0506098f},
        {-4.514651f, 1.1057657f},
        {4.2315884f, 1.0353827f}},
       1.0f,
       false},
      {{{-4.514651f, 1.1057657f},
        {-5.8039627f, 2.0506098f},
        {-5.8546104f, -1.8126239f},
        {-4.601484f, -1.7122719f}},
       1.0f,
       false},
      {{{4.919296f, 1.5304339f},
        {-5.1787953f, 1.68321f},
        {-5.2252007f, -1.3840507f},
        {4.8728905f, -1.5368401f}},
       2.0f,
       true}}},
    {b2_dynamicBody, {-5.4099784f, 1.763031f}, 0.0f, {{k_box2x2, 2.0f, false}}},
    {b2_dynamicBody,
     {-0.65272105f, 2.4096565f},
     3.1415927f,
     {{{{0.9797759f, -2.595955f},
        {0.9797759f, 1.4040451f},
        {-1.0202241f, 1.4040451f},
        {-1.0202241f, -0.5959549f}},
       1.0f,
       false}}},
    {b2_dynamicBody,
     {-43.229523f, 13.348647f},
     0.38248575f,
     {{{{2.5959196f, -1.3192912f},
        {-2.7771747f, 0.90632343f},
        {-1.8619404f, -0.47685432f},
        {-1.4605098f, -1.0000038f},
        {-0.9373636f, -1.4014359f},
        {-0.32814026f, -1.65378f},
        {0.3256297f, -1.7398472f},
        {0.97940445f, -1.65378f}},
       1.0f,
       false}}},
    {b2_dynamicBody, {12.921072f, 9.424398f}, 0.0f, {{k_octagon, 1.0f, false}}},
    {b2_staticBody,
     {-20.0f, 20.0f},
     -1.5707964f,
     {{{{20.000002f, -35.350616f},
        {20.000002f, -34.350616f},
        {-19.999998f, -34.350616f},
        {-19.999998f, -35.350616f}},
       1.0f,
       false}}},
    {b2_dynamicBody,
     {6.0694385f, 3.9029245f},
     1.5707964f,
     {{{{3.1465878f, 0.54162407f},
        {1.7222428f, -0.40277863f},
        {1.7377248f, -1.5329647f},
        {3.115624f, -1.5329647f}},
       1.0f,
       false},
      {{{3.1465878f, 0.54162407f},
        {-3.167481f, 0.5974674f},
        {-1.167481f, -0.41826057f},
        {1.7222428f, -0.40277863f}},
       1.0f,
       false},
      {{{-1.167481f, -1.4025326f},
        {-1.167481f, -0.41826057f},
        {-3.167481f, 0.5974674f},
        {-3.167481f, -1.4025326f}},
       1.0f,
       false}}},
    {b2_dynamicBody, {-7.782896f, 1.825902f}, 0.0f, {{k_box2x2, 1.5f, false}}},
    {b2_staticBody, {0.0f, 40.0f}, 0.0f, {{k_floorOrCeiling, 1.0f, false}}},
    {b2_dynamicBody,
     {0.85008955f, 2.2404861f},
     3.1415927f,
     {{{{-0.57879305f, 1.4040451f},
        {-1.0202241f, 1.4040451f},
        {-1.0202241f, -0.5959549f},
        {-0.5787935f, -0.46975708f}},
       1.0f,
       false},
      {{{1.5547376f, -3.1894646f},
        {1.5547376f, -2.6283188f},
        {-0.5787935f, -0.46975708f},
        {-1.0202241f, -0.5959549f}},
       1.0f,
       false}}},
};

// Creates the body with its fixtures and appends the sensor ones to fluids.
void createBody(b2World* world, const BodyPlan& plan, std::vector<b2Fixture*>& fluids)
{
    b2BodyDef bd;
    bd.type = plan.type;
    bd.position = plan.position;
    bd.angle = plan.angle;
    b2Body* body = world->CreateBody(&bd);
    for (const FixturePlan& fixture : plan.fixtures)
    {
        b2PolygonShape polygon;
        // Set builds the convex hull of the points, so a concave outline has to be split over
        // several fixtures, as the bucket is. It takes 3 to b2_maxPolygonVertices points; the
        // octagon uses 8.
        polygon.Set(fixture.vertices.data(), static_cast<int32>(fixture.vertices.size()));
        b2FixtureDef fd;
        fd.shape = &polygon;
        fd.density = fixture.density;
        fd.friction = k_friction;
        fd.isSensor = fixture.sensor;
        // CreateFixture copies the shape, so the local polygon may go out of scope afterwards.
        b2Fixture* created = body->CreateFixture(&fd);
        if (fixture.sensor)
            fluids.push_back(created);
    }
}
} // namespace

// The pair set starts empty: contacts first begin inside the first physics step, after the bodies
// are built.
zelvan_Buoyancy::zelvan_Buoyancy()
{
    DeclareParams(k_params);
    m_world->SetGravity(b2Vec2(0.0f, -10.0f));
    for (const BodyPlan& plan : k_bodies)
        createBody(m_world, plan, m_fluids);
}

// The values fill FluidDrag by position, so their order must follow its fields. They are all
// floats, and swapping two would still compile.
FluidDrag zelvan_Buoyancy::fluidDrag() const
{
    return {Param(DragFactor), Param(LiftFactor), Param(MaxDrag), Param(MaxLift)};
}

void zelvan_Buoyancy::setFluidDensity(const std::vector<b2Fixture*>& fluids, float density)
{
    for (b2Fixture* fluid : fluids)
    {
        // Step calls this every frame; skipping an unchanged density saves recomputing the mass.
        if (fluid->GetDensity() == density)
            continue;
        fluid->SetDensity(density);
        // SetDensity alone leaves the body's mass as it was. This sums it again from the fixtures;
        // a static body keeps mass 0.
        fluid->GetBody()->ResetMassData();
    }
}

// Removes every copy of the pointer; a fixture that is not in the list changes nothing.
void zelvan_Buoyancy::forgetFixture(std::vector<b2Fixture*>& fixtures, b2Fixture* fixture)
{
    fixtures.erase(std::remove(fixtures.begin(), fixtures.end(), fixture), fixtures.end());
}

// Without this, the next setFluidDensity would read a destroyed fixture. Pairs need no handling
// here, because Box2D ends a touching contact when it destroys it, which reaches EndContact.
void zelvan_Buoyancy::FixtureDestroyed(b2Fixture* fixture)
{
    forgetFixture(m_fluids, fixture);
}

// Puts the fluid first whichever way round the contact holds the fixtures. When both are sensors,
// one on a static body is always the fluid, so the bucket's content can float in the pool; between
// two on dynamic bodies, fixture A is taken. On false, pair is left untouched.
bool zelvan_Buoyancy::fluidPairOf(b2Contact* contact, FixturePair& pair)
{
    b2Fixture* a = contact->GetFixtureA();
    b2Fixture* b = contact->GetFixtureB();
    if (a->IsSensor() && b->GetBody()->GetType() == b2_dynamicBody)
        pair = FixturePair(a, b);
    else if (b->IsSensor() && a->GetBody()->GetType() == b2_dynamicBody)
        pair = FixturePair(b, a);
    else
        return false;
    return true;
}

void zelvan_Buoyancy::BeginContact(b2Contact* contact)
{
    FixturePair pair;
    if (fluidPairOf(contact, pair))
        m_fixturePairs.insert(pair);
}

// Finds the entry BeginContact made because fluidPairOf orders the pair the same way again, as
// long as sensor flags and body types do not change during the contact.
void zelvan_Buoyancy::EndContact(b2Contact* contact)
{
    FixturePair pair;
    if (fluidPairOf(contact, pair))
        m_fixturePairs.erase(pair);
}

// A fully submerged 2 × 2 m box in fluid of density 2 displaces 4 × 2 = 8 kg and is lifted with 80
// N; at density 1 it weighs only 40 N, so it rises.
zelvan_Buoyancy::FluidForce zelvan_Buoyancy::buoyancyOf(const std::vector<b2Vec2>& overlap,
                                                        float density)
{
    float area = 0.0f;
    // area is filled in by the call and must be read after it.
    b2Vec2 centroid = ComputeCentroid(overlap, area);
    float displacedMass = density * area;
    return {displacedMass * -k_fluidGravity, centroid};
}

bool zelvan_Buoyancy::edgeForcesOf(const b2Body* fluidBody, const b2Body* floatingBody,
                                   float density, b2Vec2 start, b2Vec2 end, EdgeForces& forces,
                                   const FluidDrag& drag)
{
    // The motion at the middle of the edge stands for the whole edge. It is taken relative to the
    // fluid's body, so a load moving along with the bucket feels no drag.
    b2Vec2 mid = 0.5f * (start + end);
    b2Vec2 dir = floatingBody->GetLinearVelocityFromWorldPoint(mid) -
                 fluidBody->GetLinearVelocityFromWorldPoint(mid);
    // Normalize returns the length and leaves dir a unit vector. Below Box2D's epsilon it returns
    // 0, which makes both forces 0 without a division by zero.
    float speed = dir.Normalize();

    b2Vec2 edge = end - start;
    float edgeLength = edge.Normalize();
    // Points outward for a counter-clockwise polygon: a bottom edge running along (1, 0) gets (0,
    // -1).
    b2Vec2 normal(edge.y, -edge.x);

    // The cosine between the outward normal and the motion: 1 for an edge moving straight ahead,
    // negative for one on the trailing side, which returns before forces is written.
    float dragDot = b2Dot(normal, dir);
    if (dragDot < 0.0f)
        return false;

    // A 2 m edge moving head-on at 10 m/s in fluid of density 2 with factor 0.25 gets 0.25 × 2 × 2
    // × 100 = 100 N. At 50 m/s it would be 2500 N and is cut to the default cap of 2000.
    float dragMagnitude = dragDot * drag.dragFactor * edgeLength * density * speed * speed;
    dragMagnitude = std::min(dragMagnitude, drag.maxDrag);
    forces.drag = {dragMagnitude * -dir, mid};

    // Lift vanishes when the edge moves head-on or along itself and peaks at 45°, where dragDot ×
    // liftDot is 0.5.
    float liftDot = b2Dot(edge, dir);
    float liftMagnitude =
        dragDot * liftDot * drag.liftFactor * edgeLength * density * speed * speed;
    // Bounded on both sides: a lift that only had an upper cap grows without limit when it
    // points the other way and throws fast bodies out of the fluid.
    liftMagnitude = b2Clamp(liftMagnitude, -drag.maxLift, drag.maxLift);
    // The motion turned 90° counter-clockwise; a negative magnitude flips the side. A bottom edge
    // moving right and down at 45° is pushed right and up.
    forces.lift = {liftMagnitude * b2Vec2(-dir.y, dir.x), mid};
    return true;
}

void zelvan_Buoyancy::applyFluidForces(const FixturePair& pair, const std::vector<b2Vec2>& overlap,
                                       const FluidDrag& drag)
{
    b2Fixture* fluid = pair.first;
    b2Fixture* floating = pair.second;
    float density = fluid->GetDensity();
    b2Body* fluidBody = fluid->GetBody();
    b2Body* floatingBody = floating->GetBody();

    FluidForce buoyancy = buoyancyOf(overlap, density);
    floatingBody->ApplyForce(buoyancy.force, buoyancy.point, true);

    // ApplyForce only adds to the body's force total, so velocities stay the same throughout the
    // loop and the order of the edges does not matter. The modulo closes the polygon from its last
    // point to its first.
    size_t count = overlap.size();
    for (size_t i = 0; i < count; ++i)
    {
        EdgeForces forces;
        if (!edgeForcesOf(fluidBody, floatingBody, density, overlap[i], overlap[(i + 1) % count],
                          forces, drag))
            continue;
        floatingBody->ApplyForce(forces.drag.force, forces.drag.point, true);
        floatingBody->ApplyForce(forces.lift.force, forces.lift.point, true);
    }
}

void zelvan_Buoyancy::Step(Settings* settings)
{
    // Set before the world steps, so a changed density reaches the bucket's mass in the same step.
    setFluidDensity(m_fluids, Param(FluidDensity));
    int32 stepsBefore = m_stepCount;
    Test::Step(settings);
    // A paused frame steps nothing that would use up the forces, so applying them anyway
    // would pile up one more set per paused frame and hurl the bodies on the next step.
    bool worldMoved = m_stepCount != stepsBefore;

    for (const FixturePair& pair : m_fixturePairs)
    {
        std::vector<b2Vec2> overlap;
        // Touching fixtures may still yield no overlap polygon; such a pair gets neither force nor
        // outline.
        if (!findIntersectionOfFixtures(pair.first, pair.second, overlap))
            continue;
        // Only the forces depend on the world having moved; the outline is drawn on paused frames
        // too.
        if (worldMoved)
            applyFluidForces(pair, overlap, fluidDrag());
        m_debugDraw.DrawPolygonOutline(overlap.data(), static_cast<int32>(overlap.size()),
                                       k_overlapColor, k_overlapLineWidth);
    }
}
