// The two kinds of parsed document the one decoder reads: JsonCpp's values and
// RapidJSON's. Both nodes answer the same questions with JsonCpp's answers
// (its value kinds, conversions and "last duplicate key wins"), so that a
// document decodes to the same plan, or the same refusal, whichever parser
// read it.
#pragma once

#include <json/json.h>
#include <rapidjson/document.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace halvex
{
// A non-owning view of one JsonCpp value: the Json::Value tree must outlive its nodes and stay
// unmodified while they are in use. A default-constructed node means "absent", and every question
// except the bool test dereferences m_value, so test a node from find() before asking it anything
// else.
class JsonNode
{
  public:
    JsonNode() = default;
    explicit JsonNode(const Json::Value& value) : m_value(&value) {}

    explicit operator bool() const { return m_value != nullptr; }
    JsonNode find(const char* key) const
    {
        // JsonCpp's own find() raises an error on a value such as a number or an array, so the
        // kind is checked first and a lookup there reads as a missing key.
        if (!m_value->isObject())
        {
            return JsonNode();
        }
        const Json::Value* found = m_value->find(key, key + std::strlen(key));
        return found ? JsonNode(*found) : JsonNode();
    }
    unsigned size() const { return m_value->size(); }
    JsonNode operator[](unsigned index) const { return JsonNode((*m_value)[index]); }
    // Calls visit(name, length) for each member of an object.
    template <class Visit> void eachKey(const Visit& visit) const
    {
        for (auto member = m_value->begin(); member != m_value->end(); ++member)
        {
            // The length comes from the end pointer, not from strlen, so a name with an embedded
            // zero byte reaches visit whole.
            const char* end = nullptr;
            const char* name = member.memberName(&end);
            visit(name, static_cast<size_t>(end - name));
        }
    }

    bool isNull() const { return m_value->isNull(); }
    bool isBool() const { return m_value->isBool(); }
    bool isString() const { return m_value->isString(); }
    bool isNumeric() const { return m_value->isNumeric(); }
    bool isObject() const { return m_value->isObject(); }
    bool isArray() const { return m_value->isArray(); }
    // Spelled as an integer (2.0 is a real, not an integer).
    bool isIntegerKind() const
    {
        return m_value->type() == Json::intValue || m_value->type() == Json::uintValue;
    }
    bool isInt64() const { return m_value->isInt64(); }
    bool isFractional() const
    {
        // The kind test comes first because asDouble() throws on an array or object. 2.5 leaves
        // 0.5 and is fractional; 2.0 leaves 0 and is not.
        double whole = 0.0;
        return m_value->type() == Json::realValue && std::modf(m_value->asDouble(), &whole) != 0.0;
    }
    bool isUInt64() const { return m_value->isUInt64(); }
    bool convertsToBool() const { return m_value->isConvertibleTo(Json::booleanValue); }
    bool convertsToInt() const { return m_value->isConvertibleTo(Json::intValue); }
    bool convertsToString() const { return m_value->isConvertibleTo(Json::stringValue); }

    bool asBool() const { return m_value->asBool(); }
    int asInt() const { return m_value->asInt(); }
    int64_t asInt64() const { return m_value->asInt64(); }
    uint64_t asUInt64() const { return m_value->asUInt64(); }
    double asDouble() const { return m_value->asDouble(); }
    std::string asString() const { return m_value->asString(); }
    void getString(const char*& begin, const char*& end) const { m_value->getString(&begin, &end); }

  private:
    const Json::Value* m_value = nullptr;
};

// The same questions over a RapidJSON value, again without owning it. RapidJSON's getters assert
// on a mismatched type, and it does not treat 2.0 as an integer, so the conversions JsonCpp makes
// by itself are spelled out here: isReal() splits off numbers stored as doubles, and the remaining
// numbers go through the integer getters.
class RapidNode
{
  public:
    RapidNode() = default;
    explicit RapidNode(const rapidjson::Value& value) : m_value(&value) {}

    explicit operator bool() const { return m_value != nullptr; }
    // The last member of that name, as JsonCpp keeps the last duplicate.
    RapidNode find(const char* key) const
    {
        if (!m_value->IsObject())
        {
            return RapidNode();
        }
        size_t length = std::strlen(key);
        // RapidJSON keeps duplicates in document order, so the search runs backwards: in {"a": 1,
        // "a": 2} it meets the 2 first. MemberEnd() is one past the last member, hence the
        // decrement before the read.
        for (auto member = m_value->MemberEnd(); member != m_value->MemberBegin();)
        {
            --member;
            const char* name = member->name.GetString();
            if (member->name.GetStringLength() == length && name[0] == key[0] &&
                std::memcmp(name, key, length) == 0)
            {
                return RapidNode(member->value);
            }
        }
        return RapidNode();
    }
    // Size() asserts that the value is an array, so other kinds answer 0 without calling it.
    unsigned size() const { return m_value->IsArray() ? m_value->Size() : 0; }
    RapidNode operator[](unsigned index) const { return RapidNode((*m_value)[index]); }
    template <class Visit> void eachKey(const Visit& visit) const
    {
        // Members come in document order and a repeated name is visited once per occurrence, while
        // JsonCpp's sorted map gives each name once; visit must not depend on either.
        for (auto member = m_value->MemberBegin(); member != m_value->MemberEnd(); ++member)
        {
            visit(member->name.GetString(), static_cast<size_t>(member->name.GetStringLength()));
        }
    }
    // A number spelled with a fraction or exponent that is not a whole number.
    bool isFractional() const { return m_value->IsDouble() && !isIntegral(m_value->GetDouble()); }

    bool isNull() const { return m_value->IsNull(); }
    bool isBool() const { return m_value->IsBool(); }
    bool isString() const { return m_value->IsString(); }
    bool isNumeric() const { return m_value->IsNumber(); }
    bool isObject() const { return m_value->IsObject(); }
    bool isArray() const { return m_value->IsArray(); }
    bool isIntegerKind() const { return m_value->IsNumber() && !m_value->IsDouble(); }
    bool isInt64() const
    {
        if (isReal())
        {
            double real = m_value->GetDouble();
            // The upper bound is 2^63, one above the largest int64_t, which a double cannot hold
            // exactly; it is therefore excluded, while -2^63 is exact and included. NaN fails both
            // comparisons.
            return real >= -9223372036854775808.0 && real < 9223372036854775808.0 &&
                   isIntegral(real);
        }
        return m_value->IsInt64();
    }
    bool isUInt64() const
    {
        if (isReal())
        {
            double real = m_value->GetDouble();
            return real >= 0.0 && real < 18446744073709551616.0 && isIntegral(real);
        }
        return m_value->IsUint64();
    }
    bool convertsToBool() const { return isNumeric() || isBool() || isNull(); }
    bool convertsToInt() const
    {
        if (isReal())
        {
            double real = m_value->GetDouble();
            // A fraction does not matter here, only the range: 2.5 converts, and asInt() cuts it
            // to 2, but 2147483647.5 is refused.
            return real >= -2147483648.0 && real <= 2147483647.0;
        }
        return m_value->IsInt() || isBool() || isNull();
    }
    bool convertsToString() const { return isNumeric() || isBool() || isString() || isNull(); }

    bool asBool() const
    {
        if (isReal())
        {
            double real = m_value->GetDouble();
            // NaN is the one value unequal to itself, so it reads as false; 0.5 reads as true.
            return real != 0.0 && real == real;
        }
        if (isIntegerKind())
        {
            // An integer above the int64_t range is held as unsigned only, and GetInt64() would
            // assert on it.
            return m_value->IsInt64() ? m_value->GetInt64() != 0 : m_value->GetUint64() != 0;
        }
        return isBool() && m_value->GetBool();
    }
    int asInt() const
    {
        if (isReal())
        {
            // Casting a double outside the int range is undefined, so convertsToInt() must have
            // held. The cast truncates towards zero: -2.7 gives -2.
            return static_cast<int>(m_value->GetDouble());
        }
        if (isBool())
        {
            return m_value->GetBool() ? 1 : 0;
        }
        return isNull() ? 0 : m_value->GetInt();
    }
    int64_t asInt64() const
    {
        // Call after isInt64() has held: it keeps the cast of a real in range and GetInt64() from
        // asserting.
        return isReal() ? static_cast<int64_t>(m_value->GetDouble()) : m_value->GetInt64();
    }
    uint64_t asUInt64() const
    {
        return isReal() ? static_cast<uint64_t>(m_value->GetDouble()) : m_value->GetUint64();
    }
    double asDouble() const
    {
        if (isReal())
        {
            return m_value->GetDouble();
        }
        // Expects a number, since GetUint64() asserts on other kinds. Integers beyond 2^53 may
        // round: 9007199254740993 becomes 9007199254740992.
        return m_value->IsInt64() ? static_cast<double>(m_value->GetInt64())
                                  : static_cast<double>(m_value->GetUint64());
    }
    std::string asString() const
    {
        if (isString())
        {
            return std::string(m_value->GetString(), m_value->GetStringLength());
        }
        if (isBool())
        {
            return m_value->GetBool() ? "true" : "false";
        }
        if (isReal())
        {
            // JsonCpp's own formatter spells the number, so its text does not depend on which
            // parser read it.
            return Json::valueToString(m_value->GetDouble());
        }
        if (isIntegerKind())
        {
            return m_value->IsInt64()
                       ? Json::valueToString(static_cast<Json::LargestInt>(m_value->GetInt64()))
                       : Json::valueToString(static_cast<Json::LargestUInt>(m_value->GetUint64()));
        }
        return std::string();
    }
    void getString(const char*& begin, const char*& end) const
    {
        // Needs isString(). The range points into the document's storage and may hold zero bytes,
        // so end marks its length, not a terminator.
        begin = m_value->GetString();
        end = begin + m_value->GetStringLength();
    }

  private:
    // Tells how the number is stored: 2.0 is a double, and so is an integer too large for 64 bits.
    bool isReal() const { return m_value->IsDouble(); }
    static bool isIntegral(double real)
    {
        // Infinity also has a zero fraction, which is why the integer tests check the range before
        // calling this.
        double whole = 0.0;
        return std::modf(real, &whole) == 0.0;
    }

    const rapidjson::Value* m_value = nullptr;
};
} // namespace halvex
