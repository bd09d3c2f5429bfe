// Tests of property sheets: defaults, texture properties with their companions, dimension
// errors, array storage and its compaction, interpolation and deep copies.
#include "Runtime/Shaders/PropertySheet.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Serialize/SerializeTestUtility.h"
#include "Runtime/Shaders/ShaderTestFixtures.h"
#include "Runtime/Shaders/TintcraftLibrary.h"

using Tintcraft::FastPropertyName;
using Tintcraft::PropertySheet;
using Tintcraft::TexEnv;

namespace
{
// Each test drives sheets through their public setters and checks what comes back: stored values,
// companion vectors, buffer sizes and the number of environments using a texture. The fixture
// supplies the current device and the library's global sheet, while most sheets and textures are
// locals of one test. Many expected "_ST" values are the product of a scale set on the sheet and a
// UV scale set on the texture, so both factors are needed to follow them.
typedef TintcraftFixture PropertySheetTest;

// EXPECT is used instead of ASSERT, so a wrong x does not hide the other components. The label
// tells apart several calls in one test.
void ExpectVector(const Vector4f& actual, float x, float y, float z, float w, const char* what)
{
    EXPECT_FLOAT_EQ(actual.x, x) << what;
    EXPECT_FLOAT_EQ(actual.y, y) << what;
    EXPECT_FLOAT_EQ(actual.z, z) << what;
    EXPECT_FLOAT_EQ(actual.w, w) << what;
}

// Rising values make a shifted or partly copied array show up: 16 values from 200 run up to 215.
std::vector<float> Values(int count, float first)
{
    std::vector<float> values((size_t)count);
    for (int i = 0; i < count; ++i)
        values[(size_t)i] = first + (float)i;
    return values;
}
}

TEST_F(PropertySheetTest, AbsentPropertiesReadAsDefaults)
{
    PropertySheet sheet;
    const FastPropertyName name("_SheetAbsent");
    EXPECT_EQ(sheet.GetFloat(name), 0.0f);
    ExpectVector(sheet.GetVector(name), 0, 0, 0, 0, "vector");
    int count = -1;
    // Arrays and textures have no default value and read as null, unlike floats, vectors and
    // buffers.
    EXPECT_EQ(sheet.GetValueProp(name, &count), nullptr);
    EXPECT_EQ(sheet.GetTexEnv(name), nullptr);
    EXPECT_EQ(sheet.GetComputeBuffer(name), 0u);

    sheet.SetVectorIndexed(name, 2, 5.0f);
    ExpectVector(sheet.GetVector(name), 0, 0, 5, 0, "indexed on an absent vector");

    const FastPropertyName colorOnly("_SheetColorOnly");
    sheet.SetColorTag(colorOnly);
    EXPECT_TRUE(sheet.GetColorTag(colorOnly));
    EXPECT_FALSE(sheet.HasProperty(colorOnly));
    // The vector written by SetVectorIndexed above is what makes this name present; reading it
    // earlier added nothing.
    EXPECT_TRUE(sheet.HasProperty(name));
}

TEST_F(PropertySheetTest, BindingATextureAddsItsCompanionsAndUnbindingResetsTheTexelSize)
{
    PropertySheet sheet;
    TestTexture texture(kTexDim2D, 41, 64, 32);
    // The UV scale is changed before the texture is bound, so the environment has to pick it up
    // while binding and not only from later changes.
    texture.ChangeUVScale(0.5f, 0.25f);
    const FastPropertyName mainTex("_MainTex");
    sheet.SetTexture(mainTex, &texture);

    ASSERT_NE(sheet.GetTexEnv(mainTex), nullptr);
    EXPECT_EQ(sheet.GetTexEnv(mainTex)->GetTextureID(), 41u);
    EXPECT_EQ(sheet.GetVectorMap().size(), 2u) << "only the two companions";
    ExpectVector(sheet.GetVector(FastPropertyName("_MainTex_ST")), 0.5f, 0.25f, 0, 0, "_ST");
    ExpectVector(sheet.GetVector(FastPropertyName("_MainTex_TexelSize")), 1.0f / 64, 1.0f / 32, 64, 32, "_TexelSize");
    EXPECT_EQ(texture.GetTexEnvUserCount(), 1u);

    sheet.SetTexture(mainTex, nullptr);
    ExpectVector(sheet.GetVector(FastPropertyName("_MainTex_TexelSize")), 1, 1, 1, 1, "unbound _TexelSize");
    // Unbound, the environment's UV scale is 1 again, which the "_ST" companion takes.
    ExpectVector(sheet.GetVector(FastPropertyName("_MainTex_ST")), 1, 1, 0, 0, "unbound _ST");
    EXPECT_EQ(texture.GetTexEnvUserCount(), 0u);
}

TEST_F(PropertySheetTest, AVectorSetUnderTheCompanionNameKeepsItsValue)
{
    PropertySheet sheet;
    // This is set before the texture property exists. Creating the property must find the entry
    // and not write (1, 1, 0, 0) over it, while the unset texel size gets its creation value.
    sheet.SetVector(FastPropertyName("_Detail_ST"), 3, 4, 0.5f, 0.25f);
    PropertySheet::TextureProperty& property = sheet.GetOrCreateTextureProperty(FastPropertyName("_Detail"));
    ASSERT_NE(property.scaleOffsetValue, nullptr);
    ExpectVector(*property.scaleOffsetValue, 3, 4, 0.5f, 0.25f, "kept _ST");
    ExpectVector(*property.texelSizeValue, 1, 1, 1, 1, "created _TexelSize");
}

TEST_F(PropertySheetTest, CompanionsOfBuiltinTexturesAreTheDevicesValues)
{
    PropertySheet sheet;
    PropertySheet::TextureProperty& property = sheet.GetOrCreateTextureProperty(FastPropertyName("white"));
    // Addresses are compared, since an equal value in the sheet's own map would not reach the
    // device.
    EXPECT_EQ(property.texelSizeValue, &Builtins().GetWritableVectorParam(kShaderVecWhiteTexelSize));
    EXPECT_FALSE(sheet.HasProperty(FastPropertyName("white_TexelSize")));
}


TEST_F(PropertySheetTest, TheGlobalSheetForgetsTheCompanionsOfADeviceThatIsGone)
{
    ASSERT_NE(Tintcraft::g_GlobalProperties, nullptr);
    PropertySheet& global = *Tintcraft::g_GlobalProperties;
    TestTexture texture(kTexDim2D, 42, 64, 32);
    const FastPropertyName white("white");
    {
        RecordingGfxDevice gone;
        SetGfxDevice(&gone);
        global.SetTexture(white, &texture);
        EXPECT_EQ(global.GetOrCreateTextureProperty(white).texelSizeValue, &gone.GetBuiltinParamValues().GetWritableVectorParam(kShaderVecWhiteTexelSize));
        // The fixture's device is made current again before the block ends, so the current device
        // is not the one destroyed there.
        SetGfxDevice(&m_Device);
    }
    // An existing property is returned without being set up again, so null shows that the pointer
    // was dropped and not just found anew.
    EXPECT_EQ(global.GetOrCreateTextureProperty(white).texelSizeValue, nullptr);
    // Set again, the texel size reaches the device now current.
    global.SetTexture(white, &texture);
    EXPECT_EQ(global.GetOrCreateTextureProperty(white).texelSizeValue, &Builtins().GetWritableVectorParam(kShaderVecWhiteTexelSize));
    ExpectVector(Builtins().GetVectorParam(kShaderVecWhiteTexelSize), 1.0f / 64, 1.0f / 32, 64, 32, "the current device's texel size");
    // The global sheet outlives the local texture, so the binding is undone before the texture
    // goes.
    global.SetTexture(white, nullptr);
}

// Two messages are expected for one bind: the environment's, which lacks the property name, and
// the one from CheckTextureDimension, which has it.
TEST_F(PropertySheetTest, DimensionMismatchLogsBothErrorsAndKeepsTheBinding)
{
    struct Case
    {
        const char* what;
        TextureDimension textureDimension;
        const char* environmentLine;
        const char* sheetLine;
    };
    const Case cases[] = {
        { "cube map", kTexDimCUBE, "Error assigning cubemap texture to 2D texture property: Dimensions must match",
            "Error assigning cubemap texture to 2D texture property '_DimCheck': Dimensions must match" },
        { "3D", kTexDim3D, "Error assigning 3D texture to 2D texture property: Dimensions must match",
            "Error assigning 3D texture to 2D texture property '_DimCheck': Dimensions must match" },
    };
    for (const Case& row : cases)
    {
        PropertySheet sheet;
        const FastPropertyName name("_DimCheck");
        // The required dimension comes from the declared environment, so the property must be
        // added before SetTexture, which would otherwise create one without this declaration.
        sheet.AddTextureProperty(name, TexEnv(kTexDim2D, nullptr, nullptr, kTexGenDisabled));
        TestTexture texture(row.textureDimension, 77, 8, 8);
        // A new capture for each row keeps its counts apart from those of the row before.
        SerializeTest::LogCapture log;
        sheet.SetTexture(name, &texture);
        EXPECT_EQ(log.Count(row.environmentLine), 1) << row.what;
        EXPECT_EQ(log.Count(row.sheetLine), 1) << row.what;
        EXPECT_EQ(sheet.GetTexEnv(name)->GetTextureID(), 77u) << row.what;
        EXPECT_EQ(sheet.GetTexEnv(name)->GetTexDim(), row.textureDimension) << row.what;
    }
}

TEST_F(PropertySheetTest, TextureUVScaleChangesReachEnvironmentsUntilTheyAreUnbound)
{
    PropertySheet sheet;
    TestTexture texture(kTexDim2D, 5, 16, 16);
    const FastPropertyName name("_UVScaled");
    sheet.SetTexture(name, &texture);
    sheet.SetTextureScale(name, 2, 3);
    texture.ChangeUVScale(0.5f, 0.25f);
    // Scale times UV scale: 2 * 0.5 = 1 and 3 * 0.25 = 0.75. The stored vector changes without a
    // further call on the sheet.
    ExpectVector(sheet.GetVector(FastPropertyName("_UVScaled_ST")), 1.0f, 0.75f, 0, 0, "bound");
    EXPECT_FLOAT_EQ(sheet.GetTexEnv(name)->GetUVScaleX(), 0.5f);

    sheet.SetTexture(name, nullptr);
    // This has to be a copy. GetVector returns a reference to the live entry, and comparing that
    // with itself would pass whatever the texture did.
    const Vector4f unbound = sheet.GetVector(FastPropertyName("_UVScaled_ST"));
    texture.ChangeUVScale(0.125f, 0.125f);
    EXPECT_EQ(sheet.GetVector(FastPropertyName("_UVScaled_ST")), unbound);
    EXPECT_FLOAT_EQ(sheet.GetTexEnv(name)->GetUVScaleX(), 1.0f);
}

TEST_F(PropertySheetTest, PlacementAndRawDeviceTextures)
{
    PropertySheet sheet;
    TestTexture texture(kTexDim2D, 14, 32, 16);
    texture.ChangeUVScale(0.5f, 1.0f);
    const FastPropertyName placed("_Placed");
    sheet.SetTextureWithPlacement(placed, &texture, Vector2f(2, 3), Vector2f(0.25f, 0.5f));
    // The scale (2, 3) times the UV scale (0.5, 1) gives (1, 3), and the offset goes in unscaled.
    ExpectVector(sheet.GetVector(FastPropertyName("_Placed_ST")), 1, 3, 0.25f, 0.5f, "placed _ST");
    ExpectVector(sheet.GetVector(FastPropertyName("_Placed_TexelSize")), 1.0f / 32, 1.0f / 16, 32, 16, "placed _TexelSize");
    sheet.SetTextureWithPlacement(placed, nullptr, Vector2f(1, 1), Vector2f(0, 0));
    ExpectVector(sheet.GetVector(FastPropertyName("_Placed_TexelSize")), 1, 1, 1, 1, "unplaced _TexelSize");
    EXPECT_EQ(texture.GetTexEnvUserCount(), 0u);

    const FastPropertyName raw("_RawDevice");
    sheet.SetRectTextureID(raw, 600, 100, 50, 0.01f, 0.02f, 0.5f, 0.25f);
    EXPECT_EQ(sheet.GetTexEnv(raw)->GetTextureID(), 600u);
    EXPECT_EQ(sheet.GetTexEnv(raw)->GetTexDim(), kTexDim2D);
    ExpectVector(sheet.GetVector(FastPropertyName("_RawDevice_ST")), 0.5f, 0.25f, 0, 0, "raw _ST");
    ExpectVector(sheet.GetVector(FastPropertyName("_RawDevice_TexelSize")), 0.01f, 0.02f, 100, 50, "raw _TexelSize");

    // The UV scale is still (0.5, 0.25), so component 1 stores 4 * 0.25 = 1. Component 2 is an
    // offset and stores 0.75 as given, and x keeps its 0.5.
    sheet.SetTextureScaleAndOffsetIndexed(raw, 1, 4);
    sheet.SetTextureScaleAndOffsetIndexed(raw, 2, 0.75f);
    ExpectVector(sheet.GetVector(FastPropertyName("_RawDevice_ST")), 0.5f, 1.0f, 0.75f, 0, "indexed tiling");
}

TEST_F(PropertySheetTest, ArraysReuseTheirPlaceUntilTheyGrow)
{
    PropertySheet sheet;
    const FastPropertyName name("_Matrices");
    const std::vector<float> sixteen = Values(16, 1);
    const std::vector<float> four = Values(4, 100);
    const std::vector<float> sixteenAgain = Values(16, 200);
    int count = 0;

    sheet.SetValueProp(name, 16, sixteen.data());
    const float* first = sheet.GetValueProp(name, &count);
    // Four floats fit into the place of the sixteen, so pointer and buffer size stay the same and
    // 12 floats become dead.
    sheet.SetValueProp(name, 4, four.data());
    EXPECT_EQ(sheet.GetValueProp(name, &count), first);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(sheet.GetValueBufferSize(), 16u);

    // The stored count is now 4, so 16 floats need a new place at the end and the buffer grows to
    // 32. The 16 dead floats do not outnumber the 16 live ones, so nothing is compacted.
    sheet.SetValueProp(name, 16, sixteenAgain.data());
    const float* moved = sheet.GetValueProp(name, &count);
    EXPECT_EQ(count, 16);
    EXPECT_EQ(sheet.GetValueBufferSize(), 32u);
    EXPECT_EQ(moved[0], 200.0f);
    EXPECT_EQ(moved[15], 215.0f);
}

TEST_F(PropertySheetTest, ValueBufferIsCompactedWhenMovedArraysLeaveMoreDeadThanLive)
{
    PropertySheet sheet;
    const FastPropertyName a("_CompactA");
    const FastPropertyName b("_CompactB");
    const std::vector<float> ten = Values(10, 0);
    const std::vector<float> two = Values(2, 50);
    const std::vector<float> four = Values(4, 70);
    sheet.SetValueProp(a, 10, ten.data());
    sheet.SetValueProp(b, 2, two.data());
    // The buffer holds 12 live floats at this point. Cutting the first array to 1 leaves 3 live;
    // growing it to 4 moves it to start 12, which makes 16 floats with 2 + 4 = 6 live.
    sheet.SetValueProp(a, 1, ten.data());
    sheet.SetValueProp(a, 4, four.data());
    // Without compaction the buffer would hold 16 floats, 10 of them dead.
    EXPECT_EQ(sheet.GetValueBufferSize(), 6u);
    int count = 0;
    const float* valuesA = sheet.GetValueProp(a, &count);
    ASSERT_EQ(count, 4);
    EXPECT_EQ(std::vector<float>(valuesA, valuesA + 4), four);
    // This array was not set again, but the smaller buffer gives it a new start, and its values
    // must come through the move.
    const float* valuesB = sheet.GetValueProp(b, &count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(std::vector<float>(valuesB, valuesB + 2), two);

    // An array that keeps shrinking and growing no longer makes the buffer grow without bound.
    const std::vector<float> sixteen = Values(16, 0);
    // The first pass ends with 22 floats, 18 of them live. The second reaches 38 with 20 dead,
    // more than the live ones, and is cut back to 18.
    for (int i = 0; i < 100; ++i)
    {
        sheet.SetValueProp(a, 1, sixteen.data());
        sheet.SetValueProp(a, 16, sixteen.data());
    }
    // After a move the dead floats are at most as many as the live ones, which bounds the buffer
    // at twice the 16 + 2 live floats.
    EXPECT_LE(sheet.GetValueBufferSize(), 2u * (16u + 2u));
}

TEST_F(PropertySheetTest, LerpPropertiesOfTheFirstSheetsNames)
{
    const FastPropertyName both("_LerpBoth");
    const FastPropertyName onlyA("_LerpOnlyA");
    const FastPropertyName onlyB("_LerpOnlyB");
    const FastPropertyName color("_LerpColor");
    PropertySheet a;
    PropertySheet b;
    PropertySheet result;
    a.SetFloat(both, 4);
    b.SetFloat(both, 8);
    a.SetFloat(onlyA, 4);
    b.SetFloat(onlyB, 8);
    // The value 1 is there to be kept: a name that only the second sheet has must not move towards
    // 8.
    result.SetFloat(onlyB, 1);
    a.SetVector(color, 0, 4, 8, 1);
    b.SetVector(color, 4, 8, 0, 1);
    result.LerpProperties(a, b, 0.25f);
    // 4 * 0.75 + 8 * 0.25 = 5. The name missing from the second sheet blends towards 0 and gives 4
    // * 0.75 = 3.
    EXPECT_FLOAT_EQ(result.GetFloat(both), 5.0f);
    EXPECT_FLOAT_EQ(result.GetFloat(onlyA), 3.0f);
    EXPECT_FLOAT_EQ(result.GetFloat(onlyB), 1.0f);
    // Each component blends separately: 0 to 4 gives 1, 4 to 8 gives 5, 8 to 0 gives 6, and equal
    // ends stay 1.
    ExpectVector(result.GetVector(color), 1, 5, 6, 1, "vector");
}

TEST_F(PropertySheetTest, ACopyOwnsItsEnvironmentsAndIsASecondUserOfTheTexture)
{
    TestTexture texture(kTexDim2D, 9, 4, 4);
    const FastPropertyName name("_Copied");
    // Release frees the sheet when its count reaches 0, so these two come from KORVA_NEW and not
    // from the stack.
    PropertySheet* source = KORVA_NEW(PropertySheet, kMemShader)();
    source->SetTexture(name, &texture);
    source->SetTextureScale(name, 2, 2);
    PropertySheet* copy = KORVA_NEW(PropertySheet, kMemShader)(*source);
    EXPECT_EQ(copy->GetTexEnv(name)->GetOwner(), copy);
    EXPECT_EQ(texture.GetTexEnvUserCount(), 2u);
    ExpectVector(copy->GetVector(FastPropertyName("_Copied_ST")), 2, 2, 0, 0, "copied _ST");

    copy->SetTextureScale(name, 5, 5);
    ExpectVector(source->GetVector(FastPropertyName("_Copied_ST")), 2, 2, 0, 0, "source _ST");
    // One change must reach both environments, each with its own scale: 5 * 0.5 = 2.5 in the copy
    // and 2 * 0.5 = 1 in the source.
    texture.ChangeUVScale(0.5f, 0.5f);
    ExpectVector(copy->GetVector(FastPropertyName("_Copied_ST")), 2.5f, 2.5f, 0, 0, "copy hears the texture");
    ExpectVector(source->GetVector(FastPropertyName("_Copied_ST")), 1, 1, 0, 0, "source hears the texture");

    copy->Release();
    // ASSERT stops the test here if the count is wrong, because the next lines read user 0. The
    // remaining user must be the source's environment, and its own index must agree.
    ASSERT_EQ(texture.GetTexEnvUserCount(), 1u);
    EXPECT_EQ(texture.GetUser(0), source->GetTexEnv(name));
    EXPECT_EQ(source->GetTexEnv(name)->GetUserIndex(), 0u);
    source->Release();
    EXPECT_EQ(texture.GetTexEnvUserCount(), 0u);
}
