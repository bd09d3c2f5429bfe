// Frame begin and end, activation and the thread list of the profiler singleton, the frame
// record's outer words, and the frame log.
#include "Runtime/Profiler/KorvaProfiler.h"

#include "Runtime/Network/PlayerCommunicator/ProfilerConnection.h"
#include "Runtime/Profiler/GPUProfiler.h"
#include "Runtime/Profiler/MonoProfilerHooks.h"
#include "Runtime/Profiler/PerThreadProfiler.h"
#include "Runtime/Profiler/ProfilerFrameData.h"
#include "Runtime/Profiler/ProfilerStats.h"
#include "Runtime/Profiler/SerializationUtility.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <cstring>

// Drives the recorders of the threads through each frame and keeps the two newest finished frames.
// The player loop calls RecordPreviousFrame and then StartNewFrame, so each pass closes the frame
// that the pass before it opened. Finished data goes into m_Frames[0], moves to m_Frames[1] one
// kept frame later, and is logged and sent one kept frame after that, which gives GPU results time
// to arrive. m_ThreadsLock guards the recorder list and m_FramesLock the two frames; where both
// are held, m_ThreadsLock is taken first. Mode changes wait in m_NextMode until a frame starts.
KorvaProfiler* KorvaProfiler::ms_Instance = nullptr;

namespace
{
// What the graphics device hears of the profiler's frames; its threaded form passes them on to
// the render thread, which calls the matching separate-thread operation.
enum GfxProfileControl
{
    kGfxProfBeginFrame = 0,
    kGfxProfEndFrame = 1,
    kGfxProfDisableSampling = 2,
    kGfxProfSetActive = 3
};

void ProfileControl(GfxProfileControl, unsigned)
{
    // The graphics device and the job scheduler take these once they exist; until then no
    // separate thread records, so there is nobody to tell.
}

const char* FramerateRating(float framesPerSecond)
{
    // Each bound belongs to the rating above it: exactly 10 is "Low" and exactly 25 is "Good".
    if (framesPerSecond < 10.0f)
        return "Very Low";
    if (framesPerSecond < 20.0f)
        return "Low";
    if (framesPerSecond < 25.0f)
        return "Okay";
    if (framesPerSecond < 40.0f)
        return "Good";
    return "Very Good";
}

void WriteToLog(FILE* file, const void* data, size_t size)
{
    // A null file and a short write are both only reported; the caller carries on.
    if (file == nullptr || fwrite(data, 1, size, file) != size)
        ErrorString("Writing failed because the file was not opened");
}
}

KorvaProfiler::KorvaProfiler()
    : m_ProfilerMode(kProfilerGame), m_NextMode(kProfilerGame), m_MainThread(Thread::GetCurrentThreadID())
{
}

KorvaProfiler::~KorvaProfiler()
{
    // An empty path closes both log files and opens none.
    SetLogPath(KorvaStr());
    ClearPendingFrames();
    // Recorders of other threads outlive the profiler; they no longer belong to a list.
    std::lock_guard<std::mutex> lock(m_ThreadsLock);
    for (KorvaProfilerPerThread* recorder = m_FirstThread; recorder != nullptr;)
    {
        // The link is read before it is cleared, or the walk would end at the first recorder.
        KorvaProfilerPerThread* next = recorder->m_NextThread;
        recorder->m_PreviousThread = recorder->m_NextThread = nullptr;
        recorder->m_Owner = nullptr;
        recorder = next;
    }
    m_FirstThread = m_LastThread = nullptr;
    m_ThreadCount = 0;
}

void KorvaProfiler::Initialize()
{
    if (ms_Instance != nullptr)
        return;
    // Registered as the allocation root "Profiler" once the memory profiler keeps roots.
    ms_Instance = KORVA_NEW(KorvaProfiler, kMemProfiler)();
    KorvaProfilerPerThread::Initialize("Main Thread", false);
}

void KorvaProfiler::Cleanup()
{
    KorvaProfilerPerThread::Cleanup();
    KORVA_DELETE(ms_Instance, kMemProfiler);
}

void KorvaProfiler::AddPerThreadProfiler(KorvaProfilerPerThread* recorder)
{
    std::lock_guard<std::mutex> lock(m_ThreadsLock);
    recorder->m_Owner = this;
    // Recorders join at the tail, so the one added first keeps position 0 while it stays in the
    // list. EndFrame depends on that: position 0 decides whether a frame is kept and holds the GPU
    // samples.
    recorder->m_PreviousThread = m_LastThread;
    recorder->m_NextThread = nullptr;
    if (m_LastThread != nullptr)
        m_LastThread->m_NextThread = recorder;
    else
        m_FirstThread = recorder;
    m_LastThread = recorder;
    ++m_ThreadCount;
}

void KorvaProfiler::RemovePerThreadProfiler(KorvaProfilerPerThread* recorder)
{
    std::lock_guard<std::mutex> lock(m_ThreadsLock);
    // Covers a recorder that was already removed or that the destructor has detached; unlinking it
    // again would corrupt the list ends and the count.
    if (recorder->m_Owner != this)
        return;
    if (recorder->m_PreviousThread != nullptr)
        recorder->m_PreviousThread->m_NextThread = recorder->m_NextThread;
    else
        m_FirstThread = recorder->m_NextThread;
    if (recorder->m_NextThread != nullptr)
        recorder->m_NextThread->m_PreviousThread = recorder->m_PreviousThread;
    else
        m_LastThread = recorder->m_PreviousThread;
    recorder->m_PreviousThread = recorder->m_NextThread = nullptr;
    recorder->m_Owner = nullptr;
    --m_ThreadCount;
}

bool KorvaProfiler::StartNewFrame(int mode)
{
    KorvaProfiler* profiler = ms_Instance;
    if (profiler == nullptr)
        return false;
    profiler->m_ProfilerMode = profiler->m_NextMode;
    // With profiling off no frame is opened, and the result tells whether an earlier one is still
    // waiting for RecordPreviousFrame.
    if ((profiler->m_ProfilerMode & kProfilerEnabled) == 0)
        return profiler->m_FrameStarted;
    // BeginFrame has to come before the activation: it sets m_EnabledThisFrame, without which
    // SetIsActive returns early, and it clears m_IsActive.
    profiler->BeginFrame();
    if (profiler->m_ProfilerMode & mode)
        profiler->SetIsActive(true);
    GPUProfiler::BeginFrame();
    profiler->m_FrameStarted = true;
    return true;
}

void KorvaProfiler::RecordPreviousFrame(int mode)
{
    KorvaProfiler* profiler = ms_Instance;
    if (profiler == nullptr || !profiler->m_FrameStarted)
        return;
    // The closing GPU sample is taken while the recorder is still active, since GPUTimeSample
    // ignores an inactive one. The mode passed here has to match the one given to StartNewFrame,
    // or the activation count does not return to 0.
    GPUProfiler::EndFrame();
    if (profiler->m_ProfilerMode & mode)
        profiler->SetIsActive(false);
    profiler->EndFrame();
    profiler->m_FrameStarted = false;
}

void KorvaProfiler::BeginFrame()
{
    ProfileControl(kGfxProfDisableSampling, 0);
    m_ProfilerMode = m_NextMode;
    m_EnabledThisFrame = (m_ProfilerMode & kProfilerEnabled) != 0;
    {
        // Separate-thread recorders are passed over here and in the other frame loops; their own
        // threads drive them through the SeparateThread methods.
        std::lock_guard<std::mutex> lock(m_ThreadsLock);
        for (KorvaProfilerPerThread* recorder = m_FirstThread; recorder != nullptr; recorder = recorder->m_NextThread)
            if (!recorder->m_SeparateThread)
                recorder->m_Active.store(false, std::memory_order_relaxed);
    }
    m_IsActive = false;
    if (!m_EnabledThisFrame)
        return;

    ProfileControl(kGfxProfBeginFrame, (unsigned)m_ProfilerMode);
    {
        std::lock_guard<std::mutex> lock(m_ThreadsLock);
        for (KorvaProfilerPerThread* recorder = m_FirstThread; recorder != nullptr; recorder = recorder->m_NextThread)
            if (!recorder->m_SeparateThread)
                recorder->BeginFrame(m_ProfilerMode);
    }
    // An absolute time while the frame runs; EndFrame replaces it with the frame's duration.
    m_FrameStart = GetAbsoluteTime();
    m_ActiveTimeNS = 0;
}

void KorvaProfiler::SetIsActive(bool active)
{
    if (active)
    {
        std::lock_guard<std::mutex> lock(m_ThreadsLock);
        for (KorvaProfilerPerThread* recorder = m_FirstThread; recorder != nullptr; recorder = recorder->m_NextThread)
            if (!recorder->m_SeparateThread)
                recorder->m_PendingCollectorTimeNS = 0;
    }
    if (!m_EnabledThisFrame)
        return;

    // Activations nest; only the outermost pair switches recording.
    m_ActiveCount += active ? 1 : -1;
    // On, on, off, off takes the count through 1, 2, 1, 0: only the first call (1) and the last
    // (0) get past this check.
    if (m_ActiveCount != (active ? 1 : 0))
        return;

    if (!active && m_IsActive)
    {
        // Added up, because recording can be switched on and off several times within one frame.
        // The clock is read before the recorders are switched off, so that work is not counted.
        m_ActiveTimeNS += GetProfileTime(GetAbsoluteTime() - m_ActiveSince);
        m_ActiveSince = 0;
    }
    m_IsActive = active;
    {
        std::lock_guard<std::mutex> lock(m_ThreadsLock);
        for (KorvaProfilerPerThread* recorder = m_FirstThread; recorder != nullptr; recorder = recorder->m_NextThread)
        {
            if (recorder->m_SeparateThread)
                continue;
            // A recorder without an open sample stays off even while the profiler is active.
            if (active)
                recorder->m_Active.store(recorder->HasOpenSample(), std::memory_order_relaxed);
            else
                recorder->DeactivateFlushingCollectorTime();
        }
    }
    ProfileControl(kGfxProfSetActive, active ? 1 : 0);
    // Read last, so the time spent switching the recorders on is not counted as active.
    if (active)
        m_ActiveSince = GetAbsoluteTime();
}

void KorvaProfiler::SetEnabled(bool enabled)
{
    // Only the requested mode changes. A running frame keeps its mode to the end, so activations
    // that test m_ProfilerMode stay paired.
    if (enabled)
        m_NextMode |= kProfilerEnabled;
    else
        m_NextMode &= ~kProfilerEnabled;
}

bool KorvaProfiler::GetEnabled() const
{
    return (m_NextMode & kProfilerEnabled) != 0;
}

void KorvaProfiler::StartProfilingMode(int mode)
{
    // Goes through the same count as the frame's own activation, so each start that takes effect
    // needs its EndProfilingMode before the frame is recorded.
    if (m_ProfilerMode & mode)
        SetIsActive(true);
}

void KorvaProfiler::EndProfilingMode(int mode)
{
    if (m_ProfilerMode & mode)
        SetIsActive(false);
}

void KorvaProfiler::EndFrame()
{
    if (!m_EnabledThisFrame)
        return;

    bool kept = true;
    {
        std::lock_guard<std::mutex> lock(m_ThreadsLock);
        int position = 0;
        for (KorvaProfilerPerThread* recorder = m_FirstThread; recorder != nullptr; recorder = recorder->m_NextThread, ++position)
        {
            // The position counts separate-thread recorders too, and is renewed each frame because
            // a removal shifts those behind it.
            recorder->m_ThreadIndex = position;
            if (recorder->m_SeparateThread)
                continue;
            // Every recorder reports its own imbalance; only the first decides the frame.
            const bool usable = recorder->EndFrame();
            if (position == 0 && !usable)
                kept = false;
        }
    }

    if (kept)
    {
        // Active while the closing samples are added, so that they are recorded.
        if (m_ProfilerMode & kProfilerGame)
            SetIsActive(true);
        {
            std::lock_guard<std::mutex> lock(m_ThreadsLock);
            int position = 0;
            for (KorvaProfilerPerThread* recorder = m_FirstThread; recorder != nullptr; recorder = recorder->m_NextThread, ++position)
                if (!recorder->m_SeparateThread)
                    recorder->AddMiscSamplesAfterFrame(m_ActiveTimeNS, position == 0);
        }
        if (m_ProfilerMode & kProfilerGame)
            SetIsActive(false);

        // Only the first thread renders: the last frame's results are read as far as they are
        // there, the frame before it waits for the rest before it is sent.
        if (m_Frames[0] != nullptr && m_Frames[0]->m_ThreadCount > 0)
            GPUProfiler::CollectGPUTime(m_Frames[0]->m_ThreadData[0].m_GPUTimeSamples, false);
        // The total is worked out before the frame is logged and sent. The waiting read also
        // finishes the samples' queries before this object is refilled below.
        if (m_Frames[1] != nullptr && m_Frames[1]->m_ThreadCount > 0)
            m_Frames[1]->m_TotalGPUTimeInMicroSec = (uint32_t)GPUProfiler::ComputeGPUTime(m_Frames[1]->m_ThreadData[0].m_GPUTimeSamples);
        if (m_Frames[1] != nullptr)
        {
            // m_FramesLock is released before m_ThreadsLock is taken again further down.
            // EndFrameSeparateThread takes m_ThreadsLock first and m_FramesLock inside it, so
            // nesting them the other way round here could deadlock.
            std::lock_guard<std::mutex> lock(m_FramesLock);
            LogFrame(*m_Frames[1]);
            if (ProfilerConnection* connection = ProfilerConnection::Get())
                connection->SendFrameDataToEditor(*m_Frames[1]);
        }

        {
            std::lock_guard<std::mutex> lock(m_FramesLock);
            // The older frame, already sent, becomes the newest slot and is filled again. Starting
            // from two empty slots, the first kept frame gives [A, none], the second [B, A], and
            // the third reuses A as [A, B]; from then on nothing is allocated.
            ProfilerFrameData* refill = m_Frames[1];
            m_Frames[1] = m_Frames[0];
            m_Frames[0] = refill;
            if (m_Frames[0] == nullptr)
            {
                ++m_FrameCounter;
                m_Frames[0] = KORVA_NEW(ProfilerFrameData, kMemProfiler)(m_ThreadCount, (uint32_t)m_FrameCounter);
            }
        }
        {
            std::lock_guard<std::mutex> lock(m_ThreadsLock);
            // Separate threads add their samples later, in EndFrameSeparateThread, which finds the
            // frame by its ID.
            for (KorvaProfilerPerThread* recorder = m_FirstThread; recorder != nullptr; recorder = recorder->m_NextThread)
                if (!recorder->m_SeparateThread)
                    recorder->SaveToFrameData(*m_Frames[0]);
        }
        CollectProfilerStats(m_Frames[0]->allStats);
    }

    // Frame ID and kept flag travel in one word: ID 5 goes out as 5 with the kept bit set, and the
    // receiver strips the bit to get 5 back. A skipped frame sends 0. IDs therefore must not reach
    // the kept bit.
    m_EndFrameValue = kept ? (m_Frames[0]->m_FrameID | (uint32_t)kProfilerFrameKeptBit) : 0;
    ProfileControl(kGfxProfEndFrame, m_EndFrameValue);

    // The start is copied first because the next line turns m_FrameStart into a duration. Both are
    // converted from nanoseconds, so a frame of 16,700,000 ns is stored as 16700 microseconds.
    const ABSOLUTE_TIME frameBegin = m_FrameStart;
    m_FrameStart = GetAbsoluteTime() - m_FrameStart;
    if (kept)
    {
        m_Frames[0]->m_StartTimeUS = GetProfileTime(frameBegin) / 1000;
        m_Frames[0]->m_TotalCPUTimeInMicroSec = (uint32_t)(GetProfileTime(m_FrameStart) / 1000);
    }

    {
        std::lock_guard<std::mutex> lock(m_ThreadsLock);
        // A skipped frame's GPU samples went nowhere; their queries go back to the pool.
        if (!kept && m_FirstThread != nullptr)
            GPUProfiler::ClearTimerQueries(m_FirstThread->m_GPUTimeSamples);
        for (KorvaProfilerPerThread* recorder = m_FirstThread; recorder != nullptr; recorder = recorder->m_NextThread)
            if (!recorder->m_SeparateThread)
                recorder->ClearFrame();
    }
    // Cleared only now: the activation around the closing samples does nothing once
    // m_EnabledThisFrame is false.
    m_EnabledThisFrame = false;
    m_IsActive = false;
}

void KorvaProfiler::BeginFrameSeparateThread(int mode)
{
    std::lock_guard<std::mutex> lock(m_ThreadsLock);
    // Works on the calling thread's own recorder, so it has to be called on the thread that
    // records, as do the other SeparateThread methods.
    if (KorvaProfilerPerThread* recorder = KorvaProfilerPerThread::Get())
        recorder->BeginFrame(mode);
}

void KorvaProfiler::EndFrameSeparateThread(uint32_t frameValue)
{
    std::lock_guard<std::mutex> lock(m_ThreadsLock);
    KorvaProfilerPerThread* recorder = KorvaProfilerPerThread::Get();
    if (recorder == nullptr)
        return;
    // The result is not used: whether the frame is kept was already decided by the first recorder
    // and arrives in frameValue.
    recorder->EndFrame();
    if (frameValue & (uint32_t)kProfilerFrameKeptBit)
    {
        const uint32_t frameID = frameValue & ~(uint32_t)kProfilerFrameKeptBit;
        std::lock_guard<std::mutex> framesLock(m_FramesLock);
        // Both slots are searched, since the main thread may have finished another frame by now.
        // If the ID is in neither, nothing is saved and the samples are dropped by ClearFrame.
        for (ProfilerFrameData* frame : m_Frames)
            if (frame != nullptr && frame->m_FrameID == frameID)
                recorder->SaveToFrameData(*frame);
    }
    recorder->ClearFrame();
}

void KorvaProfiler::SetActiveSeparateThread(bool active)
{
    std::lock_guard<std::mutex> lock(m_ThreadsLock);
    if (KorvaProfilerPerThread* recorder = KorvaProfilerPerThread::Get())
        recorder->SetIsActive(active);
}

void KorvaProfiler::DisableSamplingSeparateThread()
{
    std::lock_guard<std::mutex> lock(m_ThreadsLock);
    if (KorvaProfilerPerThread* recorder = KorvaProfilerPerThread::Get())
        recorder->m_Active.store(false, std::memory_order_relaxed);
}

void KorvaProfiler::ClearPendingFrames()
{
    std::lock_guard<std::mutex> lock(m_FramesLock);
    KORVA_DELETE(m_Frames[0], kMemProfiler);
    KORVA_DELETE(m_Frames[1], kMemProfiler);
}

void KorvaProfiler::CleanupGfx()
{
    // Has to run before Cleanup. The kept frames may still hold queries, which are reachable only
    // through the instance and have to be back in the pool before it is freed. Without an instance
    // just the pool is freed.
    KorvaProfiler* profiler = ms_Instance;
    if (profiler != nullptr)
    {
        std::lock_guard<std::mutex> lock(profiler->m_FramesLock);
        for (ProfilerFrameData* frame : profiler->m_Frames)
            if (frame != nullptr && frame->m_ThreadCount > 0)
                GPUProfiler::ClearTimerQueries(frame->m_ThreadData[0].m_GPUTimeSamples);
    }
    ProfilerFrameData::FreeAllTimerQueries();
}

void KorvaProfiler::CleanupMonoMethodCaches()
{
    std::lock_guard<std::mutex> lock(m_ThreadsLock);
    // Separate-thread recorders are included here, unlike in the frame loops.
    for (KorvaProfilerPerThread* recorder = m_FirstThread; recorder != nullptr; recorder = recorder->m_NextThread)
        recorder->ClearMethodMap();
}

void KorvaProfiler::SetupProfilerEvents()
{
    // Follows the requested mode, so a change counts here even before the next frame starts.
    mono_profiler_set_events((m_NextMode & kProfilerDeepScripts) != 0);
}

void KorvaProfiler::GetDebugStats(DebugStats& stats)
{
    std::lock_guard<std::mutex> lock(m_ThreadsLock);
    stats.m_ProfilerMemoryUsage = 0;
    // Script method descriptions are the profiler's other memory.
    size_t methodBytes = 0;
    for (KorvaProfilerPerThread* recorder = m_FirstThread; recorder != nullptr; recorder = recorder->m_NextThread)
        methodBytes += recorder->GetMethodDescriptionBytes();
    stats.m_ProfilerMemoryUsageOthers = (int)methodBytes;
    stats.m_AllocatedProfileSamples = 0;
}

void KorvaProfiler::SerializeFrameData(const ProfilerFrameData& frame, dynamic_array<int>& out)
{
    // Four header words come before the body: a flag, the magic and the two reserved words.
    // DeserializeFrameData reads them by fixed index and starts the body at word 4, so both have
    // to change together.
    out.push_back(1);
    out.push_back(kProfilerFrameMagic);
    out.push_back(frame.m_Reserved0);
    out.push_back(frame.m_Reserved1);
    frame.Serialize(out);
    out.push_back(kProfilerFrameEndMagic);
}

bool KorvaProfiler::DeserializeFrameData(ProfilerFrameData& frame, const void* bytes, size_t byteCount)
{
    // Bytes beyond the last whole word are ignored: 18 bytes count as 4 words, just enough for the
    // header.
    const size_t wordCount = byteCount / 4;
    if (bytes == nullptr || wordCount < 4)
    {
        ErrorString("Profiler frame refused: the record is too short to hold its header");
        return false;
    }
    // Copied so that the words are aligned and can be swapped in place.
    dynamic_array<int> words{MemLabelId(kMemTempAllocId)};
    words.resize_uninitialized(wordCount);
    memcpy(words.data(), bytes, wordCount * 4);

    const bool swapped = words[0] == 0;
    if (swapped)
        SwapEndianWords(words.data() + 1, wordCount - 1);
    if (words[1] != kProfilerFrameMagic)
    {
        ErrorString("Profiler frame refused: the record does not begin with the frame magic");
        return false;
    }

    // The record is read into a scratch frame and swapped in only on success, so a refused record
    // leaves the caller's frame as it was. After the swap the old contents are destroyed with the
    // scratch frame.
    ProfilerFrameData scratch(frame.m_ThreadCount, frame.m_FrameID);
    scratch.m_Reserved0 = words[2];
    scratch.m_Reserved1 = words[3];
    IntArrayReader cursor(words.data() + 4, words.data() + wordCount);
    if (!scratch.Deserialize(cursor, swapped))
    {
        ErrorString("Profiler frame refused: the record is truncated or malformed");
        return false;
    }
    frame.SwapContents(scratch);
    return true;
}

void KorvaProfiler::CloseLogFiles()
{
    if (m_TextLog != nullptr)
        fclose(m_TextLog);
    if (m_BinaryLog != nullptr)
        fclose(m_BinaryLog);
    // Cleared so that a later write or close does not touch a closed file.
    m_TextLog = m_BinaryLog = nullptr;
}

void KorvaProfiler::SetLogPath(const KorvaStr& path)
{
    // Setting the same path again keeps the open logs and the running frame number; a new path
    // restarts both, and "wb" empties a file that already exists.
    if (path == m_LogPath)
        return;
    m_LogPath = path;
    CloseLogFiles();
    if (path.empty())
        return;
    m_LoggedFrameCount = 0;
    m_TextLog = fopen(path.c_str(), "wb");
    const KorvaStr binaryPath = path + ".data";
    m_BinaryLog = fopen(binaryPath.c_str(), "wb");
}

void KorvaProfiler::LogFrame(const ProfilerFrameData& frame)
{
    if (m_LogPath.empty())
        return;
    // The frame rate comes from the first thread's first sample, so a frame without one is not
    // logged or numbered.
    if (frame.m_ThreadCount == 0 || frame.m_ThreadData[0].m_AllSamples.empty())
        return;

    // The sample's time is in microseconds: 50000 gives 20.0 frames per second, rated "Okay", and
    // 20000 gives 50.0, rated "Very Good".
    const float framesPerSecond = (float)(1000000.0 / (double)frame.m_ThreadData[0].m_AllSamples[0].timeUS);
    ++m_LoggedFrameCount;
    const std::string line = Format(" -- Frame %d Framerate: %.1f [%s Framerate]\n", m_LoggedFrameCount, framesPerSecond, FramerateRating(framesPerSecond));
    WriteToLog(m_TextLog, line.data(), line.size());
    // Flushed per frame, so the lines written so far survive if the process dies.
    if (m_TextLog != nullptr)
        fflush(m_TextLog);

    if (!m_BinaryLogEnabled)
        return;
    dynamic_array<int> record{MemLabelId(kMemProfilerId)};
    SerializeFrameData(frame, record);
    // The size counts only the serialized words, not itself or the thread count: 100 words give
    // 400, and the next record starts 8 + 400 bytes after the start of this one. It is also the
    // byte count DeserializeFrameData takes.
    const uint32_t recordBytes = (uint32_t)(record.size() * 4);
    const int32_t threadCount = frame.m_ThreadCount;
    WriteToLog(m_BinaryLog, &recordBytes, sizeof(recordBytes));
    WriteToLog(m_BinaryLog, &threadCount, sizeof(threadCount));
    WriteToLog(m_BinaryLog, record.data(), recordBytes);
    if (m_BinaryLog != nullptr)
        fflush(m_BinaryLog);
}
