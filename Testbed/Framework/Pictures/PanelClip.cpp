/*
 * Connects the panel's clip controls to a recording, called once after each frame. The shared clip
 * record brings the request in and carries progress and the result back, and m_clip is non-null
 * exactly while a clip is being recorded.
 */
#include "Framework/Pictures/PanelClip.h"

#include "Framework/ClipRecord.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

namespace
{
bool fileExists(const std::string& path)
{
    std::error_code error;
    // A path that cannot be checked counts as taken.
    return std::filesystem::exists(path, error) || error;
}
} // namespace

PanelClip::PanelClip(Capture capture, Written written)
    : m_capture(std::move(capture)), m_written(std::move(written))
{
}

int PanelClip::ScaledWidth(const Shell& shell) const
{
    // Panel units times the scale give pixels: 800 at 1.5 is 1200.
    return static_cast<int>(std::lround(shell.tw * m_scaleX));
}

int PanelClip::ScaledHeight(const Shell& shell) const
{
    return static_cast<int>(std::lround(shell.th * m_scaleY));
}

void PanelClip::Start(const Shell& shell)
{
    ClipRecord& record = clipRecord();
    m_path = clipFileName(shell.SceneName(shell.testIndex), fileExists);
    m_width = ScaledWidth(shell);
    m_height = ScaledHeight(shell);
    m_seconds = record.seconds;
    m_clip = std::make_unique<ClipRecording>(ClipRecord::k_framesPerSecond, m_seconds);
    std::string error;
    if (!m_clip->Start(m_path, m_width, m_height, error))
    {
        End(error, true);
        return;
    }
    record.Started(m_seconds);
}

void PanelClip::End(const std::string& status, bool isError)
{
    // Destroying an unfinished recording also removes its part file.
    m_clip.reset();
    clipRecord().Ended(status, isError);
    // The panel shows where the clip went; a failure is said on standard error too.
    if (isError)
        std::fprintf(stderr, "testbed: %s\n", status.c_str());
}

void PanelClip::AfterFrame(const Shell& shell, double stepSeconds, float scaleX, float scaleY)
{
    // Stored before Start, which sizes the clip by them.
    m_scaleX = scaleX;
    m_scaleY = scaleY;
    if (!m_clip && clipRecord().TakeRequest())
        Start(shell);
    if (!m_clip)
        return;
    // Uses the size fixed at the start, since all frames of a clip share it.
    auto capture = [this] { return m_capture(m_width, m_height); };
    std::string error;
    // A view that changes size ends the clip with the frames it has.
    bool resized = ScaledWidth(shell) != m_width || ScaledHeight(shell) != m_height;
    if (!resized && !m_clip->AfterFrame(stepSeconds, capture, error))
    {
        End(error, true);
        return;
    }
    clipRecord().Progress(m_clip->Seconds());
    // The recording holds its time at the clip's length, so this stops being true once that is
    // reached.
    if (!resized && m_clip->Seconds() < m_seconds)
        return;
    if (!m_clip->Finish(capture, error))
    {
        End(error, true);
        return;
    }
    char status[256];
    // Composed before End, which destroys the clip these numbers come from.
    std::snprintf(status, sizeof(status), "wrote %s: %d frames, %.1f s", m_path.c_str(),
                  m_clip->FrameCount(), m_clip->Seconds());
    m_written(m_path);
    End(status, false);
}
