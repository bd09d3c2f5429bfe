// The script arrays of query hits.
#include "bindings/Physics/RaycastHitBindings.h"

#include <cstring>

#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/RaycastHit.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoThreadStates.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

ScriptingObjectPtr ConvertNativeRaycastHitsToManaged(const dynamic_array<RaycastHit>* hits)
{
    MonoManager* manager = GetMonoManagerPtr();
    MonoClass* hitClass = manager != nullptr ? manager->GetCommonClasses().raycastHit : nullptr;
    if (hitClass == nullptr || mono_class_array_element_size(hitClass) != (int)sizeof(RaycastHit))
        return nullptr;
    const size_t count = hits != nullptr ? hits->size() : 0;
    // Wrappers are made here, where engine locks may be waited for; below they are looked up.
    for (size_t i = 0; i < count; ++i)
        Scripting::ScriptingWrapperFor((*hits)[i].collider);
    return InScriptRunningState([&]() -> ScriptingObjectPtr {
        MonoArray* array = mono_array_new(mono_domain_get(), hitClass, count);
        if (array == nullptr)
            return nullptr;
        for (size_t i = 0; i < count; ++i)
        {
            RaycastHit* element = reinterpret_cast<RaycastHit*>(mono_array_addr_with_size(array, sizeof(RaycastHit), i));
            std::memcpy(element, &(*hits)[i], sizeof(RaycastHit));
            element->collider = nullptr;
            mono_gc_wbarrier_generic_store(&element->collider, Scripting::ScriptingWrapperFor((*hits)[i].collider));
        }
        return (MonoObject*)array;
    });
}
