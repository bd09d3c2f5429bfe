// Compute on the OpenGL device, which has none: dispatch refuses with an error every time, a
// compute buffer has an ID and no storage, and a device reset brings compute buffers back under
// new IDs and compute shaders with their runtime data rebuilt.
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/GfxDevice/opengl/GfxDeviceGLTestFixture.h"
#include "Runtime/Shaders/ComputeBuffer.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/ShaderAssetTestFixture.h"
#include "Tests/Framework/TestLogCapture.h"

using Tintcraft::FastPropertyName;

namespace
{
// Sets up the device first, then the object world, then a shader built in memory with one 16-byte
// constant buffer and one kernel that uses it. TearDown undoes this in the reverse order.
class ComputeGL : public GfxDeviceGLTest, protected ShaderAssetWorld
{
protected:
    void SetUp() override
    {
        GfxDeviceGLTest::SetUp();
        // Without a device the shader is not made, and the pointer stays null.
        if (m_Skipped || HasFatalFailure())
            return;
        Start();
        shader = CreateObjectFromCode<ComputeShader>(kAwakeCreatedOrInstantiated);
        shader->SetName("Test/GLCompute");
        ComputeShaderCB cb;
        cb.name = FastPropertyName("Params");
        cb.byteSize = 16;
        ComputeShaderParam param;
        // The offset keeps its default of 0, so the value takes the bytes 0 to 3 of the buffer.
        param.name = FastPropertyName("Scale");
        cb.params.push_back(param);
        shader->GetConstantBuffers().push_back(cb);
        ComputeShaderKernel kernel;
        kernel.name = FastPropertyName("Main");
        ComputeShaderResource use;
        // Kernels refer to constant buffers by name; AwakeFromLoad turns this name into buffer
        // index 0.
        use.name = cb.name;
        kernel.cbs.push_back(use);
        kernel.code.push_back(0);
        shader->GetKernels().push_back(kernel);
        // Filling the stored vectors builds nothing by itself. This call makes the runtime data
        // that the tests read.
        shader->AwakeFromLoad(kAwakeLoadedFromDisk);
    }

    void TearDown() override
    {
        // A skipped SetUp returned before Start, so there is no shader and no object world to take
        // down.
        if (m_Skipped)
            return;
        // Goes before the device fixture's TearDown, because the shader's destructor gives its
        // programs and constant buffers back to the device.
        DestroySingleObject(shader);
        Finish();
        Object::CleanupAllClasses();
        GfxDeviceGLTest::TearDown();
    }

    ComputeShader* shader = nullptr;
};
}

TEST_F(ComputeGL, DispatchLogsTheErrorEveryTimeAndChangesNothing)
{
    ASSERT_FALSE(GetGraphicsCaps().hasComputeShader);
    // Kernel 0 has runtime data, so the refusals below come from the missing capability and not
    // from a bad index.
    ASSERT_EQ(shader->GetKernelDataCount(), 1);
    EXPECT_FALSE(shader->GetKernelData(0).program.IsValid()) << "the device compiles no compute programs";
    const float scale = 2.0f;
    shader->SetValueParam(FastPropertyName("Scale"), 4, &scale);
    TestLogCapture log;
    for (int i = 0; i < 3; ++i)
        shader->DispatchComputeShader(0, 1, 1, 1);
    EXPECT_EQ(log.Count("Platform does not support compute shaders"), 3);
    // Equal to the count above, so the three refusals are all that was logged.
    EXPECT_EQ(log.GetLines().size(), 3u);
    // Dispatch clears the bit of a buffer after passing it to the device; the bit still being set
    // shows that it returned before that point.
    EXPECT_EQ(shader->GetCBDirty(), 1u) << "nothing was uploaded";
    float stored = 0.0f;
    std::memcpy(&stored, shader->GetCBData().data(), sizeof(stored));
    EXPECT_EQ(stored, 2.0f);
}

TEST_F(ComputeGL, ADeviceResetGivesBuffersNewIDsAndRebuildsShaders)
{
    ComputeBuffer buffer(4, 16, 0);
    const ComputeBufferID before = buffer.GetBufferHandle();
    ASSERT_NE(before, 0u);
    // 4 elements of 16 bytes, the full size of the buffer.
    uint8_t bytes[64] = {};
    buffer.SetData(bytes, sizeof(bytes));
    buffer.GetData(bytes, sizeof(bytes));
    const float scale = 2.0f;
    shader->SetValueParam(FastPropertyName("Scale"), 4, &scale);

    // The reset drops the runtime data of shaders and the IDs of buffers, and the reload makes
    // them again for the new device.
    RecreateGfxDevice();
    ASSERT_TRUE(IsGfxDevice());
    UseCurrentDevice();
    EXPECT_NE(buffer.GetBufferHandle(), 0u);
    EXPECT_NE(buffer.GetBufferHandle(), before);
    ASSERT_EQ(shader->GetKernelDataCount(), 1);
    ASSERT_EQ(shader->GetCBData().size(), 16u);
    // Starts at a value other than the expected 0, so the check depends on the bytes copied.
    float stored = 1.0f;
    std::memcpy(&stored, shader->GetCBData().data(), sizeof(stored));
    EXPECT_EQ(stored, 0.0f) << "values written before the reset are gone";
    EXPECT_EQ(shader->GetCBDirty(), 0u);
}
