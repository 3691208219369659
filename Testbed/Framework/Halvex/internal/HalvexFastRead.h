// Reading a document through RapidJSON, with JsonCpp's verdicts: a document
// RapidJSON would read differently from JsonCpp is handed back to the JsonCpp
// path instead of being decoded here.
#pragma once

#include "HalvexDecoder.h"
#include "HalvexPlan.h"

#include <string>

namespace halvex
{
enum class FastRead
{
    decoded, // the plan is complete
    refused, // the document parses but is not a scene; the error says why
    fallBack // read it with JsonCpp: it refuses it, or it may read it differently
};

// Parses the text in place: afterwards it holds what RapidJSON left of it.
FastRead fastReadInPlace(std::string& text, ScenePlan& scene, Refusal& refusal);
// Parses the text where it lies and leaves it as it was.
FastRead fastRead(const char* text, size_t length, ScenePlan& scene, Refusal& refusal);
} // namespace halvex
