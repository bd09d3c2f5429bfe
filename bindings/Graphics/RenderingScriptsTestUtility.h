// Test support for the mesh, renderer, text mesh and line binding tests: static calls into the
// "RenderingBindingScripts" assembly with their results as text, and the messages of a log
// recording without their script stack traces.
#pragma once

#include <string>
#include <utility>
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
    return CallScriptCase(ScriptClass(className), className, method, std::move(arguments));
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
