/*
 * Turns drawing calls into two independent outputs: commands for an optional recorder and
 * primitives for an optional back end. A shape is recorded first, then tested against the view,
 * and only then added to the batch, so a recorder of shapes also receives those out of view. Flush
 * passes the batch to the back end and empties it, and SetView flushes before it changes the view.
 * The back end, recorder and batch are globals shared by all DebugDraw objects, so drawing must
 * stay on one thread.
 */
#include "Framework/DebugDraw.h"

#include "Framework/DrawBackend.h"
#include "Framework/DrawBatch.h"

#include <array>
#include <cstdarg>
#include <cstdio>
#include <initializer_list>

namespace
{
// Neither pointer is owned here: whoever sets one keeps the object alive until it is replaced or
// set to null.
DrawBackend* g_backend = nullptr;
DrawRecorder* g_recorder = nullptr;
// The frame's drawing on its way to the GL back end, which draws it on Flush.
DrawBatch g_batch;

constexpr float k_axisScale = 0.4f;
const b2Color k_xAxisColor(1.0f, 0.0f, 0.0f);
const b2Color k_yAxisColor(0.0f, 1.0f, 0.0f);
constexpr float k_lineWidth = 1.0f;
// A shape counts as out of view only when not even a rounded pixel of its edge can show.
constexpr float k_rasterMarginPixels = 1.0f;

// Recording copies the points only while a recorder listens, so the window's frames allocate
// nothing here.
void record(DrawCommand::Kind kind, const b2Vec2* points, int32 count,
            std::initializer_list<b2Color> colors, float size = 1.0f)
{
    // A texts-only recorder is turned away before the points are copied; drawLine does not ask, so
    // its texts still arrive.
    if (g_recorder && !g_recorder->TextsOnly())
        g_recorder->Record({kind, {points, points + count}, colors, size, {}, 0, 0});
}

void record(DrawCommand::Kind kind, std::initializer_list<b2Vec2> points,
            std::initializer_list<b2Color> colors, float size = 1.0f)
{
    record(kind, points.begin(), static_cast<int32>(points.size()), colors, size);
}

using CirclePoints = std::array<b2Vec2, DebugDraw::k_circleSegments>;

// The circle's directions, the angle growing by a sixteenth of a turn in float steps.
CirclePoints unitCircle()
{
    // With 16 segments a step is about 0.393 radians.
    constexpr float k_increment = 2.0f * b2_pi / DebugDraw::k_circleSegments;
    CirclePoints points;
    float theta = 0.0f;
    for (int i = 0; i < DebugDraw::k_circleSegments; ++i, theta += k_increment)
        points[i] = b2Vec2(cosf(theta), sinf(theta));
    return points;
}
// Computed once at start-up, so a circle drawn later costs only a scale and a shift per point.
const CirclePoints k_unitCircle = unitCircle();

CirclePoints circlePoints(const b2Vec2& center, float radius)
{
    CirclePoints points;
    for (int i = 0; i < DebugDraw::k_circleSegments; ++i)
        points[i] = center + radius * k_unitCircle[i];
    return points;
}

// Drops the caller's alpha, so outlines and points are solid even when the colour passed in is
// translucent.
b2Color opaque(const b2Color& color)
{
    return b2Color(color.r, color.g, color.b, 1.0f);
}

// Whether a line width or point size drawn around this box can reach the view.
bool inView(const b2Vec2& lower, const b2Vec2& upper, float size)
{
    // Half the size reaches out on either side of the geometry: a line of width 1 gives a margin
    // of 0.5 + 1 = 1.5 pixels. Without a back end the answer is false, which keeps the batch empty
    // in headless runs.
    return g_backend != nullptr && g_batch.InView(lower, upper, 0.5f * size + k_rasterMarginPixels);
}

bool inView(const b2Vec2* vertices, int32 count, float lineWidth)
{
    // Reads the first vertex unconditionally, so count must be at least 1, even with no back end
    // set.
    b2Vec2 lower = vertices[0];
    b2Vec2 upper = vertices[0];
    for (int32 i = 1; i < count; ++i)
    {
        lower = b2Min(lower, vertices[i]);
        upper = b2Max(upper, vertices[i]);
    }
    return inView(lower, upper, lineWidth);
}

bool circleInView(const b2Vec2& center, float radius)
{
    // The square around the circle also encloses the 16-sided polygon drawn for it, whose corners
    // lie on the circle.
    b2Vec2 extent(radius, radius);
    return inView(center - extent, center + extent, k_lineWidth);
}

// The translucent half-bright fill under a full-colour outline shared by solid shapes.
void solidRun(const b2Vec2* vertices, int32 count, const b2Color& color)
{
    g_batch.AddFill(vertices, count, b2Color(0.5f * color.r, 0.5f * color.g, 0.5f * color.b, 0.5f));
    g_batch.AddOutline(vertices, count, opaque(color), k_lineWidth);
}

void drawLine(int x, int y, const b2Color& color, const char* text, bool backdrop = false)
{
    // The recorder gets the text as UTF-8, while the batch gets it converted to one byte per
    // glyph. The temporary string lives until AddText has copied it.
    if (g_recorder)
        g_recorder->Record({DrawCommand::Kind::Text, {}, {color}, 1.0f, text, x, y, backdrop});
    if (g_backend)
        g_batch.AddText(x, y, DebugDraw::GlyphsOf(text).c_str(), color, backdrop);
}
} // namespace

const b2Color DebugDraw::k_textColor(0.9f, 0.6f, 0.6f);
const b2Color DebugDraw::k_errorTextColor(1.0f, 0.2f, 0.2f);

std::vector<DrawCommand> DrawRecorder::CommandsOf(DrawCommand::Kind kind) const
{
    // Returns copies in drawing order, so the result stays valid after the recorder is cleared.
    std::vector<DrawCommand> matching;
    for (const DrawCommand& command : m_commands)
        if (command.kind == kind)
            matching.push_back(command);
    return matching;
}

std::vector<std::string> DrawRecorder::Texts() const
{
    std::vector<std::string> texts;
    for (const DrawCommand& command : m_commands)
        if (command.kind == DrawCommand::Kind::Text)
            texts.push_back(command.text);
    return texts;
}

namespace
{
// The length of the UTF-8 sequence a byte starts, or 0 when it starts none.
int sequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    // 0xc0 and 0xc1 could only start overlong forms of ASCII, so they start nothing here; bytes
    // above 0xf4 would lead past the last Unicode code point.
    if (lead >= 0xc2 && lead <= 0xdf)
        return 2;
    if (lead >= 0xe0 && lead <= 0xef)
        return 3;
    if (lead >= 0xf0 && lead <= 0xf4)
        return 4;
    return 0;
}

bool fontHas(unsigned codepoint)
{
    // These code points equal their ISO 8859-1 bytes, so GlyphsOf can narrow an accepted one to a
    // char without a table.
    return (codepoint >= 32 && codepoint <= 126) || (codepoint >= 160 && codepoint <= 255);
}
} // namespace

// Each character one glyph: a byte that starts no whole sequence is a character of its own.
std::string DebugDraw::GlyphsOf(const char* text)
{
    std::string glyphs;
    const unsigned char* c = reinterpret_cast<const unsigned char*>(text);
    while (*c != 0)
    {
        int length = sequenceLength(*c);
        // The mask keeps the payload bits of the lead byte: 0x1f for length 2, 0x0f for 3, 0x07
        // for 4. For example 0xc3 0xa9 gives 3, then 3 << 6 | 0x29 = 0xe9, which the font has. For
        // length 0 the value goes unused.
        unsigned codepoint = length == 1 ? *c : *c & (0x7fu >> length);
        int taken = 1;
        // The terminating zero is no continuation byte, so a sequence cut short by the end of the
        // text stops the loop before it reads further.
        for (; taken < length && (c[taken] & 0xc0) == 0x80; ++taken)
            codepoint = codepoint << 6 | (c[taken] & 0x3fu);
        bool whole = length > 0 && taken == length;
        glyphs += whole && fontHas(codepoint) ? static_cast<char>(codepoint)
                                              : DrawBackend::k_missingGlyph;
        // A broken sequence advances by one byte only, so a valid character right after the bad
        // lead byte is still decoded.
        c += whole ? length : 1;
    }
    return glyphs;
}

void DebugDraw::SetBackend(DrawBackend* backend)
{
    g_backend = backend;
    // Primitives gathered for the previous back end are dropped, not drawn; call Flush first to
    // keep them.
    g_batch.Clear();
}
DrawBackend* DebugDraw::Backend()
{
    return g_backend;
}
void DebugDraw::SetRecorder(DrawRecorder* recorder)
{
    g_recorder = recorder;
}
DrawRecorder* DebugDraw::Recorder()
{
    return g_recorder;
}

void DebugDraw::SetView(int x, int y, int width, int height, const b2Vec2& lower,
                        const b2Vec2& upper)
{
    if (!g_backend)
        return;
    // Must come before both view changes, because the batch holds world coordinates that the back
    // end draws in whichever view is current.
    Flush();
    g_backend->SetView(x, y, width, height, lower, upper);
    // World units per pixel are taken from the height alone and serve both axes: 40 units shown
    // over 800 pixels make 0.05 per pixel.
    g_batch.SetView(lower, upper, (upper.y - lower.y) / static_cast<float>(height));
}

void DebugDraw::Flush()
{
    if (!g_backend || g_batch.Empty())
        return;
    // Draw may exchange the primitives for others, so the batch is cleared afterwards whatever it
    // then holds.
    g_backend->Draw(g_batch);
    g_batch.Clear();
}

void DebugDraw::DrawPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color)
{
    record(DrawCommand::Kind::Polygon, vertices, vertexCount, {color});
    if (inView(vertices, vertexCount, k_lineWidth))
        g_batch.AddOutline(vertices, vertexCount, opaque(color), k_lineWidth);
}

void DebugDraw::DrawSolidPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color)
{
    record(DrawCommand::Kind::SolidPolygon, vertices, vertexCount, {color});
    // The view test runs once for fill and outline together, so the two are kept or dropped as a
    // pair.
    if (inView(vertices, vertexCount, k_lineWidth))
        solidRun(vertices, vertexCount, color);
}

void DebugDraw::DrawCircle(const b2Vec2& center, float radius, const b2Color& color)
{
    record(DrawCommand::Kind::Circle, {center}, {color}, radius);
    if (!circleInView(center, radius))
        return;
    CirclePoints points = circlePoints(center, radius);
    g_batch.AddOutline(points.data(), k_circleSegments, opaque(color), k_lineWidth);
}

void DebugDraw::DrawSolidCircle(const b2Vec2& center, float radius, const b2Vec2& axis,
                                const b2Color& color)
{
    // Worked out before the view test because the recorded command includes it. The test covers
    // the circle only, so the axis should be no longer than a unit vector.
    b2Vec2 axisEnd = center + radius * axis;
    record(DrawCommand::Kind::SolidCircle, {center, axisEnd}, {color}, radius);
    if (!circleInView(center, radius))
        return;
    CirclePoints points = circlePoints(center, radius);
    solidRun(points.data(), k_circleSegments, color);
    g_batch.AddLine(center, opaque(color), axisEnd, opaque(color), k_lineWidth);
}

void DebugDraw::DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& color)
{
    // Goes through the gradient call, so a segment is recorded once, with its colour twice, and
    // keeps its alpha.
    DrawGradientSegment(p1, color, p2, color);
}

void DebugDraw::DrawGradientSegment(const b2Vec2& p1, const b2Color& c1, const b2Vec2& p2,
                                    const b2Color& c2)
{
    record(DrawCommand::Kind::Segment, {p1, p2}, {c1, c2});
    if (inView(b2Min(p1, p2), b2Max(p1, p2), k_lineWidth))
        g_batch.AddLine(p1, c1, p2, c2, k_lineWidth);
}

void DebugDraw::DrawPolygonOutline(const b2Vec2* vertices, int32 vertexCount, const b2Color& color,
                                   float lineWidth)
{
    record(DrawCommand::Kind::Polygon, vertices, vertexCount, {color}, lineWidth);
    if (inView(vertices, vertexCount, lineWidth))
        g_batch.AddOutline(vertices, vertexCount, opaque(color), lineWidth);
}

void DebugDraw::DrawTransform(const b2Transform& xf)
{
    b2Vec2 xAxisEnd = xf.p + k_axisScale * xf.q.GetXAxis();
    b2Vec2 yAxisEnd = xf.p + k_axisScale * xf.q.GetYAxis();
    record(DrawCommand::Kind::Transform, {xf.p, xAxisEnd, yAxisEnd}, {k_xAxisColor, k_yAxisColor});
    // The axes have unit length before scaling, so at any rotation both ends stay within 0.4 of
    // the origin and this box cannot miss them.
    b2Vec2 reach(k_axisScale, k_axisScale);
    if (!inView(xf.p - reach, xf.p + reach, k_lineWidth))
        return;
    g_batch.AddLine(xf.p, k_xAxisColor, xAxisEnd, k_xAxisColor, k_lineWidth);
    g_batch.AddLine(xf.p, k_yAxisColor, yAxisEnd, k_yAxisColor, k_lineWidth);
}

void DebugDraw::DrawPoint(const b2Vec2& p, float size, const b2Color& color)
{
    record(DrawCommand::Kind::Point, {p}, {color}, size);
    // A point has no extent in the world, so only the margin from its pixel size widens the box.
    if (inView(p, p, size))
        g_batch.AddPoint(p, opaque(color), size);
}

void DebugDraw::DrawString(int x, int y, const char* format, ...)
{
    char buffer[k_textBufferSize];
    va_list args;
    va_start(args, format);
    // Longer text is cut to 127 bytes plus the terminator. If the cut splits a UTF-8 character,
    // its leftover bytes are drawn as missing glyphs.
    vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    drawLine(x, y, k_textColor, buffer);
}

void DebugDraw::DrawErrorString(int x, int y, const char* text)
{
    char buffer[k_textBufferSize];
    // The text is passed as an argument, not as the format, so a percent sign in a message or file
    // name prints as it is.
    snprintf(buffer, sizeof(buffer), "%s", text);
    drawLine(x, y, k_errorTextColor, buffer);
}

void DebugDraw::DrawNoteString(int x, int y, const char* text)
{
    char buffer[k_textBufferSize];
    snprintf(buffer, sizeof(buffer), "%s", text);
    // Differs from DrawString in the backdrop flag and in taking finished text.
    drawLine(x, y, k_textColor, buffer, true);
}
