#pragma once

#include "Framework/Pictures/PictureFiles.h"
#include "Framework/Shell.h"

#include <functional>
#include <memory>
#include <string>

// The panel's Record as a platform runs it: the scene viewport's pixels of the frames shown,
// taken at the clip's rate of simulated time until the clip's seconds have passed, written as an
// animated GIF named after the scene into the working folder, then handed on (the web page
// downloads it).
class PanelClip
{
  public:
    // The scene viewport's pixels, as large as the platform draws it.
    using Capture = std::function<Picture(int width, int height)>;
    using Written = std::function<void(const std::string& path)>;

    PanelClip(Capture capture, Written written);
    // After the scene drew a frame that stepped its world by stepSeconds, before the panel is
    // drawn over it; the platform's pixels are the shell's times the scale.
    void AfterFrame(const Shell& shell, double stepSeconds, float scaleX = 1.0f,
                    float scaleY = 1.0f);

  private:
    void Start(const Shell& shell);
    void End(const std::string& status, bool isError);
    int ScaledWidth(const Shell& shell) const;
    int ScaledHeight(const Shell& shell) const;

    Capture m_capture;
    Written m_written;
    float m_scaleX = 1.0f;
    float m_scaleY = 1.0f;
    std::unique_ptr<ClipRecording> m_clip;
    std::string m_path;
    int m_width = 0;
    int m_height = 0;
    float m_seconds = 0.0f;
};
