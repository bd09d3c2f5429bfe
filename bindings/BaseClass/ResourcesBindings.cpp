// The internal calls of KorvaEngine.Resources: objects listed by the resource manager, loaded by
// path and selected by script type; a game object stands for its component of the type.
#include "bindings/BaseClass/ResourcesBindings.h"

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoThreadStates.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/ICallString.h"
#include "Runtime/Scripting/ScriptObjectServices.h"
#include "Runtime/Scripting/ScriptingArray.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

namespace
{
// An object matches when its wrapper's class is the type, derives from it or implements it.
class ScriptTypeFilter : public ResourceTypeFilter
{
public:
    explicit ScriptTypeFilter(ScriptingClassPtr klass) : m_Class(klass) {}
    Object* Select(Object& object) const override
    {
        ScriptingObjectPtr wrapper = Scripting::ScriptingWrapperFor(&object);
        if (wrapper == nullptr)
            return nullptr;
        if (mono_class_is_subclass_of(mono_object_get_class(wrapper), m_Class, true))
            return &object;
        if (object.GetClassID() != kGameObjectClassID)
            return nullptr;
        ScriptingObjectPtr component = Scripting::ScriptingGetComponentOfType(static_cast<Korva::GameObject&>(object), m_Class);
        return component != nullptr ? static_cast<Object*>(Scripting::GetCachedPtrFromScriptingWrapper(component)) : nullptr;
    }

private:
    ScriptingClassPtr m_Class;
};

ScriptingClassPtr RequiredType(ScriptingObjectPtr systemTypeInstance)
{
    ScriptingClassPtr klass = systemTypeInstance != nullptr ? scripting_class_from_systemtypeinstance(systemTypeInstance) : nullptr;
    if (klass == nullptr)
        Scripting::RaiseArgumentException("Type can not be null.");
    return klass;
}

ScriptingObjectPtr Resources_CUSTOM_Load(ICallString path, ScriptingObjectPtr systemTypeInstance)
{
    SCRIPTINGAPI_THREAD_CHECK("Load");
    const ScriptTypeFilter filter(RequiredType(systemTypeInstance));
    ResourceManager* manager = GetResourceManagerPtr();
    Object* found = manager != nullptr ? manager->Load(path.AsUTF8().c_str(), filter) : nullptr;
    return found != nullptr ? Scripting::ScriptingWrapperFor(found) : nullptr;
}

ScriptingArrayPtr Resources_CUSTOM_LoadAll(ICallString path, ScriptingObjectPtr systemTypeInstance)
{
    SCRIPTINGAPI_THREAD_CHECK("LoadAll");
    ScriptingClassPtr klass = RequiredType(systemTypeInstance);
    const ScriptTypeFilter filter(klass);
    dynamic_array<Object*> found(kMemTempAlloc);
    if (ResourceManager* manager = GetResourceManagerPtr())
        manager->LoadAll(path.AsUTF8().c_str(), filter, found);
    return InScriptRunningState([&] {
        ScriptingArrayPtr array = mono_array_new(mono_domain_get(), klass, found.size());
        for (size_t i = 0; i < found.size(); ++i)
            SetScriptingArrayObjectElementImpl(array, (int)i, Scripting::ScriptingWrapperFor(found[i]));
        return array;
    });
}
}

void ExportBaseClass()
{
    mono_add_internal_call("KorvaEngine.Resources::Load", reinterpret_cast<const void*>(&Resources_CUSTOM_Load));
    mono_add_internal_call("KorvaEngine.Resources::LoadAll", reinterpret_cast<const void*>(&Resources_CUSTOM_LoadAll));
}
