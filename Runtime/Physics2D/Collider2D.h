// Collider2D: the abstract engine class with class ID 53, derived from Behaviour, the base of the
// 2D colliders. A collider turns its shape into Box2D fixtures on the body of the nearest usable
// Rigidbody2D (its own game object's or an ancestor's) or, without one, on the world's shared
// static body. It never edits live fixtures: every change destroys them and builds them again.
#pragma once

#include <cmath>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Physics2D/PhysicsMaterial2D.h"

class Matrix4x4f;
class Rigidbody2D;
class b2Body;
class b2Fixture;
class b2Shape;
struct b2FixtureDef;

// Both components finite: a shape with an infinite or NaN component must not reach Box2D.
inline bool IsFinite2D(const Vector2f& value)
{
    return std::isfinite(value.x) && std::isfinite(value.y);
}

class Collider2D : public Behaviour
{
    REGISTER_DERIVED_CLASS(Collider2D, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    Collider2D(MemLabelId label, ObjectCreationMode mode);
    ~Collider2D() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void Deactivate(DeactivateOperation operation) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    static void InitializeClass();
    static void CleanupClass();

    // Each concrete collider: Cleanup, then on an active game object its shapes on the body
    // CalculateColliderTransformation chooses, never the excluded rigid body's.
    virtual void Create(const Rigidbody2D* ignoreRigidbody) = 0;
    // Builds again when the game object is active and the collider enabled; destroys otherwise.
    void RecreateCollider(const Rigidbody2D* ignoreRigidbody);
    // Destroys the fixtures; a second call finds nothing left to do.
    void Cleanup();
    // The world went away with the fixtures in it.
    void ForgetFixtures();

    bool GetIsTrigger() const { return m_IsTrigger; }
    void SetIsTrigger(bool trigger);
    // Live fixtures keep the friction and bounciness they were built with.
    const PPtr<PhysicsMaterial2D>& GetMaterial() const { return m_Material; }
    void SetMaterial(const PPtr<PhysicsMaterial2D>& material) { m_Material = material; }

    // The rigid body the fixtures sit on; null on the shared static body or without fixtures.
    Rigidbody2D* GetRigidbody() const;
    bool OverlapPoint(const Vector2f& point) const;
    const dynamic_array<b2Fixture*>& GetFixtures() const { return m_Fixtures; }
    // The shapes scripts count: one per fixture, unless a collider's fixtures make one shape.
    virtual int GetShapeCount() const { return (int)m_Fixtures.size(); }
    bool UsesGroundBody() const { return m_UsesGroundBody; }

    // The body the fixtures go on and the matrix from the collider's unscaled local frame into
    // that body's frame.
    void CalculateColliderTransformation(const Rigidbody2D* ignoreRigidbody, b2Body** body, Matrix4x4f* matrix);
    // Completes the definition (material, density, trigger, user data) and creates one fixture,
    // or one per shape of the array.
    void FinalizeCreate(b2FixtureDef& definition, b2Body* body, const dynamic_array<b2Shape*>* shapes = nullptr);
    // One fixture of the shape, from Box2D's default definition.
    void FinalizeCreate(const b2Shape& shape, b2Body* body);
    void UpdateLocalTransform();
    bool HasLocalTransformChanged() const;
    void TransformChanged(int changeMask);

protected:
    void Rebuild() { Create(nullptr); }
    // The start of every Create: the old fixtures go; false when the game object cannot have
    // any, else the body the shapes go on and the matrix into its frame.
    bool BeginCreate(const Rigidbody2D* ignoreRigidbody, b2Body*& body, Matrix4x4f& matrix);
    bool HasActiveGameObject() const;
    // Fixtures exist only while the collider is enabled on an active game object.
    bool IsActiveAndEnabled() const;
    // The collider Transform's lossy world scale, x and y.
    Vector2f GetScale2D() const;
    // A point of the shape in the collider's local units: scaled, then carried by the matrix of
    // CalculateColliderTransformation into the body's frame.
    static Vector2f ToBodyFrame(const Matrix4x4f& matrix, const Vector2f& scale, const Vector2f& point);
    // A shape that cannot be built (a component that is not finite) leaves the collider without
    // fixtures until a later build can make it.
    void LeaveUnbuilt() { m_UsesGroundBody = false; }

    PPtr<PhysicsMaterial2D> m_Material;
    bool m_IsTrigger;

private:

    bool m_UsesGroundBody;
    dynamic_array<b2Fixture*> m_Fixtures;
    Vector3f m_CachedLocalPosition;
    Quaternionf m_CachedLocalRotation;
    bool m_CachedLocalTransformValid;
};

template<class TransferFunction>
void Collider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Material, "m_Material");
    transfer.Transfer(m_IsTrigger, "m_IsTrigger");
    transfer.Align();
}
