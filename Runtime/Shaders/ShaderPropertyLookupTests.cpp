// Tests of the property look-up chain: where each kind of value is found and the default it
// ends at, and the library's start.
#include "Runtime/Shaders/ShaderPropertyLookup.h"

#include <gtest/gtest.h>

#include "Runtime/Shaders/ShaderTestFixtures.h"

using Tintcraft::FastPropertyName;
using Tintcraft::PropertySheet;
using Tintcraft::TexEnv;
using Tintcraft::g_GlobalProperties;
using namespace Tintcraft::shaderprops;

namespace
{
// Sets up a material sheet, the global sheet and the device's built-in values, then checks both
// the value returned and the location reported. The tests add sources one at a time or run tables
// of cases, so each step of the chain is seen to win over the next. Several compare pointers
// rather than values, since callers rely on getting the stored value itself. The fixture must have
// started the library, as the global sheet is used without a null check.
typedef TintcraftFixture PropertyLookup;
}

TEST_F(PropertyLookup, FloatsComeFromTheMaterialThenTheGlobalSheet)
{
    PropertySheet material;
    const FastPropertyName name("_LookupGlossiness");
    PropertyLocation location = kPropertyDefault;
    // Neither sheet has the name yet, so the default of 0 is returned.
    EXPECT_EQ(*GetFloat(&material, name, location), 0.0f);
    EXPECT_EQ(location, kPropertyDefault);

    g_GlobalProperties->SetFloat(name, 0.5f);
    EXPECT_EQ(*GetFloat(&material, name, location), 0.5f);
    EXPECT_EQ(location, kPropertyGlobal);

    // The global 0.5 stays in place, so reading 0.25 shows that the material goes first.
    material.SetFloat(name, 0.25f);
    const float* found = GetFloat(&material, name, location);
    EXPECT_EQ(location, kPropertyLocal);
    EXPECT_EQ(found, &material.GetFloat(name)) << "a pointer to the stored value";

    // A default-constructed id is invalid, which is reported as unset and not as default.
    EXPECT_EQ(*GetFloat(&material, FastPropertyName(), location), 0.0f);
    EXPECT_EQ(location, kPropertyUnset);
}

TEST_F(PropertyLookup, BuiltinVectorsAreTheDevicesEvenWhenTheSheetHasOne)
{
    PropertySheet material;
    const FastPropertyName time("_Time");
    // Stored under the built-in id on purpose: the 9s must not come back.
    material.SetVector(time, 9, 9, 9, 9);
    Builtins().SetVectorParam(kShaderVecTime, Vector4f(1, 2, 3, 4));
    PropertyLocation location = kPropertyDefault;
    const Vector4f* found = GetVector(&material, time, location);
    EXPECT_EQ(location, kPropertyBuiltin);
    EXPECT_EQ(found, &Builtins().GetVectorParam(kShaderVecTime));
    EXPECT_EQ(*found, Vector4f(1, 2, 3, 4));
    // Read as a float, the built-in vector (1, 2, 3, 4) gives its x.
    EXPECT_EQ(*GetFloat(&material, time, location), 1.0f);
}

TEST_F(PropertyLookup, ArraysShorterThanWantedArePassedOver)
{
    PropertySheet material;
    const float four[4] = { 1, 2, 3, 4 };
    const FastPropertyName localOnly("_LookupShortArray");
    material.SetValueProp(localOnly, 4, four);
    struct Case
    {
        const char* what;
        int wanted;
        int expectedCount;
        PropertyLocation expectedLocation;
        bool identity;
    };
    // Only 4 values are stored. A wanted 16 needs all 16 and ends at the identity matrix; a wanted
    // 20 is above the limit of 16 and accepts the shorter array, with the count saying how much
    // there is.
    const Case cases[] = {
        { "wanted 4", 4, 4, kPropertyLocal, false },
        { "wanted 16", 16, 16, kPropertyDefault, true },
        { "wanted 20 takes what there is", 20, 4, kPropertyLocal, false },
    };
    for (const Case& row : cases)
    {
        PropertyLocation location = kPropertyUnset;
        int count = 0;
        const float* values = GetValueProp(&material, localOnly, row.wanted, &count, location);
        EXPECT_EQ(count, row.expectedCount) << row.what;
        EXPECT_EQ(location, row.expectedLocation) << row.what;
        EXPECT_EQ(values == Matrix4x4f::identity.GetPtr(), row.identity) << row.what;
    }

    const FastPropertyName withGlobal("_LookupArrayWithGlobal");
    material.SetValueProp(withGlobal, 4, four);
    g_GlobalProperties->SetValueProp(withGlobal, 16, Matrix4x4f::identity.GetPtr());
    PropertyLocation location = kPropertyUnset;
    int count = 0;
    // The material's 4 values are too few for 16, so the global array is taken although the
    // material has the name.
    GetValueProp(&material, withGlobal, 16, &count, location);
    EXPECT_EQ(location, kPropertyGlobal);
    EXPECT_EQ(count, 16);

    // Written through the writable matrix and read back through the look-up, which shows that the
    // pointer leads to the device's own storage.
    Builtins().GetWritableMatrixParam(kShaderMatProj)[5] = 7.0f;
    const float* projection = GetValueProp(&material, FastPropertyName("glstate_matrix_projection"), 16, &count, location);
    EXPECT_EQ(location, kPropertyBuiltin);
    EXPECT_EQ(projection[5], 7.0f);
}

TEST_F(PropertyLookup, TextureEnvironmentsFollowMatchFallbackGlobalAndDefault)
{
    TestTexture flat(kTexDim2D, 21, 4, 4);
    TestTexture white(kTexDim2D, 22, 4, 4);
    TestTexture globalTexture(kTexDim2D, 23, 4, 4);
    Builtins().GetWritableTexEnvParam(kShaderTexEnvWhite).InitFromTexture(&white, nullptr, -1);

    PropertySheet material;
    const FastPropertyName bound("_LookupBound");
    material.SetTexture(bound, &flat);
    const FastPropertyName fallsToWhite("_LookupFallsToWhite");
    // Has a fallback name but no texture, so the look-up must go on to the built-in "white".
    material.AddTextureProperty(fallsToWhite, TexEnv(kTexDim2D, "white", nullptr, kTexGenDisabled));
    const FastPropertyName noFallback("_LookupNoFallback");
    // Creates an entry without a texture; such an entry must not stop the search before the global
    // sheet.
    material.GetOrCreateTextureProperty(noFallback);
    g_GlobalProperties->SetTexture(noFallback, &globalTexture);

    struct Case
    {
        const char* what;
        FastPropertyName name;
        TextureDimension wanted;
        const TexEnv* expected;
        PropertyLocation expectedLocation;
    };
    // In the cube row the material's 2D texture has the wrong dimension and the global sheet has
    // no such name, so the default cube environment is expected. In the rows falling back to white
    // the location is built-in, the place where the texture was found, not the material that named
    // it.
    const Case cases[] = {
        { "2D bound", bound, kTexDim2D, material.GetTexEnv(bound), kPropertyLocal },
        { "cube of a 2D binding", bound, kTexDimCUBE, &Tintcraft::g_DefaultTexEnvs[kTexDimCUBE], kPropertyDefault },
        { "fallback white for 2D", fallsToWhite, kTexDim2D, &Builtins().GetTexEnvParam(kShaderTexEnvWhite), kPropertyBuiltin },
        { "fallback white for any", fallsToWhite, kTexDimAny, &Builtins().GetTexEnvParam(kShaderTexEnvWhite), kPropertyBuiltin },
        { "no fallback goes global", noFallback, kTexDim2D, g_GlobalProperties->GetTexEnv(noFallback), kPropertyGlobal },
        { "built-in name", FastPropertyName("white"), kTexDim2D, &Builtins().GetTexEnvParam(kShaderTexEnvWhite), kPropertyBuiltin },
        { "unknown name", FastPropertyName("_LookupUnknownTex"), kTexDim3D, &Tintcraft::g_DefaultTexEnvs[kTexDim3D], kPropertyDefault },
    };
    for (const Case& row : cases)
    {
        // Starts at a value that no row expects, so a look-up that failed to write it would show.
        PropertyLocation location = kPropertyUnset;
        EXPECT_EQ(GetTexEnv(&material, row.name, row.wanted, location), row.expected) << row.what;
        EXPECT_EQ(location, row.expectedLocation) << row.what;
    }

    // Both start at values other than unknown, so the checks below prove that the call wrote them.
    TextureDimension dimension = kTexDimNone;
    TexGenMode texGen = kTexGenDisabled;
    GetTexEnvInfo(&material, FastPropertyName("_LookupUnknownTex"), dimension, texGen);
    EXPECT_EQ(dimension, kTexDimUnknown);
    EXPECT_EQ((int)texGen, -1);
    // GetTexEnv passes over this same entry for lack of a texture, whereas here its dimension is
    // reported.
    GetTexEnvInfo(&material, fallsToWhite, dimension, texGen);
    EXPECT_EQ(dimension, kTexDim2D) << "found without a texture";
}

TEST_F(PropertyLookup, ComputeBufferZeroCountsAsAbsent)
{
    PropertySheet material;
    const FastPropertyName name("_LookupBuffer");
    material.SetComputeBuffer(name, 0);
    g_GlobalProperties->SetComputeBuffer(name, 12);
    PropertyLocation location = kPropertyUnset;
    // The material's 0 is an entry without a buffer, so the global 12 is found behind it.
    EXPECT_EQ(*GetComputeBuffer(&material, name, location), 12u);
    EXPECT_EQ(location, kPropertyGlobal);
    // A non-zero id in the material takes over again, although the global one is still set.
    material.SetComputeBuffer(name, 3);
    EXPECT_EQ(*GetComputeBuffer(&material, name, location), 3u);
    EXPECT_EQ(location, kPropertyLocal);
}

TEST_F(PropertyLookup, LibraryStartsOnce)
{
    PropertySheet* global = g_GlobalProperties;
    ASSERT_NE(global, nullptr);
    Tintcraft::InitTintcraft();
    // The second start must keep the existing sheet: a new one would lose its values and leave
    // earlier pointers stale. The reference count of 1 shows that no extra reference was taken
    // either.
    EXPECT_EQ(g_GlobalProperties, global);
    EXPECT_EQ(global->GetRefCount(), 1);
    EXPECT_EQ(Tintcraft::g_GlobalMaximumShaderLOD, 2147483647);
    // Each default sits at the index of its own dimension, which the look-up relies on when it
    // uses the wanted dimension as the index.
    for (int dimension = 0; dimension < Tintcraft::kDefaultTexEnvCount; ++dimension)
    {
        EXPECT_EQ(Tintcraft::g_DefaultTexEnvs[dimension].GetTexDim(), (TextureDimension)dimension);
        EXPECT_EQ(Tintcraft::g_DefaultTexEnvs[dimension].GetRequiredDim(), (TextureDimension)dimension);
    }
}
