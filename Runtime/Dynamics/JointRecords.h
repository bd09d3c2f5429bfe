// The value records that joints (and the wheel collider's suspension) store and hand to scripts:
// a spring, a motor, a pair of hinge limits, a soft limit and a drive, with their stored forms.
// Angles are degrees here; the joints convert them for the physics kit.
#pragma once

#include <cstdint>

#include "Runtime/Serialize/SerializeUtility.h"

// Fields shown in the inspector's simple view, and an integer shown there as a switch.
const TransferMetaFlags kJointFieldMetaFlags = (TransferMetaFlags)2048;
const TransferMetaFlags kIntegerShownAsBoolean = (TransferMetaFlags)256;

struct JointSpring
{
    float spring = 0.0f;
    float damper = 0.0f;
    // Degrees.
    float targetPosition = 0.0f;

    DECLARE_SERIALIZE(JointSpring)

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(spring, "spring", kJointFieldMetaFlags);
        transfer.Transfer(damper, "damper", kJointFieldMetaFlags);
        transfer.Transfer(targetPosition, "targetPosition", kJointFieldMetaFlags);
    }
};

struct JointMotor
{
    // Degrees per second.
    float targetVelocity = 0.0f;
    float force = 0.0f;
    // 0 or 1.
    int32_t freeSpin = 0;

    DECLARE_SERIALIZE(JointMotor)

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(targetVelocity, "targetVelocity", kJointFieldMetaFlags);
        transfer.Transfer(force, "force");
        transfer.Transfer(freeSpin, "freeSpin", kIntegerShownAsBoolean);
    }
};

struct JointLimits
{
    // Degrees. The hardness values are not stored: 0 unless a script sets them.
    float min = 0.0f;
    float minBounce = 0.0f;
    float minHardness = 0.0f;
    float max = 0.0f;
    float maxBounce = 0.0f;
    float maxHardness = 0.0f;

    DECLARE_SERIALIZE(JointLimits)

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(min, "min", kJointFieldMetaFlags);
        transfer.Transfer(max, "max", kJointFieldMetaFlags);
        transfer.Transfer(minBounce, "minBounce", kJointFieldMetaFlags);
        transfer.Transfer(maxBounce, "maxBounce", kJointFieldMetaFlags);
    }
};

struct SoftJointLimit
{
    // Degrees for angular limits, distance units for the linear one.
    float limit = 0.0f;
    float bounciness = 0.0f;
    float spring = 0.0f;
    float damper = 0.0f;

    DECLARE_SERIALIZE(SoftJointLimit)

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(limit, "limit", kJointFieldMetaFlags);
        transfer.Transfer(bounciness, "bounciness", kJointFieldMetaFlags);
        transfer.Transfer(spring, "spring", kJointFieldMetaFlags);
        transfer.Transfer(damper, "damper", kJointFieldMetaFlags);
    }
};

// The drive's mode is the kit's drive type bits: 1 towards the target position or rotation,
// 2 towards the target velocity.
enum JointDriveMode
{
    kJointDriveNone = 0,
    kJointDrivePosition = 1,
    kJointDriveVelocity = 2
};

struct JointDrive
{
    int32_t mode = kJointDriveNone;
    float positionSpring = 0.0f;
    float positionDamper = 0.0f;
    float maximumForce = 3.40282347e+38f;

    DECLARE_SERIALIZE(JointDrive)

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(mode, "mode", kJointFieldMetaFlags);
        transfer.Transfer(positionSpring, "positionSpring", kJointFieldMetaFlags);
        transfer.Transfer(positionDamper, "positionDamper", kJointFieldMetaFlags);
        transfer.Transfer(maximumForce, "maximumForce", kJointFieldMetaFlags);
        // Position drives stored before the force limit existed pushed without one.
        if (transfer.IsOldVersion(1) && mode == kJointDrivePosition)
            maximumForce = 3.40282347e+38f;
    }
};
