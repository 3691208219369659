#pragma once

#include "Framework/DrawBackend.h"
#include "Framework/Pictures/Picture.h"

#include <memory>
#include <string>

// A frame buffer off the screen that the renderer's GL back end draws into, with no window and no
// display: the pictures and clips of the command-line programs. The GL behind it is loaded at run
// time, so that the programs themselves link none.
class PictureSurface
{
  public:
    virtual ~PictureSurface() = default;
    // The back end that draws into the surface; its view covers the whole surface.
    virtual DrawBackend& Backend() = 0;
    // Clears the surface to black for a new frame.
    virtual void Clear() = 0;
    // What was drawn since the last clear.
    virtual Picture Read() = 0;
};

// A surface of width x height pixels; null, and error says why, when the off-screen GL cannot be
// loaded or gives no such surface.
std::unique_ptr<PictureSurface> openPictureSurface(int width, int height, std::string& error);

class KeptFrame;
// The kept frame drawn on a cleared surface.
Picture drawPicture(KeptFrame& frame, PictureSurface& surface);

// The name of the module that holds the off-screen GL back end, and the function in it that
// makes a surface (it returns null and writes a message of at most errorSize bytes on failure).
constexpr const char* k_pictureModule = "testbed-offscreen-gl.so";
constexpr const char* k_pictureModuleEntry = "testbed_open_picture_surface";
using OpenPictureSurfaceFcn = PictureSurface* (*)(int width, int height, char* error,
                                                  int errorSize);
