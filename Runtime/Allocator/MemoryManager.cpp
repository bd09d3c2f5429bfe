// The memory manager: lazy creation in a static area, the fallback heap before set-up, the
// allocator groups and the label table, the per-thread temporary stacks, the core
// allocate/reallocate/free paths with their statistics and profiler registration, custom
// allocators, external graphics memory, the out-of-memory report and the low-level heap.
#include "Runtime/Allocator/MemoryManager.h"

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/DualThreadAllocator.h"
#include "Runtime/Allocator/DynamicHeapAllocator.h"
#include "Runtime/Allocator/HeapAddressMap.h"
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Allocator/TLSAllocator.h"
#include "Runtime/Profiler/MemoryProfiler.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>

// Routes each labelled request to the allocator that m_AllocatorMap holds for its label and finds
// a block's owner again when it is freed. The manager and its fixed allocators sit in a static
// array, so creating them needs no heap. Until m_IsActive is set, requests go to the fallback
// heap; main-thread set-up then points the labels at the group allocators. Allocation runs through
// AllocateBlock and AllocateWithAllocator to RegisterAllocation, which updates label counts and
// the profiler, and RegisterDeallocation undoes this. A free whose label does not match the owner
// searches by address.
MemoryManager* gMemoryManager = nullptr;
// Sum of the sizes recorded in gExternalAllocations; both change together under
// g_ExternalAllocationLock.
size_t MemoryManager::m_RegisteredGfxDriverMemory = 0;

namespace
{
typedef DynamicHeapAllocator<LowLevelAllocator> HeapAllocator;
typedef DualThreadAllocator<HeapAllocator> GroupAllocator;
typedef TLSAllocator<StackAllocator> TempAllocator;

// Works because 16 is a power of two: 1 gives 16, 16 stays 16, 17 gives 32.
constexpr size_t RoundUp16(size_t size) { return (size + 15) & ~(size_t)15; }

enum { kGroupCount = 5 };

// The manager, the fallback heap, the temporary allocator and the three objects of each group.
constexpr size_t kStaticAreaSize = RoundUp16(sizeof(MemoryManager)) + RoundUp16(sizeof(HeapAllocator)) + RoundUp16(sizeof(TempAllocator))
    + kGroupCount * (2 * RoundUp16(sizeof(HeapAllocator)) + RoundUp16(sizeof(GroupAllocator)));

// The array is 16-byte aligned and each placement takes a multiple of 16, so every object in it
// starts on a 16-byte boundary.
alignas(16) unsigned char gStaticArea[kStaticAreaSize];
size_t gStaticAreaUsed = 0;

// Bump placement in the static area; the allocators must exist before any heap does.
void* GetPreallocatedMemory(size_t size)
{
    // The used count grows even when the request is refused, so after one refusal every later call
    // returns null as well. Nothing is ever given back.
    const size_t offset = gStaticAreaUsed;
    gStaticAreaUsed += RoundUp16(size);
    if (gStaticAreaUsed > kStaticAreaSize)
        return nullptr;
    return gStaticArea + offset;
}

HeapAllocator* CreateHeap(size_t poolSize, size_t splitLimit, bool useLocking, const char* name)
{
    void* memory = GetPreallocatedMemory(sizeof(HeapAllocator));
    return memory != nullptr ? new (memory) HeapAllocator(poolSize, splitLimit, useLocking, name) : nullptr;
}

// Temporary stack sizes for callers that pass 0: 512 KiB on the main thread and 64 KiB on the
// others.
constexpr size_t kMainThreadStackSize = 0x80000;
constexpr size_t kOtherThreadStackSize = 0x10000;

constexpr int kMaxAlignment = 1 << 30;

// At least 16-byte alignment; larger alignments are rounded up to a multiple of 16. Past 1 GiB
// no allocator can serve it: 0, and the request fails.
int NormalizeAlignment(int align)
{
    if (align < 1)
        align = 1;
    if (align > kMaxAlignment)
        return 0;
    // 1 and 16 give 16, while 17 and 24 give 32. The result is a multiple of 16 but not always a
    // power of two: 48 stays 48. The limit checked above keeps the addition within int.
    return ((align - 1) | 15) + 1;
}

// One group: a heap for the main thread and a heap for the other threads, each with its own name,
// pool size and split limit.
struct GroupDescription
{
    const char* name;
    const char* mainName;
    size_t mainPoolSize;
    size_t mainSplitLimit;
    const char* threadName;
    size_t threadPoolSize;
    size_t threadSplitLimit;
};

const GroupDescription kGroups[kGroupCount] = {
    { "ALLOC_DEFAULT", "ALLOC_DEFAULT_MAIN", 0x400000, 1024, "ALLOC_DEFAULT_THREAD", 0x100000, 1024 },
    { "ALLOC_GFX", "ALLOC_GFX_MAIN", 0x400000, 0, "ALLOC_GFX_THREAD", 0x100000, 0 },
    { "ALLOC_CACHEOBJECTS", "ALLOC_CACHEOBJECTS_MAIN", 0x800000, 0, "ALLOC_CACHEOBJECTS_THREAD", 0x200000, 0 },
    { "ALLOC_TYPETREE", "ALLOC_TYPETREE_MAIN", 0x400000, 0, "ALLOC_TYPETREE_THREAD", 0x100000, 0 },
    { "ALLOC_PROFILER", "ALLOC_PROFILER_MAIN", 0x400000, 0, "ALLOC_PROFILER_THREAD", 0x400000, 0 },
};
// These index kGroups and also m_Allocators, m_MainAllocators and m_ThreadAllocators, because
// set-up appends the groups in row order. Reordering the rows means reordering these names too.
enum { kDefaultGroup, kGfxGroup, kCacheObjectsGroup, kTypeTreeGroup, kProfilerGroup };

// Per thread, so a report running on one thread does not silence a failure on another.
thread_local bool s_ReportingOutOfMemory = false;

// Custom labels: made and removed on the main thread while no other thread uses them.
typedef std::map<MemLabelIdentifier, BaseAllocator*, std::less<MemLabelIdentifier>,
    stl_allocator<std::pair<const MemLabelIdentifier, BaseAllocator*>, kMemDefaultId> > CustomAllocatorMap;
CustomAllocatorMap* gCustomAllocators = nullptr;
// Only ever incremented: the number of a removed allocator is not handed out again, so an old
// label finds nothing instead of a different allocator.
int gNextCustomLabel = kMemFirstCustomLabel;

// Kept per handle so that the deallocation can take back the same size from the same ID. The file
// name is stored as a pointer and must outlive the record, as a __FILE__ literal does.
struct ExternalAllocationInfo
{
    size_t size;
    size_t relatedID;
    const char* file;
    int line;
};
typedef std::map<void*, ExternalAllocationInfo, std::less<void*>,
    stl_allocator<std::pair<void* const, ExternalAllocationInfo>, kMemMemoryProfilerId> > ExternalAllocationMap;
ExternalAllocationMap* gExternalAllocations = nullptr;
Mutex g_ExternalAllocationLock;
}

MemoryManager& CreateMemoryManager()
{
    // Not guarded: the first allocation happens during static initialisation on the main
    // thread, before any other thread exists.
    InitializeMemoryLabels();
    void* memory = GetPreallocatedMemory(sizeof(MemoryManager));
    MemoryManager* manager = new (memory) MemoryManager();
    HeapAllocator* fallback = CreateHeap(0x100000, 0, true, "ALLOC_FALLBACK");
    // The tag is the heap's own address, which GetAllocatorContainingPtr casts back to the owning
    // allocator.
    if (fallback != nullptr)
        fallback->SetAddressTag((uintptr_t)fallback);
    manager->m_FallbackAllocator = fallback;
    manager->PointAllLabelsAt(manager->m_FallbackAllocator);
    // Published last, when every label already has the fallback heap behind it.
    gMemoryManager = manager;
    return *manager;
}

MemoryManager::MemoryManager()
{
    for (LabelInfo& info : m_AllocatorMap)
    {
        info.allocator = nullptr;
        for (LabelCounts* counts : { &info.mainThread, &info.otherThreads })
        {
            counts->allocatedMemory.store(0, std::memory_order_relaxed);
            counts->numAllocs.store(0, std::memory_order_relaxed);
        }
        info.largestAlloc.store(0, std::memory_order_relaxed);
    }
}

MemoryManager::~MemoryManager()
{
    ThreadCleanup();
}

void MemoryManager::PointAllLabelsAt(BaseAllocator* allocator)
{
    for (LabelInfo& info : m_AllocatorMap)
        info.allocator = allocator;
}

void MemoryManager::StaticInitialize()
{
    GetMemoryManager().ThreadInitialize(0);
}

// Gives the calling thread its temporary stack. The first call on the main thread also builds the
// shared allocators, so it has to come before other threads can get a stack.
void MemoryManager::ThreadInitialize(size_t stackSize)
{
    const bool mainThread = Thread::CurrentThreadIsMainThread();
    if (mainThread && !m_IsInitialized)
        InitializeMainThreadAllocators();
    // Without the shared temporary allocator there is nothing to attach a stack to. The thread can
    // still allocate: kMemTempAlloc requests are then served by another heap.
    if (m_TempAllocator == nullptr)
        return;
    // A thread keeps the stack it has: a second set-up call must not orphan its blocks.
    if (m_TempAllocator->GetCurrentAllocator() != nullptr)
        return;
    if (stackSize == 0)
        stackSize = mainThread ? kMainThreadStackSize : kOtherThreadStackSize;
    // StackAllocator takes its size as an int, so larger requests are cut to INT_MAX.
    if (stackSize > (size_t)INT_MAX)
        stackSize = (size_t)INT_MAX;
    StackAllocator* stack = KORVA_NEW(StackAllocator, kMemManager)((int)stackSize, "ALLOC_TEMP_THREAD");
    m_TempAllocator->ThreadInitialize(stack);
}

// Places the temporary allocator and five groups in the static area, then fills the label table
// from general to specific. m_TempAllocator and m_IsActive are set only after everything has been
// placed; if something is missing, the manager stays inactive and the fallback heap goes on
// serving all requests.
void MemoryManager::InitializeMainThreadAllocators()
{
    if (m_IsInitialized)
        return;

    void* tempMemory = GetPreallocatedMemory(sizeof(TempAllocator));
    TempAllocator* tempAllocator = tempMemory != nullptr ? new (tempMemory) TempAllocator("ALLOC_TEMP_THREAD") : nullptr;

    for (int group = 0; group < kGroupCount; ++group)
    {
        const GroupDescription& description = kGroups[group];
        // Only the main thread uses the main heap, so it needs no lock; the thread heap serves
        // every other thread.
        HeapAllocator* mainHeap = CreateHeap(description.mainPoolSize, description.mainSplitLimit, false, description.mainName);
        HeapAllocator* threadHeap = CreateHeap(description.threadPoolSize, description.threadSplitLimit, true, description.threadName);
        void* groupMemory = GetPreallocatedMemory(sizeof(GroupAllocator));
        // The group is not counted in m_NumAllocators yet, so loops over the groups never meet a
        // half-built one.
        if (mainHeap == nullptr || threadHeap == nullptr || groupMemory == nullptr)
            break;
        m_MainAllocators[m_NumAllocators] = mainHeap;
        m_ThreadAllocators[m_NumAllocators] = threadHeap;
        GroupAllocator* groupAllocator = new (groupMemory) GroupAllocator(description.name, mainHeap, threadHeap);
        mainHeap->SetAddressTag((uintptr_t)groupAllocator);
        // Both heaps carry the group allocator's address as their tag, since the group is what
        // labels point at. The extra bit marks the thread heap and must be masked off before the
        // tag is used as a pointer.
        threadHeap->SetAddressTag((uintptr_t)groupAllocator | HeapAddressMap::kThreadHeapBit);
        m_Allocators[m_NumAllocators] = groupAllocator;
        ++m_NumAllocators;

        if (group == kDefaultGroup)
        {
            // Gives every label a default first; the assignments after it, here and below the
            // loop, overwrite single entries and would be lost if this ran later.
            PointAllLabelsAt(m_Allocators[kDefaultGroup]);
            m_AllocatorMap[kMemTempAllocId].allocator = tempAllocator;
            // ThreadCleanup does not destroy the fallback heap, so static strings outlast the
            // groups.
            m_AllocatorMap[kMemStaticStringId].allocator = m_FallbackAllocator;
        }
    }
    if (tempAllocator == nullptr || m_NumAllocators != kGroupCount)
    {
        // The static area is sized for every object of the set-up; anything else is a build fault.
        printf_console("Memory manager set-up could not place its allocators\n");
        return;
    }
    m_TempAllocator = tempAllocator;

    // Points straight at the locked thread heap, even for requests from the main thread. The
    // address map names the group for these blocks, so a labelled free recognises them through
    // Contains instead.
    m_AllocatorMap[kMemThreadId].allocator = m_ThreadAllocators[kDefaultGroup];
    const MemLabelIdentifier gfxLabels[] = { kMemDynamicGeometryId, kMemVertexDataId, kMemImmediateGeometryId, kMemGeometryId, kMemBatchedGeometryId, kMemTextureId };
    for (MemLabelIdentifier label : gfxLabels)
        m_AllocatorMap[label].allocator = m_Allocators[kGfxGroup];
    m_AllocatorMap[kMemGfxThreadId].allocator = m_ThreadAllocators[kGfxGroup];
    const MemLabelIdentifier cacheLabels[] = { kMemTextureCacheId, kMemSerializationId, kMemFileId };
    for (MemLabelIdentifier label : cacheLabels)
        m_AllocatorMap[label].allocator = m_Allocators[kCacheObjectsGroup];
    m_AllocatorMap[kMemTypeTreeId].allocator = m_Allocators[kTypeTreeGroup];
    const MemLabelIdentifier profilerLabels[] = { kMemProfilerId, kMemMemoryProfilerId, kMemMemoryProfilerStringId };
    for (MemLabelIdentifier label : profilerLabels)
        m_AllocatorMap[label].allocator = m_Allocators[kProfilerGroup];

    m_IsInitialized = true;
    // From here on requests go through the label table. The profiler starts afterwards, so blocks
    // it allocates under its labels come from the profiler group and not from the fallback heap.
    m_IsActive = true;
    MemoryProfiler::StaticInitialize();
}

// Replaces the normal set-up with one allocator for all labels; it does nothing once the manager
// is initialised. No groups or temporary stacks are made, and a later ThreadInitialize skips
// building them because m_IsInitialized is set.
void MemoryManager::ServeEveryLabelFrom(BaseAllocator* allocator)
{
    if (m_IsInitialized || allocator == nullptr)
        return;
    // Registered as a custom allocator so that GetAllocatorContainingPtr can find its blocks by
    // address. The map this creates is still allocated from the fallback heap, as the manager is
    // not active yet.
    AddCustomAllocator(allocator);
    PointAllLabelsAt(allocator);
    m_IsInitialized = true;
    m_IsActive = true;
}

// On an ordinary thread this releases only that thread's share. On the main thread it shuts the
// whole manager down and returns all labels to the fallback heap; m_IsInitialized stays set, so
// the groups are not built a second time.
void MemoryManager::ThreadCleanup()
{
    for (int i = 0; i < m_NumAllocators; ++i)
        m_Allocators[i]->ThreadCleanup();

    if (!Thread::CurrentThreadIsMainThread())
    {
        // Read once: the profiler can be switched off while a thread ends.
        if (MemoryProfiler* profiler = MemoryProfiler::s_MemoryProfiler)
            profiler->ThreadCleanup();
        if (m_TempAllocator != nullptr)
            m_TempAllocator->ThreadCleanup();
        return;
    }

    if (m_TempAllocator != nullptr)
        m_TempAllocator->ThreadCleanup();
    m_TempAllocator = nullptr;
    // Cleared before the destructors run, so that a request made while they work goes to the
    // fallback heap and not to a group being torn down.
    m_IsActive = false;
    // The allocators live in the static area: destroyed, never freed.
    for (int i = 0; i < m_NumAllocators; ++i)
    {
        // The group allocator goes before the two heaps it was built on. The destructors are
        // virtual, so calling them through the base class destroys the real type.
        m_Allocators[i]->~BaseAllocator();
        m_MainAllocators[i]->~BaseAllocator();
        m_ThreadAllocators[i]->~BaseAllocator();
        m_Allocators[i] = m_MainAllocators[i] = m_ThreadAllocators[i] = nullptr;
    }
    m_NumAllocators = 0;
    PointAllLabelsAt(m_FallbackAllocator);
}

void MemoryManager::FrameMaintenance(bool cleanup)
{
    if (m_TempAllocator != nullptr)
        m_TempAllocator->FrameMaintenance(cleanup);
    for (int i = 0; i < m_NumAllocators; ++i)
        m_Allocators[i]->FrameMaintenance(cleanup);
}

// Stores the pointer without taking ownership. The returned label carries the next free number,
// starting at kMemFirstCustomLabel, and stays valid until RemoveCustomAllocator.
MemLabelId MemoryManager::AddCustomAllocator(BaseAllocator* allocator)
{
    if (gCustomAllocators == nullptr)
        gCustomAllocators = KORVA_NEW(CustomAllocatorMap, kMemDefault)();
    const MemLabelIdentifier label = (MemLabelIdentifier)gNextCustomLabel++;
    (*gCustomAllocators)[label] = allocator;
    return MemLabelId(label);
}

void MemoryManager::RemoveCustomAllocator(BaseAllocator* allocator)
{
    if (gCustomAllocators == nullptr)
        return;
    for (CustomAllocatorMap::iterator entry = gCustomAllocators->begin(); entry != gCustomAllocators->end(); ++entry)
    {
        // Only the first matching entry goes, so an allocator added twice has to be removed twice.
        if (entry->second == allocator)
        {
            gCustomAllocators->erase(entry);
            break;
        }
    }
    // KORVA_DELETE also sets the pointer to null, which the lookups test for and which makes the
    // next AddCustomAllocator create a new map.
    if (gCustomAllocators->empty())
        KORVA_DELETE(gCustomAllocators, kMemDefault);
}

BaseAllocator* MemoryManager::GetAllocator(const MemLabelId& label) const
{
    if (label.label >= 0 && label.label < kMemLabelCount)
        return m_AllocatorMap[label.label].allocator;
    // Neither a fixed label nor a possible custom one. Numbers between the fixed range and 4096
    // pass this test but are not in the map, so they also end in null.
    if (label.label <= kMemLabelCount || gCustomAllocators == nullptr)
        return nullptr;
    CustomAllocatorMap::const_iterator entry = gCustomAllocators->find(label.label);
    return entry != gCustomAllocators->end() ? entry->second : nullptr;
}

BaseAllocator* MemoryManager::GetAllocatorContainingPtr(const void* ptr) const
{
    // Asked before the address map: an allocator may work in memory taken from a heap, and the map
    // would then name that heap's group as the owner.
    if (m_TempAllocator != nullptr && m_TempAllocator->Contains(ptr))
        return m_TempAllocator;
    // The groups' and the fallback's heaps are in the address map; only a block in a granule
    // they cover in part, or of another allocator, asks each in turn.
    if (const uintptr_t tag = HeapAddressMap::Find(ptr))
        return (BaseAllocator*)(tag & ~HeapAddressMap::kThreadHeapBit);
    for (int i = 0; i < m_NumAllocators; ++i)
        if (m_Allocators[i]->IsAssigned() && m_Allocators[i]->Contains(ptr))
            return m_Allocators[i];
    if (m_FallbackAllocator != nullptr && m_FallbackAllocator->Contains(ptr))
        return m_FallbackAllocator;
    if (gCustomAllocators != nullptr)
        for (const CustomAllocatorMap::value_type& entry : *gCustomAllocators)
            if (entry.second->Contains(ptr))
                return entry.second;
    return nullptr;
}

BaseAllocator* MemoryManager::GetAllocatorAtIndex(int index) const
{
    return index >= 0 && index < m_NumAllocators ? m_Allocators[index] : nullptr;
}

// Answers the group count for anything that is not a group, which GetAllocatorName turns into
// "Custom": with five groups, index 5.
int MemoryManager::GetAllocatorIndex(const BaseAllocator* allocator) const
{
    for (int i = 0; i < m_NumAllocators; ++i)
        if (m_Allocators[i] == allocator)
            return i;
    return m_NumAllocators;
}

const char* MemoryManager::GetAllocatorName(int index) const
{
    return index >= 0 && index < m_NumAllocators ? m_Allocators[index]->GetName() : "Custom";
}

const char* MemoryManager::GetMemcatName(const MemLabelId& label)
{
    return label.label >= 0 && label.label < kMemLabelCount ? MemLabelName[label.label] : "Custom";
}

void* MemoryManager::Allocate(size_t size, int align, const MemLabelId& label, int allocateOptions, const char* file, int line)
{
    BaseAllocator* servedBy = nullptr;
    return AllocateBlock(size, align, label, allocateOptions, file, line, servedBy);
}

void* MemoryManager::Allocate(size_t size, int align, const MemLabelId& label, int allocateOptions, const char* file, int line, BaseAllocator*& servedBy)
{
    return AllocateBlock(size, align, label, allocateOptions, file, line, servedBy);
}

inline void* MemoryManager::AllocateBlock(size_t size, int align, const MemLabelId& label, int allocateOptions, const char* file, int line, BaseAllocator*& servedBy)
{
    // servedBy is non-null only together with a returned block, so AllocateAsRoot can pass both to
    // the profiler.
    servedBy = nullptr;
    align = NormalizeAlignment(align);
    // Passing no allocator sends the request down the usual failure path, including the report
    // unless the options suppress it.
    if (align == 0)
        return AllocateWithAllocator(nullptr, size, align, label, allocateOptions, file, line);
    if (!m_IsActive)
    {
        void* ptr = m_FallbackAllocator->Allocate(size, align);
        // The block enters no label count. Its profiler header is only initialised, because a free
        // after set-up will unregister this block like any other.
        MemoryProfiler::InitAllocation(ptr, m_FallbackAllocator);
        if (ptr != nullptr)
            servedBy = m_FallbackAllocator;
        return ptr;
    }

    if (label.label == kMemTempAllocId)
    {
        if (m_TempAllocator != nullptr)
        {
            void* ptr = m_TempAllocator->Allocate(size, align);
            if (ptr != nullptr)
            {
                servedBy = m_TempAllocator;
                return ptr;
            }
        }
        // Reached when the thread has no stack or the stack cannot hold the block. The recursion
        // is one level deep, as kMemDefault is not the temporary label, and normalising the
        // alignment again does not change it.
        return AllocateBlock(size, align, kMemDefault, allocateOptions, file, line, servedBy);
    }

    BaseAllocator* allocator = GetAllocator(label);
    void* ptr = AllocateWithAllocator(allocator, size, align, label, allocateOptions, file, line);
    if (ptr != nullptr)
        servedBy = allocator;
    return ptr;
}

// A label without an allocator counts as a failed allocation. On success the block is registered
// before the caller sees it.
inline void* MemoryManager::AllocateWithAllocator(BaseAllocator* allocator, size_t size, int align, const MemLabelId& label, int allocateOptions, const char* file, int line)
{
    void* ptr = allocator != nullptr ? allocator->Allocate(size, align) : nullptr;
    if (ptr == nullptr)
    {
        if ((allocateOptions & kAllocateOptionReturnNullIfOutOfMemory) == 0)
            OutOfMemoryError(size, align, label, line, file);
        return nullptr;
    }
    RegisterAllocation(ptr, size, allocator, label, "Allocate", file, line);
    return ptr;
}

// Resizes in place of ownership where it can: if the label's allocator holds the block, that
// allocator reallocates it; otherwise the data is copied into a new block from the label's
// allocator. A null pointer makes it a plain allocation, and on failure the old block remains
// valid.
void* MemoryManager::Reallocate(void* ptr, size_t size, int align, const MemLabelId& label, int allocateOptions, const char* file, int line)
{
    if (ptr == nullptr)
        return Allocate(size, align, label, allocateOptions, file, line);

    align = NormalizeAlignment(align);
    if (align == 0)
    {
        if ((allocateOptions & kAllocateOptionReturnNullIfOutOfMemory) == 0)
            OutOfMemoryError(size, align, label, line, file);
        return nullptr;
    }
    if (!m_IsActive)
    {
        void* moved = m_FallbackAllocator->Reallocate(ptr, size, align);
        // A block that stayed where it was keeps its header; only a new address needs one
        // initialised.
        if (moved != nullptr && moved != ptr)
            MemoryProfiler::InitAllocation(moved, m_FallbackAllocator);
        return moved;
    }

    if (label.label == kMemTempAllocId)
    {
        if (m_TempAllocator != nullptr)
        {
            void* moved = m_TempAllocator->Reallocate(ptr, size, align);
            if (moved != nullptr)
                return moved;
        }
        // If the block still lies in the temporary stack, the default allocator does not contain
        // it, so the recursive call copies it out and then releases the original by address.
        return Reallocate(ptr, size, align, kMemDefault, allocateOptions, file, line);
    }

    BaseAllocator* allocator = GetAllocator(label);
    if (allocator != nullptr && allocator->Contains(ptr))
    {
        // Size and registration are taken before the resize, since a successful move gives up the
        // old address and the header in front of it. The size is needed again if the resize fails.
        const size_t oldSize = allocator->GetPtrSize(ptr);
        ProfilerAllocationHeader* rootHeader = RegisterDeallocation(ptr, allocator, label, "Reallocate");
        void* moved = allocator->Reallocate(ptr, size, align);
        if (moved == nullptr)
        {
            // The old block stays allocated and keeps its registration.
            MemLabelId oldLabel(label.label, rootHeader);
            RegisterAllocation(ptr, oldSize, allocator, oldLabel, "Reallocate", file, line);
            if ((allocateOptions & kAllocateOptionReturnNullIfOutOfMemory) == 0)
                OutOfMemoryError(size, align, label, line, file);
            return nullptr;
        }
        // The moved block stays charged to the root that owned the old one.
        MemLabelId movedLabel(label.label, rootHeader);
        RegisterAllocation(moved, size, allocator, movedLabel, "Reallocate", file, line);
        return moved;
    }

    // The block belongs to another allocator: move it into the label's allocator.
    void* moved = Allocate(size, align, label, allocateOptions, file, line);
    if (moved == nullptr)
        return nullptr;
    BaseAllocator* oldAllocator = GetAllocatorContainingPtr(ptr);
    const size_t oldSize = oldAllocator != nullptr ? oldAllocator->GetPtrSize(ptr) : 0;
    // Copies the smaller of the two sizes: 300 bytes resized to 100 copy 100, and resized to 500
    // copy 300. The old block is released only afterwards, so a failed allocation above loses no
    // data.
    memcpy(moved, ptr, oldSize < size ? oldSize : size);
    Deallocate(ptr);
    return moved;
}

void MemoryManager::Deallocate(void* ptr, const MemLabelId& label)
{
    if (ptr == nullptr)
        return;
    if (!m_IsActive)
    {
        Deallocate(ptr);
        return;
    }
    if (label.label == kMemTempAllocId)
    {
        // A block the thread's stack does not hold was served under kMemDefault.
        if (m_TempAllocator == nullptr || !m_TempAllocator->TryDeallocate(ptr))
            Deallocate(ptr);
        return;
    }
    BaseAllocator* allocator = GetAllocator(label);
    // Asked only where the address map does not name the label's allocator: an allocator may
    // serve from memory it took from a heap.
    const uintptr_t tag = HeapAddressMap::Find(ptr);
    // The null test has to come first: an address the map does not know gives tag 0, which would
    // compare equal to a null allocator. A matching tag avoids the Contains call.
    if (allocator != nullptr && ((BaseAllocator*)(tag & ~HeapAddressMap::kThreadHeapBit) == allocator || allocator->Contains(ptr)))
    {
        // Before the block is freed, because the size and the profiler header are read from it.
        RegisterDeallocation(ptr, allocator, label, "Deallocate");
        allocator->Deallocate(ptr);
        return;
    }
    Deallocate(ptr);
}

// Frees without a label, so the owner is found by address alone. The labelled version also ends
// here when its label does not lead to the owner.
void MemoryManager::Deallocate(void* ptr)
{
    if (ptr == nullptr)
        return;
    BaseAllocator* allocator = GetAllocatorContainingPtr(ptr);
    if (allocator == nullptr)
    {
        // Memory that came from the system heap directly.
        if (m_IsActive)
            free(ptr);
        return;
    }
    // Fallback blocks are unregistered too: after set-up, kMemStaticString blocks are charged to
    // roots like any other, and a block made before set-up has a cleared header.
    MemoryProfiler* profiler = MemoryProfiler::s_MemoryProfiler;
    if (profiler != nullptr)
    {
        const size_t size = allocator->GetPtrSize(ptr);
        profiler->UnregisterAllocation(ptr, allocator, size, nullptr, kMemDefault);
        if (m_LogAllocations)
        {
            const size_t total = GetTotalAllocatedMemory() - size;
            printf_console("Deallocate (%8X): %11d\tTotal: %.2fMB (%d)\n", (unsigned)(uintptr_t)ptr, -(int)size, total / 1048576.0, (int)total);
        }
    }
    allocator->Deallocate(ptr);
}

inline void MemoryManager::CountBlock(LabelInfo& info, size_t size, int sign)
{
    // Freeing adds the wrapped negative of the size, and unsigned arithmetic makes that a
    // subtraction: with 100 counted, freeing 40 leaves 60.
    const size_t bytes = sign > 0 ? size : (size_t)0 - size;
    if (Thread::CurrentThreadIsMainThread())
    {
        LabelCounts& counts = info.mainThread;
        // Only the main thread writes this set of counters, so a separate load and store cannot
        // lose an update and the cost of an atomic addition is saved. Other threads share the
        // second set and need fetch_add.
        counts.allocatedMemory.store(counts.allocatedMemory.load(std::memory_order_relaxed) + bytes, std::memory_order_relaxed);
        counts.numAllocs.store(counts.numAllocs.load(std::memory_order_relaxed) + sign, std::memory_order_relaxed);
        return;
    }
    info.otherThreads.allocatedMemory.fetch_add(bytes, std::memory_order_relaxed);
    info.otherThreads.numAllocs.fetch_add(sign, std::memory_order_relaxed);
}

inline void MemoryManager::RegisterAllocation(void* ptr, size_t size, BaseAllocator* allocator, const MemLabelId& label, const char* text, const char* file, int line)
{
    MemoryProfiler* profiler = MemoryProfiler::s_MemoryProfiler;
    if (profiler == nullptr)
        return;
    if (label.label >= 0 && label.label < kMemLabelCount)
    {
        LabelInfo& info = m_AllocatorMap[label.label];
        CountBlock(info, size, 1);
        size_t largest = info.largestAlloc.load(std::memory_order_relaxed);
        // A failed exchange reloads largest, so the loop ends once another thread has stored a
        // bigger value: with 500 recorded and size 800, a concurrent 900 makes the exchange fail,
        // and 800 > 900 then stops the loop.
        while (size > largest && !info.largestAlloc.compare_exchange_weak(largest, size, std::memory_order_relaxed))
        {
        }
    }
    // The profiler writes the header in front of the block: an allocator without one (a custom
    // allocator may have none) keeps its blocks out of the profiler.
    if (allocator == nullptr || allocator->GetProfilerHeaderOf(ptr) != nullptr)
        profiler->RegisterAllocation(ptr, label, file, line, size);
    if (m_LogAllocations && size >= m_LogAllocationsThreshold)
        LogAllocation(text, ptr, size, file, line);
}

void MemoryManager::LogAllocation(const char* text, const void* ptr, size_t size, const char* file, int line) const
{
    const size_t total = GetTotalAllocatedMemory();
    printf_console("%s (%p): %11zu\tTotal: %.2fMB (%zu) in %s:%d\n", text, ptr, size, total / 1048576.0, total, file != nullptr ? file : "", line);
}

// Undoes RegisterAllocation and hands back the root that owned the block, so that Reallocate can
// charge the moved block to it. The block must still be allocated when this runs.
ProfilerAllocationHeader* MemoryManager::RegisterDeallocation(void* ptr, BaseAllocator* allocator, const MemLabelId& label, const char* text)
{
    MemoryProfiler* profiler = MemoryProfiler::s_MemoryProfiler;
    if (profiler == nullptr || ptr == nullptr)
        return nullptr;
    const size_t size = allocator->GetPtrSize(ptr);
    if (label.label >= 0 && label.label < kMemLabelCount)
    {
        CountBlock(m_AllocatorMap[label.label], size, -1);
    }
    ProfilerAllocationHeader* rootHeader = nullptr;
    profiler->UnregisterAllocation(ptr, allocator, size, &rootHeader, label);
    if (m_LogAllocations && size >= m_LogAllocationsThreshold)
    {
        // The block is still counted in the total at this point, so its size is subtracted to show
        // the state after the free.
        const size_t total = GetTotalAllocatedMemory() - size;
        printf_console("%s (%p): %11zd\tTotal: %.2fMB (%zu)\n", text, ptr, -(ptrdiff_t)size, total / 1048576.0, total);
    }
    return rootHeader;
}

void MemoryManager::StartLoggingAllocations(size_t logAllocationsThreshold)
{
    m_LogAllocationsThreshold = logAllocationsThreshold;
    m_LogAllocations = true;
}

// Covers the temporary allocator and the groups; the fallback heap and custom allocators are not
// part of the sum.
size_t MemoryManager::GetTotalAllocatedMemory() const
{
    size_t total = m_TempAllocator != nullptr ? m_TempAllocator->GetAllocatedMemorySize() : 0;
    for (int i = 0; i < m_NumAllocators; ++i)
        total += m_Allocators[i]->GetAllocatedMemorySize();
    return total;
}

size_t MemoryManager::GetTotalReservedMemory() const
{
    size_t total = m_TempAllocator != nullptr ? m_TempAllocator->GetReservedSizeTotal() : 0;
    for (int i = 0; i < m_NumAllocators; ++i)
        total += m_Allocators[i]->GetReservedSizeTotal();
    return total;
}

size_t MemoryManager::GetTotalUnusedReservedMemory() const
{
    return GetTotalReservedMemory() - GetTotalAllocatedMemory();
}

// Answers for the whole allocator behind kMemProfiler, so after the usual set-up it includes
// blocks of the memory profiler labels, which share that group.
size_t MemoryManager::GetTotalProfilerMemory() const
{
    BaseAllocator* allocator = GetAllocator(kMemProfiler);
    return allocator != nullptr ? allocator->GetAllocatedMemorySize() : 0;
}

size_t MemoryManager::GetAllocatedMemory(const MemLabelId& label) const
{
    if (label.label < 0 || label.label >= kMemLabelCount)
        return 0;
    const LabelInfo& info = m_AllocatorMap[label.label];
    // The two parts are meaningful only as a sum. If the main thread allocates 100 bytes and
    // another thread frees them, one part holds 100 and the other a wrapped -100, which add up to
    // 0.
    return info.mainThread.allocatedMemory.load(std::memory_order_relaxed) + info.otherThreads.allocatedMemory.load(std::memory_order_relaxed);
}

int MemoryManager::GetAllocCount(const MemLabelId& label) const
{
    if (label.label < 0 || label.label >= kMemLabelCount)
        return 0;
    const LabelInfo& info = m_AllocatorMap[label.label];
    return info.mainThread.numAllocs.load(std::memory_order_relaxed) + info.otherThreads.numAllocs.load(std::memory_order_relaxed);
}

// A high-water mark: frees do not lower it.
size_t MemoryManager::GetLargestAlloc(const MemLabelId& label) const
{
    return label.label >= 0 && label.label < kMemLabelCount ? m_AllocatorMap[label.label].largestAlloc.load(std::memory_order_relaxed) : 0;
}

namespace
{
constexpr size_t kFormatBufferSize = 10240;

// One line of the short overview into buffer (cut at its size); false past the last group.
bool FormatShortMemoryStatsLine(MemoryManager& manager, int index, char* buffer, size_t size)
{
    const BaseAllocator* allocator = manager.GetAllocatorAtIndex(index);
    if (allocator == nullptr)
        return false;
    snprintf(buffer, size, "\n[ %s ] used: %zuB | peak: %zuB | reserved: %zuB \n",
        allocator->GetName(), allocator->GetAllocatedMemorySize(), allocator->GetPeakAllocatedMemorySize(), allocator->GetReservedSizeTotal());
    return true;
}

const char kShortMemoryStatsTitle[] = "Memory overview\n\n";

// The out-of-memory report cannot rely on a string that must allocate: it writes into a buffer
// it already holds, cutting at its end.
void AppendText(char* text, size_t capacity, size_t& length, const char* addition)
{
    // One byte is reserved for the terminator, so length must stay below capacity. With capacity
    // 1024 and length 1000, 23 characters fit and the terminator lands at index 1023.
    const size_t room = capacity - 1 - length;
    size_t count = strlen(addition);
    if (count > room)
        count = room;
    memcpy(text + length, addition, count);
    length += count;
    text[length] = '\0';
}
}

void PrintShortMemoryStats(TempString& text, const MemLabelId&)
{
    text += kShortMemoryStatsTitle;
    MemoryManager& manager = GetMemoryManager();
    char line[kFormatBufferSize];
    for (int i = 0; FormatShortMemoryStatsLine(manager, i, line, sizeof(line)); ++i)
        text += line;
}

void OutOfMemoryError(size_t size, int align, const MemLabelId& label, int line, const char* file)
{
    // Logging may allocate; a failure inside the report must not report again.
    if (s_ReportingOutOfMemory)
        return;
    s_ReportingOutOfMemory = true;

    const size_t kReportCapacity = 30720;
    // Asks for null on failure and, if that happens, continues with the short buffer on the stack,
    // so a report is produced even when no memory is left.
    char* report = (char*)malloc_internal(kReportCapacity, 16, kMemTempAlloc, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
    char shortReport[1024];
    char* text = report != nullptr ? report : shortReport;
    const size_t capacity = report != nullptr ? kReportCapacity : sizeof(shortReport);

    int written = snprintf(text, capacity,
        "Could not allocate memory: System out of memory!\n"
        "Trying to allocate: %zuB with %d alignment. MemoryLabel: %s\n"
        "Allocation happend at: Line:%d in %s\n",
        size, NormalizeAlignment(align), MemoryManager::GetMemcatName(label), line, file != nullptr ? file : "");
    // snprintf returns the length the full text would have had: 2000 for a 1024-byte buffer
    // becomes 1023. A negative result, meaning an error, becomes an empty text.
    size_t length = written < 0 ? 0 : ((size_t)written < capacity ? (size_t)written : capacity - 1);
    text[length] = '\0';
    AppendText(text, capacity, length, kShortMemoryStatsTitle);
    MemoryManager& manager = GetMemoryManager();
    char groupLine[256];
    for (int i = 0; FormatShortMemoryStatsLine(manager, i, groupLine, sizeof(groupLine)); ++i)
        AppendText(text, capacity, length, groupLine);
    printf_console("%s", text);
    DebugStringToFile(text, 0, __FILE__, __LINE__, kError | kFatal | kReportBug);

    // With the short buffer in use, report is null and this does nothing. The flag is cleared
    // last, so the free is still covered by it.
    free_alloc_internal(report, kMemTempAlloc);
    s_ReportingOutOfMemory = false;
}

void register_external_gfx_allocation(void* handle, size_t size, size_t relatedID, const char* file, int line)
{
    Mutex::AutoLock lock(g_ExternalAllocationLock);
    if (gExternalAllocations == nullptr)
    {
        // Lives as long as the process, owned by no object.
        const bool pushed = push_allocation_root(nullptr, false);
        gExternalAllocations = KORVA_NEW(ExternalAllocationMap, kMemMemoryProfiler)();
        if (pushed)
            pop_allocation_root();
    }
    ExternalAllocationMap::iterator existing = gExternalAllocations->find(handle);
    if (existing != gExternalAllocations->end())
    {
        // The first record stands: counting the handle again would leave bytes behind that no
        // deallocation ever takes back.
        const ExternalAllocationInfo& recorded = existing->second;
        ErrorString(Format("allocation 0x%p already registered @ %s:l%d size %d; now calling from %s:l%d size %d?",
            handle, recorded.file != nullptr ? recorded.file : "", recorded.line, (int)recorded.size, file != nullptr ? file : "", line, (int)size));
        return;
    }
    // An allocation without a related object is charged to its own handle. The replaced ID is what
    // gets stored, so the deallocation uses the same one.
    if (relatedID == 0)
        relatedID = (size_t)(uintptr_t)handle;
    ExternalAllocationInfo info = { size, relatedID, file, line };
    gExternalAllocations->insert(ExternalAllocationMap::value_type(handle, info));
    MemoryManager::m_RegisteredGfxDriverMemory += size;
    if (MemoryProfiler::s_MemoryProfiler != nullptr)
        MemoryProfiler::s_MemoryProfiler->RegisterMemoryToID(relatedID, size);
}

size_t MemoryManager::GetRegisteredGfxDriverMemory()
{
    // The total is a plain size_t, so reading it takes the same lock as its writers.
    Mutex::AutoLock lock(g_ExternalAllocationLock);
    return m_RegisteredGfxDriverMemory;
}

void register_external_gfx_deallocation(void* handle, const char*, int)
{
    if (handle == nullptr)
        return;
    Mutex::AutoLock lock(g_ExternalAllocationLock);
    if (gExternalAllocations == nullptr)
        return;
    ExternalAllocationMap::iterator existing = gExternalAllocations->find(handle);
    // Unknown handles are ignored, so releasing a handle twice lowers the total only once.
    if (existing == gExternalAllocations->end())
        return;
    // Copied, not referenced: the record is gone after erase, but its ID and size are still needed
    // for the profiler.
    const ExternalAllocationInfo info = existing->second;
    MemoryManager::m_RegisteredGfxDriverMemory -= info.size;
    gExternalAllocations->erase(existing);
    if (MemoryProfiler::s_MemoryProfiler != nullptr)
        MemoryProfiler::s_MemoryProfiler->UnregisterMemoryToID(info.relatedID, info.size);
}

// Low-level heap: the system heap with a 16-byte header holding the requested size.
namespace
{
// A full 16 bytes although the size needs fewer, so that the address handed out keeps the 16-byte
// alignment of the underlying block.
constexpr size_t kLowLevelHeaderSize = 16;
}

void* MemoryManager::LowLevelAllocate(size_t size)
{
    // Without this test the addition would wrap: SIZE_MAX - 5 plus 16 gives 10, and a tiny block
    // would pass for a huge one.
    if (size > SIZE_MAX - kLowLevelHeaderSize)
        return nullptr;
    uint8_t* block = (uint8_t*)malloc(size + kLowLevelHeaderSize);
    if (block == nullptr)
        return nullptr;
    *(size_t*)block = size;
    return block + kLowLevelHeaderSize;
}

void* MemoryManager::LowLevelCAllocate(size_t count, size_t size)
{
    // Dividing checks the product and the header together without overflowing; a size of 0 is
    // excluded because it cannot be divided by.
    if (size != 0 && count > (SIZE_MAX - kLowLevelHeaderSize) / size)
        return nullptr;
    const size_t bytes = count * size;
    uint8_t* block = (uint8_t*)calloc(1, bytes + kLowLevelHeaderSize);
    if (block == nullptr)
        return nullptr;
    *(size_t*)block = bytes;
    return block + kLowLevelHeaderSize;
}

void* MemoryManager::LowLevelReallocate(void* ptr, size_t size)
{
    if (ptr == nullptr)
        return LowLevelAllocate(size);
    if (size > SIZE_MAX - kLowLevelHeaderSize)
        return nullptr;
    // realloc needs the address malloc returned, which is the header's. The header moves along
    // with the data and then gets the new size; on failure the old block and its header are
    // untouched.
    uint8_t* block = (uint8_t*)realloc((uint8_t*)ptr - kLowLevelHeaderSize, size + kLowLevelHeaderSize);
    if (block == nullptr)
        return nullptr;
    *(size_t*)block = size;
    return block + kLowLevelHeaderSize;
}

void MemoryManager::LowLevelFree(void* ptr)
{
    // The pointer must come from one of the low-level functions above, since the header is assumed
    // to lie directly in front of it.
    if (ptr != nullptr)
        free((uint8_t*)ptr - kLowLevelHeaderSize);
}

// These reach static functions and need no manager object, so the fallback heap can obtain memory
// before gMemoryManager is set.
void* LowLevelAllocator::Malloc(size_t size) { return MemoryManager::LowLevelAllocate(size); }
void* LowLevelAllocator::Realloc(void* ptr, size_t size) { return MemoryManager::LowLevelReallocate(ptr, size); }
void LowLevelAllocator::Free(void* ptr) { MemoryManager::LowLevelFree(ptr); }
