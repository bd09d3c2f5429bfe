// Script wrappers of engine objects: the two fields that "KorvaEngine.dll" declares first in
// KorvaEngine.Object (the instance ID at byte 16, the cached native pointer at byte 24), the
// one wrapper made per object and bound under the object-creation lock, and script equality.
#pragma once

#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"

class Object;

// Engine records shown to scripts that are not objects begin with this handle.
struct TrackedReferenceBase
{
    ScriptingGCHandle m_MonoObjectReference = 0;
};

namespace Scripting
{
enum
{
    kWrapperInstanceIDOffset = 16,
    kWrapperCachedPtrOffset = 24,
    // Script classes that carry one native pointer keep it as their first field.
    kFirstFieldOffset = 16
};

void* GetCachedPtrFromScriptingWrapper(ScriptingObjectPtr wrapper);
void SetCachedPtrOnScriptingWrapper(ScriptingObjectPtr wrapper, void* pointer);
int GetInstanceIDFromScriptingWrapper(ScriptingObjectPtr wrapper);
void SetInstanceIDOnScriptingWrapper(ScriptingObjectPtr wrapper, int instanceID);
// No effect in this runtime back end.
void SetErrorOnScriptingWrapper(ScriptingObjectPtr wrapper, const char* text);
ScriptingObjectPtr ScriptingObjectNULL(ScriptingClassPtr klass);
ScriptingObjectPtr ScriptingObjectNULL(ScriptingClassPtr klass, const char* text);

// The wrapper an object holds through a strong handle. Setting null clears the old wrapper's
// cached pointer and frees the handle; an object drops its wrapper when it is destroyed.
ScriptingObjectPtr GetCachedScriptingObject(const Object* object);
void SetCachedScriptingObject(Object* object, ScriptingObjectPtr wrapper);

// An uninitialised object (no constructor runs) of the class ID's script class, or null.
ScriptingObjectPtr InstantiateScriptingWrapperForClassID(int classID);
// The object's wrapper, made on first use; null for null and for script components.
ScriptingObjectPtr ScriptingWrapperFor(Object* object);
// Binds the wrapper unless the object has one already; the wrapper bound afterwards.
ScriptingObjectPtr ConnectScriptingWrapperToObject(ScriptingObjectPtr wrapper, Object* object);
ScriptingObjectPtr GetScriptingWrapperForInstanceID(int instanceID);
ScriptingObjectPtr TrackedReferenceBaseToScriptingObject(TrackedReferenceBase* reference, ScriptingClassPtr klass);
// The script object a native record keeps through a strong handle; when there is none, a new
// one of klass whose first field holds the record's address, kept through a new handle.
ScriptingObjectPtr TrackedHandleToScriptingObject(ScriptingGCHandle& handle, void* record, ScriptingClassPtr klass);
// Script equality: both count as null, or neither does and their instance IDs are equal.
bool CompareBaseObjects(ScriptingObjectPtr lhs, ScriptingObjectPtr rhs);
}
