/*
 * Checks the tire and the car of the top-down model against worked-out numbers, without the race
 * scene around them. The tire tests call the friction and drive methods directly and compare the
 * body's velocity with an impulse divided by the tire's mass. The car tests go through update with
 * control bits and then step the world, so that joints and friction take part. A CarWorld has to
 * be declared before the tires and cars built in it: locals are destroyed in reverse order, and a
 * tire destroys its body in that world when it goes.
 */
#include "Tests/zelvan_TopdownCarModel.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// Forces turn into impulses through this step, which is why the expected values below divide them
// by 60.
constexpr float k_step = 1.0f / 60.0f;
constexpr float k_tireMass = 2.5f; // a 1 x 2.5 box of density 1
// Over one step this is an impulse of 950 / 60 = 15.8, above the limit of 9, while the front force
// gives 400 / 60 = 6.7 and stays below it. The two constants cover both sides of the limit.
constexpr float k_rearDriveForce = 950.0f;
constexpr float k_frontDriveForce = 400.0f;

// A world without gravity that frees the records like the race does.
struct CarWorld
{
    CarWorld() { world.SetDestructionListener(&listener); }
    void step() { world.Step(k_step, 8, 3); }

    // Declared before the world and so destroyed after it, since the world keeps a bare pointer to
    // its listener.
    MyDestructionListenerR listener;
    b2World world{b2Vec2(0.0f, 0.0f)};
};

std::unique_ptr<TDRTire> makeTire(b2World& world, float driveForce)
{
    auto tire = std::make_unique<TDRTire>(&world);
    // The last value is the impulse limit that the drive cases work with: 9 / 2.5 = 3.6 m/s is the
    // largest change of speed a push at that limit gives.
    tire->setCharacteristics(300.0f, -40.0f, driveForce, 9.0f);
    return tire;
}

// Areas to add in the listed order, and the traction and drag expected while the tire is on all of
// them.
struct AreaCase
{
    std::vector<GroundAreaFUDR*> areas;
    float traction;
    float drag;
};

TEST(TopdownCarTire, TractionAndDragFollowTheGroundAreas)
{
    CarWorld w;
    auto tire = makeTire(w.world, k_rearDriveForce);
    GroundAreaFUDR water(1.0f, 30.0f);
    GroundAreaFUDR mud(0.5f, 2.0f);
    GroundAreaFUDR ice(0.2f, 5.0f);
    GroundAreaFUDR slick(0.3f, 0.4f);

    // Traction and drag are picked separately, the largest of each: mud (0.5, 2) with ice (0.2, 5)
    // gives 0.5 from the mud and 5 from the ice, in either order. With no area both are 1. The
    // slick area alone shows the difference between the two: its traction of 0.3 counts, its drag
    // of 0.4 is raised to 1.
    const AreaCase cases[] = {
        {{}, 1.0f, 1.0f},           {{&water}, 1.0f, 30.0f}, {{&mud, &ice}, 0.5f, 5.0f},
        {{&ice, &mud}, 0.5f, 5.0f}, {{&slick}, 0.3f, 1.0f}, // drag never falls below 1
    };
    for (const AreaCase& c : cases)
    {
        for (GroundAreaFUDR* area : c.areas)
            tire->addGroundArea(area);
        EXPECT_FLOAT_EQ(tire->m_currentTraction, c.traction);
        EXPECT_FLOAT_EQ(tire->m_currentDrag, c.drag);
        // One tire serves all the cases, so removing the areas has to bring both values back to 1
        // or the next case would start from wrong ones.
        for (GroundAreaFUDR* area : c.areas)
            tire->removeGroundArea(area);
        EXPECT_FLOAT_EQ(tire->m_currentTraction, 1.0f);
        EXPECT_FLOAT_EQ(tire->m_currentDrag, 1.0f);
    }
}

TEST(TopdownCarTire, AnAreaAddedTwiceIsHeldOnceAndRemovingAnAbsentOneIsHarmless)
{
    CarWorld w;
    auto tire = makeTire(w.world, k_rearDriveForce);
    GroundAreaFUDR water(1.0f, 30.0f);
    GroundAreaFUDR other(1.0f, 2.0f);

    tire->addGroundArea(&water);
    tire->addGroundArea(&water);
    EXPECT_EQ(tire->m_groundAreas.size(), 1u);
    tire->removeGroundArea(&other);
    EXPECT_FLOAT_EQ(tire->m_currentDrag, 30.0f);
    // A single removal has to undo both additions; a second entry for the same area would keep the
    // drag at 30.
    tire->removeGroundArea(&water);
    EXPECT_TRUE(tire->m_groundAreas.empty());
    EXPECT_FLOAT_EQ(tire->m_currentDrag, 1.0f);
}

// Speed lost in one step of rolling drag by a tire rolling forward at 10 m/s.
float speedLostToDrag(GroundAreaFUDR* area)
{
    CarWorld w;
    auto tire = makeTire(w.world, k_rearDriveForce);
    if (area != nullptr)
        tire->addGroundArea(area);
    // A new tire faces +y, so this motion is purely forward and rolling drag is what slows it.
    tire->m_body->SetLinearVelocity(b2Vec2(0.0f, 10.0f));
    tire->updateFriction();
    w.step();
    return 10.0f - tire->m_body->GetLinearVelocity().y;
}

TEST(TopdownCarTire, WaterMakesRollingDragThirtyTimesStronger)
{
    GroundAreaFUDR water(1.0f, 30.0f);
    float dry = speedLostToDrag(nullptr);
    // The drag is 0.25 * 10 = 2.5, which on a mass of 2.5 slows the tire by 1 m/s per second, or
    // 0.0167 m/s in one step. In water the loss is 30 times that, 0.5 m/s.
    EXPECT_NEAR(dry, 0.25f * 10.0f / k_tireMass * k_step, 1e-5f);
    EXPECT_NEAR(speedLostToDrag(&water), 30.0f * dry, 1e-4f);
}

TEST(TopdownCarTire, SpinIsDampedByATenthPerStep)
{
    CarWorld w;
    auto tire = makeTire(w.world, k_rearDriveForce);
    tire->m_body->SetAngularVelocity(2.0f);
    tire->updateFriction();
    // Read without a world step, as the damping acts on the spin at once: 2.0 less a tenth is 1.8.
    EXPECT_NEAR(tire->m_body->GetAngularVelocity(), 1.8f, 1e-5f);
}

// One call of updateDrive on a new tire: the state it starts from and the change of velocity
// expected, which is the impulse divided by the mass.
struct DriveCase
{
    const char* what;
    float driveForce;
    int control;
    b2Vec2 velocity; // the tire faces +y
    b2Vec2 velocityChange;
};

TEST(TopdownCarTire, DriveAndGripImpulses)
{
    // Full rear drive (950/60) is cut to 9 before the sideways part is added, so a sliding tire
    // pushes along (-4.5, 9) scaled to 9, not along (-4.5, 15.8).
    const b2Vec2 slideDrive = (9.0f / b2Vec2(-4.5f, 9.0f).Length()) * b2Vec2(-4.5f, 9.0f);
    // Braking uses half the drive force: 950 / 2 / 60 = 7.9, already under 9. The grip cases start
    // with 3 m/s sideways, which takes an impulse of 3 * 2.5 = 7.5 to stop. At low speed the limit
    // is 4.5, so 1.8 m/s goes; at 60 m/s forward the limit has grown past 7.5 and all 3 go; at 60
    // m/s backward it is still 4.5.
    const DriveCase cases[] = {
        {"full rear drive is cut to 9",
         k_rearDriveForce,
         CONTROL_UP,
         {0, 0},
         {0, 9.0f / k_tireMass}},
        {"rear braking is not cut",
         k_rearDriveForce,
         CONTROL_DOWN,
         {0, 10},
         {0, -475.0f / 60.0f / k_tireMass}},
        {"front drive", k_frontDriveForce, CONTROL_UP, {0, 0}, {0, 400.0f / 60.0f / k_tireMass}},
        {"front braking",
         k_frontDriveForce,
         CONTROL_DOWN,
         {0, 10},
         {0, -200.0f / 60.0f / k_tireMass}},
        {"reversing from standstill",
         k_frontDriveForce,
         CONTROL_DOWN,
         {0, 0},
         {0, -200.0f / 60.0f / k_tireMass}},
        {"coasting", k_rearDriveForce, 0, {0, 10}, {0, 0}},
        {"up and down brake",
         k_rearDriveForce,
         CONTROL_UP | CONTROL_DOWN,
         {0, 10},
         {0, -475.0f / 60.0f / k_tireMass}},
        {"up and down at standstill", k_rearDriveForce, CONTROL_UP | CONTROL_DOWN, {0, 0}, {0, 0}},
        {"steering bits do not drive",
         k_rearDriveForce,
         CONTROL_LEFT | CONTROL_RIGHT,
         {0, 0},
         {0, 0}},
        {"slow sideways grip is half of 9", k_rearDriveForce, 0, {3, 0}, {-4.5f / k_tireMass, 0}},
        {"grip grows with speed", k_rearDriveForce, 0, {3, 60}, {-3, 0}},
        {"reversing grips with half", k_rearDriveForce, 0, {3, -60}, {-4.5f / k_tireMass, 0}},
        {"sliding under full drive",
         k_rearDriveForce,
         CONTROL_UP,
         {2, 0},
         (1.0f / k_tireMass) * slideDrive},
    };
    for (const DriveCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        CarWorld w;
        auto tire = makeTire(w.world, c.driveForce);
        tire->m_body->SetLinearVelocity(c.velocity);
        tire->updateDrive(c.control);
        // Impulses change the velocity immediately, so the difference can be read without stepping
        // the world.
        b2Vec2 change = tire->m_body->GetLinearVelocity() - c.velocity;
        EXPECT_NEAR(change.x, c.velocityChange.x, 1e-4f);
        EXPECT_NEAR(change.y, c.velocityChange.y, 1e-4f);
    }
}

TEST(TopdownCarTire, DriveFollowsTheTireHeadingAndTraction)
{
    CarWorld w;
    auto tire = makeTire(w.world, k_rearDriveForce);
    tire->m_body->SetTransform(b2Vec2(0, 0), 0.5f * b2_pi); // facing -x
    GroundAreaFUDR mud(0.5f, 2.0f);
    tire->addGroundArea(&mud);
    tire->updateDrive(CONTROL_UP);
    b2Vec2 v = tire->m_body->GetLinearVelocity();
    // Traction scales the push after the cut to 9: 0.5 * 9 / 2.5 = 1.8 m/s. Halving 15.8 first
    // would give 7.9, which the limit lets through, and a much stronger push.
    EXPECT_NEAR(v.x, -0.5f * 9.0f / k_tireMass, 1e-4f);
    EXPECT_NEAR(v.y, 0.0f, 1e-4f);
}

TEST(TopdownCarTire, VelocityParts)
{
    CarWorld w;
    auto tire = makeTire(w.world, k_rearDriveForce);
    tire->m_body->SetTransform(b2Vec2(0, 0), 0.5f * b2_pi); // forward is -x, lateral is +y
    // Unequal parts on a turned tire, so that mixed-up axes or an ignored heading would show.
    tire->m_body->SetLinearVelocity(b2Vec2(-3.0f, 4.0f));
    b2Vec2 forward = tire->getForwardVelocity();
    b2Vec2 lateral = tire->getLateralVelocity();
    EXPECT_NEAR(forward.x, -3.0f, 1e-5f);
    EXPECT_NEAR(forward.y, 0.0f, 1e-5f);
    EXPECT_NEAR(lateral.x, 0.0f, 1e-5f);
    EXPECT_NEAR(lateral.y, 4.0f, 1e-5f);
}

TEST(TopdownCarTire, RecordsAreHungOnTheFixtureAndTheBody)
{
    CarWorld w;
    auto tire = makeTire(w.world, k_rearDriveForce);
    FixtureUserDataR* record = fixtureRecord(tire->m_body->GetFixtureList());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->getType(), FUDR_CAR_TIRE);
    EXPECT_EQ(reinterpret_cast<TDRTire*>(tire->m_body->GetUserData().pointer), tire.get());
    // Deleting the tire destroys its body too, which leaves the world empty.
    tire.reset();
    EXPECT_EQ(w.world.GetBodyCount(), 0);
}

// The joint's two limits are kept equal, so either one is the steering angle in radians.
float steeringAngle(const TDRCar& car)
{
    return car.m_frontLeftJoint->GetLowerLimit();
}

void driveSteps(CarWorld& w, TDRCar& car, int control, int steps)
{
    for (int i = 0; i < steps; ++i)
    {
        // The update comes first because the forces and joint limits it sets are what the
        // following step works with.
        car.update(control);
        w.step();
    }
}

TEST(TopdownCarSteering, TurnsAtTheSteeringRateUpToFullLockAndBack)
{
    // 35 degrees in radians. A step turns by 5.33 degrees, so going from the centre to full lock
    // takes 35 / 5.33 = 6.6, that is seven steps.
    constexpr float lock = 0.61086524f;
    constexpr float perStep = 0.0930842f;
    CarWorld w;
    TDRCar car(&w.world);

    driveSteps(w, car, CONTROL_LEFT, 1);
    EXPECT_NEAR(steeringAngle(car), perStep, 1e-5f);
    driveSteps(w, car, CONTROL_LEFT, 20);
    EXPECT_NEAR(steeringAngle(car), lock, 1e-3f);
    EXPECT_FLOAT_EQ(car.m_frontLeftJoint->GetUpperLimit(), steeringAngle(car));
    EXPECT_FLOAT_EQ(car.m_frontRightJoint->GetLowerLimit(), steeringAngle(car));
    EXPECT_FLOAT_EQ(car.m_frontRightJoint->GetUpperLimit(), steeringAngle(car));

    // Six steps back cover 6 * 0.0931 = 0.559 and leave 0.052; the seventh has to stop at 0 and
    // not turn past it.
    driveSteps(w, car, 0, 6);
    EXPECT_GT(steeringAngle(car), 0.01f);
    driveSteps(w, car, 0, 1);
    EXPECT_NEAR(steeringAngle(car), 0.0f, 1e-4f);

    driveSteps(w, car, CONTROL_RIGHT, 20);
    EXPECT_NEAR(steeringAngle(car), -lock, 1e-3f);
    // Left and right together cancel out and let the wheels return to the centre, as with no key
    // held.
    driveSteps(w, car, CONTROL_LEFT | CONTROL_RIGHT, 7);
    EXPECT_NEAR(steeringAngle(car), 0.0f, 1e-4f);
}

TEST(TopdownCarSteering, OnlyTheFrontWheelsSteer)
{
    CarWorld w;
    TDRCar car(&w.world);
    driveSteps(w, car, CONTROL_LEFT | CONTROL_UP, 30);
    float chassisAngle = car.m_body->GetAngle();
    // Tires 0 and 1 are the rear pair, 2 and 3 the front pair. The tolerances allow for joints
    // that give a little while the car is driven through a turn.
    for (int i = 0; i < 2; ++i)
        EXPECT_NEAR(car.m_tires[i]->m_body->GetAngle(), chassisAngle, 0.02f) << "rear tire " << i;
    for (int i = 2; i < 4; ++i)
        EXPECT_NEAR(car.m_tires[i]->m_body->GetAngle(), chassisAngle + 0.61086524f, 0.05f)
            << "front tire " << i;
}

TEST(TopdownCar, StartsAtTheOriginFacingUpWithTheTiresOnTheirAnchors)
{
    // In chassis coordinates and in the order of m_tires: rear left, rear right, front left, front
    // right.
    const b2Vec2 anchors[] = {{-3.0f, 0.75f}, {3.0f, 0.75f}, {-3.0f, 8.5f}, {3.0f, 8.5f}};
    CarWorld w;
    auto car = std::make_unique<TDRCar>(&w.world);
    ASSERT_EQ(car->m_tires.size(), 4u);
    // Two seconds without keys: a tire built away from its anchor would be pulled in by its joint
    // and would shift or turn the chassis.
    driveSteps(w, *car, 0, 120);
    EXPECT_NEAR(car->m_body->GetPosition().x, 0.0f, 1e-3f);
    EXPECT_NEAR(car->m_body->GetPosition().y, 0.0f, 1e-3f);
    EXPECT_NEAR(car->m_body->GetAngle(), 0.0f, 1e-3f);
    for (size_t i = 0; i < 4; ++i)
    {
        b2Vec2 p = car->m_body->GetLocalPoint(car->m_tires[i]->m_body->GetPosition());
        EXPECT_NEAR(p.x, anchors[i].x, 0.01f) << "tire " << i;
        EXPECT_NEAR(p.y, anchors[i].y, 0.01f) << "tire " << i;
    }
}

TEST(TopdownCar, DeletingTheCarLeavesOnlyTheChassis)
{
    CarWorld w;
    auto car = std::make_unique<TDRCar>(&w.world);
    ASSERT_EQ(car->m_tires.size(), 4u);
    EXPECT_EQ(w.world.GetBodyCount(), 5);
    EXPECT_EQ(w.world.GetJointCount(), 4);

    // Kept aside because the car is gone after the reset, while its chassis still belongs to the
    // world. The joints go along with the tire bodies.
    b2Body* chassis = car->m_body;
    car.reset();
    EXPECT_EQ(w.world.GetBodyCount(), 1);
    EXPECT_EQ(w.world.GetJointCount(), 0);
    EXPECT_EQ(w.world.GetBodyList(), chassis);
}

TEST(TopdownCar, HoldingUpDrivesForwardAndHoldingBothBrakesToStandstill)
{
    CarWorld w;
    TDRCar car(&w.world);
    // The drive is strong enough to reach the step's translation limit (2 m per step) in a second.
    driveSteps(w, car, CONTROL_UP, 60);
    // The dot product with the chassis heading gives a signed speed, so driving backwards would
    // fail; a length alone could not tell.
    float speed = b2Dot(car.getForwardVelocity(), car.m_body->GetWorldVector(b2Vec2(0, 1)));
    EXPECT_GT(speed, 100.0f);
    EXPECT_NEAR(car.getForwardVelocity().Length(), car.m_body->GetLinearVelocity().Length(), 0.5f);

    // Braking and driving alternate around standstill, so the car dithers there.
    driveSteps(w, car, CONTROL_UP | CONTROL_DOWN, 120);
    b2Vec2 stoppedAt = car.m_body->GetPosition();
    for (int i = 0; i < 300; ++i)
    {
        driveSteps(w, car, CONTROL_UP | CONTROL_DOWN, 1);
        ASSERT_LT(car.m_body->GetLinearVelocity().Length(), 2.5f) << "step " << i;
    }
    // The speed bound alone would allow a steady creep of up to 12.5 m in these 300 steps; the
    // distance shows that the dithering does not add up.
    EXPECT_LT(b2Distance(car.m_body->GetPosition(), stoppedAt), 2.5f);
}
} // namespace
