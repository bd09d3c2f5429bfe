// Sprites drawn on the OpenGL device with the built-in default sprite material loaded from a
// built-in resources file: one sprite with its full matrix, and a run of sprites through the
// batch collector, each read back with its own texture, tint and premultiplied blending.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/BaseObjectManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/EngineClassesTestSetup.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Camera/TestSceneObjects.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Filters/SpriteRenderer.h"
#include "Runtime/Filters/ObjectRenderSetup.h"
#include "Runtime/Filters/RendererClassesTestSetup.h"
#include "Runtime/Filters/SpriteRendererTestSupport.h"
#include "Runtime/Filters/BatchRenderer.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGLTestFixture.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureSettings.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderAssetTestFixture.h"
#include "Runtime/Shaders/TintcraftLibrary.h"

namespace
{
class SpriteRendererGL : public GfxDeviceGLTest
{
protected:
    void SetUp() override
    {
        GfxDeviceGLTest::SetUp();
        if (m_Skipped || HasFatalFailure())
            return;
        StartRendererClassesForTest();
        Tintcraft::InitTintcraft();
        // As at the player's start: the built-in table, then the graphics-started callbacks.
        m_Resources.Load();
        ASSERT_FALSE(HasFatalFailure());
        GlobalCallbacks::Get().initializedEngineGraphics.Invoke();
        material = SpriteRenderer::GetDefaultSpriteMaterial();
        ASSERT_NE(material, nullptr);
    }

    void TearDown() override
    {
        if (m_Skipped)
            return;
        m_Made.DestroySceneObjects();
        m_Resources.Unload();
        DestroyAllShadersForTest();
        device->UnbindObjects();
        Object::CleanupAllClasses();
        CleanupPersistentManager();
        GfxDeviceGLTest::TearDown();
    }

    template<class T>
    T* Make(int classID)
    {
        return m_Made.Make<T>(classID);
    }

    Korva::GameObject* MakeGameObject(const char* name, const Vector3f& position)
    {
        return m_Made.MakeGameObject(name, position);
    }

    // A 4 x 4 texture, point-sampled, its left two columns in one colour and its right two in
    // another.
    Texture2D* MakeTexture(ColorRGBA32 left, ColorRGBA32 right)
    {
        Texture2D* texture = Make<Texture2D>(kTexture2DClassID);
        texture->Reset();
        EXPECT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1));
        uint8_t* pixels = texture->GetRawImageData();
        for (int y = 0; y < 4; ++y)
        {
            for (int x = 0; x < 4; ++x)
            {
                const ColorRGBA32& colour = x < 2 ? left : right;
                const uint8_t bytes[4] = { colour.r, colour.g, colour.b, colour.a };
                memcpy(pixels + (y * 4 + x) * 4, bytes, 4);
            }
        }
        texture->SetFilterMode(kTexFilterNearest);
        texture->AwakeFromLoad(kAwakeLoadedFromDisk);
        return texture;
    }

    // The reset sprite renderer (the default material in its slot) of a quad sprite of the whole
    // texture, centred on the position.
    SpriteRenderer* MakeSpriteRenderer(Texture2D* texture, float pixelsToUnits, const Vector3f& position, const ColorRGBAf& tint)
    {
        Sprite* sprite = Make<Sprite>(kSpriteClassID);
        sprite->Reset();
        EXPECT_TRUE(sprite->Initialize(texture, Rectf(0, 0, 4, 4), Vector2f(0.5f, 0.5f), pixelsToUnits, 0, kSpriteMeshQuad));
        Korva::GameObject* gameObject = MakeGameObject("Sprite", position);
        SpriteRenderer* renderer = Make<SpriteRenderer>(kSpriteRendererClassID);
        renderer->Reset();
        renderer->SmartReset();
        gameObject->AddComponentInternal(renderer);
        renderer->SetSprite(sprite);
        renderer->SetColor(tint);
        gameObject->Activate();
        return renderer;
    }

    Korva::Material* material = nullptr;
    DefaultSpriteResourcesFile m_Resources;
    TestSceneObjects m_Made;
};
}

TEST_F(SpriteRendererGL, OneSpriteDrawsWithTheDefaultMaterialAndItsFullMatrix)
{
    // Opaque red on the left, blue at half coverage on the right; 4 pixels a unit make the
    // sprite one unit square, stretched to 1.5 wide by its transform.
    SpriteRenderer* renderer = MakeSpriteRenderer(MakeTexture(ColorRGBA32(255, 0, 0, 255), ColorRGBA32(0, 0, 255, 128)), 4.0f, Vector3f(0, 0, 0), ColorRGBAf(1, 1, 1, 1));
    renderer->GetGameObjectPtr()->GetComponentT<Transform>()->SetLocalScale(Vector3f(1.5f, 1.0f, 1.0f));
    ASSERT_EQ(renderer->GetMaterial(0).GetInstanceID(), material->GetInstanceID());

    ClearTo(0.0f, 0.0f, 0.0f, 1.0f);
    const ChannelAssigns* channels = material->SetPass(0);
    ASSERT_NE(channels, nullptr);
    renderer->RefreshTransformInfoIfDirty();
    SetupObjectMatrix(renderer->GetTransformInfo().worldMatrix, renderer->GetTransformInfo().transformType);
    renderer->Render(0, *channels);

    ExpectPixel(12, 32, 1.0f, 0.0f, 0.0f, 1.0f, "the sprite's opaque half, reached only with the scale");
    // Premultiplied by its coverage over the black background.
    ExpectPixel(52, 32, 0.0f, 0.0f, 128.0f / 255.0f, 1.0f, "the sprite's half-covered half");
    ExpectPixel(4, 32, 0.0f, 0.0f, 0.0f, 1.0f, "beside the sprite");
    ExpectPixel(32, 8, 0.0f, 0.0f, 0.0f, 1.0f, "below the sprite");
}

TEST_F(SpriteRendererGL, ARunOfSpritesDrawsEachWithItsOwnTextureAndTint)
{
    Texture2D* white = MakeTexture(ColorRGBA32(255, 255, 255, 255), ColorRGBA32(255, 255, 255, 255));
    Texture2D* red = MakeTexture(ColorRGBA32(255, 0, 0, 255), ColorRGBA32(255, 0, 0, 255));
    // 10 pixels a unit: each sprite 0.4 wide in the fixture's -1..1 view.
    SpriteRenderer* green = MakeSpriteRenderer(white, 10.0f, Vector3f(-0.6f, 0, 0), ColorRGBAf(0, 1, 0, 1));
    SpriteRenderer* halfWhite = MakeSpriteRenderer(white, 10.0f, Vector3f(0, 0, 0), ColorRGBAf(1, 1, 1, 0.5f));
    SpriteRenderer* plainRed = MakeSpriteRenderer(red, 10.0f, Vector3f(0.6f, 0, 0), ColorRGBAf(1, 1, 1, 1));

    ClearTo(0.0f, 0.0f, 0.0f, 1.0f);
    const ChannelAssigns* channels = material->SetPass(0);
    ASSERT_NE(channels, nullptr);
    device->GetFrameStats().BeginFrameStats();
    BatchRenderer batcher;
    for (SpriteRenderer* renderer : { green, halfWhite, plainRed })
    {
        renderer->RefreshTransformInfoIfDirty();
        batcher.Add(renderer, 0, channels, renderer->GetTransformInfo().worldMatrix, renderer->GetTransformInfo().transformType);
    }
    batcher.Flush();

    ExpectPixel(13, 32, 0.0f, 1.0f, 0.0f, 1.0f, "white tinted green");
    ExpectPixel(32, 32, 128.0f / 255.0f, 128.0f / 255.0f, 128.0f / 255.0f, 1.0f, "white at half coverage");
    ExpectPixel(51, 32, 1.0f, 0.0f, 0.0f, 1.0f, "the red texture, never the white one of the batch before");
    ExpectPixel(22, 32, 0.0f, 0.0f, 0.0f, 1.0f, "between the sprites");
    ExpectPixel(32, 50, 0.0f, 0.0f, 0.0f, 1.0f, "above the sprites");
    // The two white sprites went as one batch and the red one as a batch of its own: every
    // dynamic batch counts, whatever number of sprites it holds.
    EXPECT_EQ(device->GetFrameStats().GetDrawStats().batches, 2);
    EXPECT_EQ(device->GetFrameStats().GetDrawStats().batchedCalls, 3);
}
