// The web page's renderer back end: every drawing call of a frame goes into one of four vertex
// batches, drawn with one WebGL2 call each. Colours, alpha, point sizes and line widths are the
// native renderer's; WebGL2 draws lines one pixel wide only, so wider outlines become quads. The
// text is the 8 x 13 bitmap font drawn pixel by pixel where the native window's raster position
// puts it.

#include "Framework/Web/DrawBackendWebGL.h"

#include <GLES3/gl3.h>

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <vector>

namespace
{
constexpr int k_glyphWidth = 8;
constexpr int k_glyphHeight = 13;
constexpr int k_glyphBaselineRow = 9; // the last row above the baseline
constexpr int k_firstGlyph = 32;
constexpr int k_lastGlyph = 255; // DrawBackend::k_missingGlyph's box is among them
const unsigned char k_glyphs[][k_glyphHeight] = {
#include "BitmapFont.inc"
};
static_assert(sizeof(k_glyphs) / sizeof(k_glyphs[0]) == k_lastGlyph - k_firstGlyph + 1,
              "one glyph per character from 32 to 255");

struct Vertex
{
    float x, y;
    float r, g, b, a;
    float size;
};

// Clip coordinates from positions: clip = position * scale + offset.
struct Projection
{
    float scaleX = 1.0f, scaleY = 1.0f, offsetX = 0.0f, offsetY = 0.0f;
};

struct View
{
    int x = 0, y = 0, width = 1, height = 1;
    Projection world;
    float pixelsPerMetre = 1.0f;
};

const char* const k_vertexShader = R"(#version 300 es
uniform vec4 u_projection;
uniform float u_pointScale;
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec4 a_color;
layout(location = 2) in float a_size;
out vec4 v_color;
void main()
{
    gl_Position = vec4(a_position * u_projection.xy + u_projection.zw, 0.0, 1.0);
    gl_PointSize = a_size * u_pointScale;
    v_color = a_color;
}
)";

const char* const k_fragmentShader = R"(#version 300 es
precision mediump float;
in vec4 v_color;
out vec4 o_color;
void main()
{
    o_color = v_color;
}
)";

GLuint g_program = 0;
GLint g_projectionUniform = -1;
GLint g_pointScaleUniform = -1;
GLuint g_vertexArray = 0;
GLuint g_buffer = 0;
View g_view;
std::vector<Vertex> g_triangles;
std::vector<Vertex> g_lines;
std::vector<Vertex> g_wideLines;
std::vector<Vertex> g_points;
std::vector<Vertex> g_text;

int g_windowWidth = 1;
int g_windowHeight = 1;
// Drawing-buffer pixels per window pixel.
float g_scaleX = 1.0f;
float g_scaleY = 1.0f;

Vertex vertex(const b2Vec2& p, const b2Color& c, float size = 1.0f)
{
    return {p.x, p.y, c.r, c.g, c.b, c.a, size};
}

b2Color opaque(const b2Color& color)
{
    return b2Color(color.r, color.g, color.b, 1.0f);
}

GLuint compile(GLenum kind, const char* source)
{
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled == GL_FALSE)
    {
        char log[512] = {};
        glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
        std::fprintf(stderr, "testbed: the renderer's shader does not compile: %s\n", log);
    }
    return shader;
}

// A quad covering the edge from p to q, width pixels wide and extended by half the width at both
// ends so that neighbouring edges meet without a notch.
void wideEdge(const b2Vec2& p, const b2Vec2& q, const b2Color& color, float width)
{
    b2Vec2 along = q - p;
    if (along.Normalize() == 0.0f)
        return;
    float half = 0.5f * width / g_view.pixelsPerMetre;
    b2Vec2 side(-along.y * half, along.x * half);
    b2Vec2 start = p - half * along;
    b2Vec2 end = q + half * along;
    b2Vec2 corners[4] = {start - side, end - side, end + side, start + side};
    for (int i : {0, 1, 2, 0, 2, 3})
        g_wideLines.push_back(vertex(corners[i], color));
}

// The pixels of the glyphs, in window pixels from the bottom left. The native window draws text
// with the scene viewport still set and a projection over the whole window, so the raster
// position of (x, y) lands at x * viewportWidth / windowWidth.
void rasterise(int x, int y, const char* text, const b2Color& color)
{
    float rasterX = g_view.x + static_cast<float>(x) * g_view.width / g_windowWidth;
    float rasterY = g_view.y + (1.0f - static_cast<float>(y) / g_windowHeight) * g_view.height;
    int left = static_cast<int>(std::floor(rasterX));
    int baseline = static_cast<int>(std::floor(rasterY));
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; ++c)
    {
        if (*c >= k_firstGlyph)
        {
            const unsigned char* rows = k_glyphs[*c - k_firstGlyph];
            for (int row = 0; row < k_glyphHeight; ++row)
                for (int column = 0; column < k_glyphWidth; ++column)
                    if (rows[row] & (0x80u >> column))
                        g_text.push_back(vertex(b2Vec2(left + column + 0.5f,
                                                       baseline + k_glyphBaselineRow - row + 0.5f),
                                                color));
        }
        left += k_glyphWidth;
    }
}

void useProjection(const Projection& projection)
{
    glUniform4f(g_projectionUniform, projection.scaleX, projection.scaleY, projection.offsetX,
                projection.offsetY);
}

// A viewport given in window pixels, on the drawing buffer.
void viewport(int x, int y, int width, int height)
{
    glViewport(static_cast<GLint>(std::lround(x * g_scaleX)),
               static_cast<GLint>(std::lround(y * g_scaleY)),
               static_cast<GLsizei>(std::lround(width * g_scaleX)),
               static_cast<GLsizei>(std::lround(height * g_scaleY)));
}

void drawBatch(std::vector<Vertex>& batch, GLenum mode)
{
    if (batch.empty())
        return;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch.size() * sizeof(Vertex)),
                 batch.data(), GL_STREAM_DRAW);
    glDrawArrays(mode, 0, static_cast<GLsizei>(batch.size()));
}

void bindVertexLayout()
{
    const GLsizei stride = sizeof(Vertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(Vertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(Vertex, r)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(Vertex, size)));
}
} // namespace

bool DrawBackendWebGL::Init()
{
    g_program = glCreateProgram();
    glAttachShader(g_program, compile(GL_VERTEX_SHADER, k_vertexShader));
    glAttachShader(g_program, compile(GL_FRAGMENT_SHADER, k_fragmentShader));
    glLinkProgram(g_program);
    GLint linked = GL_FALSE;
    glGetProgramiv(g_program, GL_LINK_STATUS, &linked);
    if (linked == GL_FALSE)
    {
        std::fprintf(stderr, "testbed: the renderer's shaders do not link\n");
        return false;
    }
    g_projectionUniform = glGetUniformLocation(g_program, "u_projection");
    g_pointScaleUniform = glGetUniformLocation(g_program, "u_pointScale");
    glGenVertexArrays(1, &g_vertexArray);
    glGenBuffers(1, &g_buffer);
    glBindVertexArray(g_vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, g_buffer);
    bindVertexLayout();
    glBindVertexArray(0);
    return true;
}

void DrawBackendWebGL::SetWindowSize(int width, int height)
{
    g_windowWidth = width;
    g_windowHeight = height;
}

void DrawBackendWebGL::SetPixelScale(float x, float y)
{
    g_scaleX = x;
    g_scaleY = y;
}

void DrawBackendWebGL::Clear()
{
    for (std::vector<Vertex>* batch : {&g_triangles, &g_lines, &g_wideLines, &g_points, &g_text})
        batch->clear();
}

void DrawBackendWebGL::Flush()
{
    glUseProgram(g_program);
    glBindVertexArray(g_vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, g_buffer);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    // Opaque colours have alpha 1, so blending everything draws them as the native window does.
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);

    glUniform1f(g_pointScaleUniform, g_scaleX);
    viewport(g_view.x, g_view.y, g_view.width, g_view.height);
    useProjection(g_view.world);
    drawBatch(g_triangles, GL_TRIANGLES);
    drawBatch(g_lines, GL_LINES);
    drawBatch(g_wideLines, GL_TRIANGLES);
    drawBatch(g_points, GL_POINTS);

    viewport(0, 0, g_windowWidth, g_windowHeight);
    useProjection({2.0f / g_windowWidth, 2.0f / g_windowHeight, -1.0f, -1.0f});
    drawBatch(g_text, GL_POINTS);

    glBindVertexArray(0);
    glDisable(GL_BLEND);
}

void DrawBackendWebGL::SetView(int x, int y, int width, int height, const b2Vec2& lower,
                               const b2Vec2& upper)
{
    g_view.x = x;
    g_view.y = y;
    g_view.width = width;
    g_view.height = height;
    float spanX = upper.x - lower.x;
    float spanY = upper.y - lower.y;
    g_view.world = {2.0f / spanX, 2.0f / spanY, -(upper.x + lower.x) / spanX,
                    -(upper.y + lower.y) / spanY};
    g_view.pixelsPerMetre = static_cast<float>(width) / spanX;
}

void DrawBackendWebGL::FillPolygon(const b2Vec2* vertices, int32 count, const b2Color& color)
{
    for (int32 i = 1; i + 1 < count; ++i)
    {
        g_triangles.push_back(vertex(vertices[0], color));
        g_triangles.push_back(vertex(vertices[i], color));
        g_triangles.push_back(vertex(vertices[i + 1], color));
    }
}

void DrawBackendWebGL::Outline(const b2Vec2* vertices, int32 count, const b2Color& color,
                               float lineWidth)
{
    b2Color solid = opaque(color);
    for (int32 i = 0; i < count; ++i)
    {
        const b2Vec2& p = vertices[i];
        const b2Vec2& q = vertices[(i + 1) % count];
        if (lineWidth > 1.0f)
            wideEdge(p, q, solid, lineWidth);
        else
        {
            g_lines.push_back(vertex(p, solid));
            g_lines.push_back(vertex(q, solid));
        }
    }
}

void DrawBackendWebGL::Segment(const b2Vec2& p1, const b2Color& c1, const b2Vec2& p2,
                               const b2Color& c2)
{
    g_lines.push_back(vertex(p1, c1));
    g_lines.push_back(vertex(p2, c2));
}

void DrawBackendWebGL::Point(const b2Vec2& p, float size, const b2Color& color)
{
    g_points.push_back(vertex(p, opaque(color), size));
}

void DrawBackendWebGL::Text(int x, int y, const char* text, const b2Color& color)
{
    rasterise(x, y, text, opaque(color));
}
