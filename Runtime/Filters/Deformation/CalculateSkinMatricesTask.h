// CalculateSkinMatricesTask: what the animation module's skin-matrix job needs to fill one skinned
// renderer's bone matrices from its animator's skeleton pose on a job thread:
// outPose[i] = rootPose × (world matrix of skeleton bone skeletonIndices[i]) × bindPose[i].
#pragma once

#include <cstdint>

#include "Runtime/Math/Matrix4x4.h"

struct CalculateSkinMatricesTask
{
    // The animator's global skeleton pose, as the animation module hands it out; null when the
    // task was not filled.
    const void* skeletonPose = nullptr;
    // One skeleton bone per bind pose.
    const uint16_t* skeletonIndices = nullptr;
    Matrix4x4f rootPose;
    int boneCount = 0;
    // Null when the mesh has no bind poses.
    const Matrix4x4f* bindPose = nullptr;
    // The skinning record's bone matrices.
    Matrix4x4f* outPose = nullptr;
};
