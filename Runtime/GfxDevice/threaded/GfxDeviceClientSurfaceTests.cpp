// The client's render surfaces over a recording real device: what it tracks of each render
// texture while frame statistics are gathered and the warning about render textures drawn into
// again without a clear or discard, the active targets and the check of their sizes, handles
// after destruction, and where uploads travel.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/threaded/ClientDeviceRecords.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClientTestFixture.h"

namespace
{
// The colour text ends in a space of its own, and the depth text is empty when both are reported.
const char kColorWarning[] = "Tiled GPU perf. warning: RenderTexture color surface  (32x16) was not cleared/discarded, doing <run with profiler for info>";
const char kDepthWarning[] = "Tiled GPU perf. warning: RenderTexture depth surface (32x16) was not cleared/discarded, doing <run with profiler for info>";
const char kBothWarning[] = "Tiled GPU perf. warning: RenderTexture  (32x16) was not cleared/discarded, doing <run with profiler for info>";
// The back buffer is expected to report a size of 0x0 in the warning, not the size of a window.
const char kBackBufferWarning[] = "Tiled GPU perf. warning: RenderTexture color surface  (0x0) was not cleared/discarded, doing <run with profiler for info>";

// Public: the table's scripts drive the fixture.
class GfxDeviceClientSurfaceTest : public GfxDeviceClientTest
{
public:
    void TearDown() override
    {
        // The flag is set in the global caps by a test that never resets it. TearDown also runs
        // after a failed assertion, so no later test inherits the warning.
        GetGraphicsCaps().warnDrawCallRenderTargets = false;
        GfxDeviceClientTest::TearDown();
    }

    // Two colour textures, a depth texture with depth and one without, all 32x16.
    void MakeSurfaces()
    {
        // Everything matches in size, so any of the colour textures can be paired with either
        // depth surface without the message about differing dimensions joining the log.
        a = device->CreateRenderColorSurface(21, 32, 16, 1, 0, kTexDim2D, kRTFormatARGB32, 0);
        b = device->CreateRenderColorSurface(22, 32, 16, 1, 0, kTexDim2D, kRTFormatARGB32, 0);
        depth = device->CreateRenderDepthSurface(23, 32, 16, 1, kTexDim2D, kDepthFormat24, 0);
        // A valid handle whose format holds no depth. It lets a script tell "no depth format"
        // apart from "no depth surface bound", which is an empty handle.
        noDepth = device->CreateRenderDepthSurface(24, 32, 16, 1, kTexDim2D, kDepthFormatNone, 0);
        buffer = device->CreateVBO();
    }
    void DestroySurfaces()
    {
        // The loop goes over pointers because DestroyRenderSurface empties the handle it is given.
        // A list of handles would empty copies and leave the members pointing at destroyed
        // surfaces. Callers bind the back buffer first, so that nothing destroyed here is still an
        // active target.
        for (RenderSurfaceHandle* handle : { &a, &b, &depth, &noDepth })
            device->DestroyRenderSurface(*handle);
        device->DeleteVBO(buffer);
        buffer = nullptr;
    }
    // The one-element array is the by-value parameter itself and is gone when Bind returns, so the
    // device must have read it by then. Leaving out the depth argument binds an empty depth
    // handle.
    void Bind(RenderSurfaceHandle color, RenderSurfaceHandle depthSurface = RenderSurfaceHandle()) { device->SetRenderTargets(1, &color, depthSurface, 0, kCubeFaceUnknown); }
    void Bind2(RenderSurfaceHandle first, RenderSurfaceHandle second)
    {
        RenderSurfaceHandle colors[2] = { first, second };
        device->SetRenderTargets(2, colors, RenderSurfaceHandle(), 0, kCubeFaceUnknown);
    }
    // One triangle with no channels assigned. The tests care only that a draw call meets the bound
    // targets. MakeSurfaces must have run, since the buffer is null before it and after
    // DestroySurfaces.
    void Draw()
    {
        ChannelAssigns channels;
        buffer->DrawVBO(channels, 0, 3, kPrimitiveTriangles, 0, 3);
    }
    void Clear(unsigned int flags)
    {
        const float black[4] = {};
        device->Clear(flags, black, 1.0f, 0);
    }
    // The cast is unchecked, so the handle must be non-null and come from a client device. Tests
    // read the state straight after a call, without a Drain, so tracking has to be up to date on
    // the calling side even when the device is threaded.
    static int State(RenderSurfaceHandle handle) { return static_cast<ClientDeviceRenderSurface*>(handle.object)->trackingState; }
    RenderSurfaceHandle BackBuffer() { return RenderSurfaceHandle(device->GetBackBufferColorSurface()); }

    RenderSurfaceHandle a, b, depth, noDepth;
    VBO* buffer = nullptr;
};
}

// Runs each script on the unthreaded and the threaded client. In the first one, the first draw
// marks a as rendered to, binding b marks it as switched away unresolved, and the third draw
// reports it. The draw into b is silent because b was never left, so three draws give one warning.
TEST_F(GfxDeviceClientSurfaceTest, RenderTexturesDrawnIntoAgainWithoutAClearOrDiscardAreReported)
{
    typedef GfxDeviceClientSurfaceTest T;
    // The scripts capture nothing and get the fixture as an argument, so one table serves every
    // round. A null warning means the script must log none.
    struct Case
    {
        const char* name;
        std::function<void(T&)> script;
        const char* warning;
    };
    // Each script draws into a texture, leaves it, binds it again and draws.
    const std::vector<Case> cases = {
        { "left and drawn again", [](T& t) { t.Bind(t.a); t.Draw(); t.Bind(t.b); t.Draw(); t.Bind(t.a); t.Draw(); }, kColorWarning },
        { "cleared after binding again", [](T& t) { t.Bind(t.a); t.Draw(); t.Bind(t.b); t.Bind(t.a); t.Clear(kGfxClearColor); t.Draw(); }, nullptr },
        { "a depth-only clear does not count for colour", [](T& t) { t.Bind(t.a); t.Draw(); t.Bind(t.b); t.Bind(t.a); t.Clear(kGfxClearDepth); t.Draw(); }, kColorWarning },
        { "discarded after binding again", [](T& t) { t.Bind(t.a); t.Draw(); t.Bind(t.b); t.Bind(t.a); t.device->DiscardContents(t.a); t.Draw(); }, nullptr },
        { "ignored on the current target", [](T& t) { t.Bind(t.a); t.Draw(); t.Bind(t.b); t.Bind(t.a); t.device->IgnoreNextUnresolveOnCurrentRenderTarget(); t.Draw(); }, nullptr },
        { "ignored by handle", [](T& t) { t.Bind(t.a); t.Draw(); t.Bind(t.b); t.device->IgnoreNextUnresolveOnRS(t.a); t.Bind(t.a); t.Draw(); }, nullptr },
        { "bound again in the same slot", [](T& t) { t.Bind(t.a); t.Draw(); t.Bind(t.a); t.Draw(); }, nullptr },
        { "bound again in another slot", [](T& t) { t.Bind2(t.a, t.b); t.Draw(); t.Bind2(t.b, t.a); t.Draw(); }, kColorWarning },
        { "never drawn into before leaving", [](T& t) { t.Bind(t.a); t.Bind(t.b); t.Bind(t.a); t.Draw(); }, nullptr },
        { "depth left and drawn again", [](T& t) { t.Bind(t.a, t.depth); t.Draw(); t.Bind(t.b); t.Bind(t.a, t.depth); t.Clear(kGfxClearColor); t.Draw(); }, kDepthWarning },
        { "depth cleared by its stencil", [](T& t) { t.Bind(t.a, t.depth); t.Draw(); t.Bind(t.b); t.Bind(t.a, t.depth); t.Clear(kGfxClearColor | kGfxClearStencil); t.Draw(); }, nullptr },
        { "depth surface without depth", [](T& t) { t.Bind(t.a, t.noDepth); t.Draw(); t.Bind(t.b); t.Bind(t.a, t.noDepth); t.Clear(kGfxClearColor); t.Draw(); }, nullptr },
        { "colour and depth", [](T& t) { t.Bind(t.a, t.depth); t.Draw(); t.Bind(t.b); t.Bind(t.a, t.depth); t.Draw(); }, kBothWarning },
        { "back buffer without a present", [](T& t) { t.Bind(t.BackBuffer()); t.Draw(); t.Bind(t.a); t.Draw(); t.Bind(t.BackBuffer()); t.Draw(); }, kBackBufferWarning },
        { "back buffer after a present", [](T& t) { t.Bind(t.BackBuffer()); t.Draw(); t.Bind(t.a); t.Draw(); t.device->PresentFrame(); t.Bind(t.BackBuffer()); t.Draw(); }, nullptr },
    };
    // Adding 0u gives both list elements the type unsigned int, which the loop needs to deduce a
    // single element type.
    for (unsigned int flags : { 0u, 0u + kGfxCreateThreaded })
    {
        ASSERT_NE(Create(flags), nullptr);
        GetGraphicsCaps().warnDrawCallRenderTargets = true;
        for (const Case& test : cases)
        {
            // New surfaces for every case, so no tracking state is carried from one script's
            // textures into the next.
            MakeSurfaces();
            device->BeginFrameStats();
            log.Clear();
            test.script(*this);
            // The count is exact: a colour and depth pair must come as one combined warning, not
            // two.
            EXPECT_EQ(log.Count("Tiled GPU perf. warning"), test.warning != nullptr ? 1 : 0) << test.name << " / " << flags;
            if (test.warning != nullptr)
            {
                // The full text shows which surface was blamed, which the count alone would not.
                EXPECT_TRUE(log.Contains(test.warning)) << test.name << " / " << flags;
            }
            // Statistics end before the back buffer is bound, so this clean-up switch is not
            // tracked as part of the case.
            device->EndFrameStats();
            Bind(BackBuffer());
            DestroySurfaces();
            Drain();
        }
        Destroy();
        Take();
    }
}

TEST_F(GfxDeviceClientSurfaceTest, TrackingRunsOnlyWhileStatisticsAreGatheredAndWarnsOnlyWhenAsked)
{
    ASSERT_NE(Create(kGfxCreateThreaded), nullptr);
    MakeSurfaces();
    // Outside the statistics nothing changes.
    Bind(a);
    Draw();
    Clear(kGfxClearColor);
    EXPECT_EQ(State(a), ClientDeviceRenderSurface::kTrackNone);

    // Inside, the states change also when no warning is wanted.
    device->BeginFrameStats();
    // Texture a is still bound from before the statistics began, so tracking must pick up a target
    // that was set earlier.
    Clear(kGfxClearColor);
    EXPECT_EQ(State(a), ClientDeviceRenderSurface::kTrackCleared);
    Draw();
    EXPECT_EQ(State(a), ClientDeviceRenderSurface::kTrackRenderedTo);
    Bind(b);
    EXPECT_EQ(State(a), ClientDeviceRenderSurface::kTrackSwitchedAwayUnresolved);
    Bind(a);
    // The same sequence that warns in the table above. Here the caps flag is left off, so the
    // state moves on but the log stays empty.
    Draw();
    EXPECT_EQ(State(a), ClientDeviceRenderSurface::kTrackRenderedTo);
    EXPECT_FALSE(log.Contains("Tiled GPU perf. warning"));
    device->EndFrameStats();
    Bind(BackBuffer());
    DestroySurfaces();
}

TEST_F(GfxDeviceClientSurfaceTest, SettingTargetsEmptiesTheSlotsBeyondTheCount)
{
    ASSERT_NE(Create(kGfxCreateThreaded), nullptr);
    MakeSurfaces();
    Bind2(a, b);
    EXPECT_EQ(device->GetActiveRenderColorSurface(1), b);
    // Only one colour is passed, so slot 1 must lose b. If it stayed, later draws would still
    // count as going into b.
    Bind(a, depth);
    EXPECT_EQ(device->GetActiveRenderColorSurface(0), a);
    EXPECT_FALSE(device->GetActiveRenderColorSurface(1).IsValid());
    EXPECT_EQ(device->GetActiveRenderDepthSurface(), depth);
    Bind(BackBuffer());
    DestroySurfaces();
}

TEST_F(GfxDeviceClientSurfaceTest, ColourAndDepthTargetsOfDifferentSizesAreReportedButSet)
{
    ASSERT_NE(Create(kGfxCreateThreaded), nullptr);
    MakeSurfaces();
    // Only the width differs from the 32x16 textures, which is enough for a report.
    RenderSurfaceHandle small = device->CreateRenderDepthSurface(25, 16, 16, 1, kTexDim2D, kDepthFormat24, 0);
    RenderSurfaceHandle backDepth(device->GetBackBufferDepthSurface());
    struct Case
    {
        const char* name;
        int count;
        RenderSurfaceHandle color;
        RenderSurfaceHandle depthSurface;
        bool reported;
    };
    // A pair is compared only if both are render textures: a back buffer on either side, or a
    // count of zero, skips the check.
    const Case cases[] = {
        { "same size", 1, a, depth, false },
        { "smaller depth", 1, a, small, true },
        { "back buffer colour", 1, BackBuffer(), small, false },
        { "back buffer depth", 1, a, backDepth, false },
        { "no colour target", 0, RenderSurfaceHandle(), small, false },
    };
    for (const Case& test : cases)
    {
        log.Clear();
        RenderSurfaceHandle color = test.color;
        device->SetRenderTargets(test.count, &color, test.depthSurface, 0, kCubeFaceUnknown);
        EXPECT_EQ(log.Contains("Dimensions of color surface does not match dimensions of depth surface"), test.reported) << test.name;
        // Checked for the reported pair too: the message does not stop the targets from being set.
        EXPECT_EQ(device->GetActiveRenderDepthSurface(), test.depthSurface) << test.name;
    }
    const std::vector<std::string> lines = Drain();
    // The last case has no colour target, so the recorded call shows a count of 0 and a dash in
    // place of a colour.
    EXPECT_EQ(lines.back(), "SetRenderTargets 0 - depth 0 -1");
    // The small depth surface is still the active target from the last case and must be unbound
    // before it is destroyed.
    Bind(BackBuffer());
    device->DestroyRenderSurface(small);
    DestroySurfaces();
}

TEST_F(GfxDeviceClientSurfaceTest, DestroyingASurfaceLeavesTheCallersHandleEmptyInEveryMode)
{
    for (const ClientMode& mode : kAllClientModes)
    {
        ASSERT_NE(Create(mode.flags), nullptr) << mode.name;
        RenderSurfaceHandle color = device->CreateRenderColorSurface(21, 8, 8, 1, 0, kTexDim2D, kRTFormatARGB32, 0);
        ASSERT_TRUE(color.IsValid()) << mode.name;
        // The handle is passed by reference and emptied at once, even where the real destruction
        // is carried out later on another thread.
        device->DestroyRenderSurface(color);
        EXPECT_FALSE(color.IsValid()) << mode.name;
        // The client passes nothing on for a null handle.
        device->DestroyRenderSurface(color);
        // Dropping a null handle is the client's doing, so the discard is left out in the mode
        // that has no client.
        const bool client = (mode.flags & kGfxCreateNoClient) == 0;
        if (client)
            device->DiscardContents(color);
        const std::vector<std::string> lines = Drain();
        // Two destroy calls were made, but only the first had a surface, so exactly one line may
        // reach the real device.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "DestroyRenderSurface color"), 1) << mode.name;
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "DiscardContents none"), 0) << mode.name;
        Destroy();
        Take();
    }
}

TEST_F(GfxDeviceClientSurfaceTest, UploadsUpToHalfTheRingAreCopiedIntoItAndLargerOnesStreamed)
{
    ASSERT_NE(Create(kGfxCreateThreaded), nullptr);
    // Clears out what creation recorded, so that the comparison below sees the upload alone.
    Drain();
    ThreadedStreamBuffer& ring = Client().GetMainCommandQueue();
    const size_t half = ring.GetBufferSize() / 2;
    // The two sizes sit on either side of the limit: exactly half still goes into the ring, one
    // byte more does not.
    for (size_t size : { half, half + 1 })
    {
        std::vector<uint8_t> pixels(size);
        // Values wrap at 256: byte 0 is 1, byte 1 is 14 and byte 20 is 261 - 256 = 5. The expected
        // line works out the last byte with the same formula.
        for (size_t i = 0; i < size; ++i)
            pixels[i] = (uint8_t)(i * 13 + 1);
        device->UploadTexture2D(12, kTexDim2D, pixels.data(), (int)size, 1, 1, 4, 1, 0, 0, kTexUsageNone, kTexColorSpaceLinear);
        // The caller's memory is free again at once.
        std::fill(pixels.begin(), pixels.end(), 0);
        // Had the upload still been reading the caller's memory, the first byte could show as 0
        // instead of 1. Drain also has to come before lastUploadData is read, because the real
        // device sets it when it runs the command.
        EXPECT_EQ(Drain(), std::vector<std::string> { Format("UploadTexture2D 12 2 [%d:1..%u] 1 1 4 1 0 0 0 0", (int)size, (unsigned)(uint8_t)((size - 1) * 13 + 1)) }) << size;
        const uint8_t* start = static_cast<const uint8_t*>(ring.GetBuffer());
        const uint8_t* data = Real().lastUploadData;
        // True only if the whole block lies inside the ring. The pointer is just compared, never
        // read through, since the data may be gone by now.
        EXPECT_EQ(data >= start && data + size <= start + ring.GetBufferSize(), size == half) << size;
    }
}
