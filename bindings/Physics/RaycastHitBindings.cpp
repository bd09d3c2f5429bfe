// The hit records of physics queries in script memory, and the direction rule of the queries.
#include "bindings/Physics/RaycastHitBindings.h"

#include <cmath>
#include <cstring>

#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoThreadStates.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

bool UnitQueryDirection(const Vector3f& direction, Vector3f& unit)
{
    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
    if (!(length > Vector3f::epsilon))
        return false;
    unit = direction / length;
    return true;
}

void ClearScriptingRaycastHitCollider(ScriptingRaycastHit* scriptHit)
{
    InScriptRunningState([&]() { scriptHit->collider = nullptr; });
}

void StoreScriptingRaycastHit(const RaycastHit& hit, ScriptingRaycastHit* scriptHit)
{
    // The wrapper is made here, where engine locks may be waited for.
    StoreScriptingRaycastHit(hit, Scripting::ScriptingWrapperFor(hit.collider), scriptHit);
}

void StoreScriptingRaycastHit(const RaycastHit& hit, ScriptingObjectPtr collider, ScriptingRaycastHit* scriptHit)
{
    // The record, which may lie in the script heap, is written in the running state.
    InScriptRunningState([&]() {
        scriptHit->point = hit.point;
        scriptHit->normal = hit.normal;
        scriptHit->faceID = hit.faceID;
        scriptHit->distance = hit.distance;
        scriptHit->barycentricCoordinate = hit.barycentricCoordinate;
        mono_gc_wbarrier_generic_store(&scriptHit->collider, collider);
    });
}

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
            ScriptingRaycastHit* element = reinterpret_cast<ScriptingRaycastHit*>(mono_array_addr_with_size(array, sizeof(RaycastHit), i));
            std::memcpy(element, &(*hits)[i], offsetof(RaycastHit, collider));
            mono_gc_wbarrier_generic_store(&element->collider, Scripting::ScriptingWrapperFor((*hits)[i].collider));
        }
        return (MonoObject*)array;
    });
}
