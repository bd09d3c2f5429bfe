// The internal calls of MonoBehaviour (constructor, invokes, coroutines, GUI layout switch) and
// of Coroutine's release. Each call on a behaviour checks the main thread and resolves the
// behaviour before it converts its strings: raising unwinds this frame, so nothing that needs
// destruction is alive then.
#include "bindings/BaseClass/MonoBehaviourBindings.h"

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/DelayedInvoke.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingObjectOfType.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

#include <cstring>

namespace
{
// Connects the script-side MonoBehaviour methods to the engine: invokes go to the DelayedInvoke
// functions, coroutines and the layout switch to the MonoBehaviour itself. A behaviour arrives as
// a BehaviourArgument around its script wrapper, and using * or -> on it yields the native object.
// The two coroutine starts first pass the raw wrapper through RaiseUnlessScriptComponent. The
// constructor and the coroutine release skip the thread check because they may run off the main
// thread. ExportKorvaEngineMonoBehaviour binds every function to the name under which script code
// calls it.
typedef ReadOnlyScriptingObjectOfType<MonoBehaviour> BehaviourArgument;

// Coroutines run on script components only.
void RaiseUnlessScriptComponent(ScriptingObjectPtr self)
{
    // A null wrapper and a wrapper without an ID both end up as 0, which is refused below.
    const int instanceID = self != nullptr ? Scripting::GetInstanceIDFromScriptingWrapper(self) : 0;
    Object* object = instanceID != 0 ? Object::IDToPointer(instanceID) : nullptr;
    // An ID whose object is not found passes this test and is left to the caller's own use of
    // self. For example, ID 0 raises, ID 120 belonging to a camera raises, and ID 120 with no
    // object behind it does not.
    if (instanceID == 0 || (object != nullptr && !IsDerivedFrom(object->GetClassID(), kMonoBehaviourClassID)))
        Scripting::RaiseArgumentException("Coroutines can only be started from a MonoBehaviour");
}

void MonoBehaviour_CUSTOM_Internal_CancelInvokeAll(BehaviourArgument self)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_CancelInvokeAll");
    // The overload without a name cancels every pending invoke of the behaviour; the one with a
    // name cancels only that method's.
    CancelInvoke(*self);
}

ScriptingBool MonoBehaviour_CUSTOM_Internal_IsInvokingAll(BehaviourArgument self)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_IsInvokingAll");
    return IsInvoking(*self) ? 1 : 0;
}

void MonoBehaviour_CUSTOM_Invoke(BehaviourArgument self, ICallString methodName, float time)
{
    SCRIPTINGAPI_THREAD_CHECK("Invoke");
    MonoBehaviour& behaviour = *self;
    // A repeat rate of 0 asks for a single call. The converted name is a temporary that lives
    // until the end of this statement, so InvokeDelayed must copy the text if it needs it later.
    InvokeDelayed(behaviour, methodName.AsUTF8().c_str(), time, 0.0f);
}

void MonoBehaviour_CUSTOM_InvokeRepeating(BehaviourArgument self, ICallString methodName, float time, float repeatRate)
{
    SCRIPTINGAPI_THREAD_CHECK("InvokeRepeating");
    MonoBehaviour& behaviour = *self;
    // Checked here as well, before the name's text exists in this frame.
    if (!IsValidInvokeRepeatRate(repeatRate))
        Scripting::RaiseMonoException("Invoke repeat rate has to be larger than 0.00001F)");
    // Unlike the 0 that Invoke passes, the rate here has already been accepted by
    // IsValidInvokeRepeatRate.
    InvokeDelayed(behaviour, methodName.AsUTF8().c_str(), time, repeatRate);
}

void MonoBehaviour_CUSTOM_CancelInvoke(BehaviourArgument self, ICallString methodName)
{
    SCRIPTINGAPI_THREAD_CHECK("CancelInvoke");
    MonoBehaviour& behaviour = *self;
    CancelInvoke(behaviour, methodName.AsUTF8().c_str());
}

ScriptingBool MonoBehaviour_CUSTOM_IsInvoking(BehaviourArgument self, ICallString methodName)
{
    SCRIPTINGAPI_THREAD_CHECK("IsInvoking");
    MonoBehaviour& behaviour = *self;
    return IsInvoking(behaviour, methodName.AsUTF8().c_str()) ? 1 : 0;
}

ScriptingObjectPtr MonoBehaviour_CUSTOM_StartCoroutine_Auto(BehaviourArgument self, ScriptingObjectPtr routine)
{
    SCRIPTINGAPI_THREAD_CHECK("StartCoroutine_Auto");
    // Starting a coroutine runs script code straight away, and that code can start further
    // coroutines, so calls may nest deeply.
    SCRIPTINGAPI_STACK_CHECK();
    // Tested before the behaviour, so a null routine gives the null exception even when self is
    // unsuitable too.
    if (routine == nullptr)
        Scripting::RaiseNullException("(null)");
    // Works on the raw wrapper and must precede the use of self as a MonoBehaviour, so that a
    // wrapper of another kind gets the message about coroutines.
    RaiseUnlessScriptComponent(self.GetScriptingObject());
    return self->StartCoroutineManaged2(routine);
}

ScriptingObjectPtr MonoBehaviour_CUSTOM_StartCoroutine(BehaviourArgument self, ICallString methodName, ScriptingObjectPtr value)
{
    SCRIPTINGAPI_THREAD_CHECK("StartCoroutine");
    SCRIPTINGAPI_STACK_CHECK();
    // Refuses only a null name here; whether a method of that name exists is left to
    // StartCoroutineManaged.
    if (methodName.IsNull())
        Scripting::RaiseNullException("(null)");
    RaiseUnlessScriptComponent(self.GetScriptingObject());
    MonoBehaviour& behaviour = *self;
    // value is handed on unchecked, so null is allowed as the routine's argument. The returned
    // script object goes straight back to the caller.
    return behaviour.StartCoroutineManaged(methodName.AsUTF8().c_str(), value);
}

void MonoBehaviour_CUSTOM_StopCoroutine(BehaviourArgument self, ICallString methodName)
{
    SCRIPTINGAPI_THREAD_CHECK("StopCoroutine");
    MonoBehaviour& behaviour = *self;
    behaviour.StopCoroutine(methodName.AsUTF8().c_str());
}

void MonoBehaviour_CUSTOM_StopAllCoroutines(BehaviourArgument self)
{
    SCRIPTINGAPI_THREAD_CHECK("StopAllCoroutines");
    self->StopAllCoroutines();
}

// Script components are made by the engine; the script side's constructor has nothing to do
// and runs on whatever thread creates the instance.
void MonoBehaviour_CUSTOM_MonoBehaviour(ScriptingObjectPtr)
{
}

ScriptingBool MonoBehaviour_Get_Custom_PropUseGUILayout(BehaviourArgument self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_useGUILayout");
    return self->GetUseGUILayout() ? 1 : 0;
}

void MonoBehaviour_Set_Custom_PropUseGUILayout(BehaviourArgument self, ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_useGUILayout");
    // ScriptingBool is an integer type, so any nonzero value counts as true.
    self->SetUseGUILayout(value != 0);
}

// Called by the script object's finaliser, on the finaliser's thread: no main-thread check.
void Coroutine_CUSTOM_ReleaseCoroutine(ScriptingObjectPtr self)
{
    if (self == nullptr)
        return;
    Coroutine* coroutine = nullptr;
    // Reads the native pointer from the first field behind the managed object header. The script
    // class must keep that pointer as its first field; with another field in front, these bytes
    // would be taken for a Coroutine address. memcpy avoids reading the field through a
    // differently typed pointer.
    memcpy(&coroutine, reinterpret_cast<const char*>(self) + Scripting::kFirstFieldOffset, sizeof(coroutine));
    // A script object that holds no native coroutine has nothing to release.
    if (coroutine != nullptr)
        Coroutine::CleanupCoroutineGC(coroutine);
}
}

// Mono finds these functions by the exact class and method name, so renaming a script method means
// changing its string here too. The casts discard the signatures: the compiler cannot notice when
// a parameter list no longer matches the script declaration, so both sides must be changed
// together.
void ExportKorvaEngineMonoBehaviour()
{
    // Constructors are registered under their metadata name, .ctor.
    mono_add_internal_call("KorvaEngine.MonoBehaviour::.ctor", reinterpret_cast<const void*>(&MonoBehaviour_CUSTOM_MonoBehaviour));
    mono_add_internal_call("KorvaEngine.MonoBehaviour::Internal_CancelInvokeAll", reinterpret_cast<const void*>(&MonoBehaviour_CUSTOM_Internal_CancelInvokeAll));
    mono_add_internal_call("KorvaEngine.MonoBehaviour::Internal_IsInvokingAll", reinterpret_cast<const void*>(&MonoBehaviour_CUSTOM_Internal_IsInvokingAll));
    mono_add_internal_call("KorvaEngine.MonoBehaviour::Invoke", reinterpret_cast<const void*>(&MonoBehaviour_CUSTOM_Invoke));
    mono_add_internal_call("KorvaEngine.MonoBehaviour::InvokeRepeating", reinterpret_cast<const void*>(&MonoBehaviour_CUSTOM_InvokeRepeating));
    mono_add_internal_call("KorvaEngine.MonoBehaviour::CancelInvoke", reinterpret_cast<const void*>(&MonoBehaviour_CUSTOM_CancelInvoke));
    mono_add_internal_call("KorvaEngine.MonoBehaviour::IsInvoking", reinterpret_cast<const void*>(&MonoBehaviour_CUSTOM_IsInvoking));
    mono_add_internal_call("KorvaEngine.MonoBehaviour::StartCoroutine_Auto", reinterpret_cast<const void*>(&MonoBehaviour_CUSTOM_StartCoroutine_Auto));
    mono_add_internal_call("KorvaEngine.MonoBehaviour::StartCoroutine", reinterpret_cast<const void*>(&MonoBehaviour_CUSTOM_StartCoroutine));
    mono_add_internal_call("KorvaEngine.MonoBehaviour::StopCoroutine", reinterpret_cast<const void*>(&MonoBehaviour_CUSTOM_StopCoroutine));
    mono_add_internal_call("KorvaEngine.MonoBehaviour::StopAllCoroutines", reinterpret_cast<const void*>(&MonoBehaviour_CUSTOM_StopAllCoroutines));
    // Properties have no entry of their own; their accessors are bound as methods with the get_
    // and set_ prefixes.
    mono_add_internal_call("KorvaEngine.MonoBehaviour::get_useGUILayout", reinterpret_cast<const void*>(&MonoBehaviour_Get_Custom_PropUseGUILayout));
    mono_add_internal_call("KorvaEngine.MonoBehaviour::set_useGUILayout", reinterpret_cast<const void*>(&MonoBehaviour_Set_Custom_PropUseGUILayout));
    // Belongs to the Coroutine class, not MonoBehaviour, but is registered here along with the
    // calls that start coroutines.
    mono_add_internal_call("KorvaEngine.Coroutine::ReleaseCoroutine", reinterpret_cast<const void*>(&Coroutine_CUSTOM_ReleaseCoroutine));
}
