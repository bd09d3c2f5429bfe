// The internal calls of KorvaEngine.AssetBundleCreateRequest and KorvaEngine.AssetBundle:
// bundles opened from bytes in the background or from an uncompressed file at once, and the
// assets inside them found by name (A-Z matched lower-cased) and script type, loaded at once or
// on the background loader, and unloaded with or without the objects loaded from them.
#include "bindings/AssetBundle/AssetBundleBindings.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Misc/AssetBundleCreateRequest.h"
#include "Runtime/Misc/AssetBundleUtility.h"
#include "Runtime/Misc/PreloadLevelOperation.h"
#include "Runtime/Mono/InternalCallTable.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoThreadStates.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/ScriptingArray.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "bindings/AsyncOperation/AsyncOperationBindings.h"
#include "bindings/BaseClass/ScriptTypeMatch.h"

namespace
{
typedef ScriptingObjectWithIntPtrField<AsyncOperation> ScriptBundleOperation;
typedef ReadOnlyScriptingObjectOfType<AssetBundle> ScriptAssetBundle;

// A bundle entry matches a script type through its wrapper's class; a game object entry also
// gives its first component of the type.
class ScriptClassBundleFilter : public AssetBundleTypeFilter
{
public:
    explicit ScriptClassBundleFilter(ScriptingClassPtr klass) : m_Class(klass) {}
    bool Matches(Object& object) const override { return IsOfScriptClass(object, m_Class); }
    Object* FirstComponent(Korva::GameObject& gameObject) const override { return FirstComponentOfScriptClass(gameObject, m_Class); }

private:
    ScriptingClassPtr m_Class;
};

// The frame's null exception for a missing type, raised before anything is held.
ScriptingClassPtr RequiredBundleType(ScriptingObjectPtr type)
{
    ScriptingClassPtr klass = type != nullptr ? scripting_class_from_systemtypeinstance(type) : nullptr;
    if (klass == nullptr)
        Scripting::RaiseNullExceptionObject(type);
    return klass;
}

const CommonScriptingClasses* CommonClasses()
{
    MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr ? &manager->GetCommonClasses() : nullptr;
}

// Only CreateFromMemory makes these handles, always with an operation; a handle made any other
// way has an empty field and raises the null exception rather than being read through.
AssetBundleCreateRequest& CreateRequestOf(ScriptBundleOperation self)
{
    return static_cast<AssetBundleCreateRequest&>(self.GetReference());
}

ScriptingObjectPtr AssetBundleCreateRequest_Get_Custom_PropAssetBundle(ScriptBundleOperation self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_assetBundle");
    return Scripting::ScriptingWrapperFor(CreateRequestOf(self).GetAssetBundle());
}

void AssetBundleCreateRequest_CUSTOM_DisableCompatibilityChecks(ScriptBundleOperation self)
{
    SCRIPTINGAPI_THREAD_CHECK("DisableCompatibilityChecks");
    CreateRequestOf(self).SetEnableCompatibilityChecks(false);
}

ScriptingObjectPtr AssetBundle_CUSTOM_CreateFromMemory(MonoArray* bytes)
{
    SCRIPTINGAPI_THREAD_CHECK("CreateFromMemory");
    if (bytes == nullptr)
        return nullptr;
    const uint8_t* data = reinterpret_cast<const uint8_t*>(mono_array_addr_with_size(bytes, 1, 0));
    AssetBundleCreateRequest* request = KORVA_NEW(AssetBundleCreateRequest, kMemFile)(data, mono_array_length(bytes));
    const CommonScriptingClasses* classes = CommonClasses();
    return CreateScriptingAsyncOperation(request, classes != nullptr ? classes->assetBundleCreateRequest : nullptr);
}

ScriptingObjectPtr AssetBundle_CUSTOM_CreateFromFile(ICallString path)
{
    SCRIPTINGAPI_THREAD_CHECK("CreateFromFile");
    return Scripting::ScriptingWrapperFor(ExtractAssetBundle(path.AsUTF8()));
}

ScriptingObjectPtr AssetBundle_Get_Custom_PropMainAsset(ScriptAssetBundle self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_mainAsset");
    return Scripting::ScriptingWrapperFor(LoadMainObjectFromAssetBundle(*self));
}

ScriptingBool AssetBundle_CUSTOM_Contains(ScriptAssetBundle self, ICallString name)
{
    SCRIPTINGAPI_THREAD_CHECK("Contains");
    AssetBundle& bundle = *self;
    const AssetBundle::range entries = bundle.GetPathRange(name.AsUTF8());
    return entries.first != entries.second ? 1 : 0;
}

ScriptingObjectPtr AssetBundle_CUSTOM_Load(ScriptAssetBundle self, ICallString name, ScriptingObjectPtr type)
{
    SCRIPTINGAPI_THREAD_CHECK("Load");
    ScriptingClassPtr klass = RequiredBundleType(type);
    AssetBundle& bundle = *self;
    return Scripting::ScriptingWrapperFor(LoadNamedObjectFromAssetBundle(bundle, name.AsUTF8(), ScriptClassBundleFilter(klass)));
}

// The type is only kept for the script side, which loads the asset by name and type once the
// operation is done.
ScriptingObjectPtr AssetBundle_CUSTOM_LoadAsync(ScriptAssetBundle self, ICallString name, ScriptingObjectPtr type)
{
    SCRIPTINGAPI_THREAD_CHECK("LoadAsync");
    AssetBundle& bundle = *self;
    const CommonScriptingClasses* classes = CommonClasses();
    ScriptingObjectPtr request = CreateScriptingAsyncOperation(PreloadLevelOperation::LoadAssetBundle(bundle, name.AsUTF8()),
        classes != nullptr ? classes->assetBundleRequest : nullptr);
    if (request == nullptr)
        return nullptr;
    ScriptingObjectPtr bundleWrapper = Scripting::ScriptingWrapperFor(&bundle);
    InScriptRunningState([&] {
        MonoClass* klass = mono_object_get_class(request);
        mono_field_set_value(request, mono_class_get_field_from_name(klass, "m_AssetBundle"), bundleWrapper);
        mono_field_set_value(request, mono_class_get_field_from_name(klass, "m_Path"), name.str);
        mono_field_set_value(request, mono_class_get_field_from_name(klass, "m_Type"), type);
    });
    return request;
}

ScriptingArrayPtr AssetBundle_CUSTOM_LoadAll(ScriptAssetBundle self, ScriptingObjectPtr type)
{
    SCRIPTINGAPI_THREAD_CHECK("LoadAll");
    ScriptingClassPtr klass = RequiredBundleType(type);
    AssetBundle& bundle = *self;
    const CommonScriptingClasses* classes = CommonClasses();
    if (classes == nullptr)
        return nullptr;
    AssetBundleObjects found(kMemTempAlloc);
    LoadAllFromAssetBundle(bundle, ScriptClassBundleFilter(klass), found);
    return InScriptRunningState([&] {
        ScriptingArrayPtr array = mono_array_new(mono_domain_get(), classes->engineObject, found.size());
        for (size_t i = 0; i < found.size(); ++i)
            SetScriptingArrayObjectElementImpl(array, (int)i, Scripting::ScriptingWrapperFor(found[i]));
        return array;
    });
}

void AssetBundle_CUSTOM_Unload(ScriptAssetBundle self, ScriptingBool unloadAllLoadedObjects)
{
    SCRIPTINGAPI_THREAD_CHECK("Unload");
    UnloadAssetBundle(*self, unloadAllLoadedObjects != 0);
}

const char* const s_AssetBundleBindings_IcallNames[] = {
    "KorvaEngine.AssetBundleCreateRequest::get_assetBundle",
    "KorvaEngine.AssetBundleCreateRequest::DisableCompatibilityChecks",
    "KorvaEngine.AssetBundle::CreateFromMemory",
    "KorvaEngine.AssetBundle::CreateFromFile",
    "KorvaEngine.AssetBundle::get_mainAsset",
    "KorvaEngine.AssetBundle::Contains",
    "KorvaEngine.AssetBundle::Load",
    "KorvaEngine.AssetBundle::LoadAsync",
    "KorvaEngine.AssetBundle::LoadAll",
    "KorvaEngine.AssetBundle::Unload",
};

const void* const s_AssetBundleBindings_IcallFuncs[] = {
    reinterpret_cast<const void*>(&AssetBundleCreateRequest_Get_Custom_PropAssetBundle),
    reinterpret_cast<const void*>(&AssetBundleCreateRequest_CUSTOM_DisableCompatibilityChecks),
    reinterpret_cast<const void*>(&AssetBundle_CUSTOM_CreateFromMemory),
    reinterpret_cast<const void*>(&AssetBundle_CUSTOM_CreateFromFile),
    reinterpret_cast<const void*>(&AssetBundle_Get_Custom_PropMainAsset),
    reinterpret_cast<const void*>(&AssetBundle_CUSTOM_Contains),
    reinterpret_cast<const void*>(&AssetBundle_CUSTOM_Load),
    reinterpret_cast<const void*>(&AssetBundle_CUSTOM_LoadAsync),
    reinterpret_cast<const void*>(&AssetBundle_CUSTOM_LoadAll),
    reinterpret_cast<const void*>(&AssetBundle_CUSTOM_Unload),
};
}

void ExportAssetBundleBindings()
{
    AddInternalCalls(s_AssetBundleBindings_IcallNames, s_AssetBundleBindings_IcallFuncs);
}
