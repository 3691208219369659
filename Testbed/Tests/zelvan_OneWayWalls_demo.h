/*
 * Runs a room of one-way walls that a player, a box on a round foot, walks and jumps through. The
 * constructor builds walls from a table, picks the moving ones by index, then adds joints, the
 * bridge and the player. Before the world steps, the kinematic walls and the player get new
 * velocities. Contact callbacks decide once, when a contact begins, whether it holds or lets the
 * body pass. Holding contacts on the foot are counted, and walking and jumping read that count to
 * tell ground from air.
 */
#pragma once

#include "Tests/SceneKit.h"
#include "Tests/zelvan_OneWayWalls.h"

#include <algorithm>

// A small platform game: a player steered with a and d and jumping with w moves through a room of
// one-way walls of many sizes and kinds, static, moving, turning, hinged, sliding and a bridge.
class zelvan_OneWayWalls_demo : public Test
{
  public:
    // The enumerators follow the order of the rows in k_params, which do not name them, so a new
    // parameter belongs at the same place in both.
    enum : int
    {
        WalkSpeed,
        WalkAcceleration,
        JumpHeight,
        AirControl,
        JumpTimeout,
        ApproachSpeed,
    };
    static constexpr SceneParam k_params[] = {
        {"walkSpeed", "Walk speed", 5.0f, 0.0f, 30.0f, ParamTiming::Live},
        {"walkAcceleration", "Speed gained a step", 0.5f, 0.0f, 5.0f, ParamTiming::Live},
        {"jumpHeight", "Jump height", 6.0f, 0.0f, 30.0f, ParamTiming::Live},
        {"airControl", "Air control", 0.1f, 0.0f, 1.0f, ParamTiming::Live},
        {"jumpTimeout", "Steps between jumps", 15.0f, 0.0f, 120.0f, ParamTiming::Live,
         ParamKind::Count},
        {"approachSpeed", "Landing speed held anywhere", -k_oneWayApproachSpeed, 0.0f, 20.0f,
         ParamTiming::Live},
    };

    zelvan_OneWayWalls_demo()
    {
        DeclareParams(k_params);
        b2Body* ground = buildRoom();
        b2Body* walls[k_tableWallCount];
        for (int i = 0; i < k_tableWallCount; ++i)
        {
            const Placement& p = k_walls[i];
            walls[i] = setupOneWayWall(p.type, p.position, p.angle, p.divisor);
        }
        // These indices, like those passed on below, are positions in k_walls: 20 is the sliding
        // platform, 21 and 22 its right and left flaps, 23 to 25 the kinematic walls, 26 the door.
        // A row inserted before one of them shifts it.
        m_kinematicWallA = walls[23];
        m_kinematicWallB = walls[24];
        m_rotatingWall = walls[25];
        addSlidingPlatform(ground, walls[20], walls[21], walls[22]);
        hangDoor(ground, walls[26]);
        buildBridge(ground);
        addPlayer();
        // Comes after addPlayer, which sets m_controlState to zero.
        HoldKeys(m_controlState, {{'a', k_leftBit}, {'d', k_rightBit}, {'w', k_jumpBit}});
        // From zero, the first step takes the reset branch of turnRotatingWall, which raises the
        // count to 1 and so makes the first target half a turn.
        m_rotateTimer = 0;
        m_rotateCount = 0;
    }

    static Test* Create() { return new zelvan_OneWayWalls_demo; }

    void BeginContact(b2Contact* contact) override
    {
        b2Fixture* fixtureA = contact->GetFixtureA();
        b2Fixture* fixtureB = contact->GetFixtureB();
        uintptr_t dataA = fixtureA->GetUserData().pointer;
        uintptr_t dataB = fixtureB->GetUserData().pointer;
        // Walls never touch each other.
        if (isWall(dataA) && isWall(dataB))
        {
            m_disabledContacts.disable(contact);
            return;
        }
        // A contact without a wall, such as the foot on the room's floor, stays solid and counts
        // as ground.
        bool solid = true;
        if (isWall(dataA))
            solid = oneWayContactHolds(contact, fixtureA, fixtureB, dataA, -Param(ApproachSpeed));
        else if (isWall(dataB))
            solid = oneWayContactHolds(contact, fixtureB, fixtureA, dataB, -Param(ApproachSpeed));

        if (solid)
            countFootContacts(contact, 1);
        else
            m_disabledContacts.disable(contact);
    }

    // A contact that was switched off when it began was never counted, so it is not uncounted.
    void EndContact(b2Contact* contact) override
    {
        // This lookup has to come before release, which forgets the contact; the other way round,
        // a passed wall would be subtracted without ever having been added.
        if (!m_disabledContacts.contains(contact))
            countFootContacts(contact, -1);
        m_disabledContacts.release(contact);
    }

    void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override
    {
        Test::PreSolve(contact, oldManifold);
        m_disabledContacts.keepDisabled(contact);
    }

    void Step(Settings* settings) override
    {
        if (StepsWorld(*settings))
        {
            driveMovingWalls(m_stepCount, m_kinematicWallA, k_wallACentre, m_kinematicWallB,
                             k_wallBCentre);
            turnRotatingWall();
            // Read once, before walk changes the velocity, because both walk and jump work from
            // the speed the player had at the start of the step.
            float vx = m_playerBody->GetLinearVelocity().x;
            walk(vx);
            jump(vx);
        }
        Test::Step(settings);
        DrawTextLine("Press a/w/d to control player body");
    }

  protected:
    // One wall of the outline scaled down by scaleDivisor, its fixture marked with the divisor.
    b2Body* setupOneWayWall(b2BodyType type, b2Vec2 position, float angle,
                            unsigned long scaleDivisor)
    {
        // Dividing the outline keeps its proportions: divisor 5 turns the wall 5 wide with its top
        // at 0.5 into a plank 1 wide with its top at 0.1.
        b2Vec2 vertices[k_oneWayWallVertexCount];
        for (int i = 0; i < k_oneWayWallVertexCount; ++i)
            vertices[i] = (1.0f / static_cast<float>(scaleDivisor)) * k_oneWayWallOutline[i];
        b2PolygonShape shape;
        shape.Set(vertices, k_oneWayWallVertexCount);

        b2BodyDef bd;
        bd.type = type;
        bd.position = position;
        bd.angle = angle;
        b2Body* body = m_world->CreateBody(&bd);
        b2FixtureDef fd;
        fd.shape = &shape;
        fd.density = 1.0f;
        fd.friction = k_wallFriction;
        // The divisor is both the wall marker and the size that oneWayContactHolds needs to find
        // the top face. It must stay within 1 to 99: 0 would read as no wall, and 100 is the
        // foot's marker.
        fd.userData.pointer = scaleDivisor;
        body->CreateFixture(&fd);
        return body;
    }

    float calculateVerticalVelocityForHeight(float desiredHeight) const
    {
        return verticalSpeedForHeight(desiredHeight, m_world->GetGravity());
    }

    b2Body* m_kinematicWallA;
    b2Body* m_kinematicWallB;
    b2Body* m_rotatingWall;
    int m_rotateTimer;
    // Grows by one each cycle and is never wrapped, matching the wall's angle, which also keeps
    // adding up.
    int m_rotateCount;
    b2Body* m_playerBody;
    b2Body* m_footBody;
    // A count rather than a flag: a foot resting across two planks has two contacts, and losing
    // one must not put the player in the air.
    int m_numFootContacts;
    int m_controlState;
    int m_jumpTimeout;

  private:
    static constexpr int k_leftBit = 0x1;
    static constexpr int k_rightBit = 0x2;
    static constexpr int k_jumpBit = 0x4;
    static constexpr uintptr_t k_footMarker = 100;
    static constexpr uintptr_t k_largestDivisor = 99;
    static constexpr float k_wallFriction = 0.8f;
    static constexpr float k_roomHalfSize = 20.0f;
    static constexpr float k_roomFloorY = -1.0f;

    inline static const b2Vec2 k_wallACentre{15.0f, 15.0f};
    inline static const b2Vec2 k_wallBCentre{15.0f, 20.0f};

    static constexpr int k_restAndTurnSteps = 180;
    static constexpr int k_turnSteps = 69;
    static constexpr float k_degreesToRadians = 0.017453292f;
    static constexpr float k_halfTurnDegrees = 180.0f;
    static constexpr float k_snapAngle = 0.034906585f;
    static constexpr float k_turnRate = b2_pi;

    struct Placement
    {
        b2BodyType type;
        b2Vec2 position;
        float angle;
        unsigned long divisor;
    };
    static constexpr int k_tableWallCount = 27;
    static constexpr int k_plankCount = 10;
    // Angles turn the solid side: 0 up, pi/2 facing -x, pi down, 3pi/2 facing +x.
    inline static const Placement k_walls[k_tableWallCount] = {
        {b2_staticBody, b2Vec2(15.0f, 12.55f), 0.0f, 1},
        {b2_staticBody, b2Vec2(-15.0f, 2.5f), 1.5f * b2_pi, 1},
        {b2_staticBody, b2Vec2(-15.0f, 7.5f), 0.5f * b2_pi, 1},
        {b2_staticBody, b2Vec2(-5.0f, 7.5f), 0.5f * b2_pi, 1},
        {b2_staticBody, b2Vec2(10.0f, 7.5f), 0.5f * b2_pi, 1},
        {b2_staticBody, b2Vec2(-10.0f, 2.5f), 0.5f * b2_pi, 1},
        {b2_staticBody, b2Vec2(15.0f, 2.5f), -0.43633232f, 1},
        {b2_staticBody, b2Vec2(15.0f, 7.5f), 0.43633232f, 1},
        {b2_staticBody, b2Vec2(1.0f, 2.5f), 0.5f * b2_pi, 1},
        {b2_staticBody, b2Vec2(-12.5f, 5.0f), 0.0f, 1},
        {b2_staticBody, b2Vec2(-7.5f, 5.0f), b2_pi, 1},
        {b2_staticBody, b2Vec2(-2.5f, 5.0f), 0.0f, 1},
        {b2_staticBody, b2Vec2(2.5f, 5.0f), 0.0f, 1},
        {b2_staticBody, b2Vec2(-12.5f, 10.0f), b2_pi, 1},
        {b2_staticBody, b2Vec2(-7.5f, 10.0f), b2_pi, 1},
        {b2_staticBody, b2Vec2(-2.5f, 10.0f), b2_pi, 1},
        {b2_staticBody, b2Vec2(2.5f, 10.0f), b2_pi, 1},
        {b2_staticBody, b2Vec2(7.5f, 10.0f), b2_pi, 1},
        {b2_staticBody, b2Vec2(6.5f, 27.0f), 0.0f, 1},
        {b2_staticBody, b2Vec2(-16.5f, 27.0f), 0.0f, 1},
        {b2_dynamicBody, b2Vec2(1.49f, 27.0f), 0.0f, 1},
        {b2_dynamicBody, b2Vec2(3.865f, 28.125f), 0.5f * b2_pi, 4},
        {b2_dynamicBody, b2Vec2(-0.885f, 28.125f), 1.5f * b2_pi, 4},
        {b2_kinematicBody, b2Vec2(15.0f, 15.0f), 0.0f, 1},
        {b2_kinematicBody, b2Vec2(15.0f, 20.0f), 0.0f, 1},
        {b2_kinematicBody, b2Vec2(7.5f, 5.0f), 0.0f, 1},
        {b2_dynamicBody, b2Vec2(-5.0f, 2.5f), 0.5f * b2_pi, 1},
    };

    static bool isWall(uintptr_t userData) { return userData >= 1 && userData <= k_largestDivisor; }

    void countFootContacts(b2Contact* contact, int change)
    {
        // The foot can be either fixture of the pair, so both are checked; contacts that don't
        // involve it leave the count alone.
        if (contact->GetFixtureA()->GetUserData().pointer == k_footMarker)
            m_numFootContacts += change;
        if (contact->GetFixtureB()->GetUserData().pointer == k_footMarker)
            m_numFootContacts += change;
    }

    // Its floor sits a metre lower than the other rooms'.
    b2Body* buildRoom()
    {
        b2BodyDef bd;
        b2Body* ground = m_world->CreateBody(&bd);
        b2FixtureDef fd;
        fd.friction = k_wallFriction;
        addWalledRoom(ground, k_roomHalfSize, fd, k_roomFloorY);
        return ground;
    }

    // A platform sliding left along the top with a small flap welded upright at each end.
    void addSlidingPlatform(b2Body* ground, b2Body* platform, b2Body* flapRight, b2Body* flapLeft)
    {
        for (b2Body* flap : {flapRight, flapLeft})
        {
            // Initialize stores the present angle between the bodies, so the flaps stay a quarter
            // turn from the platform. Each flap is 1.25 tall about y = 28.125, so its lower end
            // meets the platform's top at 27.5.
            b2WeldJointDef weld;
            weld.Initialize(platform, flap, flap->GetPosition());
            m_world->CreateJoint(&weld);
        }
        b2PrismaticJointDef slide;
        slide.bodyA = ground;
        slide.bodyB = platform;
        slide.localAnchorA.Set(1.49f, 27.0f);
        slide.localAnchorB.Set(0.0f, 0.0f);
        slide.localAxisA.Set(-1.0f, 0.0f);
        slide.enableLimit = true;
        slide.lowerTranslation = 0.0f;
        // The platform's centre runs from x = 1.49 to -11.49. With a half width of 2.5 it stops
        // 0.01 short of the fixed walls, whose edges are at x = 4 and x = -14.
        slide.upperTranslation = 12.98f;
        // Jointed bodies don't collide by default; this keeps the platform solid against the room,
        // which belongs to the ground body.
        slide.collideConnected = true;
        m_world->CreateJoint(&slide);
    }

    void hangDoor(b2Body* ground, b2Body* door)
    {
        // The door stands at a quarter turn about (-5, 2.5), so its local end (2.5, 0) points up
        // and lies at (-5, 5), exactly on the ground's anchor.
        joinWithHinge(ground, b2Vec2(-5.0f, 5.0f), door, b2Vec2(2.5f, 0.0f));
    }

    // Planks one unit long hanging between two anchors on the ground.
    void buildBridge(b2Body* ground)
    {
        const b2Vec2 plankLeftEnd(-0.5f, 0.0f);
        const b2Vec2 plankRightEnd(0.5f, 0.0f);
        b2Body* previous = ground;
        // The ground body sits unrotated at the origin, so its local anchors are world positions.
        b2Vec2 previousAnchor(9.0f, 27.375f);
        for (int i = 0; i < k_plankCount; ++i)
        {
            // Centres run from x = 9.5 to 18.5, which puts the last plank's right end at 19, where
            // the closing hinge holds it.
            b2Body* plank = setupOneWayWall(b2_dynamicBody,
                                            b2Vec2(9.5f + static_cast<float>(i), 27.5f), 0.0f, 5);
            joinWithHinge(previous, previousAnchor, plank, plankLeftEnd);
            previous = plank;
            previousAnchor = plankRightEnd;
        }
        joinWithHinge(ground, b2Vec2(19.0f, 27.5f), previous, plankRightEnd);
    }

    void joinWithHinge(b2Body* bodyA, const b2Vec2& anchorA, b2Body* bodyB, const b2Vec2& anchorB)
    {
        b2RevoluteJointDef jd;
        jd.bodyA = bodyA;
        jd.bodyB = bodyB;
        jd.localAnchorA = anchorA;
        jd.localAnchorB = anchorB;
        m_world->CreateJoint(&jd);
    }

    void addPlayer()
    {
        b2BodyDef bd;
        bd.type = b2_dynamicBody;
        // The definition is reused for the foot, so neither body turns: the box stays upright and
        // the foot slides instead of rolling.
        bd.fixedRotation = true;

        bd.position.Set(-17.5f, 1.25f);
        m_playerBody = m_world->CreateBody(&bd);
        b2PolygonShape box;
        box.SetAsBox(0.5f, 0.75f);
        m_playerBody->CreateFixture(&box, 1.0f);

        bd.position.Set(-17.5f, 0.5f);
        m_footBody = m_world->CreateBody(&bd);
        b2CircleShape foot;
        foot.m_radius = 0.5f;
        m_footBody->CreateFixture(&foot, 1.0f)->GetUserData().pointer = k_footMarker;

        // The foot's circle overlaps the lower part of the box. Bodies joined by this hinge don't
        // collide, so the box neither pushes the foot away nor counts as ground.
        joinWithHinge(m_playerBody, b2Vec2(0.0f, -0.75f), m_footBody, b2Vec2(0.0f, 0.0f));
        NameBody(m_playerBody, "player");
        NameBody(m_footBody, "foot");
        m_numFootContacts = 0;
        m_controlState = 0;
        m_jumpTimeout = 0;
    }

    // Rests for 110 steps, then turns half a revolution and snaps onto it: 181 steps a cycle.
    void turnRotatingWall()
    {
        // After a reset to 180 the timer passes 179 to 70 at rest, then 69 to 0 turning. At 60 Hz
        // the wall turns 3 degrees a step and needs 60 of those 70 steps.
        if (--m_rotateTimer < 0)
        {
            m_rotatingWall->SetAngularVelocity(0.0f);
            m_rotateTimer = k_restAndTurnSteps;
            ++m_rotateCount;
            return;
        }
        if (m_rotateTimer > k_turnSteps)
            return;
        float target = static_cast<float>(m_rotateCount) * k_halfTurnDegrees * k_degreesToRadians;
        // True within 2 degrees of the target and also past it, so an overshoot is pulled back.
        // Snapping to the exact angle keeps errors from building up over the cycles.
        if (target - m_rotatingWall->GetAngle() < k_snapAngle)
        {
            m_rotatingWall->SetTransform(m_rotatingWall->GetPosition(), target);
            m_rotatingWall->SetAngularVelocity(0.0f);
        }
        else
            m_rotatingWall->SetAngularVelocity(k_turnRate);
    }

    // Full control on the ground, a tenth of it in the air; no key or both keys brake.
    void walk(float vx)
    {
        float desired = 0.0f;
        switch (m_controlState & (k_leftBit | k_rightBit))
        {
        case k_leftBit:
            // Speed changes by one increment at most until the limit: from 3 the left key asks for
            // 2.5, while no key asks for 0 at once. Beyond the limit the player is brought
            // straight back to it.
            desired = b2Max(vx - Param(WalkAcceleration), -Param(WalkSpeed));
            break;
        case k_rightBit:
            desired = b2Min(vx + Param(WalkAcceleration), Param(WalkSpeed));
            break;
        default:
            break;
        }
        // The box weighs 1.5, so starting from rest with an increment of 0.5 gives an impulse of
        // 0.75 on the ground and 0.075 in the air.
        float impulse = m_playerBody->GetMass() * (desired - vx);
        if (m_numFootContacts <= 0)
            impulse *= Param(AirControl);
        m_playerBody->ApplyLinearImpulse(b2Vec2(impulse, 0.0f), m_playerBody->GetWorldCenter(),
                                         true);
    }

    void jump(float vx)
    {
        // Held at -1 once it has run out, so it can wait forever without overflowing.
        m_jumpTimeout = std::max(m_jumpTimeout - 1, -1);
        // With a timeout of 15 the counter reaches -1 on the sixteenth step after a jump, the
        // earliest for another. The key is read as held, so keeping it down repeats the jump.
        if (m_jumpTimeout >= 0 || m_numFootContacts <= 0 || !(m_controlState & k_jumpBit))
            return;
        m_jumpTimeout = static_cast<int>(Param(JumpTimeout));
        b2Vec2 velocity(vx, calculateVerticalVelocityForHeight(Param(JumpHeight)));
        // Setting the velocity outright makes the jump independent of any falling speed, and
        // replaces the sideways impulse walk has just given. The foot gets the same velocity, or
        // the hinge would drag on the box and lower the jump.
        m_playerBody->SetLinearVelocity(velocity);
        m_footBody->SetLinearVelocity(velocity);
    }

    OneWayPassingContacts m_disabledContacts;
};
