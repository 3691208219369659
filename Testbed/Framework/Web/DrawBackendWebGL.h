#pragma once

#include "Framework/DrawBackend.h"

// The web page's renderer back end: a frame's batches are kept as they come and drawn together by
// DrawFrame, each kind of primitive of a batch in one draw per line width or point size. Colours,
// alpha, point sizes and line widths are the native renderer's; WebGL2 draws lines one pixel wide
// only, so wider lines become quads. The text is the 8 x 13 bitmap font drawn pixel by pixel where
// the native window's raster position puts it. The page has one.
class DrawBackendWebGL final : public DrawBackend
{
  public:
    // Compiles the shaders and makes the buffers; false, with a message, if WebGL2 refuses.
    bool Init();
    // The window's size in pixels, which the text's placement depends on.
    void SetWindowSize(int width, int height);
    // Drawing-buffer pixels per window pixel: the page draws at the screen's pixel density.
    void SetPixelScale(float x, float y);
    // Starts keeping a frame's batches; until the next, DrawFrame draws this frame's.
    void BeginFrame();
    // Whether the kept frame would draw other pixels than the canvas shows: a batch, a view, the
    // window's size or its pixel scale differs from the frame last drawn. One that would not is
    // left as it is (a level at rest costs no drawing).
    bool FrameChanged() const;
    void DrawFrame();

    void SetView(int x, int y, int width, int height, const b2Vec2& lower,
                 const b2Vec2& upper) override;
    // Keeps the batch for DrawFrame.
    void Draw(DrawBatch& batch) override;
};
