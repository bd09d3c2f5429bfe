// The OpenGL device on a headless context: creation, an empty frame, the capability record read
// from the driver, and the GPU support test's reasons in their order.
#include <gtest/gtest.h>

#include <string>

#include "PlatformDependent/Linux/GraphicsContextEGL.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

// Two separate subjects: the first test takes the global device through its whole life, from
// creation through one frame to the release of the device and its contexts, and so needs a working
// OpenGL driver. The second fills GraphicsCaps records by hand and calls only their support check,
// so its results do not depend on the GPU of the machine it runs on.
TEST(GfxDeviceGL, CreatedWithoutADisplayItDrawsAnEmptyFrameAndIsReleased)
{
    // Set ahead of InitializeGfxDevice, so that the mode is already in place when the device is
    // created.
    g_ForcedGfxThreadingMode = kGfxThreadingModeDirect;
    ASSERT_TRUE(InitializeGfxDevice());
    ASSERT_TRUE(IsGfxDevice());
    GfxDevice& device = GetGfxDevice();
    EXPECT_EQ(device.GetRenderer(), kGfxRendererOpenGL);
    EXPECT_EQ(device.GetPresentMode(), GfxDevice::kPresentBeforeUpdate);
    EXPECT_TRUE(device.IsThreadable());
    EXPECT_TRUE(device.UsesOpenGLTextureCoords());
    EXPECT_TRUE(device.HasFramebufferStencil());
    EXPECT_EQ(device.GetMaxBufferedFrames(), -1);
    EXPECT_TRUE(device.IsValidState());

    const GraphicsCaps& caps = GetGraphicsCaps();
    // Versions are held as major * 10 + minor, so 20 is OpenGL 2.0; the table in the next test
    // pairs 11 with the text "OpenGL 1.1" in the same way.
    EXPECT_GE(caps.glVersion, 20);
    EXPECT_FALSE(caps.rendererString.empty());
    EXPECT_EQ(caps.CheckGPUSupported(), "");

    device.BeginFrame();
    EXPECT_TRUE(device.IsInsideFrame());
    device.EndFrame();
    EXPECT_FALSE(device.IsInsideFrame());
    device.PresentFrame();
    device.FinishRendering();

    // OpenGL never loses its device: invalidation only forgets the shadowed state.
    device.InvalidateState();
    EXPECT_TRUE(device.IsValidState());
    EXPECT_TRUE(device.HandleInvalidState());

    // Torn down from the top: the device first, then the main context, and the master context
    // last.
    DestroyGfxDevice();
    EXPECT_FALSE(IsGfxDevice());
    DestroyMainContextGL();
    CleanupMasterContext();
    EXPECT_FALSE(IsMasterGraphicsContextValid());
}

TEST(GraphicsCaps, UnsupportedGPUsAreRefusedWithTheFirstFailingReason)
{
    // Each name has a space on both sides, the first and last included, so a search for a name
    // together with its spaces can match anywhere in the list. The rows below keep that form.
    const char* const kAll = " GL_ARB_vertex_program GL_ARB_fragment_program GL_ARB_vertex_buffer_object GL_ARB_multitexture GL_ARB_texture_cube_map GL_ARB_texture_env_dot3 ";
    // The rows follow the order of the checks: version, GLSL, programs, vertex buffers,
    // multitexture, cube maps, dot3. The "1.2 without multitexture" row also lacks cube maps and
    // dot3, yet expects only the multitexture reason, which pins down that the first failure is
    // the one reported.
    const struct
    {
        const char* name;
        int glVersion;
        bool hasGLSL;
        std::string extensions;
        const char* reason;
    } cases[] = {
        { "everything present", 21, true, kAll, "" },
        { "version 1.1", 11, true, kAll, "OpenGL 1.2 is required. Your GPU (Test GPU) only supports OpenGL 1.1" },
        { "no GLSL", 20, false, kAll, "OpenGL GLSL support is required. Your GPU (Test GPU) does not support it" },
        { "no fragment programs", 20, true, " GL_ARB_vertex_program ", "OpenGL vertex/fragment program support is required. Your GPU (Test GPU) does not support it" },
        { "1.4 without vertex buffers", 14, true, " GL_ARB_vertex_program GL_ARB_fragment_program ", "OpenGL vertex buffer support is required. Your GPU (Test GPU) does not support it" },
        { "1.5 needs no vertex buffer extension", 15, true, " GL_ARB_vertex_program GL_ARB_fragment_program ", "" },
        { "1.2 without multitexture", 12, true, " GL_ARB_vertex_program GL_ARB_fragment_program GL_ARB_vertex_buffer_object ", "OpenGL multitexture support is required. Your GPU (Test GPU) does not support it" },
        { "1.2 without cube maps", 12, true, " GL_ARB_vertex_program GL_ARB_fragment_program GL_ARB_vertex_buffer_object GL_ARB_multitexture ", "OpenGL cubemap support is required. Your GPU (Test GPU) does not support it" },
        { "1.2 without dot3", 12, true, " GL_ARB_vertex_program GL_ARB_fragment_program GL_ARB_vertex_buffer_object GL_ARB_multitexture GL_ARB_texture_cube_map ", "OpenGL dot3 combiner support is required. Your GPU (Test GPU) does not support it" },
    };
    for (const auto& row : cases)
    {
        // A new record for each row, with just the fields the row varies and the GPU name that the
        // messages quote.
        GraphicsCaps caps;
        caps.rendererString = "Test GPU";
        caps.glVersion = row.glVersion;
        caps.hasGLSL = row.hasGLSL;
        caps.extensions = row.extensions;
        EXPECT_EQ(caps.CheckGPUSupported(), row.reason) << row.name;
    }
}
