// The value buffer a program's parameter list writes from the look-up chain: instance built-ins
// as bindings, the layout of floats, vectors, matrices, textures and buffers, and the patches
// recorded for values that may change after a recording.
#include "Runtime/GfxDevice/GpuProgramParameters.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxPatchInfo.h"
#include "Runtime/Shaders/ShaderTestFixtures.h"

using Tintcraft::FastPropertyName;
using Tintcraft::PropertySheet;
using Tintcraft::g_GlobalProperties;

namespace
{
// Checks which parameters take room in the value buffer, what PrepareValues writes for them and
// which later changes it records as patches. The tests build a GpuProgramParameters list, size a
// byte buffer from GetValuesSize and let PrepareValues resolve the names against a material sheet,
// the global sheet or the device built-ins. The list has to be complete before the buffer is
// sized, since adding parameters moves the layout.
typedef TintcraftFixture GpuProgramParams;

// The bytes are copied out rather than read through a float pointer, because a value may start at
// any offset in the byte buffer.
std::vector<float> Floats(const uint8_t* at, int count)
{
    std::vector<float> values((size_t)count);
    memcpy(values.data(), at, sizeof(float) * (size_t)count);
    return values;
}
}

TEST_F(GpuProgramParams, InstanceBuiltinsAreBindingsNotValues)
{
    GpuProgramParameters params;
    params.AddMatrixParam(0, "glstate_matrix_mvp", 4, 4, -1, nullptr);
    params.AddVectorParam(4, kShaderParamFloat, 4, "korva_Scale", -1, nullptr);
    EXPECT_EQ(params.GetValueParamsInBufferOrder().size(), 0u);
    EXPECT_EQ(params.GetValuesSize(), 0);
    // The two instance built-ins are kept only as register bindings, 0 and 4, so the value list
    // and the buffer size stay at zero.
    EXPECT_EQ(params.GetBuiltinParams().mat[kShaderInstanceMatMVP].gpuIndex, 0);
    EXPECT_EQ(params.GetBuiltinParams().vec[kShaderInstanceVecScale].gpuIndex, 4);

    // The view matrix is an ordinary value whose tagged id reads the device's matrix 0.
    params.AddMatrixParam(8, "korva_MatrixV", 4, 4, -1, nullptr);
    ASSERT_EQ(params.GetValueParamsInBufferOrder().size(), 1u);
    EXPECT_EQ((uint32_t)params.GetValueParamsInBufferOrder()[0].m_Name.index, 0x80000000u | kShaderMatView);
    // A matrix is stored as a 4-byte element count followed by 16 floats: 4 + 16 * 4 = 68.
    EXPECT_EQ(params.GetValuesSize(), 68);

    Matrix4x4f view;
    // Sixteen different numbers make a shifted or transposed copy fail the comparison below.
    for (int i = 0; i < 16; ++i)
        view[i] = (float)(i + 1);
    Builtins().SetMatrixParam(kShaderMatView, view);
    PropertySheet material;
    std::vector<uint8_t> buffer((size_t)params.GetValuesSize());
    uint8_t* end = params.PrepareValues(&material, buffer.data(), buffer.data(), nullptr, nullptr);
    EXPECT_EQ(end - buffer.data(), 68);
    int32_t count;
    memcpy(&count, buffer.data(), 4);
    EXPECT_EQ(count, 16);
    EXPECT_EQ(Floats(buffer.data() + 4, 16), std::vector<float>(view.GetPtr(), view.GetPtr() + 16));
}

TEST_F(GpuProgramParams, ValueLayoutOfFloatsVectorsMatricesTexturesAndBuffers)
{
    GpuProgramParameters params;
    params.AddVectorParam(0, kShaderParamFloat, 1, "_LayoutShininess", -1, nullptr);
    params.AddVectorParam(1, kShaderParamFloat, 4, "_LayoutColor", -1, nullptr);
    params.AddMatrixParam(2, "_LayoutMatrixNowhere", 4, 4, -1, nullptr);
    params.AddTextureParam(0, 0, "_LayoutTex", kTexDim2D, nullptr);
    params.AddBufferParam(0, "_LayoutBuffer", nullptr);
    // In the order the parameters were added: the float and the vector take 16 bytes each, the
    // matrix 68, the texture 80 and the buffer 4, 184 in all.
    EXPECT_EQ(params.GetValuesSize(), 16 + 16 + 68 + 80 + 4);
    EXPECT_EQ(params.GetStatus(), GpuProgramParameters::kStatusChanged);

    PropertySheet material;
    material.SetFloat(FastPropertyName("_LayoutShininess"), 0.75f);
    material.SetVector(FastPropertyName("_LayoutColor"), 1.0f, 2.0f, 3.0f, 4.0f);
    // The fill byte makes unwritten places visible: the three zeros after the single float must
    // really be written.
    std::vector<uint8_t> buffer((size_t)params.GetValuesSize(), 0xCD);
    uint8_t* end = params.PrepareValues(&material, buffer.data(), buffer.data(), nullptr, nullptr);
    EXPECT_EQ(params.GetStatus(), GpuProgramParameters::kStatusReady);
    EXPECT_EQ(end - buffer.data(), params.GetValuesSize());

    // Sorted by name id: find each parameter's place from the list.
    size_t offset = 0;
    // Name ids depend on the order in which names were interned, so the test adds up sizes while
    // walking the list instead of assuming fixed offsets.
    for (const GpuProgramParameters::ValueParameter& param : params.GetValueParamsInBufferOrder())
    {
        const std::string name = param.m_Name.GetName();
        if (name == "_LayoutShininess")
        {
            EXPECT_EQ(Floats(buffer.data() + offset, 4), (std::vector<float>{ 0.75f, 0.0f, 0.0f, 0.0f })) << "a float takes 16 bytes";
        }
        if (name == "_LayoutColor")
        {
            EXPECT_EQ(Floats(buffer.data() + offset, 4), (std::vector<float>{ 1.0f, 2.0f, 3.0f, 4.0f }));
        }
        if (name == "_LayoutMatrixNowhere")
        {
            int32_t count;
            memcpy(&count, buffer.data() + offset, 4);
            EXPECT_EQ(count, 16);
            EXPECT_EQ(Floats(buffer.data() + offset + 4, 16), std::vector<float>(Matrix4x4f::identity.GetPtr(), Matrix4x4f::identity.GetPtr() + 16)) << "found nowhere: the identity";
        }
        offset += (size_t)GpuProgramParameters::GetValueParamSize(param.m_RowCount, param.m_ArraySize, param.m_ColCount);
    }
    EXPECT_EQ(offset, 100u);
    // Textures follow all the plain values. Those sum to 16 + 16 + 68 = 100 whatever their order,
    // so this offset holds even though the offsets within the values may vary.
    const TexEnvData* texture = reinterpret_cast<const TexEnvData*>(buffer.data() + 100);
    EXPECT_EQ(texture->unitData, (uint32_t)FastPropertyName("_LayoutTex").index);
    EXPECT_EQ(texture->GetDimension(), kTexDim2D);
}

TEST_F(GpuProgramParams, PatchesRecordValuesThatMayChangeAfterRecording)
{
    GpuProgramParameters params;
    params.AddVectorParam(0, kShaderParamFloat, 4, "_PatchLocal", -1, nullptr);
    params.AddVectorParam(1, kShaderParamFloat, 4, "_PatchGlobal", -1, nullptr);
    params.AddVectorParam(2, kShaderParamFloat, 1, "_PatchNowhere", -1, nullptr);
    params.AddTextureParam(0, 0, "_PatchMissingTex", kTexDim2D, nullptr);

    PropertySheet material;
    material.SetVector(FastPropertyName("_PatchLocal"), 1.0f, 1.0f, 1.0f, 1.0f);
    g_GlobalProperties->SetVector(FastPropertyName("_PatchGlobal"), 2.0f, 2.0f, 2.0f, 2.0f);

    GfxPatchInfo patches;
    bool missingTextures = false;
    // The 32 spare bytes put the values away from the buffer's start, so an offset counted from
    // the wrong pointer would come out below 32.
    std::vector<uint8_t> buffer((size_t)params.GetValuesSize() + 32);
    uint8_t* start = buffer.data() + 32;
    params.PrepareValues(&material, start, buffer.data(), &patches, &missingTextures);

    // Only the vector found in the global sheet gives a vector patch. The one set on the material
    // gives none, and the float found nowhere gives a float patch with a null source.
    ASSERT_EQ(patches.vectorPatches.size(), 1u) << "the material's own value is not patched";
    EXPECT_EQ(patches.vectorPatches[0].nameIndex, FastPropertyName("_PatchGlobal"));
    EXPECT_NE(patches.vectorPatches[0].source, nullptr);
    // The patch must point at the place where the global's current 16 bytes were written, so that
    // copying from its source later replaces the right value.
    EXPECT_EQ(memcmp(buffer.data() + patches.vectorPatches[0].patchOffset, patches.vectorPatches[0].source, 16), 0);
    ASSERT_EQ(patches.floatPatches.size(), 1u);
    EXPECT_EQ(patches.floatPatches[0].source, nullptr) << "found nowhere: no source yet";
    EXPECT_GE(patches.floatPatches[0].patchOffset, 32u) << "offsets count from the buffer's start";
    // A texture found nowhere is reported through the flag alone and leaves no texture patch
    // behind.
    EXPECT_TRUE(missingTextures);
    EXPECT_EQ(patches.texEnvPatches.size(), 0u);

    patches.Reset();
    EXPECT_EQ(patches.floatPatches.size() + patches.vectorPatches.size(), 0u);
}
