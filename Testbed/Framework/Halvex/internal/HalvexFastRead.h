// Reading a document's text: JsonCpp's grammar, RapidJSON's document, one decoder.
#pragma once

#include "HalvexDecoder.h"
#include "HalvexPlan.h"

#include <functional>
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

// The library's own document read back as it is written, by the rules the reader applies to
// the whole document: the world's settings (as text), then each joint in their order, as the
// values the writer gives them to a document, spelled as the reader takes their text, against
// the bodies as the reader takes them. What joints refer to (their bodies, their masses, a
// gear's joints) is kept from one to the next, so the rules that span objects hold as they do
// for the whole document.
class ReadBack
{
  public:
    using Write = std::function<void(rapidjson::Document& document)>;

    ReadBack();
    // A document of the world's settings alone, without the lists.
    bool settings(const std::string& text);
    // Every body, in their order, before the joints.
    void addBody(const BodyPlan& body);
    // Joints come after every body, in the reader's joint list order.
    bool joint(size_t index, const Write& write);
    // Why the last refused object was refused.
    const Refusal& refusal() const { return m_refusal; }

  private:
    // The written values as m_document, which takes the place of the one before.
    void populate(const Write& write);

    // One document, its room kept from one object to the next.
    std::vector<char> m_room;
    rapidjson::MemoryPoolAllocator<> m_allocator;
    rapidjson::Document m_document;
    SceneDecoder<RapidNode> m_decoder;
    JointContext m_context;
    Refusal m_refusal;
};
} // namespace halvex
