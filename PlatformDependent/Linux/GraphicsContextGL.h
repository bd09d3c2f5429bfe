// The OpenGL rendering contexts: a hidden master context made before anything else, with which
// every later context shares its objects; the main context the device draws into and presents;
// window and full-screen contexts with their pixel formats, anti-aliasing and swap interval;
// switching the current context without disturbing the device's cached state. They run on the
// context calls of CGLContexts.h.
#pragma once

#include <cstdint>

#include "PlatformDependent/Linux/CGLContexts.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

struct GraphicsContextGL
{
    // Null: the record holds no usable context.
    CGLContextObj context = nullptr;
    // The fence set at each present, when the driver has fences.
    unsigned int presentFence = 0;
    bool presentFenceMade = false;
};

struct GraphicsContext_Tag;
typedef ObjectHandle<GraphicsContext_Tag, GraphicsContextGL*> GraphicsContextHandle;

// Activation flags; 0 does everything.
enum
{
    // Do not invalidate the device's cached state after the switch.
    kGLContextSkipInvalidateState = 1,
    // Do not unbind the device's objects before and after the switch.
    kGLContextSkipUnbindObjects = 2,
    // Do not flush the old context before the switch.
    kGLContextSkipFlush = 8
};

// The longest attribute list GeneratePixelAttributes writes, with its terminating 0.
const int kMaxPixelAttributes = 24;

// Set by "force-gl-ref" (the player's start reads it): every pixel format asks for the software
// renderer.
extern bool g_ForceGLRefDevice;
// The display whose full-screen mode is used; 0 is the main display.
extern uint32_t gSelectedDisplay;

GraphicsContextHandle GetMasterGraphicsContext();
void MakeMasterGLContext();
bool IsMasterGraphicsContextValid();
GraphicsContextHandle GetMainGraphicsContext();
void SetMainGraphicsContext(GraphicsContextHandle context);
// A record holding the context current on the calling thread, with no fence.
GraphicsContextGL GetCurrentGraphicsContext();

// A context sharing with the master context (made first when needed); null, logged, when none
// could be made. A negative sample count takes the quality level's anti-aliasing; the count
// granted is written back.
GraphicsContextHandle MakeNewContext(int width, int height, int fullScreen = 0, bool doubleBuffered = true, bool pixelBuffer = false,
    DepthBufferFormat depthFormat = kDepthFormat24, int* antiAliasing = nullptr, bool unused = false);
GraphicsContextGL MakeNewContextGL(int width, int height, int fullScreen, bool doubleBuffered, bool pixelBuffer,
    DepthBufferFormat depthFormat, int* antiAliasing, bool unused, bool sixteenBitColor);
// Writes the zero-terminated attribute list (at most kMaxPixelAttributes entries).
void GeneratePixelAttributes(int colorBits, int depthBits, int stencilBits, CGLPixelFormatAttribute* attributes,
    bool doubleBuffered, bool fullScreen, int samples, bool pixelBuffer);

// The swap interval, at most the capability record's maxVSyncInterval.
void SetSyncToVBL(GraphicsContextHandle context, int syncCount);
void SetDisplayID(uint32_t displayID);

// Makes the context current on the calling thread; false, logged, when the switch failed.
bool ActivateGraphicsContextGL(const GraphicsContextGL& context, int flags);
// The activation everyone else uses: takes device ownership on the main thread, keeps timer
// queries across the switch and tells the device unless asked not to.
bool ActivateGraphicsContext(GraphicsContextHandle context, bool skipDeviceNotify = false, int flags = 0);
bool ActivateMainContextGL();
bool ActivateMasterContextGL();

// Presents the frame; the bound framebuffer stays bound.
void PresentContextGL(GraphicsContextHandle context);
// Runs in every present just before the flush, the bound framebuffer saved around it: the screen
// manager stretches a down-scaled frame onto the window there. Null for none.
typedef void (*PresentPreBlitFunction)();
void SetPresentPreBlit(PresentPreBlitFunction preBlit);
void DestroyContextGL(GraphicsContextHandle& context);
// Destroys the main context unless it is the master, and makes the master the main context.
void DestroyMainContextGL();
void CleanupMasterContext();
