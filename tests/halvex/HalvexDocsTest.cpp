// docs/scene-format.md against the library: its complete example loads as it says, and every
// key the writer emits is described there.
#include "HalvexJointKeys.h"
#include "HalvexTestSupport.h"

#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <sstream>

using namespace halvextest;

namespace
{
const std::string k_formatDoc = std::string(DOCS_DIR) + "/scene-format.md";

// The first ```json block after the heading.
std::string jsonBlockAfter(const std::string& doc, const std::string& heading)
{
    // The line feeds on both sides make the heading match as a whole line, not as the start of a
    // longer heading or a mention in running text.
    size_t section = doc.find("\n" + heading + "\n");
    // An ASSERT cannot be used in a function that returns a value. The failure is recorded here,
    // and the empty result returned below stops the caller at its own ASSERT.
    EXPECT_NE(std::string::npos, section) << heading;
    const std::string open = "```json\n";
    // A search that starts at npos finds nothing and gives npos again, so a missing heading
    // carries through both searches to the one check below.
    size_t start = doc.find(open, section);
    size_t end = doc.find("\n```", start);
    if (section == std::string::npos || start == std::string::npos || end == std::string::npos)
        return "";
    start += open.size();
    return doc.substr(start, end - start);
}

// Gathers member names at every depth. Arrays add no names of their own but are walked for the
// objects in them, and the set keeps a name once however many bodies repeat it.
void collectKeys(const Json::Value& value, std::set<std::string>& keys)
{
    if (value.isObject())
    {
        for (const std::string& key : value.getMemberNames())
        {
            keys.insert(key);
            collectKeys(value[key], keys);
        }
    }
    else if (value.isArray())
    {
        for (const Json::Value& element : value)
            collectKeys(element, keys);
    }
}

// Looks at the position and angle of each body, where a solver that diverged would show as
// infinity or NaN.
bool allFinite(b2World& world)
{
    for (b2Body* body = world.GetBodyList(); body; body = body->GetNext())
    {
        b2Vec2 p = body->GetPosition();
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(body->GetAngle()))
            return false;
    }
    return true;
}
} // namespace

TEST(FormatDoc, TheCompleteExampleLoadsAsDescribed)
{
    std::string example = jsonBlockAfter(readText(k_formatDoc), "## A complete example");
    ASSERT_NE("", example);
    Halvex halvex(false);
    Loaded loaded;
    load(halvex, example, loaded);
    ASSERT_NE(nullptr, loaded.world) << loaded.output;
    EXPECT_EQ("", halvex.lastError());
    // The whole output is compared, so one more message of any kind fails the test, as does a
    // change of the settings these notes report.
    EXPECT_EQ("Note: world is set to use warm starting.\n"
              "Note: world is set to use continuous physics.\n"
              "Recreated behaviour may differ from original.\n",
              loaded.output);
    EXPECT_EQ(3, countBodies(loaded.world));
    EXPECT_EQ(4, countFixtures(loaded.world));
    EXPECT_EQ(2, loaded.world->GetJointCount());
    b2Body* ball = halvex.getBodyByName("ball");
    ASSERT_NE(nullptr, ball);
    // A circle's mass is density * pi * r^2: density 1 and radius 0.5, for instance, give pi / 4.
    EXPECT_FLOAT_EQ(b2_pi / 4.0f, ball->GetMass());
    b2Fixture* floor = halvex.getFixtureByName("floor");
    ASSERT_NE(nullptr, floor);
    // The cast is unchecked, so the example's "floor" has to remain an edge shape.
    EXPECT_TRUE(static_cast<b2EdgeShape*>(floor->GetShape())->m_oneSided);
    EXPECT_EQ(b2Shape::e_chain, halvex.getFixtureByName("ramp")->GetType());
    EXPECT_NE(nullptr, halvex.getJointByName("spring"));
    EXPECT_NE(nullptr, halvex.getJointByName("suspension"));

    // 120 steps of 1/60 s are two simulated seconds, after which the moved world must still be
    // finite and loadable.
    for (int i = 0; i < 120; ++i)
        loaded.world->Step(1.0f / 60.0f, 8, 3);
    EXPECT_TRUE(allFinite(*loaded.world));
    Loaded again;
    // The argument is evaluated first, so the text is complete before the same halvex starts to
    // load the second world.
    load(halvex, halvex.writeToString(loaded.world), again);
    EXPECT_NE(nullptr, again.world) << again.output;
}

// The every-kind documents hold every shape and joint kind with every optional key set.
TEST(FormatDoc, EveryKeyTheWriterEmitsIsDescribed)
{
    std::string doc = readText(k_formatDoc);
    std::set<std::string> keys;
    for (const char* file : {"every_kind_decimal.json", "every_kind_hex.json"})
    {
        // Each file is written in both spellings, whichever it was read in, so keys that only one
        // of them produced would be gathered too.
        for (bool decimal : {true, false})
        {
            Halvex halvex(decimal);
            Loaded loaded;
            load(halvex, readText(dataPath(file)), loaded);
            ASSERT_NE(nullptr, loaded.world) << loaded.output;
            Json::Value written = parse(halvex.writeToString(loaded.world));
            collectKeys(written, keys);
            // A joint's kind is a value, not a key, so collectKeys does not see it and it is added
            // by hand.
            for (const Json::Value& joint : written["joint"])
                keys.insert(joint["type"].asString());
        }
    }
    // Guards the loop below, which would pass without a murmur if few or no keys had been
    // gathered.
    EXPECT_GT(keys.size(), 70u);
    // The closing quote is part of the search, so "x" is not found in a longer key. The closing
    // backtick is not, so a code span such as `"x": 1` counts as well.
    for (const std::string& key : keys)
        EXPECT_NE(std::string::npos, doc.find("`\"" + key + "\"")) << key << " is not described";
    // These are comments in the written text, which are not member names and so cannot be among
    // the gathered keys.
    for (const char* comment : {"//static", "//kinematic", "//dynamic"})
        EXPECT_NE(std::string::npos, doc.find(comment)) << comment;
}

// The format reference's table of each kind holds a row for every key of the joint kinds' table.
TEST(FormatDoc, EveryKeyOfEveryJointKindHasItsRow)
{
    std::string doc = readText(k_formatDoc);
    std::istringstream lines(doc);
    std::map<std::string, std::string> rows; // kind: its rows' key cells, joined
    for (std::string line; std::getline(lines, line);)
    {
        size_t kindEnd = line.find(" | ", 2);
        // npos + 3 would wrap round to 2 and search the line again, so a line without a first
        // separator passes npos on.
        size_t keysEnd = kindEnd == std::string::npos ? kindEnd : line.find(" | ", kindEnd + 3);
        if (line.rfind("| ", 0) == 0 && keysEnd != std::string::npos)
        {
            // Appended, not assigned, because a kind may spread its keys over several rows. Rows
            // of other tables land here too, under their own first cell.
            rows[line.substr(2, kindEnd - 2)] += line.substr(kindEnd + 3, keysEnd - kindEnd - 3);
        }
    }
    for (const halvex::JointKind& kind : halvex::jointKinds())
    {
        EXPECT_NE(std::string::npos, doc.find("`\"" + std::string(kind.type) + "\"`")) << kind.type;
        for (const halvex::JointKey& key : kind.keys)
        {
            // Indexing a kind that has no rows makes an empty entry, so each of its keys is
            // reported as missing. Quotes and backticks at both ends keep a key from matching part
            // of a longer one.
            EXPECT_NE(std::string::npos, rows[kind.type].find("`\"" + std::string(key.key) + "\"`"))
                << kind.type << " \"" << key.key << "\" has no row";
        }
    }
}

namespace
{
// The form column of the reference for a key of each form of the joint kinds' table.
std::string formCell(halvex::Form form)
{
    using halvex::Form;
    switch (form)
    {
    case Form::flag:
        return "flag";
    case Form::vector:
        return "vector";
    case Form::amount:
    case Form::length:
    case Form::span:
        return "scalar, ≥ 0";
    case Form::fraction:
        return "scalar, 0 to 1";
    case Form::index:
        return "index";
    // A form not named above is expected as a plain "scalar", so a new form with a limit needs its
    // own case here as well as its words in the reference.
    default:
        return "scalar";
    }
}

// Each joint key of the reference's table of kinds, by kind and key: its form and meaning cells.
std::map<std::pair<std::string, std::string>, std::pair<std::string, std::string>>
jointKeyCells(const std::string& doc)
{
    std::map<std::pair<std::string, std::string>, std::pair<std::string, std::string>> cells;
    std::istringstream lines(doc);
    for (std::string line; std::getline(lines, line);)
    {
        std::vector<std::string> cell;
        // Cuts a row at each " | ". A four-column row gives three cells, because its last column
        // ends in " |" with no space after it and is not cut off. The test for the leading "| "
        // comes first, so other lines give no cells.
        for (size_t at = 2, end;
             line.rfind("| ", 0) == 0 && (end = line.find(" | ", at)) != std::string::npos;
             at = end + 3)
        {
            cell.push_back(line.substr(at, end - at));
        }
        if (cell.size() != 3)
        {
            continue;
        }
        // The text after the last separator is the meaning. It keeps the closing " |", which does
        // not matter because it is only searched.
        std::string meaning = line.substr(line.rfind(" | ") + 3);
        // One cell may name several keys, and each gets the row's form and meaning. For `"ratio"`
        // open is 0 and close is 7, so the key is the 7 - 0 - 2 = 5 characters from place 2.
        for (size_t open = cell[1].find("`\""); open != std::string::npos;
             open = cell[1].find("`\"", open + 1))
        {
            size_t close = cell[1].find("\"`", open + 2);
            cells[{cell[0], cell[1].substr(open + 2, close - open - 2)}] = {cell[2], meaning};
        }
    }
    return cells;
}
} // namespace

// The reference gives each key the form and limit the reader holds it to, and its default where
// that is not 0. A rule only a kind's own code checks may follow the form.
TEST(FormatDoc, EveryJointKeyHasTheFormLimitAndDefaultOfItsKind)
{
    // An entry here replaces the words formCell would give: the pulley's ratio has to read
    // "scalar, above 0" whatever its form in the table says.
    const std::map<std::pair<std::string, std::string>, std::string> checkedByTheKind = {
        {{"pulley", "ratio"}, "scalar, above 0"},
    };
    auto cells = jointKeyCells(readText(k_formatDoc));
    for (const halvex::JointKind& kind : halvex::jointKinds())
    {
        for (const halvex::JointKey& key : kind.keys)
        {
            std::pair<std::string, std::string> at{kind.type, key.key};
            // Checked before cells[at] is used, since indexing would insert an empty row and the
            // failure would then be about the form.
            ASSERT_TRUE(cells.count(at)) << kind.type << " \"" << key.key << "\" has no row";
            auto own = checkedByTheKind.find(at);
            EXPECT_EQ(own == checkedByTheKind.end() ? formCell(key.form) : own->second,
                      cells[at].first)
                << kind.type << " \"" << key.key << "\"";
            // A default of 0 need not be mentioned in the reference, so only other values are
            // looked for.
            if (key.fallback != 0.0f)
            {
                // A stream prints a float with up to six significant digits and no trailing zeros:
                // 0.1f becomes "(0.1 when absent)", where std::to_string would give 0.100000.
                std::ostringstream fallback;
                fallback << "(" << key.fallback << " when absent)";
                EXPECT_NE(std::string::npos, cells[at].second.find(fallback.str()))
                    << kind.type << " \"" << key.key << "\" does not say its default";
            }
        }
    }
}
