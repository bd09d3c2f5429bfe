// The 2D physics world and its manager: the one Box2D world of the process with its shared static
// body, made by the 2D settings' class initialisation and kept across level loads, and the
// Physics2DManager that the core reaches as IPhysics2D: the fixed step with the write-back of awake
// bodies, the interpolation and extrapolation of Transforms between steps, the statistics, and the
// ray, line and overlap queries (Physics2DQueries.cpp).
#pragma once

#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Interfaces/IPhysics2D.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Physics2D/RaycastHit2D.h"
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

class Physics2DManager final : public IPhysics2D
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

    // The queries see the colliders on the layers of layerMask whose Transform's world z lies in
    // [minDepth, maxDepth] (given the other way round, the two are swapped), and triggers only while
    // the 2D settings let queries hit them; each reports a collider at most once. The buffer forms
    // write at most bufferSize results and return how many; the list forms append (ray and line)
    // or replace (3-D ray and overlaps) and return the count they found.
    // Ray and line hits come by fraction along the segment, those containing its start first with
    // fraction 0; a ray of infinite distance reports distances from its origin instead.
    int Raycast(const Vector2f& origin, const Vector2f& direction, float distance, int layerMask, float minDepth, float maxDepth, RaycastHit2D* hits, int bufferSize);
    int RaycastAll(const Vector2f& origin, const Vector2f& direction, float distance, int layerMask, float minDepth, float maxDepth, dynamic_array<RaycastHit2D>& hits);
    int Linecast(const Vector2f& start, const Vector2f& end, int layerMask, float minDepth, float maxDepth, RaycastHit2D* hits, int bufferSize);
    int LinecastAll(const Vector2f& start, const Vector2f& end, int layerMask, float minDepth, float maxDepth, dynamic_array<RaycastHit2D>& hits);
    // A 3-D ray (from a camera, say) meets each collider in the plane z of its Transform, in the
    // order the ray passes those depths; the depth range is the ray's own.
    int GetRayIntersection(const Vector3f& origin, const Vector3f& direction, float distance, int layerMask, RaycastHit2D* hits, int bufferSize);
    int GetRayIntersectionAll(const Vector3f& origin, const Vector3f& direction, float distance, int layerMask, dynamic_array<RaycastHit2D>& hits);
    // Overlaps come by ascending Transform z.
    int OverlapPoint(const Vector2f& point, int layerMask, float minDepth, float maxDepth, Collider2D** colliders, int bufferSize);
    int OverlapPointAll(const Vector2f& point, int layerMask, float minDepth, float maxDepth, dynamic_array<Collider2D*>& colliders);
    int OverlapCircle(const Vector2f& centre, float radius, int layerMask, float minDepth, float maxDepth, Collider2D** colliders, int bufferSize);
    int OverlapCircleAll(const Vector2f& centre, float radius, int layerMask, float minDepth, float maxDepth, dynamic_array<Collider2D*>& colliders);
    // The rectangle with corners a and b, in either order; nothing for a corner that is not finite.
    int OverlapArea(const Vector2f& pointA, const Vector2f& pointB, int layerMask, float minDepth, float maxDepth, Collider2D** colliders, int bufferSize);
    int OverlapAreaAll(const Vector2f& pointA, const Vector2f& pointB, int layerMask, float minDepth, float maxDepth, dynamic_array<Collider2D*>& colliders);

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
