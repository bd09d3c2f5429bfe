// The master, main and window contexts over the context calls, their pixel formats, activation,
// present and destruction, with the device's ownership held around every context call.
#include "PlatformDependent/Linux/GraphicsContextGL.h"

#include "PlatformDependent/Linux/GLExtensions.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VideoMemoryLimits.h"
#include "Runtime/GfxDevice/opengl/OpenGLIncludes.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"

// Creates, activates, presents and destroys OpenGL contexts through the CGL calls. The master
// context is made on first demand and shared with each context that MakeNewContextGL creates, so
// it must outlive them: DestroyContextGL refuses it, and CleanupMasterContext frees it at the end.
// A handle points to a heap record that holds the CGL context and its present fence. Creating,
// presenting and destroying run inside a RealDeviceOwnership scope, and activation keeps the
// device's bindings and cached state in step with the switch.
uint32_t gSelectedDisplay = 0;

namespace
{
// This handle and the main one can name the same record, so code that deletes a record has to
// compare them first.
GraphicsContextHandle gMasterContext;
GraphicsContextHandle gMainContext;
PresentPreBlitFunction gPresentPreBlit = nullptr;

// Context calls are made while this thread holds the real device; with a threaded device that
// moves the render thread out of the way.
class RealDeviceOwnership
{
public:
    // A thread that already owns the device takes nothing and so gives nothing back. That lets
    // scopes nest, as when DestroyMainContextGL calls DestroyContextGL.
    RealDeviceOwnership() : m_Acquired(!IsRealGfxDeviceThreadOwner())
    {
        if (m_Acquired)
            GetGfxDevice().AcquireThreadOwnership();
    }
    ~RealDeviceOwnership()
    {
        if (m_Acquired)
            GetGfxDevice().ReleaseThreadOwnership();
    }

private:
    bool m_Acquired;
};

// Contexts can be made before there is a device; callers then skip the device steps.
GfxDevice* GetRealDeviceIfAny()
{
    return IsGfxDevice() ? &GetRealGfxDevice() : nullptr;
}

// Chooses the format and creates the context; null, logged with the context kit's reason.
CGLContextObj CreateContextFromAttributes(const CGLPixelFormatAttribute* attributes, CGLContextObj share, int width, int height)
{
    CGLPixelFormatObj pixelFormat = nullptr;
    int32_t formatCount = 0;
    CGLError error = CGLChoosePixelFormat(attributes, &pixelFormat, &formatCount);
    if (error != kCGLNoError)
    {
        ErrorString("Unable to create OpenGL context format.");
        printf_console("%s\n", CGLErrorString(error));
        return nullptr;
    }
    CGLContextObj context = nullptr;
    error = CGLCreateContext(pixelFormat, share, &context, width, height);
    // The format is needed only to create the context, so it goes before the error check and both
    // outcomes free it.
    CGLDestroyPixelFormat(pixelFormat);
    if (error != kCGLNoError)
    {
        ErrorString("Unable to create OpenGL context.");
        printf_console("%s\n", CGLErrorString(error));
        return nullptr;
    }
    return context;
}

void DestroyCGLContext(CGLContextObj context)
{
    const CGLError error = CGLDestroyContext(context);
    if (error != kCGLNoError)
        printf_console("CGLDestroyContext failed: %s!\n", CGLErrorString(error));
}
}

GraphicsContextHandle GetMasterGraphicsContext()
{
    // If creation fails the handle stays invalid, so callers must check it. The next call tries
    // again.
    if (!gMasterContext.IsValid())
        MakeMasterGLContext();
    return gMasterContext;
}

void MakeMasterGLContext()
{
    RealDeviceOwnership ownership;
    CGLPixelFormatAttribute attributes[kMaxPixelAttributes];
    GeneratePixelAttributes(8, 24, 0, attributes, true, false, 0, false);
    // The master has no context to share with, being the one the others share, and its size is a
    // token 1 by 1.
    CGLContextObj context = CreateContextFromAttributes(attributes, nullptr, 1, 1);
    if (context == nullptr)
        return;
    GraphicsContextGL* record = KORVA_NEW(GraphicsContextGL, kMemGfxDevice);
    record->context = context;
    gMasterContext = GraphicsContextHandle(record);
}

bool IsMasterGraphicsContextValid()
{
    return gMasterContext.IsValid();
}

GraphicsContextHandle GetMainGraphicsContext()
{
    return gMainContext;
}

void SetMainGraphicsContext(GraphicsContextHandle context)
{
    gMainContext = context;
}

GraphicsContextGL GetCurrentGraphicsContext()
{
    GraphicsContextGL record;
    // Only the context is filled in, null when none is current. The fence fields do not come from
    // the record behind a handle.
    record.context = CGLGetCurrentContext();
    return record;
}

GraphicsContextHandle MakeNewContext(int width, int height, int fullScreen, bool doubleBuffered, bool pixelBuffer,
    DepthBufferFormat depthFormat, int* antiAliasing, bool unused)
{
    GraphicsContextGL made = MakeNewContextGL(width, height, fullScreen, doubleBuffered, pixelBuffer, depthFormat, antiAliasing, unused, false);
    if (made.context == nullptr)
        return GraphicsContextHandle();
    // The record lives on the heap until DestroyContextGL deletes it through the handle.
    GraphicsContextGL* record = KORVA_NEW(GraphicsContextGL, kMemGfxDevice);
    *record = made;
    return GraphicsContextHandle(record);
}

GraphicsContextGL MakeNewContextGL(int width, int height, int fullScreen, bool doubleBuffered, bool pixelBuffer,
    DepthBufferFormat depthFormat, int* antiAliasing, bool, bool sixteenBitColor)
{
    RealDeviceOwnership ownership;
    int colorBits = 32;
    int depthBits = 24;
    int stencilBits = 8;
    int depthBytes = 4;
    // Sixteen-bit colour is tested first and overrides the depth format: even kDepthFormatNone
    // gets 16 depth bits here.
    if (sixteenBitColor)
    {
        colorBits = 16;
        depthBits = 16;
        stencilBits = 0;
        depthBytes = 2;
    }
    else if (depthFormat == kDepthFormatNone)
    {
        depthBits = 0;
        stencilBits = 0;
        depthBytes = 0;
    }
    else if (depthFormat == kDepthFormat16)
    {
        depthBits = 16;
        stencilBits = 0;
        depthBytes = 2;
    }

    int samples = 0;
    if (antiAliasing != nullptr)
    {
        // A negative level means the one in the quality settings, or 0 without settings. The
        // pointer works both ways: the caller gets back the level chosen. A null pointer means no
        // multisampling.
        if (*antiAliasing < 0)
        {
            const QualitySettings* quality = GetQualitySettingsPtr();
            *antiAliasing = quality != nullptr ? quality->GetCurrent().antiAliasing : 0;
        }
        samples = ChooseSuitableFSAALevel(width, height, colorBits / 8, 4, depthBytes, *antiAliasing);
        *antiAliasing = samples;
    }

    GraphicsContextGL result;
    CGLPixelFormatAttribute attributes[kMaxPixelAttributes];
    GeneratePixelAttributes(colorBits, depthBits, stencilBits, attributes, doubleBuffered, fullScreen != 0, samples, pixelBuffer);
    // This may create the master on the spot. If that fails, the new context is still made, but
    // shares nothing.
    const GraphicsContextHandle master = GetMasterGraphicsContext();
    CGLContextObj share = master.IsValid() ? master.object->context : nullptr;
    result.context = CreateContextFromAttributes(attributes, share, width, height);
    if (result.context == nullptr)
        return result;

    // Made current once, so its default state is set up, then the previous context comes back.
    CGLContextObj previous = CGLGetCurrentContext();
    // The device's bindings and cached state describe the previous context, which returns on the
    // next line, so both are left alone.
    ActivateGraphicsContextGL(result, kGLContextSkipInvalidateState | kGLContextSkipUnbindObjects);
    CGLSetCurrentContext(previous);
    return result;
}

void GeneratePixelAttributes(int colorBits, int depthBits, int stencilBits, CGLPixelFormatAttribute* attributes,
    bool doubleBuffered, bool fullScreen, int samples, bool pixelBuffer)
{
    // Some attributes are followed by a value, others stand alone, and a zero ends the list. With
    // every option on and the reference device forced, 18 entries are written including that zero,
    // so the array must hold at least that many.
    int count = 0;
    if (fullScreen)
    {
        attributes[count++] = kCGLPFADisplayMask;
        attributes[count++] = (CGLPixelFormatAttribute)CGDisplayIDToOpenGLDisplayMask(gSelectedDisplay);
        attributes[count++] = kCGLPFAFullScreen;
    }
    attributes[count++] = kCGLPFAColorSize;
    attributes[count++] = colorBits;
    if (depthBits != 0)
    {
        attributes[count++] = kCGLPFADepthSize;
        attributes[count++] = depthBits;
    }
    if (stencilBits != 0)
    {
        attributes[count++] = kCGLPFAStencilSize;
        attributes[count++] = stencilBits;
    }
    if (doubleBuffered)
        attributes[count++] = kCGLPFADoubleBuffer;
    // The generic float renderer is Apple's software renderer. Without it, kCGLPFANoRecovery keeps
    // the choice from falling back to software, so the two exclude each other.
    if (g_ForceGLRefDevice)
    {
        attributes[count++] = kCGLPFARendererID;
        attributes[count++] = kCGLRendererGenericFloatID;
    }
    else
    {
        attributes[count++] = kCGLPFANoRecovery;
    }
    if (pixelBuffer)
        attributes[count++] = kCGLPFAPBuffer;
    if (samples != 0)
    {
        attributes[count++] = kCGLPFASampleBuffers;
        attributes[count++] = 1;
        attributes[count++] = kCGLPFASamples;
        attributes[count++] = samples;
    }
    attributes[count] = 0;
}

void SetSyncToVBL(GraphicsContextHandle context, int syncCount)
{
    if (!context.IsValid())
        return;
    RealDeviceOwnership ownership;
    // The count is capped at what the hardware supports: 2 becomes 1 where the maximum is 1.
    const int32_t interval = syncCount < gGraphicsCaps.maxVSyncInterval ? syncCount : gGraphicsCaps.maxVSyncInterval;
    CGLSetParameter(context.object->context, kCGLCPSwapInterval, &interval);
}

void SetDisplayID(uint32_t displayID)
{
    // GeneratePixelAttributes reads this for full-screen requests, so contexts already made keep
    // their display.
    gSelectedDisplay = displayID;
}

bool ActivateGraphicsContextGL(const GraphicsContextGL& context, int flags)
{
    GfxDevice* device = GetRealDeviceIfAny();
    // Bindings belong to a context, so objects are unbound in the old one while it is still
    // current, and again in the new one after the switch.
    if (device != nullptr && (flags & kGLContextSkipUnbindObjects) == 0)
        device->UnbindObjects();
    // Pending commands of the old context are submitted before it is left; without a current
    // context glFlush has nothing to act on.
    if ((flags & kGLContextSkipFlush) == 0 && CGLGetCurrentContext() != nullptr)
        glFlush();
    const CGLError error = CGLSetCurrentContext(context.context);
    if (error != kCGLNoError)
        printf_console("GLContext: CGLSetCurrentContext() failed: %s\n", CGLErrorString(error));
    if (device != nullptr && (flags & kGLContextSkipUnbindObjects) == 0)
        device->UnbindObjects();
    // The cached state describes the old context. If it were kept, the device could skip a state
    // change that the new context needs.
    if (device != nullptr && (flags & kGLContextSkipInvalidateState) == 0)
        device->InvalidateState();
    return error == kCGLNoError;
}

bool ActivateGraphicsContext(GraphicsContextHandle context, bool skipDeviceNotify, int flags)
{
    if (!context.IsValid())
    {
        ErrorString("ActivateGraphicsContext: the context handle is null");
        return false;
    }
    const bool onMainThread = Thread::CurrentThreadIsMainThread();
    // The main thread takes the device only from the render thread, never from itself.
    const bool ownDevice = onMainThread && IsGfxDevice() && !IsRealGfxDeviceThreadOwner();
    if (ownDevice)
        GetGfxDevice().AcquireThreadOwnership();
    bool switched;
    GfxDevice* device = GetRealDeviceIfAny();
    // An active query belongs to the context it began in, so it ends before the switch and a new
    // one begins after it.
    if (device != nullptr && device->TimerQueriesIsActive())
    {
        device->EndTimerQueries();
        switched = ActivateGraphicsContextGL(*context.object, flags);
        device->BeginTimerQueries();
    }
    else
    {
        switched = ActivateGraphicsContextGL(*context.object, flags);
    }
    if (ownDevice)
        GetGfxDevice().ReleaseThreadOwnership();
    // Only the main thread tells the device, and only after giving ownership back.
    if (!skipDeviceNotify && onMainThread && IsGfxDevice())
        GetGfxDevice().SetActiveContext(context.object);
    return switched;
}

bool ActivateMainContextGL()
{
    if (!gMainContext.IsValid())
        return false;
    return ActivateGraphicsContext(gMainContext);
}

bool ActivateMasterContextGL()
{
    const GraphicsContextHandle master = GetMasterGraphicsContext();
    if (!master.IsValid())
    {
        ErrorString("!ctx.IsValid()");
        return true;
    }
    ActivateGraphicsContext(master);
    return true;
}

void PresentContextGL(GraphicsContextHandle context)
{
    if (!context.IsValid())
        return;
    // Nothing below makes this context current, yet the fence and framebuffer calls act on the
    // current one, so the caller must have activated it.
    RealDeviceOwnership ownership;
    GraphicsContextGL& record = *context.object;
    // One fence per context keeps the CPU at most one presented frame ahead of the GPU.
    if (gGraphicsCaps.hasAppleFence && KORVAGL_glGenFencesAPPLE != nullptr)
    {
        // The first present only makes and sets the fence. The second waits for the commands
        // issued before the first one's fence, then sets it again, and so on.
        if (!record.presentFenceMade)
        {
            GLuint fence = 0;
            KORVAGL_glGenFencesAPPLE(1, &fence);
            record.presentFence = fence;
            record.presentFenceMade = true;
        }
        else
        {
            KORVAGL_glFinishFenceAPPLE(record.presentFence);
        }
        KORVAGL_glSetFenceAPPLE(record.presentFence);
    }
    // The callback and the flush may change the framebuffer binding, so it is saved here and put
    // back at the end.
    GLint framebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &framebuffer);
    if (gPresentPreBlit != nullptr)
        gPresentPreBlit();
    CGLFlushDrawable(record.context);
    if (KORVAGL_glBindFramebufferEXT != nullptr)
        KORVAGL_glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, (GLuint)framebuffer);
}

void SetPresentPreBlit(PresentPreBlitFunction preBlit)
{
    gPresentPreBlit = preBlit;
}

void DestroyContextGL(GraphicsContextHandle& context)
{
    if (gMasterContext.IsValid() && context == gMasterContext)
    {
        // Every other context shares the master's objects: it stays.
        ErrorString("GetMasterGraphicsContext () == contextHandle");
        return;
    }
    if (!context.IsValid())
        return;
    RealDeviceOwnership ownership;
    // The main handle falls back to the master, so it does not keep pointing to the record deleted
    // below.
    if (context == gMainContext)
        gMainContext = gMasterContext;
    GraphicsContextGL* record = context.object;
    GfxDevice* device = GetRealDeviceIfAny();
    // The fence and the device's bindings can be released only while this context is current. With
    // neither, no switch is needed.
    if (record->presentFenceMade || device != nullptr)
    {
        CGLContextObj previous = CGLGetCurrentContext();
        CGLSetCurrentContext(record->context);
        if (record->presentFenceMade && KORVAGL_glDeleteFencesAPPLE != nullptr)
        {
            const GLuint fence = record->presentFence;
            KORVAGL_glDeleteFencesAPPLE(1, &fence);
        }
        if (device != nullptr)
            device->UnbindObjects();
        // If the dying context was the current one, none is current afterwards; restoring it would
        // put it back in use just before it is destroyed.
        CGLSetCurrentContext(previous != record->context ? previous : nullptr);
    }
    DestroyCGLContext(record->context);
    KORVA_DELETE(record, kMemGfxDevice);
    // Only the caller's handle is cleared; other copies of it still point to the deleted record.
    context.Reset();
}

void DestroyMainContextGL()
{
    RealDeviceOwnership ownership;
    if (gMainContext.IsValid() && gMainContext != gMasterContext)
    {
        // Waits until the GPU has finished with the current context, then moves to the master so
        // that the old main context is not in use when it is destroyed.
        glFinish();
        ActivateMasterContextGL();
        // The copy is needed. DestroyContextGL takes its argument by reference and points
        // gMainContext at the master before reading the record, so passing gMainContext itself
        // would destroy the master.
        GraphicsContextHandle oldMain = gMainContext;
        DestroyContextGL(oldMain);
    }
    gMainContext = gMasterContext;
}

void CleanupMasterContext()
{
    if (!gMasterContext.IsValid())
        return;
    RealDeviceOwnership ownership;
    if (CGLGetCurrentContext() != nullptr)
        glFlush();
    // No context may be current while the master is destroyed, and nothing is made current
    // afterwards.
    CGLSetCurrentContext(nullptr);
    GraphicsContextGL* record = gMasterContext.object;
    DestroyCGLContext(record->context);
    KORVA_DELETE(record, kMemGfxDevice);
    // Compared before the master handle is cleared; afterwards the match would be lost and the
    // main handle would keep pointing to the deleted record.
    if (gMainContext == gMasterContext)
        gMainContext.Reset();
    gMasterContext.Reset();
}
