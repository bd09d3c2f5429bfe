// Tintcraft::TextureBinding: one fixed-function texture stage of a pass: the texture property it
// samples, its texture-transform property, its colour and alpha combiner words and its constant
// colour.
#pragma once

#include <cstdint>

#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/FastPropertyName.h"

namespace Tintcraft
{
struct TextureBinding
{
    FastPropertyName m_TextureName;
    FastPropertyName m_MatrixName;
    // Replace by the texture, in colour and in alpha.
    uint32_t m_CombColor = 0x01010000;
    uint32_t m_CombAlpha = 0x01050004;
    // A literal colour until stage colours can name properties.
    Vector4f m_ConstantColor = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    bool m_HasConstantColor = false;
};
}
