// Blend trees: a constant array of nodes whose inner nodes spread their weight over their children
// by one or two float parameters (1D thresholds, 2D simple directional, freeform directional,
// freeform cartesian) and whose leaves name clips; its per-instance records; and the evaluation
// that lists the weighted leaves and the tree's weighted duration. The freeform 2D blends keep,
// per pair of children, the vectors and scales of their gradient bands and, per child, the
// neighbours that can limit its weight, precomputed when the node is made.
#pragma once

#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Serialize/Blobification/OffsetPtr.h"
#include "Runtime/Serialize/SerializeUtility.h"

namespace kinetra
{
struct ValueArray;
struct ValueArrayConstant;

namespace memory
{
class Allocator;
}

namespace animation
{
enum BlendTreeNodeType : uint32_t
{
    kBlend1d = 0,
    kBlend2dSimpleDirectional = 1,
    kBlend2dFreeformDirectional = 2,
    kBlend2dFreeformCartesian = 3
};

// The clip ID and parameter ID of nothing.
const uint32_t kBlendTreeNoID = 0xFFFFFFFFu;

struct Blend1dDataConstant
{
    // One threshold per child, in child order, ascending.
    uint32_t m_ChildCount = 0;
    OffsetPtr<float> m_ChildThresholdArray;

    // Stored files name the 1D data with the type of the 2D data.
    static const char* GetTypeString() { return "Blend2dDataConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER_BLOB_ARRAY(m_ChildCount, m_ChildThresholdArray);
    }
};

struct MotionNeighborList
{
    // Child indices in ascending order.
    uint32_t m_Count = 0;
    OffsetPtr<uint32_t> m_NeighborArray;

    DECLARE_SERIALIZE(MotionNeighborList)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER_BLOB_ARRAY(m_Count, m_NeighborArray);
    }
};

// With n children: positions (n), magnitudes (n, freeform directional only), and for the freeform
// types the pair vectors and scales (element i + j·n for the pair (i, j)) and a neighbour list per child.
struct Blend2dDataConstant
{
    uint32_t m_ChildCount = 0;
    OffsetPtr<Vector2f> m_ChildPositionArray;
    uint32_t m_ChildMagnitudeCount = 0;
    OffsetPtr<float> m_ChildMagnitudeArray;
    uint32_t m_ChildPairVectorCount = 0;
    OffsetPtr<Vector2f> m_ChildPairVectorArray;
    uint32_t m_ChildPairAvgMagInvCount = 0;
    OffsetPtr<float> m_ChildPairAvgMagInvArray;
    uint32_t m_ChildNeighborListCount = 0;
    OffsetPtr<MotionNeighborList> m_ChildNeighborListArray;

    DECLARE_SERIALIZE(Blend2dDataConstant)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER_BLOB_ARRAY(m_ChildCount, m_ChildPositionArray);
        TRANSFER_BLOB_ARRAY(m_ChildMagnitudeCount, m_ChildMagnitudeArray);
        TRANSFER_BLOB_ARRAY(m_ChildPairVectorCount, m_ChildPairVectorArray);
        TRANSFER_BLOB_ARRAY(m_ChildPairAvgMagInvCount, m_ChildPairAvgMagInvArray);
        TRANSFER_BLOB_ARRAY(m_ChildNeighborListCount, m_ChildNeighborListArray);
    }
};

struct BlendTreeNodeConstant
{
    uint32_t m_BlendType = kBlend1d;
    uint32_t m_BlendEventID = kBlendTreeNoID;
    uint32_t m_BlendEventYID = kBlendTreeNoID;
    uint32_t m_ChildCount = 0;
    OffsetPtr<uint32_t> m_ChildIndices;
    OffsetPtr<Blend1dDataConstant> m_Blend1dData;
    OffsetPtr<Blend2dDataConstant> m_Blend2dData;
    // A node with a clip is a leaf, whatever children it lists.
    uint32_t m_ClipID = kBlendTreeNoID;
    // The factor on the leaf's clip duration; below 0 the leaf plays backwards.
    float m_Duration = 0;
    float m_CycleOffset = 0;
    bool m_Mirror = false;

    DECLARE_SERIALIZE(BlendTreeNodeConstant)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        TRANSFER(m_BlendType);
        TRANSFER(m_BlendEventID);
        TRANSFER(m_BlendEventYID);
        TRANSFER_BLOB_ARRAY(m_ChildCount, m_ChildIndices);
        TRANSFER(m_Blend1dData);
        TRANSFER(m_Blend2dData);
        TRANSFER(m_ClipID);
        TRANSFER(m_Duration);
        TRANSFER(m_CycleOffset);
        TRANSFER(m_Mirror);
        transfer.Align();
        // Version 1 kept the 1D thresholds directly under the node.
        if (transfer.IsOldVersion(1))
            TransferVersion1Thresholds(transfer);
    }

    template<class TransferFunction>
    void TransferVersion1Thresholds(TransferFunction& transfer)
    {
        if (m_Blend1dData.IsNull())
        {
            memory::Allocator* allocator = static_cast<memory::Allocator*>(transfer.GetUserData());
            Blend1dDataConstant* data = allocator != nullptr ? allocator->Construct<Blend1dDataConstant>(8) : nullptr;
            if (data == nullptr)
            {
                FailBlobRead(transfer);
                return;
            }
            m_Blend1dData = data;
        }
        OffsetPtrArrayTransfer<float> thresholds(m_Blend1dData->m_ChildThresholdArray, m_Blend1dData->m_ChildCount, transfer.GetUserData());
        transfer.Transfer(thresholds, "m_ChildThresholdArray");
    }
};

struct BlendTreeConstant
{
    // Node 0 is the root; every other node is the child of one node of a lower index.
    uint32_t m_NodeCount = 0;
    OffsetPtr<OffsetPtr<BlendTreeNodeConstant> > m_NodeArray;
    // One float value per parameter the nodes read; null for a tree without parameters.
    OffsetPtr<ValueArrayConstant> m_BlendEventArrayConstant;

    DECLARE_SERIALIZE(BlendTreeConstant)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER_BLOB_ARRAY(m_NodeCount, m_NodeArray);
        TRANSFER(m_BlendEventArrayConstant);
    }
};

struct BlendTreeMemory
{
    // The clip duration of each leaf in node order, in seconds, filled by the owner.
    uint32_t m_NodeCount = 0;
    OffsetPtr<float> m_NodeDurationArray;

    DECLARE_SERIALIZE(BlendTreeMemory)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER_BLOB_ARRAY(m_NodeCount, m_NodeDurationArray);
    }
};

struct BlendTreeInput
{
    // The parameter values, in the float array, as the tree's parameter constant lays them out.
    ValueArray* m_BlendValueArray = nullptr;
};

struct BlendTreeOutputEntry
{
    float m_Weight;
    // The clip; kBlendTreeNoID after the last entry in use.
    uint32_t m_ID;
    bool m_Reverse;
    bool m_Mirror;
    float m_CycleOffset;
};

struct BlendTreeOutput
{
    BlendTreeOutputEntry* m_Entries = nullptr;
    uint32_t m_Capacity = 0;
    // The weighted duration, in seconds.
    float m_Duration = 0;
};

// Scratch of one evaluation, one element per node.
struct BlendTreeWorkspace
{
    float* m_NodeWeights = nullptr;
    // The weights of the children of the node being processed.
    float* m_ChildWeights = nullptr;
    int32_t* m_CropIndices = nullptr;
    Vector2f* m_ChildVectors = nullptr;
};

// Creation and destruction. Each Create returns null, having given back what it took, when the
// allocator fails; each Destroy ignores null.

// A leaf of the clip.
BlendTreeNodeConstant* CreateBlendTreeNodeConstant(uint32_t clipID, float duration, bool mirror, float cycleOffset, memory::Allocator& allocator);
// A 1D node over the parameter, with a threshold per child.
BlendTreeNodeConstant* CreateBlendTreeNodeConstant(uint32_t blendEventID, uint32_t childCount, const uint32_t* childIndices, const float* thresholds,
    memory::Allocator& allocator);
// A 2D node of the blend type over two parameters, with a position per child; the freeform types
// get their pair data and neighbour lists.
BlendTreeNodeConstant* CreateBlendTreeNodeConstant(uint32_t blendEventID, uint32_t blendEventYID, int32_t blendType, uint32_t childCount,
    const uint32_t* childIndices, const Vector2f* positions, memory::Allocator& allocator);
void DestroyBlendTreeNodeConstant(BlendTreeNodeConstant* node, memory::Allocator& allocator);

// A tree owning the nodes, with the parameter constant of every parameter its nodes read.
BlendTreeConstant* CreateBlendTreeConstant(BlendTreeNodeConstant* const* nodes, uint32_t nodeCount, memory::Allocator& allocator);
// A tree of one leaf (duration factor 1) and no parameters.
BlendTreeConstant* CreateBlendTreeConstant(uint32_t clipID, memory::Allocator& allocator);
// Destroys the nodes and the parameter constant with the tree.
void DestroyBlendTreeConstant(BlendTreeConstant* tree, memory::Allocator& allocator);

BlendTreeMemory* CreateBlendTreeMemory(const BlendTreeConstant* tree, memory::Allocator& allocator);
void DestroyBlendTreeMemory(BlendTreeMemory* memory, memory::Allocator& allocator);
BlendTreeInput* CreateBlendTreeInput(const BlendTreeConstant* tree, memory::Allocator& allocator);
void DestroyBlendTreeInput(BlendTreeInput* input, memory::Allocator& allocator);
BlendTreeOutput* CreateBlendTreeOutput(const BlendTreeConstant* tree, uint32_t capacity, memory::Allocator& allocator);
void DestroyBlendTreeOutput(BlendTreeOutput* output, memory::Allocator& allocator);
BlendTreeWorkspace* CreateBlendTreeWorkspace(const BlendTreeConstant* tree, memory::Allocator& allocator);
void DestroyBlendTreeWorkspace(BlendTreeWorkspace* workspace, memory::Allocator& allocator);

// Queries.

// The number of leaves.
uint32_t GetLeafCount(const BlendTreeConstant* tree);
// The leaves' clip IDs in node order, which is the order of the leaf positions of a state.
void FillLeafIDArray(const BlendTreeConstant* tree, uint32_t* clipIDs);
// The most leaves that can have a weight at once, the capacity an output needs.
uint32_t GetMaxBlendCount(const BlendTreeConstant* tree);
// Appends the parameter IDs the nodes read, depth first from the root, each once.
void GetAllBlendValue(const BlendTreeConstant* tree, dynamic_array<int32_t>& parameterIDs);

// Evaluation: every used entry of the output is a leaf with a weight above 0, after them an entry
// of ID kBlendTreeNoID; the duration is the weighted sum of the leaves' durations, or 1 when no
// leaf is weighted.
void EvaluateBlendTree(const BlendTreeConstant* tree, const BlendTreeInput* input, const BlendTreeMemory* memory, BlendTreeOutput* output,
    BlendTreeWorkspace* workspace);
// The node weights and the output entries; the number of entries written, at most the capacity.
uint32_t ComputeBlends(const BlendTreeConstant* tree, const BlendTreeInput* input, const BlendTreeMemory* memory, BlendTreeOutput* output,
    BlendTreeWorkspace* workspace);

// The checks a tree from data passes before it is evaluated: nodes, children after their parent
// and of one parent each, blend data sized by the children, neighbours among them, parameters
// of float type. A bad tree gets an error naming the owner and false.
bool ValidateBlendTreeConstant(const BlendTreeConstant& tree, const char* ownerName);
}
}
