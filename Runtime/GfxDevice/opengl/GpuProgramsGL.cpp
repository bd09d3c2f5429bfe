// Program binding per shader type and single constants, shared by the device and both program
// kinds.
#include "Runtime/GfxDevice/opengl/GpuProgramsGL.h"

#include <cstring>

#include "PlatformDependent/Linux/GLExtensions.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/ArbGpuProgram.h"
#include "Runtime/GfxDevice/opengl/DeviceStateGL.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/GfxDevice/opengl/GlslGpuProgram.h"
#include "Runtime/GfxDevice/opengl/OpenGLIncludes.h"

namespace
{
// Mirrors the context's fragment-program environment parameters 0 to 31.
float s_FPParamCache[32][4];
// One bit for each cached index; a clear bit means that the context's value is unknown and the
// next vector is sent.
uint32_t s_FPParamCacheValid = 0;

void DisableImplGL(ShaderImplType implType, ShaderType type)
{
    switch (implType)
    {
    case kShaderImplARBVertex: glDisable(GL_VERTEX_PROGRAM_ARB); break;
    case kShaderImplARBFragment: glDisable(GL_FRAGMENT_PROGRAM_ARB); break;
    case kShaderImplGLSL: glUseProgram(0); break;
    default:
        // The kind is unknown here, so whatever could be on is turned off: a GLSL program where
        // GLSL exists, and the ARB target of this shader type.
        if (GetGraphicsCaps().hasGLSL)
            glUseProgram(0);
        if (type == kShaderVertex)
            glDisable(GL_VERTEX_PROGRAM_ARB);
        else if (type == kShaderFragment)
            glDisable(GL_FRAGMENT_PROGRAM_ARB);
        break;
    }
}

// ARB names bind to a target that is enabled apart from this; a GLSL program takes effect with
// glUseProgram alone.
void BindImplGL(ShaderImplType implType, unsigned int name)
{
    if (implType == kShaderImplGLSL)
        glUseProgram(name);
    else if (implType == kShaderImplARBVertex || implType == kShaderImplARBFragment)
        KORVAGL_glBindProgramARB(GetGLShaderImplTarget(implType), name);
}

void SendEnvParameterCached(int index, const float* vector)
{
    // Higher indices have no cache entry and are sent on each call.
    if (index < 32)
    {
        const uint32_t bit = 1u << index;
        // Compared by bytes, so 0.0 and -0.0 count as different, which costs one more send and
        // nothing else.
        if ((s_FPParamCacheValid & bit) != 0 && memcmp(s_FPParamCache[index], vector, sizeof(float) * 4) == 0)
            return;
        memcpy(s_FPParamCache[index], vector, sizeof(float) * 4);
        s_FPParamCacheValid |= bit;
    }
    KORVAGL_glProgramEnvParameter4fvARB(GL_FRAGMENT_PROGRAM_ARB, index, vector);
}
}

unsigned int GetGLShaderImplTarget(ShaderImplType implType)
{
    if (implType == kShaderImplARBVertex)
        return GL_VERTEX_PROGRAM_ARB;
    if (implType == kShaderImplARBFragment)
        return GL_FRAGMENT_PROGRAM_ARB;
    return 0;
}

// The state remembers kind and name per shader type, and GL is called just where they differ from
// the new ones. It keeps the raw program and params pointers, so both must stay alive until the
// slot is set again or invalidated. For a GLSL program params must not be null, since making a
// variant fills it.
void InternalSetShader(DeviceStateGL& state, FogMode fog, ShaderType type, GpuProgram* program, const GpuProgramParameters* params)
{
    if (program != nullptr)
    {
        const ShaderImplType implType = program->GetImplType();
        unsigned int name = 0;
        if (implType == kShaderImplGLSL)
            name = static_cast<GlslGpuProgram*>(program)->GetGLProgram(fog, const_cast<GpuProgramParameters&>(*params));
        else
            name = static_cast<ArbGpuProgram*>(program)->GetGLProgram(fog);
        if (implType != state.shaderEnabledImpl[type])
        {
            DisableImplGL((ShaderImplType)state.shaderEnabledImpl[type], type);
            if (implType == kShaderImplARBVertex || implType == kShaderImplARBFragment)
                glEnable(GetGLShaderImplTarget(implType));
            BindImplGL(implType, name);
            state.shaderEnabledImpl[type] = implType;
            state.shaderEnabledID[type] = (int)name;
        }
        else if ((int)name != state.shaderEnabledID[type])
        {
            BindImplGL(implType, name);
            state.shaderEnabledID[type] = (int)name;
        }
    }
    else if (state.shaderEnabledID[type] != 0)
    {
        // -1 is what invalidation leaves: something may be bound, but its kind is not known.
        if (state.shaderEnabledID[type] == -1)
        {
            DisableImplGL(kShaderImplUndefined, type);
        }
        else
        {
            DisableImplGL((ShaderImplType)state.shaderEnabledImpl[type], type);
            state.shaderEnabledImpl[type] = kShaderImplUndefined;
        }
        state.shaderEnabledID[type] = 0;
    }
    state.activeProgram[type] = program;
    state.activeProgramParams[type] = params;
}

void InvalidateActiveShaderStateGL(ShaderType type)
{
    // Programs may be made while another kind of device is current (a test's recording device).
    GfxDeviceGL* device = IsGfxDevice() ? dynamic_cast<GfxDeviceGL*>(&GetRealGfxDevice()) : nullptr;
    if (device == nullptr)
        return;
    DeviceStateGL& state = device->GetState();
    state.activeProgram[type] = nullptr;
    state.activeProgramParams[type] = nullptr;
    state.shaderEnabledImpl[type] = kShaderImplUndefined;
    // Unlike 0, -1 keeps a later clear from being skipped, and the undefined kind makes a later
    // set enable and bind anew.
    state.shaderEnabledID[type] = -1;
}

// Clears the bits alone; the stored vectors stay but are not compared until they have been sent
// again.
void InvalidateFPParamCacheGL()
{
    s_FPParamCacheValid = 0;
}

// For GLSL the index is a uniform location in the program in use, so that program must be bound
// first. For ARB programs it is a parameter number, and all four floats go out whatever the
// dimension and type.
void GLSetShaderVectorConstant(ShaderImplType implType, ShaderParamType paramType, int index, int dimension, const float* vector)
{
    if (implType == kShaderImplGLSL)
    {
        if (paramType == kShaderParamFloat)
        {
            switch (dimension)
            {
            case 1: glUniform1fv(index, 1, vector); break;
            case 2: glUniform2fv(index, 1, vector); break;
            case 3: glUniform3fv(index, 1, vector); break;
            case 4: glUniform4fv(index, 1, vector); break;
            default: break;
            }
        }
        else
        {
            // Reads four floats even for a smaller dimension, so the vector must hold four; the
            // cast cuts towards zero, 2.7 to 2.
            const GLint ints[4] = { (GLint)vector[0], (GLint)vector[1], (GLint)vector[2], (GLint)vector[3] };
            switch (dimension)
            {
            case 1: glUniform1iv(index, 1, ints); break;
            case 2: glUniform2iv(index, 1, ints); break;
            case 3: glUniform3iv(index, 1, ints); break;
            case 4: glUniform4iv(index, 1, ints); break;
            default: break;
            }
        }
    }
    else if (implType == kShaderImplARBVertex)
    {
        KORVAGL_glProgramLocalParameter4fvARB(GL_VERTEX_PROGRAM_ARB, index, vector);
    }
    else if (implType == kShaderImplARBFragment)
    {
        if (GetGraphicsCaps().fragmentProgramsUseEnvParams)
            SendEnvParameterCached(index, vector);
        else
            KORVAGL_glProgramLocalParameter4fvARB(GL_FRAGMENT_PROGRAM_ARB, index, vector);
    }
}

void GLSetShaderMatrixConstant(ShaderImplType implType, int index, const float* matrix)
{
    if (implType == kShaderImplGLSL)
    {
        glUniformMatrix4fv(index, 1, GL_FALSE, matrix);
        return;
    }
    if (implType != kShaderImplARBVertex && implType != kShaderImplARBFragment)
        return;
    const GLenum target = GetGLShaderImplTarget(implType);
    const bool envParams = implType == kShaderImplARBFragment && GetGraphicsCaps().fragmentProgramsUseEnvParams;
    for (int row = 0; row < 4; ++row)
    {
        const int parameter = index + row;
        if (envParams)
        {
            // These rows bypass the cache. Left valid, an old copy equal to the next vector would
            // stop it from being sent, and the matrix row would stay in place.
            if (parameter < 32)
                s_FPParamCacheValid &= ~(1u << parameter);
            // Row r is made of elements r, r + 4, r + 8 and r + 12: from index 4, row 1 goes to
            // parameter 5 with elements 1, 5, 9 and 13.
            KORVAGL_glProgramEnvParameter4fARB(target, parameter, matrix[row], matrix[row + 4], matrix[row + 8], matrix[row + 12]);
        }
        else
        {
            KORVAGL_glProgramLocalParameter4fARB(target, parameter, matrix[row], matrix[row + 4], matrix[row + 8], matrix[row + 12]);
        }
    }
}
