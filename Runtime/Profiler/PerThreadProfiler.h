// The recorder of one thread: its sample tree for the current frame and the per-sample extras,
// reached through a thread-local slot. Samples are recorded on the owning thread without locks.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>

#include "Runtime/Allocator/ForwardLinearAllocator.h"
#include "Runtime/Containers/KorvaString.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Containers/stl_allocator.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Profiler/ProfilerFrameData.h"
#include "Runtime/Profiler/ProfilerSample.h"
#include "Runtime/Profiler/TimeHelper.h"

class KorvaProfiler;
class Object;

// Engine objects are named in samples by instance ID. The object system installs the function
// that reads it, so that the profiler does not depend on the object headers; without one,
// samples are recorded without their object.
typedef int (*ProfilerObjectIDFunction)(const Object* object);
void SetProfilerObjectIDFunction(ProfilerObjectIDFunction function);

enum
{
    kProfilerSampleCapacity = 0x80000,
    kProfilerDeepSampleCapacity = 0x400000
};

extern ProfilerInformation gGCCollect;
extern ProfilerInformation gOverheadProfile;

class KorvaProfilerPerThread
{
public:
    static inline constinit thread_local KorvaProfilerPerThread* ms_InstanceTLS = nullptr;

    static KorvaProfilerPerThread* Get() { return ms_InstanceTLS; }
    // Creates the calling thread's recorder and adds it to the profiler's thread list.
    static void Initialize(const char* threadName, bool separateThread);
    // Destroys the calling thread's recorder, if it has one.
    static void Cleanup();

    void BeginFrame(int mode);
    // Checks balance; true when the frame is usable.
    bool EndFrame();
    ProfilerSample* BeginSample(ProfilerInformation* information, const Object* object);
    void EndSample(ABSOLUTE_TIME time);
    // The open sample `depth` levels below the innermost (0 the innermost), or null.
    ProfilerSample* GetActiveSample(int depth);
    void SaveToFrameData(ProfilerFrameData& frame) const;
    void ClearFrame();
    bool SetIsActive(bool active);
    bool GetIsActive() const { return m_Active.load(std::memory_order_relaxed); }
    void AddMiscSamplesAfterFrame(uint64_t activeTimeNS, bool isFirstThread);
    void CreateOverheadSample();
    void InjectGCCollectSample();
    // A GPU sample tied to the innermost open sample; its time is unknown until read.
    void AddGPUTimeSample(GfxTimerQuery* query, int gpuSection);

    // The description named `name`, made on first use; its name points at the map's key.
    ProfilerInformation* GetProfilerInformation(const KorvaStr& name, uint16_t group, uint8_t flags, bool warning);
    // A script's named sample (group 1, flags 0), recorded only while active.
    ProfilerSample* BeginSampleDynamic(const KorvaStr& name, const Object* object);

    // Script method descriptions by the runtime's method record, made once and kept, with their
    // names, in the recorder's forward-only allocator, so that frames can point at them.
    ProfilerInformation* FindMethodInformation(const void* method) const;
    // "Class.Method()", or with a class context (a coroutine step)
    // "Context.Coroutine() [Coroutine: Method]", where the compiler's enumerator class
    // "<Coroutine>c__Iterator0" names the coroutine.
    ProfilerInformation* CreateProfilerInformationForMethod(const void* method, const char* className, const char* methodName, const char* classContextName, uint8_t flags);
    // A script domain reload makes new method records; the old descriptions stay allocated.
    void ClearMethodMap();
    size_t GetMethodDescriptionBytes() const;
    // A script object the runtime allocated, charged to the innermost open sample.
    void AddAllocatedGCMemory(uint32_t bytes);

    // The script runtime's collector callback: event 1 a collection begins, event 4 its reclaim
    // phase ends. The time in between becomes a "GC.Collect" sample at the next sample boundary.
    static void SampleGCMonoCallback(void* profiler, int event, int generation);

    bool IsSeparateThread() const { return m_SeparateThread; }
    bool HasOpenSample() const { return !m_OpenSamples.empty(); }
    const char* GetThreadName() const { return m_ThreadName; }
    int GetThreadIndex() const { return m_ThreadIndex; }
    int GetSampleCount() const { return m_SampleCount; }
    const ProfilerSample* GetSamples() const { return m_Samples.data(); }
    bool IsOutOfSamples() const { return m_OutOfSamples; }
    bool IsUnbalanced() const { return m_Unbalanced; }
    uint64_t GetPendingCollectorTime() const { return m_PendingCollectorTimeNS; }

    KorvaProfilerPerThread(const char* threadName, bool separateThread);
    ~KorvaProfilerPerThread();
    KorvaProfilerPerThread(const KorvaProfilerPerThread&) = delete;
    KorvaProfilerPerThread& operator=(const KorvaProfilerPerThread&) = delete;

private:
    friend class KorvaProfiler;
    typedef std::map<KorvaStr, ProfilerInformation, std::less<KorvaStr>,
        stl_allocator<std::pair<const KorvaStr, ProfilerInformation>, kMemProfilerId> > NameMap;

    void DeactivateFlushingCollectorTime();

    std::atomic<bool> m_Active{false};
    int m_SampleCount = 0;
    dynamic_array<ProfilerSample> m_Samples{MemLabelId(kMemProfilerId)};
    dynamic_array<uint32_t> m_OpenSamples{MemLabelId(kMemProfilerId)};
    dynamic_array<ABSOLUTE_TIME> m_StartTimes{MemLabelId(kMemProfilerId)};
    dynamic_array<ProfilerData::GPUTime> m_GPUTimeSamples{MemLabelId(kMemProfilerId)};
    dynamic_array<ProfilerData::InstanceID> m_InstanceIDSamples{MemLabelId(kMemProfilerId)};
    dynamic_array<ProfilerData::AllocatedGCMemory> m_AllocatedGCMemorySamples{MemLabelId(kMemProfilerId)};
    dynamic_array<uint32_t> m_WarningSamples{MemLabelId(kMemProfilerId)};
    bool m_OutOfSamples = false;
    bool m_Unbalanced = false;
    uint64_t m_PendingCollectorTimeNS = 0;
    NameMap m_NameMap{stl_allocator<std::pair<const KorvaStr, ProfilerInformation>, kMemProfilerId>(MemLabelId(kMemProfilerId))};
    typedef std::map<const void*, ProfilerInformation*, std::less<const void*>,
        stl_allocator<std::pair<const void* const, ProfilerInformation*>, kMemProfilerId> > MethodMap;
    MethodMap m_MethodMap{stl_allocator<std::pair<const void* const, ProfilerInformation*>, kMemProfilerId>(MemLabelId(kMemProfilerId))};
    ForwardLinearAllocator m_MethodDescriptions{128 * 1024, MemLabelId(kMemProfilerId)};

    KorvaProfilerPerThread* m_PreviousThread = nullptr;
    KorvaProfilerPerThread* m_NextThread = nullptr;
    KorvaProfiler* m_Owner = nullptr;

    ABSOLUTE_TIME m_CollectionStart = 0;
    const char* m_ThreadName;
    int m_ThreadIndex = 0;
    bool m_SeparateThread;
};
