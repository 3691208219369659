#pragma once

#include "Framework/Pictures/Picture.h"

#include <functional>
#include <limits>
#include <string>

struct GifFileType;

// Writes the picture as a PNG file. The file appears whole or not at all: an old file of that
// name stays when writing fails, and error says why.
bool writePng(const std::string& path, const Picture& picture, std::string& error);

// An animated GIF written a frame at a time, each frame with its own palette: its own colours
// exactly when it has 256 or fewer, else the 256 that suit it best; looping for ever. Like the PNG, the file appears whole on Finish or not at
// all.
class GifClip
{
  public:
    GifClip() = default;
    GifClip(const GifClip&) = delete;
    GifClip& operator=(const GifClip&) = delete;
    ~GifClip();

    bool Open(const std::string& path, int width, int height, std::string& error);
    bool IsOpen() const { return m_gif != nullptr; }
    // A frame of the clip's size shown for delay hundredths of a second.
    bool AddFrame(const Picture& picture, int delayCentiseconds, std::string& error);
    int FrameCount() const { return m_frames; }
    // Closes the file and gives it its name.
    bool Finish(std::string& error);
    // Closes and removes the file.
    void Abandon();

  private:
    bool Fail(const std::string& what, int code, std::string& error);

    GifFileType* m_gif = nullptr;
    std::string m_path;
    std::string m_partPath;
    int m_width = 0;
    int m_height = 0;
    int m_frames = 0;
};

// When a clip of a number of frames a second of simulated time takes a frame, and for how long
// it shows: frame k stands for the simulated time from k / fps to (k + 1) / fps and shows the
// first frame drawn at or after its end. Delays are whole hundredths of a second, rounded so that
// the clip's frames add up to the simulated time they stand for.
class ClipTimer
{
  public:
    explicit ClipTimer(int framesPerSecond) : m_fps(framesPerSecond) {}
    // After a frame that brought the simulated time to seconds: the delay of a clip frame that
    // shows it, or 0 while it ends no clip frame.
    int FrameDue(double seconds);
    // At the end, seconds in: the delay of a last, shorter frame showing the end, or 0.
    int LastFrame(double seconds);

  private:
    int Centiseconds(double frames) const;

    int m_fps;
    long m_framesDone = 0;
};

// A clip in the making: the frames a run shows, taken at the clip's rate of simulated time.
class ClipRecording
{
  public:
    using Capture = std::function<Picture()>;

    // A clip of a set length ends there even when the last frame's steps go past it.
    explicit ClipRecording(int framesPerSecond,
                           double length = std::numeric_limits<double>::infinity())
        : m_timer(framesPerSecond), m_length(length)
    {
    }
    bool Start(const std::string& path, int width, int height, std::string& error);
    bool IsRecording() const { return m_clip.IsOpen(); }
    // The simulated seconds recorded so far.
    double Seconds() const { return m_seconds; }
    // After a frame that stepped the world by stepSeconds (0 when paused): takes a picture of
    // it when it ends a clip frame.
    bool AfterFrame(double stepSeconds, const Capture& capture, std::string& error);
    // Adds the last, shorter frame the time since the last clip frame asks for, and writes the
    // file; false, with no file, when the run took no step.
    bool Finish(const Capture& capture, std::string& error);
    int FrameCount() const { return m_clip.FrameCount(); }

  private:
    GifClip m_clip;
    ClipTimer m_timer;
    double m_length;
    double m_seconds = 0.0;
};
