#pragma once

// What the panel's "Selection" section shows of a body and the edits it makes, each checked as
// the scene-file loader checks a file's values before they reach the physics library, whose
// assertions would stop the process.

#include <box2d/box2d.h>

#include <string>
#include <vector>

struct SceneNames;

// "static", "kinematic" or "dynamic"; the shape and joint kinds likewise.
const char* bodyTypeName(b2BodyType type);
const char* shapeKindName(b2Shape::Type type);
const char* jointKindName(b2JointType type);

// The name a scene file gave the part, or "" (names may be null).
std::string nameOf(const SceneNames* names, const b2Body* body);
std::string nameOf(const SceneNames* names, const b2Fixture* fixture);
std::string nameOf(const SceneNames* names, const b2Joint* joint);

// Each edit changes nothing and says why in `error` when the value is refused.
bool setBodyType(b2Body* body, int type, std::string& error);
bool setBodyPosition(b2Body* body, const b2Vec2& position, std::string& error);
bool setBodyAngle(b2Body* body, float angle, std::string& error);
bool setBodyLinearVelocity(b2Body* body, const b2Vec2& velocity, std::string& error);
bool setBodyAngularVelocity(b2Body* body, float velocity, std::string& error);
// The body's mass follows the new density; a density that would give it a mass outside what
// the physics library keeps finite, or leave a dynamic body without mass, is refused. A type
// change that would make a body without mass dynamic is refused likewise.
bool setFixtureDensity(b2Fixture* fixture, float density, std::string& error);
bool setFixtureFriction(b2Fixture* fixture, float friction, std::string& error);
bool setFixtureRestitution(b2Fixture* fixture, float restitution, std::string& error);
void setFixtureSensor(b2Fixture* fixture, bool sensor);
// Category and mask bits of 16 bits each, a group index of signed 16 bits.
bool setFixtureFilter(b2Fixture* fixture, int category, int mask, int group, std::string& error);

// A fixture's shape. Each new shape is built first by the scene-file library, which refuses what
// a file could not hold; the fixture keeps its kind, its place and its name.
bool setCircle(b2Fixture* fixture, float radius, const b2Vec2& center, std::string& error);
// A box: a polygon of four corners square to its body's axes. Its size is its full width and
// height about its centre.
bool boxSizeOf(const b2Fixture* fixture, b2Vec2& size);
bool setBoxSize(b2Fixture* fixture, const b2Vec2& size, std::string& error);
// The corners of a polygon, the ends of an edge or the points of a chain, in body coordinates (a
// loop's first point is not repeated).
std::vector<b2Vec2> verticesOf(const b2Fixture* fixture);
// Moves one of them; a polygon whose hull would lose a corner is refused.
bool setVertex(b2Fixture* fixture, int index, const b2Vec2& point, std::string& error);

// A name of a part; "" removes it.
void setName(SceneNames& names, const b2Body* body, const std::string& name);
void setName(SceneNames& names, const b2Fixture* fixture, const std::string& name);
void setName(SceneNames& names, const b2Joint* joint, const std::string& name);
