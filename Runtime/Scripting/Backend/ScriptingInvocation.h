// One prepared call from engine code into a script method: the method, the instance, the
// object that an exception log line names, and (in ScriptingInvocation) the argument list.
// A script exception never escapes: it is stored, logged unless told not to, and the call
// answers null.
#pragma once

#include "Runtime/Scripting/Backend/ScriptingArguments.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"

class ScriptingInvocationNoArgs
{
public:
    ScriptingInvocationNoArgs();
    explicit ScriptingInvocationNoArgs(ScriptingMethodPtr method);
    virtual ~ScriptingInvocationNoArgs() {}

    virtual ScriptingObjectPtr Invoke(ScriptingExceptionPtr* exception);
    virtual bool Check();

    ScriptingObjectPtr Invoke();
    // Invoke, only when Check passes.
    ScriptingObjectPtr InvokeChecked();
    void SetDefaults();

    ScriptingMethodPtr method;
    ScriptingObjectPtr object;
    int objectInstanceIDContextForException;
    ScriptingClassPtr classContextForProfiler;
    bool logException;
    ScriptingExceptionPtr exception;

protected:
    ScriptingObjectPtr InvokeWith(ScriptingArguments& arguments, ScriptingExceptionPtr* exception);
};

class ScriptingInvocation : public ScriptingInvocationNoArgs
{
public:
    ScriptingInvocation();
    explicit ScriptingInvocation(BackendNativeMethod nativeMethod);
    ScriptingInvocation(ScriptingClassPtr klass, const char* methodName);
    ScriptingInvocation(const char* namespaze, const char* className, const char* methodName);
    explicit ScriptingInvocation(ScriptingMethodPtr method);

    ScriptingObjectPtr Invoke(ScriptingExceptionPtr* exception) override;
    bool Check() override;
    using ScriptingInvocationNoArgs::Invoke;

    template<class T> T Invoke();
    template<class T> T Invoke(ScriptingExceptionPtr* exception);

    void AdjustArgumentsToMatchMethod();

    ScriptingArguments& Arguments() { return m_Arguments; }
    bool AddBoolean(bool value) { return m_Arguments.AddBoolean(value); }
    bool AddInt(int value) { return m_Arguments.AddInt(value); }
    bool AddFloat(float value) { return m_Arguments.AddFloat(value); }
    bool AddString(const char* text) { return m_Arguments.AddString(text); }
    bool AddObject(ScriptingObjectPtr value) { return m_Arguments.AddObject(value); }
    bool AddStruct(void* data) { return m_Arguments.AddStruct(data); }
    bool AddArray(ScriptingArrayPtr array) { return m_Arguments.AddArray(array); }
    bool AddEnum(int value) { return m_Arguments.AddEnum(value); }

private:
    ScriptingArguments m_Arguments;
};

template<> ScriptingObjectPtr ScriptingInvocation::Invoke<ScriptingObjectPtr>();
template<> ScriptingObjectPtr ScriptingInvocation::Invoke<ScriptingObjectPtr>(ScriptingExceptionPtr* exception);
template<> bool ScriptingInvocation::Invoke<bool>();
template<> bool ScriptingInvocation::Invoke<bool>(ScriptingExceptionPtr* exception);

// Static script methods by name; the result reference or null. An exception is logged also when
// the caller asks for it through the out value.
ScriptingObjectPtr CallStaticMonoMethod(const char* className, const char* namespaze, const char* methodName, void** arguments);
ScriptingObjectPtr CallStaticMonoMethod(const char* className, const char* namespaze, const char* methodName, void** arguments, ScriptingExceptionPtr* exception);
ScriptingObjectPtr CallStaticMonoMethod(const char* className, const char* methodName, void** arguments);
ScriptingObjectPtr CallStaticMonoMethod(const char* className, const char* methodName, void** arguments, ScriptingExceptionPtr* exception);
ScriptingObjectPtr CallStaticMonoMethod(ScriptingClassPtr klass, const char* methodName, void** arguments);
ScriptingObjectPtr CallStaticMonoMethod(ScriptingClassPtr klass, const char* methodName, void** arguments, ScriptingExceptionPtr* exception);

// A runtime method invoked inside a profiler sample; skipped and reported on a thread that is not
// attached to the runtime.
ScriptingObjectPtr mono_runtime_invoke_profiled(BackendNativeMethod method, ScriptingObjectPtr object, void** arguments,
    ScriptingExceptionPtr* exception, ScriptingClassPtr klass);
