// The script component's calls by name and its coroutines: finding a method, calling it with
// one argument converted to its parameter, and starting, wrapping and stopping coroutines.
#include "Runtime/Mono/MonoBehaviour.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/Backend/ScriptingInvocation.h"
#include "Runtime/Scripting/Backend/ScriptingMethod.h"
#include "Runtime/Scripting/Backend/ScriptingMethodRegistry.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
// Where a converted or unboxed argument lives for the one call.
union ConvertedValue
{
    double asDouble;
    float asSingle;
    int32_t asInt;
};

bool IsPrimitiveTypeCode(int type)
{
    return (type >= MONO_TYPE_BOOLEAN && type <= MONO_TYPE_R8);
}

// Out-of-range and NaN values give the lowest int, as the processor's truncation does; the
// conversion itself would be undefined for them.
int32_t TruncateToInt(double value)
{
    if (!(value >= -2147483648.0 && value < 2147483648.0))
        return INT32_MIN;
    return (int32_t)value;
}

// The argument as the method's one parameter wants it, or null when this side cannot pass it.
void* MatchArgument(MonoType* parameterType, ScriptingObjectPtr argument, ConvertedValue& converted)
{
    MonoClass* argumentClass = mono_object_get_class(argument);
    const int argumentType = mono_type_get_type(mono_class_get_type(argumentClass));
    const int parameterCode = mono_type_get_type(parameterType);
    MonoClass* parameterClass = mono_class_from_mono_type(parameterType);

    if (IsPrimitiveTypeCode(parameterCode))
    {
        // Only a boxed value has data to pass; the runtime aborts on unboxing anything else.
        if (!mono_class_is_valuetype(argumentClass))
            return nullptr;
        if (argumentType == parameterCode)
            return mono_object_unbox(argument);
        const void* data = mono_object_unbox(argument);
        double value;
        if (argumentType == MONO_TYPE_R4)
            value = *static_cast<const float*>(data);
        else if (argumentType == MONO_TYPE_R8)
            value = *static_cast<const double*>(data);
        else if (argumentType == MONO_TYPE_I4)
            value = *static_cast<const int32_t*>(data);
        else
            return nullptr;
        if (parameterCode == MONO_TYPE_R8)
        {
            converted.asDouble = value;
            return &converted.asDouble;
        }
        if (parameterCode == MONO_TYPE_R4 && argumentType != MONO_TYPE_R4)
        {
            converted.asSingle = (float)value;
            return &converted.asSingle;
        }
        if (parameterCode == MONO_TYPE_I4 && argumentType != MONO_TYPE_I4)
        {
            converted.asInt = TruncateToInt(value);
            return &converted.asInt;
        }
        return nullptr;
    }
    if (parameterCode == MONO_TYPE_STRING)
        return argumentType == MONO_TYPE_STRING ? argument : nullptr;
    if (parameterCode == MONO_TYPE_OBJECT)
        return argument;
    if (parameterClass != nullptr && mono_class_is_valuetype(parameterClass))
        return argumentClass == parameterClass ? mono_object_unbox(argument) : nullptr;
    if (parameterClass != nullptr && mono_class_is_subclass_of(argumentClass, parameterClass, false))
        return argument;
    return nullptr;
}

// Null once the managers are gone: a behaviour destroyed at shutdown still stops its coroutines.
DelayedCallManager* DelayedCalls()
{
    return static_cast<DelayedCallManager*>(GetManagerPtrFromContext(ManagerContext::kDelayedCallManager));
}

bool IsActiveGameObject(const MonoBehaviour& behaviour)
{
    const Korva::GameObject* gameObject = behaviour.GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActive();
}
}

ScriptingMethodPtr MonoBehaviour::FindMethod(const char* name) const
{
    if (name == nullptr || GetInstance() == nullptr)
        return nullptr;
    const MonoScript* script = dynamic_instanceID_cast<MonoScript*>(m_Script.GetInstanceID());
    return script != nullptr ? script->FindMethod(name) : nullptr;
}

bool MonoBehaviour::CallMethodInactive(const char* name)
{
    MonoObject* instance = GetInstance();
    MonoClass* klass = GetClass();
    if (instance == nullptr || klass == nullptr || name == nullptr)
        return false;
    ScriptingMethodPtr method = GetMonoManager().GetScriptingMethodRegistry().GetMethod(klass, name, kScriptingMethodNoArguments);
    if (method == nullptr)
        return false;
    ScriptingInvocation invocation(method);
    invocation.object = instance;
    invocation.logException = true;
    invocation.objectInstanceIDContextForException = GetInstanceID();
    invocation.classContextForProfiler = klass;
    invocation.AdjustArgumentsToMatchMethod();
    invocation.InvokeChecked();
    return true;
}

ScriptingObjectPtr MonoBehaviour::InvokeMethodOrCoroutineChecked(ScriptingMethodPtr method, ScriptingObjectPtr argument, ScriptingExceptionPtr* exception)
{
    *exception = nullptr;
    MonoObject* instance = GetInstance();
    if (method == nullptr || instance == nullptr)
        return nullptr;
    MonoClass* klass = GetClass();
    const char* methodName = scripting_method_get_name(method);
    MonoMethodSignature* signature = mono_method_signature(method->monoMethod);
    const int parameterCount = signature != nullptr ? (int)mono_signature_get_param_count(signature) : -1;

    if (parameterCount == 0)
        return mono_runtime_invoke_profiled(method->monoMethod, instance, nullptr, exception, klass);

    if (parameterCount != 1 || argument == nullptr)
    {
        std::string message = Format("Failed to call function %s of class %s\n", methodName, klass != nullptr ? mono_class_get_name(klass) : "");
        if (argument != nullptr)
            message += Format("Calling function %s with 1 parameter but the function requires %d.", methodName, parameterCount);
        else
            message += Format("Calling function %s with no parameters but the function requires %d.", methodName, parameterCount);
        ErrorStringObject(message, this);
        return nullptr;
    }

    void* iterator = nullptr;
    MonoType* parameterType = mono_signature_get_params(signature, &iterator);
    ConvertedValue converted;
    if (void* matched = parameterType != nullptr ? MatchArgument(parameterType, argument, converted) : nullptr)
    {
        void* arguments[1] = { matched };
        return mono_runtime_invoke_profiled(method->monoMethod, instance, arguments, exception, klass);
    }

    // The script side's reflection binder knows the conversions this side does not.
    ScriptingMethodPtr invokeMember = GetMonoManager().GetCommonClasses().setupCoroutineInvokeMember;
    if (invokeMember == nullptr)
        return nullptr;
    void* arguments[3] = { instance, MonoStringNew(methodName), argument };
    return mono_runtime_invoke_profiled(invokeMember->monoMethod, nullptr, arguments, exception, klass);
}

Coroutine* MonoBehaviour::InvokeMethodOrCoroutineChecked(ScriptingMethodPtr method, ScriptingObjectPtr argument)
{
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = InvokeMethodOrCoroutineChecked(method, argument, &exception);
    if (exception != nullptr)
    {
        Scripting::LogException(exception, GetInstanceID());
        return nullptr;
    }
    return HandleCoroutineReturnValue(method, result);
}

Coroutine* MonoBehaviour::HandleCoroutineReturnValue(ScriptingMethodPtr method, ScriptingObjectPtr result)
{
    if (result == nullptr || method == nullptr)
        return nullptr;
    ScriptingClassPtr enumerator = GetMonoManager().GetCommonClasses().iEnumerator;
    if (enumerator == nullptr || scripting_method_get_returntype(method) != enumerator)
        return nullptr;
    return CreateCoroutine(result, method);
}

Coroutine* MonoBehaviour::CreateCoroutine(ScriptingObjectPtr enumerator, ScriptingMethodPtr method)
{
    const CommonScriptingClasses& common = GetMonoManager().GetCommonClasses();
    MonoMethod* moveNext = nullptr;
    MonoMethod* current = nullptr;
    // The runtime's virtual-method look-up aborts for an object that lacks the interface.
    if (enumerator != nullptr && common.iEnumerator != nullptr && common.iEnumeratorMoveNext != nullptr && common.iEnumeratorGetCurrent != nullptr
        && mono_object_isinst(enumerator, common.iEnumerator) != nullptr)
    {
        moveNext = mono_object_get_virtual_method(enumerator, common.iEnumeratorMoveNext->monoMethod);
        current = mono_object_get_virtual_method(enumerator, common.iEnumeratorGetCurrent->monoMethod);
    }
    if (moveNext == nullptr || current == nullptr)
    {
        if (method != nullptr)
            LogStringObject(Format("Coroutine '%s' couldn't be started!", scripting_method_get_name(method)), this);
        else
            LogStringObject("Coroutine couldn't be started!", this);
        return nullptr;
    }

    Coroutine* coroutine = KORVA_NEW(Coroutine, kMemMono)();
    coroutine->m_CoroutineEnumerator = enumerator;
    coroutine->m_CoroutineEnumeratorGCHandle = scripting_gchandle_new(enumerator);
    coroutine->m_CoroutineMethod = method;
    coroutine->SetMoveNextMethod(moveNext);
    coroutine->SetCurrentMethod(current);
    coroutine->m_Behaviour = this;
    coroutine->m_RefCount = 1;
    m_ActiveCoroutines.push_back(coroutine->m_CoroutineListNode);

    coroutine->Run();

    // The creator's reference is the only one left when the first step ended the coroutine.
    const int referenceCount = coroutine->m_RefCount;
    Coroutine::CleanupCoroutine(coroutine);
    return referenceCount >= 2 ? coroutine : nullptr;
}

Coroutine* MonoBehaviour::StartCoroutine(const char* name, ScriptingObjectPtr argument)
{
    if (!IsActiveGameObject(*this))
    {
        ErrorStringObject(Format("Coroutine '%s' couldn't be started because the the game object '%s' is inactive!", name, GetName()), this);
        return nullptr;
    }
    ScriptingMethodPtr method = FindMethod(name);
    if (method == nullptr)
    {
        ErrorStringObject(Format("Coroutine '%s' couldn't be started!", name), this);
        return nullptr;
    }
    return InvokeMethodOrCoroutineChecked(method, argument);
}

ScriptingObjectPtr MonoBehaviour::WrapCoroutine(Coroutine* coroutine)
{
    ScriptingClassPtr klass = GetMonoManager().GetCommonClasses().coroutine;
    if (coroutine == nullptr || klass == nullptr)
        return nullptr;
    ScriptingObjectPtr wrapper = mono_object_new(mono_domain_get(), klass);
    if (wrapper == nullptr)
        return nullptr;
    coroutine->m_IsReferencedByMono = true;
    memcpy(reinterpret_cast<char*>(wrapper) + Scripting::kFirstFieldOffset, &coroutine, sizeof(coroutine));
    return wrapper;
}

ScriptingObjectPtr MonoBehaviour::StartCoroutineManaged(const char* name, ScriptingObjectPtr argument)
{
    return WrapCoroutine(StartCoroutine(name, argument));
}

ScriptingObjectPtr MonoBehaviour::StartCoroutineManaged2(ScriptingObjectPtr enumerator)
{
    if (!IsActiveGameObject(*this))
    {
        ErrorStringObject(Format("Coroutine couldn't be started because the the game object '%s' is inactive!", GetName()), this);
        return nullptr;
    }
    return WrapCoroutine(CreateCoroutine(enumerator, nullptr));
}

void MonoBehaviour::StopCoroutine(const char* name)
{
    if (name == nullptr)
        return;
    if (DelayedCallManager* calls = DelayedCalls())
        calls->CancelCallDelayed(PPtr<Object>(this), &Coroutine::ContinueCoroutine, &Coroutine::CompareCoroutineMethodName, const_cast<char*>(name));
    for (ListNode<Coroutine>* node = m_ActiveCoroutines.begin(); node != m_ActiveCoroutines.end(); node = node->GetNext())
    {
        Coroutine* coroutine = node->GetData();
        if (Coroutine::CompareCoroutineMethodName(coroutine, const_cast<char*>(name)))
        {
            DetachStoppedCoroutine(*coroutine);
            return;
        }
    }
}

void MonoBehaviour::StopAllCoroutines()
{
    if (m_ActiveCoroutines.empty())
        return;
    if (DelayedCallManager* calls = DelayedCalls())
        calls->CancelCallDelayed(PPtr<Object>(this), &Coroutine::ContinueCoroutine, nullptr, nullptr);
    while (!m_ActiveCoroutines.empty())
        DetachStoppedCoroutine(*m_ActiveCoroutines.front()->GetData());
}
