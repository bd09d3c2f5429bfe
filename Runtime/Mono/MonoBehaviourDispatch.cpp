// MonoBehaviour's message dispatch: engine messages by method slot with their argument by data
// type, the supported-message mask, calls by reference with one argument matched to the
// parameter (or handed to the engine assembly's reflection call), and calls by name.
#include "Runtime/Mono/MonoBehaviour.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Interfaces/IPhysics2D.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/Backend/ScriptingInvocation.h"
#include "Runtime/Scripting/Backend/ScriptingMethod.h"
#include "Runtime/Scripting/Backend/ScriptingMethodRegistry.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <cstdint>

namespace
{
// Engine-object arguments are class IDs; the parameter type codes start here.
const int kFirstParameterTypeCode = 100000;

// Allocated by the first InstallScriptMessageTable call and refilled by later ones; its raw data
// pointer goes to SetScriptMessageTable.
dynamic_array<ScriptMessageDescription>* s_ScriptMessages = nullptr;

const CommonScriptingClasses* CommonClasses()
{
    MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr ? &manager->GetCommonClasses() : nullptr;
}

bool ReturnsEnumerator(ScriptingMethodPtr method)
{
    // Compares the declared return type by identity. A method declared to return object starts no
    // coroutine, even if the object it returns is an enumerator.
    const CommonScriptingClasses* common = CommonClasses();
    return common != nullptr && common->iEnumerator != nullptr && scripting_method_get_returntype(method) == common->iEnumerator;
}

MonoType* FirstParameterType(ScriptingMethodPtr method)
{
    MonoMethodSignature* signature = mono_method_signature(method->monoMethod);
    if (signature == nullptr)
        return nullptr;
    // A null iterator asks for the first parameter; a method without parameters gives null.
    void* iterator = nullptr;
    return mono_signature_get_params(signature, &iterator);
}

// Out-of-range and NaN values give the lowest int, as the processor's truncation does; the
// language leaves the conversion undefined for them.
int32_t TruncateToInt(double value)
{
    // The test is negated so that NaN, for which both comparisons are false, also lands here. The
    // upper bound is exclusive: 2147483648.0 gives INT32_MIN, while 2147483647.5 passes and gives
    // 2147483647. In range the fraction is dropped, so -3.7 gives -3.
    if (!(value >= -2147483648.0 && value < 2147483648.0))
        return INT32_MIN;
    return (int32_t)value;
}

bool IsPrimitiveTypeCode(int typeCode)
{
    // Relies on the runtime numbering boolean, char, the sized integers, float and double in one
    // run. Strings, enums and other structs have codes outside it.
    return typeCode >= MONO_TYPE_BOOLEAN && typeCode <= MONO_TYPE_R8;
}

// The value of one argument as the runtime takes it for the parameter: the object for reference
// types, the address of the value for value types. Converted numbers are held in storage.
struct MatchedArgument
{
    void* pointer = nullptr;
    // Success is told by this flag, not by pointer: several cases in MatchArgument set pointer
    // even when the types do not match.
    bool matched = false;
    double doubleValue = 0.0;
    float floatValue = 0.0f;
    int32_t intValue = 0;
};

// Finds out whether the argument can go straight to the parameter, and in what form. The argument
// must not be null, as its class is read; an unmatched result sends the caller to the reflection
// call.
MatchedArgument MatchArgument(MonoType* parameterType, MonoObject* argument)
{
    MatchedArgument result;
    MonoClass* parameterClass = mono_class_from_mono_type(parameterType);
    MonoClass* argumentClass = mono_object_get_class(argument);
    const int parameterCode = mono_type_get_type(parameterType);
    const int argumentCode = mono_type_get_type(mono_class_get_type(argumentClass));

    if (IsPrimitiveTypeCode(parameterCode))
    {
        // Checked before any unboxing: a string for an int parameter stays unmatched.
        if (!IsPrimitiveTypeCode(argumentCode))
            return result;
        if (argumentCode == parameterCode)
        {
            // Same type, so the address of the value inside the box is passed without a copy.
            result.pointer = mono_object_unbox(argument);
            result.matched = true;
            return result;
        }
        // Pairs not listed below stay unmatched, for example a byte for an int parameter, and are
        // left to the reflection call.
        const void* data = mono_object_unbox(argument);
        // Single, double and 32-bit int convert into each other; ints from floats truncate.
        if (parameterCode == MONO_TYPE_R8 && (argumentCode == MONO_TYPE_R4 || argumentCode == MONO_TYPE_I4))
        {
            result.doubleValue = argumentCode == MONO_TYPE_R4 ? (double)*static_cast<const float*>(data) : (double)*static_cast<const int32_t*>(data);
            result.pointer = &result.doubleValue;
            result.matched = true;
        }
        else if (parameterCode == MONO_TYPE_R4 && (argumentCode == MONO_TYPE_R8 || argumentCode == MONO_TYPE_I4))
        {
            // An int beyond 24 bits may be rounded: 16777217 becomes 16777216.0f.
            result.floatValue = argumentCode == MONO_TYPE_R8 ? (float)*static_cast<const double*>(data) : (float)*static_cast<const int32_t*>(data);
            result.pointer = &result.floatValue;
            result.matched = true;
        }
        else if (parameterCode == MONO_TYPE_I4 && (argumentCode == MONO_TYPE_R8 || argumentCode == MONO_TYPE_R4))
        {
            // A float widens to double exactly, so one range check serves both: 2.9 gives 2, and
            // 1e10 gives INT32_MIN.
            result.intValue = TruncateToInt(argumentCode == MONO_TYPE_R8 ? *static_cast<const double*>(data) : (double)*static_cast<const float*>(data));
            result.pointer = &result.intValue;
            result.matched = true;
        }
        return result;
    }

    switch (parameterCode)
    {
    case MONO_TYPE_STRING:
        result.matched = argumentCode == MONO_TYPE_STRING;
        result.pointer = argument;
        break;
    case MONO_TYPE_VALUETYPE:
        // Only the same class fits, since the callee reads the value with that class's layout. A
        // boxed int for an enum parameter is therefore unmatched.
        result.matched = argumentClass == parameterClass;
        // The runtime aborts on unboxing an object that is no value, such as a string.
        result.pointer = result.matched ? mono_object_unbox(argument) : nullptr;
        break;
    case MONO_TYPE_OBJECT:
        // An object parameter takes anything, boxed values included, so the box itself is passed.
        result.matched = true;
        result.pointer = argument;
        break;
    default:
        // Classes, arrays and generic instances: the class or a subclass, interfaces not counted.
        result.matched = !mono_class_is_valuetype(argumentClass) && mono_class_is_subclass_of(argumentClass, parameterClass, false);
        // An interface parameter is therefore unmatched here, even if the argument implements it,
        // and goes to the reflection call.
        result.pointer = argument;
        break;
    }
    return result;
}
}

void InstallScriptMessageTable()
{
    MessageHandler* handler = Korva::GameObject::GetMessageHandlerPtr();
    if (handler == nullptr)
        return;
    if (s_ScriptMessages == nullptr)
        s_ScriptMessages = KORVA_NEW(dynamic_array<ScriptMessageDescription>, kMemScriptManager)(MemLabelId(kMemScriptManagerId));
    const int count = handler->GetMessageCount();
    s_ScriptMessages->resize_uninitialized((size_t)count);
    for (int id = 0; id < count; ++id)
    {
        const MessageIdentifier message = handler->MessageIDToMessageIdentifier(id);
        (*s_ScriptMessages)[(size_t)id] = ScriptMessageDescription { message.messageName, message.scriptParameterClass, message.parameterType, message.options };
    }
    // Done after resizing and filling, because a resize may move the data. The table's index is
    // the message ID, which is also the offset from kFirstMessageSlot in the method look-ups.
    SetScriptMessageTable(s_ScriptMessages->data(), count);
}

// ---- engine messages -------------------------------------------------------------------------

bool MonoBehaviour::CanHandleNotifications(void* receiver, int messageID, MessageData&)
{
    const MonoBehaviour& behaviour = Korva::MessageReceiver<MonoBehaviour>(receiver);
    // Does not look at the enabled switch; a disabled behaviour answers yes here and
    // HandleNotifications decides by the message's options.
    return behaviour.GetInstance() != nullptr && behaviour.GetMethod(kFirstMessageSlot + messageID) != nullptr;
}

void MonoBehaviour::HandleNotifications(void* receiver, int messageID, MessageData& data)
{
    MonoBehaviour& behaviour = Korva::MessageReceiver<MonoBehaviour>(receiver);
    MonoObject* instance = behaviour.GetInstance();
    ScriptingMethodPtr method = behaviour.GetMethod(kFirstMessageSlot + messageID);
    if (instance == nullptr || method == nullptr)
        return;
    MessageHandler* handler = Korva::GameObject::GetMessageHandlerPtr();
    // Guards the identifier look-up below against an ID past the end of the handler's messages.
    if (handler == nullptr || messageID >= handler->GetMessageCount())
        return;
    if (!behaviour.GetEnabled() && (handler->MessageIDToMessageIdentifier(messageID).options & MessageIdentifier::kDontSendToDisabled) != 0)
        return;

    ScriptingInvocation invocation(method);
    invocation.object = instance;
    invocation.objectInstanceIDContextForException = behaviour.GetInstanceID();

    switch (data.type)
    {
    case kMessageParamNone:
        break;
    case kMessageParamInt:
        invocation.AddInt((int)data.data);
        break;
    case kMessageParamBool:
        invocation.AddBoolean(data.data != 0);
        break;
    case kMessageParamFloat:
        invocation.AddFloat(data.GetFloat());
        break;
    case kMessageParamScriptObject:
    {
        MonoObject* argument = static_cast<MonoObject*>(data.scriptObject);
        MonoType* parameterType = FirstParameterType(method);
        if (argument != nullptr && parameterType != nullptr)
        {
            MonoClass* parameterClass = mono_class_from_mono_type(parameterType);
            // Subclasses and implemented interfaces pass. The check is needed because the
            // runtime's invoke does not compare argument types itself, and a wrong object would be
            // read as the parameter's class.
            if (mono_object_isinst(argument, parameterClass) == nullptr)
            {
                ErrorStringObject(Format("%s couldn't be called because the expected parameter %s doesn't match %s.",
                    scripting_method_get_name(method), mono_class_get_name(parameterClass), mono_class_get_name(mono_object_get_class(argument))), &behaviour);
                return;
            }
        }
        invocation.AddObject(argument);
        break;
    }
    case kMessageParamCollision:
    {
        IPhysics* physics = GetIPhysics();
        invocation.AddObject(physics != nullptr ? physics->ConvertContactToMono(data.GetPointer<Collision>()) : nullptr);
        break;
    }
    case kMessageParamCollision2D:
    {
        IPhysics2D* physics = GetIPhysics2D();
        invocation.AddObject(physics != nullptr ? physics->ConvertCollision2DToScripting(data.GetPointer<Collision2D>()) : nullptr);
        break;
    }
    default:
        // Only a class ID names an engine object; other payloads are not objects.
        if (data.type > 0 && data.type < kFirstParameterTypeCode)
            invocation.AddObject(Scripting::ScriptingWrapperFor(data.GetPointer<Object>()));
        break;
    }
    // A handler declared without the parameter takes the message without its data.
    invocation.AdjustArgumentsToMatchMethod();

    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = invocation.Invoke(&exception);
    // The handler may have destroyed the behaviour, so the instance taken before the call is
    // tested before behaviour is used again.
    if (exception == nullptr && result != nullptr && ReturnsEnumerator(method) && IsBound(instance))
        behaviour.CreateCoroutine(result, method);
}

int MonoBehaviour::CalculateSupportedMessages()
{
    if (GetInstance() == nullptr)
        return 0;
    const auto has = [this](const MessageIdentifier& message) {
        // A negative ID would point to a slot before the message slots, so it counts as not
        // handled.
        return message.messageID >= 0 && GetMethod(kFirstMessageSlot + message.messageID) != nullptr;
    };
    int mask = 0;
    if (has(kStayContact))
        mask |= Korva::kSupportsCollisionStay;
    // Enter and exit share one flag, while stay has its own: a script with only an exit handler
    // sets kSupportsCollisionEnterExit alone. The three 2D messages below share a single flag.
    if (has(kEnterContact) || has(kExitContact))
        mask |= Korva::kSupportsCollisionEnterExit;
    if (has(kOnWillRenderObject))
        mask |= Korva::kSupportsOnWillRenderObject;
    if (has(kAnimatorMove))
        mask |= Korva::kSupportsOnAnimatorMove;
    if (has(kAnimatorIK))
        mask |= Korva::kSupportsOnAnimatorIK;
    if (has(kCollisionEnter2D) || has(kCollisionExit2D) || has(kCollisionStay2D))
        mask |= Korva::kSupportsCollision2D;
    return mask;
}

// ---- calls by reference and by name ----------------------------------------------------------

ScriptingObjectPtr MonoBehaviour::InvokeMethodOrCoroutineChecked(ScriptingMethodPtr method, ScriptingObjectPtr argument, ScriptingExceptionPtr* exception)
{
    *exception = nullptr;
    MonoObject* instance = GetInstance();
    // The result is null and so is the exception, which the caller cannot tell from a method that
    // returned nothing.
    if (instance == nullptr || method == nullptr)
        return nullptr;
    MonoClass* klass = GetClass();
    const int parameterCount = scripting_method_get_argument_count(method);
    const char* methodName = scripting_method_get_name(method);

    // An argument given to a method without parameters is dropped and the call goes ahead.
    if (parameterCount == 0)
        return mono_runtime_invoke_profiled(method->monoMethod, instance, nullptr, exception, klass);
    // A null argument counts as none given, so a one-parameter method cannot be called with null
    // this way.
    if (parameterCount != 1 || argument == nullptr)
    {
        std::string text = Format("Failed to call function %s of class %s\n", methodName, GetScriptClassName().c_str());
        if (argument != nullptr)
            text += Format("Calling function %s with 1 parameter but the function requires %d.", methodName, parameterCount);
        else
            text += Format("Calling function %s with no parameters but the function requires %d.", methodName, parameterCount);
        ErrorStringObject(text, this);
        return nullptr;
    }

    MonoType* parameterType = FirstParameterType(method);
    MatchedArgument matched = parameterType != nullptr ? MatchArgument(parameterType, argument) : MatchedArgument();
    if (matched.matched)
    {
        void* arguments[1] = { matched.pointer };
        return mono_runtime_invoke_profiled(method->monoMethod, instance, arguments, exception, klass);
    }

    // No direct match: the engine assembly calls the member by reflection, converting there.
    const CommonScriptingClasses* common = CommonClasses();
    if (common == nullptr || common->setupCoroutineInvokeMember == nullptr)
    {
        ErrorStringObject(Format("Failed to call function %s of class %s\n", methodName, GetScriptClassName().c_str()), this);
        return nullptr;
    }
    // The member is static, so the instance travels as the first argument and the receiver is
    // null. The method goes by name, not by its handle.
    void* arguments[3] = { instance, MonoStringNew(methodName), argument };
    return mono_runtime_invoke_profiled(common->setupCoroutineInvokeMember->monoMethod, nullptr, arguments, exception, klass);
}

Coroutine* MonoBehaviour::InvokeMethodOrCoroutineChecked(ScriptingMethodPtr method, ScriptingObjectPtr argument)
{
    // Kept for the bound check after the call, when this behaviour may no longer exist.
    MonoObject* instance = GetInstance();
    // Taken before the call: the script may destroy this behaviour.
    const int instanceID = GetInstanceID();
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr returnValue = InvokeMethodOrCoroutineChecked(method, argument, &exception);
    if (exception != nullptr)
    {
        // The exception ends here in the log, under the ID taken beforehand, and the caller sees
        // null.
        Scripting::LogException(exception, instanceID);
        return nullptr;
    }
    // Has to come before the coroutine is created, which uses this behaviour again.
    if (!IsBound(instance))
        return nullptr;
    return HandleCoroutineReturnValue(method, returnValue);
}

Coroutine* MonoBehaviour::HandleCoroutineReturnValue(ScriptingMethodPtr method, ScriptingObjectPtr returnValue)
{
    // A method that returns something else has run normally; its result is ignored.
    if (returnValue == nullptr || method == nullptr || !ReturnsEnumerator(method))
        return nullptr;
    return CreateCoroutine(returnValue, method);
}

// Runs a method without arguments by name, looking at neither the enabled switch nor the game
// object's active state. True means that the method was found and called, not that it succeeded:
// an exception goes to the log.
bool MonoBehaviour::CallMethodInactive(const char* methodName)
{
    MonoObject* instance = GetInstance();
    MonoManager* manager = GetMonoManagerPtr();
    if (instance == nullptr || manager == nullptr || GetClass() == nullptr)
        return false;
    ScriptingMethodPtr method = manager->GetScriptingMethodRegistry().GetMethod(GetClass(), methodName, kScriptingMethodNoArguments);
    if (method == nullptr)
        return false;
    ScriptingInvocation invocation(method);
    invocation.object = instance;
    invocation.logException = true;
    invocation.objectInstanceIDContextForException = GetInstanceID();
    invocation.AdjustArgumentsToMatchMethod();
    invocation.InvokeChecked();
    return true;
}
