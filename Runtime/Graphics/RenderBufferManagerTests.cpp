// The temporary render-texture pool: matching, reuse order, naming and collection.
#include "Runtime/Graphics/TextureTestFixture.h"

#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Serialize/SerializeTestUtility.h"

using SerializeTest::LogCapture;

namespace
{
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
        GetRenderBufferManager().Cleanup();
        RenderBufferManager::CleanupRenderBufferManager();
        TextureTest::TearDown();
    }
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
    EXPECT_EQ(Get(), first);
    EXPECT_EQ(pool.GetFreeCount(), 1);
}

TEST_F(RenderBufferPool, MatchesTheDescriptionButNotMipMaps)
{
    RenderBufferManager& pool = GetRenderBufferManager();
    RenderTexture* texture = Get();
    texture->SetMipMap(true);
    pool.ReleaseTempBuffer(texture);
    EXPECT_NE(Get(4), texture) << "anti-aliasing differs";
    EXPECT_NE(Get(1, kTempBufferDepthResolve), texture) << "depth resolve differs";
    EXPECT_EQ(Get(), texture) << "mip maps are not compared";
}

TEST_F(RenderBufferPool, InvalidRequestsGiveNull)
{
    RenderBufferManager& pool = GetRenderBufferManager();
    EXPECT_EQ(Get(1, 0, 0), nullptr) << "no camera renders";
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
    LogCapture log;
    pool.ReleaseTempBuffer(texture);
    EXPECT_NE(log.Stop().find("Attempting to release RenderTexture that were not gotten as a temp buffer"), std::string::npos);
    EXPECT_EQ(pool.GetFreeCount(), 1);
}

TEST_F(RenderBufferPool, FreeTexturesDieAtTheSixteenthCollection)
{
    RenderBufferManager& pool = GetRenderBufferManager();
    RenderTexture* texture = Get();
    const int id = texture->GetInstanceID();
    pool.ReleaseTempBuffer(texture);
    for (int i = 0; i < 15; ++i)
        pool.GarbageCollect(15);
    EXPECT_NE(Object::IDToPointer(id), nullptr);
    pool.GarbageCollect(15);
    EXPECT_EQ(Object::IDToPointer(id), nullptr);
    EXPECT_EQ(pool.GetFreeCount(), 0);

    RenderTexture* a = Get();
    RenderTexture* b = Get();
    const int idA = a->GetInstanceID();
    pool.ReleaseTempBuffer(a);
    pool.GarbageCollect(0);
    EXPECT_EQ(Object::IDToPointer(idA), nullptr);
    EXPECT_EQ(Object::IDToPointer(b->GetInstanceID()), b) << "taken textures stay";
}
