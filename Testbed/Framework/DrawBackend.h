#pragma once

#include <box2d/box2d.h>

// The GL underneath the renderer: immediate-mode OpenGL in the native window, batched WebGL2 on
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
    // A convex polygon filled in a colour whose alpha is blended.
    virtual void FillPolygon(const b2Vec2* vertices, int32 count, const b2Color& color) = 0;
    // A closed opaque outline, lineWidth pixels wide.
    virtual void Outline(const b2Vec2* vertices, int32 count, const b2Color& color,
                         float lineWidth) = 0;
    // A line blending from c1 at p1 to c2 at p2, translucent where alpha is below 1.
    virtual void Segment(const b2Vec2& p1, const b2Color& c1, const b2Vec2& p2,
                         const b2Color& c2) = 0;
    // An opaque square point, size pixels wide.
    virtual void Point(const b2Vec2& p, float size, const b2Color& color) = 0;
    // The byte Text draws as a hollow box: a character the font has not.
    static constexpr char k_missingGlyph = 0x7f;
    // Text in the 8 x 13 bitmap font at pixel (x, y) from the window's top-left corner, y being
    // the baseline. One byte a character: ISO 8859-1 for the characters 32 to 126 and 160 to 255,
    // which the font has, and k_missingGlyph for any other (the renderer decodes its UTF-8 text
    // into this).
    virtual void Text(int x, int y, const char* text, const b2Color& color) = 0;
};
