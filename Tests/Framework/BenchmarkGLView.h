// The OpenGL device that the drawing benchmarks share, made by whichever of them runs first and
// made current again by each of them (others run on stand-in devices of their own), the 64 x 64
// view over -1..1 that each of them draws into, and the plain GL programs and state of baselines.
#pragma once

#include <string>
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

// The program of the baselines that draw textured, vertex-coloured geometry: the texture times
// the vertex colour, doubled when asked (the GUI texture shader doubles it); 0 when it does not link.
inline GLuint MakeTintedTextureProgram(bool doubled)
{
    const char* vertex = "varying vec4 tint; varying vec2 uv;\n"
                         "void main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; tint = gl_Color; uv = gl_MultiTexCoord0.xy; }\n";
    // Appended, not concatenated: g++ 12 warns falsely about the inlined copies of a '+'.
    std::string fragment = "uniform sampler2D tex; varying vec4 tint; varying vec2 uv;\nvoid main() { gl_FragColor = ";
    fragment.append(doubled ? "2.0 * " : "").append("tint * texture2D(tex, uv); }\n");
    return MakeProgram(vertex, fragment.c_str());
}

// The state of a baseline that draws blended screen geometry with the program: the orthographic
// projection of the bounds (depths -1 to 100), no depth test, no culling, alpha blending.
inline void UseBlendedScreenState(GLuint program, double left, double right, double bottom, double top)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(left, right, bottom, top, -1.0, 100.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program);
}

// The client arrays of textured, vertex-coloured geometry: positions, colours and texture
// coordinates, turned on or off together.
inline void SetTintedTextureArrays(bool enabled)
{
    for (const GLenum array : { GL_VERTEX_ARRAY, GL_COLOR_ARRAY, GL_TEXTURE_COORD_ARRAY })
    {
        if (enabled)
            glEnableClientState(array);
        else
            glDisableClientState(array);
    }
}
}
