// The internal calls of KorvaEngine.Resources: objects listed by the resource manager, loaded by
// path and selected by script type (a game object stands for its component of the type); every
// live object of a type; the built-in resources; unloading one asset or every unused one.
#include "bindings/BaseClass/ResourcesBindings.h"

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Misc/ScriptingBuiltinResource.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoThreadStates.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/ICallString.h"
#include "Runtime/Scripting/ScriptObjectServices.h"
#include "Runtime/Scripting/ScriptingArray.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "bindings/AsyncOperation/AsyncOperationBindings.h"
#include "bindings/BaseClass/ScriptTypeMatch.h"

namespace
{
// An object matches when its wrapper's class is the type, derives from it or implements it.
class ScriptTypeFilter : public ResourceTypeFilter
{
public:
    // The class must not be null; both users pass the result of RequiredType.
    explicit ScriptTypeFilter(ScriptingClassPtr klass) : m_Class(klass) {}
    // The object itself is tried before its components, so asking for the game object class gives
    // the game object, while asking for Transform gives its transform. Null means no match, and
    // the manager then leaves the object out.
    Object* Select(Object& object) const override
    {
        if (IsOfScriptClass(object, m_Class))
            return &object;
        // Only a game object has components to search, and this test is also what makes the cast
        // below valid.
        if (object.GetClassID() != kGameObjectClassID)
            return nullptr;
        return FirstComponentOfScriptClass(static_cast<Korva::GameObject&>(object), m_Class);
    }

private:
    ScriptingClassPtr m_Class;
};

// Gives a class that is never null, because the raise leaves the internal call instead of
// returning. Call it before making anything that needs a destructor, since a raise runs none.
ScriptingClassPtr RequiredType(ScriptingObjectPtr systemTypeInstance)
{
    ScriptingClassPtr klass = systemTypeInstance != nullptr ? scripting_class_from_systemtypeinstance(systemTypeInstance) : nullptr;
    // Covers both a null type object and one for which no class is found.
    if (klass == nullptr)
        Scripting::RaiseArgumentException("Type can not be null.");
    return klass;
}

ScriptingArrayPtr Resources_CUSTOM_FindObjectsOfTypeAll(ScriptingObjectPtr type)
{
    SCRIPTINGAPI_THREAD_CHECK("FindObjectsOfTypeAll");
    // The widest of the searches: an object with hide flags that the scene search leaves out is
    // still listed here.
    return Scripting::FindObjectsOfType(type, Scripting::kFindAllObjects);
}

ScriptingObjectPtr Resources_CUSTOM_Load(ICallString path, ScriptingObjectPtr systemTypeInstance)
{
    SCRIPTINGAPI_THREAD_CHECK("Load");
    // The type is checked before the path is converted, so no string is alive if this raises.
    const ScriptTypeFilter filter(RequiredType(systemTypeInstance));
    ResourceManager* manager = GetResourceManagerPtr();
    // A missing manager, an unknown path and an object of another type all end as null, with no
    // exception.
    Object* found = manager != nullptr ? manager->Load(path.AsUTF8().c_str(), filter) : nullptr;
    return found != nullptr ? Scripting::ScriptingWrapperFor(found) : nullptr;
}

// Collects the engine objects first and makes script objects only afterwards. When nothing
// matches, or there is no manager, the script gets an empty array and not null.
ScriptingArrayPtr Resources_CUSTOM_LoadAll(ICallString path, ScriptingObjectPtr systemTypeInstance)
{
    SCRIPTINGAPI_THREAD_CHECK("LoadAll");
    ScriptingClassPtr klass = RequiredType(systemTypeInstance);
    const ScriptTypeFilter filter(klass);
    dynamic_array<Object*> found(kMemTempAlloc);
    if (ResourceManager* manager = GetResourceManagerPtr())
        manager->LoadAll(path.AsUTF8().c_str(), filter, found);
    // Internal calls run in the runtime's blocking state. The array is made and filled in the
    // running state, as each new wrapper is an allocation that may start a collection while the
    // array is in use.
    return InScriptRunningState([&] {
        // The element type is the requested class, so a request for TextAsset gives a TextAsset[]
        // even when it is empty.
        ScriptingArrayPtr array = mono_array_new(mono_domain_get(), klass, found.size());
        for (size_t i = 0; i < found.size(); ++i)
            SetScriptingArrayObjectElementImpl(array, (int)i, Scripting::ScriptingWrapperFor(found[i]));
        return array;
    });
}

ScriptingObjectPtr Resources_CUSTOM_GetBuiltinResource(ScriptingObjectPtr type, ICallString path)
{
    SCRIPTINGAPI_THREAD_CHECK("GetBuiltinResource");
    ScriptingClassPtr klass = type != nullptr ? scripting_class_from_systemtypeinstance(type) : nullptr;
    // A null type raises a null reference exception here, where Load and LoadAll raise an argument
    // exception.
    if (klass == nullptr)
        Scripting::RaiseNullExceptionObject(type);
    // The name goes out of scope before the raise, which runs no destructors.
    ScriptingObjectPtr found = nullptr;
    // Carries the outcome out of the block, so that the raise can wait until the string is gone.
    bool emptyName = true;
    {
        // Copies the text into a string of its own before the temporary conversion result is
        // destroyed at the end of the statement.
        const std::string name = path.AsUTF8().c_str();
        emptyName = name.empty();
        // An unknown name, or a class other than the resource's own, leaves found null and raises
        // nothing; even a base class of the resource finds nothing.
        if (!emptyName)
            found = GetScriptingBuiltinResource(klass, name);
    }
    if (emptyName)
        Scripting::RaiseArgumentException("Invalid path");
    return found;
}

// Assets are loaded by path only inside the editor.
ScriptingObjectPtr Resources_CUSTOM_LoadAssetAtPath(ICallString, ScriptingObjectPtr)
{
    SCRIPTINGAPI_THREAD_CHECK("LoadAssetAtPath");
    return nullptr;
}

void Resources_CUSTOM_UnloadAsset(ReadOnlyScriptingObjectOfType<Object> assetToUnload)
{
    SCRIPTINGAPI_THREAD_CHECK("UnloadAsset");
    // A null or destroyed asset arrives as a null pointer and is ignored.
    Scripting::UnloadAssetFromScripting(assetToUnload.GetPtr());
}

ScriptingObjectPtr Resources_CUSTOM_UnloadUnusedAssets()
{
    SCRIPTINGAPI_THREAD_CHECK("UnloadUnusedAssets");
    // Only starts the work: the script gets an operation to wait on, and the assets can still be
    // alive when this returns.
    return CreateScriptingAsyncOperation(UnloadUnusedAssetsOperation::UnloadUnusedAssets());
}
}

// Mono looks these calls up by name, so each string must match the script declaration exactly, and
// this must run before a script first uses one.
void RegisterResourcesICalls()
{
    mono_add_internal_call("KorvaEngine.Resources::FindObjectsOfTypeAll", reinterpret_cast<const void*>(&Resources_CUSTOM_FindObjectsOfTypeAll));
    mono_add_internal_call("KorvaEngine.Resources::Load", reinterpret_cast<const void*>(&Resources_CUSTOM_Load));
    mono_add_internal_call("KorvaEngine.Resources::LoadAll", reinterpret_cast<const void*>(&Resources_CUSTOM_LoadAll));
    mono_add_internal_call("KorvaEngine.Resources::GetBuiltinResource", reinterpret_cast<const void*>(&Resources_CUSTOM_GetBuiltinResource));
    mono_add_internal_call("KorvaEngine.Resources::LoadAssetAtPath", reinterpret_cast<const void*>(&Resources_CUSTOM_LoadAssetAtPath));
    mono_add_internal_call("KorvaEngine.Resources::UnloadAsset", reinterpret_cast<const void*>(&Resources_CUSTOM_UnloadAsset));
    mono_add_internal_call("KorvaEngine.Resources::UnloadUnusedAssets", reinterpret_cast<const void*>(&Resources_CUSTOM_UnloadUnusedAssets));
}
