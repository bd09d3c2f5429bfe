// The internal calls of the script GUIStyle and RectOffset classes that own their native values:
// making and deleting them. Finalisers run them on the runtime's finaliser thread, so they have
// no main-thread check.
#include "bindings/IMGUI/GUIStyleBindings.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/RectOffset.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingObjectOfType.h"

namespace
{
// The new value replaces whatever the field held.
template<class T>
void InitNativeValue(ScriptingObjectWithIntPtrField<T> self)
{
    self.SetPtr(KORVA_NEW(T, kMemNewDelete)());
}

// A null object or field deletes nothing.
template<class T>
void CleanupNativeValue(ScriptingObjectWithIntPtrField<T> self)
{
    T* native = self.GetPtr();
    if (native != nullptr)
        KORVA_DELETE(native, kMemNewDelete);
}

void GUIStyle_CUSTOM_Init(ScriptingObjectWithIntPtrField<GUIStyle> self) { InitNativeValue(self); }
void GUIStyle_CUSTOM_Cleanup(ScriptingObjectWithIntPtrField<GUIStyle> self) { CleanupNativeValue(self); }
void RectOffset_CUSTOM_Init(ScriptingObjectWithIntPtrField<RectOffset> self) { InitNativeValue(self); }
void RectOffset_CUSTOM_Cleanup(ScriptingObjectWithIntPtrField<RectOffset> self) { CleanupNativeValue(self); }
}

void ExportGUIStyleBindings()
{
    mono_add_internal_call("KorvaEngine.RectOffset::Init", reinterpret_cast<const void*>(&RectOffset_CUSTOM_Init));
    mono_add_internal_call("KorvaEngine.RectOffset::Cleanup", reinterpret_cast<const void*>(&RectOffset_CUSTOM_Cleanup));
    mono_add_internal_call("KorvaEngine.GUIStyle::Init", reinterpret_cast<const void*>(&GUIStyle_CUSTOM_Init));
    mono_add_internal_call("KorvaEngine.GUIStyle::Cleanup", reinterpret_cast<const void*>(&GUIStyle_CUSTOM_Cleanup));
}
