// Turns a parsed document (either kind of node) into a checked plan, checking everything the
// physics library would abort on. The field readers, the shapes and the joints each have their own
// source file; this class is what they share.
#pragma once

#include "HalvexJointKeys.h"
#include "HalvexKeySet.h"
#include "HalvexNodes.h"
#include "HalvexPlan.h"

#include <box2d/box2d.h>

#include <cstdint>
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

// How a body answers an impulse: its inverse mass and inverse rotational
// inertia about its centre of mass (0 for a body that does not move or turn).
struct BodyInverses
{
    float mass;
    float inertia;
    b2Vec2 centre;
};

// What a joint may refer to: the bodies read so far (by the mass they end up
// with, their type, placement and inverses) and the reader's joint list.
struct JointContext
{
    std::vector<float> bodyMasses;
    std::vector<b2BodyType> bodyTypes;
    std::vector<bool> bodyEnabled;
    std::vector<b2Transform> bodyTransforms;
    std::vector<BodyInverses> bodyInverses;
    std::vector<ReadJoint> readJoints;
};

// What joints read after a body need of it.
void addBody(JointContext& context, const BodyPlan& body);

// A refused document: the message, the places of the objects (-1 for none) and the key. A
// text refused before decoding (a strict rule of the text) has its offset in parseAt.
struct Refusal
{
    std::string message;
    int body = -1;
    int fixture = -1;
    int joint = -1;
    std::string key;
    size_t parseAt = SIZE_MAX;
};

// The refusal of what is said of an object at that place (-1 for none).
Refusal refusalAt(int body, int fixture, int joint, const std::string& what);

// How strictly a document is read.
struct ReadRules
{
    // Refuse integer values with a fraction and keys the format does not have (else a warning).
    bool strict = false;
    // Off for the library's own text, whose keys are all the format's.
    bool checkKeys = true;
};

enum class NumberProblem
{
    none,
    badHex,
    outOfRange,
    notNumber,
    notFinite
};

// The one reading of a float from a document value, for the decoder and for the lenient
// readers of the public codec: a hex string, a flag or a number, rounded to the nearest float.
template <class Node> NumberProblem readNumber(const Node& value, float& out);

// Spelling of keys, numbers and places ("body 1 fixture 0: ", or nothing for none) in messages.
std::string quoted(const char* key);
std::string placeText(int body, int fixture, int joint);
std::string number(double value);
// A found member, treating null like a missing one.
template <class Node> Node present(const Node& object, const char* key)
{
    Node value = object.find(key);
    return value && !value.isNull() ? value : Node();
}

// The decoder, one class template for both kinds of document node
// (HalvexNodes.h), in layers by concern, each in its own source file and
// instantiated there for both kinds.

// Field readers (HalvexFields.cpp): each gives the fallback for a missing key
// and refuses a value of the wrong kind, naming where it was.
template <class Node> class FieldReader
{
  public:
    explicit FieldReader(const ReadRules& rules = ReadRules()) : m_rules(rules) {}
    // Keys the format does not have, one warning each.
    const std::vector<std::string>& warnings() const { return m_warnings; }
    // "Invalid scene: <where>: <what>" for the last refusal.
    const std::string& error() const { return m_refusal.message; }
    const Refusal& refusal() const { return m_refusal; }

  protected:
    struct Where
    {
        int body = -1;
        int fixture = -1;
        int joint = -1;
    };

    bool fail(const std::string& what);
    // True for no refusal; else fails with it.
    bool obeys(const std::string& refusal);
    void warn(const std::string& what);
    // "body 1 fixture 0: " for the object being read, or nothing at the document level.
    std::string place() const;
    bool flag(const Node& object, const char* key, bool fallback, bool& out);
    bool integer(const Node& object, const char* key, int fallback, int& out);
    bool bits(const Node& object, const char* key, int fallback, int& out);
    bool text(const Node& object, const char* key, std::string& out);
    bool scalar(const Node& object, const char* key, float fallback, float& out);
    bool amount(const Node& object, const char* key, float& out);
    // A scalar within the size where stepping stays finite.
    bool sized(const Node& object, const char* key, float fallback, float& out);
    // A non-negative scalar within that size.
    bool length(const Node& object, const char* key, float& out);
    // A non-negative distance between two points within that size.
    bool span(const Node& object, const char* key, float& out);
    // A place in a list; a number that names no place reads as -1.
    bool index(const Node& object, const char* key, int& out);
    bool vector(const Node& object, const char* key, b2Vec2& out);
    bool component(const Node& vector, const char* key, const char* axis, float& out);
    bool droppedAfterNull(const char* key, unsigned place, unsigned size);
    bool vertices(const Node& shape, const char* shapeKey, std::vector<b2Vec2>& out);
    bool numberFailed(NumberProblem problem, const std::string& what);
    bool objects(const Node& parent, const char* key, std::vector<Node>& out);

    // The object's members the format does not have: a warning each, or strict, a refusal. An
    // object held under a key (a vector) names each such key by its path ("position.z").
    bool knownKeys(const Node& object, const KeySet& keys, const char* parent = nullptr);
    // Strict: an integer value with a fraction is refused.
    bool wholeNumber(const Node& value, const char* key);

    ReadRules m_rules;
    Where m_where;
    Refusal m_refusal;
    std::vector<std::string> m_warnings;
};

// The field readers as the layers above call them.
#define HALVEX_USE_FIELD_READERS(Base)                                                             \
    using Base::fail;                                                                              \
    using Base::obeys;                                                                             \
    using Base::knownKeys;                                                                         \
    using Base::warn;                                                                              \
    using Base::flag;                                                                              \
    using Base::integer;                                                                           \
    using Base::bits;                                                                              \
    using Base::text;                                                                              \
    using Base::scalar;                                                                            \
    using Base::amount;                                                                            \
    using Base::sized;                                                                             \
    using Base::length;                                                                            \
    using Base::span;                                                                              \
    using Base::index;                                                                             \
    using Base::vector;                                                                            \
    using Base::vertices;                                                                          \
    using Base::objects;                                                                           \
    using Base::m_where

// Fixtures and shapes with their geometry checks (HalvexShapes.cpp).
template <class Node> class ShapeDecoder : public FieldReader<Node>
{
  public:
    using FieldReader<Node>::FieldReader;
    bool decodeFixture(const Node& fixture, FixturePlan& plan);

  protected:
    HALVEX_USE_FIELD_READERS(FieldReader<Node>);

  private:
    bool decodeFilter(const Node& fixture, b2Filter& filter);
    bool decodeShape(const Node& fixture, FixturePlan& plan);
    bool notBuilt(const std::string& what);
    bool decodeCircle(const Node& shape, FixturePlan& plan);
    bool decodeEdge(const Node& shape, FixturePlan& plan);
    bool decodeChain(const Node& shape, FixturePlan& plan);
    bool decodeLoop(const Node& shape, FixturePlan& plan);
    bool decodePolygon(const Node& shape, FixturePlan& plan);
};

// Joint kinds (HalvexJoints.cpp).
template <class Node> class JointDecoder : public ShapeDecoder<Node>
{
  public:
    using ShapeDecoder<Node>::ShapeDecoder;
    bool decodeJoint(const Node& joint, const JointContext& context, JointPlan& plan);

  protected:
    HALVEX_USE_FIELD_READERS(ShapeDecoder<Node>);

  private:
    bool decodeJointKind(const std::string& type, const Node& joint, const JointContext& context,
                         JointPlan& plan);
    // A kind whose keys are all plain rows of its table.
    template <auto table>
    bool decodePlain(const Node& joint, const JointContext& context, JointPlan& plan);
    bool decodePrismatic(const Node& joint, const JointContext& context, JointPlan& plan);
    bool decodeDistance(const Node& joint, const JointContext& context, JointPlan& plan);
    bool decodePulley(const Node& joint, const JointContext& context, JointPlan& plan);
    bool decodeMouse(const Node& joint, const JointContext& context, JointPlan& plan);
    bool decodeGear(const Node& joint, const JointContext& context, JointPlan& plan);
    bool decodeWheel(const Node& joint, const JointContext& context, JointPlan& plan);
    bool decodeRope(const Node& joint, const JointContext& context, JointPlan& plan);
    // The kind's keys its table puts into the definition or into the values the kind converts.
    template <class Def, class Joint>
    bool decodeRows(const Node& joint, const JointTable<Def, Joint>& table, Def& def,
                    Unmapped& unmapped);
    // A number within the limit of its form.
    bool limited(const Node& joint, const char* key, Form form, float fallback, float& out);
    bool ordered(const char* lowerKey, float lower, const char* upperKey, float upper);
    // A frequency and damping ratio whose stiffness and damping stay finite.
    bool finiteSpring(const char* frequencyKey, const char* ratioKey, const Unmapped& spring,
                      float massA, float massB);
    bool gearTarget(const JointContext& context, const char* key, int place);
    // The solver's effective mass of a joint stays within range for both bodies.
    bool withinLeverage(const JointContext& context, const JointPlan& plan);
};

// The document and its bodies (HalvexDocument.cpp).
template <class Node> class SceneDecoder : public JointDecoder<Node>
{
  public:
    using JointDecoder<Node>::JointDecoder;
    bool decodeScene(const Node& root, ScenePlan& scene);
    bool decodeBody(const Node& body, BodyPlan& plan);
    // One joint on its own, read and named as decodeScene reads it in that place of the list,
    // against the bodies and joints added to the context before it (in the reader's joint list
    // order), and then added to it.
    bool decodeJointAt(int index, const Node& joint, JointContext& context, JointPlan& plan);
    using JointDecoder<Node>::decodeFixture;
    using JointDecoder<Node>::decodeJoint;

  private:
    HALVEX_USE_FIELD_READERS(JointDecoder<Node>);
    using FieldReader<Node>::m_refusal;
    using Where = typename FieldReader<Node>::Where;

    bool decodeWorld(const Node& root, ScenePlan& scene);
    bool decodeBodies(const Node& root, ScenePlan& scene);
    bool decodeJoints(const Node& root, ScenePlan& scene);
    bool decodeBodyDef(const Node& body, b2BodyDef& def);
    bool decodeMassData(const Node& body, BodyPlan& plan);
};

} // namespace halvex
