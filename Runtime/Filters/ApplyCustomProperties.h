// Copying a renderer's property block into a material for one subshader: the floats, colours
// and matrices of the block that the subshader reads. Included by the code that draws with a
// material (the render loops), so the heavy shader headers stay out of BaseRenderer.h.
#pragma once

#include <algorithm>

#include "Runtime/Filters/BaseRenderer.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/IntShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/SubShader.h"

// The material takes SetFloat, SetColor and SetMatrix by property name. Textures and other
// shapes stay with the device's per-draw block.
template<class MaterialType>
void ApplyCustomProperties(const BaseRenderer& renderer, MaterialType& material, Shader* shader, int subShaderIndex)
{
    const MaterialPropertyBlock* block = renderer.GetCustomProperties();
    if (block == nullptr || shader == nullptr)
        return;
    Tintcraft::IntShader* runtimeShader = shader->GetShader();
    if (runtimeShader == nullptr || subShaderIndex < 0 || subShaderIndex >= runtimeShader->GetSubShaderCount())
        return;
    const dynamic_array<int32_t>& used = runtimeShader->GetSubShader(subShaderIndex).m_PassProperties;
    if (used.empty())
        return;

    for (const MaterialPropertyBlock::Property& property : block->GetProperties())
    {
        if (property.IsTexture() || std::find(used.begin(), used.end(), property.name.index) == used.end())
            continue;
        const size_t count = (size_t)property.rows * (size_t)property.cols;
        if (property.offset < 0 || (size_t)property.offset + count > block->GetValueCount())
            continue;
        // An array gives its first element.
        const float* value = block->GetValues(property);
        const Tintcraft::FastPropertyName name = property.name;
        if (property.rows == 1 && property.cols == 1)
        {
            material.SetFloat(name, value[0]);
        }
        else if (property.rows == 1 && property.cols == 4)
        {
            material.SetColor(name, ColorRGBAf(value[0], value[1], value[2], value[3]));
        }
        else if (property.rows == 4 && property.cols == 4)
        {
            Matrix4x4f matrix;
            std::copy(value, value + 16, matrix.m_Data);
            material.SetMatrix(name, matrix);
        }
    }
}
