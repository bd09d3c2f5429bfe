// The conversion of a recorded collision into its script object for the side receiving it.
#include "bindings/Physics/CollisionBindings.h"

#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/Collision.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoThreadStates.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

namespace
{
// The element layout of KorvaEngine.ContactPoint.
struct ScriptContactPoint
{
    // Offsets 0 and 12 hold the vectors, 24 and 32 the references. Elements are written straight
    // into the managed array through this struct, so order and sizes must match the script type.
    Vector3f point;
    Vector3f normal;
    MonoObject* thisCollider;
    MonoObject* otherCollider;
};
// 12 + 12 + 8 + 8 = 40 needs 8-byte pointers; with 4-byte ones the sum is 32 and the build stops
// here.
static_assert(sizeof(ScriptContactPoint) == 40, "ContactPoint holds two vectors and two references");

// The fields of KorvaEngine.Collision, found once per class (a reloaded domain has new classes).
struct CollisionFields
{
    MonoClass* klass = nullptr;
    MonoClassField* relativeVelocity = nullptr;
    MonoClassField* rigidbody = nullptr;
    MonoClassField* collider = nullptr;
    MonoClassField* contacts = nullptr;
};

// Keeps one entry: another class overwrites the static that earlier returned references point to.
// A name that is not found stays null and is not looked up again for that class, so the caller
// tests the fields.
const CollisionFields& FieldsOf(MonoClass* klass)
{
    static CollisionFields fields;
    if (fields.klass != klass)
    {
        fields.klass = klass;
        fields.relativeVelocity = mono_class_get_field_from_name(klass, "m_RelativeVelocity");
        fields.rigidbody = mono_class_get_field_from_name(klass, "m_Rigidbody");
        fields.collider = mono_class_get_field_from_name(klass, "m_Collider");
        fields.contacts = mono_class_get_field_from_name(klass, "m_Contacts");
    }
    return fields;
}
}

ScriptingObjectPtr ConvertContactToMono(Collision* collision)
{
    MonoManager* manager = GetMonoManagerPtr();
    if (collision == nullptr || manager == nullptr)
        return nullptr;
    MonoClass* collisionClass = manager->GetCommonClasses().collision;
    MonoClass* contactPointClass = manager->GetCommonClasses().contactPoint;
    if (collisionClass == nullptr || contactPointClass == nullptr)
        return nullptr;

    // The receiver is side A while the record is not flipped; the object describes the other.
    const bool flipped = collision->flipped;
    // Not flipped gives other = 1 and self = 0; flipped gives other = 0 and self = 1. Both index
    // two-element arrays.
    const int other = flipped ? 0 : 1;
    const int self = 1 - other;
    // The record holds A's velocity relative to B: (1,-2,3) reaches B unchanged, while A gets
    // (-1,2,-3).
    const Vector3f relativeVelocity = flipped ? collision->relativeVelocity : -collision->relativeVelocity;
    const float normalSign = flipped ? -1.0f : 1.0f;
    // A zero count and a null pointer both end as zero points, so neither loop dereferences
    // points.
    const ContactPoint* points = collision->pointCount != 0 ? collision->points : nullptr;
    const uint32_t pointCount = points != nullptr ? collision->pointCount : 0;

    // Wrappers are made here, where engine locks may be waited for; inside the running state
    // below they are only looked up.
    ScriptingObjectPtr rigidbody = Scripting::ScriptingWrapperFor(collision->owner[other]);
    ScriptingObjectPtr collider = Scripting::ScriptingWrapperFor(collision->collider[other]);
    // The results are unused: the calls are there so that the lookups in the second loop find
    // their wrappers. A point may name other colliders than the record does, or none.
    for (uint32_t i = 0; i < pointCount; ++i)
    {
        Scripting::ScriptingWrapperFor(points[i].collider[0]);
        Scripting::ScriptingWrapperFor(points[i].collider[1]);
    }

    return InScriptRunningState([&]() -> ScriptingObjectPtr {
        const CollisionFields& fields = FieldsOf(collisionClass);
        if (fields.relativeVelocity == nullptr || fields.rigidbody == nullptr || fields.collider == nullptr || fields.contacts == nullptr)
            return nullptr;
        MonoObject* object = mono_object_new(mono_domain_get(), collisionClass);
        // Zero points give an empty array, not null.
        MonoArray* contacts = mono_array_new(mono_domain_get(), contactPointClass, pointCount);
        if (object == nullptr || contacts == nullptr)
            return nullptr;
        for (uint32_t i = 0; i < pointCount; ++i)
        {
            ScriptContactPoint* element = reinterpret_cast<ScriptContactPoint*>(mono_array_addr_with_size(contacts, sizeof(ScriptContactPoint), i));
            element->point = points[i].point;
            element->normal = points[i].normal * normalSign;
            // The array lives on the collected heap, so references go through the write barrier; a
            // plain store could hide a young object from the collector.
            mono_gc_wbarrier_generic_store(&element->thisCollider, Scripting::ScriptingWrapperFor(points[i].collider[self]));
            mono_gc_wbarrier_generic_store(&element->otherCollider, Scripting::ScriptingWrapperFor(points[i].collider[other]));
        }
        // Value fields take the address of the data, reference fields the object pointer itself;
        // passing &rigidbody would store a stack address as an object.
        mono_field_set_value(object, fields.relativeVelocity, const_cast<Vector3f*>(&relativeVelocity));
        mono_field_set_value(object, fields.rigidbody, rigidbody);
        mono_field_set_value(object, fields.collider, collider);
        mono_field_set_value(object, fields.contacts, contacts);
        return object;
    });
}
