// The serializers of observed components; see PackStateSpecialized.h. The thresholds are
// single-precision deltas below which a value counts as unchanged.
#include "Runtime/Network/PackStateSpecialized.h"

#include "Runtime/Animation/AnimationStateNetworkProvider.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Interfaces/IAnimation.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Network/BitStreamPacker.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Scripting/Backend/ScriptingInvocation.h"
#include "Runtime/Scripting/Backend/ScriptingMethod.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/Scripting.h"

#include <vector>

namespace
{
const float kPositionDelta = 0.00001f;
const float kRotationDelta = 0.0001f;
const float kAnimationDelta = 0.01f;

Quaternionf ToQuaternion(const float (&rotation)[4])
{
    return Quaternionf(rotation[0], rotation[1], rotation[2], rotation[3]);
}

void FromQuaternion(const Quaternionf& q, float (&rotation)[4])
{
    rotation[0] = q.x;
    rotation[1] = q.y;
    rotation[2] = q.z;
    rotation[3] = q.w;
}

// The script BitStream's first field holds the native packer.
MonoClassField* PackerField(MonoClass* bitStreamClass)
{
    return bitStreamClass != nullptr ? mono_class_get_field_from_name(bitStreamClass, "m_Ptr") : nullptr;
}
} // namespace

bool PackTransform(Transform& transform, BitstreamPacker& packer)
{
    Vector3f position = transform.GetLocalPosition();
    Quaternionf rotation = transform.GetLocalRotation();
    Vector3f scale = transform.GetLocalScale();
    packer.Serialize(position, kPositionDelta);
    packer.Serialize(rotation, kRotationDelta);
    packer.Serialize(scale, kPositionDelta);
    return packer.HasChanged();
}

void UnpackTransform(Transform& transform, BitstreamPacker& packer)
{
    Vector3f position(0.0f, 0.0f, 0.0f);
    Quaternionf rotation(0.0f, 0.0f, 0.0f, 0.0f);
    Vector3f scale(0.0f, 0.0f, 0.0f);
    packer.Serialize(position, kPositionDelta);
    packer.Serialize(rotation, kRotationDelta);
    packer.Serialize(scale, kPositionDelta);
    // A message cut short would collapse the transform to zeros: it is not applied.
    if (!packer.HasReadNoErrors())
        return;
    transform.SetLocalTRS(position, rotation, scale);
}

bool SerializeRigidbody(Rigidbody& rigidbody, BitstreamPacker& packer)
{
    IPhysics* physics = GetIPhysics();
    IPhysics::RigidBodyState state = {};
    if (packer.IsWriting() && physics != nullptr)
        physics->GetRigidBodyState(rigidbody, &state);
    Quaternionf rotation = ToQuaternion(state.rotation);
    packer.Serialize(state.position, kPositionDelta);
    packer.Serialize(rotation, kRotationDelta);
    packer.Serialize(state.velocity, kPositionDelta);
    packer.Serialize(state.angularVelocity, kPositionDelta);
    if (packer.IsReading() && physics != nullptr && packer.HasReadNoErrors())
    {
        FromQuaternion(rotation, state.rotation);
        physics->SetRigidBodyState(rigidbody, state);
    }
    return packer.HasChanged();
}

bool SerializeAnimation(Animation& animation, BitstreamPacker& packer)
{
    IAnimationStateNetworkProvider* provider = GetIAnimationStateNetworkProvider();
    if (provider == nullptr)
        return false;
    const int count = provider->GetNetworkAnimationStateCount(animation);
    if (count <= 0)
        return packer.HasChanged();
    std::vector<AnimationStateForNetwork, stl_allocator<AnimationStateForNetwork, kMemTempAllocId> > states(static_cast<size_t>(count), AnimationStateForNetwork{ false, 0.0f, 0.0f });
    if (packer.IsWriting())
        provider->GetNetworkAnimationState(animation, states.data(), count);
    for (AnimationStateForNetwork& state : states)
    {
        packer.Serialize(state.enabled);
        packer.Serialize(state.weight, kAnimationDelta);
        packer.Serialize(state.time, kAnimationDelta);
    }
    if (packer.IsReading() && packer.HasReadNoErrors())
        provider->SetNetworkAnimationState(animation, states.data(), count);
    return packer.HasChanged();
}

bool SerializeMono(MonoBehaviour& behaviour, BitstreamPacker& packer, NetworkMessageInfo& info)
{
    Korva::GameObject* gameObject = behaviour.GetGameObjectPtr();
    MonoObject* instance = behaviour.GetInstance();
    const MonoScriptCache* cache = behaviour.GetScriptCache();
    ScriptingMethodPtr method = cache != nullptr ? cache->GetMethod(kSerializeNetView) : nullptr;
    MonoManager* manager = GetMonoManagerPtr();
    if (gameObject == nullptr || !gameObject->IsActive() || instance == nullptr || method == nullptr || manager == nullptr)
        return packer.HasChanged();
    MonoClass* bitStreamClass = manager->GetCommonClasses().bitStream;
    MonoClassField* field = PackerField(bitStreamClass);
    if (field == nullptr)
        return packer.HasChanged();

    MonoObject* stream = mono_object_new(mono_domain_get(), bitStreamClass);
    BitstreamPacker* packerPointer = &packer;
    mono_field_set_value(stream, field, &packerPointer);
    void* arguments[2] = { stream, &info };
    ScriptingExceptionPtr exception = nullptr;
    mono_runtime_invoke_profiled(method->monoMethod, instance, arguments, &exception, behaviour.GetClass());
    if (exception != nullptr)
        Scripting::LogException(exception, behaviour.GetInstanceID());
    BitstreamPacker* none = nullptr;
    mono_field_set_value(stream, field, &none);
    return packer.HasChanged();
}
