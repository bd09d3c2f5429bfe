// ProfilerConnection: the profiler's use of the player connection. It follows which peer is the
// profiler's audience (the newest connection, or the last one that enabled the profiler), sends
// it every finished frame, and lets it switch the profiler on and off.
#pragma once

#include <cstdint>

class ProfilerFrameData;

class ProfilerConnection
{
public:
    // No connection carries this guid, so what is addressed to it goes nowhere.
    static constexpr uint32_t ms_EditorGuid = 0xFFFFFFFFu;
    // Frames of more words are not sent.
    static constexpr uint32_t kMaxFrameWords = 0x1FFFF;

    static void Initialize();
    static void Cleanup();
    static ProfilerConnection* Get() { return ms_Instance; }

    void PrepareConnections();
    void RemoveConnections();

    // Called by the profiler, under its frames lock, for every frame it sends.
    void SendFrameDataToEditor(const ProfilerFrameData& frame);
    // Sends an already serialised frame record as message 32, unless it is too large.
    void SendFrameRecord(const int* words, uint32_t wordCount);

    uint32_t GetConnectedProfiler() const { return m_ConnectedProfiler; }

    static void HandleConnectionMessage(uint32_t guid);
    static void EnableProfilerMessage(const void* data, uint32_t size, uint32_t senderGuid);
    static void GetObjectMemoryProfile(const void* data, uint32_t size, uint32_t senderGuid);
    static void HandleCaptureHeapshotMessage(const void* data, uint32_t size, uint32_t senderGuid);

private:
    static ProfilerConnection* ms_Instance;

    uint32_t m_ConnectedProfiler = ms_EditorGuid;
};
