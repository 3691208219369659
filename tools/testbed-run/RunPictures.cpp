/*
 * Routes the debug renderer's output into the pictures of a run. Open makes the off-screen
 * surface, starts the clip if one is asked for and points the renderer at a kept frame. BeginFrame
 * and EndFrame then enclose each drawn frame, and Finish ends the clip and writes the PNG from the
 * frame kept last.
 */
#include "RunPictures.h"

#include "Framework/Pictures/KeptFrame.h"
#include "Framework/Pictures/PictureFiles.h"
#include "Framework/Pictures/PictureSurface.h"

struct RunPictures::Drawing
{
    explicit Drawing(int gifFps) : clip(gifFps) {}
    ClipRecording::Capture Capture()
    {
        return [this] { return drawPicture(kept, *surface); };
    }

    std::unique_ptr<PictureSurface> surface;
    KeptFrame kept;
    ClipRecording clip;
};

RunPictures::RunPictures(const PictureOptions& options)
    : m_options(options), m_drawing(std::make_unique<Drawing>(options.gifFps))
{
}

RunPictures::~RunPictures()
{
    // The kept frame dies with m_drawing, so the renderer must let go of it first.
    if (m_drawing->surface)
        DebugDraw::SetBackend(nullptr);
}

bool RunPictures::Open(Shell& shell, std::string& error)
{
    PictureSize size;
    if (!m_options.size.empty() && !parsePictureSize(m_options.size, size, error))
        return false;
    m_drawing->surface = openPictureSurface(size.width, size.height, error);
    if (!m_drawing->surface)
        return false;
    if (!m_options.gif.empty() &&
        !m_drawing->clip.Start(m_options.gif, size.width, size.height, error))
        return false;
    DebugDraw::SetBackend(&m_drawing->kept);
    shell.SetDockedPanelWidth(0);
    shell.Resize(size.width, size.height);
    return true;
}

void RunPictures::BeginFrame()
{
    m_drawing->kept.BeginFrame();
}

bool RunPictures::EndFrame(double stepSeconds, std::string& error)
{
    // Drawing still held back must reach the kept frame before the clip captures it.
    DebugDraw::Flush();
    ClipRecording& clip = m_drawing->clip;
    return !clip.IsRecording() || clip.AfterFrame(stepSeconds, m_drawing->Capture(), error);
}

bool RunPictures::Finish(std::string& error)
{
    ClipRecording& clip = m_drawing->clip;
    if (clip.IsRecording() && !clip.Finish(m_drawing->Capture(), error))
        return false;
    return m_options.png.empty() || writePng(m_options.png, m_drawing->Capture()(), error);
}
