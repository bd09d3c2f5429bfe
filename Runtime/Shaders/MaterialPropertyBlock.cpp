// Appending and clearing per-draw property overrides.
#include "Runtime/Shaders/MaterialPropertyBlock.h"

void MaterialPropertyBlock::AddProperty(int32_t nameIndex, const float* values, int rows, int cols, TextureDimension texDim)
{
    const int count = rows * cols;
    if (count < 0 || rows > 255 || cols > 255)
        return;
    // The offset is the buffer's length before the values go in, so the entry is added first:
    // after one 4 by 4 value the next property starts at 16.
    m_Properties.push_back({ nameIndex, (uint8_t)rows, (uint8_t)cols, (int8_t)texDim, (int32_t)m_Buffer.size() });
    for (int i = 0; i < count; ++i)
        m_Buffer.push_back(values[i]);
}

void MaterialPropertyBlock::Clear()
{
    m_Properties.clear();
    m_Buffer.clear();
}
