/*
 * Turns the state of a world and a body after a step into samples, and keeps the plotted values
 * over a sliding window of simulated time. PlotHistory::Record takes the samples and passes them
 * through the functions of the plot tables; a table's row feeds the series of the same index.
 * Times must not go back, since TimeSeries drops old points from the front only.
 */
#include "Framework/Sampling.h"

#include <algorithm>

BodySample sampleBody(const b2Body& body)
{
    BodySample sample;
    sample.position = body.GetWorldCenter();
    sample.angle = body.GetAngle();
    sample.velocity = body.GetLinearVelocity();
    sample.angularVelocity = body.GetAngularVelocity();
    sample.speed = sample.velocity.Length();
    // The library's inertia is about the body's origin; the energy of spin is about its centre.
    float mass = body.GetMass();
    // Parallel axis theorem: with mass 2, the centre 3 from the origin and inertia 20 about the
    // origin, 20 - 2 * 9 leaves 2 about the centre.
    float inertia = body.GetInertia() - mass * body.GetLocalCenter().LengthSquared();
    sample.kineticEnergy = 0.5f * mass * sample.velocity.LengthSquared() +
                           0.5f * inertia * sample.angularVelocity * sample.angularVelocity;
    return sample;
}

WorldSample sampleWorld(const b2World& world)
{
    return {world.GetProfile().step, world.GetBodyCount(), world.GetContactCount()};
}

void TimeSeries::Add(double time, float value)
{
    m_points.push_back({time, value});
    // The point just added has age 0, so the loop stops before the series is empty. At time 12.5,
    // points before 2.5 go and one at exactly 2.5 stays.
    while (time - m_points.front().time > k_windowSeconds)
        m_points.pop_front();
}

float TimeSeries::Min() const
{
    return std::min_element(m_points.begin(), m_points.end(),
                            [](const Point& a, const Point& b) { return a.value < b.value; })
        ->value;
}

float TimeSeries::Max() const
{
    return std::max_element(m_points.begin(), m_points.end(),
                            [](const Point& a, const Point& b) { return a.value < b.value; })
        ->value;
}

const PlotQuantity<BodySample> k_bodyPlots[5] = {
    {"Height", "m", [](const BodySample& s) { return s.position.y; }},
    {"Speed", "m/s", [](const BodySample& s) { return s.speed; }},
    {"Angle", "rad", [](const BodySample& s) { return s.angle; }},
    {"Ang. vel.", "rad/s", [](const BodySample& s) { return s.angularVelocity; }},
    {"Kinetic energy", "J", [](const BodySample& s) { return s.kineticEnergy; }},
};

const PlotQuantity<WorldSample> k_worldPlots[3] = {
    {"Step time", "ms", [](const WorldSample& s) { return s.stepMilliseconds; }},
    {"Bodies", "", [](const WorldSample& s) { return static_cast<float>(s.bodies); }},
    {"Contacts", "", [](const WorldSample& s) { return static_cast<float>(s.contacts); }},
};

void PlotHistory::Record(double time, const b2World& world, const b2Body* body)
{
    WorldSample worldSample = sampleWorld(world);
    for (int row = 0; row < k_worldPlotCount; ++row)
        m_world[row].Add(time, k_worldPlots[row].of(worldSample));
    // The change is handled before the null test, so that following no body also clears the old
    // one's series.
    if (body != m_followed)
    {
        m_followed = body;
        for (TimeSeries& series : m_body)
            series.Clear();
    }
    if (body == nullptr)
        return;
    BodySample bodySample = sampleBody(*body);
    for (int row = 0; row < k_bodyPlotCount; ++row)
        m_body[row].Add(time, k_bodyPlots[row].of(bodySample));
}
