// The renderer against real OpenGL in a real window; tests/window/renderer.sh runs it under
// Xvfb, and it skips itself where there is no display.

#include "Framework/DebugDraw.h"
#include "Framework/Native/DrawBackendGL.h"
#include "Framework/Native/GlutSurface.h"

#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <vector>

namespace
{
// The window is k_size pixels wide and high. The pixel tests turn positions into rows and columns
// from this number, so they count on the window really having that size.
constexpr int k_size = 200;
constexpr float k_half = 10.0f; // the view shows -10..10 m both ways: 10 pixels a metre

using Rgb = std::array<int, 3>;

// Draws through the real back end in one window and reads the back buffer to see what came out.
// The window and the back end are static, so the GL state one test leaves is still there for the
// next, and SetUp puts back what the tests rely on.
class RendererGL : public ::testing::Test
{
  protected:
    // Googletest calls this again for the fixture derived from this one, while s_ready is shared
    // by both. The second call therefore only attaches the back end again, which TearDownTestSuite
    // had detached; a second glutInit would end the program.
    static void SetUpTestSuite()
    {
        // Without a display glutInit exits the whole process, so this returns before reaching it.
        // s_ready then stays false and SetUp skips each test.
        if (std::getenv("DISPLAY") == nullptr)
            return;
        if (s_ready)
        {
            DebugDraw::SetBackend(&s_backend);
            return;
        }
        int argc = 1;
        char name[] = "renderer";
        char* argv[] = {name, nullptr};
        glutInit(&argc, argv);
        glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE);
        glutInitWindowSize(k_size, k_size);
        glutCreateWindow("renderer");
        // freeglut stops with an error if it has to redraw a window that has no display callback,
        // so an empty one is set before the events are pumped.
        glutDisplayFunc([] {});
        // Let the window be mapped: an unmapped window's pixels are undefined.
        for (int i = 0; i < 20; ++i)
            glutMainLoopEvent();
        DebugDraw::SetBackend(&s_backend);
        s_ready = true;
    }
    static void TearDownTestSuite() { DebugDraw::SetBackend(nullptr); }

    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp, so none of the GL calls below run without a context, and
        // googletest does not run the test's body.
        if (!s_ready)
            GTEST_SKIP() << "no display";
        DebugDraw::SetView(0, 0, k_size, k_size, b2Vec2(-k_half, -k_half), b2Vec2(k_half, k_half));
        // DrawStringRestoresBothMatrices leaves a translation in the model-view matrix and
        // FillsBlendWithWhatIsUnderThem a white clear colour. Both are put back here, before the
        // clear that uses the colour.
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    // World metres to a window pixel, the same for both axes because the view is square: 5 m gives
    // 15 / 20 * 200 = 150. The left or bottom edge, -10 m, is pixel 0, and 10 m gives 200, one
    // past the last pixel.
    static int pixelOf(float world)
    {
        return static_cast<int>((world + k_half) / (2.0f * k_half) * k_size);
    }

    // The pixel at window pixel (px, py) from the bottom left, 0..255, once the frame is drawn.
    static Rgb windowPixel(int px, int py)
    {
        // Drawing calls may still be queued, so they are flushed before the read. The picture is
        // in the back buffer, as the tests do not swap.
        DebugDraw::Flush();
        glFinish();
        unsigned char rgb[3];
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(px, py, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
        return {rgb[0], rgb[1], rgb[2]};
    }

    // The brightest colour within a pixel of a world point, 0..255.
    static Rgb pixelAt(float x, float y)
    {
        // A thin line may be rasterised a pixel to either side of its exact place, so the 3 by 3
        // block around the point is searched for the largest sum of channels. This suits a colour
        // that must be present; to show that a place is dark, tests read the exact pixel with
        // windowPixel.
        Rgb brightest{0, 0, 0};
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
            {
                Rgb rgb = windowPixel(pixelOf(x) + dx, pixelOf(y) + dy);
                if (rgb[0] + rgb[1] + rgb[2] > brightest[0] + brightest[1] + brightest[2])
                    brightest = rgb;
            }
        return brightest;
    }

    // Checks that drawing left OpenGL's default sizes and switches behind. The last check also
    // catches a GL error raised by the drawing before it.
    static void expectCleanState()
    {
        float pointSize = 0.0f;
        glGetFloatv(GL_POINT_SIZE, &pointSize);
        float lineWidth = 0.0f;
        glGetFloatv(GL_LINE_WIDTH, &lineWidth);
        EXPECT_EQ(pointSize, 1.0f);
        EXPECT_EQ(lineWidth, 1.0f);
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
        EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    DebugDraw draw;
    static bool s_ready;
    static GlutSurface s_window;
    static DrawBackendGL s_backend;
};
bool RendererGL::s_ready = false;
// Defined before s_backend, which is constructed from it: statics in one source file are
// initialised in the order of their definitions.
GlutSurface RendererGL::s_window;
DrawBackendGL RendererGL::s_backend(s_window);

// The corners fall on window pixels 50 and 150, so the square's edges and its middle, pixel 100,
// are well apart.
const b2Vec2 k_square[] = {{-5, -5}, {5, -5}, {5, 5}, {-5, 5}};
const b2Color k_red(1.0f, 0.0f, 0.0f);
const b2Color k_blue(0.0f, 0.0f, 1.0f);
const Rgb k_black{0, 0, 0};
const Rgb k_fullRed{255, 0, 0};

TEST_F(RendererGL, EveryPrimitiveLeavesPointSizeLineWidthAndBlendingReset)
{
    const std::function<void(DebugDraw&)> primitives[] = {
        [](DebugDraw& d) { d.DrawPolygon(k_square, 4, k_red); },
        [](DebugDraw& d) { d.DrawSolidPolygon(k_square, 4, k_red); },
        [](DebugDraw& d) { d.DrawCircle(b2Vec2(0, 0), 3, k_red); },
        [](DebugDraw& d) { d.DrawSolidCircle(b2Vec2(0, 0), 3, b2Vec2(1, 0), k_red); },
        [](DebugDraw& d) { d.DrawSegment(b2Vec2(0, 0), b2Vec2(1, 1), k_red); },
        [](DebugDraw& d) { d.DrawTransform(b2Transform(b2Vec2(1, 1), b2Rot(0.5f))); },
        [](DebugDraw& d) { d.DrawPoint(b2Vec2(0, 0), 10.0f, k_red); },
        [](DebugDraw& d) { d.DrawPolygonOutline(k_square, 4, k_red, 2.0f); },
        [](DebugDraw& d) { d.DrawString(5, 15, "text %d", 1); },
    };
    for (const auto& primitive : primitives)
    {
        // Each primitive is flushed by itself, so the state is checked after it has really been
        // drawn and a failure belongs to that primitive alone.
        primitive(draw);
        DebugDraw::Flush();
        expectCleanState();
    }
}

TEST_F(RendererGL, DrawStringRestoresBothMatrices)
{
    float projection[16], modelView[16], after[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    // Makes the model-view matrix differ from the identity SetUp loaded, so that merely loading an
    // identity after the text would fail the comparison.
    glTranslatef(1.0f, 2.0f, 0.0f);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelView);

    draw.DrawString(5, 15, "Buoyancy");
    DebugDraw::Flush();

    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    glGetFloatv(GL_MODELVIEW_MATRIX, after);
    EXPECT_TRUE(std::equal(after, after + 16, modelView));
    glGetFloatv(GL_PROJECTION_MATRIX, after);
    EXPECT_TRUE(std::equal(after, after + 16, projection));
}

// Each primitive kind in its colour at its place, and nothing where it is not.
TEST_F(RendererGL, EveryPrimitiveKindDrawsItsPixels)
{
    const b2Color green(0.0f, 1.0f, 0.0f);
    const b2Color grey(0.8f, 0.8f, 0.8f);
    const Rgb fullGreen{0, 255, 0};
    // 0.8 * 255 = 204.
    const Rgb fullGrey{204, 204, 204};
    struct Case
    {
        const char* name;
        std::function<void(DebugDraw&)> draw;
        // The lit point is looked for within a pixel, the dark one read exactly, so the pair also
        // bounds a shape's size. The 10-pixel point at (3, 3) is centred on pixel 130 and reaches
        // about 135: 3.4 m, pixel 134, is inside and 4 m, pixel 140, outside. The 3-pixel outline
        // at 5 m, pixel 150, must likewise miss pixel 155.
        b2Vec2 lit;
        Rgb colour;
        b2Vec2 dark;
    };
    const Case cases[] = {
        {"polygon outline", [&](DebugDraw& d) { d.DrawPolygon(k_square, 4, green); }, b2Vec2(5, 0),
         fullGreen, b2Vec2(0, 0)},
        {"circle outline", [&](DebugDraw& d) { d.DrawCircle(b2Vec2(0, 0), 4, green); },
         b2Vec2(0, 4), fullGreen, b2Vec2(0, 0)},
        {"segment", [&](DebugDraw& d) { d.DrawSegment(b2Vec2(-5, 2), b2Vec2(5, 2), grey); },
         b2Vec2(0, 2), fullGrey, b2Vec2(0, 0)},
        {"point", [&](DebugDraw& d) { d.DrawPoint(b2Vec2(3, 3), 10.0f, green); },
         b2Vec2(3.4f, 3.4f), fullGreen, b2Vec2(4, 4)},
        {"transform x axis",
         [&](DebugDraw& d) { d.DrawTransform(b2Transform(b2Vec2(0, 0), b2Rot(0.0f))); },
         b2Vec2(0.3f, 0), k_fullRed, b2Vec2(0.6f, 0)},
        {"transform y axis",
         [&](DebugDraw& d) { d.DrawTransform(b2Transform(b2Vec2(0, 0), b2Rot(0.0f))); },
         b2Vec2(0, 0.3f), fullGreen, b2Vec2(0, 0.6f)},
        {"wide outline", [&](DebugDraw& d) { d.DrawPolygonOutline(k_square, 4, green, 3.0f); },
         b2Vec2(5.1f, 0), fullGreen, b2Vec2(5.5f, 0)},
    };
    for (const Case& c : cases)
    {
        // SetUp clears once for the whole test, so each case clears again; otherwise an earlier
        // shape could light this one's dark point.
        glClear(GL_COLOR_BUFFER_BIT);
        c.draw(draw);
        EXPECT_EQ(pixelAt(c.lit.x, c.lit.y), c.colour) << c.name;
        EXPECT_EQ(windowPixel(pixelOf(c.dark.x), pixelOf(c.dark.y)), k_black) << c.name;
    }
}

TEST_F(RendererGL, SolidShapesHaveAHalfBrightTranslucentFillUnderAFullOutline)
{
    draw.DrawSolidPolygon(k_square, 4, k_red);
    Rgb fill = windowPixel(pixelOf(0.0f), pixelOf(0.0f));
    EXPECT_NEAR(fill[0], 64, 1) << "half the colour at half opacity over black";
    EXPECT_EQ(fill[1], 0);
    EXPECT_EQ(pixelAt(-5.0f, 0.0f), k_fullRed);

    glClear(GL_COLOR_BUFFER_BIT);
    draw.DrawSolidCircle(b2Vec2(0, 0), 4.0f, b2Vec2(1, 0), k_red);
    // The point (-2, 2) is about 2.8 m from the centre, inside the radius of 4, and lies away from
    // both the outline and the axis line, which runs along positive x. Only the fill colours it.
    EXPECT_NEAR(windowPixel(pixelOf(-2.0f), pixelOf(2.0f))[0], 64, 1);
    EXPECT_EQ(pixelAt(2.0f, 0.0f), k_fullRed) << "the axis line";
    EXPECT_EQ(pixelAt(0.0f, 4.0f), k_fullRed) << "the outline";
}

// The fill's alpha blends with what lies under it: a blue fill over a white background shows
// half the background and a quarter of the blue's full strength.
TEST_F(RendererGL, FillsBlendWithWhatIsUnderThem)
{
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    draw.DrawSolidPolygon(k_square, 4, k_blue);
    Rgb fill = windowPixel(pixelOf(0.0f), pixelOf(0.0f));
    // Red and green are half of white, 127.5. Blue adds half of the half-bright fill: 127.5 +
    // 63.75 = 191.25.
    EXPECT_NEAR(fill[0], 128, 1);
    EXPECT_NEAR(fill[1], 128, 1);
    EXPECT_NEAR(fill[2], 191, 1);
}

TEST_F(RendererGL, SegmentsHonourTheirAlphaAndTheirGradient)
{
    draw.DrawSegment(b2Vec2(-5, 0), b2Vec2(5, 0), b2Color(1.0f, 1.0f, 1.0f, 0.5f));
    // White at half opacity over black gives 127.5. A segment blended twice over the same pixels
    // would give about 191 and fail.
    EXPECT_NEAR(pixelAt(0.0f, 0.0f)[0], 128, 2);
    expectCleanState();

    glClear(GL_COLOR_BUFFER_BIT);
    draw.DrawGradientSegment(b2Vec2(-8, 0), k_red, b2Vec2(8, 0), b2Color(0.0f, 1.0f, 0.0f));
    // 0.2 m into a 16 m segment the colour has gone 1/80 of the way, so red is about 252 and green
    // about 3. The limits leave room for the pixel of slack in pixelAt.
    Rgb start = pixelAt(-7.8f, 0.0f);
    Rgb end = pixelAt(7.8f, 0.0f);
    EXPECT_GT(start[0], 240);
    EXPECT_LT(start[1], 15);
    EXPECT_LT(end[0], 15);
    EXPECT_GT(end[1], 240);
}

// Within a frame every fill goes before every outline, so a translucent fill drawn after an
// outline leaves it at full colour.
TEST_F(RendererGL, ALaterTranslucentFillNeverCoversAnOutline)
{
    draw.DrawPolygon(k_square, 4, k_red);
    const b2Vec2 over[] = {{-8, -8}, {8, -8}, {8, 8}, {-8, 8}};
    // Nothing is flushed between the two calls, so both belong to one frame. Blended in call
    // order, the fill would turn the red edge at x = 5 into about (128, 0, 64).
    draw.DrawSolidPolygon(over, 4, k_blue);
    EXPECT_EQ(pixelAt(5.0f, 0.0f), k_fullRed);
}

// Culling drops only what cannot show: a big point whose centre lies 3 pixels outside the view
// still shows the part of it inside.
TEST_F(RendererGL, APointJustOutsideTheViewStillShowsItsPartInside)
{
    draw.DrawPoint(b2Vec2(-k_half - 0.3f, 0.0f), 10.0f, k_red);
    // At 10 pixels a metre the centre is at pixel -3, and a 10-pixel point reaches 5 pixels each
    // way, from -8 to 2, so column 0 is covered.
    EXPECT_EQ(windowPixel(0, pixelOf(0.0f)), k_fullRed);
}

// A view change in the middle of a frame, as when a scene moves the camera after drawing,
// draws what came before in the view it was drawn for.
TEST_F(RendererGL, WhatWasDrawnBeforeAViewChangeKeepsItsView)
{
    draw.DrawPoint(b2Vec2(0.0f, 0.0f), 6.0f, k_red);
    // The new view puts the world origin at the window's bottom left corner instead of its middle.
    // A red corner would mean that the queued point was drawn with the new view.
    DebugDraw::SetView(0, 0, k_size, k_size, b2Vec2(0, 0), b2Vec2(2 * k_half, 2 * k_half));
    EXPECT_EQ(windowPixel(k_size / 2, k_size / 2), k_fullRed);
    EXPECT_EQ(windowPixel(0, 0), k_black);
}

TEST_F(RendererGL, TextIsDrawnInItsColourFromTheTopLeft)
{
    draw.DrawString(5, 15, "MMMMMMMM");
    DebugDraw::Flush();
    glFinish();
    unsigned char row[k_size * 3];
    // GL counts rows from the bottom, so this row crosses the letters near the top of the window.
    // Eight characters of 8 pixels starting at x = 5 end at 69, within the 80 pixels searched.
    glReadPixels(0, k_size - 12, k_size, 1, GL_RGB, GL_UNSIGNED_BYTE, row);
    bool found = false;
    for (int x = 0; x < 80; ++x)
        found = found || (row[3 * x] == 230 && row[3 * x + 1] == 153 && row[3 * x + 2] == 153);
    EXPECT_TRUE(found) << "text colour (0.9, 0.6, 0.6) near the top-left corner";
}

// Pixels of the text colour in each 8-pixel cell of a line drawn at (0, 15).
std::vector<int> textPixelsPerCell(int cells)
{
    DebugDraw::Flush();
    glFinish();
    std::vector<unsigned char> rgb(static_cast<size_t>(8 * cells * 14 * 3));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // The 14 rows from k_size - 18 up take in the line of text, and the width is exactly the cells
    // asked for.
    glReadPixels(0, k_size - 18, 8 * cells, 14, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    std::vector<int> counts(static_cast<size_t>(cells));
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 8 * cells; ++x)
        {
            // Three bytes a pixel, rows packed one after another: with 6 cells a row is 48 pixels,
            // so x = 5, y = 2 starts at byte 3 * (96 + 5) = 303.
            const unsigned char* p = &rgb[static_cast<size_t>(3 * (y * 8 * cells + x))];
            if (p[0] == 230 && p[1] == 153 && p[2] == 153)
                ++counts[static_cast<size_t>(x / 8)];
        }
    return counts;
}

// Equal counts of text pixels stand for equal glyphs here. The string is split before its plain e
// because a hex escape takes in all hex digits after it, and e is one.
TEST_F(RendererGL, EveryCharacterTheFontHasIsDrawnAndEachOtherAsOneBox)
{
    // "é漢字e", then the same box for a character of four bytes.
    draw.DrawString(0, 15,
                    "\xc3\xa9\xe6\xbc\xa2\xe5\xad\x97"
                    "e\xf0\x9f\x98\x80");
    // Five characters are drawn and six cells read: e acute, box, box, e, box, and a last cell
    // that stays empty only if each character took one cell.
    std::vector<int> cells = textPixelsPerCell(6);
    EXPECT_GT(cells[0], 0) << "no pixels where the e acute goes";
    EXPECT_NE(cells[0], cells[3]) << "the e acute is drawn as a plain e";
    EXPECT_GT(cells[1], 0) << "no box where the first character the font has not goes";
    EXPECT_EQ(cells[1], cells[2]) << "the two boxes differ";
    EXPECT_EQ(cells[4], cells[1]) << "a four-byte character is not one box";
    EXPECT_EQ(cells[5], 0) << "a character took more than one cell";
    for (unsigned codepoint = 160; codepoint < 256; ++codepoint)
    {
        glClear(GL_COLOR_BUFFER_BIT);
        // Encodes the code point as two bytes of UTF-8, the top bits in the first and the low six
        // in the second: 233 gives 0xc0 | 3 = 0xc3 and 0x80 | 0x29 = 0xa9.
        char utf8[] = {static_cast<char>(0xc0 | codepoint >> 6),
                       static_cast<char>(0x80 | (codepoint & 0x3f)), 0};
        draw.DrawString(0, 15, "%s", utf8);
        if (codepoint != 160) // the no-break space
        {
            EXPECT_GT(textPixelsPerCell(1)[0], 0) << "nothing drawn for " << codepoint;
        }
    }
}
} // namespace

// A level's worth of solid circles, enough primitives for the back end to keep a repeated
// frame's pixels, with a line of text.
struct Pile
{
    // The first circle's place and colour are fields, so that a test can change one vertex
    // position or one colour and leave the other 399 circles as they were.
    b2Vec2 firstCenter{-9.0f, -9.0f};
    b2Color firstColor{0.9f, 0.7f, 0.3f};
    const char* text = "resting";

    void Draw(DebugDraw& d) const
    {
        constexpr int k_side = 20;
        for (int i = 0; i < k_side * k_side; ++i)
        {
            // A grid of 20 by 20, column from the remainder and row from the quotient: i = 21 lies
            // at (-8.05, -8.05). The last centre is at 9.05, so with a radius of 0.4 the pile
            // stays inside the 10 m view.
            b2Vec2 center(-9.0f + 0.95f * (i % k_side), -9.0f + 0.95f * (i / k_side));
            b2Color color(0.2f + 0.04f * (i % k_side), 0.9f - 0.04f * (i / k_side), 0.5f);
            d.DrawSolidCircle(i == 0 ? firstCenter : center, 0.4f, b2Vec2(1, 0),
                              i == 0 ? firstColor : color);
        }
        d.DrawString(5, 15, "%s", text);
    }
};

// Compares whole frames to show that copying kept pixels back gives the same picture as drawing. A
// frame drawn without BeginFrame is the reference, and LastFrameReused tells which way the latest
// frame took.
class RendererGLFrames : public RendererGL
{
  protected:
    using Pixels = std::vector<unsigned char>;

    static Pixels windowPixels()
    {
        glFinish();
        // The size is asked of the window, since AResizedWindowDrawsTheFrameAfresh changes it.
        int width = glutGet(GLUT_WINDOW_WIDTH);
        int height = glutGet(GLUT_WINDOW_HEIGHT);
        Pixels rgb(static_cast<size_t>(3 * width * height));
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        return rgb;
    }

    // One frame as the window draws it: cleared, begun, drawn, flushed. A frame not begun is
    // always drawn afresh.
    static Pixels frame(const std::function<void()>& drawScene, bool begun = true)
    {
        glClear(GL_COLOR_BUFFER_BIT);
        if (begun)
            s_backend.BeginFrame();
        drawScene();
        DebugDraw::Flush();
        return windowPixels();
    }

    // A shift moves the view sideways without scaling it: 1 shows -9..11 m across.
    static void setView(float shift = 0.0f)
    {
        DebugDraw::SetView(0, 0, k_size, k_size, b2Vec2(-k_half + shift, -k_half),
                           b2Vec2(k_half + shift, k_half));
    }

    static void resize(int width, int height)
    {
        glutReshapeWindow(width, height);
        // A reshape takes effect only as window events are handled, so events are pumped until the
        // new size is reported, for at most 200 rounds so that a refused resize fails the test and
        // does not hang it.
        for (int i = 0; i < 200 && (glutGet(GLUT_WINDOW_WIDTH) != width ||
                                    glutGet(GLUT_WINDOW_HEIGHT) != height);
             ++i)
            glutMainLoopEvent();
        ASSERT_EQ(glutGet(GLUT_WINDOW_WIDTH), width);
        ASSERT_EQ(glutGet(GLUT_WINDOW_HEIGHT), height);
    }

    // Draws the pile until its frame comes from the kept pixels.
    void reachReusedFrame()
    {
        // The first frame may be new, the second repeats it and has its pixels kept, and the third
        // is copied back.
        for (int i = 0; i < 3; ++i)
            frame(drawPile);
        ASSERT_TRUE(s_backend.LastFrameReused()) << "a repeated frame was drawn again";
    }

    Pile pile;
    // Reads the pile when called, not when created, so a test that changes the pile changes the
    // next frame.
    std::function<void()> drawPile = [this] { pile.Draw(draw); };
};

TEST_F(RendererGLFrames, ARepeatedFrameIsCopiedBackPixelForPixel)
{
    Pixels fresh = frame(drawPile, false);
    frame(drawPile);
    EXPECT_FALSE(s_backend.LastFrameReused()) << "the first frame has nothing to reuse";
    EXPECT_EQ(frame(drawPile), fresh);
    EXPECT_FALSE(s_backend.LastFrameReused()) << "the first repeat is drawn, and its pixels kept";
    EXPECT_EQ(frame(drawPile), fresh);
    EXPECT_TRUE(s_backend.LastFrameReused());
    expectCleanState();
    GLint framebuffer = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    EXPECT_EQ(framebuffer, 0) << "the window is not drawn into again";

    // What the frame draws after its first batch is drawn on top as always.
    auto pileAndPoint = [&]
    {
        pile.Draw(draw);
        // Setting the view again, even to the same values, ends the first batch: the pile is then
        // the repeated part and the point is drawn separately after it.
        setView();
        draw.DrawPoint(b2Vec2(9.6f, 9.6f), 6.0f, k_red);
    };
    Pixels withPoint = frame(pileAndPoint);
    EXPECT_TRUE(s_backend.LastFrameReused());
    EXPECT_EQ(withPoint, frame(pileAndPoint, false));
    EXPECT_EQ(pixelAt(9.6f, 9.6f), k_fullRed);
}

// Any change to what the first batch draws or how draws it afresh, with the pixels a fresh
// draw gives.
TEST_F(RendererGLFrames, AnyChangeDrawsTheFrameAfresh)
{
    struct Case
    {
        const char* name;
        std::function<void(Pile&)> change;
        float viewShift;
    };
    const Case cases[] = {
        {"one vertex", [](Pile& p) { p.firstCenter.x += 0.5f; }, 0.0f},
        {"one colour", [](Pile& p) { p.firstColor.g = 0.2f; }, 0.0f},
        {"the text", [](Pile& p) { p.text = "moving"; }, 0.0f},
        {"the view", [](Pile&) {}, 1.0f},
    };
    for (const Case& c : cases)
    {
        // Each case starts from the unchanged pile and view and reaches a reused frame first, so
        // that the change under test is the only reason to draw again.
        pile = Pile();
        setView();
        reachReusedFrame();
        Pixels before = frame(drawPile);
        c.change(pile);
        setView(c.viewShift);
        Pixels after = frame(drawPile);
        // Asked before the reference frame below is drawn, as LastFrameReused speaks of the latest
        // frame only.
        EXPECT_FALSE(s_backend.LastFrameReused()) << c.name;
        EXPECT_EQ(after, frame(drawPile, false)) << c.name;
        // Guards the case itself: a change that showed no difference in pixels would prove nothing
        // about stale ones.
        EXPECT_NE(after, before) << c.name;
    }
    setView();
}

TEST_F(RendererGLFrames, AResizedWindowDrawsTheFrameAfresh)
{
    reachReusedFrame();
    resize(k_size, k_size + 20);
    // The view and the pile are the same as before, so the window's size is the only thing that
    // differs from the kept frame.
    Pixels resized = frame(drawPile);
    EXPECT_FALSE(s_backend.LastFrameReused());
    EXPECT_EQ(resized, frame(drawPile, false));
    // The window is shared by all the tests, and those that count rows from the top do so from
    // k_size, so its size is put back.
    resize(k_size, k_size);
}
