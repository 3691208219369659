#pragma once

#include "Framework/Shell.h"

#include <memory>
#include <string>

struct PictureOptions
{
    static constexpr int k_defaultGifFps = 30;
    std::string png;
    std::string gif;
    std::string size;
    int gifFps = k_defaultGifFps;
};

// The picture and the clip of a run: each frame is kept as the renderer draws it (which frame is
// the last is known only once the run ends) and drawn off screen when the clip or the picture
// takes it, in a view as large as the picture, with no panel beside it.
class RunPictures
{
  public:
    explicit RunPictures(const PictureOptions& options);
    ~RunPictures();
    bool Wanted() const { return !m_options.png.empty() || !m_options.gif.empty(); }
    // Before the scene starts: the surface, the clip's file, and the view of the picture's size.
    bool Open(Shell& shell, std::string& error);
    void BeginFrame();
    // After a frame that stepped the world by stepSeconds.
    bool EndFrame(double stepSeconds, std::string& error);
    // After the last frame: the clip's end and the picture.
    bool Finish(std::string& error);

  private:
    struct Drawing;
    const PictureOptions& m_options;
    std::unique_ptr<Drawing> m_drawing;
};
