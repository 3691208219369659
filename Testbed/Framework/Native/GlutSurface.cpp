/*
 * Asks freeglut for the current window's size on each call, so a resize needs no notice here.
 */
#include "Framework/Native/GlutSurface.h"

#include <GL/freeglut.h>

int GlutSurface::Width() const
{
    return glutGet(GLUT_WINDOW_WIDTH);
}

int GlutSurface::Height() const
{
    return glutGet(GLUT_WINDOW_HEIGHT);
}

void GlutSurface::DrawCharacter(unsigned char c) const
{
    // Draws nothing if the raster position was set outside the clip volume.
    glutBitmapCharacter(GLUT_BITMAP_8_BY_13, c);
}
