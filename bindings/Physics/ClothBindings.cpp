// The internal calls of KorvaEngine.Cloth, InteractiveCloth, SkinnedCloth and ClothRenderer:
// stored values read directly, setters through the components' own range rules, whole vertex,
// normal and coefficient arrays copied in one block.
#include "bindings/Physics/PhysicsBindingFunctions.h"

#include <cstring>

#include "Runtime/Dynamics/Cloth.h"
#include "Runtime/Dynamics/ClothRenderer.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/InteractiveCloth.h"
#include "Runtime/Dynamics/SkinnedCloth.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoThreadStates.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Utilities/LogAssert.h"
#include "bindings/Physics/StoredReferenceBindings.h"

namespace
{
// A new script array of the class holding count elements of the given size, copied in one block.
ScriptingArrayPtr NewArrayCopy(MonoClass* klass, const void* elements, size_t count, size_t elementSize)
{
    // Callers pass a null class when the script manager or the class is not there. The script then
    // gets null, which differs from the empty array that a count of 0 produces.
    if (klass == nullptr)
        return nullptr;
    // Allocation and copy share one call in the script running state because both touch managed
    // memory. The array travels out as a plain object pointer and is cast back here.
    return (ScriptingArrayPtr)InScriptRunningState([&]() -> ScriptingObjectPtr {
        MonoArray* array = mono_array_new(mono_domain_get(), klass, count);
        if (array == nullptr)
            return nullptr;
        // An empty source is passed as a null pointer and an empty array has no first element, so
        // the copy is skipped. The element size has to equal that of the script class, or the
        // block would not line up with the array's elements.
        if (count != 0)
            std::memcpy(mono_array_addr_with_size(array, (int)elementSize, 0), elements, count * elementSize);
        return (MonoObject*)array;
    });
}

// Copies at most count vectors into a new Vector3 array, and fewer when the buffer is shorter.
ScriptingArrayPtr VectorArrayOf(const dynamic_array<Vector3f>& buffer, uint32_t count)
{
    MonoManager* manager = GetMonoManagerPtr();
    // The cloth's vertex count and its buffer's length are separate values, and the smaller one
    // wins. A count of 100 with 80 buffered vectors gives 80 elements, and with 120 buffered it
    // gives 100.
    const size_t elements = std::min<size_t>(count, buffer.size());
    return NewArrayCopy(manager != nullptr ? manager->GetCommonClasses().vector3 : nullptr, buffer.empty() ? nullptr : buffer.data(), elements, sizeof(Vector3f));
}
}

// ---- Cloth ----

#define CLOTH_FLOAT_PROPERTY(Class, Script, Name, member, Getter, Setter)       \
    float Class##_Get_Custom_Prop##Name(Script self)                            \
    {                                                                           \
        SCRIPTINGAPI_THREAD_CHECK("get_" #member);                              \
        return self->Getter();                                                  \
    }                                                                           \
    void Class##_Set_Custom_Prop##Name(Script self, float value)                \
    {                                                                           \
        SCRIPTINGAPI_THREAD_CHECK("set_" #member);                              \
        self->Setter(value);                                                    \
    }

// Each use defines a getter and a setter. The fourth argument is turned into text for the thread
// check, so bendingStiffness reports itself as "get_bendingStiffness"; it has to be spelled like
// the script property for the error to name the right member.
CLOTH_FLOAT_PROPERTY(Cloth, ScriptCloth, BendingStiffness, bendingStiffness, GetBendingStiffness, SetBendingStiffness)
CLOTH_FLOAT_PROPERTY(Cloth, ScriptCloth, StretchingStiffness, stretchingStiffness, GetStretchingStiffness, SetStretchingStiffness)
CLOTH_FLOAT_PROPERTY(Cloth, ScriptCloth, Damping, damping, GetDamping, SetDamping)
CLOTH_FLOAT_PROPERTY(Cloth, ScriptCloth, Thickness, thickness, GetThickness, SetThickness)

void Cloth_CUSTOM_INTERNAL_get_externalAcceleration(ScriptCloth self, Vector3f* value)
{
    // The check comes before the write, so a refused call leaves the caller's vector as it was.
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_externalAcceleration");
    *value = self->GetExternalAcceleration();
}

void Cloth_CUSTOM_INTERNAL_set_externalAcceleration(ScriptCloth self, const Vector3f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_externalAcceleration");
    self->SetExternalAcceleration(*value);
}

void Cloth_CUSTOM_INTERNAL_get_randomAcceleration(ScriptCloth self, Vector3f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_randomAcceleration");
    *value = self->GetRandomAcceleration();
}

void Cloth_CUSTOM_INTERNAL_set_randomAcceleration(ScriptCloth self, const Vector3f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_randomAcceleration");
    self->SetRandomAcceleration(*value);
}

ScriptingBool Cloth_Get_Custom_PropUseGravity(ScriptCloth self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_useGravity");
    return self->GetUseGravity() ? 1 : 0;
}

void Cloth_Set_Custom_PropUseGravity(ScriptCloth self, ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_useGravity");
    // Script booleans arrive as a number, and any nonzero one is taken as true.
    self->SetUseGravity(value != 0);
}

ScriptingBool Cloth_Get_Custom_PropSelfCollision(ScriptCloth self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_selfCollision");
    return self->GetSelfCollision() ? 1 : 0;
}

void Cloth_Set_Custom_PropSelfCollision(ScriptCloth self, ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_selfCollision");
    self->SetSelfCollision(value != 0);
}

ScriptingBool Cloth_Get_Custom_PropEnabled(ScriptCloth self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_enabled");
    return self->GetEnabled() ? 1 : 0;
}

void Cloth_Set_Custom_PropEnabled(ScriptCloth self, ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_enabled");
    self->SetEnabled(value != 0);
}

ScriptingArrayPtr Cloth_Get_Custom_PropVertices(ScriptCloth self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_vertices");
    Cloth& cloth = *self;
    // Every read allocates a new array, so a script loop should fetch it once and keep it. Changes
    // to its elements do not reach the cloth.
    return VectorArrayOf(cloth.GetSimulationVertices(), cloth.GetNumVertices());
}

ScriptingArrayPtr Cloth_Get_Custom_PropNormals(ScriptCloth self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_normals");
    Cloth& cloth = *self;
    // Limited by the vertex count like the vertices, so that element i of both arrays belongs to
    // the same vertex as long as both buffers are filled that far.
    return VectorArrayOf(cloth.GetSimulationNormals(), cloth.GetNumVertices());
}

// ---- InteractiveCloth ----

ScriptingObjectPtr InteractiveCloth_Get_Custom_PropMesh(ScriptInteractiveCloth self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_mesh");
    // The lookup starts from the stored instance ID and not from a mesh pointer; the setter below
    // likewise takes an ID from the script's value and stores that.
    return WrapperOfStored<Mesh>(self->GetMesh().GetInstanceID());
}

void InteractiveCloth_Set_Custom_PropMesh(ScriptInteractiveCloth self, ScriptColliderMesh value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_mesh");
    self->SetMesh(PPtr<Mesh>(StoredIDOf(value)));
}

// These uses take the InteractiveCloth script type for self, so the generated names start with
// InteractiveCloth_ and do not clash with those of the base Cloth block.
CLOTH_FLOAT_PROPERTY(InteractiveCloth, ScriptInteractiveCloth, Friction, friction, GetFriction, SetFriction)
CLOTH_FLOAT_PROPERTY(InteractiveCloth, ScriptInteractiveCloth, Density, density, GetDensity, SetDensity)
CLOTH_FLOAT_PROPERTY(InteractiveCloth, ScriptInteractiveCloth, Pressure, pressure, GetPressure, SetPressure)
CLOTH_FLOAT_PROPERTY(InteractiveCloth, ScriptInteractiveCloth, CollisionResponse, collisionResponse, GetCollisionResponse, SetCollisionResponse)
CLOTH_FLOAT_PROPERTY(InteractiveCloth, ScriptInteractiveCloth, TearFactor, tearFactor, GetTearFactor, SetTearFactor)
CLOTH_FLOAT_PROPERTY(InteractiveCloth, ScriptInteractiveCloth, AttachmentTearFactor, attachmentTearFactor, GetAttachmentTearFactor, SetAttachmentTearFactor)
CLOTH_FLOAT_PROPERTY(InteractiveCloth, ScriptInteractiveCloth, AttachmentResponse, attachmentResponse, GetAttachmentResponse, SetAttachmentResponse)

ScriptingBool InteractiveCloth_Get_Custom_PropIsTeared(ScriptInteractiveCloth self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_isTeared");
    return self->GetIsTeared() ? 1 : 0;
}

void InteractiveCloth_CUSTOM_INTERNAL_CALL_AddForceAtPosition(ScriptInteractiveCloth self, const Vector3f* force, const Vector3f* position, float radius, int mode)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_AddForceAtPosition");
    // The radius and the force mode go through unchecked as plain numbers, so the component has to
    // deal with values outside its range.
    self->AddForceAtPosition(*force, *position, radius, mode);
}

void InteractiveCloth_CUSTOM_AttachToCollider(ScriptInteractiveCloth self, ScriptCollider collider, ScriptingBool tearable, ScriptingBool twoWay)
{
    SCRIPTINGAPI_THREAD_CHECK("AttachToCollider");
    // The collider first, without raising: a null or destroyed one is no collider.
    Collider* target = collider.GetPtr();
    // The target may be null at this point, and it is the component that decides what attaching to
    // nothing means.
    self->AttachToCollider(target, tearable != 0, twoWay != 0);
}

void InteractiveCloth_CUSTOM_DetachFromCollider(ScriptInteractiveCloth self, ScriptCollider collider)
{
    SCRIPTINGAPI_THREAD_CHECK("DetachFromCollider");
    // Resolved in the same way as for attaching: a null or destroyed collider becomes a null
    // target and is handed on.
    Collider* target = collider.GetPtr();
    self->DetachFromCollider(target);
}

// ---- SkinnedCloth ----

ScriptingArrayPtr SkinnedCloth_Get_Custom_PropCoefficients(ScriptSkinnedCloth self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_coefficients");
    MonoManager* manager = GetMonoManagerPtr();
    // The class is found by name, so renaming the script struct breaks this lookup and the
    // property then returns null.
    MonoClass* klass = manager != nullptr ? manager->GetBuiltinMonoClass("ClothSkinningCoefficient") : nullptr;
    const dynamic_array<SkinnedCloth::ClothConstrainCoefficients>& coefficients = self->GetCoefficients();
    // The records are copied as raw bytes, so the script struct and ClothConstrainCoefficients
    // must keep the same fields in the same order and size. A field added to one has to be added
    // to the other.
    return NewArrayCopy(klass, coefficients.empty() ? nullptr : coefficients.data(), coefficients.size(), sizeof(SkinnedCloth::ClothConstrainCoefficients));
}

void SkinnedCloth_Set_Custom_PropCoefficients(ScriptSkinnedCloth self, ScriptingArrayPtr value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_coefficients");
    MonoArray* array = reinterpret_cast<MonoArray*>(value);
    // A null array counts as length 0. It is therefore an error for a cloth that has coefficients
    // and is quietly accepted by one that has none.
    const size_t length = array != nullptr ? mono_array_length(array) : 0;
    SkinnedCloth& cloth = *self;
    // The component gets a bare pointer without a length, so this comparison is what keeps it from
    // reading past the array. It is all or nothing: 99 entries for a cloth with 100 log the error
    // and change nothing.
    if (length != cloth.GetCoefficients().size())
    {
        ErrorString("Number of coefficients must match number of vertices!");
        return;
    }
    // Nothing to copy: a null array has no first element to read from.
    if (length == 0)
        return;
    // The pointer leads straight into the script array's memory, and the element size given here
    // has to match the script struct's for it to be read as native records.
    cloth.SetCoefficients(reinterpret_cast<const SkinnedCloth::ClothConstrainCoefficients*>(mono_array_addr_with_size(array, (int)sizeof(SkinnedCloth::ClothConstrainCoefficients), 0)));
}

// The macro ends after this block, so a float property added further down would need its two
// functions written out.
CLOTH_FLOAT_PROPERTY(SkinnedCloth, ScriptSkinnedCloth, WorldVelocityScale, worldVelocityScale, GetWorldVelocityScale, SetWorldVelocityScale)
CLOTH_FLOAT_PROPERTY(SkinnedCloth, ScriptSkinnedCloth, WorldAccelerationScale, worldAccelerationScale, GetWorldAccelerationScale, SetWorldAccelerationScale)

void SkinnedCloth_CUSTOM_SetEnabledFading(ScriptSkinnedCloth self, ScriptingBool enabled, float interpolationTime)
{
    SCRIPTINGAPI_THREAD_CHECK("SetEnabledFading");
    // The fade time is passed on without a check, so zero or negative times are left to the
    // component.
    self->SetEnabledFading(enabled != 0, interpolationTime);
}

#undef CLOTH_FLOAT_PROPERTY

// ---- ClothRenderer ----

ScriptingBool ClothRenderer_Get_Custom_PropPauseWhenNotVisible(ScriptClothRenderer self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_pauseWhenNotVisible");
    return self->GetPauseWhenNotVisible() ? 1 : 0;
}

void ClothRenderer_Set_Custom_PropPauseWhenNotVisible(ScriptClothRenderer self, ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_pauseWhenNotVisible");
    // Only the flag is handed over here; acting on visibility is the renderer's own work.
    self->SetPauseWhenNotVisible(value != 0);
}
