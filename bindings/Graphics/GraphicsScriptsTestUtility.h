// Test support for the shader, material, compute and drawing bindings: the
// "GraphicsBindingScripts" assembly opened into the running script runtime, static calls into it
// (a script exception fails the test) and the wrappers handed to them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoTestEnvironment.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "bindings/BindingTestEnvironment.h"
#include "bindings/Debug/ServiceScriptsTestUtility.h"

namespace GraphicsScripts
{
inline MonoImage* Image()
{
    return MonoTestEnvironment::TestImage("GraphicsBindingScripts.dll");
}

inline MonoClass* TestClass(const char* name)
{
    return MonoTestEnvironment::TestClass(Image(), "GraphicsBindingScripts", name);
}

inline MonoObject* Call(const char* className, const char* method, std::vector<void*> arguments = {})
{
    return CallScriptCase(TestClass(className), className, method, std::move(arguments));
}

inline std::string CallText(const char* className, const char* method, std::vector<void*> arguments = {})
{
    return MonoStringToCpp(reinterpret_cast<MonoString*>(Call(className, method, std::move(arguments))));
}

inline int CallInt(const char* className, const char* method, std::vector<void*> arguments = {})
{
    return ServiceScripts::Unbox<int>(Call(className, method, std::move(arguments)));
}

// The wrapper of an engine object as a script argument; null for null.
inline MonoObject* Wrap(Object* object)
{
    return object != nullptr ? Scripting::ScriptingWrapperFor(object) : nullptr;
}
}
