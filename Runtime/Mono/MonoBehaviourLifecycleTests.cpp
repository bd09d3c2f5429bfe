// Tests of the script component's life cycle over the "LifeCycleScripts" test game: the order
// of Awake, OnEnable, Start, the update calls, OnDisable and OnDestroy across loading, enabling
// and disabling during a frame, components added while the game runs, destruction, exceptions,
// and engine messages with their arguments and calls by reference with argument matching.
#include "Runtime/Mono/MonoBehaviour.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Mono/MonoBehaviourLifecycleTestFixture.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Serialize/SerializeTestUtility.h"

#include <functional>

namespace
{
using LifeCycleTest::Calls;

// Runs small test-game scripts that record their calls as "name.Method" and compares the recorded
// list with the expected one. Loaded takes a script through loading, Attach puts one on an object
// that is still asleep, and Added wakes it at once on an active object. Take hands over the calls
// recorded since the last Take, so a bare Take drops those of the set-up, while FrameCalls runs a
// frame and gives only the calls of that frame. When ties an action to one recorded call and runs
// it a single time, which lets a test change state in the middle of a pass.
class ScriptLifeCycle : public LifeCycleTest::Fixture
{
};

TEST_F(ScriptLifeCycle, LoadedScriptGetsAwakeOnEnableThenStartBeforeItsFirstFrameOfUpdates)
{
    Loaded("A", "Recorder");
    EXPECT_EQ((Calls { "A.Awake", "A.OnEnable" }), Take());
    // Start comes ahead of FixedUpdate, the first pass of the frame, so no update call runs before
    // Start has set up its state.
    EXPECT_EQ((Calls { "A.Start", "A.FixedUpdate", "A.Update", "A.LateUpdate" }), FrameCalls());
    EXPECT_EQ((Calls { "A.FixedUpdate", "A.Update", "A.LateUpdate" }), FrameCalls());
}

TEST_F(ScriptLifeCycle, ScriptsUpdateInExecutionOrder)
{
    Loaded("Late", "Recorder", true, 10);
    // Early is loaded second on purpose. The update passes sort by order, -100 before 10, but the
    // pending Starts run in the order of loading, so Late.Start still comes first.
    Loaded("Early", "EarlyRecorder", true, -100);
    Take();
    EXPECT_EQ((Calls { "Late.Start", "Early.Start", "Early.FixedUpdate", "Late.FixedUpdate", "Early.Update", "Late.Update",
        "Early.LateUpdate", "Late.LateUpdate" }), FrameCalls());
}

TEST_F(ScriptLifeCycle, ActivationWakesScriptsInExecutionOrder)
{
    // Made in reverse: with one order for all, the one made last (lowest ID) would wake last.
    const struct { const char* name; int order; } kScripts[] = { { "Late", 100 }, { "Middle", 0 }, { "Early", -100 } };
    Korva::GameObject& root = MakeGameObject("Root");
    Transform* rootTransform = static_cast<Transform*>(root.QueryComponentExactTypeImplementation(kTransformClassID));
    for (const auto& script : kScripts)
    {
        Korva::GameObject& child = MakeGameObject(script.name);
        // The child is marked active by itself but hangs under an inactive root when its script is
        // attached. Nothing wakes until the root is activated, and then all three wake in one go.
        child.MarkActiveRecursively(true);
        static_cast<Transform*>(child.QueryComponentExactTypeImplementation(kTransformClassID))->SetParent(rootTransform);
        Attach(child, Script("Recorder", script.order));
    }
    root.Activate();
    // Each script finishes both Awake and OnEnable before the next one begins; there is no
    // separate pass of all Awakes followed by all OnEnables.
    EXPECT_EQ((Calls { "Early.Awake", "Early.OnEnable", "Middle.Awake", "Middle.OnEnable", "Late.Awake", "Late.OnEnable" }), Take());
}

TEST_F(ScriptLifeCycle, DisabledScriptOnActiveObjectGetsOnlyAwakeUntilEnabled)
{
    MonoBehaviour& behaviour = Loaded("A", "Recorder", false);
    // Awake depends on the object being active, not on the enabled flag. OnEnable and Start depend
    // on both.
    EXPECT_EQ((Calls { "A.Awake" }), Take());
    EXPECT_EQ(Calls(), FrameCalls());

    behaviour.SetEnabled(true);
    EXPECT_EQ((Calls { "A.OnEnable" }), Take());
    EXPECT_EQ((Calls { "A.Start", "A.FixedUpdate", "A.Update", "A.LateUpdate" }), FrameCalls());
}

TEST_F(ScriptLifeCycle, ScriptOnInactiveObjectWaitsForActivation)
{
    Korva::GameObject& gameObject = MakeGameObject("A");
    MonoBehaviour& behaviour = Attach(gameObject, Script("Recorder"));
    // Loading alone must not wake a script whose object is inactive; Awake stays due until the
    // activation below.
    behaviour.AwakeFromLoad(kAwakeLoadedFromDisk);
    EXPECT_EQ(Calls(), Take());
    EXPECT_EQ(Calls(), FrameCalls());
    EXPECT_FALSE(behaviour.GetDidAwake());

    gameObject.Activate();
    EXPECT_EQ((Calls { "A.Awake", "A.OnEnable" }), Take());
    // No frame has run since the activation, so Start is still pending at this point.
    gameObject.Deactivate(kNormalDeactivate);
    EXPECT_EQ((Calls { "A.OnDisable" }), Take());
    // Start was cancelled with the deactivation and comes with the next activation.
    EXPECT_EQ(Calls(), FrameCalls());
    gameObject.Activate();
    // Awake is not repeated: it belongs to the first activation, while OnEnable comes with each
    // one.
    EXPECT_EQ((Calls { "A.OnEnable" }), Take());
    EXPECT_EQ((Calls { "A.Start", "A.FixedUpdate", "A.Update", "A.LateUpdate" }), FrameCalls());
}

TEST_F(ScriptLifeCycle, DisablingLaterScriptDuringUpdateSkipsItsUpdatesUntilReenabled)
{
    Loaded("A", "Recorder");
    MonoBehaviour& b = Loaded("B", "Recorder");
    // Uses up both Starts, so that the frames compared below hold only update calls and the
    // effects of the two actions.
    Frame();
    // B follows A in the Update pass, so disabling it here takes it out of a pass that is already
    // running, and B.Update is missed in this very frame.
    When("A.Update", [&] { b.SetEnabled(false); });
    // OnEnable comes at once, but the LateUpdate pass under way does not pick B up again, so its
    // update calls resume in the next frame.
    When("A.LateUpdate", [&] { b.SetEnabled(true); });
    EXPECT_EQ((Calls { "A.FixedUpdate", "B.FixedUpdate", "A.Update", "B.OnDisable", "A.LateUpdate", "B.OnEnable" }), FrameCalls());
    // B.Start is absent: it ran in the first frame and enabling again does not repeat it.
    EXPECT_EQ((Calls { "A.FixedUpdate", "B.FixedUpdate", "A.Update", "B.Update", "A.LateUpdate", "B.LateUpdate" }), FrameCalls());
}

TEST_F(ScriptLifeCycle, EnablingDuringUpdateStartsTheScriptAfterTheUpdatePass)
{
    Loaded("A", "Recorder");
    MonoBehaviour& b = Loaded("B", "Recorder", false);
    Frame();
    Take();
    // B joins while the Update pass is already running and is not visited by it. Its first Update
    // comes a frame later, after its Start.
    When("A.Update", [&] { b.SetEnabled(true); });
    // The delayed Start runs in the pass after Update; the late list takes B in the same frame.
    EXPECT_EQ((Calls { "A.FixedUpdate", "A.Update", "B.OnEnable", "B.Start", "A.LateUpdate", "B.LateUpdate" }), FrameCalls());
    EXPECT_EQ((Calls { "A.FixedUpdate", "B.FixedUpdate", "A.Update", "B.Update", "A.LateUpdate", "B.LateUpdate" }), FrameCalls());
}

TEST_F(ScriptLifeCycle, ComponentAddedDuringUpdateIsAwakeAtOnceAndStartsBeforeLateUpdate)
{
    Loaded("A", "Recorder");
    Frame();
    Korva::GameObject& other = MakeGameObject("C");
    // Activated while still empty, so that the script added later finds an active object and gets
    // Awake and OnEnable inside A.Update, before the adding call returns.
    other.Activate();
    When("A.Update", [&] { Added(other, "Recorder"); });
    EXPECT_EQ((Calls { "A.FixedUpdate", "A.Update", "C.Awake", "C.OnEnable", "C.Start", "A.LateUpdate", "C.LateUpdate" }), FrameCalls());
    EXPECT_EQ((Calls { "A.FixedUpdate", "C.FixedUpdate", "A.Update", "C.Update", "A.LateUpdate", "C.LateUpdate" }), FrameCalls());
}

TEST_F(ScriptLifeCycle, ComponentAddedOutsideTheFrameStartsAtTheNextFrameStart)
{
    Korva::GameObject& gameObject = MakeGameObject("A");
    gameObject.Activate();
    MonoBehaviour& behaviour = Added(gameObject, "Recorder");
    EXPECT_EQ((Calls { "A.Awake", "A.OnEnable" }), Take());
    // The behaviour is already registered for updates although its Start is still pending; the
    // frame start has to run Start first.
    EXPECT_TRUE(behaviour.IsAddedToManager());
    EXPECT_EQ((Calls { "A.Start", "A.FixedUpdate", "A.Update", "A.LateUpdate" }), FrameCalls());
}

TEST_F(ScriptLifeCycle, DestroyingCallsOnDisableThenOnDestroy)
{
    MonoBehaviour& behaviour = Loaded("A", "Recorder");
    Frame();
    Take();
    // Destroys the whole game object; its component is told as part of that, first of the
    // disabling and then of the destruction.
    DestroyObjectHighLevel(behaviour.GetGameObjectPtr());
    EXPECT_EQ((Calls { "A.OnDisable", "A.OnDestroy" }), Take());
    // An empty frame shows that no update list still holds the destroyed script.
    EXPECT_EQ(Calls(), FrameCalls());
}

TEST_F(ScriptLifeCycle, DestroyingAScriptThatNeverWokeCallsNothing)
{
    Korva::GameObject& gameObject = MakeGameObject("A");
    Attach(gameObject, Script("Recorder"));
    // OnDestroy is the counterpart of Awake. The object was never activated, so Awake never ran
    // and the destruction stays silent.
    DestroyObjectHighLevel(&gameObject);
    EXPECT_EQ(Calls(), Take());
}

TEST_F(ScriptLifeCycle, ASecondDestroyDuringDestructionIsRefused)
{
    MonoBehaviour& behaviour = Loaded("A", "Recorder");
    Take();
    // Called directly, this only announces the destruction: the behaviour stays alive for the
    // second call, and OnDisable is not part of the step.
    behaviour.WillDestroyComponent();
    EXPECT_EQ((Calls { "A.OnDestroy" }), Take());
    SerializeTest::LogCapture log;
    // The repeated call is logged and returns without a second OnDestroy, so a script's clean-up
    // cannot run twice.
    behaviour.WillDestroyComponent();
    EXPECT_EQ(1, log.Count("DestroyImmediate should not be called on the same game object when destroying a MonoBehaviour"));
    EXPECT_EQ(Calls(), Take());
}

TEST_F(ScriptLifeCycle, ExceptionInAwakeDisablesTheScript)
{
    // Opened before loading, because Awake already throws inside Loaded.
    SerializeTest::LogCapture log;
    MonoBehaviour& behaviour = Loaded("A", "ThrowingAwake");
    Frame();
    EXPECT_EQ(1, log.Count("Awake failed"));
    EXPECT_FALSE(behaviour.GetEnabled());
    // Awake was done, so disabling reports OnDisable; OnEnable, Start and Update never come.
    EXPECT_EQ((Calls { "A.Awake", "A.OnDisable" }), Take());
}

TEST_F(ScriptLifeCycle, ScriptThatDestroysItselfInAwakeStopsItsEnabling)
{
    Korva::GameObject& gameObject = MakeGameObject("A");
    MonoBehaviour* behaviour = &Attach(gameObject, Script("Recorder"));
    // Read beforehand, since the behaviour no longer exists after the activation while the managed
    // object is still needed for the check below.
    MonoObject* instance = behaviour->GetInstance();
    When("A.Awake", [behaviour] { DestroyObjectHighLevel(behaviour); });
    gameObject.Activate();
    // The destruction inside Awake runs OnDisable and OnDestroy; OnEnable never comes.
    EXPECT_EQ((Calls { "A.Awake", "A.OnDisable", "A.OnDestroy" }), Take());
    // The managed object outlives the component, so its native pointer must be cleared; otherwise
    // script code holding it would reach a destroyed behaviour.
    EXPECT_EQ(nullptr, Scripting::GetCachedPtrFromScriptingWrapper(instance));
    EXPECT_EQ(Calls(), FrameCalls());
}

TEST_F(ScriptLifeCycle, ScriptThatDisablesItselfInOnEnableStopsItsEnabling)
{
    Korva::GameObject& gameObject = MakeGameObject("A");
    MonoBehaviour& behaviour = Attach(gameObject, Script("Recorder"));
    // OnDisable runs nested inside OnEnable. When OnEnable returns, the enabling has to notice the
    // changed flag and must not add the behaviour to the update lists.
    When("A.OnEnable", [&] { behaviour.SetEnabled(false); });
    gameObject.Activate();
    EXPECT_EQ((Calls { "A.Awake", "A.OnEnable", "A.OnDisable" }), Take());
    EXPECT_FALSE(behaviour.IsAddedToManager());
    EXPECT_EQ(Calls(), FrameCalls());
}

TEST_F(ScriptLifeCycle, ExceptionInUpdateIsLoggedAndTheFrameGoesOn)
{
    Loaded("A", "ThrowingUpdate");
    Loaded("B", "Recorder");
    Frame();
    Take();
    SerializeTest::LogCapture log;
    const Calls calls = FrameCalls();
    EXPECT_EQ(1, log.Count("Update failed"));
    // An exception in Update, unlike one in Awake, does not disable the script: A still gets
    // LateUpdate, and B's Update follows in the same pass.
    EXPECT_EQ((Calls { "B.FixedUpdate", "A.Update", "B.Update", "A.LateUpdate", "B.LateUpdate" }), calls);
}

TEST_F(ScriptLifeCycle, ExceptionsInOnEnableOnDisableAndOnDestroyAreLoggedAndTheLifeCycleGoesOn)
{
    struct Step { const char* name; std::function<void()> action; Calls expected; const char* message; int count; };
    MonoBehaviour* behaviour = nullptr;
    // The steps share one behaviour and must run in this order, since each starts from the state
    // the last one left. The first step also sets the pointer that the others capture by
    // reference. The last step searches for "failed" alone, which matches the messages of both
    // OnDisable and OnDestroy, hence the count of 2.
    const Step steps[] = {
        { "loading enables the script, which then updates", [&] { behaviour = &Loaded("A", "ThrowingEnableDisableDestroy"); Frame(); },
            { "A.OnEnable", "A.Update" }, "OnEnable failed", 1 },
        { "disabling", [&] { behaviour->SetEnabled(false); }, { "A.OnDisable" }, "OnDisable failed", 1 },
        { "enabling again", [&] { behaviour->SetEnabled(true); }, { "A.OnEnable" }, "OnEnable failed", 1 },
        { "destroying", [&] { DestroyObjectHighLevel(behaviour->GetGameObjectPtr()); }, { "A.OnDisable", "A.OnDestroy" }, "failed", 2 },
    };
    for (const Step& step : steps)
    {
        // A new capture for each step keeps the messages of earlier steps out of its count.
        SerializeTest::LogCapture log;
        step.action();
        EXPECT_EQ(step.count, log.Count(step.message)) << step.name;
        EXPECT_EQ(step.expected, Take()) << step.name;
    }
    // The failed callbacks must not have stopped the clean-up: nothing is left to update after the
    // destruction.
    EXPECT_EQ(Calls(), FrameCalls());
}

TEST_F(ScriptLifeCycle, MessageHandlerThatDestroysItsBehaviourStartsNoCoroutine)
{
    MonoBehaviour& behaviour = Loaded("A", "DestroyingHandler");
    // Fetched before the message, because the behaviour does not survive its own handler but the
    // object does.
    Korva::GameObject& gameObject = *behaviour.GetGameObjectPtr();
    Take();
    MessageData none;
    gameObject.SendMessageAny(kBecameVisible, none);
    EXPECT_EQ((Calls { "A.OnBecameVisible" }), Take());
    // Asks the object rather than the behaviour, whose reference is no longer valid here.
    EXPECT_EQ(nullptr, gameObject.QueryComponentImplementation(kMonoBehaviourClassID));
    EXPECT_EQ(Calls(), FrameCalls());
}

TEST_F(ScriptLifeCycle, MainRunsBeforeStartOnce)
{
    Loaded("A", "MainAndStart");
    // Both calls fall in the first frame, and the second frame shows that neither is repeated.
    EXPECT_EQ((Calls { "A.Main", "A.Start" }), FrameCalls());
    EXPECT_EQ(Calls(), FrameCalls());
}

TEST_F(ScriptLifeCycle, StartThatIsACoroutineKeepsOnlyTheCoroutineSlot)
{
    MonoBehaviour& behaviour = Loaded("A", "CoroutineStart");
    const MonoScriptCache* cache = behaviour.GetScriptCache();
    ASSERT_NE(nullptr, cache);
    // A Start that is a coroutine fills its own slot and leaves the plain one empty, so code that
    // looks only at kStart would take the script to have no Start.
    EXPECT_EQ(nullptr, cache->GetMethod(kStart));
    EXPECT_NE(nullptr, cache->GetMethod(kCoroutineStart));
    Frame();
    // The started flag is set for the coroutine form too.
    EXPECT_TRUE(behaviour.GetDidStart());
}

TEST_F(ScriptLifeCycle, ConstructorRunsWhenTheInstanceIsMadeWithTheCounterRaised)
{
    Korva::GameObject& gameObject = MakeGameObject("A");
    MonoBehaviour& behaviour = Attach(gameObject, Script("ConstructorProbe"));
    // The recorded text carries "in constructor" because the counter was above zero while the
    // constructor ran; the next check shows it back at 0.
    EXPECT_EQ((Calls { "A.ctor in constructor" }), Take());
    EXPECT_EQ(0, GetMonoBehaviourInConstructor());
    ASSERT_NE(nullptr, behaviour.GetInstance());
    // The managed object must carry the ID of its behaviour, which ties the two together.
    EXPECT_EQ(behaviour.GetInstanceID(), Scripting::GetInstanceIDFromScriptingWrapper(behaviour.GetInstance()));
}

TEST_F(ScriptLifeCycle, ScriptObjectIsMadeUnderTheScriptDomainsAllocationRoot)
{
    ASSERT_NE(nullptr, GetMonoDomainAllocationRoot());
    // Pushes the domain's root just long enough to read its header, which is the value to compare
    // with later. The pop follows before any check can leave the test, so the push and pop stay
    // balanced.
    ASSERT_TRUE(push_allocation_root(GetMonoDomainAllocationRoot(), true)) << "no memory profiler to keep roots";
    ProfilerAllocationHeader* domainRoot = get_current_allocation_root_header_internal();
    pop_allocation_root();
    ASSERT_NE(nullptr, domainRoot);
    // The root in force outside must differ from the domain's, or the comparison below would hold
    // even if making the instance pushed nothing.
    ASSERT_NE(domainRoot, get_current_allocation_root_header_internal());

    // Starts as null, so the test also fails if the constructor hook never runs.
    ProfilerAllocationHeader* inConstructor = nullptr;
    When("A.ctor in constructor", [&] { inConstructor = get_current_allocation_root_header_internal(); });
    Korva::GameObject& gameObject = MakeGameObject("A");
    MonoBehaviour& behaviour = Attach(gameObject, Script("ConstructorProbe"));
    EXPECT_EQ(domainRoot, inConstructor);
    EXPECT_NE(nullptr, behaviour.GetInstance());
}

TEST_F(ScriptLifeCycle, MissingScriptLeavesTheBehaviourWithoutInstance)
{
    Korva::GameObject& gameObject = MakeGameObject("A");
    MonoBehaviour& behaviour = Attach(gameObject, Script("Recorder"));
    SerializeTest::LogCapture log;
    behaviour.SetScript(PPtr<MonoScript>());
    // Set a second time to show that the message is logged on each call, even when the script was
    // missing before: two calls, count 2.
    behaviour.SetScript(PPtr<MonoScript>());
    EXPECT_EQ(2, log.Count("The referenced script on this Behaviour is missing!"));
    EXPECT_EQ(nullptr, behaviour.GetInstance());
    EXPECT_EQ(nullptr, behaviour.GetClass());
    // Without an instance there is nothing to call, so activation and a whole frame must pass
    // without any recorded call.
    gameObject.Activate();
    Frame();
    EXPECT_EQ(Calls(), Take());
    EXPECT_EQ(0, behaviour.CalculateSupportedMessages());
}

TEST_F(ScriptLifeCycle, ChangingTheScriptRebuildsTheInstanceAndItsLists)
{
    MonoBehaviour& behaviour = Loaded("A", "Recorder");
    Frame();
    // Kept to check afterwards that the old managed object was replaced and cut off from the
    // behaviour.
    MonoObject* first = behaviour.GetInstance();
    Take();
    behaviour.SetScript(PPtr<MonoScript>(Script("OnlyStart")));
    EXPECT_NE(first, behaviour.GetInstance());
    EXPECT_EQ(nullptr, Scripting::GetCachedPtrFromScriptingWrapper(first));
    // The old instance is told; Awake and Start belong to the behaviour and are not repeated.
    EXPECT_EQ((Calls { "A.OnDisable" }), Take());
    // An empty frame also shows that the old script's update calls left the lists along with its
    // instance.
    EXPECT_EQ(Calls(), FrameCalls());
}

TEST_F(ScriptLifeCycle, ScriptableObjectWakesAndIsToldOfItsDestruction)
{
    MonoBehaviour* behaviour = Track(static_cast<MonoBehaviour*>(Object::Produce(kMonoBehaviourClassID, 0, kMemBaseObject, kCreateOnMainThread)));
    // Named first, because the recorded calls carry the name.
    behaviour->SetName("S");
    behaviour->SetScript(PPtr<MonoScript>(Script("ScriptableRecorder")));
    // There is no game object here and so no activation to wake the script; Awake and OnEnable
    // have come by the time this returns. The name must outlast the reset, as checked next.
    MonoBehaviour::ResetAndApplyDefaultReferencesOnNewMonoBehaviour(*behaviour);
    EXPECT_STREQ("S", behaviour->GetName());
    EXPECT_EQ((Calls { "S.Awake", "S.OnEnable" }), Take());
    DestroyObjectHighLevel(behaviour);
    EXPECT_EQ((Calls { "S.OnDisable", "S.OnDestroy" }), Take());
}

// ---- messages ------------------------------------------------------------------------------

TEST_F(ScriptLifeCycle, MessagesReachScriptsWithTheirArguments)
{
    MonoBehaviour& behaviour = Loaded("A", "Messages");
    Korva::GameObject& gameObject = *behaviour.GetGameObjectPtr();
    Take();
    struct Row
    {
        const char* name;
        const MessageIdentifier* message;
        MessageData data;
        Calls expected;
    };
    // Each row sends one kind of argument. The collision row passes a null pointer, which does no
    // harm as the handler takes no parameter. A null script object still reaches its handler, as
    // null. The last row names a message that scripts do not receive, so nothing may be recorded.
    const Row rows[] = {
        { "float", &kJointBreak, MessageData::Float(2.5f), { "A.OnJointBreak 2.5" } },
        { "int", &kLevelWasLoaded, MessageData::Int(3), { "A.OnLevelWasLoaded 3" } },
        { "bool", &kPlayerPause, MessageData::Bool(true), { "A.OnApplicationPause True" } },
        { "none", &kBecameVisible, MessageData(), { "A.OnBecameVisible" } },
        { "collision without physics to the parameterless handler", &kEnterContact, MessageData::Pointer(kMessageParamCollision, nullptr), { "A.OnCollisionEnter" } },
        { "null script object", &kControllerColliderHit, MessageData(kMessageParamScriptObject, 0), { "A.OnControllerColliderHit null" } },
        { "script not for scripts", &kTransformChanged, MessageData::Int(1), {} },
    };
    for (const Row& row : rows)
    {
        MessageData data = row.data;
        gameObject.SendMessageAny(*row.message, data);
        EXPECT_EQ(row.expected, Take()) << row.name;
    }
}

TEST_F(ScriptLifeCycle, ScriptObjectArgumentMustMatchTheParameterClass)
{
    MonoBehaviour& behaviour = Loaded("A", "Messages");
    MonoBehaviour& recorder = Loaded("R", "Recorder");
    MonoBehaviour& other = Loaded("O", "Called");
    Take();

    MessageData matching(kMessageParamScriptObject, 0);
    // An instance of Recorder, the class that the handler's parameter declares.
    matching.scriptObject = recorder.GetInstance();
    behaviour.GetGameObjectPtr()->SendMessageAny(kControllerColliderHit, matching);
    EXPECT_EQ((Calls { "A.OnControllerColliderHit recorder" }), Take());

    SerializeTest::LogCapture log;
    MessageData wrong(kMessageParamScriptObject, 0);
    wrong.scriptObject = other.GetInstance();
    behaviour.GetGameObjectPtr()->SendMessageAny(kControllerColliderHit, wrong);
    // The message names the expected class first and the passed one second. The handler is skipped
    // altogether rather than called with null.
    EXPECT_EQ(1, log.Count("OnControllerColliderHit couldn't be called because the expected parameter Recorder doesn't match Called."));
    EXPECT_EQ(Calls(), Take());
}

TEST_F(ScriptLifeCycle, DisabledScriptMissesOnlyTheMessagesForEnabledScripts)
{
    MonoBehaviour& behaviour = Loaded("A", "Messages", false);
    Take();
    MessageData none;
    // OnPreRender is only for enabled scripts and is dropped here, while OnBecameVisible below
    // arrives regardless of the flag.
    behaviour.GetGameObjectPtr()->SendMessageAny(kPreRender, none);
    behaviour.GetGameObjectPtr()->SendMessageAny(kBecameVisible, none);
    EXPECT_EQ((Calls { "A.OnBecameVisible" }), Take());
    behaviour.SetEnabled(true);
    behaviour.GetGameObjectPtr()->SendMessageAny(kPreRender, none);
    EXPECT_EQ((Calls { "A.OnPreRender" }), Take());
}

TEST_F(ScriptLifeCycle, SupportedMessagesFollowTheScriptsHandlers)
{
    MonoBehaviour& messages = Loaded("A", "Messages");
    MonoBehaviour& recorder = Loaded("B", "Recorder");
    EXPECT_EQ(Korva::kSupportsCollisionEnterExit | Korva::kSupportsOnAnimatorIK, messages.CalculateSupportedMessages());
    // Recorder handles life cycle and update calls, but these add no bits to the mask, so the
    // result is 0.
    EXPECT_EQ(0, recorder.CalculateSupportedMessages());
}

// ---- calls by reference and by name ----------------------------------------------------------

MonoObject* Boxed(MonoClass* klass, const void* value) { return mono_value_box(mono_domain_get(), klass, const_cast<void*>(value)); }

TEST_F(ScriptLifeCycle, OneArgumentIsMatchedToTheParameterOrPassedToTheReflectionCall)
{
    MonoBehaviour& behaviour = Loaded("A", "Called");
    Take();
    const int32_t three = 3;
    const int32_t four = 4;
    const float oneAndHalf = 1.5f;
    const double twoPointNine = 2.9;
    struct Row
    {
        const char* method;
        MonoObject* argument;
        Calls expected;
        const char* logged;
    };
    // The first rows convert directly: the int 3 arrives as a float, and the double 2.9 becomes
    // the int 2, cut off rather than rounded. A method without parameters is called and the
    // argument dropped. Too many required parameters, or a missing argument, stop the call and log
    // the two counts.
    const Row rows[] = {
        { "TakesFloat", Boxed(mono_get_int32_class(), &three), { "A.TakesFloat 3" }, nullptr },
        { "TakesDouble", Boxed(mono_get_single_class(), &oneAndHalf), { "A.TakesDouble 1.5" }, nullptr },
        { "TakesInt", Boxed(mono_get_double_class(), &twoPointNine), { "A.TakesInt 2" }, nullptr },
        { "TakesString", (MonoObject*)MonoStringNew("hi"), { "A.TakesString hi" }, nullptr },
        { "TakesObject", Boxed(mono_get_int32_class(), &three), { "A.TakesObject 3" }, nullptr },
        { "NoParameters", Boxed(mono_get_int32_class(), &three), { "A.NoParameters" }, nullptr },
        // No direct conversion: the reflection call widens the int, and refuses the string.
        { "TakesLong", Boxed(mono_get_int32_class(), &four), { "A.TakesLong 4" }, nullptr },
        { "TakesInt", (MonoObject*)MonoStringNew("5"), {}, "Exception" },
        { "TakesTwo", Boxed(mono_get_int32_class(), &three), {},
            "Failed to call function TakesTwo of class Called\nCalling function TakesTwo with 1 parameter but the function requires 2." },
        { "WithParameter", nullptr, {}, "Calling function WithParameter with no parameters but the function requires 1." },
    };
    for (const Row& row : rows)
    {
        // The lookup goes by name alone, so TakesTwo is found too and is refused only at the call.
        ScriptingMethodPtr method = behaviour.FindMethod(row.method);
        ASSERT_NE(nullptr, method) << row.method;
        SerializeTest::LogCapture log;
        // The result is null in every row, whether the call succeeds or is refused, so it cannot
        // tell the two apart; the recorded calls and the log do.
        EXPECT_EQ(nullptr, behaviour.InvokeMethodOrCoroutineChecked(method, row.argument));
        // Taken before the checks, so that a failing row can print what was logged.
        const std::string text = log.Stop();
        EXPECT_EQ(row.expected, Take()) << row.method << "\n" << text;
        if (row.logged != nullptr)
        {
            EXPECT_NE(std::string::npos, text.find(row.logged)) << row.method << "\n" << text;
        }
    }
}

TEST_F(ScriptLifeCycle, FindMethodIsExactAndNeedsAnInstance)
{
    MonoBehaviour& behaviour = Loaded("A", "Called");
    EXPECT_NE(nullptr, behaviour.FindMethod("Hidden"));
    // Names are compared with case.
    EXPECT_EQ(nullptr, behaviour.FindMethod("hidden"));
    // The lookup needs the instance's class; once the instance is released, even an existing name
    // gives null.
    behaviour.ReleaseMonoInstance();
    EXPECT_EQ(nullptr, behaviour.FindMethod("Hidden"));
    EXPECT_EQ(nullptr, behaviour.GetClass());
}

TEST_F(ScriptLifeCycle, CallMethodInactiveCallsParameterlessMethodsOfDisabledScripts)
{
    MonoBehaviour& behaviour = Loaded("A", "Called", false);
    Take();
    EXPECT_TRUE(behaviour.CallMethodInactive("Hidden"));
    EXPECT_EQ((Calls { "A.Hidden" }), Take());
    // The method exists but takes a parameter, so it is refused with false, the same answer as for
    // an unknown name.
    EXPECT_FALSE(behaviour.CallMethodInactive("WithParameter"));
    EXPECT_FALSE(behaviour.CallMethodInactive("Missing"));
    EXPECT_EQ(Calls(), Take());
}

TEST_F(ScriptLifeCycle, SmartResetCallsResetOnlyOutsidePlay)
{
    MonoBehaviour& behaviour = Loaded("A", "Called");
    Take();
    // The tests run with the world playing, so this call must not reach the script.
    behaviour.SmartReset();
    EXPECT_EQ(Calls(), Take());
    SetIsWorldPlaying(false);
    behaviour.SmartReset();
    // Put back right after the call, so that play mode is off for this one step only.
    SetIsWorldPlaying(true);
    EXPECT_EQ((Calls { "A.Reset" }), Take());
}
}
