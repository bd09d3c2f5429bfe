// Script arrays of engine object wrappers made from containers of references.
#include "Runtime/Scripting/ScriptingObjectArray.h"

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoThreadStates.h"
#include "Runtime/Scripting/ScriptingArray.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

namespace Scripting
{
ScriptingArrayPtr NewScriptingObjectArray(ScriptingClassPtr elementClass, int length)
{
    if (elementClass == nullptr || length < 0)
        return nullptr;
    return InScriptRunningState([&] { return mono_array_new(mono_domain_get(), elementClass, (uintptr_t)length); });
}

ScriptingClassPtr ScriptingClassForClassID(int classID)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    return manager != nullptr ? manager->ClassIDToScriptingClass(classID) : nullptr;
}

void StoreWrapperOfInstanceID(ScriptingArrayPtr array, int index, int instanceID, int classID)
{
    if (instanceID == 0)
    {
        SetScriptingArrayObjectElementImpl(array, index, nullptr);
        return;
    }
    Object* object = Object::IDToPointer(instanceID);
    if (object != nullptr && classID != kObjectClassID && !IsDerivedFrom(object->GetClassID(), classID))
        RaiseMonoException("The object of instance ID %d is a %s, not a %s.", instanceID, object->GetClassName(), Object::ClassIDToString(classID));
    SetScriptingArrayObjectElementImpl(array, index, ScriptingWrapperFor(object));
}
}
