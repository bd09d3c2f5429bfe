// RenderManager: the registry of cameras and of renderers to update each frame; renders the
// off-screen cameras, then the on-screen ones.
#pragma once

class RenderManager
{
public:
    static void UpdateAllRenderers();
    void RenderOffscreenCameras();
    void RenderCameras();
};

RenderManager& GetRenderManager();
