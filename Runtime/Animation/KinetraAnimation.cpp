// KinetraAnimation: bone matrices for skinned meshes from an Animator's avatar skeleton, and the
// lookup of mesh bones among the skeleton's nodes.
#include "Runtime/Animation/KinetraAnimation.h"

#include <xmmintrin.h>

#include <string>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Deformation/CalculateSkinMatricesTask.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/kinetra/animation/avatar.h"
#include "Runtime/kinetra/math/xform.h"
#include "Runtime/kinetra/memory/kinetraallocator.h"
#include "Runtime/kinetra/skeleton/skeleton.h"
#include "Runtime/kinetra/skeleton/skeletonpose.h"

// Lets skinned meshes take their bones from an Animator's skeleton pose instead of from
// Transforms. PathHashesToIndices turns the mesh's bone hashes into node indices; these then go
// either into the skin-matrix job, together with the global pose, or into the main-thread path,
// which can pose the avatar's default when no global pose exists yet. Both paths build each matrix
// with CalculateSkeletonNodeMatrix. The single instance has to be registered by InitializeClass
// before it can be reached through the animation interface.
PROFILER_INFORMATION(gCalculateSkinningMatrices, "MeshSkinning.CalculateSkinningMatrices", kProfilerRender);

void CalculateSkeletonNodeMatrix(const kinetra::skeleton::SkeletonPose& pose, uint32_t nodeIndex, Matrix4x4f& matrix)
{
    // Writes the matrix even for a bad index, so callers that fill whole arrays leave no element
    // unset.
    if (nodeIndex >= pose.m_Count)
    {
        matrix.SetIdentity();
        return;
    }
    const math::xform& x = pose.m_X[nodeIndex];
    // The estimate and one Newton step: close to float precision without a square root and a
    // division per bone.
    const float lengthSquared = x.q.x * x.q.x + x.q.y * x.q.y + x.q.z * x.q.z + x.q.w * x.q.w;
    // The hardware estimate is good to about 12 bits, and the step below roughly doubles that. For
    // a squared length of 4 and an estimate of 0.4999, it gives 0.5 × 0.4999 × (3 − 4 × 0.2499) ≈
    // 0.49999997, against an exact 0.5.
    const float estimate = _mm_cvtss_f32(_mm_rsqrt_ss(_mm_set_ss(lengthSquared)));
    const float refined = 0.5f * estimate * (3.0f - lengthSquared * estimate * estimate);
    const Quaternionf rotation(x.q.x * refined, x.q.y * refined, x.q.z * refined, x.q.w * refined);
    matrix.SetTRS(Vector3f(x.t.x, x.t.y, x.t.z), rotation, Vector3f(x.s.x, x.s.y, x.s.z));
}

// Works in two passes over the output array: first the node matrices, then the root and bind poses
// multiplied onto them in place. The result is true on every path, including the one with nothing
// to do.
bool DoCalculateAnimatorSkinMatrices(void* userData)
{
    PROFILER_AUTO(gCalculateSkinningMatrices, nullptr);
    const CalculateSkinMatricesTask& task = *static_cast<const CalculateSkinMatricesTask*>(userData);
    // A missing pose, index list or output leaves the output as it was. A missing bind pose is not
    // refused here, because it has its own branch below.
    if (task.boneCount <= 0 || task.skeletonPose == nullptr || task.skeletonIndices == nullptr || task.outPose == nullptr)
        return true;
    // The pose travels as a plain pointer, as GetGlobalSpaceSkeletonPose hands it out, so the type
    // named in this cast must match that method.
    const kinetra::skeleton::SkeletonPose& pose = *static_cast<const kinetra::skeleton::SkeletonPose*>(task.skeletonPose);
    const size_t count = (size_t)task.boneCount;
    for (size_t i = 0; i < count; ++i)
        CalculateSkeletonNodeMatrix(pose, task.skeletonIndices[i], task.outPose[i]);
    // The output serves as input here, so this has to follow the loop that fills it. Without bind
    // poses the result is root × node, which places the bones themselves and not the mesh vertices
    // bound to them.
    if (task.bindPose != nullptr)
        MultiplyMatrixArrayWithBase4x4REF(&task.rootPose, task.outPose, task.bindPose, task.outPose, count);
    else
        for (size_t i = 0; i < count; ++i)
            task.outPose[i] = MultiplyMatrices4x4(task.rootPose, task.outPose[i]);
    return true;
}

// The interface ------------------------------------------------------------------------------------

KinetraAnimation* KinetraAnimation::s_Instance = nullptr;

void KinetraAnimation::InitializeClass()
{
    // A repeated call keeps the existing instance and just registers it again.
    if (s_Instance == nullptr)
        s_Instance = KORVA_NEW(KinetraAnimation, kMemAnimation)();
    SetAnimationInterface(s_Instance);
}

void KinetraAnimation::CleanupClass()
{
    // Only our own instance is taken out: a test may have put a stand-in in its place.
    if (GetAnimationInterface() == s_Instance)
        SetAnimationInterface(nullptr);
    // Deleted after the interface was cleared, so the interface does not keep pointing at a freed
    // object.
    if (s_Instance != nullptr)
        KORVA_DELETE(s_Instance, kMemAnimation);
}

const void* KinetraAnimation::GetGlobalSpaceSkeletonPose(const Korva::Component& animator)
{
    // The cast is unchecked: the component passed in has to be an Animator. This holds for the
    // other methods that take a component too.
    return static_cast<const Animator&>(animator).GetGlobalSpaceSkeletonPose();
}

bool KinetraAnimation::CalculateWorldSpaceMatricesMainThread(Korva::Component& animator, const uint16_t* boneIndices, size_t count, Matrix4x4f* matrices)
{
    return CalculateWordSpaceMatrices(static_cast<Animator&>(animator), boneIndices, matrices, count);
}

IAnimation::CalculateAnimatorSkinMatricesFunc* KinetraAnimation::GetCalculateAnimatorSkinMatricesFunc()
{
    return &DoCalculateAnimatorSkinMatrices;
}

bool KinetraAnimation::PathHashesToIndices(Korva::Component& component, const uint32_t* pathHashes, size_t count, uint16_t* indices)
{
    Animator& animator = static_cast<Animator&>(component);
    // With the bone Transforms in place the renderer skins from them.
    if (animator.GetHasTransformHierarchy())
        return false;
    const kinetra::animation::AvatarConstant* constant = animator.GetAvatarConstant();
    if (constant == nullptr || constant->m_AvatarSkeleton.IsNull())
        return false;
    // Tested after the skeleton, so an empty request succeeds on a usable avatar and still fails
    // on one without a skeleton.
    if (count == 0)
        return true;
    const kinetra::skeleton::Skeleton* skeleton = constant->m_AvatarSkeleton.Get();
    for (size_t i = 0; i < count; ++i)
    {
        const int32_t node = kinetra::skeleton::SkeletonFindNode(skeleton, pathHashes[i]);
        if (node != -1)
        {
            indices[i] = (uint16_t)node;
            continue;
        }
        // The first miss ends the lookup. If the third of five hashes is unknown, the first two
        // indices are filled, the third is 65535 and the last two stay untouched, so callers must
        // heed the false result.
        indices[i] = 0xFFFF;
        const Avatar* avatar = animator.GetAvatar();
        const char* name = avatar != nullptr ? avatar->GetName() : animator.GetName();
        const std::string message = Format(
            "The input bones do not match the skeleton of the Avatar(%s).\nPlease check if the Avatar is generated in optimized mode, or if the Avatar is valid for the attached SkinnedMeshRenderer.",
            name);
        if (avatar != nullptr)
            ErrorStringObject(message.c_str(), avatar);
        else
            ErrorStringObject(message.c_str(), &animator);
        return false;
    }
    return true;
}

bool CalculateWordSpaceMatrices(Animator& animator, const uint16_t* boneIndices, Matrix4x4f* matrices, size_t count)
{
    // An existing global pose is used as it is; the Transform is not read on this path.
    if (const kinetra::skeleton::SkeletonPose* pose = animator.GetGlobalSpaceSkeletonPose())
    {
        for (size_t i = 0; i < count; ++i)
            CalculateSkeletonNodeMatrix(*pose, boneIndices[i], matrices[i]);
        return true;
    }

    // Before the first evaluation: the avatar's default pose where the game object stands.
    const kinetra::animation::AvatarConstant* constant = animator.GetAvatarConstant();
    // The animator's own constant may lack a skeleton, in which case the avatar's asset is tried
    // before giving up.
    if (constant == nullptr || constant->m_AvatarSkeleton.IsNull())
    {
        const Avatar* avatar = animator.GetAvatar();
        constant = avatar != nullptr ? avatar->GetAsset() : nullptr;
    }
    // The constant an animator makes for itself without an avatar has no skeleton to pose.
    if (constant == nullptr || constant->m_AvatarSkeleton.IsNull() || constant->m_DefaultPose.IsNull() || constant->m_AvatarSkeleton->m_Count == 0)
        return false;
    Korva::GameObject* gameObject = animator.GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->GetComponentT<Transform>() : nullptr;
    if (transform == nullptr)
        return false;

    const kinetra::skeleton::Skeleton* skeleton = constant->m_AvatarSkeleton.Get();
    kinetra::memory::KinetraAllocator allocator { MemLabelId(kMemTempAllocId) };
    // A temporary pose owned by this call: it has to go back to the same allocator before
    // returning, and nothing that leaves the function may point into it.
    kinetra::skeleton::SkeletonPose* pose = kinetra::skeleton::CreateSkeletonPose(skeleton, allocator);
    if (pose == nullptr)
        return false;
    // Copied because the next steps overwrite the root and then every node, while the default pose
    // belongs to the avatar constant.
    kinetra::skeleton::SkeletonPoseCopy(constant->m_DefaultPose.Get(), pose);
    const Vector3f position = transform->GetPosition();
    const Quaternionf rotation = transform->GetRotation();
    const Vector3f scale = transform->GetWorldScaleLossy();
    // Replaces the root of the default pose instead of multiplying onto it. It must come after the
    // copy, which would undo it, and before the global pass, which carries it down to the other
    // nodes.
    pose->m_X[0] = math::xform(math::float4(position.x, position.y, position.z, 0.0f), math::float4(rotation.x, rotation.y, rotation.z, rotation.w),
        math::float4(scale.x, scale.y, scale.z, 1.0f));
    // Source and target are the same pose: parent-relative transforms go in and world transforms
    // come out. Without this step the matrices would be relative to each node's parent.
    kinetra::skeleton::SkeletonPoseComputeGlobal(skeleton, pose, pose);
    for (size_t i = 0; i < count; ++i)
        CalculateSkeletonNodeMatrix(*pose, boneIndices[i], matrices[i]);
    kinetra::skeleton::DestroySkeletonPose(pose, allocator);
    return true;
}
