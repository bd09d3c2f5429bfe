// The internal calls of KorvaEngine.Animator and KorvaEngine.AnimationInfo, registered in one
// table by ExportAnimatorBindings. Each checks the thread, resolves object arguments before the
// Animator itself and forwards to the Animator; only StringToHash runs on any thread.
#include "bindings/Animation/AnimatorBindings.h"
#include "bindings/Animation/AnimatorScriptBindings.h"

#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Mono/InternalCallTable.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ICallString.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Scripting/ScriptingObjectOfType.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/kinetra/generic/crc32.h"

uint32_t ScriptingStringToCRC32(const ICallString& name)
{
    if (name.IsNull())
        return 0;
    const int length = name.Length();
    const mono_unichar2* units = mono_string_chars(name.str);
    bool ascii = true;
    for (int i = 0; i < length && ascii; ++i)
        ascii = units[i] < 128;
    kinetra::crc32 crc;
    if (ascii)
    {
        // The low bytes are the UTF-8 text: no conversion needed.
        for (int i = 0; i < length; ++i)
        {
            const uint8_t byte = (uint8_t)units[i];
            crc.ProcessBytes(&byte, 1);
        }
    }
    else
        crc.ProcessText(name.AsUTF8().c_str());
    return crc.Checksum();
}

namespace
{
typedef ReadOnlyScriptingObjectOfType<Animator> ScriptAnimator;
typedef ReadOnlyScriptingObjectOfType<Transform> ScriptTransform;
typedef ReadOnlyScriptingObjectOfType<Avatar> ScriptAvatar;
typedef ReadOnlyScriptingObjectOfType<RuntimeAnimatorController> ScriptController;

ScriptingBool ToScript(bool value)
{
    return value ? 1 : 0;
}

ScriptingObjectPtr AnimationInfo_CUSTOM_ClipInstanceToScriptingObject(int instanceID)
{
    SCRIPTINGAPI_THREAD_CHECK("ClipInstanceToScriptingObject");
    if (instanceID == 0)
        return nullptr;
    return Scripting::ScriptingWrapperFor(dynamic_instanceID_cast<Object*>(instanceID));
}

#define ANIMATOR_GETTER(Name, name, Type, expression)         \
    Type Animator_Get_Custom_Prop##Name(ScriptAnimator self) \
    {                                                         \
        SCRIPTINGAPI_THREAD_CHECK("get_" #name);              \
        Animator& animator = *self;                           \
        return expression;                                    \
    }

#define ANIMATOR_SETTER(Name, name, Type, statement)                     \
    void Animator_Set_Custom_Prop##Name(ScriptAnimator self, Type value) \
    {                                                                    \
        SCRIPTINGAPI_THREAD_CHECK("set_" #name);                         \
        Animator& animator = *self;                                      \
        statement;                                                       \
    }

#define ANIMATOR_METHOD(Name, statement)                 \
    void Animator_CUSTOM_##Name(ScriptAnimator self)     \
    {                                                    \
        SCRIPTINGAPI_THREAD_CHECK(#Name);                \
        Animator& animator = *self;                      \
        statement;                                       \
    }

ANIMATOR_GETTER(IsOptimizable, isOptimizable, ScriptingBool, ToScript(animator.IsOptimizable()))
ANIMATOR_GETTER(IsHuman, isHuman, ScriptingBool, ToScript(animator.IsHuman()))
ANIMATOR_GETTER(HasRootMotion, hasRootMotion, ScriptingBool, ToScript(animator.HasRootMotion()))
ANIMATOR_GETTER(DeltaPosition, deltaPosition, Vector3f, animator.GetDeltaPosition())
ANIMATOR_GETTER(DeltaRotation, deltaRotation, Quaternionf, animator.GetDeltaRotation())
ANIMATOR_GETTER(ApplyRootMotion, applyRootMotion, ScriptingBool, ToScript(animator.GetApplyRootMotion()))
ANIMATOR_SETTER(ApplyRootMotion, applyRootMotion, ScriptingBool, animator.SetApplyRootMotion(value != 0))
ANIMATOR_GETTER(AnimatePhysics, animatePhysics, ScriptingBool, ToScript(animator.GetAnimatePhysics()))
ANIMATOR_SETTER(AnimatePhysics, animatePhysics, ScriptingBool, animator.SetAnimatePhysics(value != 0))
ANIMATOR_GETTER(HasTransformHierarchy, hasTransformHierarchy, ScriptingBool, ToScript(animator.GetHasTransformHierarchy()))
ANIMATOR_GETTER(Speed, speed, float, animator.GetSpeed())
ANIMATOR_SETTER(Speed, speed, float, animator.SetSpeed(value))

// Whether a transform is driven by the animator is not tracked: always false.
ScriptingBool Animator_CUSTOM_IsControlled(ScriptAnimator, ScriptTransform)
{
    SCRIPTINGAPI_THREAD_CHECK("IsControlled");
    return 0;
}

ANIMATOR_GETTER(AvatarRoot, avatarRoot, ScriptingObjectPtr, Scripting::ScriptingWrapperFor(animator.GetAvatarRoot()))
ANIMATOR_GETTER(CullingMode, cullingMode, int, (int)animator.GetCullingMode())
ANIMATOR_SETTER(CullingMode, cullingMode, int, animator.SetCullingMode((Animator::CullingMode)value))

ANIMATOR_METHOD(StartPlayback, animator.StartPlayback())
ANIMATOR_METHOD(StopPlayback, animator.StopPlayback())
ANIMATOR_GETTER(PlaybackTime, playbackTime, float, animator.GetPlaybackTime())
ANIMATOR_SETTER(PlaybackTime, playbackTime, float, animator.SetPlaybackTime(value))

void Animator_CUSTOM_StartRecording(ScriptAnimator self, int frameCount)
{
    SCRIPTINGAPI_THREAD_CHECK("StartRecording");
    self->StartRecording(frameCount);
}

ANIMATOR_METHOD(StopRecording, animator.StopRecording())
ANIMATOR_GETTER(RecorderStartTime, recorderStartTime, float, animator.GetRecorderStartTime())

// The recorder's span is its own: the setters only check the thread.
void Animator_Set_Custom_PropRecorderStartTime(ScriptAnimator, float)
{
    SCRIPTINGAPI_THREAD_CHECK("set_recorderStartTime");
}

ANIMATOR_GETTER(RecorderStopTime, recorderStopTime, float, animator.GetRecorderStopTime())

void Animator_Set_Custom_PropRecorderStopTime(ScriptAnimator, float)
{
    SCRIPTINGAPI_THREAD_CHECK("set_recorderStopTime");
}

ANIMATOR_GETTER(RuntimeAnimatorController, runtimeAnimatorController, ScriptingObjectPtr,
    Scripting::ScriptingWrapperFor(animator.GetRuntimeAnimatorController()))

void Animator_Set_Custom_PropRuntimeAnimatorController(ScriptAnimator self, ScriptController value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_runtimeAnimatorController");
    RuntimeAnimatorController* controller = value.GetPtr();
    self->SetRuntimeAnimatorController(controller);
}

int Animator_CUSTOM_StringToHash(ICallString name)
{
    return (int)ScriptingStringToCRC32(name);
}

ANIMATOR_GETTER(Avatar, avatar, ScriptingObjectPtr, Scripting::ScriptingWrapperFor(animator.GetAvatar()))

void Animator_Set_Custom_PropAvatar(ScriptAnimator self, ScriptAvatar value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_avatar");
    Avatar* avatar = value.GetPtr();
    self->SetAvatar(avatar);
}

void Animator_CUSTOM_Update(ScriptAnimator self, float deltaTime)
{
    SCRIPTINGAPI_THREAD_CHECK("Update");
    self->Update(deltaTime);
}

ANIMATOR_GETTER(IsInManagerList, isInManagerList, ScriptingBool, ToScript(animator.IsInManagerList()))
ANIMATOR_GETTER(LogWarnings, logWarnings, ScriptingBool, ToScript(animator.GetLogWarnings()))
ANIMATOR_SETTER(LogWarnings, logWarnings, ScriptingBool, animator.SetLogWarnings(value != 0))
ANIMATOR_GETTER(FireEvents, fireEvents, ScriptingBool, ToScript(animator.GetFireEvents()))
ANIMATOR_SETTER(FireEvents, fireEvents, ScriptingBool, animator.SetFireEvents(value != 0))

#undef ANIMATOR_GETTER
#undef ANIMATOR_SETTER
#undef ANIMATOR_METHOD

#define CALL(function) reinterpret_cast<const void*>(&function)

const char* const s_Animator_IcallNames[] = {
    "KorvaEngine.AnimationInfo::ClipInstanceToScriptingObject",
    "KorvaEngine.Animator::get_isOptimizable",
    "KorvaEngine.Animator::get_isHuman",
    "KorvaEngine.Animator::get_hasRootMotion",
    "KorvaEngine.Animator::get_deltaPosition",
    "KorvaEngine.Animator::get_deltaRotation",
    "KorvaEngine.Animator::get_applyRootMotion",
    "KorvaEngine.Animator::set_applyRootMotion",
    "KorvaEngine.Animator::get_animatePhysics",
    "KorvaEngine.Animator::set_animatePhysics",
    "KorvaEngine.Animator::get_hasTransformHierarchy",
    "KorvaEngine.Animator::get_speed",
    "KorvaEngine.Animator::set_speed",
    "KorvaEngine.Animator::IsControlled",
    "KorvaEngine.Animator::get_avatarRoot",
    "KorvaEngine.Animator::get_cullingMode",
    "KorvaEngine.Animator::set_cullingMode",
    "KorvaEngine.Animator::StartPlayback",
    "KorvaEngine.Animator::StopPlayback",
    "KorvaEngine.Animator::get_playbackTime",
    "KorvaEngine.Animator::set_playbackTime",
    "KorvaEngine.Animator::StartRecording",
    "KorvaEngine.Animator::StopRecording",
    "KorvaEngine.Animator::get_recorderStartTime",
    "KorvaEngine.Animator::set_recorderStartTime",
    "KorvaEngine.Animator::get_recorderStopTime",
    "KorvaEngine.Animator::set_recorderStopTime",
    "KorvaEngine.Animator::get_runtimeAnimatorController",
    "KorvaEngine.Animator::set_runtimeAnimatorController",
    "KorvaEngine.Animator::StringToHash",
    "KorvaEngine.Animator::get_avatar",
    "KorvaEngine.Animator::set_avatar",
    "KorvaEngine.Animator::Update",
    "KorvaEngine.Animator::get_isInManagerList",
    "KorvaEngine.Animator::get_logWarnings",
    "KorvaEngine.Animator::set_logWarnings",
    "KorvaEngine.Animator::get_fireEvents",
    "KorvaEngine.Animator::set_fireEvents",
};

const void* const s_Animator_IcallFuncs[] = {
    CALL(AnimationInfo_CUSTOM_ClipInstanceToScriptingObject),
    CALL(Animator_Get_Custom_PropIsOptimizable),
    CALL(Animator_Get_Custom_PropIsHuman),
    CALL(Animator_Get_Custom_PropHasRootMotion),
    CALL(Animator_Get_Custom_PropDeltaPosition),
    CALL(Animator_Get_Custom_PropDeltaRotation),
    CALL(Animator_Get_Custom_PropApplyRootMotion),
    CALL(Animator_Set_Custom_PropApplyRootMotion),
    CALL(Animator_Get_Custom_PropAnimatePhysics),
    CALL(Animator_Set_Custom_PropAnimatePhysics),
    CALL(Animator_Get_Custom_PropHasTransformHierarchy),
    CALL(Animator_Get_Custom_PropSpeed),
    CALL(Animator_Set_Custom_PropSpeed),
    CALL(Animator_CUSTOM_IsControlled),
    CALL(Animator_Get_Custom_PropAvatarRoot),
    CALL(Animator_Get_Custom_PropCullingMode),
    CALL(Animator_Set_Custom_PropCullingMode),
    CALL(Animator_CUSTOM_StartPlayback),
    CALL(Animator_CUSTOM_StopPlayback),
    CALL(Animator_Get_Custom_PropPlaybackTime),
    CALL(Animator_Set_Custom_PropPlaybackTime),
    CALL(Animator_CUSTOM_StartRecording),
    CALL(Animator_CUSTOM_StopRecording),
    CALL(Animator_Get_Custom_PropRecorderStartTime),
    CALL(Animator_Set_Custom_PropRecorderStartTime),
    CALL(Animator_Get_Custom_PropRecorderStopTime),
    CALL(Animator_Set_Custom_PropRecorderStopTime),
    CALL(Animator_Get_Custom_PropRuntimeAnimatorController),
    CALL(Animator_Set_Custom_PropRuntimeAnimatorController),
    CALL(Animator_CUSTOM_StringToHash),
    CALL(Animator_Get_Custom_PropAvatar),
    CALL(Animator_Set_Custom_PropAvatar),
    CALL(Animator_CUSTOM_Update),
    CALL(Animator_Get_Custom_PropIsInManagerList),
    CALL(Animator_Get_Custom_PropLogWarnings),
    CALL(Animator_Set_Custom_PropLogWarnings),
    CALL(Animator_Get_Custom_PropFireEvents),
    CALL(Animator_Set_Custom_PropFireEvents),
};

#undef CALL
static_assert(sizeof(s_Animator_IcallNames) / sizeof(s_Animator_IcallNames[0]) == sizeof(s_Animator_IcallFuncs) / sizeof(s_Animator_IcallFuncs[0]),
    "one function per registered name");
} // namespace

void ExportAnimatorBindings()
{
    AddInternalCalls(s_Animator_IcallNames, s_Animator_IcallFuncs);
}
