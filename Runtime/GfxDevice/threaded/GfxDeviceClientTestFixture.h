// Test support of the client device: a recording real device made by the client's factory, and a
// fixture that creates the client in any of its modes over it. The device also makes programs
// from small test texts, records the constant values each stage is given, and makes timer
// queries whose results a test scripts.
#pragma once

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/SubProgram.h"
#include "Runtime/GfxDevice/threaded/GfxCommandRecordingDevice.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Word.h"
#include "Tests/Framework/TestLogCapture.h"

namespace
{
inline std::string ThreadTag()
{
    if (Thread::CurrentThreadIsMainThread())
        return "main";
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof(name));
    return name;
}

inline Matrix4x4f Scaled(float scale)
{
    Matrix4x4f matrix;
    matrix.SetIdentity();
    matrix.Get(0, 0) = scale;
    matrix.Get(1, 1) = scale;
    return matrix;
}

// A program of the kind its text names.
class ClientTestGpuProgram : public GpuProgram
{
public:
    explicit ClientTestGpuProgram(int kind) { m_ImplType = (ShaderImplType)kind; }
    void ApplyGpuProgram(const GpuProgramParameters&, const uint8_t*) override {}
    // Whatever the capabilities say: the test device runs every kind.
    bool IsSupported() const override { return true; }
};

// A real query whose answers the test decides: ready at once with 100 x its number, ready only
// after some polls that do not wait, or never (its frame never ends).
class ScriptedTimerQuery : public GfxTimerQuery
{
public:
    ScriptedTimerQuery(std::vector<std::string>& trace, int number) : m_Trace(trace), m_Number(number), elapsed(100u * (unsigned)number) {}

    void Measure() override { m_Trace.push_back(Format("Query%d Measure", m_Number)); }
    uint64_t GetElapsed(unsigned int flags) override
    {
        m_Trace.push_back(Format("Query%d GetElapsed %u", m_Number, flags));
        if (neverReady.load())
            return ~(uint64_t)0;
        // As the OpenGL query: flag bit 1 waits for the GPU.
        if ((flags & 2) == 0 && notReadyPolls.load() > 0)
        {
            notReadyPolls.fetch_sub(1);
            return ~(uint64_t)0;
        }
        return elapsed;
    }
    int GetNumber() const { return m_Number; }

    std::atomic<int> notReadyPolls { 0 };
    std::atomic<bool> neverReady { false };

private:
    std::vector<std::string>& m_Trace;
    int m_Number;

public:
    const uint64_t elapsed;
};

// The real device: tells which thread it is called on where that matters, and reads the
// caller's skin data when it is given.
class ClientTestDevice : public CommandRecordingDevice
{
public:
    explicit ClientTestDevice(std::vector<std::string>* sharedTrace) : CommandRecordingDevice(sharedTrace)
    {
        // Shader values are prepared for it, as for the real devices.
        m_IsThreadable = true;
        SetBackBufferColorSurface(&backColor);
        SetBackBufferDepthSurface(&backDepth);
    }
    ~ClientTestDevice() override { Record("Destroyed@" + ThreadTag()); }

    void OnDeviceCreated(bool renderThread) override { Record(Format("OnDeviceCreated %d@%s", renderThread ? 1 : 0, ThreadTag().c_str())); }
    void AcquireThreadOwnership() override { Record("AcquireThreadOwnership@" + ThreadTag()); }
    void ReleaseThreadOwnership() override { Record("ReleaseThreadOwnership@" + ThreadTag()); }
    void UpdateSkinSourceData(GPUSkinningInfo*, const void* vertices, const BoneInfluence*, bool dirty) override
    {
        // Slow on purpose: a caller that did not wait would have changed its buffer by now.
        Thread::Sleep(0.005);
        Record(Format("UpdateSkinSourceData %u %d", *static_cast<const uint8_t*>(vertices), dirty ? 1 : 0));
    }

    // The text: "kind <n>" followed by "float|vector|matrix|texture|buffer <name> <index>" lines.
    GpuProgram* CreateGpuProgram(const std::string& source, CreateGpuProgramOutput& output) override
    {
        std::istringstream lines(source);
        std::string word, name;
        int kind = 0, index = 0;
        lines >> word >> kind;
        GpuProgramParameters& params = output.CreateParams();
        while (lines >> word >> name >> index)
        {
            if (word == "float" || word == "vector")
                params.AddVectorParam(index, kShaderParamFloat, word == "float" ? 1 : 4, name.c_str(), 0, output.names);
            else if (word == "matrix")
                params.AddMatrixParam(index, name.c_str(), 4, 4, 0, output.names);
            else if (word == "texture")
                params.AddTextureParam(index, index, name.c_str(), kTexDim2D, output.names);
            else if (word == "buffer")
                params.AddBufferParam(index, name.c_str(), output.names);
        }
        Record(Format("CreateGpuProgram kind %d", kind));
        return KORVA_NEW(ClientTestGpuProgram, kMemShader)(kind);
    }
    void CreateShaderParameters(Tintcraft::SubProgram* program, FogMode fog) override
    {
        Record(Format("CreateShaderParameters %d", (int)fog));
        if (GpuProgramParameters* params = program->GetParams(fog))
            params->MakeReady();
    }
    void DestroySubProgram(Tintcraft::SubProgram* program) override
    {
        Record("DestroySubProgram");
        KORVA_DELETE(program, kMemShader);
    }
    // One line with every stage's program kind and values, read as its parameter list lays them out.
    void SetShadersThreadable(GpuProgram* programs[kShaderTypeCount], const GpuProgramParameters* params[kShaderTypeCount], const uint8_t* const buffers[kShaderTypeCount]) override
    {
        std::string line = "SetShaders";
        for (int stage = 0; stage < kShaderTypeCount; ++stage)
        {
            if (programs[stage] == nullptr)
                continue;
            line += Format(" [%d k%d", stage, (int)programs[stage]->GetImplType());
            if (params[stage] != nullptr && buffers[stage] != nullptr)
                line += DescribeValues(*params[stage], buffers[stage]);
            line += "]";
        }
        Record(line);
    }

    // Queries made by CreateTimerQuery, numbered from 1; they outlive their deletion.
    ScriptedTimerQuery& Query(int number) { return *m_Queries[(size_t)number - 1]; }
    GfxTimerQuery* CreateTimerQuery() override
    {
        m_Queries.push_back(std::make_unique<ScriptedTimerQuery>(trace, (int)m_Queries.size() + 1));
        Record(Format("CreateTimerQuery Query%d", (int)m_Queries.size()));
        return m_Queries.back().get();
    }
    void DeleteTimerQuery(GfxTimerQuery* query) override
    {
        Record(Format("DeleteTimerQuery Query%d", query != nullptr ? static_cast<ScriptedTimerQuery*>(query)->GetNumber() : 0));
    }

    static std::string DescribeValues(const GpuProgramParameters& params, const uint8_t* values)
    {
        std::string text;
        for (const GpuProgramParameters::ValueParameter& param : params.GetValueParamsInBufferOrder())
        {
            if (param.m_RowCount == 1 && param.m_ArraySize <= 1)
            {
                float floats[4];
                memcpy(floats, values, sizeof(floats));
                text += Format(" %s=%s", param.m_Name.GetName(), gfxtest::Floats(floats, param.m_ColCount).c_str());
                values += GpuProgramParameters::kVectorValueSize;
                continue;
            }
            int32_t count;
            memcpy(&count, values, sizeof(count));
            std::vector<float> floats((size_t)count);
            memcpy(floats.data(), values + 4, sizeof(float) * (size_t)count);
            text += Format(" %s=%d:%s", param.m_Name.GetName(), count, gfxtest::Floats(floats.data(), count).c_str());
            values += 4 + sizeof(float) * (size_t)count;
        }
        for (const GpuProgramParameters::TextureParameter& param : params.GetTextureParams())
        {
            TexEnvData data;
            memcpy(&data, values, sizeof(data));
            text += Format(" %s=tex%d/%x/%s", param.m_Name.GetName(), (int)data.textureID, (unsigned)data.flags, gfxtest::Floats(data.matrix, 16).c_str());
            values += GpuProgramParameters::kTextureValueSize;
        }
        for (const GpuProgramParameters::BufferParameter& param : params.GetBufferParams())
        {
            ComputeBufferID buffer;
            memcpy(&buffer, values, sizeof(buffer));
            text += Format(" %s=buf%u", param.m_Name.GetName(), (unsigned)buffer);
            values += GpuProgramParameters::kBufferValueSize;
        }
        return text;
    }

private:
    std::vector<std::unique_ptr<ScriptedTimerQuery>> m_Queries;
};

std::vector<std::string>* gClientTestTrace = nullptr;
VBO* gClientTestVBO = nullptr;

inline GfxDevice* MakeClientTestDevice(GfxDeviceRenderer, bool)
{
    ClientTestDevice* device = KORVA_NEW(ClientTestDevice, kMemGfxThread)(gClientTestTrace);
    device->createdVBO = gClientTestVBO;
    return device;
}

class GfxDeviceClientTest : public testing::Test
{
public:
    void SetUp() override
    {
        gClientTestTrace = &trace;
        gClientTestVBO = &vbo;
        SetRealGfxDeviceFactory(MakeClientTestDevice);
    }
    void TearDown() override
    {
        Destroy();
        SetRealGfxDeviceFactory(nullptr);
        SetGfxThreadingMode(kGfxThreadingModeDirect);
        gClientTestTrace = nullptr;
        gClientTestVBO = nullptr;
    }

    GfxDevice* Create(unsigned int flags, GfxDeviceRenderer renderer = kGfxRendererOpenGL)
    {
        device = CreateClientGfxDevice(renderer, flags, 0, nullptr);
        direct = (flags & kGfxCreateNoClient) != 0;
        if (device != nullptr)
            SetGfxDevice(device);
        return device;
    }
    GfxDeviceClient& Client() { return *static_cast<GfxDeviceClient*>(device); }
    // The device behind the client, or the device itself in the direct mode.
    ClientTestDevice& Real() { return *static_cast<ClientTestDevice*>(direct ? device : static_cast<GfxDevice*>(Client().GetRealDevice())); }
    void Destroy()
    {
        if (device == nullptr)
            return;
        SetGfxDevice(nullptr);
        if (direct)
            KORVA_DELETE(device, kMemGfxThread);
        else
            KORVA_DELETE(device, kMemGfxDevice);
        device = nullptr;
    }
    // The lines since the last call; the worker must have run everything (a call that waits).
    std::vector<std::string> Take()
    {
        std::vector<std::string> lines;
        lines.swap(trace);
        return lines;
    }
    std::vector<std::string> Sync()
    {
        device->FinishRendering();
        return Take();
    }
    // Sync without the FinishRendering line.
    std::vector<std::string> Drain()
    {
        std::vector<std::string> lines = Sync();
        if (!lines.empty() && lines.back() == "FinishRendering")
            lines.pop_back();
        return lines;
    }

    std::vector<std::string> trace;
    CommandRecordingVBO vbo { trace, "vbo" };
    GfxDevice* device = nullptr;
    bool direct = false;
    TestLogCapture log;
};

// The client's modes, for tests that hold in all of them.
struct ClientMode
{
    const char* name;
    unsigned int flags;
};
const ClientMode kAllClientModes[] = {
    { "direct", kGfxCreateNoClient },
    { "client without thread", 0 },
    { "threaded client", kGfxCreateThreaded },
    { "threaded client pumped by its host", kGfxCreateThreaded | kGfxCreateWorkerWithoutThread },
};
}
