#pragma once

// Shapes as the scene-file format spells them, and the library's check of one: the level editor
// builds and reshapes fixtures only with what the loader would build from a file.

#include <box2d/box2d.h>
#include <json/json.h>

#include <string>
#include <vector>

Json::Value vectorValue(const b2Vec2& p);
// The points relative to an origin, as the format's lists of x and of y.
Json::Value vertexList(const std::vector<b2Vec2>& points, const b2Vec2& origin);

// A fixture built by the library in a world of its own: the shape a file with this fixture object
// would give, or the library's refusal.
class ShapeTrial
{
  public:
    ShapeTrial();
    bool Build(const Json::Value& fixture, std::string& error);
    const b2Shape& Shape() const { return *m_fixture->GetShape(); }

  private:
    b2World m_world;
    b2Body* m_body;
    b2Fixture* m_fixture = nullptr;
};

// Gives the fixture the trial's shape, of the same kind and child count, in place: its place in
// the body's list, its name and its contacts' bookkeeping stay; the body's mass follows.
void reshapeFixture(b2Fixture* fixture, const b2Shape& shape);
