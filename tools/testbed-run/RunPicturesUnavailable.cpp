// The browser build's runner draws no pictures: they need the native build's off-screen GL.
#include "RunPictures.h"

struct RunPictures::Drawing
{
};

RunPictures::RunPictures(const PictureOptions& options) : m_options(options)
{
}

RunPictures::~RunPictures() = default;

bool RunPictures::Open(Shell&, std::string& error)
{
    error = "--png and --gif need the native build's off-screen GL; this runner has none";
    return false;
}

void RunPictures::BeginFrame()
{
}

bool RunPictures::EndFrame(double, std::string&)
{
    return true;
}

bool RunPictures::Finish(std::string&)
{
    return true;
}
