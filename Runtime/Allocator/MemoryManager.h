// MemoryManager: owns every allocator of the engine and the table that maps each memory label to
// its allocator. Created by the first allocation of the process (during static initialisation),
// it serves everything from the fallback heap until StaticInitialize sets up the allocator groups.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Containers/stl_allocator.h"

class BaseAllocator;
class StackAllocator;
template<class UnderlyingAllocator>
class TLSAllocator;

// Short-lived text, served by the calling thread's temporary stack.
typedef std::basic_string<char, std::char_traits<char>, stl_allocator<char, kMemTempAllocId, 16> > TempString;

class MemoryManager
{
public:
    enum { kMaxAllocators = 16 };

    MemoryManager();
    ~MemoryManager();

    // Set-up on the main thread, after its identity is recorded and before the initialisers run.
    static void StaticInitialize();
    // The manager is never torn down: blocks may be freed after every other destructor ran.
    static void StaticDestroy() {}
    void InitializeMainThreadAllocators();
    // In place of StaticInitialize, for measuring the engine against another heap in the same
    // program: every label is served by `allocator` (kept as a custom allocator, so that
    // ownership queries find it), with no temporary stacks and no memory profiler.
    void ServeEveryLabelFrom(BaseAllocator* allocator);
    // Gives the calling thread its temporary stack (0: 512 KB on the main thread, 64 KB on
    // others); on the main thread the first call also sets up the allocators.
    void ThreadInitialize(size_t stackSize = 0);
    // On an engine thread: gives back its temporary stack. On the main thread: tears the
    // allocators down; the fallback heap serves everything from then on.
    void ThreadCleanup();
    // Main thread, once per frame (cleanup at shutdown): frees main-heap blocks that other
    // threads released.
    void FrameMaintenance(bool cleanup);

    // Labels from 4096 up, one per call; numbers are never reused.
    MemLabelId AddCustomAllocator(BaseAllocator* allocator);
    void RemoveCustomAllocator(BaseAllocator* allocator);

    void* Allocate(size_t size, int align, const MemLabelId& label, int allocateOptions = 0, const char* file = nullptr, int line = 0);
    // As Allocate, also naming the allocator that served the block (null with the block), so
    // that a caller making it a root need not search for its owner.
    void* Allocate(size_t size, int align, const MemLabelId& label, int allocateOptions, const char* file, int line, BaseAllocator*& servedBy);
    void* Reallocate(void* ptr, size_t size, int align, const MemLabelId& label, int allocateOptions = 0, const char* file = nullptr, int line = 0);
    void Deallocate(void* ptr, const MemLabelId& label);
    void Deallocate(void* ptr);

    BaseAllocator* GetAllocator(const MemLabelId& label) const;
    BaseAllocator* GetAllocatorContainingPtr(const void* ptr) const;
    BaseAllocator* GetFallbackAllocator() const { return m_FallbackAllocator; }
    TLSAllocator<StackAllocator>* GetTempAllocator() const { return m_TempAllocator; }
    int GetAllocatorCount() const { return m_NumAllocators; }
    BaseAllocator* GetAllocatorAtIndex(int index) const;
    int GetAllocatorIndex(const BaseAllocator* allocator) const;
    const char* GetAllocatorName(int index) const;
    static const char* GetMemcatName(const MemLabelId& label);

    bool IsActive() const { return m_IsActive; }
    bool IsInitialized() const { return m_IsInitialized; }

    // Statistics over the temporary allocator and the group allocators (not the fallback heap).
    size_t GetTotalAllocatedMemory() const;
    size_t GetTotalReservedMemory() const;
    size_t GetTotalUnusedReservedMemory() const;
    size_t GetTotalProfilerMemory() const;
    size_t GetAllocatedMemory(const MemLabelId& label) const;
    int GetAllocCount(const MemLabelId& label) const;
    size_t GetLargestAlloc(const MemLabelId& label) const;

    void RegisterAllocation(void* ptr, size_t size, BaseAllocator* allocator, const MemLabelId& label, const char* text, const char* file, int line);
    ProfilerAllocationHeader* RegisterDeallocation(void* ptr, BaseAllocator* allocator, const MemLabelId& label, const char* text);

    void StartLoggingAllocations(size_t logAllocationsThreshold = 0);
    void StopLoggingAllocations() { m_LogAllocations = false; }

    // Around garbage collection of shared assets; nothing to do in the player.
    static void DisallowAllocationsOnThisThread() {}
    static void ReallowAllocationsOnThisThread() {}

    // The system heap with a 16-byte header; the allocators' own memory comes from here.
    static void* LowLevelAllocate(size_t size);
    static void* LowLevelCAllocate(size_t count, size_t size);
    static void* LowLevelReallocate(void* ptr, size_t size);
    static void LowLevelFree(void* ptr);

    // Graphics memory held by the driver outside the heaps; guarded by the external-allocation lock.
    static size_t m_RegisteredGfxDriverMemory;
    // Read under that lock, for readers on other threads than the writers.
    static size_t GetRegisteredGfxDriverMemory();

private:
    // The counts are split by thread: the main thread, which makes most blocks, changes its own
    // with plain stores (no locked instruction per block), the others theirs atomically; a
    // label's figure is the sum (modulo 2^64: a block may be freed on another thread than made).
    struct LabelCounts
    {
        std::atomic<size_t> allocatedMemory;
        std::atomic<int> numAllocs;
    };
    struct LabelInfo
    {
        BaseAllocator* allocator;
        LabelCounts mainThread;
        LabelCounts otherThreads;
        std::atomic<size_t> largestAlloc;
    };
    static void CountBlock(LabelInfo& info, size_t size, int sign);
    // Kept out of the allocation path, which only tests whether logging is on.
    __attribute__((noinline, cold)) void LogAllocation(const char* text, const void* ptr, size_t size, const char* file, int line) const;

    void* AllocateBlock(size_t size, int align, const MemLabelId& label, int allocateOptions, const char* file, int line, BaseAllocator*& servedBy);
    void* AllocateWithAllocator(BaseAllocator* allocator, size_t size, int align, const MemLabelId& label, int allocateOptions, const char* file, int line);
    void PointAllLabelsAt(BaseAllocator* allocator);

    // Serves kMemTempAlloc from the calling thread's stack; null before set-up and after the
    // main thread's clean-up, and a temporary request then falls back to kMemDefault.
    TLSAllocator<StackAllocator>* m_TempAllocator = nullptr;
    BaseAllocator* m_FallbackAllocator = nullptr;
    BaseAllocator* m_Allocators[kMaxAllocators] = {};
    BaseAllocator* m_MainAllocators[kMaxAllocators] = {};
    BaseAllocator* m_ThreadAllocators[kMaxAllocators] = {};
    int m_NumAllocators = 0;
    bool m_LogAllocations = false;
    bool m_IsInitialized = false;
    bool m_IsActive = false;
    size_t m_LogAllocationsThreshold = 0;
    LabelInfo m_AllocatorMap[kMemLabelCount];

    friend MemoryManager& CreateMemoryManager();
};

extern MemoryManager* gMemoryManager;
MemoryManager& CreateMemoryManager();

inline MemoryManager& GetMemoryManager()
{
    if (gMemoryManager == nullptr)
        return CreateMemoryManager();
    return *gMemoryManager;
}

// Logs the out-of-memory report for a failed request (console and log, with the fatal bits).
void OutOfMemoryError(size_t size, int align, const MemLabelId& label, int line, const char* file);
// Appends the short overview of the allocator groups, in group order; the label is not used.
void PrintShortMemoryStats(TempString& text, const MemLabelId& label);

// Graphics memory that the driver holds outside the heaps, keyed by an opaque handle (texture
// names). A handle registered twice is reported and counted once.
void register_external_gfx_allocation(void* handle, size_t size, size_t relatedID, const char* file, int line);
void register_external_gfx_deallocation(void* handle, const char* file, int line);
