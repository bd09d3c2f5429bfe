// The conversion of a recorded 2D contact pair into its script object for the side receiving it.
#include "bindings/Physics2D/Collision2DBindings.h"

#include "Runtime/Math/Vector2.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoThreadStates.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Collision2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

namespace
{
// The element layout of KorvaEngine.ContactPoint2D.
struct ScriptContactPoint2D
{
    Vector2f point;
    Vector2f normal;
    // The other party's collider as the receiver sees it; otherCollider below is the receiver's
    // own.
    MonoObject* collider;
    MonoObject* otherCollider;
};
// Two vectors of 8 bytes and two 8-byte references make 32. The size is also the stride used to
// address array elements below, so a mismatch with the script struct would write contacts to the
// wrong places.
static_assert(sizeof(ScriptContactPoint2D) == 32, "ContactPoint2D holds two vectors and two references");

// The fields of KorvaEngine.Collision2D, found once per class (a reloaded domain has new classes).
struct Collision2DFields
{
    // The class the four fields were found in; null until the first lookup, so the first call
    // always fills them.
    MonoClass* klass = nullptr;
    MonoClassField* rigidbody = nullptr;
    MonoClassField* collider = nullptr;
    MonoClassField* contacts = nullptr;
    MonoClassField* relativeVelocity = nullptr;
};

// Keeps one set of fields and looks them up again when the class differs from the last one. A
// field the class lacks stays null, which the caller tests before use.
const Collision2DFields& FieldsOf(MonoClass* klass)
{
    static Collision2DFields fields;
    if (fields.klass != klass)
    {
        fields.klass = klass;
        fields.rigidbody = mono_class_get_field_from_name(klass, "m_Rigidbody");
        fields.collider = mono_class_get_field_from_name(klass, "m_Collider");
        fields.contacts = mono_class_get_field_from_name(klass, "m_Contacts");
        fields.relativeVelocity = mono_class_get_field_from_name(klass, "m_RelativeVelocity");
    }
    return fields;
}
}

ScriptingObjectPtr Collision2DToScripting(const Collision2D& collision)
{
    MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr)
        return nullptr;
    MonoClass* collisionClass = manager->GetCommonClasses().collision2D;
    MonoClass* contactPointClass = manager->GetCommonClasses().contactPoint2D;
    if (collisionClass == nullptr || contactPointClass == nullptr)
        return nullptr;

    // Swapped while the first collider receives it: the object then describes the second.
    const bool swapped = collision.swapped;
    // The normal and the relative velocity run between the two parties, so changing sides negates
    // both: a recorded normal of (0, 1) becomes (0, -1). The contact points are the same from
    // either side.
    const float sign = swapped ? -1.0f : 1.0f;
    const Vector2f normal(collision.worldManifold.normal.x * sign, collision.worldManifold.normal.y * sign);
    const Vector2f relativeVelocity(collision.relativeVelocity.x * sign, collision.relativeVelocity.y * sign);
    // A manifold holds two points, so the count is held to 0 through 2: a recorded 7 gives 2 and
    // -1 gives 0. The loop below relies on this to stay inside the points.
    const int pointCount = collision.pointCount < 0 ? 0 : (collision.pointCount > 2 ? 2 : collision.pointCount);

    // Wrappers are made here, where engine locks may be waited for; inside the running state
    // below they are only looked up.
    ScriptingObjectPtr rigidbody = Scripting::ScriptingWrapperFor(swapped ? collision.otherRigidbody : collision.rigidbody);
    ScriptingObjectPtr collider = Scripting::ScriptingWrapperFor(swapped ? collision.otherCollider : collision.collider);
    ScriptingObjectPtr ownCollider = Scripting::ScriptingWrapperFor(swapped ? collision.collider : collision.otherCollider);

    return InScriptRunningState([&]() -> ScriptingObjectPtr {
        const Collision2DFields& fields = FieldsOf(collisionClass);
        // If any field is missing, nothing is created and the caller gets null, not a half-filled
        // object.
        if (fields.rigidbody == nullptr || fields.collider == nullptr || fields.contacts == nullptr || fields.relativeVelocity == nullptr)
            return nullptr;
        MonoObject* object = mono_object_new(mono_domain_get(), collisionClass);
        // With no points this is an array of length 0, so the script's contacts are not null.
        MonoArray* contacts = mono_array_new(mono_domain_get(), contactPointClass, (uintptr_t)pointCount);
        if (object == nullptr || contacts == nullptr)
            return nullptr;
        for (int i = 0; i < pointCount; ++i)
        {
            ScriptContactPoint2D* element = reinterpret_cast<ScriptContactPoint2D*>(mono_array_addr_with_size(contacts, sizeof(ScriptContactPoint2D), (uintptr_t)i));
            element->point = Vector2f(collision.worldManifold.points[i].x, collision.worldManifold.points[i].y);
            element->normal = normal;
            // References written straight into an array element need the write barrier so the
            // garbage collector learns of them; the two vectors above hold no references and are
            // plainly assigned.
            mono_gc_wbarrier_generic_store(&element->collider, collider);
            mono_gc_wbarrier_generic_store(&element->otherCollider, ownCollider);
        }
        mono_field_set_value(object, fields.rigidbody, rigidbody);
        mono_field_set_value(object, fields.collider, collider);
        mono_field_set_value(object, fields.contacts, contacts);
        // For a field of a value type Mono wants the address of the value, while the three
        // reference fields above take the object itself. The value is copied from there, so a
        // local is enough; the cast only meets the void* parameter.
        mono_field_set_value(object, fields.relativeVelocity, const_cast<Vector2f*>(&relativeVelocity));
        return object;
    });
}
