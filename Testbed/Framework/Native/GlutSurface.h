#pragma once

#include "Framework/Native/DrawBackendGL.h"

// The current GLUT window as the GL back end's surface, its text in GLUT's 8 x 13 bitmap font.
class GlutSurface final : public GLSurface
{
  public:
    int Width() const override;
    int Height() const override;
    void DrawCharacter(unsigned char c) const override;
};
