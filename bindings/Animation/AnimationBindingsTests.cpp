// The legacy animation classes as script code calls them ("AnimationBindingScripts"): event
// records and the event lent to an event function, curves and their index checks, clips made
// by scripts, the component and its states, and the main-thread check.
#include "bindings/BindingTestEnvironment.h"

#include <string>
#include <vector>

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationBinder.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

namespace
{
// Drives the animation classes from both sides: C++ builds a holder object with two clips, and
// managed cases in a test assembly act on it and return what they saw as one line of text. The
// fixture creates the component, its clips and the binder before each test and takes them down
// afterwards. The first tests compare that text with an exact expected string, so a changed
// exception message fails them as surely as a changed value. The last two tests play a clip
// natively, step it past its events, and then ask the scripts what the event functions recorded.
MonoImage* AnimationScriptsImage()
{
    return MonoTestEnvironment::TestImage("AnimationBindingScripts.dll");
}

MonoClass* ScriptClass(const char* name)
{
    return MonoTestEnvironment::TestClass(AnimationScriptsImage(), "AnimationBindingScripts", name);
}

std::string CallCases(const char* method, std::vector<void*> arguments = {})
{
    return CallScriptCaseText(ScriptClass("AnimationCases"), "AnimationCases", method, arguments);
}

AnimationClip* MakeClip(const char* name, float length, std::vector<Object*>& made)
{
    // The produced clip belongs to the caller's list, not to the component that later refers to
    // it, so the fixture has to destroy it.
    AnimationClip* clip = static_cast<AnimationClip*>(Object::Produce(kAnimationClipClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
    clip->Reset();
    clip->SetName(name);
    AnimationCurveTpl<Vector3f> curve;
    // The last key sets how long the clip runs: a length of 2 gives keys at 0 and 2, which the
    // scripts read back as a clip length of 2.
    const KeyframeTpl<Vector3f> keys[] = { KeyframeTpl<Vector3f>(0.0f, Vector3f::zero), KeyframeTpl<Vector3f>(length, Vector3f(1, 0, 0)) };
    curve.Assign(keys, keys + 2);
    clip->AddPositionCurve(curve, "");
    clip->ClipWasModified(false);
    made.push_back(clip);
    return clip;
}

class AnimationBindings : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(AnimationScriptsImage(), nullptr);
        AnimationBinder::StaticInitialize();
        m_WasWorldPlaying = IsWorldPlaying();
        SetIsWorldPlaying(true);
        m_Holder = &CreateGameObject("Animated", "Transform", nullptr);
        m_Animation = static_cast<Animation*>(Object::Produce(kAnimationClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
        m_Animation->Reset();
        // Switched off before the component awakes, so no clip starts by itself and a test decides
        // when playback begins.
        m_Animation->SetPlayAutomatically(false);
        Animation::Animations clips;
        // The order matters: tests fetch the clips by position, Short at index 0 and Long at index
        // 1.
        clips.push_back(PPtr<AnimationClip>(MakeClip("Short", 1.0f, m_Made)));
        clips.push_back(PPtr<AnimationClip>(MakeClip("Long", 2.0f, m_Made)));
        m_Animation->SetClips(clips);
        m_Holder->AddComponentInternal(m_Animation);
        m_Animation->AwakeFromLoad(kAwakeCreatedOrInstantiated);
    }
    void TearDown() override
    {
        // The holder takes its components with it; the clips and scripts go after.
        DestroyObjectHighLevel(m_Holder, true);
        for (Object* object : m_Made)
            DestroySingleObject(object);
        m_Made.clear();
        SetIsWorldPlaying(m_WasWorldPlaying);
        // Pairs with the initialization in SetUp and comes last, once the component and clips are
        // gone.
        AnimationBinder::StaticDestroy();
    }

    MonoObject* Wrapper() { return Scripting::ScriptingWrapperFor(m_Animation); }

    // The event receiver on the holder; the holder destroys it.
    void AddReceiver()
    {
        ASSERT_NE(AddTestScriptComponent(*m_Holder, ScriptClass("EventReceiver"), "EventReceiver", m_Made), nullptr);
        m_Made.erase(m_Made.begin());
    }

    void AddEvent(AnimationClip& clip, float time, const char* function)
    {
        AnimationEvent event;
        event.time = time;
        event.functionName = function;
        clip.AddRuntimeEvent(event);
    }

    Korva::GameObject* m_Holder = nullptr;
    Animation* m_Animation = nullptr;
    // Objects that TearDown destroys one by one, as opposed to those that go with the holder.
    std::vector<Object*> m_Made;
    bool m_WasWorldPlaying = true;
};
}

TEST_F(AnimationBindings, EventRecordsStartEmptyAndKeepOneStringField)
{
    EXPECT_EQ("new=0|||0|0|True|True|RequireReceiver;stringParameter=one;data=two;set=Go|0.5|3", CallCases("NewEventAndItsStringField"));
}

TEST_F(AnimationBindings, CurvesSortTheirKeysAndCheckEveryIndex)
{
    const std::string index = "System.IndexOutOfRangeException()";
    // Four keys sort to 0,1,1,2, so a repeated 1 is kept. An index of minus one and an index equal
    // to the count both raise the exception. Adding at a taken time returns -1 and leaves four
    // keys; a new one lands at index 4.
    EXPECT_EQ("sorted=0,1,1,2;getMinus=" + index + ";getCount=" + index + ";moveMinus=" + index + ";moveCount=" + index + ";removeMinus=" + index +
            ";removeCount=" + index + ";smoothMinus=" + index + ";smoothCount=" + index + ";addExisting=-1,4;addNew=4,1;cleared=0;post=Loop",
        CallCases("Curves"));
}

TEST_F(AnimationBindings, PlayFromAnotherThreadRaisesTheMainThreadTextWhileCurvesEvaluateAnywhere)
{
    LogRecorder log;
    const std::string text = std::string("Play") + kMainThreadOnlyExplanation;
    EXPECT_EQ("play=System.ArgumentException(" + text + ");evaluate=no exception,4;playing=False", CallCases("FromAWorker", { Wrapper() }));
    bool logged = false;
    // The log may hold other entries, so one with the error bit and the full text is enough. The
    // call must both throw and log.
    for (const LogRecorder::Entry& entry : log.Entries())
        logged = logged || ((entry.mode & kError) != 0 && entry.text.find(text) != std::string::npos);
    EXPECT_TRUE(logged);
}

TEST_F(AnimationBindings, StatesByNameAndIndexAndTheComponentsSettings)
{
    // The case changes the component, so it runs to its end before the clip count below is read.
    const std::string result = CallCases("StatesAndComponent", { Wrapper() });
    EXPECT_EQ("states=Short,Long;minus=KorvaEngine.KorvaException(Animation State out of bounds!);count=KorvaEngine.KorvaException(Animation State out of bounds!);"
              "same=True;long=2|2|1|0.5;layer=3;missing=True;bounds=0,0,0,0;visible=True,BasedOnRenderers;userBounds=True,BasedOnRenderers;always=False;"
              "clipLength=2,2,2;empty=0|0|0;queued=Long - Queued Clone,True;stopped=False;nullClip=System.NullReferenceException();"
              "gone=System.NullReferenceException()",
        result);
    // The fixture supplied two clips; one is left after the script case.
    EXPECT_EQ(m_Animation->GetClipCount(), 1);
}

TEST_F(AnimationBindings, ClipsMadeByScripts)
{
    EXPECT_EQ("range=2|60;wrap=PingPong;nullType=System.NullReferenceException((null));nullEvent=System.NullReferenceException((null));bounds=2,1",
        CallCases("ClipFromScript"));
}

// The event lent to an event function refuses writes, names the firing state, and is out of
// scope once the function has returned.
TEST_F(AnimationBindings, TheLentEventIsReadOnlyAndGoesOutOfScope)
{
    AddReceiver();
    AnimationClip* shortClip = m_Animation->GetClips()[0];
    AddEvent(*shortClip, 0.25f, "Step");
    m_Animation->Play(KorvaStr("Short"), Animation::kStopSameLayer);
    // Short lasts 1 second, so an update half a second on passes the event at 0.25 without
    // reaching the end or wrapping.
    m_Animation->UpdateAnimation(BindingTestEnvironment::Clock() + 0.5);
    EXPECT_EQ("kept=System.NullReferenceException(Animation Event is out of scope);log=Short@0.25,"
              "write=KorvaEngine.KorvaException(AnimationEvents sent by an Animation Event callback may not modify the AnimationEvent data)",
        CallCases("KeptEvent"));
}

// An event function that removes the clip firing it: the state it runs from stays valid until
// the update ends, and the clip's queued clones go with it.
TEST_F(AnimationBindings, AnEventFunctionMayRemoveTheClipThatFiresIt)
{
    AddReceiver();
    AnimationClip* longClip = m_Animation->GetClips()[1];
    AddEvent(*longClip, 0.25f, "RemoveMe");
    // Lies in the same update as the removal at 0.25, so the walk over the events has a further
    // one ahead when the clip is removed.
    AddEvent(*longClip, 0.3f, "Step");
    m_Animation->Play(KorvaStr("Long"), Animation::kStopSameLayer);
    // Queued behind the playing Long, this gives the removal a waiting clone to clean up as well.
    m_Animation->QueueCrossFade(KorvaStr("Long"), 0.0f, Animation::kQueueCompleteOthers, Animation::kStopSameLayer);
    // Read once, so that both updates are measured from the same moment.
    const double now = BindingTestEnvironment::Clock();
    m_Animation->UpdateAnimation(now + 0.5);
    EXPECT_EQ(m_Animation->GetClipCount(), 1);
    EXPECT_TRUE(m_Animation->GetQueuedAnimations().empty());
    // Must hold before the state at index 0 is read, hence the assertion that ends the test.
    ASSERT_EQ(m_Animation->GetAnimationStateCount(), 1);
    EXPECT_EQ(m_Animation->GetAnimationStates()[0]->GetName(), "Short");
    const std::string kept = CallCases("KeptEvent");
    EXPECT_NE(kept.find("removed=RemoveMe,1"), std::string::npos) << kept;
    // Another update after the removal shows that nothing still refers to the removed state; it
    // passes by completing.
    m_Animation->UpdateAnimation(now + 1.0);
}
