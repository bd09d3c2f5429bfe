// Recording display lists on the client device: the recording's own stream and context, the four
// recorded operations whose values may change before a later call (each value that comes from a
// global property, a built-in value or a default gets a patch record), and the end of a
// recording, which makes the list, plays it once and hands it out unless it cannot be replayed.
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include <cstddef>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/ShaderStateValues.h"
#include "Runtime/Utilities/LogAssert.h"

static_assert(sizeof(GfxFogParams) == 32 && offsetof(GfxFogParams, color) == 4 && offsetof(GfxFogParams, start) == 20 && offsetof(GfxFogParams, end) == 24 && offsetof(GfxFogParams, density) == 28,
    "a recorded fog record is patched at the offsets of its fields");

namespace gfxrecording
{
// The recorded SetMaterial: four colours and the shininess.
const size_t kMaterialBytes = 4 * 16 + 4;
}

using namespace gfxrecording;

bool GfxDeviceClient::BeginRecording()
{
    // The contexts hold one recording: a second one would write past them.
    if (m_RecordDepth >= m_MaxCallDepth)
    {
        ErrorString("BeginRecording: a display list is being recorded already; it must end before another one begins");
        return false;
    }
    const DisplayListContext& previous = *m_CurrentContext;
    ++m_RecordDepth;
    m_IsRecording = true;
    DisplayListContext& context = m_DisplayListStack[m_RecordDepth];
    context.Reset();
    memcpy(context.shadersActive, previous.shadersActive, sizeof(context.shadersActive));
    m_CurrentContext = &context;
    m_CommandQueue = &context.commandQueue;
    m_Serialize = true;
    return true;
}

bool GfxDeviceClient::EndRecording(GfxDisplayList** outDisplayList)
{
    if (outDisplayList != nullptr)
        *outDisplayList = nullptr;
    if (m_RecordDepth <= 0)
    {
        ErrorString("EndRecording without BeginRecording: no display list is made");
        return false;
    }
    DisplayListContext& context = *m_CurrentContext;
    WriteCommand(kGfxCmd_DisplayList_End);
    const bool failed = context.recordFailed;
    ThreadedDisplayList* list = KORVA_NEW(ThreadedDisplayList, kMemGfxDevice)(this, context.commandQueue.GetBuffer(), context.commandQueue.GetCurrentSize(), context);
    context.Reset();

    --m_RecordDepth;
    m_IsRecording = m_RecordDepth > 0;
    // While the main thread holds the device its calls stay direct until it gives it back.
    m_Serialize = m_RecordDepth > 0 || SendsToWorker();
    m_CurrentContext = &m_DisplayListStack[m_RecordDepth];
    m_CommandQueue = &m_CurrentContext->commandQueue;

    // The recorded work takes effect now, also when the list cannot be kept.
    list->Call();
    if (failed || outDisplayList == nullptr)
    {
        list->Release();
        return !failed;
    }
    *outDisplayList = list;
    return true;
}

void GfxDeviceClient::UpdateShadersActive(const bool active[kShaderTypeCount])
{
    memcpy(m_CurrentContext->shadersActive, active, sizeof(m_CurrentContext->shadersActive));
}

void GfxDeviceClient::RecordSetColor(const Tintcraft::VectorVal& color, const Tintcraft::PropertySheet* props)
{
    if (m_RecordDepth == 0)
    {
        const Vector4f value = color.Get(props);
        SetColor(&value.x);
        return;
    }
    WriteCommand(kGfxCmd_SetColor);
    float* values = static_cast<float*>(m_CommandQueue->GetWriteDataPointer(4 * sizeof(float), 4));
    if (values != nullptr)
        m_CurrentContext->patchInfo.AddPatchableVector(color, values, static_cast<const uint8_t*>(m_CommandQueue->GetBuffer()), props);
}

void GfxDeviceClient::RecordSetMaterial(const Tintcraft::VectorVal& ambient, const Tintcraft::VectorVal& diffuse, const Tintcraft::VectorVal& specular, const Tintcraft::VectorVal& emissive, const Tintcraft::FloatVal& shininess, const Tintcraft::PropertySheet* props)
{
    if (m_RecordDepth == 0)
    {
        const Vector4f values[4] = { ambient.Get(props), diffuse.Get(props), specular.Get(props), emissive.Get(props) };
        SetMaterial(&values[0].x, &values[1].x, &values[2].x, &values[3].x, shininess.Get(props));
        return;
    }
    WriteCommand(kGfxCmd_SetMaterial);
    float* values = static_cast<float*>(m_CommandQueue->GetWriteDataPointer(kMaterialBytes, 4));
    if (values == nullptr)
        return;
    const uint8_t* start = static_cast<const uint8_t*>(m_CommandQueue->GetBuffer());
    GfxPatchInfo& patches = m_CurrentContext->patchInfo;
    patches.AddPatchableVector(ambient, values + 0, start, props);
    patches.AddPatchableVector(diffuse, values + 4, start, props);
    patches.AddPatchableVector(specular, values + 8, start, props);
    patches.AddPatchableVector(emissive, values + 12, start, props);
    patches.AddPatchableFloat(shininess, values + 16, start, props);
}

void GfxDeviceClient::RecordEnableFog(FogMode fogMode, const Tintcraft::FloatVal& fogStart, const Tintcraft::FloatVal& fogEnd, const Tintcraft::FloatVal& fogDensity, const Tintcraft::VectorVal& fogColor, const Tintcraft::PropertySheet* props)
{
    if (m_RecordDepth == 0)
    {
        GfxFogParams fog;
        fog.mode = fogMode;
        fog.color = fogColor.Get(props);
        fog.start = fogStart.Get(props);
        fog.end = fogEnd.Get(props);
        fog.density = fogDensity.Get(props);
        EnableFog(fog);
        return;
    }
    WriteCommand(kGfxCmd_EnableFog);
    uint8_t* record = static_cast<uint8_t*>(m_CommandQueue->GetWriteDataPointer(sizeof(GfxFogParams), alignof(GfxFogParams)));
    if (record == nullptr)
        return;
    const uint8_t* start = static_cast<const uint8_t*>(m_CommandQueue->GetBuffer());
    m_CurrentContext->fogParamsOffset = (int)(record - start);
    const int32_t mode = (int32_t)fogMode;
    memcpy(record, &mode, sizeof(mode));
    GfxPatchInfo& patches = m_CurrentContext->patchInfo;
    patches.AddPatchableVector(fogColor, reinterpret_cast<float*>(record + offsetof(GfxFogParams, color)), start, props);
    patches.AddPatchableFloat(fogStart, reinterpret_cast<float*>(record + offsetof(GfxFogParams, start)), start, props);
    patches.AddPatchableFloat(fogEnd, reinterpret_cast<float*>(record + offsetof(GfxFogParams, end)), start, props);
    patches.AddPatchableFloat(fogDensity, reinterpret_cast<float*>(record + offsetof(GfxFogParams, density)), start, props);
    // The mirror holds the fog as it is now, as after EnableFog.
    memcpy(&m_FogParams, record, sizeof(m_FogParams));
}

void GfxDeviceClient::RecordSetBlendState(const DeviceBlendState* state, const Tintcraft::FloatVal& alphaRef, const Tintcraft::PropertySheet* props)
{
    if (m_RecordDepth == 0)
    {
        SetBlendState(state, alphaRef.Get(props));
        return;
    }
    WriteCommand(kGfxCmd_SetBlendState);
    Write(reinterpret_cast<const ClientDeviceBlendState*>(state));
    float* value = static_cast<float*>(m_CommandQueue->GetWriteDataPointer(sizeof(float), 4));
    if (value != nullptr)
        m_CurrentContext->patchInfo.AddPatchableFloat(alphaRef, value, static_cast<const uint8_t*>(m_CommandQueue->GetBuffer()), props);
}
