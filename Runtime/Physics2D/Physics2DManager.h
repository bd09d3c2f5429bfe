// The 2D physics world and its manager: the one Box2D world of the process with its shared static
// body, made by the 2D settings' class initialisation and kept across level loads, and the
// Physics2DManager that the core reaches as IPhysics2D: the fixed step with the write-back of awake
// bodies, the interpolation and extrapolation of Transforms between steps, and the statistics.
#pragma once

#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Interfaces/IPhysics2D.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/LinkedList.h"

class b2World;
class b2Body;
class Collider2D;
class CollisionListener2D;
class Rigidbody2D;

// A rigid body that interpolates or extrapolates: its pose before the latest fixed step, and
// whether the next DynamicUpdate leaves it alone (it was just made or moved by something else).
// Owned by its Rigidbody2D.
struct InterpolationInfo2D
{
    explicit InterpolationInfo2D(Rigidbody2D* owner) : node(this), position(0.0f, 0.0f, 0.0f), rotation(Quaternionf::identity), body(owner), skip(1) {}

    ListNode<InterpolationInfo2D> node;
    Vector3f position;
    Quaternionf rotation;
    Rigidbody2D* body;
    int32_t skip;
};

class Physics2DManager : public IPhysics2D
{
public:
    typedef List<InterpolationInfo2D> InterpolatedBodies;

    Physics2DManager();
    ~Physics2DManager();

    void FixedUpdate() override;
    void DynamicUpdate() override;
    void ResetInterpolations() override;
    void GetProfilerStats(Physics2DStats& stats) override;
    ScriptingObjectPtr ConvertCollision2DToScripting(Collision2D* collision) override;

    // Switches the colliders' transform-change handling off while the manager writes Transforms.
    void SetTransformMessageEnabled(bool enabled);
    bool IsTransformMessageEnabled() const { return m_TransformMessageEnabled; }

    void DestroyColliderCollisions(Collider2D* collider);
    void InvalidateColliderCollisions(Collider2D* collider);

    InterpolatedBodies& GetInterpolatedBodies() { return m_InterpolatedBodies; }
    // Entries leave the list without being freed: their rigid bodies own them.
    void UnlinkInterpolatedBodies();

    // A step-profile time in Box2D's milliseconds as the statistics keep it: times 1000000,
    // truncated, saturated to the 32-bit range (0 for NaN).
    static int32_t ScaleProfileTime(float milliseconds);

private:
    dynamic_array<int> m_ColliderClassIDs;
    bool m_TransformMessageEnabled;
    InterpolatedBodies m_InterpolatedBodies;
};

// The world, the shared static body (of colliders without a rigid body and joints without a
// connected body) and the manager; null outside the class initialisation and clean-up.
b2World* GetPhysics2DWorld();
b2Body* GetPhysicsGroundBody();
Physics2DManager* GetPhysics2DManager();
// The world's contact listener with its pair records; it outlives the world.
CollisionListener2D& GetCollisionListener2D();

// The 2D settings' class initialisation and clean-up: make and destroy the world, the manager and
// the player-loop slots. Initialising again while the world exists makes nothing.
void InitializePhysics2DManager();
void CleanupPhysics2DManager();
