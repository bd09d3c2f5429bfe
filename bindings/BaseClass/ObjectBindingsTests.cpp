// Tests of the KorvaEngine.Object internal calls as script code calls them: names, hide flags,
// the text form, identity and equality, cloning, instantiation, destruction, keeping across
// level loads and the searches by type.
#include "bindings/BindingTestEnvironment.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/ScriptingObjectArray.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

#include <algorithm>

namespace
{

// Frames of a tenth of a second each until the clock reads the time; game time follows the
// clock only in steps below the longest frame the time manager accepts.
void RunFramesUntil(double time)
{
    do
    {
        BindingTestEnvironment::Clock() = std::min(time, BindingTestEnvironment::Clock() + 0.1);
        GetTimeManager().Update();
        GetDelayedCallManager().Update(DelayedCallManager::kCallAtFrameStart);
        GetDelayedCallManager().Update(DelayedCallManager::kCallAfterFrameUpdate);
    } while (BindingTestEnvironment::Clock() < time);
}
}

TEST(ObjectBindings, NamesHideFlagsAndTextForm)
{
    EXPECT_EQ("name=First;renamed=Renamed;componentName=Renamed;text=Renamed (KorvaEngine.GameObject);"
              "transformText=Renamed (KorvaEngine.Transform);hideFlags=None;hideFlagsSet=DontSave",
        CallBindingCaseText("ObjectCases", "NamesHideFlagsAndText"));
}

TEST(ObjectBindings, OneWrapperPerObjectAndEqualityFollowsTheEngineObject)
{
    EXPECT_EQ("sameWrapper=true;equal=true;different=false;notEqual=true;nullIsNull=true;liveIsTrue=true;"
              "destroyedEqualsNull=true;nullEqualsDestroyed=true;destroyedIsFalse=false;destroyedText=null;hash=true",
        CallBindingCaseText("ObjectCases", "IdentityAndEquality"));
}

TEST(ObjectBindings, CloneAndInstantiateCopyTheHierarchy)
{
    EXPECT_EQ("cloneName=Source(Clone);cloneIsNew=true;clonePosition=(1,2,3);cloneChild=Child;childIsCopy=true;"
              "placedPosition=(4,5,6);placedRotation=(0,0,1,0);componentClone=Child(Clone);"
              "nullSource=System.ArgumentException(The thing you want to instantiate is null.);"
              "destroyedSource=System.NullReferenceException()",
        CallBindingCaseText("ObjectCases", "CloneAndInstantiate"));
}

TEST(ObjectBindings, NullAndDestroyedArgumentsOfDestroyAndKeepDoNothing)
{
    EXPECT_EQ("destroyNull=no exception;destroyObjectNull=no exception;destroyImmediateNull=no exception;"
              "destroyImmediateGone=no exception;keepNull=no exception;keepGone=no exception",
        CallBindingCaseText("ObjectCases", "NullArgumentsDoNothing"));
}

TEST(ObjectBindings, DestroyDisablesBehavioursAtOnceAndDestroysAtTheNextPass)
{
    const double start = BindingTestEnvironment::Clock();
    RunFramesUntil(start + 0.1);
    MonoString* name = MonoStringNew("Doomed");
    const int gameObjectID = CallBindingCaseInt("ObjectCases", "DestroyWithoutDelay", { name });
    ASSERT_NE(0, gameObjectID) << "the behaviours of the game object and its child stay enabled";
    EXPECT_NE(nullptr, Object::IDToPointer(gameObjectID));
    RunFramesUntil(start + 0.2);
    EXPECT_EQ(nullptr, Object::IDToPointer(gameObjectID));

    Korva::GameObject& owner = CreateGameObject("Later", "Transform", "Camera", nullptr);
    Korva::Component* camera = owner.QueryComponentExactTypeImplementation(kCameraClassID);
    ASSERT_NE(nullptr, camera);
    const int cameraID = camera->GetInstanceID();
    float delay = 2.0F;
    MonoObject* stillEnabled = CallBindingCase("ObjectCases", "DestroyAfter", { Scripting::ScriptingWrapperFor(camera), &delay });
    ASSERT_NE(nullptr, stillEnabled);
    EXPECT_TRUE(*static_cast<bool*>(mono_object_unbox(stillEnabled))) << "a delayed destroy disables nothing at once";
    RunFramesUntil(start + 1.5);
    EXPECT_NE(nullptr, Object::IDToPointer(cameraID));
    RunFramesUntil(start + 2.5);
    EXPECT_EQ(nullptr, Object::IDToPointer(cameraID));
    EXPECT_EQ(1, owner.GetComponentCount()) << "the camera is gone from its game object";
    DestroyObjectHighLevel(&owner, true);
}

TEST(ObjectBindings, DontDestroyOnLoadKeepsTheObject)
{
    MonoString* name = MonoStringNew("Kept");
    const int keptID = CallBindingCaseInt("ObjectCases", "Keep", { name });
    const dynamic_array<PPtr<Object> >& kept = gLoadLevel.m_DontDestroyOnLoad;
    EXPECT_TRUE(std::find(kept.begin(), kept.end(), PPtr<Object>(keptID)) != kept.end());
    DestroyObjectHighLevel(Object::IDToPointer(keptID), true);
}

TEST(ObjectBindings, FindObjectsOfTypeGivesActiveSceneObjectsInInstanceIDOrder)
{
    LogRecorder log;
    // Objects made at run time have negative instance IDs, each lower than the one before.
    EXPECT_EQ("scene=Camera[FindB,FindA];ascending=true;sceneAlias=Camera[FindB,FindA];"
              "includingAssets=Camera[FindOff,FindB,FindA];typed=Camera;notEngineType=null;generic=FindB",
        CallBindingCaseText("ObjectCases", "FindByType"));
    const std::vector<LogRecorder::Entry> entries = log.Entries();
    ASSERT_EQ(1u, entries.size());
    EXPECT_EQ("FindAllObjectsOfType: The type has to be derived from KorvaEngine.Object. Type is String.\n", entries[0].message);
}

namespace
{
// Runs as internal calls run, in the runtime's blocking state. It makes script objects until
// collections have started inside the making of one of them, count times: the nursery fills
// up and the allocation itself collects. Answers how many collections did start in here.
int CollectWhileMakingScriptObjects(int count)
{
    const int before = mono_gc_collection_count(0);
    const int kMostObjects = 50000000;
    for (int made = 0; made < kMostObjects && mono_gc_collection_count(0) - before < count; ++made)
    {
        if (made % 3 == 0)
            Scripting::InstantiateScriptingWrapperForClassID(kGameObjectClassID);
        else if (made % 3 == 1)
            Scripting::NewScriptingObjectArray(mono_get_object_class(), 4);
        else
            MonoStringNew("made inside an engine call");
    }
    // A wrapper bound after all those collections still names its object.
    Korva::GameObject& made = CreateGameObject("Collected", "Transform", nullptr);
    ScriptingObjectPtr wrapper = Scripting::ScriptingWrapperFor(&made);
    const bool wrapperRight = wrapper != nullptr && Scripting::GetInstanceIDFromScriptingWrapper(wrapper) == made.GetInstanceID();
    DestroyObjectHighLevel(&made, true);
    return wrapperRight ? mono_gc_collection_count(0) - before : -1;
}
}

TEST(ObjectBindings, CollectionsThatStartInsideAnEngineCallLetItMakeScriptObjects)
{
    mono_add_internal_call("CoreBindingTests.ManyObjectsCases::CollectWhileMakingScriptObjects", reinterpret_cast<const void*>(&CollectWhileMakingScriptObjects));
    int count = 5;
    EXPECT_LE(5, CallBindingCaseInt("ManyObjectsCases", "CallCollectingEngineCall", { &count }));
}

TEST(ObjectBindings, HalfAMillionCopiesWithCollectionsInsideEngineCalls)
{
    // Forced collections between the copies, and the ones the allocations start by themselves
    // while the engine makes wrappers inside Instantiate and FindObjectsOfType.
    const struct { const char* name; int count; int forceEvery; } kCases[] = {
        { "natural collections only", 500000, 0 },
        { "a forced collection every 50000 copies", 500000, 50000 },
    };
    for (const auto& row : kCases)
    {
        int count = row.count;
        int forceEvery = row.forceEvery;
        EXPECT_EQ(row.count, CallBindingCaseInt("ManyObjectsCases", "InstantiateFindAndDestroy", { &count, &forceEvery })) << row.name;
    }
}
