// Renderer facts from GLX_MESA_query_renderer. Mesa answers all ones for the ids of a renderer
// without a PCI device (the software renderers): those count as not found.
#include "PlatformDependent/Linux/GraphicsRendererInfo.h"

#include <GL/glx.h>
#include <GL/glxext.h>

namespace
{
// Both PCI ids pass through here: 0x1234 stays 0x1234, while 0xFFFFFFFF becomes 0 instead of the
// -1 a plain cast would give.
int PCIIdOrZero(unsigned int value)
{
    return value == 0xFFFFFFFFu ? 0 : (int)value;
}
}

GraphicsPlatformFacts QueryGraphicsPlatformFacts()
{
    GraphicsPlatformFacts facts;
    facts.osVersion = kGraphicsOSVersion;
    // The query below asks about the current context, so without one the facts go back with only
    // the system version filled in.
    if (glXGetCurrentContext() == nullptr)
        return facts;
    PFNGLXQUERYCURRENTRENDERERINTEGERMESAPROC queryRenderer =
        (PFNGLXQUERYCURRENTRENDERERINTEGERMESAPROC)glXGetProcAddressARB((const GLubyte*)"glXQueryCurrentRendererIntegerMESA");
    if (queryRenderer == nullptr)
        return facts;
    unsigned int vendor = 0;
    unsigned int device = 0;
    unsigned int accelerated = 0;
    unsigned int videoMemoryMB = 0;
    if (queryRenderer(GLX_RENDERER_VENDOR_ID_MESA, &vendor))
        facts.vendorID = PCIIdOrZero(vendor);
    if (queryRenderer(GLX_RENDERER_DEVICE_ID_MESA, &device))
        facts.rendererID = PCIIdOrZero(device);
    // Both answers are needed before a renderer is recorded; if either fails, the list stays empty
    // and the success flag is not set here.
    if (queryRenderer(GLX_RENDERER_ACCELERATED_MESA, &accelerated) && queryRenderer(GLX_RENDERER_VIDEO_MEMORY_MESA, &videoMemoryMB))
    {
        GraphicsPlatformFacts::Renderer renderer;
        renderer.accelerated = accelerated != 0;
        // Widened before multiplying: 8192 MB is 2^33 bytes, which 32-bit arithmetic would wrap to
        // 0.
        renderer.videoMemoryBytes = (uint64_t)videoMemoryMB * 1024 * 1024;
        facts.renderers.push_back(renderer);
        facts.rendererQuerySucceeded = true;
    }
    return facts;
}
