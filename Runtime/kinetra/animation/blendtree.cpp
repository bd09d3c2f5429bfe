// Blend trees: creation and destruction of the constant and the per-instance records, the queries
// on leaves and parameters, the evaluation of node weights into weighted leaves, and the checks of
// trees from data.
#include "Runtime/kinetra/animation/blendtree.h"

#include <cmath>
#include <string>

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/kinetra/animation/blendtreeweights.h"
#include "Runtime/kinetra/generic/valuearray.h"
#include "Runtime/kinetra/memory/allocator.h"
#include "Runtime/kinetra/memory/blobarray.h"

namespace kinetra
{
namespace animation
{
namespace
{
// The records here hold no float4: 8 is their strictest member.
const size_t kBlendTreeRecordAlignment = 8;

// The clip ID alone decides this. A node that has one counts as a leaf whatever its child count,
// and ComputeBlends then never looks at its children.
bool IsBlendTreeLeaf(const BlendTreeNodeConstant& node)
{
    return node.m_ClipID != kBlendTreeNoID;
}

// The blend types that read a second parameter and keep their data in m_Blend2dData. Code that
// finds a type to be neither one of these nor kBlend1d treats it as having no blend data.
bool IsBlend2dType(uint32_t blendType)
{
    return blendType == kBlend2dSimpleDirectional || blendType == kBlend2dFreeformDirectional || blendType == kBlend2dFreeformCartesian;
}

// Neither the index nor the stored pointer is tested, so a tree from data has to pass
// ValidateBlendTreeConstant before anything here walks it.
const BlendTreeNodeConstant& BlendTreeNode(const BlendTreeConstant* tree, uint32_t index)
{
    return *tree->m_NodeArray[index];
}

// Also takes records that are only partly built: a creation that fails midway ends here, and a
// simple directional blend never allocates the magnitude, pair and neighbour arrays.
void DestroyBlend2dData(Blend2dDataConstant* data, memory::Allocator& allocator)
{
    if (data == nullptr)
        return;
    MotionNeighborList* lists = data->m_ChildNeighborListArray.Get();
    // The neighbour arrays are reachable only through the lists, so they go first; the array of
    // lists itself is freed further down.
    for (uint32_t i = 0; lists != nullptr && i < data->m_ChildNeighborListCount; ++i)
        memory::FreeBlobArray(lists[i].m_Count, lists[i].m_NeighborArray, allocator);
    memory::FreeBlobArray(data->m_ChildCount, data->m_ChildPositionArray, allocator);
    memory::FreeBlobArray(data->m_ChildMagnitudeCount, data->m_ChildMagnitudeArray, allocator);
    memory::FreeBlobArray(data->m_ChildPairVectorCount, data->m_ChildPairVectorArray, allocator);
    memory::FreeBlobArray(data->m_ChildPairAvgMagInvCount, data->m_ChildPairAvgMagInvArray, allocator);
    memory::FreeBlobArray(data->m_ChildNeighborListCount, data->m_ChildNeighborListArray, allocator);
    allocator.Deallocate(data);
}

// An inner node of the blend type with its children; null when the allocator fails.
BlendTreeNodeConstant* NewInnerBlendTreeNode(uint32_t blendType, uint32_t blendEventID, uint32_t blendEventYID, uint32_t childCount,
    const uint32_t* childIndices, memory::Allocator& allocator)
{
    BlendTreeNodeConstant* node = allocator.Construct<BlendTreeNodeConstant>(kBlendTreeRecordAlignment);
    if (node == nullptr)
        return nullptr;
    node->m_BlendType = blendType;
    node->m_BlendEventID = blendEventID;
    node->m_BlendEventYID = blendEventYID;
    // The children are the only array owned at this point, so on failure the bare node is all
    // there is to give back.
    if (!memory::AllocateBlobArrayCopy(childCount, alignof(uint32_t), childIndices, node->m_ChildCount, node->m_ChildIndices, allocator))
    {
        allocator.Deallocate(node);
        return nullptr;
    }
    return node;
}

// Upper bound on the leaves below this node that can have weight at the same time. The recursion
// ends because children have higher indices than their parent, which ValidateBlendTreeConstant
// enforces.
uint32_t NodeMaxBlendCount(const BlendTreeConstant* tree, uint32_t index)
{
    const BlendTreeNodeConstant& node = BlendTreeNode(tree, index);
    uint32_t count = IsBlendTreeLeaf(node) ? 1 : 0;
    if (node.m_ChildCount == 0)
        return count;
    if (node.m_BlendType == kBlend1d)
    {
        // At most two adjacent children share the weight; the first may have it alone.
        uint32_t previous = 0;
        // Takes the largest sum over neighbouring children. With child counts 1, 3 and 2 the sums
        // are 0+1, 1+3 and 3+2, so the result is 5 and not the total of 6.
        for (uint32_t i = 0; i < node.m_ChildCount; ++i)
        {
            const uint32_t child = NodeMaxBlendCount(tree, node.m_ChildIndices[i]);
            if (previous + child > count)
                count = previous + child;
            previous = child;
        }
        return count;
    }
    if (IsBlend2dType(node.m_BlendType))
    {
        // In a 2D blend all the children may have weight together, so their counts add up: 1, 3
        // and 2 give 6.
        for (uint32_t i = 0; i < node.m_ChildCount; ++i)
            count += NodeMaxBlendCount(tree, node.m_ChildIndices[i]);
    }
    return count;
}

// A linear search keeps the list free of duplicates and in order of first use. The IDs are stored
// as int32_t and cast back to uint32_t for the comparison, so large IDs still match.
void AppendBlendValueOnce(dynamic_array<int32_t>& ids, uint32_t id)
{
    for (int32_t existing : ids)
        if ((uint32_t)existing == id)
            return;
    ids.push_back((int32_t)id);
}

// Walks depth first, a node before its children. A root on parameter 7 with a 2D child on 3 and 7
// gives the list 7, 3, and CreateBlendTreeConstant numbers the parameters in that order.
void CollectBlendValues(const BlendTreeConstant* tree, uint32_t index, dynamic_array<int32_t>& ids)
{
    const BlendTreeNodeConstant& node = BlendTreeNode(tree, index);
    // A node without a first parameter ends the descent, so nothing below it is collected.
    if (node.m_BlendEventID == kBlendTreeNoID)
        return;
    AppendBlendValueOnce(ids, node.m_BlendEventID);
    // A 1D node holds kBlendTreeNoID as its second parameter, which must not get into the list as
    // if it were a real one.
    if (IsBlend2dType(node.m_BlendType))
        AppendBlendValueOnce(ids, node.m_BlendEventYID);
    for (uint32_t i = 0; i < node.m_ChildCount; ++i)
        CollectBlendValues(tree, node.m_ChildIndices[i], ids);
}

// A parameter's value from the input; 0 for one the tree's constant does not list.
float BlendParameterValue(const BlendTreeConstant* tree, const BlendTreeInput* input, uint32_t id)
{
    const ValueArrayConstant* parameters = tree->m_BlendEventArrayConstant.Get();
    const uint32_t index = FindValueIndex(parameters, id);
    if (index == 0xFFFFFFFFu)
        return 0.0f;
    // Two steps of indexing: the ID gives the position in the constant's list, and m_Index of that
    // entry gives the slot among the float values.
    return input->m_BlendValueArray->m_FloatValues[parameters->m_ValueArray[index].m_Index];
}

void DeallocateIfSet(void* p, memory::Allocator& allocator)
{
    if (p != nullptr)
        allocator.Deallocate(p);
}

void BlendTreeError(const char* ownerName, const std::string& cause)
{
    ErrorString(std::string("The blend tree of '") + ownerName + "' is invalid: " + cause);
}

// An array fits when its count is exactly the expected one and it has storage; a null array is
// accepted only for zero elements. The expected count is 64 bits wide so that a squared child
// count compares without being cut off.
template<class T>
bool BlendArrayHolds(uint32_t count, const OffsetPtr<T>& array, uint64_t expected)
{
    return count == expected && (count == 0 || !array.IsNull());
}

// Checks the arrays that the node's blend type needs, each against the child count. It reports the
// first problem and stops. Types that are neither 1D nor 2D pass, as no data is expected of them.
bool ValidateBlendNodeData(const BlendTreeNodeConstant& node, uint32_t index, const char* ownerName)
{
    const uint32_t n = node.m_ChildCount;
    const std::string nodeName = "node " + std::to_string(index);
    if (node.m_BlendType == kBlend1d)
    {
        const Blend1dDataConstant* data = node.m_Blend1dData.Get();
        if (data == nullptr || !BlendArrayHolds(data->m_ChildCount, data->m_ChildThresholdArray, n))
        {
            BlendTreeError(ownerName, nodeName + " lacks a threshold per child");
            return false;
        }
        return true;
    }
    if (!IsBlend2dType(node.m_BlendType))
        return true;
    const Blend2dDataConstant* data = node.m_Blend2dData.Get();
    if (data == nullptr || !BlendArrayHolds(data->m_ChildCount, data->m_ChildPositionArray, n))
    {
        BlendTreeError(ownerName, nodeName + " lacks a position per child");
        return false;
    }
    // Simple directional blends are created with positions only, so the checks of pair data and
    // neighbours below would wrongly reject them.
    if (node.m_BlendType == kBlend2dSimpleDirectional)
        return true;
    // Widened before multiplying: 70000 children make 4900000000 pairs, more than 32 bits hold,
    // and no stored count can then match.
    const uint64_t pairs = (uint64_t)n * n;
    // Magnitudes are asked for only in the freeform directional type, just as the creation of 2D
    // nodes allocates them only there.
    if (!BlendArrayHolds(data->m_ChildPairVectorCount, data->m_ChildPairVectorArray, pairs) ||
        !BlendArrayHolds(data->m_ChildPairAvgMagInvCount, data->m_ChildPairAvgMagInvArray, pairs) ||
        (node.m_BlendType == kBlend2dFreeformDirectional && !BlendArrayHolds(data->m_ChildMagnitudeCount, data->m_ChildMagnitudeArray, n)))
    {
        BlendTreeError(ownerName, nodeName + " lacks the pair data of its " + std::to_string(n) + " children");
        return false;
    }
    if (!BlendArrayHolds(data->m_ChildNeighborListCount, data->m_ChildNeighborListArray, n))
    {
        BlendTreeError(ownerName, nodeName + " lacks a neighbour list per child");
        return false;
    }
    for (uint32_t i = 0; i < n; ++i)
    {
        const MotionNeighborList& list = data->m_ChildNeighborListArray[i];
        // An empty list may have no array. One with entries must have it before the loop below
        // reads them.
        if (list.m_Count > 0 && list.m_NeighborArray.IsNull())
        {
            BlendTreeError(ownerName, nodeName + " lacks the neighbours of child " + std::to_string(i));
            return false;
        }
        for (uint32_t k = 0; k < list.m_Count; ++k)
        {
            // A neighbour is the index of another child of this node, so with 4 children only 0 to
            // 3 are valid.
            if (list.m_NeighborArray[k] >= n)
            {
                BlendTreeError(ownerName, nodeName + " gives child " + std::to_string(i) + " the neighbour " + std::to_string(list.m_NeighborArray[k]) +
                    " of " + std::to_string(n));
                return false;
            }
        }
    }
    return true;
}
}

// Makes a leaf. The duration is a factor on the clip's length held in the BlendTreeMemory, and a
// negative one makes ComputeBlends mark the leaf as reversed.
BlendTreeNodeConstant* CreateBlendTreeNodeConstant(uint32_t clipID, float duration, bool mirror, float cycleOffset, memory::Allocator& allocator)
{
    BlendTreeNodeConstant* node = allocator.Construct<BlendTreeNodeConstant>(kBlendTreeRecordAlignment);
    if (node == nullptr)
        return nullptr;
    node->m_ClipID = clipID;
    node->m_Duration = duration;
    node->m_Mirror = mirror;
    node->m_CycleOffset = cycleOffset;
    return node;
}

// Makes a 1D node. The child indices and the thresholds are copied and both have childCount
// elements; the caller keeps its own arrays.
BlendTreeNodeConstant* CreateBlendTreeNodeConstant(uint32_t blendEventID, uint32_t childCount, const uint32_t* childIndices, const float* thresholds,
    memory::Allocator& allocator)
{
    BlendTreeNodeConstant* node = NewInnerBlendTreeNode(kBlend1d, blendEventID, kBlendTreeNoID, childCount, childIndices, allocator);
    if (node == nullptr)
        return nullptr;
    Blend1dDataConstant* data = allocator.Construct<Blend1dDataConstant>(kBlendTreeRecordAlignment);
    // Attached before the test for failure, so that DestroyBlendTreeNodeConstant finds the record
    // and frees it with the node. A null record is skipped there.
    node->m_Blend1dData = data;
    if (data == nullptr || !memory::AllocateBlobArrayCopy(childCount, alignof(float), thresholds, data->m_ChildCount, data->m_ChildThresholdArray, allocator))
    {
        DestroyBlendTreeNodeConstant(node, allocator);
        return nullptr;
    }
    return node;
}

// Makes a 2D node from one position per child. The freeform types also get tables computed once
// here, so that they need not be rebuilt at each evaluation.
BlendTreeNodeConstant* CreateBlendTreeNodeConstant(uint32_t blendEventID, uint32_t blendEventYID, int32_t blendType, uint32_t childCount,
    const uint32_t* childIndices, const Vector2f* positions, memory::Allocator& allocator)
{
    BlendTreeNodeConstant* node = NewInnerBlendTreeNode((uint32_t)blendType, blendEventID, blendEventYID, childCount, childIndices, allocator);
    if (node == nullptr)
        return nullptr;
    Blend2dDataConstant* data = allocator.Construct<Blend2dDataConstant>(kBlendTreeRecordAlignment);
    node->m_Blend2dData = data;
    if (data == nullptr || !memory::AllocateBlobArrayCopy(childCount, alignof(Vector2f), positions, data->m_ChildCount, data->m_ChildPositionArray, allocator))
    {
        DestroyBlendTreeNodeConstant(node, allocator);
        return nullptr;
    }
    if (blendType == kBlend2dFreeformDirectional || blendType == kBlend2dFreeformCartesian)
    {
        // Each ordered pair of children has its own element: 3 children take 9 pair vectors and 9
        // inverses, next to 3 neighbour lists.
        const uint32_t pairs = childCount * childCount;
        // The chain stops at the first failure, and whatever was allocated by then is released
        // through the node. For the cartesian type the first term is true without allocating
        // magnitudes. PrecomputeFreeform has to come last because it works on the arrays allocated
        // before it.
        const bool allocated = (blendType != kBlend2dFreeformDirectional ||
                                   memory::AllocateBlobArray(childCount, alignof(float), data->m_ChildMagnitudeCount, data->m_ChildMagnitudeArray, allocator)) &&
            memory::AllocateBlobArray(pairs, alignof(Vector2f), data->m_ChildPairVectorCount, data->m_ChildPairVectorArray, allocator) &&
            memory::AllocateBlobArray(pairs, alignof(float), data->m_ChildPairAvgMagInvCount, data->m_ChildPairAvgMagInvArray, allocator) &&
            memory::AllocateBlobArray(childCount, kBlendTreeRecordAlignment, data->m_ChildNeighborListCount, data->m_ChildNeighborListArray, allocator) &&
            PrecomputeFreeform(blendType, data, allocator);
        if (!allocated)
        {
            DestroyBlendTreeNodeConstant(node, allocator);
            return nullptr;
        }
    }
    return node;
}

// Frees the node with everything it owns. The child nodes are not touched, since the node knows
// them only by index and the tree owns them.
void DestroyBlendTreeNodeConstant(BlendTreeNodeConstant* node, memory::Allocator& allocator)
{
    if (node == nullptr)
        return;
    memory::FreeBlobArray(node->m_ChildCount, node->m_ChildIndices, allocator);
    if (Blend1dDataConstant* data = node->m_Blend1dData.Get())
    {
        memory::FreeBlobArray(data->m_ChildCount, data->m_ChildThresholdArray, allocator);
        allocator.Deallocate(data);
    }
    DestroyBlend2dData(node->m_Blend2dData.Get(), allocator);
    allocator.Deallocate(node);
}

// Node 0 is the root. On success the tree owns the nodes, and DestroyBlendTreeConstant will
// destroy them; on failure they still belong to the caller, so the error paths free the array of
// pointers but not the nodes.
BlendTreeConstant* CreateBlendTreeConstant(BlendTreeNodeConstant* const* nodes, uint32_t nodeCount, memory::Allocator& allocator)
{
    BlendTreeConstant* tree = allocator.Construct<BlendTreeConstant>(kBlendTreeRecordAlignment);
    if (tree == nullptr)
        return nullptr;
    if (!memory::AllocateBlobArrayCopy(nodeCount, kBlendTreeRecordAlignment, nodes, tree->m_NodeCount, tree->m_NodeArray, allocator))
    {
        allocator.Deallocate(tree);
        return nullptr;
    }
    dynamic_array<int32_t> parameterIDs(kMemTempAlloc);
    // Has to follow the copy of the nodes, because the parameters are found by walking the new
    // tree from its root.
    GetAllBlendValue(tree, parameterIDs);
    // A tree that uses no parameter gets no constant for them, and CreateBlendTreeInput then
    // creates no value array.
    if (!parameterIDs.empty())
    {
        ValueArrayConstant* parameters = CreateValueArrayConstant(kFloatType, (uint32_t)parameterIDs.size(), allocator);
        if (parameters == nullptr)
        {
            memory::FreeBlobArray(tree->m_NodeCount, tree->m_NodeArray, allocator);
            allocator.Deallocate(tree);
            return nullptr;
        }
        for (size_t i = 0; i < parameterIDs.size(); ++i)
            parameters->m_ValueArray[i].m_ID = (uint32_t)parameterIDs[i];
        tree->m_BlendEventArrayConstant = parameters;
    }
    return tree;
}

// A tree of a single leaf, which is its own root: it evaluates to weight 1 and to the clip's
// duration unscaled.
BlendTreeConstant* CreateBlendTreeConstant(uint32_t clipID, memory::Allocator& allocator)
{
    BlendTreeNodeConstant* leaf = CreateBlendTreeNodeConstant(clipID, 1.0f, false, 0.0f, allocator);
    if (leaf == nullptr)
        return nullptr;
    BlendTreeConstant* tree = CreateBlendTreeConstant(&leaf, 1, allocator);
    // The failed creation left the leaf with this function, so it has to be destroyed here.
    if (tree == nullptr)
        DestroyBlendTreeNodeConstant(leaf, allocator);
    return tree;
}

void DestroyBlendTreeConstant(BlendTreeConstant* tree, memory::Allocator& allocator)
{
    if (tree == nullptr)
        return;
    DestroyValueArrayConstant(tree->m_BlendEventArrayConstant.Get(), allocator);
    // The nodes are reached through the array, so they go before it.
    for (uint32_t i = 0; i < tree->m_NodeCount; ++i)
        DestroyBlendTreeNodeConstant(tree->m_NodeArray[i].Get(), allocator);
    memory::FreeBlobArray(tree->m_NodeCount, tree->m_NodeArray, allocator);
    allocator.Deallocate(tree);
}

// Despite the name m_NodeCount the array has one duration per leaf, in the order of the leaves
// among the nodes. For the nodes inner, leaf, inner, leaf, leaf there are 3 slots, and node 3 uses
// slot 1.
BlendTreeMemory* CreateBlendTreeMemory(const BlendTreeConstant* tree, memory::Allocator& allocator)
{
    BlendTreeMemory* memory = allocator.Construct<BlendTreeMemory>(kBlendTreeRecordAlignment);
    if (memory == nullptr)
        return nullptr;
    if (!memory::AllocateBlobArray(GetLeafCount(tree), alignof(float), memory->m_NodeCount, memory->m_NodeDurationArray, allocator))
    {
        allocator.Deallocate(memory);
        return nullptr;
    }
    return memory;
}

void DestroyBlendTreeMemory(BlendTreeMemory* memory, memory::Allocator& allocator)
{
    if (memory == nullptr)
        return;
    memory::FreeBlobArray(memory->m_NodeCount, memory->m_NodeDurationArray, allocator);
    allocator.Deallocate(memory);
}

// The value array is laid out after the tree's parameter constant, so an input fits only the tree
// it was created for.
BlendTreeInput* CreateBlendTreeInput(const BlendTreeConstant* tree, memory::Allocator& allocator)
{
    BlendTreeInput* input = allocator.Construct<BlendTreeInput>(kBlendTreeRecordAlignment);
    if (input == nullptr)
        return nullptr;
    const ValueArrayConstant* parameters = tree->m_BlendEventArrayConstant.Get();
    if (parameters != nullptr)
    {
        input->m_BlendValueArray = CreateValueArray(parameters, allocator);
        if (input->m_BlendValueArray == nullptr)
        {
            allocator.Deallocate(input);
            return nullptr;
        }
    }
    return input;
}

void DestroyBlendTreeInput(BlendTreeInput* input, memory::Allocator& allocator)
{
    if (input == nullptr)
        return;
    DestroyValueArray(input->m_BlendValueArray, allocator);
    allocator.Deallocate(input);
}

// The capacity is the caller's choice, and the tree is not consulted. When more leaves have weight
// than there are entries, ComputeBlends leaves out the later ones but still adds their durations.
BlendTreeOutput* CreateBlendTreeOutput(const BlendTreeConstant*, uint32_t capacity, memory::Allocator& allocator)
{
    BlendTreeOutput* output = allocator.Construct<BlendTreeOutput>(kBlendTreeRecordAlignment);
    if (output == nullptr)
        return nullptr;
    if (capacity > 0)
    {
        output->m_Entries = allocator.ConstructArray<BlendTreeOutputEntry>(capacity, alignof(BlendTreeOutputEntry));
        if (output->m_Entries == nullptr)
        {
            allocator.Deallocate(output);
            return nullptr;
        }
    }
    output->m_Capacity = capacity;
    return output;
}

void DestroyBlendTreeOutput(BlendTreeOutput* output, memory::Allocator& allocator)
{
    if (output == nullptr)
        return;
    DeallocateIfSet(output->m_Entries, allocator);
    allocator.Deallocate(output);
}

// Scratch space for one evaluation at a time. Each array has an element per node, which is also
// enough for the children of any one node, as in a valid tree they are distinct later nodes.
BlendTreeWorkspace* CreateBlendTreeWorkspace(const BlendTreeConstant* tree, memory::Allocator& allocator)
{
    BlendTreeWorkspace* workspace = allocator.Construct<BlendTreeWorkspace>(kBlendTreeRecordAlignment);
    if (workspace == nullptr)
        return nullptr;
    const uint32_t count = tree->m_NodeCount;
    if (count > 0)
    {
        workspace->m_NodeWeights = allocator.ConstructArray<float>(count);
        workspace->m_ChildWeights = allocator.ConstructArray<float>(count);
        workspace->m_CropIndices = allocator.ConstructArray<int32_t>(count);
        workspace->m_ChildVectors = allocator.ConstructArray<Vector2f>(count);
        // All four are tested together, since the destroy function skips those that are null and
        // frees the rest.
        if (workspace->m_NodeWeights == nullptr || workspace->m_ChildWeights == nullptr || workspace->m_CropIndices == nullptr ||
            workspace->m_ChildVectors == nullptr)
        {
            DestroyBlendTreeWorkspace(workspace, allocator);
            return nullptr;
        }
    }
    return workspace;
}

void DestroyBlendTreeWorkspace(BlendTreeWorkspace* workspace, memory::Allocator& allocator)
{
    if (workspace == nullptr)
        return;
    DeallocateIfSet(workspace->m_NodeWeights, allocator);
    DeallocateIfSet(workspace->m_ChildWeights, allocator);
    DeallocateIfSet(workspace->m_CropIndices, allocator);
    DeallocateIfSet(workspace->m_ChildVectors, allocator);
    allocator.Deallocate(workspace);
}

uint32_t GetLeafCount(const BlendTreeConstant* tree)
{
    uint32_t count = 0;
    for (uint32_t i = 0; i < tree->m_NodeCount; ++i)
        if (IsBlendTreeLeaf(BlendTreeNode(tree, i)))
            ++count;
    return count;
}

// The caller provides room for GetLeafCount IDs. They come in the same order as the duration slots
// of the BlendTreeMemory, and a clip used by several leaves appears once for each.
void FillLeafIDArray(const BlendTreeConstant* tree, uint32_t* clipIDs)
{
    for (uint32_t i = 0; i < tree->m_NodeCount; ++i)
    {
        const BlendTreeNodeConstant& node = BlendTreeNode(tree, i);
        if (IsBlendTreeLeaf(node))
            *clipIDs++ = node.m_ClipID;
    }
}

uint32_t GetMaxBlendCount(const BlendTreeConstant* tree)
{
    return tree->m_NodeCount > 0 ? NodeMaxBlendCount(tree, 0) : 0;
}

void GetAllBlendValue(const BlendTreeConstant* tree, dynamic_array<int32_t>& parameterIDs)
{
    if (tree->m_NodeCount > 0)
        CollectBlendValues(tree, 0, parameterIDs);
}

// Prepares the output, which ComputeBlends only adds to. All the IDs are cleared first, because
// only the front entries get filled and leftovers of an earlier evaluation would otherwise look
// valid.
void EvaluateBlendTree(const BlendTreeConstant* tree, const BlendTreeInput* input, const BlendTreeMemory* memory, BlendTreeOutput* output,
    BlendTreeWorkspace* workspace)
{
    for (uint32_t i = 0; i < output->m_Capacity; ++i)
        output->m_Entries[i].m_ID = kBlendTreeNoID;
    output->m_Duration = 0.0f;
    const uint32_t entries = tree->m_NodeCount > 0 ? ComputeBlends(tree, input, memory, output, workspace) : 0;
    // With no entry written the duration becomes 1 rather than staying at 0. This also applies to
    // a capacity of 0, where the summed duration is replaced.
    if (entries == 0)
        output->m_Duration = 1.0f;
}

// Passes weights down from the root and writes out the leaves that receive some. It needs at least
// one node and m_Duration already at zero. A root giving 0.25 and 0.75 to leaves of durations 2
// and 4 yields two entries and a duration of 0.5 + 3 = 3.5.
uint32_t ComputeBlends(const BlendTreeConstant* tree, const BlendTreeInput* input, const BlendTreeMemory* memory, BlendTreeOutput* output,
    BlendTreeWorkspace* workspace)
{
    float* nodeWeights = workspace->m_NodeWeights;
    nodeWeights[0] = 1.0f;
    uint32_t leaf = 0;
    uint32_t entry = 0;
    // One forward pass is enough because a parent comes before its children, so a node's weight is
    // final when its turn comes.
    for (uint32_t j = 0; j < tree->m_NodeCount; ++j)
    {
        const BlendTreeNodeConstant& node = BlendTreeNode(tree, j);
        if (IsBlendTreeLeaf(node))
        {
            const float weight = nodeWeights[j];
            if (weight > 0.0f)
            {
                // The sign carries the direction and the magnitude the length: a clip of 2 with a
                // factor of -0.5 gives -1, which is played in reverse and counts as 1 in the
                // blended duration.
                const float duration = memory->m_NodeDurationArray[leaf] * node.m_Duration;
                if (entry < output->m_Capacity)
                {
                    BlendTreeOutputEntry& out = output->m_Entries[entry++];
                    out.m_Weight = weight;
                    out.m_ID = node.m_ClipID;
                    out.m_Reverse = duration < 0.0f;
                    out.m_Mirror = node.m_Mirror;
                    out.m_CycleOffset = node.m_CycleOffset;
                }
                output->m_Duration += std::fabs(duration) * weight;
            }
            // Advances for leaves without weight too; otherwise the following leaves would read
            // the wrong duration slot.
            ++leaf;
        }
        else if (node.m_ChildCount > 0)
        {
            const float x = BlendParameterValue(tree, input, node.m_BlendEventID);
            const float y = IsBlend2dType(node.m_BlendType) ? BlendParameterValue(tree, input, node.m_BlendEventYID) : 0.0f;
            // The child weights are shared by all nodes and overwritten at each one, so they are
            // used up in the loop right after.
            GetWeights(&node, workspace, workspace->m_ChildWeights, x, y);
            // A child's weight is its share of its parent's: 0.5 times 0.4 gives 0.2. Nodes of
            // weight 0 go through this as well, which overwrites the weights that an earlier
            // evaluation left in the workspace.
            for (uint32_t k = 0; k < node.m_ChildCount; ++k)
                nodeWeights[node.m_ChildIndices[k]] = nodeWeights[j] * workspace->m_ChildWeights[k];
        }
    }
    return entry;
}

// Establishes what the evaluation takes for granted: present nodes and arrays, children after
// their parents, matching blend data and float parameters. It reports the first problem found and
// returns false. A tree without nodes can pass.
bool ValidateBlendTreeConstant(const BlendTreeConstant& tree, const char* ownerName)
{
    const uint32_t count = tree.m_NodeCount;
    if (count > 0 && tree.m_NodeArray.IsNull())
    {
        BlendTreeError(ownerName, std::to_string(count) + " nodes without their array");
        return false;
    }
    for (uint32_t j = 0; j < count; ++j)
    {
        if (tree.m_NodeArray[j].IsNull())
        {
            BlendTreeError(ownerName, "node " + std::to_string(j) + " is missing");
            return false;
        }
        const BlendTreeNodeConstant& node = *tree.m_NodeArray[j];
        if (node.m_ChildCount > 0 && node.m_ChildIndices.IsNull())
        {
            BlendTreeError(ownerName, "node " + std::to_string(j) + " has " + std::to_string(node.m_ChildCount) + " children without their array");
            return false;
        }
    }
    // Weights flow from a node to children of higher index, each reached from one node only.
    dynamic_array<uint32_t> parents(count, kBlendTreeNoID, kMemTempAlloc);
    for (uint32_t j = 0; j < count; ++j)
    {
        const BlendTreeNodeConstant& node = *tree.m_NodeArray[j];
        // Children of a leaf are not checked here, just as ComputeBlends does not follow them.
        if (IsBlendTreeLeaf(node) || node.m_ChildCount == 0)
            continue;
        for (uint32_t k = 0; k < node.m_ChildCount; ++k)
        {
            const uint32_t child = node.m_ChildIndices[k];
            // Rules out cycles and the root as a child: in a tree of 5, node 2 may name only 3 or
            // 4. The upper bound also has to hold before the child is used as an index into
            // parents.
            if (child <= j || child >= count)
            {
                BlendTreeError(ownerName, "child " + std::to_string(child) + " of node " + std::to_string(j) + " is not a later one of the " +
                    std::to_string(count) + " nodes");
                return false;
            }
            // ComputeBlends assigns a child's weight instead of adding to it, so a second parent
            // would replace the share from the first. A child listed twice by the same node is
            // caught here too.
            if (parents[child] != kBlendTreeNoID)
            {
                BlendTreeError(ownerName, "node " + std::to_string(child) + " is a child of nodes " + std::to_string(parents[child]) + " and " +
                    std::to_string(j));
                return false;
            }
            parents[child] = j;
        }
        if (!ValidateBlendNodeData(node, j, ownerName))
            return false;
    }
    const ValueArrayConstant* parameters = tree.m_BlendEventArrayConstant.Get();
    if (parameters == nullptr)
        return true;
    // Comes before the loop, which reads the entries of the array checked here.
    if (!ValidateValueArrayConstant(*parameters, ownerName))
        return false;
    for (uint32_t i = 0; i < parameters->m_Count; ++i)
    {
        // BlendParameterValue takes every parameter from the float values without looking at its
        // type, so another type would be read from the wrong place.
        if (parameters->m_ValueArray[i].m_Type != kFloatType)
        {
            BlendTreeError(ownerName, "parameter " + std::to_string(i) + " is of type " + std::to_string(parameters->m_ValueArray[i].m_Type) + ", not a float");
            return false;
        }
    }
    return true;
}
}
}
