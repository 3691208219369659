#include "Framework/SceneFile.h"

#include "Halvex.h"

#include <sys/stat.h>

#include <iostream>

namespace
{
// Only regular files of a sane size are handed to the library: a directory or a pipe could
// block it or be read without end.
bool checkReadable(const std::string& path, std::string& error)
{
    struct stat status;
    if (::stat(path.c_str(), &status) != 0)
        error = "Could not open file " + path + " for reading";
    else if (!S_ISREG(status.st_mode))
        error = path + " is not a regular file";
    else if (status.st_size > k_maxSceneFileBytes)
        error = path + " is too large: " + std::to_string(status.st_size) + " bytes, at most " +
                std::to_string(k_maxSceneFileBytes);
    else
        return true;
    return false;
}

SceneFileCounts countsOf(const b2World& world)
{
    SceneFileCounts counts;
    counts.bodies = world.GetBodyCount();
    counts.joints = world.GetJointCount();
    for (const b2Body* body = world.GetBodyList(); body; body = body->GetNext())
        for (const b2Fixture* fixture = body->GetFixtureList(); fixture;
             fixture = fixture->GetNext())
            ++counts.fixtures;
    return counts;
}

SceneNames namesOf(b2World& world, Halvex& json)
{
    SceneNames names;
    auto keep = [](auto& table, auto* object, std::string name)
    {
        if (!name.empty())
            table[object] = std::move(name);
    };
    for (b2Body* body = world.GetBodyList(); body; body = body->GetNext())
    {
        keep(names.bodies, body, json.getBodyName(body));
        for (b2Fixture* fixture = body->GetFixtureList(); fixture; fixture = fixture->GetNext())
            keep(names.fixtures, fixture, json.getFixtureName(fixture));
    }
    for (b2Joint* joint = world.GetJointList(); joint; joint = joint->GetNext())
        keep(names.joints, joint, json.getJointName(joint));
    return names;
}

// Only objects still in the world are named: a pointer of the table may have been reused.
void nameLiveObjects(b2World& world, const SceneNames& names, Halvex& json)
{
    auto find = [](const auto& table, const auto* object) -> const char*
    {
        auto found = table.find(object);
        return found == table.end() ? nullptr : found->second.c_str();
    };
    for (b2Body* body = world.GetBodyList(); body; body = body->GetNext())
    {
        if (const char* name = find(names.bodies, body))
            json.setBodyName(body, name);
        for (b2Fixture* fixture = body->GetFixtureList(); fixture; fixture = fixture->GetNext())
            if (const char* name = find(names.fixtures, fixture))
                json.setFixtureName(fixture, name);
    }
    for (b2Joint* joint = world.GetJointList(); joint; joint = joint->GetNext())
        if (const char* name = find(names.joints, joint))
            json.setJointName(joint, name);
}

bool finite(const b2AABB& box)
{
    return box.lowerBound.IsValid() && box.upperBound.IsValid();
}
} // namespace

SceneFileLoad loadSceneFile(const std::string& path)
{
    SceneFileLoad load;
    if (!checkReadable(path, load.error))
    {
        std::cout << load.error << std::endl;
        return load;
    }
    Halvex json(false);
    load.world.reset(json.readFromFile(path.c_str()));
    if (load.world)
    {
        load.counts = countsOf(*load.world);
        load.names = namesOf(*load.world, json);
    }
    else
        load.error = json.lastError();
    return load;
}

bool saveSceneFile(b2World* world, const SceneNames& names, const std::string& path,
                   bool decimalFloats, std::string& error)
{
    Halvex json(decimalFloats);
    nameLiveObjects(*world, names, json);
    bool written = json.writeToFile(world, path.c_str());
    if (!written)
        error = json.lastError();
    return written;
}

bool fixtureBounds(const b2World& world, b2AABB& bounds)
{
    bool found = false;
    for (const b2Body* body = world.GetBodyList(); body; body = body->GetNext())
        for (const b2Fixture* fixture = body->GetFixtureList(); fixture;
             fixture = fixture->GetNext())
        {
            const b2Shape* shape = fixture->GetShape();
            for (int32 child = 0; child < shape->GetChildCount(); ++child)
            {
                b2AABB box;
                shape->ComputeAABB(&box, body->GetTransform(), child);
                if (!finite(box))
                    continue;
                if (found)
                    bounds.Combine(box);
                else
                    bounds = box;
                found = true;
            }
        }
    return found;
}

std::string fileNameOf(const std::string& path)
{
    std::string::size_type slash = path.find_last_of('/');
    if (slash == std::string::npos || slash + 1 == path.size())
        return path;
    return path.substr(slash + 1);
}

SceneFileLoad SceneFile::Read(const std::string& path)
{
    SceneFileLoad load = loadSceneFile(path);
    m_error = load.error;
    return load;
}

void SceneFile::Assign(const std::string& path)
{
    m_path = path;
    m_name = fileNameOf(path);
    m_watcher = FileWatcher(path);
}

SceneFileLoad SceneFile::Reload()
{
    m_watcher.Reset();
    return Read(m_path);
}

bool SceneFile::ChangedOnDisk()
{
    return watch && IsOpen() && m_watcher.Changed();
}
