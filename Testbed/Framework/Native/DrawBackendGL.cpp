#include "Framework/Native/DrawBackendGL.h"

#include <GL/freeglut.h>
#include <GL/glu.h>

namespace
{
void vertexRun(GLenum mode, const b2Vec2* vertices, int32 count)
{
    glBegin(mode);
    for (int32 i = 0; i < count; ++i)
        glVertex2f(vertices[i].x, vertices[i].y);
    glEnd();
}

// A hollow box standing on the baseline in an 8 x 13 cell, its rows from the bottom; the raster
// position moves on by one cell as after a character of the font.
constexpr int k_cellWidth = 8;
constexpr int k_cellHeight = 13;
constexpr GLubyte k_missingGlyphRows[k_cellHeight] = {0x00, 0x00, 0x00, 0x7e, 0x42, 0x42, 0x42,
                                                      0x42, 0x42, 0x42, 0x42, 0x7e, 0x00};
constexpr int k_glyphBelowBaseline = 3;

void missingGlyph()
{
    GLint alignment;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glBitmap(k_cellWidth, k_cellHeight, 0.0f, k_glyphBelowBaseline, k_cellWidth, 0.0f,
             k_missingGlyphRows);
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
}

void enableBlending()
{
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}
} // namespace

void DrawBackendGL::SetView(int x, int y, int width, int height, const b2Vec2& lower,
                            const b2Vec2& upper)
{
    glViewport(x, y, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(lower.x, upper.x, lower.y, upper.y);
}

void DrawBackendGL::FillPolygon(const b2Vec2* vertices, int32 count, const b2Color& color)
{
    enableBlending();
    glColor4f(color.r, color.g, color.b, color.a);
    vertexRun(GL_TRIANGLE_FAN, vertices, count);
    glDisable(GL_BLEND);
}

void DrawBackendGL::Outline(const b2Vec2* vertices, int32 count, const b2Color& color,
                            float lineWidth)
{
    if (lineWidth != 1.0f)
        glLineWidth(lineWidth);
    glColor4f(color.r, color.g, color.b, 1.0f);
    vertexRun(GL_LINE_LOOP, vertices, count);
    if (lineWidth != 1.0f)
        glLineWidth(1.0f);
}

void DrawBackendGL::Segment(const b2Vec2& p1, const b2Color& c1, const b2Vec2& p2,
                            const b2Color& c2)
{
    bool translucent = c1.a < 1.0f || c2.a < 1.0f;
    if (translucent)
        enableBlending();
    glBegin(GL_LINES);
    glColor4f(c1.r, c1.g, c1.b, c1.a);
    glVertex2f(p1.x, p1.y);
    glColor4f(c2.r, c2.g, c2.b, c2.a);
    glVertex2f(p2.x, p2.y);
    glEnd();
    if (translucent)
        glDisable(GL_BLEND);
}

void DrawBackendGL::Point(const b2Vec2& p, float size, const b2Color& color)
{
    glPointSize(size);
    glBegin(GL_POINTS);
    glColor3f(color.r, color.g, color.b);
    glVertex2f(p.x, p.y);
    glEnd();
    glPointSize(1.0f);
}

void DrawBackendGL::Text(int x, int y, const char* text, const b2Color& color)
{
    int width = glutGet(GLUT_WINDOW_WIDTH);
    int height = glutGet(GLUT_WINDOW_HEIGHT);

    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluOrtho2D(0, width, height, 0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    glColor3f(color.r, color.g, color.b);
    glRasterPos2i(x, y);
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; ++c)
    {
        if (*c == static_cast<unsigned char>(k_missingGlyph))
            missingGlyph();
        else
            glutBitmapCharacter(GLUT_BITMAP_8_BY_13, *c);
    }

    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}
