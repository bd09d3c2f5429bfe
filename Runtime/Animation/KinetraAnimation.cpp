// KinetraAnimation: bone matrices for skinned meshes from an Animator's avatar skeleton, and the
// lookup of mesh bones among the skeleton's nodes.
#include "Runtime/Animation/KinetraAnimation.h"

#include <xmmintrin.h>

#include "Runtime/Filters/Deformation/CalculateSkinMatricesTask.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/kinetra/math/xform.h"
#include "Runtime/kinetra/skeleton/skeleton.h"

PROFILER_INFORMATION(gCalculateSkinningMatrices, "MeshSkinning.CalculateSkinningMatrices", kProfilerRender);

void CalculateSkeletonNodeMatrix(const kinetra::skeleton::SkeletonPose& pose, uint32_t nodeIndex, Matrix4x4f& matrix)
{
    if (nodeIndex >= pose.m_Count)
    {
        matrix.SetIdentity();
        return;
    }
    const math::xform& x = pose.m_X[nodeIndex];
    // The estimate and one Newton step: close to float precision without a square root and a
    // division per bone.
    const float lengthSquared = x.q.x * x.q.x + x.q.y * x.q.y + x.q.z * x.q.z + x.q.w * x.q.w;
    const float estimate = _mm_cvtss_f32(_mm_rsqrt_ss(_mm_set_ss(lengthSquared)));
    const float refined = 0.5f * estimate * (3.0f - lengthSquared * estimate * estimate);
    const Quaternionf rotation(x.q.x * refined, x.q.y * refined, x.q.z * refined, x.q.w * refined);
    matrix.SetTRS(Vector3f(x.t.x, x.t.y, x.t.z), rotation, Vector3f(x.s.x, x.s.y, x.s.z));
}

bool DoCalculateAnimatorSkinMatrices(void* userData)
{
    PROFILER_AUTO(gCalculateSkinningMatrices, nullptr);
    const CalculateSkinMatricesTask& task = *static_cast<const CalculateSkinMatricesTask*>(userData);
    if (task.boneCount <= 0 || task.skeletonPose == nullptr || task.skeletonIndices == nullptr || task.outPose == nullptr)
        return true;
    const kinetra::skeleton::SkeletonPose& pose = *static_cast<const kinetra::skeleton::SkeletonPose*>(task.skeletonPose);
    const size_t count = (size_t)task.boneCount;
    for (size_t i = 0; i < count; ++i)
        CalculateSkeletonNodeMatrix(pose, task.skeletonIndices[i], task.outPose[i]);
    if (task.bindPose != nullptr)
        MultiplyMatrixArrayWithBase4x4REF(&task.rootPose, task.outPose, task.bindPose, task.outPose, count);
    else
        for (size_t i = 0; i < count; ++i)
            task.outPose[i] = MultiplyMatrices4x4(task.rootPose, task.outPose[i]);
    return true;
}
