/*
 * Collects primitives as vertices with indices into them: one mesh for fills, one per line width,
 * one per point size, and a list of texts. The Add methods find or create the right mesh, append
 * vertices and then write indices counted from the first new vertex. Clear empties the meshes but
 * leaves the width and size groups in place, so the emptiness test and the comparison both look
 * past groups that hold no vertices.
 */
#include "Framework/DrawBatch.h"

#include <algorithm>
#include <cstring>

namespace
{
DrawBatch::Vertex vertexOf(const b2Vec2& p, const b2Color& c)
{
    return {p.x, p.y, c.r, c.g, c.b, c.a};
}

uint32 addVertex(DrawBatch::Mesh& mesh, const b2Vec2& p, const b2Color& color)
{
    mesh.vertices.push_back(vertexOf(p, color));
    return static_cast<uint32>(mesh.vertices.size() - 1);
}

// Appends the points in one colour; returns the index of the first.
uint32 addVertices(DrawBatch::Mesh& mesh, const b2Vec2* points, int32 count, const b2Color& color)
{
    size_t first = mesh.vertices.size();
    mesh.vertices.resize(first + static_cast<size_t>(count));
    // Needs a count of at least 1, since there is no element at first otherwise; AddFill and
    // AddOutline return early for less.
    DrawBatch::Vertex* out = &mesh.vertices[first];
    for (int32 i = 0; i < count; ++i)
        out[i] = vertexOf(points[i], color);
    return static_cast<uint32>(first);
}

// Room for count more indices, to be written at the pointer returned.
uint32* addIndices(DrawBatch::Mesh& mesh, size_t count)
{
    size_t first = mesh.indices.size();
    mesh.indices.resize(first + count);
    // The pointer holds only until the mesh's indices grow again, so callers fill it at once.
    return &mesh.indices[first];
}

void clear(DrawBatch::Mesh& mesh)
{
    mesh.vertices.clear();
    mesh.indices.clear();
}

bool hasVertices(const DrawBatch::Run& run)
{
    return !run.mesh.vertices.empty();
}

// Bit for bit, so that a frame drawn from equal batches is the same frame.
template <typename T> bool sameBits(const std::vector<T>& a, const std::vector<T>& b)
{
    // Comparing bytes suits types without padding, such as the six floats of a vertex. It tells
    // 0.0 from -0.0 and finds identical NaNs equal. The empty check keeps null data pointers out
    // of memcmp.
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

bool sameMesh(const DrawBatch::Mesh& a, const DrawBatch::Mesh& b)
{
    return sameBits(a.indices, b.indices) && sameBits(a.vertices, b.vertices);
}

bool sameRuns(const std::vector<DrawBatch::Run>& a, const std::vector<DrawBatch::Run>& b)
{
    // Both sides step over empty groups, so widths {1 (empty), 3} can equal {3}. The order of the
    // filled groups still counts: 1 then 3 differs from 3 then 1.
    auto i = std::find_if(a.begin(), a.end(), hasVertices);
    auto j = std::find_if(b.begin(), b.end(), hasVertices);
    for (; i != a.end() && j != b.end(); i = std::find_if(i + 1, a.end(), hasVertices),
                                         j = std::find_if(j + 1, b.end(), hasVertices))
        if (i->size != j->size || !sameMesh(i->mesh, j->mesh))
            return false;
    // Equal only when both sides ran out together; a filled group left over on one side is a
    // difference.
    return i == a.end() && j == b.end();
}

bool sameText(const DrawBatch::Text& a, const DrawBatch::Text& b)
{
    return a.x == b.x && a.y == b.y && a.color.r == b.color.r && a.color.g == b.color.g &&
           a.color.b == b.color.b && a.color.a == b.color.a && a.text == b.text &&
           a.backdrop == b.backdrop;
}

size_t indexCount(const std::vector<DrawBatch::Run>& runs)
{
    size_t count = 0;
    for (const DrawBatch::Run& run : runs)
        count += run.mesh.indices.size();
    return count;
}
} // namespace

void DrawBatch::SetView(const b2Vec2& lower, const b2Vec2& upper, float metresPerPixel)
{
    m_lower = lower;
    m_upper = upper;
    m_metresPerPixel = metresPerPixel;
}

bool DrawBatch::InView(const b2Vec2& lower, const b2Vec2& upper, float marginPixels) const
{
    float margin = marginPixels * m_metresPerPixel;
    // A box that just touches the view's edge counts as in view. A margin of 1.5 pixels at 0.05
    // units per pixel widens the box by 0.075 on each side.
    return upper.x + margin >= m_lower.x && lower.x - margin <= m_upper.x &&
           upper.y + margin >= m_lower.y && lower.y - margin <= m_upper.y;
}

void DrawBatch::AddFill(const b2Vec2* vertices, int32 count, const b2Color& color)
{
    // Fewer than three corners enclose no area, and the unsigned subtraction below would wrap for
    // a count under 2.
    if (count < 3)
        return;
    uint32 first = addVertices(m_fills, vertices, count, color);
    uint32 triangles = static_cast<uint32>(count) - 2;
    uint32* out = addIndices(m_fills, 3 * static_cast<size_t>(triangles));
    // Every triangle starts at the first corner, which fills the shape correctly only if it is
    // convex. Four corners stored from index 10 give (10, 11, 12) and (10, 12, 13).
    for (uint32 i = 1; i <= triangles; ++i, out += 3)
    {
        out[0] = first;
        out[1] = first + i;
        out[2] = first + i + 1;
    }
}

void DrawBatch::AddOutline(const b2Vec2* vertices, int32 count, const b2Color& color, float width)
{
    if (count < 1)
        return;
    Mesh& run = RunOf(m_lines, width);
    uint32 first = addVertices(run, vertices, count, color);
    uint32 last = first + static_cast<uint32>(count) - 1;
    uint32* out = addIndices(run, 2 * static_cast<size_t>(count));
    // Links each corner to the next; the pair after the loop closes the ring. Three corners from
    // index 5 give (5, 6), (6, 7) and (7, 5).
    for (uint32 i = first; i < last; ++i, out += 2)
    {
        out[0] = i;
        out[1] = i + 1;
    }
    out[0] = last;
    out[1] = first;
}

void DrawBatch::AddLine(const b2Vec2& p1, const b2Color& c1, const b2Vec2& p2, const b2Color& c2,
                        float width)
{
    Mesh& run = RunOf(m_lines, width);
    uint32 start = addVertex(run, p1, c1);
    uint32 end = addVertex(run, p2, c2);
    uint32* out = addIndices(run, 2);
    out[0] = start;
    out[1] = end;
}

void DrawBatch::AddPoint(const b2Vec2& p, const b2Color& color, float size)
{
    Mesh& run = RunOf(m_points, size);
    // Points share no vertices, but the index is stored all the same so that PrimitiveCount can
    // count them like the other groups.
    run.indices.push_back(addVertex(run, p, color));
}

void DrawBatch::AddText(int x, int y, const char* text, const b2Color& color, bool backdrop)
{
    m_texts.push_back({x, y, color, text, backdrop});
}

DrawBatch::Extent DrawBatch::BackdropExtent(const Text& text)
{
    constexpr int cellWidth = 8;
    constexpr int aboveBaseline = 10;
    constexpr int belowBaseline = 3;
    constexpr int margin = 2;
    // One byte is one cell, so the text must already be converted to glyphs. Five characters are
    // 40 pixels wide and give the box -2, -12, 42, 5.
    int width = cellWidth * static_cast<int>(text.text.size());
    return {-margin, -aboveBaseline - margin, width + margin, belowBaseline + margin};
}

DrawBatch::Mesh& DrawBatch::RunOf(std::vector<Run>& runs, float size)
{
    // Sizes match by exact float equality, and a linear search does for a handful of them. The
    // reference returned is valid only until another new size is added to the same list.
    for (Run& run : runs)
        if (run.size == size)
            return run.mesh;
    runs.push_back({size, {}});
    return runs.back().mesh;
}

bool DrawBatch::Empty() const
{
    // Groups outlive Clear, so having a group says nothing; its vertices decide.
    return m_fills.vertices.empty() && m_texts.empty() &&
           std::none_of(m_lines.begin(), m_lines.end(), hasVertices) &&
           std::none_of(m_points.begin(), m_points.end(), hasVertices);
}

size_t DrawBatch::PrimitiveCount() const
{
    // Three indices make a triangle, two a line and one a point; texts are not counted. A filled
    // quad with its outline gives 6 / 3 + 8 / 2 = 6.
    return m_fills.indices.size() / 3 + indexCount(m_lines) / 2 + indexCount(m_points);
}

bool DrawBatch::SamePrimitives(const DrawBatch& other) const
{
    return sameMesh(m_fills, other.m_fills) && sameRuns(m_lines, other.m_lines) &&
           sameRuns(m_points, other.m_points) &&
           std::equal(m_texts.begin(), m_texts.end(), other.m_texts.begin(), other.m_texts.end(),
                      sameText);
}

void DrawBatch::SwapPrimitives(DrawBatch& other)
{
    // Swapping vectors exchanges their storage without copying elements. The view's corners and
    // scale are left out on purpose, as each batch keeps its own.
    std::swap(m_fills, other.m_fills);
    std::swap(m_lines, other.m_lines);
    std::swap(m_points, other.m_points);
    std::swap(m_texts, other.m_texts);
}

void DrawBatch::Clear()
{
    clear(m_fills);
    // Only the meshes are emptied: erasing the groups would free their memory and lose the order
    // in which their sizes first came.
    for (Run& run : m_lines)
        clear(run.mesh);
    for (Run& run : m_points)
        clear(run.mesh);
    m_texts.clear();
}
