// The physics kit's value types and codes: vectors, quaternions and rigid transforms (the engine's
// own math types under the kit's names, so that nothing is converted at the boundary), the
// error codes its output stream receives and the SDK version it is created with.
#pragma once

#include <cstdint>

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

typedef uint32_t NxU32;
typedef Vector3f NxVec3;
typedef Quaternionf NxQuat;
typedef Matrix3x3f NxMat33;

// A rigid transform: rotation and translation.
struct NxMat34
{
    NxMat34() : M(Matrix3x3f::identity), t(Vector3f::zero) {}
    NxMat34(const NxQuat& rotation, const NxVec3& translation) : t(translation) { QuaternionToMatrix(rotation, M); }

    NxQuat GetRotation() const
    {
        NxQuat q;
        MatrixToQuaternion(M, q);
        return q;
    }

    NxMat33 M;
    NxVec3 t;
};

// The version callers hand to NxCreatePhysicsSDK; another version is refused.
const NxU32 NX_PHYSICS_SDK_VERSION = 0x02080300;

enum NxErrorCode
{
    NXE_NO_ERROR = 0,
    NXE_INVALID_PARAMETER = 1,
    NXE_INVALID_OPERATION = 2,
    NXE_OUT_OF_MEMORY = 3,
    NXE_INTERNAL_ERROR = 4,
    NXE_ASSERTION = 5,
    NXE_DB_INFO = 205,
    // Debug warnings, which the engine does not log.
    NXE_DB_WARNING = 206,
    NXE_DB_PRINT = 208
};

enum NxAssertResponse
{
    NX_AR_CONTINUE = 0,
    NX_AR_IGNORE = 1,
    NX_AR_BREAKPOINT = 2
};
