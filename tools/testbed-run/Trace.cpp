/*
 * Writes the motion of chosen bodies as CSV text. The constructor fixes the list of names, Open
 * creates the file with its header, AddStep appends rows and notes in m_seen which names matched,
 * and Finish closes the file and then looks for names that never matched. Open has to come before
 * AddStep, and Finish last, because only after the close is the outcome of every write known.
 */
#include "Trace.h"

#include "Framework/Sampling.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace
{
// testbed-run never sets a locale, so printf spells numbers the C locale's way; nine significant
// digits give a float back exactly.
constexpr const char* k_valueFormat = ",%.9g";
constexpr const char* k_timeFormat = "%d,%.6f,";

// A name as one CSV field: quoted, with its quotes doubled, when it holds a separator.
std::string csvField(const std::string& text)
{
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    // Example: the name a"b,c comes out as "a""b,c", which a CSV reader turns back into one field.
    std::string quoted = "\"";
    for (char c : text)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

// The world's bodies in the order they were made: the library keeps the newest first.
std::vector<const b2Body*> bodiesInOrder(const b2World& world)
{
    std::vector<const b2Body*> bodies;
    for (const b2Body* body = world.GetBodyList(); body != nullptr; body = body->GetNext())
        bodies.push_back(body);
    std::reverse(bodies.begin(), bodies.end());
    return bodies;
}

std::string joined(const std::set<std::string>& names)
{
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text;
}
} // namespace

// A repeated name is kept once, in first-given order; otherwise each of its rows would be written
// twice.
StepTrace::StepTrace(const std::vector<std::string>& names)
{
    for (const std::string& name : names)
        if (std::find(m_names.begin(), m_names.end(), name) == m_names.end())
            m_names.push_back(name);
}

bool StepTrace::Open(const std::string& path, std::string& error)
{
    m_path = path;
    m_out.open(path, std::ios::out | std::ios::trunc);
    if (!m_out)
    {
        error = "cannot write the trace " + path + ": " + std::strerror(errno);
        return false;
    }
    m_out << k_header << '\n';
    return true;
}

void StepTrace::AddStep(const Shell& shell)
{
    const Test& test = *shell.CurrentTest();
    std::vector<const b2Body*> bodies = bodiesInOrder(*test.GetWorld());
    // Holds numbers only. The name goes straight to the stream, so its length is not bound by this
    // buffer.
    char line[512];
    for (const std::string& name : m_names)
    {
        // Counted afresh for each name in each step, over the bodies alive then: when an earlier
        // namesake is destroyed, the later ones move down by one.
        int index = 0;
        for (const b2Body* body : bodies)
        {
            if (test.BodyName(body) != name)
                continue;
            m_seen.insert(name);
            BodySample s = sampleBody(*body);
            std::snprintf(line, sizeof(line), k_timeFormat, test.StepCount(),
                          test.SimulatedSeconds());
            m_out << line << csvField(name) << ',' << index++;
            for (float value : {s.position.x, s.position.y, s.angle, s.velocity.x, s.velocity.y,
                                s.angularVelocity, s.speed, s.kineticEnergy})
            {
                std::snprintf(line, sizeof(line), k_valueFormat, static_cast<double>(value));
                m_out << line;
            }
            m_out << '\n';
        }
    }
}

bool StepTrace::Finish(const Shell& shell, std::string& error)
{
    // Closing flushes what is still buffered, and the stream's error state persists, so the one
    // test below also catches a failed write of an earlier step.
    m_out.close();
    if (!m_out)
    {
        error = "could not write the trace " + m_path;
        return false;
    }
    const Test& test = *shell.CurrentTest();
    // Unnamed bodies are left out, and the set lists shared names once, sorted, in the message.
    std::set<std::string> present;
    for (const b2Body* body : bodiesInOrder(*test.GetWorld()))
        if (std::string name = test.BodyName(body); !name.empty())
            present.insert(name);
    for (const std::string& name : m_names)
        if (m_seen.count(name) == 0 && present.count(name) == 0)
        {
            error =
                "--trace-body '" + name + "': no body of that name in " +
                shell.SceneName(shell.testIndex) +
                (present.empty() ? " (it names none)" : " (its names: " + joined(present) + ")");
            return false;
        }
    return true;
}
