// Halvex: reads JSON scene documents into Box2D worlds, writes worlds back out
// and keeps names for bodies, fixtures and joints.
#pragma once

#include "HalvexVersion.h"

#include <box2d/box2d.h>
#include <json/json.h>

#include <map>
#include <string>
#include <vector>

namespace halvex
{
struct BodyPlan;
struct FixturePlan;
struct JointPlan;
struct ScenePlan;
class ObjectSink;
enum class Layout;
enum class FastRead;
namespace codec
{
struct Spelling;
} // namespace codec
} // namespace halvex

class Halvex
{
  public:
    // decimalFloats: the writer spells scalars as decimal numbers (true) or as
    // 8-digit hex bit patterns (false). Reading accepts both.
    explicit Halvex(bool decimalFloats);

    // Off by default: build every "chain" and "loop" as a run of two-sided
    // edge fixtures, for documents made for two-sided chains.
    void setTwoSidedChains(bool enabled) { m_twoSidedChains = enabled; }
    bool getTwoSidedChains() const { return m_twoSidedChains; }

    // Messages. Every failure is printed to standard output and kept as the
    // last error (without its final newline) until the next read or write
    // starts, so the text is empty after a success. Quiet: nothing is printed,
    // failures are still kept.
    const std::string& lastError() const { return m_lastError; }
    void setQuiet(bool quiet) { m_quiet = quiet; }
    bool getQuiet() const { return m_quiet; }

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
    // RapidJSON first, JsonCpp where their verdicts could differ.
    b2World* readText(const std::string& text, const std::string& parseFailure);
    halvex::FastRead decodeInPlace(std::string& text, halvex::ScenePlan& scene);
    b2World* readThroughJsonCpp(const std::string& text, const std::string& parseFailure);
    // Builds the checked plan; an exception on the way builds nothing.
    b2World* buildChecked(const halvex::ScenePlan& scene);
    b2World* buildWorld(const halvex::ScenePlan& scene);
    b2Body* buildBody(b2World* world, const halvex::BodyPlan& plan);
    void buildFixture(b2Body* body, const halvex::FixturePlan& plan,
                      std::vector<b2Fixture*>* created);
    b2Joint* buildJoint(b2World* world, const halvex::JointPlan& plan);
    halvex::codec::Spelling spelling() const;
    // What the document of each part holds, for b2j and for the direct writer.
    std::string styledText(b2World* world, halvex::Layout layout);
    void writeWorld(halvex::ObjectSink& out, b2World* world);
    void writeBody(halvex::ObjectSink& out, b2Body* body);
    void writeFixture(halvex::ObjectSink& out, b2Fixture* fixture);
    void writeJoint(halvex::ObjectSink& out, b2Joint* joint);
    void say(const std::string& text);
    void fail(const std::string& message);

    bool m_decimalFloats;
    std::map<b2Body*, int> m_bodyIndexOf;
    std::map<b2Joint*, int> m_jointIndexOf;
    std::vector<b2Body*> m_readBodies;
    std::vector<b2Joint*> m_readJoints;
    std::map<b2Body*, std::string> m_bodyNames;
    std::map<b2Fixture*, std::string> m_fixtureNames;
    std::map<b2Joint*, std::string> m_jointNames;
    bool m_twoSidedChains = false;
    bool m_quiet = false;
    std::string m_lastError;
};
