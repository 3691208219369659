/*
 * Checks how scene parameters are printed, parsed, shown on sliders and delivered to a scene. The
 * first three tests call the parameter functions directly; the last three work mainly through a
 * Shell that builds scenes from a small registry. KnobScene copies one parameter in its
 * constructor and reads the other in each Step, so its two fields show when a written value
 * arrives. A value meant for the constructor has to be stored before Start or Restart.
 */
#include "Framework/SceneParams.h"
#include "Framework/Shell.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace
{
// A scene with one knob of each timing: the live one is read every frame, the other when built.
class KnobScene : public Test
{
  public:
    // The enumerators index k_params, so their order must follow its rows.
    enum : int
    {
        LiveGain,
        BuiltCount,
    };
    static constexpr SceneParam k_params[] = {
        {"liveGain", "Live gain", 1.5f, 0.0f, 10.0f, ParamTiming::Live},
        {"builtCount", "Built count", 3.0f, 1.0f, 9.0f, ParamTiming::Restart, ParamKind::Count},
    };

    KnobScene()
    {
        DeclareParams(k_params);
        m_builtCount = Param(BuiltCount);
    }
    void Step(Settings* settings) override
    {
        m_gainSeen = Param(LiveGain);
        Test::Step(settings);
    }

    float m_builtCount;
    float m_gainSeen = 0.0f;
};

Test* createKnobScene()
{
    return new KnobScene;
}

TestEntry k_entries[] = {
    {"knobs", createKnobScene, KnobScene::k_params},
    {"plain", createKnobScene},
    {nullptr, nullptr},
};

float bitsToFloat(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The text %.*g gives with the fewest digits that strtof reads back exactly.
std::string shortestByPrintf(float value)
{
    char text[32];
    // Nine significant digits identify any finite float, so for those the loop ends by then. A NaN
    // equals nothing, not even itself, and would loop forever; callers must filter it out.
    for (int digits = 1;; ++digits)
    {
        std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
        if (std::strtof(text, nullptr) == value)
            return text;
    }
}
} // namespace

TEST(SceneParams, NumbersPrintAsTheShortestTextThatReadsBack)
{
    std::mt19937 random(20261226);
    for (int i = 0; i < 20000; ++i)
    {
        // Any 32-bit pattern can come up, so tiny, huge and negative floats are covered, along
        // with the infinities and NaNs skipped below.
        float value = bitsToFloat(static_cast<uint32_t>(random()));
        if (!std::isfinite(value))
            continue;
        std::string text = formatParamNumber(value);
        ASSERT_EQ(std::strtof(text.c_str(), nullptr), value) << text;
        // Only lengths are compared, which leaves the notation free: for 2000 the helper gives
        // "2e+03", five characters, while "2000" needs four.
        ASSERT_LE(text.size(), shortestByPrintf(value).size()) << text;
    }
    EXPECT_EQ(formatParamNumber(0.1f), "0.1");
    EXPECT_EQ(formatParamNumber(2000.0f), "2000");
    EXPECT_EQ(formatParamNumber(-4.0f), "-4");
    EXPECT_EQ(formatParamNumber(0.0f), "0");
    EXPECT_EQ(describeSceneParam(KnobScene::k_params[0]), "liveGain 1.5 0 10");
}

// Plain numbers, never an exponent, to about a thousandth of the range.
TEST(SceneParams, SlidersShowPlainNumbersWithThePrecisionTheRangeNeeds)
{
    struct Case
    {
        float min, max, value;
        const char* shown;
    };
    // A thousandth of the range 0 to 100 is 0.1, hence one decimal; for -20 to 20 it is 0.04,
    // hence two. The last row has an empty range, which must still yield a usable format.
    const Case cases[] = {
        {0.0f, 5000.0f, 2000.0f, "2000"},  {0.0f, 10000.0f, 500.0f, "500"},
        {0.0f, 100.0f, 8.5f, "8.5"},       {-20.0f, 20.0f, -4.0f, "-4.00"},
        {0.0f, 1.0f, 0.1f, "0.100"},       {0.1f, 10.0f, 2.0f, "2.000"},
        {0.0f, 0.01f, 0.005f, "0.005000"}, {1.0f, 1.0f, 1.0f, "1.000"},
    };
    for (const Case& c : cases)
    {
        SceneParam param{"p", "P", c.value, c.min, c.max, ParamTiming::Live};
        char shown[32];
        std::snprintf(shown, sizeof(shown), sliderFormat(param).c_str(), c.value);
        EXPECT_STREQ(shown, c.shown) << c.min << " to " << c.max;
    }
}

TEST(SceneParams, AssignmentsTakeOnlyValuesTheRowAccepts)
{
    struct Case
    {
        const char* assignment;
        bool accepted;
    };
    // Both bounds are accepted, and 1e1 reads as 10. The count row refuses 4.5 for not being
    // whole, although it lies within 1 to 9.
    const Case cases[] = {
        {"liveGain=0", true},       {"liveGain=10", true},   {"liveGain=2.25", true},
        {"liveGain=10.001", false}, {"liveGain=-1", false},  {"liveGain=1e1", true},
        {"liveGain=inf", false},    {"liveGain=nan", false}, {"liveGain=", false},
        {"liveGain", false},        {"liveGain=1x", false},  {"builtCount=4", true},
        {"builtCount=4.5", false},  {"builtCount=0", false}, {"noSuch=1", false},
    };
    for (const Case& c : cases)
    {
        SceneParamValues values(KnobScene::k_params);
        std::string error;
        EXPECT_EQ(values.Assign(c.assignment, "knobs", error), c.accepted) << c.assignment;
        if (c.accepted)
            continue;
        EXPECT_NE(error.find("knobs"), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        EXPECT_TRUE(values.AtDefaults()) << c.assignment;
    }
}

TEST(SceneParams, LiveValuesActAtOnceAndTheOthersWhenTheSceneIsBuiltAgain)
{
    Shell shell(k_entries);
    std::string error;
    // Stored before Start, because the constructor that Start runs reads builtCount.
    ASSERT_TRUE(shell.ParamValues(0).Assign("builtCount=7", "knobs", error));
    shell.Start();
    auto& scene = *static_cast<KnobScene*>(shell.CurrentTest());
    EXPECT_EQ(scene.m_builtCount, 7.0f);

    SceneParamValues& values = *shell.CurrentParams();
    values[KnobScene::LiveGain] = 4.0f;
    values[KnobScene::BuiltCount] = 2.0f;
    shell.RunFrame();
    EXPECT_EQ(scene.m_gainSeen, 4.0f);
    EXPECT_EQ(scene.m_builtCount, 7.0f);

    shell.Restart();
    // Restart builds a new object, so the pointer is fetched again instead of reusing scene.
    auto& rebuilt = *static_cast<KnobScene*>(shell.CurrentTest());
    EXPECT_EQ(rebuilt.m_builtCount, 2.0f);
    shell.RunFrame();
    EXPECT_EQ(rebuilt.m_gainSeen, 4.0f) << "a restart keeps the values";
}

TEST(SceneParams, ResetGivesTheDefaultsAndRebuildsOnlyForRestartValues)
{
    Shell shell(k_entries);
    shell.Start();
    SceneParamValues& values = *shell.CurrentParams();
    values[KnobScene::LiveGain] = 4.0f;
    ::Test* before = shell.CurrentTest();
    shell.ResetParams();
    EXPECT_TRUE(values.AtDefaults());
    EXPECT_EQ(shell.CurrentTest(), before) << "a live value needs no rebuild";

    values[KnobScene::BuiltCount] = 8.0f;
    // The running scene must first be built with 8, so that the 3 seen after the reset proves a
    // rebuild.
    shell.Restart();
    shell.ResetParams();
    EXPECT_EQ(static_cast<KnobScene*>(shell.CurrentTest())->m_builtCount, 3.0f);
}

TEST(SceneParams, AScenePastTheTableOrBuiltAloneRunsAtItsDefaults)
{
    KnobScene alone;
    EXPECT_EQ(alone.m_builtCount, 3.0f);

    Shell shell(k_entries);
    // Chosen before Start, so Start builds the entry without a table; CurrentParams still returns
    // an object, with no rows.
    shell.testIndex = 1;
    shell.Start();
    EXPECT_EQ(shell.CurrentParams()->Table().count, 0);
    EXPECT_EQ(static_cast<KnobScene*>(shell.CurrentTest())->m_builtCount, 3.0f);
}
