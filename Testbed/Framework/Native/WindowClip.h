#pragma once

#include "Framework/Pictures/PictureFiles.h"
#include "Framework/Shell.h"

#include <memory>
#include <string>

// The panel's Record in the window: the scene viewport's pixels of the frames shown, taken at the
// clip's rate of simulated time until the clip's seconds have passed, written as an animated GIF
// named after the scene into the working folder.
class WindowClip
{
  public:
    // After the scene drew a frame that stepped its world by stepSeconds, before the panel is
    // drawn over the window.
    void AfterFrame(const Shell& shell, double stepSeconds);

  private:
    void Start(const Shell& shell);
    void End(const std::string& status, bool isError);

    std::unique_ptr<ClipRecording> m_clip;
    std::string m_path;
    int m_width = 0;
    int m_height = 0;
    float m_seconds = 0.0f;
};
