// The renderer against real OpenGL in a real window; tests/window/renderer.sh runs it under
// Xvfb, and it skips itself where there is no display.

#include "Framework/DebugDraw.h"
#include "Framework/Native/DrawBackendGL.h"

#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <vector>

namespace
{
constexpr int k_size = 200;

class RendererGL : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        if (std::getenv("DISPLAY") == nullptr)
            return;
        int argc = 1;
        char name[] = "renderer";
        char* argv[] = {name, nullptr};
        glutInit(&argc, argv);
        glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE);
        glutInitWindowSize(k_size, k_size);
        glutCreateWindow("renderer");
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
        if (!s_ready)
            GTEST_SKIP() << "no display";
        glViewport(0, 0, k_size, k_size);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluOrtho2D(-10, 10, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    // The brightest colour within a pixel of a world point of the -10..10 view, 0..255.
    static std::array<int, 3> pixelAt(float x, float y)
    {
        glFinish();
        unsigned char rgb[9 * 3];
        int px = static_cast<int>((x + 10.0f) / 20.0f * k_size);
        int py = static_cast<int>((y + 10.0f) / 20.0f * k_size);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(px - 1, py - 1, 3, 3, GL_RGB, GL_UNSIGNED_BYTE, rgb);
        std::array<int, 3> brightest{0, 0, 0};
        for (int i = 0; i < 9; ++i)
            if (rgb[3 * i] >= brightest[0])
                brightest = {rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]};
        return brightest;
    }

    static void expectCleanState()
    {
        float pointSize = 0.0f;
        glGetFloatv(GL_POINT_SIZE, &pointSize);
        float lineWidth = 0.0f;
        glGetFloatv(GL_LINE_WIDTH, &lineWidth);
        EXPECT_EQ(pointSize, 1.0f);
        EXPECT_EQ(lineWidth, 1.0f);
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    DebugDraw draw;
    static bool s_ready;
    static DrawBackendGL s_backend;
};
bool RendererGL::s_ready = false;
DrawBackendGL RendererGL::s_backend;

const b2Vec2 k_square[] = {{-5, -5}, {5, -5}, {5, 5}, {-5, 5}};
const b2Color k_red(1.0f, 0.0f, 0.0f);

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
        primitive(draw);
        expectCleanState();
    }
}

TEST_F(RendererGL, DrawStringRestoresBothMatrices)
{
    float projection[16], modelView[16], after[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glTranslatef(1.0f, 2.0f, 0.0f);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelView);

    draw.DrawString(5, 15, "Buoyancy");

    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    glGetFloatv(GL_MODELVIEW_MATRIX, after);
    EXPECT_TRUE(std::equal(after, after + 16, modelView));
    glGetFloatv(GL_PROJECTION_MATRIX, after);
    EXPECT_TRUE(std::equal(after, after + 16, projection));
}

TEST_F(RendererGL, SolidShapesHaveAHalfBrightTranslucentFillUnderAFullOutline)
{
    draw.DrawSolidPolygon(k_square, 4, k_red);
    std::array<int, 3> fill = pixelAt(0.0f, 0.0f);
    EXPECT_NEAR(fill[0], 64, 2) << "half the colour at half opacity over black";
    EXPECT_EQ(fill[1], 0);
    std::array<int, 3> edge = pixelAt(-5.0f, 0.0f);
    EXPECT_EQ(edge[0], 255);

    glClear(GL_COLOR_BUFFER_BIT);
    draw.DrawSolidCircle(b2Vec2(0, 0), 4.0f, b2Vec2(1, 0), k_red);
    EXPECT_NEAR(pixelAt(-2.0f, 2.0f)[0], 64, 2);
    EXPECT_EQ(pixelAt(2.0f, 0.0f)[0], 255) << "the axis line";
}

TEST_F(RendererGL, SegmentsHonourTheirAlpha)
{
    draw.DrawSegment(b2Vec2(-5, 0), b2Vec2(5, 0), b2Color(1.0f, 1.0f, 1.0f, 0.5f));
    EXPECT_NEAR(pixelAt(0.0f, 0.0f)[0], 128, 2);
    expectCleanState();
}

TEST_F(RendererGL, TextIsDrawnInItsColourFromTheTopLeft)
{
    draw.DrawString(5, 15, "MMMMMMMM");
    glFinish();
    unsigned char row[k_size * 3];
    glReadPixels(0, k_size - 12, k_size, 1, GL_RGB, GL_UNSIGNED_BYTE, row);
    bool found = false;
    for (int x = 0; x < 80; ++x)
        found = found || (row[3 * x] == 230 && row[3 * x + 1] == 153 && row[3 * x + 2] == 153);
    EXPECT_TRUE(found) << "text colour (0.9, 0.6, 0.6) near the top-left corner";
}

// Pixels of the text colour in each 8-pixel cell of a line drawn at (0, 15).
std::vector<int> textPixelsPerCell(int cells)
{
    glFinish();
    std::vector<unsigned char> rgb(static_cast<size_t>(8 * cells * 14 * 3));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, k_size - 18, 8 * cells, 14, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    std::vector<int> counts(static_cast<size_t>(cells));
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 8 * cells; ++x)
        {
            const unsigned char* p = &rgb[static_cast<size_t>(3 * (y * 8 * cells + x))];
            if (p[0] == 230 && p[1] == 153 && p[2] == 153)
                ++counts[static_cast<size_t>(x / 8)];
        }
    return counts;
}

TEST_F(RendererGL, EveryCharacterTheFontHasIsDrawnAndEachOtherAsOneBox)
{
    // "é漢字e", then the same box for a character of four bytes.
    draw.DrawString(0, 15,
                    "\xc3\xa9\xe6\xbc\xa2\xe5\xad\x97"
                    "e\xf0\x9f\x98\x80");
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
