// The internal calls of KorvaEngine.WheelCollider and KorvaEngine.TerrainCollider: the wheel's
// stored settings, its torques and steering (kept only by a live kit shape), its ground contact
// and axle speed; the terrain collider's terrain data by instance ID.
#include "bindings/Physics/PhysicsBindingFunctions.h"

#include "Runtime/Dynamics/TerrainCollider.h"
#include "Runtime/Dynamics/WheelCollider.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoThreadStates.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Terrain/TerrainData.h"
#include "bindings/Physics/StoredReferenceBindings.h"
#include "bindings/Physics/WheelColliderBindings.h"

// ---- WheelCollider ----

void WheelCollider_CUSTOM_INTERNAL_get_center(ScriptWheelCollider self, Vector3f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_center");
    *value = self->GetCenter();
}

void WheelCollider_CUSTOM_INTERNAL_set_center(ScriptWheelCollider self, const Vector3f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_center");
    // The value is read through the pointer during the call, so the script's struct need not
    // outlive it.
    self->SetCenter(*value);
}

float WheelCollider_Get_Custom_PropRadius(ScriptWheelCollider self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_radius");
    return self->GetRadius();
}

void WheelCollider_Set_Custom_PropRadius(ScriptWheelCollider self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_radius");
    self->SetRadius(value);
}

float WheelCollider_Get_Custom_PropSuspensionDistance(ScriptWheelCollider self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_suspensionDistance");
    return self->GetSuspensionDistance();
}

void WheelCollider_Set_Custom_PropSuspensionDistance(ScriptWheelCollider self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_suspensionDistance");
    self->SetSuspensionDistance(value);
}

// The script gets a copy: changing a field of it alters nothing in the wheel until the whole
// struct goes back through the setter.
void WheelCollider_CUSTOM_INTERNAL_get_suspensionSpring(ScriptWheelCollider self, JointSpring* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_suspensionSpring");
    *value = self->GetSuspensionSpring();
}

void WheelCollider_CUSTOM_INTERNAL_set_suspensionSpring(ScriptWheelCollider self, const JointSpring* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_suspensionSpring");
    // The struct is taken whole with no field-by-field conversion, so the native JointSpring and
    // the script's struct must keep the same layout. A field added to one has to be added to the
    // other.
    self->SetSuspensionSpring(*value);
}

float WheelCollider_Get_Custom_PropMass(ScriptWheelCollider self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_mass");
    return self->GetMass();
}

void WheelCollider_Set_Custom_PropMass(ScriptWheelCollider self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_mass");
    self->SetMass(value);
}

void WheelCollider_CUSTOM_INTERNAL_get_forwardFriction(ScriptWheelCollider self, WheelFrictionCurve* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_forwardFriction");
    *value = self->GetForwardFriction();
}

void WheelCollider_CUSTOM_INTERNAL_set_forwardFriction(ScriptWheelCollider self, const WheelFrictionCurve* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_forwardFriction");
    // Forward and sideways curves share one type, so a setter wired to the wrong one would still
    // compile. The same layout rule holds for WheelFrictionCurve as for JointSpring.
    self->SetForwardFriction(*value);
}

void WheelCollider_CUSTOM_INTERNAL_get_sidewaysFriction(ScriptWheelCollider self, WheelFrictionCurve* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_sidewaysFriction");
    *value = self->GetSidewaysFriction();
}

void WheelCollider_CUSTOM_INTERNAL_set_sidewaysFriction(ScriptWheelCollider self, const WheelFrictionCurve* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_sidewaysFriction");
    self->SetSidewaysFriction(*value);
}

float WheelCollider_Get_Custom_PropMotorTorque(ScriptWheelCollider self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_motorTorque");
    return self->GetMotorTorque();
}

// Unlike the radius or the mass, a torque written while the wheel has no live kit shape is not
// kept. The getter then need not return what was set, and the script has to set it again once a
// shape exists. Brake torque and steering follow the same rule.
void WheelCollider_Set_Custom_PropMotorTorque(ScriptWheelCollider self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_motorTorque");
    self->SetMotorTorque(value);
}

float WheelCollider_Get_Custom_PropBrakeTorque(ScriptWheelCollider self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_brakeTorque");
    return self->GetBrakeTorque();
}

void WheelCollider_Set_Custom_PropBrakeTorque(ScriptWheelCollider self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_brakeTorque");
    self->SetBrakeTorque(value);
}

float WheelCollider_Get_Custom_PropSteerAngle(ScriptWheelCollider self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_steerAngle");
    return self->GetSteerAngle();
}

void WheelCollider_Set_Custom_PropSteerAngle(ScriptWheelCollider self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_steerAngle");
    self->SetSteerAngle(value);
}

ScriptingBool WheelCollider_Get_Custom_PropIsGrounded(ScriptWheelCollider self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_isGrounded");
    return self->IsGrounded() ? 1 : 0;
}

// The script's record is written only on a contact; its collider is the touched collider's
// script object.
ScriptingBool WheelCollider_CUSTOM_GetGroundHit(ScriptWheelCollider self, MonoWheelHit* hit)
{
    SCRIPTINGAPI_THREAD_CHECK("GetGroundHit");
    // Zeroed so that no field holds stack contents. The wheel fills this native record first
    // because its collider is an engine pointer, which must not reach the script.
    WheelHit ground = {};
    // On false the script's record keeps whatever it held, an old collider included, so a script
    // must test the result before it reads the hit.
    if (!self->GetGroundHit(ground))
        return 0;
    // Looked up outside the block below, which is then left with nothing but copying.
    ScriptingObjectPtr collider = Scripting::ScriptingWrapperFor(ground.collider);
    // The script's record is managed data, so it is written in the thread's script running state.
    // The lambda captures by reference and therefore has to run before this function returns.
    InScriptRunningState([&]() {
        hit->point = ground.point;
        hit->normal = ground.normal;
        hit->forwardDir = ground.forwardDir;
        hit->sidewaysDir = ground.sidewaysDir;
        hit->force = ground.force;
        hit->forwardSlip = ground.forwardSlip;
        hit->sidewaysSlip = ground.sidewaysSlip;
        // A reference stored into memory the collector may own goes through Mono's write barrier.
        // With a plain assignment, a generational collection could miss that the record refers to
        // the collider. The fields above hold no references and need no barrier.
        mono_gc_wbarrier_generic_store(&hit->collider, collider);
    });
    return 1;
}

float WheelCollider_Get_Custom_PropRpm(ScriptWheelCollider self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_rpm");
    return self->GetRpm();
}

// ---- TerrainCollider ----

ScriptingObjectPtr TerrainCollider_Get_Custom_PropTerrainData(ScriptTerrainCollider self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_terrainData");
    // The script receives the wrapper of the terrain data and not the engine's pointer or the
    // stored ID.
    return Scripting::ScriptingWrapperFor(self->GetTerrainData());
}

void TerrainCollider_Set_Custom_PropTerrainData(ScriptTerrainCollider self, ScriptTerrainData value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_terrainData");
    // Only the instance ID is stored, and the terrain data is not resolved here: an argument with
    // ID 42 gives a reference to 42, loaded or not. A null argument gives ID 0, which clears the
    // reference.
    self->SetTerrainData(PPtr<TerrainData>(StoredIDOf(value)));
}
