#pragma once

#include "Framework/DrawBackend.h"

// The web page's renderer back end collects each frame's drawing in batches; the frame driver
// draws them once the scene has drawn, under the panel. The page has one.
class DrawBackendWebGL final : public DrawBackend
{
  public:
    // Compiles the shaders and makes the buffers; false, with a message, if WebGL2 refuses.
    bool Init();
    // The window's size in pixels, which the text's placement depends on.
    void SetWindowSize(int width, int height);
    // Drawing-buffer pixels per window pixel: the page draws at the screen's pixel density.
    void SetPixelScale(float x, float y);
    // Empties the batches before a frame's drawing.
    void Clear();
    // Draws the batches, keeping them for a frame that draws nothing new: filled shapes, then
    // lines, then points, then the text.
    void Flush();

    void SetView(int x, int y, int width, int height, const b2Vec2& lower,
                 const b2Vec2& upper) override;
    void FillPolygon(const b2Vec2* vertices, int32 count, const b2Color& color) override;
    void Outline(const b2Vec2* vertices, int32 count, const b2Color& color,
                 float lineWidth) override;
    void Segment(const b2Vec2& p1, const b2Color& c1, const b2Vec2& p2, const b2Color& c2) override;
    void Point(const b2Vec2& p, float size, const b2Color& color) override;
    void Text(int x, int y, const char* text, const b2Color& color) override;
};
