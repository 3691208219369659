// The fast reader and the JsonCpp path give the same world, written back byte
// for byte in both spellings, or the same message. (Every document the other
// scene-file tests load is compared too, in load().)
#include "EveryKindWorld.h"
#include "HalvexTestSupport.h"

#include <cstdio>
#include <dirent.h>
#include <vector>

using namespace halvextest;

namespace
{
// x is pasted in as raw JSON text: a string has to bring its own quotes, and broken text breaks
// the whole document.
std::string withGravity(const std::string& x)
{
    return "{\"gravity\": {\"x\": " + x + ", \"y\": 0}}";
}

// One value in every place a field reader reads it.
std::vector<std::string> inEveryField(const std::string& value)
{
    // The fields are chosen for their different readers: float, flag, integer, string, vertex
    // array element and body index. The text around the value is valid, so a disagreement comes
    // from the value or from how its text runs into what follows.
    return {
        withGravity(value),
        "{\"allowSleep\": " + value + "}",
        "{\"body\": [ {\"type\": " + value + "} ]}",
        "{\"body\": [ {\"type\": 2, \"name\": " + value + "} ]}",
        "{\"body\": [ {\"type\": 2, \"fixture\": [ {\"filter-maskBits\": " + value +
            ", \"circle\": {\"radius\": 1}} ]} ]}",
        "{\"body\": [ {\"type\": 2, \"fixture\": [ {\"sensor\": " + value +
            ", \"circle\": {\"radius\": 1}} ]} ]}",
        "{\"body\": [ {\"type\": 2, \"fixture\": [ {\"polygon\": {\"vertices\": {\"x\": [0, 1, " +
            value + "], \"y\": [0, 0, 1]}}} ]} ]}",
        "{\"body\": [ {\"type\": 2}, {\"type\": 2} ], \"joint\": [ {\"type\": \"revolute\", "
        "\"bodyA\": " +
            value + ", \"bodyB\": 1} ]}",
    };
}

void expectAgreementOnFolder(const std::string& folder)
{
    DIR* directory = opendir(folder.c_str());
    if (!directory)
    {
        // GTEST_SKIP returns from this helper only. The calling test goes on, so a second folder
        // is still compared when the first is absent.
        GTEST_SKIP() << folder << " is not here";
    }
    int documents = 0;
    while (dirent* entry = readdir(directory))
    {
        // Leaves out "." and ".." as well as hidden files.
        if (entry->d_name[0] == '.')
        {
            continue;
        }
        std::string text = readText(folder + "/" + entry->d_name);
        // The text is first a document of its own, where only the grammar and the kind of root
        // matter. Inside the fields below, the same bytes also reach the conversion to a float,
        // integer, flag or name.
        expectSameVerdict(text);
        // The same text as a value inside a scene, where the decoder reads it.
        for (const std::string& document : inEveryField(text))
        {
            expectSameVerdict(document);
        }
        ++documents;
    }
    closedir(directory);
    // Without this count an empty folder would pass with nothing compared.
    EXPECT_GT(documents, 0);
}
} // namespace

TEST(Differential, NumbersReadAsJsonCppReadsThem)
{
    // Many entries stand in pairs around a limit. 3.4028235e38 rounds to the largest float and
    // 3.4028236e38 overflows it; 1.7976931348623158e308 still rounds to the largest double and
    // ...159e308 does not. 7.006492321624085e-46 lies about halfway between 0 and the smallest
    // float, and the long 1.000... is exactly 1 + 2^-53, a tie between two doubles. The integers
    // go one past the signed and unsigned 32-bit and 64-bit ranges. "1." and "01" are not numbers
    // in strict JSON, so here JsonCpp's behaviour decides.
    const char* numbers[] = {
        "0",
        "-0",
        "-0.0",
        "1.",
        "01",
        "2.0",
        "1e2",
        "1E+2",
        "-1e-2",
        "0.1",
        "0.30000000000000004",
        "3.4028235e38",
        "3.4028236e38",
        "-3.5e38",
        "1e-46",
        "7.006492321624085e-46",
        "1e-310",
        "4.9e-324",
        "2.4703282292062327e-324",
        "2.4703282292062328e-324",
        "1e-400",
        "1e400",
        "1.7976931348623157e308",
        "1.7976931348623158e308",
        "1.7976931348623159e308",
        "2147483647",
        "2147483648",
        "-2147483648",
        "-2147483649",
        "4294967295",
        "4294967296",
        "9223372036854775807",
        "9223372036854775808",
        "-9223372036854775808",
        "-9223372036854775809",
        "18446744073709551615",
        "18446744073709551616",
        "123456789012345678901234567890",
        "1.00000000000000011102230246251565404236316680908203125",
        "2147483647.5",
        "-2147483648.9",
        "65536.0",
        "-1",
        "true",
        "false",
        "null",
        "\"3F800000\"",
        "\"3f80000\"",
        "\"7F800000\"",
        "\"x\"",
        "[]",
        "{}",
        "{\"x\": 1}",
        "\"\\u0000\"",
    };
    for (const char* number : numbers)
    {
        for (const std::string& document : inEveryField(number))
        {
            expectSameVerdict(document);
        }
    }
}

TEST(Differential, TextThatGrammarsOftenReadDifferentlyReadsAsJsonCppReadsIt)
{
    // No expected result is listed, because JsonCpp's own reading is the standard: a text it
    // refuses must be refused with the same message, and one it takes must give the same world. A
    // new case needs only its text.
    const char* documents[] = {
        // comments JsonCpp refuses
        "{\"body\":[{\"type\":2}],\"joint\":[ // a\n // b\n ]}",
        "{\"gravity\" /*c*/ : {\"x\": 1}}",
        "{\"gravity\": {\"x\": 1}, \"body\": [ /*c*/ ]}",
        "{\"body\": [ //c\n ]}",
        "{\"body\": [ /*a*/ /*b*/ ]}",
        // comments both accept
        "/*c*/{\"gravity\": {\"x\": /*c*/ 1} //c\n}//",
        "{\"body\": [ /*c*/ {\"type\": 2} /*c*/ ] /*c*/}",
        // a lone carriage return ends a // comment for JsonCpp only
        "{\"allowSleep\": true //x\r, \"warmStarting\": true \n}",
        "{\"allowSleep\": true //x\r\n, \"warmStarting\": true}",
        // trailing text, a byte-order mark (both skip it), trailing commas
        "{\"allowSleep\": true} trailing",
        "{\"allowSleep\": true}/",
        "\xEF\xBB\xBF{\"allowSleep\": true}",
        "{\"\": 1,}",
        "{\"a\": 1,}",
        "[1,]",
        // control characters and escapes in strings
        "{\"body\": [ {\"type\": 2, \"name\": \"tab\there\"} ]}",
        "{\"body\": [ {\"type\": 2, \"name\": \"\\ud800\\u0041\"} ]}",
        "{\"body\": [ {\"type\": 2, \"name\": \"\\udc00\"} ]}",
        "{\"body\": [ {\"type\": 2, \"name\": \"\\ud83d\\ude00 \xff\xfe\"} ]}",
        // duplicate keys: the last one wins
        "{\"gravity\": {\"x\": 1}, \"gravity\": {\"x\": 2, \"x\": 3}}",
        "{\"body\": [ {\"type\": 2, \"type\": 0, \"name\": \"a\", \"name\": \"b\"} ], "
        "\"body\": [ {\"type\": 1} ]}",
        "",
        " ",
        "nul",
        "{",
        "{\"body\": [ {\"type\": 2} ]",
    };
    for (const char* document : documents)
    {
        expectSameVerdict(document);
    }
    // a NUL byte ends the text for JsonCpp's tokens but not inside its strings
    expectSameVerdict(std::string("{\"body\": [ {\"type\": 2, \"name\": \"a\0b\"} ]}", 39));
}

// The reader skips spaces and plain string bytes in runs: every run cut at every byte, so that
// the text ends inside it, right after it or on the byte that stops it (a quote, an escape, a
// control character). Read from a buffer of exactly the text, as the memory checker sees it.
TEST(Differential, RunsCutAtEveryByteReadAsJsonCppReadsThem)
{
    const std::string document =
        "{\n        \"body\" :         [ {\"type\" : 2,        \"name\":\"a "
        "plain run of bytes\\\"\\\\\x01\"\t\r\n}, -1.5e+3, 7 ]\n}        "
        "\n                ";
    // Starts at one byte and includes the full length, so the last round reads the uncut document.
    for (size_t at = 1; at <= document.size(); ++at)
    {
        std::string text = document.substr(0, at);
        expectSameVerdict(text);
        // A std::string keeps a terminating NUL after its text, which would hide a read one byte
        // too far. The vector holds exactly the cut bytes, so such a read leaves its storage.
        std::vector<char> exact(text.begin(), text.end());
        Halvex halvex(false);
        Loaded fromBuffer;
        Loaded fromString;
        fromBuffer.output =
            printedBy([&] { fromBuffer.world = halvex.readFromBuffer(exact.data(), at); });
        fromString.output = printedBy([&] { fromString.world = halvex.readFromString(text); });
        // expectSameVerdict has already compared the string's reading with JsonCpp's, so here it
        // is enough that the buffer gives the same messages and agrees on whether there is a
        // world.
        EXPECT_EQ(fromString.output, fromBuffer.output) << text;
        EXPECT_EQ(fromString.world == nullptr, fromBuffer.world == nullptr) << text;
    }
}

// A line or block comment at every byte of documents that hold every kind of token.
TEST(Differential, CommentsAnywhereReadAsJsonCppReadsThem)
{
    // The first document is short and plain. The second adds signs, exponents, hex text, an
    // escape, literals and nested objects, so that the insertion also falls inside those tokens.
    const char* documents[] = {
        "{\"body\":[{\"type\":2}],\"joint\":[]}",
        "{\"gravity\":{\"x\":-1.5e1,\"y\":\"C1200000\"},\"body\":[{\"type\":0,\"name\":"
        "\"a\\u00e9\","
        "\"fixture\":[{\"circle\":{\"radius\":1}}]},{\"type\":2,\"active\":false}],"
        "\"joint\":[{\"type\":\"weld\",\"bodyA\":0,\"bodyB\":1,\"name\":\"w\"}],\"x\":[null,true]}",
    };
    for (const std::string document : documents)
    {
        for (const char* comment : {"//c\n", "/*c*/", "/**/", "//\r", "/*/", "/"})
        {
            for (size_t at = 0; at <= document.size(); ++at)
            {
                // The cut may fall inside a token. Within -1.5e1 it splits the number, and within
                // a name the inserted characters become part of the string, including the raw line
                // feed of "//c\n".
                expectSameVerdict(document.substr(0, at) + comment + document.substr(at));
            }
        }
    }
}

TEST(Differential, DeepNestingNeverOverflowsAndAgrees)
{
    // The depths lie just below, on and just above 900 and 1000, the latter being JsonCpp's
    // default nesting limit. 100000 is far beyond both, where a reader that recursed without a
    // limit could exhaust the stack.
    for (int depth : {899, 900, 901, 999, 1000, 1001, 100000})
    {
        expectSameVerdict(std::string(static_cast<size_t>(depth), '[') +
                          std::string(static_cast<size_t>(depth), ']'));
        std::string objects;
        for (int i = 0; i < depth; ++i)
        {
            // Each round opens one object, so the closing braces below number exactly depth: two
            // rounds give {"name":{"name":1}}.
            objects += "{\"name\":";
        }
        expectSameVerdict(objects + "1" + std::string(static_cast<size_t>(depth), '}'));
        // Here the nest is the value of a known field, not the root. The root object, the body
        // array and the body object add three levels, so 899 brackets reach depth 902.
        expectSameVerdict(
            "{\"body\": [ {\"name\": " + std::string(static_cast<size_t>(depth), '[') +
            std::string(static_cast<size_t>(depth), ']') + "} ]}");
    }
}

TEST(Differential, FilesReadAsTheirTextReads)
{
    std::string path = testing::TempDir() + "halvex_differential.json";
    const char* documents[] = {
        "{\"body\": [ {\"type\": 2, \"name\": \"a\"} ]}",
        "{\"gravity\" /*c*/ : {\"x\": 1}}",
        "{\"body\": [ {\"type\": 2, \"name\": \"esc\\\"aped\"} ], \"joint\": [1,]}",
        "{\"body\": [ {\"type\": 7} ]}",
    };
    for (const char* document : documents)
    {
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // before readFromFile opens it.
        std::ofstream(path, std::ios::binary) << document;
        // Each side reads and writes back with a Halvex of its own, so nothing kept from the
        // file's reading can reach the reference's text.
        Halvex fromFile(false);
        b2World* world = nullptr;
        std::string output = printedBy([&] { world = fromFile.readFromFile(path.c_str()); });
        std::string written = world ? fromFile.writeToString(world) : "";
        // The world has to be written before this. After a refused document the pointer is null
        // and delete does nothing.
        delete world;

        Halvex reference(false);
        std::string expected =
            printedBy([&] { world = halvexreference::readWithJsonCpp(reference, document); });
        std::string expectedWritten = world ? reference.writeToString(world) : "";
        delete world;
        // The two messages differ in one place: the reference says "string" where the file reader
        // gives the path. 22 is the length of "Failed to parse string" without its line feed,
        // which therefore stays. Messages without that line are compared unchanged.
        size_t header = expected.find("Failed to parse string\n");
        if (header != std::string::npos)
        {
            expected.replace(header, 22, "Failed to parse " + path);
        }
        EXPECT_EQ(expected, output) << document;
        EXPECT_EQ(expectedWritten, written) << document;
    }
    std::remove(path.c_str());
}

TEST(Differential, ConformanceSuiteDocumentsAgree)
{
    std::string suite = std::string(SHARED_DATA_DIR) + "/json-test-suite";
    expectAgreementOnFolder(suite + "/test_parsing");
    expectAgreementOnFolder(suite + "/test_transform");
}

TEST(Differential, FuzzRegressionsAgree)
{
    expectAgreementOnFolder(std::string(TEST_SOURCE_DIR) + "/fuzz-regressions");
}

TEST(Differential, GeneratedWorldsInBothSpellingsAgree)
{
    for (unsigned seed = 1; seed <= 300; ++seed)
    {
        for (bool decimal : {false, true})
        {
            Halvex halvex(decimal);
            // The Halvex that helped to build the world also writes it. As the later declaration,
            // the world is destroyed first.
            std::unique_ptr<b2World> world = everykind::steppedWorld(seed, halvex);
            std::string text = halvex.writeToString(world.get());
            // The texts here are the writer's own, so its spelling of generated worlds is checked
            // against both readers, in hex and in decimal for the same seed.
            expectSameVerdict(text, seed % 2 == 0);
        }
    }
}
