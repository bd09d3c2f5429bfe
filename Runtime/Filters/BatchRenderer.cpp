// The render loops' batch collector.
#include "Runtime/Filters/BatchRenderer.h"

#include "Runtime/Filters/BaseRenderer.h"
#include "Runtime/Filters/ObjectRenderSetup.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"

namespace
{
const int kRenderMultipleTypeCount = 16;
// Indexed by renderer type and null at start: a type nobody registered for reads as null, and
// Flush then draws its run one by one.
RenderMultipleFunction s_RenderMultiple[kRenderMultipleTypeCount] = {};

bool IsBatchableRenderer(const BaseRenderer& renderer)
{
    const int type = renderer.GetRendererType();
    // Mesh particles draw a mesh per particle and cannot be combined with others.
    return type == kRendererMesh || type == kRendererSprite || (type == kRendererParticleSystem && renderer.GetParticleRenderMode() != 4);
}
}

void SetRenderMultipleFunction(int rendererType, RenderMultipleFunction function)
{
    // A type outside 0 to 15 is ignored. Passing null takes a registration away again.
    if (rendererType >= 0 && rendererType < kRenderMultipleTypeCount)
        s_RenderMultiple[rendererType] = function;
}

void RenderMultipleOneByOne(const BatchInstanceData* instances, size_t count, const ChannelAssigns& channels)
{
    for (size_t i = 0; i < count; ++i)
    {
        SetupObjectMatrix(instances[i].xform, instances[i].xformType);
        instances[i].renderer->Render(instances[i].subsetIndex, channels);
    }
}

BatchRenderer::BatchRenderer() : m_Instances(kMemTempAlloc)
{
    m_Instances.reserve(128);
}

// Either queues the renderer or draws it at once. A queued instance keeps the renderer and channel
// pointers, so both must stay valid until the next Flush; the matrix is copied.
void BatchRenderer::Add(BaseRenderer* renderer, int subsetIndex, const ChannelAssigns* channels, const Matrix4x4f& matrix, int transformType)
{
    const int type = renderer->GetRendererType();
    // The same object, not an equal one: equal assignments of different passes still flush.
    if (channels != m_ActiveChannels || type != m_ActiveType)
        Flush();
    // Set only after the flush above, because Flush draws the waiting run with the old channels
    // and looks its function up by the old type.
    m_ActiveChannels = channels;
    m_ActiveType = type;
    if (IsBatchableRenderer(*renderer) && (channels->GetTargetMap() & (1u << kVertexCompVertex)) != 0)
    {
        m_Instances.push_back({ matrix, renderer, subsetIndex, transformType });
        return;
    }
    SetupObjectMatrix(matrix, transformType);
    renderer->Render(subsetIndex, *channels);
}

void BatchRenderer::Flush()
{
    // A run of one skips the multiple-draw function and goes through its own Render. An empty run
    // draws nothing and only resets the state, as on the first Add.
    const size_t count = m_Instances.size();
    if (count == 1)
    {
        SetupObjectMatrix(m_Instances[0].xform, m_Instances[0].xformType);
        m_Instances[0].renderer->Render(m_Instances[0].subsetIndex, *m_ActiveChannels);
    }
    else if (count > 1)
    {
        RenderMultipleFunction function = m_ActiveType < kRenderMultipleTypeCount ? s_RenderMultiple[m_ActiveType] : nullptr;
        (function != nullptr ? function : RenderMultipleOneByOne)(m_Instances.data(), count, *m_ActiveChannels);
    }
    m_Instances.resize_uninitialized(0);
    // With no active channels, the next Add starts a new run even if it passes the same channel
    // object as before.
    m_ActiveChannels = nullptr;
    m_ActiveType = 0;
}
