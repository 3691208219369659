#pragma once

#include <box2d/box2d.h>

// The GL underneath the renderer: immediate-mode OpenGL in the native window, batched WebGL2 on
// the web page. Each platform links one implementation. The renderer calls it only once a
// window exists (DebugDraw::EnableGL), so headless programs never reach it.
namespace DrawBackend
{
// The scene viewport in window pixels (origin at the bottom left) and the world rectangle it
// shows.
void SetView(int x, int y, int width, int height, const b2Vec2& lower, const b2Vec2& upper);
// A convex polygon filled in a colour whose alpha is blended.
void FillPolygon(const b2Vec2* vertices, int32 count, const b2Color& color);
// A closed opaque outline, lineWidth pixels wide.
void Outline(const b2Vec2* vertices, int32 count, const b2Color& color, float lineWidth);
// A line blending from c1 at p1 to c2 at p2, translucent where alpha is below 1.
void Segment(const b2Vec2& p1, const b2Color& c1, const b2Vec2& p2, const b2Color& c2);
// An opaque square point, size pixels wide.
void Point(const b2Vec2& p, float size, const b2Color& color);
// The byte Text draws as a hollow box: a character the font has not.
constexpr char k_missingGlyph = 0x7f;
// Text in the 8 x 13 bitmap font at pixel (x, y) from the window's top-left corner, y being the
// baseline. One byte a character: ISO 8859-1 for the characters 32 to 126 and 160 to 255, which
// the font has, and k_missingGlyph for any other (the renderer decodes its UTF-8 text into this).
void Text(int x, int y, const char* text, const b2Color& color);
} // namespace DrawBackend
