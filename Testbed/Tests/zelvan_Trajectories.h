/*
 * Runs a scene in which the player fires a box from a rotating launcher and a computed shot sends
 * a ball at a movable target. Step first brings gravity up to date, then draws the predicted path
 * and the computed aim from the same launch values a key press would use, and only then runs the
 * physics. Two firing flags link the keys to Step: while one is false, Step puts that projectile
 * back on its launch point every frame. The builders in the constructor share one fixture
 * definition and depend on their order.
 */
#pragma once

#include "Framework/Test.h"
#include "Tests/BrakedLauncher.h"
#include "Tests/SceneKit.h"

#include <vector>

// The closest hit along a ray, passing over the fixtures of one body.
class TrajectoryRayCastClosestCallback : public b2RayCastCallback
{
  public:
    explicit TrajectoryRayCastClosestCallback(b2Body* ignoreBody) : m_ignoreBody(ignoreBody) {}

    // Box2D reports fixtures in no particular order. Returning -1 skips a fixture, while returning
    // the fraction clips the ray there, so a later report can only be nearer. With hits at 0.8 and
    // then 0.3, the second overwrites the first; in the other order, 0.8 is not reported.
    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal,
                        float fraction) override
    {
        if (fixture->GetBody() == m_ignoreBody)
            return -1.0f;
        m_hit = true;
        m_point = point;
        m_normal = normal;
        return fraction;
    }

    b2Body* m_ignoreBody;
    // Not cleared between casts, so one callback can serve a chain of segments only if the caller
    // stops at the first hit, as drawPredictedPath does.
    bool m_hit = false;
    b2Vec2 m_point{0.0f, 0.0f};
    b2Vec2 m_normal{0.0f, 0.0f};
};

// Predicts projectile paths exactly as the physics step integrates them, and solves for the
// launch velocity that drops the computer's ball into a movable target.
class zelvan_Trajectories : public Test
{
  public:
    enum : int
    {
        LaunchSpeed,
        Gravity,
    };
    // The launch speed is read once, in the constructor, and the a and s keys change it from
    // there; gravity is read again in every Step.
    static constexpr SceneParam k_params[] = {
        {"launchSpeed", "Launch speed at start", 10.0f, k_minLaunchSpeed, k_maxLaunchSpeed,
         ParamTiming::Restart},
        {"gravity", "Gravity (down)", 10.0f, 0.5f, 50.0f, ParamTiming::Live},
    };

    zelvan_Trajectories()
    {
        DeclareParams(k_params);
        // Passed by reference through the builders, so changes carry over: buildRoom raises the
        // friction and buildLauncher the density. Building the projectiles before the launcher
        // would give them density 0.
        b2FixtureDef fd;
        fd.friction = 0.2f;
        fd.density = 0.0f;
        fd.restitution = 0.0f;
        buildRoom(fd);
        buildTarget(fd);
        buildLauncher(fd);
        buildProjectiles(fd);
        // Without this the waiting projectiles would gather falling speed between the frames that
        // put them back.
        m_playerProjectile->SetGravityScale(0.0f);
        m_computerProjectile->SetGravityScale(0.0f);
        m_playerFiring = false;
        m_computerFiring = false;
        m_launchSpeed = Param(LaunchSpeed);
        // Equals the target's starting position, so pressing m before the mouse position changes
        // leaves the target where it is.
        m_mouseWorld.Set(11.0f, 22.0f);
    }

    static Test* Create() { return new zelvan_Trajectories; }

    // n counts physics steps, not seconds.
    b2Vec2 getTrajectoryPoint(const b2Vec2& startingPosition, const b2Vec2& startingVelocity,
                              float n) const
    {
        return trajectoryPoint(startingPosition, startingVelocity, n, m_world->GetGravity());
    }

    float getTimestepsToTop(const b2Vec2& startingVelocity) const
    {
        return stepsToTop(startingVelocity, m_world->GetGravity());
    }

    float getMaxHeight(const b2Vec2& startingPosition, const b2Vec2& startingVelocity) const
    {
        return maxHeightOf(startingPosition, startingVelocity, m_world->GetGravity());
    }

    float calculateVerticalVelocityForHeight(float desiredHeight) const
    {
        return verticalSpeedForHeight(desiredHeight, m_world->GetGravity());
    }

    // The aim is for the ball's centre. Its radius is 0.25 and the rim lies at local y 0, so 0.26
    // leaves a gap of 0.01 above the rim.
    b2Vec2 getComputerTargetPosition() const
    {
        return m_targetBody->GetPosition() + b2Vec2(0.0f, 0.26f);
    }

    // The ball peaks at the target's height just as it reaches the target's near rim.
    b2Vec2 getComputerLaunchVelocity() const
    {
        b2Vec2 target = getComputerTargetPosition();
        float verticalSpeed = calculateVerticalVelocityForHeight(target.y - k_computerLaunch.y);
        float targetX = m_targetBody->GetPosition().x;
        // The near rim is the one facing the launcher: a target at x 11 is left of 15, so the aim
        // is 11.25.
        float edgeX = targetX > k_computerLaunch.x ? targetX - k_rimOffset : targetX + k_rimOffset;
        float steps = verticalSpeed > 0.0f ? getTimestepsToTop(b2Vec2(0.0f, verticalSpeed))
                                           : stepsToFallTo(target.y);
        // A target barely above or level with the launcher leaves (almost) no steps to cover the
        // distance in; one step at least keeps the speed finite.
        steps = b2Max(steps, 1.0f);
        // Distance per step times steps per second gives a speed. For the starting target the
        // distance is 11.25 - 15 = -3.75, and the sign sends the ball left.
        float horizontalSpeed = (edgeX - k_computerLaunch.x) / steps * k_predictionStepsPerSecond;
        return b2Vec2(horizontalSpeed, verticalSpeed);
    }

    void Keyboard(unsigned char key) override
    {
        switch (key)
        {
        case 'q':
            // The launch values are taken at this moment; turning the launcher or changing the
            // speed later does not alter a shot in flight.
            launchProjectile(m_playerProjectile, launchPoint(), m_launcherBody->GetAngle(),
                             launchVelocity());
            m_playerFiring = true;
            break;
        case 'w':
            reset(m_playerProjectile);
            m_playerFiring = false;
            // The flag stays true after landing until this key clears it; the next Step then puts
            // the box back on the launcher.
            break;
        case 'a':
            m_launchSpeed = raisedLaunchSpeed(m_launchSpeed);
            break;
        case 's':
            m_launchSpeed = loweredLaunchSpeed(m_launchSpeed);
            break;
        case 'd':
            launchProjectile(m_computerProjectile, k_computerLaunch, 0.0f,
                             getComputerLaunchVelocity());
            m_computerFiring = true;
            break;
        case 'f':
            reset(m_computerProjectile);
            m_computerFiring = false;
            break;
        case 'm':
            m_targetBody->SetTransform(m_mouseWorld, 0.0f);
            break;
        default:
            Test::Keyboard(key);
        }
    }

    void Step(Settings* settings) override
    {
        // Must come before the predictions, or they would use the old gravity for the frame in
        // which it changes.
        setGravity(Param(Gravity));
        b2Vec2 p = launchPoint();
        b2Vec2 v = launchVelocity();
        if (!m_playerFiring)
            m_playerProjectile->SetTransform(p, m_launcherBody->GetAngle());

        drawPredictedPath(p, v);
        float h = getMaxHeight(p, v);
        m_debugDraw.DrawSegment(b2Vec2(-20.0f, h), b2Vec2(20.0f, h),
                                b2Color(1.0f, 1.0f, 1.0f, 0.5f));
        b2Vec2 u = getComputerLaunchVelocity();
        m_debugDraw.DrawGradientSegment(k_computerLaunch, b2Color(1.0f, 0.0f, 0.0f),
                                        k_computerLaunch + 0.1f * u, b2Color(0.0f, 1.0f, 0.0f));

        if (!m_computerFiring)
            m_computerProjectile->SetTransform(k_computerLaunch, 0.0f);

        Test::Step(settings);
        printTexts();
    }

  protected:
    static constexpr int k_maxPathPoints = 300;
    static constexpr float k_pointSize = 5.0f;
    // Must match the x of the rim vertices in buildTarget.
    static constexpr float k_rimOffset = 0.25f;
    static constexpr float k_roomHalfSize = 20.0f;
    inline static const b2Vec2 k_computerLaunch{15.0f, 5.0f};

    b2Body* m_launcherBody;
    b2Body* m_playerProjectile;
    b2Body* m_computerProjectile;
    b2Body* m_targetBody;
    bool m_playerFiring;
    bool m_computerFiring;
    float m_launchSpeed;

  private:
    // The predicted paths and the computer's aim follow the world's gravity; resting bodies
    // wake to feel the new one.
    void setGravity(float downwards)
    {
        // Waking the bodies every frame would keep them from ever sleeping, so an unchanged value
        // returns early.
        if (m_world->GetGravity().y == -downwards)
            return;
        m_world->SetGravity(b2Vec2(0.0f, -downwards));
        for (b2Body* body = m_world->GetBodyList(); body != nullptr; body = body->GetNext())
            body->SetAwake(true);
    }

    // Steps a ball launched level takes to fall to a height at or below the launch height, so
    // that it passes the near rim there instead of being fired away from the target.
    float stepsToFallTo(float height) const
    {
        // The drop is clamped at 0, so a target above the launch height counts as no fall. A
        // target height of 2.26 gives a drop of 2.74.
        return stepsToFall(b2Max(k_computerLaunch.y - height, 0.0f), m_world->GetGravity());
    }

    b2Vec2 launchPoint() const { return m_launcherBody->GetWorldPoint(b2Vec2(3.0f, 0.0f)); }
    b2Vec2 launchVelocity() const
    {
        // GetWorldVector rotates without moving: at 30 degrees, speed 10 becomes about (8.66, 5).
        return m_launcherBody->GetWorldVector(b2Vec2(m_launchSpeed, 0.0f));
    }

    // Stopped as well, or it would drift a step's travel off the launch point every frame.
    static void reset(b2Body* projectile)
    {
        projectile->SetGravityScale(0.0f);
        projectile->SetAngularVelocity(0.0f);
        projectile->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
    }

    // A dashed line (one segment per pair of points) that stops where the path first hits.
    void drawPredictedPath(const b2Vec2& p, const b2Vec2& v)
    {
        // The box is passed over because in flight it lies on its own path and would cut the
        // prediction short.
        TrajectoryRayCastClosestCallback raycast(m_playerProjectile);
        std::vector<b2Vec2> dashes;
        b2Vec2 lastPoint = p;
        for (int n = 0; n < k_maxPathPoints; ++n)
        {
            b2Vec2 point = getTrajectoryPoint(p, v, static_cast<float>(n));
            // The first point has no predecessor, and Box2D does not accept a ray of zero length.
            if (n > 0)
            {
                m_world->RayCast(&raycast, lastPoint, point);
                if (raycast.m_hit)
                {
                    dashes.push_back(raycast.m_point);
                    break;
                }
            }
            dashes.push_back(point);
            lastPoint = point;
        }
        const b2Color yellow(1.0f, 1.0f, 0.0f);
        // Points 0-1 and 2-3 become dashes and 1-2 a gap; with five points the last has no partner
        // and is left out.
        for (size_t i = 0; i + 1 < dashes.size(); i += 2)
            m_debugDraw.DrawSegment(dashes[i], dashes[i + 1], yellow);

        if (raycast.m_hit)
            m_debugDraw.DrawPoint(raycast.m_point, k_pointSize, b2Color(0.0f, 1.0f, 1.0f));
        m_debugDraw.DrawPoint(m_playerProjectile->GetPosition(), k_pointSize,
                              b2Color(0.0f, 1.0f, 0.0f));
    }

    void addBox(b2Body* body, b2FixtureDef& fd, const b2Vec2& halfExtents, const b2Vec2& center)
    {
        b2PolygonShape box;
        box.SetAsBox(halfExtents.x, halfExtents.y, center, 0.0f);
        // The pointer is good only until this function returns. CreateFixture copies the shape,
        // but the next user of fd must set its own.
        fd.shape = &box;
        body->CreateFixture(&fd);
    }

    void buildRoom(b2FixtureDef& fd)
    {
        // The walls come before the friction is raised, so they are handed 0.2 and the two ledges
        // 0.95.
        addWalledRoom(m_groundBody, k_roomHalfSize, fd);
        fd.friction = 0.95f;
        addBox(m_groundBody, fd, {1.5f, 0.25f}, {3.0f, 35.0f});
        addBox(m_groundBody, fd, {1.5f, 0.25f}, {13.0f, 30.0f});
    }

    // Two triangles forming a chevron whose notch cups the ball.
    void buildTarget(b2FixtureDef& fd)
    {
        b2BodyDef bd;
        // Gravity and collisions do not move a kinematic body, so the target stays where the m key
        // puts it.
        bd.type = b2_kinematicBody;
        bd.position.Set(11.0f, 22.0f);
        m_targetBody = m_world->CreateBody(&bd);
        NameBody(m_targetBody, "target");
        for (float side : {1.0f, -1.0f})
        {
            // For side -1 the winding is reversed, which is harmless because Set computes the hull
            // itself.
            b2Vec2 vertices[3] = {{0.0f, -0.5f}, {side * 0.25f, 0.0f}, {0.0f, -0.25f}};
            b2PolygonShape triangle;
            triangle.Set(vertices, 3);
            fd.shape = &triangle;
            m_targetBody->CreateFixture(&fd);
        }
    }

    // From the launcher on, the shared fixture definition has density 1.
    void buildLauncher(b2FixtureDef& fd)
    {
        fd.density = 1.0f;
        m_launcherBody = createBrakedLauncher(m_world, m_groundBody, b2Vec2(-15.0f, 5.0f), fd);
        NameBody(m_launcherBody, "launcher");
    }

    void buildProjectiles(b2FixtureDef& fd)
    {
        b2BodyDef bd;
        bd.type = b2_dynamicBody;
        // Lasts only until the first Step, which moves both projectiles to their launch points
        // before the physics runs.
        bd.position.Set(0.0f, -5.0f);
        m_playerProjectile = m_world->CreateBody(&bd);
        addBox(m_playerProjectile, fd, {0.5f, 0.5f}, {0.0f, 0.0f});

        m_computerProjectile = m_world->CreateBody(&bd);
        b2CircleShape circle;
        circle.m_radius = 0.25f;
        fd.shape = &circle;
        m_computerProjectile->CreateFixture(&fd);
        NameBody(m_playerProjectile, "box");
        NameBody(m_computerProjectile, "computer's ball");
    }

    void printTexts()
    {
        DrawTextLines({
            "Rotate the circle on the left to change launch direction",
            "Use a/s to change the launch speed",
            "Use q/w to launch and reset the projectile",
            "",
            "Use d/f to launch and reset the computer controlled projectile",
            "Hold down m and use the left mouse button to move the computer's target",
        });
    }
};
