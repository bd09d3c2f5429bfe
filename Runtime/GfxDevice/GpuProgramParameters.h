// GpuProgramParameters: the constants, textures and buffers a GPU program reads, and the byte
// layout of their values for one draw (the value buffer) that PrepareValues fills from the
// property look-up chain and the program's ApplyGpuProgram uploads.
#pragma once

#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GpuProgram.h"

class GfxPatchInfo;
struct PropertyNamesSet;
namespace Tintcraft
{
class PropertySheet;
}

class GpuProgramParameters
{
public:
    enum Status
    {
        kStatusNew = 0,
        kStatusChanged = 1,
        kStatusReady = 2
    };

    struct ValueParameter
    {
        Tintcraft::FastPropertyName m_Name;
        int32_t m_Index;
        int32_t m_ArraySize;
        int32_t m_Type;
        uint8_t m_RowCount;
        uint8_t m_ColCount;
    };

    struct TextureParameter
    {
        Tintcraft::FastPropertyName m_Name;
        int32_t m_Index;
        int32_t m_SamplerIndex;
        TextureDimension m_Dim;
    };

    struct BufferParameter
    {
        Tintcraft::FastPropertyName m_Name;
        int32_t m_Index;
    };

    struct NameToValueIndex
    {
        int32_t m_Name;
        int16_t m_Unused;
        uint16_t m_Position;
    };

    // Bytes each kind adds to the value buffer.
    enum
    {
        kVectorValueSize = 16,
        kTextureValueSize = 80,
        kBufferValueSize = 4
    };

    GpuProgramParameters();
    virtual ~GpuProgramParameters() {}
    // Sorts the value parameters by name id and rebuilds the name index.
    virtual void MakeReady();

    void AddVectorParam(int index, ShaderParamType type, int dimension, const char* name, int constantBuffer, PropertyNamesSet* names);
    void AddMatrixParam(int index, const char* name, int rowCount, int colCount, int constantBuffer, PropertyNamesSet* names);
    void AddTextureParam(int index, int samplerIndex, const char* name, TextureDimension dimension, PropertyNamesSet* names);
    void AddBufferParam(int index, const char* name, PropertyNamesSet* names);
    void AddValueParam(const ValueParameter& param);
    void AddTextureParam(const TextureParameter& param);

    const dynamic_array<ValueParameter>& GetValueParams();
    // The list as it stands, for a program that was made ready before its values were prepared.
    const dynamic_array<ValueParameter>& GetValueParamsInBufferOrder() const { return m_ValueParams; }
    const dynamic_array<TextureParameter>& GetTextureParams() const { return m_TextureParams; }
    const dynamic_array<BufferParameter>& GetBufferParams() const { return m_BufferParams; }
    const ValueParameter* FindParam(Tintcraft::FastPropertyName name) const;
    const TextureParameter* FindTextureParam(Tintcraft::FastPropertyName name, TextureDimension dimension) const;

    const BuiltinShaderParamIndices& GetBuiltinParams() const { return m_BuiltinParams; }
    BuiltinShaderParamIndices& GetBuiltinParams() { return m_BuiltinParams; }
    int GetValuesSize() const { return m_ValuesSize; }
    Status GetStatus() const { return m_Status; }
    void SetStatus(Status status) { m_Status = status; }

    // Writes the values at out and returns the end of what it wrote; bufferStart is where the
    // value buffer begins (patch offsets count from it). With patch info, values that may change
    // after recording are recorded as patches and missing textures set *outMissingTextures.
    uint8_t* PrepareValues(const Tintcraft::PropertySheet* props, uint8_t* out, const uint8_t* bufferStart, GfxPatchInfo* patchInfo, bool* outMissingTextures);

    // The bytes a value parameter takes: 16 for a single float or vector, else a count and at
    // least 16 floats.
    static int GetValueParamSize(int rowCount, int arraySize, int colCount);

private:
    void AddName(Tintcraft::FastPropertyName name, int byteSize, PropertyNamesSet* names);

    dynamic_array<ValueParameter> m_ValueParams;
    dynamic_array<NameToValueIndex> m_NameToValueIndex;
    dynamic_array<TextureParameter> m_TextureParams;
    dynamic_array<BufferParameter> m_BufferParams;
    BuiltinShaderParamIndices m_BuiltinParams;
    int32_t m_ValuesSize = 0;
    Status m_Status = kStatusNew;
};
