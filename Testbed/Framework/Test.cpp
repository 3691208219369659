/*
 * Runs one scene's Box2D world frame by frame, draws it with its text lines, and turns mouse input
 * into dragged bodies, thrown bombs and a selection. Step is the hub: it sets the world's
 * switches, advances the world unless paused or frozen, then draws the world and the overlays.
 * During the world's step Box2D calls back into PreSolve, which fills the contact buffer that the
 * overlay reads later in the same frame. The destruction listener clears pointers and names when
 * Box2D destroys joints and fixtures along with their body. Replacing the world drops the bomb and
 * mouse joint and makes a new ground body.
 */
#include "Framework/Test.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>

namespace
{
// Weight of the newest frame in the running profile average: a constant 2 ms starting from zero
// shows 0.02 after one update and 0.0398 after two.
constexpr float k_smoothing = 0.01f;

constexpr float k_queryHalfExtent = 0.001f;
// The drag force limit grows with mass, so heavy and light bodies follow the mouse alike: a 2 kg
// body gets at most 2000 N.
constexpr float k_mouseForcePerKilogram = 1000.0f;
constexpr float k_mouseFrequencyHz = 5.0f;
constexpr float k_mouseDampingRatio = 0.7f;

// Launch speed per metre of pull-back: a bomb placed at (0, 10) and released at (-1, 9) leaves at
// (30, 30), away from the release point.
constexpr float k_slingshotGain = 30.0f;
constexpr float k_rainHeight = 30.0f;
constexpr float k_rainHalfWidth = 15.0f;
// Negative, so that a velocity made from the position points back to the origin: from (10, 30) the
// bomb starts at (-50, -150).
constexpr float k_rainSpeedGain = -5.0f;

const b2Color k_mouseJointPointColor(0.0f, 1.0f, 0.0f);
const b2Color k_guideLineColor(0.8f, 0.8f, 0.8f);
const b2Color k_bombSpawnColor(0.0f, 0.0f, 1.0f);
const b2Color k_addedPointColor(0.3f, 0.95f, 0.3f);
const b2Color k_persistPointColor(0.3f, 0.3f, 0.95f);
const b2Color k_normalColor(0.9f, 0.9f, 0.9f);
const b2Color k_impulseColor(0.9f, 0.9f, 0.3f);
constexpr float k_markerSize = 4.0f;
constexpr float k_addedPointSize = 10.0f;
constexpr float k_persistPointSize = 5.0f;
constexpr float k_normalLength = 0.3f;
constexpr float k_impulseScale = 0.1f;
const b2Color k_selectionColor(1.0f, 0.8f, 0.1f);
constexpr float k_selectionLineWidth = 3.0f;

// Every fixture of the bodies under a point, dynamic bodies' first.
class PickCallback : public b2QueryCallback
{
  public:
    explicit PickCallback(const b2Vec2& point) : m_point(point) {}
    bool ReportFixture(b2Fixture* fixture) override
    {
        // The query matches bounding boxes only, so the exact shape is tested here. Box2D's edge
        // and chain shapes contain no point and therefore can't be picked.
        if (!fixture->TestPoint(m_point))
            return true;
        // The first body hit is kept as a fallback until a dynamic one turns up: over a static
        // floor and a crate, the crate wins whichever is reported first.
        if (m_body == nullptr || fixture->GetBody()->GetType() == b2_dynamicBody)
            m_body = fixture->GetBody();
        // Returning true continues the query, so the search ends as soon as the pick is dynamic.
        return m_body->GetType() != b2_dynamicBody;
    }

    b2Vec2 m_point;
    b2Body* m_body = nullptr;
};

// The profile fields in the order the timing lines list them, with their labels.
struct ProfileLine
{
    const char* format;
    // A pointer to member, so that one table serves the current, average and maximum profiles
    // alike.
    float b2Profile::*field;
};
const ProfileLine k_profileLines[] = {
    {"step [ave] (max) = %5.2f [%6.2f] (%6.2f)", &b2Profile::step},
    {"collide [ave] (max) = %5.2f [%6.2f] (%6.2f)", &b2Profile::collide},
    {"solve [ave] (max) = %5.2f [%6.2f] (%6.2f)", &b2Profile::solve},
    {"solve init [ave] (max) = %5.2f [%6.2f] (%6.2f)", &b2Profile::solveInit},
    {"solve velocity [ave] (max) = %5.2f [%6.2f] (%6.2f)", &b2Profile::solveVelocity},
    {"solve position [ave] (max) = %5.2f [%6.2f] (%6.2f)", &b2Profile::solvePosition},
    {"solveTOI [ave] (max) = %5.2f [%6.2f] (%6.2f)", &b2Profile::solveTOI},
    {"broad-phase [ave] (max) = %5.2f [%6.2f] (%6.2f)", &b2Profile::broadphase},
};
// This thread's processor time, so that a step another process delays is not counted heavier;
// the monotonic clock where the platform has no thread clock (the web).
double threadSeconds()
{
    timespec now{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0)
        clock_gettime(CLOCK_MONOTONIC, &now);
    // Only the difference between two readings means anything, as the starting point of either
    // clock is arbitrary.
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}
} // namespace

// The table must end with an entry whose createFunction is null; that entry is not counted.
int countTestEntries(const TestEntry* entries)
{
    int count = 0;
    while (entries[count].createFunction != nullptr)
        ++count;
    return count;
}

// Box2D calls this for a joint that goes because one of its bodies is destroyed, not for an
// explicit DestroyJoint. Forgetting the mouse joint here keeps MouseUp from destroying it a second
// time; any other joint is passed on to the scene.
void DestructionListener::SayGoodbye(b2Joint* joint)
{
    m_test->m_names.joints.erase(joint);
    if (m_test->m_mouseJoint == joint)
        m_test->m_mouseJoint = nullptr;
    else
        m_test->JointDestroyed(joint);
}

// Called while the fixture and its body can still be read, as a body is being destroyed. The
// selection and names are keyed by address, so they must go before the memory is released.
void DestructionListener::SayGoodbye(b2Fixture* fixture)
{
    if (fixture->GetBody() == m_test->m_selectedBody)
        m_test->m_selectedBody = nullptr;
    m_test->m_names.bodies.erase(fixture->GetBody());
    m_test->m_names.fixtures.erase(fixture);
    m_test->FixtureDestroyed(fixture);
}

// Accepts only dynamic bodies, since those are what a mouse joint can pull; the first exact hit
// ends the query and later ones are not looked at.
bool QueryCallback::ReportFixture(b2Fixture* fixture)
{
    if (fixture->GetBody()->GetType() != b2_dynamicBody || !fixture->TestPoint(m_point))
        return true;
    m_fixture = fixture;
    return false;
}

Test::Test()
    : m_pointCount(0), m_textLine(k_firstTextLine), m_world(new b2World(b2Vec2(0.0f, -10.0f))),
      m_bomb(nullptr), m_mouseJoint(nullptr), m_bombSpawnPoint(0.0f, 0.0f), m_bombSpawning(false),
      m_mouseWorld(0.0f, 0.0f), m_stepCount(0), m_maxProfile(), m_avgProfile()
{
    // The listener reaches back into this object, so it needs its pointer before the world can
    // report anything to it.
    m_destructionListener.m_test = this;
    AttachWorld();
}

Test::~Test()
{
    delete m_world;
    m_world = nullptr;
}

// Every world this test runs must pass through here, or its callbacks and drawing would not reach
// this object.
void Test::AttachWorld()
{
    m_world->SetDestructionListener(&m_destructionListener);
    m_world->SetContactListener(this);
    m_world->SetDebugDraw(&m_debugDraw);

    // A default body definition gives a static body at the origin. Without fixtures it collides
    // with nothing and serves as the fixed end of the mouse joint.
    b2BodyDef groundDef;
    m_groundBody = m_world->CreateBody(&groundDef);
}

// The defaults from the table are always built, but values offered by the current scope take
// precedence. Those are used through a pointer, so they must outlive this object's use of them.
void Test::DeclareParams(SceneParamTable table)
{
    m_ownParams = SceneParamValues(table);
    SceneParamValues* given = SceneParamScope::Current(table);
    m_params = given != nullptr ? given : &m_ownParams;
}

// Takes ownership of the world, which must come from new because it is deleted here or in the
// destructor. Bodies and joints of the old world die with it, so the pointers to them are cleared.
void Test::ReplaceWorld(b2World* world)
{
    delete m_world;
    m_world = world;
    m_bomb = nullptr;
    m_mouseJoint = nullptr;
    AttachWorld();
}

// Formats into a fixed buffer, cutting off text that does not fit, and moves the text position
// down one line.
void Test::DrawTextLine(const char* format, ...)
{
    char line[DebugDraw::k_textBufferSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    // The finished line goes through "%s" so that a percent sign in it is not read as a format
    // again.
    m_debugDraw.DrawString(k_textX, m_textLine, "%s", line);
    m_textLine += k_textLineStep;
}

void Test::DrawTextLines(std::initializer_list<const char*> lines)
{
    for (const char* line : lines)
    {
        // An empty string draws nothing but still takes up a line, which gives a gap between
        // blocks of text.
        if (*line != '\0')
            m_debugDraw.DrawString(k_textX, m_textLine, "%s", line);
        m_textLine += k_textLineStep;
    }
}

// Keeps the address of the caller's bits, so that variable must live as long as key events can
// arrive.
void Test::HoldKeys(int32& bits, std::initializer_list<HeldKey> keys)
{
    m_heldKeyBits = &bits;
    m_heldKeys = keys;
}

void Test::Keyboard(unsigned char key)
{
    UpdateHeldKey(key, true);
}

void Test::KeyboardUp(unsigned char key)
{
    UpdateHeldKey(key, false);
}

void Test::UpdateHeldKey(unsigned char key, bool pressed)
{
    // The whole list is searched without stopping at a match, so a key listed more than once
    // changes each of its bits.
    for (const HeldKey& held : m_heldKeys)
        if (held.key == key)
        {
            if (pressed)
                *m_heldKeyBits |= held.bit;
            else
                *m_heldKeyBits &= ~held.bit;
        }
}

void Test::DrawTitle(int x, int y, const char* string)
{
    m_debugDraw.DrawString(x, y, "%s", string);
}

// Box2D calls this during the world's step, after a contact's manifold is updated and before it is
// solved. The impulses copied here are therefore those carried over from the previous solve, and
// zero for a point that is new.
void Test::PreSolve(b2Contact* contact, const b2Manifold* oldManifold)
{
    const b2Manifold* manifold = contact->GetManifold();
    if (manifold->pointCount == 0)
        return;

    b2PointState state1[b2_maxManifoldPoints];
    b2PointState state2[b2_maxManifoldPoints];
    // Comparing the old and new manifolds tells which points are new and which persist; state2
    // describes the points of the new one, matching the index used below.
    b2GetPointStates(state1, state2, oldManifold, manifold);
    b2WorldManifold worldManifold;
    contact->GetWorldManifold(&worldManifold);

    // Points beyond the buffer's capacity are dropped, which affects only the drawing and not the
    // simulation.
    for (int32 i = 0; i < manifold->pointCount && m_pointCount < k_maxContactPoints; ++i)
    {
        ContactPoint& cp = m_points[m_pointCount++];
        cp.fixtureA = contact->GetFixtureA();
        cp.fixtureB = contact->GetFixtureB();
        cp.normal = worldManifold.normal;
        cp.position = worldManifold.points[i];
        cp.state = state2[i];
        cp.normalImpulse = manifold->points[i].normalImpulse;
        cp.tangentImpulse = manifold->points[i].tangentImpulse;
    }
}

// The test on hertz also protects the division in Step: a rate of zero means that the world stands
// still.
bool Test::StepsWorld(const Settings& settings) const
{
    return settings.hertz > 0.0f && !m_frozen && (!settings.pause || settings.singleStep);
}

void Test::Step(Settings* settings)
{
    // Worked out before the single-step request is cleared below, so that request still yields one
    // full step; at 60 hertz that is 1/60 s.
    float timeStep = StepsWorld(*settings) ? 1.0f / settings->hertz : 0.0f;

    if (settings->pause && !m_frozen)
    {
        settings->singleStep = 0;
        DrawTextLine("****PAUSED****");
        if (!m_pauseNote.empty())
        {
            m_debugDraw.DrawNoteString(k_textX, m_textLine, m_pauseNote.c_str());
            m_textLine += k_textLineStep;
        }
    }

    // Must come before the world's DebugDraw, which reads these flags to decide what to draw.
    m_debugDraw.SetFlags(drawFlagsOf(*settings));

    m_world->SetAllowSleeping(settings->enableSleep > 0);
    m_world->SetWarmStarting(settings->enableWarmStarting > 0);
    m_world->SetContinuousPhysics(settings->enableTimeOfImpact > 0);
    m_world->SetSubStepping(settings->enableSubStepping > 0);

    // Emptied before stepping because PreSolve refills it during the step. On a frame without a
    // step it stays empty and no contact points are drawn.
    m_pointCount = 0;
    m_lastStepSeconds = 0.0;
    if (timeStep != 0.0f)
    {
        // The note explains a pause, so it lasts through paused frames and goes once the world
        // moves again.
        m_pauseNote.clear();
        // The clock brackets the world's step alone, leaving drawing and text out of the measured
        // time.
        double start = threadSeconds();
        m_world->Step(timeStep, settings->velocityIterations, settings->positionIterations);
        m_lastStepSeconds = threadSeconds() - start;
    }

    // Drawn on paused frames too, so the picture stays and changed draw flags show at once.
    m_world->DebugDraw();

    if (timeStep > 0.0f)
    {
        ++m_stepCount;
        m_simulatedSeconds += timeStep;
    }

    if (settings->drawStatistics)
        DrawStatistics();

    // Maxima are gathered even while the profile is hidden, so showing it later still reveals
    // earlier peaks.
    const b2Profile& p = m_world->GetProfile();
    for (const ProfileLine& line : k_profileLines)
        m_maxProfile.*line.field = b2Max(m_maxProfile.*line.field, p.*line.field);
    if (settings->drawProfile)
        DrawProfile();

    DrawMouseAndBomb();
    if (settings->drawContactPoints)
        DrawContactPoints(*settings);
    DrawSelection();
    // After DrawSelection, which drops a selected body the scene destroyed.
    if (timeStep > 0.0f)
        m_plots.Record(m_simulatedSeconds, *m_world, m_selectedBody);
}

// Clears the old selection first, so a click on empty space or at an invalid point deselects.
void Test::SelectBodyAt(const b2Vec2& p)
{
    m_selectedBody = nullptr;
    if (!p.IsValid())
        return;
    PickCallback pick(p);
    // Box2D finds fixtures by box rather than by point, hence a tiny box of 0.002 by 0.002 around
    // the point.
    b2AABB box;
    box.lowerBound = p - b2Vec2(k_queryHalfExtent, k_queryHalfExtent);
    box.upperBound = p + b2Vec2(k_queryHalfExtent, k_queryHalfExtent);
    m_world->QueryAABB(&pick, box);
    m_selectedBody = pick.m_body;
}

// Gives an empty string for a body without a name and adds no entry to the table.
std::string Test::BodyName(const b2Body* body) const
{
    auto found = m_names.bodies.find(body);
    return found == m_names.bodies.end() ? std::string() : found->second;
}

// Compares addresses without reading the body passed in, so it can be asked about one that has
// already been destroyed. It walks the whole body list, so its cost grows with the world.
bool Test::InWorld(const b2Body* body) const
{
    for (const b2Body* b = m_world->GetBodyList(); b != nullptr; b = b->GetNext())
        if (b == body)
            return true;
    return false;
}

// Outlines every fixture of the selected body; a body the scene destroyed without fixtures to
// report it is dropped here.
void Test::DrawSelection()
{
    if (m_selectedBody == nullptr)
        return;
    if (!InWorld(m_selectedBody))
    {
        m_selectedBody = nullptr;
        return;
    }
    outlineBody(m_debugDraw, *m_selectedBody, k_selectionColor, k_selectionLineWidth);
}

// The shape must be a chain or an edge, as anything else would be cast wrongly. An edge is its own
// single child, so the index matters only for a chain.
b2EdgeShape childEdge(const b2Shape& shape, int32 child)
{
    b2EdgeShape edge;
    if (shape.GetType() == b2Shape::e_chain)
        static_cast<const b2ChainShape&>(shape).GetChildEdge(&edge, child);
    else
        edge = static_cast<const b2EdgeShape&>(shape);
    return edge;
}

void outlineBody(DebugDraw& draw, const b2Body& body, const b2Color& color, float lineWidth)
{
    // Shapes are stored in body coordinates; every point is taken through this transform to reach
    // world coordinates.
    const b2Transform& xf = body.GetTransform();
    for (const b2Fixture* f = body.GetFixtureList(); f != nullptr; f = f->GetNext())
    {
        const b2Shape* shape = f->GetShape();
        switch (shape->GetType())
        {
        case b2Shape::e_circle:
        {
            const auto* circle = static_cast<const b2CircleShape*>(shape);
            draw.DrawCircle(b2Mul(xf, circle->m_p), circle->m_radius, color);
            break;
        }
        case b2Shape::e_polygon:
        {
            const auto* polygon = static_cast<const b2PolygonShape*>(shape);
            b2Vec2 vertices[b2_maxPolygonVertices];
            for (int32 i = 0; i < polygon->m_count; ++i)
                vertices[i] = b2Mul(xf, polygon->m_vertices[i]);
            draw.DrawPolygonOutline(vertices, polygon->m_count, color, lineWidth);
            break;
        }
        // Edges and chains arrive here and are drawn segment by segment, an edge having one child
        // and a chain one per link.
        default:
            for (int32 i = 0; i < shape->GetChildCount(); ++i)
            {
                b2EdgeShape edge = childEdge(*shape, i);
                draw.DrawSegment(b2Mul(xf, edge.m_vertex1), b2Mul(xf, edge.m_vertex2), color);
            }
        }
    }
}

void Test::DrawStatistics()
{
    DrawTextLine("bodies/contacts/joints = %d/%d/%d", m_world->GetBodyCount(),
                 m_world->GetContactCount(), m_world->GetJointCount());
    DrawTextLine("proxies/height/balance/quality = %d/%d/%d/%g", m_world->GetProxyCount(),
                 m_world->GetTreeHeight(), m_world->GetTreeBalance(), m_world->GetTreeQuality());
}

void Test::DrawProfile()
{
    const b2Profile& p = m_world->GetProfile();
    for (const ProfileLine& line : k_profileLines)
    {
        // The average moves only on frames that draw the profile, by one hundredth of the distance
        // to the latest value each time.
        float& average = m_avgProfile.*line.field;
        average = (1.0f - k_smoothing) * average + k_smoothing * p.*line.field;
    }
    for (const ProfileLine& line : k_profileLines)
    {
        DrawTextLine(line.format, p.*line.field, m_avgProfile.*line.field,
                     m_maxProfile.*line.field);
    }
}

void Test::DrawMouseAndBomb()
{
    if (m_mouseJoint)
    {
        b2Vec2 anchor = m_mouseJoint->GetAnchorB();
        b2Vec2 target = m_mouseJoint->GetTarget();
        m_debugDraw.DrawPoint(anchor, k_markerSize, k_mouseJointPointColor);
        m_debugDraw.DrawPoint(target, k_markerSize, k_mouseJointPointColor);
        m_debugDraw.DrawSegment(anchor, target, k_guideLineColor);
    }
    if (m_bombSpawning)
    {
        m_debugDraw.DrawPoint(m_bombSpawnPoint, k_markerSize, k_bombSpawnColor);
        m_debugDraw.DrawSegment(m_mouseWorld, m_bombSpawnPoint, k_guideLineColor);
    }
}

void Test::DrawContactPoints(const Settings& settings)
{
    for (int32 i = 0; i < m_pointCount; ++i)
    {
        const ContactPoint& point = m_points[i];
        if (point.state == b2_addState)
            m_debugDraw.DrawPoint(point.position, k_addedPointSize, k_addedPointColor);
        else if (point.state == b2_persistState)
            m_debugDraw.DrawPoint(point.position, k_persistPointSize, k_persistPointColor);

        // Normals take precedence over impulses, as both lines would start at the same point and
        // run along the same direction.
        if (settings.drawContactNormals == 1)
            m_debugDraw.DrawSegment(point.position, point.position + k_normalLength * point.normal,
                                    k_normalColor);
        else if (settings.drawContactImpulses == 1)
            m_debugDraw.DrawSegment(point.position,
                                    point.position +
                                        (k_impulseScale * point.normalImpulse) * point.normal,
                                    k_impulseColor);

        if (settings.drawFrictionImpulses == 1)
        {
            // Turns the normal a quarter clockwise, (0, 1) becoming (1, 0), which is the tangent
            // direction Box2D measures friction impulses along.
            b2Vec2 tangent = b2Cross(point.normal, 1.0f);
            m_debugDraw.DrawSegment(
                point.position, point.position + (k_impulseScale * point.tangentImpulse) * tangent,
                k_impulseColor);
        }
    }
}

// Starts dragging the dynamic body under the point. While a mouse joint exists a further press
// only updates the mouse position, so there is never a second joint whose pointer would replace
// the first.
void Test::MouseDown(const b2Vec2& p)
{
    if (!p.IsValid())
        return;
    m_mouseWorld = p;
    if (m_mouseJoint != nullptr)
        return;

    b2AABB aabb;
    b2Vec2 d(k_queryHalfExtent, k_queryHalfExtent);
    aabb.lowerBound = p - d;
    aabb.upperBound = p + d;
    QueryCallback callback(p);
    m_world->QueryAABB(&callback, aabb);
    if (callback.m_fixture == nullptr)
        return;

    b2Body* body = callback.m_fixture->GetBody();
    b2MouseJointDef md;
    md.bodyA = m_groundBody;
    md.bodyB = body;
    md.target = p;
    md.maxForce = k_mouseForcePerKilogram * body->GetMass();
    // Converts frequency and damping ratio into the spring constants the joint needs. It reads the
    // masses of both bodies, so they must be known by this point.
    b2LinearStiffness(md.stiffness, md.damping, k_mouseFrequencyHz, k_mouseDampingRatio, md.bodyA,
                      md.bodyB);
    m_mouseJoint = static_cast<b2MouseJoint*>(m_world->CreateJoint(&md));
    // A sleeping body is not simulated, so without this it might not follow the mouse.
    body->SetAwake(true);
}

// Begins a bomb only when no body is being dragged, so one release does not have to end both.
void Test::ShiftMouseDown(const b2Vec2& p)
{
    if (!p.IsValid())
        return;
    m_mouseWorld = p;
    if (m_mouseJoint == nullptr)
        SpawnBomb(p);
}

// Only remembers the place; the body is made on release, when the pull-back gives its velocity.
void Test::SpawnBomb(const b2Vec2& worldPt)
{
    if (!worldPt.IsValid())
        return;
    m_bombSpawnPoint = worldPt;
    m_bombSpawning = true;
}

void Test::MouseMove(const b2Vec2& p)
{
    if (!p.IsValid())
        return;
    m_mouseWorld = p;
    if (m_mouseJoint)
        m_mouseJoint->SetTarget(p);
}

// Ends a drag without throwing anything. The spawning flag must be cleared before MouseUp, which
// would otherwise launch the bomb. Forgetting m_bomb leaves that body in the world, and the next
// launch no longer removes it.
void Test::LetGoOfMouse()
{
    m_bomb = nullptr;
    m_bombSpawning = false;
    MouseUp(m_mouseWorld);
}

void Test::MouseUp(const b2Vec2& p)
{
    if (m_mouseJoint)
    {
        m_world->DestroyJoint(m_mouseJoint);
        // An explicit DestroyJoint does not notify the destruction listener, so the pointer is
        // cleared by hand.
        m_mouseJoint = nullptr;
    }
    if (m_bombSpawning)
        CompleteBombSpawn(p);
}

void Test::CompleteBombSpawn(const b2Vec2& p)
{
    if (!m_bombSpawning)
        return;
    LaunchBomb(m_bombSpawnPoint, k_slingshotGain * (m_bombSpawnPoint - p));
    m_bombSpawning = false;
}

// Drops a bomb from a fixed height at a random horizontal place, aimed at the origin.
void Test::LaunchBomb()
{
    b2Vec2 position(RandomFloat(-k_rainHalfWidth, k_rainHalfWidth), k_rainHeight);
    LaunchBomb(position, k_rainSpeedGain * position);
}

// Box2D stops the process on a body at a non-finite place, so such a bomb is not made.
void Test::LaunchBomb(const b2Vec2& position, const b2Vec2& velocity)
{
    if (!position.IsValid() || !velocity.IsValid())
        return;
    // A new bomb replaces the one still tracked, so repeated launches do not pile up bodies.
    // Destroying it reports its fixture to the listener, which also drops it from the selection.
    if (m_bomb)
    {
        m_world->DestroyBody(m_bomb);
        m_bomb = nullptr;
    }

    b2BodyDef bd;
    bd.type = b2_dynamicBody;
    bd.position = position;
    // Makes Box2D check continuous collision against other moving bodies too, so a fast bomb does
    // not pass through them between steps.
    bd.bullet = true;
    m_bomb = m_world->CreateBody(&bd);
    m_bomb->SetLinearVelocity(velocity);

    b2CircleShape circle;
    circle.m_radius = k_bombRadius;
    b2FixtureDef fd;
    fd.shape = &circle;
    fd.density = k_bombDensity;
    fd.restitution = 0.0f;
    m_bomb->CreateFixture(&fd);
}
