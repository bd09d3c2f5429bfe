// Render textures on the OpenGL device: drawn into as the active target, resolved when
// anti-aliased, counted while created and released together.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGLTestFixture.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Serialize/SerializeTestUtility.h"

using SerializeTest::LogCapture;

namespace
{
// Draws into render textures on a live OpenGL device and checks the outcome by reading the
// textures back with raw GL calls, next to the active target, the viewport and the counters. A
// test describes a texture, lets SetActive or Create make its surfaces, draws, and usually makes
// the back buffer active before reading, because leaving an anti-aliased texture is what resolves
// it. Device capabilities, the window rectangle and the switch for render textures are shared
// state, so a test that changes one puts it back at its end.
class RenderTextureGL : public GfxDeviceGLTest
{
protected:
    // A 2D texture of the size, described and awoken; its surfaces are made on first use.
    static void Describe(RenderTexture& texture, int width, int height, int antiAliasing = 1, DepthBufferFormat depth = kDepthFormat24)
    {
        texture.SetWidth(width);
        texture.SetHeight(height);
        texture.SetAntiAliasing(antiAliasing);
        texture.SetDepthFormat(depth);
        // Waking comes after the setters because it corrects the description it finds, for example
        // by raising a zero width to one pixel.
        texture.AwakeFromLoad(kAwakeCreatedOrInstantiated);
    }

    std::vector<uint8_t> TexturePixels(const RenderTexture& texture)
    {
        // The engine's texture ID is mapped to the GL name first. This reads the sampled texture
        // and not the surface drawn into, so an anti-aliased texture shows only what has been
        // resolved so far.
        glBindTexture(GL_TEXTURE_2D, (GLuint)TextureIdMap::QueryNativeTexture(texture.GetTextureID()));
        // Four bytes per texel in RGBA order: texel (x, y) starts at (y * width + x) * 4, so
        // column 2 of row 8 in a 16 wide texture starts at byte 520.
        std::vector<uint8_t> pixels((size_t)texture.GetDataWidth() * texture.GetDataHeight() * 4);
        // Rows are packed without padding whatever alignment an earlier call left, which the index
        // arithmetic of the callers relies on.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        // The bind above went past the device, so the texture is unbound again before anything
        // else is drawn.
        device->UnbindObjects();
        return pixels;
    }
};
}

// Follows one texture through its whole life, once plain and once with four samples: made by
// activation, counted, drawn into, left, read and released.
TEST_F(RenderTextureGL, DrawnIntoAndReadAsATexture)
{
    const struct
    {
        const char* name;
        int antiAliasing;
        // Colour and depth take 1024 bytes each at 16 by 16, so 2048 for one sample and 8192 for
        // four. The texture that receives the resolved samples adds nothing to the expected
        // figure.
        int64_t bytes;
    } cases[] = {
        { "plain", 1, 16 * 16 * 4 + 16 * 16 * 4 },
        { "anti-aliased, resolved on leaving", 4, (16 * 16 * 4 + 16 * 16 * 4) * 4 },
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        RenderTexture texture(kMemBaseObject, kCreateOnMainThread);
        texture.SetWidth(16);
        texture.SetHeight(16);
        texture.SetAntiAliasing(row.antiAliasing);
        texture.AwakeFromLoad(kAwakeCreatedOrInstantiated);
        ASSERT_TRUE(RenderTexture::SetActive(&texture));
        EXPECT_EQ(RenderTexture::GetActive(), &texture);
        EXPECT_EQ(device->GetActiveRenderTexture(), &texture);
        // Exactly one is expected, so no surfaces may survive from the row before; the ReleaseAll
        // that ends each row sees to that.
        EXPECT_EQ(RenderTexture::GetCreatedRenderTextureCount(), 1);
        EXPECT_EQ(RenderTexture::GetCreatedRenderTextureBytes(), row.bytes);
        EXPECT_EQ(device->GetFrameStats().GetRenderTextureBytes(), row.bytes);

        device->SetViewport(0, 0, 16, 16);
        // Making the surfaces binds their textures; the quad is drawn untextured.
        device->UnbindObjects();
        ClearTo(0.0f, 0.0f, 0.0f, 1.0f);
        const float red[4] = { 1, 0, 0, 1 };
        // The quad covers the left half, columns 0 to 7. Column 2 must therefore read red and
        // column 13 must keep the black of the clear.
        DrawQuad(-1, -1, 0, 1, 0.0f, red);
        // Leaving the texture resolves the four samples, so this has to come before the pixels are
        // read.
        ASSERT_TRUE(RenderTexture::SetActive(nullptr));
        const std::vector<uint8_t> pixels = TexturePixels(texture);
        EXPECT_EQ(pixels[(8 * 16 + 2) * 4 + 0], 255);
        EXPECT_EQ(pixels[(8 * 16 + 13) * 4 + 0], 0);

        // Only the surfaces go: the texture object lives on, and the global count and the device
        // statistics must both fall back to zero.
        RenderTexture::ReleaseAll();
        EXPECT_FALSE(texture.IsCreated());
        EXPECT_EQ(RenderTexture::GetCreatedRenderTextureCount(), 0);
        EXPECT_EQ(device->GetFrameStats().GetRenderTextureBytes(), 0);
    }
}

// Release on the active texture must not leave the device drawing into surfaces that are gone, so
// the back buffer takes over.
TEST_F(RenderTextureGL, ActiveTexturesReleasedSwitchToTheBackBuffer)
{
    RenderTexture texture(kMemBaseObject, kCreateOnMainThread);
    texture.SetWidth(8);
    texture.SetHeight(8);
    ASSERT_TRUE(RenderTexture::SetActive(&texture));
    // Refused because the surfaces exist; the 8 that they were made with stays the reported width.
    texture.SetWidth(4);
    EXPECT_EQ(texture.GetDataWidth(), 8) << "sizes do not change while created";
    texture.Release();
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
    EXPECT_EQ(device->GetActiveRenderColorSurface(0).object, device->GetBackBufferColorSurface());

    // With the surfaces released the setter works again and stores the zero as it is. Waking would
    // raise it to 1, but it is not called here, so Create meets the zero and refuses it.
    texture.SetWidth(0);
    EXPECT_FALSE(texture.Create());
}

// Two ways of handling an oversized description: 3000 by 2000 is refused although half of it would
// fit, while 4096 by 4096 is halved to 2048 by 2048 and made.
TEST_F(RenderTextureGL, SizesBeyondTheDeviceLimitAreRefusedOrHalved)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    const int saved = caps.maxRenderTextureSize;
    // A fixed limit keeps the sizes below independent of what the device itself reports.
    caps.maxRenderTextureSize = 2048;
    {
        RenderTexture texture(kMemBaseObject, kCreateOnMainThread);
        texture.SetWidth(3000);
        texture.SetHeight(2000);
        LogCapture log;
        EXPECT_FALSE(texture.Create());
        EXPECT_NE(log.Stop().find("RenderTexture.Create failed: requested size is too large."), std::string::npos);
        EXPECT_FALSE(texture.IsCreated());
    }
    {
        RenderTexture texture(kMemBaseObject, kCreateOnMainThread);
        texture.SetWidth(4096);
        texture.SetHeight(4096);
        texture.SetDepthFormat(kDepthFormatNone);
        EXPECT_TRUE(texture.Create());
        // Halving changes the description itself, so the getters report the size that was made and
        // not the one asked for.
        EXPECT_EQ(texture.GetWidth(), 2048);
        EXPECT_EQ(texture.GetHeight(), 2048);
        texture.Release();
    }
    // The blocks above use EXPECT and not ASSERT, so a failed check still reaches this restore.
    caps.maxRenderTextureSize = saved;
}

TEST_F(RenderTextureGL, MemorySizeCountsColourAndDepthPerSample)
{
    RenderTexture texture(kMemBaseObject, kCreateOnMainThread);
    // The size comes from the description, as no surfaces exist yet: the default 256 by 256 takes
    // 262144 bytes for colour and the same for depth.
    EXPECT_EQ(texture.GetRuntimeMemorySize(), 524288u);
    texture.SetAntiAliasing(4);
    EXPECT_EQ(texture.GetRuntimeMemorySize(), 4u * 524288u);
}

// Each setter must refuse with its own message while the surfaces exist, and must leave the stored
// value alone.
TEST_F(RenderTextureGL, SettersRefuseCreatedTexturesWithTheirMessages)
{
    RenderTexture texture(kMemBaseObject, kCreateOnMainThread);
    texture.SetWidth(8);
    texture.SetHeight(8);
    {
        LogCapture log;
        texture.SetAntiAliasing(3);
        EXPECT_NE(log.Stop().find("Invalid antiAliasing value (must be 1, 2, 4 or 8)"), std::string::npos) << "checked before the created state";
    }
    ASSERT_TRUE(texture.Create());
    // All rows share one created texture, so each refusal has to leave it unchanged for the next.
    // Setting the width to the 8 it already has is still reported, unlike an unchanged sample
    // count. A sample count of 16 gets the message about the value, which shows that the value is
    // tested before the created state.
    const struct
    {
        const char* name;
        void (*change)(RenderTexture&);
        const char* message;
    } cases[] = {
        { "width, unchanged value", [](RenderTexture& t) { t.SetWidth(8); }, "Resizing of render texture that is loaded not supported!" },
        { "height", [](RenderTexture& t) { t.SetHeight(4); }, "Resizing of render texture that is loaded not supported!" },
        { "colour format", [](RenderTexture& t) { t.SetColorFormat(kRTFormatARGBHalf); }, "Changing format of render texture that is loaded not supported!" },
        { "depth format", [](RenderTexture& t) { t.SetDepthFormat(kDepthFormat16); }, "Setting depth of render texture that is loaded not supported!" },
        { "anti-aliasing", [](RenderTexture& t) { t.SetAntiAliasing(2); }, "Setting anti-aliasing of already created render texture is not supported!" },
        { "invalid anti-aliasing", [](RenderTexture& t) { t.SetAntiAliasing(16); }, "Invalid antiAliasing value (must be 1, 2, 4 or 8)" },
        { "dimension", [](RenderTexture& t) { t.SetDimension(kTexDimCUBE); }, "Setting dimension of already created render texture is not supported!" },
        { "mip map", [](RenderTexture& t) { t.SetMipMap(true); }, "Setting mipmap mode of render texture that is loaded not supported!" },
        { "mip generation", [](RenderTexture& t) { t.SetGenerateMips(false); }, "Can't change mipmap generation of already created RenderTexture" },
        { "sRGB", [](RenderTexture& t) { t.SetSRGBReadWrite(true); }, "Changing srgb mode of render texture that is loaded not supported!" },
    };
    for (const auto& row : cases)
    {
        // A fresh capture for each row keeps a message logged by one row from satisfying the next,
        // as width and height share the same text.
        LogCapture log;
        row.change(texture);
        EXPECT_NE(log.Stop().find(row.message), std::string::npos) << row.name;
    }
    // The refused height of 4 and sample count of 2 were not stored behind the message.
    EXPECT_EQ(texture.GetHeight(), 8);
    EXPECT_EQ(texture.GetAntiAliasing(), 1);
    {
        LogCapture log;
        texture.SetAntiAliasing(1);
        EXPECT_EQ(log.Stop(), "") << "an unchanged value is no change";
    }
    texture.Release();
}

TEST_F(RenderTextureGL, ReleasingTheActiveTextureIsReported)
{
    RenderTexture texture(kMemBaseObject, kCreateOnMainThread);
    texture.SetWidth(8);
    texture.SetHeight(8);
    ASSERT_TRUE(RenderTexture::SetActive(&texture));
    // Capturing starts after activation, so the message found can only come from Release, which
    // reports the misuse and still completes.
    LogCapture log;
    texture.Release();
    EXPECT_NE(log.Stop().find("Releasing render texture that is set to be RenderTexture.active!"), std::string::npos);
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
}

// Each cube face and each mip level is a target of its own; reading them back one by one shows
// where the clears landed.
TEST_F(RenderTextureGL, CubeFacesAndMipLevelsAreDrawnIntoSeparately)
{
    {
        RenderTexture cube(kMemBaseObject, kCreateOnMainThread);
        cube.SetWidth(8);
        cube.SetHeight(8);
        cube.SetDimension(kTexDimCUBE);
        cube.SetDepthFormat(kDepthFormatNone);
        for (int face = 0; face < 6; ++face)
        {
            // Only the first activation has to report a change. For the later faces either result
            // passes, and the colours read back below decide whether the switch took place.
            ASSERT_TRUE(RenderTexture::SetActive(&cube, 0, (CubemapFace)face) || face > 0);
            device->SetViewport(0, 0, 8, 8);
            // Every face gets its own red, in steps of 51: face 2 is cleared to 0.4 and reads 102.
            // A clear that reached the wrong face would show up as the wrong step.
            ClearTo(face / 5.0f, 0.0f, 0.0f, 1.0f);
        }
        RenderTexture::SetActive(nullptr);
        glBindTexture(GL_TEXTURE_CUBE_MAP, (GLuint)TextureIdMap::QueryNativeTexture(cube.GetTextureID()));
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        for (int face = 0; face < 6; ++face)
        {
            std::vector<uint8_t> pixels(8 * 8 * 4);
            glGetTexImage(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            EXPECT_NEAR(pixels[0], face * 51, 1) << face;
        }
        device->UnbindObjects();
        cube.Release();
    }
    {
        RenderTexture texture(kMemBaseObject, kCreateOnMainThread);
        texture.SetWidth(16);
        texture.SetHeight(16);
        texture.SetDepthFormat(kDepthFormatNone);
        texture.SetMipMap(true);
        // The depth buffer had to be removed first, because manual generation is refused for a
        // mipmapped texture that has one. With generation on, level 1 could be overwritten by a
        // chain made from level 0, which is not drawn into here.
        texture.SetGenerateMips(false);
        ASSERT_TRUE(RenderTexture::SetActive(&texture, 1));
        // Level 1 of a 16 by 16 texture is 8 by 8, which also sizes the buffer for the readback.
        device->SetViewport(0, 0, 8, 8);
        ClearTo(0.0f, 1.0f, 0.0f, 1.0f);
        RenderTexture::SetActive(nullptr);
        glBindTexture(GL_TEXTURE_2D, (GLuint)TextureIdMap::QueryNativeTexture(texture.GetTextureID()));
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        std::vector<uint8_t> pixels(8 * 8 * 4);
        glGetTexImage(GL_TEXTURE_2D, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        EXPECT_EQ(pixels[1], 255) << "level 1 was drawn into";
        device->UnbindObjects();
        texture.Release();
    }
}

// The first activation sets the viewport to the full 16 by 8 texture; a repeated one returns false
// and must not touch it.
TEST_F(RenderTextureGL, ActivatingTheSameTextureAgainChangesNothing)
{
    RenderTexture texture(kMemBaseObject, kCreateOnMainThread);
    texture.SetWidth(16);
    texture.SetHeight(8);
    ASSERT_TRUE(RenderTexture::SetActive(&texture));
    int viewport[4] = {};
    device->GetViewport(viewport);
    EXPECT_EQ(viewport[2], 16);
    EXPECT_EQ(viewport[3], 8);
    // A viewport that differs from the texture size works as a marker: a second activation that
    // did its full work would put 16 back.
    device->SetViewport(0, 0, 4, 4);
    EXPECT_FALSE(RenderTexture::SetActive(&texture));
    device->GetViewport(viewport);
    EXPECT_EQ(viewport[2], 4) << "the viewport stays";
    EXPECT_TRUE(RenderTexture::SetActive(nullptr));
    texture.Release();
}

TEST_F(RenderTextureGL, ForcedResolveOfTheSameAntiAliasedTexture)
{
    RenderTexture texture(kMemBaseObject, kCreateOnMainThread);
    Describe(texture, 16, 16, 4);
    ASSERT_TRUE(RenderTexture::SetActive(&texture));
    ASSERT_TRUE(texture.GetResolvedColorSurfaceHandle() != texture.GetColorSurfaceHandle()) << "samples and texture are separate surfaces";
    device->SetViewport(0, 0, 16, 16);
    ClearTo(0.0f, 0.0f, 1.0f, 1.0f);
    // The result tells only whether the target changed, so it is false here even though the flag
    // makes the samples resolve.
    EXPECT_FALSE(RenderTexture::SetActive(&texture, 0, kCubeFaceUnknown, RenderTexture::kActivateForceResolve));
    // Read while the texture is still active, so the blue cannot come from the resolve that
    // happens on leaving.
    EXPECT_EQ(TexturePixels(texture)[2], 255) << "resolved although the target stayed";
    RenderTexture::SetActive(nullptr);
    texture.Release();
}

TEST_F(RenderTextureGL, MultipleColourTargetsAreDrawnTogether)
{
    if (GetGraphicsCaps().maxMRTs < 2)
        GTEST_SKIP() << "one colour target only";
    RenderTexture first(kMemBaseObject, kCreateOnMainThread);
    RenderTexture second(kMemBaseObject, kCreateOnMainThread);
    Describe(first, 8, 8);
    // The second texture needs no depth, as one depth surface, that of the first, serves both
    // colour targets.
    Describe(second, 8, 8, 1, kDepthFormatNone);
    // The surfaces are made explicitly because their handles are taken below, before any
    // activation could create them on demand.
    ASSERT_TRUE(first.Create());
    ASSERT_TRUE(second.Create());
    RenderSurfaceHandle colors[2] = { first.GetColorSurfaceHandle(), second.GetColorSurfaceHandle() };
    ASSERT_TRUE(RenderTexture::SetActive(2, colors, first.GetDepthSurfaceHandle(), &first));
    EXPECT_EQ(device->GetActiveRenderColorSurface(1), second.GetColorSurfaceHandle());
    int viewport[4] = {};
    device->GetViewport(viewport);
    EXPECT_EQ(viewport[2], 8);
    // Yellow sets red and green and leaves blue at zero, so the second texture is told apart from
    // one that is white or was left untouched.
    ClearTo(1.0f, 1.0f, 0.0f, 1.0f);
    RenderTexture::SetActive(nullptr);
    EXPECT_EQ(TexturePixels(first)[0], 255);
    EXPECT_EQ(TexturePixels(second)[1], 255) << "the second target was cleared too";
    EXPECT_EQ(TexturePixels(second)[2], 0);
}

// The texture grabbed into is blue and the source green, so every texel shows whether it was
// copied.
TEST_F(RenderTextureGL, GrabPixelsCopiesTheClippedRectangleOfTheCurrentTarget)
{
    RenderTexture source(kMemBaseObject, kCreateOnMainThread);
    RenderTexture grabbed(kMemBaseObject, kCreateOnMainThread);
    Describe(source, 16, 16);
    Describe(grabbed, 16, 16);
    ASSERT_TRUE(RenderTexture::SetActive(&grabbed));
    ClearTo(0.0f, 0.0f, 1.0f, 1.0f);
    ASSERT_TRUE(RenderTexture::SetActive(&source));
    ClearTo(0.0f, 1.0f, 0.0f, 1.0f);
    device->GetFrameStats().BeginFrameStats();
    // The baseline is taken after both activations, so the difference below holds only what
    // GrabPixels adds: one render texture switch, though the active target stays the same.
    const int switches = device->GetFrameStats().GetStateStats().renderTexture;
    // A negative x shortens the width: 12 columns from x = 0 arrive at the left of the texture.
    grabbed.GrabPixels(-4, 0, 16, 16);
    EXPECT_EQ(device->GetFrameStats().GetStateStats().renderTexture, switches + 1);
    device->GetFrameStats().EndClientFrameStats();
    RenderTexture::SetActive(nullptr);
    const std::vector<uint8_t> pixels = TexturePixels(grabbed);
    EXPECT_EQ(pixels[(8 * 16 + 11) * 4 + 1], 255) << "column 11 was grabbed";
    EXPECT_EQ(pixels[(8 * 16 + 12) * 4 + 2], 255) << "column 12 kept its blue";
}

TEST_F(RenderTextureGL, TheDepthSurfaceIsSampledUnderItsOwnTextureID)
{
    {
        RenderTexture texture(kMemBaseObject, kCreateOnMainThread);
        Describe(texture, 8, 8);
        ASSERT_TRUE(RenderTexture::SetActive(&texture));
        EXPECT_TRUE(texture.IsDepthTextureUsed());
        // Depth is cleared to 0.25, a value that neither an empty nor a fully cleared depth buffer
        // would hold by chance.
        const float black[4] = { 0, 0, 0, 0 };
        device->Clear(1 | 2 | 4, black, 0.25f, 0);
        RenderTexture::SetActive(nullptr);
        glBindTexture(GL_TEXTURE_2D, (GLuint)TextureIdMap::QueryNativeTexture(texture.GetDepthTextureID()));
        std::vector<float> depth(8 * 8);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // The depth texture is read as floats, one per texel; index 27 is column 3 of row 3.
        glGetTexImage(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
        device->UnbindObjects();
        EXPECT_NEAR(depth[27], 0.25f, 0.001f);
    }
    {
        RenderTexture texture(kMemBaseObject, kCreateOnMainThread);
        Describe(texture, 8, 8, 4);
        ASSERT_TRUE(texture.Create());
        EXPECT_FALSE(texture.IsDepthTextureUsed()) << "multisampled depth stays a renderbuffer";
    }
}

TEST_F(RenderTextureGL, CreateRefusesWhatTheDeviceCannotDo)
{
    // Every row starts from a valid 32 by 32 texture and breaks one thing, either in the
    // description or in the capabilities. The depth cube is refused with the cube message although
    // no capability was taken away.
    const struct
    {
        const char* name;
        void (*describe)(RenderTexture&);
        void (*limit)(GraphicsCaps&);
        const char* message;
    } cases[] = {
        { "no size", [](RenderTexture& t) { t.SetWidth(0); }, [](GraphicsCaps&) {}, "RenderTexture.Create failed: width & height must be larger than 0" },
        { "unequal cube", [](RenderTexture& t) { t.SetDimension(kTexDimCUBE); t.SetHeight(16); }, [](GraphicsCaps&) {}, "RenderTexture.Create failed: cube maps must be power of two and width must match height" },
        { "format", [](RenderTexture& t) { t.SetColorFormat(kRTFormatARGBHalf); }, [](GraphicsCaps& c) { c.supportsRenderTextureFormat[kRTFormatARGBHalf] = false; }, "RenderTexture.Create failed: format unsupported." },
        { "non-power-of-two", [](RenderTexture& t) { t.SetWidth(24); }, [](GraphicsCaps& c) { c.npotRT = 0; }, "RenderTexture.Create failed: non-power-of-two sizes not supported." },
        { "depth cube", [](RenderTexture& t) { t.SetDimension(kTexDimCUBE); t.SetColorFormat(kRTFormatDepth); }, [](GraphicsCaps&) {}, "RenderTexture.Create failed: cubemap not supported." },
        { "cube", [](RenderTexture& t) { t.SetDimension(kTexDimCUBE); }, [](GraphicsCaps& c) { c.hasRenderToCubemap = false; }, "RenderTexture.Create failed: cubemap not supported." },
        { "volume", [](RenderTexture& t) { t.SetDimension(kTexDim3D); t.SetVolumeDepth(4); }, [](GraphicsCaps& c) { c.hasRenderTo3DTexture = false; }, "RenderTexture.Create failed: volume texture not supported." },
    };
    for (const auto& row : cases)
    {
        // The whole structure is copied because the rows change different fields of it; it is
        // written back before the next row.
        const GraphicsCaps saved = GetGraphicsCaps();
        row.limit(GetGraphicsCaps());
        RenderTexture texture(kMemBaseObject, kCreateOnMainThread);
        texture.SetWidth(32);
        texture.SetHeight(32);
        // The texture is not woken after this. Waking would repair some of these descriptions,
        // such as the zero width or the unequal cube, and Create would have nothing to refuse.
        row.describe(texture);
        LogCapture log;
        EXPECT_FALSE(texture.Create()) << row.name;
        EXPECT_NE(log.Stop().find(row.message), std::string::npos) << row.name;
        // A refusal must leave no surface behind, neither colour nor depth.
        EXPECT_FALSE(texture.IsCreated()) << row.name;
        GetGraphicsCaps() = saved;
    }
}

TEST_F(RenderTextureGL, SwitchedOffRenderTexturesLoseTheirSurfacesAndDrawToTheBackBuffer)
{
    RenderTexture texture(kMemBaseObject, kCreateOnMainThread);
    Describe(texture, 8, 8);
    ASSERT_TRUE(RenderTexture::SetActive(&texture));
    {
        LogCapture log;
        RenderTexture::SetEnabled(false);
        EXPECT_EQ(log.Stop().find("Releasing render texture that is set to be RenderTexture.active!"), std::string::npos) << "the back buffer was made active first";
    }
    EXPECT_FALSE(RenderTexture::IsEnabled());
    EXPECT_FALSE(texture.IsCreated());
    EXPECT_EQ(RenderTexture::GetCreatedRenderTextureCount(), 0);
    {
        LogCapture log;
        EXPECT_FALSE(texture.Create());
        EXPECT_EQ(EnsureRenderTextureIsCreated(&texture), nullptr);
        EXPECT_EQ(log.Stop(), "") << "unavailable render textures fail silently";
    }
    // Activating a texture while the switch is off falls back to the back buffer. The result is
    // ignored, since that target is already active.
    RenderTexture::SetActive(&texture);
    EXPECT_EQ(device->GetActiveRenderColorSurface(0).object, device->GetBackBufferColorSurface());
    // The switch is global and has to be on again for later tests. It does not bring surfaces back
    // by itself; the next use makes them.
    RenderTexture::SetEnabled(true);
    EXPECT_EQ(EnsureRenderTextureIsCreated(&texture), &texture);
    texture.Release();
}

TEST_F(RenderTextureGL, TheBackBufferGetsTheWindowRectangleAndKeepViewportKeepsIt)
{
    RenderTexture texture(kMemBaseObject, kCreateOnMainThread);
    Describe(texture, 16, 8);
    const Rectf savedWindow = GetRenderManager().GetWindowRect();
    // The offset origin and the odd size cannot be mistaken for the 16 by 8 viewport of the
    // texture.
    GetRenderManager().SetWindowRect(Rectf(2.0f, 3.0f, 40.0f, 30.0f));
    // The texture goes first because activating a back buffer that is already active would leave
    // the viewport alone and never apply the window rectangle.
    ASSERT_TRUE(RenderTexture::SetActive(&texture));
    ASSERT_TRUE(RenderTexture::SetActive(nullptr));
    int viewport[4] = {};
    device->GetViewport(viewport);
    EXPECT_EQ(viewport[0], 2);
    EXPECT_EQ(viewport[1], 3);
    EXPECT_EQ(viewport[2], 40);
    EXPECT_EQ(viewport[3], 30);
    // Without the flag this activation would set the viewport to the texture's 16 by 8.
    ASSERT_TRUE(RenderTexture::SetActive(&texture, 0, kCubeFaceUnknown, RenderTexture::kActivateKeepViewport));
    device->GetViewport(viewport);
    EXPECT_EQ(viewport[2], 40) << "kept";
    RenderTexture::SetActive(nullptr);
    GetRenderManager().SetWindowRect(savedWindow);
    texture.Release();
}

TEST_F(RenderTextureGL, ReleasingAllThroughTheDeviceReloadKeepsTheTextures)
{
    RenderTexture texture(kMemBaseObject, kCreateOnMainThread);
    Describe(texture, 8, 8);
    ASSERT_TRUE(texture.Create());
    // The device drops the surfaces while the object keeps its description, which is all that the
    // next activation needs to make them again.
    device->CommonReloadResources(GfxDevice::kReleaseRenderTextures);
    EXPECT_FALSE(texture.IsCreated());
    EXPECT_TRUE(RenderTexture::SetActive(&texture)) << "made again on its next use";
    EXPECT_TRUE(texture.IsCreated());
    RenderTexture::SetActive(nullptr);
    texture.Release();
}
