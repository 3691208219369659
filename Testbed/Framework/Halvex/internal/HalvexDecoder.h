// Turns a parsed document into a checked plan, checking everything the physics
// library would abort on. The field readers, the shapes and the joints each
// have their own source file; this class is what they share.
#pragma once

#include "HalvexPlan.h"

#include <box2d/box2d.h>
#include <json/json.h>

#include <string>
#include <vector>

namespace halvex
{
// A place in the reader's joint list as a gear joint sees it.
struct ReadJoint
{
    b2JointType type; // e_unknownJoint where no joint was made
    bool dynamicBodyB;
    bool joinsDisabledBody;
};

// What a joint may refer to: the bodies read so far (by the mass they end up
// with and their type) and the reader's joint list.
// How a body answers an impulse: its inverse mass and inverse rotational
// inertia about its centre of mass (0 for a body that does not move or turn).
struct BodyInverses
{
    float mass;
    float inertia;
    b2Vec2 centre;
};

struct JointContext
{
    std::vector<float> bodyMasses;
    std::vector<b2BodyType> bodyTypes;
    std::vector<bool> bodyEnabled;
    std::vector<b2Transform> bodyTransforms;
    std::vector<BodyInverses> bodyInverses;
    std::vector<ReadJoint> readJoints;
};

enum class NumberProblem
{
    none,
    badHex,
    outOfRange,
    notNumber,
    notFinite
};

// Spelling of keys and numbers in refusal messages.
std::string quoted(const char* key);
std::string number(double value);
// A found member, treating null like a missing one.
const Json::Value* present(const Json::Value& object, const char* key);

class SceneDecoder
{
  public:
    bool decodeScene(const Json::Value& root, ScenePlan& scene);
    bool decodeBody(const Json::Value& body, BodyPlan& plan);
    bool decodeFixture(const Json::Value& fixture, FixturePlan& plan);
    bool decodeJoint(const Json::Value& joint, const JointContext& context, JointPlan& plan);

    // "Invalid scene: <where>: <what>" for the last refusal.
    const std::string& error() const { return m_error; }

  private:
    struct Where
    {
        int body = -1;
        int fixture = -1;
        int joint = -1;
    };

    // Field readers (HalvexFields.cpp): each gives the fallback for a missing
    // key and refuses a value of the wrong kind.
    bool fail(const std::string& what);
    bool flag(const Json::Value& object, const char* key, bool fallback, bool& out);
    bool integer(const Json::Value& object, const char* key, int fallback, int& out);
    bool bits(const Json::Value& object, const char* key, int fallback, int& out);
    bool text(const Json::Value& object, const char* key, std::string& out);
    bool scalar(const Json::Value& object, const char* key, float fallback, float& out);
    bool amount(const Json::Value& object, const char* key, float& out);
    // A scalar within the size where stepping stays finite.
    bool sized(const Json::Value& object, const char* key, float fallback, float& out);
    // A non-negative scalar within that size.
    bool length(const Json::Value& object, const char* key, float& out);
    // A non-negative distance between two points within that size.
    bool span(const Json::Value& object, const char* key, float& out);
    // A place in a list; a number that names no place reads as -1.
    bool index(const Json::Value& object, const char* key, int& out);
    bool vector(const Json::Value& object, const char* key, b2Vec2& out);
    bool vertices(const Json::Value& shape, const char* shapeKey, std::vector<b2Vec2>& out);
    bool numberFailed(NumberProblem problem, const std::string& what);
    bool objects(const Json::Value& parent, const char* key, std::vector<const Json::Value*>& out);

    // The document and its bodies (HalvexDocument.cpp).
    bool decodeWorld(const Json::Value& root, ScenePlan& scene);
    bool decodeBodies(const Json::Value& root, ScenePlan& scene);
    bool decodeJoints(const Json::Value& root, ScenePlan& scene);
    bool decodeBodyDef(const Json::Value& body, b2BodyDef& def);
    bool decodeMassData(const Json::Value& body, BodyPlan& plan);

    // Fixtures and shapes with their geometry checks (HalvexShapes.cpp).
    bool decodeFilter(const Json::Value& fixture, b2Filter& filter);
    bool decodeShape(const Json::Value& fixture, FixturePlan& plan);
    bool decodeCircle(const Json::Value& shape, FixturePlan& plan);
    bool decodeEdge(const Json::Value& shape, FixturePlan& plan);
    bool decodeChain(const Json::Value& shape, FixturePlan& plan);
    bool decodeLoop(const Json::Value& shape, FixturePlan& plan);
    bool decodePolygon(const Json::Value& shape, FixturePlan& plan);

    // Joint kinds (HalvexJoints.cpp).
    bool decodeJointKind(const std::string& type, const Json::Value& joint,
                         const JointContext& context, JointPlan& plan);
    bool decodeRevolute(const Json::Value& joint, const JointContext& context, JointPlan& plan);
    bool decodePrismatic(const Json::Value& joint, const JointContext& context, JointPlan& plan);
    bool decodeDistance(const Json::Value& joint, const JointContext& context, JointPlan& plan);
    bool decodePulley(const Json::Value& joint, const JointContext& context, JointPlan& plan);
    bool decodeMouse(const Json::Value& joint, const JointContext& context, JointPlan& plan);
    bool decodeGear(const Json::Value& joint, const JointContext& context, JointPlan& plan);
    bool decodeWheel(const Json::Value& joint, const JointContext& context, JointPlan& plan);
    bool decodeWeld(const Json::Value& joint, const JointContext& context, JointPlan& plan);
    bool decodeFriction(const Json::Value& joint, const JointContext& context, JointPlan& plan);
    bool decodeRope(const Json::Value& joint, const JointContext& context, JointPlan& plan);
    bool anchors(const Json::Value& joint, b2Vec2& anchorA, b2Vec2& anchorB);
    // A frequency and damping ratio whose stiffness and damping stay finite.
    bool spring(const Json::Value& joint, const char* frequencyKey, const char* ratioKey,
                float massA, float massB, float& frequency, float& ratio);
    bool gearTarget(const JointContext& context, const char* key, int place);
    // The solver's effective mass of a joint stays within range for both bodies.
    bool withinLeverage(const JointContext& context, const JointPlan& plan);

    Where m_where;
    std::string m_error;
};
} // namespace halvex
