// The internal calls of the script Gradient class that owns its native gradient: making and
// deleting it. They may run on any thread (constructors on the loading thread, finalisers).
#include "bindings/Math/GradientBindings.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

#include <cstring>

namespace
{
// Stored without testing the object or a gradient already there.
void Gradient_CUSTOM_Init(MonoObject* self)
{
    GradientNEW* gradient = KORVA_NEW(GradientNEW, kMemNewDelete)();
    memcpy(reinterpret_cast<char*>(self) + Scripting::kFirstFieldOffset, &gradient, sizeof(gradient));
}

// The script side clears the field afterwards.
void Gradient_CUSTOM_Cleanup(MonoObject* self)
{
    if (self == nullptr)
        return;
    GradientNEW* gradient = nullptr;
    memcpy(&gradient, reinterpret_cast<const char*>(self) + Scripting::kFirstFieldOffset, sizeof(gradient));
    if (gradient != nullptr)
        KORVA_DELETE(gradient, kMemNewDelete);
}
}

void ExportGradientBindings()
{
    mono_add_internal_call("KorvaEngine.Gradient::Init", reinterpret_cast<const void*>(&Gradient_CUSTOM_Init));
    mono_add_internal_call("KorvaEngine.Gradient::Cleanup", reinterpret_cast<const void*>(&Gradient_CUSTOM_Cleanup));
}
