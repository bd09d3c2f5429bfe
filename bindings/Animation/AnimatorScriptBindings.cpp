// The internal calls of KorvaEngine.Animator and KorvaEngine.AnimationInfo, registered in one
// table by ExportAnimatorBindings. Each checks the thread, resolves object arguments before the
// Animator itself and forwards to the Animator; only StringToHash runs on any thread.
#include "bindings/Animation/AnimatorBindings.h"
#include "bindings/Animation/AnimatorScriptBindings.h"

#include "bindings/Graphics/ScriptValueArrays.h"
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

// Implements the script Animator's calls as thin functions over the native Animator, most of them
// generated by macros. A call usually checks the thread, converts its arguments, resolves self and
// forwards; bools, enums and records are converted at this border. Parameters can be addressed by
// name or by ID: a name is hashed here with CRC-32 and then takes the same engine path as an ID,
// while a failure goes back to the Animator to be logged. All functions end up in two parallel
// tables that ExportAnimatorBindings registers.
uint32_t ScriptingStringToCRC32(const ICallString& name)
{
    // A null string hashes to 0, and so does an empty one, because a checksum over no bytes is 0.
    // Neither raises an exception.
    if (name.IsNull())
        return 0;
    const int length = name.Length();
    // Points straight into the managed string's UTF-16 text, so nothing is copied to look at it.
    const mono_unichar2* units = mono_string_chars(name.str);
    bool ascii = true;
    for (int i = 0; i < length && ascii; ++i)
        ascii = units[i] < 128;
    // Both branches feed the same checksum, so the result depends on the UTF-8 bytes alone and not
    // on the branch taken. IDs computed elsewhere with CRC-32 over the UTF-8 text, as the tests do
    // with zlib, therefore match.
    kinetra::crc32 crc;
    if (ascii)
    {
        // The low bytes are the UTF-8 text: no conversion needed.
        for (int i = 0; i < length; ++i)
        {
            // The cast loses nothing, as the loop above has shown that the unit fits in seven
            // bits. The ASCII path thus needs no temporary string, which helps since the name
            // forms of the parameter calls hash their name on every call.
            const uint8_t byte = (uint8_t)units[i];
            crc.ProcessBytes(&byte, 1);
        }
    }
    else
        crc.ProcessText(name.AsUTF8().c_str());
    return crc.Checksum();
}

// Copies one clip entry into the form scripts receive. The weight is copied whether or not the
// clip still exists, so the entry stays in the list and the weights still add up as the engine
// reported them.
void AnimationInfoToMono(const AnimationInfo& info, AnimationInfo& script)
{
    script.m_Weight = info.m_Weight;
    // A clip that is gone by now is named by 0.
    script.m_ClipInstanceID = dynamic_instanceID_cast<Object*>(info.m_ClipInstanceID) != nullptr ? info.m_ClipInstanceID : 0;
}

namespace
{
// These types carry a script reference and look up the native object on use. Taking one as a
// parameter therefore does nothing yet; the operators -> and * or GetPtr do the work, and a
// destroyed Animator raises its exception at that point.
typedef ReadOnlyScriptingObjectOfType<Animator> ScriptAnimator;
typedef ReadOnlyScriptingObjectOfType<Transform> ScriptTransform;
typedef ReadOnlyScriptingObjectOfType<Avatar> ScriptAvatar;
typedef ReadOnlyScriptingObjectOfType<RuntimeAnimatorController> ScriptController;

// Gives scripts exactly 0 or 1. The opposite direction is written as value != 0 wherever a
// ScriptingBool comes in, so any nonzero value counts as true.
ScriptingBool ToScript(bool value)
{
    return value ? 1 : 0;
}

ScriptingObjectPtr AnimationInfo_CUSTOM_ClipInstanceToScriptingObject(int instanceID)
{
    // An AnimationInfo in script holds just the clip's ID, and this turns it into a clip when
    // asked. The clip may have been destroyed since the record was filled; the cast then finds
    // nothing and the script sees null, the same answer as for ID 0.
    SCRIPTINGAPI_THREAD_CHECK("ClipInstanceToScriptingObject");
    if (instanceID == 0)
        return nullptr;
    return Scripting::ScriptingWrapperFor(dynamic_instanceID_cast<Object*>(instanceID));
}

// Defines one property getter. Name builds the C++ function's name and name the text for the
// thread check, so (IsHuman, isHuman, ...) gives Animator_Get_Custom_PropIsHuman and
// "get_isHuman". The expression is written in terms of the local animator, which is bound after
// the thread check so that a call from another thread never resolves the object.
#define ANIMATOR_GETTER(Name, name, Type, expression)         \
    Type Animator_Get_Custom_Prop##Name(ScriptAnimator self) \
    {                                                         \
        SCRIPTINGAPI_THREAD_CHECK("get_" #name);              \
        Animator& animator = *self;                           \
        return expression;                                    \
    }

// The setter counterpart: the statement can use animator and value, and it has to convert value
// itself where the engine's type differs from the script's, as with bools and enums.
#define ANIMATOR_SETTER(Name, name, Type, statement)                     \
    void Animator_Set_Custom_Prop##Name(ScriptAnimator self, Type value) \
    {                                                                    \
        SCRIPTINGAPI_THREAD_CHECK("set_" #name);                         \
        Animator& animator = *self;                                      \
        statement;                                                       \
    }

// For methods without arguments or result. The name serves for both the function and the thread
// check, as script methods have no second spelling.
#define ANIMATOR_METHOD(Name, statement)                 \
    void Animator_CUSTOM_##Name(ScriptAnimator self)     \
    {                                                    \
        SCRIPTINGAPI_THREAD_CHECK(#Name);                \
        Animator& animator = *self;                      \
        statement;                                       \
    }

// These lines define the functions but do not publish them. A property is reachable from script
// once it also has its entries in both tables at the end of the file.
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
    // Both parameters are unnamed and stay unresolved, so the call answers false even for a
    // destroyed Animator, where most other members raise an exception.
    SCRIPTINGAPI_THREAD_CHECK("IsControlled");
    return 0;
}

// The culling mode crosses the border as a plain int, so the numbers of the script enum have to
// stay equal to those of Animator::CullingMode.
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
    // The count is passed on as given; its limit is enforced by the Animator. In the tests an
    // oversized request ends up as 10000 frames and a warning.
    self->StartRecording(frameCount);
}

ANIMATOR_METHOD(StopRecording, animator.StopRecording())
ANIMATOR_GETTER(RecorderStartTime, recorderStartTime, float, animator.GetRecorderStartTime())

// The recorder's span is its own: the setters only check the thread.
void Animator_Set_Custom_PropRecorderStartTime(ScriptAnimator, float)
{
    // As self is not touched, setting the property on a destroyed Animator raises nothing, unlike
    // reading it. The value is dropped, so a later read still gives the time the recorder holds.
    SCRIPTINGAPI_THREAD_CHECK("set_recorderStartTime");
}

ANIMATOR_GETTER(RecorderStopTime, recorderStopTime, float, animator.GetRecorderStopTime())

void Animator_Set_Custom_PropRecorderStopTime(ScriptAnimator, float)
{
    SCRIPTINGAPI_THREAD_CHECK("set_recorderStopTime");
}

// The getter for the stop time above and this one look alike but differ in kind: this one returns
// an object, so the native pointer is turned into its script wrapper on the way out.
ANIMATOR_GETTER(RuntimeAnimatorController, runtimeAnimatorController, ScriptingObjectPtr,
    Scripting::ScriptingWrapperFor(animator.GetRuntimeAnimatorController()))

void Animator_Set_Custom_PropRuntimeAnimatorController(ScriptAnimator self, ScriptController value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_runtimeAnimatorController");
    // Resolved into a local so that it happens before self is resolved. Inside the call's argument
    // list it would come after, since C++17 evaluates the object expression first, and the
    // Animator pointer would then be held while another object is looked up.
    RuntimeAnimatorController* controller = value.GetPtr();
    self->SetRuntimeAnimatorController(controller);
}

int Animator_CUSTOM_StringToHash(ICallString name)
{
    // There is no thread check, because the hash uses nothing but the string. The cast keeps the
    // bits, so large checksums are negative ints in script; the parameter and state calls take the
    // same int, which makes the value usable there unchanged.
    return (int)ScriptingStringToCRC32(name);
}

ANIMATOR_GETTER(Avatar, avatar, ScriptingObjectPtr, Scripting::ScriptingWrapperFor(animator.GetAvatar()))

void Animator_Set_Custom_PropAvatar(ScriptAnimator self, ScriptAvatar value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_avatar");
    // Same order as for the controller: first the argument, then the Animator.
    Avatar* avatar = value.GetPtr();
    self->SetAvatar(avatar);
}

void Animator_CUSTOM_Update(ScriptAnimator self, float deltaTime)
{
    SCRIPTINGAPI_THREAD_CHECK("Update");
    // Advances the animation at once by deltaTime instead of waiting for the frame's own update.
    // The state query test uses the native counterpart this way to get a first evaluated state.
    self->Update(deltaTime);
}

// The logWarnings setting belongs to the Animator, and failed parameter operations below are
// handed back to the Animator for reporting rather than being logged in this file.
ANIMATOR_GETTER(IsInManagerList, isInManagerList, ScriptingBool, ToScript(animator.IsInManagerList()))
ANIMATOR_GETTER(LogWarnings, logWarnings, ScriptingBool, ToScript(animator.GetLogWarnings()))
ANIMATOR_SETTER(LogWarnings, logWarnings, ScriptingBool, animator.SetLogWarnings(value != 0))
ANIMATOR_GETTER(FireEvents, fireEvents, ScriptingBool, ToScript(animator.GetFireEvents()))
ANIMATOR_SETTER(FireEvents, fireEvents, ScriptingBool, animator.SetFireEvents(value != 0))

// ---- Humanoid body, IK goals, look-at, target matching ----

ANIMATOR_GETTER(HumanScale, humanScale, float, animator.GetHumanScale())

void Animator_CUSTOM_INTERNAL_get_rootPosition(ScriptAnimator self, Vector3f* value)
{
    // The result is written through a pointer to the script's own variable. The assignment happens
    // after the getter has returned, so if self is gone and raises, the variable keeps its old
    // value.
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_rootPosition");
    *value = self->GetAvatarPosition();
}

// Structs passed in by INTERNAL_ calls arrive by address. The pointer refers to the caller's
// variable and is read during the call; it must not be stored.
void Animator_CUSTOM_INTERNAL_set_rootPosition(ScriptAnimator self, const Vector3f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_rootPosition");
    self->SetAvatarPosition(*value);
}

// The script's root position and rotation are what the native class calls the avatar's position
// and rotation. The body pose further down is a separate pair with its own accessors, so the two
// must not be swapped.
void Animator_CUSTOM_INTERNAL_get_rootRotation(ScriptAnimator self, Quaternionf* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_rootRotation");
    *value = self->GetAvatarRotation();
}

void Animator_CUSTOM_INTERNAL_set_rootRotation(ScriptAnimator self, const Quaternionf* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_rootRotation");
    self->SetAvatarRotation(*value);
}

ANIMATOR_GETTER(GravityWeight, gravityWeight, float, animator.GetGravityWeight())

void Animator_CUSTOM_INTERNAL_get_bodyPosition(ScriptAnimator self, Vector3f* value)
{
    // Follows the pattern of the root position getter: thread check first, then resolve, then
    // write the output.
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_bodyPosition");
    *value = self->GetBodyPosition();
}

void Animator_CUSTOM_INTERNAL_set_bodyPosition(ScriptAnimator self, const Vector3f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_bodyPosition");
    self->SetBodyPosition(*value);
}

void Animator_CUSTOM_INTERNAL_get_bodyRotation(ScriptAnimator self, Quaternionf* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_bodyRotation");
    *value = self->GetBodyRotation();
}

void Animator_CUSTOM_INTERNAL_set_bodyRotation(ScriptAnimator self, const Quaternionf* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_bodyRotation");
    self->SetBodyRotation(*value);
}

// The struct is returned by value here, while the matching setter takes a pointer. The form has to
// agree with how the script class declares each call, so it cannot be changed on this side alone.
Vector3f Animator_CUSTOM_GetIKPosition(ScriptAnimator self, int goal)
{
    SCRIPTINGAPI_THREAD_CHECK("GetIKPosition");
    return self->GetGoalPosition(goal);
}

void Animator_CUSTOM_INTERNAL_CALL_SetIKPosition(ScriptAnimator self, int goal, const Vector3f* position)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_SetIKPosition");
    // The goal index goes through unchanged, so the script enum must number the goals as the
    // Animator does.
    self->SetGoalPosition(goal, *position);
}

Quaternionf Animator_CUSTOM_GetIKRotation(ScriptAnimator self, int goal)
{
    SCRIPTINGAPI_THREAD_CHECK("GetIKRotation");
    return self->GetGoalRotation(goal);
}

void Animator_CUSTOM_INTERNAL_CALL_SetIKRotation(ScriptAnimator self, int goal, const Quaternionf* rotation)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_SetIKRotation");
    self->SetGoalRotation(goal, *rotation);
}

// Position and rotation of a goal have separate weights, each with its own getter and setter.
// Raising one leaves the other as it was.
float Animator_CUSTOM_GetIKPositionWeight(ScriptAnimator self, int goal)
{
    SCRIPTINGAPI_THREAD_CHECK("GetIKPositionWeight");
    return self->GetGoalWeightPosition(goal);
}

void Animator_CUSTOM_SetIKPositionWeight(ScriptAnimator self, int goal, float weight)
{
    SCRIPTINGAPI_THREAD_CHECK("SetIKPositionWeight");
    self->SetGoalWeightPosition(goal, weight);
}

float Animator_CUSTOM_GetIKRotationWeight(ScriptAnimator self, int goal)
{
    SCRIPTINGAPI_THREAD_CHECK("GetIKRotationWeight");
    return self->GetGoalWeightRotation(goal);
}

void Animator_CUSTOM_SetIKRotationWeight(ScriptAnimator self, int goal, float weight)
{
    SCRIPTINGAPI_THREAD_CHECK("SetIKRotationWeight");
    self->SetGoalWeightRotation(goal, weight);
}

// Sets the point to look at and nothing else. How strongly body, head and eyes follow is set by
// SetLookAtWeight.
void Animator_CUSTOM_INTERNAL_CALL_SetLookAtPosition(ScriptAnimator self, const Vector3f* position)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_SetLookAtPosition");
    self->SetLookAtPosition(*position);
}

// The overall weight scales body, head and eyes; self is resolved before each call, as a call
// may destroy it.
void Animator_CUSTOM_SetLookAtWeight(ScriptAnimator self, float weight, float bodyWeight, float headWeight, float eyesWeight, float clampWeight)
{
    SCRIPTINGAPI_THREAD_CHECK("SetLookAtWeight");
    // Only the products are stored, not the overall weight itself. With weight 0.5 and bodyWeight
    // 0.8 the Animator gets 0.4, so a later change of the overall weight needs all the parts
    // passed again.
    self->SetLookAtBodyWeight(bodyWeight * weight);
    self->SetLookAtHeadWeight(headWeight * weight);
    self->SetLookAtEyesWeight(eyesWeight * weight);
    // The clamp is passed on unscaled: with weight 0.5 and clampWeight 0.3 it stays 0.3. It limits
    // the movement rather than contributing to it, so fading the look-at out does not change the
    // limit.
    self->SetLookAtClampWeight(clampWeight);
}

ANIMATOR_GETTER(StabilizeFeet, stabilizeFeet, ScriptingBool, ToScript(animator.GetStabilizeFeet()))
ANIMATOR_SETTER(StabilizeFeet, stabilizeFeet, ScriptingBool, animator.SetStabilizeFeet(value != 0))

// ---- Layers and states ----

ANIMATOR_GETTER(LayerCount, layerCount, int, animator.GetLayerCount())

ScriptingStringPtr Animator_CUSTOM_GetLayerName(ScriptAnimator self, int layer)
{
    SCRIPTINGAPI_THREAD_CHECK("GetLayerName");
    // The name returned by the Animator lives until the end of this statement, long enough for its
    // text to be copied into a new script string.
    return scripting_string_new(self->GetLayerName(layer).c_str());
}

float Animator_CUSTOM_GetLayerWeight(ScriptAnimator self, int layer)
{
    SCRIPTINGAPI_THREAD_CHECK("GetLayerWeight");
    return self->GetLayerWeight(layer);
}

// The layer index is not examined here, so an index that does not exist is for the Animator to
// deal with, as in the other layer calls of this section.
void Animator_CUSTOM_SetLayerWeight(ScriptAnimator self, int layer, float weight)
{
    SCRIPTINGAPI_THREAD_CHECK("SetLayerWeight");
    self->SetLayerWeight(layer, weight);
}

AnimatorStateInfo Animator_CUSTOM_GetCurrentAnimatorStateInfo(ScriptAnimator self, int layer)
{
    SCRIPTINGAPI_THREAD_CHECK("GetCurrentAnimatorStateInfo");
    AnimatorStateInfo info;
    // The flag picks which state is described: true for the current one, false for the one being
    // blended to. The two calls differ in nothing else.
    self->GetAnimatorStateInfo(layer, true, info);
    return info;
}

AnimatorStateInfo Animator_CUSTOM_GetNextAnimatorStateInfo(ScriptAnimator self, int layer)
{
    SCRIPTINGAPI_THREAD_CHECK("GetNextAnimatorStateInfo");
    AnimatorStateInfo info;
    // Outside a transition there is no next state. The state query test shows a record of zeros
    // for that case, so scripts can call this without asking IsInTransition first.
    self->GetAnimatorStateInfo(layer, false, info);
    return info;
}

AnimatorTransitionInfo Animator_CUSTOM_GetAnimatorTransitionInfo(ScriptAnimator self, int layer)
{
    SCRIPTINGAPI_THREAD_CHECK("GetAnimatorTransitionInfo");
    // The record is filled on the native stack and returned by value, so its layout has to match
    // the script struct field for field. The size test guards the total.
    AnimatorTransitionInfo info;
    self->GetAnimatorTransitionInfo(layer, info);
    return info;
}

// Shared by the calls for the current and the next state. The clips are gathered in a native list
// first, because a script array needs its length when it is created.
MonoArray* ClipStateArray(Animator& animator, int layer, bool current)
{
    dynamic_array<AnimationInfo> infos(kMemTempAlloc);
    animator.GetAnimationClipState(layer, current, infos);
    // The element class must be the script's AnimationInfo, whose 8 bytes match the native struct;
    // the loop below writes the elements as native records.
    MonoArray* array = ScriptValueArrays::New(ScriptValueArrays::Classes().animationInfo, infos.size());
    if (array == nullptr)
        return nullptr;
    // Writing directly into the array's memory is possible because a record holds an int and a
    // float and no managed reference, so the garbage collector has nothing to be told about.
    AnimationInfo* elements = ScriptValueArrays::MutableElements<AnimationInfo>(array);
    for (size_t i = 0; i < infos.size(); ++i)
        AnimationInfoToMono(infos[i], elements[i]);
    return array;
}

MonoArray* Animator_CUSTOM_GetCurrentAnimationClipState(ScriptAnimator self, int layer)
{
    SCRIPTINGAPI_THREAD_CHECK("GetCurrentAnimationClipState");
    // Here self is resolved once and the Animator is then used by reference, as the helper makes a
    // single call on it before it turns to the script array.
    return ClipStateArray(*self, layer, true);
}

MonoArray* Animator_CUSTOM_GetNextAnimationClipState(ScriptAnimator self, int layer)
{
    SCRIPTINGAPI_THREAD_CHECK("GetNextAnimationClipState");
    return ClipStateArray(*self, layer, false);
}

ScriptingBool Animator_CUSTOM_IsInTransition(ScriptAnimator self, int layer)
{
    SCRIPTINGAPI_THREAD_CHECK("IsInTransition");
    // Tells whether the calls for the next state and its clips have something to describe on this
    // layer.
    return ToScript(self->IsInTransition(layer));
}

// The pivot's weight and position have getters but no setters: scripts can read them, while the
// feet pivot setting can also be written.
ANIMATOR_GETTER(FeetPivotActive, feetPivotActive, float, animator.GetFeetPivotActive())
ANIMATOR_SETTER(FeetPivotActive, feetPivotActive, float, animator.SetFeetPivotActive(value))
ANIMATOR_GETTER(PivotWeight, pivotWeight, float, animator.GetPivotWeight())
ANIMATOR_GETTER(PivotPosition, pivotPosition, Vector3f, animator.GetPivotPosition())

void Animator_CUSTOM_INTERNAL_CALL_MatchTarget(ScriptAnimator self, const Vector3f* position, const Quaternionf* rotation, int target,
    const MatchTargetWeightMask* mask, float startNormalizedTime, float targetNormalizedTime)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_MatchTarget");
    // Position, rotation and mask are passed by address from script and dereferenced here. The two
    // times are normalized, that is, fractions of the state's length rather than seconds.
    self->MatchTarget(*position, *rotation, target, *mask, startNormalizedTime, targetNormalizedTime);
}

void Animator_CUSTOM_InterruptMatchTarget(ScriptAnimator self, ScriptingBool completeMatch)
{
    SCRIPTINGAPI_THREAD_CHECK("InterruptMatchTarget");
    // The flag is handed on for the Animator to decide whether the match is completed or dropped
    // where it stands.
    self->InterruptMatchTarget(completeMatch != 0);
}

ANIMATOR_GETTER(IsMatchingTarget, isMatchingTarget, ScriptingBool, ToScript(animator.IsMatchingTarget()))

void Animator_CUSTOM_CrossFade(ScriptAnimator self, int stateNameHash, float transitionDuration, int layer, float normalizedTime)
{
    SCRIPTINGAPI_THREAD_CHECK("CrossFade");
    // The arguments change order on the way: script gives hash, duration, layer, time, and the
    // Animator takes layer, hash, time, duration. A call with state 300, duration 0.25, layer 0
    // and time 0.5 becomes GotoState(0, 300, 0.5, 0.25, 0). All but the hash and the layer are
    // floats, so a mix-up would compile without complaint.
    self->GotoState(layer, stateNameHash, normalizedTime, transitionDuration, 0.0f);
}

void Animator_CUSTOM_Play(ScriptAnimator self, int stateNameHash, int layer, float normalizedTime)
{
    SCRIPTINGAPI_THREAD_CHECK("Play");
    // The same request as CrossFade with a transition duration of 0, so the jump is made without
    // blending.
    self->GotoState(layer, stateNameHash, normalizedTime, 0.0f, 0.0f);
}

void Animator_CUSTOM_SetTarget(ScriptAnimator self, int target, float targetNormalizedTime)
{
    SCRIPTINGAPI_THREAD_CHECK("SetTarget");
    // Chooses what the targetPosition and targetRotation getters below report on, so scripts call
    // this before they read them.
    self->SetTarget(target, targetNormalizedTime);
}

ANIMATOR_GETTER(TargetPosition, targetPosition, Vector3f, animator.GetTargetPosition())
ANIMATOR_GETTER(TargetRotation, targetRotation, Quaternionf, animator.GetTargetRotation())

ScriptingBool Animator_CUSTOM_IsBoneTransform(ScriptAnimator self, ScriptTransform transform)
{
    SCRIPTINGAPI_THREAD_CHECK("IsBoneTransform");
    // The transform is resolved before the Animator, and the pointer is used for the comparison
    // alone, hence const.
    const Transform* bone = transform.GetPtr();
    return ToScript(self->IsBoneTransform(bone));
}

ScriptingObjectPtr Animator_CUSTOM_GetBoneTransform(ScriptAnimator self, int humanBoneID)
{
    SCRIPTINGAPI_THREAD_CHECK("GetBoneTransform");
    // The bone ID is the script enum's number, passed through as it is. The resulting Transform is
    // handed out as its script wrapper.
    return Scripting::ScriptingWrapperFor(self->GetBoneTransform(humanBoneID));
}

// ---- Parameters ----

// A failed operation is logged by name (converted only then) or by ID; self is resolved again
// for it, as the operation may have run script code that destroyed the Animator.
void ValidateByName(ScriptAnimator self, GetSetValueResult result, ICallString name)
{
    // The converted name is kept in a local because the pointer given to the Animator has to stay
    // valid for the whole call. Successful operations never reach this point and so do not pay for
    // the conversion.
    const KorvaStr text = name.AsUTF8();
    self->ValidateParameterString(result, text.c_str());
}

// Defines a pair of functions for one setter: SetFloat gives SetFloatString and SetFloatID, which
// are also the names the thread check reports. The string form hashes the name and then does
// exactly what the ID form does; they differ in how a failure is reported. The convert argument is
// an expression over value, for example value != 0 for bools. A failure is logged and raises no
// exception, so the script carries on.
#define PARAMETER_SETTER(Name, Type, convert)                                                       \
    void Animator_CUSTOM_##Name##String(ScriptAnimator self, ICallString name, Type value)          \
    {                                                                                               \
        SCRIPTINGAPI_THREAD_CHECK(#Name "String");                                                  \
        const int id = (int)ScriptingStringToCRC32(name);                                           \
        const GetSetValueResult result = self->Name(id, convert);                                   \
        if (result != kGetSetSuccess)                                                               \
            ValidateByName(self, result, name);                                                     \
    }                                                                                               \
    void Animator_CUSTOM_##Name##ID(ScriptAnimator self, int id, Type value)                        \
    {                                                                                               \
        SCRIPTINGAPI_THREAD_CHECK(#Name "ID");                                                      \
        const GetSetValueResult result = self->Name(id, convert);                                   \
        if (result != kGetSetSuccess)                                                               \
            self->ValidateParameterID(result, id);                                                  \
    }

// The reading pair. The value starts out zeroed, so a failed read returns 0 or false along with
// the warning instead of leftover memory. Engine is the type the Animator writes and Type the one
// the script receives; they differ for bools, where the Animator needs a real bool to write to and
// toScript converts it afterwards.
#define PARAMETER_GETTER(Name, Type, Engine, toScript)                                              \
    Type Animator_CUSTOM_##Name##String(ScriptAnimator self, ICallString name)                      \
    {                                                                                               \
        SCRIPTINGAPI_THREAD_CHECK(#Name "String");                                                  \
        const int id = (int)ScriptingStringToCRC32(name);                                           \
        Engine value {};                                                                            \
        const GetSetValueResult result = self->Name(id, value);                                     \
        if (result != kGetSetSuccess)                                                               \
            ValidateByName(self, result, name);                                                     \
        return toScript;                                                                            \
    }                                                                                               \
    Type Animator_CUSTOM_##Name##ID(ScriptAnimator self, int id)                                    \
    {                                                                                               \
        SCRIPTINGAPI_THREAD_CHECK(#Name "ID");                                                      \
        Engine value {};                                                                            \
        const GetSetValueResult result = self->Name(id, value);                                     \
        if (result != kGetSetSuccess)                                                               \
            self->ValidateParameterID(result, id);                                                  \
        return toScript;                                                                            \
    }

// The pair for operations without a value. Unlike the setters there is nothing to convert, so the
// name is the sole argument; hashing and reporting work the same way.
#define PARAMETER_TRIGGER(Name)                                                                     \
    void Animator_CUSTOM_##Name##String(ScriptAnimator self, ICallString name)                      \
    {                                                                                               \
        SCRIPTINGAPI_THREAD_CHECK(#Name "String");                                                  \
        const int id = (int)ScriptingStringToCRC32(name);                                           \
        const GetSetValueResult result = self->Name(id);                                            \
        if (result != kGetSetSuccess)                                                               \
            ValidateByName(self, result, name);                                                     \
    }                                                                                               \
    void Animator_CUSTOM_##Name##ID(ScriptAnimator self, int id)                                    \
    {                                                                                               \
        SCRIPTINGAPI_THREAD_CHECK(#Name "ID");                                                      \
        const GetSetValueResult result = self->Name(id);                                            \
        if (result != kGetSetSuccess)                                                               \
            self->ValidateParameterID(result, id);                                                  \
    }

// Eight operations become sixteen functions, a String and an ID form of each. Both forms need
// their own entries in the tables below.
PARAMETER_SETTER(SetFloat, float, value)
PARAMETER_GETTER(GetFloat, float, float, value)
PARAMETER_SETTER(SetBool, ScriptingBool, value != 0)
PARAMETER_GETTER(GetBool, ScriptingBool, bool, ToScript(value))
PARAMETER_SETTER(SetInteger, int, value)
PARAMETER_GETTER(GetInteger, int, int, value)
PARAMETER_TRIGGER(SetTrigger)
PARAMETER_TRIGGER(ResetTrigger)

// A curve-driven parameter answers true, a plain one false; other answers are warned about.
ScriptingBool Animator_CUSTOM_IsParameterControlledByCurveString(ScriptAnimator self, ICallString name)
{
    SCRIPTINGAPI_THREAD_CHECK("IsParameterControlledByCurveString");
    const int id = (int)ScriptingStringToCRC32(name);
    const GetSetValueResult result = self->ParameterControlledByCurve(id);
    // Tested first because this answer is not kGetSetSuccess, although it is no failure here: it
    // is the positive result. Checking for success first would log a warning for every
    // curve-driven parameter.
    if (result == kParameterIsControlledByCurve)
        return 1;
    // Success means the parameter exists and is not driven by a curve, which gives a quiet false.
    // A missing parameter also gives false, and the warning is what tells the two apart.
    if (result != kGetSetSuccess)
        ValidateByName(self, result, name);
    return 0;
}

ScriptingBool Animator_CUSTOM_IsParameterControlledByCurveID(ScriptAnimator self, int id)
{
    SCRIPTINGAPI_THREAD_CHECK("IsParameterControlledByCurveID");
    const GetSetValueResult result = self->ParameterControlledByCurve(id);
    // The same three outcomes as in the string form, with the failure reported by ID since no name
    // is known here.
    if (result == kParameterIsControlledByCurve)
        return 1;
    if (result != kGetSetSuccess)
        self->ValidateParameterID(result, id);
    return 0;
}

void Animator_CUSTOM_SetFloatStringDamp(ScriptAnimator self, ICallString name, float value, float dampTime, float deltaTime)
{
    SCRIPTINGAPI_THREAD_CHECK("SetFloatStringDamp");
    const int id = (int)ScriptingStringToCRC32(name);
    // Written out by hand because the damped form takes two more numbers and has its suffix after
    // String, which the setter macro cannot produce. The hash and the failure report follow the
    // macro's pattern.
    const GetSetValueResult result = self->SetFloatDamp(id, value, dampTime, deltaTime);
    if (result != kGetSetSuccess)
        ValidateByName(self, result, name);
}

void Animator_CUSTOM_SetFloatIDDamp(ScriptAnimator self, int id, float value, float dampTime, float deltaTime)
{
    SCRIPTINGAPI_THREAD_CHECK("SetFloatIDDamp");
    // The ID form skips the hashing, so a script that damps a value each frame can compute the ID
    // once with StringToHash and pass it in.
    const GetSetValueResult result = self->SetFloatDamp(id, value, dampTime, deltaTime);
    if (result != kGetSetSuccess)
        self->ValidateParameterID(result, id);
}

#undef PARAMETER_SETTER
#undef PARAMETER_GETTER
#undef PARAMETER_TRIGGER

// The remaining getters and setters come before the #undef lines, as the macros end there. A
// property added further down would not compile.
ANIMATOR_GETTER(LayersAffectMassCenter, layersAffectMassCenter, ScriptingBool, ToScript(animator.GetLayersAffectMassCenter()))
ANIMATOR_SETTER(LayersAffectMassCenter, layersAffectMassCenter, ScriptingBool, animator.SetLayersAffectMassCenter(value != 0))
ANIMATOR_GETTER(LeftFeetBottomHeight, leftFeetBottomHeight, float, animator.GetLeftFeetBottomHeight())
ANIMATOR_GETTER(RightFeetBottomHeight, rightFeetBottomHeight, float, animator.GetRightFeetBottomHeight())

#undef ANIMATOR_GETTER
#undef ANIMATOR_SETTER
#undef ANIMATOR_METHOD

#define CALL(function) reinterpret_cast<const void*>(&function)

const char* const s_Animator_IcallNames[] = {
    "KorvaEngine.AnimationInfo::ClipInstanceToScriptingObject",
    "KorvaEngine.Animator::get_isOptimizable",
    "KorvaEngine.Animator::get_isHuman",
    "KorvaEngine.Animator::get_hasRootMotion",
    "KorvaEngine.Animator::get_humanScale",
    "KorvaEngine.Animator::get_deltaPosition",
    "KorvaEngine.Animator::get_deltaRotation",
    "KorvaEngine.Animator::INTERNAL_get_rootPosition",
    "KorvaEngine.Animator::INTERNAL_set_rootPosition",
    "KorvaEngine.Animator::INTERNAL_get_rootRotation",
    "KorvaEngine.Animator::INTERNAL_set_rootRotation",
    "KorvaEngine.Animator::get_applyRootMotion",
    "KorvaEngine.Animator::set_applyRootMotion",
    "KorvaEngine.Animator::get_animatePhysics",
    "KorvaEngine.Animator::set_animatePhysics",
    "KorvaEngine.Animator::get_hasTransformHierarchy",
    "KorvaEngine.Animator::get_gravityWeight",
    "KorvaEngine.Animator::INTERNAL_get_bodyPosition",
    "KorvaEngine.Animator::INTERNAL_set_bodyPosition",
    "KorvaEngine.Animator::INTERNAL_get_bodyRotation",
    "KorvaEngine.Animator::INTERNAL_set_bodyRotation",
    "KorvaEngine.Animator::GetIKPosition",
    "KorvaEngine.Animator::INTERNAL_CALL_SetIKPosition",
    "KorvaEngine.Animator::GetIKRotation",
    "KorvaEngine.Animator::INTERNAL_CALL_SetIKRotation",
    "KorvaEngine.Animator::GetIKPositionWeight",
    "KorvaEngine.Animator::SetIKPositionWeight",
    "KorvaEngine.Animator::GetIKRotationWeight",
    "KorvaEngine.Animator::SetIKRotationWeight",
    "KorvaEngine.Animator::INTERNAL_CALL_SetLookAtPosition",
    "KorvaEngine.Animator::SetLookAtWeight",
    "KorvaEngine.Animator::get_stabilizeFeet",
    "KorvaEngine.Animator::set_stabilizeFeet",
    "KorvaEngine.Animator::get_layerCount",
    "KorvaEngine.Animator::GetLayerName",
    "KorvaEngine.Animator::GetLayerWeight",
    "KorvaEngine.Animator::SetLayerWeight",
    "KorvaEngine.Animator::GetCurrentAnimatorStateInfo",
    "KorvaEngine.Animator::GetNextAnimatorStateInfo",
    "KorvaEngine.Animator::GetAnimatorTransitionInfo",
    "KorvaEngine.Animator::GetCurrentAnimationClipState",
    "KorvaEngine.Animator::GetNextAnimationClipState",
    "KorvaEngine.Animator::IsInTransition",
    "KorvaEngine.Animator::get_feetPivotActive",
    "KorvaEngine.Animator::set_feetPivotActive",
    "KorvaEngine.Animator::get_pivotWeight",
    "KorvaEngine.Animator::get_pivotPosition",
    "KorvaEngine.Animator::INTERNAL_CALL_MatchTarget",
    "KorvaEngine.Animator::InterruptMatchTarget",
    "KorvaEngine.Animator::get_isMatchingTarget",
    "KorvaEngine.Animator::get_speed",
    "KorvaEngine.Animator::set_speed",
    "KorvaEngine.Animator::CrossFade",
    "KorvaEngine.Animator::Play",
    "KorvaEngine.Animator::SetTarget",
    "KorvaEngine.Animator::get_targetPosition",
    "KorvaEngine.Animator::get_targetRotation",
    "KorvaEngine.Animator::IsControlled",
    "KorvaEngine.Animator::IsBoneTransform",
    "KorvaEngine.Animator::get_avatarRoot",
    "KorvaEngine.Animator::GetBoneTransform",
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
    "KorvaEngine.Animator::SetFloatString",
    "KorvaEngine.Animator::SetFloatID",
    "KorvaEngine.Animator::GetFloatString",
    "KorvaEngine.Animator::GetFloatID",
    "KorvaEngine.Animator::SetBoolString",
    "KorvaEngine.Animator::SetBoolID",
    "KorvaEngine.Animator::GetBoolString",
    "KorvaEngine.Animator::GetBoolID",
    "KorvaEngine.Animator::SetIntegerString",
    "KorvaEngine.Animator::SetIntegerID",
    "KorvaEngine.Animator::GetIntegerString",
    "KorvaEngine.Animator::GetIntegerID",
    "KorvaEngine.Animator::SetTriggerString",
    "KorvaEngine.Animator::SetTriggerID",
    "KorvaEngine.Animator::ResetTriggerString",
    "KorvaEngine.Animator::ResetTriggerID",
    "KorvaEngine.Animator::IsParameterControlledByCurveString",
    "KorvaEngine.Animator::IsParameterControlledByCurveID",
    "KorvaEngine.Animator::SetFloatStringDamp",
    "KorvaEngine.Animator::SetFloatIDDamp",
    "KorvaEngine.Animator::get_layersAffectMassCenter",
    "KorvaEngine.Animator::set_layersAffectMassCenter",
    "KorvaEngine.Animator::get_leftFeetBottomHeight",
    "KorvaEngine.Animator::get_rightFeetBottomHeight",
    "KorvaEngine.Animator::Update",
    "KorvaEngine.Animator::get_isInManagerList",
    "KorvaEngine.Animator::get_logWarnings",
    "KorvaEngine.Animator::set_logWarnings",
    "KorvaEngine.Animator::get_fireEvents",
    "KorvaEngine.Animator::set_fireEvents",
};

// Entry i serves name i of the table above. The order follows the names, not the definitions:
// humanScale is entry 4 in both tables although its getter is defined much later. The entries are
// untyped, so a swapped pair would compile and then run the wrong function under a script method's
// name.
const void* const s_Animator_IcallFuncs[] = {
    CALL(AnimationInfo_CUSTOM_ClipInstanceToScriptingObject),
    CALL(Animator_Get_Custom_PropIsOptimizable),
    CALL(Animator_Get_Custom_PropIsHuman),
    CALL(Animator_Get_Custom_PropHasRootMotion),
    CALL(Animator_Get_Custom_PropHumanScale),
    CALL(Animator_Get_Custom_PropDeltaPosition),
    CALL(Animator_Get_Custom_PropDeltaRotation),
    CALL(Animator_CUSTOM_INTERNAL_get_rootPosition),
    CALL(Animator_CUSTOM_INTERNAL_set_rootPosition),
    CALL(Animator_CUSTOM_INTERNAL_get_rootRotation),
    CALL(Animator_CUSTOM_INTERNAL_set_rootRotation),
    CALL(Animator_Get_Custom_PropApplyRootMotion),
    CALL(Animator_Set_Custom_PropApplyRootMotion),
    CALL(Animator_Get_Custom_PropAnimatePhysics),
    CALL(Animator_Set_Custom_PropAnimatePhysics),
    CALL(Animator_Get_Custom_PropHasTransformHierarchy),
    CALL(Animator_Get_Custom_PropGravityWeight),
    CALL(Animator_CUSTOM_INTERNAL_get_bodyPosition),
    CALL(Animator_CUSTOM_INTERNAL_set_bodyPosition),
    CALL(Animator_CUSTOM_INTERNAL_get_bodyRotation),
    CALL(Animator_CUSTOM_INTERNAL_set_bodyRotation),
    CALL(Animator_CUSTOM_GetIKPosition),
    CALL(Animator_CUSTOM_INTERNAL_CALL_SetIKPosition),
    CALL(Animator_CUSTOM_GetIKRotation),
    CALL(Animator_CUSTOM_INTERNAL_CALL_SetIKRotation),
    CALL(Animator_CUSTOM_GetIKPositionWeight),
    CALL(Animator_CUSTOM_SetIKPositionWeight),
    CALL(Animator_CUSTOM_GetIKRotationWeight),
    CALL(Animator_CUSTOM_SetIKRotationWeight),
    CALL(Animator_CUSTOM_INTERNAL_CALL_SetLookAtPosition),
    CALL(Animator_CUSTOM_SetLookAtWeight),
    CALL(Animator_Get_Custom_PropStabilizeFeet),
    CALL(Animator_Set_Custom_PropStabilizeFeet),
    CALL(Animator_Get_Custom_PropLayerCount),
    CALL(Animator_CUSTOM_GetLayerName),
    CALL(Animator_CUSTOM_GetLayerWeight),
    CALL(Animator_CUSTOM_SetLayerWeight),
    CALL(Animator_CUSTOM_GetCurrentAnimatorStateInfo),
    CALL(Animator_CUSTOM_GetNextAnimatorStateInfo),
    CALL(Animator_CUSTOM_GetAnimatorTransitionInfo),
    CALL(Animator_CUSTOM_GetCurrentAnimationClipState),
    CALL(Animator_CUSTOM_GetNextAnimationClipState),
    CALL(Animator_CUSTOM_IsInTransition),
    CALL(Animator_Get_Custom_PropFeetPivotActive),
    CALL(Animator_Set_Custom_PropFeetPivotActive),
    CALL(Animator_Get_Custom_PropPivotWeight),
    CALL(Animator_Get_Custom_PropPivotPosition),
    CALL(Animator_CUSTOM_INTERNAL_CALL_MatchTarget),
    CALL(Animator_CUSTOM_InterruptMatchTarget),
    CALL(Animator_Get_Custom_PropIsMatchingTarget),
    CALL(Animator_Get_Custom_PropSpeed),
    CALL(Animator_Set_Custom_PropSpeed),
    CALL(Animator_CUSTOM_CrossFade),
    CALL(Animator_CUSTOM_Play),
    CALL(Animator_CUSTOM_SetTarget),
    CALL(Animator_Get_Custom_PropTargetPosition),
    CALL(Animator_Get_Custom_PropTargetRotation),
    CALL(Animator_CUSTOM_IsControlled),
    CALL(Animator_CUSTOM_IsBoneTransform),
    CALL(Animator_Get_Custom_PropAvatarRoot),
    CALL(Animator_CUSTOM_GetBoneTransform),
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
    CALL(Animator_CUSTOM_SetFloatString),
    CALL(Animator_CUSTOM_SetFloatID),
    CALL(Animator_CUSTOM_GetFloatString),
    CALL(Animator_CUSTOM_GetFloatID),
    CALL(Animator_CUSTOM_SetBoolString),
    CALL(Animator_CUSTOM_SetBoolID),
    CALL(Animator_CUSTOM_GetBoolString),
    CALL(Animator_CUSTOM_GetBoolID),
    CALL(Animator_CUSTOM_SetIntegerString),
    CALL(Animator_CUSTOM_SetIntegerID),
    CALL(Animator_CUSTOM_GetIntegerString),
    CALL(Animator_CUSTOM_GetIntegerID),
    CALL(Animator_CUSTOM_SetTriggerString),
    CALL(Animator_CUSTOM_SetTriggerID),
    CALL(Animator_CUSTOM_ResetTriggerString),
    CALL(Animator_CUSTOM_ResetTriggerID),
    CALL(Animator_CUSTOM_IsParameterControlledByCurveString),
    CALL(Animator_CUSTOM_IsParameterControlledByCurveID),
    CALL(Animator_CUSTOM_SetFloatStringDamp),
    CALL(Animator_CUSTOM_SetFloatIDDamp),
    CALL(Animator_Get_Custom_PropLayersAffectMassCenter),
    CALL(Animator_Set_Custom_PropLayersAffectMassCenter),
    CALL(Animator_Get_Custom_PropLeftFeetBottomHeight),
    CALL(Animator_Get_Custom_PropRightFeetBottomHeight),
    CALL(Animator_CUSTOM_Update),
    CALL(Animator_Get_Custom_PropIsInManagerList),
    CALL(Animator_Get_Custom_PropLogWarnings),
    CALL(Animator_Set_Custom_PropLogWarnings),
    CALL(Animator_Get_Custom_PropFireEvents),
    CALL(Animator_Set_Custom_PropFireEvents),
};

#undef CALL
// Counts both tables, so an entry added to just one of them stops the build. Equal counts say
// nothing about the order, which has to be checked by eye. The 108 are one call of AnimationInfo
// and 107 of Animator.
static_assert(sizeof(s_Animator_IcallNames) / sizeof(s_Animator_IcallNames[0]) == 108 && sizeof(s_Animator_IcallFuncs) / sizeof(s_Animator_IcallFuncs[0]) == 108,
    "the Animator's table has 108 internal calls");
} // namespace

// The one function here, besides the two helpers at the top, that other files can call; the
// bindings themselves are reached through the tables alone.
void ExportAnimatorBindings()
{
    AddInternalCalls(s_Animator_IcallNames, s_Animator_IcallFuncs);
}
