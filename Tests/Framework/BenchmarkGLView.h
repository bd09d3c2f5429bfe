// The OpenGL device that the drawing benchmarks share, made by whichever of them runs first and
// made current again by each of them (others run on stand-in devices of their own), the 64 x 64
// view over -1..1 that each of them draws into, and the plain GL programs of baselines.
#pragma once

#include <utility>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengl/OpenGLIncludes.h"
#include "Runtime/Math/Matrix4x4.h"

namespace BenchmarkGL
{
// The program's one OpenGL device, null until made. It lives as long as the program: benchmarks
// keep GL objects of it in their scenes from one run to the next.
inline GfxDevice*& ProgramDevice()
{
    static GfxDevice* device = nullptr;
    return device;
}

// Makes the OpenGL device current, whatever device an earlier benchmark left current; the first
// call makes it, with draws going straight to it on this thread. False without a context.
inline bool StartDevice()
{
    GfxDevice*& device = ProgramDevice();
    if (device == nullptr)
    {
        g_ForcedGfxThreadingMode = kGfxThreadingModeDirect;
        if (!InitializeGfxDevice())
            return false;
        device = &GetGfxDevice();
    }
    SetGfxDevice(device);
    return true;
}

// Makes the OpenGL device current, forgets the state another benchmark left, then sets the view.
inline GfxDevice& UseView()
{
    StartDevice();
    GfxDevice& device = GetGfxDevice();
    device.InvalidateState();
    device.SetViewport(0, 0, 64, 64);
    Matrix4x4f projection;
    projection.SetOrtho(-1.0f, 1.0f, -1.0f, 1.0f, -10.0f, 10.0f);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(Matrix4x4f::identity.GetPtr());
    return device;
}

// A GLSL program of the two stages' sources; 0 when it does not link.
inline GLuint MakeProgram(const char* vertex, const char* fragment)
{
    const GLuint program = glCreateProgram();
    for (const auto& stage : { std::make_pair(GL_VERTEX_SHADER, vertex), std::make_pair(GL_FRAGMENT_SHADER, fragment) })
    {
        const GLuint shader = glCreateShader(stage.first);
        glShaderSource(shader, 1, &stage.second, nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
        glDeleteShader(shader);
    }
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    return linked != 0 ? program : 0;
}
}
