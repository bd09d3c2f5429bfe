// Tests of the sprite renderer on a recording device: its defaults and the default sprite
// material, the sprite-changed path (bounds and texture properties), placement, single sprites
// through the dynamic buffer, runs cut into batches with their fences, the device colour of a
// tint, and the stored form read back and woken.
#include "Runtime/Filters/SpriteRenderer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ObjectTransferTestUtility.h"
#include "Runtime/Camera/LightingTestFiles.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Filters/BatchRenderer.h"
#include "Runtime/Filters/RendererTestFixture.h"
#include "Runtime/Filters/SpriteRendererTestSupport.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureTestFixture.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Tools/DataFolderBuilder/DataFileBuilder.h"

namespace
{
// One recorded call is one formatted string, so a test can compare a whole sequence, order
// included, with a single EXPECT_EQ.
typedef std::vector<std::string> Lines;

// A dynamic buffer of plain memory that notes the chunks asked of it; it refuses when told to.
class SpriteChunkVBO : public DynamicVBO
{
public:
    // The log belongs to the device that owns this buffer, so chunk calls and batching calls land
    // in one list in the order they happen.
    explicit SpriteChunkVBO(Lines& log) : m_Log(log) {}

    bool GetChunk(unsigned int channelMask, unsigned int maxVertices, unsigned int maxIndices, RenderMode, void** outVertices, void** outIndices) override
    {
        // The request is logged before the refusal is checked, so a refused request still leaves
        // its line.
        m_Log.push_back(Format("GetChunk %u %u %u", channelMask, maxVertices, maxIndices));
        if (refuse)
            return false;
        // Both arrays are sized for the maximum asked and zeroed. Four vertices of mask 13 take 4
        // * 24 = 96 bytes. Resizing may move the memory, so pointers from an earlier chunk must
        // not be used after this.
        vertices.assign((size_t)maxVertices * VBO::GetDefaultVertexStride(channelMask), 0);
        indices.assign(maxIndices, 0);
        *outVertices = vertices.data();
        *outIndices = indices.data();
        return true;
    }
    // The memory is kept after release, which lets a test read the vertices and indices once the
    // draw is over.
    void ReleaseChunk(unsigned int actualVertices, unsigned int actualIndices) override { m_Log.push_back(Format("ReleaseChunk %u %u", actualVertices, actualIndices)); }
    void DrawChunk(const ChannelAssigns&) override { m_Log.push_back("DrawChunk"); }

    std::vector<uint8_t> vertices;
    std::vector<uint16_t> indices;
    // Set by a test to make GetChunk fail; it stays set until the test clears it.
    bool refuse = false;

private:
    Lines& m_Log;
};

// Notes the batching calls, the texture of every property block handed over and the fences.
class SpriteDrawingDevice : public TextureRecordingDevice
{
public:
    // Single sprites and batches both end up in this plain memory, so the tests can inspect the
    // bytes of either path.
    DynamicVBO& GetDynamicVBO() override { return chunks; }
    void BeginDynamicBatching(const ChannelAssigns& channels, unsigned int channelMask, size_t maxVertices, size_t maxIndices, GfxPrimitiveType topology) override
    {
        // Each batching override logs first and then calls the base class, so the real batching
        // still runs and fills the chunk.
        draws.push_back(Format("BeginDynamicBatching %u %zu %zu", channelMask, maxVertices, maxIndices));
        GfxDevice::BeginDynamicBatching(channels, channelMask, maxVertices, maxIndices, topology);
    }
    void DynamicBatchSprite(const Matrix4x4f* matrix, const SpriteRenderData* sprite, ColorRGBA32 color) override
    {
        // The number logged is the sprite's index count: 6 for a quad.
        draws.push_back(Format("DynamicBatchSprite %zu", sprite->indices.size()));
        GfxDevice::DynamicBatchSprite(matrix, sprite, color);
    }
    void EndDynamicBatching(TransformType type) override
    {
        draws.push_back(Format("EndDynamicBatching %d", (int)type));
        GfxDevice::EndDynamicBatching(type);
    }
    void SetMaterialProperties(const MaterialPropertyBlock& block) override
    {
        // The texture id identifies the block in the log, which shows both how often properties
        // are set and for which texture.
        draws.push_back(Format("SetMaterialProperties %u", block.FindTexture(kSLPropMainTex)));
        GfxDevice::SetMaterialProperties(block);
    }
    // Peeking returns the number that the next insertion will return, without using it up. With
    // nextFence at 41, a sprite can be stamped 41 before InsertCPUFence returns 41 and moves on to
    // 42.
    unsigned int GetNextCPUFence() override { return nextFence; }
    unsigned int InsertCPUFence() override { return nextFence++; }
    // Waiting is just noted and never blocks, as there is no render thread to pass the fence.
    void WaitOnCPUFence(unsigned int fence) override { waits.push_back(fence); }

    // The lines that start with the word.
    Lines Only(const char* word) const
    {
        // Compares the first strlen(word) characters and keeps the order, so
        // "BeginDynamicBatching" picks out "BeginDynamicBatching 13 4 6" but no
        // "EndDynamicBatching" line.
        Lines kept;
        for (const std::string& line : draws)
            if (line.compare(0, strlen(word), word) == 0)
                kept.push_back(line);
        return kept;
    }

    // Declared before the buffer that refers to it, so the log is built earlier and destroyed
    // later than its user.
    Lines draws;
    SpriteChunkVBO chunks { draws };
    unsigned int nextFence = 7;
    std::vector<unsigned int> waits;
};

// Gives every test its own recording device and bound channels. The graphics caps are global, so
// what SetUp changes there TearDown has to put back.
class SpriteRendererTest : public RendererFixture
{
protected:
    void SetUp() override
    {
        RendererFixture::SetUp();
        // The old values are read before the assignments below overwrite them.
        m_SavedNPOT = GetGraphicsCaps().npot;
        m_SavedSwizzle = GetGraphicsCaps().needsToSwizzleVertexColors;
        GetGraphicsCaps().npot = 2;
        // With swizzling off, colour bytes lie in red, green, blue, alpha order, which the test
        // reading raw vertex bytes relies on.
        GetGraphicsCaps().needsToSwizzleVertexColors = false;
        // The global device now points at a member of this fixture, so it must be cleared before
        // the fixture is destroyed.
        SetGfxDevice(&device);
        // These three channels give the mask 13 seen in the logs and 24 bytes a vertex: 12 for the
        // position, 4 for the colour at offset 12 and 8 for the texture coordinate.
        channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        channels.Bind(kShaderChannelColor, kVertexCompColor);
        channels.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord0);
    }

    void TearDown() override
    {
        // Loaded files, built-in resources and the base fixture's state go while the recording
        // device is still installed, so whatever they release through the device finds one. The
        // device pointer is cleared after that.
        m_Files.Clear();
        m_Resources.Unload();
        RendererFixture::TearDown();
        SetGfxDevice(nullptr);
        GetGraphicsCaps().npot = m_SavedNPOT;
        GetGraphicsCaps().needsToSwizzleVertexColors = m_SavedSwizzle;
    }

    Texture2D* MakeTexture(int width, int height)
    {
        Texture2D* texture = Make<Texture2D>(kTexture2DClassID);
        texture->Reset();
        // EXPECT is used because an ASSERT needs a function returning void; a failure is reported
        // and the helper goes on.
        EXPECT_TRUE(texture->InitTexture(width, height, kTexFormatRGBA32, 0, 1));
        texture->AwakeFromLoad(kAwakeLoadedFromDisk);
        return texture;
    }

    // The quad of the whole texture, its pivot in the middle, 100 pixels a unit.
    Sprite* MakeSprite(Texture2D* texture)
    {
        Sprite* sprite = Make<Sprite>(kSpriteClassID);
        sprite->Reset();
        // A 64 by 64 texture at 100 pixels a unit is 0.64 units wide. With the pivot in the middle
        // the quad runs from -0.32 to 0.32, the numbers used throughout these tests.
        EXPECT_TRUE(sprite->Initialize(texture, Rectf(0, 0, (float)texture->GetDataWidth(), (float)texture->GetDataHeight()), Vector2f(0.5f, 0.5f), 100.0f, 0, kSpriteMeshQuad));
        return sprite;
    }

    // A sprite of the texture whose mesh has the given numbers of indices and vertices.
    Sprite* MakeSpriteOfSize(Texture2D* texture, unsigned int indexCount, unsigned int vertexCount = 4)
    {
        Sprite* sprite = MakeSprite(texture);
        // Works on a copy of the quad's data, keeping its texture, and hands the changed copy back
        // through SetRenderData.
        SpriteRenderData data = sprite->GetRenderDataForPlayMode();
        data.vertices.resize_initialized(vertexCount, SpriteVertex());
        // The indices start out unset, so the loop below must write every one. Taking i modulo
        // vertexCount keeps them in range: with 4 vertices they run 0, 1, 2, 3, 0 and so on. A
        // vertexCount of zero is allowed only together with no indices, since the modulo would
        // divide by zero.
        data.indices.resize_uninitialized(indexCount);
        for (unsigned int i = 0; i < indexCount; ++i)
            data.indices[i] = (uint16_t)(i % vertexCount);
        sprite->SetRenderData(data);
        return sprite;
    }

    // Builds a game object with a transform and a renderer on it. The sprite is set last, so the
    // sprite-changed path runs on a renderer that is already reset and attached. A null sprite is
    // a valid argument.
    SpriteRenderer* MakeSpriteRenderer(PPtr<Sprite> sprite, const Vector3f& position = Vector3f::zero)
    {
        Korva::GameObject* gameObject = MakeGameObject("Sprite");
        Transform* transform = Make<Transform>(kTransformClassID);
        transform->Reset();
        transform->SetLocalPosition(position);
        gameObject->AddComponentInternal(transform);
        SpriteRenderer* renderer = Make<SpriteRenderer>(kSpriteRendererClassID);
        renderer->Reset();
        gameObject->AddComponentInternal(renderer);
        renderer->SetSprite(sprite);
        return renderer;
    }

    static TextureID TextureOf(const SpriteRenderer& renderer)
    {
        // Zero comes back both when there is no block and when the block holds texture zero. A
        // test that cares about the difference has to look at the block itself.
        const MaterialPropertyBlock* block = renderer.GetCustomProperties();
        return block != nullptr ? block->FindTexture(kSLPropMainTex) : 0;
    }

    static Vector4f TexelSizeOf(const SpriteRenderer& renderer)
    {
        const MaterialPropertyBlock* block = renderer.GetCustomProperties();
        // The values are one over width, one over height, width and height. Four times -1 means
        // the property is missing, which keeps that case apart from a stored size of zero.
        const float* values = block != nullptr ? block->FindVector(kSLPropMainTex_TexelSize) : nullptr;
        return values != nullptr ? Vector4f(values[0], values[1], values[2], values[3]) : Vector4f(-1, -1, -1, -1);
    }

    // The run as the batch collector hands it over.
    static std::vector<BatchInstanceData> Run(const std::vector<SpriteRenderer*>& renderers)
    {
        // Every instance gets the identity matrix, since these runs are about how sprites are
        // grouped and not where they stand. The result holds plain pointers, so the renderers must
        // outlive it.
        std::vector<BatchInstanceData> instances;
        for (SpriteRenderer* renderer : renderers)
            instances.push_back({ Matrix4x4f::identity, renderer, 0, 0 });
        return instances;
    }

    SpriteDrawingDevice device;
    ChannelAssigns channels;
    DefaultSpriteResourcesFile m_Resources;
    LightingTestFiles m_Files { "SpriteRendererTest" };

private:
    int m_SavedNPOT = 0;
    bool m_SavedSwizzle = false;
};
}

TEST_F(SpriteRendererTest, ANewRendererCastsNoShadowsAndResetsToTheDefaultSpriteMaterial)
{
    // This one is checked before any Reset, so the values come from construction alone.
    SpriteRenderer* early = Make<SpriteRenderer>(kSpriteRendererClassID);
    EXPECT_FALSE(early->GetCastShadows());
    EXPECT_FALSE(early->GetReceiveShadows());
    EXPECT_EQ(early->GetColor(), ColorRGBAf(1, 1, 1, 1));
    // Before the engine's graphics start there is no default material to hand out.
    early->Reset();
    // Without a default material both resets still leave one slot, holding a null reference with
    // instance id 0.
    early->SmartReset();
    ASSERT_EQ(early->GetMaterialCount(), 1);
    EXPECT_EQ(early->GetMaterial(0).GetInstanceID(), 0);
    EXPECT_EQ(SpriteRenderer::GetDefaultSpriteMaterial(), nullptr);

    // The resources have to be in place before the callback below, which is when the default
    // material becomes available.
    m_Resources.Load();
    // A fatal failure inside Load returns from Load alone, so it has to be asked for here to stop
    // the test.
    ASSERT_FALSE(HasFatalFailure());
    GlobalCallbacks::Get().initializedEngineGraphics.Invoke();
    Korva::Material* material = SpriteRenderer::GetDefaultSpriteMaterial();
    ASSERT_NE(material, nullptr);
    EXPECT_STREQ(material->GetName(), "Sprites-Default.mat");
    Shader* shader = material->GetShader();
    ASSERT_NE(shader, nullptr) << "the material names the built-in shader row";
    EXPECT_EQ(std::string(shader->GetScript().c_str()), std::string(kSpriteDefaultShaderText));

    SpriteRenderer* renderer = Make<SpriteRenderer>(kSpriteRendererClassID);
    renderer->Reset();
    // Starting from three slots shows that SmartReset cuts the list back to one instead of just
    // filling the first.
    renderer->SetMaterialCount(3);
    renderer->SmartReset();
    ASSERT_EQ(renderer->GetMaterialCount(), 1);
    EXPECT_EQ(renderer->GetMaterial(0).GetInstanceID(), material->GetInstanceID());
    EXPECT_FALSE(renderer->GetCastShadows()) << "a reset keeps the sprite's shadow defaults";

    // Class clean-up forgets the material.
    SpriteRenderer::CleanupClass();
    EXPECT_EQ(SpriteRenderer::GetDefaultSpriteMaterial(), nullptr);
    // Cleaning up was part of the test; initializing again leaves the class set up for whatever
    // runs next.
    SpriteRenderer::InitializeClass();
}

TEST_F(SpriteRendererTest, AnotherSpriteChangesBoundsAndTextureAndTheSameOneNothing)
{
    Texture2D* small = MakeTexture(64, 64);
    Texture2D* wide = MakeTexture(200, 50);
    // If the two ids were equal, the texture checks below would pass even without an update.
    ASSERT_NE(small->GetTextureID(), wide->GetTextureID());
    Sprite* first = MakeSprite(small);
    Sprite* second = MakeSprite(wide);
    SpriteRenderer* renderer = MakeSpriteRenderer(first);
    EXPECT_EQ(TextureOf(*renderer), small->GetTextureID());
    EXPECT_EQ(TexelSizeOf(*renderer), Vector4f(1.0f / 64, 1.0f / 64, 64, 64));
    AABB bounds;
    renderer->GetLocalAABB(bounds);
    // Half of 64 pixels at 100 a unit is 0.32. The depth extent is 0.1 for the wide sprite too, so
    // it does not depend on the texture.
    EXPECT_EQ(bounds.m_Extent, Vector3f(0.32f, 0.32f, 0.1f));
    const uint32_t firstHash = renderer->GetCustomPropertiesHash();
    EXPECT_NE(firstHash, 0u);

    // The same sprite again: the block is not rewritten (a value put in by hand stays) and the
    // bounds are not marked changed.
    renderer->GetPropertyBlockRememberToUpdateHash().ReplacePropertyTexture(kSLPropMainTex, kTexDim2D, 12345);
    renderer->SetSprite(first);
    EXPECT_EQ(TextureOf(*renderer), 12345u);
    EXPECT_FALSE(renderer->IsTransformInfoDirty());

    // A different sprite has to change four things together: texture, texel size, block hash and
    // bounds.
    renderer->SetSprite(second);
    EXPECT_EQ(TextureOf(*renderer), wide->GetTextureID());
    EXPECT_EQ(TexelSizeOf(*renderer), Vector4f(1.0f / 200, 1.0f / 50, 200, 50));
    EXPECT_NE(renderer->GetCustomPropertiesHash(), firstHash) << "batches must tell the blocks apart";
    EXPECT_TRUE(renderer->IsTransformInfoDirty());
    renderer->GetLocalAABB(bounds);
    // 200 by 50 pixels make 2 by 0.5 units, so the half sizes are 1 and 0.25.
    EXPECT_EQ(bounds.m_Extent, Vector3f(1.0f, 0.25f, 0.1f));

    // No sprite: zero bounds and geometry; the block keeps the last texture.
    renderer->SetSprite(PPtr<Sprite>());
    renderer->GetLocalAABB(bounds);
    EXPECT_EQ(bounds.m_Extent, Vector3f::zero);
    EXPECT_EQ(bounds.m_Center, Vector3f::zero);
    EXPECT_EQ(TextureOf(*renderer), wide->GetTextureID());
    // Both counts start at 1, so reading zero proves that GetGeometrySize wrote them.
    unsigned int indexCount = 1, vertexCount = 1;
    renderer->GetGeometrySize(indexCount, vertexCount);
    EXPECT_EQ(indexCount, 0u);
    EXPECT_EQ(vertexCount, 0u);
}

TEST_F(SpriteRendererTest, ASpriteWithoutTextureGetsTextureZeroAndAZeroTexelSize)
{
    Sprite* sprite = MakeSprite(MakeTexture(32, 32));
    SpriteRenderData data = sprite->GetRenderDataForPlayMode();
    // Only the texture is taken away; the mesh stays. The data is set before the renderer is made,
    // so its first SetSprite already meets a sprite without texture.
    data.texture = PPtr<Texture2D>();
    sprite->SetRenderData(data);
    SpriteRenderer* renderer = MakeSpriteRenderer(sprite);
    ASSERT_NE(renderer->GetCustomProperties(), nullptr);
    // TextureOf gives 0 for a missing property too, so this line proves that the property was
    // really written.
    EXPECT_EQ(renderer->GetCustomProperties()->GetPropertyIndex(kSLPropMainTex) >= 0, true);
    EXPECT_EQ(TextureOf(*renderer), 0u);
    // Zeros, not the -1 of TexelSizeOf's fallback: the vector is present, and no division by a
    // zero width took place.
    EXPECT_EQ(TexelSizeOf(*renderer), Vector4f(0, 0, 0, 0));
}

TEST_F(SpriteRendererTest, PlacementKeepsTheWholeScaleInTheMatrix)
{
    // The type is non-uniform even at scale 1, and mirroring adds the odd-negative flag. World
    // extents are the local ones times the absolute scale: 0.32 * 2 = 0.64, while -1 leaves 0.32.
    const struct
    {
        const char* name;
        Vector3f scale;
        int transformType;
        Vector3f worldExtent;
    } cases[] = {
        { "unscaled", Vector3f(1, 1, 1), kScaleNonUniform, Vector3f(0.32f, 0.32f, 0.1f) },
        { "uniformly scaled", Vector3f(2, 2, 2), kScaleNonUniform, Vector3f(0.64f, 0.64f, 0.2f) },
        { "non-uniformly scaled", Vector3f(2, 1, 1), kScaleNonUniform, Vector3f(0.64f, 0.32f, 0.1f) },
        { "mirrored", Vector3f(-1, 1, 1), kScaleNonUniform | kScaleOddNegative, Vector3f(0.32f, 0.32f, 0.1f) },
    };
    Sprite* sprite = MakeSprite(MakeTexture(64, 64));
    for (const auto& row : cases)
    {
        // Each row gets a fresh renderer, so no transform state carries over; the sprite is
        // shared.
        SpriteRenderer* renderer = MakeSpriteRenderer(sprite, Vector3f(1, 2, 3));
        // The scale changes after the sprite was set, so the placement read below has to pick up a
        // later transform change.
        renderer->GetGameObjectPtr()->GetComponentT<Transform>()->SetLocalScale(row.scale);
        AABB world;
        renderer->GetWorldAABB(world);
        const TransformInfo& info = renderer->GetTransformInfo();
        EXPECT_EQ((int)info.transformType, row.transformType) << row.name;
        // An inverse scale of 1 goes with the matrix check below: the scale stays in the matrix
        // even when it is uniform.
        EXPECT_EQ(info.invScale, 1.0f) << row.name;
        EXPECT_FLOAT_EQ(info.worldMatrix.Get(0, 0), row.scale.x) << row.name << ": no scale is folded out";
        EXPECT_EQ(world.m_Center, Vector3f(1, 2, 3)) << row.name;
        EXPECT_NEAR(world.m_Extent.x, row.worldExtent.x, 1e-6f) << row.name;
        EXPECT_NEAR(world.m_Extent.y, row.worldExtent.y, 1e-6f) << row.name;
        EXPECT_NEAR(world.m_Extent.z, row.worldExtent.z, 1e-6f) << row.name;
        // The local box stays that of the sprite whatever the scale; only the world box grows.
        EXPECT_EQ(info.localAABB.m_Extent, Vector3f(0.32f, 0.32f, 0.1f)) << row.name;
    }
}

TEST_F(SpriteRendererTest, OneSpriteGoesThroughAChunkOfTheDynamicBuffer)
{
    Texture2D* texture = MakeTexture(64, 64);
    SpriteRenderer* renderer = MakeSpriteRenderer(MakeSprite(texture));
    // Full red with half alpha gives the bytes 255, 0, 0 and 128, as 0.5 * 255 rounds up from
    // 127.5.
    renderer->SetColor(ColorRGBAf(1.0f, 0.0f, 0.0f, 0.5f));
    device.draws.clear();
    renderer->Render(5, channels);
    const std::string properties = Format("SetMaterialProperties %u", texture->GetTextureID());
    // The chunk is filled and released before the properties are set and the draw is issued. It
    // asks for exactly the quad's 4 vertices and 6 indices.
    EXPECT_EQ(device.draws, (Lines{ "GetChunk 13 4 6", "ReleaseChunk 4 6", properties, "DrawChunk" }));
    // Sprite-space positions with the tint in every vertex, the quad's indices unchanged.
    EXPECT_EQ(std::vector<uint16_t>(device.chunks.indices.begin(), device.chunks.indices.end()), (std::vector<uint16_t>{ 0, 1, 2, 2, 1, 3 }));
    float x;
    // The chunk is raw bytes, so the float is copied out instead of being read through a cast
    // pointer. It is the x of the first corner, at -0.32.
    memcpy(&x, &device.chunks.vertices[0], 4);
    EXPECT_FLOAT_EQ(x, -0.32f);
    // The colour follows the 12 bytes of position: byte 12 is red, 13 green and 15 alpha.
    EXPECT_EQ(device.chunks.vertices[12], 255);
    EXPECT_EQ(device.chunks.vertices[13], 0);
    EXPECT_EQ(device.chunks.vertices[15], 128);

    // A refused chunk, a sprite without indices and no sprite at all draw nothing, silently.
    device.chunks.refuse = true;
    device.draws.clear();
    renderer->Render(0, channels);
    // After a refusal nothing is released or drawn, and no properties are set.
    EXPECT_EQ(device.draws, (Lines{ "GetChunk 13 4 6" }));
    // Chunks are granted again, so the empty log below comes from the renderers not asking for
    // one.
    device.chunks.refuse = false;
    device.draws.clear();
    MakeSpriteRenderer(MakeSpriteOfSize(texture, 0))->Render(0, channels);
    MakeSpriteRenderer(PPtr<Sprite>())->Render(0, channels);
    EXPECT_TRUE(device.draws.empty());
}

TEST_F(SpriteRendererTest, RunsAreCutIntoBatchesOfAtMost2048Indices)
{
    Texture2D* texture = MakeTexture(64, 64);
    Texture2D* other = MakeTexture(32, 32);
    const std::string sameTexture = Format("SetMaterialProperties %u", texture->GetTextureID());
    const std::string otherTexture = Format("SetMaterialProperties %u", other->GetTextureID());
    // Two of these make 2000 indices and fit the limit of 2048; a third would make 3000 and starts
    // a new batch.
    SpriteRenderer* k1a = MakeSpriteRenderer(MakeSpriteOfSize(texture, 1000));
    SpriteRenderer* k1b = MakeSpriteRenderer(MakeSpriteOfSize(texture, 1000));
    SpriteRenderer* k1c = MakeSpriteRenderer(MakeSpriteOfSize(texture, 1000));
    // Over the limit by itself, so it can share with nobody but must still be drawn whole.
    SpriteRenderer* k3 = MakeSpriteRenderer(MakeSpriteOfSize(texture, 3000));
    SpriteRenderer* none = MakeSpriteRenderer(PPtr<Sprite>());
    SpriteRenderer* quad = MakeSpriteRenderer(MakeSprite(texture));
    SpriteRenderer* otherQuad = MakeSpriteRenderer(MakeSprite(other));
    // Differs in texture but has no indices, so it must not split the run around it.
    SpriteRenderer* otherEmpty = MakeSpriteRenderer(MakeSpriteOfSize(other, 0));
    // Few indices but so many vertices that two do not fit 16-bit indices together.
    SpriteRenderer* manyA = MakeSpriteRenderer(MakeSpriteOfSize(texture, 6, 40000));
    // Together they would have 80000 vertices, more than a 16-bit index can address, although 12
    // indices are far below the index limit.
    SpriteRenderer* manyB = MakeSpriteRenderer(MakeSpriteOfSize(texture, 6, 40000));
    // Each Begin line gives the mask, the batch's vertex total and its index total: two quads read
    // 13, 8 and 12. One property line is expected per batch, and a run of nothing but empty
    // renderers expects neither.
    const struct
    {
        const char* name;
        std::vector<SpriteRenderer*> run;
        Lines batches;
        Lines properties;
    } cases[] = {
        { "three of 1000: two together, the third alone", { k1a, k1b, k1c }, { "BeginDynamicBatching 13 8 2000", "BeginDynamicBatching 13 4 1000" }, { sameTexture, sameTexture } },
        { "one of 3000 alone", { k3 }, { "BeginDynamicBatching 13 4 3000" }, { sameTexture } },
        { "a big one between small ones", { quad, k3, quad }, { "BeginDynamicBatching 13 4 6", "BeginDynamicBatching 13 4 3000", "BeginDynamicBatching 13 4 6" }, { sameTexture, sameTexture, sameTexture } },
        { "one without a sprite adds nothing", { none, quad, none, quad, none }, { "BeginDynamicBatching 13 8 12" }, { sameTexture } },
        { "a sprite without indices keeps the batch whole", { quad, otherEmpty, quad }, { "BeginDynamicBatching 13 8 12" }, { sameTexture } },
        { "another texture never shares a batch", { quad, otherQuad, quad }, { "BeginDynamicBatching 13 4 6", "BeginDynamicBatching 13 4 6", "BeginDynamicBatching 13 4 6" }, { sameTexture, otherTexture, sameTexture } },
        { "vertices past 16-bit indices", { manyA, manyB }, { "BeginDynamicBatching 13 40000 6", "BeginDynamicBatching 13 40000 6" }, { sameTexture, sameTexture } },
        { "nothing but empty renderers", { none, none }, {}, {} },
    };
    for (const auto& row : cases)
    {
        device.draws.clear();
        // The vector is kept in a local because RenderMultiple receives a bare pointer and a
        // count.
        const std::vector<BatchInstanceData> instances = Run(row.run);
        SpriteRenderer::RenderMultiple(instances.data(), instances.size(), channels);
        EXPECT_EQ(device.Only("BeginDynamicBatching"), row.batches) << row.name;
        EXPECT_EQ(device.Only("SetMaterialProperties"), row.properties) << row.name;
        // Every batch ends in world space.
        EXPECT_EQ(device.Only("EndDynamicBatching"), Lines(row.batches.size(), "EndDynamicBatching 0")) << row.name;
    }
}

TEST_F(SpriteRendererTest, TheBatchCollectorHandsSpriteRunsToTheSpriteRenderer)
{
    Texture2D* texture = MakeTexture(64, 64);
    Sprite* sprite = MakeSprite(texture);
    SpriteRenderer* a = MakeSpriteRenderer(sprite);
    SpriteRenderer* b = MakeSpriteRenderer(sprite, Vector3f(5, 0, 0));
    // The matrices are read straight from the transform info below, so it must be up to date
    // first.
    a->RefreshTransformInfoIfDirty();
    b->RefreshTransformInfoIfDirty();
    BatchRenderer batcher;
    device.draws.clear();
    // Both renderers share texture, material index and channels, so they collect into one run that
    // Flush draws.
    batcher.Add(a, 0, &channels, a->GetTransformInfo().worldMatrix, 0);
    batcher.Add(b, 0, &channels, b->GetTransformInfo().worldMatrix, 0);
    batcher.Flush();
    // One batch for both: twice 4 vertices and twice 6 indices.
    EXPECT_EQ(device.Only("BeginDynamicBatching"), (Lines{ "BeginDynamicBatching 13 8 12" }));
    EXPECT_EQ(device.Only("DynamicBatchSprite"), (Lines{ "DynamicBatchSprite 6", "DynamicBatchSprite 6" }));
    // The second quad's vertices were moved to world space on the CPU; its indices rebased.
    float x;
    // Vertex 4 is the first of the second quad and starts at byte 4 * 24 = 96. Its x is 5 - 0.32 =
    // 4.68.
    memcpy(&x, &device.chunks.vertices[4 * 24], 4);
    EXPECT_FLOAT_EQ(x, 5.0f - 0.32f);
    // Entry 6 is the second quad's first index: 0 in the sprite, raised by the 4 vertices before
    // it.
    EXPECT_EQ(device.chunks.indices[6], 4);
}

TEST_F(SpriteRendererTest, ABatchStampsItsSpritesAndAChangeWaitsForTheFence)
{
    Texture2D* texture = MakeTexture(64, 64);
    Sprite* first = MakeSprite(texture);
    Sprite* second = MakeSprite(texture);
    const std::vector<BatchInstanceData> instances = Run({ MakeSpriteRenderer(first), MakeSpriteRenderer(second) });
    // A known starting number makes the stamp predictable: both sprites get 41 and the counter
    // ends at 42.
    device.nextFence = 41;
    SpriteRenderer::RenderMultiple(instances.data(), instances.size(), channels);
    EXPECT_EQ(device.nextFence, 42u) << "the batch inserts its fence";
    // Drawing itself waits for nothing; only a later change to the data does.
    EXPECT_TRUE(device.waits.empty());
    // Changing a sprite's data waits until the render thread is done with what it was given.
    second->SetRenderData(second->GetRenderDataForPlayMode());
    EXPECT_EQ(device.waits, (std::vector<unsigned int>{ 41 }));
    second->SetRenderData(second->GetRenderDataForPlayMode());
    EXPECT_EQ(device.waits.size(), 1u) << "once the fence is passed the data is free";
}

TEST_F(SpriteRendererTest, TheDeviceColourOfATint)
{
    // The settings object made here is the one the active colour space is read from, which the
    // ASSERT in the loop confirms for each row.
    PlayerSettings player(kMemBaseObject, kCreateOnMainThread);
    player.SetUsePlayerLog(false);
    const std::string savedExtensions = GetGraphicsCaps().extensions;
    // Linear colour needs sRGB textures and framebuffers, so the caps must list both extensions
    // for the linear row to stay linear.
    GetGraphicsCaps().extensions = " GL_EXT_texture_sRGB GL_ARB_framebuffer_sRGB ";
    // Adding 0.5 rounds to the nearest byte: 0.5 becomes about 0.214 in linear space, times 255 is
    // about 54.6, which gives 55.
    const uint8_t linearHalf = (uint8_t)(GammaToLinearSpace(0.5f) * 255.0f + 0.5f);
    // The linear row converts the three colours but leaves alpha at 128. Swizzling exchanges red
    // and blue, so red arrives as 0, 0, 255. Values below 0 or above 1 are held to 0 and 255.
    const struct
    {
        const char* name;
        int colorSpace;
        bool swizzle;
        ColorRGBAf tint;
        ColorRGBA32 expected;
    } cases[] = {
        { "gamma grey", kGammaColorSpace, false, ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f), ColorRGBA32(128, 128, 128, 128) },
        { "linear grey, alpha unconverted", kLinearColorSpace, false, ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f), ColorRGBA32(linearHalf, linearHalf, linearHalf, 128) },
        { "swizzled red", kGammaColorSpace, true, ColorRGBAf(1, 0, 0, 1), ColorRGBA32(0, 0, 255, 255) },
        { "out of range is clamped", kGammaColorSpace, false, ColorRGBAf(-1.0f, 2.0f, 0.0f, 1.5f), ColorRGBA32(0, 255, 0, 255) },
    };
    for (const auto& row : cases)
    {
        player.m_ActiveColorSpace = row.colorSpace;
        GetGraphicsCaps().needsToSwizzleVertexColors = row.swizzle;
        ASSERT_EQ(GetActiveColorSpace(), row.colorSpace) << row.name;
        const ColorRGBA32 color = GetDeviceColor(row.tint, device);
        EXPECT_EQ(color.r, row.expected.r) << row.name;
        EXPECT_EQ(color.g, row.expected.g) << row.name;
        EXPECT_EQ(color.b, row.expected.b) << row.name;
        EXPECT_EQ(color.a, row.expected.a) << row.name;
    }
    // Pins the computed value to a number; a conversion that did nothing would give 128 in both
    // places and otherwise go unnoticed.
    EXPECT_EQ(linearHalf, 55);
    // TearDown restores the swizzle flag but not the extensions, so they are put back here.
    GetGraphicsCaps().extensions = savedExtensions;
}

TEST_F(SpriteRendererTest, TheStoredFormReadsBackAndWakesWithItsTexture)
{
    Texture2D* texture = MakeTexture(64, 32);
    texture->SetName("Tex");
    Sprite* sprite = MakeSprite(texture);
    // Made without a game object, so the file needs just the renderer, its sprite and the texture.
    SpriteRenderer* renderer = Make<SpriteRenderer>(kSpriteRendererClassID);
    renderer->Reset();
    renderer->SetSprite(sprite);
    renderer->SetColor(ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));

    const TypeTree tree = ObjectTransferTest::GenerateObjectTree(*renderer);
    EXPECT_STREQ(tree.m_Type.c_str(), "SpriteRenderer");
    // The iterators below step back twice from the end, which needs at least two children.
    ASSERT_GE(tree.m_Children.size(), 2u);
    // The sprite reference and the colour must be the last two fields, in this order; the colour's
    // 16 bytes are four floats.
    TypeTree::const_iterator color = --tree.m_Children.end();
    TypeTree::const_iterator spriteField = color;
    --spriteField;
    EXPECT_STREQ(spriteField->m_Name.c_str(), "m_Sprite");
    EXPECT_STREQ(spriteField->m_Type.c_str(), "PPtr<Sprite>");
    EXPECT_EQ(spriteField->m_ByteSize, 8);
    EXPECT_STREQ(color->m_Name.c_str(), "m_Color");
    EXPECT_STREQ(color->m_Type.c_str(), "ColorRGBA");
    EXPECT_EQ(color->m_ByteSize, 16);

    DataFileBuilder builder;
    // References are written as file and object numbers, so the sprite and the texture are mapped
    // to the same 2 and 3 under which AddObject stores them. Nothing refers to the renderer, so it
    // needs no mapping.
    builder.MapInstanceID(sprite->GetInstanceID(), 0, 2);
    builder.MapInstanceID(texture->GetInstanceID(), 0, 3);
    builder.AddObject(1, *renderer);
    builder.AddObject(2, *sprite);
    builder.AddObject(3, *texture);
    // The cast gives null if the first object is of another class, which the next line catches.
    SpriteRenderer* read = dynamic_cast<SpriteRenderer*>(m_Files.LoadFirst(builder));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetColor(), ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
    const Sprite* readSprite = read->GetSprite();
    ASSERT_NE(readSprite, nullptr);
    // The reference must lead to the copy loaded from the file, not to the sprite still alive in
    // memory.
    EXPECT_NE(readSprite, sprite);
    // Woken from the file: the block holds the loaded texture and the bounds are the sprite's.
    const Texture2D* readTexture = readSprite->GetRenderDataForPlayMode().texture;
    ASSERT_NE(readTexture, nullptr);
    EXPECT_EQ(TextureOf(*read), readTexture->GetTextureID());
    // TextureOf returns 0 when there is no block, so equality alone would not prove that waking
    // filled it.
    EXPECT_NE(TextureOf(*read), 0u);
    AABB bounds;
    read->GetLocalAABB(bounds);
    // 64 by 32 pixels at 100 a unit give half sizes of 0.32 and 0.16.
    EXPECT_EQ(bounds.m_Extent, Vector3f(0.32f, 0.16f, 0.1f));
}
