// The internal calls of the script class AnimatorOverrideController: creation from script code,
// the base controller, clips by name and by original clip, and the clip lists. Object arguments
// other than self reach the controller as their instance IDs, unresolved.
#include "bindings/Animation/AnimatorBindings.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimatorOverrideController.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Mono/InternalCallTable.h"
#include "Runtime/Scripting/ICallString.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingObjectArray.h"
#include "Runtime/Scripting/ScriptingObjectOfType.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

namespace
{
// Lets script code create an override controller and read or replace its base controller and
// clips. Calls check the thread first, turn object arguments into instance IDs and then go through
// self, whose wrapper type resolves the native controller when it is used. Results travel back the
// other way: a PPtr becomes a wrapper in WrapperOfReference, a clip list becomes a script array in
// ClipArray. Two parallel tables of names and functions at the end are handed to the runtime by
// ExportAnimatorOverrideControllerBindings.
typedef ReadOnlyScriptingObjectOfType<AnimatorOverrideController> ScriptOverrideController;

// The wrapper of the referenced object, loading it when needed; null for 0 or a lost object.
template<class T>
ScriptingObjectPtr WrapperOfReference(PPtr<T> reference)
{
    // An unset reference is answered here, without any lookup or load.
    if (reference.GetInstanceID() == 0)
        return nullptr;
    // Converting the PPtr to a pointer is the step that finds or loads the object, so a plain read
    // from script may cause a load.
    Object* object = static_cast<T*>(reference);
    return object != nullptr ? Scripting::ScriptingWrapperFor(object) : nullptr;
}

// Element i of the array stands for clips[i], so the order of the controller's list is kept. The
// clips go in by instance ID and are not resolved in this function. An empty list asks for an
// array of length 0 and skips the loop.
ScriptingArrayPtr ClipArray(const AnimationClipVector& clips)
{
    ScriptingArrayPtr array = Scripting::NewScriptingObjectArray(Scripting::ScriptingClassForClassID(kAnimationClipClassID), (int)clips.size());
    if (array == nullptr)
        return nullptr;
    for (size_t i = 0; i < clips.size(); ++i)
        Scripting::StoreWrapperOfInstanceID(array, (int)i, clips[i].GetInstanceID(), kAnimationClipClassID);
    return array;
}

void AnimatorOverrideController_CUSTOM_Internal_CreateAnimationSet(ScriptingObjectPtr self)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_CreateAnimationSet");
    // Binding a null script object would leave a controller nothing can reach.
    if (self == nullptr)
        Scripting::RaiseNullExceptionObject(self);
    // The NO_POP form leaves the new controller as the current allocation root, so what it
    // allocates during Reset is accounted to it. The pop_allocation_root below ends this and has
    // to stay paired with it.
    AnimatorOverrideController* controller =
        KORVA_NEW_AS_ROOT_NO_POP(AnimatorOverrideController, MemLabelId(kMemBaseObjectId))(MemLabelId(kMemBaseObjectId), kCreateOnMainThread);
    // The ID must exist before the wrapper is connected, since the wrapper is how other calls here
    // get at the object's instance ID.
    Object::AllocateAndAssignInstanceID(controller);
    controller->Reset();
    pop_allocation_root();
    // Connecting comes before AwakeFromLoad, so the controller already has its script object when
    // it wakes up.
    Scripting::ConnectScriptingWrapperToObject(self, controller);
    controller->AwakeFromLoad(kAwakeCreatedOrInstantiated);
}

ScriptingObjectPtr AnimatorOverrideController_Get_Custom_PropRuntimeAnimatorController(ScriptOverrideController self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_runtimeAnimatorController");
    return WrapperOfReference(self->GetAnimatorController());
}

void AnimatorOverrideController_Set_Custom_PropRuntimeAnimatorController(ScriptOverrideController self, ScriptingObjectPtr value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_runtimeAnimatorController");
    // The ID is taken before self is resolved. The base controller is stored as a reference, so it
    // need not be loaded for this call.
    const int controllerID = Scripting::GetInstanceIDFromScriptingWrapper(value);
    self->SetAnimatorController(PPtr<RuntimeAnimatorController>(controllerID));
}

ScriptingObjectPtr AnimatorOverrideController_CUSTOM_Internal_GetClipByName(ScriptOverrideController self, ICallString name, ScriptingBool returnEffective)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_GetClipByName");
    // The converted string is a temporary that lives until the end of this statement, so the
    // pointer is valid for the whole lookup but must not be kept by the controller.
    return WrapperOfReference(self->GetClip(name.AsUTF8().c_str(), returnEffective != 0));
}

void AnimatorOverrideController_CUSTOM_Internal_SetClipByName(ScriptOverrideController self, ICallString name, ScriptingObjectPtr clip)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_SetClipByName");
    const int clipID = Scripting::GetInstanceIDFromScriptingWrapper(clip);
    self->SetClip(name.AsUTF8().c_str(), PPtr<AnimationClip>(clipID));
}

ScriptingObjectPtr AnimatorOverrideController_CUSTOM_Internal_GetClip(ScriptOverrideController self, ScriptingObjectPtr originalClip, ScriptingBool returnEffective)
{
    // Here the original clip is the key, not its name. The returnEffective flag is compared with 0
    // because scripts pass a ScriptingBool, not a C++ bool.
    SCRIPTINGAPI_THREAD_CHECK("Internal_GetClip");
    const int originalID = Scripting::GetInstanceIDFromScriptingWrapper(originalClip);
    return WrapperOfReference(self->GetClip(PPtr<AnimationClip>(originalID), returnEffective != 0));
}

void AnimatorOverrideController_CUSTOM_Internal_SetClip(ScriptOverrideController self, ScriptingObjectPtr originalClip, ScriptingObjectPtr overrideClip)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_SetClip");
    // Both IDs are read before self is used. SetClip takes the original first and the replacement
    // second, the same order as the script call, though they are read here in reverse.
    const int overrideID = Scripting::GetInstanceIDFromScriptingWrapper(overrideClip);
    const int originalID = Scripting::GetInstanceIDFromScriptingWrapper(originalClip);
    self->SetClip(PPtr<AnimationClip>(originalID), PPtr<AnimationClip>(overrideID));
}

ScriptingArrayPtr AnimatorOverrideController_CUSTOM_GetOriginalClips(ScriptOverrideController self)
{
    SCRIPTINGAPI_THREAD_CHECK("GetOriginalClips");
    return ClipArray(self->GetOriginalClips());
}

ScriptingArrayPtr AnimatorOverrideController_CUSTOM_GetOverrideClips(ScriptOverrideController self)
{
    SCRIPTINGAPI_THREAD_CHECK("GetOverrideClips");
    return ClipArray(self->GetOverrideClips());
}

// The cast drops the function's type, so the compiler cannot compare a signature with its script
// declaration. When either side changes, the other has to be changed by hand.
#define CALL(function) reinterpret_cast<const void*>(&function)

// Paired with the function table below by position: name i is served by function i. A new call
// goes in at the same index in both, and the count in the assertion goes up with it.
const char* const s_AnimatorOverrideControllerBindings_IcallNames[] = {
    "KorvaEngine.AnimatorOverrideController::Internal_CreateAnimationSet",
    "KorvaEngine.AnimatorOverrideController::get_runtimeAnimatorController",
    "KorvaEngine.AnimatorOverrideController::set_runtimeAnimatorController",
    "KorvaEngine.AnimatorOverrideController::Internal_GetClipByName",
    "KorvaEngine.AnimatorOverrideController::Internal_SetClipByName",
    "KorvaEngine.AnimatorOverrideController::Internal_GetClip",
    "KorvaEngine.AnimatorOverrideController::Internal_SetClip",
    "KorvaEngine.AnimatorOverrideController::GetOriginalClips",
    "KorvaEngine.AnimatorOverrideController::GetOverrideClips",
};

const void* const s_AnimatorOverrideControllerBindings_IcallFuncs[] = {
    CALL(AnimatorOverrideController_CUSTOM_Internal_CreateAnimationSet),
    CALL(AnimatorOverrideController_Get_Custom_PropRuntimeAnimatorController),
    CALL(AnimatorOverrideController_Set_Custom_PropRuntimeAnimatorController),
    CALL(AnimatorOverrideController_CUSTOM_Internal_GetClipByName),
    CALL(AnimatorOverrideController_CUSTOM_Internal_SetClipByName),
    CALL(AnimatorOverrideController_CUSTOM_Internal_GetClip),
    CALL(AnimatorOverrideController_CUSTOM_Internal_SetClip),
    CALL(AnimatorOverrideController_CUSTOM_GetOriginalClips),
    CALL(AnimatorOverrideController_CUSTOM_GetOverrideClips),
};

#undef CALL
static_assert(sizeof(s_AnimatorOverrideControllerBindings_IcallNames) / sizeof(s_AnimatorOverrideControllerBindings_IcallNames[0]) == 9,
    "the override controller has 9 internal calls");
} // namespace

// Needs to have run before script code makes its first call to one of these methods, since the
// runtime finds them through this registration.
void ExportAnimatorOverrideControllerBindings()
{
    AddInternalCalls(s_AnimatorOverrideControllerBindings_IcallNames, s_AnimatorOverrideControllerBindings_IcallFuncs);
}
