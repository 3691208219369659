#include "Framework/DrawBatch.h"

#include <algorithm>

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

void clear(DrawBatch::Mesh& mesh)
{
    mesh.vertices.clear();
    mesh.indices.clear();
}

bool hasVertices(const DrawBatch::Run& run)
{
    return !run.mesh.vertices.empty();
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
    return upper.x + margin >= m_lower.x && lower.x - margin <= m_upper.x &&
           upper.y + margin >= m_lower.y && lower.y - margin <= m_upper.y;
}

void DrawBatch::AddFill(const b2Vec2* vertices, int32 count, const b2Color& color)
{
    uint32 first = static_cast<uint32>(m_fills.vertices.size());
    for (int32 i = 0; i < count; ++i)
        addVertex(m_fills, vertices[i], color);
    for (uint32 i = 1; i + 1 < static_cast<uint32>(count); ++i)
        m_fills.indices.insert(m_fills.indices.end(), {first, first + i, first + i + 1});
}

void DrawBatch::AddOutline(const b2Vec2* vertices, int32 count, const b2Color& color, float width)
{
    Mesh& run = RunOf(m_lines, width);
    uint32 first = static_cast<uint32>(run.vertices.size());
    for (int32 i = 0; i < count; ++i)
        addVertex(run, vertices[i], color);
    uint32 last = first + static_cast<uint32>(count) - 1;
    for (uint32 i = first; i < last; ++i)
        run.indices.insert(run.indices.end(), {i, i + 1});
    run.indices.insert(run.indices.end(), {last, first});
}

void DrawBatch::AddLine(const b2Vec2& p1, const b2Color& c1, const b2Vec2& p2, const b2Color& c2,
                        float width)
{
    Mesh& run = RunOf(m_lines, width);
    uint32 start = addVertex(run, p1, c1);
    uint32 end = addVertex(run, p2, c2);
    run.indices.insert(run.indices.end(), {start, end});
}

void DrawBatch::AddPoint(const b2Vec2& p, const b2Color& color, float size)
{
    Mesh& run = RunOf(m_points, size);
    run.indices.push_back(addVertex(run, p, color));
}

void DrawBatch::AddText(int x, int y, const char* text, const b2Color& color)
{
    m_texts.push_back({x, y, color, text});
}

DrawBatch::Mesh& DrawBatch::RunOf(std::vector<Run>& runs, float size)
{
    for (Run& run : runs)
        if (run.size == size)
            return run.mesh;
    runs.push_back({size, {}});
    return runs.back().mesh;
}

bool DrawBatch::Empty() const
{
    return m_fills.vertices.empty() && m_texts.empty() &&
           std::none_of(m_lines.begin(), m_lines.end(), hasVertices) &&
           std::none_of(m_points.begin(), m_points.end(), hasVertices);
}

void DrawBatch::Clear()
{
    clear(m_fills);
    for (Run& run : m_lines)
        clear(run.mesh);
    for (Run& run : m_points)
        clear(run.mesh);
    m_texts.clear();
}
