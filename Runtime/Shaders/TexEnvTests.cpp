// Tests of texture environments: tiling and the identity flag, binding and the texture's user
// list, the texture used when nothing is bound, the texture matrix, the per-draw record, the
// texture's notifications, and the decoding of combiner descriptors.
#include "Runtime/Shaders/TexEnv.h"

#include <gtest/gtest.h>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Serialize/SerializeTestUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderTestFixtures.h"
#include "Runtime/Shaders/TextureCombiner.h"

using Tintcraft::FastPropertyName;
using Tintcraft::PropertySheet;
using Tintcraft::TexEnv;

namespace
{
// The alias gives the fixture cases of this file a suite name of their own; the set-up itself is
// that of the shared fixture.
typedef TintcraftFixture TexEnvTest;
}

// The device holds them for the library, which makes them with the device's values.
TEST(TexEnv, TheDeviceBuiltInEnvironmentsStartWithoutTextureOrMatrix)
{
    BuiltinShaderParamValues values;
    for (int i = 0; i < kShaderTexEnvBuiltinCount; ++i)
    {
        const TexEnv& texEnv = values.GetTexEnvParam((BuiltinShaderTexEnvParam)i);
        EXPECT_EQ(texEnv.GetTextureID(), 0u) << GetBuiltinTexEnvParamName(i);
        // A matrix name of -1 means that no matrix property is named, as texture id 0 means that
        // no texture is bound.
        EXPECT_EQ(texEnv.GetMatrixName(), -1) << GetBuiltinTexEnvParamName(i);
        EXPECT_EQ(texEnv.GetTexture(), nullptr) << GetBuiltinTexEnvParamName(i);
    }
    // Each one of its own, so that a texture lists each as a user apart.
    EXPECT_NE(&values.GetTexEnvParam(kShaderTexEnvWhite), &values.GetTexEnvParam(kShaderTexEnvLightmap));
}

TEST_F(TexEnvTest, ScaleNearOneStaysIdentityAndOtherScalesGoIntoTheMatrix)
{
    TexEnv nearlyOne;
    // As a float this is still about four steps above 1.0f, so the exact comparison below shows
    // that the setter stores 1 itself for a scale this close, and does not just leave the flag
    // alone.
    nearlyOne.SetTextureScale(1.0000005f, 1.0f);
    EXPECT_EQ(nearlyOne.GetScaleX(), 1.0f);
    EXPECT_TRUE(nearlyOne.IsIdentityMatrix());

    TexEnv doubled;
    doubled.SetTextureScale(2.0f, 1.0f);
    EXPECT_EQ(doubled.GetScaleX(), 2.0f);
    EXPECT_FALSE(doubled.IsIdentityMatrix());
    // The matrix is stored by columns: elements 0 and 5 hold the scale, elements 12 and 13 the
    // offset.
    EXPECT_EQ(doubled.GetMatrix()[0], 2.0f);
    doubled.SetTextureScale(1.0f, 1.0f);
    EXPECT_FALSE(doubled.IsIdentityMatrix()) << "going back to 1 does not restore the flag";

    TexEnv offset;
    offset.SetTextureOffset(0.0000005f, 0.0f);
    EXPECT_TRUE(offset.IsIdentityMatrix());
    // The index runs over scale x, scale y, offset x and offset y, so 3 is the y offset and lands
    // in element 13.
    offset.SetTextureScaleAndOffsetIndexed(3, 0.25f);
    EXPECT_FALSE(offset.IsIdentityMatrix());
    EXPECT_EQ(offset.GetMatrix()[13], 0.25f);
}

TEST_F(TexEnvTest, BindingAWrongDimensionLogsAndKeepsTheTexture)
{
    TexEnv texEnv(kTexDim2D, nullptr, nullptr, kTexGenDisabled);
    TestTexture volume(kTexDim3D, 12, 4, 4);
    SerializeTest::LogCapture log;
    // The environment is declared 2D and gets a 3D texture. The mismatch is reported once but not
    // refused: id and pointer are taken over all the same.
    texEnv.SetTextureInfo(volume.GetTextureID(), volume.GetDimension(), &volume, nullptr);
    EXPECT_EQ(log.Count("Error assigning 3D texture to 2D texture property: Dimensions must match"), 1);
    EXPECT_EQ(texEnv.GetTextureID(), 12u);
    EXPECT_EQ(texEnv.GetTexture(), &volume);
}

TEST_F(TexEnvTest, NothingBoundUsesTheDefaultNameOrTheLibrarysDefaultTexture)
{
    TestTexture white(kTexDim2D, 31, 4, 4);
    Vector4f texelSize(0, 0, 0, 0);
    // The texel size goes to two places, the caller's vector and the library's vector parameter.
    // For a 4 by 4 texture it is 1/4, 1/4, 4, 4.
    Builtins().GetWritableTexEnvParam(kShaderTexEnvWhite).InitFromTexture(&white, &texelSize, kShaderVecWhiteTexelSize);
    EXPECT_EQ(Builtins().GetVectorParam(kShaderVecWhiteTexelSize), Vector4f(0.25f, 0.25f, 4, 4));
    EXPECT_EQ(texelSize, Vector4f(0.25f, 0.25f, 4, 4));

    // The default name leads to the library's white environment, which must have its texture by
    // now: with id 0 bound, the active id is that environment's 31.
    TexEnv falling(kTexDim2D, "white", nullptr, kTexGenDisabled);
    falling.SetTextureInfo(0, kTexDimNone, nullptr, nullptr);
    EXPECT_EQ(falling.GetActiveTextureID(), 31u);

    // Just the 2D and cube defaults are set. The rows for any and none expect id 0 and not 501:
    // their dimension becomes 2D, but they do not pick up the 2D default texture.
    builtintex::gDefaultTextures[kTexDim2D] = 501;
    builtintex::gDefaultTextures[kTexDimCUBE] = 504;
    struct Case
    {
        const char* what;
        TextureDimension required;
        TextureID expectedTexture;
        TextureDimension expectedDimension;
    };
    const Case cases[] = {
        { "any becomes 2D", kTexDimAny, 0, kTexDim2D },
        { "none becomes 2D", kTexDimNone, 0, kTexDim2D },
        { "cube stays cube", kTexDimCUBE, 504, kTexDimCUBE },
        { "2D", kTexDim2D, 501, kTexDim2D },
    };
    for (const Case& row : cases)
    {
        TexEnv texEnv(row.required, nullptr, nullptr, kTexGenCubeReflect);
        // Cleared first, so that the fields checked below hold what PrepareProperties wrote and
        // not leftovers.
        TexEnvProperties properties = {};
        texEnv.PrepareProperties(7, &properties);
        EXPECT_EQ(properties.textureID, row.expectedTexture) << row.what;
        EXPECT_EQ(properties.nameID, 7) << row.what;
        // The dimension sits in the low four bits of the flags and the texture generation mode
        // starts at bit 4.
        EXPECT_EQ(properties.flags, (uint16_t)(row.expectedDimension | (kTexGenCubeReflect << 4))) << row.what;
        // The replaced dimension is also what the environment itself reports afterwards, not just
        // what the record says.
        EXPECT_EQ(texEnv.GetTexDim(), row.expectedDimension) << row.what;
    }
}

TEST_F(TexEnvTest, UVScaleScalesTheFirstTwoRowsOfTheMatrix)
{
    TestTexture texture(kTexDim2D, 3, 8, 8);
    // Only x is halved, so of the two rows that the UV scale multiplies just the first one changes
    // its numbers; the second is multiplied by 1.
    texture.ChangeUVScale(0.5f, 1.0f);
    TexEnv texEnv;
    texEnv.SetTextureInfo(3, kTexDim2D, &texture, nullptr);
    // Filled with 1 to 16, the matrix has a different number in each place, so an element scaled
    // by mistake or moved elsewhere shows up.
    Matrix4x4f tiling = Matrix4x4f::identity;
    for (int i = 0; i < 16; ++i)
        tiling[i] = (float)(i + 1);
    texEnv.SetTextureMatrix(tiling);
    PropertySheet sheet;
    Matrix4x4f matrix;
    // Starts as true, so that PrepareMatrix has to clear it itself.
    bool identity = true;
    texEnv.PrepareMatrix(FastPropertyName(), &sheet, &matrix, identity);
    EXPECT_FALSE(identity);
    for (int i = 0; i < 16; ++i)
    {
        // Stored by columns, the first row is every fourth element: 0, 4, 8 and 12.
        const bool halved = i == 0 || i == 4 || i == 8 || i == 12;
        EXPECT_FLOAT_EQ(matrix[i], halved ? tiling[i] * 0.5f : tiling[i]) << "element " << i;
    }

    TexEnvData data;
    texEnv.PrepareData(9, FastPropertyName(), &sheet, &data);
    EXPECT_EQ(data.textureID, 3u);
    EXPECT_FALSE(data.IsIdentityMatrix());
    // Element 4 was filled with 5 and belongs to the halved row: 5 * 0.5 = 2.5.
    EXPECT_FLOAT_EQ(data.matrix[4], 2.5f);

    TexEnv plain;
    // The record is used again on purpose: its identity bit is clear from the call before, and
    // preparing an environment with an untouched matrix has to set it again.
    plain.PrepareData(9, FastPropertyName(), &sheet, &data);
    EXPECT_TRUE(data.IsIdentityMatrix());
}

TEST_F(TexEnvTest, AMatrixPropertySuppliesTheTextureMatrix)
{
    PropertySheet sheet;
    const FastPropertyName matrixName("_TexEnvMatrix");
    Matrix4x4f stored = Matrix4x4f::identity;
    stored[12] = 0.75f;
    sheet.SetValueProp(matrixName, 16, stored.GetPtr());
    TexEnv texEnv(kTexDim2D, nullptr, "_TexEnvMatrix", kTexGenDisabled);
    Matrix4x4f matrix;
    bool identity = true;
    // The environment's own matrix was never set; the one that comes out is looked up in the sheet
    // under the name given to the constructor. The offset of 0.75 in element 12 tells it from an
    // identity matrix.
    texEnv.PrepareMatrix(FastPropertyName(), &sheet, &matrix, identity);
    EXPECT_FALSE(identity);
    EXPECT_EQ(matrix[12], 0.75f);
}

TEST_F(TexEnvTest, UserListFollowsBindingsCopiesAndTheTexturesEnd)
{
    // Made on the heap so that the test can end the texture while environments are still bound to
    // it.
    TestTexture* texture = new TestTexture(kTexDim2D, 4, 2, 2);
    TexEnv first;
    TexEnv second;
    TexEnv third;
    first.SetTextureInfo(4, kTexDim2D, texture, nullptr);
    second.SetTextureInfo(4, kTexDim2D, texture, nullptr);
    third.SetTextureInfo(4, kTexDim2D, texture, nullptr);
    ASSERT_EQ(texture->GetTexEnvUserCount(), 3u);

    // Removal fills the gap with the last user: first, second, third becomes third, second. The
    // moved environment's stored index has to follow, or its own later removal would take out the
    // wrong entry.
    first.SetTextureInfo(0, kTexDimNone, nullptr, nullptr);
    ASSERT_EQ(texture->GetTexEnvUserCount(), 2u);
    EXPECT_EQ(texture->GetUser(0), &third);
    EXPECT_EQ(third.GetUserIndex(), 0u);
    {
        // A copy enters the user list as a user of its own, and its destructor at the end of this
        // block takes it out again.
        TexEnv copy(second);
        EXPECT_EQ(copy.GetTexture(), texture);
        EXPECT_EQ(texture->GetTexEnvUserCount(), 3u);
    }
    EXPECT_EQ(texture->GetTexEnvUserCount(), 2u);

    // A texture that goes away first leaves no binding pointing at it.
    delete texture;
    // The texture's destructor clears the bindings through its user list; without that, these two
    // would keep a dangling pointer.
    EXPECT_EQ(second.GetTexture(), nullptr);
    EXPECT_EQ(third.GetTexture(), nullptr);
}

TEST_F(TexEnvTest, TextureChangesMarkTheOwningMaterialDirty)
{
    Korva::Material material(MemLabelId(kMemBaseObjectId), kCreateOnMainThread);
    PropertySheet sheet;
    // The owner is how a change of the texture finds its way from the sheet's environment to the
    // material, so it is set before the texture.
    sheet.SetOwnerMaterial(&material);
    TestTexture texture(kTexDim2D, 6, 2, 2);
    const FastPropertyName name("_DirtyTex");
    sheet.SetTexture(name, &texture);
    // Assigning the texture does not mark the material here, so the mark seen below can come only
    // from the texture's own notification.
    EXPECT_FALSE(material.ArePropertiesDirty());
    texture.ChangeMipBias(-0.5f);
    EXPECT_TRUE(material.ArePropertiesDirty());
    // The environment keeps its own copy of the mip bias, which the notification has brought up to
    // date.
    EXPECT_EQ(sheet.GetTexEnv(name)->GetMipBias(), -0.5f);
}

TEST_F(TexEnvTest, OverrideUsesARawTextureAndForgetsTheBinding)
{
    TestTexture texture(kTexDim2D, 8, 2, 2);
    Vector4f scaleOffset(1, 1, 0, 0);
    TexEnv texEnv;
    texEnv.SetTextureInfo(8, kTexDim2D, &texture, &scaleOffset);
    // After this the two ids differ: the active id is the raw 99, while the environment still
    // reports 8, the id it was bound with. It also leaves the texture's user list and drops its
    // pointer to the scale and offset.
    texEnv.OverrideTextureInfo(99, 0.5f, 0.5f);
    EXPECT_EQ(texEnv.GetActiveTextureID(), 99u);
    EXPECT_EQ(texEnv.GetTextureID(), 8u);
    EXPECT_EQ(texture.GetTexEnvUserCount(), 0u);
    EXPECT_EQ(texEnv.GetScaleOffsetValue(), nullptr);
}

TEST_F(TexEnvTest, VolumeTexturesNeedTheDeviceCapability)
{
    // This is a reference to the shared capabilities, so the test changes what later tests see
    // until it puts the saved value back. The checks in between are EXPECT, which go on after a
    // failure and so reach that last line.
    GraphicsCaps& caps = GetGraphicsCaps();
    const bool saved = caps.has3DTexture;
    caps.has3DTexture = false;
    EXPECT_FALSE(Tintcraft::IsTexEnvSupported(FastPropertyName(), kTexDim3D, kTexGenDisabled));
    EXPECT_TRUE(Tintcraft::IsTexEnvSupported(FastPropertyName(), kTexDimCUBE, kTexGenCubeNormal));
    caps.has3DTexture = true;
    EXPECT_TRUE(Tintcraft::IsTexEnvSupported(FastPropertyName(), kTexDim3D, kTexGenDisabled));
    caps.has3DTexture = saved;
}

TEST(TextureCombiner, DescriptorsDecode)
{
    using namespace combiner;
    struct Case
    {
        uint32_t descriptor;
        bool flag;
        Operation operation;
        Source sources[3];
        Operand operands[3];
        int scale;
    };
    // Traced for 0x01020105: the top byte gives scale 1; 0x02 above bit 16 is source constant with
    // operand colour; the low byte 0x05 is source texture with operand alpha; bits 8 to 15 hold 1,
    // modulate. The third argument is then the fixed previous colour.
    const Case cases[] = {
        { 0x01010000, true, kOpReplace, { kSrcTexture, kSrcPrevious, kSrcPrevious }, { kOperColor, kOperColor, kOperColor }, 1 },
        { 0x01050004, true, kOpReplace, { kSrcTexture, kSrcPrevious, kSrcPrevious }, { kOperAlpha, kOperAlpha, kOperColor }, 1 },
        { 0x01020105, true, kOpModulate, { kSrcConstant, kSrcTexture, kSrcPrevious }, { kOperColor, kOperAlpha, kOperColor }, 1 },
        { 0x01018200, true, kOpLerp, { kSrcTexture, kSrcPrevious, kSrcConstant }, { kOperColor, kOperColor, kOperAlpha }, 1 },
        // Selector 1 with bit 11: multiply-add, the third argument one minus alpha; scale 4.
        { 0x0401AA00, true, kOpMulAdd, { kSrcTexture, kSrcPrevious, kSrcConstant }, { kOperColor, kOperColor, kOperOneMinusAlpha }, 4 },
        // Selector 2 is signed multiply-add only with the flag.
        { 0x0201C300, true, kOpMulAddSigned, { kSrcTexture, kSrcPrevious, kSrcPrimaryColor }, { kOperColor, kOperColor, kOperAlpha }, 2 },
        { 0x0201C300, false, kOpLerp, { kSrcTexture, kSrcPrevious, kSrcPrimaryColor }, { kOperColor, kOperColor, kOperAlpha }, 2 },
    };
    for (const Case& row : cases)
    {
        // No row expects kOpDot3 or scale 0, so an operation or scale that the decoder leaves
        // unwritten fails the checks.
        Operation operation = kOpDot3;
        Source sources[3] = { kSrcPrimaryColor, kSrcPrimaryColor, kSrcPrimaryColor };
        Operand operands[3] = { kOperOneMinusAlpha, kOperOneMinusAlpha, kOperOneMinusAlpha };
        int scale = 0;
        DecodeTextureCombinerDescriptor(row.descriptor, operation, sources, operands, scale, row.flag);
        EXPECT_EQ(operation, row.operation) << std::hex << row.descriptor;
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(sources[i], row.sources[i]) << std::hex << row.descriptor << " source " << i;
            EXPECT_EQ(operands[i], row.operands[i]) << std::hex << row.descriptor << " operand " << i;
        }
        EXPECT_EQ(scale, row.scale) << std::hex << row.descriptor;
    }
}
