// The internal calls of KorvaEngine.Transform: world and local pose, the parent and children,
// the world matrices, conversions between local and world space, rotation about an axis,
// LookAt, path search and the changed flag. Value structs travel by pointer.
#include "bindings/BaseClass/TransformBindings.h"

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/InternalCallTable.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingBindings.h"

#include <type_traits>

namespace
{
const float kLookAtMinimumLength = 1e-5F;

// Struct results go back by value under the platform's C calling convention, which returns a
// struct of three floats in registers; the engine type must have exactly that form.
static_assert(sizeof(Vector3f) == 12 && std::is_trivially_copyable<Vector3f>::value, "a Vector3 result is three plain floats");

// Parent and child references are class-tested when they are resolved; the test here keeps a
// reference to some other object from ever passing as a transform.
Transform* CheckedTransform(Transform* transform)
{
    if (transform != nullptr && !IsDerivedFrom(static_cast<Object*>(transform)->GetClassID(), kTransformClassID))
        Scripting::RaiseMonoException("A transform's parent or child reference names an object that is not a transform.");
    return transform;
}

void Transform_CUSTOM_INTERNAL_get_position(ReadOnlyScriptingObjectOfType<Transform> self, Vector3f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_position");
    *value = self->GetPosition();
}

void Transform_CUSTOM_INTERNAL_set_position(ReadOnlyScriptingObjectOfType<Transform> self, const Vector3f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_position");
    self->SetPosition(*value);
}

void Transform_CUSTOM_INTERNAL_get_localPosition(ReadOnlyScriptingObjectOfType<Transform> self, Vector3f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_localPosition");
    *value = self->GetLocalPosition();
}

void Transform_CUSTOM_INTERNAL_set_localPosition(ReadOnlyScriptingObjectOfType<Transform> self, const Vector3f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_localPosition");
    self->SetLocalPosition(*value);
}

void Transform_CUSTOM_INTERNAL_get_localEulerAngles(ReadOnlyScriptingObjectOfType<Transform> self, Vector3f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_localEulerAngles");
    *value = self->GetLocalEulerAngles();
}

void Transform_CUSTOM_INTERNAL_set_localEulerAngles(ReadOnlyScriptingObjectOfType<Transform> self, const Vector3f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_localEulerAngles");
    self->SetLocalEulerAngles(*value);
}

void Transform_CUSTOM_INTERNAL_get_rotation(ReadOnlyScriptingObjectOfType<Transform> self, Quaternionf* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_rotation");
    *value = self->GetRotation();
}

void Transform_CUSTOM_INTERNAL_set_rotation(ReadOnlyScriptingObjectOfType<Transform> self, const Quaternionf* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_rotation");
    self->SetRotationSafe(*value);
}

void Transform_CUSTOM_INTERNAL_get_localRotation(ReadOnlyScriptingObjectOfType<Transform> self, Quaternionf* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_localRotation");
    *value = self->GetLocalRotation();
}

void Transform_CUSTOM_INTERNAL_set_localRotation(ReadOnlyScriptingObjectOfType<Transform> self, const Quaternionf* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_localRotation");
    self->SetLocalRotationSafe(*value);
}

void Transform_CUSTOM_INTERNAL_get_localScale(ReadOnlyScriptingObjectOfType<Transform> self, Vector3f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_localScale");
    *value = self->GetLocalScale();
}

void Transform_CUSTOM_INTERNAL_set_localScale(ReadOnlyScriptingObjectOfType<Transform> self, const Vector3f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_localScale");
    self->SetLocalScale(*value);
}

ScriptingObjectPtr Transform_Get_Custom_PropParent(ReadOnlyScriptingObjectOfType<Transform> self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_parent");
    return Scripting::ScriptingWrapperFor(CheckedTransform(self->GetParent()));
}

// A null or missing value makes the transform a root; refusals are the re-parenting's own.
void Transform_Set_Custom_PropParent(ReadOnlyScriptingObjectOfType<Transform> self, ReadOnlyScriptingObjectOfType<Transform> value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_parent");
    SCRIPTINGAPI_STACK_CHECK();
    Transform& transform = *self;
    transform.SetParent(value.GetPtr(), Transform::kKeepWorldPose);
}

void Transform_CUSTOM_INTERNAL_get_worldToLocalMatrix(ReadOnlyScriptingObjectOfType<Transform> self, Matrix4x4f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_worldToLocalMatrix");
    *value = self->GetWorldToLocalMatrix();
}

void Transform_CUSTOM_INTERNAL_get_localToWorldMatrix(ReadOnlyScriptingObjectOfType<Transform> self, Matrix4x4f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_localToWorldMatrix");
    *value = self->GetLocalToWorldMatrix();
}

void Transform_CUSTOM_INTERNAL_CALL_RotateAroundInternal(ReadOnlyScriptingObjectOfType<Transform> self, const Vector3f* axis, float angle)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_RotateAroundInternal");
    self->RotateAroundSafe(*axis, angle);
}

void Transform_CUSTOM_INTERNAL_CALL_LookAt(ReadOnlyScriptingObjectOfType<Transform> self, const Vector3f* worldPosition, const Vector3f* worldUp)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_LookAt");
    const Vector3f forward = *worldPosition - self->GetPosition();
    Quaternionf rotation(0.0F, 0.0F, 0.0F, 1.0F);
    if (!LookRotationToQuaternion(forward, *worldUp, &rotation))
    {
        // Forward along up (or of no length): turn the z axis onto forward instead.
        const float length = Magnitude(forward);
        if (!(length > kLookAtMinimumLength))
            return;
        Matrix3x3f fromTo;
        fromTo.SetFromToRotation(Vector3f(0.0F, 0.0F, 1.0F), forward / length);
        MatrixToQuaternion(fromTo, rotation);
    }
    self->SetRotationSafe(rotation);
}

Vector3f Transform_CUSTOM_INTERNAL_CALL_TransformDirection(ReadOnlyScriptingObjectOfType<Transform> self, const Vector3f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_TransformDirection");
    return self->TransformDirection(*value);
}

Vector3f Transform_CUSTOM_INTERNAL_CALL_InverseTransformDirection(ReadOnlyScriptingObjectOfType<Transform> self, const Vector3f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_InverseTransformDirection");
    return self->InverseTransformDirection(*value);
}

Vector3f Transform_CUSTOM_INTERNAL_CALL_TransformPoint(ReadOnlyScriptingObjectOfType<Transform> self, const Vector3f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_TransformPoint");
    return self->TransformPoint(*value);
}

Vector3f Transform_CUSTOM_INTERNAL_CALL_InverseTransformPoint(ReadOnlyScriptingObjectOfType<Transform> self, const Vector3f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_InverseTransformPoint");
    return self->InverseTransformPoint(*value);
}

ScriptingObjectPtr Transform_Get_Custom_PropRoot(ReadOnlyScriptingObjectOfType<Transform> self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_root");
    return Scripting::ScriptingWrapperFor(&self->GetRoot());
}

int Transform_Get_Custom_PropChildCount(ReadOnlyScriptingObjectOfType<Transform> self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_childCount");
    return self->GetChildrenCount();
}

// Every child that may move becomes a root keeping its world pose. A child whose re-parenting
// is refused stays, and the walk goes past it instead of trying it again.
void Transform_CUSTOM_DetachChildren(ReadOnlyScriptingObjectOfType<Transform> self)
{
    SCRIPTINGAPI_THREAD_CHECK("DetachChildren");
    Transform& transform = *self;
    int index = 0;
    while (index < transform.GetChildrenCount())
    {
        Transform* child = CheckedTransform(transform.GetChild(index));
        const int before = transform.GetChildrenCount();
        if (child == nullptr || !child->SetParent(nullptr, Transform::kKeepWorldPose) || transform.GetChildrenCount() == before)
            ++index;
    }
}

ScriptingObjectPtr Transform_CUSTOM_Find(ReadOnlyScriptingObjectOfType<Transform> self, ICallString name)
{
    SCRIPTINGAPI_THREAD_CHECK("Find");
    Transform* transform = nullptr;
    Transform* found = nullptr;
    {
        const KorvaStr path = name.AsUTF8();
        transform = self.GetPtr();
        if (transform != nullptr)
            found = FindRelativeTransformWithPath(transform, path.c_str());
    }
    if (transform == nullptr)
        Scripting::RaiseNullExceptionObject(self.GetScriptingObject());
    return Scripting::ScriptingWrapperFor(found);
}

void Transform_CUSTOM_INTERNAL_get_lossyScale(ReadOnlyScriptingObjectOfType<Transform> self, Vector3f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_lossyScale");
    *value = self->GetWorldScaleLossy();
}

// The argument is resolved first: a null or missing parent raises before self is looked at.
ScriptingBool Transform_CUSTOM_IsChildOf(ReadOnlyScriptingObjectOfType<Transform> self, ReadOnlyScriptingObjectOfType<Transform> parent)
{
    SCRIPTINGAPI_THREAD_CHECK("IsChildOf");
    Transform& ancestor = *parent;
    return IsChildOrSameTransform(*self, ancestor) ? 1 : 0;
}

ScriptingBool Transform_Get_Custom_PropHasChanged(ReadOnlyScriptingObjectOfType<Transform> self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_hasChanged");
    return self->GetHasChanged() ? 1 : 0;
}

void Transform_Set_Custom_PropHasChanged(ReadOnlyScriptingObjectOfType<Transform> self, ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_hasChanged");
    self->SetHasChanged(value != 0);
}

void Transform_CUSTOM_INTERNAL_CALL_RotateAround(ReadOnlyScriptingObjectOfType<Transform> self, const Vector3f* axis, float angle)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_RotateAround");
    self->RotateAroundSafe(*axis, angle);
}

void Transform_CUSTOM_INTERNAL_CALL_RotateAroundLocal(ReadOnlyScriptingObjectOfType<Transform> self, const Vector3f* axis, float angle)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_RotateAroundLocal");
    self->RotateAroundLocalSafe(*axis, angle);
}

ScriptingObjectPtr Transform_CUSTOM_GetChild(ReadOnlyScriptingObjectOfType<Transform> self, int index)
{
    SCRIPTINGAPI_THREAD_CHECK("GetChild");
    Transform& transform = *self;
    if (index < 0 || index >= transform.GetChildrenCount())
        Scripting::RaiseMonoException("Transform child out of bounds");
    return Scripting::ScriptingWrapperFor(CheckedTransform(transform.GetChild(index)));
}

int Transform_CUSTOM_GetChildCount(ReadOnlyScriptingObjectOfType<Transform> self)
{
    SCRIPTINGAPI_THREAD_CHECK("GetChildCount");
    return self->GetChildrenCount();
}

const char* const s_KorvaEngineTransform_IcallNames[] = {
    "KorvaEngine.Transform::INTERNAL_get_position",
    "KorvaEngine.Transform::INTERNAL_set_position",
    "KorvaEngine.Transform::INTERNAL_get_localPosition",
    "KorvaEngine.Transform::INTERNAL_set_localPosition",
    "KorvaEngine.Transform::INTERNAL_get_localEulerAngles",
    "KorvaEngine.Transform::INTERNAL_set_localEulerAngles",
    "KorvaEngine.Transform::INTERNAL_get_rotation",
    "KorvaEngine.Transform::INTERNAL_set_rotation",
    "KorvaEngine.Transform::INTERNAL_get_localRotation",
    "KorvaEngine.Transform::INTERNAL_set_localRotation",
    "KorvaEngine.Transform::INTERNAL_get_localScale",
    "KorvaEngine.Transform::INTERNAL_set_localScale",
    "KorvaEngine.Transform::get_parent",
    "KorvaEngine.Transform::set_parent",
    "KorvaEngine.Transform::INTERNAL_get_worldToLocalMatrix",
    "KorvaEngine.Transform::INTERNAL_get_localToWorldMatrix",
    "KorvaEngine.Transform::INTERNAL_CALL_RotateAroundInternal",
    "KorvaEngine.Transform::INTERNAL_CALL_LookAt",
    "KorvaEngine.Transform::INTERNAL_CALL_TransformDirection",
    "KorvaEngine.Transform::INTERNAL_CALL_InverseTransformDirection",
    "KorvaEngine.Transform::INTERNAL_CALL_TransformPoint",
    "KorvaEngine.Transform::INTERNAL_CALL_InverseTransformPoint",
    "KorvaEngine.Transform::get_root",
    "KorvaEngine.Transform::get_childCount",
    "KorvaEngine.Transform::DetachChildren",
    "KorvaEngine.Transform::Find",
    "KorvaEngine.Transform::INTERNAL_get_lossyScale",
    "KorvaEngine.Transform::IsChildOf",
    "KorvaEngine.Transform::get_hasChanged",
    "KorvaEngine.Transform::set_hasChanged",
    "KorvaEngine.Transform::INTERNAL_CALL_RotateAround",
    "KorvaEngine.Transform::INTERNAL_CALL_RotateAroundLocal",
    "KorvaEngine.Transform::GetChild",
    "KorvaEngine.Transform::GetChildCount",
};

const void* const s_KorvaEngineTransform_IcallFuncs[] = {
    reinterpret_cast<const void*>(&Transform_CUSTOM_INTERNAL_get_position),
    reinterpret_cast<const void*>(&Transform_CUSTOM_INTERNAL_set_position),
    reinterpret_cast<const void*>(&Transform_CUSTOM_INTERNAL_get_localPosition),
    reinterpret_cast<const void*>(&Transform_CUSTOM_INTERNAL_set_localPosition),
    reinterpret_cast<const void*>(&Transform_CUSTOM_INTERNAL_get_localEulerAngles),
    reinterpret_cast<const void*>(&Transform_CUSTOM_INTERNAL_set_localEulerAngles),
    reinterpret_cast<const void*>(&Transform_CUSTOM_INTERNAL_get_rotation),
    reinterpret_cast<const void*>(&Transform_CUSTOM_INTERNAL_set_rotation),
    reinterpret_cast<const void*>(&Transform_CUSTOM_INTERNAL_get_localRotation),
    reinterpret_cast<const void*>(&Transform_CUSTOM_INTERNAL_set_localRotation),
    reinterpret_cast<const void*>(&Transform_CUSTOM_INTERNAL_get_localScale),
    reinterpret_cast<const void*>(&Transform_CUSTOM_INTERNAL_set_localScale),
    reinterpret_cast<const void*>(&Transform_Get_Custom_PropParent),
    reinterpret_cast<const void*>(&Transform_Set_Custom_PropParent),
    reinterpret_cast<const void*>(&Transform_CUSTOM_INTERNAL_get_worldToLocalMatrix),
    reinterpret_cast<const void*>(&Transform_CUSTOM_INTERNAL_get_localToWorldMatrix),
    reinterpret_cast<const void*>(&Transform_CUSTOM_INTERNAL_CALL_RotateAroundInternal),
    reinterpret_cast<const void*>(&Transform_CUSTOM_INTERNAL_CALL_LookAt),
    reinterpret_cast<const void*>(&Transform_CUSTOM_INTERNAL_CALL_TransformDirection),
    reinterpret_cast<const void*>(&Transform_CUSTOM_INTERNAL_CALL_InverseTransformDirection),
    reinterpret_cast<const void*>(&Transform_CUSTOM_INTERNAL_CALL_TransformPoint),
    reinterpret_cast<const void*>(&Transform_CUSTOM_INTERNAL_CALL_InverseTransformPoint),
    reinterpret_cast<const void*>(&Transform_Get_Custom_PropRoot),
    reinterpret_cast<const void*>(&Transform_Get_Custom_PropChildCount),
    reinterpret_cast<const void*>(&Transform_CUSTOM_DetachChildren),
    reinterpret_cast<const void*>(&Transform_CUSTOM_Find),
    reinterpret_cast<const void*>(&Transform_CUSTOM_INTERNAL_get_lossyScale),
    reinterpret_cast<const void*>(&Transform_CUSTOM_IsChildOf),
    reinterpret_cast<const void*>(&Transform_Get_Custom_PropHasChanged),
    reinterpret_cast<const void*>(&Transform_Set_Custom_PropHasChanged),
    reinterpret_cast<const void*>(&Transform_CUSTOM_INTERNAL_CALL_RotateAround),
    reinterpret_cast<const void*>(&Transform_CUSTOM_INTERNAL_CALL_RotateAroundLocal),
    reinterpret_cast<const void*>(&Transform_CUSTOM_GetChild),
    reinterpret_cast<const void*>(&Transform_CUSTOM_GetChildCount),
};
}

void ExportKorvaEngineTransform()
{
    AddInternalCalls(s_KorvaEngineTransform_IcallNames, s_KorvaEngineTransform_IcallFuncs);
}
