// Avatar and controller constants and the per-instance records: what creation makes for each
// kind of avatar and controller, the blob size of an avatar constant, copies of constants and
// memories that evaluate as the originals in place and moved, the stored renames, the leaf
// durations, creation that gives everything back when the allocator fails, and the checks of
// constants from data.
#include "Runtime/kinetra/animation/avatar.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Animation/Animator.h"
#include "Runtime/Serialize/Blobification/BlobWrite.h"
#include "Runtime/Serialize/TransferNameConversions.h"
#include "Runtime/kinetra/animation/avatarTestFixture.h"
#include "Runtime/kinetra/animation/motionoutput.h"
#include "Runtime/kinetra/human/humanpose.h"
#include "Runtime/kinetra/memory/inplaceallocator.h"
#include "Runtime/kinetra/skeleton/skeletonTestUtility.h"
#include "Tests/Framework/TestLogCapture.h"

namespace avatartest
{
namespace
{
using kinetra::animation::AvatarMemory;
using kinetra::animation::kNoStateMachine;

// The ids link the controller specs to the clip specs: a leaf names one of these numbers and
// CreationClips makes the clips that carry them. The generic ids run from 1 to 4 and the humanoid
// ones are 20 and 21, so the two sets never overlap.
enum CreationClipID : uint32_t
{
    kFirstClip = 1,
    kSecondClip,
    kThirdClip,
    kLongClip,
    kWalkClip = 20,
    kStandClip,
    // Named by a leaf, bound to nothing.
    kMissingClip = 99,
};

// Humanoid rigs get the walk and stand clips, both generic kinds get the four generic ones. A
// controller must name clips from the set of its own kind, since a leaf naming an id that is not
// returned here stays without a clip, as kMissingClip does in both sets.
std::vector<ClipSpec> CreationClips(AvatarKind kind)
{
    if (kind == kHumanoidAvatar)
        return { HumanoidClip(kWalkClip, true), HumanoidClip(kStandClip, false) };
    std::vector<ClipSpec> clips = { GenericClip(kFirstClip, 0.0), GenericClip(kSecondClip, 1.0), GenericClip(kThirdClip, 2.0), GenericClip(kLongClip, 3.0) };
    // back() is kLongClip, so that clip has to stay last in the list. Its stop time of 3 is what
    // the leaf duration case reads back, against 1 for kFirstClip.
    clips.back().stopTime = 3.0f;
    return clips;
}

// One machine of one state whose motion set 0 plays the clips (a leaf, a 1D blend, or a
// freeform blend), on one layer.
ControllerSpec BlendController(const std::vector<uint32_t>& clips, bool freeform = false)
{
    // clips[0] is read without a check, so the list must not be empty. The case that wants a state
    // without a tree passes one clip and clears the motion sets afterwards.
    ControllerSpec spec = SingleClipController(clips[0]);
    // The outer list is the motion sets and the inner one the leaves, so this makes one motion set
    // with as many leaves as there are clips.
    spec.machines[0].states[0].motionSets = { clips };
    spec.machines[0].states[0].freeform = freeform;
    return spec;
}

// One row of the creation table. The name goes into the failure trace, and run holds the whole
// case, including the making of its rigs.
struct CreationCase
{
    const char* name;
    std::function<void()> run;
};

// The avatar memory of the rig replaced by a copy at the given place; its evaluation from then on
// is compared with the rig it was copied from.
void ExpectCopiedMemoryEvaluatesAsTheOriginal(AvatarKind kind, bool moved)
{
    // State 0 blends two clips and state 1 plays a single one, with a transition each way, so that
    // the copied memory carries blend weights, two states and a running transition rather than a
    // machine at rest.
    ControllerSpec spec = BlendController(kind == kHumanoidAvatar ? std::vector<uint32_t> { kWalkClip, kStandClip } : std::vector<uint32_t> { kFirstClip, kSecondClip });
    spec.machines[0].states.resize(2);
    spec.machines[0].states[0].transitions = { TransitionSpec { 1, 0.6f, 0.3f } };
    spec.machines[0].states[1].motionSets = { { kind == kHumanoidAvatar ? kWalkClip : kThirdClip } };
    spec.machines[0].states[1].transitions = { TransitionSpec { 0, 0.5f, -1.0f, true } };
    AvatarRig original(kind, CreationClips(kind), spec);
    // Both rigs are built from the same arguments and driven through the same 25 frames, so a
    // later difference in their outputs can come only from the replaced memory.
    AvatarRig copied(kind, CreationClips(kind), spec);
    for (AvatarRig* rig : { &original, &copied })
    {
        rig->SetBlend(0.3f);
        rig->Frames(25, kFrame);
    }
    // In a transition, with the layer's snapshot written.
    ASSERT_TRUE(original.MachineMemory(0).m_InTransition);

    kinetra::memory::ChainedAllocator blobs(1 << 16);
    size_t size = 0;
    AvatarMemory* copy = CopyBlob(*original.m_Memory, blobs, size);
    ASSERT_NE(copy, nullptr);
    // A copy no larger than the record itself would mean that what the memory points to was left
    // out.
    EXPECT_GT(size, sizeof(AvatarMemory));
    // The 16 spare bytes leave room to start the moved copy on a 16-byte boundary, wherever the
    // vector's storage begins.
    std::vector<uint8_t> buffer(size + 16);
    if (moved)
    {
        // Steps up to the next multiple of 16. If the address ends in 8, this adds (16 - 8) % 16 =
        // 8; if it is aligned already, the outer % 16 turns 16 into 0. At most 15 bytes are
        // skipped, within the 16 spare ones.
        uint8_t* aligned = buffer.data() + (16 - (uintptr_t)buffer.data() % 16) % 16;
        memcpy(aligned, copy, size);
        // Overwriting the old place makes the move a real test: a pointer inside the copy that
        // still led to the old address would now read 0xCD bytes instead of values that happen to
        // be right.
        memset(static_cast<void*>(copy), 0xCD, size);
        copy = reinterpret_cast<AvatarMemory*>(aligned);
    }
    copied.m_Memory = copy;
    // The rig keeps its own pointer to the controller memory beside the avatar memory. Both have
    // to be switched together, or the frames below would mix the copy with the controller memory
    // the rig was made with.
    copied.m_ControllerMemory = copy->m_ControllerMemory.Get();
    for (int frame = 0; frame < 40; ++frame)
    {
        // Both rigs get the call before the same frame, so 10 frames are compared on the course
        // the copy was taken in and 30 more after Go.
        if (frame == 10)
        {
            original.Go();
            copied.Go();
        }
        original.Frame(kFrame);
        copied.Frame(kFrame);
        ExpectSameOutputs(original, copied);
    }
    // The avatar transform is compared byte by byte, with no tolerance, because the same steps on
    // the same state must give the same bits. Errors that add up over the 40 frames would show
    // here.
    EXPECT_EQ(memcmp(&copied.m_Memory->m_AvatarX, &original.m_Memory->m_AvatarX, sizeof(xform)), 0);
}

// Each case makes what it needs and shares nothing with the others, so cases can be added, removed
// or reordered freely. A failed ASSERT leaves only the lambda it stands in, and the loop in the
// Creation test goes on with the next case.
const CreationCase kCreationCases[] = {
    { "m_MaxBlendState is 2 for trees of at most one leaf, twice the largest blend count otherwise",
        [] {
            // The same three leaves give two answers: a 1D blend mixes at most two neighbours, so
            // 2 * 2 = 4, while a freeform blend can weigh all three, so 2 * 3 = 6. A single leaf
            // gives 2 * 1 = 2, and a state without a tree gets the same 2.
            const struct
            {
                std::vector<uint32_t> clips;
                bool freeform;
                uint32_t expected;
            } rows[] = {
                { {}, false, 2 },
                { { kFirstClip }, false, 2 },
                { { kFirstClip, kSecondClip, kThirdClip }, false, 4 },
                { { kFirstClip, kSecondClip, kThirdClip }, true, 6 },
            };
            for (const auto& row : rows)
            {
                SCOPED_TRACE(testing::Message() << row.clips.size() << " leaves" << (row.freeform ? ", freeform" : ""));
                ControllerSpec spec = BlendController(row.clips.empty() ? std::vector<uint32_t> { kFirstClip } : row.clips, row.freeform);
                // No clips: a state without a tree.
                if (row.clips.empty())
                    spec.machines[0].states[0].motionSets = { {} };
                AvatarRig rig(kGenericAvatar, CreationClips(kGenericAvatar), spec);
                EXPECT_EQ(rig.m_Set->m_MaxBlendState, row.expected);
                // The workspace must be sized from the set's number, so the two are checked
                // against the same expected value.
                EXPECT_EQ(rig.m_ControllerWorkspace->m_BlendingState->m_Size, row.expected);
            }
        } },
    { "a layer whose state machine is 0xFFFFFFFF gets no slots and its leaves are not counted",
        [] {
            // Machine 1, of a three-leaf freeform blend, is played by no layer.
            ControllerSpec spec = BlendController({ kFirstClip });
            // If this machine were counted, m_MaxBlendState would be 6. The expected 2 comes from
            // the one-leaf machine of layer 0 alone.
            spec.machines.push_back(BlendController({ kFirstClip, kSecondClip, kThirdClip }, true).machines[0]);
            // Layer 1 names no machine. Its entries in the per-layer arrays still exist, with a
            // count of 0 and null pointers, so code that walks the layers can index them but must
            // look at the count before using the slots.
            spec.layers.push_back(LayerSpec { kNoStateMachine });
            AvatarRig rig(kGenericAvatar, CreationClips(kGenericAvatar), spec);
            EXPECT_EQ(rig.m_Set->m_ClipPerLayer[0], 1u);
            EXPECT_EQ(rig.m_Set->m_ClipPerLayer[1], 0u);
            EXPECT_EQ(rig.m_Set->m_ClipConstant[1], nullptr);
            EXPECT_EQ(rig.m_Set->m_MaxBlendState, 2u);
            EXPECT_EQ(rig.m_SetMemory->m_ClipMemory[1], nullptr);
        } },
    { "a humanoid constant maps a human node the avatar lacks to -1, and avatar nodes no human node maps to -1 in reverse",
        [] {
            using namespace kinetra;
            humantest::Humanoid humanoid;
            memory::ChainedAllocator allocator(1 << 16);
            // The avatar's skeleton: the human's with one node renamed and one more node.
            const skeleton::Skeleton& humanSkeleton = *humanoid.m_Skeleton;
            // Room for the human's nodes plus one. The nodes are copied in the same order, so a
            // node that is matched by id has the same index in both skeletons, which keeps the
            // expected arrays simple.
            skeleton::Skeleton* avatarSkeleton = skeleton::CreateSkeleton((int32_t)humanSkeleton.m_Count + 1, 0, allocator);
            for (uint32_t i = 0; i < humanSkeleton.m_Count; ++i)
            {
                avatarSkeleton->m_Node[i].m_ParentId = humanSkeleton.m_Node[i].m_ParentId;
                avatarSkeleton->m_ID[i] = humanSkeleton.m_ID[i];
            }
            const int32_t renamed = humanoid.NodeNamed("HeadTop");
            const int32_t extra = (int32_t)humanSkeleton.m_Count;
            // The changed id breaks the match in both directions: the human node finds no avatar
            // node, and the avatar node at the same index finds no human node.
            avatarSkeleton->m_ID[renamed] = humantest::PathID("Elsewhere");
            // The extra node is last and hangs from node 0, so the rule that a parent comes before
            // its children still holds and the constant can pass validation at the end.
            avatarSkeleton->m_Node[extra].m_ParentId = 0;
            avatarSkeleton->m_ID[extra] = humantest::PathID("Extra");
            skeleton::SkeletonPose* pose = skeleton::CreateSkeletonPose(avatarSkeleton, allocator);
            AvatarConstant* constant = animation::CreateAvatarConstant(avatarSkeleton, pose, nullptr, humanoid.m_Human, nullptr, -1, xform(), allocator);
            ASSERT_NE(constant, nullptr);
            // The counts are asserted before the loops because the loops index both arrays by the
            // skeletons' counts. The forward array has one entry per human node, the reverse array
            // one per avatar node.
            ASSERT_EQ(constant->m_HumanSkeletonIndexCount, humanSkeleton.m_Count);
            ASSERT_EQ(constant->m_HumanSkeletonReverseIndexCount, avatarSkeleton->m_Count);
            // For example, human node 0 expects 0, and the renamed node expects -1 in place of its
            // own index.
            for (int32_t i = 0; i < (int32_t)humanSkeleton.m_Count; ++i)
                EXPECT_EQ(constant->m_HumanSkeletonIndexArray[i], i == renamed ? -1 : i) << "human node " << i;
            // The reverse array has two entries of -1, the renamed node and the extra one,
            // although the forward array has just one: the extra node has no counterpart that
            // could be missing there.
            for (int32_t i = 0; i < (int32_t)avatarSkeleton->m_Count; ++i)
                EXPECT_EQ(constant->m_HumanSkeletonReverseIndexArray[i], i == renamed || i == extra ? -1 : i) << "avatar node " << i;
            EXPECT_EQ(constant->m_RootMotionSkeletonIndexCount, 0u);
            EXPECT_TRUE(constant->IsHumanoid());
            // Entries of -1 are legal in a constant as long as the human root has a node; the
            // validation table further down covers the root.
            EXPECT_TRUE(animation::ValidateAvatarConstant(*constant, "renamed avatar"));
        } },
    { "a generic avatar without root motion bone allocates no index array, and its records carry no motion",
        [] {
            // The two generic kinds run through the same checks, and motion turns each expectation
            // around, so a part that is made for both kinds or for neither fails for one of them.
            for (AvatarKind kind : { kGenericAvatar, kGenericRootMotionAvatar })
            {
                SCOPED_TRACE(AvatarKindName(kind));
                const bool motion = kind == kGenericRootMotionAvatar;
                AvatarRig rig(kind, CreationClips(kind), BlendController({ kFirstClip, kSecondClip }));
                // The constant again, counting its allocations: the record, and the chain's index array.
                kinetra_test::BudgetAllocator counting(1 << 20);
                AvatarConstant* constant =
                    kinetra::animation::CreateAvatarConstant(rig.m_Skeleton, rig.m_ReferencePose, nullptr, nullptr, rig.m_RootMotionChain, motion ? 1 : -1, xform(), counting);
                ASSERT_NE(constant, nullptr);
                EXPECT_EQ(counting.RequestCount(), motion ? 2u : 1u);
                EXPECT_EQ(constant->m_RootMotionSkeletonIndexArray.IsNull(), !motion);
                EXPECT_TRUE(constant->m_HumanSkeletonIndexArray.IsNull() && constant->m_HumanSkeletonReverseIndexArray.IsNull());
                if (motion)
                {
                    // The chain runs from node 0 to the root motion bone, node 1, and its two
                    // entries name those same nodes of the avatar's skeleton.
                    EXPECT_EQ(constant->m_RootMotionSkeletonIndexArray[0], 0);
                    EXPECT_EQ(constant->m_RootMotionSkeletonIndexArray[1], 1);
                }

                EXPECT_EQ(rig.m_Output->m_MotionOutput != nullptr, motion);
                EXPECT_EQ(rig.m_Workspace->m_RootMotionSkeletonPoseWsA != nullptr, motion);
                EXPECT_EQ(rig.m_Workspace->m_RootMotionSkeletonPoseWsB != nullptr, motion);
                EXPECT_EQ(rig.m_Workspace->m_BodySkeletonPoseWs, nullptr);
                EXPECT_EQ(rig.m_Workspace->m_HumanPoseWs, nullptr);
                // These records hold their parts through offset pointers and are asked with
                // IsNull, while the output and workspace above hold plain pointers that compare
                // with nullptr.
                EXPECT_EQ(rig.m_ControllerMemory->m_InteruptedTransitionsBlendingStateArray[0].m_MotionBlending.IsNull(), !motion);
                EXPECT_EQ(rig.m_ControllerWorkspace->m_LayerBlendingState.m_MotionBlending.IsNull(), !motion);
                const kinetra::animation::BlendingState<true>& states = *rig.m_ControllerWorkspace->m_BlendingState;
                EXPECT_EQ(states.m_MotionBlending != nullptr, motion);
                // The loop condition starts with motion because m_MotionBlending is null without
                // root motion and must not be indexed then. With it, each of the m_Size states
                // needs a motion of its own, not just the array.
                for (uint32_t k = 0; motion && k < states.m_Size; ++k)
                    EXPECT_NE(states.m_MotionBlending[k], nullptr);
                EXPECT_EQ(states.m_HumanPoseBlending, nullptr);
            }
        } },
    { "a generic output with a transform hierarchy has no skeleton pose, without one it has; a humanoid's has one either way",
        [] {
            // One rig serves both values of hierarchy: the outputs made here are extra ones,
            // beside the output the rig already has.
            for (AvatarKind kind : { kGenericAvatar, kHumanoidAvatar })
            {
                AvatarRig rig(kind, CreationClips(kind), BlendController({ kind == kHumanoidAvatar ? kWalkClip : kFirstClip }));
                for (bool hierarchy : { false, true })
                {
                    SCOPED_TRACE(testing::Message() << AvatarKindName(kind) << (hierarchy ? ", with a hierarchy" : ", without a hierarchy"));
                    kinetra::animation::AvatarOutput* output = kinetra::animation::CreateAvatarOutput(rig.m_Avatar, hierarchy, rig.m_Allocator);
                    ASSERT_NE(output, nullptr);
                    // Of the four combinations, only the generic avatar with a hierarchy expects
                    // no skeleton pose.
                    EXPECT_EQ(output->m_SkeletonPoseOutput != nullptr, !hierarchy || kind == kHumanoidAvatar);
                    if (output->m_SkeletonPoseOutput != nullptr)
                    {
                        EXPECT_EQ(output->m_SkeletonPoseOutput->m_Count, rig.m_Skeleton->m_Count);
                    }
                    EXPECT_EQ(output->m_HumanPoseOutput != nullptr, kind == kHumanoidAvatar);
                    EXPECT_EQ(output->m_DynamicValuesOutput, nullptr);
                    // The output is given back to the allocator it came from, the rig's, before
                    // the next one is made.
                    kinetra::animation::DestroyAvatarOutput(output, rig.m_Allocator);
                }
            }
        } },
    { "the blob size of an avatar constant is 248 before rounding, 256 after",
        [] {
            kinetra::animation::AvatarConstant constant;
            // The size pass walks the same Transfer that writes the blob, so a field added to the
            // constant changes the number here.
            BlobSize sizes(true, true);
            constant.Transfer(sizes);
            EXPECT_EQ(sizes.GetUnroundedSize(), 248u);
            // The size is rounded up to the alignment: 248 is 15.5 times 16, so it becomes 16 * 16
            // = 256. A change of these numbers means that the stored layout has changed, and blobs
            // already built no longer fit it.
            EXPECT_EQ(sizes.GetSize(), 256u);
            EXPECT_EQ(sizes.GetAlignment(), 16u);
        } },
    { "a copy of an avatar memory evaluates as the original, in place and moved",
        [] {
            // Three kinds times two places gives six runs, because the kinds carry different
            // parts: motion for the root motion avatar, human poses for the humanoid.
            for (AvatarKind kind : { kGenericAvatar, kGenericRootMotionAvatar, kHumanoidAvatar })
                for (bool moved : { false, true })
                {
                    SCOPED_TRACE(testing::Message() << AvatarKindName(kind) << (moved ? ", moved" : ", in place"));
                    ExpectCopiedMemoryEvaluatesAsTheOriginal(kind, moved);
                }
        } },
    { "a copy of an avatar constant validates and evaluates as the original",
        [] {
            for (AvatarKind kind : { kGenericRootMotionAvatar, kHumanoidAvatar })
            {
                SCOPED_TRACE(AvatarKindName(kind));
                const ControllerSpec spec = BlendController({ kind == kHumanoidAvatar ? kWalkClip : kFirstClip });
                AvatarRig original(kind, CreationClips(kind), spec);
                AvatarRig copied(kind, CreationClips(kind), spec);
                // The copy lives in this allocator, which has to stay alive for as long as the rig
                // evaluates with the copy, that is, to the end of the loop body.
                kinetra::memory::ChainedAllocator blobs(1 << 18);
                size_t size = 0;
                AvatarConstant* copy = CopyBlob(*original.m_Avatar, blobs, size);
                ASSERT_NE(copy, nullptr);
                EXPECT_TRUE(kinetra::animation::ValidateAvatarConstant(*copy, "copied avatar"));
                EXPECT_EQ(copy->m_HumanSkeletonIndexCount, original.m_Avatar->m_HumanSkeletonIndexCount);
                EXPECT_EQ(copy->m_RootMotionSkeletonIndexCount, original.m_Avatar->m_RootMotionSkeletonIndexCount);
                // The binding alone is switched to the copy. The memories, workspace and output
                // stay those made from the rig's own constant, so the copy must agree with it in
                // all counts they were sized by.
                copied.m_Binding.m_Avatar = copy;
                for (int frame = 0; frame < 20; ++frame)
                {
                    original.Frame(kFrame);
                    copied.Frame(kFrame);
                    ExpectSameOutputs(original, copied);
                }
            }
        } },
    { "the old stored names of the avatar and controller fields are accepted",
        [] {
            Animator::InitializeClass();
            // Each row names the type, the field as it is called now, and the name that stored
            // data may still use. Dropping one of these conversions would leave the field of older
            // data unread.
            const struct
            {
                const char* type;
                const char* current;
                const char* old;
            } renames[] = {
                { "AvatarConstant", "m_AvatarSkeleton", "m_Skeleton" },
                { "AvatarConstant", "m_AvatarSkeletonPose", "m_SkeletonPose" },
                { "ControllerConstant", "m_LayerCount", "m_HumanLayerCount" },
                { "ControllerConstant", "m_LayerArray", "m_HumanLayerArray" },
            };
            for (const auto& rename : renames)
            {
                // The lookup goes from the current name to the set of old ones. It gives null when
                // a field has none, so this is asserted before the set is asked.
                const OldFieldNameSet* oldNames = GetAllowedNameConversions(rename.type, rename.current);
                ASSERT_NE(oldNames, nullptr) << rename.current;
                EXPECT_EQ(oldNames->count(ConversionNameString(rename.old)), 1u) << rename.current;
            }
        } },
    { "the clip output holds every curve of the largest clip, whatever part of its clips the slots evaluate",
        [] {
            AvatarRig rig(kGenericAvatar, CreationClips(kGenericAvatar), BlendController({ kFirstClip, kSecondClip }));
            // Slots that evaluate fewer curves than the clips' streamed ones, which are always all sampled.
            for (uint32_t k = 0; k < rig.m_Set->m_ClipPerLayer[0]; ++k)
                rig.m_Set->m_ClipConstant[0][k].m_CurveCount = 2;
            // Made after the curve counts were lowered, so that this memory is created from the
            // changed set; the one the rig was built with came from the unchanged set.
            kinetra::animation::AnimationSetMemory* memory = kinetra::animation::CreateAnimationSetMemory(rig.m_Set, true, rig.m_Allocator);
            ASSERT_NE(memory, nullptr);
            EXPECT_EQ(memory->m_ClipMemory[0][0]->m_ConstantClipValueCount, 0);
            rig.m_SetMemory = memory;
            // A blend value between the two leaves makes both clips play, which the two clip infos
            // at the end confirm, so the output buffer is written for each of them.
            rig.SetBlend(0.5f);
            rig.Frames(3, kFrame);
            EXPECT_EQ(rig.m_ControllerWorkspace->m_ClipInfoCount, 2u);
        } },
    { "leaf durations are the slots' clip lengths, 0 for a slot without a clip",
        [] {
            // The missing clip stands in the middle on purpose: the third leaf must still get its
            // own length of 1, which shows that an empty slot keeps its place and does not shift
            // the ones after it.
            AvatarRig rig(kGenericAvatar, CreationClips(kGenericAvatar), BlendController({ kLongClip, kMissingClip, kFirstClip }));
            const kinetra::statemachine::StateConstant* state = rig.m_Controller->m_StateMachineArray[0]->m_StateConstantArray[0].Get();
            // The last argument is the motion set. BlendController makes just one, so it is 0.
            const kinetra::animation::BlendTreeMemory* tree = kinetra::statemachine::GetBlendTreeMemory(state, rig.MachineMemory(0).m_StateMemoryArray[0].Get(), 0);
            // Asserted before the reads below, which index the duration array up to entry 2.
            ASSERT_EQ(tree->m_NodeCount, 3u);
            EXPECT_FLOAT_EQ(tree->m_NodeDurationArray[0], 3.0f);
            EXPECT_FLOAT_EQ(tree->m_NodeDurationArray[1], 0.0f);
            EXPECT_FLOAT_EQ(tree->m_NodeDurationArray[2], 1.0f);
        } },
};

TEST(KinetraAvatar, Creation)
{
    // The cases run in one test, and the trace is what tells a reader which of them failed.
    for (const CreationCase& c : kCreationCases)
    {
        SCOPED_TRACE(c.name);
        c.run();
    }
}

TEST(KinetraAvatar, EveryCreateGivesBackWhatItTookWhenTheAllocatorFails)
{
    using namespace kinetra::animation;
    for (AvatarKind kind : { kGenericAvatar, kGenericRootMotionAvatar, kHumanoidAvatar })
    {
        SCOPED_TRACE(AvatarKindName(kind));
        ControllerSpec spec = BlendController(kind == kHumanoidAvatar ? std::vector<uint32_t> { kWalkClip, kStandClip } : std::vector<uint32_t> { kFirstClip, kSecondClip });
        // A second layer makes the creators that loop over layers allocate for more than one, so a
        // failure can fall between two layers, with the first already made and to be given back.
        spec.layers.push_back(LayerSpec {});
        AvatarRig rig(kind, CreationClips(kind), spec);
        const AvatarConstant* avatar = rig.m_Avatar;
        const ControllerConstant* controller = rig.m_Controller;
        const AnimationSet* set = rig.m_Set;
        const ValueArrayConstant* values = rig.m_Values;
        // CreateControllerConstant takes plain arrays of pointers, while the controller stores
        // offset pointers, so the layers and machines are gathered here first. They still belong
        // to the rig.
        std::vector<LayerConstant*> layers;
        for (uint32_t l = 0; l < controller->m_LayerCount; ++l)
            layers.push_back(controller->m_LayerArray[l].Get());
        std::vector<kinetra::statemachine::StateMachineConstant*> machines;
        for (uint32_t m = 0; m < controller->m_StateMachineCount; ++m)
            machines.push_back(controller->m_StateMachineArray[m].Get());
        // Null for the generic kinds, which makes the same create call below produce a constant
        // without human parts.
        kinetra::human::Human* human = rig.m_Humanoid != nullptr ? rig.m_Humanoid->m_Human : nullptr;
        // Each entry takes its memory from the allocator it is handed and says whether the create
        // returned a record. The lambdas capture by reference, so the table must not outlive this
        // pass of the loop and its rig.
        const struct
        {
            const char* name;
            std::function<bool(kinetra::memory::Allocator&)> create;
        } creates[] = {
            { "avatar constant",
                [&](kinetra::memory::Allocator& a) {
                    return CreateAvatarConstant(rig.m_Skeleton, rig.m_ReferencePose, nullptr, human, rig.m_RootMotionChain, avatar->m_RootMotionBoneIndex, xform(), a) !=
                        nullptr;
                } },
            { "controller constant",
                [&](kinetra::memory::Allocator& a) {
                    return CreateControllerConstant((uint32_t)layers.size(), layers.data(), (uint32_t)machines.size(), machines.data(), nullptr, nullptr, a) != nullptr;
                } },
            { "layer constant", [](kinetra::memory::Allocator& a) { return CreateLayerConstant(0, 0, a) != nullptr; } },
            { "animation set", [&](kinetra::memory::Allocator& a) { return CreateAnimationSet(controller, a) != nullptr; } },
            { "animation set memory", [&](kinetra::memory::Allocator& a) { return CreateAnimationSetMemory(set, false, a) != nullptr; } },
            { "avatar input", [&](kinetra::memory::Allocator& a) { return CreateAvatarInput(avatar, a) != nullptr; } },
            { "avatar output", [&](kinetra::memory::Allocator& a) { return CreateAvatarOutput(avatar, false, a) != nullptr; } },
            { "avatar memory", [&](kinetra::memory::Allocator& a) { return CreateAvatarMemory(avatar, a) != nullptr; } },
            { "avatar workspace", [&](kinetra::memory::Allocator& a) { return CreateAvatarWorkspace(avatar, a) != nullptr; } },
            { "controller memory", [&](kinetra::memory::Allocator& a) { return CreateControllerMemory(controller, avatar, set, values, a) != nullptr; } },
            { "controller workspace", [&](kinetra::memory::Allocator& a) { return CreateControllerWorkspace(controller, avatar, set, values, a) != nullptr; } },
            { "blending state", [&](kinetra::memory::Allocator& a) { return CreateBlendingState(4, true, true, a) != nullptr; } },
        };
        // The helper runs a create against allocators that fail. What a creator took before the
        // failure has to be back with the allocator when it returns null; a path that returns
        // early without freeing shows up here under the name of its entry.
        for (const auto& create : creates)
        {
            SCOPED_TRACE(create.name);
            EXPECT_GE(skeletontest::ExpectCreateGivesBackOnFailure(create.create, 2000), 1);
        }
    }
}

// Copies of a rig's constants, each one thing changed, for the checks of constants from data.
struct ValidationCase
{
    const char* name;
    AvatarKind avatar;
    // Receives copies of the two top-level records, but what they point to is still the rig's own.
    // A case may set fields of the records directly; anything behind a pointer has to be copied
    // into the allocator first.
    std::function<void(AvatarConstant&, ControllerConstant&, kinetra::memory::Allocator&)> mutate;
    // Empty means that the constants must pass without a log line. Otherwise it is a piece of the
    // one line that must be logged.
    std::string message;
};

// A shallow copy: its pointers lead to the same data as those of the record, so a case that
// changes deeper data has to copy that level too. It is assigned and not copied with memcpy,
// because a pointer stored as an offset depends on its own address.
template<class T>
T* CopyOf(const T& record, kinetra::memory::Allocator& allocator)
{
    T* copy = allocator.Construct<T>(16);
    *copy = record;
    return copy;
}

// The allocator owns the array, and the caller must set the matching count in the constant itself,
// or the validator sees a length that differs from what was written.
int32_t* IndexArrayOf(std::vector<int32_t> entries, kinetra::memory::Allocator& allocator)
{
    int32_t* copy = allocator.ConstructArray<int32_t>(entries.size(), 4);
    memcpy(copy, entries.data(), entries.size() * sizeof(int32_t));
    return copy;
}

kinetra::animation::LayerConstant& MutableLayer(ControllerConstant& controller, uint32_t layer, kinetra::memory::Allocator& allocator)
{
    // The layer array copied, so that the rig's own stays as it was.
    OffsetPtr<kinetra::animation::LayerConstant>* layers = allocator.ConstructArray<OffsetPtr<kinetra::animation::LayerConstant> >(controller.m_LayerCount, 8);
    // All layers are copied, not just the one asked for, so a case may change any of them through
    // the new array.
    for (uint32_t l = 0; l < controller.m_LayerCount; ++l)
        layers[l] = CopyOf(*controller.m_LayerArray[l], allocator);
    controller.m_LayerArray = layers;
    // The index is not checked; it must be below m_LayerCount, which is 2 in the validation test.
    return *layers[layer];
}

// Machine 0 replaced in a copy of the machine array, so that the rig's own stays as it was.
kinetra::statemachine::StateMachineConstant& ReplaceMachine(ControllerConstant& controller, kinetra::statemachine::StateMachineConstant* machine,
    kinetra::memory::Allocator& allocator)
{
    OffsetPtr<kinetra::statemachine::StateMachineConstant>* machines =
        allocator.ConstructArray<OffsetPtr<kinetra::statemachine::StateMachineConstant> >(controller.m_StateMachineCount, 8);
    // The pointers alone are copied, so the machines other than 0 are still the rig's and must not
    // be changed through the controller.
    for (uint32_t s = 0; s < controller.m_StateMachineCount; ++s)
        machines[s] = controller.m_StateMachineArray[s].Get();
    machines[0] = machine;
    controller.m_StateMachineArray = machines;
    return *machine;
}

// Rows that begin with one of these two prefixes pin the whole wording of a message up to where
// they end. The rows without a prefix match just the part that matters to them.
const std::string kControllerCause = "The controller of 'checked' is invalid: ";
const std::string kAvatarCause = "The avatar of 'checked' is invalid: ";

// The first three rows change nothing and must pass, which shows that a later failure comes from
// the change and not from the rig. The test gives each rig one machine and two layers, and that is
// where "of 1" and "2 layers" in the messages come from.
const ValidationCase kValidationCases[] = {
    { "the generic rig's constants", kGenericAvatar, [](AvatarConstant&, ControllerConstant&, kinetra::memory::Allocator&) {}, "" },
    { "the root motion rig's constants", kGenericRootMotionAvatar, [](AvatarConstant&, ControllerConstant&, kinetra::memory::Allocator&) {}, "" },
    { "the humanoid rig's constants", kHumanoidAvatar, [](AvatarConstant&, ControllerConstant&, kinetra::memory::Allocator&) {}, "" },
    { "a layer's state machine index out of range", kGenericAvatar,
        [](AvatarConstant&, ControllerConstant& c, kinetra::memory::Allocator& a) { MutableLayer(c, 1, a).m_StateMachineIndex = 5; },
        kControllerCause + "layer 1 plays state machine 5 of 1" },
    { "a layer's motion set index out of range", kGenericAvatar,
        [](AvatarConstant&, ControllerConstant& c, kinetra::memory::Allocator& a) { MutableLayer(c, 0, a).m_StateMachineMotionSetIndex = 3; },
        kControllerCause + "layer 0 plays motion set 3 of state machine 0, which has 1" },
    { "a layer that is missing", kGenericAvatar,
        [](AvatarConstant&, ControllerConstant& c, kinetra::memory::Allocator& a) {
            // Called for its side effect: it puts a copied layer array into the controller, so
            // that clearing entry 1 does not reach the rig's array.
            MutableLayer(c, 0, a);
            c.m_LayerArray[1] = nullptr;
        },
        kControllerCause + "layer 1 is missing" },
    { "default values with a float more than the parameters", kGenericAvatar,
        [](AvatarConstant&, ControllerConstant& c, kinetra::memory::Allocator& a) {
            // Three floats and a trigger, against the controller's layout of two floats and a
            // trigger. The values are consistent in themselves, and only the comparison with the
            // layout can find the difference.
            const uint32_t types[] = { kinetra::kFloatType, kinetra::kTriggerType, kinetra::kFloatType, kinetra::kFloatType };
            c.m_DefaultValues = kinetra::CreateValueArray(kinetra::CreateValueArrayConstant(types, 4, a), a);
        },
        "The values of 'checked' do not fit their layout: 3 floats where the layout has 2" },
    { "default values without their float array", kGenericAvatar,
        [](AvatarConstant&, ControllerConstant& c, kinetra::memory::Allocator& a) {
            ValueArray* defaults = CopyOf(*c.m_DefaultValues, a);
            // The count of 2 floats stays while the array goes, so a check of counts alone would
            // accept this record and the first read of a float would follow a null pointer.
            defaults->m_FloatValues = nullptr;
            c.m_DefaultValues = defaults;
        },
        "The values of 'checked' do not fit their layout: 2 floats without their array" },
    { "parameters without default values", kGenericAvatar,
        [](AvatarConstant&, ControllerConstant& c, kinetra::memory::Allocator&) { c.m_DefaultValues = nullptr; },
        kControllerCause + "3 parameters without default values" },
    { "a state machine that fails its own checks", kGenericAvatar,
        [](AvatarConstant&, ControllerConstant& c, kinetra::memory::Allocator& a) { ReplaceMachine(c, CopyOf(*c.m_StateMachineArray[0], a), a).m_DefaultState = 7; },
        "the default state 7 is not among the 1 states" },
    { "a machine without states and a motion set for each layer", kGenericAvatar,
        [](AvatarConstant&, ControllerConstant& c, kinetra::memory::Allocator& a) {
            // Without states there is nothing to play, so the motion sets carry no data, and as
            // many as the controller has layers are accepted.
            ReplaceMachine(c, kinetra::statemachine::CreateStateMachineConstant(nullptr, 0, 0, nullptr, 0, c.m_LayerCount, a), a);
        },
        "" },
    { "a machine without states and 2^32-1 motion sets", kGenericAvatar,
        [](AvatarConstant&, ControllerConstant& c, kinetra::memory::Allocator& a) {
            // The machine is created with 1 motion set and the count is raised afterwards, so
            // nothing of that size is allocated here. The check must refuse the count because
            // memories would be sized by it: 4294967295 against the 2 layers that could play a
            // set.
            ReplaceMachine(c, kinetra::statemachine::CreateStateMachineConstant(nullptr, 0, 0, nullptr, 0, 1, a), a).m_MotionSetCount = 0xFFFFFFFFu;
        },
        kControllerCause + "state machine 0 has no states and 4294967295 motion sets, more than its 2 layers play" },
    { "a human skeleton index array longer than its skeleton", kHumanoidAvatar,
        [](AvatarConstant& k, ControllerConstant&, kinetra::memory::Allocator& a) {
            std::vector<int32_t> entries(k.m_HumanSkeletonIndexArray.Get(), k.m_HumanSkeletonIndexArray.Get() + k.m_HumanSkeletonIndexCount);
            // The added entry is 0, a valid node, so the length is the one thing wrong with the
            // array.
            entries.push_back(0);
            k.m_HumanSkeletonIndexArray = IndexArrayOf(entries, a);
            // The count grows along with the array, which keeps the validator's reads inside the
            // allocated entries.
            k.m_HumanSkeletonIndexCount += 1;
        },
        "its human skeleton index array has " },
    { "a human skeleton reverse index array longer than the avatar skeleton", kHumanoidAvatar,
        [](AvatarConstant& k, ControllerConstant&, kinetra::memory::Allocator& a) {
            std::vector<int32_t> entries(k.m_HumanSkeletonReverseIndexArray.Get(), k.m_HumanSkeletonReverseIndexArray.Get() + k.m_HumanSkeletonReverseIndexCount);
            // The value -1 is legal in the reverse array, so here too the length is the sole
            // error.
            entries.push_back(-1);
            k.m_HumanSkeletonReverseIndexArray = IndexArrayOf(entries, a);
            k.m_HumanSkeletonReverseIndexCount += 1;
        },
        "its human skeleton reverse index array has " },
    { "a human skeleton index entry past the avatar skeleton", kHumanoidAvatar,
        [](AvatarConstant& k, ControllerConstant&, kinetra::memory::Allocator& a) {
            std::vector<int32_t> entries(k.m_HumanSkeletonIndexArray.Get(), k.m_HumanSkeletonIndexArray.Get() + k.m_HumanSkeletonIndexCount);
            // The count is one past the last node, the smallest index that must be refused: with n
            // nodes the last valid entry is n - 1. An off-by-one in the comparison would let it
            // pass.
            entries[3] = (int32_t)k.m_AvatarSkeleton->m_Count;
            k.m_HumanSkeletonIndexArray = IndexArrayOf(entries, a);
        },
        "entry 3 of its human skeleton index array names node " },
    // The end pose hangs the body from the human root's node; any other human node may have none.
    { "the human root on no node of the avatar skeleton", kHumanoidAvatar,
        [](AvatarConstant& k, ControllerConstant&, kinetra::memory::Allocator& a) {
            std::vector<int32_t> entries(k.m_HumanSkeletonIndexArray.Get(), k.m_HumanSkeletonIndexArray.Get() + k.m_HumanSkeletonIndexCount);
            // Entry 0 is the human root. It is the one entry for which -1 is an error, as the next
            // row shows with the last entry.
            entries[0] = -1;
            k.m_HumanSkeletonIndexArray = IndexArrayOf(entries, a);
        },
        kAvatarCause + "entry 0 of its human skeleton index array, the root of a human skeleton, names no node of its skeleton" },
    { "a human node below the root on no node of the avatar skeleton", kHumanoidAvatar,
        [](AvatarConstant& k, ControllerConstant&, kinetra::memory::Allocator& a) {
            std::vector<int32_t> entries(k.m_HumanSkeletonIndexArray.Get(), k.m_HumanSkeletonIndexArray.Get() + k.m_HumanSkeletonIndexCount);
            entries[entries.size() - 1] = -1;
            k.m_HumanSkeletonIndexArray = IndexArrayOf(entries, a);
        },
        "" },
    { "a root motion bone outside the avatar skeleton", kGenericRootMotionAvatar,
        [](AvatarConstant& k, ControllerConstant&, kinetra::memory::Allocator&) { k.m_RootMotionBoneIndex = 4; },
        kAvatarCause + "its root motion bone 4 is outside its skeleton of 4 nodes" },
    { "a root motion bone below -1", kGenericAvatar,
        [](AvatarConstant& k, ControllerConstant&, kinetra::memory::Allocator&) { k.m_RootMotionBoneIndex = -2; },
        kAvatarCause + "its root motion bone -2 is outside its skeleton of 4 nodes" },
    { "a root motion bone without its chain", kGenericRootMotionAvatar,
        [](AvatarConstant& k, ControllerConstant&, kinetra::memory::Allocator&) { k.m_RootMotionSkeleton = nullptr; },
        kAvatarCause + "its root motion bone 1 has no root motion chain" },
    { "a root motion chain that branches", kGenericRootMotionAvatar,
        [](AvatarConstant& k, ControllerConstant&, kinetra::memory::Allocator& a) {
            // A chain must be a single line, each node hanging from the one before it. Here nodes
            // 1 and 2 both hang from node 0, so node 2 breaks the rule. The index array still has
            // 2 entries for 3 nodes, yet the branch is what has to be reported.
            kinetra::skeleton::Skeleton* chain = kinetra::skeleton::CreateSkeleton(3, 0, a);
            chain->m_Node[1].m_ParentId = 0;
            chain->m_Node[2].m_ParentId = 0;
            k.m_RootMotionSkeleton = chain;
        },
        kAvatarCause + "node 2 of its root motion chain hangs from node 0, not from the node before it" },
    { "a root motion chain index array shorter than the chain", kGenericRootMotionAvatar,
        [](AvatarConstant& k, ControllerConstant&, kinetra::memory::Allocator&) { k.m_RootMotionSkeletonIndexCount = 1; },
        kAvatarCause + "its root motion chain index array has 1 entries for a root motion chain of 2 nodes" },
    { "an avatar skeleton whose node hangs from a later one", kGenericAvatar,
        [](AvatarConstant& k, ControllerConstant&, kinetra::memory::Allocator& a) {
            kinetra::skeleton::Skeleton* skeleton = kinetra::skeleton::CreateSkeleton(4, 0, a);
            // The copy starts out equal to the rig's skeleton of 4 nodes, so the reference pose
            // still fits and the parent set below is the one error.
            kinetra::skeleton::SkeletonCopy(k.m_AvatarSkeleton.Get(), skeleton);
            // Parents must come before their children, because a pass over the nodes in order
            // relies on the parent being done already. Node 2 with parent 3 breaks that, although
            // 3 is a valid index.
            skeleton->m_Node[2].m_ParentId = 3;
            k.m_AvatarSkeleton = skeleton;
        },
        "node 2 has parent 3" },
    { "a reference pose of the wrong size", kGenericAvatar,
        [](AvatarConstant& k, ControllerConstant&, kinetra::memory::Allocator& a) {
            kinetra::skeleton::SkeletonPose* pose = CopyOf(*k.m_AvatarSkeletonPose, a);
            // Three transforms for four nodes: a reader that goes by the skeleton's count would
            // run past what the pose claims to hold.
            pose->m_Count = 3;
            k.m_AvatarSkeletonPose = pose;
        },
        "3 transforms for a skeleton of 4 nodes" },
    { "a skeleton without its reference pose", kGenericAvatar,
        [](AvatarConstant& k, ControllerConstant&, kinetra::memory::Allocator&) { k.m_AvatarSkeletonPose = nullptr; },
        kAvatarCause + "its skeleton of 4 nodes has no reference pose" },
    { "a human that fails its own checks", kHumanoidAvatar,
        [](AvatarConstant& k, ControllerConstant&, kinetra::memory::Allocator& a) {
            kinetra::human::Human* human = CopyOf(*k.m_Human, a);
            // A scale of exactly 0 is the edge of the rule, which asks for a value above 0 and not
            // merely one that is not negative.
            human->m_Scale = 0.0f;
            k.m_Human = human;
        },
        "its body scale is 0.000000; it must be above 0" },
};

TEST(KinetraAvatar, ChecksOfConstantsFromData)
{
    for (const ValidationCase& c : kValidationCases)
    {
        SCOPED_TRACE(c.name);
        ControllerSpec spec = BlendController({ c.avatar == kHumanoidAvatar ? kWalkClip : kFirstClip });
        // The second layer gives the rows a layer 1 to break, and it makes m_LayerCount 2.
        spec.layers.push_back(LayerSpec {});
        AvatarRig rig(c.avatar, CreationClips(c.avatar), spec);
        kinetra::memory::ChainedAllocator allocator(1 << 16);
        // Both records are copied onto the stack for each case, so the rig's own stay intact when
        // mutate sets fields in them.
        AvatarConstant avatar = *rig.m_Avatar;
        ControllerConstant controller = *rig.m_Controller;
        c.mutate(avatar, controller, allocator);
        // The capture starts after the rig is built and the change is made, so the lines it holds
        // come from the two validations.
        TestLogCapture log;
        // The avatar is checked first, and the controller is looked at only if the avatar passed.
        // A case that breaks the avatar therefore logs no second cause from the controller.
        const bool valid = kinetra::animation::ValidateAvatarConstant(avatar, "checked") && kinetra::animation::ValidateControllerConstant(controller, "checked");
        EXPECT_EQ(valid, c.message.empty());
        if (c.message.empty())
        {
            EXPECT_TRUE(log.GetLines().empty()) << log.Text();
            // The checks below expect a logged line, which a valid case must not have.
            continue;
        }
        // Exactly one line: the validator has to stop at the first cause and not add others that
        // follow from it.
        EXPECT_EQ(log.GetLines().size(), 1u) << log.Text();
        EXPECT_TRUE(log.Contains(c.message)) << log.Text();
        // Checked apart from the message, because some rows give only a fragment without the name.
        // A message that does not say whose constants are bad would be of little use in a log.
        EXPECT_TRUE(log.Contains("'checked'")) << log.Text();
    }
}
}
}
