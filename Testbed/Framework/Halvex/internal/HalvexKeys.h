// The keys of the document, its bodies, fixtures and shapes, and the values a
// missing key reads as where that is not 0 or false: spelled once for the
// reader and the writer, which leaves out a value equal to what its absence
// reads as. The joint kinds' keys are in HalvexJointKeys.h.
#pragma once

namespace halvex
{
namespace keys
{
struct World
{
    static constexpr const char* gravity = "gravity";
    static constexpr const char* allowSleep = "allowSleep";
    static constexpr const char* autoClearForces = "autoClearForces";
    static constexpr const char* warmStarting = "warmStarting";
    static constexpr const char* continuousPhysics = "continuousPhysics";
    static constexpr const char* subStepping = "subStepping";
    static constexpr const char* body = "body";
    static constexpr const char* joint = "joint";
};

struct Body
{
    static constexpr const char* name = "name";
    static constexpr const char* type = "type";
    static constexpr const char* position = "position";
    static constexpr const char* angle = "angle";
    static constexpr const char* linearVelocity = "linearVelocity";
    static constexpr const char* angularVelocity = "angularVelocity";
    static constexpr const char* linearDamping = "linearDamping";
    static constexpr const char* angularDamping = "angularDamping";
    static constexpr const char* gravityScale = "gravityScale";
    static constexpr const char* allowSleep = "allowSleep";
    static constexpr const char* awake = "awake";
    static constexpr const char* fixedRotation = "fixedRotation";
    static constexpr const char* bullet = "bullet";
    static constexpr const char* active = "active";
    static constexpr const char* massDataMass = "massData-mass";
    static constexpr const char* massDataCenter = "massData-center";
    static constexpr const char* massDataI = "massData-I";
    static constexpr const char* fixture = "fixture";

    static constexpr float gravityScaleDefault = 1.0f;
    static constexpr bool allowSleepDefault = true;
    static constexpr bool activeDefault = true;
};

struct Fixture
{
    static constexpr const char* name = "name";
    static constexpr const char* restitution = "restitution";
    static constexpr const char* friction = "friction";
    static constexpr const char* density = "density";
    static constexpr const char* sensor = "sensor";
    static constexpr const char* categoryBits = "filter-categoryBits";
    static constexpr const char* maskBits = "filter-maskBits";
    static constexpr const char* groupIndex = "filter-groupIndex";

    static constexpr int categoryBitsDefault = 0x0001;
    static constexpr int maskBitsDefault = 0xFFFF;
};

// Each shape is a member of its fixture under its kind's key.
struct Circle
{
    static constexpr const char* key = "circle";
    static constexpr const char* radius = "radius";
    static constexpr const char* center = "center";
};

struct Edge
{
    static constexpr const char* key = "edge";
    static constexpr const char* vertex1 = "vertex1";
    static constexpr const char* vertex2 = "vertex2";
    static constexpr const char* hasVertex0 = "hasVertex0";
    static constexpr const char* hasVertex3 = "hasVertex3";
    static constexpr const char* vertex0 = "vertex0";
    static constexpr const char* vertex3 = "vertex3";
};

struct Chain
{
    static constexpr const char* key = "chain";
    static constexpr const char* hasPrevVertex = "hasPrevVertex";
    static constexpr const char* hasNextVertex = "hasNextVertex";
    static constexpr const char* prevVertex = "prevVertex";
    static constexpr const char* nextVertex = "nextVertex";
};

struct Loop
{
    static constexpr const char* key = "loop";
};

struct Polygon
{
    static constexpr const char* key = "polygon";
};

// A vector is {"x": x, "y": y}; the "vertices" of a chain, loop or polygon
// are {"x": [...], "y": [...]}.
struct Vector
{
    static constexpr const char* x = "x";
    static constexpr const char* y = "y";
    static constexpr const char* vertices = "vertices";
};
} // namespace keys
} // namespace halvex
