// The Animator's parameters, layers and state queries on a controller of three layers: layer 0
// with a looping and a non-looping state and a transition between them, layer 1 with a
// machine of its own, layer 2 synchronised with layer 0; parameters of every type, one of them
// driven by a clip curve.
#include "Runtime/Animation/Animator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "Runtime/Animation/AnimatorTestAccess.h"
#include "Runtime/Animation/AnimatorTestFixture.h"
#include "Runtime/Animation/KinetraUtility.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/kinetra/generic/crc32.h"
#include "Tests/Framework/TestLogCapture.h"

namespace AnimatorParametersTests
{
// The Animator's calls take IDs as int, while the constants store uint32_t; the casts both ways
// keep the same bits.
int Hash(const char* name)
{
    return (int)kinetra::processCRC32(name);
}

// "Speed" is animated by the sample clip's Animator curve.
const char* const kParameterNames[] = { "Speed", "Weight", "Count", "Jump", "Fire" };
// Runs parallel to kParameterNames: entry i gives the type of name i, and the builder below uses
// both with a fixed count of 5. A new parameter needs an entry in each and a new count.
const uint32_t kParameterTypes[] = { kinetra::kFloatType, kinetra::kFloatType, kinetra::kIntType, kinetra::kBoolType, kinetra::kTriggerType };

class AnimatorParameters : public AnimatorTest::AnimatorFixture
{
protected:
    // Layer 0: Idle (looping) and Run (not looping), Idle to Run when Jump holds, over half of
    // Idle. Layer 1: Wave. Layer 2: synchronised with layer 0 (its motion set 1). Clip slots:
    // Idle, Run, Wave, then layer 2's Idle and Run.
    AnimatorController* MakeThreeLayerController()
    {
        using namespace kinetra;
        auto tree = [&](uint32_t clip) { return animation::CreateBlendTreeConstant(clip, m_Allocator); };
        statemachine::ConditionConstant* jump = statemachine::CreateConditionConstant(statemachine::kConditionModeIf, (uint32_t)Hash("Jump"), 0.0f, 0.0f, m_Allocator);
        // 77 and 88 only need to be distinct: the query test expects them back as the transition's
        // m_Name and m_UserName.
        statemachine::TransitionConstant* toRun = statemachine::CreateTransitionConstant(&jump, 1, 1, 0.5f, 0.0f, true, 77, 88, m_Allocator);
        // Each state of the shared machine carries two trees, one per motion set. Index 0 serves
        // layer 0 and index 1 serves layer 2, which is why layer 2 plays clips 3 and 4 for the
        // same states.
        animation::BlendTreeConstant* idleTrees[2] = { tree(0), tree(3) };
        animation::BlendTreeConstant* runTrees[2] = { tree(1), tree(4) };
        // Name and path are hashed from different strings, so a test can tell which of the two a
        // query returned. The tags 5 and 6 and the opposite loop flags tell the two states apart.
        statemachine::StateConstant* states[2] = {
            statemachine::CreateStateConstant(&toRun, 1, 1.0f, false, false, 0.0f, idleTrees, 2, (uint32_t)Hash("Idle"), (uint32_t)Hash("Base.Idle"), 5, true, m_Allocator),
            statemachine::CreateStateConstant(nullptr, 0, 1.0f, false, false, 0.0f, runTrees, 2, (uint32_t)Hash("Run"), (uint32_t)Hash("Base.Run"), 6, false, m_Allocator),
        };
        animation::BlendTreeConstant* waveTree = tree(2);
        statemachine::StateConstant* wave =
            statemachine::CreateStateConstant(nullptr, 0, 1.0f, false, false, 0.0f, &waveTree, 1, (uint32_t)Hash("Wave"), (uint32_t)Hash("Arms.Wave"), 0, true, m_Allocator);
        statemachine::StateMachineConstant* machines[2] = {
            statemachine::CreateStateMachineConstant(states, 2, 0, nullptr, 0, 2, m_Allocator),
            statemachine::CreateStateMachineConstant(&wave, 1, 0, nullptr, 0, 1, m_Allocator),
        };
        // The arguments are the machine and the motion set: layers 0 and 2 both name machine 0,
        // and the nonzero motion set is what makes layer 2 synchronised.
        animation::LayerConstant* layers[3] = { animation::CreateLayerConstant(0, 0, m_Allocator), animation::CreateLayerConstant(1, 0, m_Allocator),
            animation::CreateLayerConstant(0, 1, m_Allocator) };
        const char* const layerNames[3] = { "Base", "Arms", "Echo" };
        for (int l = 0; l < 3; ++l)
        {
            // 0.25 differs from both fallback values of GetLayerWeight, 1 and 0, so a test that
            // reads it knows that the weight came from the controller.
            layers[l]->m_DefaultWeight = l == 0 ? 1.0f : 0.25f;
            layers[l]->m_Binding = (uint32_t)Hash(layerNames[l]);
        }
        ValueArrayConstant* values = CreateValueArrayConstant(kParameterTypes, 5, m_Allocator);
        for (uint32_t i = 0; i < 5; ++i)
            values->m_ValueArray[i].m_ID = (uint32_t)Hash(kParameterNames[i]);
        animation::ControllerConstant* constant =
            animation::CreateControllerConstant(3, layers, 2, machines, values, CreateValueArray(values, m_Allocator), m_Allocator);
        AnimatorController* controller = Make<AnimatorController>(kAnimatorControllerClassID);
        controller->SetName("Three");
        AnimatorControllerTestAccess::SetController(*controller, constant, 0);
        // The push order is the slot order that the tree numbers above refer to. Changing one
        // without the other makes the clip queries return the wrong clip.
        for (const char* name : { "Idle", "Run", "Wave", "EchoIdle", "EchoRun" })
            AnimatorControllerTestAccess::GetClips(*controller).push_back(PPtr<AnimationClip>(MakeSampleClip(name)));
        // These strings let the controller turn layer and state hashes back into text. Arms.Wave
        // is not among them, so a test that wants that state's name has to add it.
        for (const char* name : { "Base", "Arms", "Echo", "Base.Idle", "Base.Run" })
            ProccessString(AnimatorControllerTestAccess::GetTOS(*controller), KorvaStr(name));
        controller->AwakeFromLoad(kAwakeLoadedFromDisk);
        return controller;
    }

    Animator* MakeAnimator()
    {
        Transform* root = Node("Rig");
        return AddAnimator(*root, MakeThreeLayerController());
    }
};

TEST_F(AnimatorParameters, WritesCheckPlaybackInitialisationExistenceCurveAndTypeInThatOrder)
{
    Animator* animator = MakeAnimator();
    ASSERT_TRUE(animator->IsInitialize());
    // The lambdas delay each write until the loop runs it, so the rows act in table order and
    // their stored values carry over to the reads after the loop.
    struct Row
    {
        const char* name;
        std::function<GetSetValueResult()> write;
        GetSetValueResult expected;
    };
    const Row rows[] = {
        { "float on a float", [&] { return animator->SetFloat(Hash("Weight"), 0.5f); }, kGetSetSuccess },
        { "float on an int", [&] { return animator->SetFloat(Hash("Count"), 2.0f); }, kParameterMismatchFailure },
        { "int on an int", [&] { return animator->SetInteger(Hash("Count"), 3); }, kGetSetSuccess },
        { "int on a float", [&] { return animator->SetInteger(Hash("Weight"), 3); }, kParameterMismatchFailure },
        { "bool on a trigger", [&] { return animator->SetBool(Hash("Fire"), true); }, kGetSetSuccess },
        { "trigger on a bool", [&] { return animator->SetTrigger(Hash("Jump")); }, kGetSetSuccess },
        { "bool on a float", [&] { return animator->SetBool(Hash("Weight"), true); }, kParameterMismatchFailure },
        { "missing", [&] { return animator->SetFloat(Hash("Nope"), 1.0f); }, kParameterDoesNotExist },
        { "curve-driven, even of the wrong type", [&] { return animator->SetInteger(Hash("Speed"), 1); }, kParameterIsControlledByCurve },
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.write(), row.expected) << row.name;

    float weight = 0.0f;
    int count = 0;
    bool jump = false, fire = false;
    EXPECT_EQ(animator->GetFloat(Hash("Weight"), weight), kGetSetSuccess);
    EXPECT_EQ(animator->GetInteger(Hash("Count"), count), kGetSetSuccess);
    EXPECT_EQ(animator->GetBool(Hash("Jump"), jump), kGetSetSuccess);
    EXPECT_EQ(animator->GetBool(Hash("Fire"), fire), kGetSetSuccess);
    // After 0.5 was stored, two rows tried to put an int and a bool into Weight. Reading 0.5 shows
    // that the refused writes changed nothing.
    EXPECT_EQ(weight, 0.5f);
    EXPECT_EQ(count, 3);
    EXPECT_TRUE(jump);
    EXPECT_TRUE(fire);
    // Jump is a bool, not a trigger; ResetTrigger clears it all the same.
    EXPECT_EQ(animator->ResetTrigger(Hash("Jump")), kGetSetSuccess);
    animator->GetBool(Hash("Jump"), jump);
    EXPECT_FALSE(jump);

    // Reads of the wrong type or a missing ID give 0 with their code; curve-driven ones read.
    float wrong = 9.0f;
    // wrong starts at 9 and count holds 3, so the zeros below can only come from the getter
    // clearing its output.
    EXPECT_EQ(animator->GetFloat(Hash("Count"), wrong), kParameterMismatchFailure);
    EXPECT_EQ(wrong, 0.0f);
    EXPECT_EQ(animator->GetInteger(Hash("Nope"), count), kParameterDoesNotExist);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(animator->GetFloat(Hash("Speed"), wrong), kGetSetSuccess);
    EXPECT_EQ(animator->ParameterControlledByCurve(Hash("Speed")), kParameterIsControlledByCurve);
    EXPECT_EQ(animator->ParameterControlledByCurve(Hash("Weight")), kGetSetSuccess);
    EXPECT_EQ(animator->ParameterControlledByCurve(Hash("Nope")), kParameterDoesNotExist);
    EXPECT_TRUE(animator->HasParameter(Hash("Fire")));
    EXPECT_FALSE(animator->HasParameter(Hash("Nope")));
}

TEST_F(AnimatorParameters, PlaybackRefusesEveryWriteFirstButKeepsReads)
{
    Animator* animator = MakeAnimator();
    // Written before the mode changes, as it would be refused afterwards. Each round reads 0.75
    // back to show that the refused 1 was not stored.
    ASSERT_EQ(animator->SetFloat(Hash("Weight"), 0.75f), kGetSetSuccess);
    for (int32_t mode : { (int32_t)Animator::kRecorderPlayback, (int32_t)Animator::kRecorderRecord })
    {
        AnimatorTestAccess::SetRecorderMode(*animator, mode);
        // Recording plays back only while the speed runs backwards.
        animator->SetSpeed(mode == Animator::kRecorderRecord ? -1.0f : 1.0f);
        TestLogCapture log;
        EXPECT_EQ(animator->SetFloat(Hash("Weight"), 1.0f), kAnimatorInPlaybackMode) << mode;
        // This write and the next would fail in normal mode too: Nope does not exist and a curve
        // drives Speed. Getting the playback code for both proves that the playback check comes
        // first.
        EXPECT_EQ(animator->SetInteger(Hash("Nope"), 1), kAnimatorInPlaybackMode) << mode;
        EXPECT_EQ(animator->SetTrigger(Hash("Speed")), kAnimatorInPlaybackMode) << mode;
        animator->ValidateParameterID(animator->SetBool(Hash("Jump"), true), Hash("Jump"));
        animator->ValidateParameterString(animator->ResetTrigger(Hash("Fire")), "Fire");
        // The log covers the whole round, including the two Validate calls: a write refused during
        // playback gives a code but no warning.
        EXPECT_TRUE(log.GetLines().empty()) << log.Text();
        float weight = 0.0f;
        EXPECT_EQ(animator->GetFloat(Hash("Weight"), weight), kGetSetSuccess);
        EXPECT_EQ(weight, 0.75f);
    }
    AnimatorTestAccess::SetRecorderMode(*animator, Animator::kRecorderRecord);
    // Record mode alone does not block writes: the last round left the speed at -1, and raising it
    // to 1 is what allows the next one.
    animator->SetSpeed(1.0f);
    EXPECT_EQ(animator->SetFloat(Hash("Weight"), 1.0f), kGetSetSuccess) << "recording forwards takes writes";
}

TEST_F(AnimatorParameters, WarningsNameTheParameterAndFollowLogWarnings)
{
    Animator* animator = MakeAnimator();
    Animator* bare = AddAnimator(*Node("Bare"));
    ASSERT_FALSE(bare->IsInitialize());
    TestLogCapture log;
    animator->ValidateParameterString(animator->SetFloat(Hash("Count"), 1.0f), "Count");
    EXPECT_EQ(log.Count("Parameter type 'Count' does not match."), 1) << log.Text();
    animator->ValidateParameterID(animator->SetFloat(Hash("Nope"), 1.0f), Hash("Nope"));
    EXPECT_EQ(log.Count(Format("Parameter 'Hash %d' does not exist.", Hash("Nope"))), 1) << log.Text();
    animator->ValidateParameterString(animator->SetFloat(Hash("Speed"), 1.0f), "Speed");
    EXPECT_EQ(log.Count("Parameter 'Speed' is controlled by a curve."), 1) << log.Text();
    bare->ValidateParameterString(bare->SetFloat(Hash("Weight"), 1.0f), "Weight");
    EXPECT_EQ(log.Count("Animator has not been initialized."), 1) << log.Text();
    animator->ValidateParameterString(animator->SetFloat(Hash("Weight"), 1.0f), "Weight");
    EXPECT_EQ(log.GetLines().size(), 4u) << "success logs nothing: " << log.Text();

    log.Clear();
    // The same failing calls are repeated with only this switch changed, so the silence comes from
    // it and not from the results.
    animator->SetLogWarnings(false);
    animator->ValidateParameterString(animator->SetFloat(Hash("Count"), 1.0f), "Count");
    animator->ValidateParameterID(animator->SetFloat(Hash("Nope"), 1.0f), Hash("Nope"));
    EXPECT_TRUE(log.GetLines().empty()) << log.Text();
}

TEST_F(AnimatorParameters, DampedFloatMovesByTheShareOfTheStep)
{
    Animator* animator = MakeAnimator();
    // The steps chain, each starting from the value stored before: 2 towards 4 gives 3, 3 towards
    // 5 gives 4, then damp time 0 jumps to -7.
    animator->SetFloat(Hash("Weight"), 2.0f);
    EXPECT_EQ(animator->SetFloatDamp(Hash("Weight"), 4.0f, 1.0f, 1.0f), kGetSetSuccess);
    float weight = 0.0f;
    animator->GetFloat(Hash("Weight"), weight);
    EXPECT_FLOAT_EQ(weight, 3.0f) << "damp time 1 and step 1: the midpoint";
    // Only the size of the step counts.
    animator->SetFloatDamp(Hash("Weight"), 5.0f, 1.0f, -1.0f);
    animator->GetFloat(Hash("Weight"), weight);
    EXPECT_FLOAT_EQ(weight, 4.0f);
    animator->SetFloatDamp(Hash("Weight"), -7.0f, 0.0f, 0.1f);
    animator->GetFloat(Hash("Weight"), weight);
    EXPECT_EQ(weight, -7.0f) << "damp time 0: the target";
    // The codes come from the SetFloat that ends the damped call, so damping refuses the same
    // parameters as a plain write.
    EXPECT_EQ(animator->SetFloatDamp(Hash("Count"), 1.0f, 1.0f, 1.0f), kParameterMismatchFailure);
    EXPECT_EQ(animator->SetFloatDamp(Hash("Speed"), 1.0f, 1.0f, 1.0f), kParameterIsControlledByCurve);
}

TEST_F(AnimatorParameters, LayersWithoutAControllerAnswerDefaultsAndBadIndicesAreErrors)
{
    Animator* bare = AddAnimator(*Node("Bare"));
    {
        // The scope ends this capture before the full animator is built, so only the bare
        // animator's calls are judged silent.
        TestLogCapture log;
        EXPECT_EQ(bare->GetLayerWeight(0), 1.0f);
        EXPECT_EQ(bare->GetLayerWeight(1), 0.0f);
        EXPECT_EQ(bare->GetLayerCount(), 0);
        EXPECT_FALSE(bare->IsInTransition(0));
        EXPECT_TRUE(log.GetLines().empty()) << "an animator without its data set fails silently: " << log.Text();
    }

    Animator* animator = MakeAnimator();
    EXPECT_EQ(animator->GetLayerCount(), 3);
    EXPECT_EQ(animator->GetLayerWeight(0), 1.0f);
    EXPECT_EQ(animator->GetLayerWeight(2), 0.25f);
    animator->SetLayerWeight(1, 1.5f);
    EXPECT_EQ(animator->GetLayerWeight(1), 1.5f) << "stored unclamped";
    EXPECT_EQ(std::string(animator->GetLayerName(1).c_str()), "Arms");
    for (int layer : { -1, 3 })
    {
        TestLogCapture log;
        EXPECT_EQ(animator->GetLayerWeight(layer), 0.0f) << layer;
        EXPECT_FALSE(animator->ValidateLayerIndex(layer));
        AnimatorStateInfo info;
        EXPECT_FALSE(animator->GetAnimatorStateInfo(layer, true, info));
        // Three, because GetLayerWeight, ValidateLayerIndex and GetAnimatorStateInfo each check
        // the index once and log.
        EXPECT_EQ(log.Count("Invalid Layer Index"), 3) << log.Text();
    }
}

TEST_F(AnimatorParameters, StateTransitionAndClipQueriesFollowTheMachine)
{
    Animator* animator = MakeAnimator();
    // The queries read what an evaluation leaves in memory and workspace, so one step has to run
    // first.
    animator->Update(0.1f);
    AnimatorStateInfo info;
    ASSERT_TRUE(animator->GetAnimatorStateInfo(0, true, info));
    EXPECT_EQ(info.m_Name, (uint32_t)Hash("Idle"));
    EXPECT_EQ(info.m_Path, (uint32_t)Hash("Base.Idle"));
    EXPECT_EQ(info.m_Tag, 5u);
    EXPECT_EQ(info.m_Loop, 1);
    EXPECT_NEAR(info.m_NormalizedTime, 0.1f, 1e-5f);
    EXPECT_GT(info.m_Length, 0.0f);
    EXPECT_EQ(std::string(animator->GetAnimatorStateName(0, true).c_str()), "Base.Idle");

    // Not in transition: no next state, no transition, an empty next clip state.
    EXPECT_FALSE(animator->GetAnimatorStateInfo(0, false, info));
    AnimatorTransitionInfo transition;
    EXPECT_FALSE(animator->GetAnimatorTransitionInfo(0, transition));
    dynamic_array<AnimationInfo> clips(kMemTempAlloc);
    // The two queries treat a missing next state differently: GetAnimatorStateInfo returns false,
    // while this one succeeds with an empty list.
    EXPECT_TRUE(animator->GetAnimationClipState(0, false, clips));
    EXPECT_TRUE(clips.empty());
    ASSERT_TRUE(animator->GetAnimationClipState(0, true, clips));
    ASSERT_EQ(clips.size(), 1u);
    const AnimationClipVector list = animator->GetAnimationClips();
    EXPECT_EQ(clips[0].m_ClipInstanceID, list[0].GetInstanceID());
    EXPECT_FLOAT_EQ(clips[0].m_Weight, 1.0f);
    // The synchronised layer's leaves come after those of the layers before it.
    EXPECT_EQ(animator->GetLayerClipOffset(0), 0u);
    // Layer 0 has one leaf for Idle and one for Run, so layer 1 starts at 2; Wave adds one more,
    // so layer 2 starts at 3.
    EXPECT_EQ(animator->GetLayerClipOffset(1), 2u);
    EXPECT_EQ(animator->GetLayerClipOffset(2), 3u);
    ASSERT_TRUE(animator->GetAnimationClipState(2, true, clips));
    ASSERT_EQ(clips.size(), 1u);
    // Layer 2 plays the shared Idle through motion set 1: offset 3 plus leaf 0 is slot 3, the
    // EchoIdle clip.
    EXPECT_EQ(clips[0].m_ClipInstanceID, list[3].GetInstanceID());

    animator->SetBool(Hash("Jump"), true);
    animator->Update(0.1f);
    // An assertion, because the checks that follow read the transition and mean nothing without
    // one.
    ASSERT_TRUE(animator->IsInTransition(0));
    EXPECT_FALSE(animator->IsInTransition(2)) << "a synchronised layer reports no transition of its own";
    ASSERT_TRUE(animator->GetAnimatorTransitionInfo(0, transition));
    EXPECT_EQ(transition.m_Name, 77u);
    EXPECT_EQ(transition.m_UserName, 88u);
    ASSERT_TRUE(animator->GetAnimatorStateInfo(0, false, info));
    EXPECT_EQ(info.m_Name, (uint32_t)Hash("Run"));
    EXPECT_EQ(info.m_Loop, 0);
    // A step into the transition: both states weigh.
    animator->Update(0.1f);
    ASSERT_TRUE(animator->IsInTransition(0));
    ASSERT_TRUE(animator->GetAnimationClipState(0, true, clips));
    ASSERT_EQ(clips.size(), 1u);
    dynamic_array<AnimationInfo> next(kMemTempAlloc);
    ASSERT_TRUE(animator->GetAnimationClipState(0, false, next));
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0].m_ClipInstanceID, list[1].GetInstanceID());
    EXPECT_NEAR(clips[0].m_Weight + next[0].m_Weight, 1.0f, 1e-5f) << "the blend factor splits the weight";
    // The sum alone would also hold at weights 1 and 0, before the blend has moved; this line
    // rules that out.
    EXPECT_GT(next[0].m_Weight, 0.0f);
}

TEST_F(AnimatorParameters, ALeafPastTheClipListReportsNoClip)
{
    Animator* animator = MakeAnimator();
    animator->Update(0.1f);
    // The controller's clip list lost its entries after the data set was built.
    AnimatorController* controller = animator->GetAnimatorController();
    // Taken by reference, so that the resize acts on the controller's own list, while kept is a
    // copy to restore it from.
    AnimationClipVector& clips = AnimatorControllerTestAccess::GetClips(*controller);
    const AnimationClipVector kept = clips;
    // One clip remains while layer 2's Idle still asks for slot 3, so the query gives instance ID
    // 0. The weight stays 1, as the state itself goes on playing.
    clips.resize_uninitialized(1);
    dynamic_array<AnimationInfo> infos(kMemTempAlloc);
    ASSERT_TRUE(animator->GetAnimationClipState(2, true, infos));
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(infos[0].m_ClipInstanceID, 0);
    EXPECT_FLOAT_EQ(infos[0].m_Weight, 1.0f);
    clips = kept;
}

TEST_F(AnimatorParameters, GotoStateFindsTheLayerAndLeavesAPlayingStateAlone)
{
    Animator* animator = MakeAnimator();
    animator->Update(0.1f);
    // Requests and machine memory are read directly, because the effect of GotoState shows there
    // before the next Update acts on it.
    const kinetra::statemachine::GotoStateInfo* requests = animator->GetDataSet().m_AvatarInput->m_GotoStateInfos;
    const kinetra::statemachine::StateMachineMemory& machine0 = *animator->GetDataSet().m_ControllerMemory->m_StateMachineMemory[0];
    const float inf = std::numeric_limits<float>::infinity();

    // Negative infinity on the state that plays: nothing.
    animator->GotoState(0, Hash("Idle"), -inf, 0.0f, 0.0f);
    EXPECT_FALSE(machine0.m_ActiveGotoState);
    EXPECT_EQ(requests[0].m_StateID, 0u);
    // On another state: from time 0.
    animator->GotoState(0, Hash("Base.Run"), -inf, 0.25f, 0.5f);
    EXPECT_TRUE(machine0.m_ActiveGotoState);
    EXPECT_EQ(requests[0].m_StateID, (uint32_t)Hash("Base.Run"));
    EXPECT_EQ(requests[0].m_NormalizedTime, 0.0f);
    EXPECT_EQ(requests[0].m_TransitionDuration, 0.25f);
    EXPECT_EQ(requests[0].m_TransitionTime, 0.5f);
    animator->Update(0.1f);
    AnimatorStateInfo info;
    ASSERT_TRUE(animator->GetAnimatorStateInfo(0, true, info));
    // The request asks for a transition duration of 0.25, so after a step of 0.1 the layer may
    // still be blending with Idle as the current state. Either outcome shows that the request was
    // taken up.
    EXPECT_TRUE(info.m_Name == (uint32_t)Hash("Run") || animator->IsInTransition(0)) << "the next pass jumps";

    // Layer -1 finds the layer that owns the state.
    animator->GotoState(-1, Hash("Wave"), 0.5f, 0.0f, 0.0f);
    // Requests are stored per layer. Wave belongs to layer 1's machine, so the search must have
    // turned -1 into 1 for this entry to change.
    EXPECT_EQ(requests[1].m_StateID, (uint32_t)Hash("Wave"));
    EXPECT_EQ(requests[1].m_NormalizedTime, 0.5f);
    // Neither start value can be a right answer, so the checks below show that the call wrote both
    // outputs.
    int layer = -5;
    uint32_t stateIndex = 99;
    EXPECT_TRUE(GetLayerAndStateIndex(animator->GetDataSet().m_ControllerConstant, (uint32_t)Hash("Run"), layer, stateIndex));
    EXPECT_EQ(layer, 0) << "the synchronised layer 2 shares the state but is skipped";
    EXPECT_EQ(stateIndex, 1u);

    TestLogCapture log;
    animator->GotoState(-1, Hash("Nowhere"), 0.0f, 0.0f, 0.0f);
    // One call, two errors: the failed search leaves the layer at -1, which the index check then
    // reports too.
    EXPECT_EQ(log.Count("Animator.GotoState: State could not be found"), 1) << log.Text();
    EXPECT_EQ(log.Count("Invalid Layer Index"), 1) << log.Text();
    log.Clear();
    animator->GotoState(2, Hash("Idle"), 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(log.Count("Calling Animator.GotoState on Synchronize layer"), 1) << log.Text();
    // The call was refused before anything was stored, so the entry for layer 2 still holds 0.
    EXPECT_EQ(requests[2].m_StateID, 0u);
}
}
