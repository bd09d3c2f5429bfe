// The client on the OpenGL device of a headless context: frames that draw into a render
// texture, read it back and sample it, with shader passes applied directly on the direct device
// and replayed from recorded display lists through the client, read back identically; dynamic
// chunks, surface checks and uploads of half the ring and more through the client; timer
// queries measured through the render thread.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "PlatformDependent/Linux/GraphicsContextEGL.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDisplayList.h"
#include "Runtime/GfxDevice/GfxTimerQuery.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/GfxDevice/ShaderStateValues.h"
#include "Runtime/GfxDevice/SubProgram.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxThreadingModesGLTestFixture.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Graphics/TextureSettings.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Shaders/ShaderProgram.h"
#include "Runtime/Shaders/TintcraftLibrary.h"
#include "Tests/Framework/TestLogCapture.h"

namespace
{
const int kThreadedFrameSize = 64;
const int kTargetSize = 32;

// The tint times the view matrix's first entry, a built-in value.
const char kTintProgram[] =
    "!!GLSL\n"
    "#ifdef VERTEX\n"
    "uniform mat4 korva_MatrixV;\n"
    "varying vec4 shade;\n"
    "void main() { gl_Position = gl_Vertex; shade = vec4(vec3(korva_MatrixV[0][0]), 1.0); }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "uniform vec4 _RTGLTint;\n"
    "varying vec4 shade;\n"
    "void main() { gl_FragColor = _RTGLTint * shade; }\n"
    "#endif\n";

// The render texture across the quad.
const char kTexturedProgram[] =
    "!!GLSL\n"
    "#ifdef VERTEX\n"
    "varying vec2 uv;\n"
    "void main() { gl_Position = gl_Vertex; uv = gl_Vertex.xy * 0.5 + 0.5; }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "uniform sampler2D _RTGLTexture;\n"
    "varying vec2 uv;\n"
    "void main() { gl_FragColor = texture2D(_RTGLTexture, uv); }\n"
    "#endif\n";

Tintcraft::FastPropertyName Name(const char* name)
{
    return Tintcraft::FastPropertyName(name);
}

Matrix4x4f ScaledView(float scale)
{
    Matrix4x4f matrix;
    matrix.SetIdentity();
    matrix.Get(0, 0) = scale;
    return matrix;
}

// The passes' own sheet: empty, every value is global.
Tintcraft::PropertySheet& Material()
{
    static Tintcraft::PropertySheet* sheet = KORVA_NEW(Tintcraft::PropertySheet, kMemShader)();
    return *sheet;
}

// What a frame draws with: two passes (each replayed from a recording where the device records),
// a render texture with depth, and a quad buffer.
struct Scene
{
    void Make(GfxDevice& device, bool record)
    {
        tint = MakePass(kTintProgram);
        textured = MakePass(kTexturedProgram);
        texture = device.CreateTextureID();
        color = device.CreateRenderColorSurface(texture, kTargetSize, kTargetSize, 1, 0, kTexDim2D, kRTFormatARGB32, 0);
        // Sampled texel by texel, as a render texture sets its texture up.
        device.SetTextureParams(texture, kTexDim2D, kTexFilterNearest, kTexWrapClamp, 1, false, kTexColorSpaceLinear);
        depth = device.CreateRenderDepthSurface(0, kTargetSize, kTargetSize, 1, kTexDim2D, kDepthFormat24, 0);
        quad = device.CreateVBO();
        // A texture the textured pass finds when it is recorded: the list patches in whichever
        // texture the property holds at each call.
        Tintcraft::g_GlobalProperties->SetRectTextureID(Name("_RTGLTexture"), texture, kTargetSize, kTargetSize, 1.0f / kTargetSize, 1.0f / kTargetSize, 1.0f, 1.0f);
        // The first use makes the states and the programs' parameter lists.
        tint->ApplyPass(0, &Material());
        textured->ApplyPass(0, &Material());
        if (record)
        {
            tintList = Record(device, *tint);
            texturedList = Record(device, *textured);
        }
    }
    void Destroy(GfxDevice& device)
    {
        for (GfxDisplayList* list : { tintList, texturedList })
            if (list != nullptr)
                list->Release();
        tint->Release();
        textured->Release();
        device.DestroyRenderSurface(color);
        device.DestroyRenderSurface(depth);
        device.DeleteVBO(quad);
    }
    static Tintcraft::Pass* MakePass(const char* text)
    {
        Tintcraft::Pass* pass = KORVA_NEW(Tintcraft::Pass, kMemShader)(Tintcraft::Pass::kPassNormal);
        // Opaque and written to every channel; no depth test, no culling.
        Tintcraft::ShaderState& state = pass->GetState();
        state.m_BlendDesc.srcBlend = Tintcraft::FloatVal(1.0f);
        state.m_BlendDesc.srcBlendAlpha = Tintcraft::FloatVal(1.0f);
        state.m_BlendDesc.colorMask = Tintcraft::FloatVal(15.0f);
        ShaderErrors errors;
        Tintcraft::Program* program = KORVA_NEW(Tintcraft::Program, kMemShader)(1);
        program->AddSubProgram(KORVA_NEW(Tintcraft::SubProgram, kMemShader)(text, errors, nullptr), ShaderKeywordSet());
        EXPECT_TRUE(errors.IsEmpty());
        pass->SetProgram(kShaderVertex, program);
        program->Release();
        return pass;
    }
    static GfxDisplayList* Record(GfxDevice& device, Tintcraft::Pass& pass)
    {
        EXPECT_TRUE(device.BeginRecording());
        pass.ApplyPass(0, &Material());
        GfxDisplayList* list = nullptr;
        EXPECT_TRUE(device.EndRecording(&list));
        return list;
    }
    void Run(Tintcraft::Pass& pass, GfxDisplayList* list)
    {
        if (list != nullptr)
            list->Call();
        else
            pass.ApplyPass(0, &Material());
    }
    void DrawQuad(float x0, float y0, float x1, float y1)
    {
        const float vertices[12] = { x0, y0, 0.0f, x1, y0, 0.0f, x1, y1, 0.0f, x0, y1, 0.0f };
        VertexBufferData data;
        memset(&data, 0, sizeof(data));
        data.channels[kShaderChannelVertex] = { 0, 0, kChannelFormatFloat, 3 };
        data.streams[0] = { 1u << kShaderChannelVertex, 0, 12 };
        data.buffer = (uint8_t*)vertices;
        data.bufferSize = sizeof(vertices);
        data.vertexCount = 4;
        // Clockwise on screen, as front faces are.
        const uint16_t indices[6] = { 0, 2, 1, 0, 3, 2 };
        quad->UpdateVertexData(data);
        quad->UpdateIndexData(IndexBufferData { indices, 6 });
        ChannelAssigns channels;
        channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        quad->DrawVBO(channels, 0, 6, kPrimitiveTriangles, 0, 4);
    }

    Tintcraft::Pass* tint = nullptr;
    Tintcraft::Pass* textured = nullptr;
    GfxDisplayList* tintList = nullptr;
    GfxDisplayList* texturedList = nullptr;
    TextureID texture = 0;
    RenderSurfaceHandle color;
    RenderSurfaceHandle depth;
    VBO* quad = nullptr;
};

// Two quads into the render texture with different global tints and view matrices, read back;
// then the back buffer: the render texture sampled on the left, a third tint at the bottom right.
std::vector<uint8_t> DrawFrame(GfxDevice& device, Scene& scene, std::vector<uint8_t>& targetPixels)
{
    Tintcraft::PropertySheet& global = *Tintcraft::g_GlobalProperties;
    device.BeginFrame();
    RenderSurfaceHandle color = scene.color;
    device.SetRenderTargets(1, &color, scene.depth, 0, kCubeFaceUnknown);
    device.SetViewport(0, 0, kTargetSize, kTargetSize);
    const float dark[4] = { 0.0f, 0.0f, 0.25f, 1.0f };
    device.Clear(7, dark, 1.0f, 0);
    device.SetWorldMatrix(Matrix4x4f::identity.GetPtr());
    device.SetViewMatrix(Matrix4x4f::identity.GetPtr());
    global.SetVector(Name("_RTGLTint"), 1.0f, 0.5f, 0.0f, 1.0f);
    scene.Run(*scene.tint, scene.tintList);
    scene.DrawQuad(-1.0f, -1.0f, 1.0f, 1.0f);
    device.SetViewMatrix(ScaledView(0.5f).GetPtr());
    global.SetVector(Name("_RTGLTint"), 0.0f, 1.0f, 0.5f, 1.0f);
    scene.Run(*scene.tint, scene.tintList);
    scene.DrawQuad(-0.5f, -0.5f, 0.5f, 0.5f);
    targetPixels.assign(kTargetSize * kTargetSize * 3, 0);
    ImageReference image(kTargetSize, kTargetSize, kTargetSize * 3, kTexFormatRGB24, targetPixels.data());
    EXPECT_TRUE(device.ReadbackImage(image, 0, 0, kTargetSize, kTargetSize, 0, 0));

    RenderSurfaceHandle back(device.GetBackBufferColorSurface());
    device.SetRenderTargets(1, &back, RenderSurfaceHandle(device.GetBackBufferDepthSurface()), 0, kCubeFaceUnknown);
    device.SetViewport(0, 0, kThreadedFrameSize, kThreadedFrameSize);
    const float grey[4] = { 0.5f, 0.5f, 0.5f, 1.0f };
    device.Clear(7, grey, 1.0f, 0);
    global.SetRectTextureID(Name("_RTGLTexture"), scene.texture, kTargetSize, kTargetSize, 1.0f / kTargetSize, 1.0f / kTargetSize, 1.0f, 1.0f);
    scene.Run(*scene.textured, scene.texturedList);
    scene.DrawQuad(-1.0f, -1.0f, 0.0f, 1.0f);
    device.SetViewMatrix(Matrix4x4f::identity.GetPtr());
    global.SetVector(Name("_RTGLTint"), 0.25f, 0.25f, 1.0f, 1.0f);
    scene.Run(*scene.tint, scene.tintList);
    scene.DrawQuad(0.0f, -1.0f, 1.0f, 0.0f);
    device.EndFrame();

    std::vector<uint8_t> pixels(kThreadedFrameSize * kThreadedFrameSize * 4, 0);
    EXPECT_TRUE(device.CaptureScreenshot(0, 0, kThreadedFrameSize, kThreadedFrameSize, pixels.data()));
    device.PresentFrame();
    device.FinishRendering();
    return pixels;
}

const uint8_t* Pixel(const std::vector<uint8_t>& pixels, int size, int channels, int x, int y)
{
    return pixels.data() + (y * size + x) * channels;
}
}

class ThreadedRenderingGL : public GfxThreadingModesGLTest
{
protected:
    void Start(const GfxThreadingModeCase& mode)
    {
        StartDevice(mode);
        if (HasFatalFailure())
            return;
        Tintcraft::InitTintcraft();
    }
    void Stop() { StopDevice(); }
};

TEST_F(ThreadedRenderingGL, FramesWithARenderTextureReadbackAndRecordedPassesReadBackAlikeInEveryMode)
{
    std::vector<uint8_t> expectedFrame;
    std::vector<uint8_t> expectedTarget;
    for (const GfxThreadingModeCase& mode : kGfxThreadingModeCases)
    {
        Start(mode);
        GfxDevice& device = GetGfxDevice();
        ASSERT_TRUE(device.GetRenderer() == kGfxRendererOpenGL) << mode.name;
        Scene scene;
        // The direct device has no recordings: its passes are applied as they are.
        scene.Make(device, mode.forced != kGfxThreadingModeDirect);
        EXPECT_EQ(scene.tintList != nullptr, mode.forced != kGfxThreadingModeDirect) << mode.name;
        EXPECT_EQ(scene.texturedList != nullptr, mode.forced != kGfxThreadingModeDirect) << mode.name;
        std::vector<uint8_t> target;
        const std::vector<uint8_t> frame = DrawFrame(device, scene, target);
        // The lists replay alike in a second frame.
        std::vector<uint8_t> targetAgain;
        EXPECT_TRUE(DrawFrame(device, scene, targetAgain) == frame) << mode.name;
        EXPECT_TRUE(targetAgain == target) << mode.name;
        if (expectedFrame.empty())
        {
            expectedFrame = frame;
            expectedTarget = target;
            // The first quad's tint at the target's corner, the second's (halved by the view
            // matrix) at its centre.
            const uint8_t* corner = Pixel(target, kTargetSize, 3, 2, 2);
            EXPECT_EQ(corner[0], 255);
            EXPECT_NEAR(corner[1], 128, 1);
            EXPECT_EQ(corner[2], 0);
            const uint8_t* centre = Pixel(target, kTargetSize, 3, 16, 16);
            EXPECT_EQ(centre[0], 0);
            EXPECT_NEAR(centre[1], 128, 1);
            EXPECT_NEAR(centre[2], 64, 1);
            // The left half shows the render texture; the bottom right the third tint.
            const uint8_t* sampledCorner = Pixel(frame, kThreadedFrameSize, 4, 1, 2);
            EXPECT_EQ(sampledCorner[0], 255);
            EXPECT_NEAR(sampledCorner[1], 128, 1);
            const uint8_t* sampledCentre = Pixel(frame, kThreadedFrameSize, 4, 16, 32);
            EXPECT_EQ(sampledCentre[0], 0);
            EXPECT_NEAR(sampledCentre[2], 64, 1);
            const uint8_t* tinted = Pixel(frame, kThreadedFrameSize, 4, 48, 16);
            EXPECT_NEAR(tinted[0], 64, 1);
            EXPECT_EQ(tinted[2], 255);
            const uint8_t* clear = Pixel(frame, kThreadedFrameSize, 4, 48, 48);
            EXPECT_NEAR(clear[0], 128, 1);
        }
        else
        {
            EXPECT_TRUE(frame == expectedFrame) << mode.name;
            EXPECT_TRUE(target == expectedTarget) << mode.name;
        }
        scene.Destroy(device);
        device.FinishRendering();
        Stop();
    }
}

TEST_F(ThreadedRenderingGL, TimerQueriesThroughTheClientMeasureTheDrawingBetweenThem)
{
    for (const GfxThreadingModeCase& mode : kGfxThreadingModeCases)
    {
        Start(mode);
        if (!GetGraphicsCaps().hasTimerQuery)
        {
            Stop();
            GTEST_SKIP() << "the context has no timer queries";
        }
        GfxDevice& device = GetGfxDevice();
        Scene scene;
        scene.Make(device, false);
        GfxTimerQuery* first = device.CreateTimerQuery();
        GfxTimerQuery* second = device.CreateTimerQuery();
        GfxTimerQuery* never = device.CreateTimerQuery();

        device.BeginFrame();
        device.BeginTimerQueries();
        first->Measure();
        scene.Run(*scene.tint, nullptr);
        for (int i = 0; i < 400; ++i)
            scene.DrawQuad(-1.0f, -1.0f, 1.0f, 1.0f);
        second->Measure();
        // Measured in the frame that is still open: no result yet, and no wait for ever.
        EXPECT_EQ(second->GetElapsed(3), ~0ull) << mode.name;
        device.EndTimerQueries();
        device.EndFrame();

        const uint64_t firstTime = first->GetElapsed(3);
        const uint64_t secondTime = second->GetElapsed(3);
        EXPECT_NE(firstTime, ~0ull) << mode.name;
        EXPECT_NE(secondTime, ~0ull) << mode.name;
        // All the drawing lies between the two.
        EXPECT_GT(secondTime, firstTime) << mode.name;
        if (mode.forced == kGfxThreadingModeThreaded)
        {
            EXPECT_EQ(never->GetElapsed(3), ~0ull) << mode.name;
        }
        for (GfxTimerQuery* query : { first, second, never })
            device.DeleteTimerQuery(query);
        scene.Destroy(device);
        device.FinishRendering();
        Stop();
    }
}

namespace
{
// A quad of the dynamic buffer in vertices only; drawn when the chunk is drawable.
void DrawChunk(GfxDevice& device, float x0, float x1, unsigned int maxIndices, unsigned int vertices, unsigned int indices)
{
    DynamicVBO& dynamic = device.GetDynamicVBO();
    void* vertexData = nullptr;
    void* indexData = nullptr;
    const DynamicVBO::RenderMode mode = maxIndices > 0 ? DynamicVBO::kDrawIndexedTriangles : DynamicVBO::kDrawQuads;
    if (!dynamic.GetChunk(1u << kShaderChannelVertex, 4, maxIndices, mode, &vertexData, maxIndices > 0 ? &indexData : nullptr))
        return;
    const float quad[12] = { x0, -1.0f, 0.0f, x1, -1.0f, 0.0f, x1, 1.0f, 0.0f, x0, 1.0f, 0.0f };
    memcpy(vertexData, quad, sizeof(quad));
    if (indexData != nullptr)
    {
        const uint16_t triangles[6] = { 0, 1, 2, 0, 2, 3 };
        memcpy(indexData, triangles, sizeof(triangles));
    }
    dynamic.ReleaseChunk(vertices, indices);
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    dynamic.DrawChunk(channels);
}

// A texture of `size` pixels a side, its left half one colour and its right half the other.
std::vector<uint8_t> HalvesTexture(int size, const uint8_t left[4], const uint8_t right[4])
{
    std::vector<uint8_t> texels((size_t)size * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            memcpy(&texels[((size_t)y * size + x) * 4], x < size / 2 ? left : right, 4);
    return texels;
}
}

TEST_F(ThreadedRenderingGL, ChunksSurfacesAndLargeUploadsThroughTheClientOnTheOpenGLDevice)
{
    std::vector<std::vector<uint8_t>> expectedFrames;
    for (const GfxThreadingModeCase& mode : kGfxThreadingModeCases)
    {
        Start(mode);
        GfxDevice& device = GetGfxDevice();
        const bool client = mode.forced != kGfxThreadingModeDirect;
        Scene scene;
        scene.Make(device, false);
        Tintcraft::PropertySheet& global = *Tintcraft::g_GlobalProperties;
        std::vector<std::vector<uint8_t>> frames;
        auto capture = [&device, &frames]() {
            device.EndFrame();
            std::vector<uint8_t> pixels(kThreadedFrameSize * kThreadedFrameSize * 4, 0);
            EXPECT_TRUE(device.CaptureScreenshot(0, 0, kThreadedFrameSize, kThreadedFrameSize, pixels.data()));
            device.PresentFrame();
            device.FinishRendering();
            frames.push_back(pixels);
        };
        RenderSurfaceHandle back(device.GetBackBufferColorSurface());
        RenderSurfaceHandle backDepth(device.GetBackBufferDepthSurface());
        const float grey[4] = { 0.5f, 0.5f, 0.5f, 1.0f };

        // Chunks: one without vertices and one without the indices it had room for are not
        // drawn; one that asked for no indices is.
        device.BeginFrame();
        device.SetRenderTargets(1, &back, backDepth, 0, kCubeFaceUnknown);
        device.SetViewport(0, 0, kThreadedFrameSize, kThreadedFrameSize);
        device.SetViewMatrix(Matrix4x4f::identity.GetPtr());
        device.Clear(7, grey, 1.0f, 0);
        global.SetVector(Name("_RTGLTint"), 1.0f, 0.0f, 0.0f, 1.0f);
        scene.Run(*scene.tint, nullptr);
        DrawChunk(device, -1.0f, 0.0f, 6, 0, 6);
        global.SetVector(Name("_RTGLTint"), 0.0f, 1.0f, 0.0f, 1.0f);
        scene.Run(*scene.tint, nullptr);
        DrawChunk(device, -1.0f, 0.0f, 6, 4, 0);
        global.SetVector(Name("_RTGLTint"), 0.0f, 0.0f, 1.0f, 1.0f);
        scene.Run(*scene.tint, nullptr);
        DrawChunk(device, 0.0f, 1.0f, 0, 4, 0);
        capture();
        EXPECT_NEAR(Pixel(frames.back(), kThreadedFrameSize, 4, 16, 32)[0], 128, 1) << mode.name;
        EXPECT_EQ(Pixel(frames.back(), kThreadedFrameSize, 4, 48, 32)[2], 255) << mode.name;
        EXPECT_EQ(Pixel(frames.back(), kThreadedFrameSize, 4, 48, 32)[0], 0) << mode.name;

        // Surfaces: sizes that do not match, and a render texture drawn into again after it was
        // left without a clear or discard, while statistics are gathered and warnings asked for.
        GetGraphicsCaps().warnDrawCallRenderTargets = true;
        device.BeginFrameStats();
        device.BeginFrame();
        RenderSurfaceHandle small = device.CreateRenderDepthSurface(0, 16, 16, 1, kTexDim2D, kDepthFormat24, 0);
        RenderSurfaceHandle color = scene.color;
        TestLogCapture log;
        device.SetRenderTargets(1, &color, small, 0, kCubeFaceUnknown);
        device.SetRenderTargets(1, &color, scene.depth, 0, kCubeFaceUnknown);
        device.SetViewport(0, 0, kTargetSize, kTargetSize);
        device.Clear(7, grey, 1.0f, 0);
        scene.Run(*scene.tint, nullptr);
        scene.DrawQuad(-1.0f, -1.0f, 1.0f, 1.0f);
        device.SetRenderTargets(1, &back, backDepth, 0, kCubeFaceUnknown);
        scene.DrawQuad(-1.0f, -1.0f, 1.0f, 1.0f);
        device.SetRenderTargets(1, &color, scene.depth, 0, kCubeFaceUnknown);
        scene.DrawQuad(-1.0f, -1.0f, 1.0f, 1.0f);
        // Cleared after binding again: no second report.
        device.SetRenderTargets(1, &back, backDepth, 0, kCubeFaceUnknown);
        device.SetRenderTargets(1, &color, scene.depth, 0, kCubeFaceUnknown);
        device.Clear(7, grey, 1.0f, 0);
        scene.DrawQuad(-1.0f, -1.0f, 1.0f, 1.0f);
        device.EndFrameStats();
        GetGraphicsCaps().warnDrawCallRenderTargets = false;
        if (client)
        {
            EXPECT_TRUE(log.Contains("Dimensions of color surface does not match dimensions of depth surface")) << mode.name;
            EXPECT_TRUE(log.Contains("Tiled GPU perf. warning: RenderTexture  (32x32) was not cleared/discarded")) << mode.name;
            EXPECT_EQ(log.Count("Tiled GPU perf. warning"), 1) << mode.name;
        }
        device.SetRenderTargets(1, &back, backDepth, 0, kCubeFaceUnknown);
        device.DestroyRenderSurface(small);
        device.EndFrame();
        device.PresentFrame();
        device.FinishRendering();

        // Uploads of half the ring and of one byte more, drawn across the screen.
        const uint8_t red[4] = { 255, 0, 0, 255 };
        const uint8_t blue[4] = { 0, 0, 255, 255 };
        const TextureID texture = device.CreateTextureID();
        const int side = 1024;
        for (int extra : { 0, 1 })
        {
            std::vector<uint8_t> texels = extra == 0 ? HalvesTexture(side, red, blue) : HalvesTexture(side, blue, red);
            texels.resize(texels.size() + (size_t)extra, 0);
            device.UploadTexture2D(texture, kTexDim2D, texels.data(), (int)texels.size(), side, side, kTexFormatRGBA32, 1, 0, 0, kTexUsageNone, kTexColorSpaceLinear);
            std::fill(texels.begin(), texels.end(), 0);
            device.SetTextureParams(texture, kTexDim2D, kTexFilterNearest, kTexWrapClamp, 1, false, kTexColorSpaceLinear);
            device.BeginFrame();
            device.SetRenderTargets(1, &back, backDepth, 0, kCubeFaceUnknown);
            device.SetViewport(0, 0, kThreadedFrameSize, kThreadedFrameSize);
            device.Clear(7, grey, 1.0f, 0);
            global.SetRectTextureID(Name("_RTGLTexture"), texture, side, side, 1.0f / side, 1.0f / side, 1.0f, 1.0f);
            scene.Run(*scene.textured, nullptr);
            scene.DrawQuad(-1.0f, -1.0f, 1.0f, 1.0f);
            capture();
            EXPECT_EQ(Pixel(frames.back(), kThreadedFrameSize, 4, 16, 32)[extra == 0 ? 0 : 2], 255) << mode.name << " " << extra;
            EXPECT_EQ(Pixel(frames.back(), kThreadedFrameSize, 4, 48, 32)[extra == 0 ? 2 : 0], 255) << mode.name << " " << extra;
        }
        device.DeleteTexture(texture);

        if (expectedFrames.empty())
            expectedFrames = frames;
        else
            EXPECT_TRUE(frames == expectedFrames) << mode.name;
        scene.Destroy(device);
        device.FinishRendering();
        Stop();
    }
}
