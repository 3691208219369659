#pragma once

// A car seen from above: a chassis and four tires that each apply their own grip, drive,
// rolling drag and spin damping every step. Ground areas under a tire change its traction and
// drag; the scene reports them from its contact callbacks.

#include <box2d/box2d.h>

#include <cstdint>
#include <iterator>
#include <memory>
#include <set>
#include <vector>

enum
{
    CONTROL_LEFT = 0x1,
    CONTROL_RIGHT = 0x2,
    CONTROL_UP = 0x4,
    CONTROL_DOWN = 0x8
};

enum fixtureUserDataTypeR : int32_t
{
    FUDR_GROUND_AREA = 0,
    FUDR_CAR_TIRE = 1
};

// Base of every record hung on a fixture as its user data; the fixture owns it and
// MyDestructionListenerR deletes it when the fixture goes.
class FixtureUserDataR
{
  public:
    explicit FixtureUserDataR(fixtureUserDataTypeR type) : m_type(type) {}
    FixtureUserDataR(const FixtureUserDataR&) = delete;
    FixtureUserDataR& operator=(const FixtureUserDataR&) = delete;
    virtual fixtureUserDataTypeR getType() { return m_type; }
    virtual ~FixtureUserDataR() = default;

  protected:
    fixtureUserDataTypeR m_type;
};

class GroundAreaFUDR : public FixtureUserDataR
{
  public:
    GroundAreaFUDR(float tractionModifier, float dragModifier)
        : FixtureUserDataR(FUDR_GROUND_AREA), m_tractionModifier(tractionModifier),
          m_dragModifier(dragModifier)
    {
    }

    float m_tractionModifier;
    float m_dragModifier;
};

class CarTireFUDR : public FixtureUserDataR
{
  public:
    CarTireFUDR() : FixtureUserDataR(FUDR_CAR_TIRE) {}
};

inline FixtureUserDataR* fixtureRecord(b2Fixture* fixture)
{
    return reinterpret_cast<FixtureUserDataR*>(fixture->GetUserData().pointer);
}

inline void setFixtureRecord(b2Fixture* fixture, FixtureUserDataR* record)
{
    fixture->GetUserData().pointer = reinterpret_cast<uintptr_t>(record);
}

// Frees the records of fixtures the world destroys. Every world that holds a car needs it.
class MyDestructionListenerR : public b2DestructionListener
{
  public:
    void SayGoodbye(b2Joint*) override {}
    void SayGoodbye(b2Fixture* fixture) override
    {
        delete fixtureRecord(fixture);
        setFixtureRecord(fixture, nullptr);
    }
};

namespace topdown_car
{
// The drive and steering formulas assume 60 steps per second whatever the step rate.
constexpr float k_stepsPerSecond = 60.0f;
constexpr float k_tireHalfWidth = 0.5f;
constexpr float k_tireHalfLength = 1.25f;
constexpr float k_tireDensity = 1.0f;
constexpr float k_spinDamping = 0.1f;
constexpr float k_rollingDrag = 0.25f;
constexpr float k_brakeForceShare = 0.5f;
// Below this forward speed the tire grips with half its maximum impulse.
constexpr float k_lateralLimitSpeed = 120.0f;
constexpr float k_lateralLimitGain = 2.0f;
constexpr float k_minLateralShare = 0.5f;

inline b2Vec2 clampLength(b2Vec2 v, float maxLength)
{
    float length = v.Length();
    if (length > maxLength)
        v *= maxLength / length;
    return v;
}

// The velocity part along one body-local axis.
inline b2Vec2 velocityAlong(const b2Body* body, const b2Vec2& localAxis)
{
    b2Vec2 normal = body->GetWorldVector(localAxis);
    return b2Dot(normal, body->GetLinearVelocity()) * normal;
}

const b2Vec2 k_forwardAxis(0.0f, 1.0f);
const b2Vec2 k_lateralAxis(1.0f, 0.0f);
} // namespace topdown_car

class TDRTire
{
  public:
    explicit TDRTire(b2World* world)
    {
        using namespace topdown_car;
        b2BodyDef bodyDef;
        bodyDef.type = b2_dynamicBody;
        m_body = world->CreateBody(&bodyDef);

        b2PolygonShape box;
        box.SetAsBox(k_tireHalfWidth, k_tireHalfLength);
        b2Fixture* fixture = m_body->CreateFixture(&box, k_tireDensity);
        setFixtureRecord(fixture, new CarTireFUDR);
        m_body->GetUserData().pointer = reinterpret_cast<uintptr_t>(this);
    }

    // Destroying the body reports the fixture to the destruction listener and ends its
    // contacts, which may still call removeGroundArea on this tire.
    ~TDRTire() { m_body->GetWorld()->DestroyBody(m_body); }

    TDRTire(const TDRTire&) = delete;
    TDRTire& operator=(const TDRTire&) = delete;

    void setCharacteristics(float maxForwardSpeed, float maxBackwardSpeed, float maxDriveForce,
                            float maxLateralImpulse)
    {
        m_maxForwardSpeed = maxForwardSpeed;
        m_maxBackwardSpeed = maxBackwardSpeed;
        m_maxDriveForce = maxDriveForce;
        m_maxLateralImpulse = maxLateralImpulse;
    }

    void addGroundArea(GroundAreaFUDR* area)
    {
        m_groundAreas.insert(area);
        updateTractionAndDrag();
    }

    void removeGroundArea(GroundAreaFUDR* area)
    {
        m_groundAreas.erase(area);
        updateTractionAndDrag();
    }

    // Overlapping areas give the largest traction and the largest drag among them.
    void updateTractionAndDrag()
    {
        if (m_groundAreas.empty())
        {
            m_currentTraction = 1.0f;
            m_currentDrag = 1.0f;
            return;
        }
        m_currentTraction = 0.0f;
        m_currentDrag = 1.0f;
        for (const GroundAreaFUDR* area : m_groundAreas)
        {
            m_currentTraction = b2Max(m_currentTraction, area->m_tractionModifier);
            m_currentDrag = b2Max(m_currentDrag, area->m_dragModifier);
        }
    }

    b2Vec2 getLateralVelocity() const
    {
        return topdown_car::velocityAlong(m_body, topdown_car::k_lateralAxis);
    }
    b2Vec2 getForwardVelocity() const
    {
        return topdown_car::velocityAlong(m_body, topdown_car::k_forwardAxis);
    }

    // Spin damping and rolling drag.
    void updateFriction()
    {
        using namespace topdown_car;
        float spinImpulse = -k_spinDamping * m_currentTraction * m_body->GetInertia();
        m_body->ApplyAngularImpulse(spinImpulse * m_body->GetAngularVelocity(), true);

        b2Vec2 direction = getForwardVelocity();
        float speed = direction.Normalize();
        float dragMagnitude = -k_rollingDrag * speed * m_currentDrag;
        m_body->ApplyForce(m_currentTraction * dragMagnitude * direction, m_body->GetWorldCenter(),
                           true);
    }

    // Drive towards the speed the keys ask for, and grip against sideways sliding.
    void updateDrive(int controlState)
    {
        using namespace topdown_car;
        int drive = controlState & (CONTROL_UP | CONTROL_DOWN);
        float desiredSpeed = 0.0f;
        if (drive == CONTROL_UP)
            desiredSpeed = m_maxForwardSpeed;
        else if (drive == CONTROL_DOWN)
            desiredSpeed = m_maxBackwardSpeed;

        b2Vec2 forwardNormal = m_body->GetWorldVector(k_forwardAxis);
        float currentSpeed = b2Dot(getForwardVelocity(), forwardNormal);

        float force = 0.0f;
        if (drive != 0)
        {
            if (desiredSpeed > currentSpeed)
                force = m_maxDriveForce;
            else if (desiredSpeed < currentSpeed)
                force = -k_brakeForceShare * m_maxDriveForce;
        }

        b2Vec2 driveImpulse =
            clampLength((force / k_stepsPerSecond) * forwardNormal, m_maxLateralImpulse);

        float lateralLimit =
            b2Max(k_lateralLimitGain * (currentSpeed / k_lateralLimitSpeed) * m_maxLateralImpulse,
                  k_minLateralShare * m_maxLateralImpulse);
        b2Vec2 lateralImpulse =
            clampLength(m_body->GetMass() * -getLateralVelocity(), lateralLimit);

        b2Vec2 total = clampLength(driveImpulse + lateralImpulse, m_maxLateralImpulse);
        m_body->ApplyLinearImpulse(m_currentTraction * total, m_body->GetWorldCenter(), true);
    }

    b2Body* m_body;
    float m_maxForwardSpeed = 0.0f;
    float m_maxBackwardSpeed = 0.0f;
    float m_maxDriveForce = 0.0f;
    float m_maxLateralImpulse = 0.0f;
    std::set<GroundAreaFUDR*> m_groundAreas;
    float m_currentTraction = 1.0f;
    float m_currentDrag = 1.0f;
};

namespace topdown_car
{
constexpr float k_chassisAngularDamping = 5.0f;
constexpr float k_chassisDensity = 0.1f;
const b2Vec2 k_chassisVertices[] = {{1.5f, 0.0f},   {3.0f, 2.5f},  {2.8f, 5.5f},  {1.0f, 10.0f},
                                    {-1.0f, 10.0f}, {-2.8f, 5.5f}, {-3.0f, 2.5f}, {-1.5f, 0.0f}};

constexpr float k_maxForwardSpeed = 300.0f;
constexpr float k_maxBackwardSpeed = -40.0f;
constexpr float k_maxLateralImpulse = 9.0f;

struct TireMount
{
    b2Vec2 anchor;
    float maxDriveForce;
    bool steers;
};
// Rear left, rear right, front left, front right: the order of TDRCar::m_tires.
const TireMount k_tireMounts[] = {
    {{-3.0f, 0.75f}, 950.0f, false},
    {{3.0f, 0.75f}, 950.0f, false},
    {{-3.0f, 8.5f}, 400.0f, true},
    {{3.0f, 8.5f}, 400.0f, true},
};

constexpr float k_lockAngle = 35.0f * b2_pi / 180.0f;
constexpr float k_turnSpeed = 320.0f * b2_pi / 180.0f;
constexpr float k_turnPerStep = k_turnSpeed / k_stepsPerSecond;
} // namespace topdown_car

class TDRCar
{
  public:
    explicit TDRCar(b2World* world)
    {
        using namespace topdown_car;
        b2BodyDef bodyDef;
        bodyDef.type = b2_dynamicBody;
        m_body = world->CreateBody(&bodyDef);
        m_body->SetAngularDamping(k_chassisAngularDamping);

        b2PolygonShape chassis;
        chassis.Set(k_chassisVertices, static_cast<int32>(std::size(k_chassisVertices)));
        m_body->CreateFixture(&chassis, k_chassisDensity);

        b2RevoluteJointDef jointDef;
        jointDef.bodyA = m_body;
        jointDef.enableLimit = true;
        jointDef.lowerAngle = 0.0f;
        jointDef.upperAngle = 0.0f;
        jointDef.localAnchorB.SetZero();

        std::vector<b2RevoluteJoint*> steeringJoints;
        for (const TireMount& mount : k_tireMounts)
        {
            auto tire = std::make_unique<TDRTire>(world);
            tire->setCharacteristics(k_maxForwardSpeed, k_maxBackwardSpeed, mount.maxDriveForce,
                                     k_maxLateralImpulse);
            // Four tires left on top of each other at the origin would kick the car back and
            // turn it away from +y as they push apart, so each starts on its anchor.
            tire->m_body->SetTransform(m_body->GetWorldPoint(mount.anchor), m_body->GetAngle());
            jointDef.bodyB = tire->m_body;
            jointDef.localAnchorA = mount.anchor;
            auto* joint = static_cast<b2RevoluteJoint*>(world->CreateJoint(&jointDef));
            if (mount.steers)
                steeringJoints.push_back(joint);
            m_tires.push_back(std::move(tire));
        }
        m_frontLeftJoint = steeringJoints[0];
        m_frontRightJoint = steeringJoints[1];
    }

    // The tires go in order; the chassis stays in the world and its owner destroys it with the
    // rest.
    ~TDRCar()
    {
        for (std::unique_ptr<TDRTire>& tire : m_tires)
            tire.reset();
    }

    TDRCar(const TDRCar&) = delete;
    TDRCar& operator=(const TDRCar&) = delete;

    // Every tire's top speeds and grip; the rear tires push with rearDriveForce, the steering
    // front ones with frontDriveForce.
    void setTireCharacteristics(float maxForwardSpeed, float maxBackwardSpeed, float rearDriveForce,
                                float frontDriveForce, float maxLateralImpulse)
    {
        for (size_t i = 0; i < m_tires.size(); ++i)
        {
            float driveForce =
                topdown_car::k_tireMounts[i].steers ? frontDriveForce : rearDriveForce;
            m_tires[i]->setCharacteristics(maxForwardSpeed, maxBackwardSpeed, driveForce,
                                           maxLateralImpulse);
        }
    }

    void update(int controlState)
    {
        for (const std::unique_ptr<TDRTire>& tire : m_tires)
            tire->updateFriction();
        for (const std::unique_ptr<TDRTire>& tire : m_tires)
            tire->updateDrive(controlState);
        steer(controlState);
    }

    b2Vec2 getForwardVelocity() const
    {
        return topdown_car::velocityAlong(m_body, topdown_car::k_forwardAxis);
    }

    b2Body* m_body;
    std::vector<std::unique_ptr<TDRTire>> m_tires;
    b2RevoluteJoint* m_frontLeftJoint;
    b2RevoluteJoint* m_frontRightJoint;

  private:
    // The joint limits, not motors, hold the front wheels at the steering angle; the right
    // wheel follows the left one.
    void steer(int controlState)
    {
        using namespace topdown_car;
        int steering = controlState & (CONTROL_LEFT | CONTROL_RIGHT);
        float desiredAngle = 0.0f;
        if (steering == CONTROL_LEFT)
            desiredAngle = k_lockAngle;
        else if (steering == CONTROL_RIGHT)
            desiredAngle = -k_lockAngle;

        float angleNow = m_frontLeftJoint->GetJointAngle();
        float angleToTurn = b2Clamp(desiredAngle - angleNow, -k_turnPerStep, k_turnPerStep);
        float newAngle = angleNow + angleToTurn;
        m_frontLeftJoint->SetLimits(newAngle, newAngle);
        m_frontRightJoint->SetLimits(newAngle, newAngle);
    }
};
