// The cloth renderer on a recording device: the interleaved layout of the channels asked for and
// available, refills when channels are missing, white for a cloth without colours, torn vertices
// drawn with bounds that hold them, pausing while invisible, and the buffer across device resets.
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/ClothRenderer.h"
#include "Runtime/Dynamics/ClothTestFixture.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Filters/Deformation/SkinnedMeshTestFixture.h"

namespace
{
// Runs the renderer against a device that records calls as lines of text. The tests count these
// lines to see when a buffer is filled, drawn or deleted, and read the vertices back from the
// recorded buffer.
class ClothRendererTest : public ClothFixture
{
protected:
    // The device has to be in place before a renderer wakes, because AwakeFromLoad makes no buffer
    // without one.
    void SetUp() override
    {
        ClothFixture::SetUp();
        SetGfxDevice(&m_Device);
    }
    // The objects are destroyed while the recording device is still set, so the renderers hand
    // their buffers back to it. With the device removed first they would merely forget the
    // pointers.
    void TearDown() override
    {
        DestroyCreatedObjects();
        SetGfxDevice(nullptr);
        ClothFixture::TearDown();
    }

    ClothRenderer* AddRenderer(InteractiveCloth& cloth)
    {
        // Added to an active game object it wakes and makes its buffer, "vbo1".
        ClothRenderer* renderer = AddReset<ClothRenderer>(TransformOf(cloth), kClothRendererClassID);
        EXPECT_NE(nullptr, renderer->GetVBO());
        return renderer;
    }

    // Each pair binds a shader channel to a vertex component. The shader channels bound here form
    // the mask that Render treats as requested.
    static ChannelAssigns Channels(std::initializer_list<std::pair<ShaderChannel, VertexComponent> > bindings)
    {
        ChannelAssigns channels;
        for (const auto& binding : bindings)
            channels.Bind(binding.first, binding.second);
        return channels;
    }

    // The cast holds only for buffers made by the fixture's own recording device.
    static SkinningTestVBO& BufferOf(ClothRenderer& renderer) { return *static_cast<SkinningTestVBO*>(renderer.GetVBO()); }

    // Matches the start of a line and looks at the whole trace. No test clears it, so the counts
    // are totals since the test began and not since the last draw.
    int Count(const std::string& start) const { return (int)m_Device.TraceLinesStartingWith(start).size(); }

    SkinningTestDevice m_Device;
};
}

TEST_F(ClothRendererTest, TheRequestedChannelsTheClothHasAreInterleavedAndMissingTangentsRefillEveryDraw)
{
    InteractiveCloth* cloth = MakeCloth(MakeGrid(3, 1.0f), Vector3f(0, 0, 0));
    ClothRenderer* renderer = AddRenderer(*cloth);
    // Four of these channels are available. The fifth, the tangent, is missing from the cloth and
    // is there to show what a request that cannot be met does.
    const ChannelAssigns channels = Channels({ { kShaderChannelVertex, kVertexCompVertex }, { kShaderChannelNormal, kVertexCompNormal },
        { kShaderChannelColor, kVertexCompColor }, { kShaderChannelTexCoord0, kVertexCompTexCoord0 }, { kShaderChannelTangent, (VertexComponent)(kVertexCompTexCoord0 + 1) } });
    renderer->Render(0, channels);
    SkinningTestVBO& vbo = BufferOf(*renderer);
    // Position, normal, colour and texture coordinate: 12 + 12 + 4 + 8 bytes, no tangent.
    EXPECT_EQ(36u, vbo.Stride());
    EXPECT_EQ((1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0), renderer->GetChannelsInVBO());
    EXPECT_EQ(12u, vbo.channels[kShaderChannelNormal].offset);
    EXPECT_EQ(24u, vbo.channels[kShaderChannelColor].offset);
    EXPECT_EQ(28u, vbo.channels[kShaderChannelTexCoord0].offset);
    ExpectNear(vbo.Read<Vector3f>(4, kShaderChannelVertex), Vector3f(0, 0, 0));
    ExpectNear(vbo.Read<Vector2f>(8, kShaderChannelTexCoord0), Vector2f(1, 1));
    // The cloth has no colours: it is drawn white.
    const ColorRGBA32 colour = vbo.Read<ColorRGBA32>(2, kShaderChannelColor);
    EXPECT_TRUE(colour == ColorRGBA32(255, 255, 255, 255));
    // The white entries were put into the cloth's own array, one for each drawn vertex.
    EXPECT_EQ(cloth->GetDrawnVertices().size(), cloth->GetColors().size());
    renderer->Render(0, channels);
    // The tangent bit is never among the channels held, so the second draw finds it missing again
    // and refills, although the simulation did not run in between.
    EXPECT_EQ(2, Count("vbo1 UpdateVertexData"));
    // A grid of 3 × 3 vertices has 4 cells, so 8 triangles and 24 indices.
    EXPECT_EQ(2, Count("vbo1 DrawVBO 0 24"));

    // Without the tangent the buffer holds all that is asked for and is drawn again as it is.
    const ChannelAssigns held = Channels({ { kShaderChannelVertex, kVertexCompVertex }, { kShaderChannelNormal, kVertexCompNormal } });
    renderer->Render(0, held);
    renderer->Render(0, held);
    // Still the two fills from before: position and normal are a subset of what the buffer holds.
    EXPECT_EQ(2, Count("vbo1 UpdateVertexData"));
}

TEST_F(ClothRendererTest, ATornClothIsDrawnWithItsNewVerticesInsideItsBounds)
{
    InteractiveCloth* cloth = MakeClothOnABar(MakeGrid(8, 1.0f), 0.2f);
    ClothRenderer* renderer = AddRenderer(*cloth);
    cloth->SetExternalAcceleration(Vector3f(0, -3000.0f, 0));
    // The grid has 8 × 8 = 64 vertices, so a count above 64 means that the cloth has torn. The
    // limit of 100 steps keeps a cloth that never tears from hanging the test.
    for (int i = 0; i < 100 && cloth->GetNumVerticesFromPhysics() <= 64; ++i)
        StepCloth(*cloth);
    ASSERT_GT(cloth->GetNumVerticesFromPhysics(), 64u);
    const ChannelAssigns channels = Channels({ { kShaderChannelVertex, kVertexCompVertex } });
    // Nothing has called UpdateTransformInfo here. Render sees the new output, takes it and
    // computes the bounds on the way, so the buffer and the bounds describe the same step.
    renderer->Render(0, channels);
    // Read after the draw, since Render is what brings the cloth's drawn arrays up to date.
    const uint32_t drawn = cloth->GetNumRenderVertices();
    EXPECT_GT(drawn, 64u);
    EXPECT_EQ(1, Count(Format("vbo1 DrawVBO 0 %u", cloth->GetNumRenderIndices())));
    const AABB& bounds = renderer->GetBounds();
    // Starts at 64 to look only at the vertices that tearing added. Each must be in the buffer
    // exactly where the simulation has it, and inside the bounds.
    for (uint32_t i = 64; i < drawn; ++i)
    {
        const Vector3f p = BufferOf(*renderer).Read<Vector3f>(i, kShaderChannelVertex);
        ExpectNear(p, cloth->GetSimulationVertices()[i]);
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_LE(std::fabs(p[axis] - bounds.m_Center[axis]), bounds.m_Extent[axis] + 1e-4f) << i;
    }
}

TEST_F(ClothRendererTest, AClothThisRendererPausedResumesOnBecomingVisibleEvenWithPausingClearedMeanwhile)
{
    InteractiveCloth* cloth = MakeCloth(MakeGrid(3, 1.0f), Vector3f(0, 0, 0));
    ClothRenderer* renderer = AddRenderer(*cloth);
    renderer->RendererBecameInvisible();
    EXPECT_TRUE(renderer->IsPaused());
    EXPECT_EQ(1, cloth->GetSuspendCount());
    EXPECT_TRUE(cloth->IsPaused());
    // Changes the setting while the cloth is suspended. Resuming must depend on m_IsPaused alone,
    // or the cloth would stay suspended for good.
    renderer->SetPauseWhenNotVisible(false);
    renderer->RendererBecameVisible();
    EXPECT_FALSE(renderer->IsPaused());
    EXPECT_EQ(0, cloth->GetSuspendCount());
    // Beyond the count reaching zero, the simulated cloth itself must be awake again.
    EXPECT_FALSE(cloth->GetKitCloth()->isSleeping());
    // With pausing off, becoming invisible suspends nothing.
    renderer->RendererBecameInvisible();
    EXPECT_EQ(0, cloth->GetSuspendCount());
}

TEST_F(ClothRendererTest, AfterADeviceResetTheRendererHasANewBufferFilledAtTheNextDraw)
{
    InteractiveCloth* cloth = MakeCloth(MakeGrid(3, 1.0f), Vector3f(0, 0, 0));
    ClothRenderer* renderer = AddRenderer(*cloth);
    const ChannelAssigns channels = Channels({ { kShaderChannelVertex, kVertexCompVertex } });
    renderer->Render(0, channels);
    renderer->Render(0, channels);
    // The first draw fills the empty buffer and the second reuses it.
    EXPECT_EQ(1, Count("vbo1 UpdateVertexData"));
    ClothRenderer::UnloadAllClothVBOs();
    EXPECT_EQ(nullptr, renderer->GetVBO());
    ClothRenderer::ReloadAllClothVBOs();
    // One deletion in all: the unload cleared the pointer, so the reload had no old buffer left to
    // delete.
    EXPECT_EQ(1, Count("DeleteVBO vbo1"));
    ASSERT_NE(nullptr, renderer->GetVBO());
    // With no new output waiting, the fill expected below can only come from the channel mask that
    // the reload set to zero.
    EXPECT_EQ(0, cloth->GetNumVerticesFromPhysics());
    renderer->Render(0, channels);
    // The recording device numbers its buffers, so "vbo2" proves that the draw used the
    // replacement and not the deleted one.
    EXPECT_EQ(1, Count("vbo2 UpdateVertexData"));
    EXPECT_EQ(1, Count("vbo2 DrawVBO"));
}
