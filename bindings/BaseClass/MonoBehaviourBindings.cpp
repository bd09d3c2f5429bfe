// The internal calls of MonoBehaviour's invokes and coroutines and of Coroutine's release. Each
// call on a behaviour checks the main thread and resolves the behaviour before it converts its
// strings: raising unwinds this frame, so nothing that needs destruction is alive then.
#include "bindings/BaseClass/MonoBehaviourBindings.h"

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/DelayedInvoke.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>
#include <string>

namespace
{
const char kMainThreadOnly[] =
    " can only be called from the main thread.\n"
    "Constructors and field initializers will be executed from the loading thread when loading a scene.\n"
    "Don't use this function in the constructor or field initializers, instead move initialization code to the Awake or Start function.";

// Raises for a call off the main thread (logged) and for a destroyed behaviour.
MonoBehaviour& Self(MonoObject* self, const char* member)
{
    if (!Thread::CurrentThreadIsMainThread())
    {
        ErrorString(std::string(member) + kMainThreadOnly);
        Scripting::RaiseArgumentException("%s%s", member, kMainThreadOnly);
    }
    MonoBehaviour* behaviour = nullptr;
    if (self != nullptr)
    {
        if (void* cached = Scripting::GetCachedPtrFromScriptingWrapper(self))
            behaviour = static_cast<MonoBehaviour*>(cached);
        else
            behaviour = dynamic_instanceID_cast<MonoBehaviour*>(Scripting::GetInstanceIDFromScriptingWrapper(self));
    }
    if (behaviour == nullptr)
        Scripting::RaiseNullExceptionObject(self);
    return *behaviour;
}

// Coroutines run on script components only.
MonoBehaviour& CoroutineSelf(MonoObject* self, const char* member)
{
    const int instanceID = self != nullptr ? Scripting::GetInstanceIDFromScriptingWrapper(self) : 0;
    Object* object = instanceID != 0 ? Object::IDToPointer(instanceID) : nullptr;
    if (instanceID == 0 || (object != nullptr && !IsDerivedFrom(object->GetClassID(), kMonoBehaviourClassID)))
        Scripting::RaiseArgumentException("Coroutines can only be started from a MonoBehaviour");
    return Self(self, member);
}

void MonoBehaviour_CUSTOM_Internal_CancelInvokeAll(MonoObject* self)
{
    CancelInvoke(Self(self, "Internal_CancelInvokeAll"));
}

MonoBoolean MonoBehaviour_CUSTOM_Internal_IsInvokingAll(MonoObject* self)
{
    return IsInvoking(Self(self, "Internal_IsInvokingAll"));
}

void MonoBehaviour_CUSTOM_InvokeRepeating(MonoObject* self, MonoString* methodName, float time, float repeatRate)
{
    MonoBehaviour& behaviour = Self(self, "InvokeRepeating");
    if (!IsValidInvokeRepeatRate(repeatRate))
        Scripting::RaiseMonoException("Invoke repeat rate has to be larger than 0.00001F)");
    const std::string name = MonoStringToCpp(methodName);
    InvokeDelayed(behaviour, name.c_str(), time, repeatRate);
}

void MonoBehaviour_CUSTOM_Invoke(MonoObject* self, MonoString* methodName, float time)
{
    MonoBehaviour& behaviour = Self(self, "Invoke");
    const std::string name = MonoStringToCpp(methodName);
    InvokeDelayed(behaviour, name.c_str(), time, 0.0f);
}

void MonoBehaviour_CUSTOM_CancelInvoke(MonoObject* self, MonoString* methodName)
{
    MonoBehaviour& behaviour = Self(self, "CancelInvoke");
    const std::string name = MonoStringToCpp(methodName);
    CancelInvoke(behaviour, name.c_str());
}

MonoBoolean MonoBehaviour_CUSTOM_IsInvoking(MonoObject* self, MonoString* methodName)
{
    MonoBehaviour& behaviour = Self(self, "IsInvoking");
    const std::string name = MonoStringToCpp(methodName);
    return IsInvoking(behaviour, name.c_str());
}

MonoObject* MonoBehaviour_CUSTOM_StartCoroutine_Auto(MonoObject* self, MonoObject* routine)
{
    if (routine == nullptr)
        Scripting::RaiseNullException("(null)");
    return CoroutineSelf(self, "StartCoroutine_Auto").StartCoroutineManaged2(routine);
}

MonoObject* MonoBehaviour_CUSTOM_StartCoroutine(MonoObject* self, MonoString* methodName, MonoObject* value)
{
    if (methodName == nullptr)
        Scripting::RaiseNullException("(null)");
    MonoBehaviour& behaviour = CoroutineSelf(self, "StartCoroutine");
    const std::string name = MonoStringToCpp(methodName);
    return behaviour.StartCoroutineManaged(name.c_str(), value);
}

void MonoBehaviour_CUSTOM_StopCoroutine(MonoObject* self, MonoString* methodName)
{
    MonoBehaviour& behaviour = Self(self, "StopCoroutine");
    const std::string name = MonoStringToCpp(methodName);
    behaviour.StopCoroutine(name.c_str());
}

void MonoBehaviour_CUSTOM_StopAllCoroutines(MonoObject* self)
{
    Self(self, "StopAllCoroutines").StopAllCoroutines();
}

// The finaliser's thread: no main-thread check.
void Coroutine_CUSTOM_ReleaseCoroutine(MonoObject* self)
{
    if (self == nullptr)
        return;
    Coroutine* coroutine = nullptr;
    memcpy(&coroutine, reinterpret_cast<const char*>(self) + Scripting::kFirstFieldOffset, sizeof(coroutine));
    if (coroutine != nullptr)
        Coroutine::CleanupCoroutineGC(coroutine);
}
}

void ExportMonoBehaviourBindings()
{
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
    mono_add_internal_call("KorvaEngine.Coroutine::ReleaseCoroutine", reinterpret_cast<const void*>(&Coroutine_CUSTOM_ReleaseCoroutine));
}
