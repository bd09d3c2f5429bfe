// Frame data of one finished profiler frame and the frame body of its stored record. Reading
// checks every count against the words that remain and every sample index against the samples.
#include "Runtime/Profiler/ProfilerFrameData.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Profiler/PerThreadProfiler.h"
#include "Runtime/Profiler/SerializationUtility.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <utility>

namespace
{
const char* const kNoDataThreadName = "<no data this frame>";

// The least a thread block takes: its name, and the sample, GPU sample, allocation and
// warning counts.
const size_t kMinThreadBlockWords = 5;
// Each stored sample takes three words and its presence word.
const size_t kMinWordsPerSample = 4;
const size_t kWordsPerGPUSample = 3;

dynamic_array<GfxTimerQuery*> gUnusedTimerQueries{MemLabelId(kMemProfilerId)};

bool Refuse(IntArrayReader& cursor, const std::string& message)
{
    ErrorString(message);
    cursor.failed = true;
    return false;
}

// True when the child counts describe one tree rooted at sample 0 covering exactly `count`
// samples; code that walks the tree relies on it.
bool IsWholeSampleTree(const ProfilerSample* samples, size_t count)
{
    int64_t owed = 1;
    for (size_t i = 0; i < count; ++i)
    {
        if (owed <= 0 || samples[i].nbChildren < 0)
            return false;
        owed += (int64_t)samples[i].nbChildren - 1;
    }
    return owed == 0;
}

template<typename Record>
bool IndicesBelow(const dynamic_array<Record>& records, size_t sampleCount)
{
    for (const Record& record : records)
        if (record.relatedSampleIndex >= sampleCount)
            return false;
    return true;
}
}

ProfilerFrameData::ThreadData::ThreadData() : m_ThreadName(kNoDataThreadName) {}

void ProfilerFrameData::ThreadData::ExtractAllChildSamples(uint32_t index, dynamic_array<int>& out) const
{
    const size_t count = m_AllSamples.size();
    if (index >= count)
        return;
    int children = m_AllSamples[index].nbChildren;
    size_t child = (size_t)index + 1;
    for (; children > 0 && child < count; --children)
    {
        out.push_back((int)child);
        child = SkipSampleRecurse(m_AllSamples.data(), count, child);
    }
}

ProfilerFrameData::ProfilerFrameData(int threadCount, uint32_t frameID) : m_FrameID(frameID), m_ThreadCount(0)
{
    CreateThreadTable(threadCount);
}

ProfilerFrameData::~ProfilerFrameData()
{
    ReleaseHeldTimerQueries();
}

void ProfilerFrameData::CreateThreadTable(int threadCount)
{
    m_ThreadData.clear();
    m_ThreadData.resize_initialized((size_t)threadCount);
    m_ThreadCount = threadCount;
}

void ProfilerFrameData::ReleaseHeldTimerQueries()
{
    for (ThreadData& thread : m_ThreadData)
        for (ProfilerData::GPUTime& gpuSample : thread.m_GPUTimeSamples)
            if (gpuSample.timerQuery != nullptr)
            {
                ReleaseTimerQuery(gpuSample.timerQuery);
                gpuSample.timerQuery = nullptr;
            }
}

void ProfilerFrameData::ReleaseTimerQuery(GfxTimerQuery* query)
{
    gUnusedTimerQueries.push_back(query);
}

GfxTimerQuery* ProfilerFrameData::AllocTimerQuery()
{
    if (!gUnusedTimerQueries.empty())
    {
        GfxTimerQuery* query = gUnusedTimerQueries.back();
        gUnusedTimerQueries.pop_back();
        return query;
    }
    return IsGfxDevice() ? GetGfxDevice().CreateTimerQuery() : nullptr;
}

void ProfilerFrameData::FreeAllTimerQueries()
{
    if (IsGfxDevice())
        for (GfxTimerQuery* query : gUnusedTimerQueries)
            GetGfxDevice().DeleteTimerQuery(query);
    gUnusedTimerQueries.clear_dealloc();
}

dynamic_array<GfxTimerQuery*>& ProfilerFrameData::GetUnusedTimerQueries()
{
    return gUnusedTimerQueries;
}

void ProfilerFrameData::SwapContents(ProfilerFrameData& other)
{
    std::swap(m_Reserved0, other.m_Reserved0);
    std::swap(m_Reserved1, other.m_Reserved1);
    std::swap(allStats, other.allStats);
    std::swap(m_ThreadCount, other.m_ThreadCount);
    m_ThreadData.swap(other.m_ThreadData);
    std::swap(m_StartTimeUS, other.m_StartTimeUS);
    std::swap(m_TotalCPUTimeInMicroSec, other.m_TotalCPUTimeInMicroSec);
    std::swap(m_TotalGPUTimeInMicroSec, other.m_TotalGPUTimeInMicroSec);
}

void ProfilerFrameData::SerializeProfilerInformation(const ProfilerInformation& information, dynamic_array<int>& out)
{
    WriteString(out, information.name != nullptr ? information.name : "");
    out.push_back((int)information.GetPackedFlags());
}

ProfilerInformation* ProfilerFrameData::DeserializeProfilerInformation(IntArrayReader& cursor, bool swapped)
{
    const KorvaStr name = DeserializeString(cursor, swapped);
    const uint32_t packed = (uint32_t)cursor.ReadInt();
    if (cursor.failed)
        return nullptr;
    KorvaProfilerPerThread* recorder = KorvaProfilerPerThread::Get();
    if (recorder == nullptr)
        return nullptr;
    return recorder->GetProfilerInformation(name, (uint16_t)(packed >> 16), (uint8_t)((packed >> 8) & 0xFF), (packed & 0xFF) != 0);
}

void WriteConditionaly(dynamic_array<int>& out, const ProfilerInformation* information)
{
    if (information == nullptr)
    {
        out.push_back(0);
        return;
    }
    out.push_back(1);
    ProfilerFrameData::SerializeProfilerInformation(*information, out);
}

bool ReadConditionaly(IntArrayReader& cursor, ProfilerInformation*& information, bool swapped)
{
    information = nullptr;
    const int present = cursor.ReadInt();
    if (cursor.failed)
        return false;
    if (present != 0)
        information = ProfilerFrameData::DeserializeProfilerInformation(cursor, swapped);
    return !cursor.failed;
}

void ProfilerFrameData::Serialize(dynamic_array<int>& out) const
{
    out.push_back((int)(uint32_t)m_StartTimeUS);
    out.push_back((int)m_TotalCPUTimeInMicroSec);
    out.push_back((int)m_TotalGPUTimeInMicroSec);
    allStats.Serialize(out);
    out.push_back(m_ThreadCount);

    for (const ThreadData& thread : m_ThreadData)
    {
        WriteString(out, thread.m_ThreadName.c_str());

        const size_t sampleCount = thread.m_AllSamples.size();
        size_t first = out.size();
        out.push_back((int)sampleCount);
        out.resize_uninitialized(first + 1 + sampleCount * 3);
        int* sampleWords = out.data() + first + 1;
        for (const ProfilerSample& sample : thread.m_AllSamples)
        {
            *sampleWords++ = (int)sample.timeUS;
            *sampleWords++ = (int)(uint32_t)sample.startTimeUS;
            *sampleWords++ = sample.nbChildren;
        }

        const size_t gpuCount = thread.m_GPUTimeSamples.size();
        first = out.size();
        out.push_back((int)gpuCount);
        out.resize_uninitialized(first + 1 + gpuCount * kWordsPerGPUSample);
        int* gpuWords = out.data() + first + 1;
        for (const ProfilerData::GPUTime& gpuSample : thread.m_GPUTimeSamples)
        {
            *gpuWords++ = gpuSample.gpuTimeInMicroSec;
            *gpuWords++ = (int)gpuSample.relatedSampleIndex;
            *gpuWords++ = gpuSample.gpuSection;
        }

        WriteArray(out, thread.m_AllocatedGCMemorySamples);
        for (const ProfilerSample& sample : thread.m_AllSamples)
            WriteConditionaly(out, sample.information);
        WriteArray(out, thread.m_WarningSamples);
    }
}

bool ProfilerFrameData::Deserialize(IntArrayReader& cursor, bool swapped)
{
    m_StartTimeUS = (uint32_t)cursor.ReadInt();
    m_TotalCPUTimeInMicroSec = (uint32_t)cursor.ReadInt();
    m_TotalGPUTimeInMicroSec = (uint32_t)cursor.ReadInt();
    if (cursor.failed || !allStats.Deserialize(cursor))
        return false;

    const int threadCount = cursor.ReadInt();
    if (cursor.failed)
        return false;
    if (threadCount < 0 || (size_t)threadCount > cursor.Remaining() / kMinThreadBlockWords)
        return Refuse(cursor, Format("Profiler frame refused: %d threads cannot fit in the %d words that remain", threadCount, (int)cursor.Remaining()));
    if (threadCount != m_ThreadCount)
    {
        ReleaseHeldTimerQueries();
        CreateThreadTable(threadCount);
    }

    for (ThreadData& thread : m_ThreadData)
    {
        thread.m_ThreadName = DeserializeString(cursor, swapped);

        const int sampleCount = cursor.ReadInt();
        if (cursor.failed)
            return false;
        if (sampleCount < 0 || (size_t)sampleCount > cursor.Remaining() / kMinWordsPerSample)
            return Refuse(cursor, Format("Profiler frame refused: %d samples cannot fit in the %d words that remain", sampleCount, (int)cursor.Remaining()));
        thread.m_AllSamples.resize_uninitialized((size_t)sampleCount);
        for (ProfilerSample& sample : thread.m_AllSamples)
        {
            sample.timeUS = (uint32_t)cursor.position[0];
            // The stored start time is its low 32 bits, read back as a signed value.
            sample.startTimeUS = (uint64_t)(int64_t)cursor.position[1];
            sample.nbChildren = cursor.position[2];
            sample.information = nullptr;
            cursor.position += 3;
        }
        if (!IsWholeSampleTree(thread.m_AllSamples.data(), thread.m_AllSamples.size()))
            return Refuse(cursor, "Profiler frame refused: the child counts of a thread's samples do not form one tree");

        const int gpuCount = cursor.ReadInt();
        if (cursor.failed)
            return false;
        if (gpuCount < 0 || (size_t)gpuCount > cursor.Remaining() / kWordsPerGPUSample)
            return Refuse(cursor, Format("Profiler frame refused: %d GPU samples cannot fit in the %d words that remain", gpuCount, (int)cursor.Remaining()));
        for (ProfilerData::GPUTime& held : thread.m_GPUTimeSamples)
            if (held.timerQuery != nullptr)
                ReleaseTimerQuery(held.timerQuery);
        thread.m_GPUTimeSamples.resize_uninitialized((size_t)gpuCount);
        for (ProfilerData::GPUTime& gpuSample : thread.m_GPUTimeSamples)
        {
            gpuSample.gpuTimeInMicroSec = cursor.position[0];
            gpuSample.relatedSampleIndex = (uint32_t)cursor.position[1];
            gpuSample.gpuSection = cursor.position[2];
            gpuSample.timerQuery = nullptr;
            cursor.position += kWordsPerGPUSample;
        }

        thread.m_InstanceIDSamples.clear();
        if (!ReadArray(cursor, thread.m_AllocatedGCMemorySamples))
            return Refuse(cursor, "Profiler frame refused: the script allocations of a thread are truncated");

        for (ProfilerSample& sample : thread.m_AllSamples)
            if (!ReadConditionaly(cursor, sample.information, swapped))
                return Refuse(cursor, "Profiler frame refused: the sample descriptions of a thread are truncated");

        if (!ReadArray(cursor, thread.m_WarningSamples))
            return Refuse(cursor, "Profiler frame refused: the warning samples of a thread are truncated");

        const size_t samples = thread.m_AllSamples.size();
        bool warningsInRange = true;
        for (uint32_t warning : thread.m_WarningSamples)
            warningsInRange = warningsInRange && warning < samples;
        if (!IndicesBelow(thread.m_GPUTimeSamples, samples) || !IndicesBelow(thread.m_AllocatedGCMemorySamples, samples) || !warningsInRange)
            return Refuse(cursor, "Profiler frame refused: a sample index lies outside the thread's samples");
    }
    return true;
}
