// The render manager; no camera registers with it yet, so a frame renders nothing.
#include "Runtime/Camera/RenderManager.h"

namespace
{
RenderManager gRenderManager;
}

void RenderManager::UpdateAllRenderers()
{
}

void RenderManager::RenderOffscreenCameras()
{
}

void RenderManager::RenderCameras()
{
}

RenderManager& GetRenderManager()
{
    return gRenderManager;
}
