// The built-in resource lookup by script type: the type's engine class ID selects the row, and
// the wrapper's class decides whether the script may have it.
#include "Runtime/Misc/ScriptingBuiltinResource.h"

#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

ScriptingObjectPtr GetScriptingBuiltinResourceFromManager(BuiltinResourceManager& manager, ScriptingClassPtr type, const std::string& name)
{
    if (name.empty())
        Scripting::RaiseArgumentException("Invalid path");
    const int classID = type != nullptr ? Scripting::GetClassIDFromScriptingClass(type) : -1;
    Object* resource = classID != -1 ? manager.GetResource(classID, name) : nullptr;
    ScriptingObjectPtr wrapper = Scripting::ScriptingWrapperFor(resource);
    if (wrapper == nullptr || !mono_class_is_subclass_of(mono_object_get_class(wrapper), type, false))
        return nullptr;
    return wrapper;
}

ScriptingObjectPtr GetScriptingBuiltinResource(ScriptingClassPtr type, const std::string& name)
{
    BuiltinResourceManager* manager = GetBuiltinResourceManagerPtr();
    if (manager == nullptr)
    {
        if (name.empty())
            Scripting::RaiseArgumentException("Invalid path");
        return nullptr;
    }
    return GetScriptingBuiltinResourceFromManager(*manager, type, name);
}
