// Whether two frames' batches draw the same: the window reuses a frame's pixels on this answer,
// so it must be exact, and ignore only what draws nothing.
#include "Framework/DrawBatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
const b2Vec2 k_square[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
const b2Color k_red(1.0f, 0.0f, 0.0f);

// A small frame of every kind of primitive, with what a case changes in it.
struct Level
{
    float cornerX = 1.0f;
    float width = 1.0f;
    const char* text = "resting";

    void Draw(DrawBatch& batch) const
    {
        const b2Vec2 square[] = {{0, 0}, {cornerX, 0}, {1, 1}, {0, 1}};
        batch.AddFill(square, 4, b2Color(0.5f, 0.0f, 0.0f, 0.5f));
        batch.AddOutline(square, 4, k_red, width);
        batch.AddLine(b2Vec2(0, 0), k_red, b2Vec2(2, 2), b2Color(0, 1, 0), width);
        batch.AddPoint(b2Vec2(3, 3), k_red, 4.0f);
        batch.AddText(5, 15, text, k_red);
    }
};

void level(DrawBatch& batch)
{
    Level().Draw(batch);
}

TEST(DrawBatch, BatchesAreTheSameOnlyWhenEveryPrimitiveIsBitForBitTheSame)
{
    DrawBatch same;
    level(same);
    Level nudged;
    nudged.cornerX = std::nextafter(1.0f, 2.0f);
    Level wider;
    wider.width = 2.0f;
    Level retitled;
    retitled.text = "moving";
    struct Case
    {
        const char* name;
        std::function<void(DrawBatch&)> draw;
        bool same;
    };
    const Case cases[] = {
        {"the same drawing", level, true},
        {"a vertex one bit away", [&](DrawBatch& b) { nudged.Draw(b); }, false},
        {"another line width", [&](DrawBatch& b) { wider.Draw(b); }, false},
        {"another text", [&](DrawBatch& b) { retitled.Draw(b); }, false},
        {"one point more",
         [](DrawBatch& b)
         {
             level(b);
             b.AddPoint(b2Vec2(3, 3), k_red, 4.0f);
         },
         false},
        {"nothing", [](DrawBatch&) {}, false},
        // A batch remembers the widths and sizes it once drew; emptied, they draw nothing.
        {"the same after other widths and sizes were emptied",
         [](DrawBatch& b)
         {
             const b2Vec2 square[] = {{0, 0}, {1, 0}, {1, 1}};
             b.AddOutline(square, 3, k_red, 3.0f);
             b.AddPoint(b2Vec2(1, 1), k_red, 9.0f);
             b.Clear();
             level(b);
         },
         true},
    };
    for (const Case& c : cases)
    {
        DrawBatch other;
        c.draw(other);
        EXPECT_EQ(other.SamePrimitives(same), c.same) << c.name;
        EXPECT_EQ(same.SamePrimitives(other), c.same) << c.name;
    }
}

TEST(DrawBatch, SwappingPrimitivesKeepsEachBatchsView)
{
    DrawBatch kept;
    DrawBatch drawn;
    drawn.SetView(b2Vec2(0, 0), b2Vec2(10, 10), 0.1f);
    level(drawn);
    DrawBatch expected;
    level(expected);

    kept.SwapPrimitives(drawn);
    EXPECT_TRUE(kept.SamePrimitives(expected));
    EXPECT_TRUE(drawn.Empty());
    EXPECT_FALSE(drawn.InView(b2Vec2(20, 20), b2Vec2(21, 21), 0.0f)) << "the view went along";
    EXPECT_TRUE(kept.InView(b2Vec2(20, 20), b2Vec2(21, 21), 0.0f)) << "a view came along";
}
} // namespace
