// Spelling of scalars, vectors and vertex lists.
#include "HalvexCodec.h"
#include "HalvexNumbers.h"
#include "HalvexTestSupport.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

// Checks how floats, vectors and vertex arrays become hex text, decimal text or JSON values, and
// how they read back, without building a world. The hex tests set the lenient hexToFloat beside
// the strict parseHex, which refuses whatever is not exactly eight hex digits. The JSON tests
// write through Halvex objects in hex or decimal mode, and read hand-written documents through
// static readers that fall back to a default or to zero. The last test holds appendFloat17 to the
// text that general gives with 17 digits.
TEST(Codec, HexDigitsOfKnownFloats)
{
    // The text is the float's bit pattern, highest digit first: -10 is -1.25 * 2^3, so sign 1,
    // exponent 127 + 3 = 0x82 and fraction .25 give C1200000.
    const struct
    {
        float value;
        const char* hex;
    } cases[] = {{0.5f, "3F000000"},  {-10.0f, "C1200000"}, {0.3f, "3E99999A"},
                 {-2.5f, "C0200000"}, {1.0f, "3F800000"},   {-0.0f, "80000000"}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.hex, Halvex::floatToHex(c.value));
        // Float equality takes -0.0f and 0.0f as equal, so the sign of zero is pinned by the text
        // comparison above.
        EXPECT_EQ(c.value, Halvex::hexToFloat(c.hex)) << c.hex;
    }
}

TEST(Codec, HexDecodingOfShortOrForeignTextStaysInBounds)
{
    // Digits missing at the end count as zeros: "3F" reads as 3F000000, which is 0.5.
    EXPECT_EQ(Halvex::hexToFloat("3F000000"), Halvex::hexToFloat("3F"));
    EXPECT_EQ(Halvex::hexToFloat("3F800000"), Halvex::hexToFloat("3f800000"));
    EXPECT_EQ(0.0f, Halvex::hexToFloat(""));
}

// In each of the eight places every byte is tried: the 22 hex digits are read as their value,
// any other byte refuses the text.
TEST(Codec, EachPlaceOfAHexFloatTakesHexDigitsOnly)
{
    const std::string digits = "0123456789abcdefABCDEF";
    for (int place = 0; place < 8; ++place)
    {
        for (int byte = 0; byte < 256; ++byte)
        {
            std::string text = "3F800000";
            text[static_cast<size_t>(place)] = static_cast<char>(byte);
            // std::string::find looks at the 22 characters only, so byte 0 is not found; strchr
            // would match the terminator and count it as a digit.
            size_t digit = digits.find(static_cast<char>(byte));
            float value = 0.0f;
            bool read = halvex::codec::parseHex(text.data(), text.data() + text.size(), value);
            ASSERT_EQ(digit != std::string::npos, read) << place << " " << byte;
            if (read)
            {
                // A to F stand at 16 to 21, after the lower-case letters, so 6 is taken off: 'C'
                // is found at 18 and means 12.
                uint32_t nibble = static_cast<uint32_t>(digit < 16 ? digit : digit - 6);
                // Clears one nibble of 1.0f and puts the digit there. Place 2 with 'C': the mask
                // 0x00F00000 leaves 0x3F000000, and 12 << 20 makes 0x3FC00000, which is 1.5.
                uint32_t bits =
                    (0x3F800000u & ~(0xF0000000u >> (4 * place))) | (nibble << (4 * (7 - place)));
                float expected = 0.0f;
                std::memcpy(&expected, &bits, sizeof expected);
                EXPECT_EQ(0, std::memcmp(&expected, &value, sizeof value)) << text;
            }
        }
    }
    float value = 0.0f;
    // The length must be exactly eight: one digit more or one fewer is refused, although the
    // digits themselves are good.
    const char* nine = "3F8000000";
    EXPECT_FALSE(halvex::codec::parseHex(nine, nine + 9, value));
    EXPECT_FALSE(halvex::codec::parseHex(nine, nine + 7, value));
}

TEST(Codec, ScalarsZeroAndOneAreIntegersInBothModes)
{
    for (bool decimal : {false, true})
    {
        Halvex halvex(decimal);
        Json::Value object;
        halvex.floatToJson("zero", 0.0f, object);
        halvex.floatToJson("negativeZero", -0.0f, object);
        halvex.floatToJson("one", 1.0f, object);
        halvex.floatToJson("half", 0.5f, object);
        halvex.floatToJson("nan", NAN, object);
        EXPECT_TRUE(object["zero"].isInt());
        EXPECT_TRUE(object["negativeZero"].isInt());
        EXPECT_EQ(1, object["one"].asInt());
        EXPECT_TRUE(object["one"].isInt());
        if (decimal)
        {
            EXPECT_TRUE(object["half"].isDouble() && !object["half"].isIntegral());
            EXPECT_EQ(0.5, object["half"].asDouble());
        }
        else
        {
            EXPECT_EQ("3F000000", object["half"].asString());
            EXPECT_EQ("7FC00000", object["nan"].asString());
        }
    }
}

TEST(Codec, VectorsAndVertexLists)
{
    Halvex hex(false);
    Halvex decimal(true);
    Json::Value h;
    Json::Value d;
    // Two zero parts, whatever their sign, collapse to one integer instead of an object with x and
    // y.
    hex.vecToJson("zero", b2Vec2(0.0f, -0.0f), h);
    hex.vecToJson("v", b2Vec2(1.0f, 0.0f), h);
    hex.vecToJson("vertices", b2Vec2(1.0f, 0.0f), h, 0);
    decimal.vecToJson("vertices", b2Vec2(1.0f, 0.0f), d, 0);
    // The last argument is the place in the list, so this second call extends the x and y arrays
    // that index 0 began.
    decimal.vecToJson("vertices", b2Vec2(0.25f, 2.0f), d, 1);

    EXPECT_TRUE(h["zero"].isInt());
    EXPECT_EQ(1, h["v"]["x"].asInt());
    EXPECT_TRUE(h["v"]["y"].isInt());
    // In a vertex list 1 keeps the mode's float spelling, unlike the scalar and plain vector
    // above, which shorten it to an integer.
    EXPECT_EQ("3F800000", h["vertices"]["x"][0].asString());
    EXPECT_TRUE(h["vertices"]["y"][0].isInt());
    // type() is asked because isInt() also holds for a real with a whole value such as 1.0.
    EXPECT_EQ(Json::realValue, d["vertices"]["x"][0].type());
    EXPECT_EQ(2.0, d["vertices"]["y"][1].asDouble());
}

TEST(Codec, ReadingScalarsAndVectors)
{
    Json::Value object = halvextest::parse(R"({
        "hexOne": "3F800000", "hexMinusTen": "C1200000", "decimal": 0.25, "integer": 3,
        "null": null, "seven": 7, "vec": {"x": "3F000000"}, "nullVec": null,
        "maxAsPrinted": 3.40282347e38, "maxShortest": -3.4028235e38,
        "vertices": {"x": [1, "40000000", 3.5, 4], "y": [5, 6, 7]}
    })");
    EXPECT_EQ(1.0f, Halvex::jsonToFloat("hexOne", object));
    EXPECT_EQ(-10.0f, Halvex::jsonToFloat("hexMinusTen", object));
    EXPECT_EQ(0.25f, Halvex::jsonToFloat("decimal", object));
    EXPECT_EQ(3.0f, Halvex::jsonToFloat("integer", object));
    EXPECT_EQ(9.0f, Halvex::jsonToFloat("null", object, 9.0f));
    EXPECT_EQ(9.0f, Halvex::jsonToFloat("missing", object, 9.0f));
    // Every decimal that rounds to a finite float reads as that float.
    EXPECT_EQ(FLT_MAX, Halvex::jsonToFloat("maxAsPrinted", object));
    // As a double, 3.4028235e38 is a little above FLT_MAX and only rounding brings it back, so a
    // range check made before the rounding would refuse it.
    EXPECT_EQ(-FLT_MAX, Halvex::jsonToFloat("maxShortest", object));

    // The default serves only a missing key. A number or null in the vector's place gives the zero
    // vector, while jsonToFloat answers null with its default.
    EXPECT_EQ(b2Vec2(0.0f, 0.0f), Halvex::jsonToVec("seven", object, -1, b2Vec2(4, 4)));
    EXPECT_EQ(b2Vec2(0.5f, 0.0f), Halvex::jsonToVec("vec", object));
    EXPECT_EQ(b2Vec2(0.0f, 0.0f), Halvex::jsonToVec("nullVec", object, -1, b2Vec2(4, 4)));
    EXPECT_EQ(b2Vec2(4.0f, 4.0f), Halvex::jsonToVec("missing", object, -1, b2Vec2(4, 4)));

    // The index picks from both arrays: x[1] is "40000000", hex for 2, and y[1] is 6. At index 3
    // the shorter y array has run out and gives 0.
    EXPECT_EQ(b2Vec2(2.0f, 6.0f), Halvex::jsonToVec("vertices", object, 1));
    EXPECT_EQ(b2Vec2(4.0f, 0.0f), Halvex::jsonToVec("vertices", object, 3));
}

TEST(Codec, LenientReadersNeverThrowOnWrongKinds)
{
    Json::Value object = halvextest::parse(R"({"array": [1], "object": {"x": []}, "text": 5})");
    EXPECT_EQ(2.0f, Halvex::jsonToFloat("array", object, 2.0f));
    EXPECT_EQ(0.0f, Halvex::jsonToVec("object", object).x);
    // Here the parent itself is an array. JsonCpp does not allow looking up a name in one, so the
    // kind has to be tested before the key.
    EXPECT_EQ(2.0f, Halvex::jsonToFloat("x", object["array"], 2.0f));
    EXPECT_EQ(b2Vec2(0.0f, 0.0f), Halvex::jsonToVec("object", object, 0));
}

// The writer's own spelling of a float must be the general conversion's, digit for digit: the
// ends of the range, both sides of each switch between fixed and scientific, exact ties, and a
// spread of bit patterns over every exponent.
TEST(Codec, FloatDigitsAreTheGeneralConversions)
{
    auto expectSame = [](float value)
    {
        std::string fast;
        halvex::numbers::appendFloat17(fast, value);
        // A failed ASSERT leaves only this lambda, so the loops below go on to the next value.
        // Comparing text also lets NaN match itself.
        ASSERT_EQ(halvex::numbers::general(static_cast<double>(value), 17), fast) << value;
    };
    const float cases[] = {
        0.0f,       -0.0f,   1.0f,         -1.0f,       0.1f,        0.3f,        1e-4f,
        9.9999e-5f, 1e-5f,   1e16f,        1e17f,       9.99999e16f, 1.5e17f,     FLT_MAX,
        -FLT_MAX,   FLT_MIN, FLT_TRUE_MIN, 1e-15f,      1e-16f,      16777216.0f, 16777215.0f,
        0.5f,       2.5f,    1e7f,         123456.789f, INFINITY,    -INFINITY,   NAN};
    for (float value : cases)
    {
        expectSame(value);
    }
    // One exponent covers 2^23 patterns, so each gets about 8388608 / 65521 = 128 samples for
    // either sign.
    const uint32_t k_stride = 65521; // a prime: every exponent, and many mantissas of each
    // The counter has 64 bits because a 32-bit one would wrap round and never pass UINT32_MAX.
    for (uint64_t bits = 0; bits <= UINT32_MAX; bits += k_stride)
    {
        float value;
        uint32_t pattern = static_cast<uint32_t>(bits);
        std::memcpy(&value, &pattern, sizeof value);
        expectSame(value);
    }
}
