// BatchRenderer: collects the consecutive renderers of a pass run that share the channel
// assignment object and renderer type, and hands the run to that renderer type's multiple-draw
// function, which combines them through the device's static and dynamic batching.
#pragma once

#include <cstddef>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Math/Matrix4x4.h"

class BaseRenderer;
class ChannelAssigns;

struct BatchInstanceData
{
    Matrix4x4f xform;
    BaseRenderer* renderer;
    int subsetIndex;
    int xformType;
};

// Draws a run of instances of one renderer type with the same channels.
typedef void (*RenderMultipleFunction)(const BatchInstanceData* instances, size_t count, const ChannelAssigns& channels);
// The renderer classes register their multiple-draw function for their type (1, 4 or 8); a
// type without one draws its run one by one.
void SetRenderMultipleFunction(int rendererType, RenderMultipleFunction function);
// Each instance with its own matrix through its renderer's Render.
void RenderMultipleOneByOne(const BatchInstanceData* instances, size_t count, const ChannelAssigns& channels);

class BatchRenderer
{
public:
    BatchRenderer();

    void Add(BaseRenderer* renderer, int subsetIndex, const ChannelAssigns* channels, const Matrix4x4f& matrix, int transformType);
    void Flush();

    size_t GetInstanceCount() const { return m_Instances.size(); }

private:
    dynamic_array<BatchInstanceData> m_Instances;
    const ChannelAssigns* m_ActiveChannels = nullptr;
    int m_ActiveType = 0;
};
