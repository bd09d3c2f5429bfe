// The temporary render-texture pool; it holds no textures until render textures exist.
#include "Runtime/Graphics/RenderBufferManager.h"

#include "Runtime/Allocator/MemoryMacros.h"

namespace
{
RenderBufferManager* gRenderBufferManager = nullptr;
}

void RenderBufferManager::InitRenderBufferManager()
{
    if (gRenderBufferManager == nullptr)
        gRenderBufferManager = KORVA_NEW(RenderBufferManager, kMemGfxDevice)();
}

void RenderBufferManager::CleanupRenderBufferManager()
{
    if (gRenderBufferManager != nullptr)
        KORVA_DELETE(gRenderBufferManager, kMemGfxDevice);
}

void RenderBufferManager::GarbageCollect(int)
{
    ++m_FrameIndex;
}

RenderBufferManager& GetRenderBufferManager()
{
    return *gRenderBufferManager;
}
