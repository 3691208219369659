// The rules by which the reader takes a value, one rule in one place: the decoder applies each to
// what it read, the writer to what it writes, so that a save the reader would refuse fails with
// the reader's own words. Each gives what the reader says of the value (the refusal after its
// place, starting with the key it is about), or nothing when the reader takes it.
#pragma once

#include "HalvexLimits.h"

#include <box2d/box2d.h>

#include <cmath>
#include <cstddef>
#include <string>

namespace halvex
{
namespace readable
{
// What the reader says of a value its rule refuses, made only for such a value.
std::string negative(const char* key, float value);
std::string beyond(const char* key, float value, float limit);
std::string vectorBeyond(const char* key, b2Vec2 value);
std::string pointBeyond(const char* shapeKey, size_t place, b2Vec2 value);

inline bool withinSize(float value, float limit = limits::k_maxSize)
{
    return std::fabs(value) <= limit;
}
inline bool withinSize(b2Vec2 value)
{
    return withinSize(value.x) && withinSize(value.y);
}

// Not negative.
inline std::string amount(const char* key, float value)
{
    return value >= 0.0f ? std::string() : negative(key, value);
}
// Within the size where stepping stays finite.
inline std::string sized(const char* key, float value)
{
    return withinSize(value) ? std::string() : beyond(key, value, limits::k_maxSize);
}
// Not negative and within that size.
inline std::string length(const char* key, float value)
{
    return value >= 0.0f ? sized(key, value) : negative(key, value);
}
// A distance between two points: not negative and within the longest span.
inline std::string span(const char* key, float value)
{
    if (!(value >= 0.0f))
    {
        return negative(key, value);
    }
    return withinSize(value, limits::k_maxSpan) ? std::string()
                                                : beyond(key, value, limits::k_maxSpan);
}
// Both components within the size.
inline std::string vector(const char* key, b2Vec2 value)
{
    return withinSize(value) ? std::string() : vectorBeyond(key, value);
}
// A point of a shape's vertex list, named by the shape's key and its place in the list.
inline std::string point(const char* shapeKey, size_t place, b2Vec2 value)
{
    return withinSize(value) ? std::string() : pointBeyond(shapeKey, place, value);
}

// The shapes' geometry, which the physics library would otherwise assert on.
std::string edge(b2Vec2 vertex1, b2Vec2 vertex2);
std::string chain(const b2Vec2* points, size_t count);
std::string loop(const b2Vec2* points, size_t count);
std::string polygon(const b2Vec2* points, size_t count);

// A body's mass data as read (what a missing key reads as included): its centre within the
// size and, for a dynamic body, a mass and a rotational inertia that stepping can invert.
std::string massData(b2BodyType type, bool fixedRotation, const b2MassData& mass);
// The mass data a body takes once read: a rotational inertia that leaves none about the centre
// of mass is none.
b2MassData massDataAsRead(b2BodyType type, bool fixedRotation, b2MassData mass);
} // namespace readable
} // namespace halvex
