// The script object of a character controller's recorded hit.
#include "bindings/Physics/ControllerColliderHitBindings.h"

#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoThreadStates.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

namespace
{
// The fields of KorvaEngine.ControllerColliderHit in their declaration order, found once per
// class (a reloaded domain has new classes).
struct ControllerColliderHitFields
{
    MonoClass* klass = nullptr;
    // fields[i] belongs to the name at index i of the table below; a name that is not found leaves
    // a null in its place and shifts nothing.
    MonoClassField* fields[7] = {};
};

// The order is a contract with the writes in CreateControllerColliderHit: index 2 is m_Point and
// takes hit.point. A new name means changing both array sizes, the loop bound of 7 and the writes.
const char* const kControllerColliderHitFieldNames[7] = { "m_Controller", "m_Collider", "m_Point", "m_Normal", "m_MoveDirection", "m_MoveLength", "m_Push" };

// A cache of one entry: a call with another class refills the static that earlier references point
// to.
const ControllerColliderHitFields& ControllerColliderHitFieldsOf(MonoClass* klass)
{
    static ControllerColliderHitFields found;
    if (found.klass != klass)
    {
        found.klass = klass;
        for (int i = 0; i < 7; ++i)
            found.fields[i] = mono_class_get_field_from_name(klass, kControllerColliderHitFieldNames[i]);
    }
    return found;
}
}

ScriptingObjectPtr CreateControllerColliderHit(CharacterController& controller, const RecordedControllerColliderHit& hit)
{
    MonoManager* manager = GetMonoManagerPtr();
    // A missing manager and a missing class both end in the null return below.
    MonoClass* hitClass = manager != nullptr ? manager->GetCommonClasses().controllerColliderHit : nullptr;
    if (hitClass == nullptr)
        return nullptr;
    // Wrappers are made here, where engine locks may be waited for.
    ScriptingObjectPtr controllerObject = Scripting::ScriptingWrapperFor(&controller);
    ScriptingObjectPtr colliderObject = Scripting::ScriptingWrapperFor(hit.collider);
    return InScriptRunningState([&]() -> ScriptingObjectPtr {
        const ControllerColliderHitFields& fields = ControllerColliderHitFieldsOf(hitClass);
        // One missing field gives null before the object is allocated, so no half-filled hit
        // reaches a script.
        for (MonoClassField* field : fields.fields)
            if (field == nullptr)
                return nullptr;
        MonoObject* object = mono_object_new(mono_domain_get(), hitClass);
        if (object == nullptr)
            return nullptr;
        // Local copies, because mono_field_set_value takes a non-const pointer and hit is const.
        Vector3f point = hit.point;
        Vector3f normal = hit.normal;
        Vector3f direction = hit.moveDirection;
        float length = hit.moveLength;
        int32_t push = 0;
        // Indexes 0 and 1 are references and pass the object pointer itself; 2 to 6 are values and
        // pass an address to copy from.
        mono_field_set_value(object, fields.fields[0], controllerObject);
        mono_field_set_value(object, fields.fields[1], colliderObject);
        mono_field_set_value(object, fields.fields[2], &point);
        mono_field_set_value(object, fields.fields[3], &normal);
        mono_field_set_value(object, fields.fields[4], &direction);
        mono_field_set_value(object, fields.fields[5], &length);
        mono_field_set_value(object, fields.fields[6], &push);
        return object;
    });
}
