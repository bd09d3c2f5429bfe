// RenderBufferManager: the pool of temporary render textures; textures not used for a number of
// frames are released.
#pragma once

class RenderBufferManager
{
public:
    static void InitRenderBufferManager();
    static void CleanupRenderBufferManager();

    // Releases free textures not used for more than the given number of frames.
    void GarbageCollect(int framesDelay);

private:
    int m_FrameIndex = 0;
};

RenderBufferManager& GetRenderBufferManager();
