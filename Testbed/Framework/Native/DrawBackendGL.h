#pragma once

#include "Framework/DrawBackend.h"

// The native window's renderer back end: immediate-mode OpenGL and GLUT's bitmap font, drawn as
// each call comes.
class DrawBackendGL final : public DrawBackend
{
  public:
    void SetView(int x, int y, int width, int height, const b2Vec2& lower,
                 const b2Vec2& upper) override;
    void FillPolygon(const b2Vec2* vertices, int32 count, const b2Color& color) override;
    void Outline(const b2Vec2* vertices, int32 count, const b2Color& color,
                 float lineWidth) override;
    void Segment(const b2Vec2& p1, const b2Color& c1, const b2Vec2& p2, const b2Color& c2) override;
    void Point(const b2Vec2& p, float size, const b2Color& color) override;
    void Text(int x, int y, const char* text, const b2Color& color) override;
};
