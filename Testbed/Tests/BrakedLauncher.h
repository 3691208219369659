#pragma once

#include <box2d/box2d.h>

// The launch speeds a and s can set, 2 % a press. The top speed is the physics step's 2 m per
// step at the default 60 Hz: anything faster is cut back to it in the first step, and a path
// predicted at 1/60 s no longer matches. The bottom keeps the speed positive, so a can always
// raise it again (a speed that reached 0 would stay there), and is reached in about 200
// presses from the scenes' start speeds.
constexpr float k_minLaunchSpeed = 1.0f;
constexpr float k_maxLaunchSpeed = b2_maxTranslation * 60.0f;
constexpr float k_launchSpeedUp = 1.02f;
constexpr float k_launchSpeedDown = 0.98f;

inline float raisedLaunchSpeed(float speed)
{
    return b2Min(speed * k_launchSpeedUp, k_maxLaunchSpeed);
}

inline float loweredLaunchSpeed(float speed)
{
    return b2Max(speed * k_launchSpeedDown, k_minLaunchSpeed);
}

// The launcher of the projectile scenes: a circle of radius 2 held to the ground by a braked
// revolute joint, so it stays at whatever angle the mouse drags it to. fixture carries the
// surface properties; its shape and density are set here.
inline b2Body* createBrakedLauncher(b2World* world, b2Body* ground, const b2Vec2& position,
                                    b2FixtureDef fixture)
{
    constexpr float k_radius = 2.0f;
    constexpr float k_brakeTorque = 250.0f;

    b2BodyDef bd;
    bd.type = b2_dynamicBody;
    bd.position = position;
    b2Body* launcher = world->CreateBody(&bd);
    b2CircleShape circle;
    circle.m_radius = k_radius;
    fixture.shape = &circle;
    fixture.density = 1.0f;
    launcher->CreateFixture(&fixture);

    b2RevoluteJointDef jd;
    jd.bodyA = ground;
    jd.bodyB = launcher;
    jd.localAnchorA = position;
    jd.localAnchorB.SetZero();
    jd.enableMotor = true;
    jd.motorSpeed = 0.0f;
    jd.maxMotorTorque = k_brakeTorque;
    world->CreateJoint(&jd);
    return launcher;
}
