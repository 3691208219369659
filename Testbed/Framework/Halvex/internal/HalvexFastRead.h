// Reading a document's text: JsonCpp's grammar, RapidJSON's document, one decoder.
#pragma once

#include "HalvexDecoder.h"
#include "HalvexPlan.h"

#include <string>
#include <vector>

namespace halvex
{
enum class FastRead
{
    decoded, // the plan is complete
    refused, // the text is refused; the refusal says why
    notJson  // JsonCpp refuses the text too: its messages say why
};

// Parses the text where it lies and leaves it as it was. The warnings are the decoder's.
FastRead fastRead(const char* text, size_t length, const ReadRules& rules, ScenePlan& scene,
                  Refusal& refusal, std::vector<std::string>& warnings);
} // namespace halvex
