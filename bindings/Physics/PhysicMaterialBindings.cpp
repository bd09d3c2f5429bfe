// The internal calls of KorvaEngine.PhysicMaterial: a material made for a script constructor, and
// its values through the component's accessors, which log and correct values out of range. The
// combine modes cross in the scripts' numbering.
#include "bindings/Physics/PhysicsBindingFunctions.h"

#include "Runtime/Dynamics/PhysicMaterial.h"
#include "bindings/BaseClass/NamedObjectCreation.h"

// Reset and woken with the defaults, which makes its kit material; a null name is the empty one.
void PhysicMaterial_CUSTOM_Internal_CreateDynamicsMaterial(ScriptingObjectOfType<PhysicMaterial> self, ICallString name)
{
    // The check comes first so that a refused call creates nothing. self is only handed on and not
    // dereferenced, since the script object gets its native material in the next call.
    SCRIPTINGAPI_THREAD_CHECK("Internal_CreateDynamicsMaterial");
    CreateNamedObjectForScript(self, name);
}

float PhysicMaterial_Get_Custom_PropDynamicFriction(ScriptPhysicMaterial self)
{
    // The accessors below share this order: the check runs before self is dereferenced, so a call
    // from another thread is refused without touching the material. The string is the script
    // member's name, which the refusal message starts with.
    SCRIPTINGAPI_THREAD_CHECK("get_dynamicFriction");
    return self->GetDynamicFriction();
}

void PhysicMaterial_Set_Custom_PropDynamicFriction(ScriptPhysicMaterial self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_dynamicFriction");
    // Because the component may correct the value, a later get can return another number than the
    // one set here.
    self->SetDynamicFriction(value);
}

float PhysicMaterial_Get_Custom_PropStaticFriction(ScriptPhysicMaterial self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_staticFriction");
    return self->GetStaticFriction();
}

void PhysicMaterial_Set_Custom_PropStaticFriction(ScriptPhysicMaterial self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_staticFriction");
    self->SetStaticFriction(value);
}

float PhysicMaterial_Get_Custom_PropBounciness(ScriptPhysicMaterial self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_bounciness");
    return self->GetBounciness();
}

void PhysicMaterial_Set_Custom_PropBounciness(ScriptPhysicMaterial self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_bounciness");
    self->SetBounciness(value);
}

void PhysicMaterial_CUSTOM_INTERNAL_get_frictionDirection2(ScriptPhysicMaterial self, Vector3f* value)
{
    // The name keeps its INTERNAL_ prefix, as it is the internal call that is checked, not a plain
    // get_ accessor.
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_frictionDirection2");
    *value = self->GetFrictionDirection2();
}

void PhysicMaterial_CUSTOM_INTERNAL_set_frictionDirection2(ScriptPhysicMaterial self, const Vector3f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_frictionDirection2");
    // value is dereferenced directly, so it must point to a vector.
    self->SetFrictionDirection2(*value);
}

float PhysicMaterial_Get_Custom_PropDynamicFriction2(ScriptPhysicMaterial self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_dynamicFriction2");
    return self->GetDynamicFriction2();
}

void PhysicMaterial_Set_Custom_PropDynamicFriction2(ScriptPhysicMaterial self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_dynamicFriction2");
    // Goes to the setter of the second value. The pairs differ from the first ones only by the
    // digit 2, in the name, the checked string and the call, and the three must agree.
    self->SetDynamicFriction2(value);
}

float PhysicMaterial_Get_Custom_PropStaticFriction2(ScriptPhysicMaterial self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_staticFriction2");
    return self->GetStaticFriction2();
}

void PhysicMaterial_Set_Custom_PropStaticFriction2(ScriptPhysicMaterial self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_staticFriction2");
    self->SetStaticFriction2(value);
}

int PhysicMaterial_Get_Custom_PropFrictionCombine(ScriptPhysicMaterial self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_frictionCombine");
    // No conversion happens here: the number the component returns is the number the script sees,
    // so the native modes have to keep the scripts' numbering.
    return self->GetFrictionCombine();
}

// A mode outside 0 to 3 is stored as the average.
void PhysicMaterial_Set_Custom_PropFrictionCombine(ScriptPhysicMaterial self, int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_frictionCombine");
    self->SetFrictionCombine(value);
}

int PhysicMaterial_Get_Custom_PropBounceCombine(ScriptPhysicMaterial self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_bounceCombine");
    return self->GetBounceCombine();
}

void PhysicMaterial_Set_Custom_PropBounceCombine(ScriptPhysicMaterial self, int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_bounceCombine");
    // A script can cast any int to an enum, so the value is passed on as it comes and its range is
    // left to the component.
    self->SetBounceCombine(value);
}
