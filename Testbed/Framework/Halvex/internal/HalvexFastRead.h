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

// The library's own text read back one object at a time as it is written, by the rules the
// reader applies to the whole document: the world's settings, then each body and each joint in
// their order. What joints refer to (their bodies, their masses, a gear's joints) is kept from
// one to the next, so the rules that span objects hold as they do for the whole document.
class ReadBack
{
  public:
    ReadBack();
    // A document of the world's settings alone, without the lists.
    bool settings(const std::string& text);
    bool body(size_t index, const char* text, size_t length);
    // Joints come after every body, in the reader's joint list order.
    bool joint(size_t index, const char* text, size_t length);
    // Why the last refused object was refused.
    const Refusal& refusal() const { return m_refusal; }

  private:
    // The object's text as m_document, which takes the place of the one before.
    bool parsed(const char* text, size_t length);

    // One document, its room kept from one object to the next.
    std::vector<char> m_room;
    rapidjson::MemoryPoolAllocator<> m_allocator;
    rapidjson::Document m_document;
    SceneDecoder<RapidNode> m_decoder;
    JointContext m_context;
    Refusal m_refusal;
};
} // namespace halvex
