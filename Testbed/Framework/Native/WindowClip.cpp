/*
 * Carries one clip through the frame loop: AfterFrame takes a pending request, starts the
 * recording, feeds it each step's time and finishes it. Success and failure both leave through
 * End, which frees the recording so that a later request can start another.
 */
#include "Framework/Native/WindowClip.h"

#include "Framework/ClipRecord.h"
#include "Framework/Native/DrawBackendGL.h"

#include <cstdio>
#include <filesystem>

namespace
{
bool fileExists(const std::string& path)
{
    std::error_code error;
    // A check that fails counts as existing, so a name whose state is unknown is not reported as
    // free.
    return std::filesystem::exists(path, error) || error;
}
} // namespace

void WindowClip::Start(const Shell& shell)
{
    ClipRecord& record = clipRecord();
    m_path = clipFileName(shell.SceneName(shell.testIndex), fileExists);
    m_width = shell.tw;
    m_height = shell.th;
    // A copy, because the panel's field can still change record.seconds while this clip runs.
    m_seconds = record.seconds;
    m_clip = std::make_unique<ClipRecording>(ClipRecord::k_framesPerSecond);
    std::string error;
    if (!m_clip->Start(m_path, m_width, m_height, error))
    {
        End(error, true);
        return;
    }
    record.Started(m_seconds);
}

void WindowClip::End(const std::string& status, bool isError)
{
    m_clip.reset();
    clipRecord().Ended(status, isError);
    std::fprintf(stderr, "testbed: %s\n", status.c_str());
}

void WindowClip::AfterFrame(const Shell& shell, double stepSeconds)
{
    if (!m_clip && clipRecord().TakeRequest())
        Start(shell);
    // Also taken when Start has just failed, since End has then reset m_clip.
    if (!m_clip)
        return;
    auto capture = [this] { return readFramebuffer(m_width, m_height); };
    std::string error;
    // A window that changes size ends the clip with the frames it has.
    bool resized = shell.tw != m_width || shell.th != m_height;
    if (!resized && !m_clip->AfterFrame(stepSeconds, capture, error))
    {
        End(error, true);
        return;
    }
    clipRecord().Progress(m_clip->Seconds());
    if (!resized && m_clip->Seconds() < m_seconds)
        return;
    if (!m_clip->Finish(capture, error))
    {
        End(error, true);
        return;
    }
    // The text is built before End, which destroys the m_clip its counts come from.
    char status[256];
    std::snprintf(status, sizeof(status), "wrote %s: %d frames, %.1f s", m_path.c_str(),
                  m_clip->FrameCount(), m_clip->Seconds());
    End(status, false);
}
