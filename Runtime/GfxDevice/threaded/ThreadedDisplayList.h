// ThreadedDisplayList: a recorded block of graphics commands of the client device, replayed by
// the worker from a read-only stream. Values that may change after recording (global properties,
// built-in values, defaults) have patch records; at every call their current values are read on
// the main thread and either sent behind the call for the worker to patch its copy, or written
// into the copy at once when the list is played on the main thread. DisplayListContext is one
// level of command writing of the client: the main stream, or a recording in progress.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GfxDisplayList.h"
#include "Runtime/GfxDevice/GfxPatchInfo.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

class GfxDeviceClient;
class ThreadedDisplayList;

struct DisplayListContext
{
    // What the recorded work did with the fog: not touched, disabled, or (0 and above) the
    // offset of the fog record it set.
    enum { kFogUntouched = -1, kFogDisabled = -2 };

    DisplayListContext();
    ~DisplayListContext();
    // Ready for the next recording at this level: the stream is emptied, its memory kept.
    void Reset();

    ThreadedStreamBuffer commandQueue;
    GfxPatchInfo patchInfo;
    bool shadersActive[kShaderTypeCount] = {};
    bool hasSetShaders = false;
    // Something was recorded that cannot be replayed: the recording is dropped.
    bool recordFailed = false;
    int fogParamsOffset = kFogUntouched;
    // Lists the recording calls, with the reference each call took; the new list keeps them.
    dynamic_array<ThreadedDisplayList*> calledLists;
};

class ThreadedDisplayList : public GfxDisplayList
{
public:
    // Recorded bytes and the patches whose offsets point into them.
    struct PatchableData
    {
        PatchableData();

        bool IsEmpty() const { return buffer.empty(); }
        // Drops patches that do not lie inside the bytes, and sizes the matrix patches from the
        // value counts recorded in front of them.
        void CheckPatches();
        // The current values in patch order, each at the next multiple of 4 bytes.
        void WriteParameters(ThreadedStreamBuffer& stream) const;
        // The current values written into the bytes at the patches' offsets.
        void PatchImmediate();
        // The values WriteParameters sent, read in the same order into the bytes.
        void Patch(ThreadedStreamBuffer& stream);

        dynamic_array<uint8_t> buffer;
        GfxPatchInfo patchInfo;
        // Bytes of each matrix patch: 64, fewer where the recorded array is shorter.
        dynamic_array<uint8_t> valueBytes;
    };

    // Copies the recorded commands and the context's patches, shader stages and fog; the
    // caller holds the first reference and the calls the recording made pass to the list.
    ThreadedDisplayList(GfxDeviceClient* client, const void* data, size_t size, DisplayListContext& context);
    // A list of commands without patches and without effects on the client.
    ThreadedDisplayList(const void* data, size_t size);

    void Call() override;
    // The worker met the list's call: the patch values follow it in the stream.
    void Patch(ThreadedStreamBuffer& stream);
    // The client's mirror as if the recorded work had been applied: fog and shader stages.
    void UpdateClientDevice(GfxDeviceClient& client);

    const void* GetData() const { return m_ListData.buffer.data(); }
    size_t GetSize() const { return m_ListData.buffer.size(); }
    const PatchableData& GetListData() const { return m_ListData; }
    const PatchableData& GetClientData() const { return m_ClientData; }

private:
    ~ThreadedDisplayList() override;
    // Appends `size` recorded bytes at `offset` to the client data with the patches inside
    // them; returns where they start there.
    size_t CopyClientData(size_t offset, size_t size);

    GfxDeviceClient* m_Client = nullptr;
    PatchableData m_ListData;
    PatchableData m_ClientData;
    bool m_HasSetShaders = false;
    bool m_ShadersActive[kShaderTypeCount] = {};
    int m_FogParamsOffset = DisplayListContext::kFogUntouched;
    dynamic_array<ThreadedDisplayList*> m_CalledLists;
};
