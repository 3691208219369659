#pragma once

#include "Framework/Test.h"
#include "Tests/BrakedLauncher.h"
#include "Tests/SceneKit.h"

#include <algorithm>
#include <cmath>
#include <vector>

// One arrow that struck a target hard enough to stick, acted on after the world step.
struct StickyInfo
{
    b2Body* arrowBody;
    b2Body* targetBody;

    // Only the arrow counts, so sorting and dropping equal neighbours keeps one event per arrow.
    bool operator<(const StickyInfo& other) const { return arrowBody < other.arrowBody; }
    bool operator==(const StickyInfo& other) const { return arrowBody == other.arrowBody; }
};

// Survives scene restarts on purpose: the user's choice of arrow picture stays.
inline bool g_showArrowGraphic = true;

// Draws arrows as a shaft, head and fletching instead of a filled thin diamond.
class StickyProjectilesDebugDraw : public DebugDraw
{
  public:
    void DrawSolidPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) override
    {
        if (g_showArrowGraphic && isArrow(vertices, vertexCount))
            drawArrow(vertices);
        else
            DebugDraw::DrawSolidPolygon(vertices, vertexCount, color);
    }

  private:
    // The arrow's side corners are 0.2 apart; every other polygon of the scene is much wider.
    static constexpr float k_maxArrowWidth = 0.25f;
    static constexpr float k_headX = 0.2f;
    static constexpr float k_tipX = 0.6f;
    static constexpr float k_tailX = -1.4f;
    static constexpr float k_headHalfWidth = 0.075f;
    static constexpr float k_featherStep = 0.1f;
    static constexpr float k_fletchingEnd = -1.1f;

    static bool isArrow(const b2Vec2* vertices, int32 vertexCount)
    {
        return vertexCount == 4 && b2Distance(vertices[3], vertices[1]) < k_maxArrowWidth;
    }

    void drawArrow(const b2Vec2* vertices)
    {
        const b2Color red(1.0f, 0.0f, 0.0f);
        const b2Color white(1.0f, 1.0f, 1.0f);
        b2Vec2 across = vertices[3] - vertices[1];
        b2Transform xf(0.5f * (vertices[1] + vertices[3]),
                       b2Rot(std::atan2(across.y, across.x) + 0.5f * b2_pi));
        auto line = [&](b2Vec2 a, b2Vec2 b, const b2Color& color)
        { DrawSegment(b2Mul(xf, a), b2Mul(xf, b), color); };

        DrawGradientSegment(b2Mul(xf, b2Vec2(k_headX, 0.0f)), red, b2Mul(xf, b2Vec2(k_tailX, 0.0f)),
                            white);
        b2Vec2 tip(k_tipX, 0.0f);
        b2Vec2 headLeft(k_headX, k_headHalfWidth);
        b2Vec2 headRight(k_headX, -k_headHalfWidth);
        line(tip, headLeft, white);
        line(tip, headRight, white);
        line(headLeft, headRight, white);
        drawFletching(line, k_tailX, white);
        drawFletching(line, k_tailX + 0.5f * k_featherStep, red);
    }

    template <typename Line>
    static void drawFletching(Line& line, float firstX, const b2Color& color)
    {
        for (float x = firstX; x < k_fletchingEnd; x += k_featherStep)
        {
            b2Vec2 root(x, 0.0f);
            line(root, b2Vec2(x - k_featherStep, k_featherStep), color);
            line(root, b2Vec2(x - k_featherStep, -k_featherStep), color);
        }
    }
};

// The renderer of the sticky projectiles scene's world.
inline StickyProjectilesDebugDraw spDebugDraw;

// Arrows fired from a launcher fly nose-first and stick into what they hit hard enough.
class zelvan_StickyProjectiles : public Test
{
  public:
    enum : int
    {
        LaunchSpeed,
        HardnessSoft,
        HardnessMedium,
        HardnessHard,
        ArrowDrag,
    };
    static constexpr SceneParam k_params[] = {
        {"launchSpeed", "Launch speed at start", 50.0f, k_minLaunchSpeed, k_maxLaunchSpeed,
         ParamTiming::Restart},
        {"hardnessSoft", "Post and ball hardness", 1.0f, 0.0f, 200.0f, ParamTiming::Live},
        {"hardnessMedium", "Walls and planks hardness", 5.0f, 0.0f, 200.0f, ParamTiming::Live},
        {"hardnessHard", "Left wall hardness", 100.0f, 0.0f, 200.0f, ParamTiming::Live},
        {"arrowDrag", "Arrow's turning drag", 0.1f, 0.0f, 1.0f, ParamTiming::Live},
    };

    zelvan_StickyProjectiles()
    {
        DeclareParams(k_params);
        m_world->SetDebugDraw(&spDebugDraw);
        buildRoom();
        buildLauncher();
        buildTargets();
        m_stickWithWeldJoint = true;
        m_launchSpeed = Param(LaunchSpeed);
        takeHardness();
        loadOneArrow();
    }

    static Test* Create() { return new zelvan_StickyProjectiles; }

    // A new arrow, parked until the next step puts it on the launcher.
    void loadOneArrow()
    {
        b2BodyDef bd;
        bd.type = b2_dynamicBody;
        bd.position.Set(0.0f, 5.0f);
        bd.angularDamping = 3.0f;
        bd.gravityScale = 0.0f;
        m_arrowBody = m_world->CreateBody(&bd);
        NameBody(m_arrowBody, "arrow");

        b2PolygonShape shape = arrowShape();
        b2FixtureDef fd;
        fd.shape = &shape;
        fd.density = 1.0f;
        fd.friction = k_friction;
        m_arrowBody->CreateFixture(&fd);
    }

    void Keyboard(unsigned char key) override
    {
        switch (key)
        {
        case 'q':
            fire();
            break;
        case 'a':
            m_launchSpeed = raisedLaunchSpeed(m_launchSpeed);
            break;
        case 's':
            m_launchSpeed = loweredLaunchSpeed(m_launchSpeed);
            break;
        case 'm':
            m_stickWithWeldJoint = !m_stickWithWeldJoint;
            break;
        case 'w':
            g_showArrowGraphic = !g_showArrowGraphic;
            break;
        default:
            Test::Keyboard(key);
        }
    }

    // Records strikes hard enough to stick; the world is locked here, so they are acted on later.
    // The base class's contact points are not recorded for this scene.
    void PreSolve(b2Contact* contact, const b2Manifold*) override
    {
        b2Fixture* fixtureA = contact->GetFixtureA();
        b2Fixture* fixtureB = contact->GetFixtureB();
        const float* hardnessA = hardnessOf(fixtureA);
        const float* hardnessB = hardnessOf(fixtureB);
        // Circles never stick: this spares the launcher, the ball and bombs.
        if ((hardnessB && isCircle(fixtureA)) || (hardnessA && isCircle(fixtureB)))
            return;

        if (hardnessA && strikesHarderThan(fixtureB->GetBody(), *hardnessA))
            recordStick(contact, fixtureB->GetBody(), fixtureA->GetBody());
        else if (hardnessB && strikesHarderThan(fixtureA->GetBody(), *hardnessB))
            recordStick(contact, fixtureA->GetBody(), fixtureB->GetBody());
    }

    void Step(Settings* settings) override
    {
        m_arrowBody->SetTransform(m_launcherBody->GetWorldPoint(b2Vec2(3.5f, 0.0f)),
                                  m_launcherBody->GetAngle());
        takeHardness();
        if (StepsWorld(*settings))
        {
            for (b2Body* arrow : m_flyingArrows)
                applyArrowDrag(arrow, Param(ArrowDrag));
            moveMovingPlank();
        }

        // The base class sets the flags of its own renderer only.
        spDebugDraw.SetFlags(drawFlagsOf(*settings));
        Test::Step(settings);

        stickPendingArrows();
        printTexts();
    }

  protected:
    static constexpr float k_friction = 0.2f;
    static constexpr float k_roomHalfSize = 50.0f;
    // Arrows welded into one spot also touch each other, so every arrow costs more than the one
    // before: q held down at 5 Hz, where they all land by the launcher, makes 100 arrows cost
    // 5.6 ms a frame and 1,000 over 50 ms. Past this many the oldest goes, as an old bomb does:
    // 50 such arrows cost 1.2 ms.
    static constexpr size_t k_maxArrows = 50;
    static constexpr int k_arrowVertexCount = 4;
    inline static const b2Vec2 k_arrowVertices[k_arrowVertexCount] = {
        {-1.4f, 0.0f}, {0.0f, -0.1f}, {0.6f, 0.0f}, {0.0f, 0.1f}};
    inline static const b2Vec2 k_arrowTip{0.6f, 0.0f};
    inline static const b2Vec2 k_arrowTail{-1.4f, 0.0f};

    b2Body* m_arrowBody;
    std::vector<b2Body*> m_flyingArrows;
    b2Body* m_launcherBody;
    float m_launchSpeed;
    float m_hardnessSoft;
    float m_hardnessMedium;
    float m_hardnessHard;
    std::vector<StickyInfo> m_pendingSticks;
    b2Body* m_movingPlank;
    bool m_stickWithWeldJoint;

  private:
    // The targets point at these members, so a new value acts on the next strike.
    void takeHardness()
    {
        m_hardnessSoft = Param(HardnessSoft);
        m_hardnessMedium = Param(HardnessMedium);
        m_hardnessHard = Param(HardnessHard);
    }

    static b2PolygonShape arrowShape()
    {
        b2PolygonShape shape;
        shape.Set(k_arrowVertices, k_arrowVertexCount);
        return shape;
    }

    static bool isCircle(const b2Fixture* fixture)
    {
        return fixture->GetType() == b2Shape::e_circle;
    }

    // A target's user data is the address of the speed an arrow must exceed to stick into it.
    static const float* hardnessOf(b2Fixture* fixture)
    {
        return reinterpret_cast<const float*>(fixture->GetUserData().pointer);
    }

    // Only dynamic bodies in flight stick: the loaded arrow waits on the launcher, and the
    // scene still drives the kinematic plank, so neither may be welded away or destroyed.
    bool strikesHarderThan(const b2Body* body, float hardness) const
    {
        return body != m_arrowBody && body->GetType() == b2_dynamicBody &&
               body->GetLinearVelocity().Length() > hardness;
    }

    void recordStick(b2Contact* contact, b2Body* arrow, b2Body* target)
    {
        m_pendingSticks.push_back({arrow, target});
        contact->SetEnabled(false);
    }

    static b2FixtureDef targetDef(const float* hardness, float density)
    {
        b2FixtureDef fd;
        fd.friction = k_friction;
        fd.density = density;
        fd.userData.pointer = reinterpret_cast<uintptr_t>(hardness);
        return fd;
    }

    static void addTarget(b2Body* body, const b2Shape& shape, const float* hardness, float density)
    {
        b2FixtureDef fd = targetDef(hardness, density);
        fd.shape = &shape;
        body->CreateFixture(&fd);
    }

    // The left wall is the hard one.
    void buildRoom()
    {
        RoomWalls walls =
            addWalledRoom(m_groundBody, k_roomHalfSize, targetDef(&m_hardnessMedium, 0.0f));
        walls.left->GetUserData().pointer = reinterpret_cast<uintptr_t>(&m_hardnessHard);
    }

    void buildLauncher()
    {
        b2FixtureDef fd;
        fd.friction = k_friction;
        m_launcherBody = createBrakedLauncher(m_world, m_groundBody, b2Vec2(-35.0f, 5.0f), fd);
        NameBody(m_launcherBody, "launcher");
    }

    b2Body* createPlank(b2BodyType type, const b2Vec2& position, float angle, const float* hardness)
    {
        b2BodyDef bd;
        bd.type = type;
        bd.position = position;
        bd.angle = angle;
        b2Body* body = m_world->CreateBody(&bd);
        b2PolygonShape box;
        box.SetAsBox(0.5f, 4.0f);
        addTarget(body, box, hardness, 2.0f);
        return body;
    }

    // A rigid rod of the distance joint's default length 1 from a ceiling point to the plank.
    void hang(b2Body* plank, const b2Vec2& ceilingPoint)
    {
        b2DistanceJointDef jd;
        jd.bodyA = m_groundBody;
        jd.bodyB = plank;
        jd.localAnchorA = ceilingPoint;
        jd.localAnchorB.Set(0.0f, 3.5f);
        jd.minLength = jd.length;
        jd.maxLength = jd.length;
        m_world->CreateJoint(&jd);
    }

    void buildTargets()
    {
        createPlank(b2_staticBody, {0.0f, 5.0f}, -0.17453292f, &m_hardnessSoft);
        hang(createPlank(b2_dynamicBody, {15.0f, 20.0f}, 0.0f, &m_hardnessMedium), {15.0f, 25.0f});
        hang(createPlank(b2_dynamicBody, {25.0f, 40.0f}, 0.0f, &m_hardnessMedium), {25.0f, 45.0f});
        m_movingPlank = createPlank(b2_kinematicBody, {40.0f, 50.0f}, 0.0f, &m_hardnessMedium);

        b2BodyDef bd;
        bd.type = b2_dynamicBody;
        bd.position.Set(40.0f, 54.75f);
        b2Body* ball = m_world->CreateBody(&bd);
        b2CircleShape circle;
        circle.m_radius = 0.75f;
        addTarget(ball, circle, &m_hardnessSoft, 10.0f);
    }

    void fire()
    {
        if (m_flyingArrows.size() == k_maxArrows)
        {
            m_world->DestroyBody(m_flyingArrows.front());
            m_flyingArrows.erase(m_flyingArrows.begin());
        }
        launchProjectile(m_arrowBody, m_launcherBody->GetWorldPoint(b2Vec2(3.0f, 0.0f)),
                         m_launcherBody->GetAngle(),
                         m_launcherBody->GetWorldVector(b2Vec2(m_launchSpeed, 0.0f)));
        m_flyingArrows.push_back(m_arrowBody);
        loadOneArrow();
    }

    // Pulls the tail against the flight direction, turning the arrow nose-first.
    static void applyArrowDrag(b2Body* arrow, float dragConstant)
    {
        b2Vec2 flightDirection = arrow->GetLinearVelocity();
        float flightSpeed = flightDirection.Normalize();
        b2Vec2 pointingDirection = arrow->GetWorldVector(b2Vec2(1.0f, 0.0f));
        float dot = b2Dot(flightDirection, pointingDirection);
        float dragMagnitude =
            (1.0f - dot) * flightSpeed * flightSpeed * dragConstant * arrow->GetMass();
        arrow->ApplyForce(-dragMagnitude * flightDirection, arrow->GetWorldPoint(k_arrowTail),
                          true);
    }

    void moveMovingPlank()
    {
        b2Vec2 target(40.0f, 50.0f + 25.0f * std::sin(static_cast<float>(m_stepCount) * 0.01f));
        m_movingPlank->SetLinearVelocity(target - m_movingPlank->GetPosition());
    }

    void stickPendingArrows()
    {
        std::sort(m_pendingSticks.begin(), m_pendingSticks.end());
        m_pendingSticks.erase(std::unique(m_pendingSticks.begin(), m_pendingSticks.end()),
                              m_pendingSticks.end());
        // A body struck by one arrow may itself have struck a target and been replaced by a
        // fixture in this same batch: never touch a body once it is gone.
        std::vector<b2Body*> destroyed;
        auto gone = [&](b2Body* body)
        { return std::find(destroyed.begin(), destroyed.end(), body) != destroyed.end(); };
        for (const StickyInfo& stick : m_pendingSticks)
        {
            if (gone(stick.targetBody))
                continue;
            if (m_stickWithWeldJoint)
                weld(stick);
            else
            {
                replaceWithFixture(stick);
                destroyed.push_back(stick.arrowBody);
            }
        }
        m_pendingSticks.clear();
    }

    void weld(const StickyInfo& stick)
    {
        b2Vec2 anchor = stick.arrowBody->GetWorldPoint(k_arrowTip);
        b2WeldJointDef jd;
        jd.bodyA = stick.targetBody;
        jd.bodyB = stick.arrowBody;
        jd.localAnchorA = stick.targetBody->GetLocalPoint(anchor);
        jd.localAnchorB = stick.arrowBody->GetLocalPoint(anchor);
        jd.referenceAngle = stick.arrowBody->GetAngle() - stick.targetBody->GetAngle();
        m_world->CreateJoint(&jd);
    }

    // The target gains an arrow-shaped fixture where the arrow is; the arrow body goes away
    // and leaves the list of flying arrows.
    void replaceWithFixture(const StickyInfo& stick)
    {
        b2Transform arrowInTarget =
            b2MulT(stick.targetBody->GetTransform(), stick.arrowBody->GetTransform());
        b2Vec2 vertices[k_arrowVertexCount];
        for (int i = 0; i < k_arrowVertexCount; ++i)
            vertices[i] = b2Mul(arrowInTarget, k_arrowVertices[i]);
        b2PolygonShape shape;
        shape.Set(vertices, k_arrowVertexCount);
        b2FixtureDef fd;
        fd.shape = &shape;
        fd.density = 1.0f;
        fd.friction = k_friction;
        stick.targetBody->CreateFixture(&fd);

        m_flyingArrows.erase(
            std::remove(m_flyingArrows.begin(), m_flyingArrows.end(), stick.arrowBody),
            m_flyingArrows.end());
        m_world->DestroyBody(stick.arrowBody);
    }

    void printTexts()
    {
        DrawTextLines({
            "Use q to fire an arrow",
            "Use a/s to change the launch velocity",
            "Use m to toggle stick-in mode",
            "Use w to toggle arrow draw",
        });
        DrawTextLine("Current launch velocity: %.1f", m_launchSpeed);
        // Arrows replaced by a fixture are gone as bodies and no longer counted.
        DrawTextLine("Number of arrows: %d", static_cast<int>(m_flyingArrows.size()));
        DrawTextLine("Current stick-in mode: %s",
                     m_stickWithWeldJoint ? "weld joint" : "create new fixture");
    }
};
