// Avatar and controller constants, the animation set: creation, the stored renames, and the
// checks of constants from data.
#include "Runtime/kinetra/animation/avatar.h"

#include <algorithm>
#include <string>

#include "Runtime/Serialize/Blobification/BlobWrite.h"
#include "Runtime/Serialize/TransferNameConversions.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/kinetra/animation/avatarmemory.h"
#include "Runtime/kinetra/animation/blendtree.h"
#include "Runtime/kinetra/animation/clipmuscle.h"
#include "Runtime/kinetra/animation/motionoutput.h"
#include "Runtime/kinetra/generic/valuearray.h"
#include "Runtime/kinetra/human/human.h"
#include "Runtime/kinetra/human/humanpose.h"
#include "Runtime/kinetra/memory/blobarray.h"
#include "Runtime/kinetra/skeleton/skeleton.h"
#include "Runtime/kinetra/statemachine/statemachine.h"

// The recorder and the avatar builder copy these whole.
template kinetra::animation::AvatarConstant* CopyBlob<kinetra::animation::AvatarConstant, kinetra::memory::Allocator>(
    kinetra::animation::AvatarConstant&, kinetra::memory::Allocator&, size_t&);
template kinetra::animation::AvatarMemory* CopyBlob<kinetra::animation::AvatarMemory, kinetra::memory::Allocator>(kinetra::animation::AvatarMemory&,
    kinetra::memory::Allocator&, size_t&);

namespace kinetra
{
namespace animation
{
namespace
{
// Records with offset pointers and no float4 of their own.
const size_t kControllerRecordAlignment = 8;

// Every refusal of an avatar in this file is reported here or by the validators of its parts,
// once, before false is returned. ownerName is joined into the text and must not be null.
void LogInvalidAvatar(const char* ownerName, const std::string& cause)
{
    ErrorString(std::string("The avatar of '") + ownerName + "' is invalid: " + cause);
}

void LogInvalidController(const char* ownerName, const std::string& cause)
{
    ErrorString(std::string("The controller of '") + ownerName + "' is invalid: " + cause);
}

// A null skeleton counts as one of no nodes, which lets callers treat an absent and an empty
// skeleton alike.
uint32_t NodeCount(const skeleton::Skeleton* skeleton)
{
    return skeleton != nullptr ? skeleton->m_Count : 0;
}

// A stored index array: one entry per node of the skeleton it maps from, each −1 or a node of
// the skeleton it maps to. With rootMapped, entry 0 must be a node: the end pose hangs the body
// from the node of the human root.
bool ValidIndexArray(const char* ownerName, const char* what, uint32_t count, const OffsetPtr<int32_t>& entries, uint32_t fromNodes, const char* fromName,
    uint32_t toNodes, const char* toName, bool rootMapped = false)
{
    // The length must match exactly, since the array is indexed by the nodes of the skeleton it
    // maps from. The three checks build on each other: length first, then the pointer, and only
    // then the entries.
    if (count != fromNodes)
    {
        LogInvalidAvatar(ownerName, std::string("its ") + what + " has " + std::to_string(count) + " entries for " + fromName + " of " + std::to_string(fromNodes) +
            " nodes");
        return false;
    }
    // An empty array may be null; only a count above zero needs storage behind it.
    if (count > 0 && entries.IsNull())
    {
        LogInvalidAvatar(ownerName, std::string("its ") + what + " has " + std::to_string(count) + " entries without their array");
        return false;
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        const int32_t node = entries[i];
        // The cast to unsigned is made only for a node of 0 or more, so −1 never turns into a huge
        // index. For a target of 5 nodes, −1 to 4 pass and 5 is refused; for a target of none,
        // only −1 passes.
        if (node < -1 || (node >= 0 && (uint32_t)node >= toNodes))
        {
            LogInvalidAvatar(ownerName, std::string("entry ") + std::to_string(i) + " of its " + what + " names node " + std::to_string(node) + " of " + toName +
                " of " + std::to_string(toNodes) + " nodes");
            return false;
        }
    }
    // The count is tested again because an empty array may have a null pointer, which must not be
    // read here.
    if (rootMapped && count > 0 && entries[0] == -1)
    {
        LogInvalidAvatar(ownerName, std::string("entry 0 of its ") + what + ", the root of " + fromName + ", names no node of " + toName);
        return false;
    }
    return true;
}

bool ValidRootMotionChain(const AvatarConstant& constant, const char* ownerName)
{
    // Reached only when HasGenericRootMotion holds, and for such an avatar the chain is required:
    // null and empty are both refused.
    const skeleton::Skeleton* chain = constant.m_RootMotionSkeleton.Get();
    if (chain == nullptr || chain->m_Count == 0)
    {
        LogInvalidAvatar(ownerName, "its root motion bone " + std::to_string(constant.m_RootMotionBoneIndex) + " has no root motion chain");
        return false;
    }
    // The nodes are read directly below, so the skeleton has to be checked before that loop.
    if (!skeleton::ValidateSkeleton(*chain, ownerName))
        return false;
    // The motion adjustment walks the chain from its root down to the bone, its last node.
    for (uint32_t i = 1; i < chain->m_Count; ++i)
    {
        // Parents must run −1, 0, 1, 2 and so on. A node 2 that hangs from node 0 is a branch and
        // is refused, even though it may be a valid skeleton. The loop starts at 1 because the
        // root has no node before it.
        if (chain->m_Node[i].m_ParentId != (int32_t)i - 1)
        {
            LogInvalidAvatar(ownerName, "node " + std::to_string(i) + " of its root motion chain hangs from node " + std::to_string(chain->m_Node[i].m_ParentId) +
                ", not from the node before it");
            return false;
        }
    }
    const skeleton::SkeletonPose* chainPose = constant.m_RootMotionSkeletonPose.Get();
    // Nothing evaluates the chain's own pose; stored data holds one of no transforms for none.
    if (chainPose != nullptr && chainPose->m_Count > 0 && !skeleton::ValidateSkeletonPose(*chainPose, *chain, ownerName))
        return false;
    // Entries of −1 are accepted here, even for the root of the chain, unlike in the human index
    // array.
    return ValidIndexArray(ownerName, "root motion chain index array", constant.m_RootMotionSkeletonIndexCount, constant.m_RootMotionSkeletonIndexArray,
        chain->m_Count, "a root motion chain", NodeCount(constant.m_AvatarSkeleton.Get()), "its skeleton");
}

// Each node of from to the node of to of the same name ID, or −1 (every one without a to).
void MapNodes(int32_t* indices, const skeleton::Skeleton* from, const skeleton::Skeleton* to)
{
    // With nothing to map, indices may be null and is not touched. Otherwise it must have room for
    // one entry per node of from.
    if (NodeCount(from) == 0)
        return;
    if (NodeCount(to) > 0)
        skeleton::SkeletonBuildIndexArray(indices, from, to);
    else
        std::fill_n(indices, from->m_Count, -1);
}

// Frees what the set holds but not the set itself. It also serves a set whose creation stopped
// halfway, so any of the outer arrays may still be null.
void FreeAnimationSetParts(AnimationSet* set, memory::Allocator& allocator)
{
    // The arrays of each layer go first, because they are reached through the outer arrays freed
    // after the loop. m_LayerCount is set before anything is allocated, so it can be above zero
    // while these outer arrays are null.
    for (uint32_t l = 0; l < set->m_LayerCount; ++l)
    {
        if (set->m_ClipConstant != nullptr)
            memory::FreeArray(set->m_ClipConstant[l], allocator);
        if (set->m_DynamicValuesMaskArray != nullptr)
            DestroyValueArrayMask(set->m_DynamicValuesMaskArray[l], allocator);
    }
    memory::FreeArray(set->m_ClipConstant, allocator);
    memory::FreeArray(set->m_DynamicValuesMaskArray, allocator);
    memory::FreeArray(set->m_ClipPerLayer, allocator);
    memory::FreeArray(set->m_AdditionalIndexArray, allocator);
    DestroyValueArrayConstant(set->m_DynamicFullValuesConstant, allocator);
    set->m_DynamicFullValuesConstant = nullptr;
}
}

bool AvatarConstant::IsHumanoid() const
{
    // A human alone does not make a humanoid: its skeleton needs at least one node, since a
    // generic avatar read from data also has a human, with none.
    const human::Human* human = m_Human.Get();
    return human != nullptr && NodeCount(human->m_Skeleton.Get()) > 0;
}

void AvatarConstant::InitializeClass()
{
    // Data that stores a field under the first name is read into the field of the second name, so
    // this has to run before such data is read.
    RegisterAllowNameConversion("AvatarConstant", "m_Skeleton", "m_AvatarSkeleton");
    RegisterAllowNameConversion("AvatarConstant", "m_SkeletonPose", "m_AvatarSkeletonPose");
}

// Fills the fields that older data does not hold. The result is false only when an allocation
// fails. Data that cannot be converted gives true and is left as it is for ValidateAvatarConstant
// to refuse. After a failure the parts already made stay attached to the constant; nothing is
// freed here.
bool AvatarConstant::ConvertOldVersion(bool version1, bool version2, memory::Allocator* allocator)
{
    const skeleton::Skeleton* avatarSkeleton = m_AvatarSkeleton.Get();
    // Without an allocator there is nowhere to put new arrays, and without a skeleton there is
    // nothing to derive them from; neither counts as a failure.
    if (allocator == nullptr || avatarSkeleton == nullptr)
        return true;
    const uint32_t nodeCount = avatarSkeleton->m_Count;
    // A skeleton read without its arrays is refused by validation; there is nothing to copy.
    if ((nodeCount > 0 && (avatarSkeleton->m_Node.IsNull() || avatarSkeleton->m_ID.IsNull())) ||
        (avatarSkeleton->m_AxesCount > 0 && avatarSkeleton->m_AxesArray.IsNull()))
        return true;
    // The two conversions are independent: this one concerns avatars with a root motion bone, the
    // other one those with a human skeleton, and a single call can do both.
    if (version1 && m_RootMotionBoneIndex != -1)
    {
        skeleton::Skeleton* chain = skeleton::CreateSkeleton((int32_t)nodeCount, (int32_t)avatarSkeleton->m_AxesCount, *allocator);
        if (chain == nullptr)
            return false;
        skeleton::SkeletonCopy(avatarSkeleton, chain);
        m_RootMotionSkeleton = chain;
        skeleton::SkeletonPose* pose = skeleton::CreateSkeletonPose(chain, *allocator);
        if (pose == nullptr)
            return false;
        // Without a stored reference pose the new pose keeps the values that CreateSkeletonPose
        // gave it.
        if (!m_AvatarSkeletonPose.IsNull())
            skeleton::SkeletonPoseCopy(m_AvatarSkeletonPose.Get(), pose);
        m_RootMotionSkeletonPose = pose;
        // A skeleton of no nodes gets a null array, so null means a failed allocation only when
        // nodeCount is above zero. The reverse array below follows the same rule.
        int32_t* indices = nodeCount > 0 ? allocator->ConstructArray<int32_t>(nodeCount, alignof(int32_t)) : nullptr;
        if (nodeCount > 0 && indices == nullptr)
            return false;
        // The copied skeleton has the nodes of the avatar skeleton in the same order, so each node
        // maps to itself.
        for (uint32_t i = 0; i < nodeCount; ++i)
            indices[i] = (int32_t)i;
        m_RootMotionSkeletonIndexCount = nodeCount;
        m_RootMotionSkeletonIndexArray = indices;
    }
    const human::Human* human = m_Human.Get();
    if (version2 && human != nullptr && NodeCount(human->m_Skeleton.Get()) > 0)
    {
        // The stored human index array leads from human nodes to avatar nodes, and this one leads
        // back, with one entry per avatar node. If two human nodes map to avatar nodes 0 and 2 of
        // three, the reverse array is 0, −1, 1.
        int32_t* reverse = nodeCount > 0 ? allocator->ConstructArray<int32_t>(nodeCount, alignof(int32_t)) : nullptr;
        if (nodeCount > 0 && reverse == nullptr)
            return false;
        // An index array of another length is no map of the human skeleton: validation refuses it.
        if (m_HumanSkeletonIndexCount == human->m_Skeleton->m_Count && !m_HumanSkeletonIndexArray.IsNull())
            skeleton::SkeletonBuildReverseIndexArray(reverse, m_HumanSkeletonIndexArray.Get(), human->m_Skeleton.Get(), avatarSkeleton);
        else
            std::fill(reverse, reverse + nodeCount, -1);
        // Set only once the array is filled, so a failed allocation above leaves the count and the
        // pointer as they were.
        m_HumanSkeletonReverseIndexCount = nodeCount;
        m_HumanSkeletonReverseIndexArray = reverse;
    }
    return true;
}

void ControllerConstant::InitializeClass()
{
    // Serves the controller in the same way: data that names its layers by the first names is read
    // into the layer fields in use here.
    RegisterAllowNameConversion("ControllerConstant", "m_HumanLayerCount", "m_LayerCount");
    RegisterAllowNameConversion("ControllerConstant", "m_HumanLayerArray", "m_LayerArray");
}

// Links the given parts into a new constant and builds the index arrays between their skeletons.
// The parts are stored by pointer, not copied, so they must outlive the constant and remain the
// caller's to free, also when null is returned. The skeleton, the human and the root motion
// skeleton may each be null.
AvatarConstant* CreateAvatarConstant(skeleton::Skeleton* skeleton, skeleton::SkeletonPose* skeletonPose, skeleton::SkeletonPose* defaultPose,
    human::Human* human, skeleton::Skeleton* rootMotionSkeleton, int32_t rootMotionBoneIndex, const math::xform& rootMotionBoneX,
    memory::Allocator& allocator)
{
    AvatarConstant* constant = allocator.Construct<AvatarConstant>(alignof(AvatarConstant));
    if (constant == nullptr)
        return nullptr;
    constant->m_AvatarSkeleton = skeleton;
    constant->m_AvatarSkeletonPose = skeletonPose;
    constant->m_DefaultPose = defaultPose;
    constant->m_Human = human;
    constant->m_RootMotionSkeleton = rootMotionSkeleton;
    constant->m_RootMotionBoneIndex = rootMotionBoneIndex;
    constant->m_RootMotionBoneX = rootMotionBoneX;

    const uint32_t avatarNodes = NodeCount(skeleton);
    // Once this turns false every later step is skipped, and all failures meet at the single
    // cleanup near the end.
    bool allocated = true;
    if (human != nullptr)
    {
        const skeleton::Skeleton* humanSkeleton = human->m_Skeleton.Get();
        // A human without a skeleton gives 0 here. Its index array is then empty, and the reverse
        // array still has one entry for each avatar node, all −1.
        const uint32_t humanNodes = NodeCount(humanSkeleton);
        allocated = memory::AllocateBlobArray(humanNodes, alignof(int32_t), constant->m_HumanSkeletonIndexCount, constant->m_HumanSkeletonIndexArray, allocator) &&
            memory::AllocateBlobArray(avatarNodes, alignof(int32_t), constant->m_HumanSkeletonReverseIndexCount, constant->m_HumanSkeletonReverseIndexArray,
                allocator);
        // The forward array must be complete before the reverse one is built, because the reverse
        // is derived from it and not from the names.
        if (allocated)
            MapNodes(constant->m_HumanSkeletonIndexArray.Get(), humanSkeleton, skeleton);
        if (allocated && humanNodes > 0 && avatarNodes > 0)
            skeleton::SkeletonBuildReverseIndexArray(constant->m_HumanSkeletonReverseIndexArray.Get(), constant->m_HumanSkeletonIndexArray.Get(), humanSkeleton,
                skeleton);
        else if (allocated)
            std::fill_n(constant->m_HumanSkeletonReverseIndexArray.Get(), avatarNodes, -1);
    }
    // Generic root motion moves the bone's chain; a humanoid's motion comes from its human.
    if (allocated && constant->HasGenericRootMotion())
    {
        // This array has one entry per node of the chain, giving the avatar node of the same name
        // ID or −1.
        const uint32_t chainNodes = NodeCount(rootMotionSkeleton);
        allocated = memory::AllocateBlobArray(chainNodes, alignof(int32_t), constant->m_RootMotionSkeletonIndexCount, constant->m_RootMotionSkeletonIndexArray,
            allocator);
        if (allocated)
            MapNodes(constant->m_RootMotionSkeletonIndexArray.Get(), rootMotionSkeleton, skeleton);
    }
    if (!allocated)
    {
        // Gives back the arrays made so far and the record, and leaves the caller's skeletons,
        // poses and human alone.
        DestroyAvatarConstant(constant, allocator);
        return nullptr;
    }
    return constant;
}

void DestroyAvatarConstant(AvatarConstant* constant, memory::Allocator& allocator)
{
    if (constant == nullptr)
        return;
    // Only the three index arrays and the record belong to the constant. m_SkeletonNameIDArray,
    // which CreateAvatarConstant does not allocate, is not freed either.
    memory::FreeBlobArray(constant->m_HumanSkeletonIndexCount, constant->m_HumanSkeletonIndexArray, allocator);
    memory::FreeBlobArray(constant->m_HumanSkeletonReverseIndexCount, constant->m_HumanSkeletonReverseIndexArray, allocator);
    memory::FreeBlobArray(constant->m_RootMotionSkeletonIndexCount, constant->m_RootMotionSkeletonIndexArray, allocator);
    allocator.Deallocate(constant);
}

void ClearAvatarConstant(AvatarConstant*)
{
}

// Allocates new arrays for the references to layers and state machines, but the layers, machines,
// values and default values themselves are shared with the caller and must outlive the controller.
// Nothing is checked here; that is the work of ValidateControllerConstant.
ControllerConstant* CreateControllerConstant(uint32_t layerCount, LayerConstant* const* layers, uint32_t stateMachineCount,
    statemachine::StateMachineConstant* const* stateMachines, ValueArrayConstant* values, ValueArray* defaultValues, memory::Allocator& allocator)
{
    ControllerConstant* controller = allocator.Construct<ControllerConstant>(kControllerRecordAlignment);
    if (controller == nullptr)
        return nullptr;
    // If the layer array cannot be made, the second allocation is not tried. The cleanup then
    // meets a state machine array that was never allocated.
    if (!memory::AllocateBlobArrayCopy(layerCount, kControllerRecordAlignment, layers, controller->m_LayerCount, controller->m_LayerArray, allocator) ||
        !memory::AllocateBlobArrayCopy(stateMachineCount, kControllerRecordAlignment, stateMachines, controller->m_StateMachineCount,
            controller->m_StateMachineArray, allocator))
    {
        DestroyControllerConstant(controller, allocator);
        return nullptr;
    }
    controller->m_Values = values;
    controller->m_DefaultValues = defaultValues;
    return controller;
}

void DestroyControllerConstant(ControllerConstant* controller, memory::Allocator& allocator)
{
    if (controller == nullptr)
        return;
    // Frees the arrays of references, not the layers and machines they refer to; layers have their
    // own DestroyLayerConstant.
    memory::FreeBlobArray(controller->m_LayerCount, controller->m_LayerArray, allocator);
    memory::FreeBlobArray(controller->m_StateMachineCount, controller->m_StateMachineArray, allocator);
    allocator.Deallocate(controller);
}

LayerConstant* CreateLayerConstant(uint32_t stateMachineIndex, uint32_t motionSetIndex, memory::Allocator& allocator)
{
    LayerConstant* layer = allocator.Construct<LayerConstant>(kControllerRecordAlignment);
    if (layer == nullptr)
        return nullptr;
    // Both indices are stored unchecked. They gain a meaning only inside a controller: the first
    // selects one of its state machines, the second a motion set of that machine.
    layer->m_StateMachineIndex = stateMachineIndex;
    layer->m_StateMachineMotionSetIndex = motionSetIndex;
    return layer;
}

void DestroyLayerConstant(LayerConstant* layer, memory::Allocator& allocator)
{
    if (layer != nullptr)
        allocator.Deallocate(layer);
}

// Sizes the clip tables of a controller, layer by layer. The controller must not be null and
// should have passed ValidateControllerConstant, since layers and machines are read here without a
// null check. On a failed allocation everything made so far is freed and null is returned.
AnimationSet* CreateAnimationSet(const ControllerConstant* controller, memory::Allocator& allocator)
{
    AnimationSet* set = allocator.Construct<AnimationSet>(kControllerRecordAlignment);
    if (set == nullptr)
        return nullptr;
    const uint32_t layerCount = controller->m_LayerCount;
    const ValueArrayConstant* parameters = controller->m_Values.Get();
    set->m_LayerCount = layerCount;
    // A controller without parameters gets an empty index array.
    set->m_AdditionalCount = parameters != nullptr ? parameters->m_Count : 0;
    bool allocated = memory::AllocateArray(layerCount, alignof(uint32_t), set->m_ClipPerLayer, allocator) &&
        memory::AllocateArray(layerCount, alignof(AnimationSetClip*), set->m_ClipConstant, allocator) &&
        memory::AllocateArray(set->m_AdditionalCount, alignof(int32_t), set->m_AdditionalIndexArray, allocator) &&
        memory::AllocateArray(layerCount, alignof(ValueArrayMask*), set->m_DynamicValuesMaskArray, allocator);
    // −1 marks a parameter that has no index yet.
    for (uint32_t i = 0; allocated && i < set->m_AdditionalCount; ++i)
        set->m_AdditionalIndexArray[i] = -1;

    // The largest blend count among the trees of all states that some layer plays. It sets
    // m_MaxBlendState at the end: 5 gives 10, and 0, when no tree is found, gives 2, one for each
    // node of a transition.
    uint32_t maxBlendCount = 0;
    for (uint32_t l = 0; allocated && l < layerCount; ++l)
    {
        const LayerConstant* layer = controller->m_LayerArray[l].Get();
        // A layer that plays no state machine gets no clip slots, and its entries in the outer
        // arrays stay as AllocateArray left them.
        if (layer->m_StateMachineIndex == kNoStateMachine || layer->m_StateMachineIndex >= controller->m_StateMachineCount)
            continue;
        const statemachine::StateMachineConstant* machine = controller->m_StateMachineArray[layer->m_StateMachineIndex].Get();
        const uint32_t motionSet = layer->m_StateMachineMotionSetIndex;
        // One slot for every leaf of every state in the motion set this layer plays. States with
        // 1, 4 and 2 leaves give 7 slots. A state without that motion set adds none.
        uint32_t slots = 0;
        for (uint32_t s = 0; s < machine->m_StateConstantCount; ++s)
        {
            const statemachine::StateConstant* state = machine->m_StateConstantArray[s].Get();
            if (motionSet < state->m_MotionSetCount)
                slots += state->m_LeafInfoArray[motionSet].m_Count;
            // All trees of the state are looked at, not only those of this layer's motion set, so
            // the maximum can be larger than this layer needs but not smaller.
            for (uint32_t t = 0; t < state->m_BlendTreeCount; ++t)
            {
                const uint32_t blendCount = GetMaxBlendCount(state->m_BlendTreeConstantArray[t].Get());
                if (blendCount > maxBlendCount)
                    maxBlendCount = blendCount;
            }
        }
        set->m_ClipPerLayer[l] = slots;
        // A failure here ends the loop through its condition, and the arrays of earlier layers are
        // freed by the cleanup below.
        allocated = memory::AllocateArray(slots, kControllerRecordAlignment, set->m_ClipConstant[l], allocator);
    }
    if (!allocated)
    {
        DestroyAnimationSet(set, allocator);
        return nullptr;
    }
    // Both nodes of a transition can blend their largest tree at once.
    set->m_MaxBlendState = maxBlendCount < 1 ? 2 : 2 * maxBlendCount;
    return set;
}

void DestroyAnimationSet(AnimationSet* set, memory::Allocator& allocator)
{
    if (set == nullptr)
        return;
    // The parts are reached through the set, so they have to go before its own memory.
    FreeAnimationSetParts(set, allocator);
    allocator.Deallocate(set);
}

// Stops at the first fault, which has then been logged under ownerName. The skeleton comes first
// because poses, index arrays and the root motion bone are all measured against its nodes. An
// avatar without any skeleton can pass, as long as nothing else in it refers to one.
bool ValidateAvatarConstant(const AvatarConstant& constant, const char* ownerName)
{
    const skeleton::Skeleton* avatarSkeleton = constant.m_AvatarSkeleton.Get();
    const uint32_t avatarNodes = NodeCount(avatarSkeleton);
    if (avatarSkeleton != nullptr && !skeleton::ValidateSkeleton(*avatarSkeleton, ownerName))
        return false;
    // Both poses share one loop and are told apart by the address of their field, which is how the
    // stricter rule for the reference pose is applied.
    for (const OffsetPtr<skeleton::SkeletonPose>* pose : { &constant.m_AvatarSkeletonPose, &constant.m_DefaultPose })
    {
        // The reference pose is the base of every output pose; the default pose only has to fit,
        // and one of no transforms is what stored data holds for none.
        if (pose->IsNull() || (pose == &constant.m_DefaultPose && (*pose)->m_Count == 0))
        {
            if (pose == &constant.m_AvatarSkeletonPose && avatarNodes > 0)
            {
                LogInvalidAvatar(ownerName, "its skeleton of " + std::to_string(avatarNodes) + " nodes has no reference pose");
                return false;
            }
            continue;
        }
        // Reached only with a pose present, and not with an empty default pose, which was passed
        // over above. ValidateSkeletonPose needs a skeleton to compare with.
        if (avatarSkeleton == nullptr)
        {
            LogInvalidAvatar(ownerName, "it has a skeleton pose but no skeleton");
            return false;
        }
        if (!skeleton::ValidateSkeletonPose(**pose, *avatarSkeleton, ownerName))
            return false;
    }
    if (constant.m_SkeletonNameIDCount > 0 && constant.m_SkeletonNameIDArray.IsNull())
    {
        LogInvalidAvatar(ownerName, std::to_string(constant.m_SkeletonNameIDCount) + " skeleton name IDs without their array");
        return false;
    }

    // Stored data cannot say null: a generic avatar is stored with a human of no nodes, which
    // nothing evaluates.
    const human::Human* human = constant.m_Human.Get();
    if (human != nullptr && NodeCount(human->m_Skeleton.Get()) > 0)
    {
        // The human has to be valid before its node count is used as the measure for both index
        // arrays.
        if (!human::ValidateHuman(*human, ownerName))
            return false;
        const uint32_t humanNodes = NodeCount(human->m_Skeleton.Get());
        // Only the forward array must map its entry 0. In the reverse array −1 is normal, since an
        // avatar usually has nodes that are not part of the human.
        if (!ValidIndexArray(ownerName, "human skeleton index array", constant.m_HumanSkeletonIndexCount, constant.m_HumanSkeletonIndexArray, humanNodes,
                "a human skeleton", avatarNodes, "its skeleton", true) ||
            !ValidIndexArray(ownerName, "human skeleton reverse index array", constant.m_HumanSkeletonReverseIndexCount, constant.m_HumanSkeletonReverseIndexArray,
                avatarNodes, "a skeleton", humanNodes, "its human skeleton"))
            return false;
    }

    const int32_t bone = constant.m_RootMotionBoneIndex;
    // −1 stands for no root motion bone. With 20 nodes, −1 to 19 pass; without a skeleton, only −1
    // does.
    if (bone < -1 || (bone >= 0 && (uint32_t)bone >= avatarNodes))
    {
        LogInvalidAvatar(ownerName, "its root motion bone " + std::to_string(bone) + " is outside its skeleton of " + std::to_string(avatarNodes) + " nodes");
        return false;
    }
    // The chain is examined last, since its index array points into the avatar skeleton checked
    // above. An avatar without generic root motion passes whatever its chain holds.
    return !constant.HasGenericRootMotion() || ValidRootMotionChain(constant, ownerName);
}

// Checks the state machines before the layers, because a layer's motion set is compared with the
// count of a machine that must already be known to exist. The first fault is logged and ends the
// check.
bool ValidateControllerConstant(const ControllerConstant& controller, const char* ownerName)
{
    if ((controller.m_LayerCount > 0 && controller.m_LayerArray.IsNull()) || (controller.m_StateMachineCount > 0 && controller.m_StateMachineArray.IsNull()))
    {
        LogInvalidController(ownerName, "layers or state machines without their array");
        return false;
    }
    for (uint32_t s = 0; s < controller.m_StateMachineCount; ++s)
    {
        const statemachine::StateMachineConstant* machine = controller.m_StateMachineArray[s].Get();
        if (machine == nullptr)
        {
            LogInvalidController(ownerName, "state machine " + std::to_string(s) + " is missing");
            return false;
        }
        // Every instance sizes its blend lists by the motion sets. A machine's states hold one
        // entry per motion set; without states only the layers that play its motion sets bound them.
        if (machine->m_StateConstantCount == 0 && machine->m_MotionSetCount > controller.m_LayerCount)
        {
            LogInvalidController(ownerName, "state machine " + std::to_string(s) + " has no states and " + std::to_string(machine->m_MotionSetCount) +
                " motion sets, more than its " + std::to_string(controller.m_LayerCount) + " layers play");
            return false;
        }
        // Runs after the bound on motion sets above, which needs the layer count of the controller
        // and so cannot be checked from the machine alone.
        if (!statemachine::ValidateStateMachineConstant(*machine, ownerName))
            return false;
    }
    for (uint32_t l = 0; l < controller.m_LayerCount; ++l)
    {
        const LayerConstant* layer = controller.m_LayerArray[l].Get();
        if (layer == nullptr)
        {
            LogInvalidController(ownerName, "layer " + std::to_string(l) + " is missing");
            return false;
        }
        const skeleton::SkeletonMask* mask = layer->m_SkeletonMask.Get();
        // A layer may have no mask, or one of no elements; only a mask that claims elements needs
        // their array.
        if (mask != nullptr && mask->m_Count > 0 && mask->m_Data.IsNull())
        {
            LogInvalidController(ownerName, "the skeleton mask of layer " + std::to_string(l) + " has " + std::to_string(mask->m_Count) + " elements without their array");
            return false;
        }
        // A layer without a state machine is valid, and its motion set index is then not looked
        // at.
        if (layer->m_StateMachineIndex == kNoStateMachine)
            continue;
        if (layer->m_StateMachineIndex >= controller.m_StateMachineCount)
        {
            LogInvalidController(ownerName, "layer " + std::to_string(l) + " plays state machine " + std::to_string(layer->m_StateMachineIndex) + " of " +
                std::to_string(controller.m_StateMachineCount));
            return false;
        }
        // The machine can be read directly: its index was just checked, and the loop above refused
        // a null machine.
        const uint32_t motionSets = controller.m_StateMachineArray[layer->m_StateMachineIndex]->m_MotionSetCount;
        // With 2 motion sets, 0 and 1 pass and 2 is refused. A machine with none can be played by
        // no layer.
        if (layer->m_StateMachineMotionSetIndex >= motionSets)
        {
            LogInvalidController(ownerName, "layer " + std::to_string(l) + " plays motion set " + std::to_string(layer->m_StateMachineMotionSetIndex) +
                " of state machine " + std::to_string(layer->m_StateMachineIndex) + ", which has " + std::to_string(motionSets));
            return false;
        }
    }

    const ValueArrayConstant* parameters = controller.m_Values.Get();
    if (parameters != nullptr && !ValidateValueArrayConstant(*parameters, ownerName))
        return false;
    const ValueArray* defaults = controller.m_DefaultValues.Get();
    if (defaults == nullptr)
    {
        // Default values may be absent only when there are no parameters that would need them.
        if (parameters == nullptr || parameters->m_Count == 0)
            return true;
        LogInvalidController(ownerName, std::to_string(parameters->m_Count) + " parameters without default values");
        return false;
    }
    // parameters can still be null here, when default values are stored without any parameters, so
    // it is handed on as a pointer and not dereferenced.
    return ValidateValueArray(*defaults, parameters, ownerName);
}
}
}
