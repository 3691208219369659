#include "Framework/BodyInspector.h"
#include "Framework/Shell.h"
#include "Halvex.h"
#include "TestBodies.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>

namespace
{
// A dynamic box standing on a static one, both 2 m wide, in a world without gravity, seen by a
// shell at its start camera: 25 m above and below (0, 20) over 720 pixels.
class TwoBoxes : public Test
{
  public:
    // The ground spans y from 17 to 19 and the box from 19 to 21, so they touch at 19 and a point
    // such as (0, 17.5) lies in the ground alone. Without gravity they stay there while frames
    // run.
    TwoBoxes()
    {
        m_world->SetGravity(b2Vec2(0.0f, 0.0f));
        m_ground = addBox(*m_world, b2_staticBody, b2Vec2(0.0f, 18.0f), 1.0f);
        m_box = addBox(*m_world, b2_dynamicBody, b2Vec2(0.0f, 20.0f), 1.0f);
        NameBody(m_box, "crate");
    }
    b2Body* m_ground;
    b2Body* m_box;
};

Test* createTwoBoxes()
{
    return new TwoBoxes;
}

// The empty last row marks the end of the table.
TestEntry k_entries[] = {
    {"boxes", createTwoBoxes},
    {nullptr, nullptr},
};

struct InspectorFixture : ::testing::Test
{
    Shell shell{k_entries};
    void SetUp() override { shell.Start(); }
    // The cast holds because the table has one kind of scene. The scene is asked for anew on each
    // call, so a test does not hold on to one across a restart.
    TwoBoxes& scene() { return *static_cast<TwoBoxes*>(shell.CurrentTest()); }
    // Pixels of a world point in the 952 x 720 scene viewport.
    int pixelX(float x) const { return static_cast<int>(476.0f + x * 720.0f / 50.0f); }
    // The view shows 50 m over 720 pixels, 14.4 pixels to the metre, and pixel rows count
    // downwards. For y = 20.2 this gives 360 - 2.88 = 357.12, cut to row 357.
    int pixelY(float y) const { return static_cast<int>(360.0f - (y - 20.0f) * 720.0f / 50.0f); }
    void press(float x, float y, int modifiers = 0)
    {
        shell.Mouse(MouseButton::Left, true, modifiers, pixelX(x), pixelY(y));
    }
    void release(float x, float y)
    {
        shell.Mouse(MouseButton::Left, false, 0, pixelX(x), pixelY(y));
    }
};

constexpr float k_nan = std::numeric_limits<float>::quiet_NaN();
constexpr float k_inf = std::numeric_limits<float>::infinity();
} // namespace

TEST_F(InspectorFixture, AClickSelectsADragOrASlingshotDoesNot)
{
    press(0.2f, 20.2f);
    release(0.2f, 20.2f);
    EXPECT_EQ(scene().SelectedBody(), scene().m_box);

    // The static box under the dynamic one is selected where only it lies.
    press(0.0f, 17.5f);
    release(0.0f, 17.5f);
    EXPECT_EQ(scene().SelectedBody(), scene().m_ground);

    // The ground is still selected from the click before, so a drag that wrongly selected the box
    // it started on would show. The pointer moves 2.8 m, about 40 pixels, between press and
    // release.
    press(0.2f, 20.2f);
    shell.MouseMotion(pixelX(3.0f), pixelY(20.2f));
    release(3.0f, 20.2f);
    EXPECT_EQ(scene().SelectedBody(), scene().m_ground) << "a drag selects nothing";

    press(0.2f, 20.2f, k_modifierShift);
    release(0.2f, 20.2f);
    EXPECT_EQ(scene().SelectedBody(), scene().m_ground) << "a slingshot selects nothing";

    press(10.0f, 30.0f);
    release(10.0f, 30.0f);
    EXPECT_EQ(scene().SelectedBody(), nullptr) << "empty space clears the selection";
}

TEST_F(InspectorFixture, ADestroyedBodyIsNoLongerSelected)
{
    press(0.2f, 20.2f);
    release(0.2f, 20.2f);
    ASSERT_EQ(scene().SelectedBody(), scene().m_box);
    EXPECT_EQ(scene().BodyName(scene().m_box), "crate");
    scene().GetWorld()->DestroyBody(scene().m_box);
    EXPECT_EQ(scene().SelectedBody(), nullptr);
    // Box2D can give a destroyed body's address to a body created later, so the name has to go
    // together with the body.
    EXPECT_EQ(scene().BodyName(scene().m_box), "") << "a new body in its place has no name";

    // A body without fixtures reports nothing as it goes: the next frame drops it.
    scene().SelectBodyAt(b2Vec2(0.0f, 17.5f));
    b2Body* ground = scene().m_ground;
    // Destroying a fixture takes it off the list, so the loop takes the head again each time
    // instead of stepping on from a freed one.
    while (ground->GetFixtureList() != nullptr)
        ground->DestroyFixture(ground->GetFixtureList());
    scene().GetWorld()->DestroyBody(ground);
    shell.RunFrame();
    EXPECT_EQ(scene().SelectedBody(), nullptr);

    press(0.0f, 17.5f);
    release(0.0f, 17.5f);
    shell.Restart();
    EXPECT_EQ(scene().SelectedBody(), nullptr) << "a restart starts with nothing selected";
}

TEST_F(InspectorFixture, EditsTakeSoundValuesAndRefuseTheRestChangingNothing)
{
    b2Body* box = scene().m_box;
    b2Fixture* fixture = box->GetFixtureList();
    std::string error;

    EXPECT_TRUE(setBodyPosition(box, b2Vec2(3.0f, 4.0f), error));
    EXPECT_TRUE(setBodyAngle(box, 0.5f, error));
    EXPECT_TRUE(setBodyLinearVelocity(box, b2Vec2(1.0f, -2.0f), error));
    EXPECT_TRUE(setBodyAngularVelocity(box, 3.0f, error));
    EXPECT_TRUE(setFixtureDensity(fixture, 2.0f, error));
    // The box measures 2 m by 2 m, so a density of 2 over 4 square metres gives 8 kg. The setter
    // has to have the mass recomputed, which Box2D does not do when a density alone changes.
    EXPECT_FLOAT_EQ(box->GetMass(), 8.0f) << "the mass follows the density";
    EXPECT_TRUE(setFixtureFriction(fixture, 0.75f, error));
    EXPECT_TRUE(setFixtureRestitution(fixture, 0.5f, error));
    // The way through kinematic and back keeps the velocities set above, since Box2D clears them
    // when a body turns static. The checks at the end rely on that.
    EXPECT_TRUE(setBodyType(box, b2_kinematicBody, error));
    EXPECT_TRUE(setBodyType(box, b2_dynamicBody, error));

    // The last value is finite but too large, so a setter that tested merely for finite numbers
    // would let it through.
    for (float bad : {k_nan, k_inf, 2e7f})
    {
        EXPECT_FALSE(setBodyPosition(box, b2Vec2(bad, 0.0f), error)) << bad;
        EXPECT_FALSE(setBodyAngle(box, bad, error)) << bad;
        EXPECT_FALSE(setBodyLinearVelocity(box, b2Vec2(0.0f, bad), error)) << bad;
        EXPECT_FALSE(setBodyAngularVelocity(box, bad, error)) << bad;
        EXPECT_FALSE(setFixtureDensity(fixture, bad, error)) << bad;
        EXPECT_FALSE(setFixtureFriction(fixture, bad, error)) << bad;
        EXPECT_FALSE(setFixtureRestitution(fixture, bad, error)) << bad;
    }
    EXPECT_FALSE(setFixtureDensity(fixture, -1.0f, error));
    EXPECT_FALSE(setFixtureFriction(fixture, -0.1f, error));
    EXPECT_FALSE(setFixtureRestitution(fixture, -0.1f, error));
    // Box2D's body types run from 0 to 2, so these are the nearest values outside on either side.
    EXPECT_FALSE(setBodyType(box, 3, error));
    EXPECT_FALSE(setBodyType(box, -1, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(error.find('\n'), std::string::npos);

    // No frame has run since the edits, so exact comparison is right: any difference would come
    // from a refused edit that changed something.
    EXPECT_EQ(box->GetPosition().x, 3.0f);
    EXPECT_EQ(box->GetAngle(), 0.5f);
    EXPECT_EQ(box->GetLinearVelocity().y, -2.0f);
    EXPECT_EQ(box->GetAngularVelocity(), 3.0f);
    EXPECT_EQ(fixture->GetDensity(), 2.0f);
    EXPECT_EQ(fixture->GetFriction(), 0.75f);
    EXPECT_EQ(fixture->GetRestitution(), 0.5f);
    EXPECT_EQ(box->GetType(), b2_dynamicBody);
}

// The inspector and the loader take their bounds from the library's one table: a position the
// loader reads is one the inspector takes, and one just beyond is refused by both.
TEST_F(InspectorFixture, ThePositionsTheInspectorTakesAreThoseTheLoaderReads)
{
    const float bound = halvex::k_limits.maxSize;
    for (float x : {bound, -bound, std::nextafter(bound, 2.0f * bound),
                    std::nextafter(-bound, -2.0f * bound)})
    {
        char document[160];
        std::snprintf(document, sizeof(document),
                      R"({"body": [{"type": 2, "position": {"x": %.9g, "y": 0}}]})", x);
        halvex::Options options;
        options.quiet = true;
        std::unique_ptr<b2World> world(Halvex(options).readFromString(document));
        std::string error;
        EXPECT_EQ(setBodyPosition(scene().m_box, b2Vec2(x, 0.0f), error), world != nullptr) << x;
    }
}

TEST_F(InspectorFixture, ADensityGivingAMassBeyondTheLoadersBoundsIsRefused)
{
    // A box of 4 square metres: a density of 1e-17 would make it 4e-17 kg.
    b2Fixture* fixture = scene().m_box->GetFixtureList();
    std::string error;
    EXPECT_FALSE(setFixtureDensity(fixture, 1e-17f, error));
    EXPECT_EQ(fixture->GetDensity(), 1.0f);
    EXPECT_FLOAT_EQ(scene().m_box->GetMass(), 4.0f);
}

// A dynamic body without mass ignores gravity and contacts and reads back from a file with a
// mass of 1: an edit that would make one is refused and leaves the mass the body had.
TEST_F(InspectorFixture, AnEditThatLeavesADynamicBodyWithoutMassIsRefused)
{
    b2Body* box = scene().m_box;
    b2Fixture* fixture = box->GetFixtureList();
    std::string error;
    EXPECT_FALSE(setFixtureDensity(fixture, 0.0f, error));
    EXPECT_NE(error.find("needs mass"), std::string::npos) << error;
    EXPECT_EQ(fixture->GetDensity(), 1.0f);
    EXPECT_FLOAT_EQ(box->GetMass(), 4.0f);

    // A mass set apart from the densities, as a file may set it, survives the refusal.
    b2MassData set{7.0f, b2Vec2(0.25f, 0.0f), 20.0f};
    box->SetMassData(&set);
    EXPECT_FALSE(setFixtureDensity(fixture, 0.0f, error));
    b2MassData kept;
    box->GetMassData(&kept);
    EXPECT_EQ(kept.mass, 7.0f);
    EXPECT_EQ(kept.center, set.center);
    EXPECT_FLOAT_EQ(kept.I, 20.0f);

    // A static body without density may not become dynamic; with density it may.
    b2Fixture* groundFixture = scene().m_ground->GetFixtureList();
    groundFixture->SetDensity(0.0f);
    EXPECT_FALSE(setBodyType(scene().m_ground, b2_dynamicBody, error));
    EXPECT_EQ(scene().m_ground->GetType(), b2_staticBody);
    EXPECT_TRUE(setFixtureDensity(groundFixture, 0.0f, error)) << "a static body needs no mass";
    groundFixture->SetDensity(1.0f);
    EXPECT_TRUE(setBodyType(scene().m_ground, b2_dynamicBody, error)) << error;
    EXPECT_FLOAT_EQ(scene().m_ground->GetMass(), 4.0f);
}
