// Skeletons, skeleton poses and skeleton masks: the immutable description of an animated
// transform hierarchy, one transform per node in local or global space, and per-path weights of
// a layer. Here are their records, creation, lookups, copies and the validation that loaders run
// on records from data; the pose conversions are in skeletonpose.h, the axes in skeletonaxes.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Serialize/Blobification/OffsetPtr.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/kinetra/math/axes.h"
#include "Runtime/kinetra/math/xform.h"

namespace kinetra
{
namespace memory
{
class Allocator;
}

namespace skeleton
{
struct Node
{
    // −1 for the root. Every other node's parent comes before it.
    int32_t m_ParentId = -1;
    // Index into the skeleton's axes array, −1 for a node without muscles.
    int32_t m_AxesId = -1;

    DECLARE_SERIALIZE(Node)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_ParentId);
        TRANSFER(m_AxesId);
    }
};

struct Skeleton
{
    // Sizes both m_Node and m_ID.
    uint32_t m_Count = 0;
    OffsetPtr<Node> m_Node;
    // Name ID of each node: the CRC-32 of its path.
    OffsetPtr<uint32_t> m_ID;
    uint32_t m_AxesCount = 0;
    OffsetPtr<math::Axes> m_AxesArray;

    DECLARE_SERIALIZE(Skeleton)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER_BLOB_ARRAY(m_Count, m_Node);
        const uint32_t nodeCount = m_Count;
        // The IDs share the node count, which the blob holds once.
        OffsetPtrArrayTransfer<uint32_t> idTransfer(m_ID, m_Count, transfer.GetUserData());
        transfer.Transfer(idTransfer, "m_ID");
        // Stored data holds the count twice; two that disagree leave nodes or IDs short.
        if (transfer.IsReading() && m_Count != nodeCount)
            FailBlobRead(transfer);
        TRANSFER_BLOB_ARRAY(m_AxesCount, m_AxesArray);
    }
};

// One transform per node of the skeleton it was made for; whether they are local or global is
// known only to whoever fills it.
struct alignas(16) SkeletonPose
{
    static constexpr size_t kBlobAlignment = 16;

    uint32_t m_Count = 0;
    OffsetPtr<math::xform> m_X;

    DECLARE_SERIALIZE(SkeletonPose)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER_BLOB_ARRAY(m_Count, m_X);
    }
};

struct SkeletonMaskElement
{
    // Name ID of a node path.
    uint32_t m_PathHash = 0;
    float m_Weight = 0.0f;

    DECLARE_SERIALIZE(SkeletonMaskElement)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_PathHash);
        TRANSFER(m_Weight);
    }
};

struct SkeletonMask
{
    uint32_t m_Count = 0;
    OffsetPtr<SkeletonMaskElement> m_Data;

    DECLARE_SERIALIZE(SkeletonMask)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER_BLOB_ARRAY(m_Count, m_Data);
    }
};

static_assert(sizeof(Node) == 8 && alignof(Node) == 4, "Node is a stored record of 8 bytes");
static_assert(sizeof(Skeleton) == 64 && alignof(Skeleton) == 8, "Skeleton is a stored record of 64 bytes");
static_assert(offsetof(Skeleton, m_Node) == 8 && offsetof(Skeleton, m_ID) == 24 && offsetof(Skeleton, m_AxesCount) == 40 &&
    offsetof(Skeleton, m_AxesArray) == 48, "Skeleton fields at their stored offsets");
static_assert(sizeof(SkeletonPose) == 32 && alignof(SkeletonPose) == 16, "SkeletonPose is a stored record of 32 bytes");
static_assert(sizeof(SkeletonMaskElement) == 8 && sizeof(SkeletonMask) == 24, "skeleton masks are stored records of 8 and 24 bytes");

// Creation and destruction. A Create returns null, having given back whatever it took, when the
// allocator fails (or a count is negative); arrays of count 0 are not allocated and stay null.

// Nodes of parent −1 and axes −1, IDs left for the creator to fill, axes records at their defaults.
Skeleton* CreateSkeleton(int32_t nodeCount, int32_t axesCount, memory::Allocator& allocator);
void DestroySkeleton(Skeleton* skeleton, memory::Allocator& allocator);
// Identity transforms, one per node of the skeleton.
SkeletonPose* CreateSkeletonPose(const Skeleton* skeleton, memory::Allocator& allocator);
void DestroySkeletonPose(SkeletonPose* pose, memory::Allocator& allocator);
SkeletonMask* CreateSkeletonMask(uint32_t count, const SkeletonMaskElement* elements, memory::Allocator& allocator);
void DestroySkeletonMask(SkeletonMask* mask, memory::Allocator& allocator);

// The first node whose name ID is id, −1 when none.
int32_t SkeletonFindNode(const Skeleton* skeleton, uint32_t id);
// For every source node, the first destination node of the same name ID, or −1.
void SkeletonBuildIndexArray(int32_t* indices, const Skeleton* source, const Skeleton* destination);
// The inverse map of SkeletonBuildIndexArray's: every destination node −1, then, for each source
// node in order, its destination's entry (the later of two sources wins). Entries that name no
// destination node are skipped.
void SkeletonBuildReverseIndexArray(int32_t* reverseIndices, const int32_t* indices, const Skeleton* source, const Skeleton* destination);
// Counts, nodes, IDs and axes into a destination created at least as large.
void SkeletonCopy(const Skeleton* source, Skeleton* destination);

// The first min(source, destination) transforms.
void SkeletonPoseCopy(const SkeletonPose* source, SkeletonPose* destination);
// Destination transform indices[i] takes source transform i, for i below count; an index that
// names no destination transform is skipped.
void SkeletonPoseCopy(const SkeletonPose* source, SkeletonPose* destination, uint32_t count, const int32_t* indices);
// Each source node's transform onto the first destination node of the same name ID; the rest
// of the destination keeps its values.
void SkeletonPoseCopy(const Skeleton* sourceSkeleton, const SkeletonPose* source, const Skeleton* destinationSkeleton, SkeletonPose* destination);

// Whether a skeleton from data keeps what every operation relies on: its arrays present, node 0
// the root, every other node's parent before it, every axes index −1 or below the axes count.
// A bad one gets an error naming the owner and false.
bool ValidateSkeleton(const Skeleton& skeleton, const char* ownerName);
// Whether a pose from data has one transform per node of its skeleton.
bool ValidateSkeletonPose(const SkeletonPose& pose, const Skeleton& skeleton, const char* ownerName);
}
}

DECLARE_BLOB_PLAIN_DATA(kinetra::skeleton::Node)
