// Skeleton, pose and mask records: creation, lookups by name ID, copies, and the validation of
// records read from data.
#include "Runtime/kinetra/skeleton/skeleton.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/kinetra/memory/allocator.h"

namespace kinetra
{
namespace skeleton
{
namespace
{
// Records with offset pointers and no float4 of their own.
const size_t kSkeletonRecordAlignment = 8;

// count default elements into an array field; nothing for 0. False when the allocator fails.
template<class T>
bool AllocateSkeletonArray(uint32_t count, size_t align, OffsetPtr<T>& field, memory::Allocator& allocator)
{
    // Cleared first, so that a count of 0 leaves the null that FreeSkeletonArray and the
    // validators test for.
    field = nullptr;
    if (count == 0)
        return true;
    T* elements = allocator.ConstructArray<T>(count, align);
    // Stored before the result is tested: on failure the field becomes null, and destroying the
    // record passes over it.
    field = elements;
    return elements != nullptr;
}

// Gives back the memory without running element destructors. The field is nulled afterwards, so a
// second call on it does nothing.
template<class T>
void FreeSkeletonArray(OffsetPtr<T>& field, memory::Allocator& allocator)
{
    if (!field.IsNull())
        allocator.Deallocate(field.Get());
    field = nullptr;
}

// Builds one error line, such as "The skeleton of 'Walker.avatar' is invalid: node 2 has parent 3,
// which does not come before it".
void LogInvalidSkeleton(const char* what, const char* ownerName, const std::string& cause)
{
    ErrorString(std::string("The ") + what + " of '" + ownerName + "' is invalid: " + cause);
}
}

Skeleton* CreateSkeleton(int32_t nodeCount, int32_t axesCount, memory::Allocator& allocator)
{
    // Refused before the casts below, where −1 would turn into a count of 4294967295.
    if (nodeCount < 0 || axesCount < 0)
        return nullptr;
    Skeleton* skeleton = allocator.Construct<Skeleton>(kSkeletonRecordAlignment);
    if (skeleton == nullptr)
        return nullptr;
    // The chain stops at the first failure and leaves the later fields null. If the IDs fail, for
    // example, DestroySkeleton gives back the nodes and the record and skips the other two.
    const bool allocated = AllocateSkeletonArray((uint32_t)nodeCount, alignof(Node), skeleton->m_Node, allocator) &&
        AllocateSkeletonArray((uint32_t)nodeCount, alignof(uint32_t), skeleton->m_ID, allocator) &&
        AllocateSkeletonArray((uint32_t)axesCount, alignof(math::Axes), skeleton->m_AxesArray, allocator);
    if (!allocated)
    {
        DestroySkeleton(skeleton, allocator);
        return nullptr;
    }
    // The counts are set last, so they never describe arrays that were not obtained.
    skeleton->m_Count = (uint32_t)nodeCount;
    skeleton->m_AxesCount = (uint32_t)axesCount;
    return skeleton;
}

// Must be given the allocator that created the skeleton. The arrays go before the record, because
// the pointers to them are stored in it.
void DestroySkeleton(Skeleton* skeleton, memory::Allocator& allocator)
{
    if (skeleton == nullptr)
        return;
    FreeSkeletonArray(skeleton->m_Node, allocator);
    FreeSkeletonArray(skeleton->m_ID, allocator);
    FreeSkeletonArray(skeleton->m_AxesArray, allocator);
    allocator.Deallocate(skeleton);
}

SkeletonPose* CreateSkeletonPose(const Skeleton* skeleton, memory::Allocator& allocator)
{
    // The pose record is declared with 16-byte alignment, so the 8 used for the other records
    // would not do.
    SkeletonPose* pose = allocator.Construct<SkeletonPose>(alignof(SkeletonPose));
    if (pose == nullptr)
        return nullptr;
    // The skeleton is read for its count alone and is not kept; the pose holds no link back to it.
    if (!AllocateSkeletonArray(skeleton->m_Count, alignof(math::xform), pose->m_X, allocator))
    {
        DestroySkeletonPose(pose, allocator);
        return nullptr;
    }
    pose->m_Count = skeleton->m_Count;
    return pose;
}

void DestroySkeletonPose(SkeletonPose* pose, memory::Allocator& allocator)
{
    if (pose == nullptr)
        return;
    FreeSkeletonArray(pose->m_X, allocator);
    allocator.Deallocate(pose);
}

SkeletonMask* CreateSkeletonMask(uint32_t count, const SkeletonMaskElement* elements, memory::Allocator& allocator)
{
    SkeletonMask* mask = allocator.Construct<SkeletonMask>(kSkeletonRecordAlignment);
    if (mask == nullptr)
        return nullptr;
    if (!AllocateSkeletonArray(count, alignof(SkeletonMaskElement), mask->m_Data, allocator))
    {
        DestroySkeletonMask(mask, allocator);
        return nullptr;
    }
    mask->m_Count = count;
    // With a count of 0 the elements pointer is not touched and may be null.
    if (count > 0)
        std::copy(elements, elements + count, mask->m_Data.Get());
    return mask;
}

void DestroySkeletonMask(SkeletonMask* mask, memory::Allocator& allocator)
{
    if (mask == nullptr)
        return;
    FreeSkeletonArray(mask->m_Data, allocator);
    allocator.Deallocate(mask);
}

// A linear search, so IDs need no order and a repeated ID gives its lowest index. An empty
// skeleton has a null ID array, which the loop then never reads.
int32_t SkeletonFindNode(const Skeleton* skeleton, uint32_t id)
{
    const uint32_t* ids = skeleton->m_ID.Get();
    for (uint32_t i = 0; i < skeleton->m_Count; ++i)
    {
        if (ids[i] == id)
            return (int32_t)i;
    }
    return -1;
}

// indices needs room for one entry per source node. The cost is the product of the two node
// counts, as each ID is searched for anew.
void SkeletonBuildIndexArray(int32_t* indices, const Skeleton* source, const Skeleton* destination)
{
    const uint32_t* ids = source->m_ID.Get();
    for (uint32_t i = 0; i < source->m_Count; ++i)
        indices[i] = SkeletonFindNode(destination, ids[i]);
}

void SkeletonBuildReverseIndexArray(int32_t* reverseIndices, const int32_t* indices, const Skeleton* source, const Skeleton* destination)
{
    // reverseIndices is sized by the destination, while indices is sized by the source; the two
    // lengths must not be mixed up.
    std::fill(reverseIndices, reverseIndices + destination->m_Count, -1);
    for (uint32_t i = 0; i < source->m_Count; ++i)
    {
        // Index arrays are stored with avatars; one that names no destination node is skipped.
        if (indices[i] >= 0 && (uint32_t)indices[i] < destination->m_Count)
            reverseIndices[indices[i]] = (int32_t)i;
    }
}

void SkeletonCopy(const Skeleton* source, Skeleton* destination)
{
    // The count drops to the source's, so afterwards the destination no longer tells how many
    // nodes its arrays have room for.
    destination->m_Count = source->m_Count;
    std::copy(source->m_Node.Get(), source->m_Node.Get() + source->m_Count, destination->m_Node.Get());
    std::copy(source->m_ID.Get(), source->m_ID.Get() + source->m_Count, destination->m_ID.Get());
    destination->m_AxesCount = source->m_AxesCount;
    std::copy(source->m_AxesArray.Get(), source->m_AxesArray.Get() + source->m_AxesCount, destination->m_AxesArray.Get());
}

void SkeletonPoseCopy(const SkeletonPose* source, SkeletonPose* destination)
{
    // The guard keeps memcpy from being called with the null arrays of an empty pose. The two
    // poses must be distinct, since memcpy does not allow overlap.
    const uint32_t count = std::min(source->m_Count, destination->m_Count);
    if (count > 0)
        memcpy(static_cast<void*>(destination->m_X.Get()), source->m_X.Get(), count * sizeof(math::xform));
}

// The caller keeps count within both the source pose and indices. When two entries name the same
// target, the later one stays.
void SkeletonPoseCopy(const SkeletonPose* source, SkeletonPose* destination, uint32_t count, const int32_t* indices)
{
    const math::xform* from = source->m_X.Get();
    math::xform* to = destination->m_X.Get();
    for (uint32_t i = 0; i < count; ++i)
    {
        if (indices[i] >= 0 && (uint32_t)indices[i] < destination->m_Count)
            to[indices[i]] = from[i];
    }
}

// Gives the result of SkeletonBuildIndexArray followed by the indexed copy, without needing an
// array. The loop is bounded by the skeletons, so each pose must have as many transforms as its
// skeleton has nodes.
void SkeletonPoseCopy(const Skeleton* sourceSkeleton, const SkeletonPose* source, const Skeleton* destinationSkeleton, SkeletonPose* destination)
{
    const uint32_t* ids = sourceSkeleton->m_ID.Get();
    for (uint32_t i = 0; i < sourceSkeleton->m_Count; ++i)
    {
        const int32_t target = SkeletonFindNode(destinationSkeleton, ids[i]);
        if (target != -1)
            destination->m_X[target] = source->m_X[i];
    }
}

bool ValidateSkeleton(const Skeleton& skeleton, const char* ownerName)
{
    // The arrays are checked before the loop that reads them. A skeleton with no nodes needs none
    // and passes.
    if (skeleton.m_Count > 0 && (skeleton.m_Node.IsNull() || skeleton.m_ID.IsNull()))
    {
        LogInvalidSkeleton("skeleton", ownerName, std::to_string(skeleton.m_Count) + " nodes without their arrays");
        return false;
    }
    if (skeleton.m_AxesCount > 0 && skeleton.m_AxesArray.IsNull())
    {
        LogInvalidSkeleton("skeleton", ownerName, std::to_string(skeleton.m_AxesCount) + " axes records without their array");
        return false;
    }
    // The first bad node ends the check, so a skeleton gets at most one error.
    for (uint32_t i = 0; i < skeleton.m_Count; ++i)
    {
        const Node& node = skeleton.m_Node[i];
        // The pose conversions walk parents before children and stop at node 0's parent −1.
        const bool parentValid = i == 0 ? node.m_ParentId == -1 : node.m_ParentId >= 0 && (uint32_t)node.m_ParentId < i;
        if (!parentValid)
        {
            LogInvalidSkeleton("skeleton", ownerName, "node " + std::to_string(i) + " has parent " + std::to_string(node.m_ParentId) +
                (i == 0 ? ", but node 0 must be the root" : ", which does not come before it"));
            return false;
        }
        // The sign is tested before the cast to unsigned. With 3 axes records, −1 to 2 pass, while
        // −2 and 3 are refused.
        if (node.m_AxesId < -1 || (node.m_AxesId >= 0 && (uint32_t)node.m_AxesId >= skeleton.m_AxesCount))
        {
            LogInvalidSkeleton("skeleton", ownerName, "node " + std::to_string(i) + " has axes record " + std::to_string(node.m_AxesId) + " of " +
                std::to_string(skeleton.m_AxesCount));
            return false;
        }
    }
    return true;
}

bool ValidateSkeletonPose(const SkeletonPose& pose, const Skeleton& skeleton, const char* ownerName)
{
    // Compared first, because code that walks a pose by the skeleton's node count would otherwise
    // run past a shorter array.
    if (pose.m_Count != skeleton.m_Count)
    {
        LogInvalidSkeleton("skeleton pose", ownerName, std::to_string(pose.m_Count) + " transforms for a skeleton of " + std::to_string(skeleton.m_Count) + " nodes");
        return false;
    }
    if (pose.m_Count > 0 && pose.m_X.IsNull())
    {
        LogInvalidSkeleton("skeleton pose", ownerName, std::to_string(pose.m_Count) + " transforms without their array");
        return false;
    }
    return true;
}
}
}
