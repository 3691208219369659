#pragma once

#include <box2d/box2d.h>

// Everything the user can tune for the running scene. The panel and the input handlers write
// the fields directly; every frame the running scene receives a pointer to the one instance.
// Flags hold exactly 0 or 1.
struct Settings
{
    b2Vec2 viewCenter{0.0f, 20.0f};
    float hertz = 60.0f;
    int32 velocityIterations = 8;
    int32 positionIterations = 3;
    int32 drawShapes = 1;
    int32 drawJoints = 1;
    int32 drawAABBs = 0;
    int32 drawContactPoints = 0;
    int32 drawContactNormals = 0;
    int32 drawContactImpulses = 0;
    int32 drawFrictionImpulses = 0;
    int32 drawCentersOfMass = 0;
    int32 drawStatistics = 0;
    int32 drawProfile = 0;
    int32 enableWarmStarting = 1;
    int32 enableTimeOfImpact = 1;
    int32 enableSubStepping = 0;
    int32 enableSleep = 1;
    int32 pause = 0;
    int32 singleStep = 0;
};
