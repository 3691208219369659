#pragma once

// What the panel's "Selection" section shows of a body and the edits it makes, each checked as
// the scene-file loader checks a file's values before they reach the physics library, whose
// assertions would stop the process.

#include <box2d/box2d.h>

#include <string>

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
// the physics library keeps finite is refused.
bool setFixtureDensity(b2Fixture* fixture, float density, std::string& error);
bool setFixtureFriction(b2Fixture* fixture, float friction, std::string& error);
bool setFixtureRestitution(b2Fixture* fixture, float restitution, std::string& error);
