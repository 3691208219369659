/*
 * Checks the geometry helpers that the buoyancy scene rests on, with inputs small enough to work
 * out by hand. The pure functions get plain points, while the clipping tests build real fixtures
 * in an unstepped Box2D world, so body position and angle take part in the result. Clipping takes
 * the subject first and the clip second and fills an output polygon, which several tests then pass
 * to the centroid helper to compare areas. Winding matters throughout: inside means to the left of
 * an edge, so polygons run counter-clockwise.
 */
#include "Tests/zelvan_Buoyancy_functions.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace
{
// A world with gravity off whose bodies carry one fixture each.
class Shapes
{
  public:
    // The centre and angle go into the body, not the shape, so the vertices stay local and a
    // helper that forgot the body transform would be caught.
    b2Fixture* box(b2Vec2 centre, float halfWidth, float halfHeight, float angle = 0.0f)
    {
        b2PolygonShape shape;
        shape.SetAsBox(halfWidth, halfHeight);
        return attach(centre, angle, shape);
    }
    // The body sits unrotated at the origin, so these vertices are world coordinates too. Set()
    // builds a convex hull, so the stored order may differ from the order given.
    b2Fixture* polygon(const std::vector<b2Vec2>& vertices)
    {
        b2PolygonShape shape;
        shape.Set(vertices.data(), static_cast<int32>(vertices.size()));
        return attach(b2Vec2(0.0f, 0.0f), 0.0f, shape);
    }
    b2Fixture* circle(b2Vec2 centre, float radius)
    {
        b2CircleShape shape;
        shape.m_radius = radius;
        return attach(centre, 0.0f, shape);
    }

  private:
    b2Fixture* attach(b2Vec2 position, float angle, const b2Shape& shape)
    {
        b2BodyDef bd;
        bd.position = position;
        bd.angle = angle;
        // The fixture clones the shape, which is why callers may pass a local one. The body type
        // is left at its default, static.
        return m_world.CreateBody(&bd)->CreateFixture(&shape, 1.0f);
    }

    // Owns the bodies and fixtures, so the returned pointers last only as long as this object.
    b2World m_world{b2Vec2(0.0f, 0.0f)};
};

// The cast is unchecked, so the fixture must hold a polygon.
std::vector<b2Vec2> worldVertices(const b2Fixture* fixture)
{
    const auto* polygon = static_cast<const b2PolygonShape*>(fixture->GetShape());
    std::vector<b2Vec2> result;
    for (int32 i = 0; i < polygon->m_count; ++i)
        result.push_back(fixture->GetBody()->GetWorldPoint(polygon->m_vertices[i]));
    return result;
}

// Ignores order, because a clipped polygon may start at a different vertex than the expected
// outline.
bool containsPoint(const std::vector<b2Vec2>& points, b2Vec2 p, float tolerance)
{
    for (const b2Vec2& q : points)
        if (b2Distance(p, q) <= tolerance)
            return true;
    return false;
}

TEST(BuoyancyFunctions, InsideMeansStrictlyLeftOfTheDirectedEdge)
{
    // Comparisons with NaN are false, so such a point counts as outside.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        b2Vec2 p;
        // The edge runs from (0, 0) to (1, 0), so left means y > 0. The point (0.5, 0) on the edge
        // and (7, 0) on its extension are both outside.
        bool inside;
    } cases[] = {
        {{0.5f, 1.0f}, true},  {{0.5f, -1.0f}, false}, {{0.5f, 0.0f}, false},
        {{7.0f, 0.0f}, false}, {{nan, 1.0f}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(inside(b2Vec2(0.0f, 0.0f), b2Vec2(1.0f, 0.0f), c.p), c.inside)
            << c.p.x << ", " << c.p.y;
}

TEST(BuoyancyFunctions, IntersectionIsTheCrossingOfTheTwoLines)
{
    // The first line is y = 2. The second climbs from (1, 0) with slope 2 and reaches y = 2 at x =
    // 2.
    b2Vec2 p = intersection(b2Vec2(0.0f, 2.0f), b2Vec2(4.0f, 2.0f), b2Vec2(1.0f, 0.0f),
                            b2Vec2(3.0f, 4.0f));
    EXPECT_FLOAT_EQ(p.x, 2.0f);
    EXPECT_FLOAT_EQ(p.y, 2.0f);
    // The lines, not the segments: the crossing may lie beyond the subject edge.
    p = intersection(b2Vec2(0.0f, 0.0f), b2Vec2(0.0f, 1.0f), b2Vec2(2.0f, 1.0f),
                     b2Vec2(1.0f, 1.0f));
    EXPECT_FLOAT_EQ(p.x, 0.0f);
    EXPECT_FLOAT_EQ(p.y, 1.0f);
}

TEST(BuoyancyFunctions, CentroidOfAFanFromTheOrigin)
{
    struct Case
    {
        const char* name;
        std::vector<b2Vec2> vertices;
        // For the clockwise square the two non-empty triangles each have signed area -0.5 and add
        // (-1/6, -1/3) and (-1/3, -1/6), which gives the expected (-0.5, -0.5). The sliver's area
        // is 5e-8, below the float epsilon of about 1.2e-7.
        float area;
        b2Vec2 centroid;
    } cases[] = {
        {"unit square, counter-clockwise",
         {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}},
         1.0f,
         {0.5f, 0.5f}},
        // Clockwise: the area comes back 0 and the accumulator unscaled.
        {"unit square, clockwise",
         {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}},
         0.0f,
         {-0.5f, -0.5f}},
        {"square far from the origin",
         {{10.0f, 20.0f}, {12.0f, 20.0f}, {12.0f, 22.0f}, {10.0f, 22.0f}},
         4.0f,
         {11.0f, 21.0f}},
        {"sliver below the epsilon", {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1e-7f}}, 0.0f, {0, 0}},
    };
    for (const Case& c : cases)
    {
        // Starts at a value no case expects, so a result of 0 shows that the function wrote it.
        float area = -1.0f;
        b2Vec2 centroid = ComputeCentroid(c.vertices, area);
        EXPECT_NEAR(area, c.area, 1e-4f) << c.name;
        EXPECT_NEAR(centroid.x, c.centroid.x, 1e-4f) << c.name;
        EXPECT_NEAR(centroid.y, c.centroid.y, 1e-4f) << c.name;
    }
}

// A programming error that must stop the process in the default build too, which defines
// NDEBUG and so drops plain assertions.
TEST(BuoyancyFunctionsDeathTest, CentroidOfFewerThanThreeVerticesStopsTheProcess)
{
    // This style runs the test binary afresh for the child process instead of continuing from a
    // fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const std::vector<b2Vec2>& vertices :
         {std::vector<b2Vec2>{}, std::vector<b2Vec2>{{0.0f, 0.0f}, {1.0f, 0.0f}}})
    {
        float area = 0.0f;
        EXPECT_DEATH(ComputeCentroid(vertices, area), "count >= 3") << vertices.size();
    }
}

TEST(BuoyancyFunctions, TouchingPolygonsDoNotOverlap)
{
    Shapes shapes;
    // This box spans -1 to 1. The others share the edge x = 1, share the point (1, 1), or start at
    // x = 4.
    b2Fixture* a = shapes.box(b2Vec2(0.0f, 0.0f), 1.0f, 1.0f);
    b2Fixture* alongEdge = shapes.box(b2Vec2(2.0f, 0.0f), 1.0f, 1.0f);
    b2Fixture* atCorner = shapes.box(b2Vec2(2.0f, 2.0f), 1.0f, 1.0f);
    b2Fixture* apart = shapes.box(b2Vec2(5.0f, 0.0f), 1.0f, 1.0f);
    for (b2Fixture* other : {alongEdge, atCorner, apart})
    {
        std::vector<b2Vec2> out;
        // The same vector serves both calls, so the first must leave it empty for the second check
        // to mean anything.
        EXPECT_FALSE(findIntersectionOfFixtures(a, other, out));
        EXPECT_TRUE(out.empty());
        EXPECT_FALSE(findIntersectionOfFixtures(other, a, out));
        EXPECT_TRUE(out.empty());
    }
}

TEST(BuoyancyFunctions, SubjectInsideTheClipComesBackUnchanged)
{
    Shapes shapes;
    b2Fixture* small = shapes.box(b2Vec2(3.0f, -2.0f), 0.5f, 0.25f, 0.7f);
    b2Fixture* large = shapes.box(b2Vec2(2.0f, -1.0f), 5.0f, 5.0f);
    std::vector<b2Vec2> out;
    ASSERT_TRUE(findIntersectionOfFixtures(small, large, out));
    std::vector<b2Vec2> expected = worldVertices(small);
    ASSERT_EQ(out.size(), expected.size());
    for (size_t i = 0; i < out.size(); ++i)
    {
        // Exact equality is intended: no crossing is computed here, so the vertices pass through
        // with their order and bits intact.
        EXPECT_EQ(out[i].x, expected[i].x) << i;
        EXPECT_EQ(out[i].y, expected[i].y) << i;
    }
}

TEST(BuoyancyFunctions, ClipInsideTheSubjectGivesTheClipOutline)
{
    Shapes shapes;
    b2Fixture* large = shapes.box(b2Vec2(0.0f, 0.0f), 5.0f, 5.0f);
    b2Fixture* small = shapes.box(b2Vec2(1.0f, 1.0f), 0.5f, 1.0f, 0.3f);
    std::vector<b2Vec2> out;
    ASSERT_TRUE(findIntersectionOfFixtures(large, small, out));
    std::vector<b2Vec2> outline = worldVertices(small);
    ASSERT_EQ(out.size(), outline.size());
    for (const b2Vec2& p : outline)
        EXPECT_TRUE(containsPoint(out, p, 1e-5f)) << p.x << ", " << p.y;
    float area = 0.0f;
    ComputeCentroid(out, area);
    // The small box measures 1 by 2, and rotation does not change its area.
    EXPECT_NEAR(area, 2.0f, 1e-5f);
}

TEST(BuoyancyFunctions, OffsetBoxesOverlapInTheSharedRectangle)
{
    Shapes shapes;
    b2Fixture* a = shapes.box(b2Vec2(0.0f, 0.0f), 1.0f, 1.0f);
    b2Fixture* b = shapes.box(b2Vec2(1.0f, 0.0f), 1.0f, 1.0f);
    for (auto [subject, clip] : {std::pair{a, b}, std::pair{b, a}})
    {
        std::vector<b2Vec2> out;
        ASSERT_TRUE(findIntersectionOfFixtures(subject, clip, out));
        // The top and bottom edges of both boxes lie on the same lines, so a count of 4 also rules
        // out duplicate points there.
        EXPECT_EQ(out.size(), 4u);
        for (b2Vec2 corner : {b2Vec2(0, -1), b2Vec2(1, -1), b2Vec2(1, 1), b2Vec2(0, 1)})
            EXPECT_TRUE(containsPoint(out, corner, 1e-6f)) << corner.x << ", " << corner.y;
        float area = 0.0f;
        b2Vec2 centroid = ComputeCentroid(out, area);
        EXPECT_FLOAT_EQ(area, 2.0f);
        EXPECT_NEAR(centroid.x, 0.5f, 1e-6f);
        EXPECT_NEAR(centroid.y, 0.0f, 1e-6f);
    }
}

TEST(BuoyancyFunctions, OverlapOfATriangleAndARotatedBoxIsConvexAndCounterClockwise)
{
    Shapes shapes;
    b2Fixture* triangle = shapes.polygon({{-3.0f, -1.0f}, {3.0f, -1.0f}, {0.0f, 3.0f}});
    b2Fixture* box = shapes.box(b2Vec2(0.0f, 0.0f), 2.0f, 0.5f, 0.4f);
    std::vector<b2Vec2> out;
    ASSERT_TRUE(findIntersectionOfFixtures(triangle, box, out));
    ASSERT_GE(out.size(), 3u);
    // Each of the box's 4 edges can add at most one vertex to the convex triangle: 3 + 4 = 7.
    EXPECT_LE(out.size(), 7u);
    for (size_t i = 0; i < out.size(); ++i)
    {
        b2Vec2 e1 = out[(i + 1) % out.size()] - out[i];
        b2Vec2 e2 = out[(i + 2) % out.size()] - out[(i + 1) % out.size()];
        // A non-negative cross product is a left turn or a straight run; the small allowance
        // covers rounding.
        EXPECT_GE(b2Cross(e1, e2), -1e-5f) << "turn at vertex " << i + 1;
    }
}

TEST(BuoyancyFunctions, CircleFixturesNeverOverlap)
{
    Shapes shapes;
    b2Fixture* box = shapes.box(b2Vec2(0.0f, 0.0f), 5.0f, 5.0f);
    // The circle lies wholly within the box, so the refusal comes from its shape and not from
    // distance.
    b2Fixture* circle = shapes.circle(b2Vec2(0.0f, 0.0f), 1.0f);
    std::vector<b2Vec2> out;
    EXPECT_FALSE(findIntersectionOfFixtures(circle, box, out));
    EXPECT_FALSE(findIntersectionOfFixtures(box, circle, out));
    EXPECT_TRUE(out.empty());
}

TEST(BuoyancyFunctions, RandomUnitStaysInTheUnitRange)
{
    for (int i = 0; i < 10000; ++i)
    {
        float r = rnd_1();
        // ASSERT ends the test at the first bad value instead of reporting up to 10000 of them.
        ASSERT_GE(r, 0.0f);
        ASSERT_LE(r, 1.0f);
    }
}
} // namespace
