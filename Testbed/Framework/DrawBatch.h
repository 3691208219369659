#pragma once

#include <box2d/box2d.h>

#include <string>
#include <vector>

// One frame's drawing gathered for a few large draws, shared by the platforms' GL back ends:
// the renderer fills it, a back end draws it in the order fills, lines, points, text, each
// primitive within its group in the order it was added. Lines are grouped by width and points by
// size, because a draw takes one of each; the groups keep the order their width or size first
// came in.
class DrawBatch
{
  public:
    struct Vertex
    {
        float x, y;
        float r, g, b, a;
    };
    // Vertices with the indices that make them into triangles, lines (pairs) or points.
    // Neighbouring primitives share their vertices, so the GL transforms each corner once.
    struct Mesh
    {
        std::vector<Vertex> vertices;
        std::vector<uint32> indices;
    };
    // A mesh of lines of one width or of points of one size.
    struct Run
    {
        float size;
        Mesh mesh;
    };
    // Text in the 8 x 13 bitmap font at pixel (x, y) from the window's top-left corner, y
    // being the baseline.
    struct Text
    {
        int x, y;
        b2Color color;
        std::string text;
        bool backdrop = false; // drawn on a dark box, readable over whatever lies beneath
    };
    // A backdrop's box in pixels about a text's (x, y), y growing downwards: the 8 x 13 cells of
    // its characters with a margin.
    struct Extent
    {
        int left, top, right, bottom;
    };
    static Extent BackdropExtent(const Text& text);
    inline static const b2Color k_backdropColor{0.0f, 0.0f, 0.0f, 0.85f};

    // The world rectangle in view and the size of a pixel in it. Until a view is set, every
    // shape is in view.
    void SetView(const b2Vec2& lower, const b2Vec2& upper, float metresPerPixel);
    // False when the box lies wholly outside the view, also after widening it by margin pixels
    // (half a line's width or a point's size, and the pixel a rasteriser may round into).
    bool InView(const b2Vec2& lower, const b2Vec2& upper, float marginPixels) const;

    // A convex polygon as a fan of triangles, in a colour whose alpha is blended.
    void AddFill(const b2Vec2* vertices, int32 count, const b2Color& color);
    // A closed outline.
    void AddOutline(const b2Vec2* vertices, int32 count, const b2Color& color, float width);
    // A line blending from c1 at p1 to c2 at p2.
    void AddLine(const b2Vec2& p1, const b2Color& c1, const b2Vec2& p2, const b2Color& c2,
                 float width);
    void AddPoint(const b2Vec2& p, const b2Color& color, float size);
    void AddText(int x, int y, const char* text, const b2Color& color, bool backdrop = false);

    const Mesh& Fills() const { return m_fills; }
    const std::vector<Run>& Lines() const { return m_lines; }
    const std::vector<Run>& Points() const { return m_points; }
    const std::vector<Text>& Texts() const { return m_texts; }
    bool Empty() const;
    // The number of triangles, lines and points.
    size_t PrimitiveCount() const;
    // Whether the two batches draw the same primitives in the same order, bit for bit: the same
    // vertices, colours, indices, widths, sizes and texts. Widths and sizes with nothing left in
    // them do not count.
    bool SamePrimitives(const DrawBatch& other) const;
    // Exchanges the primitives with another batch's, each keeping its own view: a back end keeps
    // a frame's batch this way without copying it.
    void SwapPrimitives(DrawBatch& other);
    // Empties the batch and keeps its memory for the next frame.
    void Clear();

  private:
    static Mesh& RunOf(std::vector<Run>& runs, float size);

    b2Vec2 m_lower{-b2_maxFloat, -b2_maxFloat};
    b2Vec2 m_upper{b2_maxFloat, b2_maxFloat};
    float m_metresPerPixel = 0.0f;
    Mesh m_fills;
    std::vector<Run> m_lines;
    std::vector<Run> m_points;
    std::vector<Text> m_texts;
};
