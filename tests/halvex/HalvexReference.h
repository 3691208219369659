// The reading path the fast reader must agree with, as it was before it:
// JsonCpp's Reader after any UTF-8 byte-order mark, then the Json::Value
// decoder. Shared by the differential
// tests and the differential fuzz target.
#pragma once

#include "Halvex.h"

#include <functional>
#include <iostream>
#include <sstream>
#include <string>

namespace halvexreference
{
inline b2World* readWithJsonCpp(Halvex& halvex, const std::string& text)
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    Json::Value root;
    Json::Reader reader;
    std::string errors;
    const std::string byteOrderMark = "\xEF\xBB\xBF";
    size_t start =
        text.compare(0, byteOrderMark.size(), byteOrderMark) == 0 ? byteOrderMark.size() : 0;
    try
    {
        if (reader.parse(text.data() + start, text.data() + text.size(), root, true))
        {
            return halvex.j2b2World(root);
        }
        errors = reader.getFormattedErrorMessages();
    }
    catch (const std::exception& error)
    {
        errors = std::string("* ") + error.what() + "\n";
    }
#pragma GCC diagnostic pop
    std::cout << "Failed to parse string\n" << errors;
    return nullptr;
}

// What a reading path made of a document: its message and the world written
// back in both spellings.
struct Verdict
{
    std::string output;
    std::string hex;
    std::string decimal;

    bool operator==(const Verdict& other) const
    {
        return output == other.output && hex == other.hex && decimal == other.decimal;
    }
};

inline std::string printedTo(const std::function<void()>& action)
{
    std::ostringstream captured;
    std::streambuf* previous = std::cout.rdbuf(captured.rdbuf());
    action();
    std::cout.rdbuf(previous);
    return captured.str();
}

inline Verdict verdictOf(const std::string& text, bool twoSidedChains, bool fast)
{
    Halvex halvex(false);
    halvex.setTwoSidedChains(twoSidedChains);
    b2World* world = nullptr;
    Verdict verdict;
    verdict.output = printedTo(
        [&] { world = fast ? halvex.readFromString(text) : readWithJsonCpp(halvex, text); });
    if (world)
    {
        verdict.hex = halvex.writeToString(world);
        Halvex decimal(true);
        verdict.decimal = decimal.writeToString(world);
        delete world;
    }
    return verdict;
}
} // namespace halvexreference
