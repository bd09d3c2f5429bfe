// EGL on Mesa's surfaceless platform: one display connection, a master context with a tiny
// off-screen buffer, and the main context sharing its objects.
#include "PlatformDependent/Linux/GraphicsContextEGL.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include "Runtime/Utilities/LogAssert.h"

namespace
{
EGLDisplay gDisplay = EGL_NO_DISPLAY;
EGLConfig gConfig = nullptr;
GraphicsContextHandle gMasterContext;
GraphicsContextHandle gMainContext;

bool OpenDisplay()
{
    if (gDisplay != EGL_NO_DISPLAY)
        return true;
    PFNEGLGETPLATFORMDISPLAYEXTPROC getPlatformDisplay = (PFNEGLGETPLATFORMDISPLAYEXTPROC)eglGetProcAddress("eglGetPlatformDisplayEXT");
    EGLDisplay display = EGL_NO_DISPLAY;
    if (getPlatformDisplay != nullptr)
        display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY)
        display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    EGLint major = 0;
    EGLint minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor))
    {
        ErrorString("Unable to open an EGL display for OpenGL.");
        return false;
    }
    if (!eglBindAPI(EGL_OPENGL_API))
    {
        eglTerminate(display);
        ErrorString("Unable to create OpenGL context format.");
        return false;
    }
    const EGLint attributes[] = {
        EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
        EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
        EGL_DEPTH_SIZE, 24, EGL_STENCIL_SIZE, 8, EGL_NONE
    };
    EGLint count = 0;
    if (!eglChooseConfig(display, attributes, &gConfig, 1, &count) || count < 1)
    {
        eglTerminate(display);
        ErrorString("Unable to create OpenGL context format.");
        return false;
    }
    gDisplay = display;
    return true;
}

GraphicsContextHandle CreateContext(int width, int height, EGLContext share)
{
    GraphicsContextHandle handle;
    const EGLint bufferSize[] = { EGL_WIDTH, width > 0 ? width : 1, EGL_HEIGHT, height > 0 ? height : 1, EGL_NONE };
    EGLSurface surface = eglCreatePbufferSurface(gDisplay, gConfig, bufferSize);
    EGLContext context = surface != EGL_NO_SURFACE ? eglCreateContext(gDisplay, gConfig, share, nullptr) : EGL_NO_CONTEXT;
    if (context == EGL_NO_CONTEXT)
    {
        if (surface != EGL_NO_SURFACE)
            eglDestroySurface(gDisplay, surface);
        ErrorString("Unable to create OpenGL context.");
        return handle;
    }
    handle.context = context;
    handle.surface = surface;
    return handle;
}

void DestroyContext(GraphicsContextHandle& handle)
{
    if (!handle.IsValid())
        return;
    EGLContext current = eglGetCurrentContext();
    if (current == (EGLContext)handle.context)
        eglMakeCurrent(gDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(gDisplay, (EGLContext)handle.context);
    eglDestroySurface(gDisplay, (EGLSurface)handle.surface);
    handle = GraphicsContextHandle();
}
}

GraphicsContextHandle MakeNewContext(int width, int height)
{
    if (!OpenDisplay())
        return GraphicsContextHandle();
    if (!gMasterContext.IsValid())
    {
        gMasterContext = CreateContext(1, 1, EGL_NO_CONTEXT);
        if (!gMasterContext.IsValid())
            return GraphicsContextHandle();
    }
    return CreateContext(width, height, (EGLContext)gMasterContext.context);
}

bool ActivateGraphicsContext(GraphicsContextHandle context)
{
    if (gDisplay == EGL_NO_DISPLAY || !context.IsValid())
        return false;
    return eglMakeCurrent(gDisplay, (EGLSurface)context.surface, (EGLSurface)context.surface, (EGLContext)context.context) == EGL_TRUE;
}

void SetMainGraphicsContext(GraphicsContextHandle context)
{
    gMainContext = context;
}

GraphicsContextHandle GetMainGraphicsContext()
{
    return gMainContext;
}

GraphicsContextHandle GetMasterGraphicsContext()
{
    return gMasterContext;
}

bool IsMasterGraphicsContextValid()
{
    return gMasterContext.IsValid();
}

void PresentContextGL(GraphicsContextHandle context)
{
    if (gDisplay != EGL_NO_DISPLAY && context.IsValid())
        eglSwapBuffers(gDisplay, (EGLSurface)context.surface);
}

void DestroyMainContextGL()
{
    DestroyContext(gMainContext);
}

void CleanupMasterContext()
{
    DestroyContext(gMainContext);
    DestroyContext(gMasterContext);
    if (gDisplay != EGL_NO_DISPLAY)
    {
        eglMakeCurrent(gDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglTerminate(gDisplay);
        gDisplay = EGL_NO_DISPLAY;
    }
}
