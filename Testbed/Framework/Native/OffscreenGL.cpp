// The module the command-line programs load at run time for their pictures: Mesa's EGL on its
// surfaceless platform gives a GL with no display, the window's GL back end draws into a frame
// buffer object of the picture's size, and the text comes in the web page's bitmap font, since
// GLUT's needs a display.

#include "Framework/BitmapFont.h"
#include "Framework/Native/DrawBackendGL.h"
#include "Framework/Pictures/PictureSurface.h"

#define GL_GLEXT_PROTOTYPES
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>
#include <memory>

namespace
{
// The surface's size, and the font with its rows turned bottom up, as glBitmap takes them.
class BitmapFontSurface final : public GLSurface
{
  public:
    BitmapFontSurface(int width, int height) : m_width(width), m_height(height)
    {
        for (int glyph = 0; glyph <= BitmapFont::k_last - BitmapFont::k_first; ++glyph)
            for (int row = 0; row < BitmapFont::k_height; ++row)
                m_rows[glyph][row] = BitmapFont::k_glyphs[glyph][BitmapFont::k_height - 1 - row];
    }
    int Width() const override { return m_width; }
    int Height() const override { return m_height; }
    void DrawCharacter(unsigned char c) const override
    {
        const GLubyte* rows =
            c >= BitmapFont::k_first ? m_rows[c - BitmapFont::k_first] : m_rows[0];
        GLint alignment;
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glBitmap(BitmapFont::k_width, BitmapFont::k_height, 0.0f, BitmapFont::k_rowsBelowBaseline,
                 BitmapFont::k_width, 0.0f, rows);
        glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    }

  private:
    int m_width;
    int m_height;
    GLubyte m_rows[BitmapFont::k_last - BitmapFont::k_first + 1][BitmapFont::k_height];
};

class OffscreenSurface final : public PictureSurface
{
  public:
    OffscreenSurface(EGLDisplay display, EGLContext context, int width, int height)
        : m_display(display), m_context(context), m_font(width, height), m_backend(m_font)
    {
        glGenFramebuffers(1, &m_framebuffer);
        glGenRenderbuffers(1, &m_renderbuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, m_renderbuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  m_renderbuffer);
        glViewport(0, 0, width, height);
    }
    // The display stays initialised for the rest of the process: eglTerminate unloads Mesa's
    // driver, which keeps allocations past it that a leak checker could then name no owner of.
    ~OffscreenSurface() override
    {
        glDeleteFramebuffers(1, &m_framebuffer);
        glDeleteRenderbuffers(1, &m_renderbuffer);
        eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(m_display, m_context);
    }
    bool Complete() const
    {
        return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }

    DrawBackend& Backend() override { return m_backend; }

    void Clear() override
    {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }

    Picture Read() override { return readFramebuffer(m_font.Width(), m_font.Height()); }

  private:
    EGLDisplay m_display;
    EGLContext m_context;
    BitmapFontSurface m_font;
    DrawBackendGL m_backend;
    GLuint m_framebuffer = 0;
    GLuint m_renderbuffer = 0;
};

PictureSurface* fail(char* error, int errorSize, const char* message)
{
    std::snprintf(error, static_cast<size_t>(errorSize), "%s", message);
    return nullptr;
}

EGLDisplay surfacelessDisplay()
{
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr)
        return EGL_NO_DISPLAY;
    return getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
}
} // namespace

extern "C" PictureSurface* testbed_open_picture_surface(int width, int height, char* error,
                                                        int errorSize)
{
    EGLDisplay display = surfacelessDisplay();
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr))
        return fail(error, errorSize,
                    "EGL has no surfaceless display (Mesa's EGL, libegl-mesa0, provides one)");
    EGLContext context = EGL_NO_CONTEXT;
    if (eglBindAPI(EGL_OPENGL_API))
        context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, nullptr);
    if (context == EGL_NO_CONTEXT ||
        !eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context))
    {
        if (context != EGL_NO_CONTEXT)
            eglDestroyContext(display, context);
        return fail(error, errorSize, "EGL gives no OpenGL context without a surface");
    }
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
    auto surface = std::make_unique<OffscreenSurface>(display, context, width, height);
    if (width > maxSize || height > maxSize || !surface->Complete())
    {
        char message[128];
        std::snprintf(message, sizeof(message),
                      "the GL gives no %d x %d picture (at most %d a side)", width, height,
                      maxSize);
        return fail(error, errorSize, message);
    }
    return surface.release();
}
