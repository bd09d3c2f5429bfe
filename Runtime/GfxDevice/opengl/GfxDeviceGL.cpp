// The OpenGL device on the main context of the EGL layer.
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"

#include <GL/gl.h>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
// The off-screen buffer of the main context; windows come with the screen manager's window.
const int kDefaultBufferWidth = 640;
const int kDefaultBufferHeight = 480;
}

GfxDeviceGL::GfxDeviceGL(GraphicsContextHandle context)
    : GfxDevice(kGfxRendererOpenGL), m_Context(context), m_Valid(true)
{
}

GfxDeviceGL::~GfxDeviceGL()
{
}

void GfxDeviceGL::BeginFrame()
{
    m_InsideFrame = true;
    ++m_Stats.framesBegun;
}

void GfxDeviceGL::EndFrame()
{
    if (!m_InsideFrame)
        return;
    glFlush();
    m_InsideFrame = false;
}

void GfxDeviceGL::PresentFrame()
{
    PresentContextGL(m_Context);
}

bool GfxDeviceGL::HandleInvalidState()
{
    m_Valid = ActivateGraphicsContext(m_Context);
    return m_Valid;
}

void GfxDeviceGL::FinishRendering()
{
    glFinish();
}

GfxDevice* CreateGLGfxDevice()
{
    GraphicsContextHandle context = GetMainGraphicsContext();
    if (!context.IsValid())
    {
        context = MakeNewContext(kDefaultBufferWidth, kDefaultBufferHeight);
        if (!context.IsValid())
            return nullptr;
        SetMainGraphicsContext(context);
    }
    if (!ActivateGraphicsContext(context))
        return nullptr;
    GetGraphicsCaps().InitGL();
    return KORVA_NEW(GfxDeviceGL, kMemGfxDevice)(context);
}
