/*
 * Takes over each batch's primitives by swapping and replays them in the order they came.
 * BeginFrame only resets the count, so batches already allocated are used again.
 */
#include "Framework/Pictures/KeptFrame.h"

void KeptFrame::BeginFrame()
{
    m_count = 0;
}

void KeptFrame::SetView(int x, int y, int width, int height, const b2Vec2& lower,
                        const b2Vec2& upper)
{
    m_view = {x, y, width, height, lower, upper};
}

void KeptFrame::Draw(DrawBatch& batch)
{
    if (m_count == m_batches.size())
        m_batches.emplace_back();
    Batch& kept = m_batches[m_count++];
    kept.view = m_view;
    // Emptied first, so the swap does not hand the caller an older frame's primitives.
    kept.batch.Clear();
    kept.batch.SwapPrimitives(batch);
}

void KeptFrame::DrawInto(DrawBackend& target)
{
    for (size_t i = 0; i < m_count; ++i)
    {
        const View& view = m_batches[i].view;
        target.SetView(view.x, view.y, view.width, view.height, view.lower, view.upper);
        target.Draw(m_batches[i].batch);
    }
    // Leaves the target with the view set last, which may have changed after the last batch.
    target.SetView(m_view.x, m_view.y, m_view.width, m_view.height, m_view.lower, m_view.upper);
}
