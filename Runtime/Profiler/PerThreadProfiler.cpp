// Recording of one thread's sample tree: begin and end of samples, the frame's root, the
// collector and overhead samples added at the frame's end, and saving into frame data.
#include "Runtime/Profiler/PerThreadProfiler.h"

#include "Runtime/Profiler/KorvaProfiler.h"
#include "Runtime/Profiler/ProfilerHooks.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <cstring>
#include <new>
#include <string>

#include <mutex>

// Both descriptions are shared by the recorders of all threads. Samples hold pointers to them, so
// they have to live as long as any recorded sample.
ProfilerInformation gGCCollect("GC.Collect", kProfilerGC);
ProfilerInformation gOverheadProfile("Overhead", kProfilerOverhead);

namespace
{
// Null until a function is set; until then BeginSample records no instance IDs. Atomic because
// recorders on other threads may read it while it is being set.
std::atomic<ProfilerObjectIDFunction> gProfilerObjectIDFunction{nullptr};

// Open samples nest only as deep as the engine's calls; this covers them without growing.
const size_t kInitialOpenSampleCapacity = 64;

// Copies raw bytes, so T must be trivially copyable. The count is passed separately because the
// sample buffer is sized to its full capacity while only its first part is in use.
template<typename T>
void CopyArray(dynamic_array<T>& to, const dynamic_array<T>& from, size_t count)
{
    to.resize_uninitialized(count);
    if (count > 0)
        memcpy(to.data(), from.data(), count * sizeof(T));
}
}

void SetProfilerObjectIDFunction(ProfilerObjectIDFunction function)
{
    gProfilerObjectIDFunction.store(function, std::memory_order_release);
}

// Both stacks are reserved alike because they move together: the start time at a position belongs
// to the open sample at the same position.
KorvaProfilerPerThread::KorvaProfilerPerThread(const char* threadName, bool separateThread)
    : m_ThreadName(threadName), m_SeparateThread(separateThread)
{
    m_OpenSamples.reserve(kInitialOpenSampleCapacity);
    m_StartTimes.reserve(kInitialOpenSampleCapacity);
}

KorvaProfilerPerThread::~KorvaProfilerPerThread() = default;

void KorvaProfilerPerThread::Initialize(const char* threadName, bool separateThread)
{
    // A thread has one recorder; a second one would leave the first in the list unowned.
    if (ms_InstanceTLS != nullptr)
        return;
    // The engine's sample calls reach recorders from now on.
    InstallProfilerHooks();
    // The recorder belongs to the profiler's allocation root once the memory profiler keeps roots.
    KorvaProfilerPerThread* recorder = KORVA_NEW(KorvaProfilerPerThread, kMemProfiler)(threadName, separateThread);
    // Set before the recorder is added to the profiler. When no profiler exists yet, the thread
    // still has its recorder, but it is not added to a list here.
    ms_InstanceTLS = recorder;
    if (KorvaProfiler* profiler = KorvaProfiler::Get())
        profiler->AddPerThreadProfiler(recorder);
}

// Has to run on the thread that owns the recorder, since it is found through thread-local storage.
// A second call finds null and does nothing.
void KorvaProfilerPerThread::Cleanup()
{
    KorvaProfilerPerThread* recorder = ms_InstanceTLS;
    if (recorder == nullptr)
        return;
    // The owner's list must let go of the recorder before it is deleted, or it would keep a
    // dangling pointer.
    if (recorder->m_Owner != nullptr)
        recorder->m_Owner->RemovePerThreadProfiler(recorder);
    ms_InstanceTLS = nullptr;
    KORVA_DELETE(recorder, kMemProfiler);
}

// Opens the root sample in slot 0, under which all samples of the frame nest; BeginSample relies
// on it being open. The buffer only grows, so leaving deep mode keeps the larger one.
void KorvaProfilerPerThread::BeginFrame(int mode)
{
    const size_t capacity = (mode & kProfilerDeepScripts) ? kProfilerDeepSampleCapacity : kProfilerSampleCapacity;
    if (m_Samples.size() < capacity)
        m_Samples.resize_uninitialized(capacity);

    const ABSOLUTE_TIME now = GetAbsoluteTime();
    ProfilerSample& root = m_Samples[0];
    root.startTimeUS = GetProfileTime(now) / 1000;
    // Stays 0 during the frame; AddMiscSamplesAfterFrame fills in the thread's active time.
    root.timeUS = 0;
    root.information = nullptr;
    root.nbChildren = 0;
    m_SampleCount = 1;

    m_GPUTimeSamples.clear();
    m_InstanceIDSamples.clear();
    m_AllocatedGCMemorySamples.clear();
    m_WarningSamples.clear();
    m_OpenSamples.clear();
    m_StartTimes.clear();
    m_OpenSamples.push_back(0);
    m_StartTimes.push_back(now);
    // Collector time left from before this frame is dropped rather than charged to it.
    m_PendingCollectorTimeNS = 0;
}

// Tells whether the frame is worth keeping: the root needs at least one child, and the frame must
// have neither overflowed nor been unbalanced. A balanced frame has exactly one open sample left
// here, the root.
bool KorvaProfilerPerThread::EndFrame()
{
    if (m_OpenSamples.size() > 1 && !m_Unbalanced)
    {
        ErrorString("Too many Profiler.BeginSample (BeginSample and EndSample count must match)");
        m_Unbalanced = true;
    }
    return m_SampleCount > 0 && m_Samples[0].nbChildren > 0 && !m_OutOfSamples && !m_Unbalanced;
}

void KorvaProfilerPerThread::InjectGCCollectSample()
{
    if (m_PendingCollectorTimeNS == 0)
        return;
    const uint64_t pending = m_PendingCollectorTimeNS;
    // Cleared first because BeginSample calls this method again; with the time still pending, the
    // two would call each other without end.
    m_PendingCollectorTimeNS = 0;
    ProfilerSample* sample = BeginSample(&gGCCollect, nullptr);
    EndSample(GetAbsoluteTime());
    // EndSample has just written the tiny span between the two calls, so the real time replaces it
    // afterwards. 2,500,000 ns become 2500 microseconds.
    sample->timeUS = (uint32_t)(pending / 1000);
}

// Appends a sample as a child of the innermost open one. Samples lie in the order they were opened
// and each stores only its number of children, which is enough to rebuild the tree. The caller has
// to make sure that the root is open.
ProfilerSample* KorvaProfilerPerThread::BeginSample(ProfilerInformation* information, const Object* object)
{
    // Comes before the new sample is counted, so a finished collection becomes its earlier sibling
    // instead of its child.
    InjectGCCollectSample();

    m_Samples[m_OpenSamples.back()].nbChildren++;

    const size_t capacity = m_Samples.size();
    uint32_t index = (uint32_t)m_SampleCount;
    m_OpenSamples.push_back(index);
    ++m_SampleCount;
    // The sample that reaches the last slot already overflows; it and all later ones of the
    // frame share that slot, and the frame is skipped.
    if ((size_t)m_SampleCount > capacity - 1)
    {
        // With a capacity of 1000, the sample at index 999 raises the count to 1000, which is more
        // than 999, and the count goes back to 999. The next sample gets index 999 again, so
        // nothing is written past the buffer.
        m_SampleCount = (int)(capacity - 1);
        if (!m_OutOfSamples)
        {
            // Marked first: logging opens a sample of its own, which lands here again.
            m_OutOfSamples = true;
            ErrorString("The profiler has run out of samples for this frame. This frame will be skipped.");
        }
    }

    // The reference stays valid because the buffer is resized only in BeginFrame, never while
    // samples are open.
    ProfilerSample& sample = m_Samples[index];
    sample.information = information;
    if (information != nullptr && information->isWarning)
        m_WarningSamples.push_back(index);
    sample.nbChildren = 0;
    sample.startTimeUS = 0;
    sample.timeUS = 0;

    if (object != nullptr)
    {
        if (ProfilerObjectIDFunction objectID = gProfilerObjectIDFunction.load(std::memory_order_acquire))
            m_InstanceIDSamples.push_back(ProfilerData::InstanceID{index, objectID(object)});
    }

    // Read last, so that the work of opening the sample is not part of its time. The start is
    // written into the sample only when it ends.
    m_StartTimes.push_back(GetAbsoluteTime());
    return &sample;
}

void KorvaProfilerPerThread::EndSample(ABSOLUTE_TIME time)
{
    // The root is never closed here. An end without a begin is logged once, and the mark makes
    // EndFrame reject the frame.
    if (m_OpenSamples.size() <= 1)
    {
        if (!m_Unbalanced)
        {
            ErrorString("Non matching Profiler.EndSample (BeginSample and EndSample count must match)");
            m_Unbalanced = true;
        }
        return;
    }

    // Index and start are taken before the collector sample is added, since that pushes onto and
    // pops from the same two stacks.
    const uint32_t index = m_OpenSamples.back();
    const ABSOLUTE_TIME start = m_StartTimes.back();
    ProfilerSample& sample = m_Samples[index];
    sample.startTimeUS = GetProfileTime(start) / 1000;
    sample.timeUS = (uint32_t)(GetProfileTime(time - start) / 1000);

    // Collector time pending now is the last child of the closing sample.
    InjectGCCollectSample();

    // Popped only after the injection, because the closing sample must still be the innermost one
    // to become the parent of the collector sample.
    m_OpenSamples.pop_back();
    m_StartTimes.pop_back();
}

void KorvaProfilerPerThread::AddGPUTimeSample(GfxTimerQuery* query, int gpuSection)
{
    // The query belongs to the innermost open sample, or to the root at index 0 when none is open.
    const uint32_t owner = m_OpenSamples.empty() ? 0 : m_OpenSamples.back();
    m_GPUTimeSamples.push_back(ProfilerData::GPUTime{owner, query, -1, gpuSection});
}

// Depth 0 is the innermost sample and the largest valid depth is the root. With the stack {0, 4,
// 7}, depth 0 gives sample 7, depth 2 gives sample 0 and depth 3 gives null, which ends the loops
// of callers that count upwards.
ProfilerSample* KorvaProfilerPerThread::GetActiveSample(int depth)
{
    if (depth < 0 || (size_t)depth >= m_OpenSamples.size())
        return nullptr;
    return &m_Samples[m_OpenSamples[m_OpenSamples.size() - 1 - (size_t)depth]];
}

void KorvaProfilerPerThread::SaveToFrameData(ProfilerFrameData& frame) const
{
    // A thread without a place in this frame's data is left out.
    if (m_ThreadIndex < 0 || m_ThreadIndex >= frame.m_ThreadCount)
        return;
    ProfilerFrameData::ThreadData& thread = frame.m_ThreadData[(size_t)m_ThreadIndex];
    thread.m_ThreadName = m_ThreadName;
    CopyArray(thread.m_AllSamples, m_Samples, (size_t)m_SampleCount);
    CopyArray(thread.m_GPUTimeSamples, m_GPUTimeSamples, m_GPUTimeSamples.size());
    CopyArray(thread.m_InstanceIDSamples, m_InstanceIDSamples, m_InstanceIDSamples.size());
    CopyArray(thread.m_AllocatedGCMemorySamples, m_AllocatedGCMemorySamples, m_AllocatedGCMemorySamples.size());
    CopyArray(thread.m_WarningSamples, m_WarningSamples, m_WarningSamples.size());
}

// Also lifts the overflow and imbalance marks, which would otherwise make EndFrame reject every
// later frame and keep its messages silent. The sample buffer itself is kept for the next frame.
void KorvaProfilerPerThread::ClearFrame()
{
    m_SampleCount = 0;
    m_OpenSamples.clear();
    m_StartTimes.clear();
    m_GPUTimeSamples.clear();
    m_InstanceIDSamples.clear();
    m_AllocatedGCMemorySamples.clear();
    m_WarningSamples.clear();
    m_Active.store(false, std::memory_order_relaxed);
    m_OutOfSamples = false;
    m_Unbalanced = false;
}

void KorvaProfilerPerThread::DeactivateFlushingCollectorTime()
{
    // Flushed only while active, since SetIsActive allows that state only with an open sample, and
    // the injected sample needs one as its parent.
    if (GetIsActive())
        InjectGCCollectSample();
    m_Active.store(false, std::memory_order_relaxed);
}

// Switching on succeeds only when a sample is open, so the returned state can be false although
// true was asked for.
bool KorvaProfilerPerThread::SetIsActive(bool active)
{
    if (active)
        m_Active.store(HasOpenSample(), std::memory_order_relaxed);
    else
        DeactivateFlushingCollectorTime();
    return GetIsActive();
}

void KorvaProfilerPerThread::AddMiscSamplesAfterFrame(uint64_t activeTimeNS, bool isFirstThread)
{
    // Only the root is open now, so pending collector time becomes one of its children.
    if (HasOpenSample())
        InjectGCCollectSample();
    // Must be set before the overhead sample is made, which measures the children against this
    // time.
    if (m_SampleCount > 0)
        m_Samples[0].timeUS = (uint32_t)(activeTimeNS / 1000);
    if (isFirstThread)
        CreateOverheadSample();
}

// Adds a last child to the root that stands for the time no other child covers.
void KorvaProfilerPerThread::CreateOverheadSample()
{
    if (!HasOpenSample() || m_SampleCount == 0)
        return;
    ProfilerSample* overhead = BeginSample(&gOverheadProfile, nullptr);
    EndSample(GetAbsoluteTime());

    const size_t count = (size_t)m_SampleCount;
    int64_t childrenNS = 0;
    // Starts at the root's first child and skips each child's whole subtree, so only direct
    // children are added up; nested samples are already part of their parents' time.
    for (size_t child = 1; child < count; child = SkipSampleRecurse(m_Samples.data(), count, child))
        childrenNS += (int64_t)m_Samples[child].timeUS * 1000;
    // Children measured on their own clock reads can add up to more than the root; the
    // overhead then covers nothing rather than wrapping around.
    const int64_t rootNS = (int64_t)m_Samples[0].timeUS * 1000;
    // The sum includes the overhead sample itself, so its own time is added back. With a root of
    // 1000 microseconds, children of 300 and 450 and an overhead of 2, this is 2 + 1000 - 752 =
    // 250.
    int64_t overheadNS = (int64_t)overhead->timeUS * 1000 + rootNS - childrenNS;
    if (overheadNS < 0)
        overheadNS = 0;
    overhead->timeUS = (uint32_t)(overheadNS / 1000);
}

// The name alone identifies an entry: group, flags and warning count only when it is first
// created, and later calls with other values get the existing one.
ProfilerInformation* KorvaProfilerPerThread::GetProfilerInformation(const KorvaStr& name, uint16_t group, uint8_t flags, bool warning)
{
    NameMap::iterator found = m_NameMap.find(name);
    if (found == m_NameMap.end())
    {
        found = m_NameMap.emplace(name, ProfilerInformation(nullptr, group, flags, warning)).first;
        // The description points at the text of the map's own key, not at the caller's string,
        // which may be gone soon. It holds only while that key stays where it is.
        found->second.name = found->first.c_str();
    }
    return &found->second;
}

ProfilerSample* KorvaProfilerPerThread::BeginSampleDynamic(const KorvaStr& name, const Object* object)
{
    if (!GetIsActive())
        return nullptr;
    return BeginSample(GetProfilerInformation(name, kProfilerScripts, 0, false), object);
}

ProfilerInformation* KorvaProfilerPerThread::FindMethodInformation(const void* method) const
{
    const MethodMap::const_iterator found = m_MethodMap.find(method);
    return found != m_MethodMap.end() ? found->second : nullptr;
}

// Builds the display name and stores it with the description in the recorder's own memory. For
// class "<Spawn>d__3", method "MoveNext" and context "Enemy" the name is "Enemy.Spawn()
// [Coroutine: MoveNext]"; without a context it is class and method.
ProfilerInformation* KorvaProfilerPerThread::CreateProfilerInformationForMethod(const void* method, const char* className, const char* methodName, const char* classContextName, uint8_t flags)
{
    std::string name;
    if (classContextName != nullptr)
    {
        std::string inner(className);
        const char* close = className[0] == '<' ? strchr(className, '>') : nullptr;
        // Keeps only the part between the angle brackets. A class name that does not begin with
        // one, or never closes it, is used whole.
        if (close != nullptr)
            inner.assign(className + 1, close);
        if (inner.size() > 256)
            inner.resize(256);
        name = Format("%s.%s() [Coroutine: %s]", classContextName, inner.c_str(), methodName);
        if (name.size() > 255)
            name.resize(255);
    }
    else
    {
        name = Format("%s.%s()", className, methodName);
    }
    char* text = (char*)m_MethodDescriptions.Allocate(name.size() + 1, 1);
    void* memory = m_MethodDescriptions.Allocate(sizeof(ProfilerInformation), alignof(ProfilerInformation));
    // Nothing is entered in the map on failure, so the next call for this method tries again.
    if (text == nullptr || memory == nullptr)
        return nullptr;
    memcpy(text, name.c_str(), name.size() + 1);
    ProfilerInformation* information = new (memory) ProfilerInformation(text, kProfilerScripts, flags, false);
    m_MethodMap[method] = information;
    return information;
}

// Forgets only which description belongs to which method. The descriptions stay in their own
// memory, so samples that point at them can still be read, and a method seen again gets a new one.
void KorvaProfilerPerThread::ClearMethodMap()
{
    m_MethodMap.clear();
}

size_t KorvaProfilerPerThread::GetMethodDescriptionBytes() const
{
    return m_MethodDescriptions.GetAllocatedBytes();
}

void KorvaProfilerPerThread::AddAllocatedGCMemory(uint32_t bytes)
{
    if (!GetIsActive() || m_OpenSamples.empty())
        return;
    // The bytes are charged to the innermost open sample, one record per allocation; they are not
    // added up here.
    m_AllocatedGCMemorySamples.push_back(ProfilerData::AllocatedGCMemory{m_OpenSamples.back(), bytes});
}

// Only measures. The sample itself is made later by InjectGCCollectSample, so several collections
// before that point add up into one sample. Event numbers other than 1 and 4 are ignored.
void KorvaProfilerPerThread::SampleGCMonoCallback(void*, int event, int)
{
    KorvaProfilerPerThread* recorder = ms_InstanceTLS;
    if (recorder == nullptr)
        return;
    if (event == 1)
        recorder->m_CollectionStart = GetAbsoluteTime();
    else if (event == 4)
        recorder->m_PendingCollectorTimeNS += GetProfileTime(GetAbsoluteTime() - recorder->m_CollectionStart);
}
