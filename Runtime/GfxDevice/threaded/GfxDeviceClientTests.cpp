// The client device over a recording real device: one script of device calls reaches the real
// device alike in the direct mode, through the client without a thread and through the render
// thread; creation in each mode and the hand-over of the device between the threads; the
// client's mirror of the device state, frames, fences and its copies of batched geometry.
#include <gtest/gtest.h>

#include <dirent.h>
#include <pthread.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClientTestFixture.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Graphics/SpriteRenderData.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Word.h"
#include "Tests/Framework/TestLogCapture.h"

namespace
{

// "KorvaGfxDeviceWorker" as the kernel keeps it: 15 characters.
const char kRenderThreadName[] = "KorvaGfxDeviceW";

// Threads of this process with the given name, from the kernel's list.
int CountThreadsNamed(const char* name)
{
    // If the task directory cannot be opened the answer is -1, which matches no expected count, so
    // a failure here is not mistaken for "no such thread".
    int count = 0;
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr)
        return -1;
    while (dirent* entry = readdir(tasks))
    {
        // Skips "." and ".."; the other entries are named by thread id.
        if (entry->d_name[0] == '.')
            continue;
        // A thread may end between the listing and this open. The read then fails and the entry is
        // not counted. getline also drops the newline that ends comm, so the comparison is with
        // the bare name.
        std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
        std::string line;
        if (std::getline(comm, line) && line == name)
            ++count;
    }
    closedir(tasks);
    return count;
}

// The kernel may list a joined thread for a moment longer: the count is read again for a while
// until it is the expected one.
int LiveThreadsNamed(const char* name, int expected)
{
    int count = CountThreadsNamed(name);
    // At most 200 sleeps of 5 ms, so a wrong count costs about a second and a right one costs
    // nothing. The last count read is returned even when it differs, so the caller's check reports
    // the real number.
    for (int attempt = 0; attempt < 200 && count != expected; ++attempt)
    {
        Thread::Sleep(0.005);
        count = CountThreadsNamed(name);
    }
    return count;
}

// A frame touching every kind of forwarded call: states, matrices, lights and fog, a property
// block, a vertex buffer, the dynamic buffer, immediate geometry, a texture, render targets,
// batching and skinning.
void RunDeviceScript(GfxDevice& d)
{
    GfxBlendState blend {};
    blend.srcBlend = 5;
    GfxDepthState depth {};
    depth.depthFunc = 4;
    GfxStencilState stencil {};
    stencil.readMask = 200;
    GfxRasterState raster {};
    raster.cullMode = 2;
    // The states are made and set before BeginFrame, so their commands come first in the trace.
    // The braces above zero every field not named, which keeps the descriptions equal from one
    // mode to the next.
    d.SetBlendState(d.CreateBlendState(blend), 0.5f);
    d.SetDepthState(d.CreateDepthState(depth));
    d.SetStencilState(d.CreateStencilState(stencil), 3);
    d.SetRasterState(d.CreateRasterState(raster));

    d.BeginFrame();
    const float grey[4] = { 0.5f, 0.5f, 0.5f, 1.0f };
    d.Clear(7, grey, 1.0f, 0);
    d.SetProjectionMatrix(Scaled(2.0f));
    // The pointer leads into a temporary that dies at the end of this statement. A client that
    // queues the call has to copy the 16 floats before it returns; the same holds for the world
    // matrix below.
    d.SetViewMatrix(Scaled(3.0f).GetPtr());
    d.SetWorldMatrix(Scaled(4.0f).GetPtr());
    d.SetScissorRect(1, 2, 30, 40);
    d.DisableScissor();
    const float color[4] = { 1.0f, 0.25f, 0.5f, 1.0f };
    d.SetColor(color);
    GfxVertexLight light {};
    light.color = Vector4f(0.5f, 0.5f, 0.5f, 1.0f);
    light.type = GfxVertexLight::kDirectional;
    d.SetLight(1, light);
    d.DisableLights(2);
    d.SetAmbient(grey);
    GfxFogParams fog {};
    fog.mode = (FogMode)1;
    fog.color = Vector4f(0.5f, 0.5f, 0.5f, 1.0f);
    fog.end = 2.0f;
    d.EnableFog(fog);
    d.DisableFog();

    // A per-draw block with a float, an array of three and a texture.
    MaterialPropertyBlock block;
    block.AddPropertyFloat(Tintcraft::FastPropertyName("_ScriptGloss"), 0.5f);
    const float weights[3] = { 1.0f, 2.0f, 3.0f };
    block.AddProperty(Tintcraft::FastPropertyName("_ScriptWeights"), weights, 1, 1, 3);
    block.AddPropertyTexture(Tintcraft::FastPropertyName("_ScriptTexture"), kTexDim2D, 9);
    d.SetMaterialProperties(block);

    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    // This buffer lives for most of the script: it is drawn here, serves EndStaticBatching later,
    // and is deleted only just before EndFrame.
    VBO* buffer = d.CreateVBO();
    const uint16_t indices[3] = { 0, 1, 2 };
    // Every field set: the recorded bytes after the count are then the same in every mode.
    IndexBufferData indexData = {};
    indexData.indices = indices;
    indexData.count = 3;
    buffer->UpdateIndexData(indexData);
    buffer->DrawVBO(channels, 0, 3, kPrimitiveTriangles, 0, 3);

    DynamicVBO& dynamic = d.GetDynamicVBO();
    void* chunkVertices = nullptr;
    void* chunkIndices = nullptr;
    // When no chunk is given, the whole block is skipped, and a mode that refused one would show
    // up as missing trace lines. The request is for 4 vertices and 6 indices, the same counts that
    // ReleaseChunk is given.
    if (dynamic.GetChunk(1, 4, 6, DynamicVBO::kDrawIndexedTriangles, &chunkVertices, &chunkIndices))
    {
        // All 48 bytes, 4 vertices of 12, are written, so the geometry does not depend on what the
        // chunk's memory held before.
        memset(chunkVertices, 1, 4 * 12);
        const uint16_t quad[6] = { 0, 1, 2, 0, 2, 3 };
        memcpy(chunkIndices, quad, sizeof(quad));
        // The chunk is handed back with the counts really written before it is drawn; its two
        // pointers are not used after this.
        dynamic.ReleaseChunk(4, 6);
        dynamic.DrawChunk(channels);
    }

    // Four vertices make exactly one quad. The colour is set ahead of them, so it applies to all
    // four.
    d.ImmediateBegin(kPrimitiveQuads);
    d.ImmediateColor(1.0f, 0.0f, 0.0f, 1.0f);
    d.ImmediateVertex(-1.0f, -1.0f, 0.0f);
    d.ImmediateVertex(0.0f, -1.0f, 0.0f);
    d.ImmediateVertex(0.0f, 1.0f, 0.0f);
    d.ImmediateVertex(-1.0f, 1.0f, 0.0f);
    d.ImmediateEnd();

    uint8_t texels[16];
    // Gives the bytes 0, 3, 6 up to 45, all different, so a shifted or shortened copy cannot look
    // like the right one. 16 bytes are four for each of the 2 x 2 texels.
    for (int i = 0; i < 16; ++i)
        texels[i] = (uint8_t)(i * 3);
    d.UploadTexture2D(12, kTexDim2D, texels, sizeof(texels), 2, 2, 4, 1, 0, 0, kTexUsageNone, kTexColorSpaceLinear);

    RenderSurfaceHandle target = d.CreateRenderColorSurface(13, 32, 16, 1, 0, kTexDim2D, kRTFormatARGB32, 0);
    RenderSurfaceHandle targetDepth = d.CreateRenderDepthSurface(14, 32, 16, 1, kTexDim2D, kDepthFormat24, 0);
    d.SetRenderTargets(1, &target, targetDepth, 0, kCubeFaceUnknown);
    // The back buffer is bound again before the two surfaces are destroyed, so neither is a
    // current target when it goes.
    RenderSurfaceHandle back(d.GetBackBufferColorSurface());
    d.SetRenderTargets(1, &back, RenderSurfaceHandle(d.GetBackBufferDepthSurface()), 0, kCubeFaceUnknown);
    d.DestroyRenderSurface(target);
    d.DestroyRenderSurface(targetDepth);

    const uint16_t meshIndices[6] = { 0, 1, 2, 2, 1, 3 };
    d.BeginStaticBatching(channels, kPrimitiveTriangles);
    d.StaticBatchMesh(0, 4, IndexBufferData { meshIndices, 6 }, 0, 6);
    d.EndStaticBatching(*buffer, Scaled(1.0f), kScaleIdentity, 0);
    uint8_t meshVertices[4 * 12];
    memset(meshVertices, 2, sizeof(meshVertices));
    VertexBufferData vertexData {};
    vertexData.buffer = meshVertices;
    vertexData.bufferSize = sizeof(meshVertices);
    vertexData.vertexCount = 4;
    d.BeginDynamicBatching(channels, 1, 64, 64, kPrimitiveTriangles);
    // The start of the index range is in bytes, not in indices: 2 skips one 16-bit index, and the
    // 4 taken are 1, 2, 2, 1. The static mesh above starts at 0 and takes all 6.
    d.DynamicBatchMesh(Scaled(1.0f), vertexData, 0, 4, IndexBufferData { meshIndices, 6 }, 2, 4);
    const SpriteVertex spriteVertices[2] = { { Vector3f(1.0f, 0, 0), Vector2f(0, 0) }, { Vector3f(2.0f, 0, 0), Vector2f(0, 0) } };
    SpriteRenderData sprite;
    sprite.vertices.assign(spriteVertices, spriteVertices + 2);
    // The sprite takes only the first three mesh indices, 0, 1, 2. Its two vertices are fewer than
    // those name, which is enough for a device that records and does not draw.
    sprite.indices.assign(meshIndices, meshIndices + 3);
    const Matrix4x4f spriteMatrix = Scaled(1.0f);
    d.DynamicBatchSprite(&spriteMatrix, &sprite, ColorRGBA32(1, 2, 3, 4));
    d.EndDynamicBatching(kScaleIdentity);

    // The test device reads the first byte and the dirty flag, so every mode should record
    // "UpdateSkinSourceData 42 1".
    uint8_t skinVertices[8] = { 42 };
    d.UpdateSkinSourceData(nullptr, skinVertices, nullptr, true);

    d.DeleteVBO(buffer);
    d.EndFrame();
    d.PresentFrame();
}

// Drops the lines that begin with the given text and keeps the rest in order. Matching only the
// start removes "AcquireThreadOwnership@main" and the render thread's line alike.
std::vector<std::string> Without(const std::vector<std::string>& lines, const std::string& start)
{
    std::vector<std::string> kept;
    for (const std::string& line : lines)
        if (line.compare(0, start.size(), start) != 0)
            kept.push_back(line);
    return kept;
}
}

// The direct mode runs first and its trace becomes the reference; each client mode must then give
// the same lines in the same order.
TEST_F(GfxDeviceClientTest, OneScriptReachesTheRealDeviceAlikeInEveryMode)
{
    const struct
    {
        const char* name;
        unsigned int flags;
    } modes[] = {
        { "direct", kGfxCreateNoClient },
        { "client without thread", 0 },
        { "threaded client", kGfxCreateThreaded },
        { "threaded client pumped by its host", kGfxCreateThreaded | kGfxCreateWorkerWithoutThread },
    };
    std::vector<std::string> expected;
    for (const auto& mode : modes)
    {
        ASSERT_NE(Create(mode.flags), nullptr) << mode.name;
        // Throws away the lines of the creation, which differ between modes, so that the script
        // starts with an empty trace.
        Sync();
        RunDeviceScript(*device);
        // Hand-overs and creation are the modes' own business; the script's calls are alike.
        const std::vector<std::string> lines = Without(Without(Sync(), "AcquireThreadOwnership"), "ReleaseThreadOwnership");
        // Guards against a comparison of nearly nothing: two modes that both lost their calls
        // would otherwise agree.
        EXPECT_GT(lines.size(), 40u) << mode.name;
        if (expected.empty())
            expected = lines;
        else
            EXPECT_EQ(lines, expected) << mode.name;
        Destroy();
        // Destroying the device records lines of its own; they must not run into the next mode's
        // trace.
        Take();
    }
}

TEST_F(GfxDeviceClientTest, CreationFlagsGiveTheModeTheLogLineAndTheThread)
{
    const struct
    {
        unsigned int flags;
        bool consoleLine;
        // The number searched for in the log line. In the direct row it only completes the text
        // that must be absent.
        int logged;
        GfxThreadingMode mode;
        int renderThreads;
    } cases[] = {
        { kGfxCreateNoClient, false, 0, kGfxThreadingModeDirect, 0 },
        { 0, true, 0, kGfxThreadingModeNonThreaded, 0 },
        { kGfxCreateThreaded, true, 1, kGfxThreadingModeThreaded, 1 },
    };
    for (const auto& row : cases)
    {
        log.Clear();
        // Log and mode are reset for each row, so a line or a mode left by the row before cannot
        // satisfy this one.
        SetGfxThreadingMode(kGfxThreadingModeDirect);
        ASSERT_NE(Create(row.flags), nullptr) << row.flags;
        EXPECT_EQ(log.Contains(Format("GfxDevice: creating device client; threaded=%d\n", row.logged)), row.consoleLine) << row.flags;
        // The shorter text also catches a line with another threaded value, which the exact search
        // in the direct row would miss.
        EXPECT_EQ(log.Contains("creating device client"), row.consoleLine) << row.flags;
        EXPECT_EQ(GetGfxThreadingMode(), row.mode) << row.flags;
        EXPECT_EQ(LiveThreadsNamed(kRenderThreadName, row.renderThreads), row.renderThreads) << row.flags;
        EXPECT_EQ(device->GetRenderer(), kGfxRendererOpenGL) << row.flags;
        Sync();
        // Calls without a render thread reach the real device on this thread.
        device->DisableFog();
        // The trace may be read without a wait only when no render thread writes to it. With one,
        // the command may still be queued or just be running, so that row makes no check here.
        if (row.renderThreads == 0)
        {
            EXPECT_EQ(trace, std::vector<std::string> { "DisableFog" }) << row.flags;
        }
        Sync();
        Destroy();
        Take();
    }
}

TEST_F(GfxDeviceClientTest, TheRenderThreadTakesTheDeviceFirstAndLendsItForTheMainThreadsCreationCall)
{
    ASSERT_NE(Create(kGfxCreateThreaded), nullptr);
    // 8388608 is 8 x 1024 x 1024.
    EXPECT_EQ(Client().GetCommandQueue()->GetBufferSize(), 8388608u);
    ASSERT_NE(Client().GetGfxDeviceWorker(), nullptr);
    EXPECT_TRUE(Client().GetGfxDeviceWorker()->HasRenderThread());
    const std::string thread = kRenderThreadName;
    // The order is the point: each thread acquires the device only after the other has released
    // it, so the two never own it together. FinishRendering comes last because it is Sync's own
    // call.
    const std::vector<std::string> expected = {
        "ReleaseThreadOwnership@main",
        // The render thread's own start, before it reads a command.
        "AcquireThreadOwnership@" + thread,
        "OnDeviceCreated 1@" + thread,
        // Command 10125: the device comes to the main thread for its creation call...
        "ReleaseThreadOwnership@" + thread,
        "AcquireThreadOwnership@main",
        "OnDeviceCreated 0@main",
        // ...and goes back with command 10124.
        "ReleaseThreadOwnership@main",
        "AcquireThreadOwnership@" + thread,
        "FinishRendering",
    };
    EXPECT_EQ(Sync(), expected);
}

TEST_F(GfxDeviceClientTest, DestroyingTheThreadedClientReturnsAfterTheRenderThreadQuitAndExited)
{
    ASSERT_NE(Create(kGfxCreateThreaded), nullptr);
    Sync();
    // Shows that the name is found while the thread lives; without this, the zero after Destroy
    // could come from a wrong name.
    EXPECT_EQ(LiveThreadsNamed(kRenderThreadName, 1), 1);
    device->DisableFog();
    // DisableFog may still be queued at this point. The expected trace has it first, so
    // destruction must run the pending commands before the thread ends.
    Destroy();
    EXPECT_EQ(LiveThreadsNamed(kRenderThreadName, 0), 0);
    const std::string thread = kRenderThreadName;
    const std::vector<std::string> expected = {
        "DisableFog",
        // The thread gives the device up as it ends; the main thread takes it to destroy it.
        "ReleaseThreadOwnership@" + thread,
        "AcquireThreadOwnership@main",
        "Destroyed@main",
    };
    // Take and not Sync: the fixture's device is null by now, and with the thread gone nothing
    // else writes to the trace.
    EXPECT_EQ(Take(), expected);
    EXPECT_FALSE(IsGfxDevice());
}

TEST_F(GfxDeviceClientTest, ARendererThatCannotBeMadeLeavesNoDeviceNoModeAndNoThread)
{
    // Starts from a mode other than direct, so the direct mode found below must have been set by
    // the failed creation.
    SetGfxThreadingMode(kGfxThreadingModeNonThreaded);
    EXPECT_EQ(Create(kGfxCreateThreaded, (GfxDeviceRenderer)1), nullptr);
    EXPECT_EQ(GetGfxThreadingMode(), kGfxThreadingModeDirect);
    EXPECT_EQ(LiveThreadsNamed(kRenderThreadName, 0), 0);
    EXPECT_TRUE(IsRealGfxDeviceThreadOwner());
    // A test device that was made and then dropped would have left at least its "Destroyed" line.
    EXPECT_TRUE(trace.empty());
}

TEST_F(GfxDeviceClientTest, NestedOwnershipExchangesCommandsOnlyForTheOutermostPair)
{
    ASSERT_NE(Create(kGfxCreateThreaded), nullptr);
    Sync();
    const std::string thread = kRenderThreadName;
    // Two acquires and two releases, but the expected trace has one hand-over each way: only the
    // first acquire and the last release exchange the device.
    device->AcquireThreadOwnership();
    device->AcquireThreadOwnership();
    EXPECT_TRUE(IsRealGfxDeviceThreadOwner());
    EXPECT_FALSE(Client().IsSerializing());
    // While this thread owns the device, calls reach it here at once.
    device->DisableFog();
    device->ReleaseThreadOwnership();
    // One acquire is still open after the inner release, so the device must not have gone back
    // yet.
    EXPECT_TRUE(IsRealGfxDeviceThreadOwner());
    device->ReleaseThreadOwnership();
    EXPECT_FALSE(IsRealGfxDeviceThreadOwner());
    EXPECT_TRUE(Client().IsSerializing());
    const std::vector<std::string> expected = {
        "ReleaseThreadOwnership@" + thread,
        "AcquireThreadOwnership@main",
        "DisableFog",
        "ReleaseThreadOwnership@main",
        "AcquireThreadOwnership@" + thread,
        "FinishRendering",
    };
    EXPECT_EQ(Sync(), expected);

    // A release without its acquire is refused: the render thread keeps the device.
    device->ReleaseThreadOwnership();
    EXPECT_TRUE(log.Contains("ReleaseThreadOwnership without AcquireThreadOwnership"));
    // The count stays at 0 and does not fall to -1, which would make the next acquire look like a
    // nested one and skip its hand-over.
    EXPECT_EQ(Client().GetThreadOwnershipCount(), 0);
    EXPECT_EQ(Sync(), std::vector<std::string> { "FinishRendering" });
}

TEST_F(GfxDeviceClientTest, OwnershipCallsDoNothingWithoutARenderThread)
{
    ASSERT_NE(Create(0), nullptr);
    // Sync would add a FinishRendering line; without a render thread the trace is already
    // complete.
    Take();
    device->AcquireThreadOwnership();
    device->ReleaseThreadOwnership();
    EXPECT_TRUE(trace.empty());
}

TEST_F(GfxDeviceClientTest, IdenticalStateDescriptionsShareOneRecordAndOneCommand)
{
    ASSERT_NE(Create(kGfxCreateThreaded), nullptr);
    Sync();
    GfxBlendState first {};
    first.srcBlend = 5;
    // A copy at another address, so equal records prove that descriptions are compared by content.
    GfxBlendState same = first;
    GfxBlendState other = first;
    other.srcBlend = 6;
    DeviceBlendState* a = device->CreateBlendState(first);
    DeviceBlendState* b = device->CreateBlendState(same);
    DeviceBlendState* c = device->CreateBlendState(other);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    // The numbers are the srcBlend values: 5 once for the two equal descriptions, 6 for the one
    // that differs.
    EXPECT_EQ(Sync(), (std::vector<std::string> { "CreateBlendState 5", "CreateBlendState 6", "FinishRendering" }));
}

TEST_F(GfxDeviceClientTest, TheMirrorAnswersLightsScissorAndMatricesWithoutTheRealDevice)
{
    ASSERT_NE(Create(kGfxCreateThreaded), nullptr);
    Sync();
    EXPECT_FALSE(device->IsScissorEnabled());

    GfxVertexLight light {};
    light.color = Vector4f(0.25f, 0.5f, 0.75f, 1.0f);
    device->SetLight(3, light);
    const BuiltinShaderParamValues& values = device->GetBuiltinParamValues();
    // Copies, because the reference above keeps showing the current values and would be compared
    // with itself further down.
    std::vector<Vector4f> before;
    for (int i = 0; i < 8; ++i)
        before.push_back(values.GetVectorParam((BuiltinShaderVectorParam)(kShaderVecLight0Diffuse + i)));
    EXPECT_EQ(before[3].y, 0.5f);
    // Slots run from 0 to 7, so 8 is the first one past the end. The loop below compares all eight
    // bit by bit to show that neither this call nor DisableLights(9) changed a slot.
    device->SetLight(8, light);
    device->DisableLights(9);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(memcmp(&values.GetVectorParam((BuiltinShaderVectorParam)(kShaderVecLight0Diffuse + i)), &before[i], sizeof(Vector4f)), 0) << i;

    device->SetWorldMatrix(Scaled(5.0f).GetPtr());
    const Matrix4x4f view = Scaled(3.0f);
    device->SetViewMatrix(view.GetPtr());
    float modelView[16];
    device->GetMatrix(modelView);
    // The world scale of 5 was set first, yet the result is the view alone, with 3 and not 15 on
    // the diagonal: setting the view resets the world matrix in the mirror.
    EXPECT_EQ(memcmp(modelView, view.GetPtr(), sizeof(modelView)), 0);

    device->SetScissorRect(1, 2, 3, 4);
    EXPECT_TRUE(device->IsScissorEnabled());
    // Light 8 has no slot: nothing of it reaches the worker; disabling from 9 still does.
    EXPECT_EQ(Sync(), (std::vector<std::string> { "SetLight 3 0,0,0,0 0 0 0 0", "DisableLights 9", "SetWorldMatrix 5,0,0,0,0,5,0,0,0,0,1,0,0,0,0,1",
        "SetViewMatrix 3,0,0,0,0,3,0,0,0,0,1,0,0,0,0,1", "SetScissorRect 1 2 3 4", "FinishRendering" }));
}

TEST_F(GfxDeviceClientTest, ASecondPresentWithoutBeginFrameAsksForNoSecondSignal)
{
    ASSERT_NE(Create(kGfxCreateThreaded), nullptr);
    Sync();
    GfxDeviceWorker& worker = *Client().GetGfxDeviceWorker();
    device->EndFrame();
    device->PresentFrame();
    device->PresentFrame();
    Sync();
    EXPECT_TRUE(worker.DidPresentFrame(2));
    // The next frame waits for the one present signal; no second one is left over.
    device->BeginFrame();
    // BeginFrame has used up the single signal. Had the second present asked for another, this
    // would find it, and a later frame could start without waiting for its own present.
    EXPECT_FALSE(worker.TryWaitForEvent(GfxDeviceWorker::kEventPresent));
    device->EndFrame();
    // The repeated EndFrame is dropped: the trace below holds one.
    device->EndFrame();
    EXPECT_EQ(Sync(), (std::vector<std::string> { "BeginFrame", "EndFrame", "FinishRendering" }));
}

TEST_F(GfxDeviceClientTest, FencesOfAClientWithoutThreadAreZeroAndNeverWait)
{
    ASSERT_NE(Create(0), nullptr);
    EXPECT_EQ(device->InsertCPUFence(), 0u);
    EXPECT_EQ(device->GetNextCPUFence(), 0u);
    // No fence 5 was ever inserted. Without a render thread the call still returns at once and
    // logs nothing.
    device->WaitOnCPUFence(5);
    EXPECT_FALSE(log.Contains("CPU fence"));
}

TEST_F(GfxDeviceClientTest, WaitingOnAFenceNotYetInsertedIsRefused)
{
    ASSERT_NE(Create(kGfxCreateThreaded), nullptr);
    const unsigned int inserted = device->InsertCPUFence();
    device->WaitOnCPUFence(inserted);
    EXPECT_FALSE(log.Contains("CPU fence"));
    // This is the number the next insertion would get. The thread that would insert it is the one
    // waiting, so the wait could not end; it is refused with a log line.
    device->WaitOnCPUFence(device->GetNextCPUFence());
    EXPECT_TRUE(log.Contains("CPU fence is invalid or very old!"));
}

TEST_F(GfxDeviceClientTest, SkinSourceDataIsReadBeforeTheCallReturns)
{
    // Adding 0u makes both elements unsigned int, since a braced list in a range-for needs a
    // single type.
    for (unsigned int flags : { 0u + kGfxCreateThreaded, 0u + (kGfxCreateThreaded | kGfxCreateWorkerWithoutThread) })
    {
        ASSERT_NE(Create(flags), nullptr);
        Sync();
        uint8_t vertices[4] = { 7 };
        device->UpdateSkinSourceData(nullptr, vertices, nullptr, false);
        // A worker that read the buffer after the call had returned would record 99 in place of 7.
        vertices[0] = 99;
        EXPECT_EQ(Sync(), (std::vector<std::string> { "UpdateSkinSourceData 7 0", "FinishRendering" })) << flags;
        Destroy();
        Take();
    }
}

TEST_F(GfxDeviceClientTest, BatchedGeometryMayBeChangedAsSoonAsTheCallReturns)
{
    // Without a thread of its own the worker runs only when the client waits: every command
    // below is still in the stream when the caller changes its memory.
    ASSERT_NE(Create(kGfxCreateThreaded | kGfxCreateWorkerWithoutThread), nullptr);
    Sync();
    ChannelAssigns channels;
    uint16_t indices[6] = { 0, 1, 2, 2, 1, 3 };
    uint8_t vertices[8] = { 20, 21, 22, 23, 24, 25, 26, 27 };
    VertexBufferData vertexData {};
    vertexData.buffer = vertices;
    vertexData.bufferSize = sizeof(vertices);
    vertexData.vertexCount = 2;
    SpriteRenderData sprite;
    sprite.vertices.push_back(SpriteVertex { Vector3f(1.5f, 0, 0), Vector2f(0, 0) });
    sprite.indices.assign(indices, indices + 3);

    device->BeginStaticBatching(channels, kPrimitiveTriangles);
    // The start is a byte offset: 2 skips the first 16-bit index, so the three copied are 1, 2, 2,
    // as the trace line below shows.
    device->StaticBatchMesh(0, 4, IndexBufferData { indices, 6 }, 2, 3);
    device->BeginDynamicBatching(channels, 1, 16, 16, kPrimitiveTriangles);
    device->DynamicBatchMesh(Scaled(1.0f), vertexData, 0, 2, IndexBufferData { indices, 6 }, 0, 3);
    const Matrix4x4f matrix = Scaled(1.0f);
    device->DynamicBatchSprite(&matrix, &sprite, ColorRGBA32(1, 2, 3, 4));
    // Every index becomes 0x5555 and every vertex byte 99, values that appear in no expected line,
    // so a late read of the caller's memory cannot pass.
    memset(indices, 0x55, sizeof(indices));
    memset(vertices, 99, sizeof(vertices));
    // The sprite is changed in place, so a command that kept only its address would record 9 and
    // not 1.5.
    sprite.vertices[0].pos.x = 9.0f;
    sprite.indices[0] = 0x5555;

    const std::vector<std::string> lines = Sync();
    // Five batching calls and FinishRendering. The assertion stops the test here if lines are
    // missing, before the fixed positions below are read.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[1], "StaticBatchMesh 0 4 ib/6=1,2,2 3");
    EXPECT_EQ(lines[3], "DynamicBatchMesh 1 vb0/8/2/20..27 0 2 ib/6=0,1,2 3");
    EXPECT_EQ(lines[4], "DynamicBatchSprite 1 v1=1.5 i3=0,1,2 1 2 3 4");
}
