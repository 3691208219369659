#pragma once

#include "Framework/Test.h"
#include "Tests/SceneKit.h"

#include <cmath>

// A surface that moves without moving its body: contacts whose direction, seen from the
// conveyor's body towards the other fixture, lies strictly inside (minAngle, maxAngle) get
// tangentSpeed added to their surface speed.
struct ConveyorInfo
{
    // Radians in the body's local frame, as atan2 returns them, so minAngle must be below maxAngle
    // and a range cannot cross the +-pi seam.
    float minAngle;
    float maxAngle;
    // Positive runs the surface clockwise: a body on top is carried right, and a driver standing
    // on its own underside moves right too.
    float tangentSpeed;
};

// Two wavy static belts carry boxes along; a circle and a polygon drive themselves along the
// floor by running their own underside, like a tank's tracks.
class zelvan_Conveyors : public Test
{
  public:
    // Directions within 45 degrees of the body's local -y axis: its underside.
    static constexpr float k_undersideMin = -2.3561945f;
    static constexpr float k_undersideMax = -0.78539819f;
    static constexpr float k_upperBeltSpeed = 6.0f;
    static constexpr float k_lowerBeltSpeed = -4.0f;
    static constexpr float k_driveSpeed = 5.0f;
    static constexpr float k_jumpImpulse = 150.0f;
    static constexpr int k_beltVertexCount = 30;
    static constexpr int k_boxCount = 25;
    static constexpr ConveyorInfo k_stillUnderside{k_undersideMin, k_undersideMax, 0.0f};

    // Every direction but exactly +-pi.
    static constexpr ConveyorInfo wholeSurface(float speed) { return {-b2_pi, b2_pi, speed}; }

    enum : int
    {
        UpperBeltSpeed,
        LowerBeltSpeed,
        DriveSpeed,
        JumpImpulse,
        BeltFriction,
    };
    // Belt friction needs a restart because createBelt copies it into the fixtures once; the other
    // values are read again at each step or key press.
    static constexpr SceneParam k_params[] = {
        {"upperBeltSpeed", "Upper belt speed", k_upperBeltSpeed, -20.0f, 20.0f, ParamTiming::Live},
        {"lowerBeltSpeed", "Lower belt speed", k_lowerBeltSpeed, -20.0f, 20.0f, ParamTiming::Live},
        {"driveSpeed", "Drive speed", k_driveSpeed, 0.0f, 20.0f, ParamTiming::Live},
        {"jumpImpulse", "Jump impulse", k_jumpImpulse, 0.0f, 1000.0f, ParamTiming::Live},
        {"beltFriction", "Belt friction", 0.9f, 0.0f, 2.0f, ParamTiming::Restart},
    };

    zelvan_Conveyors()
        : m_circleConveyor(k_stillUnderside), m_polygonConveyor(k_stillUnderside),
          m_upperBeltConveyor(wholeSurface(k_upperBeltSpeed)),
          m_lowerBeltConveyor(wholeSurface(k_lowerBeltSpeed)), m_circleBody(nullptr)
    {
        // The parameters come first because createBelt already reads BeltFriction.
        DeclareParams(k_params);
        createCircle();
        createPolygon();
        createRoomAndBelts();
        createBoxes();
    }

    static Test* Create() { return new zelvan_Conveyors; }

    void PreSolve(b2Contact* contact, const b2Manifold*) override
    {
        b2WorldManifold worldManifold;
        contact->GetWorldManifold(&worldManifold);
        const b2Vec2 normal = worldManifold.normal;
        // The normal points from A to B, so B gets it negated to see its own outward direction.
        // The order of the fixtures does not change the sum: a circle driving at 5 on top of a
        // belt running at 6 is pulled towards 11.
        float speed = surfaceSpeed(contact->GetFixtureA(), normal) +
                      surfaceSpeed(contact->GetFixtureB(), -normal);
        // Set even when the sum is 0, because a contact keeps its tangent speed until it is set
        // again and would go on driving after a key is released.
        contact->SetTangentSpeed(speed);
    }

    void Step(Settings* settings) override
    {
        DrawTextLine("Use q/w/e to control circle, a/d to control polygon");
        m_upperBeltConveyor.tangentSpeed = Param(UpperBeltSpeed);
        m_lowerBeltConveyor.tangentSpeed = Param(LowerBeltSpeed);
        if (StepsWorld(*settings))
            applyPendingJumps();
        Test::Step(settings);
    }

    void Keyboard(unsigned char key) override
    {
        switch (key)
        {
        case 'q':
            m_circleConveyor.tangentSpeed = -Param(DriveSpeed);
            break;
        case 'e':
            m_circleConveyor.tangentSpeed = Param(DriveSpeed);
            break;
        case 'w':
            ++m_pendingJumps;
            break;
        case 'a':
            m_polygonConveyor.tangentSpeed = -Param(DriveSpeed);
            break;
        case 'd':
            m_polygonConveyor.tangentSpeed = Param(DriveSpeed);
            break;
        default:
            Test::Keyboard(key);
        }
    }

    void KeyboardUp(unsigned char key) override
    {
        switch (key)
        {
        case 'a':
        case 'd':
            m_polygonConveyor.tangentSpeed = 0.0f;
            break;
        case 'q':
        case 'e':
            m_circleConveyor.tangentSpeed = 0.0f;
            break;
        default:
            Test::KeyboardUp(key);
        }
    }

  protected:
    ConveyorInfo m_circleConveyor;
    ConveyorInfo m_polygonConveyor;
    ConveyorInfo m_upperBeltConveyor;
    ConveyorInfo m_lowerBeltConveyor;
    b2Body* m_circleBody;
    // Presses of w not yet given to the circle: a jump waits for a frame whose world steps.
    int m_pendingJumps = 0;

  private:
    void applyPendingJumps()
    {
        for (; m_pendingJumps > 0; --m_pendingJumps)
            m_circleBody->ApplyLinearImpulse(b2Vec2(0.0f, Param(JumpImpulse)),
                                             m_circleBody->GetWorldCenter(), true);
    }

    static constexpr float k_friction = 0.8f;
    static constexpr float k_roomHalfSize = 20.0f;
    static constexpr float k_boxFriction = 0.9f;
    static constexpr float k_boxDensity = 3.0f;

    // The conveyor speed a fixture gives a contact whose direction, from the fixture towards
    // the other one, is the world vector `away`.
    static float surfaceSpeed(b2Fixture* fixture, const b2Vec2& away)
    {
        // Any non-zero user data is read as a ConveyorInfo, so fixtures here must store nothing
        // else in it; the boxes leave it zero.
        const auto* info = reinterpret_cast<const ConveyorInfo*>(fixture->GetUserData().pointer);
        if (info == nullptr)
            return 0.0f;
        // The body's frame ties the underside to the body. Upright, the floor lies at -pi/2, about
        // -1.57, inside (-2.36, -0.79); a polygon tipped a quarter turn to the left has it at +-pi
        // and gets no drive.
        b2Vec2 local = fixture->GetBody()->GetLocalVector(away);
        float angle = std::atan2(local.y, local.x);
        return (info->minAngle < angle && angle < info->maxAngle) ? info->tangentSpeed : 0.0f;
    }

    static uintptr_t userData(ConveyorInfo& info) { return reinterpret_cast<uintptr_t>(&info); }

    b2Body* createDriver(const b2Vec2& position, bool fixedRotation)
    {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position = position;
        def.fixedRotation = fixedRotation;
        // Contacts between sleeping bodies get no PreSolve, and writing to a ConveyorInfo wakes
        // nothing, so a sleeping driver would ignore its keys.
        def.allowSleep = false;
        return m_world->CreateBody(&def);
    }

    static void addDriverFixture(b2Body* body, const b2Shape& shape, ConveyorInfo& info)
    {
        b2FixtureDef fd;
        fd.shape = &shape;
        fd.friction = k_friction;
        fd.density = 1.0f;
        fd.userData.pointer = userData(info);
        body->CreateFixture(&fd);
    }

    void createCircle()
    {
        // Fixed rotation keeps the circle's local -y pointing down; if it rolled, the driven arc
        // would turn away from the floor.
        m_circleBody = createDriver(b2Vec2(-5.0f, 10.0f), true);
        b2CircleShape circle;
        circle.m_radius = 2.0f;
        addDriverFixture(m_circleBody, circle, m_circleConveyor);
        NameBody(m_circleBody, "circle");
    }

    void createPolygon()
    {
        b2Body* body = createDriver(b2Vec2(5.0f, 10.0f), false);
        const b2Vec2 vertices[] = {{-2.4f, -2.0f}, {2.4f, -2.0f}, {2.0f, 2.0f}, {-2.0f, 2.0f}};
        b2PolygonShape polygon;
        polygon.Set(vertices, 4);
        addDriverFixture(body, polygon, m_polygonConveyor);
        NameBody(body, "polygon");
    }

    void createRoomAndBelts()
    {
        b2BodyDef def;
        b2Body* ground = m_world->CreateBody(&def);
        b2FixtureDef fd;
        fd.friction = k_friction;
        fd.density = 1.0f;
        addWalledRoom(ground, k_roomHalfSize, fd);

        createBelt(ground, b2Vec2(0.0f, 0.0f), m_upperBeltConveyor);
        // This copy spans x = -9 to 20 around y = 20, below the upper belt's right end at x = 10,
        // so boxes falling off there can land on it.
        createBelt(ground, b2Vec2(10.0f, -10.0f), m_lowerBeltConveyor);
    }

    // The wavy belt from x = -19 to x = 10 around y = 30, moved by `offset`: a run of two-sided
    // edges between neighbouring vertices, solid from above and below, each carrying the belt's
    // surface speed. (A chain would be solid on one side only and let bodies rise through it.)
    void createBelt(b2Body* ground, const b2Vec2& offset, ConveyorInfo& info)
    {
        b2Vec2 vertices[k_beltVertexCount];
        for (int i = 0; i < k_beltVertexCount; ++i)
        {
            // The spacing is 1, so x runs from -19 at i = 0 to 10 at i = 29, and y stays between
            // 29.5 and 30.5.
            float x = static_cast<float>(i) * (30.0f / 30.0f) - 19.0f;
            float y = std::sin(30.0f * x / 30.0f) * 0.5f + 30.0f;
            vertices[i] = b2Vec2(x, y) + offset;
        }
        for (int i = 0; i + 1 < k_beltVertexCount; ++i)
        {
            b2EdgeShape edge;
            edge.SetTwoSided(vertices[i], vertices[i + 1]);
            b2FixtureDef fd;
            fd.shape = &edge;
            fd.density = 0.0f;
            fd.friction = Param(BeltFriction);
            fd.userData.pointer = userData(info);
            ground->CreateFixture(&fd);
        }
    }

    void createBoxes()
    {
        b2PolygonShape box;
        box.SetAsBox(0.4f, 0.5f);
        b2FixtureDef fd;
        fd.shape = &box;
        fd.friction = k_boxFriction;
        fd.density = k_boxDensity;
        for (int i = 0; i < k_boxCount; ++i)
        {
            b2BodyDef def;
            def.type = b2_dynamicBody;
            // Five columns 1 apart hold boxes 0.8 wide. Boxes i and i + 5 share a column and
            // differ by 5/6 in height but are 1 tall, so they start overlapping and the solver
            // pushes them apart.
            def.position.Set(-18.5f + static_cast<float>(i % 5),
                             32.5f + static_cast<float>(i) / 6.0f);
            m_world->CreateBody(&def)->CreateFixture(&fd);
        }
    }
};
