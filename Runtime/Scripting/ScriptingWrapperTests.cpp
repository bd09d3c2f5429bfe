// Tests of script wrappers against "KorvaEngine.dll": the field layout the engine relies on,
// one wrapper per object, binding, script equality, tracked references, the class-ID map and
// script arrays.
#include "Runtime/Scripting/ScriptingWrapper.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoTestEnvironment.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingArray.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/TextAsset.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace
{
MonoClass* EngineClass(const char* name)
{
    return MonoTestEnvironment::Manager().GetMonoClass(name, "KorvaEngine");
}

MonoClass* WrapperGameClass(const char* name)
{
    return MonoTestEnvironment::Manager().GetMonoClass(name, "GameScripts");
}

template<class T>
T* Make()
{
    return static_cast<T*>(Object::Produce(T::GetClassIDStatic(), 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
}

// A wrapper as script code makes one with the new operator: not yet bound to anything.
MonoObject* UnboundWrapper(const char* className, int instanceID)
{
    MonoObject* wrapper = mono_object_new(mono_domain_get(), EngineClass(className));
    Scripting::SetInstanceIDOnScriptingWrapper(wrapper, instanceID);
    return wrapper;
}
}

TEST(ScriptingWrapper, LayoutIsTheOneTheEngineAssemblyDeclares)
{
    MonoClass* base = EngineClass("Object");
    ASSERT_NE(nullptr, base);
    void* iterator = nullptr;
    MonoClassField* first = mono_class_get_fields(base, &iterator);
    MonoClassField* second = mono_class_get_fields(base, &iterator);
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    EXPECT_STREQ("m_InstanceID", mono_field_get_name(first));
    EXPECT_STREQ("m_CachedPtr", mono_field_get_name(second));
    EXPECT_EQ((uint32_t)Scripting::kWrapperInstanceIDOffset, mono_field_get_offset(first));
    EXPECT_EQ((uint32_t)Scripting::kWrapperCachedPtrOffset, mono_field_get_offset(second));
    EXPECT_EQ(MONO_TYPE_I4, mono_type_get_type(mono_field_get_type(first)));
    EXPECT_EQ(MONO_TYPE_I, mono_type_get_type(mono_field_get_type(second)));
    // Every engine class's script class inherits the two fields at the same offsets.
    MonoClassField* derived = mono_class_get_field_from_name(EngineClass("RenderTexture"), "m_CachedPtr");
    ASSERT_NE(nullptr, derived);
    EXPECT_EQ((uint32_t)Scripting::kWrapperCachedPtrOffset, mono_field_get_offset(derived));
}

TEST(ScriptingWrapper, FieldsOfNullWrapperReadAsNone)
{
    EXPECT_EQ(0, Scripting::GetInstanceIDFromScriptingWrapper(nullptr));
    EXPECT_EQ(nullptr, Scripting::GetCachedPtrFromScriptingWrapper(nullptr));
    Scripting::SetInstanceIDOnScriptingWrapper(nullptr, 5);
    Scripting::SetCachedPtrOnScriptingWrapper(nullptr, nullptr);
    EXPECT_EQ(nullptr, Scripting::ScriptingObjectNULL(EngineClass("Object")));
}

TEST(ScriptingWrapper, OneWrapperPerObjectBoundToIt)
{
    TextAsset* asset = Make<TextAsset>();
    ASSERT_NE(nullptr, asset);
    MonoObject* wrapper = Scripting::ScriptingWrapperFor(asset);
    ASSERT_NE(nullptr, wrapper);
    EXPECT_EQ(EngineClass("TextAsset"), mono_object_get_class(wrapper));
    EXPECT_EQ(wrapper, Scripting::ScriptingWrapperFor(asset));
    EXPECT_EQ(wrapper, Scripting::GetScriptingWrapperForInstanceID(asset->GetInstanceID()));
    EXPECT_EQ(asset, Scripting::GetCachedPtrFromScriptingWrapper(wrapper));
    EXPECT_EQ(asset->GetInstanceID(), Scripting::GetInstanceIDFromScriptingWrapper(wrapper));

    // Script code reads the same instance ID through the declared field.
    MonoMethod* getInstanceID = mono_class_get_method_from_name(EngineClass("Object"), "GetInstanceID", 0);
    MonoObject* exception = nullptr;
    MonoObject* boxed = mono_runtime_invoke(getInstanceID, wrapper, nullptr, &exception);
    ASSERT_EQ(nullptr, exception);
    EXPECT_EQ(asset->GetInstanceID(), *static_cast<int*>(mono_object_unbox(boxed)));

    // A wrapper made elsewhere does not replace the bound one.
    MonoObject* other = UnboundWrapper("TextAsset", 0);
    EXPECT_EQ(wrapper, Scripting::ConnectScriptingWrapperToObject(other, asset));
    EXPECT_EQ(nullptr, Scripting::GetCachedPtrFromScriptingWrapper(other));
    DestroySingleObject(asset);
}

TEST(ScriptingWrapper, ThreadsRacingToWrapOneObjectGetOneWrapper)
{
    TextAsset* asset = Make<TextAsset>();
    const int kThreads = 4;
    MonoObject* answers[kThreads] = {};
    std::atomic<int> ready(0);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
    {
        threads.emplace_back([&, i]() {
            void* handle = AttachMonoThread(mono_get_root_domain());
            ready.fetch_add(1);
            while (ready.load() < kThreads) {}
            answers[i] = Scripting::ScriptingWrapperFor(asset);
            DetachMonoThread(handle);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    ASSERT_NE(nullptr, answers[0]);
    for (int i = 1; i < kThreads; ++i)
        EXPECT_EQ(answers[0], answers[i]) << i;
    EXPECT_EQ(answers[0], Scripting::ScriptingWrapperFor(asset));
    EXPECT_EQ(asset, Scripting::GetCachedPtrFromScriptingWrapper(answers[0]));
    DestroySingleObject(asset);
}

TEST(ScriptingWrapper, ScriptComponentGetsNoClassWrapper)
{
    MonoBehaviour* behaviour = Make<MonoBehaviour>();
    ASSERT_NE(nullptr, behaviour);
    EXPECT_EQ(nullptr, Scripting::ScriptingWrapperFor(behaviour));
    EXPECT_EQ(nullptr, Scripting::ScriptingWrapperFor(nullptr));
    EXPECT_EQ(nullptr, Scripting::GetScriptingWrapperForInstanceID(0));
    DestroySingleObject(behaviour);
}

TEST(ScriptingWrapper, DestroyedObjectDropsItsWrapper)
{
    TextAsset* asset = Make<TextAsset>();
    MonoObject* wrapper = Scripting::ScriptingWrapperFor(asset);
    const int instanceID = asset->GetInstanceID();
    ASSERT_NE(nullptr, Scripting::GetCachedPtrFromScriptingWrapper(wrapper));
    DestroySingleObject(asset);
    EXPECT_EQ(nullptr, Scripting::GetCachedPtrFromScriptingWrapper(wrapper));
    EXPECT_EQ(instanceID, Scripting::GetInstanceIDFromScriptingWrapper(wrapper));
    EXPECT_TRUE(Scripting::CompareBaseObjects(wrapper, nullptr));
}

TEST(ScriptingWrapper, ObjectReleasesAWrapperItDropsOrReplaces)
{
    TextAsset* asset = Make<TextAsset>();
    MonoObject* first = UnboundWrapper("TextAsset", asset->GetInstanceID());
    Scripting::SetCachedPtrOnScriptingWrapper(first, asset);
    asset->SetCachedScriptingObject(first);
    MonoObject* second = UnboundWrapper("TextAsset", asset->GetInstanceID());
    Scripting::SetCachedPtrOnScriptingWrapper(second, asset);
    asset->SetCachedScriptingObject(second);
    EXPECT_EQ(nullptr, Scripting::GetCachedPtrFromScriptingWrapper(first));
    EXPECT_EQ(second, Scripting::GetCachedScriptingObject(asset));
    EXPECT_EQ(asset, Scripting::GetCachedPtrFromScriptingWrapper(second));

    Scripting::SetCachedScriptingObject(asset, nullptr);
    EXPECT_EQ(nullptr, Scripting::GetCachedPtrFromScriptingWrapper(second));
    EXPECT_EQ(nullptr, asset->GetCachedScriptingObject());
    // A dropped wrapper can be bound again.
    EXPECT_EQ(second, Scripting::ConnectScriptingWrapperToObject(second, asset));
    EXPECT_EQ(asset, Scripting::GetCachedPtrFromScriptingWrapper(second));
    DestroySingleObject(asset);
    EXPECT_EQ(nullptr, Scripting::GetCachedPtrFromScriptingWrapper(second));
}

TEST(ScriptingWrapper, EqualityFollowsTheLivingObjects)
{
    TextAsset* first = Make<TextAsset>();
    TextAsset* second = Make<TextAsset>();
    MonoBehaviour* behaviour = Make<MonoBehaviour>();
    MonoObject* firstWrapper = Scripting::ScriptingWrapperFor(first);
    MonoObject* secondWrapper = Scripting::ScriptingWrapperFor(second);
    MonoObject* firstByID = UnboundWrapper("TextAsset", first->GetInstanceID());
    MonoObject* missing = UnboundWrapper("TextAsset", -1000000);
    MonoObject* behaviourByID = UnboundWrapper("Object", behaviour->GetInstanceID());

    const struct { const char* name; MonoObject* lhs; MonoObject* rhs; bool equal; } cases[] = {
        { "two null references", nullptr, nullptr, true },
        { "living object and null", firstWrapper, nullptr, false },
        { "null and living object", nullptr, firstWrapper, false },
        { "bound wrapper and one holding only its instance ID", firstWrapper, firstByID, true },
        { "two living objects", firstWrapper, secondWrapper, false },
        { "wrapper of no object and null", missing, nullptr, true },
        { "wrapper of no object and a living one", missing, firstWrapper, false },
        { "unbound wrapper of a script component and null", behaviourByID, nullptr, true },
        { "the same wrapper", secondWrapper, secondWrapper, true },
    };
    for (const auto& row : cases)
        EXPECT_EQ(row.equal, Scripting::CompareBaseObjects(row.lhs, row.rhs)) << row.name;

    DestroySingleObject(first);
    DestroySingleObject(second);
    DestroySingleObject(behaviour);
}

TEST(ScriptingWrapper, TrackedReferenceKeepsOneScriptObject)
{
    EXPECT_EQ(nullptr, Scripting::TrackedReferenceBaseToScriptingObject(nullptr, WrapperGameClass("TrackedThing")));
    TrackedReferenceBase record;
    {
        // A class without a field for the record would have its object overwritten.
        TrackedReferenceBase refused;
        testing::internal::CaptureStdout();
        EXPECT_EQ(nullptr, Scripting::TrackedReferenceBaseToScriptingObject(&refused, WrapperGameClass("UntrackedThing")));
        EXPECT_NE(std::string::npos, testing::internal::GetCapturedStdout().find("has no field to hold a native record"));
        EXPECT_EQ(0u, refused.m_MonoObjectReference);
    }
    MonoObject* object = Scripting::TrackedReferenceBaseToScriptingObject(&record, WrapperGameClass("TrackedThing"));
    ASSERT_NE(nullptr, object);
    EXPECT_NE(0u, record.m_MonoObjectReference);
    void* stored = nullptr;
    memcpy(&stored, reinterpret_cast<char*>(object) + Scripting::kFirstFieldOffset, sizeof(stored));
    EXPECT_EQ(&record, stored);
    EXPECT_EQ(object, Scripting::TrackedReferenceBaseToScriptingObject(&record, WrapperGameClass("TrackedThing")));
    scripting_gchandle_free(record.m_MonoObjectReference);
}

TEST(ScriptingManager, ClassIDMapShowsEngineClassesAsTheirNearestScriptClass)
{
    ScriptingManager& manager = GetScriptingManager();
    MonoClass* engineObject = EngineClass("Object");
    MonoClass* textAsset = EngineClass("TextAsset");
    ASSERT_NE(nullptr, textAsset);
    EXPECT_EQ(textAsset, manager.ClassIDToScriptingClass(kTextAssetClassID));
    EXPECT_EQ(textAsset, Scripting::ClassIDToScriptingType(kTextAssetClassID));
    // NamedObject has no script class of its own name.
    EXPECT_EQ(engineObject, manager.ClassIDToScriptingClass(kNamedObjectClassID));
    EXPECT_EQ(kObjectClassID, manager.ClassIDForScriptingClass(engineObject));
    EXPECT_EQ(kTextAssetClassID, manager.ClassIDForScriptingClass(textAsset));
    EXPECT_EQ(kMonoBehaviourClassID, manager.ClassIDForScriptingClass(EngineClass("MonoBehaviour")));
    EXPECT_EQ(nullptr, manager.ClassIDToScriptingClass(-1));
    EXPECT_EQ(nullptr, manager.ClassIDToScriptingClass(1 << 20));

    const struct { const char* name; MonoClass* klass; int classID; } cases[] = {
        { "user script component", WrapperGameClass("Foo"), kMonoBehaviourClassID },
        { "user scriptable object", WrapperGameClass("ScriptableThing"), kMonoBehaviourClassID },
        { "user class of no engine base", WrapperGameClass("NotAScript"), -1 },
        { "engine class", textAsset, kTextAssetClassID },
        { "null", nullptr, -1 },
    };
    for (const auto& row : cases)
    {
        EXPECT_EQ(row.classID, Scripting::GetClassIDFromScriptingClass(row.klass)) << row.name;
        if (row.klass != nullptr && row.klass != textAsset)
        {
            EXPECT_EQ(-1, manager.ClassIDForScriptingClass(row.klass)) << row.name;
        }
    }
}

TEST(ScriptingManager, CreateInstanceRunsNoConstructor)
{
    MonoClass* counted = WrapperGameClass("CountedConstructor");
    MonoClassField* count = mono_class_get_field_from_name(counted, "s_Count");
    int before = -1;
    MonoTestEnvironment::ReadStaticField(counted, count, &before);
    EXPECT_EQ(nullptr, GetScriptingManager().CreateInstance(nullptr));
    MonoObject* instance = GetScriptingManager().CreateInstance(counted);
    ASSERT_NE(nullptr, instance);
    EXPECT_EQ(counted, mono_object_get_class(instance));
    int after = -1;
    MonoTestEnvironment::ReadStaticField(counted, count, &after);
    EXPECT_EQ(before, after);
}

TEST(ScriptingArray, StringListsBecomeScriptArraysInOrder)
{
    const std::vector<KorvaStr> names { "alpha", "", "\xc3\xbc" "ber" };
    MonoArray* array = Scripting::StringVectorToMono(names);
    ASSERT_EQ(3u, mono_array_length(array));
    EXPECT_EQ(mono_get_string_class(), mono_class_get_element_class(mono_object_get_class(reinterpret_cast<MonoObject*>(array))));
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(std::string(names[i].c_str()), MonoStringToCpp(GetScriptingArrayStringElementNoRefImpl(array, (int)i))) << i;
    EXPECT_EQ(GetScriptingArrayStringStartImpl(array) + 2, GetScriptingArrayStringElementImpl(array, 2));
    EXPECT_EQ(reinterpret_cast<char*>(array) + 32, reinterpret_cast<char*>(GetScriptingArrayStringStartImpl(array)));

    MonoString* replacement = MonoStringNew("gamma");
    SetScriptingArrayStringElementImpl(array, 1, replacement);
    EXPECT_EQ(replacement, GetScriptingArrayStringElementNoRefImpl(array, 1));
    SetScriptingArrayObjectElementImpl(array, 0, nullptr);
    EXPECT_EQ(nullptr, GetScriptingArrayObjectElementNoRefImpl(array, 0));

    const std::vector<std::string> standard { "one" };
    EXPECT_EQ("one", MonoStringToCpp(GetScriptingArrayStringElementNoRefImpl(Scripting::StringVectorToMono(standard), 0)));
}
