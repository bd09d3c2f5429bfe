// MaterialPropertyBlock: per-draw property overrides, a list of entries over one value buffer;
// the device keeps a copy of the block set for the next draw.
#pragma once

#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class MaterialPropertyBlock
{
public:
    struct Property
    {
        int32_t nameIndex;
        uint8_t rows;
        uint8_t cols;
        int8_t texDim;
        // Offset of the value in floats within the value buffer.
        int32_t offset;
    };

    MaterialPropertyBlock() : m_Properties(kMemShader), m_Buffer(kMemShader) {}

    void AddProperty(int32_t nameIndex, const float* values, int rows, int cols, TextureDimension texDim);
    void Clear();

    const dynamic_array<Property>& GetProperties() const { return m_Properties; }
    const float* GetBufferBegin() const { return m_Buffer.data(); }
    size_t GetBufferSize() const { return m_Buffer.size(); }

private:
    dynamic_array<Property> m_Properties;
    dynamic_array<float> m_Buffer;
};
