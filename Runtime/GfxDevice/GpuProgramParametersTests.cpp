// A program's parameter list: which names become value parameters, the bytes each takes, the
// sorted list and its look-ups, and the program-text factory.
#include "Runtime/GfxDevice/GpuProgramParameters.h"

#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/Shaders/PropertyNamesSet.h"
#include "Tests/Framework/TestLogCapture.h"

using Tintcraft::FastPropertyName;

// Builds parameter lists through the Add calls and checks their effect on a shared
// PropertyNamesSet, the order and look-ups of the finished list, and the answers of
// CreateGpuProgram and CheckGpuProgramUsable to texts that yield no program. Vertex and fragment
// lists share one names set in the first test, while the second passes null for it.
TEST(GpuProgramParams, NamesSetCountsEachOrdinaryNameOnce)
{
    PropertyNamesSet names;
    GpuProgramParameters vertex;
    GpuProgramParameters fragment;
    vertex.AddVectorParam(0, kShaderParamFloat, 4, "_NamesColor", -1, &names);
    fragment.AddVectorParam(3, kShaderParamFloat, 4, "_NamesColor", -1, &names);
    fragment.AddMatrixParam(4, "_NamesMatrix", 4, 4, -1, &names);
    fragment.AddMatrixParam(8, "korva_MatrixV", 4, 4, -1, &names);
    fragment.AddTextureParam(0, 0, "_NamesTex", kTexDim2D, &names);
    EXPECT_EQ(names.names.size(), 3u);
    // A vector takes 16 bytes, a 4x4 matrix a 4-byte count and 16 floats (4 + 64 = 68), a texture
    // 80. The repeated _NamesColor and korva_MatrixV add nothing.
    EXPECT_EQ(names.valueSize, 16 + 68 + 80);
}

TEST(GpuProgramParams, MakeReadySortsByNameAndFindsParameters)
{
    GpuProgramParameters params;
    params.AddVectorParam(5, kShaderParamFloat, 4, "_SortZ", -1, nullptr);
    params.AddVectorParam(6, kShaderParamFloat, 4, "_SortA", -1, nullptr);
    params.AddVectorParam(7, kShaderParamFloat, 4, "korva_LightColor0", -1, nullptr);
    const dynamic_array<GpuProgramParameters::ValueParameter>& sorted = params.GetValueParams();
    // The order is by name id, not by spelling, and the strict comparison also fails on a repeated
    // name.
    for (size_t i = 1; i < sorted.size(); ++i)
        EXPECT_LT(sorted[i - 1].m_Name.index, sorted[i].m_Name.index);
    const GpuProgramParameters::ValueParameter* found = params.FindParam(FastPropertyName("_SortA"));
    ASSERT_NE(found, nullptr);
    // This is the index handed to AddVectorParam, not the position in the sorted list.
    EXPECT_EQ(found->m_Index, 6);
    EXPECT_EQ(params.FindParam(FastPropertyName("_SortMissing")), nullptr);
    params.AddTextureParam(2, 2, "_SortTex", kTexDimCUBE, nullptr);
    // The dimension is part of the look-up, so a cube texture is not found as a 2D one.
    EXPECT_EQ(params.FindTextureParam(FastPropertyName("_SortTex"), kTexDim2D), nullptr);
    EXPECT_NE(params.FindTextureParam(FastPropertyName("_SortTex"), kTexDimCUBE), nullptr);
}

TEST(GpuProgramFactory, TextsOfOtherDevicesAndBadTextsMakeNoProgram)
{
    const struct
    {
        const char* text;
        const char* error;
        const char* console;
        bool usable;
    } cases[] = {
        { "!!GLES\nvoid main(){}", nullptr, nullptr, false },
        { "!!GLES3\nvoid main(){}", nullptr, nullptr, false },
        { "vs_2_0\ndcl_position v0", nullptr, nullptr, false },
        { "agal_ps\n", nullptr, nullptr, false },
        { "!!ATIfs1.0\n", nullptr, "@TODO: found ATIfs1.0 shader; those are not supported anymore", false },
        { "!!error", nullptr, "Shader had programs with errors, disabling subshader", true },
        { "", "Empty program string", nullptr, true },
        { "%s%s%n and more text", "Unrecognized program string: %s%s%n and ...", nullptr, true },
    };
    for (const auto& row : cases)
    {
        // A fresh capture for each row keeps console counts from running over into the next.
        TestLogCapture log;
        CreateGpuProgramOutput output;
        EXPECT_EQ(CreateGpuProgram(row.text, output), nullptr) << row.text;
        if (row.error != nullptr)
        {
            // The assertion stops the test before a null errors pointer is read.
            ASSERT_NE(output.errors, nullptr) << row.text;
            ASSERT_EQ(output.errors->GetErrors().size(), 1u);
            EXPECT_EQ(output.errors->GetErrors().begin()->message, row.error);
            EXPECT_EQ(output.errors->GetErrors().begin()->line, -1);
            EXPECT_FALSE(output.errors->GetErrors().begin()->warning);
        }
        else
        {
            EXPECT_EQ(output.errors, nullptr) << row.text;
        }
        if (row.console != nullptr)
        {
            EXPECT_EQ(log.Count(row.console), 1) << row.text;
        }
        // Usable does not mean that a program was made: the last three rows are usable although
        // creation returned null.
        EXPECT_EQ(CheckGpuProgramUsable(row.text), row.usable) << row.text;
    }
}
