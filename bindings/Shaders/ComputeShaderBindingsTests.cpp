// Tests of the ComputeShader and ComputeBuffer internal calls as scripts call them, on the compute
// recording device: kernels by name, constant values that fit or not, bindings, dispatches, buffer
// data sized from the array itself, counters, release, and sizes refused before they reach the
// device; and the OpenGL device, which has no compute, logging every dispatch.
#include "bindings/BindingTestEnvironment.h"

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/opengl/GfxDeviceGLTestFixture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Scripting/ScriptingObjectOfType.h"
#include "Runtime/Shaders/ComputeBuffer.h"
#include "Runtime/Shaders/ComputeTestDevice.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/TintcraftLibrary.h"
#include "Runtime/Utilities/Word.h"
#include "bindings/Graphics/GraphicsScriptsTestUtility.h"

// A namespace of the file's own: the using-declarations stay here where test files share a unit.
namespace ComputeBindingsTests
{
using GraphicsScripts::Call;
using GraphicsScripts::CallInt;
using GraphicsScripts::CallText;
using GraphicsScripts::Wrap;
using Tintcraft::FastPropertyName;

namespace
{
// Runs the compute script classes through methods of the script class ComputeCases and checks what
// reaches the native side: the shader's constant data and kernel bindings, the text trace of a
// recording device, and the log. The fixture turns compute support on, installs the device and
// later destroys the shaders listed in m_Shaders, while tests release the buffers and textures
// they make themselves. Most checks clear the trace just before the call under test, so that only
// its lines are compared. The last test uses the OpenGL fixture instead, where compute is
// unsupported.
ComputeShaderParam Param(const char* name, int offset)
{
    ComputeShaderParam param;
    param.name = FastPropertyName(name);
    param.offset = offset;
    return param;
}

// Kernel "Main" reads "Params" (16 bytes: "F" at 0, "I" at 4, "V" at 0 and "Pair" at 8), texture
// "Input" and buffer "Points"; kernel "Other" reads nothing.
ComputeShader* MakeComputeShader(std::vector<ComputeShader*>& made)
{
    ComputeShader* shader = CreateObjectFromCode<ComputeShader>();
    shader->SetName("Test/Compute");
    ComputeShaderCB params;
    params.name = FastPropertyName("Params");
    params.byteSize = 16;
    params.params = { Param("F", 0), Param("I", 4), Param("V", 0), Param("Pair", 8) };
    shader->GetConstantBuffers() = { params };
    ComputeShaderKernel main;
    main.name = FastPropertyName("Main");
    // The length is given by hand, so the code is the four letters without the terminating zero.
    main.code.assign((const uint8_t*)"main", (const uint8_t*)"main" + 4);
    main.cbs = { ComputeResource("Params", 0) };
    // The number is the slot on the device, not the place in the list: the dispatch trace shows
    // this texture at 2 and the buffer at 3, though each is entry 0 of its list.
    main.textures = { ComputeResource("Input", 2) };
    main.inBuffers = { ComputeResource("Points", 3) };
    ComputeShaderKernel other;
    other.name = FastPropertyName("Other");
    other.code.assign((const uint8_t*)"other", (const uint8_t*)"other" + 5);
    shader->GetKernels() = { main, other };
    // Waking comes last, when the constant buffers and kernels are both filled in.
    shader->AwakeFromLoad(kAwakeCreatedOrInstantiated);
    // The caller's list now answers for destroying the shader; the fixture does so in TearDown,
    // and a test with its own list must do it itself.
    made.push_back(shader);
    return shader;
}

// Reads the native pointer kept in the script object. It is null once the buffer has been
// released, so handles needed later must be read before the release.
ComputeBuffer* NativeBuffer(MonoObject* buffer)
{
    return ScriptingObjectWithIntPtrField<ComputeBuffer>(buffer).GetPtr();
}

// The offset is in bytes and is not checked: in the 16-byte block, 12 is the last that holds a
// whole float. Copying the bytes avoids reading through a pointer of another type.
float FloatAt(const ComputeShader& shader, size_t offset)
{
    float value = 0.0f;
    memcpy(&value, shader.GetCBData().data() + offset, sizeof(value));
    return value;
}

int IntAt(const ComputeShader& shader, size_t offset)
{
    int value = 0;
    memcpy(&value, shader.GetCBData().data() + offset, sizeof(value));
    return value;
}

class ComputeBindings : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(nullptr, GraphicsScripts::Image());
        // The capabilities are global, so they are saved before the change and put back in
        // TearDown; otherwise the setting would leak into other tests.
        m_SavedCaps = GetGraphicsCaps();
        // Without this flag a dispatch only logs a platform error, as the OpenGL test at the end
        // shows.
        GetGraphicsCaps().hasComputeShader = true;
        SetGfxDevice(&device);
        Tintcraft::InitTintcraft();
    }

    void TearDown() override
    {
        // The shaders go while the recording device is still installed. The device is a member of
        // the fixture, so the global pointer to it must be cleared before the fixture itself is
        // destroyed.
        for (ComputeShader* shader : m_Shaders)
            DestroySingleObject(shader);
        SetGfxDevice(nullptr);
        GetGraphicsCaps() = m_SavedCaps;
    }

    // The type is the raw number passed on to the native buffer; CopyCount's test lists the values
    // used here. The result is the script object, and its native buffer lives until Release.
    MonoObject* MakeBuffer(int count, int stride, int type = 0)
    {
        MonoObject* buffer = Call("ComputeCases", "Make", { &count, &stride, &type });
        EXPECT_NE(nullptr, NativeBuffer(buffer));
        return buffer;
    }

    // May be called again on the same object: the first release clears the pointer, and a later
    // one finds null and returns.
    void Release(MonoObject* buffer) { Call("ComputeCases", "Release", { buffer }); }

    // The device lines of one kind since the last clear.
    std::vector<std::string> Lines(const std::string& prefix) const { return device.TraceLinesStartingWith(prefix); }

    // Keeps its calls as lines of text in trace. Setup and buffer creation add lines too, hence
    // the clearing before a call whose exact lines are compared.
    ComputeRecordingDevice device;
    std::vector<ComputeShader*> m_Shaders;

private:
    GraphicsCaps m_SavedCaps;
};
}

TEST_F(ComputeBindings, FindKernelGivesTheKernelsIndexOrMinusOne)
{
    ComputeShader* shader = MakeComputeShader(m_Shaders);
    const struct
    {
        const char* name;
        int index;
    } cases[] = { { "Main", 0 }, { "Other", 1 }, { "Missing", -1 }, { nullptr, -1 } };
    // Recording starts after the shader is made, so the empty log at the end speaks only of the
    // lookups: an unknown or null name gives -1 silently.
    LogRecorder log;
    for (const auto& row : cases)
        EXPECT_EQ(row.index, CallInt("ComputeCases", "FindKernel", { Wrap(shader), row.name != nullptr ? MonoStringNew(row.name) : nullptr })) << (row.name ? row.name : "null");
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(ComputeBindings, ValuesGoWhereTheyFitAndArraysTooLongForTheirParameterWriteNothing)
{
    ComputeShader* shader = MakeComputeShader(m_Shaders);
    float f = 1.5f;
    int i = 7;
    // The vector goes first because it fills the whole block; set later, it would wipe out F and
    // I. Its last component lands at 12, which shows that all 16 bytes were written.
    Call("ComputeCases", "SetVector", { Wrap(shader), MonoStringNew("V") });
    EXPECT_EQ(4.0f, FloatAt(*shader, 12)) << "the whole vector at offset 0";
    Call("ComputeCases", "SetFloat", { Wrap(shader), MonoStringNew("F"), &f });
    Call("ComputeCases", "SetInt", { Wrap(shader), MonoStringNew("I"), &i });
    EXPECT_EQ(1.5f, FloatAt(*shader, 0));
    EXPECT_EQ(7, IntAt(*shader, 4));
    // Three values have been written, yet the result is 1: the shader has a single constant
    // buffer, and this does not count writes.
    EXPECT_EQ(1u, shader->GetCBDirty());

    // "Pair" at 8 has room for two values; three write nothing at all.
    int two = 2, three = 3;
    // Two values end at 8 + 2 * 4 = 16, exactly the size of the block; three would end at 20.
    Call("ComputeCases", "SetInts", { Wrap(shader), MonoStringNew("Pair"), &two });
    EXPECT_EQ(20, IntAt(*shader, 8));
    EXPECT_EQ(21, IntAt(*shader, 12));
    // The integers written before must survive untouched, which rules out a write cut down to the
    // part that fits.
    Call("ComputeCases", "SetFloats", { Wrap(shader), MonoStringNew("Pair"), &three });
    EXPECT_EQ(20, IntAt(*shader, 8));
    EXPECT_EQ(21, IntAt(*shader, 12));
    Call("ComputeCases", "SetFloats", { Wrap(shader), MonoStringNew("Pair"), &two });
    EXPECT_EQ(10.0f, FloatAt(*shader, 8));
    EXPECT_EQ(11.0f, FloatAt(*shader, 12));
    // No values, or a name no buffer declares, change nothing.
    Call("ComputeCases", "SetNullFloats", { Wrap(shader), MonoStringNew("Pair") });
    Call("ComputeCases", "SetFloat", { Wrap(shader), MonoStringNew("Undeclared"), &f });
    EXPECT_EQ(10.0f, FloatAt(*shader, 8));
    EXPECT_EQ(1.5f, FloatAt(*shader, 0));
}

TEST_F(ComputeBindings, DispatchRunsTheKernelWithItsBindingsAndIgnoresOnePastTheLast)
{
    ComputeShader* shader = MakeComputeShader(m_Shaders);
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    MonoObject* points = MakeBuffer(4, 16);
    int main = 0;
    // The script method returns the name of the exception it caught, or "none".
    EXPECT_EQ("none", CallText("ComputeCases", "SetTexture", { Wrap(shader), &main, Wrap(texture) }));
    EXPECT_EQ("none", CallText("ComputeCases", "SetBuffer", { Wrap(shader), &main, points }));
    // Index 0 here is the first listed texture of kernel Main, whatever its device slot.
    EXPECT_EQ(texture->GetTextureID(), shader->GetKernelData(0).textures[0]);
    EXPECT_EQ(NativeBuffer(points)->GetBufferHandle(), shader->GetKernelData(0).inBuffers[0]);

    // Drops the lines from creating and binding, so the lines below come from the dispatch alone.
    device.trace.clear();
    LogRecorder log;
    Call("ComputeCases", "Dispatch", { Wrap(shader), &main });
    ASSERT_EQ(1u, Lines("DispatchComputeProgram").size());
    EXPECT_EQ("DispatchComputeProgram 1 1 2 3", Lines("DispatchComputeProgram")[0]);
    EXPECT_EQ(Format("UpdateComputeResources textures [%u] at [2] samplers [] in [%u] at [3] out buffers [] textures [] at []", texture->GetTextureID(), NativeBuffer(points)->GetBufferHandle()),
        Lines("UpdateComputeResources").at(0));
    device.trace.clear();
    // The shader has kernels 0 and 1, so 2 is the first index out of range. It is ignored without
    // a device call or a log entry.
    int pastTheLast = 2;
    Call("ComputeCases", "Dispatch", { Wrap(shader), &pastTheLast });
    EXPECT_TRUE(Lines("DispatchComputeProgram").empty());
    EXPECT_TRUE(log.Entries().empty());

    Release(points);
    // TearDown destroys only shaders, so the texture is removed here.
    DestroySingleObject(texture);
}

TEST_F(ComputeBindings, AMissingTextureOrBufferRaisesWhereShadersAndMaterialsTakeItAsNone)
{
    ComputeShader* shader = MakeComputeShader(m_Shaders);
    MonoObject* points = MakeBuffer(4, 16);
    int main = 0;
    // Read while the native buffer exists; after the release below there is nothing left to ask.
    const ComputeBufferID handle = NativeBuffer(points)->GetBufferHandle();
    EXPECT_EQ("none", CallText("ComputeCases", "SetGlobalBuffer", { MonoStringNew("_Points"), points }));
    EXPECT_EQ(handle, Tintcraft::g_GlobalProperties->GetComputeBuffer(FastPropertyName("_Points")));
    // The script object stays alive with a null pointer, which gives a second kind of missing
    // buffer besides a null reference. Both are tried below.
    Release(points);

    EXPECT_EQ("NullReferenceException", CallText("ComputeCases", "SetTexture", { Wrap(shader), &main, nullptr }));
    EXPECT_EQ("NullReferenceException", CallText("ComputeCases", "SetBuffer", { Wrap(shader), &main, points }));
    EXPECT_EQ("NullReferenceException", CallText("ComputeCases", "SetBuffer", { Wrap(shader), &main, nullptr }));
    EXPECT_EQ("NullReferenceException", CallText("ComputeCases", "SetRandomWriteTarget", { &main, points }));
    // The missing buffer raises before the shader is looked at: a destroyed shader changes nothing.
    DestroySingleObject(shader);
    // The shader is already gone; left in the list, it would be destroyed a second time in
    // TearDown.
    m_Shaders.clear();
    EXPECT_EQ("NullReferenceException", CallText("ComputeCases", "SetBuffer", { Wrap(nullptr), &main, points }));

    // Setting the released buffer globally is accepted and replaces the old handle with 0, so no
    // stale handle stays behind.
    EXPECT_EQ("none", CallText("ComputeCases", "SetGlobalBuffer", { MonoStringNew("_Points"), points }));
    EXPECT_EQ(0u, Tintcraft::g_GlobalProperties->GetComputeBuffer(FastPropertyName("_Points")));
}

TEST_F(ComputeBindings, DataMovesWholeElementsCountedFromTheArrayWhateverSizeTheScriptClaims)
{
    // Ten elements of 16 bytes hold 160 bytes. A transfer is cut to that size and then to whole
    // elements: 100 floats are 400 bytes and move 160, 7 floats are 28 and move 16, and a grid of
    // 5 by 2 floats is 40 and moves 32.
    MonoObject* buffer = MakeBuffer(10, 16);
    const ComputeBufferID id = NativeBuffer(buffer)->GetBufferHandle();
    const struct
    {
        const char* name;
        const char* kind;
        int count;
        // The element size the script passes along. The binding ignores it, so 7 floats claimed as
        // 64 bytes each still move 16 bytes rather than reading past the array.
        int claimed;
        const char* raised;
        // The bytes expected in the device line, or -1 where no line may appear, either because
        // the call raised or because there was nothing to move.
        int bytes;
    } cases[] = {
        { "100 floats", "float", 100, 4, "none", 160 },
        { "7 floats", "float", 7, 4, "none", 16 },
        { "7 floats claimed as 64 bytes each", "float", 7, 64, "none", 16 },
        { "3 vectors claimed as 1 byte each", "vector", 3, 1, "none", 48 },
        { "a grid of 5 by 2", "grid", 5, 4, "none", 32 },
        { "structs holding a string", "labelled", 20, 0, "ArgumentException", -1 },
        { "strings", "string", 8, 8, "ArgumentException", -1 },
        { "objects", "object", 8, 8, "ArgumentException", -1 },
        { "no array", "none", 0, 4, "none", -1 },
        { "an empty array", "float", 0, 4, "none", -1 },
    };
    // Both directions share one table, since both bindings measure the array with the same
    // function and refuse element types that hold references.
    for (const char* method : { "SetData", "GetData" })
    {
        const std::string line = std::string(method) == "SetData" ? "SetComputeBufferData" : "GetComputeBufferData";
        for (const auto& row : cases)
        {
            device.trace.clear();
            int count = row.count, claimed = row.claimed;
            EXPECT_EQ(row.raised, CallText("ComputeCases", method, { buffer, MonoStringNew(row.kind), &count, &claimed })) << method << " " << row.name;
            if (row.bytes < 0)
                EXPECT_TRUE(Lines(line).empty()) << method << " " << row.name;
            else
                EXPECT_EQ(std::vector<std::string> { Format("%s %u %d", line.c_str(), id, row.bytes) }, Lines(line)) << method << " " << row.name;
        }
    }
    // The typed member passes the element size itself.
    device.trace.clear();
    // 7 * 4 = 28 bytes again, cut to one whole element of 16.
    int seven = 7;
    Call("ComputeCases", "SetDataTyped", { buffer, &seven });
    EXPECT_EQ(std::vector<std::string> { Format("SetComputeBufferData %u 16", id) }, Lines("SetComputeBufferData"));
    Release(buffer);
}

TEST_F(ComputeBindings, CopyCountCopiesOnlyFromAppendOrCounterBuffers)
{
    // Holds 16 bytes, so the count written at offset 8 fits.
    MonoObject* dest = MakeBuffer(4, 4);
    const struct
    {
        const char* name;
        int type;
        bool copied;
    } cases[] = { { "default", 0, false }, { "raw", 1, false }, { "append", 2, true }, { "counter", 4, true }, { "indirect arguments", 256, false } };
    for (const auto& row : cases)
    {
        // A new source for each type, because the type is fixed when the buffer is made. Only 2
        // and 4 lead to a copy; the others are skipped without an exception.
        MonoObject* source = MakeBuffer(4, 4, row.type);
        device.trace.clear();
        int offset = 8;
        EXPECT_EQ("none", CallText("ComputeCases", "CopyCount", { source, dest, &offset })) << row.name;
        if (row.copied)
            EXPECT_EQ(std::vector<std::string> { Format("CopyComputeBufferCount %u %u 8", NativeBuffer(source)->GetBufferHandle(), NativeBuffer(dest)->GetBufferHandle()) }, Lines("CopyComputeBufferCount")) << row.name;
        else
            EXPECT_TRUE(Lines("CopyComputeBufferCount").empty()) << row.name;
        Release(source);
    }
    // Missing buffers on either side copy nothing and raise nothing.
    MonoObject* released = MakeBuffer(4, 4, 2);
    Release(released);
    device.trace.clear();
    int offset = 0;
    EXPECT_EQ("none", CallText("ComputeCases", "CopyCount", { released, dest, &offset }));
    EXPECT_EQ("none", CallText("ComputeCases", "CopyCount", { nullptr, nullptr, &offset }));
    EXPECT_TRUE(Lines("CopyComputeBufferCount").empty());
    Release(dest);
}

TEST_F(ComputeBindings, AReleasedBufferIsGoneOnceAndItsSizesRaise)
{
    MonoObject* buffer = MakeBuffer(10, 16);
    EXPECT_EQ("10x16", CallText("ComputeCases", "Sizes", { buffer }));
    const ComputeBufferID id = NativeBuffer(buffer)->GetBufferHandle();
    device.trace.clear();
    Release(buffer);
    EXPECT_EQ(nullptr, NativeBuffer(buffer)) << "the release clears the field";
    // The whole trace is compared, in order: the buffer is destroyed before its ID is freed for
    // reuse, and nothing else is called.
    EXPECT_EQ((std::vector<std::string> { Format("DestroyComputeBuffer %u", id), Format("FreeComputeBufferID %u", id) }), device.trace);
    // The sizes are read through the native pointer, so a released buffer raises instead of
    // reporting its old numbers.
    EXPECT_EQ("NullReferenceException", CallText("ComputeCases", "Sizes", { buffer }));
    device.trace.clear();
    Release(buffer);
    EXPECT_TRUE(device.trace.empty()) << "a second release finds nothing to free";
    // Destroying through a null reference is accepted too, like a second release.
    EXPECT_EQ("none", CallText("ComputeCases", "DestroyNull"));
}

TEST_F(ComputeBindings, ConstructionAgainReleasesTheOldBufferAndNegativeSizesAreRefused)
{
    MonoObject* buffer = MakeBuffer(10, 16);
    // Kept to recognize the first buffer in the trace, because the script object will hold another
    // one after the next call.
    const ComputeBufferID first = NativeBuffer(buffer)->GetBufferHandle();
    device.trace.clear();
    int count = 2, stride = 4;
    Call("ComputeCases", "InitAgain", { buffer, &count, &stride });
    // Being the first line of the trace, it also shows that the old buffer is gone before the new
    // one is created.
    EXPECT_EQ(Format("DestroyComputeBuffer %u", first), device.trace.at(0)) << "the old buffer is released, not lost";
    EXPECT_EQ("2x4", CallText("ComputeCases", "Sizes", { buffer }));
    Release(buffer);

    const struct
    {
        int count;
        int stride;
        const char* raised;
    } cases[] = { { -1, 4, "ArgumentException" }, { 4, -16, "ArgumentException" }, { INT32_MIN, INT32_MIN, "ArgumentException" }, { 0, 4, "none" } };
    // A negative count or stride is refused on its own, and the smallest int is tried for both.
    // Zero elements are allowed, as only negative numbers are rejected.
    for (const auto& row : cases)
    {
        device.trace.clear();
        int rowCount = row.count, rowStride = row.stride;
        EXPECT_EQ(row.raised, CallText("ComputeCases", "MakeRaised", { &rowCount, &rowStride })) << row.count << "x" << row.stride;
        // A refused size must leave no creation line, which proves that the check comes before the
        // device is reached; an accepted one leaves exactly one.
        EXPECT_EQ(std::string(row.raised) == "none" ? 1u : 0u, Lines("CreateComputeBuffer").size()) << row.count << "x" << row.stride;
    }
}

TEST_F(ComputeBindings, IndirectDrawsTakeTheirArgumentsFromALiveBuffer)
{
    MonoObject* arguments = MakeBuffer(4, 4, 256);
    device.trace.clear();
    LogRecorder log;
    int offset = 4;
    // The draw from a live buffer must log nothing: the single entry counted below belongs to the
    // call after the release, which logs but does not raise.
    EXPECT_EQ("none", CallText("ComputeCases", "DrawIndirect", { arguments, &offset }));
    Release(arguments);
    EXPECT_EQ("none", CallText("ComputeCases", "DrawIndirect", { arguments, &offset }));
    ASSERT_EQ(1u, log.Entries().size());
    // 43 is the length of the expected text, so whatever follows it in the message is not
    // compared.
    EXPECT_EQ("Graphics.DrawProcedural with invalid buffer", log.Entries()[0].message.substr(0, 43));
}

// The OpenGL device reports no compute: every script dispatch logs, the kernel is never run.
class ComputeBindingsGL : public GfxDeviceGLTest
{
};

TEST_F(ComputeBindingsGL, DispatchLogsThePlatformErrorOnEveryCall)
{
    ASSERT_NE(nullptr, GraphicsScripts::Image());
    // The test rests on this: with compute support the dispatches would not log the platform
    // error.
    ASSERT_FALSE(GetGraphicsCaps().hasComputeShader);
    // This fixture keeps no shader list, so the test owns the shader and destroys it at its end.
    std::vector<ComputeShader*> made;
    ComputeShader* shader = MakeComputeShader(made);
    LogRecorder log;
    int main = 0;
    // Repeated so that a message logged only the first time would fail the count of three.
    for (int i = 0; i < 3; ++i)
        Call("ComputeCases", "Dispatch", { Wrap(shader), &main });
    ASSERT_EQ(3u, log.Entries().size());
    for (const LogRecorder::Entry& entry : log.Entries())
    {
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test and returns 0 on success.
        EXPECT_EQ(0u, entry.message.rfind("Platform does not support compute shaders", 0)) << entry.message;
        EXPECT_EQ(kError, entry.mode);
    }
    DestroySingleObject(shader);
}
}
