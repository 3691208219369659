#pragma once

#include <box2d/box2d.h>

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
