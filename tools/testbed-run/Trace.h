#pragma once

#include "Framework/Shell.h"

#include <fstream>
#include <set>
#include <string>
#include <vector>

// A CSV file with one row per world step for each body of the names asked for (the scene file's
// names, or the scene's own): step, simulated time, the body's name and its index among the
// bodies of that name in the order they were made, then the motion the panel's plots draw.
class StepTrace
{
  public:
    static constexpr const char* k_header =
        "step,time,body,index,x,y,angle,vx,vy,angular_velocity,speed,kinetic_energy";

    explicit StepTrace(const std::vector<std::string>& names);

    // Creates the file and writes its header; false, with the reason, when it cannot.
    bool Open(const std::string& path, std::string& error);
    // The rows of the step the running scene has just taken.
    void AddStep(const Shell& shell);
    // False, with the reason, when the file could not be written or a name was never a body's:
    // in no step traced and not in the world as the run ends.
    bool Finish(const Shell& shell, std::string& error);

  private:
    std::string m_path;
    std::vector<std::string> m_names;
    std::set<std::string> m_seen;
    std::ofstream m_out;
};
