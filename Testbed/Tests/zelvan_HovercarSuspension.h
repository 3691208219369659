#pragma once

#include "Framework/Random.h"
#include "Framework/Test.h"

#include <cfloat>

// Keeps the closest hit along the ray: returning the fraction shortens the ray to each hit.
class HovercarRayCastClosestCallback : public b2RayCastCallback
{
  public:
    float ReportFixture(b2Fixture*, const b2Vec2& point, const b2Vec2&, float fraction) override
    {
        m_hit = true;
        m_point = point;
        return fraction;
    }

    bool m_hit = false;
    b2Vec2 m_point{0.0f, 0.0f};
};

// A flat box held about 3 m above bumpy ground by a damped spring that reads its height from a
// ray cast straight down; the keys push it sideways and lift it.
class zelvan_HovercarSuspension : public Test
{
  public:
    // Bits of m_controlState.
    static constexpr int32 k_leftBit = 1;
    static constexpr int32 k_rightBit = 2;
    static constexpr int32 k_upBit = 4;

    static constexpr float k_targetHeight = 3.0f;
    static constexpr float k_springConstant = 50.0f;
    static constexpr float k_dampingFactor = 0.25f;
    static constexpr float k_noReading = FLT_MAX;
    static constexpr float k_maxLateralSpeed = 10.0f;
    static constexpr float k_maxVerticalSpeed = 10.0f;
    static constexpr float k_lateralForce = 50.0f;
    static constexpr float k_verticalForce = 100.0f;
    static constexpr int k_terrainFirstX = -61;
    static constexpr int k_terrainLastX = 59;
    static constexpr int k_boxCount = 10;

    enum : int
    {
        HoverHeight,
        SpringStiffness,
        Damping,
        PushForce,
        LiftForce,
    };
    // The ray reaches 4.5 m below the car's underside: a car held higher cannot see the ground.
    static constexpr SceneParam k_params[] = {
        {"hoverHeight", "Hover height", k_targetHeight, 0.5f, 4.5f, ParamTiming::Live},
        {"springStiffness", "Spring stiffness", k_springConstant, 0.0f, 1000.0f, ParamTiming::Live},
        {"damping", "Spring damping (s)", k_dampingFactor, 0.0f, 2.0f, ParamTiming::Live},
        {"pushForce", "Push force", k_lateralForce, 0.0f, 500.0f, ParamTiming::Live},
        {"liftForce", "Lift force", k_verticalForce, 0.0f, 1000.0f, ParamTiming::Live},
    };

    zelvan_HovercarSuspension() : m_carBody(nullptr), m_controlState(0)
    {
        DeclareParams(k_params);
        createTerrain();
        createCar();
        createBoxes();
        HoldKeys(m_controlState, {{'a', k_leftBit}, {'d', k_rightBit}, {'w', k_upBit}});
    }

    static Test* Create() { return new zelvan_HovercarSuspension; }

    void Step(Settings* settings) override
    {
        float distance = k_noReading;
        const b2Vec2 rayStart = m_carBody->GetWorldPoint(k_rayStart);
        const b2Vec2 rayEnd = m_carBody->GetWorldPoint(k_rayEnd);
        m_debugDraw.DrawSegment(rayStart, rayEnd, b2Color(1.0f, 1.0f, 1.0f));

        HovercarRayCastClosestCallback callback;
        m_world->RayCast(&callback, rayStart, rayEnd);
        if (callback.m_hit)
            distance = b2Distance(rayStart, callback.m_point);

        bool pushes = StepsWorld(*settings);
        if (distance < Param(HoverHeight))
        {
            distance = dampedDistance(distance);
            if (pushes)
                applySuspension(distance);
        }
        if (pushes)
            applyControls();

        Test::Step(settings);

        DrawTextLine("Press a/d to move left/right, w to fly upwards");
        if (distance == k_noReading)
            DrawTextLine("Distance above ground: (out of range)");
        else
            DrawTextLine("Distance above ground: %.3f", distance);
    }

  protected:
    b2Body* m_carBody;
    int32 m_controlState;

  private:
    static constexpr float k_terrainHeightScale = 2.0f;
    static constexpr float k_friction = 0.8f;
    static inline const b2Vec2 k_rayStart{0.0f, -0.5f}; // the middle of the car's underside
    static inline const b2Vec2 k_rayEnd{0.0f, -5.0f};

    // The damped distance reads a rising car as higher and a falling one as lower.
    float dampedDistance(float distance) const
    {
        return distance + Param(Damping) * m_carBody->GetLinearVelocity().y;
    }

    // Pushes the car towards the target height with its weight cancelled.
    void applySuspension(float damped)
    {
        const b2Vec2 center = m_carBody->GetWorldCenter();
        float error = Param(HoverHeight) - damped;
        m_carBody->ApplyForce(b2Vec2(0.0f, Param(SpringStiffness) * error), center, true);
        m_carBody->ApplyForce(-m_carBody->GetMass() * m_world->GetGravity(), center, true);
    }

    // Applied on every frame that steps, also when zero, which keeps the car awake.
    void applyControls()
    {
        const b2Vec2 velocity = m_carBody->GetLinearVelocity();
        b2Vec2 force(0.0f, 0.0f);
        const int32 lateral = m_controlState & (k_leftBit | k_rightBit);
        if (lateral == k_leftBit && velocity.x > -k_maxLateralSpeed)
            force.x = -Param(PushForce);
        else if (lateral == k_rightBit && velocity.x < k_maxLateralSpeed)
            force.x = Param(PushForce);
        if ((m_controlState & k_upBit) != 0 && velocity.y < k_maxVerticalSpeed)
            force.y = Param(LiftForce);
        m_carBody->ApplyForce(force, m_carBody->GetWorldCenter(), true);
    }

    static b2Vec2 terrainPoint(int x)
    {
        float height = k_terrainHeightScale * rnd_1();
        return b2Vec2(static_cast<float>(x), height);
    }

    // A polyline of random heights: it starts at x = -60 and steps back to x = -61 before
    // running right, one random draw per point in point order.
    void createTerrain()
    {
        b2BodyDef def;
        b2Body* terrain = m_world->CreateBody(&def);
        b2FixtureDef fd;
        fd.density = 0.0f;
        b2Vec2 previous = terrainPoint(k_terrainFirstX + 1);
        for (int x = k_terrainFirstX; x <= k_terrainLastX; ++x)
        {
            b2Vec2 next = terrainPoint(x);
            b2EdgeShape edge;
            edge.SetTwoSided(previous, next);
            fd.shape = &edge;
            terrain->CreateFixture(&fd);
            previous = next;
        }
    }

    b2Body* createBox(const b2Vec2& position, float halfWidth, float halfHeight, bool fixedRotation)
    {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position = position;
        def.fixedRotation = fixedRotation;
        b2Body* body = m_world->CreateBody(&def);
        b2PolygonShape box;
        box.SetAsBox(halfWidth, halfHeight);
        b2FixtureDef fd;
        fd.shape = &box;
        fd.density = 1.0f;
        fd.friction = k_friction;
        body->CreateFixture(&fd);
        return body;
    }

    void createCar()
    {
        m_carBody = createBox(b2Vec2(0.0f, 10.0f), 2.0f, 0.5f, true);
        NameBody(m_carBody, "hovercar");
    }

    void createBoxes()
    {
        for (int i = 0; i < k_boxCount; ++i)
            createBox(b2Vec2(0.0f, 15.0f), 0.5f, 0.5f, false);
    }
};
