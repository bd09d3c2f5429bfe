// The renderer base: its defaults, the lightmap index rules and the property-block hash that
// batching compares.
#include "Runtime/Filters/BaseRenderer.h"

#include "External/MurmurHash/MurmurHash2.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>

namespace
{
const uint32_t kPropertyBlockHashSeed = 0x9747b28c;
}

BaseRenderer::BaseRenderer(RendererType rendererType)
    : m_LightmapTilingOffset(1.0f, 1.0f, 0.0f, 0.0f)
    , m_RendererType((uint8_t)rendererType)
    , m_LightmapIndex(kLightmapIndexNone)
    , m_CastShadows(true)
    , m_ReceiveShadows(true)
    , m_IsVisibleInScene(false)
    , m_TransformDirty(true)
    , m_BoundsDirty(true)
    , m_CustomProperties(nullptr)
    , m_CustomPropertiesHash(0)
    , m_RenderSortingLayer(0)
    , m_RenderSortingOrder(0)
{
    m_TransformInfo.worldMatrix.SetIdentity();
    m_TransformInfo.worldAABB = AABB::zero;
    m_TransformInfo.localAABB = AABB::zero;
    m_TransformInfo.invScale = 1.0f;
    m_TransformInfo.transformType = kScaleIdentity;
}

BaseRenderer::~BaseRenderer()
{
}

void BaseRenderer::SetLightmapIndexIntNoDirty(int index)
{
    if (index == -1)
    {
        m_LightmapIndex = kLightmapIndexNone;
        return;
    }
    if (index < 0 || index > kLightmapIndexNone)
    {
        ErrorString("Lightmap index must be less than 256");
        m_LightmapIndex = kLightmapIndexNone;
        return;
    }
    m_LightmapIndex = (uint8_t)index;
}

void BaseRenderer::ComputeCustomPropertiesHash()
{
    m_CustomPropertiesHash = m_CustomProperties != nullptr ? ComputePropertyBlockHash(*m_CustomProperties) : 0;
}

void BaseRenderer::ApplyCustomProperties(Korva::Material&, Shader*, int) const
{
    GfxDevice& device = GetGfxDevice();
    if (m_CustomProperties != nullptr)
        device.SetMaterialProperties(*m_CustomProperties);
    else if (device.GetMaterialProperties().GetPropertyCount() != 0)
    {
        // The previous renderer's block must not reach this one.
        static const MaterialPropertyBlock s_Empty;
        device.SetMaterialProperties(s_Empty);
    }
}

uint32_t ComputePropertyBlockHash(const MaterialPropertyBlock& block)
{
    // The values (texture IDs are kept among them), then each property's name and shape: two
    // blocks that set the same numbers under different names draw differently. Words are
    // gathered first because the property records have padding that must not be hashed.
    const dynamic_array<MaterialPropertyBlock::Property>& properties = block.GetProperties();
    const size_t valueCount = block.GetValueCount();
    dynamic_array<uint32_t> words(kMemTempAlloc);
    words.resize_uninitialized(valueCount + properties.size() * 3);
    if (valueCount != 0)
        memcpy(words.data(), block.GetValuesBegin(), valueCount * sizeof(float));
    uint32_t* out = words.data() + valueCount;
    for (const MaterialPropertyBlock::Property& property : properties)
    {
        *out++ = (uint32_t)property.name.index;
        *out++ = (uint32_t)property.rows | ((uint32_t)property.cols << 8) | ((uint32_t)property.texDim << 16);
        *out++ = (uint32_t)property.arraySize;
    }
    return MurmurHash2A(words.data(), (int)(words.size() * sizeof(uint32_t)), kPropertyBlockHashSeed);
}
