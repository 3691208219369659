// The state and the working parts behind the public Halvex object: the options,
// the writer's and the reader's lists, the name tables and the messages.
#pragma once

#include "Halvex.h"
#include "HalvexCodec.h"
#include "HalvexDecoder.h"
#include "HalvexFastRead.h"
#include "HalvexPlan.h"
#include "HalvexSink.h"

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

class Halvex::Impl
{
  public:
    explicit Impl(const halvex::Options& options);

    b2World* readFromFile(const char* filename);
    b2World* readFromString(const std::string& text);
    b2World* readFromBuffer(const char* text, size_t length);
    b2World* j2b2World(const Json::Value& root);
    b2Body* j2b2Body(b2World* world, const Json::Value& body);
    b2Fixture* j2b2Fixture(b2Body* body, const Json::Value& fixture);
    // The joint names its bodies by index among those read so far, so read them first, in document
    // order.
    b2Joint* j2b2Joint(b2World* world, const Json::Value& joint);
    std::string writeToString(b2World* world);
    bool writeToFile(b2World* world, const char* filename);
    Json::Value b2j(b2World* world);
    Json::Value b2j(b2Body* body);
    Json::Value b2j(b2Fixture* fixture);
    Json::Value b2j(b2Joint* joint);
    int lookupBodyIndex(b2Body* body);
    int lookupJointIndex(b2Joint* joint);
    void floatToJson(const char* name, float value, Json::Value& object);
    void vecToJson(const char* name, b2Vec2 vector, Json::Value& object, int index);
    void clear();
    // An entry left behind after its object is destroyed can attach to a new object allocated at
    // the same address. Destroying a body in Box2D also destroys its fixtures and attached joints,
    // whose names sit in separate tables.
    void forget(b2Body* body);
    void forget(b2Fixture* fixture);
    void forget(b2Joint* joint);
    b2Body* getBodyByName(const b2World* world, const std::string& name);
    b2Fixture* getFixtureByName(const b2World* world, const std::string& name);
    b2Joint* getJointByName(const b2World* world, const std::string& name);
    // Names are stored per object and need not be unique, so a search by name compares the stored
    // values and can match several bodies.
    int getBodiesByName(const b2World* world, const std::string& name,
                        std::vector<b2Body*>& bodies);
    int getFixturesByName(const b2World* world, const std::string& name,
                          std::vector<b2Fixture*>& fixtures);
    int getJointsByName(const b2World* world, const std::string& name,
                        std::vector<b2Joint*>& joints);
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

    template <class Read> b2World* guarded(const Read& read);
    b2World* readFile(const char* filename);
    void failFileRead(const char* filename, int outcome, int reason);
    // JsonCpp's grammar into RapidJSON's document; JsonCpp itself for what it refuses.
    b2World* readText(const char* text, size_t length, const std::string& parseFailure);
    // The checked plan of a text or a parsed tree; false with the failure reported.
    bool decodeText(const char* text, size_t length, const std::string& parseFailure,
                    halvex::ScenePlan& scene);
    bool decodeRoot(const Json::Value& root, halvex::ScenePlan& scene);
    b2World* readTree(const Json::Value& root);
    halvex::ReadRules rules() const;
    void failStrictText(const char* text, const halvex::Refusal& refusal,
                        const std::string& parseFailure);
    void failRefused(const halvex::Refusal& refusal);
    // Builds the checked plan; an exception on the way builds nothing.
    b2World* buildChecked(const halvex::ScenePlan& scene);
    b2World* buildWorld(const halvex::ScenePlan& scene);
    b2Body* buildBody(b2World* world, const halvex::BodyPlan& plan);
    void buildFixture(b2Body* body, const halvex::FixturePlan& plan,
                      std::vector<b2Fixture*>* created);
    b2Joint* buildJoint(b2World* world, const halvex::JointPlan& plan);
    halvex::codec::Spelling spelling() const;
    // The text in pieces of about that size (0: one piece), or false with the first value that
    // would not read back (what: the failure's opening words).
    bool writtenText(b2World* world, halvex::Layout layout, size_t pieceSize,
                     halvex::TextPieces& text, const std::string& what);
    void failUnreadable(const std::string& what, const std::string& refusal, halvex::Error place);
    void failUnreadable(const std::string& what, const halvex::Refusal& refusal);
    // What the document of each part holds, for b2j and for the direct writer.
    void writeSettings(halvex::ObjectSink& out, b2World* world);
    void writeWorld(halvex::ObjectSink& out, b2World* world);
    void writeBody(halvex::ObjectSink& out, b2Body* body);
    void writeFixture(halvex::ObjectSink& out, b2Fixture* fixture);
    void writeJoint(halvex::ObjectSink& out, b2Joint* joint);
    void warnUnsavedSoftness(b2WeldJoint& joint);
    void warnUnsavedLimits(b2DistanceJoint& joint);
    void warnIfNotUtf8(const std::string& what, const std::string& name);
    // Starts a read or write: no error, no warnings.
    void begin();
    void say(const std::string& text);
    void fail(const std::string& message, const halvex::Error& info);
    void fail(halvex::ErrorCode code, const std::string& message);
    // A refusal kept as the last error without being printed.
    void refuse(halvex::ErrorCode code, const std::string& message);
    void refuseNull(const std::string& message);
    // The reader's lists describe no read.
    void forgetRead();
    void liveReadParts(b2World* world, std::vector<bool>& bodies, std::vector<bool>& joints) const;

    // Kept in warnings() only.
    void warn(const std::string& text);
    // Kept in warnings() and printed.
    void note(const std::string& text);

    halvex::Options m_options;
    std::unordered_map<b2Body*, int> m_bodyIndexOf;
    std::unordered_map<b2Joint*, int> m_jointIndexOf;
    // The world of the last read, compared but never followed: it may have been deleted.
    b2World* m_readWorld = nullptr;
    std::vector<b2Body*> m_readBodies;
    // Positions must match the document's joint list even where no joint was made: if joint 1 of
    // 0, 1, 2 were left out instead of keeping its place, a gear naming 2 would point past the
    // end.
    std::vector<b2Joint*> m_readJoints;
    std::map<b2Body*, std::string> m_bodyNames;
    std::map<b2Fixture*, std::string> m_fixtureNames;
    std::map<b2Joint*, std::string> m_jointNames;
    std::string m_lastError;
    halvex::Error m_errorInfo;
    std::vector<std::string> m_warnings;
};
