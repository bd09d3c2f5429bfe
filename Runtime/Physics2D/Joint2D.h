// Joint2D: the abstract engine class with class ID 230, derived from Behaviour, the base of the
// 2D joints. A joint holds at most one Box2D joint between the body of its own game object's
// Rigidbody2D (body A) and the connected rigid body's or, without one, the world's shared static
// body (body B). Anchors are kept unscaled; each build scales them by the bodies' Transforms.
#pragma once

#include <cmath>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Vector2.h"

class Rigidbody2D;
class b2Body;
class b2Joint;
struct b2JointDef;
struct b2Vec2;

// Shared by the joints' setters and consistency checks.
const float kJointDegreesToRadians2D = 0.017453292f;
const float kJointGeneralBound2D = 1000000.0f;
const float kJointAngleBound2D = 359.9999f;
const float kJointMinimumDistance2D = 0.005f;
const float kJointDefaultMotorForce2D = 10000.0f;
const float kJointUnknownReferenceAngle2D = INFINITY;

// Below the lower bound gives the lower bound, else above the upper gives the upper.
inline float ClampJointValue2D(float value, float lower, float upper)
{
    if (value < lower)
        return lower;
    if (value > upper)
        return upper;
    return value;
}

class Joint2D : public Behaviour
{
    REGISTER_DERIVED_CLASS(Joint2D, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    Joint2D(MemLabelId label, ObjectCreationMode mode);
    ~Joint2D() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void Deactivate(DeactivateOperation operation) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // Each joint fills its definition and ends with FinalizeCreateJoint.
    virtual void Create() = 0;
    // Destroys the Box2D joint and, on an active game object with the joint enabled, builds it.
    virtual void ReCreate();
    // Destroys the Box2D joint, if any; a second call finds nothing left.
    void Cleanup();
    // The world went away with the joint in it.
    void ForgetJoint() { m_Joint = nullptr; }
    // A body the joint ties changed its mass.
    virtual void BodyMassChanged() {}

    // Store; a live joint is built again with the new anchor.
    virtual void SetAnchor(const Vector2f& anchor);
    virtual void SetConnectedAnchor(const Vector2f& anchor);
    const Vector2f& GetAnchor() const { return m_Anchor; }
    const Vector2f& GetConnectedAnchor() const { return m_ConnectedAnchor; }

    // Both build the joint again, live or not.
    void SetConnectedBody(const PPtr<Rigidbody2D>& body);
    const PPtr<Rigidbody2D>& GetConnectedBody() const { return m_ConnectedRigidBody; }
    void SetCollideConnected(bool collide);
    bool GetCollideConnected() const { return m_CollideConnected; }

    b2Joint* GetJoint() const { return m_Joint; }

protected:
    bool HasActiveGameObject() const;
    bool IsActiveAndEnabled() const;
    // Each made to exist first; body B is the shared static body without a usable connection.
    b2Body* FetchBodyA() const;
    b2Body* FetchBodyB() const;
    // The anchors scaled by the lossy world scale of their game objects; the connected anchor
    // stays a world point on the static body.
    void GetLocalAnchors(b2Vec2& anchorA, b2Vec2& anchorB) const;
    // Bodies, collide flag and user data in; the joint is created unless it would tie a body to
    // itself.
    void FinalizeCreateJoint(b2JointDef& definition);
    // An anchor with an infinite or NaN component becomes (0, 0).
    void CheckAnchorsConsistency();
    // Hinge and slider: the reference angle a rebuild keeps, positive infinity when the joint
    // is not live (a new build then takes the bodies' current relative angle).
    float ReferenceAngleToKeep() const;
    // The kept reference angle, else body B's angle minus body A's.
    float ReferenceAngleForBuild(float kept) const;
    void ResetAnchors();

    template<class TransferFunction>
    void TransferAnchors(TransferFunction& transfer);

    Vector2f m_Anchor;
    Vector2f m_ConnectedAnchor;

private:
    Rigidbody2D* ResolveConnectedBody() const;

    PPtr<Rigidbody2D> m_ConnectedRigidBody;
    bool m_CollideConnected;
    b2Joint* m_Joint;
};

template<class TransferFunction>
void Joint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_CollideConnected, "m_CollideConnected");
    transfer.Align();
    transfer.Transfer(m_ConnectedRigidBody, "m_ConnectedRigidBody");
}

template<class TransferFunction>
void Joint2D::TransferAnchors(TransferFunction& transfer)
{
    transfer.Transfer(m_Anchor, "m_Anchor");
    transfer.Transfer(m_ConnectedAnchor, "m_ConnectedAnchor");
}
