#pragma once

#include "Framework/DrawBackend.h"
#include "Framework/DrawBatch.h"

#include <vector>

// A back end that draws nothing but keeps what the renderer handed it since the frame began, each
// batch with the view it was drawn in, to draw it later into another back end: a program that
// cannot tell in advance which frame will be its last keeps every frame and draws the one it
// needs.
class KeptFrame final : public DrawBackend
{
  public:
    void BeginFrame();
    void SetView(int x, int y, int width, int height, const b2Vec2& lower,
                 const b2Vec2& upper) override;
    void Draw(DrawBatch& batch) override;
    // Draws the kept frame into the target as the renderer drew it here.
    void DrawInto(DrawBackend& target);

  private:
    struct View
    {
        int x = 0, y = 0, width = 1, height = 1;
        b2Vec2 lower{0.0f, 0.0f};
        b2Vec2 upper{1.0f, 1.0f};
    };
    struct Batch
    {
        View view;
        DrawBatch batch;
    };
    View m_view;
    std::vector<Batch> m_batches;
    size_t m_count = 0; // batches of this frame; the rest keep their memory for the next
};
