#include "Framework/DebugDraw.h"

#include <GL/freeglut.h>

#include <array>
#include <cstdarg>
#include <cstdio>
#include <initializer_list>

namespace
{
bool g_glEnabled = false;
DrawRecorder* g_recorder = nullptr;

constexpr float k_axisScale = 0.4f;

// Recording copies the points only while a recorder listens, so the window's frames allocate
// nothing here.
void record(DrawCommand::Kind kind, const b2Vec2* points, int32 count,
            std::initializer_list<b2Color> colors, float size = 1.0f)
{
    if (g_recorder && !g_recorder->TextsOnly())
        g_recorder->Record({kind, {points, points + count}, colors, size, {}, 0, 0});
}

void record(DrawCommand::Kind kind, std::initializer_list<b2Vec2> points,
            std::initializer_list<b2Color> colors, float size = 1.0f)
{
    record(kind, points.begin(), static_cast<int32>(points.size()), colors, size);
}

using CirclePoints = std::array<b2Vec2, DebugDraw::k_circleSegments>;

CirclePoints circlePoints(const b2Vec2& center, float radius)
{
    constexpr float k_increment = 2.0f * b2_pi / DebugDraw::k_circleSegments;
    CirclePoints points;
    float theta = 0.0f;
    for (int i = 0; i < DebugDraw::k_circleSegments; ++i, theta += k_increment)
        points[i] = center + radius * b2Vec2(cosf(theta), sinf(theta));
    return points;
}

void vertexRun(GLenum mode, const b2Vec2* vertices, int32 count)
{
    glBegin(mode);
    for (int32 i = 0; i < count; ++i)
        glVertex2f(vertices[i].x, vertices[i].y);
    glEnd();
}

// The translucent half-bright fill under a full-colour outline shared by solid shapes.
void solidRun(const b2Vec2* vertices, int32 count, const b2Color& color)
{
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(0.5f * color.r, 0.5f * color.g, 0.5f * color.b, 0.5f);
    vertexRun(GL_TRIANGLE_FAN, vertices, count);
    glDisable(GL_BLEND);
    glColor4f(color.r, color.g, color.b, 1.0f);
    vertexRun(GL_LINE_LOOP, vertices, count);
}

void drawText(int x, int y, const b2Color& color, const char* text)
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
    for (const char* c = text; *c; ++c)
        glutBitmapCharacter(GLUT_BITMAP_8_BY_13, *c);

    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

void drawLine(int x, int y, const b2Color& color, const char* text)
{
    if (g_recorder)
        g_recorder->Record({DrawCommand::Kind::Text, {}, {color}, 1.0f, text, x, y});
    if (g_glEnabled)
        drawText(x, y, color, text);
}
} // namespace

const b2Color DebugDraw::k_textColor(0.9f, 0.6f, 0.6f);
const b2Color DebugDraw::k_errorTextColor(1.0f, 0.2f, 0.2f);

std::vector<DrawCommand> DrawRecorder::CommandsOf(DrawCommand::Kind kind) const
{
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

void DebugDraw::EnableGL(bool enabled)
{
    g_glEnabled = enabled;
}
bool DebugDraw::GLEnabled()
{
    return g_glEnabled;
}
void DebugDraw::SetRecorder(DrawRecorder* recorder)
{
    g_recorder = recorder;
}
DrawRecorder* DebugDraw::Recorder()
{
    return g_recorder;
}

void DebugDraw::DrawPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color)
{
    record(DrawCommand::Kind::Polygon, vertices, vertexCount, {color});
    if (!g_glEnabled)
        return;
    glColor3f(color.r, color.g, color.b);
    vertexRun(GL_LINE_LOOP, vertices, vertexCount);
}

void DebugDraw::DrawSolidPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color)
{
    record(DrawCommand::Kind::SolidPolygon, vertices, vertexCount, {color});
    if (g_glEnabled)
        solidRun(vertices, vertexCount, color);
}

void DebugDraw::DrawCircle(const b2Vec2& center, float radius, const b2Color& color)
{
    record(DrawCommand::Kind::Circle, {center}, {color}, radius);
    if (!g_glEnabled)
        return;
    CirclePoints points = circlePoints(center, radius);
    glColor3f(color.r, color.g, color.b);
    vertexRun(GL_LINE_LOOP, points.data(), k_circleSegments);
}

void DebugDraw::DrawSolidCircle(const b2Vec2& center, float radius, const b2Vec2& axis,
                                const b2Color& color)
{
    b2Vec2 axisEnd = center + radius * axis;
    record(DrawCommand::Kind::SolidCircle, {center, axisEnd}, {color}, radius);
    if (!g_glEnabled)
        return;
    CirclePoints points = circlePoints(center, radius);
    solidRun(points.data(), k_circleSegments, color);
    glBegin(GL_LINES);
    glVertex2f(center.x, center.y);
    glVertex2f(axisEnd.x, axisEnd.y);
    glEnd();
}

void DebugDraw::DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& color)
{
    DrawGradientSegment(p1, color, p2, color);
}

void DebugDraw::DrawGradientSegment(const b2Vec2& p1, const b2Color& c1, const b2Vec2& p2,
                                    const b2Color& c2)
{
    record(DrawCommand::Kind::Segment, {p1, p2}, {c1, c2});
    if (!g_glEnabled)
        return;
    bool translucent = c1.a < 1.0f || c2.a < 1.0f;
    if (translucent)
    {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    glBegin(GL_LINES);
    glColor4f(c1.r, c1.g, c1.b, c1.a);
    glVertex2f(p1.x, p1.y);
    glColor4f(c2.r, c2.g, c2.b, c2.a);
    glVertex2f(p2.x, p2.y);
    glEnd();
    if (translucent)
        glDisable(GL_BLEND);
}

void DebugDraw::DrawPolygonOutline(const b2Vec2* vertices, int32 vertexCount, const b2Color& color,
                                   float lineWidth)
{
    record(DrawCommand::Kind::Polygon, vertices, vertexCount, {color}, lineWidth);
    if (!g_glEnabled)
        return;
    glLineWidth(lineWidth);
    glColor3f(color.r, color.g, color.b);
    vertexRun(GL_LINE_LOOP, vertices, vertexCount);
    glLineWidth(1.0f);
}

void DebugDraw::DrawTransform(const b2Transform& xf)
{
    b2Vec2 xAxisEnd = xf.p + k_axisScale * xf.q.GetXAxis();
    b2Vec2 yAxisEnd = xf.p + k_axisScale * xf.q.GetYAxis();
    record(DrawCommand::Kind::Transform, {xf.p, xAxisEnd, yAxisEnd},
           {b2Color(1, 0, 0), b2Color(0, 1, 0)});
    if (!g_glEnabled)
        return;
    glBegin(GL_LINES);
    glColor3f(1.0f, 0.0f, 0.0f);
    glVertex2f(xf.p.x, xf.p.y);
    glVertex2f(xAxisEnd.x, xAxisEnd.y);
    glColor3f(0.0f, 1.0f, 0.0f);
    glVertex2f(xf.p.x, xf.p.y);
    glVertex2f(yAxisEnd.x, yAxisEnd.y);
    glEnd();
}

void DebugDraw::DrawPoint(const b2Vec2& p, float size, const b2Color& color)
{
    record(DrawCommand::Kind::Point, {p}, {color}, size);
    if (!g_glEnabled)
        return;
    glPointSize(size);
    glBegin(GL_POINTS);
    glColor3f(color.r, color.g, color.b);
    glVertex2f(p.x, p.y);
    glEnd();
    glPointSize(1.0f);
}

void DebugDraw::DrawString(int x, int y, const char* format, ...)
{
    char buffer[k_textBufferSize];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    drawLine(x, y, k_textColor, buffer);
}

void DebugDraw::DrawErrorString(int x, int y, const char* text)
{
    char buffer[k_textBufferSize];
    snprintf(buffer, sizeof(buffer), "%s", text);
    drawLine(x, y, k_errorTextColor, buffer);
}
