// The hit records of 2D queries in script memory. Wrappers are made first, where engine locks may
// be waited for; the script memory is written in the runtime's running state, every collider
// reference through the write barrier so that the collector sees it.
#include "bindings/Physics2D/RaycastHit2DBindings.h"

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoThreadStates.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

namespace
{
void WriteScriptingRaycastHit2D(const RaycastHit2D& hit, ScriptingObjectPtr collider, ScriptingRaycastHit2D& scriptHit)
{
    scriptHit.point = hit.point;
    scriptHit.normal = hit.normal;
    scriptHit.fraction = hit.fraction;
    mono_gc_wbarrier_generic_store(&scriptHit.collider, collider);
}

void MakeColliderWrappers(const RaycastHit2D* hits, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        Scripting::ScriptingWrapperFor(hits[i].collider);
}
}

void StoreScriptingRaycastHit2D(const RaycastHit2D& hit, ScriptingRaycastHit2D* scriptHit)
{
    ScriptingObjectPtr collider = Scripting::ScriptingWrapperFor(hit.collider);
    InScriptRunningState([&]() { WriteScriptingRaycastHit2D(hit, collider, *scriptHit); });
}

ScriptingArrayPtr CreateManagedRaycastArrayFromNative(const RaycastHit2D* hits, size_t count)
{
    MonoManager* manager = GetMonoManagerPtr();
    MonoClass* hitClass = manager != nullptr ? manager->GetCommonClasses().raycastHit2D : nullptr;
    if (hitClass == nullptr || mono_class_array_element_size(hitClass) != (int)sizeof(ScriptingRaycastHit2D))
        return nullptr;
    MakeColliderWrappers(hits, count);
    return InScriptRunningState([&]() -> ScriptingArrayPtr {
        MonoArray* array = mono_array_new(mono_domain_get(), hitClass, count);
        if (array == nullptr)
            return nullptr;
        for (size_t i = 0; i < count; ++i)
        {
            ScriptingRaycastHit2D* element = reinterpret_cast<ScriptingRaycastHit2D*>(mono_array_addr_with_size(array, sizeof(ScriptingRaycastHit2D), i));
            WriteScriptingRaycastHit2D(hits[i], Scripting::ScriptingWrapperFor(hits[i].collider), *element);
        }
        return array;
    });
}

void StoreRaycastHits2DInScriptArray(const RaycastHit2D* hits, size_t count, ScriptingArrayPtr array)
{
    MakeColliderWrappers(hits, count);
    InScriptRunningState([&]() {
        for (size_t i = 0; i < count; ++i)
        {
            ScriptingRaycastHit2D* element = reinterpret_cast<ScriptingRaycastHit2D*>(mono_array_addr_with_size(array, sizeof(ScriptingRaycastHit2D), i));
            WriteScriptingRaycastHit2D(hits[i], Scripting::ScriptingWrapperFor(hits[i].collider), *element);
        }
    });
}
