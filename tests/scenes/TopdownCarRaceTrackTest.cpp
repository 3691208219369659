/*
 * Runs the race scene headlessly, holding keys for a number of frames and then checking the
 * physics world, the text on screen and the view centre. The scene reads its track while it is
 * being constructed, so a test has to put racetrack.json in place before it creates a Race.
 * Helpers then find things by what they are, water by its fixture record and barrels by their
 * friction joints, and placeCar moves the car straight to the spot under test. The working
 * directory is shared by the whole process, so these tests cannot run side by side on threads.
 */
#include "SceneHarness.h"
#include "Tests/zelvan_TopdownCarRaceTrack.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// The using-declarations republish inherited members as public, so the tests can read and change
// the scene's state directly.
struct RaceProbe : zelvan_TopdownCarRaceTrack
{
    using zelvan_TopdownCarRaceTrack::m_car;
    using zelvan_TopdownCarRaceTrack::m_controlState;
    using zelvan_TopdownCarRaceTrack::m_groundBody;
    using zelvan_TopdownCarRaceTrack::m_mouseJoint;
    using zelvan_TopdownCarRaceTrack::m_world;
};
using Race = SceneHarness<RaceProbe>;

// Places on the track the tests drive over (they match the generator's layout).
const b2Vec2 k_aboveBackStraightWater(320.0f, 175.0f); // the back straight runs towards -y
const b2Vec2 k_slalomBarrel(85.0f, 447.0f);            // on the top straight, which runs to +x
constexpr float k_facingSouth = b2_pi;
// At angle 0 the car points along +y. Turning (0, 1) by -90 degrees gives (1, 0), which is +x;
// turning it by pi gives (0, -1).
constexpr float k_facingEast = -0.5f * b2_pi;

// Every test runs in a folder of its own holding the track file, or not, as the scene reads
// "racetrack.json" from the working directory.
class TopdownCarRace : public testing::Test
{
  protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/topdown-race-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        m_oldDir = fs::current_path();
        fs::current_path(m_dir);
    }
    void TearDown() override
    {
        // Step out of the folder first, so that the process is not left standing in a directory
        // that has been deleted.
        fs::current_path(m_oldDir);
        fs::remove_all(m_dir);
    }

    void copyTrack()
    {
        fs::copy_file(fs::path(TESTBED_DATA_DIR) / "racetrack.json", m_dir / "racetrack.json");
    }
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // scene opens the file.
    void writeTrack(const std::string& text) { std::ofstream(m_dir / "racetrack.json") << text; }

    fs::path m_dir;
    fs::path m_oldDir;
};

std::vector<b2Body*> carBodies(const TDRCar& car)
{
    std::vector<b2Body*> bodies{car.m_body};
    for (const std::unique_ptr<TDRTire>& tire : car.m_tires)
        bodies.push_back(tire->m_body);
    return bodies;
}

// Moves the whole car, at rest, so that its chassis origin lies at position.
void placeCar(TDRCar& car, const b2Vec2& position, float angle)
{
    // A copy taken before the loop: the chassis is the first body moved, and reading its transform
    // later would give the new pose for the tires.
    b2Transform from = car.m_body->GetTransform();
    b2Transform to(position, b2Rot(angle));
    for (b2Body* body : carBodies(car))
    {
        // b2MulT expresses the body's pose in the old chassis frame and b2Mul carries it into the
        // new one, so the tires keep their places around the chassis. A body 1 m ahead of a
        // chassis at the origin, moved to (320, 175) facing pi, lands at (320, 174).
        b2Transform placed = b2Mul(to, b2MulT(from, body->GetTransform()));
        body->SetTransform(placed.p, placed.q.GetAngle());
        body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
        body->SetAngularVelocity(0.0f);
    }
}

// Reads the speed back from the text the scene drew, so at least one frame must have run. The -1
// returned when the line is absent would satisfy a "less than" check, so it is the recorded
// failure that makes the test fail.
float shownSpeed(const Race& race)
{
    const std::string prefix = "Speed: ";
    for (const std::string& line : race.texts())
        if (line.compare(0, prefix.size(), prefix) == 0)
            return std::stof(line.substr(prefix.size()));
    ADD_FAILURE() << "no speed text";
    return -1.0f;
}

// Fixtures without a record return null and must be skipped before the type is asked for.
std::vector<b2Fixture*> waterFixtures(b2World& world)
{
    std::vector<b2Fixture*> water;
    for (b2Body* body = world.GetBodyList(); body; body = body->GetNext())
        for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext())
            if (fixtureRecord(f) != nullptr && fixtureRecord(f)->getType() == FUDR_GROUND_AREA)
                water.push_back(f);
    return water;
}

std::vector<b2FrictionJoint*> barrelJoints(b2World& world)
{
    std::vector<b2FrictionJoint*> joints;
    for (b2Joint* joint = world.GetJointList(); joint; joint = joint->GetNext())
        if (joint->GetType() == e_frictionJoint)
            joints.push_back(static_cast<b2FrictionJoint*>(joint));
    return joints;
}

// Finds a barrel only within 0.1 m of the point, so one that has been pushed away gives null. Body
// B is the barrel, body A being the ground.
b2Body* barrelNear(b2World& world, const b2Vec2& point)
{
    for (b2FrictionJoint* joint : barrelJoints(world))
        if (b2Distance(joint->GetBodyB()->GetPosition(), point) < 0.1f)
            return joint->GetBodyB();
    return nullptr;
}

// Geometric overlap of two fixtures where they stand now.
bool overlap(b2Fixture* a, b2Fixture* b)
{
    // The zeros are child indices; polygons and circles have just one child. The transforms are
    // the current ones, so the answer does not wait for the next step's contacts.
    return b2TestOverlap(a->GetShape(), 0, b->GetShape(), 0, a->GetBody()->GetTransform(),
                         b->GetBody()->GetTransform());
}

TEST_F(TopdownCarRace, LoadsTheTrackWithBarrelsWaterAndTheCarAtTheStart)
{
    copyTrack();
    Race race;
    race.frame();
    RaceProbe& scene = race.scene();

    EXPECT_EQ(scene.m_world->GetGravity(), b2Vec2(0.0f, 0.0f));
    std::vector<b2FrictionJoint*> joints = barrelJoints(*scene.m_world);
    EXPECT_GE(joints.size(), 6u);
    for (b2FrictionJoint* joint : joints)
    {
        EXPECT_EQ(joint->GetBodyA(), scene.m_groundBody);
        EXPECT_EQ(joint->GetBodyB()->GetType(), b2_dynamicBody);
        EXPECT_FLOAT_EQ(joint->GetMaxForce(), 400.0f);
        EXPECT_FLOAT_EQ(joint->GetMaxTorque(), 400.0f);
        EXPECT_TRUE(joint->GetCollideConnected());
    }
    EXPECT_EQ(scene.m_groundBody->GetFixtureList(), nullptr);

    std::vector<b2Fixture*> water = waterFixtures(*scene.m_world);
    EXPECT_GE(water.size(), 2u);
    for (b2Fixture* f : water)
    {
        auto* area = static_cast<GroundAreaFUDR*>(fixtureRecord(f));
        EXPECT_FLOAT_EQ(area->m_tractionModifier, 1.0f);
        EXPECT_FLOAT_EQ(area->m_dragModifier, 30.0f);
    }

    // Exact comparison works here because no key is held and there is no gravity, so the frame
    // leaves the car where it was created.
    EXPECT_EQ(scene.m_car->m_body->GetPosition(), b2Vec2(0.0f, 0.0f));
    EXPECT_EQ(scene.m_car->m_body->GetAngle(), 0.0f);
    std::vector<std::string> texts = race.texts();
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[0], "Press w/a/s/d to control the car");
    EXPECT_EQ(texts[1], "Speed: 0.00");
}

TEST_F(TopdownCarRace, HoldingWForThreeSecondsReachesTopSpeedOnTheStartStraight)
{
    copyTrack();
    Race race;
    race.key('w');
    race.frames(180);
    TDRCar& car = *race.scene().m_car;

    // The step's translation limit of 2 m caps the car at 120 m/s at 60 steps per second.
    float speed = shownSpeed(race);
    EXPECT_GT(speed, 115.0f);
    EXPECT_LE(speed, 120.01f);
    // The text has two decimals, so it may differ from the real value by up to 0.005.
    EXPECT_NEAR(speed, car.getForwardVelocity().Length(), 0.01f);
    EXPECT_NEAR(car.m_body->GetAngle(), 0.0f, 1e-3f) << "the car went off the straight";
    EXPECT_NEAR(car.m_body->GetPosition().x, 0.0f, 0.1f);
}

TEST_F(TopdownCarRace, TheViewGlidesAfterTheCarAndLeadsIt)
{
    copyTrack();
    Race race;
    race.key('w');
    race.frames(30);
    b2Vec2 before = race.settings().viewCenter;
    race.frame();
    b2Body* chassis = race.scene().m_car->m_body;
    // The view moves a tenth of the way each frame towards the point the car would reach in a
    // quarter of a second. Position and velocity are read after the step, while the old centre had
    // to be saved before it.
    b2Vec2 lookAhead = chassis->GetPosition() + 0.25f * chassis->GetLinearVelocity();
    b2Vec2 expected = 0.9f * before + 0.1f * lookAhead;
    EXPECT_NEAR(race.settings().viewCenter.x, expected.x, 1e-3f);
    EXPECT_NEAR(race.settings().viewCenter.y, expected.y, 1e-3f);

    // At a steady 120 m/s the look-ahead point is 30 m in front and moves 2 m per frame. Smoothing
    // leaves the view 18 m behind that point, so it still leads the car by about 12 m.
    race.frames(60);
    EXPECT_GT(race.settings().viewCenter.y, chassis->GetPosition().y);
}

TEST_F(TopdownCarRace, ATireInWaterHasDragThirtyUntilItHasLeftEveryPatch)
{
    copyTrack();
    Race race;
    RaceProbe& scene = race.scene();
    std::vector<b2Fixture*> water = waterFixtures(*scene.m_world);
    placeCar(*scene.m_car, k_aboveBackStraightWater, k_facingSouth);

    TDRTire* tire =
        scene.m_car->m_tires[2].get(); // front left, which crosses both back-straight patches
    b2Fixture* tread = tire->m_body->GetFixtureList();
    int wetFrames = 0;
    int doubleWetFrames = 0;
    race.key('w');
    // The frame limit ends the loop if the car never gets through; the position check after the
    // loop tells the two endings apart.
    for (int frame = 0; frame < 300 && tire->m_body->GetPosition().y > 80.0f; ++frame)
    {
        // Contacts are updated at the start of a step, from where the bodies stand before it.
        int patches = 0;
        for (b2Fixture* f : water)
            patches += overlap(tread, f) ? 1 : 0;
        race.frame();
        SCOPED_TRACE(frame);
        // Drag does not add up: two overlapping patches still give 30, and leaving one of them
        // must not bring back 1 while the other is still touched.
        EXPECT_FLOAT_EQ(tire->m_currentDrag, patches > 0 ? 30.0f : 1.0f);
        EXPECT_FLOAT_EQ(tire->m_currentTraction, 1.0f);
        wetFrames += patches > 0 ? 1 : 0;
        doubleWetFrames += patches > 1 ? 1 : 0;
    }
    EXPECT_GT(wetFrames, 0);
    // Without a frame in two patches at once, the loop would pass without having tried the
    // overlapping case.
    EXPECT_GT(doubleWetFrames, 0);
    EXPECT_LT(tire->m_body->GetPosition().y, 80.0f);
    EXPECT_FLOAT_EQ(tire->m_currentDrag, 1.0f);
    EXPECT_TRUE(tire->m_groundAreas.empty());
}

TEST_F(TopdownCarRace, ABarrelPushedByTheCarSlidesAndComesToRest)
{
    copyTrack();
    Race race;
    RaceProbe& scene = race.scene();
    b2Body* barrel = barrelNear(*scene.m_world, k_slalomBarrel);
    ASSERT_NE(barrel, nullptr);
    placeCar(*scene.m_car, k_slalomBarrel - b2Vec2(25.0f, 0.0f), k_facingEast);

    race.key('w');
    race.frames(20);
    race.keyUp('w');
    race.key('s');
    // The barrel's peak speed has to be sampled frame by frame, because by the end it is at rest
    // again.
    float fastest = 0.0f;
    for (int i = 0; i < 60; ++i)
    {
        race.frame();
        fastest = b2Max(fastest, barrel->GetLinearVelocity().Length());
    }
    race.keyUp('s');
    race.frames(180);

    EXPECT_GT(fastest, 5.0f);
    EXPECT_GT(b2Distance(barrel->GetPosition(), k_slalomBarrel), 2.0f);
    EXPECT_LT(barrel->GetLinearVelocity().Length(), 0.01f);
    EXPECT_LT(std::abs(barrel->GetAngularVelocity()), 0.01f);
}

TEST_F(TopdownCarRace, WAndSTogetherBrakeToStandstill)
{
    copyTrack();
    Race race;
    race.key('w');
    race.frames(60);
    EXPECT_GT(shownSpeed(race), 100.0f);

    // Braking and driving alternate around standstill, so the car dithers there.
    race.key('s');
    // Two seconds to shed the speed before the limit of 2.5 is applied to every following frame.
    race.frames(120);
    for (int i = 0; i < 120; ++i)
    {
        race.frame();
        ASSERT_LT(shownSpeed(race), 2.5f) << "frame " << i;
    }
}

TEST_F(TopdownCarRace, ShowsTheForwardSpeedOnlyWhileSliding)
{
    copyTrack();
    Race race;
    race.frame();
    // The car faces +y, so a push along +x is purely sideways. Tires and chassis get the same
    // velocity, so that neither drags on the other at the start.
    for (b2Body* body : carBodies(*race.scene().m_car))
        body->SetLinearVelocity(b2Vec2(20.0f, 0.0f));
    race.frame();
    EXPECT_LT(shownSpeed(race), 0.5f);
    // Shows that the low reading comes from leaving out the sideways motion and not from a car
    // that has already stopped.
    EXPECT_GT(race.scene().m_car->m_body->GetLinearVelocity().Length(), 15.0f);
}

TEST_F(TopdownCarRace, KeysSetAndClearTheControlBits)
{
    copyTrack();
    Race race;
    RaceProbe& scene = race.scene();
    const struct
    {
        unsigned char key;
        int bit;
    } keys[] = {{'a', CONTROL_LEFT}, {'d', CONTROL_RIGHT}, {'w', CONTROL_UP}, {'s', CONTROL_DOWN}};
    int all = 0;
    for (const auto& k : keys)
    {
        race.key(k.key);
        all |= k.bit;
        EXPECT_EQ(scene.m_controlState, all) << k.key;
    }
    // With all four bits set, keys that are not mapped must neither clear a bit nor add one.
    race.key('x');
    race.key('W');
    EXPECT_EQ(scene.m_controlState, all);
    for (const auto& k : keys)
    {
        race.keyUp(k.key);
        all &= ~k.bit;
        EXPECT_EQ(scene.m_controlState, all) << k.key;
    }
}

struct BadTrack
{
    const char* what;
    const char* text; // null: no file at all
    // Searched for as a substring, so a case may give only the start of a message whose ending
    // varies. It is a std::string because the first case builds in the current folder at run time.
    std::string message;
};

TEST_F(TopdownCarRace, WithoutAUsableTrackTheCarDrivesAloneInAnEmptyWorld)
{
    const BadTrack cases[] = {
        {"missing", nullptr,
         "racetrack.json is in neither the working directory (" + fs::current_path().string() +
             ") nor the data folder beside the program ("},
        {"not JSON", "{ \"body\": [ ", "Failed to parse racetrack.json\n"},
        {"a polygon of two points",
         R"({"body":[{"type":0,"fixture":[{"polygon":{"vertices":{"x":[0,1],"y":[0,0]}}}]}]})",
         "racetrack.json: Invalid scene: "},
    };
    for (const BadTrack& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Clears what the previous case wrote; removing a file that does not exist is not an
        // error.
        fs::remove(m_dir / "racetrack.json");
        if (c.text != nullptr)
            writeTrack(c.text);

        // The loader's message goes to standard error: standard output is the programs' data.
        testing::internal::CaptureStdout();
        // Capturing has to begin before the scene is constructed, since the track is loaded, and
        // the message printed, in there.
        testing::internal::CaptureStderr();
        auto race = std::make_unique<Race>();
        std::string output = testing::internal::GetCapturedStderr();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_NE(output.find(c.message), std::string::npos) << output;
        EXPECT_FALSE(output.empty());

        RaceProbe& scene = race->scene();
        EXPECT_EQ(scene.m_world->GetBodyCount(), 6); // ground, chassis, four tires
        EXPECT_EQ(scene.m_world->GetGravity(), b2Vec2(0.0f, 0.0f));
        race->key('w');
        race->key('a');
        race->frames(60);
        EXPECT_GT(shownSpeed(*race), 20.0f);
        // A left turn is counter-clockwise, so the angle grows.
        EXPECT_GT(scene.m_car->m_body->GetAngle(), 0.1f);
    }
}

TEST_F(TopdownCarRace, DraggingTheBombWhileANewOneIsFiredLeavesNoDanglingMouseJoint)
{
    copyTrack();
    Race race;
    RaceProbe& scene = race.scene();
    scene.LaunchBomb();
    // Box2D puts new bodies at the head of the world's list, so the first one is the bomb just
    // launched.
    b2Vec2 bomb = scene.m_world->GetBodyList()->GetPosition();
    scene.MouseDown(bomb);
    ASSERT_NE(scene.m_mouseJoint, nullptr);
    scene.LaunchBomb();
    // Box2D destroys a body's joints along with the body, so the pointer must be null by now.
    // Otherwise the MouseUp below would work on a joint that no longer exists.
    EXPECT_EQ(scene.m_mouseJoint, nullptr);
    scene.MouseUp(bomb);
    race.frame();
}

// Run under AddressSanitizer or valgrind this also shows that nothing leaks and that no record
// is used after it was freed, with tires in the water when the scene goes.
TEST_F(TopdownCarRace, SwitchingAwayAndBackReloadsTheTrackFromScratch)
{
    copyTrack();
    auto race = std::make_unique<Race>();
    b2World* world = race->scene().m_world;
    int bodies = world->GetBodyCount();
    int joints = world->GetJointCount();
    size_t water = waterFixtures(*world).size();
    b2Body* barrel = barrelNear(*world, k_slalomBarrel);
    ASSERT_NE(barrel, nullptr);
    barrel->SetTransform(b2Vec2(90.0f, 440.0f), 1.0f);
    placeCar(*race->scene().m_car, k_aboveBackStraightWater - b2Vec2(0.0f, 50.0f), k_facingSouth);
    // The steps let contacts begin, which is what fills the tires' lists of ground areas.
    race->frames(2);
    ASSERT_FALSE(race->scene().m_car->m_tires[0]->m_groundAreas.empty());
    // Destroys the scene while its tires still stand in water, and before the next one exists. The
    // world and barrel pointers die with it, so world is fetched again below.
    race.reset();

    race = std::make_unique<Race>();
    world = race->scene().m_world;
    EXPECT_EQ(world->GetBodyCount(), bodies);
    EXPECT_EQ(world->GetJointCount(), joints);
    EXPECT_EQ(waterFixtures(*world).size(), water);
    // The old barrel was moved more than 8 m away, so finding one here shows that the layout came
    // from the file again.
    EXPECT_NE(barrelNear(*world, k_slalomBarrel), nullptr);
    EXPECT_EQ(race->scene().m_car->m_body->GetPosition(), b2Vec2(0.0f, 0.0f));
    EXPECT_TRUE(race->scene().m_car->m_tires[0]->m_groundAreas.empty());
}
} // namespace
