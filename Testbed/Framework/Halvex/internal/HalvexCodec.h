// Spelling of scalars, vectors and vertex lists, shared by the writer, the
// reader and the public codec functions.
#pragma once

#include <box2d/box2d.h>
#include <json/json.h>

#include <string>
#include <vector>

namespace halvex
{
namespace codec
{
// The member key without a lookup allocation when the key is a literal.
inline Json::Value& member(Json::Value& object, const char* literalKey)
{
    return object[Json::StaticString(literalKey)];
}

// An integer as the document spells it (2.0 is a real, not an integer).
inline bool isJsonInteger(const Json::Value& value)
{
    return value.type() == Json::intValue || value.type() == Json::uintValue;
}

// Null when the object has no such member, or is not an object at all.
const Json::Value* find(const Json::Value& object, const char* key);

struct Spelling
{
    bool decimal;
};

// How the writer spells one float: 0 and 1 as integers, anything else as a
// real or as 8 hex digits.
enum class ScalarForm
{
    zero,
    one,
    real,
    hex
};
ScalarForm scalarForm(float value, const Spelling& spelling);
// A vertex coordinate: always a real in decimal, 0 an integer in hex.
ScalarForm vertexForm(float value, const Spelling& spelling);

void putScalar(Json::Value& slot, float value, const Spelling& spelling);
void putVector(Json::Value& slot, b2Vec2 vector, const Spelling& spelling);
void putVertex(Json::Value& list, Json::ArrayIndex index, b2Vec2 point, const Spelling& spelling);
void putVertexList(Json::Value& list, const b2Vec2* points, int count, const Spelling& spelling);

std::string hexDigits(float value);
// The same in quotes, as a document holds it, at the end of out.
void appendQuotedHex(std::string& out, float value);
// Exactly eight hex digits (either case); false for anything else.
bool parseHex(const char* begin, const char* end, float& value);
// A double as float, false when it lies beyond the float range.
bool narrowToFloat(double wide, float& value);
// The length of the well-formed UTF-8 sequence at the text, with its code point; 0 where the
// bytes there are no such sequence (a Latin-1 byte, a surrogate, an overlong form).
size_t utf8Sequence(const char* at, const char* end, unsigned& codepoint);
bool isUtf8(const std::string& text);
// The length of the UTF-8 byte-order mark the text starts with (0 without one);
// both parsers read the text after it.
size_t byteOrderMarkLength(const char* text, size_t length);
} // namespace codec
} // namespace halvex
