// Tests of compute shaders on a recording device with compute: the stored form, the runtime
// data built from it and rebuilt, parameters written into every buffer that declares them,
// texture and buffer bindings, dispatch, and stored data the binding tables cannot hold.
#include "Runtime/Shaders/ComputeShader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/ObjectTransferTestUtility.h"
#include "Runtime/Profiler/GPUProfiler.h"
#include "Runtime/Shaders/ComputeTestDevice.h"
#include "Tests/Framework/TestLogCapture.h"

using Tintcraft::FastPropertyName;

namespace
{
// A buffer with float parameters at the given offsets.
ComputeShaderCB Buffer(const char* name, int byteSize, std::initializer_list<std::pair<const char*, int> > params = {})
{
    ComputeShaderCB cb;
    cb.name = FastPropertyName(name);
    cb.byteSize = byteSize;
    // The type stays 0, and the three 1s matter to the stored form alone, where they appear as the
    // last fields of a parameter.
    for (const auto& [paramName, offset] : params)
    {
        ComputeShaderParam param;
        param.name = FastPropertyName(paramName);
        param.offset = offset;
        param.arraySize = 1;
        param.rowCount = 1;
        param.colCount = 1;
        cb.params.push_back(param);
    }
    return cb;
}

ComputeShaderKernel Kernel(const char* name, const char* code, std::initializer_list<ComputeShaderResource> cbs = {})
{
    ComputeShaderKernel kernel;
    kernel.name = FastPropertyName(name);
    // Copies the characters without the closing zero, so a test's code ends at its first zero
    // byte.
    kernel.code.assign((const uint8_t*)code, (const uint8_t*)code + std::strlen(code));
    kernel.cbs.assign(cbs.begin(), cbs.end());
    return kernel;
}

// Steps through the children from the first one, and the index must exist. The result refers into
// the tree, so the tree has to outlive it.
const TypeTree& Child(const TypeTree& tree, int index)
{
    return *std::next(tree.m_Children.begin(), index);
}

float FloatAt(const dynamic_array<uint8_t>& data, size_t offset)
{
    float value = 0.0f;
    // Copies the bytes instead of casting the pointer, since the byte array promises no alignment
    // for a float. Four bytes must follow the offset.
    std::memcpy(&value, data.data() + offset, sizeof(value));
    return value;
}

class ComputeShaderTest : public ComputeFixture
{
protected:
    // Kernel "Main" uses buffers 2 and 0 of three; kernel "Other" uses buffer 1. "Shared" is in
    // buffers 0 and 2, "Tight" at the end of buffer 0 and again in buffer 1.
    ComputeShader* NewBuiltShader()
    {
        ComputeShader* shader = NewComputeShader();
        // Lays out 56 bytes: CB0 from 0, CB1 from 16 and CB2 from 48. "Tight" ends exactly at the
        // end of CB0, with room for one float and no more.
        shader->GetConstantBuffers() = {
            Buffer("CB0", 16, { { "Shared", 0 }, { "Tight", 12 } }),
            Buffer("CB1", 32, { { "Tight", 4 } }),
            Buffer("CB2", 8, { { "Shared", 4 } }),
        };
        // The list is in another order than the shader's buffers and has one name that no buffer
        // has. A table built in the order of the kernel's list would therefore fail the tests.
        ComputeShaderKernel main = Kernel("Main", "main-code", { ComputeResource("CB2", 5), ComputeResource("CB0", 1), ComputeResource("NoSuchBuffer", 7) });
        // "Both" is listed among the outputs as well, so one call that binds by name has to reach
        // two tables.
        main.textures = { ComputeResource("Input", 0), ComputeResource("Both", 3) };
        main.builtinSamplers = { ComputeShaderBuiltinSampler { 3, 2 } };
        main.inBuffers = { ComputeResource("Points", 4) };
        main.outBuffers = { ComputeResource("Result", 1), ComputeResource("Both", 2) };
        shader->GetKernels() = { main, Kernel("Other", "other-code", { ComputeResource("CB1", 0) }) };
        // Builds the runtime data, so the trace already holds the two programs and the constant
        // buffers when a test gets the shader.
        shader->AwakeFromLoad(kAwakeCreatedOrInstantiated);
        return shader;
    }
};
}

TEST_F(ComputeShaderTest, TheStoredFormHasTheKernelsThenTheConstantBuffers)
{
    ComputeShader* shader = NewComputeShader();
    shader->SetName("C");
    // Three bytes of code, so that the stored form needs one byte of padding before the next
    // field.
    shader->GetKernels() = { Kernel("K", "\x01\x02\x03", { ComputeResource("P", 3) }) };
    shader->GetConstantBuffers() = { Buffer("P", 16, { { "x", 12 } }) };

    const TypeTree tree = ObjectTransferTest::GenerateObjectTree(*shader);
    EXPECT_STREQ(tree.m_Type.c_str(), "ComputeShader");
    std::vector<std::string> fields;
    // Puts the name and type of each field into one string, which checks the order of the fields
    // together with their types.
    for (const TypeTree& child : tree.m_Children)
        fields.push_back(std::string(child.m_Name.c_str()) + ":" + child.m_Type.c_str());
    EXPECT_EQ(fields, (std::vector<std::string> { "m_Name:string", "kernels:vector", "constantBuffers:vector" }));
    // kernels, its array, the element after the size.
    const TypeTree& kernel = Child(Child(Child(tree, 1), 0), 1);
    EXPECT_STREQ(kernel.m_Type.c_str(), "ComputeShaderKernel");
    fields.clear();
    // Adds a mark where the hidden flag is set, which is expected on the code and on no other
    // field.
    for (const TypeTree& child : kernel.m_Children)
        fields.push_back(std::string(child.m_Name.c_str()) + ":" + child.m_Type.c_str() + ((child.m_MetaFlag & kMetaHiddenField) ? ":hidden" : ""));
    EXPECT_EQ(fields, (std::vector<std::string> { "name:FastPropertyName", "cbs:vector", "textures:vector", "builtinSamplers:vector", "inBuffers:vector", "outBuffers:vector", "code:vector:hidden" }));

    // Names are strings padded to 4 bytes; the code is padded after its bytes.
    const std::vector<uint8_t> expected = {
        1, 0, 0, 0, 'C', 0, 0, 0,
        1, 0, 0, 0, // one kernel
        1, 0, 0, 0, 'K', 0, 0, 0,
        1, 0, 0, 0, 1, 0, 0, 0, 'P', 0, 0, 0, 3, 0, 0, 0, // cbs: "P" at 3
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // no textures, samplers, inputs, outputs
        3, 0, 0, 0, 1, 2, 3, 0, // code
        1, 0, 0, 0, // one constant buffer
        1, 0, 0, 0, 'P', 0, 0, 0, 16, 0, 0, 0,
        1, 0, 0, 0, 1, 0, 0, 0, 'x', 0, 0, 0, 0, 0, 0, 0, 12, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0,
    };
    // Written without swapping: the expected bytes have the low byte first, as on a little-endian
    // machine.
    EXPECT_EQ(ObjectTransferTest::WriteObject<false>(*shader), expected);

    // Read back in the other byte order into a shader made from nothing, and built on awakening.
    const std::vector<uint8_t> swapped = ObjectTransferTest::WriteObject<true>(*shader);
    ComputeShader* read = NewComputeShader();
    ASSERT_TRUE(ObjectTransferTest::ReadObject<true>(*read, swapped));
    // Leaves just the build made by the awakening below in the trace.
    device.trace.clear();
    read->AwakeFromLoad(kAwakeLoadedFromDisk);
    EXPECT_STREQ(read->GetName(), "C");
    ASSERT_EQ(read->GetKernels().size(), 1u);
    EXPECT_EQ(read->GetKernels()[0].cbs[0].bindPoint, 3);
    ASSERT_EQ(read->GetConstantBuffers().size(), 1u);
    EXPECT_EQ(read->GetConstantBuffers()[0].params[0].offset, 12);
    EXPECT_EQ(read->FindKernel(FastPropertyName("K")), 0);
    // The device writes a program's code into its line as text, and the sizes of the constant
    // buffers in brackets.
    EXPECT_EQ(device.trace, (std::vector<std::string> { "CreateComputeProgram \x01\x02\x03", "CreateComputeConstantBuffers [16]" }));
    // The kernel's entry "P" at bind point 3 was matched by name to the shader's first buffer,
    // after names and numbers had both been through the swapped form.
    EXPECT_EQ(read->GetKernelData(0).cbBindPoints[0], 3);
}

TEST_F(ComputeShaderTest, TheRuntimeDataHasAProgramAndBindingTablesPerKernelAndTheBuffersBackToBack)
{
    ComputeShader* shader = NewBuiltShader();
    // One call for each kernel in stored order, then a single call for all the constant buffers.
    EXPECT_EQ(device.trace, (std::vector<std::string> { "CreateComputeProgram main-code", "CreateComputeProgram other-code", "CreateComputeConstantBuffers [16 32 8]" }));
    ASSERT_EQ(shader->GetKernelDataCount(), 2);
    const ComputeShader::KernelData& main = shader->GetKernelData(0);
    EXPECT_TRUE(main.program.IsValid());
    // By the shader's buffer index; the entry without a buffer is left out.
    EXPECT_EQ(std::vector<int>(main.cbBindPoints, main.cbBindPoints + 4), (std::vector<int> { 1, -1, 5, -1 }));
    EXPECT_EQ(main.textureBindPoints[1], 3);
    // Sampler 3 at bind point 2, packed into one number: 196610.
    EXPECT_EQ(main.samplers[0], 3u * 65536u + 2u);
    EXPECT_EQ(main.inBufferBindPoints[0], 4);
    EXPECT_EQ(main.outBindPoints[1], 2u);
    // Nothing is bound after a build, which shows as 0 in the texture and buffer tables.
    EXPECT_EQ(main.textures[0], 0u);
    EXPECT_EQ(main.outBuffers[0], 0u);
    // The kernel uses buffer 1 at bind point 0, which is why an unused buffer is -1 and not 0.
    EXPECT_EQ(std::vector<int>(shader->GetKernelData(1).cbBindPoints, shader->GetKernelData(1).cbBindPoints + 3), (std::vector<int> { -1, 0, -1 }));
    // Each offset is the sum of the sizes before it: 0, then 16, then 16 + 32 = 48. The last
    // buffer's 8 bytes bring the block to 56.
    EXPECT_EQ(std::vector<unsigned int>({ shader->GetCBOffset(0), shader->GetCBOffset(1), shader->GetCBOffset(2) }), (std::vector<unsigned int> { 0, 16, 48 }));
    EXPECT_EQ(shader->GetCBData().size(), 56u);
    EXPECT_EQ(shader->GetCBDirty(), 0u);

    // Every awakening rebuilds it: values and bindings are gone.
    const float value = 2.0f;
    // Leaves a value, a dirty bit and a texture behind, so that the next awakening has something
    // to wipe.
    shader->SetValueParam(FastPropertyName("Shared"), 4, &value);
    shader->SetTextureParam(0, FastPropertyName("Input"), 9);
    device.trace.clear();
    shader->AwakeFromLoad(kAwakeCreatedOrInstantiated);
    // The old objects are given back before new ones are made. The device numbers programs and
    // buffers in one series, so the first build has 1 to 5 and this rebuild takes 6 to 10.
    EXPECT_EQ(device.trace, (std::vector<std::string> {
        "DestroyComputeProgram 1", "DestroyComputeProgram 2", "DestroyComputeConstantBuffers [3 4 5]",
        "CreateComputeProgram main-code", "CreateComputeProgram other-code", "CreateComputeConstantBuffers [16 32 8]" }));
    EXPECT_EQ(FloatAt(shader->GetCBData(), 0), 0.0f);
    EXPECT_EQ(shader->GetCBDirty(), 0u);
    EXPECT_EQ(shader->GetKernelData(0).textures[0], 0u);

    // The device reset's halves, and destruction.
    device.trace.clear();
    // Drops the runtime data but keeps the stored kernels and buffers, from which the second half
    // builds again.
    ComputeShader::DestroyAllRuntimeData();
    EXPECT_EQ(shader->GetKernelDataCount(), 0);
    EXPECT_TRUE(shader->GetCBData().empty());
    ComputeShader::CreateAllRuntimeData();
    EXPECT_EQ(shader->GetKernelDataCount(), 2);
    device.trace.clear();
    DestroyComputeShader(shader);
    // The build after the reset took the next five numbers, 11 to 15. Destroying the shader gives
    // back exactly those and nothing from the earlier builds.
    EXPECT_EQ(device.trace, (std::vector<std::string> { "DestroyComputeProgram 11", "DestroyComputeProgram 12", "DestroyComputeConstantBuffers [13 14 15]" }));
}

TEST_F(ComputeShaderTest, FindKernelGivesTheFirstKernelOfTheName)
{
    ComputeShader* shader = NewComputeShader();
    // The shader is not awakened, because the search uses the stored kernels. The name "A" appears
    // twice and has to give the lower index.
    shader->GetKernels() = { Kernel("A", "a"), Kernel("B", "b"), Kernel("A", "c") };
    EXPECT_EQ(shader->FindKernel(FastPropertyName("A")), 0);
    EXPECT_EQ(shader->FindKernel(FastPropertyName("B")), 1);
    EXPECT_EQ(shader->FindKernel(FastPropertyName("NoKernel")), -1);
}

TEST_F(ComputeShaderTest, AValueGoesIntoEveryBufferDeclaringItUntilOneCannotHoldIt)
{
    ComputeShader* shader = NewBuiltShader();
    const float shared = 1.5f;
    // The name is declared in CB0 at offset 0 and in CB2 at offset 4, so the value is written
    // twice, and the second copy is at 48 + 4 = 52 in the block.
    shader->SetValueParam(FastPropertyName("Shared"), 4, &shared);
    EXPECT_EQ(FloatAt(shader->GetCBData(), 0), 1.5f);
    EXPECT_EQ(FloatAt(shader->GetCBData(), 48 + 4), 1.5f);
    // Bits 0 and 2, one for each buffer that took the value.
    EXPECT_EQ(shader->GetCBDirty(), 0b101u);

    // At offset 12 of 16 bytes a float fits; a vector stops before the later buffer.
    const float vector[4] = { 7.0f, 8.0f, 9.0f, 10.0f };
    // The count of 4 sends just the first float of the vector, 7.
    shader->SetValueParam(FastPropertyName("Tight"), 4, vector);
    EXPECT_EQ(FloatAt(shader->GetCBData(), 12), 7.0f);
    EXPECT_EQ(FloatAt(shader->GetCBData(), 16 + 4), 7.0f);
    EXPECT_EQ(shader->GetCBDirty(), 0b111u);
    const float other[4] = { 3.0f, 3.0f, 3.0f, 3.0f };
    // The kernel "Other" binds buffer 1 alone, so 0b111 becomes 0b101. The clean bit then shows
    // whether the next write reaches that buffer.
    shader->DispatchComputeShader(1, 1, 1, 1); // uploads and cleans buffer 1 only
    EXPECT_EQ(shader->GetCBDirty(), 0b101u);
    // In CB0 the 16 bytes would end at 12 + 16 = 28, past its 16 bytes, and the search stops
    // there. In CB1 they would have fitted, ending at 4 + 16 = 20 of 32.
    shader->SetValueParam(FastPropertyName("Tight"), 16, other);
    EXPECT_EQ(FloatAt(shader->GetCBData(), 12), 7.0f);
    EXPECT_EQ(FloatAt(shader->GetCBData(), 16 + 4), 7.0f) << "the later buffer is not written";
    // The size is tested before the dirty bit is set, so the refused write leaves the bits as they
    // were.
    EXPECT_EQ(shader->GetCBDirty(), 0b101u);

    // Unknown names, negative counts and missing values write nothing.
    shader->SetValueParam(FastPropertyName("NoParam"), 4, &shared);
    shader->SetValueParam(FastPropertyName("Shared"), -4, &shared);
    shader->SetValueParam(FastPropertyName("Shared"), 4, nullptr);
    EXPECT_EQ(FloatAt(shader->GetCBData(), 0), 1.5f);
}

TEST_F(ComputeShaderTest, TexturesAndBuffersBindToTheirSlotsAndAnOutputTakesTheLastOfThem)
{
    ComputeShader* shader = NewBuiltShader();
    // "Both" is a texture input and an output.
    shader->SetTextureParam(0, FastPropertyName("Both"), 21);
    shader->SetTextureParam(0, FastPropertyName("Input"), 20);
    shader->SetBufferParam(0, FastPropertyName("Points"), 30);
    shader->SetBufferParam(0, FastPropertyName("Result"), 31);
    // Refers to the live record, so the checks further down see later bindings too. Another build
    // of the runtime data would make the reference invalid.
    const ComputeShader::KernelData& main = shader->GetKernelData(0);
    EXPECT_EQ(main.textures[1], 21u);
    EXPECT_EQ(main.outTextures[1], 21u);
    // Bind point 2 with the top bit set, 0x80000002, tells the device to take the texture.
    EXPECT_EQ(main.outBindPoints[1], 2u | ComputeShader::kOutputIsTexture);
    EXPECT_EQ(main.textures[0], 20u);
    EXPECT_EQ(main.inBuffers[0], 30u);
    EXPECT_EQ(main.outBuffers[0], 31u);
    // A buffer was bound to this output, so its bind point has no mark.
    EXPECT_EQ(main.outBindPoints[0], 1u);

    // The name is also a texture input, but a buffer goes to input-buffer and output slots, so the
    // texture input is left alone.
    shader->SetBufferParam(0, FastPropertyName("Both"), 32);
    EXPECT_EQ(main.outBuffers[1], 32u);
    EXPECT_EQ(main.outBindPoints[1], 2u) << "switched to the buffer";
    EXPECT_EQ(main.textures[1], 21u) << "the texture input keeps its texture";

    // Kernels that do not exist and names no slot has are ignored.
    shader->SetTextureParam(2, FastPropertyName("Input"), 99);
    shader->SetBufferParam(7, FastPropertyName("Points"), 99);
    // This kernel exists but has no texture slots, so the name is found nowhere.
    shader->SetTextureParam(1, FastPropertyName("Input"), 99);
    shader->SetBufferParam(0, FastPropertyName("NoSlot"), 99);
    EXPECT_EQ(main.textures[0], 20u);
    EXPECT_EQ(main.inBuffers[0], 30u);
}

TEST_F(ComputeShaderTest, DispatchUploadsTheBuffersBindsTheKernelAndRunsItInSectionZero)
{
    ComputeShader* shader = NewBuiltShader();
    const float shared = 4.0f;
    // Marks the buffers 0 and 2, which appear as "dirty 5" in the upload line below.
    shader->SetValueParam(FastPropertyName("Shared"), 4, &shared);
    shader->SetTextureParam(0, FastPropertyName("Both"), 21);
    shader->SetBufferParam(0, FastPropertyName("Points"), 30);
    // A section other than 0 is needed to see that dispatch changes it and then puts it back.
    g_CurrentGPUSection = 3;
    device.trace.clear();
    shader->DispatchComputeShader(0, 8, 4, 2);
    // The kernel's order of textures, inputs and outputs is kept, and a slot with nothing bound
    // shows 0. The last bind point, 2147483650, is 0x80000000 + 2: the output at bind point 2 is
    // marked as a texture.
    EXPECT_EQ(device.trace, (std::vector<std::string> {
        "UpdateComputeConstantBuffers 3 dirty 5 size 56 sizes [16 32 8] offsets [0 16 48] binds [1 -1 5]",
        "UpdateComputeResources textures [0 21] at [0 3] samplers [196610] in [30] at [4] out buffers [0 0] textures [0 21] at [1 2147483650]",
        "DispatchComputeProgram 1 8 4 2" }));
    // The device keeps the bytes it was given, so the upload can be compared with the whole CPU
    // copy, buffer 1 included.
    ASSERT_EQ(device.uploaded.size(), 56u);
    EXPECT_EQ(std::memcmp(device.uploaded.data(), shader->GetCBData().data(), 56), 0);
    // The section the device saw while the dispatch ran, not the one in force after it.
    EXPECT_EQ(device.sectionAtDispatch, 0);
    EXPECT_EQ(g_CurrentGPUSection, 3) << "restored";
    // The section is a global variable and would carry over into the tests that follow.
    g_CurrentGPUSection = 0;
    // Both buffers the kernel uses are clean now.
    EXPECT_EQ(shader->GetCBDirty(), 0u);

    device.trace.clear();
    shader->DispatchComputeShader(2, 1, 1, 1);
    EXPECT_TRUE(device.trace.empty()) << "no such kernel";
}

TEST_F(ComputeShaderTest, WithoutComputeSupportEveryDispatchLogsAndDoesNothing)
{
    ComputeShader* shader = NewBuiltShader();
    const float shared = 4.0f;
    shader->SetValueParam(FastPropertyName("Shared"), 4, &shared);
    // Switched off after the build, so the programs and tables exist and the refusals below can
    // come from the capability check alone.
    GetGraphicsCaps().hasComputeShader = false;
    device.trace.clear();
    TestLogCapture log;
    shader->DispatchComputeShader(0, 1, 1, 1);
    shader->DispatchComputeShader(0, 1, 1, 1);
    // There is no kernel 5, yet this call logs the same error, because support is checked before
    // the index.
    shader->DispatchComputeShader(5, 1, 1, 1);
    EXPECT_EQ(log.Count("Platform does not support compute shaders"), 3);
    EXPECT_TRUE(device.trace.empty());
    // The value waits for an upload that did not happen, so both buffers are still dirty.
    EXPECT_EQ(shader->GetCBDirty(), 0b101u);
}

TEST_F(ComputeShaderTest, StoredDataTheTablesCannotHoldIsRefusedWithOneErrorAndBuildsNothing)
{
    // Makes the given number of slots, named by the prefix and a running number, each with that
    // number as its bind point: "T0" at 0, "T1" at 1 and so on.
    const auto many = [](int count, const char* prefix) {
        ComputeShaderKernel::Resources resources;
        for (int i = 0; i < count; ++i)
            resources.push_back(ComputeResource((prefix + std::to_string(i)).c_str(), i));
        return resources;
    };
    const struct
    {
        const char* what;
        // Each row damages the stored data in one place. A lambda has to capture nothing to become
        // a plain function pointer, so the slot maker is handed in as an argument.
        void (*spoil)(ComputeShader&, const decltype(many)&);
        // The end of the expected message, which names the kernel, buffer or parameter at fault.
        const char* cause;
    } rows[] = {
        { "a negative offset", [](ComputeShader& s, const decltype(many)&) { s.GetConstantBuffers()[0].params[1].offset = -4; }, "parameter 'Tight' of constant buffer 'CB0' has the offset -4" },
        { "a negative size", [](ComputeShader& s, const decltype(many)&) { s.GetConstantBuffers()[1].byteSize = -16; }, "constant buffer 'CB1' has a size of -16 bytes" },
        { "an oversized buffer", [](ComputeShader& s, const decltype(many)&) { s.GetConstantBuffers()[2].byteSize = 65537; }, "constant buffer 'CB2' has a size of 65537 bytes" },
        { "17 constant buffers", [](ComputeShader& s, const decltype(many)&) { s.GetConstantBuffers().resize(17, Buffer("Extra", 16)); }, "it has 17 constant buffers, more than 16" },
        { "17 textures", [](ComputeShader& s, const decltype(many)& m) { s.GetKernels()[1].textures = m(17, "T"); }, "kernel 'Other' has 17 textures, more than 16" },
        { "17 samplers", [](ComputeShader& s, const decltype(many)&) { s.GetKernels()[0].builtinSamplers.resize(17); }, "kernel 'Main' has 17 built-in samplers, more than 16" },
        { "17 input buffers", [](ComputeShader& s, const decltype(many)& m) { s.GetKernels()[0].inBuffers = m(17, "I"); }, "kernel 'Main' has 17 input buffers, more than 16" },
        { "17 outputs", [](ComputeShader& s, const decltype(many)& m) { s.GetKernels()[0].outBuffers = m(17, "O"); }, "kernel 'Main' has 17 outputs, more than 16" },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        // Starts from a shader that was built in full, so the refusal also has to free the runtime
        // data of the earlier build.
        ComputeShader* shader = NewBuiltShader();
        row.spoil(*shader, many);
        device.trace.clear();
        // Begins after the good build and before the awakening that is refused.
        TestLogCapture log;
        shader->AwakeFromLoad(kAwakeLoadedFromDisk);
        // The check stops at the first problem it finds, so a refusal logs one line.
        ASSERT_EQ(log.GetLines().size(), 1u);
        EXPECT_TRUE(log.Contains(std::string("Compute shader 'Test/Compute' cannot be used: ") + row.cause)) << log.Text();
        // The old runtime data is freed and no new one is made; the stored data stays.
        ASSERT_EQ(device.trace.size(), 3u);
        // Compares the first 7 characters, the length of "Destroy", so a line that creates
        // something fails the test.
        for (const std::string& line : device.trace)
            EXPECT_EQ(line.compare(0, 7, "Destroy"), 0) << line;
        EXPECT_EQ(shader->GetKernelDataCount(), 0);
        // The search looks at the stored kernels and still finds the second one, although no
        // runtime data goes with it.
        EXPECT_EQ(shader->FindKernel(FastPropertyName("Other")), 1);

        // Every operation is a no-op.
        device.trace.clear();
        const float value[4] = {};
        // With no constant buffers built and no kernel records, this setter visits nothing and the
        // calls after it find index 0 out of range.
        shader->SetValueParam(FastPropertyName("Shared"), 4, value);
        shader->SetTextureParam(0, FastPropertyName("Input"), 1);
        shader->SetBufferParam(0, FastPropertyName("Points"), 1);
        shader->DispatchComputeShader(0, 1, 1, 1);
        EXPECT_TRUE(device.trace.empty());
        EXPECT_EQ(shader->GetCBDirty(), 0u);
        DestroyComputeShader(shader);
        // The refused awakening has already given everything back, so destroying the shader must
        // not send it to the device again.
        EXPECT_TRUE(device.trace.empty());
    }

    // Full tables are taken.
    ComputeShader* full = NewBuiltShader();
    // Adds thirteen buffers to the three there are, which fills the table exactly: 16 is accepted
    // where 17 was refused above.
    full->GetConstantBuffers().resize(16, Buffer("Extra", 16));
    ComputeShaderKernel& main = full->GetKernels()[0];
    main.textures = many(16, "T");
    main.builtinSamplers.resize(16);
    main.inBuffers = many(16, "I");
    main.outBuffers = many(16, "O");
    TestLogCapture log;
    full->AwakeFromLoad(kAwakeLoadedFromDisk);
    EXPECT_TRUE(log.GetLines().empty()) << log.Text();
    EXPECT_EQ(full->GetKernelDataCount(), 2);
    // "O15" is in the last slot, index 15, so the binding reaches the end of a full table.
    full->SetBufferParam(0, FastPropertyName("O15"), 8);
    EXPECT_EQ(full->GetKernelData(0).outBuffers[15], 8u);
}
