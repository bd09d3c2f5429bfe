// The internal calls of KorvaEngine.Collider (shared by every collider class and the character
// controller, whose virtual operations act per class) and of the box, sphere, mesh, capsule and
// raycast colliders: stored values read directly, setters through the components, materials and
// meshes by instance ID.
#include "bindings/Physics/PhysicsBindingFunctions.h"

#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CapsuleCollider.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/RaycastCollider.h"
#include "Runtime/Dynamics/RaycastHit.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "bindings/Physics/RaycastHitBindings.h"
#include "bindings/Physics/StoredReferenceBindings.h"

// ---- Collider ----

ScriptingBool Collider_Get_Custom_PropEnabled(ScriptCollider self)
{
    // Every binding in this file begins with this check, given the name of the script member,
    // before it touches self or writes an output.
    SCRIPTINGAPI_THREAD_CHECK("get_enabled");
    return self->GetEnabled() ? 1 : 0;
}

void Collider_Set_Custom_PropEnabled(ScriptCollider self, ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_enabled");
    // ScriptingBool is turned into a bool by comparing with 0, so each non-zero value counts as
    // true. The getters go the other way and return exactly 1 or 0.
    self->SetEnabled(value != 0);
}

ScriptingObjectPtr Collider_Get_Custom_PropAttachedRigidbody(ScriptCollider self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_attachedRigidbody");
    // A collider with no body reads as null in script; the box in the BoxMembers test case, which
    // has none, expects attached=null.
    return Scripting::ScriptingWrapperFor(self->GetRigidbody());
}

ScriptingBool Collider_Get_Custom_PropIsTrigger(ScriptCollider self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_isTrigger");
    return self->GetIsTrigger() ? 1 : 0;
}

// A character controller refuses to become a trigger.
void Collider_Set_Custom_PropIsTrigger(ScriptCollider self, ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_isTrigger");
    self->SetIsTrigger(value != 0);
}

// The collider's own material, made on first use from the one it shares (or the default values)
// and used by it from then on.
ScriptingObjectPtr Collider_Get_Custom_PropMaterial(ScriptCollider self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_material");
    // The cast gives null when the stored ID belongs to an object of another class. Such a
    // collider is then handled like one without a material and gets a copy of the defaults.
    PhysicMaterial* stored = dynamic_instanceID_cast<PhysicMaterial*>(self->GetMaterial().GetInstanceID());
    // The collider is passed as the owner of the copy. Once it holds its own instance, the same
    // object comes back, so reading the property twice does not make a second copy.
    PhysicMaterial* instance = PhysicMaterial::GetInstantiatedMaterial(stored, *self);
    // Storing the new instance is what makes it the collider's own. With a shared Ice, the first
    // read stores "Ice (Instance)", sharedMaterial returns that from then on, and other colliders
    // keep Ice. Without the store, each read would start from Ice again.
    if (instance != stored)
        self->SetMaterial(instance);
    return Scripting::ScriptingWrapperFor(instance);
}

void Collider_Set_Custom_PropMaterial(ScriptCollider self, ScriptPhysicMaterial value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_material");
    // Writing makes no copy: this stores the reference exactly as set_sharedMaterial does. A copy
    // is made when script next reads the material property, unless the collider already owns the
    // one stored.
    self->SetMaterial(PPtr<PhysicMaterial>(StoredIDOf(value)));
}

Vector3f Collider_CUSTOM_INTERNAL_CALL_ClosestPointOnBounds(ScriptCollider self, const Vector3f* position)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_ClosestPointOnBounds");
    // Zero is the answer if the component writes no point; the tests expect (0,0,0) from a
    // disabled collider. The squared distance is required by the call but is not passed on to
    // script.
    Vector3f point(0.0f, 0.0f, 0.0f);
    float sqrDistance;
    self->ClosestPointOnBounds(*position, point, sqrDistance);
    return point;
}

ScriptingObjectPtr Collider_Get_Custom_PropSharedMaterial(ScriptCollider self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_sharedMaterial");
    // Unlike the material property, this has no side effect: it wraps what is stored and makes no
    // instance. A stored ID of another class reads as null.
    return WrapperOfStored<PhysicMaterial>(self->GetMaterial().GetInstanceID());
}

void Collider_Set_Custom_PropSharedMaterial(ScriptCollider self, ScriptPhysicMaterial value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_sharedMaterial");
    self->SetMaterial(PPtr<PhysicMaterial>(StoredIDOf(value)));
}

// Bounds, centres and sizes are written through a pointer that the script side supplies, while
// numbers, flags and object references are plain return values.
void Collider_CUSTOM_INTERNAL_get_bounds(ScriptCollider self, AABB* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_bounds");
    *value = self->GetBounds();
}

// This collider alone, with the ray as it comes; the hit names the script object called on.
ScriptingBool Collider_CUSTOM_INTERNAL_CALL_Internal_Raycast(ScriptCollider self, const Ray* ray, ScriptingRaycastHit* hit, float distance)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_Internal_Raycast");
    // Cleared before the ray is tried, so after a miss the script's hit cannot still name a
    // collider from an earlier call.
    ClearScriptingRaycastHitCollider(hit);
    RaycastHit found;
    // The direction is not normalized or refused here. The tests send (0,0,2) and still get a
    // distance in world units, and a zero direction is simply a miss.
    if (!self->Raycast(*ray, distance, found))
        return 0;
    // The script object that made the call goes into the hit, so script gets back the very same
    // reference instead of one looked up from the native collider.
    StoreScriptingRaycastHit(found, self.GetScriptingObject(), hit);
    return 1;
}

// ---- BoxCollider ----

void BoxCollider_CUSTOM_INTERNAL_get_center(ScriptBoxCollider self, Vector3f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_center");
    *value = self->GetCenter();
}

void BoxCollider_CUSTOM_INTERNAL_set_center(ScriptBoxCollider self, const Vector3f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_center");
    self->SetCenter(*value);
}

void BoxCollider_CUSTOM_INTERNAL_get_size(ScriptBoxCollider self, Vector3f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_size");
    *value = self->GetSize();
}

void BoxCollider_CUSTOM_INTERNAL_set_size(ScriptBoxCollider self, const Vector3f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_size");
    // The size is the full edge length, not half of it: the tests set (2,4,6) and read bounds with
    // extents (1,2,3).
    self->SetSize(*value);
}

// ---- SphereCollider ----

void SphereCollider_CUSTOM_INTERNAL_get_center(ScriptSphereCollider self, Vector3f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_center");
    *value = self->GetCenter();
}

void SphereCollider_CUSTOM_INTERNAL_set_center(ScriptSphereCollider self, const Vector3f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_center");
    self->SetCenter(*value);
}

float SphereCollider_Get_Custom_PropRadius(ScriptSphereCollider self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_radius");
    return self->GetRadius();
}

void SphereCollider_Set_Custom_PropRadius(ScriptSphereCollider self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_radius");
    // The new radius must also reach the physics shape; the tests set 2 here and then read 2 from
    // the kit's shape.
    self->SetRadius(value);
}

// ---- MeshCollider ----

ScriptingObjectPtr MeshCollider_Get_Custom_PropSharedMesh(ScriptMeshCollider self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_sharedMesh");
    // Resolved from the instance ID on each read, so a reference to something that is not a Mesh
    // gives null rather than a wrapper of the wrong class.
    return WrapperOfStored<Mesh>(self->GetSharedMesh().GetInstanceID());
}

void MeshCollider_Set_Custom_PropSharedMesh(ScriptMeshCollider self, ScriptColliderMesh value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_sharedMesh");
    // Setting null clears the reference, and the collider then has no shape, as the tests check
    // after they clear it.
    self->SetSharedMesh(PPtr<Mesh>(StoredIDOf(value)));
}

ScriptingBool MeshCollider_Get_Custom_PropConvex(ScriptMeshCollider self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_convex");
    return self->GetConvex() ? 1 : 0;
}

void MeshCollider_Set_Custom_PropConvex(ScriptMeshCollider self, ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_convex");
    self->SetConvex(value != 0);
}

ScriptingBool MeshCollider_Get_Custom_PropSmoothSphereCollisions(ScriptMeshCollider self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_smoothSphereCollisions");
    return self->GetSmoothSphereCollisions() ? 1 : 0;
}

void MeshCollider_Set_Custom_PropSmoothSphereCollisions(ScriptMeshCollider self, ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_smoothSphereCollisions");
    self->SetSmoothSphereCollisions(value != 0);
}

// ---- CapsuleCollider ----

void CapsuleCollider_CUSTOM_INTERNAL_get_center(ScriptCapsuleCollider self, Vector3f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_center");
    *value = self->GetCenter();
}

void CapsuleCollider_CUSTOM_INTERNAL_set_center(ScriptCapsuleCollider self, const Vector3f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_center");
    self->SetCenter(*value);
}

float CapsuleCollider_Get_Custom_PropRadius(ScriptCapsuleCollider self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_radius");
    return self->GetRadius();
}

void CapsuleCollider_Set_Custom_PropRadius(ScriptCapsuleCollider self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_radius");
    self->SetRadius(value);
}

float CapsuleCollider_Get_Custom_PropHeight(ScriptCapsuleCollider self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_height");
    return self->GetHeight();
}

void CapsuleCollider_Set_Custom_PropHeight(ScriptCapsuleCollider self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_height");
    self->SetHeight(value);
}

int CapsuleCollider_Get_Custom_PropDirection(ScriptCapsuleCollider self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_direction");
    return self->GetDirection();
}

void CapsuleCollider_Set_Custom_PropDirection(ScriptCapsuleCollider self, int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_direction");
    // The int goes to the component as script gave it; this binding does not check its range.
    self->SetDirection(value);
}

// ---- RaycastCollider ----

void RaycastCollider_CUSTOM_INTERNAL_get_center(ScriptRaycastCollider self, Vector3f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_center");
    *value = self->GetCenter();
}

void RaycastCollider_CUSTOM_INTERNAL_set_center(ScriptRaycastCollider self, const Vector3f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_center");
    self->SetCenter(*value);
}

float RaycastCollider_Get_Custom_PropLength(ScriptRaycastCollider self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_length");
    return self->GetLength();
}

void RaycastCollider_Set_Custom_PropLength(ScriptRaycastCollider self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_length");
    // In the physics kit the length is the height of the collider's shape: a length of 4 set from
    // script is read back there as 4.
    self->SetLength(value);
}

// ---- RaycastHit ----

// A missing collider gives (0, 0) rather than raising.
void RaycastHit_CUSTOM_INTERNAL_CALL_CalculateRaycastTexCoord(Vector2f* output, ScriptCollider collider, const Vector2f* uv, const Vector3f* point, int face, int channel)
{
    // GetPtr hands on a plain pointer, possibly null, where the other bindings dereference self
    // with an arrow. That is how a hit without a collider gets as far as the zero result. The cast
    // makes the face index unsigned, so a face of -1 would arrive as 4294967295.
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_CalculateRaycastTexCoord");
    *output = CalculateRaycastTexcoord(collider.GetPtr(), *uv, *point, (unsigned int)face, channel);
}
