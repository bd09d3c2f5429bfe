// ConfigurableJoint (class ID 153): the kit's D6 joint almost field for field. Along and about the
// three axes of its frame (X the axis, Y the secondary axis made perpendicular to it, Z their
// cross product) each motion is locked, limited or free; it carries soft limits, six drives with
// their targets, projection, axes given in world space instead of the body's, and the option of
// swapping the roles of the two bodies.
#pragma once

#include "Runtime/Dynamics/Joint.h"
#include "Runtime/Math/Quaternion.h"

// Declares a joint whose own fields are the lasting record, while the kit joint is made from them
// and can be dropped and made again. Most setters store a value and pass it to a live kit joint;
// the world-space and swap settings change how the frames and actors are laid out, so they build
// it anew. Deactivating the game object takes the kit joint away, and waking it makes one from
// whatever was stored meanwhile. Transfer, defined here because it is a template, saves and loads
// the same fields in an order of its own.
class NxD6JointDesc;

class ConfigurableJoint : public Joint
{
    REGISTER_DERIVED_CLASS(ConfigurableJoint, Joint)
    DECLARE_OBJECT_SERIALIZE()
public:
    ConfigurableJoint(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass();

    void Reset() override;
    void CalculateGlobalHingeSpace(Vector3f& anchor, Vector3f& axis, Vector3f& normal) override;
    void Create() override;
    void ApplySetupAxesToDesc(int parts) override;
    // A live joint takes the new axis into its normal on both actors, each in that actor's own
    // frame, whether or not the bodies are swapped.
    virtual void SetSecondaryAxis(const Vector3f& axis);

    Vector3f GetSecondaryAxis() const { return m_SecondaryAxis; }
    // Motions, limits, drives and projection reach a live kit joint in place.
    int GetXMotion() const { return m_XMotion; }
    int GetYMotion() const { return m_YMotion; }
    int GetZMotion() const { return m_ZMotion; }
    int GetAngularXMotion() const { return m_AngularXMotion; }
    int GetAngularYMotion() const { return m_AngularYMotion; }
    int GetAngularZMotion() const { return m_AngularZMotion; }
    // 0 locks the motion and 2 frees it; the same numbers serve all six motion setters.
    void SetXMotion(int motion);
    void SetYMotion(int motion);
    void SetZMotion(int motion);
    void SetAngularXMotion(int motion);
    void SetAngularYMotion(int motion);
    void SetAngularZMotion(int motion);
    // A distance, which the kit receives without conversion: 2.5 here is 2.5 there.
    SoftJointLimit GetLinearLimit() const { return m_LinearLimit; }
    // Degrees, returned as they were set even when low lies above high. A low of 45 and a high of
    // -45 stay so here, while the kit's twist limit gets -pi/4 as its low and pi/4 as its high,
    // each with the restitution, spring and damping given alongside it.
    SoftJointLimit GetLowAngularXLimit() const { return m_LowAngularXLimit; }
    SoftJointLimit GetHighAngularXLimit() const { return m_HighAngularXLimit; }
    SoftJointLimit GetAngularYLimit() const { return m_AngularYLimit; }
    SoftJointLimit GetAngularZLimit() const { return m_AngularZLimit; }
    void SetLinearLimit(const SoftJointLimit& limit);
    void SetLowAngularXLimit(const SoftJointLimit& limit);
    void SetHighAngularXLimit(const SoftJointLimit& limit);
    void SetAngularYLimit(const SoftJointLimit& limit);
    void SetAngularZLimit(const SoftJointLimit& limit);
    JointDrive GetXDrive() const { return m_XDrive; }
    JointDrive GetYDrive() const { return m_YDrive; }
    JointDrive GetZDrive() const { return m_ZDrive; }
    JointDrive GetAngularXDrive() const { return m_AngularXDrive; }
    JointDrive GetAngularYZDrive() const { return m_AngularYZDrive; }
    JointDrive GetSlerpDrive() const { return m_SlerpDrive; }
    void SetXDrive(const JointDrive& drive);
    void SetYDrive(const JointDrive& drive);
    void SetZDrive(const JointDrive& drive);
    void SetAngularXDrive(const JointDrive& drive);
    // One drive serves both swing axes: it arrives as the kit's swingDrive.
    void SetAngularYZDrive(const JointDrive& drive);
    void SetSlerpDrive(const JointDrive& drive);
    int GetProjectionMode() const { return m_ProjectionMode; }
    float GetProjectionDistance() const { return m_ProjectionDistance; }
    float GetProjectionAngle() const { return m_ProjectionAngle; }
    int GetRotationDriveMode() const { return m_RotationDriveMode; }
    void SetProjectionMode(int mode);
    void SetProjectionDistance(float distance);
    // Degrees here, radians in the kit: 5 arrives as about 0.0873. The projection distance beside
    // it is not converted.
    void SetProjectionAngle(float degrees);
    // Not a plain switch: 1 and 2 alike set the kit's slerp flag, and 0 clears it.
    void SetRotationDriveMode(int mode);

    // Targets go straight to a live kit joint, unconverted.
    Vector3f GetTargetPosition() const { return m_TargetPosition; }
    Quaternionf GetTargetRotation() const { return m_TargetRotation; }
    Vector3f GetTargetVelocity() const { return m_TargetVelocity; }
    Vector3f GetTargetAngularVelocity() const { return m_TargetAngularVelocity; }
    void SetTargetPosition(const Vector3f& position);
    // The length is kept too: (0, 0, 2, 0) reaches the kit as it is, so a caller who needs a unit
    // quaternion must pass one.
    void SetTargetRotation(const Quaternionf& rotation);
    void SetTargetVelocity(const Vector3f& velocity);
    void SetTargetAngularVelocity(const Vector3f& velocity);

    // Build the kit joint again at once on an active game object; an inactive one only stores
    // them until it is woken.
    bool GetConfiguredInWorldSpace() const { return m_ConfiguredInWorldSpace; }
    bool GetSwapBodies() const { return m_SwapBodies; }
    void SetConfiguredInWorldSpace(bool worldSpace);
    // Swapping puts the connected body's actor at index 0 and this body's at index 1, each with
    // its own anchor and axes. As the kit joint is made again, a pointer from GetJoint() must be
    // fetched anew after the call.
    void SetSwapBodies(bool swap);

    // A live, unbroken kit joint takes the stored motions, limits, drives and projection, its
    // actors and frames kept.
    void ApplyKeepConfigurationSpace();
    void ApplyRebuildConfigurationSpace();
    // Const, so its results can go only into the descriptor and the stored values stay as the user
    // gave them.
    void SetupD6Desc(NxD6JointDesc& desc) const;
    void FinalizeCreateD6(NxD6JointDesc& desc);

private:
    // Field and value have separate type parameters, so an int argument can go into an int32_t
    // field without a cast at the call. The body must be visible wherever this is instantiated.
    template<class T, class Value>
    void StoreAndKeepConfigurationSpace(T& field, const Value& value);

    // The width is fixed because Transfer writes these numbers out; a plain int would tie the
    // stored size to the platform.
    int32_t m_XMotion;
    int32_t m_YMotion;
    int32_t m_ZMotion;
    int32_t m_AngularXMotion;
    int32_t m_AngularYMotion;
    int32_t m_AngularZMotion;
    SoftJointLimit m_LinearLimit;
    SoftJointLimit m_LowAngularXLimit;
    SoftJointLimit m_HighAngularXLimit;
    SoftJointLimit m_AngularYLimit;
    SoftJointLimit m_AngularZLimit;
    JointDrive m_XDrive;
    JointDrive m_YDrive;
    JointDrive m_ZDrive;
    JointDrive m_AngularYZDrive;
    JointDrive m_AngularXDrive;
    JointDrive m_SlerpDrive;
    int32_t m_ProjectionMode;
    float m_ProjectionDistance;
    float m_ProjectionAngle;
    int32_t m_RotationDriveMode;
    bool m_ConfiguredInWorldSpace;
    bool m_SwapBodies;
    Vector3f m_TargetPosition;
    Quaternionf m_TargetRotation;
    Vector3f m_TargetVelocity;
    Vector3f m_TargetAngularVelocity;
    // Declared last yet transferred first. The constructor initialises members in declaration
    // order, so neither order can be read off the other.
    Vector3f m_SecondaryAxis;
};

// The order of these calls is the stored layout and the strings are the stored names, so moving or
// renaming one changes the format. It differs from the declarations: the target position and
// velocity come before the linear drives, the target rotation and angular velocity after them.
template<class TransferFunction>
void ConfigurableJoint::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TransferHead(transfer, true);
    transfer.Transfer(m_SecondaryAxis, "m_SecondaryAxis");
    transfer.Transfer(m_XMotion, "m_XMotion");
    transfer.Transfer(m_YMotion, "m_YMotion");
    transfer.Transfer(m_ZMotion, "m_ZMotion");
    transfer.Transfer(m_AngularXMotion, "m_AngularXMotion");
    transfer.Transfer(m_AngularYMotion, "m_AngularYMotion");
    transfer.Transfer(m_AngularZMotion, "m_AngularZMotion");
    transfer.Transfer(m_LinearLimit, "m_LinearLimit");
    transfer.Transfer(m_LowAngularXLimit, "m_LowAngularXLimit");
    transfer.Transfer(m_HighAngularXLimit, "m_HighAngularXLimit");
    transfer.Transfer(m_AngularYLimit, "m_AngularYLimit");
    transfer.Transfer(m_AngularZLimit, "m_AngularZLimit");
    transfer.Transfer(m_TargetPosition, "m_TargetPosition");
    transfer.Transfer(m_TargetVelocity, "m_TargetVelocity");
    transfer.Transfer(m_XDrive, "m_XDrive");
    transfer.Transfer(m_YDrive, "m_YDrive");
    transfer.Transfer(m_ZDrive, "m_ZDrive");
    transfer.Transfer(m_TargetRotation, "m_TargetRotation");
    transfer.Transfer(m_TargetAngularVelocity, "m_TargetAngularVelocity");
    transfer.Transfer(m_RotationDriveMode, "m_RotationDriveMode");
    transfer.Transfer(m_AngularXDrive, "m_AngularXDrive");
    transfer.Transfer(m_AngularYZDrive, "m_AngularYZDrive");
    transfer.Transfer(m_SlerpDrive, "m_SlerpDrive");
    transfer.Transfer(m_ProjectionMode, "m_ProjectionMode");
    transfer.Transfer(m_ProjectionDistance, "m_ProjectionDistance");
    transfer.Transfer(m_ProjectionAngle, "m_ProjectionAngle");
    // Two single-byte flags in a row; the Align after them pads the stream so that what
    // TransferTail handles starts on a boundary.
    transfer.Transfer(m_ConfiguredInWorldSpace, "m_ConfiguredInWorldSpace");
    transfer.Transfer(m_SwapBodies, "m_SwapBodies");
    transfer.Align();
    TransferTail(transfer);
}
