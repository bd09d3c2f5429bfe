// The OpenGL render surfaces: colour and depth surfaces of render textures as textures or
// renderbuffers, attached to the device's one shared framebuffer when they become the targets;
// resolves and grabs through the copy framebuffer; the back buffer as two records without GL objects.
#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GfxDevice;

struct RenderColorSurfaceGL : public RenderSurfaceBase
{
    unsigned int m_ColorBuffer;
    RenderTextureFormat format;
    TextureDimension dim;
};

struct RenderDepthSurfaceGL : public RenderSurfaceBase
{
    unsigned int m_DepthBuffer;
    DepthBufferFormat depthFormat;
};

// Creation flags of render surfaces.
enum
{
    kSurfaceCreateMipmap = 2,
    kSurfaceCreateSRGB = 4,
    kSurfaceCreateShadowmap = 8,
    kSurfaceCreateAutoGenMips = 0x80
};

enum { kMaxActiveColorTargetsGL = 4 };

// The framebuffer object that stands for the window while the screen renders off-window; 0 when
// the back buffer is the context's own.
extern unsigned int gDefaultFBOGL;

// Null when the device cannot render to the format or the surface cannot complete a framebuffer
// (logged). A sample count of 0 or 1 is no anti-aliasing.
RenderSurfaceBase* CreateRenderColorSurfaceGL(GfxDevice& device, TextureID textureID, int width, int height, int samples, TextureDimension dim, unsigned int createFlags, RenderTextureFormat format);
RenderSurfaceBase* CreateRenderDepthSurfaceGL(GfxDevice& device, TextureID textureID, int width, int height, int samples, unsigned int createFlags, DepthBufferFormat depthFormat);
// The back-buffer records are never destroyed; destroying an active surface makes the back
// buffer the target.
void DestroyRenderSurfaceGL(GfxDevice& device, RenderSurfaceHandle& surface);
// count is 1 to 4; colors[0] may be the back buffer. True when the targets changed.
bool SetRenderTargetGL(GfxDevice& device, int count, const RenderSurfaceHandle* colors, RenderSurfaceHandle depth, int mipLevel, CubemapFace face, unsigned int sharedFBO);
void ResolveColorSurfaceGL(RenderSurfaceHandle source, RenderSurfaceHandle destination, unsigned int sharedFBO, unsigned int copyFBO);
void ResolveDepthIntoTextureGL(GfxDevice& device, RenderSurfaceHandle color, RenderSurfaceHandle destination, unsigned int sharedFBO, unsigned int copyFBO);
void GrabIntoRenderTextureGL(GfxDevice& device, RenderSurfaceHandle destination, int x, int y, int width, int height, unsigned int copyFBO);

RenderSurfaceHandle GetActiveRenderColorSurfaceGL(int index);
RenderSurfaceHandle GetActiveRenderDepthSurfaceGL();
// True with no active colour target, with the back buffer, or with a colour (not depth) format.
bool IsActiveRenderTargetWithColorGL();
// Forgets the active targets (the device that owned them is going away).
void ResetActiveRenderTargetsGL();

RenderSurfaceBase* CreateBackBufferColorSurfaceGL();
RenderSurfaceBase* CreateBackBufferDepthSurfaceGL();
// Frees the two records at the device's destruction; the pointers are cleared.
void DestroyBackBufferSurfacesGL(RenderSurfaceBase*& color, RenderSurfaceBase*& depth);
