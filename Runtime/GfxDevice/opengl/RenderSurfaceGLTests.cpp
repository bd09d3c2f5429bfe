// Render surfaces on Mesa's software renderer: drawing into colour and depth surfaces through the
// shared framebuffer, anti-aliased storage and its resolve, cube faces, the active-target record
// and destruction of active surfaces.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/opengl/GfxDeviceGLTestFixture.h"
#include "Runtime/GfxDevice/opengl/RenderSurfaceGL.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Lines the device logged, in order, for SurfaceLogCount to search. It is a global because the log
// handler is a plain function without a context argument, so SetUp must empty it before each test.
std::vector<std::string> gSurfaceLog;

bool CaptureSurfaceLog(LogType, const char* format, va_list args)
{
    char line[1024];
    vsnprintf(line, sizeof(line), format, args);
    gSurfaceLog.push_back(line);
    return true;
}

// Counts the lines that contain the text, not its occurrences: a line holding it twice adds 1.
// Tests compare with an exact number, which catches a repeated warning as well as a missing one.
int SurfaceLogCount(const std::string& text)
{
    int count = 0;
    for (const std::string& line : gSurfaceLog)
        count += line.find(text) != std::string::npos ? 1 : 0;
    return count;
}

// A test makes surfaces with ColorSurface and DepthSurface, makes them the target with SetTarget,
// draws, goes back to the window with SetBackBuffer and then reads the texture with TexturePixels.
class RenderSurfaceGL : public GfxDeviceGLTest
{
protected:
    // The log is emptied before the handler goes in, so lines of an earlier test cannot count in
    // this one. A failed ASSERT here makes gtest skip the test body, so no test runs without
    // render-to-texture support.
    void SetUp() override
    {
        GfxDeviceGLTest::SetUp();
        gSurfaceLog.clear();
        SetLogEntryHandler(CaptureSurfaceLog);
        ASSERT_TRUE(GetGraphicsCaps().hasRenderToTexture);
    }
    void TearDown() override
    {
        // The back buffer becomes the target while the device still exists, so no surface of the
        // test stays active into the base teardown. The handler is removed before that teardown,
        // so its messages are not captured.
        SetBackBuffer();
        SetLogEntryHandler(nullptr);
        GfxDeviceGLTest::TearDown();
    }

    // Without a texture the ID is 0 and the surface gets a renderbuffer, which TexturePixels
    // cannot read; its content must first be resolved into a surface with a texture.
    RenderSurfaceHandle ColorSurface(int size, int samples = 1, TextureDimension dim = kTexDim2D, bool withTexture = true, unsigned int flags = 0)
    {
        const TextureID texture = withTexture ? device->CreateTextureID() : 0;
        return device->CreateRenderColorSurface(texture, size, size, samples, 0, dim, kRTFormatARGB32, flags);
    }

    RenderSurfaceHandle DepthSurface(int size, int samples = 1, bool withTexture = false)
    {
        const TextureID texture = withTexture ? device->CreateTextureID() : 0;
        return device->CreateRenderDepthSurface(texture, size, size, samples, kTexDim2D, kDepthFormat24, 0);
    }

    void SetTarget(RenderSurfaceHandle color, RenderSurfaceHandle depth, CubemapFace face = kCubeFaceUnknown)
    {
        device->SetRenderTargets(1, &color, depth, 0, face);
    }

    void SetBackBuffer()
    {
        RenderSurfaceHandle color(device->GetBackBufferColorSurface());
        device->SetRenderTargets(1, &color, RenderSurfaceHandle(device->GetBackBufferDepthSurface()), 0, kCubeFaceUnknown);
    }

    // Reads level 0 back as tightly packed RGBA bytes, so channel c of pixel (x, y) is at (y *
    // size + x) * 4 + c. size must be the real edge length of the texture, since glGetTexImage
    // writes the whole level whatever the vector holds. For a cube map the target names one face.
    std::vector<uint8_t> TexturePixels(TextureID texture, GLenum target = GL_TEXTURE_2D, int size = 8)
    {
        glBindTexture(target == GL_TEXTURE_2D ? GL_TEXTURE_2D : GL_TEXTURE_CUBE_MAP, (GLuint)TextureIdMap::QueryNativeTexture(texture));
        std::vector<uint8_t> pixels((size_t)size * size * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(target, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        device->UnbindObjects();
        return pixels;
    }
};
}

TEST_F(RenderSurfaceGL, ColourAndDepthSurfacesAreDrawnIntoAndReadBack)
{
    RenderSurfaceHandle color = ColorSurface(8);
    RenderSurfaceHandle depth = DepthSurface(8);
    ASSERT_TRUE(color.IsValid());
    ASSERT_TRUE(depth.IsValid());
    SetTarget(color, depth);
    EXPECT_EQ(device->GetActiveRenderColorSurface(0), color);
    EXPECT_EQ(device->GetActiveRenderDepthSurface(), depth);
    glBindFramebuffer(GL_FRAMEBUFFER, device->GetState().m_SharedFBO);
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), (GLenum)GL_FRAMEBUFFER_COMPLETE);

    device->SetViewport(0, 0, 8, 8);
    ClearTo(0.0f, 0.0f, 1.0f, 1.0f);
    // A near red quad, then a far green one that the depth test rejects.
    device->SetDepthState(Depth(4, 1));
    // The red quad covers the left half only and the green one the full width, so without a
    // working depth test green, drawn last, would cover column 1 as well.
    const float red[4] = { 1, 0, 0, 1 }, green[4] = { 0, 1, 0, 1 };
    DrawQuad(-1, -1, 0, 1, 0.5f, red);
    DrawQuad(-1, -1, 1, 1, -0.5f, green);
    device->FinishRendering();
    ExpectPixel(1, 4, 1, 0, 0, 1, "near quad kept over far one");
    ExpectPixel(6, 4, 0, 1, 0, 1, "far quad where nothing was nearer");

    SetBackBuffer();
    // Row 4, column 1 starts at byte 132, the red of the near quad; column 6 starts at byte 152,
    // and its green is byte 153. The same two pixels were checked in the framebuffer, so this
    // shows that the drawing reached the texture itself.
    const std::vector<uint8_t> pixels = TexturePixels(color.object->textureID);
    EXPECT_EQ(pixels[(4 * 8 + 1) * 4 + 0], 255);
    EXPECT_EQ(pixels[(4 * 8 + 6) * 4 + 1], 255);
    device->DestroyRenderSurface(color);
    device->DestroyRenderSurface(depth);
    EXPECT_FALSE(color.IsValid());
}

TEST_F(RenderSurfaceGL, AntiAliasedStorageTakesTheMostSamplesAndResolves)
{
    // maxSamples overrides the device limit for the row: a request of 8 is lowered to 4 or 2,
    // while 0 and 1 must give plain storage, which GL reports as 0 samples.
    const struct
    {
        const char* name;
        int requested;
        int maxSamples;
        int expected;
    } cases[] = {
        { "8 with at most 4 tries 4 first", 8, 4, 4 },
        { "8 with at most 2", 8, 2, 2 },
        { "0 is no anti-aliasing", 0, 4, 0 },
        { "1 is no anti-aliasing", 1, 4, 0 },
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        GetGraphicsCaps().maxSamples = row.maxSamples;
        RenderSurfaceHandle buffer = ColorSurface(8, row.requested, kTexDim2D, false);
        ASSERT_TRUE(buffer.IsValid());
        RenderColorSurfaceGL* surface = static_cast<RenderColorSurfaceGL*>(buffer.object);
        ASSERT_NE(surface->m_ColorBuffer, 0u);
        glBindRenderbuffer(GL_RENDERBUFFER, surface->m_ColorBuffer);
        GLint samples = -1, width = 0;
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &samples);
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &width);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        // The driver may round a sample count up to one it supports, never down.
        if (row.expected == 0)
            EXPECT_EQ(samples, 0);
        else
            EXPECT_GE(samples, row.expected);
        EXPECT_LE(samples, 4);
        EXPECT_EQ(width, 8);

        SetTarget(buffer, RenderSurfaceHandle());
        device->SetViewport(0, 0, 8, 8);
        ClearTo(0.0f, 0.0f, 0.0f, 1.0f);
        const float yellow[4] = { 1, 1, 0, 1 };
        // The quad ends at clip x 0, the edge between columns 3 and 4 of 8, so no pixel is partly
        // covered and the resolved values are exactly 255 or 0.
        DrawQuad(-1, -1, 0, 1, 0.0f, yellow);
        // Anti-aliased storage cannot be read through glGetTexImage, so a plain texture surface
        // takes the resolve. The rows with plain storage go the same way and expect the same
        // pixels.
        RenderSurfaceHandle resolved = ColorSurface(8);
        device->ResolveColorSurface(buffer, resolved);
        SetBackBuffer();
        const std::vector<uint8_t> pixels = TexturePixels(resolved.object->textureID);
        EXPECT_EQ(pixels[(3 * 8 + 1) * 4 + 0], 255);
        EXPECT_EQ(pixels[(3 * 8 + 1) * 4 + 1], 255);
        EXPECT_EQ(pixels[(3 * 8 + 6) * 4 + 0], 0);
        device->DestroyRenderSurface(resolved);
        device->DestroyRenderSurface(buffer);
    }
}

TEST_F(RenderSurfaceGL, CubeFacesOutOfRangeAttachTheEndFaces)
{
    // GL orders the faces +X, -X, +Y, -Y, +Z, -Z. Face 7 lies past the last and must end at -Z,
    // the unknown face must end at +X, and PY shows that a face in range is kept.
    const struct
    {
        CubemapFace face;
        GLenum expected;
    } cases[] = {
        { (CubemapFace)7, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z },
        { kCubeFaceUnknown, GL_TEXTURE_CUBE_MAP_POSITIVE_X },
        { kCubeFacePY, GL_TEXTURE_CUBE_MAP_POSITIVE_Y },
    };
    RenderSurfaceHandle cube = ColorSurface(8, 1, kTexDimCUBE);
    ASSERT_TRUE(cube.IsValid());
    for (const auto& row : cases)
    {
        SetTarget(cube, RenderSurfaceHandle(), row.face);
        glBindFramebuffer(GL_FRAMEBUFFER, device->GetState().m_SharedFBO);
        GLint face = 0;
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_CUBE_MAP_FACE, &face);
        EXPECT_EQ((GLenum)face, row.expected) << row.face;
    }
    // What is drawn lands in the attached face only.
    SetTarget(cube, RenderSurfaceHandle(), (CubemapFace)7);
    device->SetViewport(0, 0, 8, 8);
    ClearTo(1.0f, 0.0f, 1.0f, 1.0f);
    SetBackBuffer();
    EXPECT_EQ(TexturePixels(cube.object->textureID, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z)[0], 255);
    EXPECT_EQ(TexturePixels(cube.object->textureID, GL_TEXTURE_CUBE_MAP_NEGATIVE_Y)[0], 0);
    device->DestroyRenderSurface(cube);
}

TEST_F(RenderSurfaceGL, SettingTheSameTargetsAgainChangesNothing)
{
    RenderSurfaceHandle color = ColorSurface(8);
    RenderSurfaceHandle depth = DepthSurface(8);
    device->GetFrameStats().BeginFrameStats();
    const int before = device->GetFrameStats().GetStateStats().renderTexture;
    // Calls SetRenderTargetGL itself because its result tells whether the targets changed: the
    // second call has the same surfaces, level and face, so it returns false and adds nothing to
    // the counter.
    EXPECT_TRUE(SetRenderTargetGL(*device, 1, &color, depth, 0, kCubeFaceUnknown, device->GetState().m_SharedFBO));
    EXPECT_FALSE(SetRenderTargetGL(*device, 1, &color, depth, 0, kCubeFaceUnknown, device->GetState().m_SharedFBO));
    EXPECT_EQ(device->GetFrameStats().GetStateStats().renderTexture - before, 1);
    // Another mip level is another target.
    EXPECT_TRUE(SetRenderTargetGL(*device, 1, &color, depth, 1, kCubeFaceUnknown, device->GetState().m_SharedFBO));
    device->DestroyRenderSurface(color);
    device->DestroyRenderSurface(depth);
}

TEST_F(RenderSurfaceGL, TwoTargetsToOneDetachesTheSecond)
{
    RenderSurfaceHandle colors[2] = { ColorSurface(8), ColorSurface(8) };
    device->SetRenderTargets(2, colors, RenderSurfaceHandle(), 0, kCubeFaceUnknown);
    glBindFramebuffer(GL_FRAMEBUFFER, device->GetState().m_SharedFBO);
    GLint type = 0, drawBuffer1 = 0;
    glGetIntegerv(GL_DRAW_BUFFER1, &drawBuffer1);
    EXPECT_EQ((GLenum)drawBuffer1, (GLenum)GL_COLOR_ATTACHMENT1);
    // Going from two targets to one must undo both halves of the second: the object at attachment
    // 1 and the draw buffer that writes to it. A leftover attachment would still count in GL's
    // completeness check and refer to a surface that is destroyed below.
    device->SetRenderTargets(1, colors, RenderSurfaceHandle(), 0, kCubeFaceUnknown);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
    EXPECT_EQ(type, GL_NONE);
    glGetIntegerv(GL_DRAW_BUFFER1, &drawBuffer1);
    EXPECT_EQ(drawBuffer1, GL_NONE);
    device->DestroyRenderSurface(colors[0]);
    device->DestroyRenderSurface(colors[1]);
}

TEST_F(RenderSurfaceGL, LeavingAnAutoMipTargetRegeneratesItsMips)
{
    const struct
    {
        const char* name;
        unsigned int flags;
        int smallestLevelRed;
    } cases[] = {
        { "mip maps with automatic generation", kSurfaceCreateMipmap | kSurfaceCreateAutoGenMips, 255 },
        { "mip maps only", kSurfaceCreateMipmap, 0 },
    };
    for (const auto& row : cases)
    {
        RenderSurfaceHandle color = ColorSurface(8, 1, kTexDim2D, true, row.flags);
        SetTarget(color, RenderSurfaceHandle());
        device->SetViewport(0, 0, 8, 8);
        ClearTo(1.0f, 0.0f, 0.0f, 1.0f);
        SetBackBuffer();
        glBindTexture(GL_TEXTURE_2D, (GLuint)TextureIdMap::QueryNativeTexture(color.object->textureID));
        uint8_t texel[4] = {};
        // Level 3 of an 8x8 texture is 1x1 (8, 4, 2, 1), so four bytes hold it. The clear touched
        // level 0 alone, so red 255 here can only come from mips generated on leaving the target.
        glGetTexImage(GL_TEXTURE_2D, 3, GL_RGBA, GL_UNSIGNED_BYTE, texel);
        device->UnbindObjects();
        EXPECT_EQ(texel[0], row.smallestLevelRed) << row.name;
        device->DestroyRenderSurface(color);
    }
}

TEST_F(RenderSurfaceGL, DestroyingTheActiveSurfaceSwitchesToTheBackBuffer)
{
    RenderSurfaceHandle color = ColorSurface(8);
    RenderSurfaceHandle depth = DepthSurface(8);
    SetTarget(color, depth);
    // Destroying either half of the active pair switches the whole target to the window, colour
    // included.
    device->DestroyRenderSurface(depth);
    EXPECT_EQ(SurfaceLogCount("RenderTexture warning: Destroying active render texture. Switching to main context."), 1);
    EXPECT_EQ(device->GetActiveRenderColorSurface(0).object, device->GetBackBufferColorSurface());
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);
    // The colour surface is no longer active by now, so the count stays at 1.
    device->DestroyRenderSurface(color);
    EXPECT_EQ(SurfaceLogCount("Destroying active render texture"), 1);

    // The back-buffer records are never destroyed.
    RenderSurfaceHandle back(device->GetBackBufferColorSurface());
    device->DestroyRenderSurface(back);
    EXPECT_TRUE(back.IsValid());
    EXPECT_TRUE(back.object->backBuffer);
}

TEST_F(RenderSurfaceGL, UnsupportedFormatsAndIncompleteSurfacesAreRefused)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    // Format 20 must fail without the framebuffer message: the count of 1 below belongs to format
    // 19, which the caps are told to accept.
    EXPECT_FALSE(device->CreateRenderColorSurface(device->CreateTextureID(), 8, 8, 1, 0, kTexDim2D, (RenderTextureFormat)20, 0).IsValid());
    // A format the record lists but GL cannot render to fails its framebuffer check.
    caps.supportsRenderTextureFormat[19] = true;
    EXPECT_FALSE(device->CreateRenderColorSurface(device->CreateTextureID(), 8, 8, 1, 0, kTexDim2D, (RenderTextureFormat)19, 0).IsValid());
    EXPECT_EQ(SurfaceLogCount("cannot complete a framebuffer"), 1);
    while (glGetError() != GL_NO_ERROR)
    {
    }
    // Cleared last, since the attempts above need it. ColorSurface and DepthSurface ask for
    // otherwise supported formats, so the refusal comes from this flag.
    caps.hasRenderToTexture = false;
    EXPECT_FALSE(ColorSurface(8).IsValid());
    EXPECT_FALSE(DepthSurface(8).IsValid());
}

TEST_F(RenderSurfaceGL, DepthIsResolvedIntoADepthTexture)
{
    RenderSurfaceHandle color = ColorSurface(8, 1, kTexDim2D, false);
    RenderSurfaceHandle depth = DepthSurface(8);
    RenderSurfaceHandle depthTexture = DepthSurface(8, 1, true);
    ASSERT_TRUE(depthTexture.IsValid());
    SetTarget(color, depth);
    device->SetViewport(0, 0, 8, 8);
    const float black[4] = { 0, 0, 0, 1 };
    device->Clear(7, black, 1.0f, 0);
    device->SetDepthState(Depth(4, 1));
    // The quad at z 0 writes depth 0.5 over the cleared 1.0, so a resolve that copied nothing, or
    // only the clear, cannot pass.
    DrawQuad(-1, -1, 1, 1, 0.0f, black);
    device->ResolveDepthIntoTexture(color, depthTexture);
    SetBackBuffer();
    glBindTexture(GL_TEXTURE_2D, (GLuint)TextureIdMap::QueryNativeTexture(depthTexture.object->textureID));
    std::vector<float> values(64);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, GL_FLOAT, values.data());
    device->UnbindObjects();
    // The ortho projection maps z 0 to depth 0.5.
    EXPECT_NEAR(values[27], 0.5f, 0.01f);
    device->DestroyRenderSurface(depthTexture);
    device->DestroyRenderSurface(depth);
    device->DestroyRenderSurface(color);
}

TEST_F(RenderSurfaceGL, GrabsCopyTheCurrentFramebufferIntoTheTexture)
{
    ClearTo(0.0f, 1.0f, 0.0f, 1.0f);
    RenderSurfaceHandle color = ColorSurface(8);
    device->GrabIntoRenderTexture(color, RenderSurfaceHandle(), 0, 0, 8, 8);
    EXPECT_EQ(TexturePixels(color.object->textureID)[1], 255);
    device->GrabIntoRenderTexture(RenderSurfaceHandle(), RenderSurfaceHandle(), 0, 0, 8, 8);
    device->DestroyRenderSurface(color);
}
