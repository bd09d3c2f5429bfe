// The worker driving the OpenGL device from its own thread: the context moves to the render
// thread, the commands of the stream clear and draw, and a screenshot command answers the main
// thread through its result variable and the signal.
#include <gtest/gtest.h>

#include <EGL/egl.h>

#include "Runtime/GfxDevice/opengl/GfxDeviceGLTestFixture.h"
#include "Runtime/GfxDevice/threaded/ClientDeviceRecords.h"
#include "Runtime/GfxDevice/threaded/GfxCommandRecords.h"
#include "Runtime/GfxDevice/threaded/GfxCommandTestWriter.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Threads/Thread.h"

namespace
{
void ReleaseCurrentContext()
{
    eglMakeCurrent(eglGetCurrentDisplay(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

// The render thread takes the context for the worker's run and gives it back at its end.
void* RunWorkerWithContext(void* worker)
{
    if (!ActivateGraphicsContext(GetMainGraphicsContext()))
        return nullptr;
    static_cast<GfxDeviceWorker*>(worker)->Run();
    ReleaseCurrentContext();
    return nullptr;
}
}

class GfxDeviceWorkerGL : public GfxDeviceGLTest
{
};

TEST_F(GfxDeviceWorkerGL, CommandsFromTheStreamDrawOnTheRenderThread)
{
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 8 * 1024 * 1024);
    GfxDeviceWorker worker(4, &stream);
    worker.SetRealDevice(device);
    GfxCommandTestWriter writer(stream);
    ClientDeviceBlendState opaque {};
    opaque.srcBlend = 1;
    opaque.srcBlendAlpha = 1;
    opaque.renderTargetWriteMask = 15;

    ReleaseCurrentContext();
    Thread renderThread;
    ASSERT_TRUE(renderThread.Run(RunWorkerWithContext, &worker));

    writer.Command(kGfxCmd_CreateBlendState);
    writer.Value(&opaque);
    writer.Command(kGfxCmd_SetBlendState);
    writer.Value(&opaque);
    writer.Value(0.0f);
    writer.Command(kGfxCmd_Clear);
    writer.Value(GfxCmdClear { 7, { 0.25f, 0.5f, 0.75f, 1.0f }, 1.0f, 0 });
    // A quad over the right half in one colour.
    writer.Command(kGfxCmd_ImmediateBegin);
    writer.Value<int32_t>(kPrimitiveQuads);
    const float corners[4][2] = { { 0.0f, -1.0f }, { 1.0f, -1.0f }, { 1.0f, 1.0f }, { 0.0f, 1.0f } };
    for (const float* corner : corners)
    {
        writer.Command(kGfxCmd_ImmediateColor);
        writer.Value(GfxCmdFloat4 { { 1.0f, 0.0f, 0.0f, 1.0f } });
        writer.Command(kGfxCmd_ImmediateVertex);
        writer.Value(GfxCmdFloat3 { { corner[0], corner[1], 0.0f } });
    }
    writer.Command(kGfxCmd_ImmediateEnd);

    uint8_t pixels[kSize * kSize * 4] = {};
    bool captured = false;
    writer.Command(kGfxCmd_CaptureScreenshot);
    writer.Value(GfxCmdCaptureScreenshot { 0, 0, kSize, kSize, pixels, &captured });
    writer.Submit();
    worker.WaitForSignal();
    ASSERT_TRUE(captured);

    writer.Command(kGfxCmd_Quit);
    writer.Submit();
    renderThread.WaitForExit(false);
    ASSERT_TRUE(ActivateGraphicsContext(GetMainGraphicsContext()));

    EXPECT_FALSE(worker.HasProtocolError());
    EXPECT_NE(opaque.internalState, nullptr);
    const uint8_t* left = pixels + (kSize / 2 * kSize + kSize / 4) * 4;
    const uint8_t* right = pixels + (kSize / 2 * kSize + kSize * 3 / 4) * 4;
    EXPECT_NEAR(left[0], 64, 1);
    EXPECT_NEAR(left[1], 128, 1);
    EXPECT_NEAR(left[2], 191, 1);
    EXPECT_EQ(right[0], 255);
    EXPECT_EQ(right[1], 0);
    EXPECT_EQ(right[2], 0);
}
