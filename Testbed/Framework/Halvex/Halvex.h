// Halvex: reads JSON scene documents into Box2D worlds, writes worlds back out
// and keeps names for bodies, fixtures and joints.
#pragma once

#include "HalvexVersion.h"

#include <box2d/box2d.h>
#include <json/json.h>

#include <memory>
#include <string>
#include <vector>

class Halvex
{
  public:
    // decimalFloats: the writer spells scalars as decimal numbers (true) or as
    // 8-digit hex bit patterns (false). Reading accepts both.
    explicit Halvex(bool decimalFloats);
    Halvex(const Halvex& other);
    Halvex& operator=(const Halvex& other);
    ~Halvex();

    // Off by default: build every "chain" and "loop" as a run of two-sided
    // edge fixtures, for documents made for two-sided chains.
    void setTwoSidedChains(bool enabled);
    bool getTwoSidedChains() const;

    // Messages. Every failure is printed to standard output and kept as the
    // last error (without its final newline) until the next read or write
    // starts, so the text is empty after a success. Quiet: nothing is printed,
    // failures are still kept.
    const std::string& lastError() const;
    void setQuiet(bool quiet);
    bool getQuiet() const;

    // Reading. A document that cannot be parsed or built gives null and a
    // message, and no world is left behind. The caller owns the returned world.
    b2World* readFromFile(const char* filename);
    b2World* readFromString(const std::string& text);
    b2World* j2b2World(const Json::Value& root);
    b2Body* j2b2Body(b2World* world, const Json::Value& body);
    b2Fixture* j2b2Fixture(b2Body* body, const Json::Value& fixture);
    b2Joint* j2b2Joint(b2World* world, const Json::Value& joint);

    // Writing. The round trip the library promises, for any world (built by
    // the library or by a program) whose bodies lie within the sizes the
    // reader accepts: the document d written from it reads back, into a world
    // of the same bodies, fixtures, shapes, joints and names, listed in
    // reverse order. Writing that world gives d again, in that reverse order,
    // with every number equal to d's except the values Box2D recomputes on
    // loading (the inertia about the origin, the origin's velocity, spring
    // frequencies and damping ratios, normalised axes, pulley anchors and
    // lengths, a mouse joint's point of body B), which agree to float
    // rounding. From the second write on they agree exactly too: reading a
    // document w this library wrote and writing the world gives w again, up
    // to that order. Box2D 2.4 state the format cannot hold is written as the
    // nearest world the format describes (a dynamic body without mass gets
    // mass 1 on reading, as in 2.3; a body that does not turn is written
    // without "massData-I").
    //
    // writeToFile replaces a regular file atomically, writes the file a link
    // points to, writes a FIFO or device directly, writes in place in a folder
    // that refuses a temporary file, leaves a file the user may not write
    // untouched, and returns false with a message when the file cannot be
    // written.
    std::string writeToString(b2World* world);
    bool writeToFile(b2World* world, const char* filename);
    Json::Value b2j(b2World* world);
    Json::Value b2j(b2Body* body);
    Json::Value b2j(b2Fixture* fixture);
    Json::Value b2j(b2Joint* joint);
    int lookupBodyIndex(b2Body* body);
    int lookupJointIndex(b2Joint* joint);

    // True while the body's position, angle and velocities are finite numbers.
    static bool isFinite(const b2Body* body);

    // Value codec.
    void floatToJson(const char* name, float value, Json::Value& object);
    void vecToJson(const char* name, b2Vec2 vector, Json::Value& object, int index = -1);
    static std::string floatToHex(float value);
    static float hexToFloat(const std::string& text);
    // Lenient readers: a value of the wrong kind reads as the default.
    static float jsonToFloat(const char* name, const Json::Value& object,
                             float defaultValue = 0.0f);
    static b2Vec2 jsonToVec(const char* name, const Json::Value& object, int index = -1,
                            b2Vec2 defaultValue = b2Vec2(0.0f, 0.0f));

    // Names.
    void setBodyName(b2Body* body, const char* name);
    void setFixtureName(b2Fixture* fixture, const char* name);
    void setJointName(b2Joint* joint, const char* name);
    std::string getBodyName(b2Body* body);
    std::string getFixtureName(b2Fixture* fixture);
    std::string getJointName(b2Joint* joint);
    int getBodiesByName(const std::string& name, std::vector<b2Body*>& bodies);
    int getFixturesByName(const std::string& name, std::vector<b2Fixture*>& fixtures);
    int getJointsByName(const std::string& name, std::vector<b2Joint*>& joints);
    b2Body* getBodyByName(const std::string& name);
    b2Fixture* getFixtureByName(const std::string& name);
    b2Joint* getJointByName(const std::string& name);

  private:
    // The float mode, the reader's and the writer's lists, the name tables and
    // the messages: the library's own state, kept out of this header so that
    // a change inside the library does not recompile its users.
    class Impl;
    std::unique_ptr<Impl> m_impl;
};
