// The renderer base: the lightmap index rules, the property-block hash, which must tell apart
// blocks that differ in a value, a texture or a property name, and copying the block into a
// material for the properties a subshader reads.
#include "Runtime/Filters/BaseRenderer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Filters/ApplyCustomProperties.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/Shaders/ShaderAssetTestFixture.h"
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
    PPtr<Korva::Material> GetMaterial(int) const override { return PPtr<Korva::Material>(); }
    void UseBlock(MaterialPropertyBlock* block)
    {
        m_CustomProperties = block;
        ComputeCustomPropertiesHash();
    }
};

Tintcraft::FastPropertyName Named(int32_t index)
{
    Tintcraft::FastPropertyName name;
    name.index = index;
    return name;
}

void AddTexture(MaterialPropertyBlock& block, int32_t name, TextureID texture)
{
    block.AddPropertyTexture(Named(name), kTexDim2D, texture);
}

// A gloss float, a tint colour and a main texture, each of which a row may change.
MaterialPropertyBlock MakeBlock(float gloss = 0.5f, TextureID texture = 7, int32_t tintName = 2)
{
    MaterialPropertyBlock block;
    block.AddProperty(Named(1), &gloss, 1, 1, 1);
    const float tint[4] = { 1.0f, 0.0f, 0.0f, 1.0f };
    block.AddProperty(Named(tintName), tint, 1, 4, 1);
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

    // The same three floats as an array of two and a float, or a float and an array of two.
    const float values[3] = { 1.0f, 2.0f, 3.0f };
    MaterialPropertyBlock arrayFirst, arraySecond;
    arrayFirst.AddProperty(Named(1), values, 1, 1, 2);
    arrayFirst.AddProperty(Named(2), values + 2, 1, 1, 1);
    arraySecond.AddProperty(Named(1), values, 1, 1, 1);
    arraySecond.AddProperty(Named(2), values + 1, 1, 1, 2);
    EXPECT_NE(ComputePropertyBlockHash(arrayFirst), ComputePropertyBlockHash(arraySecond));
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

namespace
{
// Logs the setter calls a material receives, as "float _Name 0.3".
struct RecordingMaterial
{
    void SetFloat(Tintcraft::FastPropertyName name, float value) { calls.push_back(Format("float %s %g", name.GetName(), value)); }
    void SetColor(Tintcraft::FastPropertyName name, const ColorRGBAf& value) { calls.push_back(Format("color %s %g %g %g %g", name.GetName(), value.r, value.g, value.b, value.a)); }
    void SetMatrix(Tintcraft::FastPropertyName name, const Matrix4x4f& value) { calls.push_back(Format("matrix %s %g %g", name.GetName(), value.m_Data[0], value.m_Data[12])); }
    std::vector<std::string> calls;
};

// The first subshader reads a cutoff, a tint, a main texture and its matrix; the second reads
// nothing.
const char kReadingShader[] = R"(Shader "Reads" {
SubShader { Pass { Color [_Tint] AlphaTest Greater [_Cutoff] SetTexture [_MainTex] { Matrix [_Spin] combine texture } } }
SubShader { Pass { } }
})";

class ApplyCustomPropertiesTest : public ShaderAssetFixture
{
protected:
    static int32_t Index(const char* name) { return Name(name).index; }

    // A float, a colour and a matrix the shader reads, a float it does not, a texture it reads.
    static MaterialPropertyBlock MakeBlock()
    {
        MaterialPropertyBlock block;
        block.AddPropertyFloat(Name("_Cutoff"), 0.25f);
        block.AddPropertyFloat(Name("_Unread"), 9.0f);
        const float tint[4] = { 1.0f, 0.5f, 0.25f, 1.0f };
        block.AddProperty(Name("_Tint"), tint, 1, 4, 1);
        AddTexture(block, Index("_MainTex"), 7);
        Matrix4x4f spin = Matrix4x4f::identity;
        spin.m_Data[0] = 2.0f;
        spin.m_Data[12] = 3.0f;
        block.AddPropertyMatrix(Name("_Spin"), spin);
        return block;
    }
};
}

TEST_F(ApplyCustomPropertiesTest, CopiesTheFloatsColoursAndMatricesTheSubshaderReads)
{
    Shader* shader = NewShader(kReadingShader);
    ASSERT_NE(shader->GetShader(), nullptr);
    ASSERT_EQ(shader->GetShader()->GetSubShaderCount(), 2);
    MaterialPropertyBlock block = MakeBlock();
    PlainRenderer renderer;
    renderer.UseBlock(&block);

    RecordingMaterial material;
    ApplyCustomProperties(renderer, material, shader, 0);
    const std::vector<std::string> expected = { "float _Cutoff 0.25", "color _Tint 1 0.5 0.25 1", "matrix _Spin 2 3" };
    EXPECT_EQ(material.calls, expected) << "in the block's order; the unread float and the texture are left out";

    const struct
    {
        const char* name;
        int subShader;
        bool withBlock;
    } untouched[] = {
        { "a subshader reading nothing", 1, true },
        { "a subshader index past the end", 2, true },
        { "no block", 0, false },
    };
    for (const auto& row : untouched)
    {
        renderer.UseBlock(row.withBlock ? &block : nullptr);
        RecordingMaterial other;
        ApplyCustomProperties(renderer, other, shader, row.subShader);
        EXPECT_TRUE(other.calls.empty()) << row.name;
    }
}
