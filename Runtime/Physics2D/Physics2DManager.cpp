// The 2D physics state (the world, its shared static body, contact listener and filter, the
// manager) with its start and end, the player-loop forwarders, and the manager's frame work: the
// fixed step with the write-back of awake bodies and the contact reports after it, the
// interpolation and extrapolation between steps, the reset before the first step of a frame, and
// the statistics.
#include "Runtime/Physics2D/Physics2DManager.h"

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_joint.h>
#include <box2d/b2_world.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics2D/Joint2D.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Profiler/ProfilerStats.h"
#include "bindings/Physics2D/Collision2DBindings.h"

namespace
{
// Owns the process's one Box2D world and carries poses between its bodies and their Transforms.
// Initialize makes the manager, the world and the ground body and hooks three functions into the
// player loop. In a frame, ResetInterpolations puts the true body poses back, FixedUpdate steps
// the world, writes awake bodies to their Transforms and reports contacts, and DynamicUpdate then
// shows blended or extrapolated poses. User data pointers on bodies, fixtures and joints lead back
// to the components. Transform-changed messages are switched off around the manager's own writes,
// so these are not taken for moves made by scripts.
ProfilerInformation gPhysics2DFixedUpdateProfile("Physics2D.FixedUpdate", kProfilerPhysics);
ProfilerInformation gPhysics2DInterpolationProfile("Physics2D.Interpolation", kProfilerPhysics);
ProfilerInformation gPhysics2DSimulateProfile("Physics2D.Simulate", kProfilerPhysics);
ProfilerInformation gPhysics2DUpdateTransformsProfile("Physics2D.UpdateTransforms", kProfilerPhysics);
ProfilerInformation gPhysics2DCallbacksProfile("Physics2D.Callbacks", kProfilerPhysics);
ProfilerInformation gPhysics2DDynamicUpdateProfile("Physics2D.DynamicUpdate", kProfilerPhysics);

// The step used when there is no time manager, 50 steps a second.
const float kDefaultFixedStep2D = 0.02f;
// In radians per second; a slower spin counts as none when extrapolating.
const float kMinimumExtrapolatedSpin = 1e-6f;

// The process's one world and what hangs on it. The listener and the filter are plain objects
// made before the world; the pointers are set between the class initialisation and clean-up.
struct Physics2DState
{
    // Doubles as the mark that the state is initialised: Initialize and the loop functions test
    // it.
    Physics2DManager* manager = nullptr;
    b2World* world = nullptr;
    // Has no fixtures and no user data. Joints without a connected body are tied to it, and loops
    // over the bodies know it by its null user data.
    b2Body* groundBody = nullptr;
    CollisionListener2D listener;
    ContactFilter2D filter;

    void Initialize();
    void Cleanup();
};

Physics2DState g_Physics2DState;

// The player loop's slots; clean-up runs after the last frame, so the manager is there.
void Physics2DUpdate()
{
    if (g_Physics2DState.manager != nullptr)
        g_Physics2DState.manager->DynamicUpdate();
}

void Physics2DFixedUpdate()
{
    if (g_Physics2DState.manager != nullptr)
        g_Physics2DState.manager->FixedUpdate();
}

void Physics2DResetInterpolatedTransformPosition()
{
    if (g_Physics2DState.manager != nullptr)
        g_Physics2DState.manager->ResetInterpolations();
}

void Physics2DState::Initialize()
{
    // A second call changes nothing, so the existing world and the bodies in it stay.
    if (manager != nullptr)
        return;
    manager = KORVA_NEW(Physics2DManager, kMemPhysics)();
    SetIPhysics2D(manager);
    // The settings give the world their gravity when they wake.
    world = KORVA_NEW(b2World, kMemPhysics)(b2Vec2(0.0f, -9.81f));
    // The world only borrows the listener and the filter. As members of this state they outlive
    // it.
    world->SetContactListener(&listener);
    world->SetContactFilter(&filter);
    // The defaults describe a static body at the origin with no rotation, so points local to it
    // are world points.
    const b2BodyDef groundDefinition;
    groundBody = world->CreateBody(&groundDefinition);
    // The slots take plain functions, which carry no object, so each one reaches the manager
    // through the global state.
    gPlayerLoopCallbacks.Physics2DUpdate = &Physics2DUpdate;
    gPlayerLoopCallbacks.Physics2DFixedUpdate = &Physics2DFixedUpdate;
    gPlayerLoopCallbacks.Physics2DResetInterpolatedTransformPosition = &Physics2DResetInterpolatedTransformPosition;
}

// The order matters: the components let go first, while the Box2D lists can still be walked, then
// the listener drops its records, and only then is the world freed.
void Physics2DState::Cleanup()
{
    if (world != nullptr)
    {
        // Rigid bodies and colliders that outlive the world must not reach its freed bodies and
        // fixtures, nor the records the pairs of those colliders, nor joints their freed joints.
        for (b2Joint* joint = world->GetJointList(); joint != nullptr; joint = joint->GetNext())
            if (Joint2D* owner = reinterpret_cast<Joint2D*>(joint->GetUserData().pointer))
                owner->ForgetJoint();
        // The next pointers are read after the calls into the components, so ForgetFixtures and
        // ForgetBody must leave the Box2D objects themselves alone. A collider with several
        // fixtures is told once for each, so ForgetFixtures has to bear repeated calls.
        for (b2Body* body = world->GetBodyList(); body != nullptr; body = body->GetNext())
        {
            for (b2Fixture* fixture = body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
                if (Collider2D* collider = reinterpret_cast<Collider2D*>(fixture->GetUserData().pointer))
                    collider->ForgetFixtures();
            if (Rigidbody2D* rigidbody = reinterpret_cast<Rigidbody2D*>(body->GetUserData().pointer))
                rigidbody->ForgetBody();
        }
        listener.Clear();
        KORVA_DELETE(world, kMemPhysics);
        // The ground body was freed along with the world, so only the pointer is left to clear.
        groundBody = nullptr;
    }
    if (manager != nullptr)
    {
        manager->UnlinkInterpolatedBodies();
        KORVA_DELETE(manager, kMemPhysics);
    }
    // The interface pointer must not outlast the manager it was given in Initialize.
    SetIPhysics2D(nullptr);
}

float FixedStep2D()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFixedDeltaTime() : kDefaultFixedStep2D;
}

// Gives null for a rigid body without a game object or a Transform; callers skip such bodies.
Transform* TransformOfRigidbody2D(const Rigidbody2D& rigidbody)
{
    Korva::GameObject* gameObject = rigidbody.GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->GetComponentT<Transform>() : nullptr;
}

// The angle is in radians, as Box2D gives it, and a quaternion holds half of it: a quarter turn of
// pi/2 gives z and w of about 0.707 each.
Quaternionf RotationAboutZ(float angle)
{
    return Quaternionf(0.0f, 0.0f, std::sin(angle * 0.5f), std::cos(angle * 0.5f));
}

// The Transform's Euler x and y with the body angle as z. A rotation about z alone has Euler x
// and y of 0, and gives the same value without the round trip through Euler angles.
Quaternionf WrittenBackRotation(const Quaternionf& current, float angle)
{
    // The old z angle is dropped in either case, so with no tilt there is nothing to keep from the
    // current rotation.
    if (current.x == 0.0f && current.y == 0.0f)
        return RotationAboutZ(angle);
    const Vector3f euler = QuaternionToEuler(current);
    // Euler angles are in radians here, so the Box2D angle goes in unconverted.
    return EulerToQuaternion(Vector3f(euler.x, euler.y, angle));
}
}

// Null until the state is initialised, so callers that may run earlier have to test it.
b2World* GetPhysics2DWorld()
{
    return g_Physics2DState.world;
}

b2Body* GetPhysicsGroundBody()
{
    return g_Physics2DState.groundBody;
}

Physics2DManager* GetPhysics2DManager()
{
    return g_Physics2DState.manager;
}

// The listener is part of the state itself, so the reference is valid even while there is no
// world.
CollisionListener2D& GetCollisionListener2D()
{
    return g_Physics2DState.listener;
}

void InitializePhysics2DManager()
{
    g_Physics2DState.Initialize();
}

void CleanupPhysics2DManager()
{
    g_Physics2DState.Cleanup();
}

Physics2DManager::Physics2DManager()
    : m_ColliderClassIDs(kMemPhysics)
    , m_TransformMessageEnabled(true)
{
    dynamic_array<int, alignof(int)> classes(kMemTempAlloc);
    // Messages are switched per class, so the manager needs the ID of each kind of collider. The
    // classes must be registered before the manager is made, as the list is not gathered again.
    Object::FindAllDerivedClasses(kCollider2DClassID, classes, true);
    // Copied because the list has to live as long as the manager, while the first array uses the
    // temporary allocator.
    m_ColliderClassIDs.assign(classes.begin(), classes.end());
}

Physics2DManager::~Physics2DManager()
{
    UnlinkInterpolatedBodies();
}

// The nodes stand for rigid bodies that may outlive the manager. Emptying the list first keeps
// them from linking into freed memory.
void Physics2DManager::UnlinkInterpolatedBodies()
{
    m_InterpolatedBodies.clear();
}

// A plain switch and not a counter: the first call with true turns the messages on again however
// many calls turned them off. It covers collider classes only; DynamicUpdate handles Rigidbody2D
// by itself. With no message handler just the flag changes.
void Physics2DManager::SetTransformMessageEnabled(bool enabled)
{
    if (MessageHandler* handler = Korva::GameObject::GetMessageHandlerPtr())
        for (size_t i = 0; i < m_ColliderClassIDs.size(); ++i)
            handler->SetMessageEnabled(kTransformChanged.messageID, m_ColliderClassIDs[i], enabled);
    m_TransformMessageEnabled = enabled;
}

void Physics2DManager::FixedUpdate()
{
    PROFILER_AUTO(gPhysics2DFixedUpdateProfile, nullptr);
    b2World* world = g_Physics2DState.world;
    if (world == nullptr)
        return;

    {
        // The pose before this step is what the frames up to the next one blend from.
        PROFILER_AUTO(gPhysics2DInterpolationProfile, nullptr);
        for (ListNode<InterpolationInfo2D>* node = m_InterpolatedBodies.begin(); node != m_InterpolatedBodies.end(); node = node->GetNext())
        {
            InterpolationInfo2D& info = *node->GetData();
            // Cleared for each listed body, whatever its mode: a body held out of DynamicUpdate
            // takes part again from this step on.
            info.skip = 0;
            // Only interpolation needs a starting pose; extrapolation works from the current pose
            // and velocity. It has to be taken before Step, which overwrites it.
            if (info.body->GetBody() != nullptr && info.body->GetInterpolation() == kInterpolate2D)
            {
                info.position = info.body->GetBodyPosition();
                info.rotation = info.body->GetBodyRotation();
            }
        }
    }

    {
        PROFILER_AUTO(gPhysics2DSimulateProfile, nullptr);
        // Looked up at each step, so changed iteration counts apply from the next one, and the
        // defaults serve when there are no settings.
        const Physics2DSettings* settings = GetPhysics2DSettingsPtr();
        const int velocityIterations = settings != nullptr ? settings->GetVelocityIterations() : (int)Physics2DSettings::kDefaultVelocityIterations;
        const int positionIterations = settings != nullptr ? settings->GetPositionIterations() : (int)Physics2DSettings::kDefaultPositionIterations;
        world->Step(FixedStep2D(), velocityIterations, positionIterations);
    }

    {
        // The simulated plane only: the Transform keeps its z and its tilt about x and y.
        PROFILER_AUTO(gPhysics2DUpdateTransformsProfile, nullptr);
        SetTransformMessageEnabled(false);
        for (b2Body* body = world->GetBodyList(); body != nullptr; body = body->GetNext())
        {
            Rigidbody2D* rigidbody = reinterpret_cast<Rigidbody2D*>(body->GetUserData().pointer);
            // The ground body has no user data, static bodies are not moved by the simulation, and
            // sleeping ones keep the Transform they have.
            if (rigidbody == nullptr || body->GetType() == b2_staticBody || !body->IsAwake())
                continue;
            Transform* transform = TransformOfRigidbody2D(*rigidbody);
            if (transform == nullptr)
                continue;
            Vector3f position;
            Quaternionf rotation;
            // Read first because the simulation knows neither z nor tilt: a body at (3, 4) whose
            // Transform has z 7 is written back as (3, 4, 7).
            transform->GetPositionAndRotation(position, rotation);
            const b2Vec2 origin = body->GetPosition();
            transform->SetPositionAndRotationSafe(Vector3f(origin.x, origin.y, position.z), WrittenBackRotation(rotation, body->GetAngle()));
        }
        // On again before the reports, so that moves made by scripts in their contact handlers
        // reach the colliders.
        SetTransformMessageEnabled(true);
    }

    {
        // Handlers may not destroy what the reports still point at.
        PROFILER_AUTO(gPhysics2DCallbacksProfile, nullptr);
        // The earlier value is put back afterwards, so a caller that had already disabled
        // immediate destruction keeps it disabled.
        const bool disabledBefore = GetDisableImmediateDestruction();
        SetDisableImmediateDestruction(true);
        // Reported here and not from within Step, because Box2D locks the world while stepping and
        // handlers could not create or destroy bodies then.
        g_Physics2DState.listener.ReportCollisions();
        SetDisableImmediateDestruction(disabledBefore);
    }
}

void Physics2DManager::DynamicUpdate()
{
    PROFILER_AUTO(gPhysics2DDynamicUpdateProfile, nullptr);
    MessageHandler* handler = Korva::GameObject::GetMessageHandlerPtr();
    // The poses written below are for display between steps, so neither colliders nor rigid bodies
    // may hear of them as moves.
    SetTransformMessageEnabled(false);
    if (handler != nullptr)
        handler->SetMessageEnabled(kTransformChanged.messageID, kRigidbody2DClassID, false);

    {
        PROFILER_AUTO(gPhysics2DInterpolationProfile, nullptr);
        const TimeManager* time = GetTimeManagerPtr();
        float elapsed = 0.0f;
        // The call also fills in elapsed, the time that extrapolation looks ahead. Without a time
        // manager t is 1 and elapsed 0, so both modes show the body's own pose.
        const float t = time != nullptr ? CalculateFixedStepInterpolation(time->GetCurTime(), time->GetFixedTime(), time->GetFixedDeltaTime(), elapsed) : 1.0f;
        for (ListNode<InterpolationInfo2D>* node = m_InterpolatedBodies.begin(); node != m_InterpolatedBodies.end(); node = node->GetNext())
        {
            InterpolationInfo2D& info = *node->GetData();
            Rigidbody2D& rigidbody = *info.body;
            b2Body* body = rigidbody.GetBody();
            // A body marked to be skipped stays out until the next FixedUpdate clears the mark.
            if (info.skip != 0 || body == nullptr || !body->IsAwake())
                continue;
            Transform* transform = TransformOfRigidbody2D(rigidbody);
            if (transform == nullptr)
                continue;
            if (rigidbody.GetInterpolation() == kInterpolate2D)
            {
                // Blends from the pose before the last step to the present one: from x 2 to x 4
                // with t 0.25 gives 2 * 0.75 + 4 * 0.25 = 2.5. The picture trails the simulation,
                // but both ends of the blend are known.
                transform->SetPositionAndRotationSafe(info.position * (1.0f - t) + rigidbody.GetBodyPosition() * t, Slerp(info.rotation, rigidbody.GetBodyRotation(), t));
            }
            else if (rigidbody.GetInterpolation() == kExtrapolate2D)
            {
                const b2Vec2 origin = body->GetPosition();
                const b2Vec2 velocity = body->GetLinearVelocity();
                const float spin = body->GetAngularVelocity();
                const float angle = std::fabs(spin) >= kMinimumExtrapolatedSpin ? body->GetAngle() + spin * elapsed : body->GetAngle();
                // Assumes constant velocity since the last step: at x 1 and 5 units a second, 0.01
                // s later the body is shown at 1.05. Gravity and contacts are not foreseen; the
                // next step's result replaces the guess. The z comes from the Transform, as Box2D
                // has none.
                const Vector3f position(origin.x + velocity.x * elapsed, origin.y + velocity.y * elapsed, transform->GetPosition().z);
                transform->SetPositionAndRotationSafe(position, RotationAboutZ(angle));
            }
        }
    }

    // Both switches must be on again before scripts next move a Transform, or such moves would go
    // unheard.
    if (handler != nullptr)
        handler->SetMessageEnabled(kTransformChanged.messageID, kRigidbody2DClassID, true);
    SetTransformMessageEnabled(true);
}

void Physics2DManager::ResetInterpolations()
{
    // Last frame's blended pose goes, so that scripts and the step see where the bodies are.
    PROFILER_AUTO(gPhysics2DInterpolationProfile, nullptr);
    for (ListNode<InterpolationInfo2D>* node = m_InterpolatedBodies.begin(); node != m_InterpolatedBodies.end(); node = node->GetNext())
    {
        Rigidbody2D& rigidbody = *node->GetData()->body;
        const b2Body* body = rigidbody.GetBody();
        if (body == nullptr || !body->IsAwake())
            continue;
        // The variant without notification sends no messages, so this method needs none of the
        // switching that the other two do.
        if (Transform* transform = TransformOfRigidbody2D(rigidbody))
            transform->SetPositionAndRotationSafeWithoutNotification(rigidbody.GetBodyPosition(), rigidbody.GetBodyRotation());
    }
}

// Turns milliseconds into whole nanoseconds, held within an int32: 2.5 ms gives 2500000, and
// anything above about 2147 ms gives the largest int32.
int32_t Physics2DManager::ScaleProfileTime(float milliseconds)
{
    // Tested first because a NaN fails both range checks below, and converting it to an integer is
    // undefined.
    if (std::isnan(milliseconds))
        return 0;
    // Computed in double, which holds the int32 bounds exactly; a float cannot hold the upper one.
    const double scaled = (double)milliseconds * 1000000.0;
    if (scaled >= (double)std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (scaled <= (double)std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    // The fraction is cut off towards zero, not rounded.
    return (int32_t)(int64_t)scaled;
}

void Physics2DManager::GetProfilerStats(Physics2DStats& stats)
{
    const b2World* world = g_Physics2DState.world;
    // Without a world the caller's figures stay as they were.
    if (world == nullptr)
        return;
    int active = 0, sleeping = 0, dynamic = 0, kinematic = 0, discrete = 0, continuous = 0;
    int activeShapes = 0, sleepingShapes = 0;
    for (const b2Body* body = world->GetBodyList(); body != nullptr; body = body->GetNext())
    {
        // Static bodies stay out of the splits below. For the rest, active plus sleeping, dynamic
        // plus kinematic, and discrete plus continuous each give the same sum.
        if (body->GetType() == b2_staticBody)
            continue;
        // Counted by walking the list, since Box2D offers no fixture count for a body.
        int shapes = 0;
        for (const b2Fixture* fixture = body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
            ++shapes;
        if (body->IsAwake())
        {
            ++active;
            activeShapes += shapes;
        }
        else
        {
            ++sleeping;
            sleepingShapes += shapes;
        }
        if (body->GetType() == b2_dynamicBody)
            ++dynamic;
        else
            ++kinematic;
        if (body->IsBullet())
            ++continuous;
        else
            ++discrete;
    }
    // Leaves out the ground body but includes other static bodies, so it can exceed active plus
    // sleeping: the ground, one static and three moving bodies give a total of 4 but a sum of 3.
    stats.totalBodyCount = world->GetBodyCount() - 1;
    stats.activeBodyCount = active;
    stats.sleepingBodyCount = sleeping;
    stats.dynamicBodyCount = dynamic;
    stats.kinematicBodyCount = kinematic;
    stats.discreteBodyCount = discrete;
    stats.continuousBodyCount = continuous;
    stats.jointCount = world->GetJointCount();
    // Box2D makes a contact once two bounding boxes overlap, so this also counts pairs that do not
    // touch.
    stats.contactCount = world->GetContactCount();
    stats.activeColliderShapesCount = activeShapes;
    stats.sleepingColliderShapesCount = sleepingShapes;
    // The times are those of the latest Step alone, not a sum over a frame that took several.
    const b2Profile& profile = world->GetProfile();
    stats.stepTime = ScaleProfileTime(profile.step);
    stats.contactTime = ScaleProfileTime(profile.collide);
    stats.solveTime = ScaleProfileTime(profile.solve);
    stats.solveInitialization = ScaleProfileTime(profile.solveInit);
    stats.solveVelocity = ScaleProfileTime(profile.solveVelocity);
    stats.solvePosition = ScaleProfileTime(profile.solvePosition);
    stats.solveBroadphase = ScaleProfileTime(profile.broadphase);
    stats.solveTimeOfImpact = ScaleProfileTime(profile.solveTOI);
}

ScriptingObjectPtr Physics2DManager::ConvertCollision2DToScripting(Collision2D* collision)
{
    return collision != nullptr ? Collision2DToScripting(*collision) : nullptr;
}

// Goes straight to the listener, which exists without a world, so a collider may call this even
// after clean-up.
void Physics2DManager::DestroyColliderCollisions(Collider2D* collider)
{
    g_Physics2DState.listener.DestroyColliderCollisions(collider);
}

void Physics2DManager::InvalidateColliderCollisions(Collider2D* collider)
{
    g_Physics2DState.listener.InvalidateColliderCollisions(collider);
}
