// Checked calls of script methods and static calls by name, with script exceptions caught,
// stored and logged naming the related object.
#include "Runtime/Scripting/Backend/ScriptingInvocation.h"

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Profiler/MonoProfilerHooks.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/Backend/ScriptingMethod.h"
#include "Runtime/Scripting/Backend/ScriptingMethodRegistry.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// A boxed value's data follows the runtime's 16-byte object header.
const size_t kBoxedValueOffset = 16;

// Null while there is no scripting manager; the constructors below then leave method null, which
// Check reports.
ScriptingMethodRegistry* MethodRegistry()
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    return manager != nullptr ? &manager->GetScriptingMethodRegistry() : nullptr;
}

ScriptingObjectPtr InvokeStaticAndLog(MonoMethod* method, void** arguments, ScriptingExceptionPtr* exception)
{
    // A local slot catches the exception, so it is logged even when the caller passes no slot of
    // its own.
    ScriptingExceptionPtr thrown = nullptr;
    ScriptingObjectPtr result = mono_runtime_invoke_profiled(method, nullptr, arguments, &thrown, nullptr);
    if (exception != nullptr)
        *exception = thrown;
    if (thrown != nullptr)
    {
        Scripting::LogException(thrown, 0, "");
        return nullptr;
    }
    return result;
}

// Answers null so that a failed lookup can be reported and returned in one statement. The callers
// have already cleared the exception slot, so null without an exception does not prove that the
// method ran.
ScriptingObjectPtr ReportMissingClass(const char* methodName, const char* className)
{
    DebugStringToFile(Format("Couldn't call method %s because the class %s couldn't be found.", methodName, className).c_str(),
        0, __FILE__, __LINE__, kError);
    return nullptr;
}
}

ScriptingInvocationNoArgs::ScriptingInvocationNoArgs()
{
    SetDefaults();
}

ScriptingInvocationNoArgs::ScriptingInvocationNoArgs(ScriptingMethodPtr scriptingMethod)
{
    SetDefaults();
    method = scriptingMethod;
}

// Clears method too, so the constructor that takes a method must assign it after this call.
void ScriptingInvocationNoArgs::SetDefaults()
{
    method = nullptr;
    object = nullptr;
    objectInstanceIDContextForException = 0;
    classContextForProfiler = nullptr;
    logException = true;
    exception = nullptr;
}

// The common path of the Invoke calls with and without arguments. It needs a valid exceptionOut,
// which it writes and reads without a test, and it does not call Check. Null comes back for a
// thread that is not attached, for an exception and for a call whose result is null; only the
// exception shows up in exceptionOut.
ScriptingObjectPtr ScriptingInvocationNoArgs::InvokeWith(ScriptingArguments& arguments, ScriptingExceptionPtr* exceptionOut)
{
    *exceptionOut = nullptr;
    if (!CheckThreadAttachedOrLog())
        return nullptr;
    ProfilerSample* sample = mono_profiler_begin(method != nullptr ? method->monoMethod : nullptr, classContextForProfiler, object);
    ScriptingObjectPtr result = scripting_method_invoke(method, object, arguments, exceptionOut);
    // Script exceptions come back through the slot, so this line is reached after a throw as well
    // and the sample is closed either way. Logging happens later and stays outside the measured
    // time.
    mono_profiler_end(sample);
    if (*exceptionOut == nullptr)
        return result;
    // The member is written only when a call throws, so after a successful call it still holds
    // what it held before; exceptionOut tells the outcome of this call.
    exception = *exceptionOut;
    if (logException)
        Scripting::LogException(exception, objectInstanceIDContextForException, "");
    return nullptr;
}

ScriptingObjectPtr ScriptingInvocationNoArgs::Invoke(ScriptingExceptionPtr* exceptionOut)
{
    ScriptingArguments none;
    return InvokeWith(none, exceptionOut);
}

ScriptingObjectPtr ScriptingInvocationNoArgs::Invoke()
{
    // InvokeWith needs somewhere to store an exception. The caller of this form sees just null,
    // though the exception is still kept in the member and logged if logException is set.
    ScriptingExceptionPtr thrown = nullptr;
    return Invoke(&thrown);
}

ScriptingObjectPtr ScriptingInvocationNoArgs::InvokeChecked()
{
    if (!Check())
        return nullptr;
    return Invoke();
}

// The object must agree with the kind of method: an instance method needs one and a static method
// must have none. Each mismatch is logged, the last two against
// objectInstanceIDContextForException, so that field should be set before the check.
bool ScriptingInvocationNoArgs::Check()
{
    if (method == nullptr)
    {
        ErrorString("Failed to call function because it was null");
        return false;
    }
    const bool isInstance = scripting_method_is_instance(method);
    if (isInstance && object == nullptr)
    {
        DebugStringToFile(Format("Failed to call instance function %s because the no object was provided", scripting_method_get_name(method)).c_str(),
            0, __FILE__, __LINE__, kError, objectInstanceIDContextForException);
        return false;
    }
    if (!isInstance && object != nullptr)
    {
        DebugStringToFile(Format("Failed to call static function %s because an object was provided", scripting_method_get_name(method)).c_str(),
            0, __FILE__, __LINE__, kError, objectInstanceIDContextForException);
        return false;
    }
    return true;
}

ScriptingInvocation::ScriptingInvocation() {}

ScriptingInvocation::ScriptingInvocation(BackendNativeMethod nativeMethod)
{
    ScriptingMethodRegistry* registry = MethodRegistry();
    // The base constructor has already set the defaults, so only method is filled in. A failed
    // lookup does not show here; it stays as a null method until Check or a call meets it.
    method = registry != nullptr ? registry->GetMethod(nativeMethod) : nullptr;
}

ScriptingInvocation::ScriptingInvocation(ScriptingClassPtr klass, const char* methodName)
{
    ScriptingMethodRegistry* registry = MethodRegistry();
    // kScriptingMethodAny is the search option passed by both lookups by name, here and in the
    // next constructor.
    method = registry != nullptr ? registry->GetMethod(klass, methodName, kScriptingMethodAny) : nullptr;
}

ScriptingInvocation::ScriptingInvocation(const char* namespaze, const char* className, const char* methodName)
{
    ScriptingMethodRegistry* registry = MethodRegistry();
    method = registry != nullptr ? registry->GetMethod(namespaze, className, methodName, kScriptingMethodAny) : nullptr;
}

ScriptingInvocation::ScriptingInvocation(ScriptingMethodPtr scriptingMethod)
    : ScriptingInvocationNoArgs(scriptingMethod)
{
}

ScriptingObjectPtr ScriptingInvocation::Invoke(ScriptingExceptionPtr* exceptionOut)
{
    // Passes the list filled by the caller, where the base class passes an empty one.
    return InvokeWith(m_Arguments, exceptionOut);
}

bool ScriptingInvocation::Check()
{
    if (!ScriptingInvocationNoArgs::Check())
        return false;
    // Runs only once the method is known to exist and to suit the object. A mismatch of arguments
    // answers false without a log entry, unlike the failures in the base check.
    return m_Arguments.CheckArgumentsAgainstMethod(method);
}

void ScriptingInvocation::AdjustArgumentsToMatchMethod()
{
    // Belongs before Check when surplus arguments are allowed, because Check demands an exact
    // count: two arguments for a one-parameter method fail unless trimmed first.
    m_Arguments.AdjustArgumentsToMatchMethod(method);
}

template<> ScriptingObjectPtr ScriptingInvocation::Invoke<ScriptingObjectPtr>(ScriptingExceptionPtr* exceptionOut)
{
    // Picks the plain member and does not recurse: the template's return type cannot be deduced
    // from the arguments.
    return Invoke(exceptionOut);
}

template<> ScriptingObjectPtr ScriptingInvocation::Invoke<ScriptingObjectPtr>()
{
    ScriptingExceptionPtr thrown = nullptr;
    return Invoke(&thrown);
}

// False stands for a script result of false, a null result and an exception alike, so a caller
// that must tell them apart has to read exceptionOut, which may not be null.
template<> bool ScriptingInvocation::Invoke<bool>(ScriptingExceptionPtr* exceptionOut)
{
    ScriptingObjectPtr result = Invoke(exceptionOut);
    if (*exceptionOut != nullptr)
        return false;
    // The direct path returns the bool itself in place of an object, so any nonzero value means
    // true and nothing may be read through it.
    if (method != nullptr && method->fastMonoMethod != nullptr)
        return result != nullptr;
    // The runtime's invoke returns a boxed bool; its single data byte is at offset 16, just past
    // the header.
    return result != nullptr && reinterpret_cast<const uint8_t*>(result)[kBoxedValueOffset] != 0;
}

template<> bool ScriptingInvocation::Invoke<bool>()
{
    ScriptingExceptionPtr thrown = nullptr;
    return Invoke<bool>(&thrown);
}

// Takes a native method and raw arguments, so no registry is involved. The sample is opened and
// closed around the call, and a script exception goes to the caller's slot without being logged
// here.
ScriptingObjectPtr mono_runtime_invoke_profiled(BackendNativeMethod method, ScriptingObjectPtr object, void** arguments,
    ScriptingExceptionPtr* exception, ScriptingClassPtr classContext)
{
    ProfilerSample* sample = mono_profiler_begin(method, classContext, object);
    ScriptingObjectPtr result = InvokeMonoMethodChecked(method, object, arguments, exception);
    mono_profiler_end(sample);
    return result;
}

ScriptingObjectPtr CallStaticMonoMethod(const char* className, const char* namespaze, const char* methodName, void** arguments, ScriptingExceptionPtr* exception)
{
    if (exception != nullptr)
        *exception = nullptr;
    // The lookup takes the namespace first, while this function takes the class name first; both
    // are plain strings, so a swap would compile.
    MonoMethod* method = FindStaticMonoMethod(namespaze, className, methodName);
    if (method == nullptr)
        return ReportMissingClass(methodName, className);
    return InvokeStaticAndLog(method, arguments, exception);
}

ScriptingObjectPtr CallStaticMonoMethod(const char* className, const char* namespaze, const char* methodName, void** arguments)
{
    // Without a slot the caller gets null for an exception, but InvokeStaticAndLog still logs it.
    return CallStaticMonoMethod(className, namespaze, methodName, arguments, nullptr);
}

ScriptingObjectPtr CallStaticMonoMethod(const char* className, const char* methodName, void** arguments, ScriptingExceptionPtr* exception)
{
    if (exception != nullptr)
        *exception = nullptr;
    // Searches by class name alone, for callers that do not give a namespace.
    MonoMethod* method = FindStaticMonoMethod(className, methodName);
    if (method == nullptr)
        return ReportMissingClass(methodName, className);
    return InvokeStaticAndLog(method, arguments, exception);
}

ScriptingObjectPtr CallStaticMonoMethod(const char* className, const char* methodName, void** arguments)
{
    return CallStaticMonoMethod(className, methodName, arguments, nullptr);
}

ScriptingObjectPtr CallStaticMonoMethod(ScriptingClassPtr klass, const char* methodName, void** arguments, ScriptingExceptionPtr* exception)
{
    if (exception != nullptr)
        *exception = nullptr;
    // The -1 accepts any number of parameters, so for an overloaded name the argument array does
    // not help to choose; the name should be unique in the class.
    MonoMethod* method = klass != nullptr ? mono_class_get_method_from_name(klass, methodName, -1) : nullptr;
    if (method == nullptr)
    {
        // A null klass arrives here as well, and scripting_class_get_name copes with it.
        DebugStringToFile(Format("Couldn't call method %s in class %s because it wasn't found.", methodName, scripting_class_get_name(klass)).c_str(),
            0, __FILE__, __LINE__, kError);
        return nullptr;
    }
    return InvokeStaticAndLog(method, arguments, exception);
}

ScriptingObjectPtr CallStaticMonoMethod(ScriptingClassPtr klass, const char* methodName, void** arguments)
{
    return CallStaticMonoMethod(klass, methodName, arguments, nullptr);
}
