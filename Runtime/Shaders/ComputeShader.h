// ComputeShader (class ID 72): compiled compute kernels, each with its device code and the bind
// points of the resources it uses, and the shader's constant buffers with the layout of their
// parameters. At load it makes one device program per kernel, per-kernel binding tables and one
// CPU copy of every constant buffer; scripts write parameters by name, bind textures and compute
// buffers to a kernel's slots and dispatch a kernel.
#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Containers/KorvaString.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Containers/stl_allocator.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Serialize/SerializeUtility.h"

// A named slot of a kernel: a constant buffer, texture, input buffer or output.
struct ComputeShaderResource
{
    Tintcraft::FastPropertyName name;
    int32_t bindPoint = 0;

    DECLARE_SERIALIZE(ComputeShaderResource)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(name);
        TRANSFER(bindPoint);
    }
};

// A sampler state of the device's own, bound without a texture.
struct ComputeShaderBuiltinSampler
{
    int32_t sampler = 0;
    int32_t bindPoint = 0;

    DECLARE_SERIALIZE(ComputeShaderBuiltinSampler)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(sampler);
        TRANSFER(bindPoint);
    }
};

// A parameter of a constant buffer; only the name and the byte offset are used at run time.
struct ComputeShaderParam
{
    Tintcraft::FastPropertyName name;
    int32_t type = 0;
    int32_t offset = 0;
    int32_t arraySize = 0;
    int32_t rowCount = 0;
    int32_t colCount = 0;

    DECLARE_SERIALIZE(ComputeShaderParam)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(name);
        TRANSFER(type);
        TRANSFER(offset);
        TRANSFER(arraySize);
        TRANSFER(rowCount);
        TRANSFER(colCount);
    }
};

struct ComputeShaderCB
{
    typedef std::vector<ComputeShaderParam, stl_allocator<ComputeShaderParam, kMemShaderId> > Params;

    Tintcraft::FastPropertyName name;
    int32_t byteSize = 0;
    Params params;

    DECLARE_SERIALIZE(ComputeShaderCB)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(name);
        TRANSFER(byteSize);
        TRANSFER(params);
    }
};

struct ComputeShaderKernel
{
    typedef std::vector<ComputeShaderResource, stl_allocator<ComputeShaderResource, kMemShaderId> > Resources;
    typedef std::vector<ComputeShaderBuiltinSampler, stl_allocator<ComputeShaderBuiltinSampler, kMemShaderId> > BuiltinSamplers;

    Tintcraft::FastPropertyName name;
    Resources cbs;
    Resources textures;
    BuiltinSamplers builtinSamplers;
    Resources inBuffers;
    // Random-write outputs, each a buffer or a texture.
    Resources outBuffers;
    dynamic_array<uint8_t> code { kMemShader };

    DECLARE_SERIALIZE(ComputeShaderKernel)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(name);
        TRANSFER(cbs);
        TRANSFER(textures);
        TRANSFER(builtinSamplers);
        TRANSFER(inBuffers);
        TRANSFER(outBuffers);
        transfer.Transfer(code, "code", kMetaHiddenField);
        transfer.Align();
    }
};

class ComputeShader : public NamedObject
{
    REGISTER_DERIVED_CLASS(ComputeShader, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    // The slots of every binding table, and the most constant buffers a shader has.
    enum { kMaxSlots = 16 };
    // The largest constant buffer a compute device takes: 4096 vectors.
    enum { kMaxConstantBufferSize = 65536 };
    // Set in an output's bind point while a texture is bound there.
    static const uint32_t kOutputIsTexture = 0x80000000u;

    typedef std::vector<ComputeShaderKernel, stl_allocator<ComputeShaderKernel, kMemShaderId> > Kernels;
    typedef std::vector<ComputeShaderCB, stl_allocator<ComputeShaderCB, kMemShaderId> > ConstantBuffers;

    // What a kernel has bound and where; every table follows the order of the kernel's stored
    // vector of its kind.
    struct KernelData
    {
        ComputeProgramHandle program;
        // Indexed by the shader's constant buffer; -1 where the kernel does not use it.
        int cbBindPoints[kMaxSlots];
        int textureBindPoints[kMaxSlots];
        TextureID textures[kMaxSlots];
        // Sampler state times 65536 plus bind point.
        unsigned int samplers[kMaxSlots];
        int inBufferBindPoints[kMaxSlots];
        ComputeBufferID inBuffers[kMaxSlots];
        unsigned int outBindPoints[kMaxSlots];
        ComputeBufferID outBuffers[kMaxSlots];
        TextureID outTextures[kMaxSlots];
    };

    ComputeShader(MemLabelId label, ObjectCreationMode mode);
    ~ComputeShader() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // The index of the first kernel of that name, or -1.
    int FindKernel(const Tintcraft::FastPropertyName& name) const;
    // Writes the bytes into every constant buffer declaring a parameter of that name; stops at
    // the first such parameter they do not fit.
    void SetValueParam(const Tintcraft::FastPropertyName& name, int byteCount, const void* data);
    // Binds to the first texture slot and to the first output slot of that name.
    void SetTextureParam(unsigned int kernelIndex, const Tintcraft::FastPropertyName& name, TextureID texture);
    // Binds to the first input-buffer slot and to the first output slot of that name.
    void SetBufferParam(unsigned int kernelIndex, const Tintcraft::FastPropertyName& name, ComputeBufferID buffer);
    void DispatchComputeShader(unsigned int kernelIndex, int threadGroupsX, int threadGroupsY, int threadGroupsZ);

    // Builds the device programs, binding tables and constant buffers from the stored data;
    // stored data the tables cannot hold builds nothing and logs why.
    void CreateRuntimeData();
    void DestroyRuntimeData();
    // The device reset's two halves, over every loaded compute shader.
    static void DestroyAllRuntimeData();
    static void CreateAllRuntimeData();

    const Kernels& GetKernels() const { return m_Kernels; }
    Kernels& GetKernels() { return m_Kernels; }
    const ConstantBuffers& GetConstantBuffers() const { return m_ConstantBuffers; }
    ConstantBuffers& GetConstantBuffers() { return m_ConstantBuffers; }

    // The runtime data: one record per kernel (none before it is built or when the stored data
    // was refused), the CPU copy of the constant buffers and which of them changed.
    int GetKernelDataCount() const { return (int)m_KernelData.size(); }
    const KernelData& GetKernelData(int kernelIndex) const { return m_KernelData[kernelIndex]; }
    const dynamic_array<uint8_t>& GetCBData() const { return m_CBData; }
    uint32_t GetCBDirty() const { return m_CBDirty; }
    unsigned int GetCBOffset(int index) const { return m_CBOffsets[index]; }
    unsigned int GetCBSize(int index) const { return m_CBSizes[index]; }

private:
    // Empty when the stored data fits the tables, else the reason it does not.
    KorvaStr ValidateStoredData() const;

    Kernels m_Kernels;
    ConstantBuffers m_ConstantBuffers;
    dynamic_array<KernelData> m_KernelData { kMemShader };
    dynamic_array<uint8_t> m_CBData { kMemShader };
    // The number of constant buffers the runtime data has (0 before it is built).
    int m_CBCount = 0;
    uint32_t m_CBDirty = 0;
    unsigned int m_CBOffsets[kMaxSlots] = {};
    unsigned int m_CBSizes[kMaxSlots] = {};
    ConstantBufferHandle m_CBHandles[kMaxSlots];
};

template<class TransferFunction>
void ComputeShader::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The kernels and buffers hold no references.
    if (transfer.IsRemapPPtrTransfer())
        return;
    transfer.Transfer(m_Kernels, "kernels");
    transfer.Transfer(m_ConstantBuffers, "constantBuffers");
}
