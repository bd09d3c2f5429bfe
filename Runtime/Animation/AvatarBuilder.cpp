/*
 * Turns a transform hierarchy and a HumanDescription into the constant an Avatar holds.
 * BuildAvatar checks the input and lists the transforms through GenerateAvatarMap, makes a
 * skeleton and poses from that list, adds a human or a root-motion chain, and hands the result to
 * Avatar::SetAsset, which copies it. Position i in the list is node i of the avatar skeleton
 * throughout. The listing is depth first, so parents come before their children, and later loops
 * depend on that. Errors travel as text, an empty string meaning success.
 */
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
#include "Runtime/kinetra/human/hand.h"
#include "Runtime/kinetra/human/human.h"
#include "Runtime/kinetra/human/humansetup.h"
#include "Runtime/kinetra/memory/chainedallocator.h"
#include "Runtime/kinetra/skeleton/skeleton.h"
#include "Runtime/kinetra/skeleton/skeletonpose.h"

PROFILER_INFORMATION(gBuildAvatar, "AvatarBuilder.BuildAvatar", kProfilerAnimation);

namespace
{
// The many small records of one build come from blocks of this size, all freed at once.
const size_t kBuildBlockSize = 30720;

// Compares sizes first, so memcmp never reads past the shorter name; the match is exact, including
// case.
bool SameName(const KorvaStr& a, const KorvaStr& b)
{
    return a.size() == b.size() && std::memcmp(a.c_str(), b.c_str(), a.size()) == 0;
}

// The first match wins, which for a list from CollectChildren is the first in depth-first order.
// The pointer goes into the list and is good only until the list grows.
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

// Null has two causes that callers cannot tell apart: the description has no entry for the bone,
// or the entry's transform is not in the list. bone must be a valid index into names.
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
    // The result is relative to first, so a caller that starts past the beginning has to add its
    // offset back before using it as a node number.
    for (AvatarBuilder::NamedTransformList::const_iterator it = first; it != last; ++it)
        if (SameName(it->m_Name, name))
            return (int)(it - first);
    return -1;
}

// The first entry after i whose field equals entry i's, for an entry i that names a transform;
// the list's size when none.
size_t FindLaterDuplicate(const std::vector<HumanBone>& human, size_t i, KorvaStr HumanBone::*field)
{
    // An entry without a transform is an unassigned bone. Several of them may share the empty
    // name, so they must not count as duplicates of each other.
    if (human[i].m_BoneName.empty())
        return human.size();
    for (size_t j = i + 1; j < human.size(); ++j)
        if (SameName(human[j].*field, human[i].*field))
            return j;
    return human.size();
}

bool Contains(const AvatarBuilder::NameList& names, const KorvaStr& name)
{
    for (const KorvaStr& candidate : names)
        if (SameName(candidate, name))
            return true;
    return false;
}

// Lists transform and then its descendants, depth first. A name that the filter rejects drops that
// transform alone; its children are still visited and may be listed. path is one buffer shared by
// the whole recursion and must hold transform's own path on entry.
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
        // Cuts the child's part off again so that the next sibling starts from the parent's path:
        // with "Hips" (4 characters), the child's longer path is cut back to 4.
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

// Uses the same layout as LocalXform, so a transform from the description can replace one read
// from the hierarchy in the same pose.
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
    // The walk upwards marks nodes and counts them, because the chain's size must be known before
    // it is created. It ends at node 0, or earlier at a node whose parent is not in the skeleton.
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
    // Going through the nodes in ascending order meets ancestors first, so each link's parent is
    // simply the link before it. For a root at node 5 with ancestors 2 and 0, the chain holds the
    // IDs of 0, 2 and 5 with parents -1, 0 and 1.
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

// The degrees of a description limit as the radians of an axes record.
const float kLimitDegreesToRadians = 0.017453292f;

// For example, 90 degrees becomes about 1.5708; the fourth lane carries no limit and stays 0.
math::float4 LimitRadians(const Vector3f& degrees)
{
    return math::float4(degrees.x * kLimitDegreesToRadians, degrees.y * kLimitDegreesToRadians, degrees.z * kLimitDegreesToRadians, 0.0f);
}

// Replaces a bone's limits with those of the description, and only where the description marks
// them as modified. Bones without an entry, a node or axes are passed over. BuildHuman calls this
// after the axes are set up, so that the description has the last word.
void ApplyLimit(const HumanBone* humanBone, int32_t node, const kinetra::skeleton::Skeleton* skeleton)
{
    if (humanBone == nullptr || node == -1 || !humanBone->m_Limit.m_Modified)
        return;
    const int32_t axes = skeleton->m_Node[node].m_AxesId;
    if (axes == -1)
        return;
    skeleton->m_AxesArray[axes].m_Limit.m_Min = LimitRadians(humanBone->m_Limit.m_Min);
    skeleton->m_AxesArray[axes].m_Limit.m_Max = LimitRadians(humanBone->m_Limit.m_Max);
}

// Marks every node mapped to a bone name of the description with that bone; answers how many.
template<class Names>
int MapBones(const HumanDescription& description, const AvatarBuilder::NamedTransformList& transforms, int boneCount, std::vector<int>& bones)
{
    int assigned = 0;
    for (int bone = 0; bone < boneCount; ++bone)
    {
        const HumanBone* humanBone = FindHumanBone(description, Names::GetBoneName(bone));
        if (humanBone == nullptr)
            continue;
        // The scan goes on after a match: if two transforms share the bone's name, both are marked
        // and the count rises by 2.
        for (size_t j = 0; j < transforms.size(); ++j)
            if (SameName(transforms[j].m_Name, humanBone->m_BoneName))
            {
                bones[j] = bone;
                ++assigned;
            }
    }
    return assigned;
}

// The human of a humanoid avatar over the avatar skeleton and its global pose; null with the
// cause in message when the hierarchy cannot make one.
kinetra::human::Human* BuildHuman(const kinetra::skeleton::Skeleton* skeleton, const kinetra::skeleton::SkeletonPose* globalPose,
    const AvatarBuilder::NamedTransformList& transforms, const HumanDescription& description, kinetra::memory::Allocator& allocator, KorvaStr& message)
{
    // The three tables are indexed by avatar node and hold a bone number or -1. This works because
    // skeleton was made from the same transforms in the same order.
    const int count = (int)transforms.size();
    std::vector<int> body((size_t)count, -1), left((size_t)count, -1), right((size_t)count, -1);
    MapBones<HumanTrait::Body>(description, transforms, HumanTrait::Body::GetBoneCount(), body);
    // Without a single mapped finger no hand record is made for that side, and the flag guards
    // every later use of its pointer.
    const bool hasLeft = MapBones<HumanTrait::LeftFinger>(description, transforms, HumanTrait::LeftFinger::GetBoneCount(), left) > 0;
    const bool hasRight = MapBones<HumanTrait::RightFinger>(description, transforms, HumanTrait::RightFinger::GetBoneCount(), right) > 0;

    int hips = -1;
    int axesCount = 0;
    for (int j = 0; j < count; ++j)
    {
        if (body[(size_t)j] == 0)
            hips = j;
        // Adds one for each table that maps the node. The sum is therefore never smaller than the
        // number of axes records handed out below, which go one to a mapped node.
        axesCount += (body[(size_t)j] != -1) + (left[(size_t)j] != -1) + (right[(size_t)j] != -1);
    }
    // The hips' parent becomes the root of the human skeleton, so hips without a listed parent
    // cannot be used. The test for -1 has to come first, since hips indexes the nodes.
    if (hips == -1 || skeleton->m_Node[hips].m_ParentId == -1)
    {
        message = "The Hips transform or its parent is missing from the HumanDescription Skeleton";
        return nullptr;
    }

    // The human skeleton needs the unmapped nodes between mapped ones as well, or the chain to the
    // hips would break. Each mapped node therefore marks its way up to the hips; flaggedCount
    // rises only on a node's first mark, as the paths of different bones overlap.
    std::vector<bool> flagged((size_t)count, false);
    int flaggedCount = 0;
    for (int j = 0; j < count; ++j)
    {
        if (body[(size_t)j] == -1 && left[(size_t)j] == -1 && right[(size_t)j] == -1)
            continue;
        for (int node = j; node != -1; node = skeleton->m_Node[node].m_ParentId)
        {
            if (!flagged[(size_t)node])
                ++flaggedCount;
            flagged[(size_t)node] = true;
            if (node == hips)
                break;
        }
    }

    kinetra::skeleton::Skeleton* humanSkeleton = kinetra::skeleton::CreateSkeleton(1 + flaggedCount, axesCount, allocator);
    if (humanSkeleton == nullptr)
    {
        message = "Out of memory";
        return nullptr;
    }
    // Node 0 is the hips' parent. It is not among the flagged nodes, which is why the skeleton was
    // created with one node more and the others are numbered from 1.
    humanSkeleton->m_ID[0] = skeleton->m_ID[skeleton->m_Node[hips].m_ParentId];
    int next = 1;
    int nextAxes = 0;
    for (int k = 0; k < count; ++k)
    {
        if (!flagged[(size_t)k])
            continue;
        // A transform the skeleton names filtered out lies between this one and the hips.
        const int parent = skeleton->m_Node[k].m_ParentId;
        if (parent == -1)
        {
            message = Format("Transform '%s' has a parent that is not included in the HumanDescription Skeleton", transforms[(size_t)k].m_Name.c_str()).c_str();
            return nullptr;
        }
        humanSkeleton->m_ID[next] = skeleton->m_ID[k];
        // The parent is looked up by ID among the nodes written so far; ascending order ensures
        // that it is already there. With the hips at avatar node 3 and their parent at node 2, the
        // hips become human node 1 and find parent 0.
        humanSkeleton->m_Node[next].m_ParentId = kinetra::skeleton::SkeletonFindNode(humanSkeleton, skeleton->m_ID[parent]);
        const bool mapped = body[(size_t)k] != -1 || left[(size_t)k] != -1 || right[(size_t)k] != -1;
        // Mapped nodes take consecutive axes records; nodes that merely connect them get -1.
        humanSkeleton->m_Node[next].m_AxesId = mapped ? nextAxes++ : -1;
        ++next;
    }

    // A failed allocation is not reported at once: the creations that depend on it are skipped and
    // the single test below covers them all. Nothing is freed on failure because the records
    // belong to the caller's allocator.
    kinetra::skeleton::SkeletonPose* humanPose = kinetra::skeleton::CreateSkeletonPose(humanSkeleton, allocator);
    kinetra::skeleton::SkeletonPose* humanGlobal = kinetra::skeleton::CreateSkeletonPose(humanSkeleton, allocator);
    kinetra::human::Human* human =
        humanPose != nullptr && humanGlobal != nullptr ? kinetra::human::CreateHuman(humanSkeleton, humanPose, 0, (uint32_t)axesCount, allocator) : nullptr;
    kinetra::hand::Hand* leftHand = hasLeft && human != nullptr ? kinetra::hand::CreateHand(allocator) : nullptr;
    kinetra::hand::Hand* rightHand = hasRight && human != nullptr ? kinetra::hand::CreateHand(allocator) : nullptr;
    if (human == nullptr || (hasLeft && leftHand == nullptr) || (hasRight && rightHand == nullptr))
    {
        message = "Out of memory";
        return nullptr;
    }
    human->m_LeftHand = leftHand;
    human->m_HasLeftHand = hasLeft;
    human->m_RightHand = rightHand;
    human->m_HasRightHand = hasRight;

    for (int j = 0; j < count; ++j)
    {
        // The bone tables of the human and the hands refer to human skeleton nodes, not avatar
        // nodes, so the node is translated through its ID. If several transforms were marked with
        // one bone, the last one stays.
        const int32_t node = kinetra::skeleton::SkeletonFindNode(humanSkeleton, skeleton->m_ID[j]);
        if (body[(size_t)j] != -1)
            human->m_HumanBoneIndex[body[(size_t)j]] = node;
        if (hasLeft && left[(size_t)j] != -1)
            leftHand->m_HandBoneIndex[left[(size_t)j]] = node;
        if (hasRight && right[(size_t)j] != -1)
            rightHand->m_HandBoneIndex[right[(size_t)j]] = node;
    }

    human->m_ArmTwist = description.m_ArmTwist;
    human->m_ForeArmTwist = description.m_ForeArmTwist;
    human->m_UpperLegTwist = description.m_UpperLegTwist;
    human->m_LegTwist = description.m_LegTwist;
    human->m_ArmStretch = description.m_ArmStretch;
    human->m_LegStretch = description.m_LegStretch;
    human->m_FeetSpacing = description.m_FeetSpacing;

    kinetra::skeleton::SkeletonPoseCopy(skeleton, globalPose, humanSkeleton, humanGlobal);
    // The copy gave node 0 the global transform of the hips' parent. It is replaced by the default
    // transform, so this line has to follow the copy and precede the set-up steps that read the
    // pose.
    humanGlobal->m_X[0] = math::xform();

    // The masses come before the axes because the centre of mass that HumanSetupAxes depends on is
    // weighted by them.
    kinetra::human::HumanAdjustMass(human);
    // The body scale comes from the height of the centre of mass and every retarget divides by it.
    if (!kinetra::human::HumanSetupAxes(human, humanGlobal))
    {
        message = "The centre of mass of the rest pose must lie above the ground (y > 0)";
        return nullptr;
    }
    kinetra::human::HumanSetupCollider(human, humanGlobal);
    if (hasLeft)
        kinetra::hand::HandSetupAxes(leftHand, humanGlobal, humanSkeleton, true);
    if (hasRight)
        kinetra::hand::HandSetupAxes(rightHand, humanGlobal, humanSkeleton, false);

    // A bone that no transform was mapped to has no node, which ApplyLimit checks for. The two
    // finger loops test their hand's flag in the loop condition, so a null hand is never read.
    for (int bone = 0; bone < HumanTrait::Body::GetBoneCount(); ++bone)
        ApplyLimit(FindHumanBone(description, HumanTrait::Body::GetBoneName(bone)), human->m_HumanBoneIndex[bone], humanSkeleton);
    for (int bone = 0; hasLeft && bone < HumanTrait::LeftFinger::GetBoneCount(); ++bone)
        ApplyLimit(FindHumanBone(description, HumanTrait::LeftFinger::GetBoneName(bone)), leftHand->m_HandBoneIndex[bone], humanSkeleton);
    for (int bone = 0; hasRight && bone < HumanTrait::RightFinger::GetBoneCount(); ++bone)
        ApplyLimit(FindHumanBone(description, HumanTrait::RightFinger::GetBoneName(bone)), rightHand->m_HandBoneIndex[bone], humanSkeleton);
    return human;
}
}

// Paths start at the topmost ancestor, not at transform, so an object nested under others has a
// path of its own; the topmost one has the empty path. Found entries are appended to what list
// already holds, and an empty names takes every transform.
void AvatarBuilder::GetAllChildren(Transform& transform, NamedTransformList& list, const NameList& names)
{
    const Transform* top = &transform;
    while (top->GetParent() != nullptr)
        top = top->GetParent();
    KorvaStr path(CalculateTransformPath(transform, top).c_str());
    CollectChildren(transform, path, list, names);
}

// Looks at the description alone, before any transform is involved. Lookups by name take the first
// match, so a duplicate would otherwise be ignored silently. message is written only on failure.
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
        // An answer equal to the size means no duplicate. The first pass finds one human bone
        // given twice, the second pass one transform given to two bones: for Head and Neck both on
        // "A", i is 0 and j is 1.
        const size_t j = FindLaterDuplicate(human, i, &HumanBone::m_HumanName);
        if (j != human.size())
        {
            message = Format("Found duplicate human bone '%s' with transform '%s' and '%s'", human[i].m_HumanName.c_str(), human[j].m_BoneName.c_str(),
                human[i].m_BoneName.c_str()).c_str();
            return false;
        }
    }
    for (size_t i = 0; i < human.size(); ++i)
    {
        const size_t j = FindLaterDuplicate(human, i, &HumanBone::m_BoneName);
        if (j != human.size())
        {
            message = Format("Found duplicate transform '%s' for human bone '%s' and '%s'", human[i].m_BoneName.c_str(), human[j].m_HumanName.c_str(),
                human[i].m_HumanName.c_str()).c_str();
            return false;
        }
    }
    return true;
}

// Checks the description against the transforms that were actually listed. It passes when the
// required bones are present, the hips have a listed parent, and mapped bones hang below the
// nearest required bone above them.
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

    // This table covers body and fingers under one numbering, in which 0 is the hips; the last
    // loop runs over all of it.
    const HumanNameList names = HumanTrait::GetBoneName();
    if (const Transform* hips = GetTransform(0, description, list, names))
    {
        const Transform* parent = hips->GetParent();
        if (parent == nullptr)
        {
            message = Format("Hips bone '%s' must have a parent", hips->GetName()).c_str();
            return false;
        }
        // The parent may exist in the scene and still have been left out by the name filter.
        // BuildHuman needs it as the root of the human skeleton.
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
        // Optional ancestors may be unmapped, so the walk skips them. If C has the optional parent
        // B and B has the required parent A, then C's transform is compared with A's. A bone with
        // no required ancestor has nothing to be compared with.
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

// Fills list with the transforms that become skeleton nodes and returns the empty string, or
// returns the reason why it cannot. The hierarchy is walked twice: the first, unfiltered list
// shows whether a named transform exists at all, the second is the one the caller gets.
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

    // Stays empty when the option is off or the description lists no skeleton bones, and
    // GetAllChildren then takes every transform.
    NameList names;
    if (useSkeletonBoneNames)
        for (const SkeletonBone& bone : description.m_Skeleton)
            names.push_back(bone.m_Name);
    GetAllChildren(*transform, list, names);

    // Runs on the filtered list, so a bone that exists but was not named in the description's
    // skeleton is reported too.
    if (type == kHumanoid && !IsValidHuman(description, list, message))
        return message;
    return KorvaStr();
}

// Each error returns before SetAsset is reached, so a failed build leaves the avatar with the
// constant and names it had. The empty string means success.
KorvaStr AvatarBuilder::BuildAvatar(Avatar& avatar, Korva::GameObject& gameObject, const HumanDescription& description, Options options)
{
    PROFILER_AUTO(gBuildAvatar, &avatar);

    NamedTransformList transforms;
    KorvaStr error = GenerateAvatarMap(gameObject, transforms, description, options.avatarType, options.useSkeletonBoneNames);
    if (!error.empty())
        return KorvaStr(Format("AvatarBuilder '%s': %s", gameObject.GetName(), error.c_str()).c_str());

    // Skeletons, poses, human and constant are all made in this allocator and end with it on
    // return. That is sound only because SetAsset takes a copy.
    kinetra::memory::ChainedAllocator allocator(kBuildBlockSize);
    TOSVector names;
    const int count = (int)transforms.size();

    kinetra::skeleton::Skeleton* skeleton = kinetra::skeleton::CreateSkeleton(count, 0, allocator);
    kinetra::skeleton::SkeletonPose* pose = kinetra::skeleton::CreateSkeletonPose(skeleton, allocator);
    kinetra::skeleton::SkeletonPose* globalPose = kinetra::skeleton::CreateSkeletonPose(skeleton, allocator);
    kinetra::skeleton::SkeletonPose* defaultPose = kinetra::skeleton::CreateSkeletonPose(skeleton, allocator);
    // With no transforms there is no array, and the null pointer must then not be taken for a
    // failed allocation.
    uint32_t* nameIDs = count > 0 ? static_cast<uint32_t*>(allocator.Allocate((size_t)count * sizeof(uint32_t), alignof(uint32_t))) : nullptr;
    if (skeleton == nullptr || pose == nullptr || globalPose == nullptr || defaultPose == nullptr || (count > 0 && nameIDs == nullptr))
        return KorvaStr(Format("AvatarBuilder '%s': %s", gameObject.GetName(), "Out of memory").c_str());

    for (int i = 0; i < count; ++i)
    {
        const Transform* parent = transforms[(size_t)i].m_Transform->GetParent();
        int parentIndex = -1;
        // Parents are matched by pointer, so equal names do no harm. A parent that was filtered
        // out gives -1; the search does not go on to a higher ancestor.
        for (int j = 0; j < count && parent != nullptr; ++j)
            if (transforms[(size_t)j].m_Transform == parent)
            {
                parentIndex = j;
                break;
            }
        skeleton->m_Node[i].m_ParentId = parentIndex;
        skeleton->m_Node[i].m_AxesId = -1;
        const KorvaStr& path = transforms[(size_t)i].m_Path;
        // Returns the path's ID and records the pair in names, which lets the avatar turn IDs back
        // into paths.
        skeleton->m_ID[i] = ProccessString(names, path);
        // The name ID covers the last path component alone: for "Root/Hips" it is the CRC of
        // "Hips". The empty path of the topmost transform gets 0.
        nameIDs[i] = path.empty() ? 0u : kinetra::processCRC32(GetLastPathNameComponent(path.c_str(), path.size()));
        if (options.readTransform)
            pose->m_X[i] = LocalXform(*transforms[(size_t)i].m_Transform);
        // The default pose takes the hierarchy's present transforms whatever the options say; pose
        // takes them only with readTransform and may be overridden by the description below.
        defaultPose->m_X[i] = LocalXform(*transforms[(size_t)i].m_Transform);
    }

    const std::vector<SkeletonBone>& bones = description.m_Skeleton;
    if (!bones.empty() && count > 0)
    {
        // The first skeleton bone is meant for the top transform and is applied only if the names
        // agree. The count test above protects this access and the begin() + 1 below.
        if (SameName(transforms[0].m_Name, bones[0].m_Name))
            pose->m_X[0] = BoneXform(bones[0]);
        for (size_t k = 1; k < bones.size(); ++k)
        {
            // The search starts after the top transform, so a bone with the same name as the top
            // cannot overwrite it. The result counts from there: a match at transforms[4] gives 3
            // and is written to m_X[4].
            const int n = GetIndexFromBoneName(transforms.begin() + 1, transforms.end(), bones[k].m_Name);
            if (n != -1)
                pose->m_X[n + 1] = BoneXform(bones[k]);
        }
    }
    // Has to follow the overrides, since both the human and the root-motion transform are taken
    // from the global pose.
    kinetra::skeleton::SkeletonPoseComputeGlobal(skeleton, pose, globalPose);

    math::xform rootX;
    kinetra::human::Human* human = nullptr;
    kinetra::skeleton::Skeleton* rootMotion = nullptr;
    int rootIndex = -1;
    if (options.avatarType == kHumanoid)
    {
        human = BuildHuman(skeleton, globalPose, transforms, description, allocator, error);
        if (human == nullptr)
            return KorvaStr(Format("AvatarBuilder '%s': %s", gameObject.GetName(), error.c_str()).c_str());
    }
    else if ((rootIndex = GetIndexFromBoneName(transforms.begin(), transforms.end(), description.m_RootMotionBoneName)) != -1)
    {
        rootX = globalPose->m_X[rootIndex];
        rootMotion = CreateRootMotionSkeleton(skeleton, rootIndex, allocator);
    }

    kinetra::animation::AvatarConstant* constant =
        kinetra::animation::CreateAvatarConstant(skeleton, pose, defaultPose, human, rootMotion, rootIndex, rootX, allocator);
    // A missing chain is a failure only if a root-motion transform was found; otherwise null is
    // the expected value.
    if (constant == nullptr || (rootIndex != -1 && rootMotion == nullptr))
        return KorvaStr(Format("AvatarBuilder '%s': %s", gameObject.GetName(), "Out of memory").c_str());
    // Set before SetAsset, because the avatar's copy is made from the constant as it stands at
    // that call.
    constant->m_SkeletonNameIDCount = (uint32_t)count;
    constant->m_SkeletonNameIDArray = nameIDs;

    avatar.SetAsset(constant, names);
    return KorvaStr();
}
