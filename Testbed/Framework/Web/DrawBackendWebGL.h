#pragma once

#include "Framework/DrawBackend.h"

// The web page's renderer back end: each kind of primitive of a batch goes to WebGL2 in one draw
// per line width or point size. Colours, alpha, point sizes and line widths are the native
// renderer's; WebGL2 draws lines one pixel wide only, so wider lines become quads. The text is the
// 8 x 13 bitmap font drawn pixel by pixel where the native window's raster position puts it. The
// page has one.
class DrawBackendWebGL final : public DrawBackend
{
  public:
    // Compiles the shaders and makes the buffers; false, with a message, if WebGL2 refuses.
    bool Init();
    // The window's size in pixels, which the text's placement depends on.
    void SetWindowSize(int width, int height);
    // Drawing-buffer pixels per window pixel: the page draws at the screen's pixel density.
    void SetPixelScale(float x, float y);
    // Starts a frame's drawing, which DrawAgain draws again in a frame that draws nothing new.
    void BeginFrame();
    void DrawAgain();

    void SetView(int x, int y, int width, int height, const b2Vec2& lower,
                 const b2Vec2& upper) override;
    void Draw(DrawBatch& batch) override;
};
