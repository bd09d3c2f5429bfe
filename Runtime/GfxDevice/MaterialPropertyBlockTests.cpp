// Tests of per-draw property blocks: repeated names, lookups by shape, replacement in place and
// its shape check, colours in either colour space, and blocks over the caller's storage.
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Tests/Framework/TestLogCapture.h"

using Tintcraft::FastPropertyName;

namespace
{
// The shape test counts this text in the captured log, so a message reworded in the block has to
// be reworded here as well.
const char kShapeError[] = "The material property is different from already stored property.";

// Copies the floats out so that a whole property can be compared with one EXPECT_EQ. The checks
// are EXPECT and not ASSERT because a fatal assertion can't be used in a function that returns a
// value.
std::vector<float> ValuesOf(const MaterialPropertyBlock& block, const float* values, int count)
{
    EXPECT_NE(values, nullptr);
    // An empty result makes the caller's comparison fail too, instead of reading through null.
    if (values == nullptr)
        return {};
    // The end is one past the last float, so equality is allowed: four floats at offset 1 of a
    // five-float buffer end exactly at 5.
    EXPECT_LE(values + count, block.GetValuesBegin() + block.GetValueCount());
    return std::vector<float>(values, values + count);
}

// A plain function, since the colour space hook takes a function pointer; the enum value goes back
// as an int.
int LinearColorSpace()
{
    return kLinearColorSpace;
}

// The linear colour space, as the player settings would answer it, for as long as the scope lasts.
class InstalledLinearColorSpace
{
public:
    InstalledLinearColorSpace() { SetActiveColorSpaceFunction(LinearColorSpace); }
    // Runs on every way out of the scope, including the early return of a failed ASSERT, so the
    // linear setting does not reach later tests.
    ~InstalledLinearColorSpace() { SetActiveColorSpaceFunction(nullptr); }
    // The destructor of a copy would take the function out while the first object still counts on
    // it.
    InstalledLinearColorSpace(const InstalledLinearColorSpace&) = delete;
    InstalledLinearColorSpace& operator=(const InstalledLinearColorSpace&) = delete;
};

// Sixteen different values in memory order, so a shifted, swapped or transposed float shows up in
// a comparison.
Matrix4x4f CountingMatrix()
{
    Matrix4x4f matrix;
    for (int i = 0; i < 16; ++i)
        matrix.m_Data[i] = (float)i;
    return matrix;
}
}

TEST(MaterialPropertyBlock, ANameAddedTwiceHasTwoRecordsAndLookupsTakeTheFirst)
{
    MaterialPropertyBlock block;
    block.AddPropertyFloat(FastPropertyName("_Cutoff"), 1.0f);
    block.AddPropertyFloat(FastPropertyName("_Cutoff"), 2.0f);
    ASSERT_EQ(block.GetPropertyCount(), 2u);
    EXPECT_EQ(*block.FindFloat(FastPropertyName("_Cutoff")), 1.0f);
    EXPECT_EQ(block.GetPropertyIndex(FastPropertyName("_Cutoff")), 0);
    // Offsets count floats, not bytes: the first record took slot 0, so the second starts at 1.
    EXPECT_EQ(block.GetProperty(1).offset, 1);
    EXPECT_EQ(block.GetPropertyIndex(FastPropertyName("_Absent")), -1);
}

TEST(MaterialPropertyBlock, LookupsMatchTheShapeOfTheRecord)
{
    MaterialPropertyBlock block;
    const FastPropertyName floatName("_BlockFloat"), vectorName("_BlockVector"), matrixName("_BlockMatrix"), textureName("_BlockTexture");
    // The four properties share one buffer in the order added: the float at 0, the vector at 1 to
    // 4, the matrix at 5 to 20 and the texture's slot at 21.
    block.AddPropertyFloat(floatName, 0.5f);
    block.AddPropertyVector(vectorName, Vector4f(1, 2, 3, 4));
    block.AddPropertyMatrix(matrixName, CountingMatrix());
    block.AddPropertyTexture(textureName, kTexDimCUBE, 77);

    EXPECT_EQ(ValuesOf(block, block.FindVector(vectorName), 4), (std::vector<float> { 1, 2, 3, 4 }));
    const Matrix4x4f matrix = CountingMatrix();
    EXPECT_EQ(ValuesOf(block, block.FindMatrix(matrixName), 16), std::vector<float>(matrix.m_Data, matrix.m_Data + 16));
    EXPECT_EQ(block.FindTexture(textureName), 77u);
    // Records keep insertion order, which makes the texture, added fourth, index 3.
    const MaterialPropertyBlock::Property& texture = block.GetProperty(3);
    EXPECT_TRUE(texture.IsTexture());
    EXPECT_EQ(texture.texDim, kTexDimCUBE);
    EXPECT_EQ(block.GetTextureID(texture), 77u);

    // Each row asks for a name that is stored, but with a shape it does not have. The lookups run
    // while the array is being filled; the loop below only reports them.
    const struct
    {
        const char* what;
        bool found;
    } absent[] = {
        { "a float name as a texture", block.FindTexture(floatName) != 0 },
        { "a matrix name as a vector", block.FindVector(matrixName) != nullptr },
        { "a vector name as a matrix", block.FindMatrix(vectorName) != nullptr },
        { "a vector name as a float", block.FindFloat(vectorName) != nullptr },
        { "a 2-column shape nobody stored", block.Find(vectorName, 1, 2) != nullptr },
    };
    for (const auto& row : absent)
        EXPECT_FALSE(row.found) << row.what;
}

TEST(MaterialPropertyBlock, PartialReplacementWritesOneComponentAndAddsZerosForTheRest)
{
    MaterialPropertyBlock block;
    const FastPropertyName color("_Color");
    // The name is not stored yet, so this adds a record of four columns and sets float 2 of it.
    block.ReplacePartialFloatProperty(color, 0.5f, 4, 2);
    EXPECT_EQ(ValuesOf(block, block.FindVector(color), 4), (std::vector<float> { 0, 0, 0.5f, 0 }));
    // Now the record exists, and only float 0 may change: the 0.5 written before has to survive,
    // and the count has to stay at 1.
    block.ReplacePartialFloatProperty(color, 1.0f, 4, 0);
    EXPECT_EQ(ValuesOf(block, block.FindVector(color), 4), (std::vector<float> { 1, 0, 0.5f, 0 }));
    EXPECT_EQ(block.GetPropertyCount(), 1u);

    block.ReplacePropertyFloat(FastPropertyName("_Glossiness"), 0.25f);
    block.ReplacePropertyFloat(FastPropertyName("_Glossiness"), 0.75f);
    EXPECT_EQ(*block.FindFloat(FastPropertyName("_Glossiness")), 0.75f);
    block.ReplacePropertyVector(FastPropertyName("_Tint"), Vector4f(1, 1, 1, 1));
    block.ReplacePropertyVector(FastPropertyName("_Tint"), Vector4f(0, 1, 0, 1));
    EXPECT_EQ(ValuesOf(block, block.FindVector(FastPropertyName("_Tint")), 4), (std::vector<float> { 0, 1, 0, 1 }));
    block.ReplacePropertyTexture(FastPropertyName("_MainTex"), kTexDim2D, 5);
    // The dimension is not part of the shape check: a 3D texture replaces a 2D one without an
    // error, and the record takes over the new dimension along with the ID.
    block.ReplacePropertyTexture(FastPropertyName("_MainTex"), kTexDim3D, 6);
    EXPECT_EQ(block.FindTexture(FastPropertyName("_MainTex")), 6u);
    // _Color, _Glossiness and _Tint hold records 0 to 2, so _MainTex is record 3.
    EXPECT_EQ(block.GetProperty(3).texDim, kTexDim3D);
    EXPECT_EQ(block.GetPropertyCount(), 4u);
}

TEST(MaterialPropertyBlock, ReplacingARecordOfAnotherShapeLogsAndChangesNothing)
{
    MaterialPropertyBlock block;
    const FastPropertyName vectorName("_ShapeVector"), floatName("_ShapeFloat"), matrixName("_ShapeMatrix");
    block.AddPropertyVector(vectorName, Vector4f(1, 2, 3, 4));
    block.AddPropertyFloat(floatName, 5.0f);
    block.AddPropertyMatrix(matrixName, CountingMatrix());
    // A copy of all 21 floats (4 + 1 + 16), so that a stray write into any property is noticed,
    // not just one into the property being replaced.
    const std::vector<float> before(block.GetValuesBegin(), block.GetValuesBegin() + block.GetValueCount());

    // The vector over the matrix is the case that needs the row count: both have four columns, and
    // only 1 row against 4 tells them apart.
    const struct
    {
        const char* what;
        // Only lambdas without captures convert to a function pointer, so the rows spell the names
        // out again instead of using the variables above.
        void (*replace)(MaterialPropertyBlock&);
    } rows[] = {
        { "a float over a vector", [](MaterialPropertyBlock& b) { b.ReplacePropertyFloat(FastPropertyName("_ShapeVector"), 9.0f); } },
        { "two columns over four", [](MaterialPropertyBlock& b) { b.ReplacePartialFloatProperty(FastPropertyName("_ShapeVector"), 9.0f, 2, 0); } },
        { "a vector over a float", [](MaterialPropertyBlock& b) { b.ReplacePropertyVector(FastPropertyName("_ShapeFloat"), Vector4f(9, 9, 9, 9)); } },
        { "a vector over a matrix", [](MaterialPropertyBlock& b) { b.ReplacePropertyVector(FastPropertyName("_ShapeMatrix"), Vector4f(9, 9, 9, 9)); } },
        { "a texture over a vector", [](MaterialPropertyBlock& b) { b.ReplacePropertyTexture(FastPropertyName("_ShapeVector"), kTexDim2D, 9); } },
    };
    for (const auto& row : rows)
    {
        // A new capture for each row, so the count of 1 belongs to this replacement alone.
        TestLogCapture log;
        row.replace(block);
        EXPECT_EQ(log.Count(kShapeError), 1) << row.what;
        EXPECT_EQ(block.GetPropertyCount(), 3u) << row.what;
        EXPECT_EQ(std::vector<float>(block.GetValuesBegin(), block.GetValuesBegin() + block.GetValueCount()), before) << row.what;
    }
    // The refused texture must not have turned the vector's record into a texture record.
    EXPECT_EQ(block.FindTexture(vectorName), 0u);
}

TEST(MaterialPropertyBlock, ColoursAreStoredInTheActiveSpaceAndReadBackInGamma)
{
    // ((0.5 + 0.055) / 1.055) ^ 2.4
    const float linearHalf = 0.21404114f;
    for (bool linear : { false, true })
    {
        // Held by pointer because the hook is wanted in the second pass only, yet has to last to
        // the end of that pass. In the gamma pass the pointer is null and nothing is installed.
        std::unique_ptr<InstalledLinearColorSpace> space(linear ? new InstalledLinearColorSpace() : nullptr);
        const float stored = linear ? linearHalf : 0.5f;
        MaterialPropertyBlock block;
        const FastPropertyName color("_BlockColor");
        block.AddPropertyColor(color, ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
        const std::vector<float> values = ValuesOf(block, block.FindVector(color), 4);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(values[(size_t)c], stored, 1e-6f) << "linear " << linear << ", channel " << c;
        // Compared exactly, unlike the channels above, because no conversion means no rounding.
        EXPECT_EQ(values[3], 0.5f) << "alpha is never converted";
        ColorRGBAf back(0, 0, 0, 0);
        ASSERT_TRUE(block.GetColor(color, back));
        // In the linear pass the value has gone through the curve and back, hence a wider
        // tolerance than for the stored one.
        EXPECT_NEAR(back.r, 0.5f, 1e-5f) << "linear " << linear;
        EXPECT_NEAR(back.b, 0.5f, 1e-5f) << "linear " << linear;
        EXPECT_EQ(back.a, 0.5f);

        // One component at a time: whichever it is, alpha included, goes through the curve.
        block.ReplacePartialFloatColorProperty(FastPropertyName("_PartialColor"), 0.5f, 4, 3);
        EXPECT_NEAR(block.FindVector(FastPropertyName("_PartialColor"))[3], stored, 1e-6f) << "linear " << linear;
        block.ReplacePropertyColor(color, ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f));
        EXPECT_NEAR(block.FindVector(color)[0], stored, 1e-6f) << "linear " << linear;

        // The value 3 differs from anything stored here, so a write to the output on a failed
        // lookup would show.
        ColorRGBAf untouched(3, 3, 3, 3);
        EXPECT_FALSE(block.GetColor(FastPropertyName("_NoSuchColor"), untouched));
        EXPECT_EQ(untouched, ColorRGBAf(3, 3, 3, 3));
    }
}

TEST(MaterialPropertyBlock, ABlockOverCallerStorageReadsItAndMovesOutWhenItGrows)
{
    // The fields are name, rows, cols, texDim, unused, arraySize and offset. The vector starts at
    // 1, behind the single float, and ends at the fifth value.
    MaterialPropertyBlock::Property records[2] = {
        { FastPropertyName("_OuterFloat"), 1, 1, 0, 0, 1, 0 },
        { FastPropertyName("_OuterVector"), 1, 4, 0, 0, 1, 1 },
    };
    float values[5] = { 0.5f, 1, 2, 3, 4 };
    MaterialPropertyBlock block(records, 2, values, 5);
    // Comparing addresses, not values, is what proves that nothing was copied.
    EXPECT_EQ(block.FindFloat(FastPropertyName("_OuterFloat")), &values[0]) << "read in place, not copied";
    EXPECT_EQ(block.FindVector(FastPropertyName("_OuterVector")), &values[1]);

    block.AddPropertyFloat(FastPropertyName("_Added"), 9.0f);
    ASSERT_EQ(block.GetPropertyCount(), 3u);
    EXPECT_NE(block.GetValuesBegin(), values);
    // Offsets are relative to the start of the buffer, so the old records still find their values
    // after the floats have moved.
    EXPECT_EQ(*block.FindFloat(FastPropertyName("_OuterFloat")), 0.5f);
    EXPECT_EQ(ValuesOf(block, block.FindVector(FastPropertyName("_OuterVector")), 4), (std::vector<float> { 1, 2, 3, 4 }));
    EXPECT_EQ(*block.FindFloat(FastPropertyName("_Added")), 9.0f);
    EXPECT_EQ(values[0], 0.5f) << "the caller's storage is left as it was";
    EXPECT_EQ(records[1].name, FastPropertyName("_OuterVector"));
}

TEST(MaterialPropertyBlock, ClearingKeepsTheStorageAndCopiesAreIndependent)
{
    MaterialPropertyBlock block;
    block.AddPropertyVector(FastPropertyName("_KeptVector"), Vector4f(1, 2, 3, 4));
    const float* storage = block.GetValuesBegin();
    block.Clear();
    EXPECT_EQ(block.GetPropertyCount(), 0u);
    EXPECT_EQ(block.GetValueCount(), 0u);
    // The same four floats as before fit the storage kept by Clear, so the buffer's address must
    // not change.
    block.AddPropertyVector(FastPropertyName("_KeptVector"), Vector4f(5, 6, 7, 8));
    EXPECT_EQ(block.GetValuesBegin(), storage) << "refilling a cleared block allocates nothing";

    MaterialPropertyBlock copy;
    // Gives the copy something to lose: assignment has to replace its content, not append to it.
    copy.AddPropertyFloat(FastPropertyName("_Replaced"), 1.0f);
    copy = block;
    EXPECT_EQ(copy.FindFloat(FastPropertyName("_Replaced")), nullptr);
    // Changes the source after the copy was made; shared storage would show these zeros in the
    // copy.
    block.ReplacePropertyVector(FastPropertyName("_KeptVector"), Vector4f(0, 0, 0, 0));
    EXPECT_EQ(ValuesOf(copy, copy.FindVector(FastPropertyName("_KeptVector")), 4), (std::vector<float> { 5, 6, 7, 8 }));
}
