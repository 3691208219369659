// The round trip as a property: seeded random worlds built with direct Box2D
// calls, stepped, written, read back and stepped again. Every world Box2D keeps
// finite must give a document that loads, a reloaded world that stays finite,
// and the same document from the second write on (the invariant in Halvex.h).
#include "EveryKindWorld.h"
#include "HalvexJointKeys.h"
#include "HalvexLimits.h"
#include "HalvexTestSupport.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <variant>

using namespace halvextest;

namespace
{
const int k_worldsPerSpelling = 200;
const int k_steps = 60;
const float k_timeStep = 1.0f / 60.0f;

// Steps the world; true when every body stays finite and within the size the
// reader accepts (a solver that flings a body beyond it leaves the format).
bool staysFinite(b2World& world)
{
    for (int i = 0; i < k_steps; ++i)
    {
        world.Step(k_timeStep, 8, 3);
    }
    for (b2Body* body = world.GetBodyList(); body; body = body->GetNext())
    {
        b2Vec2 position = body->GetPosition();
        float size =
            std::max({std::fabs(position.x), std::fabs(position.y), std::fabs(body->GetAngle())});
        if (!Halvex::isFinite(body) || size > halvex::limits::k_maxSize)
        {
            return false;
        }
    }
    return true;
}

class RoundTripProperty : public testing::TestWithParam<bool>
{
};
} // namespace

TEST_P(RoundTripProperty, RandomWorldsReadBackStayFiniteAndWriteTheSameDocument)
{
    bool decimal = GetParam();
    int checked = 0;
    for (int i = 0; i < k_worldsPerSpelling; ++i)
    {
        unsigned seed = 20261222u + static_cast<unsigned>(i);
        SCOPED_TRACE("seed " + std::to_string(seed));
        Halvex original(decimal);
        b2World world(b2Vec2(0.0f, -10.0f));
        everykind::WorldMaker(seed).build(world, original);
        if (!staysFinite(world))
        {
            continue;
        }
        ++checked;
        std::string first = original.writeToString(&world);

        Halvex reader(decimal);
        Loaded loaded;
        load(reader, first, loaded);
        ASSERT_NE(nullptr, loaded.world) << loaded.output << first;
        EXPECT_EQ(world.GetBodyCount(), loaded.world->GetBodyCount());
        EXPECT_EQ(world.GetJointCount(), loaded.world->GetJointCount());
        std::string second = reader.writeToString(loaded.world);
        expectSameValue(parse(first), inLoadedOrder(parse(second)), "", "");

        // From the second write on the documents agree exactly, up to the
        // reversed order that every load gives.
        Halvex again(decimal);
        Loaded reloaded;
        load(again, second, reloaded);
        ASSERT_NE(nullptr, reloaded.world) << reloaded.output << second;
        expectSameValue(inLoadedOrder(parse(second)), parse(again.writeToString(reloaded.world)),
                        "", "", true);

        // The reload must stay finite wherever the original does.
        if (staysFinite(world))
        {
            EXPECT_TRUE(staysFinite(*loaded.world)) << first;
        }
        if (HasFailure())
        {
            return;
        }
    }
    EXPECT_GT(checked, k_worldsPerSpelling / 2);
}

INSTANTIATE_TEST_SUITE_P(BothFloatModes, RoundTripProperty, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info)
                         { return info.param ? "Decimal" : "Hex"; });

// The joint kinds' table is what the generator answers to: it makes every kind, the writer gives
// each of its joints exactly the kind's keys, and every key takes more than one value across the
// worlds, so that the round trip, the differential tests, the fuzz seeds and the benchmark meet
// each key the format has.
TEST(RoundTripProperty, GeneratedWorldsHoldEveryJointKindWithEveryKeyVaried)
{
    using halvex::JointKey;
    using halvex::JointKind;
    using halvex::KeyUse;
    const std::set<std::string> common = {"type", "bodyA", "bodyB", "collideConnected", "name"};
    std::map<std::string, std::map<std::string, std::set<std::string>>> seen; // kind, key, values
    for (unsigned seed = 0; seed < k_worldsPerSpelling; ++seed)
    {
        Halvex halvex(true);
        std::unique_ptr<b2World> world = everykind::steppedWorld(seed, halvex);
        Json::Value document = parse(halvex.writeToString(world.get()));
        for (const Json::Value& joint : document["joint"])
        {
            std::string type = joint["type"].asString();
            auto kind = std::find_if(halvex::jointKinds().begin(), halvex::jointKinds().end(),
                                     [&](const JointKind& k) { return type == k.type; });
            ASSERT_NE(halvex::jointKinds().end(), kind) << type;
            std::set<std::string> expected;
            for (const JointKey& key : kind->keys)
            {
                if (key.use != KeyUse::readOnly)
                {
                    expected.insert(key.key);
                }
            }
            std::set<std::string> written;
            for (const std::string& key : joint.getMemberNames())
            {
                if (!common.count(key))
                {
                    written.insert(key);
                    seen[type][key].insert(joint[key].toStyledString());
                }
            }
            EXPECT_EQ(expected, written) << "seed " << seed << ", " << type;
        }
    }
    for (const JointKind& kind : halvex::jointKinds())
    {
        ASSERT_TRUE(seen.count(kind.type)) << "no " << kind.type << " joint is generated";
        for (const JointKey& key : kind.keys)
        {
            if (key.use != KeyUse::readOnly)
            {
                EXPECT_LT(1u, seen[kind.type][key.key].size())
                    << kind.type << " \"" << key.key << "\" is generated with one value only";
            }
        }
    }
}

namespace
{
// A joint of the kind whose keys that the table maps onto the definition each hold a value of
// their own, written in decimal: each is written as the definition held it. A getter wired to
// another member shows here, where a round trip carries it through unseen.
template <class Def, class Joint>
void expectWrittenAsDefined(const halvex::JointTable<Def, Joint>& table, Def def)
{
    SCOPED_TRACE(table.type);
    b2World world(b2Vec2(0.0f, -10.0f));
    b2BodyDef bodyDef;
    def.bodyA = world.CreateBody(&bodyDef);
    bodyDef.type = b2_dynamicBody;
    def.bodyB = world.CreateBody(&bodyDef);
    std::map<std::string, std::function<void(const Json::Value&)>> expected;
    int place = 0;
    for (const halvex::JointRow<Def, Joint>& row : table.rows)
    {
        float number = row.form == halvex::Form::fraction ? 0.375f : 0.125f * float(++place);
        float turn = 0.3f * float(++place);
        b2Vec2 point(std::cos(turn), std::sin(turn));
        std::visit(
            halvex::Overloaded{
                [&](bool Def::*member)
                {
                    def.*member = place % 4 != 0;
                    expected[row.key] = [flag = def.*member](const Json::Value& value)
                    { EXPECT_EQ(flag, value.asBool()); };
                },
                [&](float Def::*member)
                {
                    def.*member = number;
                    expected[row.key] = [number](const Json::Value& value)
                    { EXPECT_FLOAT_EQ(number, value.asFloat()); };
                },
                [&](b2Vec2 Def::*member)
                {
                    def.*member = point;
                    expected[row.key] = [point](const Json::Value& value)
                    {
                        EXPECT_FLOAT_EQ(point.x, value["x"].asFloat());
                        EXPECT_FLOAT_EQ(point.y, value["y"].asFloat());
                    };
                },
                [](auto) {},
            },
            row.into);
    }
    world.CreateJoint(&def);
    Halvex halvex(true);
    Json::Value joint = parse(halvex.writeToString(&world))["joint"][0];
    for (const auto& [key, check] : expected)
    {
        SCOPED_TRACE(key);
        check(joint[key]);
    }
}
} // namespace

// The kinds whose live joint gives back its definition's values as they were given (a pulley
// writes its current lengths, a mouse joint its anchor in world coordinates).
TEST(RoundTripProperty, EveryKeyMappedOntoTheDefinitionIsWrittenAsDefined)
{
    namespace tables = halvex::tables;
    expectWrittenAsDefined(tables::revolute(), b2RevoluteJointDef());
    expectWrittenAsDefined(tables::prismatic(), b2PrismaticJointDef());
    expectWrittenAsDefined(tables::wheel(), b2WheelJointDef());
    expectWrittenAsDefined(tables::weld(), b2WeldJointDef());
    expectWrittenAsDefined(tables::friction(), b2FrictionJointDef());
    expectWrittenAsDefined(tables::motor(), b2MotorJointDef());
}
