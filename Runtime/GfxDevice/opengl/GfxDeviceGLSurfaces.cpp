// The OpenGL device's render-surface, texture-upload and readback slots: they forward to the
// render surfaces (RenderSurfaceGL) and the texture uploads (TexturesGL) with the device's two
// framebuffers.
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"

#include <algorithm>

#include "Runtime/GfxDevice/ImageConversionHooks.h"
#include "Runtime/GfxDevice/opengl/OpenGLIncludes.h"
#include "Runtime/GfxDevice/opengl/RenderSurfaceGL.h"
#include "Runtime/GfxDevice/opengl/TexturesGL.h"

namespace
{
// A negative byte count from a caller is no data at all.
size_t DataSizeOf(int srcSize)
{
    // Casting a negative int straight to size_t would wrap to a huge length; -1 has to become 0
    // instead.
    return srcSize > 0 ? (size_t)srcSize : 0;
}
}

// Creates the two framebuffer names on first use and keeps them in m_State. Each is tested on its
// own, with 0 meaning not created yet, so repeated calls cost two comparisons. A GL context has to
// be current.
void GfxDeviceGL::EnsureFramebuffersGL()
{
    if (m_State.m_SharedFBO == 0)
        glGenFramebuffers(1, &m_State.m_SharedFBO);
    if (m_State.m_HelperFBO == 0)
        glGenFramebuffers(1, &m_State.m_HelperFBO);
}

// The unnamed int is ignored. The flags and format change places in the forwarded call, so check
// the order when editing it.
RenderSurfaceHandle GfxDeviceGL::CreateRenderColorSurface(TextureID textureID, int width, int height, int samples, int, TextureDimension dim, RenderTextureFormat format, unsigned int createFlags)
{
    return RenderSurfaceHandle(CreateRenderColorSurfaceGL(*this, textureID, width, height, samples, dim, createFlags, format));
}

RenderSurfaceHandle GfxDeviceGL::CreateRenderDepthSurface(TextureID textureID, int width, int height, int samples, TextureDimension, DepthBufferFormat depthFormat, unsigned int createFlags)
{
    return RenderSurfaceHandle(CreateRenderDepthSurfaceGL(*this, textureID, width, height, samples, createFlags, depthFormat));
}

void GfxDeviceGL::DestroyRenderSurface(RenderSurfaceHandle& surface)
{
    DestroyRenderSurfaceGL(*this, surface);
}

void GfxDeviceGL::SetRenderTargets(int count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle, int mipLevel, CubemapFace face)
{
    // Has to come first: the name is passed by value, and framebuffer 0 is GL's default
    // framebuffer, not one of the device's own.
    EnsureFramebuffersGL();
    SetRenderTargetGL(*this, count, colorHandles, depthHandle, mipLevel, face, m_State.m_SharedFBO);
}

void GfxDeviceGL::ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination)
{
    EnsureFramebuffersGL();
    // Both framebuffers are handed over, since a GL blit reads from one and writes to the other.
    ResolveColorSurfaceGL(source, destination, m_State.m_SharedFBO, m_State.m_HelperFBO);
}

void GfxDeviceGL::ResolveDepthIntoTexture(RenderSurfaceHandle color, RenderSurfaceHandle destination)
{
    // As in the colour resolve, both names must exist before they are passed on.
    EnsureFramebuffersGL();
    ResolveDepthIntoTextureGL(*this, color, destination, m_State.m_SharedFBO, m_State.m_HelperFBO);
}

RenderSurfaceHandle GfxDeviceGL::GetActiveRenderColorSurface(int index)
{
    return GetActiveRenderColorSurfaceGL(index);
}

RenderSurfaceHandle GfxDeviceGL::GetActiveRenderDepthSurface()
{
    return GetActiveRenderDepthSurfaceGL();
}

void GfxDeviceGL::UploadTexture2D(TextureID texture, TextureDimension dimension, uint8_t* srcData, int srcSize, int width, int height, unsigned int format, int mipCount, unsigned int uploadFlags, int skipMipLevels, TextureUsageMode usageMode, TextureColorSpace colorSpace)
{
    UploadTexture2DGL(*this, texture, dimension, srcData, DataSizeOf(srcSize), width, height, format, mipCount, uploadFlags, skipMipLevels, usageMode, colorSpace);
}

// The colour space is ignored, because a sub-image update in GL can't change the internal format
// the texture was given when its storage was defined.
void GfxDeviceGL::UploadTextureSubData2D(TextureID texture, uint8_t* srcData, int srcSize, int mipLevel, int x, int y, int width, int height, unsigned int format, TextureColorSpace)
{
    UploadTextureSubData2DGL(*this, texture, srcData, DataSizeOf(srcSize), mipLevel, x, y, width, height, format);
}

// Only the total size goes through DataSizeOf; faceDataSize is forwarded as the caller gave it.
// The upload flags are ignored.
void GfxDeviceGL::UploadTextureCube(TextureID texture, uint8_t* srcData, int srcSize, int faceDataSize, int size, unsigned int format, int mipCount, unsigned int, TextureColorSpace colorSpace)
{
    UploadTextureCubeGL(*this, texture, srcData, DataSizeOf(srcSize), faceDataSize, size, format, mipCount, colorSpace);
}

// Volume textures have no colour space argument here, and the unnamed upload flags are ignored.
void GfxDeviceGL::UploadTexture3D(TextureID texture, uint8_t* srcData, int srcSize, int width, int height, int depth, unsigned int format, int mipCount, unsigned int)
{
    UploadTexture3DGL(*this, texture, srcData, DataSizeOf(srcSize), width, height, depth, format, mipCount);
}

// Returns the result of the readback unchanged. The conversion hooks are used without a null test,
// so they must be installed before the first call.
bool GfxDeviceGL::ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX, int destY)
{
    // The image is the texture code's: it says where its pixels lie.
    return ReadbackTextureGL(GetImageConversionHooks()->describeImage(image), left, bottom, width, height, destX, destY);
}

// Only the colour surface is filled; the second handle is ignored. The grab works through the
// helper framebuffer and isn't given the shared one that SetRenderTargets uses.
void GfxDeviceGL::GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle, int x, int y, int width, int height)
{
    EnsureFramebuffersGL();
    GrabIntoRenderTextureGL(*this, color, x, y, width, height, m_State.m_HelperFBO);
}
