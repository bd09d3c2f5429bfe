// The temporary render-texture pool: matching, reuse order, naming and collection.
#include "Runtime/Graphics/TextureTestFixture.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Serialize/SerializeTestUtility.h"

using SerializeTest::LogCapture;

namespace
{
// Every test runs against a pool made in SetUp and destroyed in TearDown, so no free texture is
// carried from one test to the next. The tests ask for textures through Get or directly from the
// pool, hand them back, and judge the pool by pointer identity, the free count and instance ID
// lookups. Textures a test still holds at its end are left to TearDown.
class RenderBufferPool : public TextureTest
{
protected:
    void SetUp() override
    {
        TextureTest::SetUp();
        RenderBufferManager::InitRenderBufferManager();
    }
    void TearDown() override
    {
        // The teardown runs in the reverse order of SetUp: the pool's textures go first, then the
        // pool, and the base fixture last.
        GetRenderBufferManager().Cleanup();
        RenderBufferManager::CleanupRenderBufferManager();
        TextureTest::TearDown();
    }
    // Two calls with the same arguments describe the same texture, so the second can be served by
    // what the first one got once that has been released.
    RenderTexture* Get(int antiAliasing = 1, unsigned flags = 0, int width = 64)
    {
        return GetRenderBufferManager().GetTempBuffer(width, 64, kDepthFormat24, kRTFormatARGB32, flags, kRTReadWriteLinear, antiAliasing);
    }
};
}

TEST_F(RenderBufferPool, OldestReturnedIsReusedFirst)
{
    RenderBufferManager& pool = GetRenderBufferManager();
    RenderTexture* first = Get();
    RenderTexture* second = Get();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_STREQ(first->GetName(), "TempBuffer 1");
    EXPECT_STREQ(second->GetName(), "TempBuffer 2");
    pool.ReleaseTempBuffer(first);
    pool.ReleaseTempBuffer(second);
    // Both free textures fit this request equally well, so the result shows the order alone: the
    // one released first comes back and the second stays as the single free entry.
    EXPECT_EQ(Get(), first);
    EXPECT_EQ(pool.GetFreeCount(), 1);
}

TEST_F(RenderBufferPool, MatchesTheDescriptionButNotMipMaps)
{
    RenderBufferManager& pool = GetRenderBufferManager();
    RenderTexture* texture = Get();
    texture->SetMipMap(true);
    pool.ReleaseTempBuffer(texture);
    // While these two requests run, the released texture is the only free one. Each must therefore
    // get another texture, and the plain request after them still finds it free.
    EXPECT_NE(Get(4), texture) << "anti-aliasing differs";
    EXPECT_NE(Get(1, kTempBufferDepthResolve), texture) << "depth resolve differs";
    EXPECT_EQ(Get(), texture) << "mip maps are not compared";
}

TEST_F(RenderBufferPool, InvalidRequestsGiveNull)
{
    RenderBufferManager& pool = GetRenderBufferManager();
    // A width of 0 asks for the size of the current camera's rectangle, and here no camera is
    // current.
    EXPECT_EQ(Get(1, 0, 0), nullptr) << "no camera renders";
    // 3 is not a power of two and 16 is above the limit of 8, the same range that
    // RenderTexture::SetAntiAliasing accepts.
    EXPECT_EQ(Get(3), nullptr);
    EXPECT_EQ(Get(16), nullptr);
    EXPECT_EQ(pool.GetTempBuffer(0, 0, kDepthFormat24, kRTFormatARGB32, kTempBufferCubemap, kRTReadWriteDefault, 1), nullptr);
    EXPECT_EQ(pool.GetTempBuffer(64, 32, kDepthFormat24, kRTFormatARGB32, kTempBufferCubemap, kRTReadWriteDefault, 1), nullptr);
    RenderTexture* cube = pool.GetTempBuffer(256, 256, kDepthFormat24, kRTFormatARGB32, kTempBufferCubemap, kRTReadWriteDefault, 1);
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->GetDimension(), kTexDimCUBE);
}

TEST_F(RenderBufferPool, SecondReturnIsAnError)
{
    RenderBufferManager& pool = GetRenderBufferManager();
    RenderTexture* texture = Get();
    pool.ReleaseTempBuffer(texture);
    // The capture starts after the first, valid release, so the message can come only from the
    // second one.
    LogCapture log;
    pool.ReleaseTempBuffer(texture);
    EXPECT_NE(log.Stop().find("Attempting to release RenderTexture that were not gotten as a temp buffer"), std::string::npos);
    // A second entry for the same texture would let the pool hand it to two callers at once.
    EXPECT_EQ(pool.GetFreeCount(), 1);
}

TEST_F(RenderBufferPool, FreeTexturesDieAtTheSixteenthCollection)
{
    RenderBufferManager& pool = GetRenderBufferManager();
    RenderTexture* texture = Get();
    const int id = texture->GetInstanceID();
    pool.ReleaseTempBuffer(texture);
    // With the argument 15, a texture survives fifteen collections after its release and goes at
    // the next.
    for (int i = 0; i < 15; ++i)
        pool.GarbageCollect(15);
    EXPECT_NE(Object::IDToPointer(id), nullptr);
    pool.GarbageCollect(15);
    // The lookup goes by instance ID because the pointer itself may no longer be used once the
    // object is destroyed.
    EXPECT_EQ(Object::IDToPointer(id), nullptr);
    EXPECT_EQ(pool.GetFreeCount(), 0);

    RenderTexture* a = Get();
    RenderTexture* b = Get();
    const int idA = a->GetInstanceID();
    pool.ReleaseTempBuffer(a);
    // With the argument 0 the first collection already removes a free texture.
    pool.GarbageCollect(0);
    EXPECT_EQ(Object::IDToPointer(idA), nullptr);
    EXPECT_EQ(Object::IDToPointer(b->GetInstanceID()), b) << "taken textures stay";
}

TEST_F(RenderBufferPool, NoSizeTakesThePixelRectangleOfTheRenderingCamera)
{
    RenderBufferManager& pool = GetRenderBufferManager();
    RenderManager& renderManager = GetRenderManager();
    const Rectf savedWindow = renderManager.GetWindowRect();
    renderManager.SetWindowRect(Rectf(0.0f, 0.0f, 800.0f, 600.0f));
    Camera* camera = CreateObjectFromCode<Camera>();
    ASSERT_NE(camera, nullptr);
    // The target stays taken for the whole test, so the pool cannot return it for one of the sized
    // requests below.
    RenderTexture* target = Get(1, 0, 256);
    target->SetHeight(128);

    // Viewports are fractions of the window or target. In the second row the rectangle runs from
    // 0.5 to 1.5 and is cut at 1, which leaves 0.5 * 800 = 400 by 0.5 * 600 = 300. In the third,
    // 0.5 * 256 = 128 by the full 128.
    const struct
    {
        const char* name;
        bool withTarget;
        Rectf viewport;
        int width, height;
    } cases[] = {
        { "the whole window", false, Rectf(0.0f, 0.0f, 1.0f, 1.0f), 800, 600 },
        { "half the window, clipped at its edge", false, Rectf(0.5f, 0.0f, 1.0f, 0.5f), 400, 300 },
        { "half the target texture", true, Rectf(0.0f, 0.0f, 0.5f, 1.0f), 128, 128 },
    };
    renderManager.SetCurrentCamera(camera->GetInstanceID());
    for (const auto& row : cases)
    {
        camera->SetTargetTexture(row.withTarget ? target : nullptr);
        camera->SetNormalizedViewportRect(row.viewport);
        RenderTexture* texture = pool.GetTempBuffer(0, 0, kDepthFormat24, kRTFormatARGB32, 0, kRTReadWriteLinear, 1);
        ASSERT_NE(texture, nullptr) << row.name;
        EXPECT_EQ(texture->GetWidth(), row.width) << row.name;
        EXPECT_EQ(texture->GetHeight(), row.height) << row.name;
        pool.ReleaseTempBuffer(texture);
    }
    // The camera is still current here, so the null comes from the cube request and not from a
    // lack of camera.
    EXPECT_EQ(pool.GetTempBuffer(0, 64, kDepthFormat24, kRTFormatARGB32, kTempBufferCubemap, kRTReadWriteLinear, 1), nullptr) << "a cube needs its size";

    DestroySingleObject(camera);
    // The render manager still holds the destroyed camera's ID, and the request must cope with an
    // ID that leads to no object.
    EXPECT_EQ(pool.GetTempBuffer(0, 0, kDepthFormat24, kRTFormatARGB32, 0, kRTReadWriteLinear, 1), nullptr) << "the camera is gone";
    renderManager.SetCurrentCamera(0);
    renderManager.SetWindowRect(savedWindow);
}

TEST_F(RenderBufferPool, ContainerNodesComeFromTheSharedBlockPools)
{
    // The free list's node holds two links and the entry; the set's holds the tree links and the
    // instance ID.
    MemoryPool* listNodes = MemoryPool::GetSharedPool(24);
    MemoryPool* setNodes = MemoryPool::GetSharedPool(40);
    ASSERT_NE(listNodes, setNodes);
    EXPECT_EQ(MemoryPool::GetSharedPool(24), listNodes);
    RenderTexture* texture = Get();
    GetRenderBufferManager().ReleaseTempBuffer(texture);
    EXPECT_GE(listNodes->GetBubbleCount(), 1);
    EXPECT_GE(setNodes->GetBubbleCount(), 1);
    // A bubble of 32 * 1024 = 32768 bytes holds 1365 whole blocks of 24 bytes, with 8 bytes left
    // over.
    EXPECT_EQ(listNodes->GetBlocksPerBubble(), 32 * 1024 / 24);
}
