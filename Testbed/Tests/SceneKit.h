#pragma once

// Pieces several scenes build from: the walled room, launching a projectile and the arithmetic of
// its path under the physics step.

#include <box2d/box2d.h>

#include <cmath>

// The four walls of a closed room, each a box fixture 2 m thick, in the order they are made.
struct RoomWalls
{
    b2Fixture* floor;
    b2Fixture* ceiling;
    b2Fixture* left;
    b2Fixture* right;
};

// A room 2 × halfSize wide and high on `body`: the floor centred on (0, floorY), the ceiling on
// (0, 2 × halfSize), the side walls on (-halfSize, halfSize) and (halfSize, halfSize). Every wall
// takes `fixture`'s properties; its shape is set here.
inline RoomWalls addWalledRoom(b2Body* body, float halfSize, b2FixtureDef fixture,
                               float floorY = 0.0f)
{
    auto wall = [&](float halfWidth, float halfHeight, b2Vec2 center)
    {
        b2PolygonShape box;
        box.SetAsBox(halfWidth, halfHeight, center, 0.0f);
        fixture.shape = &box;
        return body->CreateFixture(&fixture);
    };
    RoomWalls walls;
    walls.floor = wall(halfSize, 1.0f, b2Vec2(0.0f, floorY));
    walls.ceiling = wall(halfSize, 1.0f, b2Vec2(0.0f, 2.0f * halfSize));
    walls.left = wall(1.0f, halfSize, b2Vec2(-halfSize, halfSize));
    walls.right = wall(1.0f, halfSize, b2Vec2(halfSize, halfSize));
    return walls;
}

// Sends a projectile off from `position`, turned to `angle`, at `velocity`, with gravity acting
// on it from now on and no spin.
inline void launchProjectile(b2Body* projectile, const b2Vec2& position, float angle,
                             const b2Vec2& velocity)
{
    projectile->SetAwake(true);
    projectile->SetGravityScale(1.0f);
    projectile->SetAngularVelocity(0.0f);
    projectile->SetTransform(position, angle);
    projectile->SetLinearVelocity(velocity);
}

// A projectile as the physics step moves it at 60 Hz, whatever the step-rate setting: each step
// adds the step's gravity to the velocity, then the velocity to the position. Speeds are in
// metres per second; "step" quantities are what one step adds.
constexpr float k_predictionTimeStep = 1.0f / 60.0f;
constexpr float k_predictionStepsPerSecond = 60.0f;

inline b2Vec2 stepGravityOf(const b2Vec2& gravity)
{
    return k_predictionTimeStep * k_predictionTimeStep * gravity;
}

// The position after n steps.
inline b2Vec2 trajectoryPoint(const b2Vec2& start, const b2Vec2& velocity, float n,
                              const b2Vec2& gravity)
{
    b2Vec2 stepVelocity = k_predictionTimeStep * velocity;
    return start + n * stepVelocity + 0.5f * (n * n + n) * stepGravityOf(gravity);
}

// Steps until the projectile stops rising.
inline float stepsToTop(const b2Vec2& velocity, const b2Vec2& gravity)
{
    return -(k_predictionTimeStep * velocity.y) / stepGravityOf(gravity).y - 1.0f;
}

// The highest point of the path; the start when it leaves going down.
inline float maxHeightOf(const b2Vec2& start, const b2Vec2& velocity, const b2Vec2& gravity)
{
    if (velocity.y < 0.0f)
        return start.y;
    float stepVelocityY = k_predictionTimeStep * velocity.y;
    float stepGravityY = stepGravityOf(gravity).y;
    float n = -stepVelocityY / stepGravityY - 1.0f;
    return start.y + n * stepVelocityY + 0.5f * (n * n + n) * stepGravityY;
}

// The upward speed whose path peaks `height` above the start: the root of
// a·s² + b·s + c = 0 with a = 0.5 / step gravity, b = 0.5, c = height, in metres per step.
// 0 for no height, and where gravity does not pull down, since nothing would come down again.
inline float verticalSpeedForHeight(float height, const b2Vec2& gravity)
{
    if (height <= 0.0f)
        return 0.0f;
    b2Vec2 stepGravity = stepGravityOf(gravity);
    if (stepGravity.y >= 0.0f)
        return 0.0f;
    float a = 0.5f / stepGravity.y;
    float b = 0.5f;
    float c = height;
    float root = std::sqrt(b * b - 4.0f * a * c);
    float root1 = (-b - root) / (2.0f * a);
    float root2 = (-b + root) / (2.0f * a);
    return (root1 < 0.0f ? root2 : root1) * k_predictionStepsPerSecond;
}

// Steps a projectile launched level takes to fall `drop` metres.
inline float stepsToFall(float drop, const b2Vec2& gravity)
{
    return 0.5f * (std::sqrt(1.0f - 8.0f * drop / stepGravityOf(gravity).y) - 1.0f);
}
