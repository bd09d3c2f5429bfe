// FireEvent: the one routine through which legacy states and the Animator call event functions.
// The function name and the string parameter come from data: they are looked up and passed as
// data, never formatted.
#include "Runtime/Animation/AnimationEvent.h"

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/Backend/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingObjectOfType.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
MonoObject* s_ManagedAnimationEvent = nullptr;

// Chooses the argument by the method's one parameter; false for a signature events cannot call.
// lent receives the script event object made for an AnimationEvent parameter.
bool AddEventArgument(ScriptingInvocation& invocation, AnimationEvent& event, MonoManager& manager, MonoObject*& lent)
{
    const int parameterCount = scripting_method_get_argument_count(invocation.method);
    if (parameterCount == 0)
        return true;
    if (parameterCount != 1)
        return false;
    const CommonScriptingClasses& common = manager.GetCommonClasses();
    ScriptingClassPtr type = scripting_method_get_nth_argumenttype(invocation.method, 0, manager.GetScriptingMethodRegistry());
    if (type == nullptr)
        return false;
    if (type == common.floatSingle)
        return invocation.AddFloat(event.floatParameter);
    if (type == common.int_32)
        return invocation.AddInt(event.intParameter);
    if (type == common.string)
        return invocation.AddString(event.data.c_str());
    if (common.animationEvent != nullptr && type == common.animationEvent)
    {
        // Made without a constructor: its created-by-script flag stays 0, which marks an event
        // the engine lends, so that scripts cannot write to it.
        lent = scripting_object_new(type);
        if (lent == nullptr)
            return false;
        ScriptingObjectWithIntPtrField<AnimationEvent>(lent).SetPtr(&event);
        return invocation.AddObject(lent);
    }
    if (common.engineObject != nullptr && scripting_class_is_subclass_of(type, common.engineObject))
    {
        Object* parameter = dynamic_instanceID_cast<Object*>(event.objectReferenceParameter.GetInstanceID());
        return invocation.AddObject(Scripting::ScriptingWrapperFor(parameter));
    }
    if (scripting_class_is_enum(type))
        return invocation.AddEnum(event.intParameter);
    return false;
}
}

MonoObject* GetManagedAnimationEvent()
{
    return s_ManagedAnimationEvent;
}

bool FireEvent(const AnimationEvent& firedEvent, AnimationState* state, Korva::Component& source)
{
    Korva::GameObject* gameObject = source.GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive())
        return false;
    MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr)
        return true;
    // A copy: an event function that adds events to the clip may move the clip's storage while
    // this event is still being fired.
    AnimationEvent event = firedEvent;

    // The length is read again before every step: functions may add or remove components.
    for (int index = 0; index < gameObject->GetComponentCount(); ++index)
    {
        if (gameObject->GetComponentClassIDAtIndex(index) != kMonoBehaviourClassID)
            continue;
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(gameObject->GetComponentPtrAtIndex(index));
        if (behaviour == nullptr || behaviour->GetInstance() == nullptr)
            continue;
        ScriptingMethodPtr method = behaviour->FindMethod(event.functionName.c_str());
        if (method == nullptr)
            continue;

        ScriptingInvocation invocation(method);
        invocation.object = behaviour->GetInstance();
        invocation.logException = true;
        invocation.objectInstanceIDContextForException = behaviour->GetInstanceID();
        invocation.classContextForProfiler = behaviour->GetClass();
        MonoObject* const previousLent = s_ManagedAnimationEvent;
        MonoObject* lent = nullptr;
        if (!AddEventArgument(invocation, event, *manager, lent))
        {
            ErrorStringObject(Format("Failed to call AnimationEvent %s of class %s.\nThe function must have either 0 or 1 parameters and the parameter can "
                "only be: string, float, int, enum, Object and AnimationEvent.", event.functionName.c_str(), behaviour->GetScriptClassName().c_str()),
                behaviour);
            continue;
        }
        if (lent != nullptr)
            s_ManagedAnimationEvent = lent;

        const bool deferredBefore = GetDisableImmediateDestruction();
        SetDisableImmediateDestruction(true);
        event.stateSender = state;
        ScriptingObjectPtr returned = invocation.Invoke();
        SetDisableImmediateDestruction(deferredBefore);
        if (returned != nullptr)
            behaviour->HandleCoroutineReturnValue(method, returned);
        event.stateSender = nullptr;
        // A lent event kept by the script is out of scope from now on.
        if (lent != nullptr)
            ScriptingObjectWithIntPtrField<AnimationEvent>(lent).SetPtr(nullptr);
        s_ManagedAnimationEvent = previousLent;
    }
    return true;
}
