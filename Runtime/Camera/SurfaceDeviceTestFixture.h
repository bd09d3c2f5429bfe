// Test support for drawing into render textures: a recording device that hands out render
// surfaces with their size and sample count, so render textures can be created on it.
#pragma once

#include <deque>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Shaders/ShaderPassTestFixture.h"

class SurfaceDevice : public StateRecordingDevice
{
public:
    RenderSurfaceHandle CreateRenderColorSurface(TextureID id, int width, int height, int samples, int, TextureDimension, RenderTextureFormat, unsigned int) override
    {
        return Make(id, width, height, samples, true);
    }
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID id, int width, int height, int samples, TextureDimension, DepthBufferFormat, unsigned int) override
    {
        return Make(id, width, height, samples, false);
    }

private:
    RenderSurfaceHandle Make(TextureID id, int width, int height, int samples, bool color)
    {
        RenderSurfaceBase& surface = m_Surfaces.emplace_back();
        surface = RenderSurfaceBase();
        surface.textureID = id;
        surface.width = width;
        surface.height = height;
        surface.samples = samples;
        surface.colorSurface = color;
        return RenderSurfaceHandle(&surface);
    }
    std::deque<RenderSurfaceBase> m_Surfaces;
};
