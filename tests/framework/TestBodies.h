// Bodies the framework's tests build their small worlds from.
#pragma once

#include <box2d/box2d.h>

// A square box of density 1, halfSize metres from its centre to each side.
inline b2Body* addBox(b2World& world, b2BodyType type, const b2Vec2& position, float halfSize)
{
    b2BodyDef bd;
    bd.type = type;
    bd.position = position;
    b2Body* body = world.CreateBody(&bd);
    b2PolygonShape shape;
    shape.SetAsBox(halfSize, halfSize);
    body->CreateFixture(&shape, 1.0f);
    return body;
}
