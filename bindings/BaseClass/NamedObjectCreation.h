// Engine objects that scripts make with `new` and a name (fonts, physic materials): made under
// the base-object label with an instance ID, reset and fitted as an added object is, named, and
// bound to the script object that asked for them.
#pragma once

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ICallString.h"
#include "Runtime/Scripting/ScriptingObjectOfType.h"

template<class T>
void CreateNamedObjectForScript(ScriptingObjectOfType<T> self, ICallString name)
{
    const KorvaStr objectName = name.AsUTF8();
    T* object = KORVA_NEW_AS_ROOT_NO_POP(T, kMemBaseObject)(MemLabelId(kMemBaseObjectId), kCreateOnMainThread);
    Object::AllocateAndAssignInstanceID(object);
    SmartResetObject(*object);
    object->SetName(objectName.c_str());
    self.SetCachedPtr(object);
    pop_allocation_root();
}
