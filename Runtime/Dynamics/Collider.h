// Collider (class ID 56, abstract): the base of every component that gives its game object a
// collision volume. A live collider owns one kit shape, on the actor of the nearest active
// Rigidbody up its hierarchy or on a static actor of its own, and keeps it in step with the
// Transform, the layer, activation and the attached body; the concrete classes give the shape's
// kind, size and pose.
#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Vector3.h"

class NxShape;
struct NxShapeDesc;
class NxCCDSkeleton;
class Matrix4x4f;
class PhysicMaterial;
class Ray;
class Rigidbody;
class Transform;
struct ProfilerInformation;
struct RaycastHit;

// Transform-changed flag that colliders send themselves: their own centre or direction changed.
enum { kColliderCenterChanged = (int)0x80000000 };

// The samples around kit work on colliders; static colliders are costly to change.
extern ProfilerInformation gStaticColliderCreate;
extern ProfilerInformation gStaticColliderMove;
extern ProfilerInformation gStaticColliderModify;
extern ProfilerInformation gDynamicColliderCreate;

class Collider : public Korva::Component
{
    REGISTER_DERIVED_CLASS(Collider, Korva::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    // The smallest radius or segment a scaled primitive gets, so that a zero size still makes a
    // shape.
    static constexpr float kMinimumSize = 0.00001f;

    Collider(MemLabelId label, ObjectCreationMode mode);
    ~Collider() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void SupportedMessagesDidChange(int supportedMessages) override;
    void Deactivate(DeactivateOperation operation) override;

    static void InitializeClass();
    static void CleanupClass();

    bool GetEnabled() const { return m_Enabled; }
    // Enabling builds the shape from scratch, disabling removes it.
    virtual void SetEnabled(bool enabled);
    virtual bool SupportsMaterial() const { return true; }
    bool GetIsTrigger() const { return m_IsTrigger; }
    virtual void SetIsTrigger(bool trigger);
    // The shape's world bounds; without a shape the Transform's position with no extents.
    virtual AABB GetBounds();
    // Builds the shape; the body given is one to pass over when looking for the attached body.
    virtual void Create(const Rigidbody* ignoreRigidbody) = 0;
    virtual void ScaleChanged() = 0;
    virtual void Cleanup();
    virtual void ReCreate();
    // The shape's pose relative to the body: position and rotation only, never scale.
    virtual bool GetRelativeToParentPositionAndRotation(Transform& transform, Transform& rigidbodyTransform, Matrix4x4f& matrix);
    virtual void TransformChanged(int changeMask);
    // Puts a static shape where the Transform is.
    virtual void FetchPoseFromTransform();
    // A continuous-collision skeleton at the factor of the shape's size; none by default.
    virtual NxCCDSkeleton* CreateCCDSkeleton(float scale);
    NxCCDSkeleton* CreateCCDSkeleton() { return CreateCCDSkeleton(0.5f); }

    PPtr<PhysicMaterial> GetMaterial() const { return m_Material; }
    void SetMaterial(PPtr<PhysicMaterial> material);
    // The kit material index of the material, 0 (the scene's default) without one.
    int GetMaterialIndex() const;

    NxShape* GetShape() const { return m_Shape; }
    // The attached body: the user data of the shape's actor; null without a shape or when static.
    Rigidbody* GetRigidbody() const;
    bool HasActorRigidbody() const { return GetRigidbody() != nullptr; }
    Rigidbody* FindNewAttachedRigidbody(const Rigidbody* ignoreRigidbody);
    void FinalizeCreate(NxShapeDesc& desc, bool setMaterial, const Rigidbody* ignoreRigidbody);
    void RecreateCollider(const Rigidbody* ignoreRigidbody);
    void CreateWithoutIgnoreAttach();
    NxShape* CreateShapeIfNeeded();
    void RigidbodyMassDistributionChanged();
    void UpdateCCDSkeleton();
    // The kit released the shape with its scene.
    virtual void ForgetShape() { m_Shape = nullptr; }

    void FetchPoseFromTransformUtility(const Vector3f& center);
    bool GetRelativeToParentPositionAndRotationUtility(Transform& transform, Transform& rigidbodyTransform, const Vector3f& center, Matrix4x4f& matrix);

    void ClosestPointOnBounds(const Vector3f& position, Vector3f& outPosition, float& outSqrDistance);
    bool Raycast(const Ray& ray, float maxDistance, RaycastHit& hit);

protected:
    // What box, sphere and capsule colliders do after the base's TransformChanged: the new pose
    // relative to the body (and its mass distribution) or in the world, and the new size.
    void FollowTransformChange(int changeMask);
    // A world pose in the frame of the body's Transform without its scale; false (logged) when
    // the result is not finite.
    static bool RelativeToBody(Transform& rigidbodyTransform, const Matrix4x4f& worldPose, Matrix4x4f& matrix);
    // Applies a relative pose to the shape; false (logged) when it is not finite.
    bool ApplyRelativePose(Transform& transform, Rigidbody& body);
    // Places a static shape's whole actor at the pose's position and rotation.
    void MoveStaticActorTo(const Matrix4x4f& pose);
    // Whether the collider's game object is active and the collider enabled.
    bool IsActiveAndEnabled() const;
    Transform* GetTransformPtr() const;
    // The Transform's lossy world scale, which every size carries.
    Vector3f GetWorldScale() const;
    // After a live shape's size changed: the static resize counted in the profiler (a sample of
    // no time), a sleeping body woken to react at once, the skeleton made for the new size and,
    // when the stored size changed (not the scale, whose transform change did it), the body's
    // mass distribution.
    void ShapeResized(bool storedSizeChanged);
    // The world position of a point given in the collider's local space.
    Vector3f WorldPointOf(const Vector3f& local) const;
    // The primitives' own transform change after a new local centre of a live shape.
    void CenterChanged();
    // A skeleton of the points and triangles (three indices each), null without an SDK.
    static NxCCDSkeleton* MakeCCDSkeleton(const Vector3f* points, uint32_t pointCount, const uint32_t* triangles, uint32_t triangleCount);

    PPtr<PhysicMaterial> m_Material;
    NxShape* m_Shape;
    bool m_IsTrigger;
    bool m_Enabled;
};

template<class TransferFunction>
void Collider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if (SupportsMaterial())
        transfer.Transfer(m_Material, "m_Material");
    transfer.Transfer(m_IsTrigger, "m_IsTrigger");
    transfer.Transfer(m_Enabled, "m_Enabled");
    transfer.Align();
}
