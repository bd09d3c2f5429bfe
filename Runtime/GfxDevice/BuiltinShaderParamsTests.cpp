// The built-in shader parameter names: every table name and synonym resolves to its group and
// index, matching is exact, and the device's record starts as the shaders expect.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"

namespace
{
// Leaves the tables as it found them: names interned by earlier tests of the program were
// classified with them, and the names interned after must be too.
class BuiltinShaderParamsFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        // Must run before the initialization below, after which the probe would succeed every
        // time. Any name from the vector table would do, as the lookups are built together.
        m_TablesWereBuilt = IsVectorBuiltinParam("korva_LightColor0");
        InitializeBuiltinShaderParamNames();
    }
    void TearDown() override
    {
        // Only tables this fixture built are removed; those that were there before stay for later
        // tests.
        if (!m_TablesWereBuilt)
            CleanupBuiltinShaderParamNames();
    }

private:
    bool m_TablesWereBuilt = false;
};

// Default arguments are not part of a function pointer's type, so calls through it must pass the
// second argument even when it is null.
typedef bool (*IsBuiltinFunction)(const char*, int*);

struct NameCase
{
    const char* name;
    IsBuiltinFunction group;
    // Used only in failure messages; the comparison goes by the function pointer.
    const char* groupName;
    int index;
};

// Picks mostly the ends of runs, where a missing or extra name would show: "korva_LightPosition7"
// at 15 is the last before the spot directions at 16, and "korva_RandomRotation16_TexelSize" at
// 100 is the last vector. Synonym rows carry the index of the name they stand for.
const NameCase kNameCases[] = {
    { "korva_LightColor0", IsVectorBuiltinParam, "vector", 0 },
    { "korva_LightPosition7", IsVectorBuiltinParam, "vector", 15 },
    { "korva_SpotDirection2", IsVectorBuiltinParam, "vector", 18 },
    { "korva_LightAtten7", IsVectorBuiltinParam, "vector", 31 },
    { "glstate_lightmodel_ambient", IsVectorBuiltinParam, "vector", 32 },
    { "_ScreenParams", IsVectorBuiltinParam, "vector", 37 },
    { "_ShadowOffsets3", IsVectorBuiltinParam, "vector", 45 },
    { "korva_SHC", IsVectorBuiltinParam, "vector", 62 },
    { "_Time", IsVectorBuiltinParam, "vector", 63 },
    { "korva_4LightAtten0", IsVectorBuiltinParam, "vector", 71 },
    { "korva_NPOTScale", IsVectorBuiltinParam, "vector", 78 },
    { "korva_CameraWorldClipPlanes5", IsVectorBuiltinParam, "vector", 84 },
    { "white_TexelSize", IsVectorBuiltinParam, "vector", 85 },
    { "korva_RandomRotation16_TexelSize", IsVectorBuiltinParam, "vector", 100 },
    { "glstate_light0_diffuse", IsVectorBuiltinParam, "vector", 0 },
    { "glstate_light2_position", IsVectorBuiltinParam, "vector", 10 },
    { "glstate_light3_attenuation", IsVectorBuiltinParam, "vector", 27 },
    { "glstate_light1_spotDirection", IsVectorBuiltinParam, "vector", 17 },
    { "korva_MatrixV", IsMatrixBuiltinParam, "matrix", 0 },
    { "glstate_matrix_projection", IsMatrixBuiltinParam, "matrix", 1 },
    { "_World2Shadow", IsMatrixBuiltinParam, "matrix", 5 },
    { "korva_World2Shadow", IsMatrixBuiltinParam, "matrix", 5 },
    { "korva_World2Shadow0", IsMatrixBuiltinParam, "matrix", 5 },
    { "korva_World2Shadow3", IsMatrixBuiltinParam, "matrix", 8 },
    { "_LightMatrix0", IsMatrixBuiltinParam, "matrix", 14 },
    { "white", IsTexEnvBuiltinParam, "texture", 0 },
    { "greyscaleRamp", IsTexEnvBuiltinParam, "texture", 6 },
    { "korva_RandomRotation16", IsTexEnvBuiltinParam, "texture", 13 },
    { "glstate_matrix_mvp", IsShaderInstanceMatrixParam, "instance matrix", 0 },
    { "_Object2World", IsShaderInstanceMatrixParam, "instance matrix", 2 },
    { "glstate_matrix_invtrans_modelview0", IsShaderInstanceMatrixParam, "instance matrix", 5 },
    { "glstate_matrix_texture7", IsShaderInstanceMatrixParam, "instance matrix", 13 },
    { "korva_Scale", IsShaderInstanceVectorParam, "instance vector", 0 },
};

const IsBuiltinFunction kGroups[] = { IsVectorBuiltinParam, IsMatrixBuiltinParam, IsTexEnvBuiltinParam, IsShaderInstanceMatrixParam, IsShaderInstanceVectorParam };
}

// Asks every group about every name, so a name that also turned up in a second group would fail
// here.
TEST_F(BuiltinShaderParamsFixture, NamesAndSynonymsResolveToTheirGroupAndIndexOnly)
{
    for (const NameCase& row : kNameCases)
    {
        for (IsBuiltinFunction group : kGroups)
        {
            // No table holds -7, so finding it unchanged after a miss proves that the index was
            // not written.
            int index = -7;
            const bool found = group(row.name, &index);
            if (group == row.group)
            {
                EXPECT_TRUE(found) << row.name << " in " << row.groupName;
                EXPECT_EQ(index, row.index) << row.name;
            }
            else
            {
                EXPECT_FALSE(found) << row.name << " outside " << row.groupName;
                EXPECT_EQ(index, -7) << row.name;
            }
        }
        // The index pointer is optional; a hit must not write through null.
        EXPECT_TRUE(row.group(row.name, nullptr)) << row.name;
    }
}

TEST_F(BuiltinShaderParamsFixture, NamesThatAreNotBuiltIn)
{
    // Near misses: numbers one past the end of a run (light 4 for the synonyms, 8 for the colours,
    // 4 for the shadows), changed case, a trailing space and an added digit.
    const char* const notBuiltIn[] = {
        "glstate_light4_position", "_object2World", "_OBJECT2WORLD", "korva_lightcolor0", "korva_LightColor8",
        "korva_World2Shadow4", "", "_Time ", "korva_Scale0",
    };
    for (const char* name : notBuiltIn)
        for (IsBuiltinFunction group : kGroups)
            EXPECT_FALSE(group(name, nullptr)) << '"' << name << '"';
    // A null name must be turned away before any string comparison.
    EXPECT_FALSE(IsVectorBuiltinParam(nullptr, nullptr));
}

// Goes from index to name through the arrays and back through the lookups, which ties the two
// together for all three groups that have a name getter.
TEST_F(BuiltinShaderParamsFixture, EveryTableNameRoundTripsThroughItsIndex)
{
    const struct
    {
        const char* (*getName)(int);
        IsBuiltinFunction group;
        int count;
    } groups[] = {
        { GetBuiltinVectorParamName, IsVectorBuiltinParam, kShaderVecBuiltinCount },
        { GetBuiltinMatrixParamName, IsMatrixBuiltinParam, kShaderMatBuiltinCount },
        { GetBuiltinTexEnvParamName, IsTexEnvBuiltinParam, kShaderTexEnvBuiltinCount },
    };
    for (const auto& group : groups)
    {
        for (int i = 0; i < group.count; ++i)
        {
            int index = -1;
            EXPECT_TRUE(group.group(group.getName(i), &index)) << group.getName(i);
            EXPECT_EQ(index, i) << group.getName(i);
        }
        // The count is the first index out of range, for example 15 for the matrices.
        EXPECT_STREQ(group.getName(group.count), "");
    }
    // A synonym never names an index.
    EXPECT_STREQ(GetBuiltinMatrixParamName(5), "_World2Shadow");
    // "glstate_light2_position" resolves to 10 as well, yet the getter returns the table name.
    EXPECT_STREQ(GetBuiltinVectorParamName(10), "korva_LightPosition2");
}

TEST_F(BuiltinShaderParamsFixture, InstanceSlotsRecordOnlyInstanceBuiltins)
{
    BuiltinShaderParamIndices indices;
    EXPECT_TRUE(indices.CheckMatrixParam("glstate_matrix_mvp", 3, 4, 4));
    EXPECT_EQ(indices.mat[kShaderInstanceMatMVP].gpuIndex, 3);
    EXPECT_EQ(indices.mat[kShaderInstanceMatMVP].rows, 4);
    EXPECT_EQ(indices.mat[kShaderInstanceMatMVP].cols, 4);
    // "korva_MatrixV" is a built-in, but of the device's matrices and not of the instance ones, so
    // it must be refused.
    EXPECT_FALSE(indices.CheckMatrixParam("korva_MatrixV", 5, 4, 4));
    EXPECT_TRUE(indices.CheckVectorParam("korva_Scale", 9, 4));
    EXPECT_EQ(indices.vec[kShaderInstanceVecScale].gpuIndex, 9);
    EXPECT_EQ(indices.vec[kShaderInstanceVecScale].dim, 4);
    EXPECT_FALSE(indices.CheckVectorParam("_Time", 1, 4));
    // Starts at 1 because slot 0 was filled above. It also shows that the refused call left no
    // trace in another slot.
    for (int slot = 1; slot < kShaderInstanceMatCount; ++slot)
        EXPECT_EQ(indices.mat[slot].gpuIndex, -1) << slot;
}

// Needs no fixture: the record does not use the lookups, and the name getters in the messages read
// the arrays.
TEST(BuiltinShaderParamValues, StartZeroExceptTheLightPositions)
{
    BuiltinShaderParamValues values;
    for (int i = 0; i < kShaderVecBuiltinCount; ++i)
    {
        const Vector4f& v = values.GetVectorParam((BuiltinShaderVectorParam)i);
        // True for 8 to 15. The casts make this a plain integer sum, as the two constants belong
        // to different enums.
        const bool lightPosition = i >= kShaderVecLight0Position && i < (int)kShaderVecLight0Position + (int)kMaxSupportedVertexLights;
        EXPECT_EQ(v, Vector4f(lightPosition ? 1.0f : 0.0f, 0, 0, 0)) << GetBuiltinVectorParamName(i);
    }
    for (int i = 0; i < kShaderMatBuiltinCount; ++i)
        for (float element : values.GetMatrixParam((BuiltinShaderMatrixParam)i).m_Data)
            EXPECT_EQ(element, 0.0f) << GetBuiltinMatrixParamName(i);
    EXPECT_EQ(values.GetInstanceVectorParam(kShaderInstanceVecScale), Vector4f(0, 0, 0, 0));
}
