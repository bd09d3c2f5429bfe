// The OpenGL device's program slots: binding a program kind for a shader type, setting single
// program constants, and the process-wide cache of fragment-program environment parameters.
#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GpuProgram.h"

class DeviceStateGL;
class GpuProgramParameters;

// GL_VERTEX_PROGRAM_ARB for 1, GL_FRAGMENT_PROGRAM_ARB for 2, else 0.
unsigned int GetGLShaderImplTarget(ShaderImplType implType);
// Sets or clears the program of one shader type, switching GL program kinds as needed.
void InternalSetShader(DeviceStateGL& state, FogMode fog, ShaderType type, GpuProgram* program, const GpuProgramParameters* params);
// Forgets the active program of one shader type on the real device, so that it is bound again.
void InvalidateActiveShaderStateGL(ShaderType type);
void InvalidateFPParamCacheGL();
void GLSetShaderVectorConstant(ShaderImplType implType, ShaderParamType paramType, int index, int dimension, const float* vector);
// The matrix is column-major; ARB programs take it as four row parameters from the index on.
void GLSetShaderMatrixConstant(ShaderImplType implType, int index, const float* matrix);
