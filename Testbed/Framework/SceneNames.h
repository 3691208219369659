#pragma once

#include <box2d/box2d.h>

#include <map>
#include <string>

// The names a scene or a scene file gave its bodies, fixtures and joints: what the inspector
// shows and what Save as writes again.
struct SceneNames
{
    std::map<const b2Body*, std::string> bodies;
    std::map<const b2Fixture*, std::string> fixtures;
    std::map<const b2Joint*, std::string> joints;
};
