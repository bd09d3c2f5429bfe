// The internal calls of the script Gradient class that own its native gradient: making and
// deleting it. They may run on any thread (constructors on the loading thread, finalisers).
#include "bindings/Math/GradientBindings.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingObjectOfType.h"

namespace
{
// Stored without testing the object or a gradient already there.
void Gradient_CUSTOM_Init(ScriptingObjectWithIntPtrField<GradientNEW> self)
{
    self.SetPtr(KORVA_NEW(GradientNEW, kMemNewDelete)());
}

// The script side clears the field afterwards.
void Gradient_CUSTOM_Cleanup(ScriptingObjectWithIntPtrField<GradientNEW> self)
{
    GradientNEW* gradient = self.GetPtr();
    if (gradient != nullptr)
        KORVA_DELETE(gradient, kMemNewDelete);
}
}

void ExportGradientBindings()
{
    mono_add_internal_call("KorvaEngine.Gradient::Init", reinterpret_cast<const void*>(&Gradient_CUSTOM_Init));
    mono_add_internal_call("KorvaEngine.Gradient::Cleanup", reinterpret_cast<const void*>(&Gradient_CUSTOM_Cleanup));
}
