// The splat database: alpha maps made and destroyed with the layers, weights in and out, the
// base map against an independent 16.16 walk, its mip choice and colour space, and the messages.
#include "Runtime/Terrain/SplatDatabase.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ObjectTestFixture.h"
#include "Runtime/File/File.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImageLoading.h"
#include "Runtime/Math/Color.h"
#include "Tests/Framework/TestLogCapture.h"
#include "Runtime/Terrain/TerrainData.h"



namespace
{
// An absolute path on the machine that runs the tests. When the file cannot be read, NewPNGTexture
// returns null and the blend test stops at its ASSERT_NE.
const char* const kPackagedPNG = "/usr/share/doc/libpng-dev/examples/pngtest.png";

// Each test gets its own TerrainData and reaches the database through it with Splats(). Textures
// made by a test go into m_Textures, while the alpha maps belong to the database's list; TearDown
// destroys both groups, so a test has to register only the layer textures it creates.
class SplatDatabaseTest : public ObjectRegistryFixture
{
protected:
    // The base fixture goes first because Object::Produce needs the registered classes. The object
    // gets its instance ID before the heightmap is touched.
    void SetUp() override
    {
        ObjectRegistryFixture::SetUp();
        m_Data = static_cast<TerrainData*>(Object::Produce(kTerrainDataClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
        Object::AllocateAndAssignInstanceID(m_Data);
        m_Data->GetHeightmap().SetResolution(33);
    }
    void TearDown() override
    {
        // The alpha maps are found through m_Data, so they must be destroyed before it. The other
        // way round, Splats() would read a deleted object.
        for (const PPtr<Texture2D>& alpha : Splats().GetAlphaTextures())
            DestroySingleObject(alpha);
        DestroySingleObject(m_Data);
        for (Texture2D* texture : m_Textures)
            DestroySingleObject(texture);
        ObjectRegistryFixture::TearDown();
    }
    SplatDatabase& Splats() { return m_Data->GetSplatDatabase(); }

    // A readable texture of the size with a mip chain, every level one colour from `colorOfLevel`.
    template<class ColorOf>
    Texture2D* NewTexture(int width, int height, ColorOf colorOfLevel)
    {
        // The texture is registered before it is filled, so TearDown destroys it however the test
        // ends.
        Texture2D* texture = CreateObjectFromCode<Texture2D>(kAwakeDefault);
        m_Textures.push_back(texture);
        texture->InitTexture(width, height, kTexFormatRGBA32, Texture2D::kMipmapMask);
        for (int level = 0; level < texture->CountDataMipmaps(); ++level)
        {
            // Each level halves the size but never drops below one texel: 8 x 2 goes 4 x 1, 2 x 1,
            // 1 x 1. Without the lower bound the shift would give a height of 0 and an empty
            // colour array.
            const int w = std::max(1, width >> level), h = std::max(1, height >> level);
            std::vector<ColorRGBAf> colors((size_t)w * h, colorOfLevel(level));
            texture->SetPixels(0, 0, w, h, w * h, colors.data(), level);
        }
        return texture;
    }
    Texture2D* NewPNGTexture()
    {
        std::string bytes;
        if (!ReadStringFromFile(&bytes, kPackagedPNG))
            return nullptr;
        // Registered before decoding, so a PNG that fails to load is still destroyed in TearDown
        // although the caller gets null.
        Texture2D* texture = CreateObjectFromCode<Texture2D>(kAwakeDefault);
        m_Textures.push_back(texture);
        if (!LoadPngIntoTexture(*texture, bytes.data(), bytes.size(), false, nullptr))
            return nullptr;
        return texture;
    }
    // Sets only the texture; tile size, offset and normal map keep the defaults of SplatPrototype
    // unless the test changes them afterwards.
    std::vector<SplatPrototype> Layers(std::vector<Texture2D*> textures)
    {
        std::vector<SplatPrototype> layers(textures.size());
        for (size_t i = 0; i < textures.size(); ++i)
            layers[i].texture = PPtr<Texture2D>(textures[i]);
        return layers;
    }
    // Uses at(), so an index past the list, or a negative one turned huge by the cast, throws
    // instead of reading beyond the end.
    Texture2D* Alpha(int index) { return Splats().GetAlphaTextures().at((size_t)index); }
    // Writes mip 0 of the alpha texture directly, not through SetAlphamaps. Tests that need a base
    // map built from these weights therefore call RecalculateBasemap themselves.
    void FillAlpha(int index, const ColorRGBAf& color)
    {
        const int r = Splats().GetAlphamapResolution();
        std::vector<ColorRGBAf> colors((size_t)r * r, color);
        Alpha(index)->SetPixels(0, 0, r, r, r * r, colors.data(), 0);
    }
    // Copies the first width * height * 4 bytes, which is mip 0 of the RGBA32 base map. Being a
    // copy, it stays valid when the base map is recalculated later.
    std::vector<uint8_t> BaseMapTop()
    {
        const Texture2D* base = Splats().GetBasemap();
        const size_t bytes = (size_t)base->GetDataWidth() * base->GetDataHeight() * 4;
        return std::vector<uint8_t>(base->GetRawImageData(), base->GetRawImageData() + bytes);
    }

    TerrainData* m_Data = nullptr;
    std::vector<Texture2D*> m_Textures;
};
}

// With no layers at all the base map must still be usable. Recalculating fills the pixels and
// clears the dirty flag but leaves the texture without an instance ID; UploadBasemap is the step
// that gives it one.
TEST_F(SplatDatabaseTest, ANewDatabaseComputesA512WhiteBaseMap)
{
    EXPECT_TRUE(Splats().IsBasemapDirty());
    Splats().RecalculateBasemap(false);
    ASSERT_NE(Splats().GetBasemap(), nullptr);
    EXPECT_EQ(Splats().GetBasemap()->GetDataWidth(), 512);
    EXPECT_EQ(Splats().GetBasemap()->GetTextureFormat(), kTexFormatRGBA32);
    EXPECT_TRUE(Splats().GetBasemap()->HasMipMap());
    const std::vector<uint8_t> top = BaseMapTop();
    // Counts every byte, alpha included: without layers the alpha is 255, unlike the blended base
    // maps below, whose alpha is 0.
    EXPECT_EQ(std::count(top.begin(), top.end(), 255), (long)top.size());
    EXPECT_FALSE(Splats().IsBasemapDirty());
    EXPECT_EQ(Splats().GetBasemap()->GetInstanceID(), 0);
    Splats().UploadBasemap();
    EXPECT_NE(Splats().GetBasemap()->GetInstanceID(), 0);
    EXPECT_EQ(Splats().GetBasemap()->GetHideFlags(), 13);
}

TEST_F(SplatDatabaseTest, LayersMakeAndDestroyTheirAlphaMaps)
{
    // Four layers share one alpha map, one per channel, so five layers need two maps and the
    // second uses only its red channel.
    Splats().SetSplatPrototypes(std::vector<SplatPrototype>(5));
    ASSERT_EQ(Splats().GetAlphaTextures().size(), 2u);
    EXPECT_STREQ(Alpha(0)->GetName(), "SplatAlpha 0");
    EXPECT_STREQ(Alpha(1)->GetName(), "SplatAlpha 1");
    EXPECT_EQ(Alpha(0)->GetTextureFormat(), kTexFormatARGB32);
    EXPECT_EQ(Alpha(0)->GetDataWidth(), 512);
    const ColorRGBAf first = Alpha(0)->GetPixel(0, 100, 200);
    // New alpha maps give the first layer full weight everywhere and all other layers none, so the
    // weights of a texel start out summing to one.
    EXPECT_EQ(first.r, 1.0f);
    EXPECT_EQ(first.g + first.b + first.a, 0.0f);
    const ColorRGBAf second = Alpha(1)->GetPixel(0, 7, 9);
    EXPECT_EQ(second.r + second.g + second.b + second.a, 0.0f);
    // ARGB32 in memory: alpha, red, green, blue.
    EXPECT_EQ(Alpha(0)->GetRawImageData()[0], 0);
    EXPECT_EQ(Alpha(0)->GetRawImageData()[1], 255);

    // The ID is kept because the pointer is useless once the map is destroyed. Looking it up
    // afterwards proves that the texture is really gone and not merely dropped from the list.
    const int secondID = Alpha(1)->GetInstanceID();
    Splats().SetSplatPrototypes(std::vector<SplatPrototype>(4));
    EXPECT_EQ(Splats().GetAlphaTextures().size(), 1u);
    EXPECT_EQ(Object::IDToPointer(secondID), nullptr);
}

TEST_F(SplatDatabaseTest, ResolutionsAreClamped)
{
    // The allowed range seen here is 16 to 2048 for alpha maps, and the base map shares the upper
    // bound. Out-of-range requests are clamped, not refused.
    Splats().SetAlphamapResolution(10);
    EXPECT_EQ(Splats().GetAlphamapResolution(), 16);
    Splats().SetBaseMapResolution(5000);
    EXPECT_EQ(Splats().GetBaseMapResolution(), 2048);
    EXPECT_EQ(Splats().GetBasemap()->GetDataWidth(), 2048);
    // One layer brings one alpha map into being, so the next call shows that the clamped size
    // reaches the texture and not only the setting.
    Splats().SetSplatPrototypes(std::vector<SplatPrototype>(1));
    Splats().SetAlphamapResolution(4000);
    EXPECT_EQ(Alpha(0)->GetDataWidth(), 2048);
}

TEST_F(SplatDatabaseTest, WeightsReadAndWriteLayerFastestAcrossAlphaMaps)
{
    Splats().SetAlphamapResolution(16);
    Splats().SetSplatPrototypes(std::vector<SplatPrototype>(6));
    // Layers 0 to 3 are red, green, blue and alpha of map 0; layers 4 and 5 are red and green of
    // map 1. The 0.4 and 0.2 in map 1 belong to no layer and must not be written past the six
    // floats.
    FillAlpha(0, ColorRGBAf(0.2f, 0.4f, 0.6f, 0.8f));
    FillAlpha(1, ColorRGBAf(1.0f, 0.6f, 0.4f, 0.2f));
    float weights[6] = {};
    ASSERT_TRUE(Splats().GetAlphamaps(0, 0, 1, 1, weights));
    const float expected[6] = {0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 0.6f};
    // Weights pass through 8-bit channels, so they may come back up to one step of 1/255 away.
    for (int k = 0; k < 6; ++k)
        EXPECT_NEAR(weights[k], expected[k], 1.0f / 255) << k;

    // Two layers: blue and alpha are written as zero; only the base map's flag changes.
    Splats().SetSplatPrototypes(std::vector<SplatPrototype>(2));
    // Blue and alpha start at full so that the zeroes written by SetAlphamaps can be told from
    // untouched texels.
    FillAlpha(0, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f));
    // Clears the dirty flag first; otherwise the later check could not tell that SetAlphamaps set
    // it.
    Splats().RecalculateBasemap(false);
    // Three texels wide, two high, two layers: the weight of layer k at (x, y) is at (y * 3 + x) *
    // 2 + k. The last pair, 1 and 0, sits at index 10 and lands on texel (4 + 2, 5 + 1) = (6, 6).
    const float block[2 * 3 * 2] = {0.5f, 0.25f, 0.5f, 0.25f, 0.5f, 0.25f, 0.5f, 0.25f, 0.5f, 0.25f, 1.0f, 0.0f};
    ASSERT_TRUE(Splats().SetAlphamaps(4, 5, 3, 2, block));
    const ColorRGBAf written = Alpha(0)->GetPixel(0, 4, 5);
    EXPECT_NEAR(written.r, 0.5f, 1.0f / 255);
    EXPECT_NEAR(written.g, 0.25f, 1.0f / 255);
    EXPECT_EQ(written.b, 0.0f);
    EXPECT_EQ(written.a, 0.0f);
    EXPECT_EQ(Alpha(0)->GetPixel(0, 6, 6).r, 1.0f);
    // The texel just left of the block keeps its blue, so the write stays inside the rectangle.
    EXPECT_EQ(Alpha(0)->GetPixel(0, 3, 5).b, 1.0f);
    EXPECT_TRUE(Splats().IsBasemapDirty());
    // The first call does the work and reports it; the second finds a clean base map and returns
    // false.
    EXPECT_TRUE(Splats().RecalculateBasemapIfDirty());
    EXPECT_FALSE(Splats().RecalculateBasemapIfDirty());

    TestLogCapture log;
    // Column 15 plus width 2 ends at 17, one past the 16 texels, and the next call starts at -1.
    // Each is rejected as a whole, and together they log two lines.
    EXPECT_FALSE(Splats().GetAlphamaps(15, 0, 2, 1, weights));
    EXPECT_FALSE(Splats().SetAlphamaps(-1, 0, 1, 1, weights));
    EXPECT_EQ((int)log.GetLines().size(), 2);
}

// With the default tile of 15 on a 500 wide terrain the layer repeats 33.3 times, so one
// repetition covers 512 / 33.3 = 15 base map texels. 1024 * 1024 / (15 * 15) is 4660 layer texels
// per base texel; half its log2 (12.19) is 6.09, which selects level 6, coloured 96.
TEST_F(SplatDatabaseTest, AMipLevelIsChosenByTexelsPerRepetition)
{
    m_Data->GetHeightmap().SetSize(Vector3f(500.0f, 100.0f, 500.0f));
    // Level L is coloured 16 * L red: the base map shows which level was read.
    Texture2D* layer = NewTexture(1024, 1024, [](int level) { return ColorRGBAf(16.0f * level / 255.0f, 0.0f, 0.0f, 1.0f); });
    Splats().SetSplatPrototypes(Layers({layer}));
    EXPECT_EQ(Splats().GetSplatPrototypes()[0].tileSize.x, 15.0f);
    const std::vector<uint8_t> top = BaseMapTop();
    // 96 weighted by 255: 95.
    EXPECT_EQ(top[0], (96 * 255) >> 8);
    // Texel 1000 is column 488 of the second row, so the level is checked away from the corner
    // too.
    EXPECT_EQ(top[4 * 1000], (96 * 255) >> 8);
}

// Computes the expected base map with a separate, plain implementation and compares it byte for
// byte. The layers differ in tile size, offset and texture shape, and one PNG is used twice with
// different tiling, so that mixed-up per-layer state would show.
TEST_F(SplatDatabaseTest, TheBaseMapIsTheFixedPointBlendOfTheLayersByWeight)
{
    m_Data->GetHeightmap().SetSize(Vector3f(300.0f, 50.0f, 200.0f));
    Texture2D* png = NewPNGTexture();
    ASSERT_NE(png, nullptr);
    // The fixed seed makes the noise and the weights the same on every run.
    std::mt19937 random(7);
    Texture2D* noise = CreateObjectFromCode<Texture2D>(kAwakeDefault);
    m_Textures.push_back(noise);
    noise->InitTexture(64, 32, kTexFormatRGBA32, Texture2D::kMipmapMask);
    for (int i = 0; i < 64 * 32 * 4; ++i)
        noise->GetRawImageData()[i] = (uint8_t)random();
    // Only level 0 was filled through the raw bytes; the blend reads smaller levels, so they must
    // be derived before the layers are set.
    noise->RebuildMipMap();
    std::vector<SplatPrototype> layers = Layers({png, noise, png});
    layers[0].tileSize = Vector2f(40.0f, 25.0f);
    layers[1].tileSize = Vector2f(7.0f, 90.0f);
    layers[1].tileOffset = Vector2f(3.0f, -11.0f);
    layers[2].tileSize = Vector2f(300.0f, 200.0f);
    layers[2].tileOffset = Vector2f(20.0f, 5.0f);
    Splats().SetAlphamapResolution(32);
    Splats().SetBaseMapResolution(64);
    Splats().SetSplatPrototypes(layers);
    // Random weights of three layers that sum to at most 255.
    const int r = 32;
    std::vector<float> weights((size_t)r * r * 3);
    std::vector<uint8_t> weightBytes(weights.size());
    for (size_t p = 0; p < (size_t)r * r; ++p)
    {
        // Each modulus is what remains plus one, so it is never zero: a = 255 leaves random() % 1
        // = 0 for b and c. With the sum held to 255 no colour channel can overflow, so this test
        // never reaches saturation.
        const int a = (int)(random() % 256), b = (int)(random() % (256 - a)), c = (int)(random() % (256 - a - b));
        const int w[3] = {a, b, c};
        for (int k = 0; k < 3; ++k)
        {
            weights[p * 3 + k] = w[k] / 255.0f;
            weightBytes[p * 3 + k] = (uint8_t)w[k];
        }
    }
    ASSERT_TRUE(Splats().SetAlphamaps(0, 0, r, r, weights.data()));
    ASSERT_TRUE(Splats().RecalculateBasemapIfDirty());

    // The walk, written from its description: per layer a mip level, masks and steps.
    const int b = 64;
    const Vector3f size(300.0f, 50.0f, 200.0f);
    // Positions are 16.16 fixed point: the high bits are the texel, the low 16 the fraction.
    // startU stays fixed and restarts every row, while v moves on from row to row.
    struct Walk
    {
        std::vector<ColorRGBA32> texels;
        int mipW, mipH;
        int32_t maskU, maskV, stepU, stepV, startU, v;
    };
    std::vector<Walk> walks;
    for (const SplatPrototype& layer : layers)
    {
        const Texture2D* texture = layer.texture;
        Walk walk;
        const float repX = size.x / layer.tileSize.x, repZ = size.z / layer.tileSize.y;
        const int px = std::max(1, (int)(b / repX)), pz = std::max(1, (int)(b / repZ));
        // The division is done in integers before the cast. For the noise layer, px is 1 and pz is
        // 28, so 64 * 32 / 28 gives 73, not 73.14.
        const float ratio = (float)(texture->GetDataWidth() * texture->GetDataHeight() / (px * pz));
        // The ratio compares areas while a mip level halves each side, hence the factor 0.5. For
        // 73, log2 is 6.19 and the level is 3, so the 64 x 32 noise is read at 8 x 4.
        const int mip = std::clamp((int)(std::log2(ratio) * 0.5f), 0, texture->CountDataMipmaps() - 1);
        walk.mipW = std::max(texture->GetDataWidth() >> mip, 1);
        walk.mipH = std::max(texture->GetDataHeight() >> mip, 1);
        walk.texels.resize((size_t)walk.mipW * walk.mipH);
        ASSERT_TRUE(texture->GetPixels32(mip, walk.texels.data(), (int)walk.texels.size()));
        // For a mip 8 texels wide the mask is 0x7FFFF: three bits of texel and sixteen of
        // fraction. ANDing with it wraps the position into 0 to 7 without a division.
        walk.maskU = (walk.mipW << 16) - 1;
        walk.maskV = (walk.mipH << 16) - 1;
        walk.stepU = (int32_t)(repX * walk.mipW / b * 65536);
        walk.stepV = (int32_t)(repZ * walk.mipH / b * 65536);
        walk.startU = (int32_t)((layer.tileOffset.x / size.x * repX) * walk.mipW * 65536);
        // Starting half a step in samples the middle of each base map texel. The noise layer's
        // offset of -11 makes the start negative, and the mask brings it back into the texture.
        walk.v = (walk.stepV / 2 + (int32_t)((layer.tileOffset.y / size.z * repZ) * walk.mipH * 65536)) & walk.maskV;
        walks.push_back(walk);
    }
    std::vector<uint8_t> expected((size_t)b * b * 4);
    for (int by = 0; by < b; ++by)
    {
        // The step is (32 << 16) / 64 = 32768, half an alpha texel, so base rows 0 and 1 read
        // alpha row 0, rows 2 and 3 read row 1, and so on.
        const int ay = (by * ((r << 16) / b)) >> 16;
        std::vector<int32_t> u;
        for (const Walk& walk : walks)
            u.push_back((walk.stepU / 2 + walk.startU) & walk.maskU);
        for (int bx = 0; bx < b; ++bx)
        {
            const int ax = (bx * ((r << 16) / b)) >> 16;
            uint32_t sum = 0;
            for (size_t s = 0; s < walks.size(); ++s)
            {
                const uint32_t w = weightBytes[((size_t)ay * r + ax) * 3 + s];
                const ColorRGBA32 t = walks[s].texels[(size_t)(u[s] >> 16) + (size_t)(walks[s].v >> 16) * walks[s].mipW];
                u[s] = (u[s] + walks[s].stepU) & walks[s].maskU;
                // Red and blue are scaled in one multiplication, in two 16-bit halves. 255 * 255 =
                // 65025 fits in 16 bits, so red cannot spill into blue; the shift and mask then
                // keep the upper byte of each product.
                sum += ((((uint32_t)t.b << 16) | t.r) * w >> 8) & 0x00FF00FF;
                // Green's product is left unshifted, since its upper byte already lies in bits 8
                // to 15. Nothing is added to bits 24 to 31, so the expected alpha is 0.
                sum += (t.g * w) & 0x0000FF00;
            }
            for (int k = 0; k < 4; ++k)
                expected[((size_t)by * b + bx) * 4 + k] = (uint8_t)(sum >> (8 * k));
        }
        // The row step comes after the whole row, because every texel of a row shares v.
        for (Walk& walk : walks)
            walk.v = (walk.v + walk.stepV) & walk.maskV;
    }
    EXPECT_EQ(BaseMapTop(), expected);
}

// The stored colour space is set before the layers, as the base map is checked straight after
// SetSplatPrototypes. In the second case only the last layer differs, so looking at the first
// layer alone would fail.
TEST_F(SplatDatabaseTest, TheBaseMapIsStoredAsSRGBWhenAnyLayerIs)
{
    Texture2D* linear = NewTexture(4, 4, [](int) { return ColorRGBAf(1, 1, 1, 1); });
    Texture2D* gamma = NewTexture(4, 4, [](int) { return ColorRGBAf(1, 1, 1, 1); });
    linear->SetStoredColorSpaceNoDirtyNoApply((TextureColorSpace)0);
    gamma->SetStoredColorSpaceNoDirtyNoApply((TextureColorSpace)1);
    Splats().SetSplatPrototypes(Layers({linear, linear}));
    EXPECT_EQ((int)Splats().GetBasemap()->GetStoredColorSpace(), 0);
    Splats().SetSplatPrototypes(Layers({linear, gamma}));
    EXPECT_EQ((int)Splats().GetBasemap()->GetStoredColorSpace(), 1);
}

TEST_F(SplatDatabaseTest, WeightsAboveFullSaturateEachChannel)
{
    Texture2D* white = NewTexture(4, 4, [](int) { return ColorRGBAf(1, 1, 1, 1); });
    Splats().SetAlphamapResolution(16);
    Splats().SetBaseMapResolution(16);
    Splats().SetSplatPrototypes(Layers({white, white}));
    // Each layer gives 255 * 200 >> 8 = 199, and the two total 398. Plain packed addition would
    // leave 142 in the channel and carry one into its neighbour.
    FillAlpha(0, ColorRGBAf(200 / 255.0f, 200 / 255.0f, 0.0f, 0.0f));
    Splats().RecalculateBasemap(false);
    const std::vector<uint8_t> top = BaseMapTop();
    // 199 + 199 per channel: no carry into green, blue or alpha.
    EXPECT_EQ(top[0], 255);
    EXPECT_EQ(top[1], 255);
    EXPECT_EQ(top[2], 255);
    EXPECT_EQ(top[3], 0);

    // So many full layers that a 16-bit lane would overflow.
    const uint8_t whiteTexel[4] = {255, 255, 255, 255};
    // 259 layers of 254 wrap a 16-bit lane to 250.
    std::vector<SplatSampler> samplers(259);
    for (SplatSampler& sampler : samplers)
    {
        sampler.texels = whiteTexel;
        sampler.width = 1;
    }
    const std::vector<uint8_t> weights(4 * 4 * samplers.size(), 255);
    // Prefilled with 7 so that any byte the blend fails to write, alpha included, is noticed.
    std::vector<uint8_t> out(4 * 4 * 4, 7);
    SplatDatabase::BlendBasemap(samplers.data(), (int)samplers.size(), weights.data(), 4, 4, out.data());
    for (size_t p = 0; p < 16; ++p)
        EXPECT_EQ(std::vector<uint8_t>(out.begin() + 4 * p, out.begin() + 4 * p + 4), std::vector<uint8_t>({255, 255, 255, 0})) << p;
}

TEST_F(SplatDatabaseTest, MissingDataGetsTheMessagesAndUsableFallbacks)
{
    Texture2D* layer = NewTexture(8, 8, [](int) { return ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f); });
    Splats().SetAlphamapResolution(16);
    Splats().SetBaseMapResolution(16);
    Splats().SetSplatPrototypes(Layers({layer}));
    std::vector<SplatPrototype> deleted = Layers({layer});
    // An ID that no object has, standing for a layer texture that was deleted.
    deleted[0].texture = PPtr<Texture2D>(987654);
    {
        TestLogCapture log;
        Splats().SetSplatPrototypes(deleted);
        EXPECT_TRUE(log.Contains("Terrain splat 0 is null."));
        EXPECT_EQ((int)log.GetLines().size(), 1);
        const std::vector<uint8_t> top = BaseMapTop();
        // The missing layer is blended as white: 255 * 255 >> 8 = 254. The message appears once
        // and the base map is still produced.
        EXPECT_EQ(top[0], 254);
        EXPECT_EQ(top[2], 254);
    }
    {
        // Alpha map 0 saved at 16 in an asset whose setting says 32.
        Splats().SetSplatPrototypes(Layers({layer}));
        // Changes the setting to 32 while the existing alpha map stays 16 x 16. The log capture
        // starts after it, so only what the recalculation logs is counted.
        Splats().Init(32, 16);
        TestLogCapture log;
        Splats().RecalculateBasemap(false);
        EXPECT_TRUE(log.Contains("splatdatabase alphamap 0 texture size doesn't match alphamap resolution setting: please resave the terrain asset."));
        EXPECT_EQ((int)log.GetLines().size(), 1) << log.Text();
        // The size of the real texture wins over the setting, which is corrected to 16.
        EXPECT_EQ(Splats().GetAlphamapResolution(), 16);
        // The weights of the 16 x 16 alpha map: gray 128 at full weight.
        EXPECT_EQ(BaseMapTop()[0], 127);
    }
}

TEST_F(SplatDatabaseTest, AStoredAssetShortOfAlphaMapsGrowsItsListWhenItWakes)
{
    Splats().SetAlphamapResolution(16);
    Splats().SetSplatPrototypes(std::vector<SplatPrototype>(6));
    // The pointer is taken before the list is cut, because afterwards Alpha(1) could no longer
    // reach the map.
    Texture2D* second = Alpha(1);
    Splats().SetAlphaTextures({Splats().GetAlphaTextures()[0]});
    DestroySingleObject(second);
    {
        TestLogCapture log;
        // The nines show that weights of layers without an alpha map are written as zero and not
        // left alone.
        float weights[6] = {9, 9, 9, 9, 9, 9};
        ASSERT_TRUE(Splats().GetAlphamaps(0, 0, 1, 1, weights));
        EXPECT_EQ(weights[0], 1.0f);
        EXPECT_EQ(weights[4], 0.0f);
        EXPECT_EQ(weights[5], 0.0f);
        EXPECT_TRUE(log.Contains("splatdatabase alphamap 1 is null"));
        EXPECT_EQ(Splats().GetAlphaTexture(1), nullptr);
        EXPECT_EQ(Splats().GetAlphaTexture(-1), nullptr);
        // Three lines in all, counting the read of the weights and the two GetAlphaTexture calls.
        EXPECT_EQ((int)log.GetLines().size(), 3);
    }
    // Read on either thread, the asset wakes with the alpha maps its layers need.
    for (AwakeFromLoadMode mode : {kAwakeLoadedFromDisk, kAwakeLoadedThreaded})
    {
        // The first round already starts with one map. It ends with two, so the second round must
        // remove the new one again, destroying it while the list still leads to it.
        if (Splats().GetAlphaTextures().size() == 2)
        {
            DestroySingleObject(Alpha(1));
            Splats().SetAlphaTextures({Splats().GetAlphaTextures()[0]});
        }
        // Leaves the base map clean, so the dirty flag checked at the end must come from
        // AwakeFromLoad.
        Splats().RecalculateBasemap(false);
        Splats().AwakeFromLoad(mode);
        ASSERT_EQ(Splats().GetAlphaTextures().size(), 2u) << (int)mode;
        EXPECT_STREQ(Alpha(1)->GetName(), "SplatAlpha 1");
        // The added map starts with no weight for layer 4, while map 0 keeps its full first layer;
        // waking must not disturb the existing weights.
        EXPECT_EQ(Alpha(1)->GetPixel(0, 0, 0).r, 0.0f);
        EXPECT_EQ(Alpha(0)->GetPixel(0, 0, 0).r, 1.0f);
        EXPECT_TRUE(Splats().IsBasemapDirty()) << (int)mode;
    }
}
