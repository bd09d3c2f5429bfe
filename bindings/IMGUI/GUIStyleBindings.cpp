// The internal calls of the script GUIStyle and RectOffset classes that own their native values:
// making and deleting them. Finalisers run them on the runtime's finaliser thread, so they have
// no main-thread check.
#include "bindings/IMGUI/GUIStyleBindings.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/RectOffset.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

#include <cstring>

namespace
{
template<class T>
T* GetNativeValue(MonoObject* self)
{
    T* native = nullptr;
    if (self != nullptr)
        memcpy(&native, reinterpret_cast<const char*>(self) + Scripting::kFirstFieldOffset, sizeof(native));
    return native;
}

template<class T>
void SetNativeValue(MonoObject* self, T* native)
{
    memcpy(reinterpret_cast<char*>(self) + Scripting::kFirstFieldOffset, &native, sizeof(native));
}

// The new value replaces whatever the field held.
template<class T>
void InitNativeValue(MonoObject* self)
{
    SetNativeValue(self, KORVA_NEW(T, kMemNewDelete)());
}

template<class T>
void CleanupNativeValue(MonoObject* self)
{
    T* native = GetNativeValue<T>(self);
    if (native != nullptr)
        KORVA_DELETE(native, kMemNewDelete);
}

void GUIStyle_CUSTOM_Init(MonoObject* self) { InitNativeValue<GUIStyle>(self); }
void GUIStyle_CUSTOM_Cleanup(MonoObject* self) { CleanupNativeValue<GUIStyle>(self); }
void RectOffset_CUSTOM_Init(MonoObject* self) { InitNativeValue<RectOffset>(self); }
void RectOffset_CUSTOM_Cleanup(MonoObject* self) { CleanupNativeValue<RectOffset>(self); }
}

void ExportGUIStyleBindings()
{
    mono_add_internal_call("KorvaEngine.RectOffset::Init", reinterpret_cast<const void*>(&RectOffset_CUSTOM_Init));
    mono_add_internal_call("KorvaEngine.RectOffset::Cleanup", reinterpret_cast<const void*>(&RectOffset_CUSTOM_Cleanup));
    mono_add_internal_call("KorvaEngine.GUIStyle::Init", reinterpret_cast<const void*>(&GUIStyle_CUSTOM_Init));
    mono_add_internal_call("KorvaEngine.GUIStyle::Cleanup", reinterpret_cast<const void*>(&GUIStyle_CUSTOM_Cleanup));
}
