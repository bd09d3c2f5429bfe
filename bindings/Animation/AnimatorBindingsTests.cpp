// The Animator's script class as script code calls it ("AnimatorBindingScripts"): name hashes
// against zlib's CRC-32, the records' sizes, the main-thread check and the destroyed-object rule
// over every internal call, settings and assets, the recorder, and clips named by instance ID.
#include "bindings/BindingTestEnvironment.h"

#include <zlib.h>

#include <string>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/AnimatorControllerTestAccess.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/AvatarBuilder.h"
#include "Runtime/Animation/HumanDescriptionTestUtility.h"
#include "Runtime/Animation/AvatarConstantTestUtility.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/kinetra/animation/avatar.h"
#include "Runtime/kinetra/animation/blendtree.h"
#include "Runtime/kinetra/generic/valuearray.h"
#include "Runtime/kinetra/human/humanoidTestFixture.h"
#include "Runtime/kinetra/human/humanpose.h"
#include "Runtime/kinetra/animation/avatarmemory.h"
#include "bindings/Animation/AnimatorScriptBindings.h"
#include "Runtime/kinetra/memory/chainedallocator.h"
#include "Runtime/kinetra/statemachine/statemachine.h"
#include "Tools/DataFolderBuilder/AnimationClipFixtures.h"

namespace AnimatorBindingsTests
{
// Drives the Animator's internal calls from the script side and compares what comes back as text.
// CallCases runs a named method of the script class AnimatorCases and returns its result as a
// string, so each expected literal has to agree with the format that script method writes. The
// fixture supplies a GameObject with an Animator, plus controllers, clips and avatars made in
// memory; the script receives their wrappers. Several tests then read the native Animator or the
// recorded log as well, to check that a call had its effect in the engine and not just in the
// returned text.
MonoImage* AnimatorScriptsImage()
{
    return MonoTestEnvironment::TestImage("AnimatorBindingScripts.dll");
}

// Object and string arguments are passed as their managed pointers, while an int is passed as the
// address of a variable, so that variable has to stay alive until the call returns.
std::string CallCases(const char* method, std::vector<void*> arguments = {})
{
    MonoClass* klass = MonoTestEnvironment::TestClass(AnimatorScriptsImage(), "AnimatorBindingScripts", "AnimatorCases");
    return CallScriptCaseText(klass, "AnimatorCases", method, arguments);
}

// Objects made here are recorded in made, and the fixture destroys them in TearDown. A test that
// destroys one itself must first take it off the list, or it would be destroyed twice.
template<class T>
T* Produce(int classID, std::vector<Object*>& made)
{
    T* object = static_cast<T*>(Object::Produce(classID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
    object->Reset();
    made.push_back(object);
    return object;
}

// Shared setup for the tests: one plain animated object from the start, and a humanoid one just
// for the tests that ask for it. Scene objects are kept in m_Holder and m_Humanoid, assets in
// m_Made, because the two groups are destroyed by different calls.
class AnimatorBindings : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here leaves the pointers below at null. TearDown still runs in that
        // case, which is one reason it tests them before destroying.
        ASSERT_NE(AnimatorScriptsImage(), nullptr);
        m_Holder = &CreateGameObject("Animated", "Transform", nullptr);
        m_Animator = static_cast<Animator*>(Object::Produce(kAnimatorClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
        m_Animator->Reset();
        // The Animator is attached before it is awakened, so that AwakeFromLoad already finds its
        // GameObject. From here on it goes away together with m_Holder.
        m_Holder->AddComponentInternal(m_Animator);
        m_Animator->AwakeFromLoad(kAwakeCreatedOrInstantiated);
    }
    void TearDown() override
    {
        // The hierarchies go first and the assets after them, so no Animator is left holding a
        // controller or avatar that has already been destroyed.
        if (m_Humanoid != nullptr)
            DestroyObjectHighLevel(m_Humanoid, true);
        if (m_Holder != nullptr)
            DestroyObjectHighLevel(m_Holder, true);
        for (Object* object : m_Made)
            DestroySingleObject(object);
        m_Made.clear();
    }

    // One layer playing one generic clip.
    AnimatorController* MakeController()
    {
        using namespace kinetra;
        // The constants are built from the inside out, as each creator takes the finished parts:
        // blend tree, state, state machine, layer, controller. The ID 300 given to the state is
        // the one the state query test asks for and reads back.
        animation::BlendTreeConstant* tree = animation::CreateBlendTreeConstant(0, m_Allocator);
        statemachine::StateConstant* state = statemachine::CreateStateConstant(nullptr, 0, 1.0f, false, false, 0.0f, &tree, 1, 300, 400, 0, true, m_Allocator);
        statemachine::StateMachineConstant* machine = statemachine::CreateStateMachineConstant(&state, 1, 0, nullptr, 0, 1, m_Allocator);
        animation::LayerConstant* layer = animation::CreateLayerConstant(0, 0, m_Allocator);
        // The state query test reads this weight back as the second number in "layers=1,1".
        layer->m_DefaultWeight = 1.0f;
        ValueArrayConstant* values = CreateValueArrayConstant(kFloatType, 0, m_Allocator);
        animation::ControllerConstant* constant = animation::CreateControllerConstant(1, &layer, 1, &machine, values, CreateValueArray(values, m_Allocator), m_Allocator);
        AnimatorController* controller = Produce<AnimatorController>(kAnimatorControllerClassID, m_Made);
        controller->SetName("Walk");
        AnimatorControllerTestAccess::SetController(*controller, constant, 0);
        AnimationClip* clip = Produce<AnimationClip>(kAnimationClipClassID, m_Made);
        clip->SetName("Clip");
        FillSampleAnimatorClip(*clip);
        // The clip joins the controller's list before AwakeFromLoad, so the controller wakes up
        // with its data complete. As the clip is produced after the controller, it is the last
        // entry of m_Made when this method returns.
        AnimatorControllerTestAccess::GetClips(*controller).push_back(PPtr<AnimationClip>(clip));
        controller->AwakeFromLoad(kAwakeLoadedFromDisk);
        return controller;
    }

    // Gives a non-humanoid avatar that uses the fixture's own constant, so it may not be used
    // beyond the life of the fixture.
    Avatar* MakeAvatar()
    {
        Avatar* avatar = Produce<Avatar>(kAvatarClassID, m_Made);
        avatar->SetName("Crate");
        avatar->SetAsset(m_Generic.constant, m_Generic.names);
        return avatar;
    }

    // Reads m_Animator, so a test that destroys the Animator has to fetch the wrapper beforehand.
    MonoObject* Wrapper() { return Scripting::ScriptingWrapperFor(m_Animator); }

    // The synthetic T-pose humanoid as a hierarchy with an Animator, and its avatar built from it.
    Animator* MakeHumanoidAnimator()
    {
        const humantest::Humanoid reference;
        HumanDescription description;
        const std::vector<Transform*> nodes = humandescriptiontest::MakeRestPoseNodes(
            reference, "Hero", description, [](const char* name) { return CreateGameObject(name, "Transform", nullptr).GetComponentT<Transform>(); });
        // The first node is the root of the hierarchy. Keeping its GameObject lets TearDown remove
        // the whole skeleton, and the Animator added to it below, in one call.
        m_Humanoid = nodes[0]->GetGameObjectPtr();
        humandescriptiontest::AppendHumanBones(description, reference, false);
        Avatar* avatar = Produce<Avatar>(kAvatarClassID, m_Made);
        avatar->SetName("Hero");
        // BuildAvatar reports a problem as text, so an empty string means success. Comparing the
        // strings makes a failure print the reason.
        EXPECT_EQ("", std::string(AvatarBuilder::BuildAvatar(*avatar, *m_Humanoid, description, AvatarBuilder::Options { AvatarBuilder::kHumanoid, false, true }).c_str()));
        Animator* animator = static_cast<Animator*>(Object::Produce(kAnimatorClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
        animator->Reset();
        // Avatar and controller are set before the component is attached and awakened, so it
        // starts up with both already in place.
        animator->SetAvatar(avatar);
        animator->SetRuntimeAnimatorController(MakeController());
        m_Humanoid->AddComponentInternal(animator);
        animator->AwakeFromLoad(kAwakeCreatedOrInstantiated);
        return animator;
    }

    // Holds the controller constants made by MakeController. Members are destroyed after TearDown
    // has run, so this memory outlasts the controllers that point into it.
    kinetra::memory::ChainedAllocator m_Allocator { 1 << 16 };
    avatarasset::GenericConstant m_Generic { false };
    Korva::GameObject* m_Holder = nullptr;
    Korva::GameObject* m_Humanoid = nullptr;
    Animator* m_Animator = nullptr;
    std::vector<Object*> m_Made;
};

// The independent reference for StringToHash. The unsigned checksum is cast to int because script
// code sees a signed value: a checksum of 0x80000000 or more shows up as a negative number on both
// sides.
int Crc(const std::string& text)
{
    return (int)crc32(0, reinterpret_cast<const Bytef*>(text.data()), (uInt)text.size());
}

TEST_F(AnimatorBindings, StringToHashIsTheCrcOfTheUtf8TextAndZeroForEmptyOrNull)
{
    const std::string ascii = "Base Layer.Run";
    // Covers UTF-8 sequences of two, three and four bytes; the last takes two UTF-16 units in the
    // script string. The literal is split before the letter e because e is a hexadecimal digit and
    // would otherwise be read as part of the escape \x9F.
    const std::string other = "Gr\xC3\xBC\xC3\x9F" "e \xE2\x86\x92 \xF0\x9F\x8E\xB5";
    MonoString* asciiString = mono_string_new(mono_domain_get(), ascii.c_str());
    MonoString* otherString = mono_string_new(mono_domain_get(), other.c_str());
    EXPECT_EQ("0;0;" + std::to_string(Crc(ascii)) + ";" + std::to_string(Crc(other)), CallCases("Hashes", { asciiString, otherString }));
}

TEST_F(AnimatorBindings, TheStateRecordsMeasureAsTheEngineCopiesThem)
{
    // These records cross between script and engine as raw memory, so both sides must agree on
    // their size. AnimationInfo, an int ID and a float weight, accounts for 4 + 4 = 8 bytes.
    EXPECT_EQ("24,12,8", CallCases("RecordSizes"));
}

TEST_F(AnimatorBindings, EveryCallButStringToHashRefusesAnotherThreadAndLeavesTheAnimatorAlone)
{
    m_Animator->SetSpeed(1.5f);
    m_Animator->SetRuntimeAnimatorController(MakeController());
    LogRecorder log;
    const std::string result = CallCases("FromAnotherThread", { Wrapper() });
    // The table has 107 Animator entries, and leaving out StringToHash gives 106. The text after
    // that is the Animator's state read afterwards, where 1.5 is still the speed set above.
    EXPECT_EQ("106;StringToHash=no exception;1.5,True,AlwaysAnimate,True,True", result);
    int mainThreadErrors = 0;
    for (const LogRecorder::Entry& entry : log.Entries())
        if ((entry.mode & kError) != 0 && entry.text.find(kMainThreadOnlyExplanation) != std::string::npos)
            ++mainThreadErrors;
    EXPECT_EQ(mainThreadErrors, 106);
    EXPECT_FALSE(m_Animator->IsPlayingBack());
}

TEST_F(AnimatorBindings, ADestroyedAnimatorRaisesTheEmptyNullReferenceExceptExemptMembers)
{
    // The wrapper outlives the native object, which is the situation under test. m_Holder is
    // cleared so that TearDown does not destroy it again; m_Animator dangles from here on and must
    // not be used.
    MonoObject* wrapper = Wrapper();
    DestroyObjectHighLevel(m_Holder, true);
    m_Holder = nullptr;
    // The listed members are the ones that never resolve self, so they have no way to notice that
    // the Animator is gone.
    EXPECT_EQ("IsControlled=no exception,set_recorderStartTime=no exception,set_recorderStopTime=no exception,StringToHash=no exception",
        CallCases("OnADestroyedAnimator", { wrapper }));
}

TEST_F(AnimatorBindings, SettingsAndAssetsReachTheAnimator)
{
    // The playing flag is global state, so it is put back before the assertions and a failing one
    // cannot leave it changed for later tests.
    const bool wasPlaying = IsWorldPlaying();
    SetIsWorldPlaying(true);
    const std::string result = CallCases("Settings", { Wrapper(), Scripting::ScriptingWrapperFor(MakeAvatar()), Scripting::ScriptingWrapperFor(MakeController()) });
    SetIsWorldPlaying(wasPlaying);
    EXPECT_EQ("start=True,True,False,False,False,True,False,True,AlwaysAnimate,1,True,True;listed=False;assets=True,True,True,True,True;"
              "set=False,True,BasedOnRenderers,0.5,False,False;controlled=False,False;delta=(0.0, 0.0, 0.0),(0.0, 0.0, 0.0, 1.0);cleared=True,True,False",
        result);
    EXPECT_EQ(m_Animator->GetCullingMode(), Animator::kCullingModeBasedOnRenderers);
    EXPECT_TRUE(m_Animator->GetAnimatePhysics());
}

TEST_F(AnimatorBindings, TheRecorderThroughScriptsWarnsAndClampsAsTheEngineDoes)
{
    m_Animator->SetRuntimeAnimatorController(MakeController());
    ASSERT_TRUE(m_Animator->IsInitialize());
    LogRecorder log;
    EXPECT_EQ("idle=-1,-1,-1;recording=-1,-1;recorded=0,0.1;playing=0.05", CallCases("Recorder", { Wrapper() }));
    std::vector<std::string> warnings;
    // Log messages may carry more lines after the first. When there is no line break, find returns
    // npos and substr keeps the whole message.
    for (const LogRecorder::Entry& entry : log.Entries())
        warnings.push_back(entry.message.substr(0, entry.message.find('\n')));
    const std::vector<std::string> expected = {
        "Can't call GetPlaybackTime while not in playback mode. You must call StartPlayback before.",
        "Could not allocate requested frameCount for Animator Recording. 10000 frames where allocated.",
        "Can't call StartPlayback while in record mode. You must call StopRecording.",
    };
    EXPECT_EQ(warnings, expected);
    // The request was larger than the recorder allows, so the capacity is the 10000 frames named
    // in the warning.
    EXPECT_EQ(m_Animator->GetAvatarPlayback().GetFrameCapacity(), 10000);
    EXPECT_NEAR(m_Animator->GetPlaybackDeltaTime(), 0.05f, 1e-5f);
}

TEST_F(AnimatorBindings, AnAnimationInfoNamesItsClipWhileTheClipExists)
{
    AnimationClip* clip = Produce<AnimationClip>(kAnimationClipClassID, m_Made);
    clip->SetName("Jump");
    // The cast turns the ID into something whose address can be taken. Even if GetInstanceID
    // returns a temporary, that lives to the end of this full expression, so the pointer is valid
    // throughout the call.
    EXPECT_EQ("Jump,0.75,False", CallCases("ClipOf", { &const_cast<int&>(static_cast<const int&>(clip->GetInstanceID())) }));
    int zero = 0;
    EXPECT_EQ("null,0.75,True", CallCases("ClipOf", { &zero }));
    // The ID is copied first because the clip cannot be asked once it is destroyed. The clip was
    // produced last, so pop_back removes exactly its entry from m_Made.
    int gone = clip->GetInstanceID();
    m_Made.pop_back();
    DestroySingleObject(clip);
    EXPECT_EQ("null,0.75,True", CallCases("ClipOf", { &gone }));
}

TEST_F(AnimatorBindings, SetLookAtWeightScalesBodyHeadAndEyesByTheWeightAndKeepsTheClamp)
{
    Animator* humanoid = MakeHumanoidAnimator();
    ASSERT_TRUE(humanoid->IsInitialize());
    EXPECT_EQ("done", CallCases("LookAt", { Scripting::ScriptingWrapperFor(humanoid) }));
    const math::float4 weights = humanoid->GetDataSet().m_AvatarOutput->m_HumanPoseOutput->m_LookAtWeight;
    // Lanes: clamp, body, head, eyes.
    EXPECT_FLOAT_EQ(weights.x, 0.3f);
    EXPECT_FLOAT_EQ(weights.y, 0.5f);
    EXPECT_FLOAT_EQ(weights.z, 0.2f);
    EXPECT_FLOAT_EQ(weights.w, 0.1f);
}

// The string forms report the name they were given, the ID forms report "Hash" and the number. The
// order of the ten warnings is the order in which the script makes its calls.
TEST_F(AnimatorBindings, ParameterFailuresWarnByNameOrByIDAndRaiseNothing)
{
    m_Animator->SetRuntimeAnimatorController(MakeController());
    ASSERT_TRUE(m_Animator->IsInitialize());
    LogRecorder log;
    EXPECT_EQ("no exception;no exception;0,False,0;False,False", CallCases("MissingParameters", { Wrapper() }));
    std::vector<std::string> warnings;
    for (const LogRecorder::Entry& entry : log.Entries())
        warnings.push_back(entry.message.substr(0, entry.message.find('\n')));
    const std::vector<std::string> expected = {
        "Parameter 'Speed' does not exist.",
        "Parameter 'Hash 1234' does not exist.",
        "Parameter 'Speed' does not exist.",
        "Parameter 'Grounded' does not exist.",
        "Parameter 'Hash 77' does not exist.",
        "Parameter 'Speed' does not exist.",
        "Parameter 'Hash 5' does not exist.",
        "Parameter 'Jump' does not exist.",
        "Parameter 'Hash 9' does not exist.",
        "Parameter 'Speed' does not exist.",
    };
    EXPECT_EQ(warnings, expected);
}

TEST_F(AnimatorBindings, StateQueriesFillTheRecordsAndCrossFadeRequestsTheJump)
{
    m_Animator->SetRuntimeAnimatorController(MakeController());
    m_Animator->Update(0.25f);
    int stateHash = 300;
    const std::string result = CallCases("States", { Wrapper(), &stateHash });
    EXPECT_EQ("current=300,1,True;next=0,0,0,0,False;transition=0,0,0,False;clips=1,Clip,1;nextClips=0;layers=1,1", result);
    // Entry 0 belongs to layer 0. The fields show that CrossFade's arguments, which arrive in a
    // different order, each land in the right place; the transition time is the constant 0 that
    // CrossFade passes.
    const kinetra::statemachine::GotoStateInfo& request = m_Animator->GetDataSet().m_AvatarInput->m_GotoStateInfos[0];
    EXPECT_EQ(request.m_StateID, 300u);
    EXPECT_FLOAT_EQ(request.m_NormalizedTime, 0.5f);
    EXPECT_FLOAT_EQ(request.m_TransitionDuration, 0.25f);
    EXPECT_FLOAT_EQ(request.m_TransitionTime, 0.0f);
}

TEST_F(AnimatorBindings, AClipStateOfAGoneClipKeepsItsWeightAndNamesNoClip)
{
    AnimationClip* clip = Produce<AnimationClip>(kAnimationClipClassID, m_Made);
    const AnimationInfo live { clip->GetInstanceID(), 0.6f };
    // The starting values are ones the conversion would not produce here, so the checks prove that
    // both fields were written.
    AnimationInfo script { -1, -1.0f };
    AnimationInfoToMono(live, script);
    EXPECT_EQ(script.m_ClipInstanceID, clip->GetInstanceID());
    EXPECT_EQ(script.m_Weight, 0.6f);
    m_Made.pop_back();
    DestroySingleObject(clip);
    AnimationInfoToMono(live, script);
    EXPECT_EQ(script.m_ClipInstanceID, 0);
    EXPECT_EQ(script.m_Weight, 0.6f);
}
}

namespace AnimatorBindingsTests
{
// The clip's event reaches the scripts of every animator of a batch that crosses it, once, in
// the batch's order, in the frame that crosses it.
TEST_F(AnimatorBindings, AnimationEventsReachTheScriptsOnceInBatchOrder)
{
    const bool wasPlaying = IsWorldPlaying();
    SetIsWorldPlaying(true);
    MonoClass* receiver = mono_class_from_name(AnimatorScriptsImage(), "AnimatorBindingScripts", "AnimatorEventReceiver");
    Animator* hero = MakeHumanoidAnimator();
    m_Animator->SetAvatar(MakeAvatar());
    m_Animator->SetRuntimeAnimatorController(MakeController());
    ASSERT_NE(AddTestScriptComponent(*m_Humanoid, receiver, "AnimatorEventReceiver", m_Made), nullptr);
    m_Made.erase(m_Made.begin());
    ASSERT_NE(AddTestScriptComponent(*m_Holder, receiver, "AnimatorEventReceiver", m_Made), nullptr);
    m_Made.erase(m_Made.begin());
    ASSERT_TRUE(hero->Prepare());
    ASSERT_TRUE(m_Animator->Prepare());
    Animator* batch[] = { hero, m_Animator };
    std::vector<std::string> logs;
    // Five steps of 0.2 s cover the clip's whole second. The log is taken after each step, so an
    // event fired twice or in the wrong frame would appear in another entry.
    for (int frame = 0; frame < 5; ++frame)
    {
        Animator::UpdateAvatars(batch, 2, 0.2f, true, true);
        logs.push_back(CallCases("TakeEventLog"));
    }
    SetIsWorldPlaying(wasPlaying);
    // The clip's second: the event at 0.5 s falls in the third frame, (0.4, 0.6].
    EXPECT_EQ(logs, std::vector<std::string>({ "", "", "Hero@0.5,Animated@0.5", "", "" }));
}
}

