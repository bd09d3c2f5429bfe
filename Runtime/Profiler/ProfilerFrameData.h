// One finished profiler frame: per recorder thread its sample tree and per-sample extras, the
// frame's times and its statistics, and the frame body of the stored frame record.
#pragma once

#include <cstdint>

#include "Runtime/Containers/KorvaString.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Profiler/ProfilerSample.h"
#include "Runtime/Profiler/ProfilerStats.h"

class GfxTimerQuery;
struct IntArrayReader;
struct ProfilerInformation;

namespace ProfilerData
{
struct GPUTime
{
    uint32_t relatedSampleIndex;
    // Null once the result has been read.
    GfxTimerQuery* timerQuery;
    // -1 while unknown.
    int32_t gpuTimeInMicroSec;
    int32_t gpuSection;
};

struct InstanceID
{
    uint32_t relatedSampleIndex;
    int32_t instanceID;
};

struct AllocatedGCMemory
{
    uint32_t relatedSampleIndex;
    uint32_t allocatedGCMemory;
};
}

class ProfilerFrameData
{
public:
    struct ThreadData
    {
        dynamic_array<ProfilerSample> m_AllSamples{MemLabelId(kMemProfilerId)};
        dynamic_array<ProfilerData::GPUTime> m_GPUTimeSamples{MemLabelId(kMemProfilerId)};
        dynamic_array<ProfilerData::InstanceID> m_InstanceIDSamples{MemLabelId(kMemProfilerId)};
        dynamic_array<ProfilerData::AllocatedGCMemory> m_AllocatedGCMemorySamples{MemLabelId(kMemProfilerId)};
        dynamic_array<uint32_t> m_WarningSamples{MemLabelId(kMemProfilerId)};
        KorvaStr m_ThreadName;

        ThreadData();
        // Appends the indices of the direct children of sample `index`, in order.
        void ExtractAllChildSamples(uint32_t index, dynamic_array<int>& out) const;
    };

    ProfilerFrameData(int threadCount, uint32_t frameID);
    ~ProfilerFrameData();
    ProfilerFrameData(const ProfilerFrameData&) = delete;
    ProfilerFrameData& operator=(const ProfilerFrameData&) = delete;

    // The frame body: times, statistics and thread blocks.
    void Serialize(dynamic_array<int>& out) const;
    // Reads a frame body from untrusted words. On failure it logs and returns false; the frame
    // may then hold part of the record, so callers read into a scratch frame.
    bool Deserialize(IntArrayReader& cursor, bool swapped);

    static void SerializeProfilerInformation(const ProfilerInformation& information, dynamic_array<int>& out);
    // Resolves the description by name through the calling thread's recorder; null without one.
    static ProfilerInformation* DeserializeProfilerInformation(IntArrayReader& cursor, bool swapped);

    // Queries whose result has been read, ready to be measured again. The pool is the main
    // thread's, as are the GPU samples.
    static void ReleaseTimerQuery(GfxTimerQuery* query);
    // The last pooled query, else a new one from the device (null without timer queries).
    static GfxTimerQuery* AllocTimerQuery();
    // Deletes every pooled query through the device, before the device goes away.
    static void FreeAllTimerQueries();
    static dynamic_array<GfxTimerQuery*>& GetUnusedTimerQueries();

    // Exchanges everything but the frame ID.
    void SwapContents(ProfilerFrameData& other);

    uint32_t m_FrameID;
    int m_Reserved0 = 0;
    int m_Reserved1 = 0;
    AllProfilerStats allStats;
    int m_ThreadCount;
    // Entry i belongs to the recorder with thread index i.
    dynamic_array<ThreadData> m_ThreadData{MemLabelId(kMemProfilerId)};
    uint64_t m_StartTimeUS = 0;
    uint32_t m_TotalCPUTimeInMicroSec = 0;
    uint32_t m_TotalGPUTimeInMicroSec = 0;

private:
    void CreateThreadTable(int threadCount);
    void ReleaseHeldTimerQueries();
};

void WriteConditionaly(dynamic_array<int>& out, const ProfilerInformation* information);
// A presence word of 0 means no description. False when the record is short.
bool ReadConditionaly(IntArrayReader& cursor, ProfilerInformation*& information, bool swapped);
