// Loads a scene file, lets its world fall for one second and writes the world back out, with
// the names the file gave its bodies. The library prints nothing: a failure is shown the way a
// game would show it in its own interface.

#include "Halvex.h"

#include <cstdio>
#include <memory>

namespace
{
constexpr float k_timeStep = 1.0f / 60.0f;
constexpr int k_steps = 60;
constexpr int k_velocityIterations = 8;
constexpr int k_positionIterations = 3;

void printBodies(Halvex& scene, b2World& world)
{
    for (b2Body* body = world.GetBodyList(); body != nullptr; body = body->GetNext())
    {
        std::string name = scene.getBodyName(body);
        b2Vec2 p = body->GetPosition();
        std::printf("%s at (%.2f, %.2f)\n", name.empty() ? "(unnamed)" : name.c_str(), p.x, p.y);
    }
}

int fail(const Halvex& scene)
{
    std::fprintf(stderr, "scenefile-consumer: %s\n", scene.lastError().c_str());
    return 1;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: scenefile-consumer IN.json OUT.json\n");
        return 2;
    }
    Halvex scene(true);
    scene.setQuiet(true);
    std::unique_ptr<b2World> world(scene.readFromFile(argv[1]));
    if (!world)
        return fail(scene);
    for (int i = 0; i < k_steps; ++i)
        world->Step(k_timeStep, k_velocityIterations, k_positionIterations);
    printBodies(scene, *world);
    return scene.writeToFile(world.get(), argv[2]) ? 0 : fail(scene);
}
