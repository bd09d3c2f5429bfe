// The Avatar asset: its queries of the humanoid bones, the setters scripts reach, the replacement
// of its constant and names, and its life cycle towards the objects that use it.
#include "Runtime/Animation/Avatar.h"

#include "Runtime/Animation/HumanTrait.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/StoredFieldChecks.h"
#include "Runtime/Serialize/Blobification/BlobWrite.h"
#include "Runtime/kinetra/animation/avatar.h"
#include "Runtime/kinetra/human/human.h"
#include "Runtime/kinetra/math/axes.h"
#include "Runtime/kinetra/math/quaternion.h"
#include "Runtime/kinetra/skeleton/skeleton.h"

namespace
{
const size_t kAvatarBlockSize = 4096;
const float kAvatarDegreesToRadians = 0.017453292f;

math::float4 ToFloat4(const Quaternionf& q) { return math::float4(q.x, q.y, q.z, q.w); }
Quaternionf ToQuaternion(const math::float4& q) { return Quaternionf(q.x, q.y, q.z, q.w); }
const Quaternionf kIdentity(0.0f, 0.0f, 0.0f, 1.0f);

// The seven human parameters in SetParameter's numbering.
float* HumanParameter(kinetra::human::Human& human, int id)
{
    switch (id)
    {
        case 0: return &human.m_ArmTwist;
        case 1: return &human.m_ForeArmTwist;
        case 2: return &human.m_UpperLegTwist;
        case 3: return &human.m_LegTwist;
        case 4: return &human.m_ArmStretch;
        case 5: return &human.m_LegStretch;
        case 6: return &human.m_FeetSpacing;
        default: return nullptr;
    }
}
}

Avatar::Avatar(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Allocator(kAvatarBlockSize), m_ObjectUsers(this)
{
}

Avatar::~Avatar()
{
    // Users drop what they derived from the constant while it is still whole.
    m_ObjectUsers.SendMessage(kDidModifyAvatar);
    m_ObjectUsers.Clear();
    ReleaseConstant();
}

void Avatar::ReleaseConstant()
{
    m_Allocator.Release();
    m_Avatar = nullptr;
    m_AvatarSize = 0;
}

void Avatar::AwakeFromLoad(AwakeFromLoadMode)
{
    m_ObjectUsers.SendMessage(kDidModifyAvatar);
}

void Avatar::NotifyObjectUsers(const MessageIdentifier& message)
{
    m_ObjectUsers.SendMessage(message);
}

bool Avatar::IsHuman() const
{
    return m_Avatar != nullptr && m_Avatar->IsHumanoid();
}

bool Avatar::HasRootMotion() const
{
    return m_Avatar != nullptr && m_Avatar->m_RootMotionBoneIndex != -1;
}

float Avatar::GetHumanScale() const
{
    return IsHuman() ? m_Avatar->m_Human->m_Scale : 1.0f;
}

// The length of the foot bone's axes, as the human model measures its foot height.
float Avatar::GetLeftFeetBottomHeight() const
{
    return GetAxisLength(kinetra::human::kLeftFoot);
}

float Avatar::GetRightFeetBottomHeight() const
{
    return GetAxisLength(kinetra::human::kRightFoot);
}

const math::Axes* Avatar::GetAxes(int bone) const
{
    const int node = HumanTrait::GetBoneId(*this, bone);
    if (node < 0)
        return nullptr;
    // A hand that the human does not use is not checked on load: its nodes are checked here.
    const kinetra::skeleton::Skeleton* skeleton = m_Avatar->m_Human->m_Skeleton.Get();
    if ((uint32_t)node >= skeleton->m_Count)
        return nullptr;
    const int32_t axesId = skeleton->m_Node[node].m_AxesId;
    if (axesId < 0 || (uint32_t)axesId >= skeleton->m_AxesCount)
        return nullptr;
    return &skeleton->m_AxesArray[axesId];
}

float Avatar::GetAxisLength(int bone) const
{
    const math::Axes* axes = GetAxes(bone);
    return axes != nullptr ? axes->m_Length : 0.0f;
}

Vector3f Avatar::GetLimitSign(int bone) const
{
    const math::Axes* axes = GetAxes(bone);
    return axes != nullptr ? Vector3f(axes->m_Sgn.x, axes->m_Sgn.y, axes->m_Sgn.z) : Vector3f(1.0f, 1.0f, 1.0f);
}

Quaternionf Avatar::GetPreRotation(int bone) const
{
    const math::Axes* axes = GetAxes(bone);
    return axes != nullptr ? ToQuaternion(math::quatNormalize(axes->m_PreQ)) : kIdentity;
}

Quaternionf Avatar::GetPostRotation(int bone) const
{
    const math::Axes* axes = GetAxes(bone);
    return axes != nullptr ? ToQuaternion(math::quatNormalize(axes->m_PostQ)) : kIdentity;
}

Quaternionf Avatar::GetZYRoll(int bone, const Vector3f& muscles) const
{
    const math::Axes* axes = GetAxes(bone);
    if (axes == nullptr)
        return kIdentity;
    const math::float4 angles = math::LimitUnproject(axes->m_Limit, math::float4(muscles.x, muscles.y, muscles.z, 0.0f));
    const math::float4 t = math::sign(axes->m_Sgn) * math::halfTan(angles);
    const math::float4 roll = math::quatNormalize(math::float4(t.x, t.y + t.x * t.z, t.z - t.x * t.y, 1.0f));
    return ToQuaternion(math::quatNormalize(roll));
}

Quaternionf Avatar::GetZYPostQ(int bone, const Quaternionf& parentQ, const Quaternionf& q) const
{
    const math::Axes* axes = GetAxes(bone);
    if (axes == nullptr)
        return kIdentity;
    const math::float4 parent = ToFloat4(parentQ);
    const math::float4 local = math::quatNormalize(math::quatMul(math::quatConj(parent), ToFloat4(q)));
    // The degrees of freedom of the local rotation without the twist about the bone (x).
    math::float4 dof = math::AxesRotationToDoF(*axes, local);
    dof.x = 0.0f;
    const math::float4 withoutTwist = math::AxesDoFToRotation(*axes, dof);
    const math::float4 result = math::quatNormalize(math::quatMul(parent, math::quatMul(withoutTwist, axes->m_PostQ)));
    return ToQuaternion(math::quatNormalize(result));
}

void Avatar::SetMuscleMinMax(int muscle, float min, float max)
{
    const int bone = HumanTrait::BoneFromMuscle(muscle);
    if (bone == -1)
        return;
    math::Axes* axes = const_cast<math::Axes*>(GetAxes(bone));
    if (axes == nullptr)
        return;
    for (int dof = 0; dof < 3; ++dof)
    {
        if (HumanTrait::MuscleFromBone(bone, dof) != muscle)
            continue;
        float* mins = &axes->m_Limit.m_Min.x;
        float* maxs = &axes->m_Limit.m_Max.x;
        mins[dof] = min * kAvatarDegreesToRadians;
        maxs[dof] = max * kAvatarDegreesToRadians;
        return;
    }
}

void Avatar::SetParameter(int id, float value)
{
    if (!IsHuman())
        return;
    if (float* parameter = HumanParameter(*m_Avatar->m_Human, id))
        *parameter = value;
}

void Avatar::SetAsset(const kinetra::animation::AvatarConstant* constant, const TOSVector& names)
{
    // The copy goes to a chain of its own first: the source may be this avatar's own constant.
    kinetra::memory::ChainedAllocator replacement(kAvatarBlockSize, m_Allocator);
    kinetra::animation::AvatarConstant* copy = nullptr;
    size_t size = 0;
    if (constant != nullptr)
        copy = CopyBlob(*const_cast<kinetra::animation::AvatarConstant*>(constant), replacement, size);
    m_Allocator.SwapBlocks(replacement);
    m_Avatar = copy;
    m_AvatarSize = (uint32_t)size;
    if (&names != &m_TOS)
        m_TOS = names;
    m_ObjectUsers.SendMessage(kDidModifyAvatar);
}

void Avatar::CheckConsistency()
{
    Super::CheckConsistency();
    RebuildHumanSkeletonIndexArray();
}

void Avatar::RebuildHumanSkeletonIndexArray()
{
    if (!IsHuman() || m_Avatar->m_AvatarSkeleton.IsNull())
        return;
    const kinetra::skeleton::Skeleton* humanSkeleton = m_Avatar->m_Human->m_Skeleton.Get();
    const kinetra::skeleton::Skeleton* avatarSkeleton = m_Avatar->m_AvatarSkeleton.Get();
    // The nodes are matched by their name IDs; the skeletons are not checked yet.
    if (humanSkeleton->m_ID.IsNull() || (avatarSkeleton->m_Count > 0 && avatarSkeleton->m_ID.IsNull()))
        return;
    const bool countDiffers = m_Avatar->m_HumanSkeletonIndexCount != humanSkeleton->m_Count;
    // The end pose hangs the body from the human root's node; the writer maps it by its name ID.
    const bool rootUnmapped = !countDiffers && !m_Avatar->m_HumanSkeletonIndexArray.IsNull() && m_Avatar->m_HumanSkeletonIndexArray[0] == -1;
    if (!countDiffers && !rootUnmapped)
        return;
    // The old array stays in the blocks; they are never freed singly.
    int32_t* indices = static_cast<int32_t*>(m_Allocator.Allocate(humanSkeleton->m_Count * sizeof(int32_t), alignof(int32_t)));
    if (indices == nullptr)
        return;
    kinetra::skeleton::SkeletonBuildIndexArray(indices, humanSkeleton, avatarSkeleton);
    // A root whose name ID matches no node either is left to the checks, which drop the constant.
    if (rootUnmapped && indices[0] == -1)
        return;
    if (rootUnmapped)
        LogStoredFieldError(*this, "m_Avatar.m_HumanSkeletonIndexArray[0]", "is -1, no node for the human root", "the array is rebuilt from the node IDs");
    m_Avatar->m_HumanSkeletonIndexCount = humanSkeleton->m_Count;
    m_Avatar->m_HumanSkeletonIndexArray = indices;
}

IMPLEMENT_CLASS(Avatar)

IMPLEMENT_REGISTER_CLASS(Avatar, nullptr, nullptr, nullptr)
