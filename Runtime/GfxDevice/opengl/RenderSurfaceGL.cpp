// The OpenGL render surfaces: creation of textures and renderbuffers with the sample fallback,
// the active-target record and its framebuffer attachments, resolves, grabs and destruction.
#include "Runtime/GfxDevice/opengl/RenderSurfaceGL.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengl/OpenGLIncludes.h"
#include "Runtime/GfxDevice/opengl/TexturesGL.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

// Each surface is a heap record that refers to a device texture, a renderbuffer or both; the two
// create functions fill it, allocate storage and return null when a surface is refused.
// SetRenderTargetGL compares a request with the static record of active targets and, on a change,
// either binds gDefaultFBOGL for a back buffer or rewires the attachments of one shared
// framebuffer. Resolves and grabs use a second framebuffer, copyFBO, and detach their texture from
// it afterwards. The active record holds bare pointers and owns nothing, so destroying an active
// surface switches targets before its record is deleted.
unsigned int gDefaultFBOGL = 0;

namespace
{
RenderSurfaceBase* s_ActiveColorTargets[kMaxActiveColorTargetsGL] = {};
// Stays 0 until a target is set. SetRenderTargetGL takes no count below 1, so its first call never
// matches the record and always binds.
int s_ActiveColorTargetCount = 0;
RenderSurfaceBase* s_ActiveDepthTarget = nullptr;
int s_ActiveMip = 0;
CubemapFace s_ActiveFace = kCubeFaceUnknown;
// Colour attachments wired on the shared framebuffer, which can differ from the active count.
// After three targets and then the back buffer the active count is 1 while this stays 3, so the
// next single render texture still detaches attachments 1 and 2.
int s_AttachedColorTargetCount = 0;

const GLenum kSurfaceTexDimTableGL[6] = { 0, GL_TEXTURE_1D, GL_TEXTURE_2D, GL_TEXTURE_3D, GL_TEXTURE_CUBE_MAP, 0 };

// Gives 0 for a dimension outside the table as well as for the entries without a GL target;
// callers can test for 0 before they use the result.
GLenum SurfaceTargetGL(TextureDimension dim)
{
    return dim >= 0 && dim < 6 ? kSurfaceTexDimTableGL[dim] : 0;
}

struct RenderTextureFormatGL
{
    GLenum internalFormat;
    GLenum pixelFormat;
    GLenum pixelType;
};

// The sRGB flag changes format 0 alone. An unlisted format gives zeros, which name no GL format.
// The pixel format and type matter even though no pixels are uploaded, since glTexImage2D checks
// them against the internal format.
RenderTextureFormatGL ColorFormatGL(RenderTextureFormat format, bool sRGB)
{
    switch ((int)format)
    {
        case 0: return { (GLenum)(sRGB ? GL_SRGB8_ALPHA8 : GL_RGBA), GL_BGRA, GL_UNSIGNED_BYTE };
        case 2: return { GL_RGBA16F_ARB, GL_BGRA, GL_HALF_FLOAT_ARB };
        case 4: return { GL_RGB5, GL_RGB, GL_UNSIGNED_SHORT_5_6_5 };
        case 5: return { GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4 };
        case 6: return { GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_5_5_5_1 };
        case 11: return { GL_RGBA32F_ARB, GL_BGRA, GL_FLOAT };
        case 12: return { GL_RG32F, GL_RG, GL_FLOAT };
        case 13: return { GL_RG16F, GL_RG, GL_HALF_FLOAT_ARB };
        case 14: return { GL_R32F, GL_RED, GL_FLOAT };
        case 15: return { GL_R16F, GL_RED, GL_HALF_FLOAT_ARB };
        case 16: return { GL_R8, GL_RED, GL_UNSIGNED_BYTE };
        default: return { 0, 0, 0 };
    }
}

// A renderbuffer with the most samples the driver takes, from min(requested, maxSamples) down.
GLuint MakeRenderbufferGL(GLenum internalFormat, int width, int height, int samples)
{
    // Earlier errors must not read as a refused sample count.
    for (int pending = 0; pending < 16 && glGetError() != GL_NO_ERROR; ++pending)
    {
    }
    GLuint buffer = 0;
    glGenRenderbuffers(1, &buffer);
    glBindRenderbuffer(GL_RENDERBUFFER, buffer);
    // No samples means no anti-aliasing, not no storage.
    for (int n = std::min(std::max(samples, 1), std::max(GetGraphicsCaps().maxSamples, 1)); n >= 1; --n)
    {
        // One sample uses plain storage and ends the loop without an error check. With samples 8
        // and maxSamples 4 the loop tries 4, 3 and 2 and then comes here; with samples 0 it starts
        // here.
        if (n == 1)
        {
            glRenderbufferStorage(GL_RENDERBUFFER, internalFormat, width, height);
            break;
        }
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, n, internalFormat, width, height);
        if (glGetError() == GL_NO_ERROR)
            break;
    }
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    return buffer;
}

// The glTexImage2D, glTexParameteri, glGenerateMipmap and glCopyTexSubImage2D calls in the
// functions below act on whatever texture is bound, so this has to run just before them. It
// replaces the texture the device had on fragment unit 0.
void BindSurfaceTexture(GfxDevice& device, TextureID texture, TextureDimension dim)
{
    device.SetTexture(kShaderFragment, 0, 0, texture, dim, INFINITY);
}

// Looks the name up and nothing more; both create functions call TextureIdMapGL_QueryOrCreate for
// a texture before they get here with it.
GLuint TextureNameGL(TextureID texture)
{
    return (GLuint)TextureIdMap::QueryNativeTexture(texture);
}

// Attaches the new surface alone to a scratch framebuffer and asks GL whether it completes one;
// a surface that cannot be drawn into is refused when it is made, not at its first draw.
bool IsSurfaceCompleteGL(const RenderSurfaceBase& surface, GLuint renderbuffer, TextureDimension dim, bool depth, int width, int height)
{
    // The caller may be in the middle of rendering to another target, so the current binding is
    // saved here and put back before the scratch framebuffer is deleted.
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    const GLenum attachment = depth ? GL_DEPTH_ATTACHMENT : GL_COLOR_ATTACHMENT0;
    if (surface.textureID != 0)
    {
        // One face is enough to test a cube map, as the creation loop gives all six faces the same
        // size and format.
        const GLenum target = dim == kTexDimCUBE ? GL_TEXTURE_CUBE_MAP_POSITIVE_X : GL_TEXTURE_2D;
        glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, target, TextureNameGL(surface.textureID), 0);
    }
    else
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, renderbuffer);
    if (depth)
    {
        // A new framebuffer draws to and reads from colour attachment 0. With only a depth
        // attachment that would count as a missing buffer and make the status incomplete, so both
        // are turned off.
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
    }
    // The status is that of the bound framebuffer, so it must be read before the earlier binding
    // is restored.
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, (GLuint)previous);
    glDeleteFramebuffers(1, &framebuffer);
    if (status == GL_FRAMEBUFFER_COMPLETE)
        return true;
    ErrorString(Format("RenderTexture: the %ix%i %s surface cannot complete a framebuffer (status 0x%x)", width, height, depth ? "depth" : "colour", status));
    return false;
}

// Frees the GL side of a surface that failed its completeness test, including the texture the
// caller passed in. The record itself stays valid until DeleteSurfaceRecord, which has to come
// second because this reads the names from it.
void FreeSurfaceObjects(GfxDevice& device, RenderSurfaceBase* surface)
{
    if (surface->textureID != 0)
        device.DeleteTexture(surface->textureID);
    GLuint buffer = surface->colorSurface ? static_cast<RenderColorSurfaceGL*>(surface)->m_ColorBuffer : static_cast<RenderDepthSurfaceGL*>(surface)->m_DepthBuffer;
    if (buffer != 0)
        glDeleteRenderbuffers(1, &buffer);
}

// The colorSurface flag tells which concrete type was allocated, and the record must be deleted as
// that type and with the same memory label. GL objects are not touched here, so they have to be
// freed first or their names are lost.
void DeleteSurfaceRecord(RenderSurfaceBase* surface)
{
    if (surface->colorSurface)
    {
        RenderColorSurfaceGL* color = static_cast<RenderColorSurfaceGL*>(surface);
        KORVA_DELETE(color, kMemGfxDevice);
    }
    else
    {
        RenderDepthSurfaceGL* depth = static_cast<RenderDepthSurfaceGL*>(surface);
        KORVA_DELETE(depth, kMemGfxDevice);
    }
}

// Sets the fields common to both kinds of surface. The color argument must match the concrete type
// of the record, because the later casts to the colour or depth type rely on it.
void FillSurfaceBase(RenderSurfaceBase& surface, TextureID textureID, int width, int height, int samples, unsigned int createFlags, bool color)
{
    surface.textureID = textureID;
    surface.width = width;
    surface.height = height;
    // Keeps the requested count, raised to at least 1. MakeRenderbufferGL may settle for fewer
    // samples, and that lower number is not written back.
    surface.samples = std::max(samples, 1);
    surface.flags = createFlags;
    surface.colorSurface = color;
    surface.backBuffer = false;
    surface.shouldDiscard = false;
    surface.shouldClear = false;
}

// Tests the requested depth format only. Whether the driver has packed storage is a separate
// capability, which SetRenderTargetGL checks next to this before it attaches a stencil.
bool IsPackedDepthStencil(const RenderDepthSurfaceGL* depth)
{
    return depth != nullptr && depth->depthFormat == kDepthFormat24;
}
}

// With a texture ID the storage goes into that texture, and with 0 it goes into a new
// renderbuffer. The sample count reaches renderbuffers only; texture storage is made with a single
// sample.
RenderSurfaceBase* CreateRenderColorSurfaceGL(GfxDevice& device, TextureID textureID, int width, int height, int samples, TextureDimension dim, unsigned int createFlags, RenderTextureFormat format)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    // The range test has to come before the array lookup, since format is used as an index into
    // supportsRenderTextureFormat.
    if (!caps.hasRenderToTexture || (int)format < 0 || (int)format >= kGraphicsCapsRenderTextureFormatCount || !caps.supportsRenderTextureFormat[format])
        return nullptr;
    if (width <= 0 || height <= 0)
    {
        ErrorString(Format("RenderTexture: cannot make a %ix%i colour surface", width, height));
        return nullptr;
    }

    RenderColorSurfaceGL* surface = KORVA_NEW(RenderColorSurfaceGL, kMemGfxDevice)();
    FillSurfaceBase(*surface, textureID, width, height, samples, createFlags, true);
    surface->m_ColorBuffer = 0;
    surface->format = format;
    surface->dim = dim;
    if (textureID != 0)
        TextureIdMapGL_QueryOrCreate(textureID);

    if (IsDepthRTFormat(format))
    {
        // Only completes the framebuffer of a depth render texture on drivers that need it.
        if (caps.depthRTNeedsColorBuffer)
            surface->m_ColorBuffer = MakeRenderbufferGL(GL_RGBA8, width, height, samples);
        // A depth format has its contents in the depth surface, so no colour texture storage is
        // made. The record may have nothing to attach at this point, which is why it returns
        // before the completeness test.
        return surface;
    }

    const RenderTextureFormatGL formatGL = ColorFormatGL(format, (createFlags & kSurfaceCreateSRGB) != 0);
    const GLenum target = SurfaceTargetGL(dim);
    if (textureID == 0)
        surface->m_ColorBuffer = MakeRenderbufferGL(formatGL.internalFormat, width, height, samples);
    else
    {
        BindSurfaceTexture(device, textureID, dim);
        if (dim == kTexDimCUBE)
        {
            // All six faces need storage of equal size and format, otherwise the cube map is
            // incomplete.
            for (int face = 0; face < 6; ++face)
                glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, formatGL.internalFormat, width, height, 0, formatGL.pixelFormat, formatGL.pixelType, nullptr);
        }
        else
            glTexImage2D(target, 0, formatGL.internalFormat, width, height, 0, formatGL.pixelFormat, formatGL.pixelType, nullptr);
        // Generating from the still undefined base level allocates the smaller levels, so that a
        // later call can attach a mip level other than 0.
        if ((createFlags & kSurfaceCreateMipmap) != 0 && target != 0)
            glGenerateMipmap(target);
    }

    if (!IsSurfaceCompleteGL(*surface, surface->m_ColorBuffer, dim, false, width, height))
    {
        // The order matters: the first call reads the texture and renderbuffer names from the
        // record that the second one deletes.
        FreeSurfaceObjects(device, surface);
        DeleteSurfaceRecord(surface);
        return nullptr;
    }
    return surface;
}

RenderSurfaceBase* CreateRenderDepthSurfaceGL(GfxDevice& device, TextureID textureID, int width, int height, int samples, unsigned int createFlags, DepthBufferFormat depthFormat)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (!caps.hasRenderToTexture)
        return nullptr;
    if (width <= 0 || height <= 0)
    {
        ErrorString(Format("RenderTexture: cannot make a %ix%i depth surface", width, height));
        return nullptr;
    }

    RenderDepthSurfaceGL* surface = KORVA_NEW(RenderDepthSurfaceGL, kMemGfxDevice)();
    FillSurfaceBase(*surface, textureID, width, height, samples, createFlags, false);
    surface->m_DepthBuffer = 0;
    surface->depthFormat = depthFormat;
    if (textureID != 0)
        TextureIdMapGL_QueryOrCreate(textureID);

    // These defaults serve a 24-bit request without packed support and a depth texture whose
    // format is kDepthFormatNone. A 16-bit request also ends up with 24 bits when force24BitDepth
    // is set.
    GLenum internalFormat = GL_DEPTH_COMPONENT24;
    GLenum pixelFormat = GL_DEPTH_COMPONENT;
    GLenum pixelType = GL_UNSIGNED_BYTE;
    if (depthFormat == kDepthFormat16)
        internalFormat = caps.force24BitDepth ? GL_DEPTH_COMPONENT24 : GL_DEPTH_COMPONENT16;
    else if (depthFormat == kDepthFormat24 && caps.hasPackedDepthStencil)
    {
        internalFormat = GL_DEPTH24_STENCIL8;
        pixelFormat = GL_DEPTH_STENCIL;
        pixelType = GL_UNSIGNED_INT_24_8;
    }

    if (textureID != 0)
    {
        BindSurfaceTexture(device, textureID, kTexDim2D);
        if (caps.buggyPackedDepthStencil && internalFormat == GL_DEPTH24_STENCIL8)
        {
            // On such drivers a depth texture gets depth only. SetRenderTargetGL follows the same
            // flag and attaches no stencil from a texture there, so the two places must change
            // together.
            internalFormat = GL_DEPTH_COMPONENT24;
            pixelFormat = GL_DEPTH_COMPONENT;
            pixelType = GL_UNSIGNED_BYTE;
        }
        glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, pixelFormat, pixelType, nullptr);
        // The texture has a single level, and GL's default minification filter expects mip maps;
        // without this the texture would be incomplete when sampled.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        if ((createFlags & kSurfaceCreateShadowmap) != 0)
        {
            // Sampling now returns the result of a comparison instead of the stored depth. With
            // GL_LEQUAL a reference of 0.4 against a stored 0.5 passes and gives 1, while 0.6
            // gives 0.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_R_TO_TEXTURE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        }
    }
    else if (depthFormat != kDepthFormatNone)
        surface->m_DepthBuffer = MakeRenderbufferGL(internalFormat, width, height, samples);
    else
        return surface;

    if (!IsSurfaceCompleteGL(*surface, surface->m_DepthBuffer, kTexDim2D, true, width, height))
    {
        FreeSurfaceObjects(device, surface);
        DeleteSurfaceRecord(surface);
        return nullptr;
    }
    return surface;
}

// The record stands for the default framebuffer and owns no GL object. Its size stays 0 by 0, so
// it does not tell the window's size, and its flags of 0 keep the mip map step in
// SetRenderTargetGL from acting on it.
RenderSurfaceBase* CreateBackBufferColorSurfaceGL()
{
    RenderColorSurfaceGL* surface = KORVA_NEW(RenderColorSurfaceGL, kMemGfxDevice)();
    FillSurfaceBase(*surface, 0, 0, 0, 1, 0, true);
    surface->backBuffer = true;
    surface->m_ColorBuffer = 0;
    surface->format = kRTFormatARGB32;
    surface->dim = kTexDim2D;
    return surface;
}

RenderSurfaceBase* CreateBackBufferDepthSurfaceGL()
{
    RenderDepthSurfaceGL* surface = KORVA_NEW(RenderDepthSurfaceGL, kMemGfxDevice)();
    FillSurfaceBase(*surface, 0, 0, 0, 1, 0, false);
    surface->backBuffer = true;
    surface->m_DepthBuffer = 0;
    surface->depthFormat = kDepthFormat24;
    return surface;
}

// Takes the pointers by reference and clears them, so a second call does nothing. These records
// have to be freed here, because DestroyRenderSurfaceGL returns early for back buffers.
void DestroyBackBufferSurfacesGL(RenderSurfaceBase*& color, RenderSurfaceBase*& depth)
{
    if (color != nullptr)
        DeleteSurfaceRecord(color);
    if (depth != nullptr)
        DeleteSurfaceRecord(depth);
    color = nullptr;
    depth = nullptr;
}

// Returns true only when the target was changed; false means either a refused count or a request
// equal to the active one. The first colour surface alone decides between the default and the
// shared framebuffer.
bool SetRenderTargetGL(GfxDevice& device, int count, const RenderSurfaceHandle* colors, RenderSurfaceHandle depthHandle, int mipLevel, CubemapFace face, unsigned int sharedFBO)
{
    if (count < 1 || count > kMaxActiveColorTargetsGL || colors == nullptr)
    {
        ErrorString(Format("SetRenderTargets: %i colour targets, 1 to %i can be active", count, (int)kMaxActiveColorTargetsGL));
        return false;
    }
    // Mip level and face belong to the comparison, since drawing the six faces of one cube map in
    // turn uses the same surfaces and differs only in the face.
    bool same = count == s_ActiveColorTargetCount && depthHandle.object == s_ActiveDepthTarget && mipLevel == s_ActiveMip && face == s_ActiveFace;
    for (int i = 0; same && i < count; ++i)
        same = colors[i].object == s_ActiveColorTargets[i];
    if (same)
        return false;

    device.GetFrameStats().AddRenderTextureChange();
    const GraphicsCaps& caps = GetGraphicsCaps();
    RenderSurfaceBase* firstColor = colors[0].object;
    RenderDepthSurfaceGL* depth = static_cast<RenderDepthSurfaceGL*>(depthHandle.object);

    if (firstColor != nullptr && firstColor->backBuffer)
        glBindFramebuffer(GL_FRAMEBUFFER, gDefaultFBOGL);
    else
    {
        glBindFramebuffer(GL_FRAMEBUFFER, sharedFBO);
        // A face outside 0 to 5 is clamped to the nearest valid one, so an unknown face below 0
        // draws into the positive X face.
        const GLenum faceTarget = face < 0 ? GL_TEXTURE_CUBE_MAP_POSITIVE_X : face > 5 ? GL_TEXTURE_CUBE_MAP_NEGATIVE_Z : GL_TEXTURE_CUBE_MAP_POSITIVE_X + face;
        GLenum drawBuffers[kMaxActiveColorTargetsGL];
        bool firstHasColor = true;
        for (int i = 0; i < count; ++i)
        {
            const GLenum attachment = GL_COLOR_ATTACHMENT0 + i;
            RenderColorSurfaceGL* color = static_cast<RenderColorSurfaceGL*>(colors[i].object);
            if (color != nullptr && color->textureID != 0)
            {
                const GLenum target = color->dim == kTexDimCUBE ? faceTarget : GL_TEXTURE_2D;
                glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, target, TextureNameGL(color->textureID), mipLevel);
                drawBuffers[i] = attachment;
            }
            else if (color != nullptr && color->m_ColorBuffer != 0)
            {
                glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, color->m_ColorBuffer);
                drawBuffers[i] = attachment;
            }
            else
            {
                // Attaching renderbuffer 0 removes whatever an earlier target left at this index.
                // The slot stays in the draw buffer list as GL_NONE, so that later outputs keep
                // their positions.
                glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, 0);
                drawBuffers[i] = GL_NONE;
                if (i == 0)
                    firstHasColor = false;
            }
        }
        // Attachments beyond the new count would otherwise stay on the shared framebuffer and
        // still take part in its completeness and its render area.
        for (int i = count; i < s_AttachedColorTargetCount; ++i)
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, GL_TEXTURE_2D, 0, 0);
        s_AttachedColorTargetCount = count;

        if (count >= 2 && caps.maxMRTs > 1)
            glDrawBuffers(count, drawBuffers);
        else
            glDrawBuffer(drawBuffers[0]);
        // Selecting attachment 0 for reading while it is empty can make the framebuffer
        // incomplete, so reading is turned off in that case.
        glReadBuffer(firstHasColor ? GL_COLOR_ATTACHMENT0 : GL_NONE);

        const bool packed = IsPackedDepthStencil(depth);
        const bool renderbufferPath = depth == nullptr || depth->textureID == 0 || (caps.buggyPackedDepthStencil && firstColor != nullptr && firstColor->textureID != 0 && packed);
        if (renderbufferPath)
        {
            const GLuint buffer = depth != nullptr ? depth->m_DepthBuffer : 0;
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, buffer);
            // Packed storage holds depth and stencil together, so one buffer goes to both points.
            // In the other cases 0 is attached, which removes a stencil left by the previous
            // target.
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, caps.hasPackedDepthStencil && packed ? buffer : 0);
        }
        else
        {
            const GLuint name = TextureNameGL(depth->textureID);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, name, 0);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_TEXTURE_2D, caps.hasPackedDepthStencil && packed && !caps.buggyPackedDepthStencil ? name : 0, 0);
        }
    }

    // Leaving a render texture regenerates its mip maps when it asked for that.
    RenderColorSurfaceGL* previous = static_cast<RenderColorSurfaceGL*>(s_ActiveColorTargets[0]);
    // Both flags are required: a surface that has mip maps but did not ask for automatic
    // generation keeps the levels it has.
    const unsigned int autoMips = kSurfaceCreateMipmap | kSurfaceCreateAutoGenMips;
    if (previous != nullptr && (previous->flags & autoMips) == autoMips && previous->textureID != 0)
    {
        BindSurfaceTexture(device, previous->textureID, previous->dim);
        glGenerateMipmap(SurfaceTargetGL(previous->dim));
    }

    // This must follow the mip map step, which still needs the previous target from slot 0. Slots
    // past the count are set to null, so GetActiveRenderColorSurfaceGL returns an empty handle for
    // them.
    for (int i = 0; i < kMaxActiveColorTargetsGL; ++i)
        s_ActiveColorTargets[i] = i < count ? colors[i].object : nullptr;
    s_ActiveColorTargetCount = count;
    s_ActiveDepthTarget = depth;
    s_ActiveMip = mipLevel;
    s_ActiveFace = face;
    return true;
}

// The source must be a renderbuffer and the destination a texture; other pairs end with a warning.
// On return the shared framebuffer is bound, whatever was bound before.
void ResolveColorSurfaceGL(RenderSurfaceHandle sourceHandle, RenderSurfaceHandle destinationHandle, unsigned int sharedFBO, unsigned int copyFBO)
{
    RenderSurfaceBase* sourceBase = sourceHandle.object;
    RenderSurfaceBase* destinationBase = destinationHandle.object;
    if (sourceBase == nullptr || destinationBase == nullptr || !sourceBase->colorSurface || !destinationBase->colorSurface)
    {
        WarningString("RenderTexture: Resolving non-color surfaces.");
        return;
    }
    RenderColorSurfaceGL* source = static_cast<RenderColorSurfaceGL*>(sourceBase);
    RenderColorSurfaceGL* destination = static_cast<RenderColorSurfaceGL*>(destinationBase);
    const GLuint destinationName = destination->textureID != 0 ? TextureIdMapGL_QueryOrCreate(destination->textureID) : 0;
    if (source->m_ColorBuffer == 0 || destinationName == 0)
    {
        WarningString("RenderTexture: Resolving NULL buffers.");
        return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, sharedFBO);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, source->m_ColorBuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, copyFBO);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, destinationName, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, sharedFBO);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, copyFBO);
    // Read and draw buffers are state of each framebuffer and may be GL_NONE here:
    // SetRenderTargetGL sets that on the shared one when it has no first colour, and
    // ResolveDepthIntoTextureGL sets it on copyFBO.
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    // Blitting from a multisampled renderbuffer into a single-sample texture is what merges the
    // samples.
    glBlitFramebuffer(0, 0, source->width, source->height, 0, 0, destination->width, destination->height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, copyFBO);
    // GL does not detach a deleted texture from a framebuffer that is not bound, so a texture left
    // on copyFBO could outlive its surface and disturb the next copy.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, sharedFBO);
}

// The source is the depth attached to the shared framebuffer by the last SetRenderTargetGL, not an
// argument. Without blit support the depth is copied from the framebuffer bound for reading at the
// time of the call.
void ResolveDepthIntoTextureGL(GfxDevice& device, RenderSurfaceHandle colorHandle, RenderSurfaceHandle destinationHandle, unsigned int sharedFBO, unsigned int copyFBO)
{
    RenderDepthSurfaceGL* destination = static_cast<RenderDepthSurfaceGL*>(destinationHandle.object);
    if (destination == nullptr || destination->colorSurface || destination->textureID == 0)
        return;
    const int width = destination->width, height = destination->height;
    if (!GetGraphicsCaps().hasFrameBufferBlit)
    {
        BindSurfaceTexture(device, destination->textureID, kTexDim2D);
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, width, height);
        return;
    }
    RenderColorSurfaceGL* color = static_cast<RenderColorSurfaceGL*>(colorHandle.object);
    const bool attachColor = color != nullptr && color->colorSurface && color->textureID == 0 && color->m_ColorBuffer != 0;
    glBindFramebuffer(GL_FRAMEBUFFER, copyFBO);
    if (attachColor)
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color->m_ColorBuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, TextureNameGL(destination->textureID), 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, sharedFBO);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, copyFBO);
    // Depth can only be blitted with GL_NEAREST. Both rectangles have the destination's size, so
    // nothing is scaled.
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, copyFBO);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
    // Uses the same condition as the attach above, so copyFBO is handed back without the colour
    // buffer and the next user starts from an empty attachment.
    if (attachColor)
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, sharedFBO);
}

void GrabIntoRenderTextureGL(GfxDevice& device, RenderSurfaceHandle destinationHandle, int x, int y, int width, int height, unsigned int copyFBO)
{
    RenderSurfaceBase* destination = destinationHandle.object;
    if (destination == nullptr)
        return;
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    // The blit needs a default framebuffer that is a real framebuffer object, since it reads from
    // GL_COLOR_ATTACHMENT0, a name the window's framebuffer 0 does not have. In the other cases
    // the copy below reads from the framebuffer that is bound.
    if (gDefaultFBOGL != 0 && (GLuint)bound == gDefaultFBOGL && GetGraphicsCaps().hasFrameBufferBlit)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, copyFBO);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, TextureNameGL(destination->textureID), 0);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, gDefaultFBOGL);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, copyFBO);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glDrawBuffer(GL_COLOR_ATTACHMENT0);
        glBlitFramebuffer(x, y, x + width, y + height, x, y, x + width, y + height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, copyFBO);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, (GLuint)bound);
        return;
    }
    BindSurfaceTexture(device, destination->textureID, kTexDim2D);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, width, height);
}

// An empty handle and a back buffer are left as they are. For other surfaces the texture, the
// renderbuffer and the record are freed, and the handle is reset so that it does not keep the old
// pointer.
void DestroyRenderSurfaceGL(GfxDevice& device, RenderSurfaceHandle& handle)
{
    RenderSurfaceBase* surface = handle.object;
    if (surface == nullptr || surface->backBuffer)
        return;
    if (surface->textureID != 0)
        device.DeleteTexture(surface->textureID);

    bool active = surface == s_ActiveDepthTarget;
    for (int i = 0; !active && i < s_ActiveColorTargetCount; ++i)
        active = surface == s_ActiveColorTargets[i];
    if (active)
    {
        ErrorString("RenderTexture warning: Destroying active render texture. Switching to main context.");
        // With a back-buffer colour record SetRenderTargetGL binds gDefaultFBOGL, so the 0 passed
        // as shared framebuffer is not used.
        RenderSurfaceHandle backColor(device.GetBackBufferColorSurface());
        RenderSurfaceHandle backDepth(device.GetBackBufferDepthSurface());
        SetRenderTargetGL(device, 1, &backColor, backDepth, 0, kCubeFaceUnknown, 0);
        // A device without back-buffer records still must not keep the freed surface.
        for (int i = 0; i < kMaxActiveColorTargetsGL; ++i)
            if (s_ActiveColorTargets[i] == surface)
                s_ActiveColorTargets[i] = nullptr;
        if (s_ActiveDepthTarget == surface)
            s_ActiveDepthTarget = nullptr;
    }

    // Only the renderbuffer is left to free. FreeSurfaceObjects would not do here, as it would
    // delete the texture a second time.
    GLuint buffer = surface->colorSurface ? static_cast<RenderColorSurfaceGL*>(surface)->m_ColorBuffer : static_cast<RenderDepthSurfaceGL*>(surface)->m_DepthBuffer;
    if (buffer != 0)
        glDeleteRenderbuffers(1, &buffer);
    DeleteSurfaceRecord(surface);
    handle.Reset();
}

RenderSurfaceHandle GetActiveRenderColorSurfaceGL(int index)
{
    if (index < 0 || index >= kMaxActiveColorTargetsGL)
        return RenderSurfaceHandle();
    return RenderSurfaceHandle(s_ActiveColorTargets[index]);
}

RenderSurfaceHandle GetActiveRenderDepthSurfaceGL()
{
    return RenderSurfaceHandle(s_ActiveDepthTarget);
}

// No recorded target counts as having colour, and so does the back buffer. Only a first target
// with a depth format gives false.
bool IsActiveRenderTargetWithColorGL()
{
    const RenderColorSurfaceGL* color = static_cast<const RenderColorSurfaceGL*>(s_ActiveColorTargets[0]);
    return color == nullptr || color->backBuffer || !IsDepthRTFormat(color->format);
}

// Forgets the targets without any GL call, without generating mip maps and without freeing the
// surfaces. As the count becomes 0, the next valid SetRenderTargetGL cannot match the record and
// wires everything again.
void ResetActiveRenderTargetsGL()
{
    for (RenderSurfaceBase*& target : s_ActiveColorTargets)
        target = nullptr;
    s_ActiveColorTargetCount = 0;
    s_ActiveDepthTarget = nullptr;
    s_ActiveMip = 0;
    s_ActiveFace = kCubeFaceUnknown;
    s_AttachedColorTargetCount = 0;
}
