// Reading a document through RapidJSON, with JsonCpp's verdicts: a document
// RapidJSON would read differently from JsonCpp is handed back to the JsonCpp
// path instead of being decoded here.
#pragma once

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

// The text is left as it was.
FastRead fastRead(const std::string& text, ScenePlan& scene, std::string& error);
} // namespace halvex
