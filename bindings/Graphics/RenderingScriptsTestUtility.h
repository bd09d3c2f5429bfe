// Test support for the mesh, renderer, text mesh and line binding tests: static calls into the
// "RenderingBindingScripts" assembly with their results as text, the messages of a log
// recording without their script stack traces, and blend shapes for a test mesh.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "bindings/BindingTestEnvironment.h"
#include "Runtime/Filters/Mesh/BlendShapeData.h"
#include "Runtime/Filters/Mesh/Mesh.h"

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

// Gives the mesh two blend-shape channels of one frame each, named first and second; channel c
// moves vertex c by (0, 0, 1) at full weight.
inline void AddTwoBlendShapes(Mesh& mesh, const char* first, const char* second)
{
    BlendShapeData shapes;
    dynamic_array<Vector3f> none(kMemTempAlloc);
    for (int c = 0; c < 2; ++c)
    {
        dynamic_array<Vector3f> deltas(mesh.GetVertexCount(), Vector3f::zero, kMemTempAlloc);
        deltas[(size_t)c] = Vector3f(0, 0, 1);
        shapes.shapes.push_back(BlendShape());
        SetBlendShapeVertices(deltas, none, none, shapes.vertices, shapes.shapes.back());
        shapes.fullWeights.push_back(100.0f);
    }
    shapes.channels.resize(2);
    InitializeChannel(first, 0, 1, shapes.channels[0]);
    InitializeChannel(second, 1, 1, shapes.channels[1]);
    mesh.SwapBlendShapeData(shapes);
}
}
