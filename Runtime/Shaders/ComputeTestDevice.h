// Test support of compute shaders and compute buffers: a recording device that supports compute,
// traces every compute call with its arguments and keeps the last constant-buffer upload, and a
// fixture that starts fresh object registries on it with compute switched on in the caps.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObjectManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Profiler/GPUProfiler.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Utilities/Word.h"
#include "Tests/Framework/RecordingGfxDevice.h"

// A kernel's texture, buffer or constant-buffer binding of the name at the bind point.
inline ComputeShaderResource ComputeResource(const char* name, int bindPoint)
{
    // Sets the name and the bind point; the other fields stay as ComputeShaderResource's own
    // construction leaves them.
    ComputeShaderResource resource;
    resource.name = Tintcraft::FastPropertyName(name);
    resource.bindPoint = bindPoint;
    return resource;
}

// Each override writes its arguments as one trace line and runs no compute work. Programs and
// constant buffers take their handles from one shared counter, so expected traces depend on
// creation order: a program made first is 1, and two constant buffers made after it are 2 and 3.
class ComputeRecordingDevice : public RecordingGfxDevice
{
public:
    // "1 2 3" of the first count values.
    template<class T>
    static std::string List(unsigned int count, const T* values)
    {
        // The separator goes in front of each value but the first, so { 4, 8 } gives "4 8". A
        // count of 0 gives an empty string without reading values, which may then be null.
        std::string text;
        for (unsigned int i = 0; i < count; ++i)
            text += (i == 0 ? "" : " ") + std::to_string(values[i]);
        return text;
    }

    ComputeProgramHandle CreateComputeProgram(const uint8_t* code, size_t length) override
    {
        // The program code is treated as text of the given length and needs no terminator of its
        // own, since the string copy supplies the one %s reads up to. A zero byte inside the code
        // would end the traced text early.
        Record(Format("CreateComputeProgram %s", std::string((const char*)code, length).c_str()));
        // Incrementing before use makes the first handle 1, so a created program never has a null
        // handle. The pointer is a number in disguise and must not be dereferenced.
        return ComputeProgramHandle(reinterpret_cast<void*>(++m_LastHandle));
    }
    void DestroyComputeProgram(ComputeProgramHandle& program) override
    {
        // The number is read out before Reset, which acts on the caller's own handle because it is
        // passed by reference.
        Record(Format("DestroyComputeProgram %d", (int)reinterpret_cast<uintptr_t>(program.object)));
        program.Reset();
    }
    void CreateComputeConstantBuffers(unsigned int count, const unsigned int* sizes, ConstantBufferHandle* handles) override
    {
        // One line covers the whole batch, and the handles are then numbered in array order.
        Record("CreateComputeConstantBuffers [" + List(count, sizes) + "]");
        for (unsigned int i = 0; i < count; ++i)
            handles[i] = ConstantBufferHandle(reinterpret_cast<void*>(++m_LastHandle));
    }
    void DestroyComputeConstantBuffers(unsigned int count, ConstantBufferHandle* handles) override
    {
        // The handles are only read here; the caller's array keeps its values, unlike the program
        // handle above.
        std::string ids;
        for (unsigned int i = 0; i < count; ++i)
            ids += (i == 0 ? "" : " ") + std::to_string((int)reinterpret_cast<uintptr_t>(handles[i].object));
        Record("DestroyComputeConstantBuffers [" + ids + "]");
    }
    void UpdateComputeConstantBuffers(unsigned int count, ConstantBufferHandle*, unsigned int dirty, size_t dataSize, const uint8_t* data, const unsigned int* sizes, const unsigned int* offsets, const int* bindPoints) override
    {
        // The buffer handles are left out of the trace. The dirty argument is printed as a plain
        // number, and the three lists run in step, one entry per buffer.
        Record(Format("UpdateComputeConstantBuffers %u dirty %u size %d sizes [%s] offsets [%s] binds [%s]", count, dirty, (int)dataSize, List(count, sizes).c_str(), List(count, offsets).c_str(), List(count, bindPoints).c_str()));
        // Copies the bytes, so a test can check them after the caller has reused its memory. Each
        // upload replaces the one before.
        uploaded.assign(data, data + dataSize);
    }
    void UpdateComputeResources(unsigned int textureCount, const TextureID* textures, const int* textureBinds, unsigned int samplerCount, const unsigned int* samplers, unsigned int inCount, const ComputeBufferID* inBuffers, const int* inBinds, unsigned int outCount, const ComputeBufferID* outBuffers, const TextureID* outTextures, const unsigned int* outBinds) override
    {
        // Outputs are three parallel arrays of outCount entries, so a buffer, a texture and a bind
        // point at the same position in their lists belong together.
        Record("UpdateComputeResources textures [" + List(textureCount, textures) + "] at [" + List(textureCount, textureBinds) + "] samplers [" + List(samplerCount, samplers)
            + "] in [" + List(inCount, inBuffers) + "] at [" + List(inCount, inBinds) + "] out buffers [" + List(outCount, outBuffers) + "] textures [" + List(outCount, outTextures)
            + "] at [" + List(outCount, outBinds) + "]");
    }
    void DispatchComputeProgram(ComputeProgramHandle program, unsigned int x, unsigned int y, unsigned int z) override
    {
        Record(Format("DispatchComputeProgram %d %u %u %u", (int)reinterpret_cast<uintptr_t>(program.object), x, y, z));
        // Sampled during the call because the section is a global that may have changed again by
        // the time a test looks. A later dispatch overwrites it, and -1 means none was dispatched.
        sectionAtDispatch = g_CurrentGPUSection;
    }

    // Buffer IDs come from the caller, so they are independent of the handle counter.
    void CreateComputeBuffer(ComputeBufferID id, size_t count, size_t stride, unsigned int flags) override { Record(Format("CreateComputeBuffer %u %d %d %u", id, (int)count, (int)stride, flags)); }
    void DestroyComputeBuffer(ComputeBufferID id) override { Record(Format("DestroyComputeBuffer %u", id)); }
    void FreeComputeBufferID(ComputeBufferID id) override { Record(Format("FreeComputeBufferID %u", id)); }
    void SetComputeBufferData(ComputeBufferID id, const void*, size_t size) override { Record(Format("SetComputeBufferData %u %d", id, (int)size)); }
    // Writes nothing to the destination: the caller's memory keeps what it held before the call.
    void GetComputeBufferData(ComputeBufferID id, void*, size_t size) override { Record(Format("GetComputeBufferData %u %d", id, (int)size)); }
    void CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID dest, unsigned int offset) override { Record(Format("CopyComputeBufferCount %u %u %u", source, dest, offset)); }

    // The bytes of the last constant-buffer upload.
    std::vector<uint8_t> uploaded;
    // The GPU profiling section while the last program ran.
    int sectionAtDispatch = -1;

private:
    uintptr_t m_LastHandle = 0;
};

class ComputeFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        // A full copy taken before the next line alters the global caps; TearDown assigns it back,
        // so the change doesn't reach other tests.
        m_SavedCaps = GetGraphicsCaps();
        GetGraphicsCaps().hasComputeShader = true;
        SetGfxDevice(&device);
        // The order matters: the object registry is rebuilt first, then the classes are
        // registered, then initialised. NewComputeShader creates its objects on top of this.
        BaseObjectManager::StaticDestroy();
        BaseObjectManager::StaticInitialize();
        RegisterAllClasses();
        Object::InitializeAllClasses();
    }
    void TearDown() override
    {
        // Shaders go while the recording device is still set, so device calls made by their
        // destruction reach it.
        for (ComputeShader* shader : m_Shaders)
            DestroySingleObject(shader);
        // The device is a member and dies with the fixture, so the global pointer must be cleared
        // first or it would dangle.
        SetGfxDevice(nullptr);
        GetGraphicsCaps() = m_SavedCaps;
    }

    // An empty shader with an instance ID, destroyed with the test.
    ComputeShader* NewComputeShader()
    {
        ComputeShader* shader = CreateObjectFromCode<ComputeShader>();
        shader->SetName("Test/Compute");
        m_Shaders.push_back(shader);
        return shader;
    }

    // Destroys a shader inside the test body, so that the trace can be checked there. The shader
    // must come from NewComputeShader and still be listed, as erase needs a found element. Taking
    // it off the list keeps TearDown from destroying it a second time.
    void DestroyComputeShader(ComputeShader* shader)
    {
        m_Shaders.erase(std::find(m_Shaders.begin(), m_Shaders.end(), shader));
        DestroySingleObject(shader);
    }

    ComputeRecordingDevice device;

private:
    GraphicsCaps m_SavedCaps;
    std::vector<ComputeShader*> m_Shaders;
};
