#include "Runtime/Animation/AvatarBuilder.h"

#include <cstring>
#include <string>

#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/HumanTrait.h"
#include "Runtime/Animation/KinetraUtility.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/kinetra/animation/avatar.h"
#include "Runtime/kinetra/generic/crc32.h"
#include "Runtime/kinetra/memory/chainedallocator.h"
#include "Runtime/kinetra/skeleton/skeleton.h"
#include "Runtime/kinetra/skeleton/skeletonpose.h"

PROFILER_INFORMATION(gBuildAvatar, "AvatarBuilder.BuildAvatar", kProfilerAnimation);

namespace
{
// The many small records of one build come from blocks of this size, all freed at once.
const size_t kBuildBlockSize = 30720;

bool SameName(const KorvaStr& a, const KorvaStr& b)
{
    return a.size() == b.size() && std::memcmp(a.c_str(), b.c_str(), a.size()) == 0;
}

const AvatarBuilder::NamedTransform* FindBone(const AvatarBuilder::NamedTransformList& list, const KorvaStr& name)
{
    for (const AvatarBuilder::NamedTransform& named : list)
        if (SameName(named.m_Name, name))
            return &named;
    return nullptr;
}

const HumanBone* FindHumanBone(const HumanDescription& description, const KorvaStr& humanName)
{
    for (const HumanBone& bone : description.m_Human)
        if (SameName(bone.m_HumanName, humanName))
            return &bone;
    return nullptr;
}

Transform* GetTransform(int bone, const HumanDescription& description, const AvatarBuilder::NamedTransformList& list, const HumanNameList& names)
{
    const HumanBone* humanBone = FindHumanBone(description, names[(size_t)bone]);
    if (humanBone == nullptr)
        return nullptr;
    const AvatarBuilder::NamedTransform* named = FindBone(list, humanBone->m_BoneName);
    return named != nullptr ? named->m_Transform : nullptr;
}

// The index, counted from first, of the first transform named name; -1 when none.
int GetIndexFromBoneName(AvatarBuilder::NamedTransformList::const_iterator first, AvatarBuilder::NamedTransformList::const_iterator last,
    const KorvaStr& name)
{
    for (AvatarBuilder::NamedTransformList::const_iterator it = first; it != last; ++it)
        if (SameName(it->m_Name, name))
            return (int)(it - first);
    return -1;
}

bool Contains(const AvatarBuilder::NameList& names, const KorvaStr& name)
{
    for (const KorvaStr& candidate : names)
        if (SameName(candidate, name))
            return true;
    return false;
}

void CollectChildren(Transform& transform, KorvaStr& path, AvatarBuilder::NamedTransformList& list, const AvatarBuilder::NameList& names)
{
    const KorvaStr name(transform.GetName());
    if (names.empty() || Contains(names, name))
    {
        AvatarBuilder::NamedTransform named;
        named.m_Name = name;
        named.m_Path = path;
        named.m_Transform = &transform;
        list.push_back(named);
    }
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
    {
        Transform* child = transform.GetChild(i);
        const size_t length = path.size();
        AppendTransformPath(path, child->GetName());
        CollectChildren(*child, path, list, names);
        path.resize(length);
    }
}

math::xform LocalXform(const Transform& transform)
{
    const Vector3f& p = transform.GetLocalPosition();
    const Quaternionf& q = transform.GetLocalRotation();
    const Vector3f& s = transform.GetLocalScale();
    math::xform x;
    x.t = math::float4(p.x, p.y, p.z, 0.0f);
    x.q = math::float4(q.x, q.y, q.z, q.w);
    x.s = math::float4(s.x, s.y, s.z, 1.0f);
    return x;
}

math::xform BoneXform(const SkeletonBone& bone)
{
    math::xform x;
    x.t = math::float4(bone.m_Position.x, bone.m_Position.y, bone.m_Position.z, 0.0f);
    x.q = math::float4(bone.m_Rotation.x, bone.m_Rotation.y, bone.m_Rotation.z, bone.m_Rotation.w);
    x.s = math::float4(bone.m_Scale.x, bone.m_Scale.y, bone.m_Scale.z, 1.0f);
    return x;
}

// The root-motion chain: the node and its ancestors up to node 0, top first.
kinetra::skeleton::Skeleton* CreateRootMotionSkeleton(const kinetra::skeleton::Skeleton* skeleton, int rootIndex, kinetra::memory::Allocator& allocator)
{
    std::vector<bool> flagged(skeleton->m_Count, false);
    int count = 0;
    for (int node = rootIndex; node != -1; node = skeleton->m_Node[node].m_ParentId)
    {
        if (!flagged[(size_t)node])
            ++count;
        flagged[(size_t)node] = true;
        if (node == 0)
            break;
    }
    kinetra::skeleton::Skeleton* chain = kinetra::skeleton::CreateSkeleton(count, 0, allocator);
    if (chain == nullptr)
        return nullptr;
    int k = 0;
    for (uint32_t node = 0; node < skeleton->m_Count; ++node)
    {
        if (!flagged[node])
            continue;
        chain->m_ID[k] = skeleton->m_ID[node];
        chain->m_Node[k].m_ParentId = k - 1;
        ++k;
    }
    return chain;
}
}

void AvatarBuilder::GetAllChildren(Transform& transform, NamedTransformList& list, const NameList& names)
{
    const Transform* top = &transform;
    while (top->GetParent() != nullptr)
        top = top->GetParent();
    KorvaStr path(CalculateTransformPath(transform, top).c_str());
    CollectChildren(transform, path, list, names);
}

bool AvatarBuilder::IsValidHumanDescription(const HumanDescription& description, KorvaStr& message)
{
    for (int bone = 0; bone < HumanTrait::Body::GetBoneCount(); ++bone)
    {
        if (!HumanTrait::RequiredBone(bone))
            continue;
        const KorvaStr boneName = HumanTrait::Body::GetBoneName(bone);
        if (FindHumanBone(description, boneName) == nullptr)
        {
            message = Format("Required human bone '%s' not found", boneName.c_str()).c_str();
            return false;
        }
    }
    const std::vector<HumanBone>& human = description.m_Human;
    for (size_t i = 0; i < human.size(); ++i)
    {
        if (human[i].m_BoneName.empty())
            continue;
        for (size_t j = i + 1; j < human.size(); ++j)
            if (SameName(human[j].m_HumanName, human[i].m_HumanName))
            {
                message = Format("Found duplicate human bone '%s' with transform '%s' and '%s'", human[i].m_HumanName.c_str(), human[j].m_BoneName.c_str(),
                    human[i].m_BoneName.c_str()).c_str();
                return false;
            }
    }
    for (size_t i = 0; i < human.size(); ++i)
    {
        if (human[i].m_BoneName.empty())
            continue;
        for (size_t j = i + 1; j < human.size(); ++j)
            if (SameName(human[j].m_BoneName, human[i].m_BoneName))
            {
                message = Format("Found duplicate transform '%s' for human bone '%s' and '%s'", human[i].m_BoneName.c_str(), human[j].m_HumanName.c_str(),
                    human[i].m_HumanName.c_str()).c_str();
                return false;
            }
    }
    return true;
}

bool AvatarBuilder::IsValidHuman(const HumanDescription& description, const NamedTransformList& list, KorvaStr& message)
{
    for (int bone = 0; bone < HumanTrait::Body::GetBoneCount(); ++bone)
    {
        if (!HumanTrait::RequiredBone(bone))
            continue;
        const KorvaStr boneName = HumanTrait::Body::GetBoneName(bone);
        const HumanBone* humanBone = FindHumanBone(description, boneName);
        if (humanBone == nullptr)
        {
            message = Format("Required human bone '%s' not found", boneName.c_str()).c_str();
            return false;
        }
        if (FindBone(list, humanBone->m_BoneName) == nullptr)
        {
            message = Format("Transform '%s' for human bone '%s' not found", humanBone->m_BoneName.c_str(), boneName.c_str()).c_str();
            return false;
        }
    }

    const HumanNameList names = HumanTrait::GetBoneName();
    if (const Transform* hips = GetTransform(0, description, list, names))
    {
        const Transform* parent = hips->GetParent();
        if (parent == nullptr)
        {
            message = Format("Hips bone '%s' must have a parent", hips->GetName()).c_str();
            return false;
        }
        if (FindBone(list, KorvaStr(parent->GetName())) == nullptr)
        {
            message = Format("Hips bone parent '%s' must be included in the HumanDescription Skeleton", parent->GetName()).c_str();
            return false;
        }
    }

    for (int bone = 0; bone < HumanTrait::kBoneCount; ++bone)
    {
        const Transform* transform = GetTransform(bone, description, list, names);
        if (transform == nullptr)
            continue;
        int ancestor = HumanTrait::GetParent(bone);
        while (ancestor != -1 && !HumanTrait::RequiredBone(ancestor))
            ancestor = HumanTrait::GetParent(ancestor);
        if (ancestor == -1)
            continue;
        const Transform* ancestorTransform = GetTransform(ancestor, description, list, names);
        if (ancestorTransform != nullptr && !IsChildOrSameTransform(*transform, *ancestorTransform))
        {
            message = Format("Transform '%s' is not an ancestor of '%s'", ancestorTransform->GetName(), transform->GetName()).c_str();
            return false;
        }
    }
    return true;
}

KorvaStr AvatarBuilder::GenerateAvatarMap(Korva::GameObject& gameObject, NamedTransformList& list, const HumanDescription& description, AvatarType type,
    bool useSkeletonBoneNames)
{
    KorvaStr message;
    if (type == kHumanoid && !IsValidHumanDescription(description, message))
        return message;

    Transform* transform = static_cast<Transform*>(gameObject.QueryComponentImplementation(kTransformClassID));
    if (transform == nullptr)
        return KorvaStr("The game object has no Transform");
    NamedTransformList all;
    GetAllChildren(*transform, all, NameList());

    if (type == kGeneric)
    {
        if (!description.m_RootMotionBoneName.empty() && FindBone(all, description.m_RootMotionBoneName) == nullptr)
            return KorvaStr(Format("Cannot find root motion transform '%s'", description.m_RootMotionBoneName.c_str()).c_str());
    }
    else if (type == kHumanoid)
    {
        const HumanBone* hips = FindHumanBone(description, HumanTrait::Body::GetBoneName(0));
        const NamedTransform* hipsNode = hips != nullptr ? FindBone(all, hips->m_BoneName) : nullptr;
        if (hipsNode == nullptr)
            return KorvaStr(Format("Transform '%s' for human bone '%s' not found", hips != nullptr ? hips->m_BoneName.c_str() : "", "Hips").c_str());
    }

    NameList names;
    if (useSkeletonBoneNames)
        for (const SkeletonBone& bone : description.m_Skeleton)
            names.push_back(bone.m_Name);
    GetAllChildren(*transform, list, names);

    if (type == kHumanoid && !IsValidHuman(description, list, message))
        return message;
    return KorvaStr();
}

KorvaStr AvatarBuilder::BuildAvatar(Avatar& avatar, Korva::GameObject& gameObject, const HumanDescription& description, Options options)
{
    PROFILER_AUTO(gBuildAvatar, &avatar);

    NamedTransformList transforms;
    KorvaStr error = GenerateAvatarMap(gameObject, transforms, description, options.avatarType, options.useSkeletonBoneNames);
    // The human skeleton, its axes and colliders are not built by this builder yet: refuse rather
    // than hand out a humanoid avatar without a human.
    if (error.empty() && options.avatarType == kHumanoid)
        error = "Humanoid avatars cannot be built yet";
    if (!error.empty())
        return KorvaStr(Format("AvatarBuilder '%s': %s", gameObject.GetName(), error.c_str()).c_str());

    kinetra::memory::ChainedAllocator allocator(kBuildBlockSize);
    TOSVector names;
    const int count = (int)transforms.size();

    kinetra::skeleton::Skeleton* skeleton = kinetra::skeleton::CreateSkeleton(count, 0, allocator);
    kinetra::skeleton::SkeletonPose* pose = kinetra::skeleton::CreateSkeletonPose(skeleton, allocator);
    kinetra::skeleton::SkeletonPose* globalPose = kinetra::skeleton::CreateSkeletonPose(skeleton, allocator);
    kinetra::skeleton::SkeletonPose* defaultPose = kinetra::skeleton::CreateSkeletonPose(skeleton, allocator);
    uint32_t* nameIDs = count > 0 ? static_cast<uint32_t*>(allocator.Allocate((size_t)count * sizeof(uint32_t), alignof(uint32_t))) : nullptr;
    if (skeleton == nullptr || pose == nullptr || globalPose == nullptr || defaultPose == nullptr || (count > 0 && nameIDs == nullptr))
        return KorvaStr(Format("AvatarBuilder '%s': %s", gameObject.GetName(), "Out of memory").c_str());

    for (int i = 0; i < count; ++i)
    {
        const Transform* parent = transforms[(size_t)i].m_Transform->GetParent();
        int parentIndex = -1;
        for (int j = 0; j < count && parent != nullptr; ++j)
            if (transforms[(size_t)j].m_Transform == parent)
            {
                parentIndex = j;
                break;
            }
        skeleton->m_Node[i].m_ParentId = parentIndex;
        skeleton->m_Node[i].m_AxesId = -1;
        const KorvaStr& path = transforms[(size_t)i].m_Path;
        skeleton->m_ID[i] = ProccessString(names, path);
        nameIDs[i] = path.empty() ? 0u : kinetra::processCRC32(GetLastPathNameComponent(path.c_str(), path.size()));
        if (options.readTransform)
            pose->m_X[i] = LocalXform(*transforms[(size_t)i].m_Transform);
        defaultPose->m_X[i] = LocalXform(*transforms[(size_t)i].m_Transform);
    }

    const std::vector<SkeletonBone>& bones = description.m_Skeleton;
    if (!bones.empty() && count > 0)
    {
        if (SameName(transforms[0].m_Name, bones[0].m_Name))
            pose->m_X[0] = BoneXform(bones[0]);
        for (size_t k = 1; k < bones.size(); ++k)
        {
            const int n = GetIndexFromBoneName(transforms.begin() + 1, transforms.end(), bones[k].m_Name);
            if (n != -1)
                pose->m_X[n + 1] = BoneXform(bones[k]);
        }
    }
    kinetra::skeleton::SkeletonPoseComputeGlobal(skeleton, pose, globalPose);

    math::xform rootX;
    kinetra::skeleton::Skeleton* rootMotion = nullptr;
    const int rootIndex = GetIndexFromBoneName(transforms.begin(), transforms.end(), description.m_RootMotionBoneName);
    if (rootIndex != -1)
    {
        rootX = globalPose->m_X[rootIndex];
        rootMotion = CreateRootMotionSkeleton(skeleton, rootIndex, allocator);
    }

    kinetra::animation::AvatarConstant* constant =
        kinetra::animation::CreateAvatarConstant(skeleton, pose, defaultPose, nullptr, rootMotion, rootIndex, rootX, allocator);
    if (constant == nullptr || (rootIndex != -1 && rootMotion == nullptr))
        return KorvaStr(Format("AvatarBuilder '%s': %s", gameObject.GetName(), "Out of memory").c_str());
    constant->m_SkeletonNameIDCount = (uint32_t)count;
    constant->m_SkeletonNameIDArray = nameIDs;

    avatar.SetAsset(constant, names);
    return KorvaStr();
}
