// The reading path the fast reader must agree with, as it was before it:
// JsonCpp's Reader after any UTF-8 byte-order mark, then the Json::Value
// decoder. Shared by the differential
// tests and the differential fuzz target.
#pragma once

#include "Halvex.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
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

// The library reads every decimal from its text, rounded once to the nearest float; a
// Json::Value holds the double nearest to it, which the reference rounds to a float a second
// time. Where a decimal's double lies exactly between two floats the two differ by one place
// (or by refusal at the float range's end): that is the one difference meant, and a text that
// holds such a number is beyond what the reference can judge.
inline bool roundsTwiceDifferently(const std::string& text)
{
    auto inNumber = [](char c) { return (c >= '0' && c <= '9') || std::strchr(".eE+-", c); };
    for (size_t at = 0; at < text.size();)
    {
        if (!inNumber(text[at]) || text[at] == '.' || text[at] == 'e' || text[at] == 'E')
        {
            ++at;
            continue;
        }
        size_t end = at + 1;
        while (end < text.size() && text[end] != '\0' && inNumber(text[end]))
        {
            ++end;
        }
        std::string token = text.substr(at, end - at);
        at = end;
        double twice = std::strtod(token.c_str(), nullptr);
        float once = std::strtof(token.c_str(), nullptr);
        if (static_cast<float>(twice) != once && !std::isnan(once))
        {
            return true;
        }
    }
    return false;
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
