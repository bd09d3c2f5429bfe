// The profiler singleton: begins and ends profiler frames from the player loop, keeps the list
// of per-thread recorders, decides whether a finished frame is kept, and keeps the two most
// recent frames, which it logs and hands on.
#pragma once

#include <cstdint>
#include <cstdio>
#include <mutex>

#include "Runtime/Containers/KorvaString.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Profiler/TimeHelper.h"
#include "Runtime/Threads/Thread.h"

class KorvaProfilerPerThread;
class ProfilerFrameData;
struct DebugStats;

enum
{
    kProfilerFrameMagic = 0x20122123,
    kProfilerFrameEndMagic = (int)0xAFAFAFAF,
    // Bit 31 of the end-of-frame value: the frame was kept and separate threads save into it.
    kProfilerFrameKeptBit = (int)0x80000000
};

class KorvaProfiler
{
public:
    static KorvaProfiler* ms_Instance;
    static KorvaProfiler* Get() { return ms_Instance; }

    // Creates the singleton and the calling thread's "Main Thread" recorder.
    static void Initialize();
    static void Cleanup();

    // The player loop calls RecordPreviousFrame and then StartNewFrame once per pass.
    // StartNewFrame returns whether a profiler frame is being recorded.
    static bool StartNewFrame(int mode);
    static void RecordPreviousFrame(int mode);
    // Gives back every timer query before the graphics device goes away.
    static void CleanupGfx();
    // After a script domain reload: every recorder forgets its script method descriptions.
    void CleanupMonoMethodCaches();
    // The script runtime's events for the next mode: method enter and leave only in deep mode.
    void SetupProfilerEvents();

    void BeginFrame();
    void EndFrame();
    void SetIsActive(bool active);
    // Takes effect at the next frame begin.
    void SetEnabled(bool enabled);
    bool GetEnabled() const;
    void StartProfilingMode(int mode);
    void EndProfilingMode(int mode);

    void AddPerThreadProfiler(KorvaProfilerPerThread* recorder);
    void RemovePerThreadProfiler(KorvaProfilerPerThread* recorder);
    void ClearPendingFrames();
    void GetDebugStats(DebugStats& stats);

    // Separate threads begin and end frames of their own; each acts on the calling thread's
    // recorder under the threads lock.
    void BeginFrameSeparateThread(int mode);
    void EndFrameSeparateThread(uint32_t frameValue);
    void SetActiveSeparateThread(bool active);
    void DisableSamplingSeparateThread();

    // The frame log: a text line per sent frame at the path, frame records at the path + ".data".
    void SetLogPath(const KorvaStr& path);
    const KorvaStr& GetLogPath() const { return m_LogPath; }
    void SetBinaryLogEnabled(bool enabled) { m_BinaryLogEnabled = enabled; }
    bool GetBinaryLogEnabled() const { return m_BinaryLogEnabled; }
    void LogFrame(const ProfilerFrameData& frame);
    void AddFramesFromFile(const KorvaStr&) {}

    // The whole frame record: byte-order word, magic, reserved words, body, end magic.
    static void SerializeFrameData(const ProfilerFrameData& frame, dynamic_array<int>& out);
    // Reads a frame record from untrusted bytes. False (logged) when the magic is wrong or the
    // record is short or malformed; the frame is then unchanged.
    static bool DeserializeFrameData(ProfilerFrameData& frame, const void* bytes, size_t byteCount);

    // [0] the frame filled most recently, [1] the one before it; null until made.
    const ProfilerFrameData* GetFrame(int index) const { return index == 0 || index == 1 ? m_Frames[index] : nullptr; }
    // The last end-of-frame value: the kept frame's ID with bit 31, or 0 for a skipped frame.
    uint32_t GetEndFrameValue() const { return m_EndFrameValue; }
    int GetThreadCount() const { return m_ThreadCount; }
    int GetMode() const { return m_ProfilerMode; }
    Thread::ThreadID GetMainThread() const { return m_MainThread; }
    bool IsActive() const { return m_IsActive; }

    KorvaProfiler();
    ~KorvaProfiler();
    KorvaProfiler(const KorvaProfiler&) = delete;
    KorvaProfiler& operator=(const KorvaProfiler&) = delete;

private:
    void CloseLogFiles();

    bool m_EnabledThisFrame = false;
    bool m_FrameStarted = false;
    bool m_IsActive = false;
    int m_ActiveCount = 0;
    ProfilerFrameData* m_Frames[2] = {nullptr, nullptr};
    int m_ProfilerMode;
    int m_NextMode;
    Thread::ThreadID m_MainThread;
    ABSOLUTE_TIME m_FrameStart = 0;
    uint64_t m_ActiveTimeNS = 0;
    ABSOLUTE_TIME m_ActiveSince = 0;
    uint32_t m_EndFrameValue = 0;

    KorvaProfilerPerThread* m_FirstThread = nullptr;
    KorvaProfilerPerThread* m_LastThread = nullptr;
    // May be held while m_FramesLock is taken, never the other way round.
    std::mutex m_ThreadsLock;
    int m_ThreadCount = 0;
    std::mutex m_FramesLock;
    int m_FrameCounter = 1;

    KorvaStr m_LogPath;
    int m_LoggedFrameCount = 0;
    bool m_BinaryLogEnabled = false;
    FILE* m_TextLog = nullptr;
    FILE* m_BinaryLog = nullptr;
};
