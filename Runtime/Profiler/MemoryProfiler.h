// MemoryProfiler: charges every heap block to an allocation root (the owning object). It keeps
// the per-block header that the heaps reserve in front of the user data, the roots' shared
// references, the named roots and each thread's stack of current roots.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>

#include "Runtime/Containers/dynamic_array.h"

struct MemLabelId;
class BaseAllocator;

// The 32 bytes in front of a heap block's user data. For an ordinary block the links chain it
// into its root's list and the owner word is the root's header; for a root, `next` starts the
// list of owned blocks, `size` is the total charged to it and the owner word holds its
// AllocationRootReference with the tag bits.
struct ProfilerAllocationHeader
{
    ProfilerAllocationHeader* prev;
    ProfilerAllocationHeader* next;
    size_t size; // changed with atomic operations
    uintptr_t owner;
};
static_assert(sizeof(ProfilerAllocationHeader) == 32, "the heaps reserve exactly 32 bytes");

// Counted reference to a root that labels carry; outlives the root block until the last count.
struct AllocationRootReference
{
    std::atomic<int> count;
    ProfilerAllocationHeader* rootHeader;
};
static_assert(sizeof(AllocationRootReference) == 16, "root references are 16-byte records");

class MemoryProfiler
{
public:
    enum
    {
        kRootTag = 1,
        kNamedRootTag = 2,
        kTagMask = 3
    };

    // One named root, as the object memory snapshot lists it.
    struct RootAllocationInfo
    {
        const char* areaName;
        const char* objectName;
        uint64_t memorySize;
    };

    static MemoryProfiler* s_MemoryProfiler;

    static void StaticInitialize();
    // Frees the tables and the calling thread's root stack and releases the instance.
    static void StaticDestroy();
    static size_t GetHeaderSize() { return sizeof(ProfilerAllocationHeader); }

    // For a block made while the profiler was inactive: no links, no root, its size.
    static void InitAllocation(void* ptr, BaseAllocator* allocator);

    void RegisterAllocation(void* ptr, const MemLabelId& label, const char* file, int line, size_t size);
    void UnregisterAllocation(void* ptr, BaseAllocator* allocator, size_t size, ProfilerAllocationHeader** outRootHeader, const MemLabelId& label);
    void RegisterRootAllocation(void* ptr, BaseAllocator* allocator, const char* areaName, const char* objectName);
    // Removes a named root from the table; logs when it is not there.
    void UnregisterRootAllocation(void* ptr);
    // A block that is not a named root is left alone.
    void SetRootAllocationObjectName(void* ptr, const char* objectName);
    // The owner of a block allocated under the label; null for a root or an unowned block.
    ProfilerAllocationHeader* GetAllocationRootHeader(void* ptr, const MemLabelId& label) const;
    // Appends the named roots in ascending block address. The object names stay valid until the
    // root is renamed or freed.
    void GetRootAllocationInfos(dynamic_array<RootAllocationInfo>& infos);
    const char* GetOverview() const { return ""; }

    bool PushAllocationRoot(const void* root, bool forcePush);
    // For a block whose allocator the caller knows: its header is taken from that allocator.
    bool PushAllocationRoot(const void* root, BaseAllocator* allocator, bool forcePush);
    void PopAllocationRoot();
    ProfilerAllocationHeader* GetCurrentRootHeader() const;
    AllocationRootReference* GetRootReferenceFromHeader(ProfilerAllocationHeader* header) const;

    size_t GetRelatedMemorySize(const void* ptr) const;
    void TransferOwnership(void* ptr, BaseAllocator* allocator, ProfilerAllocationHeader* rootHeader);
    void ThreadCleanup();
    // Entries the calling thread's root stack holds before it grows; 0 without a stack.
    static int GetRootStackCapacity();

    // Bytes held outside the heaps (graphics driver memory), summed per ID.
    void RegisterMemoryToID(size_t id, size_t size);
    void UnregisterMemoryToID(size_t id, size_t size);
    size_t GetRelatedIDMemorySize(size_t id);

    static bool IsRoot(const ProfilerAllocationHeader* header) { return (header->owner & kRootTag) != 0; }

private:
    MemoryProfiler();

    struct NamedRootTable;
    struct RelatedIDTable;

    bool PushRootHeader(ProfilerAllocationHeader* header, bool forcePush);
    void LinkToRoot(ProfilerAllocationHeader* header, ProfilerAllocationHeader* root);
    void UnlinkFromRoot(ProfilerAllocationHeader* header);

    mutable std::mutex m_Mutex;
    NamedRootTable* m_NamedRoots = nullptr;
    RelatedIDTable* m_RelatedIDs = nullptr;
    // Blocks handed over without an owner are charged here.
    ProfilerAllocationHeader m_DefaultRootHeader;
    // The thread that made the profiler starts with a deeper root stack than the others.
    std::thread::id m_CreatingThread;
};
