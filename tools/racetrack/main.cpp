// Builds the race track of the top-down car race in code and writes it as a scene file, so
// Testbed/Data/racetrack.json can be made again from this source.

#include "Halvex.h"

#include <CLI/CLI.hpp>
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
constexpr float k_halfTrackWidth = 15.0f;
constexpr float k_maxArcStepDegrees = 5.0f;
constexpr float k_closureTolerance = 0.01f;
constexpr float k_wallFriction = 0.3f;
constexpr float k_wallRestitution = 0.2f;

// The centre line as a turtle drives it: a straight of the given length, or an arc turning by
// the given degrees (positive left) at the given radius.
struct Piece
{
    float length;
    float turnDegrees;
    float radius;
};

constexpr Piece straight(float length)
{
    return {length, 0.0f, 0.0f};
}
constexpr Piece left(float degrees, float radius)
{
    return {0.0f, degrees, radius};
}
constexpr Piece right(float degrees, float radius)
{
    return {0.0f, -degrees, radius};
}

// A clockwise circuit. The start straight runs up the y axis through the origin, where the car
// starts facing +y, and is long enough for the car to reach its top speed.
const b2Vec2 k_start(0.0f, -100.0f);
constexpr float k_startHeading = 0.5f * b2_pi;
const Piece k_circuit[] = {
    straight(480.0f),   right(90.0f, 60.0f), straight(80.0f),   right(90.0f, 60.0f),
    straight(100.0f),   left(90.0f, 40.0f),  straight(40.0f),   right(90.0f, 40.0f),
    straight(290.0f),   right(90.0f, 60.0f), straight(30.0f),   right(20.0f, 80.0f),
    left(40.0f, 80.0f), right(20.0f, 80.0f), straight(70.554f), right(90.0f, 50.0f),
};

struct Barrel
{
    b2Vec2 position;
    float radius;
};
constexpr float k_barrelDensity = 1.0f;
constexpr float k_barrelFriction = 0.5f;
constexpr float k_barrelRestitution = 0.2f;
// A stack by the start straight's wall, clear of a car driving straight off the line, a slalom
// on the top straight, a cluster at the chicane and a row before the last corner.
const Barrel k_barrels[] = {
    {{11.0f, 26.0f}, 1.2f},    {{12.5f, 29.5f}, 1.2f},    {{11.0f, 33.0f}, 1.2f},
    {{85.0f, 447.0f}, 1.5f},   {{100.0f, 433.0f}, 1.5f},  {{115.0f, 447.0f}, 1.5f},
    {{243.0f, 252.0f}, 1.2f},  {{246.0f, 249.0f}, 1.2f},  {{241.0f, 248.0f}, 1.2f},
    {{110.0f, -156.0f}, 1.0f}, {{105.0f, -156.0f}, 1.0f}, {{100.0f, -156.0f}, 1.0f},
};

// Water patches as convex outlines: a puddle by the start straight's wall, two overlapping
// patches across the back straight and two more on the racing line of the last part.
struct Patch
{
    std::vector<b2Vec2> outline;
};
const Patch k_water[] = {
    {{{-14.5f, 22.0f}, {-9.0f, 24.0f}, {-8.0f, 31.0f}, {-10.0f, 36.0f}, {-14.5f, 37.0f}}},
    {{{311.0f, 103.0f}, {329.0f, 103.0f}, {329.0f, 127.0f}, {311.0f, 127.0f}}},
    {{{318.0f, 122.0f}, {333.0f, 122.0f}, {333.0f, 138.0f}, {318.0f, 138.0f}}},
    {{{165.0f, -151.0f},
      {177.0f, -155.0f},
      {187.0f, -146.0f},
      {183.0f, -133.0f},
      {170.0f, -130.0f},
      {162.0f, -139.0f}}},
    {{{300.0f, -137.0f}, {312.0f, -132.0f}, {310.0f, -118.0f}, {297.0f, -120.0f}}},
};

// A painted start line: a sensor, so it is drawn but never felt.
const b2Vec2 k_startLine[] = {{-15.0f, 12.0f}, {15.0f, 12.0f}, {15.0f, 13.0f}, {-15.0f, 13.0f}};

b2Vec2 leftNormal(float heading)
{
    return b2Vec2(-std::sin(heading), std::cos(heading));
}

// Centre-line samples with their headings: one per straight, several per arc.
struct Sample
{
    b2Vec2 position;
    float heading;
};

std::vector<Sample> sampleCircuit()
{
    std::vector<Sample> samples;
    b2Vec2 position = k_start;
    float heading = k_startHeading;
    for (const Piece& piece : k_circuit)
    {
        if (piece.turnDegrees == 0.0f)
        {
            samples.push_back({position, heading});
            position += piece.length * b2Vec2(std::cos(heading), std::sin(heading));
            continue;
        }
        float turn = piece.turnDegrees * b2_pi / 180.0f;
        float side = turn > 0.0f ? 1.0f : -1.0f;
        b2Vec2 centre = position + side * piece.radius * leftNormal(heading);
        int steps = static_cast<int>(std::ceil(std::fabs(piece.turnDegrees) / k_maxArcStepDegrees));
        for (int k = 0; k < steps; ++k)
        {
            float h = heading + turn * static_cast<float>(k) / static_cast<float>(steps);
            samples.push_back({centre - side * piece.radius * leftNormal(h), h});
        }
        heading += turn;
        position = centre - side * piece.radius * leftNormal(heading);
    }
    if (b2Distance(position, k_start) > k_closureTolerance)
        std::fprintf(stderr, "racetrack: the circuit does not close (ends at %g, %g)\n", position.x,
                     position.y);
    return samples;
}

// One wall beside the centre line. Chains are solid on the right of their vertex order, so the
// wall on the left runs with the traffic and the wall on the right against it: both face the
// track.
std::vector<b2Vec2> wallPoints(const std::vector<Sample>& samples, float side)
{
    std::vector<b2Vec2> points;
    for (const Sample& s : samples)
        points.push_back(s.position + side * k_halfTrackWidth * leftNormal(s.heading));
    if (side < 0.0f)
        std::reverse(points.begin(), points.end());
    return points;
}

b2Fixture* addLoop(b2Body* body, const std::vector<b2Vec2>& points)
{
    b2ChainShape loop;
    loop.CreateLoop(points.data(), static_cast<int32>(points.size()));
    b2FixtureDef def;
    def.shape = &loop;
    def.friction = k_wallFriction;
    def.restitution = k_wallRestitution;
    return body->CreateFixture(&def);
}

b2Fixture* addSensor(b2Body* body, const std::vector<b2Vec2>& outline)
{
    b2PolygonShape polygon;
    polygon.Set(outline.data(), static_cast<int32>(outline.size()));
    b2FixtureDef def;
    def.shape = &polygon;
    def.isSensor = true;
    return body->CreateFixture(&def);
}

b2Body* addStaticBody(b2World& world, Halvex& names, const char* name)
{
    b2BodyDef def;
    b2Body* body = world.CreateBody(&def);
    names.setBodyName(body, name);
    return body;
}

void addWalls(b2World& world, Halvex& names)
{
    std::vector<Sample> samples = sampleCircuit();
    b2Body* walls = addStaticBody(world, names, "walls");
    names.setFixtureName(addLoop(walls, wallPoints(samples, 1.0f)), "outer wall");
    names.setFixtureName(addLoop(walls, wallPoints(samples, -1.0f)), "inner wall");
}

void addWater(b2World& world, Halvex& names)
{
    b2Body* ponds = addStaticBody(world, names, "ponds");
    for (const Patch& patch : k_water)
        names.setFixtureName(addSensor(ponds, patch.outline), "water");
}

void addStartLine(b2World& world, Halvex& names)
{
    b2Body* line = addStaticBody(world, names, "start line");
    addSensor(line, std::vector<b2Vec2>(std::begin(k_startLine), std::end(k_startLine)));
}

void addBarrels(b2World& world, Halvex& names)
{
    for (const Barrel& barrel : k_barrels)
    {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position = barrel.position;
        b2Body* body = world.CreateBody(&def);
        b2CircleShape circle;
        circle.m_radius = barrel.radius;
        b2FixtureDef fixture;
        fixture.shape = &circle;
        fixture.density = k_barrelDensity;
        fixture.friction = k_barrelFriction;
        fixture.restitution = k_barrelRestitution;
        body->CreateFixture(&fixture);
        names.setBodyName(body, "barrel");
    }
}
} // namespace

int main(int argc, char** argv)
{
    std::string output;
    CLI::App app{"Writes the race track of the top-down car race as a scene file."};
    app.add_option("output", output, "The scene file to write (racetrack.json)")->required();
    CLI11_PARSE(app, argc, argv);

    b2World world(b2Vec2(0.0f, 0.0f));
    Halvex json(true);
    addWalls(world, json);
    addWater(world, json);
    addStartLine(world, json);
    addBarrels(world, json);
    if (!json.writeToFile(&world, output.c_str()))
        return 1;
    return 0;
}
