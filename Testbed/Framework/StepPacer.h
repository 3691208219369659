#pragma once

#include <algorithm>

// Keeps a display-driven frame loop at the native window's pace: its timer runs one step every
// period of wall time, whatever the display's refresh rate. Each frame takes the steps the wall
// time since the last frame holds, at most maxSteps; a frame slower than that runs the scene in
// slow motion rather than in ever longer bursts.
class StepPacer
{
  public:
    StepPacer(double periodMs, int maxSteps) : m_periodMs(periodMs), m_maxSteps(maxSteps) {}

    // The steps due at this frame, given the wall clock in milliseconds. The first frame takes
    // one, so that there is a picture at once.
    int StepsDue(double nowMs)
    {
        if (!m_started)
        {
            m_started = true;
            m_lastMs = nowMs;
            return 1;
        }
        m_backlogMs += std::max(nowMs - m_lastMs, 0.0);
        m_lastMs = nowMs;
        int steps = std::min(static_cast<int>(m_backlogMs / m_periodMs), m_maxSteps);
        m_backlogMs -= steps * m_periodMs;
        if (steps == m_maxSteps)
            m_backlogMs = std::min(m_backlogMs, m_periodMs);
        return steps;
    }

  private:
    double m_periodMs;
    int m_maxSteps;
    bool m_started = false;
    double m_lastMs = 0.0;
    double m_backlogMs = 0.0;
};
