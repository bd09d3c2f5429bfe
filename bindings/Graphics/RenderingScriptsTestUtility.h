// Test support for the mesh, renderer, text mesh and line binding tests: static calls into the
// "RenderingBindingScripts" assembly with their results as text, and the messages of a log
// recording without their script stack traces.
#pragma once

#include <string>
#include <vector>

#include "bindings/BindingTestEnvironment.h"

namespace RenderingScripts
{
inline MonoClass* ScriptClass(const char* name)
{
    static MonoImage* s_Image = MonoTestEnvironment::OpenTestImage("RenderingBindingScripts.dll");
    return s_Image != nullptr ? mono_class_from_name(s_Image, "RenderingBindingScripts", name) : nullptr;
}

// A script exception that escapes fails the test and gives null.
inline MonoObject* Call(const char* className, const char* method, std::vector<void*> arguments = {})
{
    MonoClass* klass = ScriptClass(className);
    EXPECT_NE(nullptr, klass) << className;
    MonoMethod* found = klass != nullptr ? mono_class_get_method_from_name(klass, method, (int)arguments.size()) : nullptr;
    EXPECT_NE(nullptr, found) << className << "." << method;
    if (found == nullptr)
        return nullptr;
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(found, nullptr, arguments.data(), &exception);
    EXPECT_EQ(nullptr, exception) << className << "." << method << ": "
        << (exception != nullptr ? mono_class_get_name(mono_object_get_class(exception)) : "");
    return exception != nullptr ? nullptr : result;
}

inline std::string CallText(const char* className, const char* method, std::vector<void*> arguments = {})
{
    return MonoStringToCpp(reinterpret_cast<MonoString*>(Call(className, method, std::move(arguments))));
}

// Each entry's first line, the message itself.
inline std::vector<std::string> Messages(const LogRecorder& log)
{
    std::vector<std::string> messages;
    for (const LogRecorder::Entry& entry : log.Entries())
    {
        std::string message = entry.message;
        if (!message.empty() && message.back() == '\n')
            message.pop_back();
        messages.push_back(message);
    }
    return messages;
}
}
