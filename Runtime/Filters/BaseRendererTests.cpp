// The renderer base: the lightmap index rules and the property-block hash, which must tell
// apart blocks that differ in a value, a texture or a property name.
#include "Runtime/Filters/BaseRenderer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Tests/Framework/TestLogCapture.h"

namespace
{
class PlainRenderer : public BaseRenderer
{
public:
    PlainRenderer() : BaseRenderer(kRendererMesh) {}
    void Render(int, const ChannelAssigns&) override {}
    void UpdateTransformInfo() override {}
    int GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return 0; }
    PPtr<Material> GetMaterial(int) const override { return PPtr<Material>(); }
    void UseBlock(MaterialPropertyBlock* block)
    {
        m_CustomProperties = block;
        ComputeCustomPropertiesHash();
    }
};

void AddTexture(MaterialPropertyBlock& block, int32_t name, TextureID texture)
{
    float value;
    static_assert(sizeof(value) == sizeof(texture), "a texture ID fills one value");
    memcpy(&value, &texture, sizeof(value));
    block.AddProperty(name, &value, 1, 1, kTexDim2D);
}

// A gloss float, a tint colour and a main texture, each of which a row may change.
MaterialPropertyBlock MakeBlock(float gloss = 0.5f, TextureID texture = 7, int32_t tintName = 2)
{
    MaterialPropertyBlock block;
    block.AddProperty(1, &gloss, 1, 1, kTexDimNone);
    const float tint[4] = { 1.0f, 0.0f, 0.0f, 1.0f };
    block.AddProperty(tintName, tint, 1, 4, kTexDimNone);
    AddTexture(block, 3, texture);
    return block;
}
}

TEST(BaseRenderer, LightmapIndexIsAByteWith255ForNone)
{
    const struct
    {
        int given;
        int stored;
        int read;
        bool error;
        bool forRendering;
        bool forShadows;
    } cases[] = {
        { -1, 255, -1, false, false, false },
        { 255, 255, -1, false, false, false },
        { 256, 255, -1, true, false, false },
        { -2, 255, -1, true, false, false },
        // Lit through a terrain: shadowed as lightmapped, drawn without a lightmap.
        { 254, 254, 254, false, false, true },
        { 253, 253, 253, false, true, true },
        { 0, 0, 0, false, true, true },
    };
    for (const auto& row : cases)
    {
        PlainRenderer renderer;
        renderer.SetLightmapIndexIntNoDirty(7);
        TestLogCapture log;
        renderer.SetLightmapIndexIntNoDirty(row.given);
        EXPECT_EQ(renderer.GetLightmapIndex(), row.stored) << row.given;
        EXPECT_EQ(renderer.GetLightmapIndexInt(), row.read) << row.given;
        EXPECT_EQ(log.Count("Lightmap index must be less than 256"), row.error ? 1 : 0) << row.given;
        EXPECT_EQ(renderer.IsLightmappedForRendering(), row.forRendering) << row.given;
        EXPECT_EQ(renderer.IsLightmappedForShadows(), row.forShadows) << row.given;
    }
}

TEST(BaseRenderer, PropertyBlockHashTellsBlocksApartByValueTextureAndName)
{
    const uint32_t reference = ComputePropertyBlockHash(MakeBlock());
    EXPECT_EQ(ComputePropertyBlockHash(MakeBlock()), reference) << "equal blocks";
    const struct
    {
        const char* name;
        MaterialPropertyBlock block;
    } different[] = {
        { "another gloss value", MakeBlock(0.25f) },
        { "another texture", MakeBlock(0.5f, 8) },
        // The same numbers under another name draw differently.
        { "the tint under another name", MakeBlock(0.5f, 7, 4) },
    };
    for (const auto& row : different)
        EXPECT_NE(ComputePropertyBlockHash(row.block), reference) << row.name;

}

TEST(BaseRenderer, TheStoredHashFollowsTheBlockAndIsZeroWithoutOne)
{
    PlainRenderer renderer;
    EXPECT_EQ(renderer.GetCustomPropertiesHash(), 0u);
    MaterialPropertyBlock block = MakeBlock();
    renderer.UseBlock(&block);
    EXPECT_EQ(renderer.GetCustomPropertiesHash(), ComputePropertyBlockHash(block));
    renderer.UseBlock(nullptr);
    EXPECT_EQ(renderer.GetCustomPropertiesHash(), 0u);
}
