#pragma once

#include <box2d/box2d.h>

class DrawBatch;

// The GL underneath the renderer: OpenGL vertex arrays in the native window, WebGL2 buffers on
// the web page. Each platform layer implements it and hands one to the renderer once its window
// exists (DebugDraw::SetBackend), so the core links no GL and headless programs never reach one.
class DrawBackend
{
  public:
    virtual ~DrawBackend() = default;

    // The scene viewport in window pixels (origin at the bottom left) and the world rectangle it
    // shows.
    virtual void SetView(int x, int y, int width, int height, const b2Vec2& lower,
                         const b2Vec2& upper) = 0;
    // Draws a batch in the view last set: the fills with their alpha blended, then each width's
    // lines, each size's points (square, opaque) and the text, and leaves blending off, the line
    // width and point size at 1 and the matrices as they were. A back end that keeps the batch
    // takes its primitives by exchanging them for others (DrawBatch::SwapPrimitives); the caller
    // empties the batch afterwards.
    virtual void Draw(DrawBatch& batch) = 0;

    // The byte the text draws as a hollow box: a character the font has not.
    static constexpr char k_missingGlyph = 0x7f;
    // The batch's text is in the 8 x 13 bitmap font at pixel (x, y) from the window's top-left
    // corner, y being the baseline. One byte a character: ISO 8859-1 for the characters 32 to 126
    // and 160 to 255, which the font has, and k_missingGlyph for any other (the renderer decodes
    // its UTF-8 text into this).
};
