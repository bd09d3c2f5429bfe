// Wrapper fields, wrapper creation and binding, and wrapper equality.
#include "Runtime/Scripting/ScriptingWrapper.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoThreadStates.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>
#include <string>

namespace
{
template<class T>
T ReadField(ScriptingObjectPtr wrapper, size_t offset)
{
    T value;
    memcpy(&value, reinterpret_cast<const char*>(wrapper) + offset, sizeof(value));
    return value;
}

template<class T>
void WriteField(ScriptingObjectPtr wrapper, size_t offset, T value)
{
    memcpy(reinterpret_cast<char*>(wrapper) + offset, &value, sizeof(value));
}

// A wrapper counts as null when no living engine object other than a script component stands
// behind it.
bool CountsAsNull(ScriptingObjectPtr wrapper)
{
    if (wrapper == nullptr)
        return true;
    if (Scripting::GetCachedPtrFromScriptingWrapper(wrapper) != nullptr)
        return false;
    Object* object = dynamic_instanceID_cast<Object*>(Scripting::GetInstanceIDFromScriptingWrapper(wrapper));
    return object == nullptr || object->GetClassID() == kMonoBehaviourClassID;
}

void ClearCachedPtr(ScriptingObjectPtr wrapper)
{
    Scripting::SetCachedPtrOnScriptingWrapper(wrapper, nullptr);
}

const ScriptingWrapperHooks kScriptingWrapperHooks = { &scripting_gchandle_new, &scripting_gchandle_free, &ClearCachedPtr };

// Installed when the program starts, so that objects keep their wrappers in every program that
// links scripts, whether or not the script runtime was started.
struct ScriptingWrapperHooksInstaller
{
    ScriptingWrapperHooksInstaller() { SetScriptingWrapperHooks(&kScriptingWrapperHooks); }
} s_ScriptingWrapperHooksInstaller;
}

namespace Scripting
{
void* GetCachedPtrFromScriptingWrapper(ScriptingObjectPtr wrapper)
{
    return wrapper != nullptr ? ReadField<void*>(wrapper, kWrapperCachedPtrOffset) : nullptr;
}

void SetCachedPtrOnScriptingWrapper(ScriptingObjectPtr wrapper, void* pointer)
{
    if (wrapper != nullptr)
        WriteField<void*>(wrapper, kWrapperCachedPtrOffset, pointer);
}

int GetInstanceIDFromScriptingWrapper(ScriptingObjectPtr wrapper)
{
    return wrapper != nullptr ? ReadField<int32_t>(wrapper, kWrapperInstanceIDOffset) : 0;
}

void SetInstanceIDOnScriptingWrapper(ScriptingObjectPtr wrapper, int instanceID)
{
    if (wrapper != nullptr)
        WriteField<int32_t>(wrapper, kWrapperInstanceIDOffset, instanceID);
}

void SetErrorOnScriptingWrapper(ScriptingObjectPtr, const char*) {}

ScriptingObjectPtr ScriptingObjectNULL(ScriptingClassPtr)
{
    return nullptr;
}

ScriptingObjectPtr ScriptingObjectNULL(ScriptingClassPtr, const char*)
{
    return nullptr;
}

ScriptingObjectPtr GetCachedScriptingObject(const Object* object)
{
    return object != nullptr ? object->GetCachedScriptingObject() : nullptr;
}

void SetCachedScriptingObject(Object* object, ScriptingObjectPtr wrapper)
{
    if (object != nullptr)
        object->SetCachedScriptingObject(wrapper);
}

ScriptingObjectPtr InstantiateScriptingWrapperForClassID(int classID)
{
    MonoManager* manager = GetMonoManagerPtr();
    MonoVTable* vtable = manager != nullptr ? manager->GetVTableForClassID(classID) : nullptr;
    return vtable != nullptr ? InScriptRunningState([&] { return mono_object_new_specific(vtable); }) : nullptr;
}

ScriptingObjectPtr ConnectScriptingWrapperToObject(ScriptingObjectPtr wrapper, Object* object)
{
    if (object == nullptr)
        return wrapper;
    LockObjectCreation();
    ScriptingObjectPtr bound = GetCachedScriptingObject(object);
    if (bound == nullptr && wrapper != nullptr)
    {
        SetCachedPtrOnScriptingWrapper(wrapper, object);
        SetInstanceIDOnScriptingWrapper(wrapper, object->GetInstanceID());
        SetCachedScriptingObject(object, wrapper);
        bound = wrapper;
    }
    UnlockObjectCreation();
    return bound;
}

ScriptingObjectPtr ScriptingWrapperFor(Object* object)
{
    if (object == nullptr)
        return nullptr;
    if (ScriptingObjectPtr cached = GetCachedScriptingObject(object))
        return cached;
    // A script component's wrapper is its script instance, made by the component itself.
    if (object->GetClassID() == kMonoBehaviourClassID)
        return nullptr;
    ScriptingObjectPtr wrapper = InstantiateScriptingWrapperForClassID(object->GetClassID());
    if (wrapper == nullptr)
        return nullptr;
    // Another thread may have bound a wrapper meanwhile; the new one is then left to the collector.
    return ConnectScriptingWrapperToObject(wrapper, object);
}

ScriptingObjectPtr GetScriptingWrapperForInstanceID(int instanceID)
{
    if (instanceID == 0)
        return nullptr;
    return ScriptingWrapperFor(Object::IDToPointer(instanceID));
}

ScriptingObjectPtr TrackedReferenceBaseToScriptingObject(TrackedReferenceBase* reference, ScriptingClassPtr klass)
{
    if (reference == nullptr)
        return nullptr;
    return TrackedHandleToScriptingObject(reference->m_MonoObjectReference, reference, klass);
}

ScriptingObjectPtr TrackedHandleToScriptingObject(ScriptingGCHandle& handle, void* record, ScriptingClassPtr klass)
{
    if (ScriptingObjectPtr target = scripting_gchandle_get_target(handle))
        return target;
    scripting_gchandle_free(handle);
    handle = 0;
    // The record's address goes into the first field, which must be there to take it.
    // The size of a class not set up yet is found by setting it up, under the runtime's lock.
    if (klass == nullptr || InScriptRunningState([&] { return mono_class_instance_size(klass); }) < (int)(kFirstFieldOffset + sizeof(void*)))
    {
        ErrorString(std::string("The script class ") + scripting_class_get_name(klass) + " has no field to hold a native record");
        return nullptr;
    }
    ScriptingObjectPtr object = scripting_object_new(klass);
    if (object == nullptr)
        return nullptr;
    handle = scripting_gchandle_new(object);
    WriteField<void*>(object, kFirstFieldOffset, record);
    return object;
}

bool CompareBaseObjects(ScriptingObjectPtr lhs, ScriptingObjectPtr rhs)
{
    const bool lhsNull = CountsAsNull(lhs);
    const bool rhsNull = CountsAsNull(rhs);
    if (lhsNull || rhsNull)
        return lhsNull && rhsNull;
    return GetInstanceIDFromScriptingWrapper(lhs) == GetInstanceIDFromScriptingWrapper(rhs);
}
}
