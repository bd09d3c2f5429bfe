// Tintcraft::TextureBinding: one fixed-function texture stage of a pass: the texture property it
// samples, its texture-transform property, its colour and alpha combiner words and its constant
// colour.
#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/ShaderStateValues.h"

namespace Tintcraft
{
struct TextureBinding
{
    FastPropertyName m_TextureName;
    FastPropertyName m_MatrixName;
    // Replace by the texture, in colour and in alpha.
    uint32_t m_CombColor = 0x01010000;
    uint32_t m_CombAlpha = 0x01050004;
    // A constant or a colour property, read when the stage is set.
    VectorVal m_ConstantColor;
    bool m_HasConstantColor = false;
};
}
