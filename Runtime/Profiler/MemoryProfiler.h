// MemoryProfiler: charges every heap block to an allocation root (the owning object). It keeps
// the per-block header that the heaps reserve in front of the user data, the roots' shared
// references, the named roots and each thread's stack of current roots. Any thread calls it: the
// stacks are the calling thread's own, the lists and tables are guarded by the profiler's mutex.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Containers/dynamic_array.h"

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

    // Inline: every allocation of the engine passes here, and most are charged to no root.
    void RegisterAllocation(void* ptr, const MemLabelId& label, const char*, int, size_t size)
    {
        if (ptr == nullptr)
            return;
        ProfilerAllocationHeader* header = AllocationHeader::GetProfilerHeader(ptr);
        header->prev = nullptr;
        header->next = nullptr;
        header->size = size;
        header->owner = 0;
        if (s_ThreadState.insideBookkeeping == 0 && (label.rootReference != nullptr || GetCurrentRootHeader() != nullptr))
            ChargeToRoot(header, label);
    }
    void UnregisterAllocation(void* ptr, BaseAllocator* allocator, size_t size, ProfilerAllocationHeader** outRootHeader, const MemLabelId& label);
    // Answers the root's header, null when the block has none (it is then no root).
    ProfilerAllocationHeader* RegisterRootAllocation(void* ptr, BaseAllocator* allocator, const char* areaName, const char* objectName);
    // RegisterRootAllocation without names; inline for a block charged to nobody, as a block
    // allocated to be a root is.
    ProfilerAllocationHeader* RegisterUnnamedRootAllocation(void* ptr, BaseAllocator* allocator)
    {
        if (ptr != nullptr && allocator != nullptr && allocator->IsProfilerHeaderInFront())
        {
            ProfilerAllocationHeader* header = allocator->GetProfilerHeaderOf(ptr);
            if (header->owner == 0)
            {
                // In no list: no other thread reaches its header.
                header->owner = kRootTag;
                Remember(s_ThreadState.registeredRoot, ptr);
                return header;
            }
        }
        return RegisterRootAllocation(ptr, allocator, nullptr, nullptr);
    }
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

    // Inline for a root this thread knows the header of (see ThreadState); else the owning
    // allocator is searched.
    bool PushAllocationRoot(const void* root, bool forcePush)
    {
        ProfilerAllocationHeader* header = root != nullptr ? KnownHeaderOf(root) : nullptr;
        if (root != nullptr && header == nullptr)
            return PushSearchedRoot(root, forcePush);
        return PushAllocationRootHeader(header, forcePush);
    }
    // The same for a root whose header the caller has (null: no root). An empty stack's current
    // root is null, so pushing null without force onto it pushes nothing.
    bool PushAllocationRootHeader(ProfilerAllocationHeader* header, bool forcePush)
    {
        ThreadState& thread = s_ThreadState;
        if (!forcePush && GetCurrentRootHeader() == header)
            return false;
        if (thread.rootCount == thread.rootCapacity)
            return PushOntoFullStack(header);
        thread.rootStack[thread.rootCount++] = header;
        return true;
    }
    void PopAllocationRoot()
    {
        if (s_ThreadState.rootCount > 0)
            --s_ThreadState.rootCount;
    }
    static ProfilerAllocationHeader* GetCurrentRootHeader()
    {
        const ThreadState& thread = s_ThreadState;
        return thread.rootCount > 0 ? thread.rootStack[thread.rootCount - 1] : nullptr;
    }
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

    // Called when blocks leave memory whose headers sit in front of them (a heap gives memory
    // back): a header this thread knew by address alone may no longer be there.
    static void ForgetKnownHeaders() { s_KnownHeadersEpoch.fetch_add(1, std::memory_order_acq_rel); }

private:
    MemoryProfiler();

    struct NamedRootTable;
    struct RelatedIDTable;

    // A block whose header this thread knows, so that pushing it again needs no search. Only
    // blocks of allocators whose header sits in front of the block are known: whatever block
    // the address holds later, its header is at the same place until the heap gives the memory
    // back, which moves the epoch on.
    struct KnownRoot
    {
        const void* block;
        uint64_t epoch;
    };
    // The calling thread's side, read inline by the allocation paths: its stack of current roots
    // (made on its first push of a root), whether the profiler is at work on it (its own blocks
    // are then charged to nobody), the root it registered last (a loaded object is pushed again
    // while its fields are read) and the block it last searched for (an object's file, pushed
    // around each object).
    struct ThreadState
    {
        ProfilerAllocationHeader** rootStack;
        int rootCount;
        int rootCapacity;
        int insideBookkeeping;
        KnownRoot registeredRoot;
        KnownRoot searchedRoot;
    };
    static constinit thread_local ThreadState s_ThreadState;
    static std::atomic<uint64_t> s_KnownHeadersEpoch;

    // The header in front of a known block; null when the block is not known.
    static ProfilerAllocationHeader* KnownHeaderOf(const void* block)
    {
        const ThreadState& thread = s_ThreadState;
        const uint64_t epoch = s_KnownHeadersEpoch.load(std::memory_order_acquire);
        if ((thread.searchedRoot.block == block && thread.searchedRoot.epoch == epoch) || (thread.registeredRoot.block == block && thread.registeredRoot.epoch == epoch))
            return AllocationHeader::GetProfilerHeader(block);
        return nullptr;
    }
    // Only for a block of an allocator whose header sits in front of it.
    static void Remember(KnownRoot& known, const void* block)
    {
        known = KnownRoot { block, s_KnownHeadersEpoch.load(std::memory_order_acquire) };
    }
    bool PushSearchedRoot(const void* root, bool forcePush);
    struct BookkeepingScope;

    // Makes the thread's stack or doubles it, then pushes.
    bool PushOntoFullStack(ProfilerAllocationHeader* header);
    // Links a new block to the label's root, else to the current root, under the lock.
    void ChargeToRoot(ProfilerAllocationHeader* header, const MemLabelId& label);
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
