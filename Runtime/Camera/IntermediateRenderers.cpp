// The per-frame renderer lists of the registry and of each camera.
#include "Runtime/Camera/IntermediateRenderers.h"

#include "Runtime/Filters/BaseRenderer.h"

IntermediateRenderers::IntermediateRenderers()
    : m_SceneNodes(kMemDynamicArray)
    , m_BoundingBoxes(kMemDynamicArray)
{
}

IntermediateRenderers::~IntermediateRenderers()
{
    Clear(0);
}

void IntermediateRenderers::Add(BaseRenderer* renderer, int layer)
{
    AABB bounds = AABB::zero;
    if (renderer != nullptr)
        renderer->GetWorldAABB(bounds);
    m_SceneNodes.push_back(SceneNode(renderer, layer));
    m_BoundingBoxes.push_back(bounds);
}

void IntermediateRenderers::Clear(size_t startIndex)
{
    const size_t count = m_SceneNodes.size();
    if (startIndex >= count)
        return;
    // Each kind of per-frame renderer gives its block back to its own pool in its deleting
    // destructor.
    for (size_t i = startIndex; i < count; ++i)
        delete m_SceneNodes[i].renderer;
    m_SceneNodes.resize_uninitialized(startIndex);
    m_BoundingBoxes.resize_uninitialized(startIndex);
}
