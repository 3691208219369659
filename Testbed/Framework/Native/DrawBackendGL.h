#pragma once

#include "Framework/DrawBackend.h"
#include "Framework/DrawBatch.h"
#include "Framework/Pictures/Picture.h"

// The pixels of the bottom-left width x height pixels of the framebuffer being read.
Picture readFramebuffer(int width, int height);

// The surface a GL back end draws on: its size in pixels and the 8 x 13 bitmap font of its text,
// GLUT's in the window and the web page's where no display is (off-screen pictures).
class GLSurface
{
  public:
    virtual ~GLSurface() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // Draws a character of the font at the raster position and moves the position on by a cell.
    virtual void DrawCharacter(unsigned char c) const = 0;
};

// The native renderer back end: each kind of primitive of a batch goes to the GL from
// client-side vertex arrays in one draw per line width or point size, and the text in the
// surface's bitmap font.
//
// A resting world draws the same frame again and again, and a big one costs the software GL
// more than a frame's time. So the frame's first batch is kept, and when the next frame's first
// batch is the same bit for bit and drawn in the same GL state on the same freshly cleared
// window, the pixels it left last time are copied back from an offscreen buffer instead of
// drawing it again: the very same pixels.
class DrawBackendGL final : public DrawBackend
{
  public:
    explicit DrawBackendGL(const GLSurface& surface) : m_surface(surface) {}

    // The window has just been cleared for a new frame; the frame's first batch may be drawn by
    // copying the pixels kept from the last frame.
    void BeginFrame();

    void SetView(int x, int y, int width, int height, const b2Vec2& lower,
                 const b2Vec2& upper) override;
    void Draw(DrawBatch& batch) override;

    // Whether the last frame's first batch came from the kept pixels.
    bool LastFrameReused() const { return m_reused; }

  private:
    // Everything besides the batch that the pixels of a frame's first batch depend on.
    struct DrawState
    {
        int viewport[4];
        float projection[16];
        float modelView[16];
        float clearColor[4];
        int windowWidth;
        int windowHeight;
    };
    DrawState CurrentState() const;
    // Copies the window's pixels into the offscreen buffer; false if the GL has none to give.
    bool KeepPixels(int width, int height);
    void RestorePixels() const;

    const GLSurface& m_surface;
    bool m_frameStarted = false;
    bool m_reused = false;
    DrawBatch m_lastBatch;
    DrawState m_lastState{};
    bool m_pixelsKept = false;
    unsigned m_framebuffer = 0;
    unsigned m_renderbuffer = 0;
    int m_keptWidth = 0;
    int m_keptHeight = 0;
};
