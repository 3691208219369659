// Any input gives a world or a one-line refusal; never a crash or an abort.
#include "HalvexJointKeys.h"
#include "HalvexTestSupport.h"

#include <dirent.h>

using namespace halvextest;

namespace
{
// Feeds malformed, out-of-range and oddly shaped documents to Halvex and checks that reading ends
// either in no world with a printed reason, or in a world that leaves out the joints it cannot
// place. Small builders wrap a fragment of JSON in the shortest document that holds it, which
// keeps the indices in the expected messages predictable. Refusals go through expectRefused, fed
// by a handwritten list and by rows crossed with the joint kinds' table, so new table keys are
// picked up on their own. The remaining tests cover skipped joints, nesting depth, a folder of
// parser test documents and what a refusal leaves behind.
struct Refusal
{
    // The whole JSON text, not a fragment.
    std::string document;
    // The expected line without its newline, which expectRefused adds.
    std::string message;
};

// Puts one body at index 0, so messages about it start with "body 0:". The members are pasted in
// as raw JSON, so they need their own quotes and commas but no braces around them.
std::string body(const std::string& members)
{
    return "{\"body\": [ {" + members + "} ]}";
}

// Goes through body(), so the fixture is always "body 0 fixture 0" in a message. The body is
// dynamic (type 2).
std::string fixture(const std::string& members)
{
    return body("\"type\": 2, \"fixture\": [ {" + members + "} ]");
}

// Holds three bodies, not two: 0 is static, 1 and 2 are dynamic. Tests pick the indices by that,
// for instance to give a gear two dynamic bodies. The joints are raw JSON objects, and several may
// be given with commas between them.
std::string twoBodiesAnd(const std::string& joints)
{
    return R"({"body": [ {"type": 0}, {"type": 2}, {"type": 2} ], "joint": [)" + joints + "]}";
}

// One vertex short of the smallest polygon, which has 3.
const std::string k_polygonOf2 = fixture(R"("polygon": {"vertices": {"x": [0, 1], "y": [0, 0]}})");
// One vertex more than the largest polygon, which has 8.
const std::string k_polygonOf9 =
    fixture(R"("polygon": {"vertices": {"x": [0,1,2,3,4,5,6,7,8], "y": [0,1,0,1,0,1,0,1,0]}})");
// Three vertices satisfy the count, but (0,0), (1,1) and (2,2) lie on one line, so only a check of
// the hull can refuse them.
const std::string k_collinearPolygon =
    fixture(R"("polygon": {"vertices": {"x": [0, 1, 2], "y": [0, 1, 2]}})");
// Unlike the collinear case this is a true triangle, but its longest side is 0.002, below Box2D's
// default linear slop of 0.005. The corners merge, and too few remain to enclose an area.
const std::string k_weldedPolygon =
    fixture(R"("polygon": {"vertices": {"x": [0, 0.001, 0.002], "y": [0, 0.001, 0]}})");
// The texts are the bits of floats in hex: 7E800000 is 2^126, about 8.5e37, and FE800000 is its
// negative. Both are finite, so the refusal has to come from the size limit and not from the
// finiteness check.
const std::string k_hugePolygon = fixture(
    R"("polygon": {"vertices": {"x": ["FE800000", "7E800000", 0], "y": ["FE800000", "FE800000", "7E800000"]}})");
// Points 1 and 2 are both (1, 0), so the distance between these neighbours is zero.
const std::string k_chainRepeat =
    fixture(R"("chain": {"vertices": {"x": [0, 1, 1, 2], "y": [0, 0, 0, 0]}})");
// No two consecutive points in the list coincide; only the last, (0, 0), repeats the first. It is
// refused only if the check also compares the pair that closes the loop.
const std::string k_loopClosingRepeat =
    fixture(R"("loop": {"vertices": {"x": [0, 1, 1, 0], "y": [0, 0, 1, 0]}})");

// Each document gets its own Halvex, so names or state from one case cannot affect the next. Both
// checks are non-fatal and print the document, so one run reports every failing case of a list.
void expectRefused(const std::string& document, const std::string& message)
{
    Halvex halvex(false);
    Loaded loaded;
    load(halvex, document, loaded);
    EXPECT_EQ(nullptr, loaded.world) << document;
    // Compares the whole output, not a part of it, so an extra note or a second line fails as well
    // as a wrong wording.
    EXPECT_EQ(message + "\n", loaded.output) << document;
}
} // namespace

// The expected lines are complete, so they fix the path to the fault, the quoted key, the way
// numbers are printed and the limit named. A change to any message in the reader has to be made
// here too.
TEST(Robustness, RefusalsNameWhatWasWrongAndWhere)
{
    // Some rows rest on arithmetic. Mass 2 with its centre 1 away needs an inertia of at least 2 *
    // 1 = 2, so 1 is refused. The body too light for its joint gives 1 / 0.25 + (4 + 36) /
    // 2.4e-12, about 1.66667e13, above 1e12. Messages show the value after rounding to float, so
    // 1e-44 appears as 9.80909e-45. The angle 3.4028236e38 lies just past the largest float, while
    // 7FC00000 and 7F800000 are the bits of a NaN and of infinity.
    const Refusal cases[] = {
        {"[1, 2]", "Invalid scene: the document is not a JSON object"},
        {R"({"body": {"type": 2}})", "Invalid scene: \"body\" is not an array"},
        {R"({"body": [ 3 ]})", "Invalid scene: \"body\" element 0 is not an object"},
        {R"({"gravity": "up"})", "Invalid scene: \"gravity\" is not a vector"},
        {R"({"gravity": [1]})", "Invalid scene: \"gravity\" is not a vector"},
        // A vector's component is named by its key path.
        {R"({"gravity": {"x": [], "y": 0}})", "Invalid scene: \"gravity.x\" is not a number"},
        {body(R"("position": {"x": 0, "y": []})"),
         "Invalid scene: body 0: \"position.y\" is not a number"},
        {R"({"allowSleep": "yes"})", "Invalid scene: \"allowSleep\" is not a flag"},
        {"{\"body\": [ {}, {\"type\": 7} ]}",
         "Invalid scene: body 1: \"type\" 7 is not a body type (0 static, 1 kinematic, 2 "
         "dynamic)"},
        {body(R"("type": {"a": 1})"), "Invalid scene: body 0: \"type\" is not an integer in range"},
        {body(R"("type": 1e30)"), "Invalid scene: body 0: \"type\" is not an integer in range"},
        {body(R"("name": [1])"), "Invalid scene: body 0: \"name\" is not a text"},
        {body(R"("angle": "7FC00000")"), "Invalid scene: body 0: \"angle\" is not a finite number"},
        {body(R"("angle": "7F800000")"), "Invalid scene: body 0: \"angle\" is not a finite number"},
        {body(R"("angle": 1e300)"), "Invalid scene: body 0: \"angle\" is beyond the float range"},
        {body(R"("angle": 3.4028236e38)"),
         "Invalid scene: body 0: \"angle\" is beyond the float range"},
        {body(R"("angle": "3f80")"),
         "Invalid scene: body 0: \"angle\" is a text but not 8 hex digits"},
        {body(R"("angle": [])"), "Invalid scene: body 0: \"angle\" is not a number"},
        {body(R"("linearDamping": -1)"),
         "Invalid scene: body 0: \"linearDamping\" is negative (-1)"},
        {body(R"("type": 2, "massData-mass": 2, "massData-I": 1,
                 "massData-center": {"x": 1, "y": 0})"),
         "Invalid scene: body 0: \"massData-I\" 1 is below the mass times the squared "
         "distance of \"massData-center\""},
        {body(R"("type": 2, "massData-mass": 1e-44)"),
         "Invalid scene: body 0: \"massData-mass\" 9.80909e-45 is outside 1e-15 to 1e+15, where "
         "stepping stays finite"},
        {body(R"("type": 2, "massData-mass": 1e20)"),
         "Invalid scene: body 0: \"massData-mass\" 1e+20 is outside 1e-15 to 1e+15, where "
         "stepping stays finite"},
        {body(R"("type": 2, "massData-mass": 1, "massData-I": 1e-44)"),
         "Invalid scene: body 0: \"massData-I\" 9.80909e-45 leaves a rotational inertia about the "
         "centre of 9.80909e-45, too small to invert (at least 1e-15)"},
        {body(R"("position": {"x": 1e20, "y": 0})"),
         "Invalid scene: body 0: \"position\" (1e+20, 0) is beyond 1e+07 in size, where stepping "
         "stays finite"},
        {body(R"("linearVelocity": {"x": 0, "y": -1e20})"),
         "Invalid scene: body 0: \"linearVelocity\" (0, -1e+20) is beyond 1e+07 in size, where "
         "stepping stays finite"},
        {body(R"("angularVelocity": 1e20)"),
         "Invalid scene: body 0: \"angularVelocity\" 1e+20 is beyond 1e+07 in size, where stepping "
         "stays finite"},
        {fixture(R"("circle": {"radius": 1e20})"),
         "Invalid scene: body 0 fixture 0: \"radius\" 1e+20 is beyond 1e+07 in size, where "
         "stepping stays finite"},
        {fixture(R"("polygon": {"vertices": {"x": [0, 1e20, 0], "y": [0, 0, 1]}})"),
         "Invalid scene: body 0 fixture 0: \"polygon\" vertices point 1 (1e+20, 0) is beyond 1e+07 "
         "in size, where stepping stays finite"},
        {twoBodiesAnd(R"({"type": "revolute", "bodyA": 0, "bodyB": 1,
                          "anchorA": {"x": 1e20, "y": 0}})"),
         "Invalid scene: joint 0: \"anchorA\" (1e+20, 0) is beyond 1e+07 in size, where stepping "
         "stays finite"},
        {twoBodiesAnd(R"({"type": "pulley", "bodyA": 1, "bodyB": 2, "ratio": 1,
                          "lengthA": 6e7})"),
         "Invalid scene: joint 0: \"lengthA\" 6e+07 is beyond 5e+07 in size, where stepping "
         "stays finite"},
        {R"({"body": [ {"type": 0}, {"type": 2, "massData-mass": 0.25, "massData-I": 2.4e-12} ],
             "joint": [ {"type": "revolute", "bodyA": 0, "bodyB": 1,
                         "anchorB": {"x": 2, "y": 6}} ]})",
         "Invalid scene: joint 0: body 1 is too light for this joint: 1 / mass + (distance from "
         "its centre to the anchor)^2 / rotational inertia is 1.66667e+13, beyond 1e+12, where "
         "the joint solver overflows"},
        {twoBodiesAnd(R"({"type": "rope", "bodyA": 0, "bodyB": 1, "maxLength": 3e38})"),
         "Invalid scene: joint 0: \"maxLength\" 3e+38 is beyond 1e+07 in size, where stepping "
         "stays finite"},
        {body(R"("fixture": [ {}, {"circle": 1} ])"),
         "Invalid scene: body 0 fixture 1: \"circle\" is not an object"},
        {fixture(R"("circle": {"radius": -1})"),
         "Invalid scene: body 0 fixture 0: \"radius\" is negative (-1)"},
        {fixture(R"("density": -2, "circle": {})"),
         "Invalid scene: body 0 fixture 0: \"density\" is negative (-2)"},
        {fixture(R"("filter-maskBits": "all", "circle": {})"),
         "Invalid scene: body 0 fixture 0: \"filter-maskBits\" is not an integer in range"},
        {fixture(R"("edge": {"vertex1": {"x": 1, "y": 1}, "vertex2": {"x": 1, "y": 1.001}})"),
         "Invalid scene: body 0 fixture 0: edge is shorter than the linear slop"},
        {k_polygonOf2, "Invalid scene: body 0 fixture 0: polygon has 2 vertices (needs 3 to 8)"},
        {fixture(R"("polygon": {})"),
         "Invalid scene: body 0 fixture 0: polygon has 0 vertices (needs 3 to 8)"},
        {k_polygonOf9, "Invalid scene: body 0 fixture 0: polygon has 9 vertices (needs 3 to 8)"},
        {k_collinearPolygon,
         "Invalid scene: body 0 fixture 0: polygon is degenerate (its hull has no area)"},
        {k_weldedPolygon,
         "Invalid scene: body 0 fixture 0: polygon is degenerate (its hull has no area)"},
        {k_hugePolygon, "Invalid scene: body 0 fixture 0: \"polygon\" vertices point 0 "
                        "(-8.50706e+37, -8.50706e+37) is beyond 1e+07 in size, where stepping "
                        "stays finite"},
        // two such fixtures touching mix to an infinite friction
        {fixture(R"("friction": 3e28, "circle": {"radius": 1})"),
         "Invalid scene: body 0 fixture 0: \"friction\" 3e+28 is beyond 1e+07 in size, where "
         "stepping stays finite"},
        {fixture(R"("polygon": {"vertices": {"x": [0, 1, {}], "y": [0, 0, 1]}})"),
         "Invalid scene: body 0 fixture 0: \"polygon\" vertices point 2 is not a number"},
        {fixture(R"("polygon": {"vertices": {"x": 5}})"),
         "Invalid scene: body 0 fixture 0: \"polygon\" vertices \"x\" and \"y\" are not arrays"},
        {fixture(R"("chain": {"vertices": {"x": [1], "y": [1]}})"),
         "Invalid scene: body 0 fixture 0: chain has 1 vertices (needs at least 2)"},
        {k_chainRepeat, "Invalid scene: body 0 fixture 0: chain has neighbouring "
                        "vertices closer than the linear slop"},
        {fixture(R"("loop": {"vertices": {"x": [0, 1], "y": [0, 0]}})"),
         "Invalid scene: body 0 fixture 0: loop has 2 vertices (needs at least 3)"},
        {k_loopClosingRepeat, "Invalid scene: body 0 fixture 0: loop has neighbouring "
                              "vertices closer than the linear slop"},
        {fixture(R"("chain": {"vertices": {"x": ["7F000000", "7F7FFFFF"], "y": [0, 0]}})"),
         "Invalid scene: body 0 fixture 0: \"chain\" vertices point 0 (1.70141e+38, 0) is beyond "
         "1e+07 in size, where stepping stays finite"},
        {twoBodiesAnd(R"({"type": "revolute", "bodyA": 1, "bodyB": 1})"),
         "Invalid scene: joint 0: \"bodyA\" and \"bodyB\" are both body 1"},
        {twoBodiesAnd(R"({"type": "revolute", "bodyA": "one", "bodyB": 1})"),
         "Invalid scene: joint 0: \"bodyA\" is not an integer in range"},
        {twoBodiesAnd(R"({"type": {}})"), "Invalid scene: joint 0: \"type\" is not a text"},
        {twoBodiesAnd(R"({"type": "weld", "bodyA": 0, "bodyB": 1},
                         {"type": "gear", "bodyA": 1, "bodyB": 2, "joint1": 0, "joint2": 0})"),
         "Invalid scene: joint 1: \"joint1\" 0 is not a revolute or prismatic joint"},
        {twoBodiesAnd(R"({"type": "revolute", "bodyA": 1, "bodyB": 0},
                         {"type": "revolute", "bodyA": 0, "bodyB": 2},
                         {"type": "gear", "bodyA": 1, "bodyB": 2, "joint1": 0, "joint2": 1})"),
         "Invalid scene: joint 2: \"joint1\" 0 does not have a dynamic body B, which a gear "
         "joint turns"},
        {R"({"body": [ {"type": 2, "active": false}, {"type": 2}, {"type": 0}, {"type": 2} ],
             "joint": [ {"type": "revolute", "bodyA": 0, "bodyB": 1},
                        {"type": "revolute", "bodyA": 2, "bodyB": 3},
                        {"type": "gear", "bodyA": 1, "bodyB": 3, "joint1": 0, "joint2": 1} ]})",
         "Invalid scene: joint 2: \"joint1\" 0 joins an inactive body, which a gear joint "
         "cannot follow"},
        {twoBodiesAnd(R"({"type": "pulley", "bodyA": 1, "bodyB": 2})"),
         "Invalid scene: joint 0: pulley \"ratio\" 0 is not above 0"},
        {twoBodiesAnd(R"({"type": "mouse", "bodyA": 0, "bodyB": 1, "maxForce": -5})"),
         "Invalid scene: joint 0: \"maxForce\" is negative (-5)"},
        {twoBodiesAnd(R"({"type": "mouse", "bodyA": 0, "bodyB": 1, "dampingRatio": -0.5})"),
         "Invalid scene: joint 0: \"dampingRatio\" is negative (-0.5)"},
        {twoBodiesAnd(R"({"type": "distance", "bodyA": 0, "bodyB": 1, "frequency": 1e30})"),
         "Invalid scene: joint 0: \"frequency\" 1e+30 and \"dampingRatio\" 0 give a stiffness "
         "beyond the float range"},
        {twoBodiesAnd(R"({"type": "prismatic", "bodyA": 0, "bodyB": 1, "lowerLimit": 2,
                          "upperLimit": 1})"),
         "Invalid scene: joint 0: \"lowerLimit\" 2 is above \"upperLimit\" 1"},
        {twoBodiesAnd(R"({"type": "friction", "bodyA": 0, "bodyB": 1, "maxTorque": -1})"),
         "Invalid scene: joint 0: \"maxTorque\" is negative (-1)"},
        {twoBodiesAnd(R"({"type": "rope", "bodyA": 0, "bodyB": 1, "maxLength": -1})"),
         "Invalid scene: joint 0: \"maxLength\" is negative (-1)"},
        {twoBodiesAnd(R"({"type": "wheel", "bodyA": 0, "bodyB": 1, "springFrequency": -1})"),
         "Invalid scene: joint 0: \"springFrequency\" is negative (-1)"},
        {twoBodiesAnd(R"({"type": "motor", "bodyA": 0, "bodyB": 1, "maxTorque": -1})"),
         "Invalid scene: joint 0: \"maxTorque\" is negative (-1)"},
        {twoBodiesAnd(R"({"type": "motor", "bodyA": 0, "bodyB": 1, "maxForce": -2})"),
         "Invalid scene: joint 0: \"maxForce\" is negative (-2)"},
        {twoBodiesAnd(R"({"type": "motor", "bodyA": 0, "bodyB": 1, "correctionFactor": 2})"),
         "Invalid scene: joint 0: \"correctionFactor\" 2 is outside 0 to 1"},
        {twoBodiesAnd(R"({"type": "wheel", "bodyA": 0, "bodyB": 1, "lowerTranslation": 2,
                          "upperTranslation": 1})"),
         "Invalid scene: joint 0: \"lowerTranslation\" 2 is above \"upperTranslation\" 1"},
        {twoBodiesAnd(R"(7)"), "Invalid scene: \"joint\" element 0 is not an object"},
    };
    for (const Refusal& refusal : cases)
    {
        expectRefused(refusal.document, refusal.message);
    }
}

namespace
{
// A value beyond what a form of the joint kinds' table accepts, and what the refusal says of it
// after the key.
struct Beyond
{
    // A row is tried only on keys of this same form.
    halvex::Form form;
    // Raw JSON pasted after the key's colon, so an object or a number is written here just as in a
    // document.
    const char* value;
    // Has to match the reader's text exactly, including how it prints the number: 2e7 comes back
    // as 2e+07.
    const char* says;
};

// Shared by the forms whose size limit is 1e7. A span may reach 5e7, so it has a row with a larger
// value and its own text.
const char* const k_beyondSize = "2e+07 is beyond 1e+07 in size, where stepping stays finite";
// Forms bounded at both ends have a row for each end. A key whose form has no row here is passed
// over without a failure, so a new form needs its rows added by hand.
const Beyond k_beyond[] = {
    {halvex::Form::flag, "{}", "is not a flag"},
    {halvex::Form::vector, R"({"x": 2e7, "y": 0})",
     "(2e+07, 0) is beyond 1e+07 in size, where stepping stays finite"},
    {halvex::Form::scalar, "2e7", k_beyondSize},
    {halvex::Form::real, "2e7", k_beyondSize},
    {halvex::Form::amount, "-1", "is negative (-1)"},
    {halvex::Form::length, "-1", "is negative (-1)"},
    {halvex::Form::length, "2e7", k_beyondSize},
    {halvex::Form::span, "-1", "is negative (-1)"},
    {halvex::Form::span, "6e7", "6e+07 is beyond 5e+07 in size, where stepping stays finite"},
    {halvex::Form::fraction, "-0.5", "-0.5 is outside 0 to 1"},
    {halvex::Form::fraction, "2", "2 is outside 0 to 1"},
};

// A document whose last joint is of the kind and holds the member; a gear comes after the two
// joints it turns.
std::string lastJoint(const std::string& type, const std::string& member, int& place)
{
    // A gear is the one kind that refers to other joints, so it alone needs joints placed before
    // it.
    bool gear = type == halvex::keys::Gear::type;
    // Tells the caller which index the message will name: 0 for a joint that stands alone, 2 for a
    // gear behind its two revolute joints.
    place = gear ? 2 : 0;
    // Both revolute joints have the static body as A and a dynamic body as B. With the bodies the
    // other way round the reader would refuse the gear for lacking a dynamic body B, and the key
    // under test would never be the one reported.
    std::string turned = gear ? R"({"type": "revolute", "bodyA": 0, "bodyB": 1},
                                   {"type": "revolute", "bodyA": 0, "bodyB": 2}, )"
                              : "";
    std::string references = gear ? R"("joint1": 0, "joint2": 1, )" : "";
    // The joint carries no other settings, so the expected line appears only if a key's own limit
    // is checked before rules such as the pulley's ratio having to be above 0.
    return twoBodiesAnd(turned + R"({"type": ")" + type + R"(", "bodyA": 1, "bodyB": 2, )" +
                        references + member + "}");
}
} // namespace

// Every key each kind reads is held to the limit of its form, whichever kind it belongs to.
TEST(Robustness, EveryJointKeyRefusesAValueBeyondItsForm)
{
    // Kinds and keys come from the reader's own table, so a key added there is tested here without
    // an edit, provided its form has a row in k_beyond.
    for (const halvex::JointKind& kind : halvex::jointKinds())
    {
        for (const halvex::JointKey& key : kind.keys)
        {
            for (const Beyond& beyond : k_beyond)
            {
                // Keys with any other use, such as those marked readOnly, are left out, as are
                // rows meant for another form.
                if (key.use != halvex::KeyUse::both || key.form != beyond.form)
                {
                    continue;
                }
                // Names the kind, key and value in a failure, since many combinations pass through
                // the same check.
                SCOPED_TRACE(std::string(kind.type) + " \"" + key.key + "\": " + beyond.value);
                int place = 0;
                std::string member = "\"" + std::string(key.key) + "\": " + beyond.value;
                // Has to run before the expected message is put together, because it sets the
                // place used there.
                std::string document = lastJoint(kind.type, member, place);
                // For a mouse joint's "maxForce" with the value -1, for example, the line is:
                // Invalid scene: joint 0: "maxForce" is negative (-1).
                expectRefused(document, "Invalid scene: joint " + std::to_string(place) + ": \"" +
                                            key.key + "\" " + beyond.says);
            }
        }
    }
}

// An index that is a number but names no place drops its joint and keeps the rest of the scene,
// whereas an index that is no number at all, such as "one", refuses the document. The spellings
// cover negative, fractional, past 32 bits, past 64 bits and exponent forms.
TEST(Robustness, IndicesThatNameNoPlaceSkipTheirJointWhateverTheSpelling)
{
    // Each entry holds one joint that names no body or joint; the revolute joint after it loads.
    const char* const skipped[] = {
        R"({"type": "revolute", "bodyA": 2147483647, "bodyB": -2147483648})",
        R"({"type": "revolute", "bodyA": 99999999999, "bodyB": 1})",
        R"({"type": "revolute", "bodyA": 0, "bodyB": -99999999999})",
        R"({"type": "revolute", "bodyA": 18446744073709551615, "bodyB": 1})",
        R"({"type": "revolute", "bodyA": -1, "bodyB": 1})",
        R"({"type": "revolute", "bodyA": 3.5, "bodyB": 1})",
        R"({"type": "revolute", "bodyA": 1e30, "bodyB": 1})",
        R"({"type": "gear", "bodyA": 1, "bodyB": 2, "joint1": 0, "joint2": 99999999999})",
        R"({"type": "gear", "bodyA": 1, "bodyB": 2, "joint1": -4, "joint2": 0})",
        // A gear on a skipped joint is skipped with it.
        R"({"type": "revolute", "bodyA": 5, "bodyB": 1},
           {"type": "gear", "bodyA": 1, "bodyB": 2, "joint1": 1, "joint2": 0})",
    };
    // The good revolute joint is put in front of each entry and so has index 0, which lets the
    // gears name it as a valid partner. In the last entry the skipped revolute joint is therefore
    // index 1, the one its gear refers to.
    for (const char* joint : skipped)
    {
        Halvex halvex(false);
        Loaded loaded;
        load(halvex,
             twoBodiesAnd(R"({"type": "revolute", "bodyA": 0, "bodyB": 1}, )" + std::string(joint)),
             loaded);
        // Has to be fatal, since the lines below go through the pointer.
        ASSERT_NE(nullptr, loaded.world) << joint << loaded.output;
        // One joint left means the entry's own joints were all dropped, including the gear that
        // depends on a dropped joint.
        EXPECT_EQ(1, loaded.world->GetJointCount()) << joint;
        // Shows that the survivor is the revolute joint and not the gear.
        EXPECT_EQ(e_revoluteJoint, loaded.world->GetJointList()->GetType()) << joint;
    }
}

// Two depths are tried: one that the parser must give up on, and one that it must accept so that
// the decoder refuses the value.
TEST(Robustness, DeepNestingIsAParseFailure)
{
    Halvex halvex(false);
    b2World* world = nullptr;
    // 100000 brackets that are never closed. A parser that recursed once for each level without a
    // limit could run out of stack and end the test program instead of returning.
    std::string deep(100000, '[');
    std::string output = printedBy([&] { world = halvex.readFromString(deep); });
    EXPECT_EQ(nullptr, world);
    // A position of 0 means the output starts with this line. The details after it are left
    // unchecked.
    EXPECT_EQ(0u, output.find("Failed to parse string\n")) << output;

    // 900 balanced levels are valid JSON, so this document must get through parsing. The message
    // about "name" shows that the refusal came from decoding the body.
    std::string nestedValue =
        "{\"body\": [ {\"name\": " + std::string(900, '[') + std::string(900, ']') + "} ]}";
    // Uses the same Halvex again, so this also shows that a failed parse does not stop it from
    // reading the next document.
    output = printedBy([&] { world = halvex.readFromString(nestedValue); });
    EXPECT_EQ(nullptr, world);
    EXPECT_EQ("Invalid scene: body 0: \"name\" is not a text\n", output);
}

// Does not judge which documents should load. It asks that none throws, that none fails silently
// and that none whose top level is not an object gives a world.
TEST(Robustness, EveryConformanceSuiteDocumentLoadsOrIsRefused)
{
    std::string folder = std::string(SHARED_DATA_DIR) + "/json-test-suite/test_parsing";
    DIR* directory = opendir(folder.c_str());
    // A missing folder skips the test instead of failing it, so a checkout without the shared data
    // can still pass.
    if (!directory)
    {
        GTEST_SKIP() << folder << " is not here";
    }
    int documents = 0;
    while (dirent* entry = readdir(directory))
    {
        std::string name = entry->d_name;
        // The length is tested first because size() - 5 is unsigned: for a shorter name such as
        // ".." it would wrap round and substr would throw. The filter also drops the directory's
        // own entries.
        if (name.size() < 5 || name.substr(name.size() - 5) != ".json")
        {
            continue;
        }
        ++documents;
        std::string text = readText(folder + "/" + name);
        Halvex halvex(false);
        Loaded loaded;
        // Non-fatal, so a document that throws is reported by name and the loop goes on to the
        // rest.
        EXPECT_NO_THROW(load(halvex, text, loaded)) << name;
        // No world without any output would leave a caller with no reason for the failure.
        if (!loaded.world)
        {
            EXPECT_FALSE(loaded.output.empty()) << name;
        }
        // A valid document is an object exactly when it starts with a brace
        // (after a byte-order mark, which is skipped).
        size_t first = text.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
        // The npos test covers a text that is empty or only blanks, which has no character to look
        // at and counts as not an object.
        bool object = first != std::string::npos && text[first] == '{';
        if (!object)
        {
            // Checked in one direction only: a text that starts with a brace may still be
            // malformed, so it may load or be refused.
            EXPECT_EQ(nullptr, loaded.world) << name;
        }
    }
    closedir(directory);
    // Keeps the test from passing on an empty or half-copied folder, where the loop would have
    // checked little or nothing.
    EXPECT_GT(documents, 300);
}

// A refusal has to be all or nothing, so that a caller never finds names that belong to a scene it
// did not get.
TEST(Robustness, ARefusedDocumentBuildsAndNamesNothing)
{
    Halvex halvex(false);
    Loaded loaded;
    // The first body is valid and named, and the fault comes only in the second. A reader that
    // registered names as it went would already know "first" when it met type 7.
    load(halvex, R"({"body": [ {"name": "first", "type": 2}, {"name": "second", "type": 7} ],
                     "joint": [ {"type": "weld", "bodyA": 0, "bodyB": 1, "name": "weld"} ]})",
         loaded);
    EXPECT_EQ(nullptr, loaded.world);
    EXPECT_EQ(nullptr, halvex.getBodyByName("first"));
    EXPECT_EQ(nullptr, halvex.getJointByName("weld"));
    // A refused document must not print notes either, so its output speaks of the refusal alone.
    EXPECT_EQ(std::string::npos, loaded.output.find("Note:")) << loaded.output;
}
