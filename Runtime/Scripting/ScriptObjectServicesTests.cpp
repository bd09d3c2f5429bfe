// Object services against script components of the "CoroutineScripts" assembly: messages by
// name with their argument matching, conversion and reflection fallback, the hierarchy walks,
// component searches by script class, FindObjectsOfType in its three modes, destroying from
// script and scriptable objects made by name and by type.
#include "Runtime/Scripting/ScriptObjectServices.h"

#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Mono/MonoThreadStates.h"
#include "Runtime/Mono/ScriptComponentTestFixture.h"
#include "Runtime/Scripting/ScriptingArray.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// The fixture adds shorthands for making probes, boxing arguments and reading result arrays. The
// tests judge calls by the text the probe scripts write to a log, which TakeLog hands over and
// empties, so each check sees only the entries made since the previous one.
class ScriptObjectServices : public ScriptComponentFixture
{
protected:
    // The tag is the prefix of the probe's log entries and tells several probes apart, as in
    // "a.none" and "b.none". Without one, the script's own prefix stays: "probe" for MessageProbe.
    // The field is set after AddScript, because it belongs to the script instance.
    MonoBehaviour& Probe(Korva::GameObject& gameObject, const char* className = "MessageProbe", const char* tag = nullptr)
    {
        MonoBehaviour& behaviour = AddScript(gameObject, className);
        if (tag != nullptr)
            SetField(behaviour, "m_Tag", MonoStringNew(tag));
        return behaviour;
    }
    // Calls a static method of the script class Boxes and returns the object it makes. The value
    // is passed by address, so it must point to the type that the boxer takes. A null value means
    // a boxer without parameters, such as NewDerivedPayload: the argument count is then 0 and the
    // array's single null entry is not counted.
    static MonoObject* Box(const char* boxer, void* value)
    {
        void* arguments[] = { value };
        return CallStatic("Boxes", boxer, arguments, value != nullptr ? 1 : 0);
    }
    // Turns an array of wrappers into IDs, keeping the order. A null array gives an empty list, so
    // null and empty look the same here; tests that care about null compare the array pointer
    // itself.
    static std::vector<int> InstanceIDs(MonoArray* array)
    {
        std::vector<int> ids;
        for (int i = 0; array != nullptr && i < (int)mono_array_length(array); ++i)
            ids.push_back(Scripting::GetInstanceIDFromScriptingWrapper(GetScriptingArrayObjectElementNoRefImpl(array, i)));
        return ids;
    }
    static bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
};
}

// Runs one send per table row against a single probe, covering direct matches, numeric conversion,
// the reflection fallback and the failures.
TEST_F(ScriptObjectServices, SendMessageMatchesConvertsOrFallsBack)
{
    int five = 5;
    float twoAndHalf = 2.5f;
    // With -2.7 below, this value separates truncation from other roundings: truncating gives 7
    // and -2, rounding to nearest would give 8 and -3, and flooring would give 7 and -3.
    double sevenPointNine = 7.9;
    float minusTwoPointSeven = -2.7f;
    // Far above the largest int, 2147483647. The expected result is the lowest int, not a value
    // clamped to the largest.
    double huge = 1e20;
    float three = 3.0f;
    const struct
    {
        const char* name;
        const char* method;
        // Null sends the message without an argument, which is an error for a method that has a
        // parameter.
        MonoObject* argument;
        // The exact log after the send. An empty text means that the method body did not run.
        const char* calls;
        // Text that must occur somewhere in the output. Null is stricter: the send must then print
        // nothing at all.
        const char* logged;
    } cases[] = {
        { "int to an int parameter", "TakesInt", Box("Int", &five), "probe.int5", nullptr },
        { "int converted to float", "TakesFloat", Box("Int", &five), "probe.float5", nullptr },
        { "float converted to double", "TakesDouble", Box("Float", &twoAndHalf), "probe.double2.5", nullptr },
        { "double truncated to int", "TakesInt", Box("Double", &sevenPointNine), "probe.int7", nullptr },
        { "float truncated toward zero", "TakesInt", Box("Float", &minusTwoPointSeven), "probe.int-2", nullptr },
        { "double beyond the int range gives the lowest int", "TakesInt", Box("Double", &huge), "probe.int-2147483648", nullptr },
        { "string to a string parameter", "TakesString", reinterpret_cast<MonoObject*>(MonoStringNew("hi")), "probe.stringhi", nullptr },
        { "value type of the parameter's class", "TakesVector", Box("Vector", &three), "probe.vector3", nullptr },
        { "subclass to a class parameter", "TakesPayload", Box("NewDerivedPayload", nullptr), "probe.payloadDerivedPayload", nullptr },
        { "anything to an object parameter", "TakesObject", reinterpret_cast<MonoObject*>(MonoStringNew("x")), "probe.objectx", nullptr },
        { "int to long through the script side's reflection", "TakesLong", Box("Int", &five), "probe.long5", nullptr },
        { "an argument to a method without parameters is dropped", "NoParameter", Box("Int", &five), "probe.none", nullptr },
        { "string to int: the reflection call fails and is logged", "TakesInt", reinterpret_cast<MonoObject*>(MonoStringNew("x")), "", "MissingMethodException" },
        { "string to a value-type parameter falls back and fails", "TakesVector", reinterpret_cast<MonoObject*>(MonoStringNew("x")), "", "MissingMethodException" },
        { "no argument for a parameter", "TakesInt", nullptr, "",
            "Failed to call function TakesInt of class MessageProbe\nCalling function TakesInt with no parameters but the function requires 1." },
        { "an argument for two parameters", "TakesTwo", Box("Int", &five), "",
            "Failed to call function TakesTwo of class MessageProbe\nCalling function TakesTwo with 1 parameter but the function requires 2." },
    };
    Korva::GameObject& gameObject = MakeGameObject("Receiver");
    Probe(gameObject);
    for (const auto& row : cases)
    {
        // The capture is opened and closed around the single send, so output from another row
        // cannot satisfy or spoil this one.
        testing::internal::CaptureStdout();
        const bool received = Scripting::SendScriptingMessage(gameObject, row.method, row.argument);
        const std::string output = testing::internal::GetCapturedStdout();
        // True is expected for the failing rows too. Finding a method of that name counts as
        // receiving: sending the string "x" to TakesInt logs a MissingMethodException and leaves
        // the log empty, yet still answers true.
        EXPECT_TRUE(received) << row.name;
        EXPECT_EQ(row.calls, TakeLog()) << row.name;
        if (row.logged != nullptr)
            EXPECT_TRUE(Contains(output, row.logged)) << row.name << ": " << output;
        else
            EXPECT_EQ("", output) << row.name;
    }
}

// The three scripts all have NoParameter, and the log must list them in the order in which they
// were added.
TEST_F(ScriptObjectServices, SendMessageReachesEveryActiveReceiverInComponentOrder)
{
    Korva::GameObject& gameObject = MakeGameObject("Receiver");
    Probe(gameObject, "MessageProbe", "a");
    Probe(gameObject, "OtherScript");
    Probe(gameObject, "SecondProbe", "b");
    EXPECT_TRUE(Scripting::SendScriptingMessage(gameObject, "NoParameter", nullptr));
    EXPECT_EQ("a.none other.none b.none", TakeLog());

    // A message that nobody takes answers false and prints nothing.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(Scripting::SendScriptingMessage(gameObject, "NobodyHasThis", nullptr));
    EXPECT_EQ("", testing::internal::GetCapturedStdout());

    // The components are unchanged and still have the method, so only the inactive state of the
    // game object can stop the message. This send also goes through the overload with a KorvaStr
    // name and options.
    gameObject.Deactivate(kNormalDeactivate);
    EXPECT_FALSE(Scripting::SendScriptingMessage(gameObject, KorvaStr("NoParameter"), nullptr, 0));
    EXPECT_EQ("", TakeLog());
}

TEST_F(ScriptObjectServices, MessageToACoroutineMethodStartsACoroutine)
{
    Korva::GameObject& gameObject = MakeGameObject("Receiver");
    MonoBehaviour& probe = Probe(gameObject);
    EXPECT_TRUE(Scripting::SendScriptingMessage(gameObject, "AsCoroutine", nullptr));
    // The coroutine is still listed as active after the send, so it has yielded and not run to its
    // end. The frame that follows resumes it, which is why the log holds co0 and, later, co1.
    EXPECT_EQ(1u, probe.GetActiveCoroutines().size());
    Frame(0.02);
    EXPECT_EQ("probe.co0 |x |u probe.co1 |e", TakeLog());
}

TEST_F(ScriptObjectServices, UpwardsAndBroadcastWalkTheHierarchy)
{
    // The tree is Root with the children Child, SecondChild and Silent, and Grandchild below
    // Child. Silent carries a script without TakesInt, so it must leave no entry in the broadcast
    // of that message.
    Korva::GameObject& root = MakeGameObject("Root");
    Korva::GameObject& child = MakeGameObject("Child", true, &root);
    Korva::GameObject& grandchild = MakeGameObject("Grandchild", true, &child);
    Korva::GameObject& secondChild = MakeGameObject("SecondChild", true, &root);
    Korva::GameObject& silent = MakeGameObject("Silent", true, &root);
    Probe(root, "MessageProbe", "root");
    Probe(child, "MessageProbe", "child");
    Probe(grandchild, "MessageProbe", "grandchild");
    Probe(secondChild, "MessageProbe", "second");
    Probe(silent, "OtherScript");

    int one = 1;
    EXPECT_TRUE(Scripting::BroadcastScriptingMessage(root, "TakesInt", Box("Int", &one)));
    // The walk is depth first with each parent ahead of its children: grandchild comes before
    // second, where a level-by-level walk would swap them.
    EXPECT_EQ("root.int1 child.int1 grandchild.int1 second.int1", TakeLog());
    EXPECT_TRUE(Scripting::SendScriptingMessageUpwards(grandchild, "NoParameter", nullptr));
    // The upward walk starts with the object itself and passes through its parents only;
    // SecondChild, which also has the method, gets nothing.
    EXPECT_EQ("grandchild.none child.none root.none", TakeLog());
    // False comes back only after the parents have been tried as well, here Silent and then Root.
    EXPECT_FALSE(Scripting::SendScriptingMessageUpwards(silent, "NobodyHasThis", nullptr));
    // Starting from Child limits the broadcast to its own subtree, so neither root nor second
    // appears.
    EXPECT_TRUE(Scripting::BroadcastScriptingMessage(child, KorvaStr("NoParameter"), nullptr, 0));
    EXPECT_EQ("child.none grandchild.none", TakeLog());
}

TEST_F(ScriptObjectServices, GetComponentsByScriptBaseClassOrInterface)
{
    Korva::GameObject& gameObject = MakeGameObject("Holder");
    MonoBehaviour& first = Probe(gameObject);
    Probe(gameObject, "OtherScript");
    MonoBehaviour& second = Probe(gameObject, "SecondProbe");
    // Kept in component order and not sorted, because a component search must return them in that
    // order. SecondProbe counts as a MessageProbe since it derives from it.
    const std::vector<int> both { first.GetInstanceID(), second.GetInstanceID() };

    MonoArray* typed = Scripting::ScriptingGetComponentsOfType(gameObject, TypeObject(ScriptClass("MessageProbe")), true, false, true);
    EXPECT_EQ(both, InstanceIDs(typed));
    // The typed array must be a one-dimensional array of the searched class, MessageProbe, even
    // though one of its elements is a SecondProbe.
    EXPECT_EQ(InScriptRunningState([] { return mono_array_class_get(ScriptClass("MessageProbe"), 1); }), mono_object_get_class(reinterpret_cast<MonoObject*>(typed)));
    // The search accepts an interface as well: both probes have IMarked, OtherScript does not.
    EXPECT_EQ(both, InstanceIDs(Scripting::ScriptingGetComponentsOfType(gameObject, TypeObject(ScriptClass("IMarked")), false, false, true)));
    EXPECT_EQ(second.GetInstance(), Scripting::ScriptingGetComponentOfType(gameObject, TypeObject(ScriptClass("SecondProbe")), false));
    // Payload is a loaded script class but no component here has it, so the answer is a plain
    // null.
    EXPECT_EQ(nullptr, Scripting::ScriptingGetComponentOfType(gameObject, ScriptClass("Payload")));

    Korva::GameObject& child = MakeGameObject("Child", true, &gameObject);
    MonoBehaviour& nested = Probe(child, "SecondProbe");
    // A recursive search lists the object's own components before those of its children.
    const std::vector<int> recursive { second.GetInstanceID(), nested.GetInstanceID() };
    EXPECT_EQ(recursive, InstanceIDs(Scripting::ScriptingGetComponentsOfType(gameObject, TypeObject(ScriptClass("SecondProbe")), true, true, false)));
    // With includeInactive false, the child's component drops out of the same recursive search as
    // soon as the child is inactive.
    child.Deactivate(kNormalDeactivate);
    EXPECT_EQ(std::vector<int> { second.GetInstanceID() }, InstanceIDs(Scripting::ScriptingGetComponentsOfType(gameObject, TypeObject(ScriptClass("SecondProbe")), true, true, false)));
    // The name must be that of the component's own class: the MessageProbe added earlier is passed
    // over.
    EXPECT_EQ(second.GetInstance(), Scripting::GetScriptingWrapperOfComponentOfGameObject(gameObject, KorvaStr("SecondProbe")));
}

TEST_F(ScriptObjectServices, FindObjectsOfTypeInEachMode)
{
    // The probes differ in one property each: inactive object, hide flags, persistence or derived
    // class. Each mode can therefore be checked by which of them it lists. OtherScript is there to
    // show that the type still filters in every mode.
    Korva::GameObject& scene = MakeGameObject("Scene");
    MonoBehaviour& onScene = Probe(scene);
    Korva::GameObject& off = MakeGameObject("Off", false);
    MonoBehaviour& onInactive = Probe(off);
    MonoBehaviour& hidden = Probe(MakeGameObject("Hidden"));
    hidden.SetHideFlags(4);
    MonoBehaviour& asset = Probe(MakeGameObject("Asset"));
    // Persistence is what makes the component count as an asset: the scene mode leaves it out, the
    // other two list it.
    asset.SetIsPersistent(true);
    MonoBehaviour& derived = Probe(scene, "SecondProbe");
    Probe(scene, "OtherScript");
    MonoObject* probeType = TypeObject(ScriptClass("MessageProbe"));

    const struct { const char* name; MonoObject* type; int mode; std::vector<int> expected; } cases[] = {
        { "scene objects only", probeType, Scripting::kFindSceneObjects, { onScene.GetInstanceID(), derived.GetInstanceID() } },
        { "assets and inactive ones, not hidden ones", probeType, Scripting::kFindIncludingAssets,
            { onScene.GetInstanceID(), onInactive.GetInstanceID(), asset.GetInstanceID(), derived.GetInstanceID() } },
        { "all of them", probeType, Scripting::kFindAllObjects,
            { onScene.GetInstanceID(), onInactive.GetInstanceID(), hidden.GetInstanceID(), asset.GetInstanceID(), derived.GetInstanceID() } },
        { "a derived script class only", TypeObject(ScriptClass("SecondProbe")), Scripting::kFindAllObjects, { derived.GetInstanceID() } },
    };
    // Found in ascending instance-ID order.
    for (const auto& row : cases)
    {
        // The row is const, so a copy is sorted. The table can then list the IDs in any order,
        // without relying on how IDs are handed out.
        std::vector<int> expected = row.expected;
        std::sort(expected.begin(), expected.end());
        MonoArray* found = Scripting::FindObjectsOfType(row.type, row.mode);
        EXPECT_EQ(expected, InstanceIDs(found)) << row.name;
    }
    asset.SetIsPersistent(false);

    testing::internal::CaptureStdout();
    // A type not derived from the engine's Object gives null and not an empty array, hence the
    // direct comparison. It has its own message, different from the one for a null type.
    EXPECT_EQ(nullptr, Scripting::FindObjectsOfType(TypeObject(ScriptClass("Payload")), Scripting::kFindAllObjects));
    EXPECT_EQ(nullptr, Scripting::FindObjectsOfType(nullptr, Scripting::kFindAllObjects));
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(Contains(output, "FindAllObjectsOfType: The type has to be derived from KorvaEngine.Object. Type is Payload.")) << output;
    EXPECT_TRUE(Contains(output, "FindAllObjectsOfType: Invalid Type")) << output;
}

TEST_F(ScriptObjectServices, ScriptableObjectsByNameAndTypeAreFoundAsSceneObjects)
{
    ScriptFor("ProbeAsset");
    // MessageProbe gets a script too, so that creating it by name passes the name lookup and fails
    // on its base class. NoSuchScript has none and must fail at the lookup, with the other
    // message.
    ScriptFor("MessageProbe");
    MonoObject* byName = Scripting::CreateScriptableObject("ProbeAsset");
    ASSERT_NE(nullptr, byName);
    EXPECT_EQ(ScriptClass("ProbeAsset"), mono_object_get_class(byName));
    MonoObject* byType = Scripting::CreateScriptableObjectWithType(TypeObject(ScriptClass("ProbeAsset")));
    ASSERT_NE(nullptr, byType);
    std::vector<int> both { Scripting::GetInstanceIDFromScriptingWrapper(byName), Scripting::GetInstanceIDFromScriptingWrapper(byType) };
    std::sort(both.begin(), both.end());
    // Scriptable objects sit on no game object, yet the scene mode must list them as long as they
    // are not persistent.
    EXPECT_EQ(both, InstanceIDs(Scripting::FindObjectsOfType(TypeObject(ScriptClass("ProbeAsset")), Scripting::kFindSceneObjects)));

    testing::internal::CaptureStdout();
    EXPECT_EQ(nullptr, Scripting::CreateScriptableObject("MessageProbe"));
    EXPECT_EQ(nullptr, Scripting::CreateScriptableObject("NoSuchScript"));
    EXPECT_EQ(nullptr, Scripting::CreateScriptableObjectWithType(TypeObject(ScriptClass("MessageProbe"))));
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(Contains(output, "Instance of MessageProbe couldn't be created. The the script class needs to derive from ScriptableObject.")) << output;
    EXPECT_TRUE(Contains(output, "Instance of NoSuchScript couldn't be created because there is no script with that name.")) << output;

    // No game object owns these two, so the test destroys them itself, reaching each engine object
    // through the ID in its wrapper.
    for (MonoObject* instance : { byName, byType })
        DestroySingleObject(Object::IDToPointer(Scripting::GetInstanceIDFromScriptingWrapper(instance)));
}

TEST_F(ScriptObjectServices, ScriptableObjectMadeWithNewIsBoundWithAWarning)
{
    ScriptFor("ProbeAsset");
    // mono_object_new only allocates and runs no constructor, so the wrapper has no engine object
    // until the explicit call below binds one.
    MonoObject* wrapper = mono_object_new(mono_domain_get(), ScriptClass("ProbeAsset"));
    testing::internal::CaptureStdout();
    Scripting::CreateEngineScriptableObject(wrapper);
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(Contains(output, "CoroutineScripts.ProbeAsset must be instantiated using the ScriptableObject.CreateInstance method instead of new ProbeAsset.")) << output;
    const int instanceID = Scripting::GetInstanceIDFromScriptingWrapper(wrapper);
    ASSERT_NE(0, instanceID);
    MonoBehaviour* behaviour = dynamic_instanceID_cast<MonoBehaviour*>(instanceID);
    ASSERT_NE(nullptr, behaviour);
    // Checks the link in both directions: the wrapper's ID leads to the behaviour, and the
    // behaviour holds that same wrapper.
    EXPECT_EQ(wrapper, behaviour->GetInstance());

    // A bound wrapper is left as it is.
    testing::internal::CaptureStdout();
    Scripting::CreateEngineScriptableObject(wrapper);
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
    EXPECT_EQ(instanceID, Scripting::GetInstanceIDFromScriptingWrapper(wrapper));
    DestroySingleObject(behaviour);
}

// Covers a single component and a whole object with a child. A delay of 0 still means two steps:
// scripts are disabled within the call, and the objects go away in the next frame.
TEST_F(ScriptObjectServices, DestroyWithoutDelayDisablesAtOnceAndDestroysLater)
{
    SetIsWorldPlaying(true);
    Korva::GameObject& parent = MakeGameObject("Parent");
    Korva::GameObject& child = MakeGameObject("Child", true, &parent);
    MonoBehaviour& onParent = Probe(parent);
    MonoBehaviour& onChild = Probe(child);
    MonoBehaviour& alone = Probe(MakeGameObject("Alone"));
    // The IDs are taken beforehand because the references are no longer valid after the frame;
    // looking up an ID can still show that the object is gone.
    const int parentID = parent.GetInstanceID();
    const int aloneID = alone.GetInstanceID();

    Scripting::DestroyObjectFromScripting(PPtr<Object>(&alone), 0.0f);
    Scripting::DestroyObjectFromScripting(PPtr<Object>(&parent), 0.0f);
    EXPECT_FALSE(alone.GetEnabled());
    EXPECT_FALSE(onParent.GetEnabled());
    // Destroying the parent disables the scripts of its children at once, too.
    EXPECT_FALSE(onChild.GetEnabled());
    // Disabled but still alive: script code that runs later in the same frame can still reach the
    // object.
    EXPECT_NE(nullptr, Object::IDToPointer(aloneID));
    Frame(0.02);
    EXPECT_EQ(nullptr, Object::IDToPointer(aloneID));
    EXPECT_EQ(nullptr, Object::IDToPointer(parentID));
}
