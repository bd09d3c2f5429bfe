// Test support for the service binding tests: the "ServiceBindingScripts" assembly loaded into
// the running script runtime, static calls into it and into the engine assembly with the
// exception caught, unboxing and array reading, and a recorder of log lines.
#pragma once

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoTestEnvironment.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Utilities/LogAssert.h"

namespace ServiceScripts
{
inline MonoImage* Image()
{
    return MonoTestEnvironment::TestImage("ServiceBindingScripts.dll");
}

inline MonoClass* TestClass(const char* name)
{
    return MonoTestEnvironment::TestClass(Image(), "ServiceBindingScripts", name);
}

inline MonoClass* EngineClass(const char* name)
{
    return MonoTestEnvironment::Manager().GetMonoClass(name, "KorvaEngine");
}

// The exception's class name when the call raised, else empty; the result through `result`.
inline std::string InvokeIn(MonoClass* klass, const char* methodName, void** arguments, int argumentCount, MonoObject** result)
{
    *result = nullptr;
    // The lookup goes by name and argument count, not by parameter types, so test scripts should
    // not overload a method with the same number of parameters. A null class leads to the same
    // result as a missing method.
    MonoMethod* method = klass != nullptr ? mono_class_get_method_from_name(klass, methodName, argumentCount) : nullptr;
    // A missing method gives a non-empty text, for example "no method Log", so callers that expect
    // an empty string fail with a readable reason.
    if (method == nullptr)
        return std::string("no method ") + methodName;
    // Giving Mono somewhere to store the exception makes it return to this code instead of
    // treating the exception as unhandled. The null instance in the call means that the method
    // must be static.
    MonoObject* exception = nullptr;
    *result = mono_runtime_invoke(method, nullptr, arguments, &exception);
    if (exception == nullptr)
        return std::string();
    MonoClass* exceptionClass = mono_object_get_class(exception);
    // Gives the full name, such as "System.InvalidOperationException".
    return std::string(mono_class_get_namespace(exceptionClass)) + "." + mono_class_get_name(exceptionClass);
}

// A raised exception or a missing method fails the test but does not stop it, so the returned
// object may be null.
inline MonoObject* Call(const char* className, const char* methodName, void** arguments = nullptr, int argumentCount = 0)
{
    MonoObject* result = nullptr;
    const std::string raised = InvokeIn(TestClass(className), methodName, arguments, argumentCount, &result);
    EXPECT_EQ("", raised) << className << "." << methodName;
    return result;
}

// The same for classes of the engine assembly, which lets a test reach an internal call directly,
// with arguments the public script methods would not pass.
inline MonoObject* CallEngine(const char* className, const char* methodName, void** arguments = nullptr, int argumentCount = 0)
{
    MonoObject* result = nullptr;
    const std::string raised = InvokeIn(EngineClass(className), methodName, arguments, argumentCount, &result);
    EXPECT_EQ("", raised) << className << "." << methodName;
    return result;
}

// Copies the raw bytes out of the box, so T must have the size and layout of the managed value.
// Null gives a zero value: a false or 0 may also mean that the call returned nothing.
template<class T>
T Unbox(MonoObject* boxed)
{
    T value {};
    if (boxed != nullptr)
        memcpy(&value, mono_object_unbox(boxed), sizeof(T));
    return value;
}

// Copies the elements as one block, so sizeof(T) must equal the managed element size. Arrays of
// references need StringArrayOf or a similar loop instead.
template<class T>
std::vector<T> ArrayOf(MonoObject* array)
{
    std::vector<T> values;
    MonoArray* typed = reinterpret_cast<MonoArray*>(array);
    const int length = mono_array_length_safe(typed);
    values.resize(length);
    // An empty array has no first element whose address could be asked for.
    if (length > 0)
        memcpy(values.data(), mono_array_addr_with_size(typed, sizeof(T), 0), sizeof(T) * length);
    return values;
}

// Managed strings are references and cannot be copied as bytes, so each is converted on its own.
inline std::vector<std::string> StringArrayOf(MonoObject* array)
{
    std::vector<std::string> values;
    MonoArray* typed = reinterpret_cast<MonoArray*>(array);
    for (int i = 0; i < mono_array_length_safe(typed); ++i)
        values.push_back(MonoStringToCpp(MonoArrayStringAt(typed, i)));
    return values;
}

// One log entry as the console hook and the printed line see it.
struct LoggedEntry
{
    std::string text;
    std::string file;
    int line = 0;
    int mode = 0;
    // Stays 0 for an entry logged without a context object.
    int instanceID = 0;
};

// Records every log entry and every printed console line while it lives; printed lines do not
// reach the console file.
class ServiceLogRecorder
{
public:
    // Only one recorder may live at a time. A second would take over s_Current, and its destructor
    // would remove the hooks of the first. s_Current is set before the hooks, so the first entry
    // already has somewhere to go.
    ServiceLogRecorder()
    {
        s_Current = this;
        RegisterLogToConsole(&RecordEntry);
        SetLogEntryHandler(&RecordLine);
    }
    ~ServiceLogRecorder()
    {
        SetLogEntryHandler(nullptr);
        RegisterLogToConsole(nullptr);
        s_Current = nullptr;
    }
    // A copy would unhook the logging when destroyed while the original was still recording.
    ServiceLogRecorder(const ServiceLogRecorder&) = delete;
    ServiceLogRecorder& operator=(const ServiceLogRecorder&) = delete;

    // Returns the first entry containing the text, matching case, or null. The pointer leads into
    // m_Entries, so it is good only until another entry is logged, which may move the vector's
    // contents.
    const LoggedEntry* Find(const std::string& text) const
    {
        for (const LoggedEntry& entry : m_Entries)
        {
            if (entry.text.find(text) != std::string::npos)
                return &entry;
        }
        return nullptr;
    }
    std::string PrintedText() const
    {
        std::string all;
        // Lines are joined without a separator, so any line breaks are those of the printed text
        // itself.
        for (const std::string& line : m_Lines)
            all += line;
        return all;
    }
    const std::vector<LoggedEntry>& Entries() const { return m_Entries; }

private:
    static void RecordEntry(const std::string& condition, int, const char* file, int line, int mode, int instanceID, int)
    {
        // A null file becomes an empty string, since std::string cannot be built from null.
        if (s_Current != nullptr)
            s_Current->m_Entries.push_back(LoggedEntry { condition, file != nullptr ? file : "", line, mode, instanceID });
    }
    static bool RecordLine(LogType, const char* format, va_list args)
    {
        // Longer lines are cut to 8191 characters plus the terminator, so a very long trace may
        // lack its end in PrintedText.
        char line[8192];
        vsnprintf(line, sizeof(line), format, args);
        if (s_Current != nullptr)
            s_Current->m_Lines.push_back(line);
        return false;
    }

    // The hooks are plain function pointers without a user argument, so the static handlers find
    // the recorder through this.
    static inline ServiceLogRecorder* s_Current = nullptr;
    std::vector<LoggedEntry> m_Entries;
    std::vector<std::string> m_Lines;
};
}
