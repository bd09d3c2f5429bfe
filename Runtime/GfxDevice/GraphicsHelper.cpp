// Pass state to the device: evaluated now, or recorded for a display list; and clearing.
#include "Runtime/GfxDevice/GraphicsHelper.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/ShaderStateValues.h"
#include "Runtime/GfxDevice/SubProgram.h"

namespace GraphicsHelper
{
void Clear(unsigned int clearFlags, const float* color, float depth, int stencil)
{
    GetGfxDevice().Clear(clearFlags, color, depth, stencil);
}

void SetBlendState(const DeviceBlendState* state, const Tintcraft::FloatVal& alphaRef, const Tintcraft::PropertySheet* props)
{
    GfxDevice& device = GetGfxDevice();
    if (device.IsRecording())
        device.RecordSetBlendState(state, alphaRef, props);
    else
        device.SetBlendState(state, alphaRef.Get(props));
}

// All four values are read whatever the mode, so the result has no unset field. EnableFog calls
// this only when the device is not recording.
GfxFogParams EvaluateFogParams(FogMode mode, const Tintcraft::FloatVal& start, const Tintcraft::FloatVal& end, const Tintcraft::FloatVal& density, const Tintcraft::VectorVal& color, const Tintcraft::PropertySheet* props)
{
    GfxFogParams fog;
    fog.mode = mode;
    fog.color = color.Get(props);
    fog.start = start.Get(props);
    fog.end = end.Get(props);
    fog.density = density.Get(props);
    return fog;
}

void EnableFog(FogMode mode, const Tintcraft::FloatVal& start, const Tintcraft::FloatVal& end, const Tintcraft::FloatVal& density, const Tintcraft::VectorVal& color, const Tintcraft::PropertySheet* props)
{
    GfxDevice& device = GetGfxDevice();
    if (device.IsRecording())
    {
        // Leaving here keeps the sheet from being read while recording: the device gets the value
        // objects and the sheet pointer, not numbers.
        device.RecordEnableFog(mode, start, end, density, color, props);
        return;
    }
    device.EnableFog(EvaluateFogParams(mode, start, end, density, color, props));
}

void SetMaterial(const Tintcraft::VectorVal& ambient, const Tintcraft::VectorVal& diffuse, const Tintcraft::VectorVal& specular, const Tintcraft::VectorVal& emission, const Tintcraft::FloatVal& shininess, const Tintcraft::PropertySheet* props)
{
    GfxDevice& device = GetGfxDevice();
    if (device.IsRecording())
    {
        device.RecordSetMaterial(ambient, diffuse, specular, emission, shininess, props);
        return;
    }
    // The device takes a pointer to the first component of each vector, so the results need named
    // locals that live until the call returns.
    const Vector4f ambientValue = ambient.Get(props);
    const Vector4f diffuseValue = diffuse.Get(props);
    const Vector4f specularValue = specular.Get(props);
    const Vector4f emissionValue = emission.Get(props);
    device.SetMaterial(&ambientValue.x, &diffuseValue.x, &specularValue.x, &emissionValue.x, shininess.Get(props));
}

void SetColor(const Tintcraft::VectorVal& color, const Tintcraft::PropertySheet* props)
{
    GfxDevice& device = GetGfxDevice();
    if (device.IsRecording())
    {
        device.RecordSetColor(color, props);
        return;
    }
    const Vector4f value = color.Get(props);
    device.SetColor(&value.x);
}

void SetShaders(GfxDevice& device, Tintcraft::SubProgram* const subPrograms[kShaderTypeCount], const Tintcraft::PropertySheet* props)
{
    // A device that is not threadable gets the sub-programs and the sheet as they are and none of
    // the preparation below. The array is copied because the parameter's elements are const
    // pointers, while the call is given an array of plain ones.
    if (!device.IsThreadable())
    {
        Tintcraft::SubProgram* programs[kShaderTypeCount];
        for (int stage = 0; stage < kShaderTypeCount; ++stage)
            programs[stage] = subPrograms[stage];
        device.SetShadersMainThread(programs, props);
        return;
    }
    // This cast is unchecked and rests on the test above: a device whose IsThreadable() is true
    // has to be a GfxThreadableDevice.
    GfxThreadableDevice& threadable = static_cast<GfxThreadableDevice&>(device);
    // A fixed-function pass has no stage program at all: nothing to prepare.
    bool anyProgram = false;
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
        anyProgram = anyProgram || subPrograms[stage] != nullptr;
    if (!anyProgram)
    {
        // The device is still called, with null in every slot of all three arrays, so that it
        // learns that this pass has no programs.
        GpuProgram* noPrograms[kShaderTypeCount] = {};
        const GpuProgramParameters* noParams[kShaderTypeCount] = {};
        const uint8_t* noBuffers[kShaderTypeCount] = {};
        threadable.SetShadersThreadable(noPrograms, noParams, noBuffers);
        return;
    }
    // A mode at or below kFogDisabled counts as kFogDisabled. The one result is used for every
    // stage, both to fetch the parameter list and to create it, so the two cannot disagree.
    const FogMode fog = device.GetFogParams().mode > kFogDisabled ? device.GetFogParams().mode : kFogDisabled;

    GpuProgram* gpuPrograms[kShaderTypeCount] = {};
    const GpuProgramParameters* params[kShaderTypeCount] = {};
    uint8_t* buffers[kShaderTypeCount] = {};
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
    {
        Tintcraft::SubProgram* subProgram = subPrograms[stage];
        // A skipped stage keeps null in all three arrays. The same happens below when there is no
        // parameter list: the stage's program is then not passed on either.
        if (subProgram == nullptr)
            continue;
        GpuProgramParameters* stageParams = subProgram->GetParams(fog);
        if (stageParams == nullptr)
            continue;
        // This has to come before the size is read, since the list is filled here on first use.
        // The code goes on with the same stageParams pointer, so the call must fill that object
        // and not put another in its place.
        if (stageParams->GetStatus() != GpuProgramParameters::kStatusReady)
            threadable.CreateShaderParameters(subProgram, fog);
        if (stageParams->GetValuesSize() > 0)
        {
            // Only a stage with values gets a buffer. One whose size is 0 keeps a null buffer but
            // still passes its program and parameters on.
            buffers[stage] = (uint8_t*)KORVA_MALLOC_ALIGNED(kMemTempAlloc, (size_t)stageParams->GetValuesSize(), 16);
            stageParams->PrepareValues(props, buffers[stage], buffers[stage], nullptr, nullptr);
        }
        gpuPrograms[stage] = subProgram->GetGpuProgram();
        params[stage] = stageParams;
    }
    // C++ does not convert uint8_t** to const uint8_t** implicitly, but it does allow this form
    // with the inner pointers const too.
    const uint8_t* const* preparedBuffers = buffers;
    threadable.SetShadersThreadable(gpuPrograms, params, preparedBuffers);
    // The buffers end here, right after the call, so the device must have finished with the values
    // or copied them before SetShadersThreadable returns. Stages without a buffer hold null and
    // are passed over.
    for (uint8_t* buffer : buffers)
        if (buffer != nullptr)
            KORVA_FREE(kMemTempAlloc, buffer);
}
}
