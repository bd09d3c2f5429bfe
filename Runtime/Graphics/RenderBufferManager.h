// RenderBufferManager: the pool of temporary render textures. Returned textures wait in a free
// list stamped with the frame of their return; a matching request reuses the oldest, and a
// collection destroys those that waited longer than a number of frames.
#pragma once

#include <list>
#include <set>
#include <utility>

#include "Runtime/Allocator/MemoryPoolAllocator.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class RenderTexture;

enum
{
    kTempBufferCubemap = 1,
    kTempBufferFromScript = 2,
    kTempBufferDepthResolve = 4
};

enum RenderTextureReadWrite
{
    kRTReadWriteDefault = 0,
    kRTReadWriteLinear = 1,
    kRTReadWriteSRGB = 2
};

class RenderBufferManager
{
public:
    static void InitRenderBufferManager();
    static void CleanupRenderBufferManager();

    // A texture of the description, reused or newly described (not created on the device); null
    // for a request that cannot be met. Width or height below 1 take the rendering camera's size.
    RenderTexture* GetTempBuffer(int width, int height, DepthBufferFormat depthFormat, RenderTextureFormat colorFormat, unsigned flags, RenderTextureReadWrite readWrite, int antiAliasing = 1);
    void ReleaseTempBuffer(RenderTexture* texture);

    // Destroys free textures not used for more than the given number of frames.
    void GarbageCollect(int framesDelay);
    // Destroys every texture of the pool, taken or free.
    void Cleanup();

    int GetFreeCount() const { return (int)m_FreeTextures.size(); }
    int GetTakenCount() const { return (int)m_TakenTextures.size(); }

private:
    struct ByInstanceID
    {
        bool operator()(const PPtr<RenderTexture>& a, const PPtr<RenderTexture>& b) const { return a.GetInstanceID() < b.GetInstanceID(); }
    };

    // Nodes come from the shared block pools: the pool's containers change every frame.
    typedef std::pair<int, PPtr<RenderTexture>> FreeTexture;
    std::list<FreeTexture, memory_pool_allocator<FreeTexture>> m_FreeTextures;
    std::set<PPtr<RenderTexture>, ByInstanceID, memory_pool_allocator<PPtr<RenderTexture>>> m_TakenTextures;
    int m_NameCounter = 0;
    int m_FrameCounter = 0;
};

RenderBufferManager& GetRenderBufferManager();
// Null before InitRenderBufferManager and after CleanupRenderBufferManager.
RenderBufferManager* GetRenderBufferManagerPtr();
