#include "Framework/Native/DrawBackendGL.h"

#include "Framework/DrawBatch.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
constexpr float k_defaultSize = 1.0f;
// Below this many primitives a batch draws in less time than its kept pixels take to copy back
// (Mesa's software GL copies a 1280 x 800 window in about the time it draws 10,000 primitives).
constexpr size_t k_keptMinimumPrimitives = 10000;

// A hollow box standing on the baseline in an 8 x 13 cell, its rows from the bottom; the raster
// position moves on by one cell as after a character of the font.
constexpr int k_cellWidth = 8;
constexpr int k_cellHeight = 13;
constexpr GLubyte k_missingGlyphRows[k_cellHeight] = {0x00, 0x00, 0x00, 0x7e, 0x42, 0x42, 0x42,
                                                      0x42, 0x42, 0x42, 0x42, 0x7e, 0x00};
// The bitmap's origin lies this many rows above its bottom edge, so those rows hang below the
// raster position.
constexpr int k_glyphBelowBaseline = 3;

// GLU's gluOrtho2D, which the back end does without so that it needs no more than the GL.
void ortho2D(double left, double right, double bottom, double top)
{
    glOrtho(left, right, bottom, top, -1.0, 1.0);
}

void missingGlyph()
{
    GLint alignment;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    // Each row is a single byte. Under the GL's default alignment of 4 it would step four bytes a
    // row and read past the 13-byte array.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glBitmap(k_cellWidth, k_cellHeight, 0.0f, k_glyphBelowBaseline, k_cellWidth, 0.0f,
             k_missingGlyphRows);
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
}

void drawMesh(GLenum mode, const DrawBatch::Mesh& mesh)
{
    // Without this check an empty mesh would index vertices[0] and wrap size() - 1 to a huge
    // number.
    if (mesh.indices.empty())
        return;
    const GLsizei stride = sizeof(DrawBatch::Vertex);
    glVertexPointer(2, GL_FLOAT, stride, &mesh.vertices[0].x);
    glColorPointer(4, GL_FLOAT, stride, &mesh.vertices[0].r);
    // The range's end is inclusive: 4 vertices give 0 to 3.
    glDrawRangeElements(mode, 0, static_cast<GLuint>(mesh.vertices.size() - 1),
                        static_cast<GLsizei>(mesh.indices.size()), GL_UNSIGNED_INT,
                        mesh.indices.data());
}

// Alpha 1 blends to the colour itself, so opaque lines and points are drawn with blending on
// too.
void drawShapes(const DrawBatch& batch)
{
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Blending depends on order, so fills go first and the lines, then the points, land over them.
    drawMesh(GL_TRIANGLES, batch.Fills());
    for (const DrawBatch::Run& run : batch.Lines())
    {
        glLineWidth(run.size);
        drawMesh(GL_LINES, run.mesh);
    }
    glLineWidth(k_defaultSize);
    for (const DrawBatch::Run& run : batch.Points())
    {
        glPointSize(run.size);
        drawMesh(GL_POINTS, run.mesh);
    }
    glPointSize(k_defaultSize);
    glDisable(GL_BLEND);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

// The box goes where the characters go: from the raster position, whose x the projection
// scales by xScale, on by whole pixels.
void drawBackdrop(const DrawBatch::Text& text, float xScale)
{
    DrawBatch::Extent extent = DrawBatch::BackdropExtent(text);
    const b2Color& color = DrawBatch::k_backdropColor;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(color.r, color.g, color.b, color.a);
    glRectf(static_cast<float>(text.x) + static_cast<float>(extent.left) * xScale,
            static_cast<float>(text.y + extent.top),
            static_cast<float>(text.x) + static_cast<float>(extent.right) * xScale,
            static_cast<float>(text.y + extent.bottom));
    glDisable(GL_BLEND);
}

// The projection spans the whole window while the viewport is the scene's, so x lands scaled
// by the viewport's share of the window width.
void drawTexts(const std::vector<DrawBatch::Text>& texts, const GLSurface& surface)
{
    if (texts.empty())
        return;
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    ortho2D(0, surface.Width(), surface.Height(), 0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    float xScale = static_cast<float>(surface.Width()) / static_cast<float>(b2Max(viewport[2], 1));
    for (const DrawBatch::Text& text : texts)
    {
        if (text.backdrop)
            drawBackdrop(text, xScale);
        glColor3f(text.color.r, text.color.g, text.color.b);
        glRasterPos2i(text.x, text.y);
        for (unsigned char c : text.text)
        {
            if (c == static_cast<unsigned char>(DrawBackend::k_missingGlyph))
                missingGlyph();
            else
                surface.DrawCharacter(c);
        }
    }

    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

void drawBatch(const DrawBatch& batch, const GLSurface& surface)
{
    drawShapes(batch);
    drawTexts(batch.Texts(), surface);
}

bool hasFramebufferObjects()
{
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // atoi stops at the dot, so "3.1" gives 3. Framebuffer objects are core from OpenGL 3.0; older
    // contexts need the extension.
    return (version != nullptr && std::atoi(version) >= 3) ||
           (extensions != nullptr && std::strstr(extensions, "GL_ARB_framebuffer_object"));
}

// A copy of the whole window's pixels between the bound read and draw framebuffers, unscaled.
void blitWindow(int width, int height)
{
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}
} // namespace

// The GL reads rows from the bottom; a picture's run from the top.
Picture readFramebuffer(int width, int height)
{
    Picture picture;
    picture.width = width;
    picture.height = height;
    size_t rowBytes = static_cast<size_t>(width) * Picture::k_channels;
    std::vector<unsigned char> bottomUp(rowBytes * height);
    GLint alignment;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, bottomUp.data());
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    picture.rgb.resize(bottomUp.size());
    for (int row = 0; row < height; ++row)
        std::memcpy(&picture.rgb[row * rowBytes], &bottomUp[(height - 1 - row) * rowBytes],
                    rowBytes);
    return picture;
}

void DrawBackendGL::SetView(int x, int y, int width, int height, const b2Vec2& lower,
                            const b2Vec2& upper)
{
    glViewport(x, y, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    ortho2D(lower.x, upper.x, lower.y, upper.y);
}

void DrawBackendGL::BeginFrame()
{
    m_frameStarted = true;
    m_reused = false;
}

void DrawBackendGL::Draw(DrawBatch& batch)
{
    if (!m_frameStarted)
    {
        drawBatch(batch, m_surface);
        return;
    }
    m_frameStarted = false;
    DrawState state = CurrentState();
    bool repeated =
        std::memcmp(&state, &m_lastState, sizeof(state)) == 0 && batch.SamePrimitives(m_lastBatch);
    m_reused = repeated && m_pixelsKept;
    if (m_reused)
    {
        RestorePixels();
        return;
    }
    drawBatch(batch, m_surface);
    m_pixelsKept = repeated && batch.PrimitiveCount() >= k_keptMinimumPrimitives &&
                   KeepPixels(state.windowWidth, state.windowHeight);
    m_lastState = state;
    m_lastBatch.SwapPrimitives(batch);
}

DrawBackendGL::DrawState DrawBackendGL::CurrentState() const
{
    DrawState state{};
    glGetIntegerv(GL_VIEWPORT, state.viewport);
    glGetFloatv(GL_PROJECTION_MATRIX, state.projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, state.modelView);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, state.clearColor);
    state.windowWidth = m_surface.Width();
    state.windowHeight = m_surface.Height();
    return state;
}

bool DrawBackendGL::KeepPixels(int width, int height)
{
    if (!hasFramebufferObjects())
        return false;
    if (m_framebuffer == 0)
    {
        glGenFramebuffers(1, &m_framebuffer);
        glGenRenderbuffers(1, &m_renderbuffer);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    // The kept size starts at 0 x 0, so the first call allocates the storage; later calls do so
    // only after a window resize.
    if (width != m_keptWidth || height != m_keptHeight)
    {
        glBindRenderbuffer(GL_RENDERBUFFER, m_renderbuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  m_renderbuffer);
        m_keptWidth = width;
        m_keptHeight = height;
    }
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete)
    {
        // The bind above set both targets. Pointing only the read side at the window makes the
        // blit run from window to offscreen buffer.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        blitWindow(width, height);
    }
    // Rebinds the window for reading and drawing, or the rest of the frame would go offscreen.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return complete;
}

void DrawBackendGL::RestorePixels() const
{
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_framebuffer);
    // The kept size equals the window's here, because Draw restores only when the whole DrawState
    // matches.
    blitWindow(m_keptWidth, m_keptHeight);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
}
