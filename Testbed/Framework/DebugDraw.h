#pragma once

#include <box2d/box2d.h>

class DrawBackend;

#include <string>
#include <vector>

// One drawing call as a recorder keeps it: headless tests and tools read these instead of pixels.
struct DrawCommand
{
    enum class Kind
    {
        Polygon,
        SolidPolygon,
        Circle,
        SolidCircle,
        Segment,
        Transform,
        Point,
        Text,
    };

    Kind kind;
    std::vector<b2Vec2> points;  // vertices, centre (+ axis end), segment ends, or the point
    std::vector<b2Color> colors; // one colour, or one per segment end for gradients
    float size = 1.0f;           // circle radius, point size or line width
    std::string text;
    int x = 0;
    int y = 0;
    bool backdrop = false; // a text drawn on a dark box
};

class DrawRecorder
{
  public:
    // A recorder of text lines only costs next to nothing per shape, for long headless runs.
    explicit DrawRecorder(bool textsOnly = false) : m_textsOnly(textsOnly) {}
    bool TextsOnly() const { return m_textsOnly; }
    void Record(DrawCommand command) { m_commands.push_back(std::move(command)); }
    void Clear() { m_commands.clear(); }
    const std::vector<DrawCommand>& Commands() const { return m_commands; }
    std::vector<DrawCommand> CommandsOf(DrawCommand::Kind kind) const;
    // The text lines in drawing order.
    std::vector<std::string> Texts() const;

  private:
    bool m_textsOnly;
    std::vector<DrawCommand> m_commands;
};

// The renderer behind the physics library's debug drawing, plus the overlays and screen text the
// scenes draw. It gathers a frame's primitives in a batch (DrawBatch.h) that the platform's GL
// back end (DrawBackend.h) draws on Flush. Until a platform sets its back end it draws nothing but
// into the recorder, so tests, tools and benchmarks can step scenes with no display at all.
class DebugDraw : public b2Draw
{
  public:
    static const b2Color k_textColor;
    static const b2Color k_errorTextColor;
    static constexpr int k_textBufferSize = 128;
    static constexpr int k_circleSegments = 16;

    void DrawPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) override;
    void DrawSolidPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) override;
    void DrawCircle(const b2Vec2& center, float radius, const b2Color& color) override;
    void DrawSolidCircle(const b2Vec2& center, float radius, const b2Vec2& axis,
                         const b2Color& color) override;
    void DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& color) override;
    void DrawTransform(const b2Transform& xf) override;
    void DrawPoint(const b2Vec2& p, float size, const b2Color& color) override;

    // A closed outline drawn at the given line width; the width goes back to 1 afterwards.
    void DrawPolygonOutline(const b2Vec2* vertices, int32 vertexCount, const b2Color& color,
                            float lineWidth);
    // A line whose colour blends from c1 at p1 to c2 at p2; translucent where alpha is below 1.
    void DrawGradientSegment(const b2Vec2& p1, const b2Color& c1, const b2Vec2& p2,
                             const b2Color& c2);
    // Text at pixel (x, y) from the window's top-left corner, y being the baseline.
    void DrawString(int x, int y, const char* format, ...) __attribute__((format(printf, 4, 5)));
    // A text line in the colour of errors, for messages such as a refused scene file.
    void DrawErrorString(int x, int y, const char* text);
    // Text on a dark backdrop, readable over the bodies beneath it.
    void DrawNoteString(int x, int y, const char* text);
    // UTF-8 text as the back ends' Text draws it: one byte a character, the font's own or
    // DrawBackend::k_missingGlyph.
    static std::string GlyphsOf(const char* text);

    // Set by the platform layer once its window and GL context exist (null: none, headless).
    static void SetBackend(DrawBackend* backend);
    static DrawBackend* Backend();
    // The scene viewport in window pixels (origin at the bottom left) and the world rectangle
    // it shows. What was drawn before is drawn first, in the view it was drawn for; shapes
    // wholly outside the view are dropped from then on.
    static void SetView(int x, int y, int width, int height, const b2Vec2& lower,
                        const b2Vec2& upper);
    // Hands what was drawn since the last flush to the GL in a few large draws: the filled
    // shapes first, then the lines, the points and the text, so that within a frame an outline
    // is never covered by a later translucent fill.
    static void Flush();
    // Every drawing call is also handed to the recorder while one is set (null: none).
    static void SetRecorder(DrawRecorder* recorder);
    static DrawRecorder* Recorder();
};
