// Every document the writer produces reads back into a world that writes the
// same document again.
#include "EveryKindWorld.h"
#include "HalvexTestSupport.h"

#include <iterator>

using namespace halvextest;

namespace
{
// Builds Box2D worlds in code, writes each with one Halvex, reads the text back with another and
// compares what the reloaded world writes with the first document. The comparison works on parsed
// JSON, because a load reverses the order of bodies, fixtures and joints: after one load
// inLoadedOrder undoes this, after two the order is back by itself. Names are given to a Halvex
// and not to the Box2D objects, so the Halvex that received them must also do the writing.
constexpr unsigned k_jointSeed = 27;

b2Body* addBody(b2World& world, b2BodyType type, b2Vec2 position, float angle = 0.0f)
{
    b2BodyDef def;
    def.type = type;
    def.position = position;
    def.angle = angle;
    return world.CreateBody(&def);
}

// CreateFixture clones the shape, so callers may pass a local and change or reuse it afterwards.
// Friction and restitution differ from Box2D's defaults of 0.2 and 0.
b2Fixture* addFixture(b2Body* body, const b2Shape& shape, float density)
{
    b2FixtureDef def;
    def.shape = &shape;
    def.density = density;
    def.friction = 0.4f;
    def.restitution = 0.1f;
    return body->CreateFixture(&def);
}

// Every shape kind, every joint kind the format knows, names and odd settings.
void buildEveryKind(b2World& world, Halvex& halvex)
{
    b2Body* ground = addBody(world, b2_staticBody, b2Vec2(0.0f, 0.0f));
    halvex.setBodyName(ground, "ground");
    b2EdgeShape twoSided;
    twoSided.SetTwoSided(b2Vec2(-30.0f, 0.0f), b2Vec2(30.0f, 0.0f));
    halvex.setFixtureName(addFixture(ground, twoSided, 0.0f), "floor");
    b2EdgeShape oneSided;
    oneSided.SetOneSided(b2Vec2(-1, 3), b2Vec2(0, 3), b2Vec2(2, 3.5f), b2Vec2(3, 3));
    addFixture(ground, oneSided, 0.0f);
    b2Vec2 chainPoints[] = {{-10, 1}, {-8, 0.5f}, {-6, 1.25f}, {-4, 0.75f}};
    b2ChainShape chain;
    chain.CreateChain(chainPoints, 4, b2Vec2(-12, 1), b2Vec2(-2, 1));
    addFixture(ground, chain, 0.0f);
    b2Vec2 loopPoints[] = {{10, 1}, {14, 1}, {14, 4}, {10, 4}};
    b2ChainShape loop;
    loop.CreateLoop(loopPoints, 4);
    addFixture(ground, loop, 0.0f);

    b2Body* wheel = addBody(world, b2_dynamicBody, b2Vec2(-3.0f, 5.0f), 0.3f);
    b2CircleShape circle;
    circle.m_radius = 0.75f;
    circle.m_p.Set(0.25f, -0.1f);
    addFixture(wheel, circle, 2.0f);
    wheel->SetAngularVelocity(3.0f);
    wheel->SetLinearVelocity(b2Vec2(1.5f, -0.5f));

    b2Body* box = addBody(world, b2_dynamicBody, b2Vec2(2.0f, 6.0f), -0.2f);
    b2PolygonShape polygon;
    polygon.SetAsBox(1.0f, 0.5f, b2Vec2(0.3f, 0.1f), 0.1f);
    b2Fixture* boxFixture = addFixture(box, polygon, 1.5f);
    halvex.setFixtureName(boxFixture, "crate");
    b2Filter filter;
    // 0x8000 is 32768, one more than a signed 16-bit value can hold, while the group index below
    // has to keep its sign.
    filter.categoryBits = 0x8000;
    filter.maskBits = 0x00FF;
    filter.groupIndex = -3;
    boxFixture->SetFilterData(filter);
    boxFixture->SetSensor(true);
    box->SetLinearDamping(0.2f);
    box->SetAngularDamping(0.3f);
    box->SetGravityScale(0.5f);
    box->SetBullet(true);
    halvex.setBodyName(box, "crate");

    b2Body* platform = addBody(world, b2_kinematicBody, b2Vec2(6.0f, 2.0f));
    b2Vec2 triangle[] = {{0, 0}, {2, 0}, {1, 1.5f}};
    polygon.Set(triangle, 3);
    addFixture(platform, polygon, 0.0f);
    platform->SetLinearVelocity(b2Vec2(-1.0f, 0.0f));

    b2Body* weight = addBody(world, b2_dynamicBody, b2Vec2(8.0f, 5.0f));
    addFixture(weight, circle, 1.0f);
    weight->SetFixedRotation(true);
    weight->SetSleepingAllowed(false);

    b2Body* sleeper = addBody(world, b2_dynamicBody, b2Vec2(-8.0f, 8.0f));
    polygon.SetAsBox(0.25f, 0.25f);
    addFixture(sleeper, polygon, 1.0f);
    sleeper->SetAwake(false);
    b2Body* disabled = addBody(world, b2_dynamicBody, b2Vec2(-9.0f, 8.0f));
    addFixture(disabled, polygon, 1.0f);
    disabled->SetEnabled(false);

    // One joint of every kind, on the ground and between the moving bodies, and a gear.
    everykind::WorldMaker joints(k_jointSeed);
    b2Body* moving[] = {wheel, box, weight, sleeper, disabled};
    for (size_t kind = 0; kind < everykind::k_jointKinds.size(); ++kind)
    {
        // The indexing never gives a joint the same body twice, which Box2D asserts against. Even
        // kinds hang from the ground: kind 4 joins ground and disabled. Odd kinds link two moving
        // bodies: kind 3 has disabled as body A and sleeper as body B.
        b2Body* a = kind % 2 == 0 ? ground : moving[(kind + 1) % std::size(moving)];
        b2Body* b = moving[kind % std::size(moving)];
        b2Joint* joint = joints.addJoint(world, a, b, static_cast<int>(kind));
        halvex.setJointName(joint, everykind::k_jointKinds[kind].name);
    }
    joints.addGear(world);

    // Twenty steps of 1/60 s, a third of a second, replace the round starting values of the moving
    // bodies with positions and velocities computed by the solver.
    for (int i = 0; i < 20; ++i)
    {
        world.Step(1.0f / 60.0f, 8, 3);
    }
}

class RoundTrip : public testing::TestWithParam<bool>
{
};
} // namespace

TEST_P(RoundTrip, EveryShapeAndJointKindWritesTheSameDocumentAgain)
{
    Halvex writer(GetParam());
    b2World world(b2Vec2(0.0f, -10.0f));
    buildEveryKind(world, writer);
    std::string first = writer.writeToString(&world);

    // A fresh Halvex knows none of the names set above, so they can reach the second document only
    // through the text of the first.
    Halvex reader(GetParam());
    Loaded loaded;
    load(reader, first, loaded);
    ASSERT_NE(nullptr, loaded.world) << loaded.output;
    EXPECT_EQ(world.GetBodyCount(), loaded.world->GetBodyCount());
    EXPECT_EQ(world.GetJointCount(), loaded.world->GetJointCount());
    std::string second = reader.writeToString(loaded.world);

    Json::Value expected = parse(first);
    Json::Value actual = inLoadedOrder(parse(second));
    expectSameValue(expected, actual, "", "");

    // The third generation is read from the second and written in its order.
    Halvex again(GetParam());
    Loaded reloaded;
    load(again, second, reloaded);
    ASSERT_NE(nullptr, reloaded.world);
    expectSameValue(parse(second), inLoadedOrder(parse(again.writeToString(reloaded.world))), "",
                    "");
}

TEST_P(RoundTrip, TheOtherFloatModeLoadsTheSameWorld)
{
    Halvex writer(GetParam());
    b2World world(b2Vec2(0.0f, -10.0f));
    buildEveryKind(world, writer);
    std::string original = writer.writeToString(&world);

    // Two loads put everything back into the original order.
    Halvex other(!GetParam());
    Loaded converted;
    load(other, original, converted);
    ASSERT_NE(nullptr, converted.world);
    Halvex check(GetParam());
    Loaded back;
    load(check, other.writeToString(converted.world), back);
    ASSERT_NE(nullptr, back.world);
    // No inLoadedOrder is needed: in a list of seven, index 2 becomes 4 after one load and 2 again
    // after the next.
    expectSameValue(parse(original), parse(check.writeToString(back.world)), "", "");
}

namespace
{
struct SmallWorld
{
    const char* what;
    std::function<void(b2World&)> build;
    std::function<void(b2World&)> expectLoaded;
};

b2Joint* hinge(b2World& world, b2Body* a, b2Body* b)
{
    b2RevoluteJointDef def;
    def.Initialize(a, b, b->GetPosition());
    return world.CreateJoint(&def);
}

b2Joint* slider(b2World& world, b2Body* a, b2Body* b, b2Vec2 axis)
{
    b2PrismaticJointDef def;
    def.Initialize(a, b, b->GetPosition(), axis);
    return world.CreateJoint(&def);
}

// Box2D asserts that the two bodies of a definition differ. Those of joint1 do, even when joint1
// and joint2 share body B or are the same joint; the gear's constructor then takes its real bodies
// from the two joints. Both joints must be revolute or prismatic.
b2Joint* gear(b2World& world, b2Joint* joint1, b2Joint* joint2)
{
    b2GearJointDef def;
    def.bodyA = joint1->GetBodyA();
    def.bodyB = joint1->GetBodyB();
    def.joint1 = joint1;
    def.joint2 = joint2;
    def.ratio = 2.0f;
    return world.CreateJoint(&def);
}

b2Body* box(b2World& world, b2Vec2 position)
{
    b2Body* body = addBody(world, b2_dynamicBody, position);
    b2PolygonShape shape;
    shape.SetAsBox(0.5f, 0.5f);
    addFixture(body, shape, 1.0f);
    return body;
}

// Box2D puts new joints at the head of the list, so this finds the latest one of that type, or
// null.
b2Joint* firstOfType(b2World& world, b2JointType type)
{
    for (b2Joint* joint = world.GetJointList(); joint; joint = joint->GetNext())
    {
        if (joint->GetType() == type)
        {
            return joint;
        }
    }
    return nullptr;
}

// Worlds built with Box2D whose documents the reader once refused or changed.
const SmallWorld k_smallWorlds[] = {
    {"a gear on two joints that share body B",
     [](b2World& world)
     {
         b2Body* ground = addBody(world, b2_staticBody, b2Vec2(0, 0));
         b2Body* other = box(world, b2Vec2(-2, 1));
         b2Body* wheel = box(world, b2Vec2(0, 1));
         // Both joints have wheel as body B, so the gear's own two bodies are the same one. The
         // hinge and the slider may be created in either order.
         gear(world, hinge(world, ground, wheel), slider(world, other, wheel, b2Vec2(1.0f, 0.0f)));
     },
     [](b2World& world) { EXPECT_NE(nullptr, firstOfType(world, e_gearJoint)); }},
    {"a gear that names one joint twice",
     [](b2World& world)
     {
         b2Joint* joint =
             hinge(world, addBody(world, b2_staticBody, b2Vec2(0, 0)), box(world, b2Vec2(0, 1)));
         gear(world, joint, joint);
     },
     [](b2World& world) { EXPECT_NE(nullptr, firstOfType(world, e_gearJoint)); }},
    {"a body with no rotational inertia about an off-origin centre",
     [](b2World& world)
     {
         b2Body* body = box(world, b2Vec2(0, 1));
         // With zero inertia given, Box2D stores none about the centre, yet GetInertia adds the
         // offset term: 2 * (0.75 * 0.75 + 0.5 * 0.5) = 1.625. Passed to SetMassData again, 1.625
         // minus that term leaves 0, which Box2D asserts must be positive.
         b2MassData mass{2.0f, b2Vec2(0.75f, -0.5f), 0.0f};
         // This must follow the fixture made in box, since creating a fixture with density
         // recomputes the body's mass.
         body->SetMassData(&mass);
     },
     [](b2World& world)
     {
         b2Body* body = world.GetBodyList();
         EXPECT_EQ(2.0f, body->GetMass());
         EXPECT_EQ(b2Vec2(0.75f, -0.5f), body->GetLocalCenter());
         EXPECT_EQ(body->GetMass() * body->GetLocalCenter().LengthSquared(), body->GetInertia());
     }},
    {"a weld at an angle",
     [](b2World& world)
     {
         b2WeldJointDef def;
         def.Initialize(addBody(world, b2_staticBody, b2Vec2(0, 0)), box(world, b2Vec2(1, 0)),
                        b2Vec2(0.5f, 0.0f));
         // Set after Initialize, which would overwrite it with the current angle between the
         // bodies, 0 here.
         def.referenceAngle = 0.5f;
         world.CreateJoint(&def);
     },
     [](b2World& world)
     {
         auto* weld = static_cast<b2WeldJoint*>(firstOfType(world, e_weldJoint));
         EXPECT_EQ(0.5f, weld->GetReferenceAngle());
     }},
    {"springs and an axis that the library recomputes",
     [](b2World& world)
     {
         b2Body* ground = addBody(world, b2_staticBody, b2Vec2(0, 0));
         b2Body* a = box(world, b2Vec2(1, 3));
         b2Body* b = box(world, b2Vec2(2, 3));
         // This axis is about 0.76 long; the prismatic joint normalises it to about (0.39, 0.92),
         // so the joint already holds a rounded value.
         slider(world, ground, a, b2Vec2(0.3f, 0.7f));
         b2Vec2 axis(0.1f, 0.9f);
         axis.Normalize();
         b2WheelJointDef wheel;
         wheel.Initialize(a, b, b->GetPosition(), axis);
         // Stiffness uses the reduced mass of the two boxes, 1 * 1 / (1 + 1) = 0.5: at 3.3 Hz it
         // is 0.5 * (2 * pi * 3.3) squared, about 215. For the mouse joint below the ground has no
         // mass, so b's mass of 1 counts in full.
         b2LinearStiffness(wheel.stiffness, wheel.damping, 3.3f, 0.45f, a, b);
         world.CreateJoint(&wheel);
         b2MouseJointDef mouse;
         mouse.bodyA = ground;
         mouse.bodyB = b;
         mouse.target = b2Vec2(2.3f, 3.1f);
         mouse.maxForce = 10.0f;
         b2LinearStiffness(mouse.stiffness, mouse.damping, 4.7f, 0.33f, ground, b);
         world.CreateJoint(&mouse);
         b2PulleyJointDef pulley;
         pulley.Initialize(a, b, b2Vec2(1.1f, 9.3f), b2Vec2(2.7f, 8.9f), b2Vec2(1.3f, 3.1f),
                           b2Vec2(2.1f, 2.9f), 1.3f);
         world.CreateJoint(&pulley);
     },
     [](b2World& world) { EXPECT_EQ(4, world.GetJointCount()); }},
};
} // namespace

TEST_P(RoundTrip, WorldsTheReaderOnceRefusedOrChangedReadBackExactly)
{
    for (const SmallWorld& small : k_smallWorlds)
    {
        SCOPED_TRACE(small.what);
        b2World world(b2Vec2(0.0f, -10.0f));
        // The builders get no Halvex, so no names are set, and the world is written without taking
        // a step.
        small.build(world);
        Halvex writer(GetParam());
        std::string first = writer.writeToString(&world);
        Halvex reader(GetParam());
        Loaded loaded;
        load(reader, first, loaded);
        ASSERT_NE(nullptr, loaded.world) << loaded.output;
        small.expectLoaded(*loaded.world);
        std::string second = reader.writeToString(loaded.world);
        expectSameValue(parse(first), inLoadedOrder(parse(second)), "", "");

        // The second write reads back into a world that writes it again exactly.
        Halvex again(GetParam());
        Loaded reloaded;
        load(again, second, reloaded);
        ASSERT_NE(nullptr, reloaded.world) << reloaded.output;
        // The last argument turns the rounding allowance off: the first reload may shift a spring
        // or an axis slightly, the next must not. Reordering the expected side instead works
        // because the reordering is its own inverse.
        expectSameValue(inLoadedOrder(parse(second)), parse(again.writeToString(reloaded.world)),
                        "", "", true);
    }
}

INSTANTIATE_TEST_SUITE_P(BothFloatModes, RoundTrip, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info)
                         { return info.param ? "Decimal" : "Hex"; });
