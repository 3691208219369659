// Writes a level of the kind game developers open: a walled container holding a pile of 1 m
// boxes and circles, half each, dynamic and resting on each other, asleep as a level at rest is
// saved. With --moving the same pile is awake in a world that never sleeps, so that it keeps
// settling and no two frames are alike. With --heap the bodies overlap deeply instead and are
// awake: every step of that world resolves dozens of contacts per body, which makes it heavy
// however fast the machine is.
// Usage: pile_generator [--moving | --heap] BODIES OUT.json

#include "Halvex.h"

#include <box2d/box2d.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace
{
constexpr float k_bodySize = 1.0f;
// Close to the scene viewport's shape, so that the framed pile fills the window.
constexpr float k_aspect = 1.3f;
constexpr float k_wallThickness = 1.0f;
constexpr float k_density = 1.0f;
constexpr float k_friction = 0.6f;
// A heap packs this many bodies along each body's width.
constexpr float k_heapOverlap = 4.0f;
constexpr int k_maxBodies = 1000000;

struct Layout
{
    int columns;
    int rows;
    float pitch;
};

Layout layoutFor(int bodies, bool heap)
{
    float pitch = heap ? k_bodySize / k_heapOverlap : k_bodySize;
    int columns = static_cast<int>(std::ceil(std::sqrt(bodies * k_aspect)));
    int rows = (bodies + columns - 1) / columns;
    return {columns, rows, pitch};
}

void addWall(b2World& world, const b2Vec2& center, float halfWidth, float halfHeight)
{
    b2BodyDef def;
    def.position = center;
    b2PolygonShape box;
    box.SetAsBox(halfWidth, halfHeight);
    world.CreateBody(&def)->CreateFixture(&box, 0.0f);
}

// Floor and two walls, open at the top, tall enough for the whole grid.
void addContainer(b2World& world, const Layout& layout)
{
    float inside = layout.columns * layout.pitch;
    float height = (layout.rows + 2) * layout.pitch;
    float half = 0.5f * k_wallThickness;
    addWall(world, b2Vec2(0.0f, -half), 0.5f * inside + k_wallThickness, half);
    addWall(world, b2Vec2(-0.5f * inside - half, 0.5f * height), half, 0.5f * height);
    addWall(world, b2Vec2(0.5f * inside + half, 0.5f * height), half, 0.5f * height);
}

void addBody(b2World& world, const b2Vec2& position, bool box, bool awake)
{
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position = position;
    def.awake = awake;
    b2Body* body = world.CreateBody(&def);
    b2FixtureDef fixture;
    fixture.density = k_density;
    fixture.friction = k_friction;
    b2PolygonShape square;
    square.SetAsBox(0.5f * k_bodySize, 0.5f * k_bodySize);
    b2CircleShape circle;
    circle.m_radius = 0.5f * k_bodySize;
    fixture.shape = box ? static_cast<const b2Shape*>(&square) : &circle;
    body->CreateFixture(&fixture);
}

void addPile(b2World& world, const Layout& layout, int bodies, bool awake)
{
    float left = -0.5f * (layout.columns - 1) * layout.pitch;
    for (int i = 0; i < bodies; ++i)
    {
        int column = i % layout.columns;
        int row = i / layout.columns;
        b2Vec2 position(left + column * layout.pitch, (row + 0.5f) * layout.pitch);
        addBody(world, position, (column + row) % 2 == 0, awake);
    }
}

enum class Kind
{
    Resting,
    Moving,
    Heap,
};

int usage()
{
    std::fprintf(stderr, "usage: pile_generator [--moving | --heap] BODIES OUT.json\n");
    return 2;
}
} // namespace

int main(int argc, char** argv)
{
    Kind kind = Kind::Resting;
    if (argc == 4 && std::strcmp(argv[1], "--moving") == 0)
        kind = Kind::Moving;
    else if (argc == 4 && std::strcmp(argv[1], "--heap") == 0)
        kind = Kind::Heap;
    else if (argc != 3)
        return usage();
    bool heap = kind == Kind::Heap;
    char* end = nullptr;
    long bodies = std::strtol(argv[argc - 2], &end, 10);
    if (*end != '\0' || bodies < 1 || bodies > k_maxBodies)
        return usage();

    auto world = std::make_unique<b2World>(b2Vec2(0.0f, -10.0f));
    world->SetAllowSleeping(kind != Kind::Moving);
    Layout layout = layoutFor(static_cast<int>(bodies), heap);
    addContainer(*world, layout);
    addPile(*world, layout, static_cast<int>(bodies), kind != Kind::Resting);

    Halvex json(false);
    json.setQuiet(true);
    if (!json.writeToFile(world.get(), argv[argc - 1]))
    {
        std::fprintf(stderr, "pile_generator: %s\n", json.lastError().c_str());
        return 1;
    }
    return 0;
}
