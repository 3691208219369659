#pragma once

// What a body and its world did in one step, and those values over the last seconds of simulated
// time: the panel's plots draw them and testbed-run's trace writes them, from the same samples.

#include <box2d/box2d.h>

#include <deque>
#include <iterator>

// A body's motion after a step: the centre of mass's place and velocity, the angle and its rate.
struct BodySample
{
    b2Vec2 position;
    float angle;
    b2Vec2 velocity;
    float angularVelocity;
    float speed;
    // ½mv² + ½Iω², with I about the centre of mass.
    float kineticEnergy;
};
BodySample sampleBody(const b2Body& body);

// The world after a step: the step's time from the physics library's profile, and its counts.
struct WorldSample
{
    float stepMilliseconds;
    int32 bodies;
    int32 contacts;
};
WorldSample sampleWorld(const b2World& world);

// One value over the latest k_windowSeconds of simulated time, oldest first.
class TimeSeries
{
  public:
    static constexpr double k_windowSeconds = 10.0;

    // A value at `time`, which never goes back: what is older than the window goes.
    void Add(double time, float value);
    void Clear() { m_points.clear(); }

    int Count() const { return static_cast<int>(m_points.size()); }
    float Value(int index) const { return m_points[static_cast<size_t>(index)].value; }
    // Of a series that is not empty.
    float Latest() const { return m_points.back().value; }
    float Min() const;
    float Max() const;

  private:
    struct Point
    {
        double time;
        float value;
    };
    std::deque<Point> m_points;
};

// A plotted value: its label, its unit ("" for a count, shown whole) and how a sample gives it.
template <typename Sample> struct PlotQuantity
{
    const char* label;
    const char* unit;
    float (*of)(const Sample& sample);
};
extern const PlotQuantity<BodySample> k_bodyPlots[5];
extern const PlotQuantity<WorldSample> k_worldPlots[3];
constexpr int k_bodyPlotCount = static_cast<int>(std::size(k_bodyPlots));
constexpr int k_worldPlotCount = static_cast<int>(std::size(k_worldPlots));

// The plots' values over the latest steps of a scene: the world's always, the followed body's
// since it was followed. Only steps add to them, so a pause freezes them; a new scene has its own.
class PlotHistory
{
  public:
    // After a step, at `time` seconds of simulated time since the scene started. A body other
    // than the one followed so far (none included) starts its series afresh.
    void Record(double time, const b2World& world, const b2Body* body);

    // The body whose series these are, or null; never dereferenced, only compared.
    const b2Body* Followed() const { return m_followed; }
    const TimeSeries& Body(int row) const { return m_body[row]; }
    const TimeSeries& World(int row) const { return m_world[row]; }

  private:
    const b2Body* m_followed = nullptr;
    TimeSeries m_body[k_bodyPlotCount];
    TimeSeries m_world[k_worldPlotCount];
};
