// Animation events calling C# event functions ("AnimationEventScripts"): every parameter type an
// event passes, refused signatures, inactive objects, components and events added by an event
// function, the lent AnimationEvent going out of scope, and a clip firing the events passed
// between two times; legacy animation states whose event functions set their time or speed; and
// the legacy binder on script fields.
#include "bindings/BindingTestEnvironment.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Animation/AnimationBinder.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Animation/AnimationEvent.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

namespace
{
// Fires animation events at script components and compares the calls they record with expected
// text. The scripts append a line per call to a managed log, and taking the log returns the lines
// and empties it, so each check sees just the calls since the previous one. A script can also call
// back into C++ through a hook that the running test sets, which lets a test change objects, clips
// or playback in the middle of an event. Tests go from single events, through clips firing a
// window of time, to states that advance by themselves. The last test leaves events aside and
// checks how script fields are bound by name.
MonoImage* AnimationEventScriptsImage()
{
    return MonoTestEnvironment::TestImage("AnimationEventScripts.dll");
}

MonoClass* EventScriptClass(const char* name)
{
    return MonoTestEnvironment::TestClass(AnimationEventScriptsImage(), "AnimationEventScripts", name);
}

std::string CallEventScripts(const char* className, const char* method)
{
    return CallScriptCaseText(EventScriptClass(className), className, method, {});
}

// What the scripts' TestHooks.Run does in the current test.
std::function<void(MonoBehaviour&)> gHook;

void RunHook(MonoObject* caller)
{
    // The script passes its managed object; the native behaviour is taken from the pointer cached
    // in it. With no hook set, or no native object behind the wrapper, the call does nothing.
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(Scripting::GetCachedPtrFromScriptingWrapper(caller));
    if (gHook && behaviour != nullptr)
        gHook(*behaviour);
}

AnimationEvent Event(const char* functionName)
{
    // Fields other than the function name keep their defaults, and tests fill in those they need.
    AnimationEvent event;
    event.functionName = functionName;
    return event;
}

class AnimationEventBindings : public testing::Test
{
protected:
    void SetUp() override
    {
        // A function-local static runs its initializer once per process, so the internal call is
        // registered by the first test and not again. It has to exist before a script calls
        // TestHooks.Run.
        static const bool s_HookRegistered = [] {
            mono_add_internal_call("AnimationEventScripts.TestHooks::Run", reinterpret_cast<const void*>(&RunHook));
            return true;
        }();
        (void)s_HookRegistered;
        ASSERT_NE(AnimationEventScriptsImage(), nullptr);
        gHook = nullptr;
        // The managed log outlives a single test, so lines left by an earlier one are dropped
        // here.
        CallEventScripts("EventLog", "Take");
        m_Animated = &MakeGameObject("Animated");
    }

    void TearDown() override
    {
        // Hooks capture locals of the test body by reference or pointer, and those locals are gone
        // by now. Clearing the hook first keeps a script that runs during destruction from
        // reaching them.
        gHook = nullptr;
        for (Object* object : m_Made)
            DestroySingleObject(object);
        m_Made.clear();
    }

    Korva::GameObject& MakeGameObject(const char* name)
    {
        return MakeActiveTestGameObject(name, m_Made);
    }

    MonoBehaviour* AddScript(Korva::GameObject& gameObject, const char* className)
    {
        // Components are called in the order they were added, and the expected texts rely on it:
        // Receiver first, then Listener.
        return static_cast<MonoBehaviour*>(AddTestScriptComponent(gameObject, EventScriptClass(className), className, m_Made));
    }

    // Events go to the scripts on the game object of this component, so the Transform serves
    // merely to name the object.
    Korva::Component& Source() { return *m_Animated->GetComponentT<Transform>(); }

    Korva::GameObject* m_Animated = nullptr;
    std::vector<Object*> m_Made;
};
}

TEST_F(AnimationEventBindings, EachFunctionGetsTheParameterItsSignatureAsksFor)
{
    AddScript(*m_Animated, "Receiver");
    AddScript(*m_Animated, "Listener");
    Korva::GameObject& target = MakeGameObject("Target");
    const struct
    {
        const char* name;
        // Null leaves the event's parameters at their defaults.
        std::function<void(AnimationEvent&)> fill;
        // The log lines in call order, joined by newlines; empty when no function was called.
        const char* expected;
    } rows[] = {
        { "NoParameter", nullptr, "Receiver NoParameter\nListener NoParameter" },
        { "TakesInt", [](AnimationEvent& e) { e.intParameter = -5; }, "Receiver TakesInt -5" },
        { "TakesEnum", [](AnimationEvent& e) { e.intParameter = 7; }, "Receiver TakesEnum Sprint" },
        { "TakesFloat", [](AnimationEvent& e) { e.floatParameter = 2.5f; }, "Receiver TakesFloat 2.5" },
        // Text from data is passed as it is, never formatted.
        { "TakesString", [](AnimationEvent& e) { e.data = "%s%n"; }, "Receiver TakesString '%s%n'" },
        { "TakesObject", [&](AnimationEvent& e) { e.objectReferenceParameter = PPtr<Object>(target.GetInstanceID()); }, "Receiver TakesObject Target" },
        { "TakesObject", nullptr, "Receiver TakesObject null" },
        { "TakesObject", [](AnimationEvent& e) { e.objectReferenceParameter = PPtr<Object>(987654); }, "Receiver TakesObject null" },
        { "TakesEvent", nullptr, "Receiver TakesEvent lent=set source=0" },
        // A script exception is logged and the walk goes on.
        { "Throws", nullptr, "Listener Throws did not" },
        { "NoSuchFunction", nullptr, "" },
        { "%s%n%s", nullptr, "" },
    };
    for (const auto& row : rows)
    {
        AnimationEvent event = Event(row.name);
        if (row.fill)
            row.fill(event);
        // Made anew for each row, so the entries counted below come from this event alone.
        LogRecorder log;
        // True even for the rows whose function does not exist: the result does not tell whether a
        // receiver was found. An unknown name is also not logged, as the empty entry list shows.
        EXPECT_TRUE(FireEvent(event, nullptr, Source())) << row.name;
        EXPECT_EQ(CallEventScripts("EventLog", "Take"), row.expected) << row.name;
        const std::vector<LogRecorder::Entry> entries = log.Entries();
        if (std::string(row.name) == "Throws")
        {
            ASSERT_EQ(entries.size(), 1u) << row.name;
            EXPECT_NE(entries[0].text.find("thrown by an event function"), std::string::npos) << entries[0].text;
            // Index 0 is the Transform and index 1 the Receiver, the first script added, so the
            // logged exception must point at the component that threw.
            EXPECT_EQ(entries[0].instanceID, m_Animated->GetComponentPtrAtIndex(1)->GetInstanceID());
        }
        else
            EXPECT_TRUE(entries.empty()) << row.name << ": " << (entries.empty() ? "" : entries[0].text);
    }
}

TEST_F(AnimationEventBindings, RefusedSignaturesAreLoggedAndTheOtherComponentsStillCalled)
{
    MonoBehaviour* receiver = AddScript(*m_Animated, "Receiver");
    AddScript(*m_Animated, "Listener");
    ASSERT_NE(receiver, nullptr);
    const struct
    {
        const char* function;
        const char* expected;
    } rows[] = {
        { "TakesBool", "Listener TakesBool as int 3" },
        { "TakesTwo", "" },
    };
    // Receiver refuses both functions with one log entry each. For TakesBool the walk goes on to
    // Listener, whose version takes an int and gets the 3; for TakesTwo Listener records nothing.
    for (const auto& row : rows)
    {
        AnimationEvent event = Event(row.function);
        event.intParameter = 3;
        LogRecorder log;
        EXPECT_TRUE(FireEvent(event, nullptr, Source()));
        EXPECT_EQ(CallEventScripts("EventLog", "Take"), row.expected) << row.function;
        const std::vector<LogRecorder::Entry> entries = log.Entries();
        ASSERT_EQ(entries.size(), 1u) << row.function;
        // Compares the first two lines of the entry. The inner find locates the first newline and
        // the outer one the second, where the text is cut, so whatever follows the message does
        // not matter.
        EXPECT_EQ(entries[0].text.substr(0, entries[0].text.find('\n', entries[0].text.find('\n') + 1)),
            std::string("Failed to call AnimationEvent ") + row.function + " of class Receiver.\nThe function must have either 0 or 1 parameters and the "
            "parameter can only be: string, float, int, enum, Object and AnimationEvent.") << row.function;
        EXPECT_EQ(entries[0].instanceID, receiver->GetInstanceID()) << row.function;
    }
}

TEST_F(AnimationEventBindings, AnInactiveGameObjectGetsNoCall)
{
    AddScript(*m_Animated, "Receiver");
    m_Animated->Deactivate(kNormalDeactivate);
    // False marks an inactive object, in contrast to the true returned for an active object
    // without a matching function.
    EXPECT_FALSE(FireEvent(Event("NoParameter"), nullptr, Source()));
    EXPECT_EQ(CallEventScripts("EventLog", "Take"), "");

    // Deactivated by the function itself, the rest of the walk still runs.
    m_Animated->Activate();
    AddScript(*m_Animated, "Listener");
    gHook = [](MonoBehaviour& caller) { caller.GetGameObjectPtr()->Deactivate(kNormalDeactivate); };
    // Activity is tested before the walk, not before each component: Receiver's call switches the
    // object off, yet Listener is still called and the result stays true.
    EXPECT_TRUE(FireEvent(Event("Hook"), nullptr, Source()));
    EXPECT_EQ(CallEventScripts("EventLog", "Take"), "Receiver Hook\nListener Hook");
}

TEST_F(AnimationEventBindings, AComponentAddedByAnEventFunctionIsCalledFromTheNextIndex)
{
    AddScript(*m_Animated, "Receiver");
    gHook = [this](MonoBehaviour& caller) {
        gHook = nullptr;
        AddScript(*caller.GetGameObjectPtr(), "Listener");
    };
    // Receiver sits at index 1 and the new Listener lands at index 2. It is called in the same
    // walk, so the component count cannot have been fixed before the first call.
    EXPECT_TRUE(FireEvent(Event("Hook"), nullptr, Source()));
    EXPECT_EQ(CallEventScripts("EventLog", "Take"), "Receiver Hook\nListener Hook");
}

TEST_F(AnimationEventBindings, ALentEventIsOutOfScopeAfterTheCall)
{
    AddScript(*m_Animated, "Receiver");
    EXPECT_EQ(GetManagedAnimationEvent(), nullptr);
    EXPECT_TRUE(FireEvent(Event("TakesEvent"), nullptr, Source()));
    // The script sees the lent event as set while its function runs. Before and after the call the
    // native side holds none, and the reference the script kept reads as null.
    EXPECT_EQ(CallEventScripts("EventLog", "Take"), "Receiver TakesEvent lent=set source=0");
    EXPECT_EQ(CallEventScripts("Receiver", "KeptEvent"), "null");
    EXPECT_EQ(GetManagedAnimationEvent(), nullptr);
}

TEST_F(AnimationEventBindings, AClipFiresTheEventsPassedBetweenTwoTimes)
{
    AddScript(*m_Animated, "Receiver");
    const struct
    {
        const char* name;
        std::vector<float> events;
        // The window is open at last and closed at current, except that a start at 0 includes an
        // event at 0. When last is greater than current, the clip has wrapped: 0.9 to 0.1 fires
        // 0.95, then 0 and 0.1, and skips 0.5.
        float last, current;
        const char* expected;
    } rows[] = {
        { "from the start, an event at 0 included", { 0.0f, 0.5f, 0.7f }, 0.0f, 0.5f, "Receiver 0\nReceiver 0.5" },
        { "the next step, open at its start", { 0.0f, 0.5f, 0.7f }, 0.5f, 0.7f, "Receiver 0.7" },
        // An event exactly at the current time fires now; the next window starts after it.
        { "a wrap, up to and including the current time", { 0.0f, 0.1f, 0.5f, 0.95f }, 0.9f, 0.1f, "Receiver 0.95\nReceiver 0\nReceiver 0.1" },
        { "a wrap leaves out the last time", { 0.0f, 0.5f, 0.9f }, 0.9f, 0.1f, "Receiver 0" },
        { "equal times", { 0.0f, 0.5f }, 0.5f, 0.5f, "" },
    };
    for (const auto& row : rows)
    {
        // A new clip for each row, as events would otherwise pile up from one row to the next.
        AnimationClip* clip = static_cast<AnimationClip*>(Object::Produce(kAnimationClipClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
        m_Made.push_back(clip);
        for (float time : row.events)
        {
            AnimationEvent event = Event("Footstep");
            event.time = time;
            // The receiver logs its float parameter, so passing the time shows which event fired.
            event.floatParameter = time;
            clip->AddRuntimeEvent(event);
        }
        clip->FireAnimationEvents(row.last, row.current, Source());
        EXPECT_EQ(CallEventScripts("EventLog", "Take"), row.expected) << row.name;
    }
}

TEST_F(AnimationEventBindings, AnEventFunctionAddingEventsLeavesTheFiredEventIntact)
{
    AddScript(*m_Animated, "Receiver");
    // Listener is called after Receiver's hook has grown the clip's event list, so the event must
    // still be intact for a second call.
    AddScript(*m_Animated, "Listener");
    AnimationClip* clip = static_cast<AnimationClip*>(Object::Produce(kAnimationClipClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
    m_Made.push_back(clip);
    AnimationEvent hook = Event("Hook");
    hook.time = 0.5f;
    clip->AddRuntimeEvent(hook);
    // Enough events to move the clip's storage while the first event is being fired; added
    // events are not fired by the same call.
    gHook = [clip](MonoBehaviour&) {
        gHook = nullptr;
        for (int i = 0; i < 100; ++i)
        {
            AnimationEvent added = Event("NoParameter");
            // Inside the window of 0 to 1 and later than the hook at 0.5, so these events would be
            // logged if the running call picked them up.
            added.time = 0.6f;
            clip->AddRuntimeEvent(added);
        }
    };
    clip->FireAnimationEvents(0.0f, 1.0f, Source());
    EXPECT_EQ(CallEventScripts("EventLog", "Take"), "Receiver Hook\nListener Hook");
    // The hook event plus the hundred added ones: they are stored although none of them fired.
    EXPECT_EQ(clip->GetEvents().size(), 101u);
}

namespace
{
// A clip over 0..1 with Footstep events (each passing its own time) and a Hook at the hook time.
AnimationClip* MakeStepClip(std::vector<Object*>& made, std::initializer_list<float> footsteps, float hookTime)
{
    AnimationClip* clip = static_cast<AnimationClip*>(Object::Produce(kAnimationClipClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
    made.push_back(clip);
    AnimationCurve curve;
    curve.AddKey(KeyframeFloat(0.0f, 0.0f));
    // The last key at 1 gives the clip its length, so a looping state wraps there.
    curve.AddKey(KeyframeFloat(1.0f, 1.0f));
    clip->SetCurve("", kTransformClassID, PPtr<MonoScript>(), "m_LocalPosition.x", &curve, false);
    for (float time : footsteps)
    {
        AnimationEvent event = Event("Footstep");
        event.time = time;
        event.floatParameter = time;
        clip->AddRuntimeEvent(event);
    }
    AnimationEvent hook = Event("Hook");
    hook.time = hookTime;
    // Added last, although its time may lie between footsteps. With footsteps at 0.1 and 0.3 and
    // the hook at 0.2, a test below expects it at index 1, in time order.
    clip->AddRuntimeEvent(hook);
    return clip;
}
}

TEST_F(AnimationEventBindings, AnEventFunctionSettingTheTimeEndsTheFiringOfThatUpdate)
{
    AddScript(*m_Animated, "Receiver");
    AnimationState state;
    state.Init("Walk", MakeStepClip(m_Made, { 0.1f, 0.3f }, 0.2f), 0.0, AnimationState::kWrapLoop);
    gHook = [&state](MonoBehaviour&) { state.SetTime(0.8f); };
    // Without the hook this step to 0.5 would pass 0.1, 0.2 and 0.3. The hook at 0.2 sets the time
    // to 0.8, so the event at 0.3 is dropped and 0.8 stands instead of 0.5.
    state.UpdateAnimationState(0.5, Source());
    EXPECT_EQ(CallEventScripts("EventLog", "Take"), "Receiver 0.1\nReceiver Hook");
    EXPECT_FLOAT_EQ(state.GetWrappedTime(), 0.8f);
    EXPECT_NEAR(state.GetTime(), 0.8, 1e-6);
}

TEST_F(AnimationEventBindings, AnEventFunctionStoppingPlayHaltsAtItsEventUntilTheSpeedChanges)
{
    AddScript(*m_Animated, "Receiver");
    AnimationState state;
    state.Init("Walk", MakeStepClip(m_Made, { 0.1f, 0.3f }, 0.2f), 0.0, AnimationState::kWrapLoop);
    gHook = [&state](MonoBehaviour&) {
        gHook = nullptr;
        state.SetSpeed(0.0f);
    };
    state.UpdateAnimationState(0.5, Source());
    EXPECT_EQ(CallEventScripts("EventLog", "Take"), "Receiver 0.1\nReceiver Hook");
    // Playback stays at the time of the event, 0.2, rather than the 0.5 the update was heading
    // for, so the footstep at 0.3 has not been passed.
    EXPECT_FLOAT_EQ(state.GetWrappedTime(), 0.2f);
    EXPECT_NEAR(state.GetTime(), 0.2, 1e-6);
    EXPECT_EQ(state.GetEventState(), AnimationState::kEventHalted);
    // The index stays on the hook, the second event in time order, for as long as the state is
    // halted.
    EXPECT_EQ(state.GetEventIndex(), 1);

    // The halted update moves nothing and fires nothing, but it still counts as the latest update:
    // the next step is measured from 1.0.
    state.UpdateAnimationState(1.0, Source());
    EXPECT_EQ(CallEventScripts("EventLog", "Take"), "");
    EXPECT_FLOAT_EQ(state.GetWrappedTime(), 0.2f);

    // Backward from the hook: the footstep before it is next.
    state.SetSpeed(-1.0f);
    // Changing the speed ends the halt and picks the next event in the new direction, here the
    // footstep at 0.1.
    EXPECT_EQ(state.GetEventIndex(), 0);
    // From 1.0 to 1.15 at speed -1 takes the time from 0.2 back to 0.05, passing the footstep at
    // 0.1 on the way.
    state.UpdateAnimationState(1.15, Source());
    EXPECT_EQ(CallEventScripts("EventLog", "Take"), "Receiver 0.1");
    EXPECT_NEAR(state.GetWrappedTime(), 0.05f, 1e-5);
}

TEST_F(AnimationEventBindings, ScriptFieldsBindOnlyInsideTheScriptInstance)
{
    // The fixture does not set up the binder, so this test creates it and destroys it at the end.
    AnimationBinder::StaticInitialize();
    MonoBehaviour* animated = AddScript(*m_Animated, "Animated");
    ASSERT_NE(animated, nullptr);
    MonoObject* instance = animated->GetInstance();
    MonoClass* klass = EventScriptClass("Animated");
    // A byte pointer to the managed object, so that a field's address can be computed by adding
    // its offset.
    const char* const begin = reinterpret_cast<const char*>(instance);
    AnimationBinder& binder = GetAnimationBinder();
    const struct
    {
        const char* attribute;
        uint32_t type;
    } rows[] = {
        { "amount", kBindFloat },
        { "flag", kBindFloatToBool },
        // Neither a float nor a boolean.
        { "count", kUnbound },
        { "missing", kUnbound },
        // The behaviour's own field lies outside the script instance.
        { "m_Enabled", kUnbound },
    };
    for (const auto& row : rows)
    {
        void* pointer = nullptr;
        // A value that is none of the expected types, so the check below proves that the binder
        // writes the type even when it fails to bind.
        uint32_t type = 99;
        EXPECT_EQ(binder.CalculateTargetPtr(kMonoBehaviourClassID, animated, row.attribute, &pointer, &type), row.type != kUnbound) << row.attribute;
        EXPECT_EQ(type, row.type) << row.attribute;
        // An unbound row has no address to compare, and a missing name has no field whose offset
        // could be asked for.
        if (row.type == kUnbound)
            continue;
        MonoClassField* field = mono_class_get_field_from_name(klass, row.attribute);
        // The binder must point straight at the field's storage inside the script instance, at the
        // offset Mono reports.
        EXPECT_EQ(pointer, begin + mono_field_get_offset(field)) << row.attribute;
    }

    BoundCurveDeprecated amount;
    ASSERT_TRUE(binder.CalculateTargetPtr(kMonoBehaviourClassID, animated, "amount", &amount.targetPtr, &amount.targetType));
    // The address and type come from the binder; the owning object is filled in by hand to
    // complete the bound curve.
    amount.targetObject = animated;
    EXPECT_TRUE(AnimationBinder::SetFloatValue(amount, 0.75f));
    float read = 0.0f;
    // Read back through Mono rather than the bound pointer, so the check does not depend on the
    // address it is testing.
    mono_field_get_value(instance, mono_class_get_field_from_name(klass, "amount"), &read);
    EXPECT_FLOAT_EQ(read, 0.75f);
    AnimationBinder::StaticDestroy();
}
