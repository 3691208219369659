#pragma once

#include "Framework/DrawBackend.h"

// The native window's renderer back end: each kind of primitive of a batch goes to the GL from
// client-side vertex arrays in one draw per line width or point size, and the text in GLUT's
// bitmap font.
class DrawBackendGL final : public DrawBackend
{
  public:
    void SetView(int x, int y, int width, int height, const b2Vec2& lower,
                 const b2Vec2& upper) override;
    void Draw(const DrawBatch& batch) override;
};
