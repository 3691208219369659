#include "Framework/Web/DrawBackendWebGL.h"

#include "Framework/BitmapFont.h"
#include "Framework/DrawBatch.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{

using Vertex = DrawBatch::Vertex;
// These numbers must match the layout locations in the vertex shader.
constexpr GLuint k_positionAttribute = 0;
constexpr GLuint k_colorAttribute = 1;
constexpr GLuint k_sizeAttribute = 2;
constexpr float k_defaultSize = 1.0f;

// Clip coordinates from positions: clip = position * scale + offset.
struct Projection
{
    float scaleX = 1.0f, scaleY = 1.0f, offsetX = 0.0f, offsetY = 0.0f;
};

// The viewport in window pixels, with y counted from the bottom, and the projection of the world
// onto it.
struct View
{
    int x = 0, y = 0, width = 1, height = 1;
    Projection world;
    float pixelsPerMetre = 1.0f;
};

// The version directive has to open the source, so it follows the bracket without a line break.
// Point sizes are in drawing-buffer pixels, hence the scale.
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
GLuint g_indexBuffer = 0;
View g_view;
// Scratch space for what WebGL cannot draw as given: wide lines and the text's pixels.
std::vector<Vertex> g_wideLines;
std::vector<Vertex> g_text;
std::vector<Vertex> g_backdrops;
// The pixels of lines shrunk to fit the window, by the size of their points.
struct SizedPoints
{
    float size;
    std::vector<Vertex> vertices;
};
std::vector<SizedPoints> g_shrunkText;

// Starts at 1 because the text code divides by the window size.
int g_windowWidth = 1;
int g_windowHeight = 1;
// Drawing-buffer pixels per window pixel.
float g_scaleX = 1.0f;
float g_scaleY = 1.0f;

// The last frame that drew anything, each batch with its view: the first g_frameBatches slots. A
// slot takes its batch's primitives by exchange and hands the renderer back the ones it held, so
// that keeping a frame copies nothing, and a new batch is compared with the one its slot held.
struct DrawnBatch
{
    View view;
    DrawBatch batch;
};
std::vector<DrawnBatch> g_frame;
size_t g_frameBatches = 0;
// What the canvas shows: the number of batches, the window and its pixel scale. A frame that
// differs in none of them, nor in a batch or its view, looks as the canvas already does.
struct Shown
{
    size_t batches = 0;
    int windowWidth = 0, windowHeight = 0;
    float scaleX = 0.0f, scaleY = 0.0f;
};
Shown g_shown;
bool g_batchChanged = true;

bool sameView(const View& a, const View& b)
{
    return std::memcmp(&a, &b, sizeof(View)) == 0;
}

Vertex vertex(const b2Vec2& p, const b2Color& c)
{
    return {p.x, p.y, c.r, c.g, c.b, c.a};
}

b2Vec2 positionOf(const Vertex& v)
{
    return b2Vec2(v.x, v.y);
}

b2Color colorOf(const Vertex& v)
{
    return b2Color(v.r, v.g, v.b, v.a);
}

b2Color opaque(const b2Color& color)
{
    return b2Color(color.r, color.g, color.b, 1.0f);
}

// A shader that fails to compile is reported and still returned; linking then fails, and Init
// gives false.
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
    // A line without length has no direction to build a quad from, so it is left out.
    if (along.Normalize() == 0.0f)
        return;
    // Half the width in metres, as the corners are world positions: 3 pixels at 20 pixels per
    // metre give 0.075.
    float half = 0.5f * width / g_view.pixelsPerMetre;
    b2Vec2 side(-along.y * half, along.x * half);
    b2Vec2 start = p - half * along;
    b2Vec2 end = q + half * along;
    // The corners run around the quad, so triangles 0-1-2 and 0-2-3 fill it.
    b2Vec2 corners[4] = {start - side, end - side, end + side, start + side};
    for (int i : {0, 1, 2, 0, 2, 3})
        g_wideLines.push_back(vertex(corners[i], color));
}

// A line too long for the window (a phone held upright) shrinks to fit it, in whole drawing-buffer
// pixels per font pixel so that it stays sharp, and no smaller than one: 1 where the line fits or
// cannot shrink.
float textScale(int left, size_t characters)
{
    float width = static_cast<float>(characters * BitmapFont::k_width);
    float room = static_cast<float>(g_windowWidth - left);
    if (width <= room || room <= 0.0f)
        return 1.0f;
    return std::max(std::floor(room / width * g_scaleX), 1.0f) / g_scaleX;
}

std::vector<Vertex>& textPoints(float scale)
{
    if (scale == 1.0f)
        return g_text;
    for (SizedPoints& points : g_shrunkText)
        if (points.size == scale)
            return points.vertices;
    g_shrunkText.push_back({scale, {}});
    return g_shrunkText.back().vertices;
}

// Where rasterise puts the text's first character: its left edge and baseline in window pixels
// from the bottom left.
void rasterOrigin(int x, int y, int& left, int& baseline)
{
    float rasterX = g_view.x + static_cast<float>(x) * g_view.width / g_windowWidth;
    float rasterY = g_view.y + (1.0f - static_cast<float>(y) / g_windowHeight) * g_view.height;
    left = static_cast<int>(std::floor(rasterX));
    baseline = static_cast<int>(std::floor(rasterY));
}

// Two triangles under the text's characters, as the native window draws its box.
void addBackdrop(const DrawBatch::Text& text)
{
    int left = 0, baseline = 0;
    rasterOrigin(text.x, text.y, left, baseline);
    DrawBatch::Extent extent = DrawBatch::BackdropExtent(text);
    const float scale = textScale(left, text.text.size());
    const float x0 = left + extent.left * scale, x1 = left + extent.right * scale;
    const float y0 = baseline - extent.bottom * scale, y1 = baseline - extent.top * scale;
    b2Vec2 corners[4] = {b2Vec2(x0, y0), b2Vec2(x1, y0), b2Vec2(x1, y1), b2Vec2(x0, y1)};
    for (int i : {0, 1, 2, 0, 2, 3})
        g_backdrops.push_back(vertex(corners[i], DrawBatch::k_backdropColor));
}

// The pixels of the glyphs, in window pixels from the bottom left. The native window draws text
// with the scene viewport still set and a projection over the whole window, so the raster
// position of (x, y) lands at x * viewportWidth / windowWidth.
void rasterise(int x, int y, const char* text, const b2Color& color)
{
    int left = 0, baseline = 0;
    rasterOrigin(x, y, left, baseline);
    const float scale = textScale(left, std::strlen(text));
    std::vector<Vertex>& points = textPoints(scale);
    float glyphLeft = static_cast<float>(left);
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; ++c)
    {
        if (*c >= BitmapFont::k_first)
        {
            const unsigned char* rows = BitmapFont::k_glyphs[*c - BitmapFont::k_first];
            for (int row = 0; row < BitmapFont::k_height; ++row)
                for (int column = 0; column < BitmapFont::k_width; ++column)
                    if (rows[row] & (0x80u >> column))
                        points.push_back(vertex(
                            b2Vec2(glyphLeft + (column + 0.5f) * scale,
                                   baseline + (BitmapFont::k_baselineRow - row + 0.5f) * scale),
                            color));
        }
        glyphLeft += BitmapFont::k_width * scale;
    }
}

// A viewport given in window pixels, on the drawing buffer.
void viewport(int x, int y, int width, int height)
{
    glViewport(static_cast<GLint>(std::lround(x * g_scaleX)),
               static_cast<GLint>(std::lround(y * g_scaleY)),
               static_cast<GLsizei>(std::lround(width * g_scaleX)),
               static_cast<GLsizei>(std::lround(height * g_scaleY)));
}

void useProjection(const Projection& projection)
{
    glUniform4f(g_projectionUniform, projection.scaleX, projection.scaleY, projection.offsetX,
                projection.offsetY);
}

// Replaces the buffer's whole contents, so each draw starts at offset 0. The vertex buffer must
// already be bound, which drawBatch does.
void uploadVertices(const std::vector<Vertex>& vertices)
{
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)),
                 vertices.data(), GL_STREAM_DRAW);
}

// Uses up the vector: it is empty afterwards, ready for the next batch.
void drawVertices(std::vector<Vertex>& vertices, GLenum mode)
{
    if (vertices.empty())
        return;
    uploadVertices(vertices);
    glDrawArrays(mode, 0, static_cast<GLsizei>(vertices.size()));
    vertices.clear();
}

// The index buffer needs no binding here because the bound vertex array remembers it. The null at
// the end is an offset into that buffer, not a missing pointer.
void drawMesh(const DrawBatch::Mesh& mesh, GLenum mode)
{
    if (mesh.indices.empty())
        return;
    uploadVertices(mesh.vertices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(mesh.indices[0])),
                 mesh.indices.data(), GL_STREAM_DRAW);
    glDrawElements(mode, static_cast<GLsizei>(mesh.indices.size()), GL_UNSIGNED_INT, nullptr);
}

// Each line of the run as a quad of its width.
void drawWideLines(const DrawBatch::Run& run)
{
    const DrawBatch::Mesh& mesh = run.mesh;
    // Indices come in pairs, one pair a line; an odd one at the end is ignored. The quad takes the
    // colour of the line's first vertex.
    for (size_t i = 0; i + 1 < mesh.indices.size(); i += 2)
    {
        const Vertex& start = mesh.vertices[mesh.indices[i]];
        const Vertex& end = mesh.vertices[mesh.indices[i + 1]];
        wideEdge(positionOf(start), positionOf(end), colorOf(start), run.size);
    }
    drawVertices(g_wideLines, GL_TRIANGLES);
}

void drawLines(const std::vector<DrawBatch::Run>& runs)
{
    for (const DrawBatch::Run& run : runs)
    {
        // A width of 1 or less goes straight to GL lines, and anything wider becomes quads.
        if (run.size > k_defaultSize)
            drawWideLines(run);
        else
            drawMesh(run.mesh, GL_LINES);
    }
}

void drawPoints(const std::vector<DrawBatch::Run>& runs)
{
    for (const DrawBatch::Run& run : runs)
    {
        // The size has no array enabled, so this one value holds for every point of the run.
        glVertexAttrib1f(k_sizeAttribute, run.size);
        drawMesh(run.mesh, GL_POINTS);
    }
    // Set back because the text drawn later is also made of points and needs one pixel each.
    glVertexAttrib1f(k_sizeAttribute, k_defaultSize);
}

// The vertex array records these pointers along with the buffer bound at the time, so both must be
// bound before the call. The colour is read as four floats in a row from r.
void bindVertexLayout()
{
    const GLsizei stride = sizeof(Vertex);
    glEnableVertexAttribArray(k_positionAttribute);
    glVertexAttribPointer(k_positionAttribute, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(Vertex, x)));
    glEnableVertexAttribArray(k_colorAttribute);
    glVertexAttribPointer(k_colorAttribute, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(Vertex, r)));
}
} // namespace

// Needs a current GL context. On a link failure it returns before the buffers exist, so nothing
// may be drawn.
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
    glGenBuffers(1, &g_indexBuffer);
    // The vertex array is bound first so that it records the index buffer and the layout; later
    // draws then only bind the array again.
    glBindVertexArray(g_vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, g_buffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g_indexBuffer);
    bindVertexLayout();
    glBindVertexArray(0);
    return true;
}

void DrawBackendWebGL::SetWindowSize(int width, int height)
{
    g_windowWidth = width;
    g_windowHeight = height;
}

namespace
{
// Declared ahead because DrawAgain calls it before its definition.
void drawBatch(const DrawBatch& batch);
} // namespace

void DrawBackendWebGL::SetPixelScale(float x, float y)
{
    g_scaleX = x;
    g_scaleY = y;
}

void DrawBackendWebGL::BeginFrame()
{
    g_frameBatches = 0;
    g_batchChanged = false;
}

bool DrawBackendWebGL::FrameChanged() const
{
    return g_batchChanged || g_frameBatches != g_shown.batches ||
           g_windowWidth != g_shown.windowWidth || g_windowHeight != g_shown.windowHeight ||
           g_scaleX != g_shown.scaleX || g_scaleY != g_shown.scaleY;
}

void DrawBackendWebGL::DrawFrame()
{
    View current = g_view;
    for (size_t i = 0; i < g_frameBatches; ++i)
    {
        g_view = g_frame[i].view;
        drawBatch(g_frame[i].batch);
    }
    g_view = current;
    g_shown = {g_frameBatches, g_windowWidth, g_windowHeight, g_scaleX, g_scaleY};
    g_batchChanged = false;
}

// Maps lower to -1 and upper to 1 on each axis, so the spans must not be 0. For x from -10 to 30
// the scale is 0.05 and the offset -0.5: 30 gives 1.5 - 0.5 = 1. At a width of 800 that is 20
// pixels per metre, taken from the x axis alone.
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

void DrawBackendWebGL::Draw(DrawBatch& batch)
{
    if (g_frameBatches == g_frame.size())
        g_frame.emplace_back();
    DrawnBatch& kept = g_frame[g_frameBatches];
    if (g_frameBatches >= g_shown.batches || !sameView(kept.view, g_view) ||
        !batch.SamePrimitives(kept.batch))
        g_batchChanged = true;
    ++g_frameBatches;
    kept.view = g_view;
    kept.batch.SwapPrimitives(batch);
}

namespace
{
void drawBatch(const DrawBatch& batch)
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
    glVertexAttrib1f(k_sizeAttribute, k_defaultSize);
    glUniform1f(g_pointScaleUniform, g_scaleX);

    viewport(g_view.x, g_view.y, g_view.width, g_view.height);
    useProjection(g_view.world);
    drawMesh(batch.Fills(), GL_TRIANGLES);
    drawLines(batch.Lines());
    drawPoints(batch.Points());

    for (const DrawBatch::Text& text : batch.Texts())
    {
        if (text.backdrop)
            addBackdrop(text);
        rasterise(text.x, text.y, text.text.c_str(), opaque(text.color));
    }
    viewport(0, 0, g_windowWidth, g_windowHeight);
    useProjection({2.0f / g_windowWidth, 2.0f / g_windowHeight, -1.0f, -1.0f});
    drawVertices(g_backdrops, GL_TRIANGLES);
    drawVertices(g_text, GL_POINTS);
    for (SizedPoints& points : g_shrunkText)
    {
        glVertexAttrib1f(k_sizeAttribute, points.size);
        drawVertices(points.vertices, GL_POINTS);
    }
    glVertexAttrib1f(k_sizeAttribute, k_defaultSize);

    glBindVertexArray(0);
    glDisable(GL_BLEND);
}
} // namespace
