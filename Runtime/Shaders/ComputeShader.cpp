// Compute shaders: the runtime data built from the stored kernels and constant buffers, the
// parameter and binding setters, and dispatch.
#include "Runtime/Shaders/ComputeShader.h"

#include <cstring>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceResetCallbacks.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Profiler/GPUProfiler.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

using Tintcraft::FastPropertyName;

PROFILER_INFORMATION(gComputeDispatch, "Compute.Dispatch", kProfilerRender);

ComputeShader::ComputeShader(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

ComputeShader::~ComputeShader()
{
    // Works for a shader that was never built or whose data was refused: there are no kernel
    // records and the buffer count is 0, so the device gets no call.
    DestroyRuntimeData();
}

void ComputeShader::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // The old data goes first because CreateRuntimeData overwrites the handles, and the programs
    // and buffers of an earlier awakening would then have no owner. If the new stored data is
    // refused, the shader is left with no runtime data.
    DestroyRuntimeData();
    CreateRuntimeData();
}

int ComputeShader::FindKernel(const FastPropertyName& name) const
{
    // Searches the stored kernels, so it also answers before the runtime data is built or after it
    // was refused. An index found here may therefore still be ignored by the setters and by
    // dispatch.
    for (size_t i = 0; i < m_Kernels.size(); ++i)
    {
        if (m_Kernels[i].name == name)
            return (int)i;
    }
    return -1;
}

KorvaStr ComputeShader::ValidateStoredData() const
{
    // CreateRuntimeData fills fixed arrays of kMaxSlots entries without checking, so the counts
    // have to be checked here. The limit on constant buffers also keeps the dirty bits within 32.
    if (m_ConstantBuffers.size() > kMaxSlots)
        return KorvaStr(Format("it has %d constant buffers, more than %d", (int)m_ConstantBuffers.size(), (int)kMaxSlots).c_str());
    for (const ComputeShaderCB& cb : m_ConstantBuffers)
    {
        // Both 0 and 65536 pass. Sixteen buffers of the largest size add up to 1048576 bytes, so
        // the running total in CreateRuntimeData cannot overflow.
        if (cb.byteSize < 0 || cb.byteSize > kMaxConstantBufferSize)
            return KorvaStr(Format("constant buffer '%s' has a size of %d bytes", cb.name.GetName(), cb.byteSize).c_str());
        for (const ComputeShaderParam& param : cb.params)
        {
            // A negative offset would pass the upper limits in SetValueParam and write in front of
            // the buffer. An offset past the end is accepted here, as SetValueParam tests for that
            // on each write.
            if (param.offset < 0)
                return KorvaStr(Format("parameter '%s' of constant buffer '%s' has the offset %d", param.name.GetName(), cb.name.GetName(), param.offset).c_str());
        }
    }
    // The length of a kernel's constant buffer list needs no limit: its entries are matched by
    // name and stored under the index of the shader's buffer, which is already limited.
    for (const ComputeShaderKernel& kernel : m_Kernels)
    {
        const struct
        {
            const char* kind;
            size_t count;
        } tables[] = {
            { "textures", kernel.textures.size() },
            { "built-in samplers", kernel.builtinSamplers.size() },
            { "input buffers", kernel.inBuffers.size() },
            { "outputs", kernel.outBuffers.size() },
        };
        for (const auto& table : tables)
        {
            if (table.count > kMaxSlots)
                return KorvaStr(Format("kernel '%s' has %d %s, more than %d", kernel.name.GetName(), (int)table.count, table.kind, (int)kMaxSlots).c_str());
        }
    }
    return KorvaStr();
}

void ComputeShader::CreateRuntimeData()
{
    // Runs before anything is made, so a refusal leaves nothing half built.
    const KorvaStr problem = ValidateStoredData();
    if (!problem.empty())
    {
        ErrorStringObject(Format("Compute shader '%s' cannot be used: %s", GetName(), problem.c_str()), this);
        return;
    }

    // Without a device the tables and the CPU copy are still built, with no programs and no buffer
    // handles.
    GfxDevice* device = IsGfxDevice() ? &GetGfxDevice() : nullptr;
    // Value-initialized: no program, and every texture, buffer and output 0.
    m_KernelData.resize_initialized(m_Kernels.size(), KernelData());
    for (size_t k = 0; k < m_Kernels.size(); ++k)
    {
        const ComputeShaderKernel& kernel = m_Kernels[k];
        KernelData& data = m_KernelData[k];
        if (device != nullptr)
            data.program = device->CreateComputeProgram(kernel.code.data(), kernel.code.size());
        // The records start as zeros, but 0 is a real bind point. Unused buffers need -1, which
        // dispatch reads as not used by this kernel.
        for (int& bindPoint : data.cbBindPoints)
            bindPoint = -1;
        // Turns names into indices: if the shader's third buffer is "CB2" and the kernel lists
        // "CB2" at bind point 5, cbBindPoints[2] becomes 5. A name that no buffer has leaves the
        // table as it is.
        for (const ComputeShaderResource& cb : kernel.cbs)
        {
            for (size_t i = 0; i < m_ConstantBuffers.size(); ++i)
            {
                if (m_ConstantBuffers[i].name == cb.name)
                {
                    data.cbBindPoints[i] = cb.bindPoint;
                    // The first buffer of that name takes the bind point, and later ones of the
                    // same name stay at -1.
                    break;
                }
            }
        }
        for (size_t i = 0; i < kernel.textures.size(); ++i)
            data.textureBindPoints[i] = kernel.textures[i].bindPoint;
        // Packs two numbers into one entry: sampler 3 at bind point 2 gives 3 * 65536 + 2 =
        // 196610.
        for (size_t i = 0; i < kernel.builtinSamplers.size(); ++i)
            data.samplers[i] = (unsigned int)kernel.builtinSamplers[i].sampler * 65536u + (unsigned int)kernel.builtinSamplers[i].bindPoint;
        for (size_t i = 0; i < kernel.inBuffers.size(); ++i)
            data.inBufferBindPoints[i] = kernel.inBuffers[i].bindPoint;
        // An ordinary bind point has the top bit clear, so an output counts as a buffer until
        // SetTextureParam sets kOutputIsTexture.
        for (size_t i = 0; i < kernel.outBuffers.size(); ++i)
            data.outBindPoints[i] = (unsigned int)kernel.outBuffers[i].bindPoint;
    }

    m_CBDirty = 0;
    m_CBCount = (int)m_ConstantBuffers.size();
    unsigned int total = 0;
    // Lays the buffers end to end in one block. Sizes of 16, 32 and 8 get the offsets 0, 16 and
    // 48, with a total of 56.
    for (int i = 0; i < m_CBCount; ++i)
    {
        m_CBSizes[i] = (unsigned int)m_ConstantBuffers[i].byteSize;
        m_CBOffsets[i] = total;
        total += m_CBSizes[i];
    }
    m_CBData.resize_initialized(total, 0);
    // The device fills m_CBHandles, and DestroyRuntimeData later gives back the same number of
    // them.
    if (device != nullptr && m_CBCount > 0)
        device->CreateComputeConstantBuffers((unsigned int)m_CBCount, m_CBSizes, m_CBHandles);
}

void ComputeShader::DestroyRuntimeData()
{
    // If the device is already gone, the handles are just forgotten.
    GfxDevice* device = IsGfxDevice() ? &GetGfxDevice() : nullptr;
    for (KernelData& data : m_KernelData)
    {
        if (device != nullptr)
            device->DestroyComputeProgram(data.program);
        data.program.Reset();
    }
    m_KernelData.clear_dealloc();
    // Must come before m_CBCount is set to 0, since the count tells how many handles to give back.
    if (device != nullptr && m_CBCount > 0)
        device->DestroyComputeConstantBuffers((unsigned int)m_CBCount, m_CBHandles);
    for (ConstantBufferHandle& handle : m_CBHandles)
        handle.Reset();
    // With the count at 0, SetValueParam visits no buffer and a second call of this method frees
    // nothing twice.
    m_CBCount = 0;
    m_CBData.clear_dealloc();
    m_CBDirty = 0;
}

void ComputeShader::DestroyAllRuntimeData()
{
    dynamic_array<Object*, alignof(Object*)> shaders(kMemTempAlloc);
    // The shader objects and their stored data stay, which is what lets CreateAllRuntimeData build
    // them again afterwards.
    Object::FindObjectsOfType(kComputeShaderClassID, &shaders, false);
    for (Object* shader : shaders)
        static_cast<ComputeShader*>(shader)->DestroyRuntimeData();
}

void ComputeShader::CreateAllRuntimeData()
{
    dynamic_array<Object*, alignof(Object*)> shaders(kMemTempAlloc);
    Object::FindObjectsOfType(kComputeShaderClassID, &shaders, false);
    for (Object* shader : shaders)
    {
        ComputeShader& computeShader = *static_cast<ComputeShader*>(shader);
        // Usually finds nothing after the unload half, but a shader that has awakened since then
        // already has runtime data, which has to be freed before the next build.
        computeShader.DestroyRuntimeData();
        computeShader.CreateRuntimeData();
    }
}

namespace
{
// These static objects register the two halves of the reset during static initialization, so
// nothing else has to call them at start-up.
RegisterGfxDeviceResetCallback s_ComputeShaderUnloadOnDeviceReset(kGfxResetUnloadComputeShaders, &ComputeShader::DestroyAllRuntimeData);
RegisterGfxDeviceResetCallback s_ComputeShaderReloadOnDeviceReset(kGfxResetReloadComputeShaders, &ComputeShader::CreateAllRuntimeData);
}

void ComputeShader::SetValueParam(const FastPropertyName& name, int byteCount, const void* data)
{
    // A count of 0 is let through even without data: it copies nothing but still marks the buffer
    // dirty.
    if (byteCount < 0 || (data == nullptr && byteCount > 0))
        return;
    // Runs over the buffers that were built, so it does nothing before a build. The index is
    // shared with the stored vector, whose order and sizes have to stay as they were when the
    // offsets were worked out.
    for (int i = 0; i < m_CBCount; ++i)
    {
        const ComputeShaderCB& cb = m_ConstantBuffers[i];
        for (const ComputeShaderParam& param : cb.params)
        {
            if (param.name != name)
                continue;
            // Checked wide, so that no offset and count can wrap past the buffer.
            if (param.offset >= cb.byteSize || (int64_t)param.offset + byteCount > (int64_t)cb.byteSize)
                return;
            // Reached when the whole value fits: at offset 12 of a 16-byte buffer 4 bytes end at
            // 16 and fit, while 16 bytes would end at 28. A misfit returns without touching this
            // buffer or the later ones, but what went into earlier buffers stays. Bit i stands for
            // buffer i.
            m_CBDirty |= 1u << i;
            if (byteCount > 0)
                std::memcpy(m_CBData.data() + m_CBOffsets[i] + param.offset, data, (size_t)byteCount);
        }
    }
}

void ComputeShader::SetTextureParam(unsigned int kernelIndex, const FastPropertyName& name, TextureID texture)
{
    // Also covers a shader without runtime data, where the size is 0 and no index passes. Past
    // this check the stored kernel and its record share the index.
    if (kernelIndex >= m_KernelData.size())
        return;
    const ComputeShaderKernel& kernel = m_Kernels[kernelIndex];
    KernelData& data = m_KernelData[kernelIndex];
    // Inputs and outputs are searched separately because one name can be in both lists, and then
    // both slots take the texture.
    for (size_t i = 0; i < kernel.textures.size(); ++i)
    {
        if (kernel.textures[i].name == name)
        {
            data.textures[i] = texture;
            break;
        }
    }
    for (size_t i = 0; i < kernel.outBuffers.size(); ++i)
    {
        if (kernel.outBuffers[i].name == name)
        {
            data.outTextures[i] = texture;
            // Tells the device which of the two output tables to read for this slot: bind point 2
            // becomes 0x80000002. A buffer bound earlier stays in outBuffers but no longer counts.
            data.outBindPoints[i] |= kOutputIsTexture;
            break;
        }
    }
}

void ComputeShader::SetBufferParam(unsigned int kernelIndex, const FastPropertyName& name, ComputeBufferID buffer)
{
    if (kernelIndex >= m_KernelData.size())
        return;
    const ComputeShaderKernel& kernel = m_Kernels[kernelIndex];
    KernelData& data = m_KernelData[kernelIndex];
    for (size_t i = 0; i < kernel.inBuffers.size(); ++i)
    {
        if (kernel.inBuffers[i].name == name)
        {
            data.inBuffers[i] = buffer;
            break;
        }
    }
    for (size_t i = 0; i < kernel.outBuffers.size(); ++i)
    {
        if (kernel.outBuffers[i].name == name)
        {
            data.outBuffers[i] = buffer;
            // Takes the mark off again, so 0x80000002 goes back to 2 and the output is a buffer.
            // The texture stays in outTextures, and a texture input of the same name is not
            // touched.
            data.outBindPoints[i] &= ~kOutputIsTexture;
            break;
        }
    }
}

void ComputeShader::DispatchComputeShader(unsigned int kernelIndex, int threadGroupsX, int threadGroupsY, int threadGroupsZ)
{
    // Comes before the check of the index, so the error is logged for a kernel that does not exist
    // as well. There is no limit on how often it is logged.
    if (!GetGraphicsCaps().hasComputeShader)
    {
        ErrorStringObject("Platform does not support compute shaders", this);
        return;
    }
    if (kernelIndex >= m_KernelData.size() || !IsGfxDevice())
        return;

    // The dispatch is measured in GPU section 0, whatever section the caller is in; the caller's
    // section is put back at the end.
    const int savedSection = g_CurrentGPUSection;
    g_CurrentGPUSection = 0;
    {
        PROFILER_AUTO(gComputeDispatch, this);
        GfxDevice& device = GetGfxDevice();
        const ComputeShaderKernel& kernel = m_Kernels[kernelIndex];
        KernelData& data = m_KernelData[kernelIndex];
        // Constant buffers and resources have to be in place before the program runs, so the order
        // of the three device calls matters. The whole CPU copy is passed along with the dirty
        // bits and this kernel's bind points.
        device.UpdateComputeConstantBuffers((unsigned int)m_CBCount, m_CBHandles, m_CBDirty, m_CBData.size(), m_CBData.data(), m_CBSizes, m_CBOffsets, data.cbBindPoints);
        device.UpdateComputeResources(
            (unsigned int)kernel.textures.size(), data.textures, data.textureBindPoints,
            (unsigned int)kernel.builtinSamplers.size(), data.samplers,
            (unsigned int)kernel.inBuffers.size(), data.inBuffers, data.inBufferBindPoints,
            (unsigned int)kernel.outBuffers.size(), data.outBuffers, data.outTextures, data.outBindPoints);
        device.DispatchComputeProgram(data.program, (unsigned int)threadGroupsX, (unsigned int)threadGroupsY, (unsigned int)threadGroupsZ);
        gpu_time_sample();

        // Buffers this kernel does not use stay dirty for the next kernel that does.
        for (int i = 0; i < m_CBCount; ++i)
        {
            // With buffers 0 and 2 in use, dirty bits of 0b111 become 0b010, which leaves buffer 1
            // to be uploaded by a kernel that binds it.
            if (data.cbBindPoints[i] >= 0)
                m_CBDirty &= ~(1u << i);
        }
    }
    g_CurrentGPUSection = savedSection;
}

IMPLEMENT_CLASS(ComputeShader)
IMPLEMENT_OBJECT_SERIALIZE(ComputeShader)

IMPLEMENT_REGISTER_CLASS(ComputeShader, nullptr, nullptr, nullptr)
