// The EGL backing of the context calls: one display connection, one configuration per pixel
// format, and a pixel buffer per context as its drawable.
#include "PlatformDependent/Linux/GraphicsContextEGL.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include "Runtime/GfxDevice/opengl/OpenGLIncludes.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Backs the context calls with EGL and off-screen pixel buffers. Open finds a display and keeps it
// in m_Display, which the calls that choose, create, activate and destroy then use, so it has to
// succeed first. ChoosePixelFormat leaves an EGL configuration in the format record; CreateContext
// builds a surface and a context from it and stores both in the context record, where MakeCurrent
// and DestroyContext find them. Close ends the display connection, after which Open can start
// again.
class EGLContextBacking : public GLContextBackingInterface
{
public:
    const char* GetName() const override { return "EGL"; }

    bool Open() override
    {
        // Opening twice keeps the first display. m_Display is set only at the very end, so a
        // failed Open can be tried again.
        if (m_Display != EGL_NO_DISPLAY)
            return true;
        PFNEGLGETPLATFORMDISPLAYEXTPROC getPlatformDisplay = (PFNEGLGETPLATFORMDISPLAYEXTPROC)eglGetProcAddress("eglGetPlatformDisplayEXT");
        EGLDisplay display = EGL_NO_DISPLAY;
        EGLint major = 0;
        EGLint minor = 0;
        if (getPlatformDisplay != nullptr)
            display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        // Getting a display does not prove that it works; initializing does. A failure here falls
        // back to the default display below.
        if (display != EGL_NO_DISPLAY && !eglInitialize(display, &major, &minor))
            display = EGL_NO_DISPLAY;
        if (display == EGL_NO_DISPLAY)
        {
            display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
            if (display != EGL_NO_DISPLAY && !eglInitialize(display, &major, &minor))
                display = EGL_NO_DISPLAY;
        }
        if (display == EGL_NO_DISPLAY)
        {
            ErrorString("Unable to open an EGL display for OpenGL.");
            return false;
        }
        // EGL creates contexts for the bound API and starts out with OpenGL ES, so without this
        // call they would not be desktop OpenGL.
        if (!eglBindAPI(EGL_OPENGL_API))
        {
            // m_Display is not set yet, so Close would do nothing and the display must be ended
            // here.
            eglTerminate(display);
            ErrorString("EGL on this display has no desktop OpenGL.");
            return false;
        }
        m_Display = display;
        return true;
    }

    void Close() override
    {
        if (m_Display == EGL_NO_DISPLAY)
            return;
        // The context is released first, because EGL puts off destroying one that is still
        // current.
        eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglTerminate(m_Display);
        eglReleaseThread();
        m_Display = EGL_NO_DISPLAY;
    }

    CGLError ChoosePixelFormat(CGLPixelFormatRecord& format) override
    {
        const GLPixelRequest& request = format.request;
        // Colour bits name the whole pixel (32: RGBA 8:8:8:8); EGL takes the sizes as minimums.
        const EGLint channel = request.colorBits >= 24 ? 8 : request.colorBits >= 16 ? 5 : 1;
        // A request for 32 colour bits asks for 8 bits in each channel and in alpha, 24 drops the
        // alpha, and 16 asks for at least 5 per channel, which a 5:6:5 format also meets.
        const EGLint attributes[] = {
            EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
            EGL_RED_SIZE, channel, EGL_GREEN_SIZE, channel, EGL_BLUE_SIZE, channel,
            EGL_ALPHA_SIZE, request.colorBits >= 32 ? 8 : 0,
            EGL_DEPTH_SIZE, request.depthBits, EGL_STENCIL_SIZE, request.stencilBits,
            EGL_SAMPLE_BUFFERS, request.samples > 0 ? 1 : 0, EGL_SAMPLES, request.samples,
            EGL_NONE
        };
        EGLConfig config = nullptr;
        EGLint count = 0;
        // eglChooseConfig succeeds with a count of 0 when nothing matches, so both results are
        // checked.
        if (!eglChooseConfig(m_Display, attributes, &config, 1, &count) || count < 1)
            return kCGLBadPixelFormat;
        format.native = config;
        return kCGLNoError;
    }

    // Configurations belong to the display, so there is nothing to free.
    void DestroyPixelFormat(CGLPixelFormatRecord&) override {}

    CGLError CreateContext(const CGLPixelFormatRecord& format, const CGLContextRecord* share, CGLContextRecord& context) override
    {
        const EGLint bufferSize[] = { EGL_WIDTH, context.width, EGL_HEIGHT, context.height, EGL_NONE };
        EGLSurface surface = eglCreatePbufferSurface(m_Display, (EGLConfig)format.native, bufferSize);
        if (surface == EGL_NO_SURFACE)
            return kCGLBadDrawable;
        EGLContext created = eglCreateContext(m_Display, (EGLConfig)format.native, share != nullptr ? (EGLContext)share->native : EGL_NO_CONTEXT, nullptr);
        if (created == EGL_NO_CONTEXT)
        {
            // The record is filled only on success, so nobody else could free this surface.
            eglDestroySurface(m_Display, surface);
            return share != nullptr ? kCGLBadMatch : kCGLBadContext;
        }
        context.native = created;
        context.drawable = surface;
        return kCGLNoError;
    }

    CGLError DestroyContext(CGLContextRecord& context) override
    {
        // The result is kept while the surface is destroyed as well, so a failed context does not
        // leak its buffer.
        const bool destroyed = eglDestroyContext(m_Display, (EGLContext)context.native) == EGL_TRUE;
        eglDestroySurface(m_Display, (EGLSurface)context.drawable);
        return destroyed ? kCGLNoError : kCGLBadContext;
    }

    CGLError MakeCurrent(const CGLContextRecord* context) override
    {
        if (m_Display == EGL_NO_DISPLAY)
            return kCGLBadDisplay;
        if (context == nullptr)
            return eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT) ? kCGLNoError : kCGLBadContext;
        EGLSurface surface = (EGLSurface)context->drawable;
        return eglMakeCurrent(m_Display, surface, surface, (EGLContext)context->native) ? kCGLNoError : kCGLBadContext;
    }

    // Pixel buffers are never shown, so there is no interval to wait for.
    CGLError SetSwapInterval(CGLContextRecord&, int) override { return kCGLNoError; }

    CGLError FlushDrawable(CGLContextRecord& context) override
    {
        // glFlush acts on the current context only. For another context nothing is flushed, and
        // the call still succeeds.
        if (eglGetCurrentContext() == (EGLContext)context.native)
            glFlush();
        return kCGLNoError;
    }

    void* GetProcAddress(const char* name) override { return (void*)eglGetProcAddress(name); }

private:
    EGLDisplay m_Display = EGL_NO_DISPLAY;
};

EGLContextBacking gEGLBacking;
}

GLContextBackingInterface& GetEGLContextBacking()
{
    return gEGLBacking;
}
