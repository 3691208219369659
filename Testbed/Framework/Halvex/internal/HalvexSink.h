// Where the writer puts a document: into a Json::Value (b2j), or straight into
// text laid out as JsonCpp's styled writers lay out that value, with no tree
// in between. The writer says what each object holds once, for both.
// The text is written in key order, so an object's or an array's fill may run after the call
// that hands it over has returned: a fill holds what it needs by value.
#pragma once

#include "Halvex.h"
#include "HalvexCodec.h"
#include "HalvexDecoder.h"
#include "HalvexReadable.h"

#include <box2d/box2d.h>
#include <json/json.h>
#include <rapidjson/document.h>

#include <functional>
#include <string>
#include <vector>

namespace halvex
{
class ObjectSink
{
  public:
    using Fill = std::function<void(ObjectSink&)>;
    using FillElement = std::function<void(size_t index, ObjectSink&)>;

    virtual ~ObjectSink() = default;
    // A float as the spelling writes it, and a vector of two (0 when both are 0).
    virtual void scalar(const char* key, float value) = 0;
    virtual void vector(const char* key, b2Vec2 value) = 0;
    virtual void real(const char* key, double value) = 0;
    virtual void flag(const char* key, bool value) = 0;
    virtual void integer(const char* key, int value) = 0;
    virtual void unsignedInteger(const char* key, unsigned value) = 0;
    virtual void text(const char* key, const std::string& value) = 0;
    // An integer followed on its line by a comment ("//dynamic").
    virtual void commentedInteger(const char* key, int value, const char* comment) = 0;
    // {"x": [...], "y": [...]}
    virtual void vertices(const char* key, const b2Vec2* points, int count) = 0;
    virtual void object(const char* key, Fill fill) = 0;
    // An array of count objects; nothing at all when count is 0.
    virtual void objects(const char* key, size_t count, FillElement fill) = 0;

    // What the reader would say to refuse a value of this object, as the reader meets it: with
    // the values given so far, or once the object's lists are read (a body's mass data after its
    // fixtures). Nothing for a refusal that is empty: the reader takes the value.
    void require(const std::string& refusal)
    {
        if (!refusal.empty())
        {
            refuse(refusal);
        }
    }
    void requireAtEnd(const std::string& refusal)
    {
        if (!refusal.empty())
        {
            refuseAtEnd(refusal);
        }
    }
    // A value given with the rule the reader reads it by (readable::sized, amount, length...).
    using Rule = std::string (*)(const char* key, float value);
    void ruled(const char* key, float value, Rule rule)
    {
        scalar(key, value);
        require(rule(key, value));
    }
    void sizedVector(const char* key, b2Vec2 value)
    {
        vector(key, value);
        require(readable::vector(key, value));
    }

  protected:
    virtual void refuse(const std::string& refusal) = 0;
    virtual void refuseAtEnd(const std::string& refusal) = 0;
};

// Fills a Json::Value object.
class ValueSink final : public ObjectSink
{
  public:
    ValueSink(Json::Value& object, const codec::Spelling& spelling)
        : m_object(object), m_spelling(spelling)
    {
    }

    void scalar(const char* key, float value) override;
    void vector(const char* key, b2Vec2 value) override;
    void real(const char* key, double value) override;
    void flag(const char* key, bool value) override;
    void integer(const char* key, int value) override;
    void unsignedInteger(const char* key, unsigned value) override;
    void text(const char* key, const std::string& value) override;
    void commentedInteger(const char* key, int value, const char* comment) override;
    void vertices(const char* key, const b2Vec2* points, int count) override;
    void object(const char* key, Fill fill) override;
    void objects(const char* key, size_t count, FillElement fill) override;

  protected:
    // A value is not checked on its way into a Json::Value.
    void refuse(const std::string&) override {}
    void refuseAtEnd(const std::string&) override {}

  private:
    Json::Value& m_object;
    codec::Spelling m_spelling;
};

enum class Layout
{
    styledWriter,      // Json::StyledWriter: an object or array value opens on its key's line
    styledStreamWriter // Json::StyledStreamWriter: it opens on the next line
};

// The first value the text holds that the reader would refuse, found as it is written: one that
// is not finite, which neither spelling can hold, named by its place and key path; and the first
// that the reader's rules refuse, as the reader refuses it.
struct Unwritten
{
    bool found = false;
    std::string message; // "Invalid scene: body 2: "position.x" is nan, not a finite number"
    Error place;         // the body, fixture and joint, and the key path
    bool refused = false;
    Refusal refusal;
};

// Checks the elements of some of the document's lists as they are written, for rules that span
// objects: each such element's values are given, as the reader takes their text, to a document
// of its own.
class ElementCheck
{
  public:
    using Write = std::function<void(rapidjson::Document& document)>;

    virtual ~ElementCheck() = default;
    virtual bool checks(const char* key) const = 0;
    // Calls write once, which writes the element and gives its values to the document.
    virtual void check(const char* key, size_t index, const Write& write) = 0;
};

// A text in pieces, one after the other.
using TextPieces = std::vector<std::string>;

// The text of the document the fill makes, with its keys sorted as a
// Json::Value sorts them.
std::string styledText(Layout layout, bool decimal, const ObjectSink::Fill& fillRoot,
                       Unwritten& unwritten, ElementCheck* check = nullptr);
// The same in pieces of about pieceSize bytes, each ending between two elements of the
// document's lists, so that a large text takes no room beyond its own while it is made.
TextPieces styledPieces(Layout layout, bool decimal, const ObjectSink::Fill& fillRoot,
                        Unwritten& unwritten, ElementCheck* check, size_t pieceSize);
} // namespace halvex
