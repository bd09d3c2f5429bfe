// Joint (class ID 57, abstract): ties the Rigidbody of its game object to a connected body, or to
// the world, through one kit joint. It owns what the joint kinds share: the common stored fields,
// the kit joint's life (made, updated in place, released and rebuilt when its actors change), the
// kit frames from the anchors and axes, and the break limits. Each kind fills its own kit
// descriptor (JointKit.h holds the pattern they follow).
#pragma once

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Dynamics/JointRecords.h"
#include "Runtime/Math/Vector3.h"

class NxJoint;
class NxJointDesc;
class Rigidbody;
class Transform;

class Joint : public Korva::Component
{
    REGISTER_DERIVED_CLASS(Joint, Korva::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    // The parts of the frames that SetupAxes writes.
    enum
    {
        kSetupAxes = 1,
        kSetupAnchors = 2,
        kSetupAxesAndAnchors = 3
    };

    // An axis whose squared length is below this stands for the default axis (1, 0, 0).
    static constexpr float kSmallestAxis = 0.00001f;

    Joint(MemLabelId label, ObjectCreationMode mode);
    ~Joint() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Deactivate(DeactivateOperation operation) override;
    void CheckConsistency() override;
    void Reset() override;

    // Store, then push the frames they change into a live kit joint of an active game object.
    virtual void SetAxis(const Vector3f& axis);
    virtual void SetAnchor(const Vector3f& anchor);
    virtual void SetConnectedAnchor(const Vector3f& anchor);
    virtual void SetAutoConfigureConnectedAnchor(bool autoConfigure);
    // The joint's world anchor, axis and normal: the anchor through the whole Transform, the axis
    // and the normal (the axis crossed with the anchor, made perpendicular) through its rotation.
    virtual void CalculateGlobalHingeSpace(Vector3f& anchor, Vector3f& axis, Vector3f& normal);
    // Builds the kit joint or updates the live one in place.
    virtual void Create() = 0;
    // Pushes the frames recomputed for the parts into the live kit joint.
    virtual void ApplySetupAxesToDesc(int parts) = 0;

    PPtr<Rigidbody> GetConnectedBody() const { return m_ConnectedBody; }
    // Builds the kit joint again on an active game object when the actors differ.
    void SetConnectedBody(PPtr<Rigidbody> body);
    Vector3f GetAxis() const { return m_Axis; }
    Vector3f GetAnchor() const { return m_Anchor; }
    Vector3f GetConnectedAnchor() const { return m_ConnectedAnchor; }
    bool GetAutoConfigureConnectedAnchor() const { return m_AutoConfigureConnectedAnchor; }
    float GetBreakForce() const { return m_BreakForce; }
    float GetBreakTorque() const { return m_BreakTorque; }
    void SetBreakForce(float force);
    void SetBreakTorque(float torque);

    // The connected anchor in the world; with autoConfigure it is first put where the anchor is.
    Vector3f CalculateGlobalConnectedAnchor(bool autoConfigure);
    // Writes the kit frames of the parts into the descriptor, each frame in the slot of its own
    // actor: the own body's frame in its actor's space, the other in the connected body's or,
    // with no actor there, in the world.
    void SetupAxes(NxJointDesc& desc, int parts);
    // The end of every kind's Create: break limits, user data and actors (the own body second
    // when swapActors), the live kit joint released when its actors changed, and fresh frames
    // for a new one. False when the game object is inactive or has no body to tie: no kit joint.
    bool FinalizeCreateImpl(NxJointDesc& desc, bool swapActors);

    // +infinity (never breaking) as the kit takes it: the largest finite float.
    static float ToNovodexInfinity(float value);
    // Degrees to the kit's radians and back, in single precision as stored values expect.
    static float ToKitAngle(float degrees);
    static float FromKitAngle(float radians);

    NxJoint* GetJoint() const { return m_Joint; }
    // The kit released the joint (it broke, or its scene went).
    void ForgetJoint();
    // Releases the live kit joint through its scene.
    void ReleaseJoint();

protected:
    // The stored heads every kind begins with after the component's own fields, and the tail it
    // ends with.
    template<class TransferFunction>
    void TransferConnectedBody(TransferFunction& transfer);
    template<class TransferFunction>
    void TransferHead(TransferFunction& transfer, bool withAxis);
    template<class TransferFunction>
    void TransferTail(TransferFunction& transfer);

    // The Create and update patterns of the kinds, defined in JointKit.h.
    template<class KindJoint, class KindDesc>
    void SaveSimulatingJoint(KindDesc& desc) const;
    template<class KindJoint, class KindDesc>
    void FinishCreate(KindDesc& desc, bool swapActors, bool replaceBroken);
    template<class KindJoint, class KindDesc, class Adjust>
    void ApplySetupAxesPattern(int parts, Adjust adjust);
    template<class KindJoint, class KindDesc, class Change>
    void ChangeLiveJoint(Change change);

    // The world anchor, and the axis with a second axis made perpendicular to it, turned by the
    // Transform unless they are world directions; false without a Transform.
    bool CalculateSpaceFromAxes(const Vector3f& secondAxis, bool axesInWorld, Vector3f& anchor, Vector3f& axis, Vector3f& normal);
    Vector3f GetPrimaryAxis() const;
    bool IsGameObjectActive() const;
    Transform* GetTransformPtr() const;
    Rigidbody* GetOwnBody() const;
    // The connected body's Transform when the reference resolves.
    Transform* GetConnectedTransform() const;

    NxJoint* m_Joint;
    bool m_AutoConfigureConnectedAnchor;
    Vector3f m_Anchor;
    Vector3f m_ConnectedAnchor;
    Vector3f m_Axis;
    bool m_DidSetupAxes;
    float m_BreakForce;
    float m_BreakTorque;
    PPtr<Rigidbody> m_ConnectedBody;
};

template<class TransferFunction>
void Joint::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

template<class TransferFunction>
void Joint::TransferConnectedBody(TransferFunction& transfer)
{
    transfer.Transfer(m_ConnectedBody, "m_ConnectedBody", kJointFieldMetaFlags);
}

template<class TransferFunction>
void Joint::TransferHead(TransferFunction& transfer, bool withAxis)
{
    TransferConnectedBody(transfer);
    transfer.Transfer(m_Anchor, "m_Anchor", kJointFieldMetaFlags);
    if (withAxis)
        transfer.Transfer(m_Axis, "m_Axis", kJointFieldMetaFlags);
    transfer.Transfer(m_AutoConfigureConnectedAnchor, "m_AutoConfigureConnectedAnchor", kJointFieldMetaFlags);
    transfer.Align();
    transfer.Transfer(m_ConnectedAnchor, "m_ConnectedAnchor", kJointFieldMetaFlags);
}

template<class TransferFunction>
void Joint::TransferTail(TransferFunction& transfer)
{
    transfer.Transfer(m_BreakForce, "m_BreakForce");
    transfer.Transfer(m_BreakTorque, "m_BreakTorque");
}
