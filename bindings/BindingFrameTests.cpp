// Tests of what every internal call shares: the main-thread check, wrappers of destroyed or
// mistyped objects, string arguments, object arrays of references, and the runtime's answer to
// an internal call that no family registers. This file also starts the binding test runtime.
#include "bindings/BindingTestEnvironment.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingObjectArray.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

// Registers the binding test environment during static initialisation, before the tests run, and
// then checks the rules that internal calls share. Most tests create a game object, pass its
// wrapper to a FrameCases script method, and compare the returned text, in which a script
// exception appears as its class name and message. The array test instead registers an internal
// call of its own, which reads a file-wide container that the test fills between calls.
static testing::Environment* const s_BindingTestEnvironment = BindingTestEnvironment::Register();

namespace
{
Korva::GameObject& NewGameObject(const char* name)
{
    return CreateGameObject(name, "Transform", nullptr);
}

// The script method takes no arguments, so the test passes its references to the internal call
// through this container.
dynamic_array<PPtr<Transform> > gArrayReferences { MemLabelId(kMemDefaultId) };

ScriptingArrayPtr ArrayProbe_MakeTransforms()
{
    // Builds a new array from whatever the container holds at the time of the call; the class ID
    // is the one that its objects are tested against.
    return CreateScriptingArrayFromKorvaObjects(gArrayReferences, kTransformClassID);
}

MonoObject* WrapperOf(Object& object)
{
    return Scripting::ScriptingWrapperFor(&object);
}
}

TEST(BindingFrame, OtherThreadsGetTheArgumentExceptionAndOneErrorEach)
{
    Korva::GameObject& gameObject = NewGameObject("Threaded");
    // Recording starts before the first refused call, since the entries are counted exactly below.
    LogRecorder log;
    const std::string nameError = std::string("get_name") + kMainThreadOnlyExplanation;
    const std::string lookAtError = std::string("INTERNAL_CALL_LookAt") + kMainThreadOnlyExplanation;
    // The name is read once more at the end to show that the refused calls left the object usable.
    EXPECT_EQ("getName=System.ArgumentException(" + nameError + ");lookAt=System.ArgumentException(" + lookAtError + ");nameAfter=Threaded",
        CallBindingCaseText("FrameCases", "FromOtherThread", { WrapperOf(gameObject) }));
    Korva::Component* camera = AddComponent(gameObject, "Camera", nullptr);
    ASSERT_NE(nullptr, camera);
    EXPECT_EQ(std::string("System.ArgumentException(get_enabled") + kMainThreadOnlyExplanation + ")",
        CallBindingCaseText("FrameCases", "EnabledFromOtherThread", { WrapperOf(*camera) }));
    EXPECT_EQ(std::string("System.ArgumentException(Internal_CreateGameObject") + kMainThreadOnlyExplanation + ")",
        CallBindingCaseText("FrameCases", "CreateFromOtherThread"));

    const std::vector<LogRecorder::Entry> entries = log.Entries();
    // One entry for each refused call, in call order: get_name, LookAt, get_enabled and
    // Internal_CreateGameObject.
    ASSERT_EQ(4u, entries.size());
    EXPECT_EQ(nameError + "\n", entries[0].text);
    EXPECT_EQ(kError, entries[0].mode);
    // The error is tied to no object, even though the call was made on one.
    EXPECT_EQ(0, entries[0].instanceID);
    EXPECT_EQ(lookAtError + "\n", entries[1].text);
    EXPECT_TRUE(FindActiveTransformWithPath("FromThread") == nullptr) << "nothing of the member runs";
    DestroyObjectHighLevel(&gameObject, true);
}

TEST(BindingFrame, WrappersOfMissingObjectsRaiseAnEmptyNullReference)
{
    Korva::GameObject& gameObject = NewGameObject("Doomed");
    // Both wrappers have to be made while the objects live; after the destruction below the C++
    // references dangle and only the wrappers may be used.
    MonoObject* gameObjectWrapper = WrapperOf(gameObject);
    MonoObject* transformWrapper = WrapperOf(*gameObject.GetComponentT<Transform>());
    DestroyObjectHighLevel(&gameObject, true);
    // Getters, setters and methods answer alike, and the empty brackets mean an exception without
    // a message.
    const char* expected = "name=System.NullReferenceException();setName=System.NullReferenceException();"
                           "layer=System.NullReferenceException();position=System.NullReferenceException();"
                           "setPosition=System.NullReferenceException();method=System.NullReferenceException()";
    EXPECT_EQ(expected, CallBindingCaseText("FrameCases", "Missing", { gameObjectWrapper, transformWrapper }));
    // Instance members never see a null self (the runtime tests it); the static forms do.
    EXPECT_EQ("transformPoint=System.NullReferenceException();lookAt=System.NullReferenceException()", CallBindingCaseText("FrameCases", "NullSelf"));
}

TEST(BindingFrame, WrappersWithOnlyAnInstanceIDResolveByClass)
{
    Korva::GameObject& gameObject = NewGameObject("ByID");
    Transform& transform = *gameObject.GetComponentT<Transform>();
    // This goes through the C++ object, so no script wrapper is needed before the unbound one
    // below.
    transform.SetPosition(Vector3f(1, 2, 3));
    // The wrapper carries no object pointer, so the call has to find the transform by its instance
    // ID.
    EXPECT_EQ("no exception", CallBindingCaseText("FrameCases", "PositionOf", { UnboundWrapper("Transform", transform.GetInstanceID()) }));
    // The instance ID of a game object read through a Transform wrapper names no transform.
    EXPECT_EQ("System.NullReferenceException()", CallBindingCaseText("FrameCases", "PositionOf", { UnboundWrapper("Transform", gameObject.GetInstanceID()) }));
    DestroyObjectHighLevel(&gameObject, true);
}

TEST(BindingFrame, StringArgumentsEndAtNulAndNullReadsEmpty)
{
    Korva::GameObject& gameObject = NewGameObject("Strings");
    // The text after the NUL character is lost on the way into the engine, so only the part before
    // it becomes the name.
    EXPECT_EQ("left", CallBindingCaseText("FrameCases", "NameWithNul", { WrapperOf(gameObject) }));
    EXPECT_EQ("[]", CallBindingCaseText("FrameCases", "NullName", { WrapperOf(gameObject) }));
    DestroyObjectHighLevel(&gameObject, true);
}

TEST(BindingFrame, UnregisteredInternalCallRaisesMissingMethod)
{
    const std::string result = CallBindingCaseText("Unregistered", "Call");
    // Only the start is compared, because the rest of the message is worded by the script runtime.
    EXPECT_EQ(0u, result.find("System.MissingMethodException(")) << result;
}

TEST(BindingFrame, ArraysOfReferencesHoldWrappersAndRefuseObjectsOfAnotherClass)
{
    // The runtime looks up an internal call when the script method is first used, so this comes
    // before the first call of the probe.
    mono_add_internal_call("CoreBindingTests.ArrayProbe::MakeTransforms", reinterpret_cast<const void*>(&ArrayProbe_MakeTransforms));
    Korva::GameObject& first = NewGameObject("ArrayFirst");
    Korva::GameObject& gone = NewGameObject("ArrayGone");
    // Read before the destruction, so that the test can later store an ID that names nothing.
    const int goneID = gone.GetComponentT<Transform>()->GetInstanceID();
    DestroyObjectHighLevel(&gone, true);

    gArrayReferences.clear();
    EXPECT_EQ("Transform[]", CallBindingCaseText("ArrayProbe", "Call")) << "an empty container gives an empty array";
    gArrayReferences.push_back(PPtr<Transform>(first.GetComponentT<Transform>()));
    // A reference of ID 0 and one to a destroyed object both become null elements. They are not
    // skipped, so three references give an array of length 3 with positions kept.
    gArrayReferences.push_back(PPtr<Transform>(0));
    gArrayReferences.push_back(PPtr<Transform>(goneID));
    EXPECT_EQ("Transform[ArrayFirst,null,null]", CallBindingCaseText("ArrayProbe", "Call"));
    // A reference can be built from any ID without a class test, so this one to a game object is
    // noticed only when the array is made.
    gArrayReferences.push_back(PPtr<Transform>(first.GetInstanceID()));
    // One mistyped entry fails the whole call, although the three before it were accepted a moment
    // ago.
    EXPECT_EQ("KorvaEngine.KorvaException(The object of instance ID " + std::to_string(first.GetInstanceID()) + " is a GameObject, not a Transform.)",
        CallBindingCaseText("ArrayProbe", "Call"));
    // The container outlives the test, so it is emptied before the object it refers to is
    // destroyed.
    gArrayReferences.clear();
    DestroyObjectHighLevel(&first, true);
}
