// The memory profiler's bookkeeping of allocation roots. Its own records are allocated through
// the memory manager while the thread is marked as inside the bookkeeping, so that those nested
// allocations only get a cleared header and never re-enter the profiler's lock.
#include "Runtime/Profiler/MemoryProfiler.h"

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Containers/stl_allocator.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>
#include <map>
#include <new>
#include <string>
#include <thread>

// Charges memory blocks to allocation roots through a header kept for each block. The header's
// owner word is 0 for an uncharged block, the root's header for a charged one, and tag bits with
// an optional shared reference for a root. Charged blocks form a doubly linked list starting at
// the root's next, and their sizes are added to the root's own. One mutex guards the lists and the
// two tables, while each thread has its own stack of current roots. InitAllocation must clear a
// header before the block is charged, and UnregisterAllocation takes it out again.
MemoryProfiler* MemoryProfiler::s_MemoryProfiler = nullptr;

namespace
{
typedef std::basic_string<char, std::char_traits<char>, stl_allocator<char, kMemMemoryProfilerStringId, 16> > ProfilerString;

// Right only for blocks whose header lies directly in front of them. Where an allocator is at
// hand, the code asks it for the header instead.
ProfilerAllocationHeader* HeaderOf(void* ptr) { return (ProfilerAllocationHeader*)((char*)ptr - MemoryProfiler::GetHeaderSize()); }

// A root's owner word holds tags and a reference, not a header address, so a root gives null here.
// An uncharged block also gives null, because its word is 0.
ProfilerAllocationHeader* OwnerRoot(const ProfilerAllocationHeader* header)
{
    return MemoryProfiler::IsRoot(header) ? nullptr : (ProfilerAllocationHeader*)header->owner;
}

// The tags share the word with the pointer, which works because references are allocated on
// 16-byte boundaries and leave the low bits free. Null means the block is no root, or a root whose
// reference has not been made yet.
AllocationRootReference* ReferenceOf(const ProfilerAllocationHeader* header)
{
    return MemoryProfiler::IsRoot(header) ? (AllocationRootReference*)(header->owner & ~(uintptr_t)MemoryProfiler::kTagMask) : nullptr;
}
}

// Names of the roots registered with an area name, keyed by header address. The area name is kept
// as a bare pointer and must outlive the entry; the object name is copied.
struct MemoryProfiler::NamedRootTable
{
    struct Names
    {
        const char* areaName;
        ProfilerString objectName;
    };
    std::map<const ProfilerAllocationHeader*, Names, std::less<const ProfilerAllocationHeader*>,
        stl_allocator<std::pair<const ProfilerAllocationHeader* const, Names>, kMemMemoryProfilerId> > roots;
};

// Running byte totals for memory reported by ID instead of by block.
struct MemoryProfiler::RelatedIDTable
{
    std::map<size_t, size_t, std::less<size_t>, stl_allocator<std::pair<const size_t, size_t>, kMemMemoryProfilerId> > bytes;
};

// Constant initialization means that no constructor has to run first, so an allocation made early
// on a thread already finds a zeroed state.
constinit thread_local MemoryProfiler::ThreadState MemoryProfiler::s_ThreadState = {};
std::atomic<uint64_t> MemoryProfiler::s_KnownHeadersEpoch { 0 };

// Marks the thread as inside the bookkeeping. It counts instead of setting a flag because scopes
// nest: UnregisterAllocation opens one and calls UnregisterRootAllocation, which opens another,
// and leaving the inner one takes the count from 2 to 1, so the thread stays marked.
struct MemoryProfiler::BookkeepingScope
{
    BookkeepingScope() { ++s_ThreadState.insideBookkeeping; }
    ~BookkeepingScope() { --s_ThreadState.insideBookkeeping; }
};

MemoryProfiler::MemoryProfiler()
    : m_CreatingThread(std::this_thread::get_id())
{
    memset(&m_DefaultRootHeader, 0, sizeof(m_DefaultRootHeader));
    // The default root is tagged as a root but has no reference. TransferOwnership uses it when no
    // other root is given.
    m_DefaultRootHeader.owner = kRootTag;
}

void MemoryProfiler::StaticInitialize()
{
    if (s_MemoryProfiler != nullptr)
        return;
    // The profiler's own memory comes from the low-level allocator, outside the accounting. It
    // therefore has to be destroyed by an explicit destructor call and returned with LowLevelFree.
    void* memory = MemoryManager::LowLevelAllocate(sizeof(MemoryProfiler));
    if (memory == nullptr)
        return;
    s_MemoryProfiler = new (memory) MemoryProfiler();
}

void MemoryProfiler::StaticDestroy()
{
    MemoryProfiler* profiler = s_MemoryProfiler;
    if (profiler == nullptr)
        return;
    // The calling thread's root stack and the tables go back through the memory manager, so this
    // happens while the profiler still exists. The instance pointer is cleared before the
    // destructor runs, so Get-style checks for null no longer find a dying object.
    profiler->ThreadCleanup();
    {
        BookkeepingScope bookkeeping;
        KORVA_DELETE(profiler->m_NamedRoots, kMemMemoryProfiler);
        KORVA_DELETE(profiler->m_RelatedIDs, kMemMemoryProfiler);
    }
    s_MemoryProfiler = nullptr;
    profiler->~MemoryProfiler();
    MemoryManager::LowLevelFree(profiler);
}

void MemoryProfiler::InitAllocation(void* ptr, BaseAllocator* allocator)
{
    if (ptr == nullptr)
        return;
    // Without an allocator the header is taken to lie in front of the block, and its size is
    // recorded as 0.
    ProfilerAllocationHeader* header = allocator != nullptr ? allocator->GetProfilerHeader(ptr) : HeaderOf(ptr);
    if (header == nullptr)
        return;
    header->prev = nullptr;
    header->next = nullptr;
    header->size = allocator != nullptr ? allocator->GetPtrSize(ptr) : 0;
    // Owner 0 marks the block as charged to nobody, which lets UnregisterAllocation return early
    // if it is freed in that state.
    header->owner = 0;
}

// Puts the block at the front of the root's list. The caller holds m_Mutex and the block must be
// in no list. With A as the first block, adding B gives root, B, A. A root of 100 bytes that gains
// a 32-byte block then shows 132.
void MemoryProfiler::LinkToRoot(ProfilerAllocationHeader* header, ProfilerAllocationHeader* root)
{
    header->owner = (uintptr_t)root;
    header->prev = root;
    header->next = root->next;
    if (root->next != nullptr)
        root->next->prev = header;
    root->next = header;
    // Atomic although the lock is held, because GetRelatedMemorySize reads the size without taking
    // it.
    __atomic_fetch_add(&root->size, header->size, __ATOMIC_RELAXED);
}

// Undoes LinkToRoot, again with m_Mutex held by the caller. A block without an owner is left
// alone, so callers need not check first.
void MemoryProfiler::UnlinkFromRoot(ProfilerAllocationHeader* header)
{
    ProfilerAllocationHeader* root = OwnerRoot(header);
    if (root == nullptr)
        return;
    // The root's `next` is the list head, so the previous element is unlinked the same way
    // whether it is the root or another block.
    header->prev->next = header->next;
    if (header->next != nullptr)
        header->next->prev = header->prev;
    __atomic_fetch_sub(&root->size, header->size, __ATOMIC_RELAXED);
    header->prev = nullptr;
    header->next = nullptr;
    header->owner = 0;
}

// A label with a reference decides the root; otherwise the thread's current root is used. If the
// label's root has been freed, its rootHeader is null and the block stays uncharged instead of
// falling back to the current root.
void MemoryProfiler::ChargeToRoot(ProfilerAllocationHeader* header, const MemLabelId& label)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Read under the lock: the referenced root may have been freed meanwhile.
    ProfilerAllocationHeader* root = label.rootReference != nullptr ? label.rootReference->rootHeader : GetCurrentRootHeader();
    if (root != nullptr)
        LinkToRoot(header, root);
}

// Takes a block out of the accounting before it is freed. An ordinary block leaves its root's list
// and that root is reported through outRootHeader. A root releases its blocks, its name and its
// reference, and reports null.
void MemoryProfiler::UnregisterAllocation(void* ptr, BaseAllocator* allocator, size_t, ProfilerAllocationHeader** outRootHeader, const MemLabelId&)
{
    if (outRootHeader != nullptr)
        *outRootHeader = nullptr;
    // Memory freed inside the bookkeeping was not charged, and the thread may already hold
    // m_Mutex, which cannot be locked twice by one thread.
    if (ptr == nullptr || s_ThreadState.insideBookkeeping != 0)
        return;
    ProfilerAllocationHeader* header = allocator != nullptr ? allocator->GetProfilerHeaderOf(ptr) : HeaderOf(ptr);
    if (header == nullptr)
        return;

    if (!IsRoot(header))
    {
        // An uncharged block is in no list, so the lock can be skipped.
        if (header->owner == 0)
            return;
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Read before unlinking, which sets the owner word to 0.
        ProfilerAllocationHeader* root = OwnerRoot(header);
        UnlinkFromRoot(header);
        if (outRootHeader != nullptr)
            *outRootHeader = root;
        return;
    }

    // Both are gathered under the lock and used after it is dropped, since
    // UnregisterRootAllocation locks the same mutex itself.
    AllocationRootReference* reference = nullptr;
    bool named = false;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // The owned blocks stay allocated but belong to no root from now on.
        for (ProfilerAllocationHeader* owned = header->next; owned != nullptr;)
        {
            // Saved first, because the block's own link is cleared before the loop moves on.
            ProfilerAllocationHeader* next = owned->next;
            owned->prev = nullptr;
            owned->next = nullptr;
            owned->owner = 0;
            owned = next;
        }
        header->next = nullptr;
        reference = ReferenceOf(header);
        named = (header->owner & kNamedRootTag) != 0;
        // Labels may still hold this reference. The null tells ChargeToRoot that the root is gone,
        // while the record itself lives until its last count is released.
        if (reference != nullptr)
            reference->rootHeader = nullptr;
        header->owner = 0;
    }

    BookkeepingScope bookkeeping;
    if (named)
        UnregisterRootAllocation(ptr);
    // Gives up the one count that belonged to the root.
    release_root_reference(reference);
}

void MemoryProfiler::UnregisterRootAllocation(void* ptr)
{
    BookkeepingScope bookkeeping;
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Only roots tagged as named get here from UnregisterAllocation, so a missing entry is
    // reported as an error.
    if (m_NamedRoots == nullptr || m_NamedRoots->roots.erase(HeaderOf(ptr)) == 0)
        ErrorString("Allocation root has already been deleted");
}

// Applies only to roots that were registered with an area name; others are ignored. A null name is
// stored as an empty one.
void MemoryProfiler::SetRootAllocationObjectName(void* ptr, const char* objectName)
{
    if (ptr == nullptr)
        return;
    // Assigning the string may allocate while the mutex is held, so the mark has to be set.
    BookkeepingScope bookkeeping;
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_NamedRoots == nullptr)
        return;
    const auto entry = m_NamedRoots->roots.find(HeaderOf(ptr));
    if (entry != m_NamedRoots->roots.end())
        entry->second.objectName = objectName != nullptr ? objectName : "";
}

// Gives the root a block is charged to, or null if it is uncharged or is itself a root. The label
// selects the allocator, so it must be the one the block was allocated with.
ProfilerAllocationHeader* MemoryProfiler::GetAllocationRootHeader(void* ptr, const MemLabelId& label) const
{
    if (ptr == nullptr)
        return nullptr;
    BaseAllocator* allocator = GetMemoryManager().GetAllocator(label);
    ProfilerAllocationHeader* header = allocator != nullptr ? allocator->GetProfilerHeader(ptr) : nullptr;
    if (header == nullptr || IsRoot(header))
        return nullptr;
    return (ProfilerAllocationHeader*)(header->owner & ~(uintptr_t)kTagMask);
}

// Appends one entry per named root. The object names point into the table's strings, so they last
// only until the root is renamed or unregistered.
void MemoryProfiler::GetRootAllocationInfos(dynamic_array<RootAllocationInfo>& infos)
{
    // Growing the array can allocate under the lock, and the mark keeps that allocation from
    // coming back for the same mutex.
    BookkeepingScope bookkeeping;
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_NamedRoots == nullptr)
        return;
    // The table is ordered by header address, which orders the blocks the same way.
    for (const auto& root : m_NamedRoots->roots)
    {
        // The root's own size plus the sizes of the blocks now charged to it.
        const uint64_t total = __atomic_load_n(&root.first->size, __ATOMIC_RELAXED);
        infos.push_back(RootAllocationInfo{root.second.areaName, root.second.objectName.c_str(), total});
    }
}

// Turns a block into a root and returns its header, or null if it has none. With an area name the
// root is also entered in the table; naming a root that is already there logs an error and changes
// nothing.
ProfilerAllocationHeader* MemoryProfiler::RegisterRootAllocation(void* ptr, BaseAllocator* allocator, const char* areaName, const char* objectName)
{
    if (ptr == nullptr || allocator == nullptr)
        return nullptr;
    ProfilerAllocationHeader* header = allocator->GetProfilerHeaderOf(ptr);
    if (header == nullptr)
        return nullptr;

    if (areaName != nullptr)
    {
        BookkeepingScope bookkeeping;
        std::lock_guard<std::mutex> lock(m_Mutex);
        // The table is made when the first named root arrives, so the other methods have to allow
        // for its being null.
        if (m_NamedRoots == nullptr)
            m_NamedRoots = KORVA_NEW(NamedRootTable, kMemMemoryProfiler)();
        if (m_NamedRoots->roots.find(header) != m_NamedRoots->roots.end())
        {
            ErrorString("Registered allocation root already exists");
            return header;
        }
        NamedRootTable::Names& names = m_NamedRoots->roots[header];
        names.areaName = areaName;
        if (objectName != nullptr)
            names.objectName = objectName;
    }

    // The root's shared reference is made when a label first asks for it: most roots (every
    // loaded object) are never named by a label, and a load should not pay a record per object.
    AllocationRootReference* reference = ReferenceOf(header);

    // A root that was named stays tagged as named when it is registered again without a name.
    // Without the tag, UnregisterAllocation would leave its table entry behind.
    const uintptr_t namedTag = (areaName != nullptr || (header->owner & kNamedRootTag) != 0) ? kNamedRootTag : 0;
    if (header->owner == 0)
    {
        // A block charged to nobody is in no list: no other thread reaches its header.
        header->owner = (uintptr_t)reference | kRootTag | namedTag;
    }
    else
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // A block that is already a root keeps its links, because its next is the head of the list
        // of blocks it owns.
        if (!IsRoot(header))
        {
            // A block charged to another root stops counting there once it is a root itself.
            UnlinkFromRoot(header);
            header->prev = nullptr;
            header->next = nullptr;
        }
        header->owner = (uintptr_t)reference | kRootTag | namedTag;
    }
    if (allocator->IsProfilerHeaderInFront())
        Remember(s_ThreadState.registeredRoot, ptr);
    return header;
}

// Finds the allocator by address, as the caller has only a pointer. If no allocator owns it, a
// null header is passed on, and PushAllocationRootHeader gets forcePush unchanged.
bool MemoryProfiler::PushSearchedRoot(const void* root, bool forcePush)
{
    BaseAllocator* allocator = GetMemoryManager().GetAllocatorContainingPtr(root);
    ProfilerAllocationHeader* header = allocator != nullptr ? allocator->GetProfilerHeaderOf(root) : nullptr;
    if (header != nullptr && allocator->IsProfilerHeaderInFront())
        Remember(s_ThreadState.searchedRoot, root);
    return PushAllocationRootHeader(header, forcePush);
}

// Makes room on the thread's root stack and then pushes. It does not test for free space: the
// first call creates the array and each later one doubles it, for example from 20 to 40 on the
// creating thread or from 10 to 20 on another. On failure it returns false and the existing stack
// is unchanged.
bool MemoryProfiler::PushOntoFullStack(ProfilerAllocationHeader* header)
{
    ThreadState& thread = s_ThreadState;
    // Allocating the stack passes through the memory manager, which must not charge it to a root
    // while the stack is being changed.
    BookkeepingScope bookkeeping;
    if (thread.rootStack == nullptr)
    {
        if (header == nullptr)
            return false; // an empty stack already means no current root
        // Objects nest deeper on the thread that loads and constructs most of them.
        const int capacity = std::this_thread::get_id() == m_CreatingThread ? 20 : 10;
        thread.rootStack = (ProfilerAllocationHeader**)malloc_internal((size_t)capacity * sizeof(ProfilerAllocationHeader*), 16, kMemProfiler, kAllocateOptionNone, __FILE__, __LINE__);
        if (thread.rootStack == nullptr)
            return false;
        thread.rootCount = 0;
        thread.rootCapacity = capacity;
    }
    else
    {
        const int capacity = thread.rootCapacity * 2;
        ProfilerAllocationHeader** entries = (ProfilerAllocationHeader**)realloc_internal(thread.rootStack, (size_t)capacity * sizeof(ProfilerAllocationHeader*), 16, kMemProfiler, kAllocateOptionNone, __FILE__, __LINE__);
        // The result is held apart from rootStack, so a failed reallocation loses neither the old
        // array nor its entries.
        if (entries == nullptr)
            return false;
        thread.rootStack = entries;
        thread.rootCapacity = capacity;
    }
    thread.rootStack[thread.rootCount++] = header;
    return true;
}

// Returns a reference carrying a count for the caller, who has to release it. A null header, a
// block that is no root, a failed allocation or a call from inside the bookkeeping gives null.
AllocationRootReference* MemoryProfiler::GetRootReferenceFromHeader(ProfilerAllocationHeader* header) const
{
    if (header == nullptr || s_ThreadState.insideBookkeeping != 0)
        return nullptr;
    if (AllocationRootReference* reference = ReferenceOf(header))
        return copy_root_reference(reference);
    if (!IsRoot(header))
        return nullptr;

    // The first label to name this root makes its reference: one count for the root, one for
    // the caller. Made outside the lock (the allocation takes heap locks), installed under it.
    AllocationRootReference* made = nullptr;
    {
        BookkeepingScope bookkeeping;
        made = (AllocationRootReference*)malloc_internal(sizeof(AllocationRootReference), 16, kMemProfiler, kAllocateOptionNone, __FILE__, __LINE__);
    }
    if (made == nullptr)
        return nullptr;
    // The memory is raw, so the atomic has to be constructed in place before it can be used.
    new (&made->count) std::atomic<int>(2);
    made->rootHeader = header;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Checked again, because the lock was not held during the allocation and the header may
        // have changed since.
        if (IsRoot(header) && ReferenceOf(header) == nullptr)
        {
            // A plain OR is enough: the pointer bits were just found to be zero, and the root's
            // tags must stay.
            header->owner |= (uintptr_t)made;
            return made;
        }
    }
    // Another thread made it first, or the root was freed meanwhile.
    {
        BookkeepingScope bookkeeping;
        free_alloc_internal(made, kMemProfiler);
    }
    return copy_root_reference(ReferenceOf(header));
}

// For a root this is the total with its charged blocks, for another block just its own size. A
// null pointer, or one without a header, gives 0.
size_t MemoryProfiler::GetRelatedMemorySize(const void* ptr) const
{
    if (ptr == nullptr)
        return 0;
    BaseAllocator* allocator = GetMemoryManager().GetAllocatorContainingPtr(ptr);
    ProfilerAllocationHeader* header = allocator != nullptr ? allocator->GetProfilerHeader(ptr) : nullptr;
    return header != nullptr ? __atomic_load_n(&header->size, __ATOMIC_RELAXED) : 0;
}

// Moves a block to another root, or to the default root when none is given. Moving 64 bytes from a
// root showing 164 to one showing 100 leaves 100 and 164. Roots themselves are not moved.
void MemoryProfiler::TransferOwnership(void* ptr, BaseAllocator* allocator, ProfilerAllocationHeader* rootHeader)
{
    if (ptr == nullptr || allocator == nullptr)
        return;
    ProfilerAllocationHeader* header = allocator->GetProfilerHeader(ptr);
    if (header == nullptr || IsRoot(header))
        return;
    ProfilerAllocationHeader* target = rootHeader != nullptr ? rootHeader : &m_DefaultRootHeader;
    // Linking a block to itself would make its list a loop.
    if (target == header)
        return;
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Does nothing for an uncharged block, which is then simply charged. Both steps share one
    // lock, so no other holder of it sees the block between roots.
    UnlinkFromRoot(header);
    LinkToRoot(header, target);
}

// Frees the calling thread's root stack; it cannot reach another thread's, so each thread has to
// call it for itself. Calling it again does nothing, and a later push builds a new stack.
void MemoryProfiler::ThreadCleanup()
{
    ThreadState& thread = s_ThreadState;
    ProfilerAllocationHeader** entries = thread.rootStack;
    if (entries == nullptr)
        return;
    // The state is cleared before the memory is freed, so nothing run by the free finds a stack
    // that is going away.
    thread.rootStack = nullptr;
    thread.rootCount = 0;
    thread.rootCapacity = 0;
    BookkeepingScope bookkeeping;
    free_alloc_internal(entries, kMemProfiler);
}

// The number of entries there is room for on this thread, not the number in use; 0 before the
// first push and after ThreadCleanup.
int MemoryProfiler::GetRootStackCapacity()
{
    return s_ThreadState.rootCapacity;
}

void MemoryProfiler::RegisterMemoryToID(size_t id, size_t size)
{
    BookkeepingScope bookkeeping;
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_RelatedIDs == nullptr)
        m_RelatedIDs = KORVA_NEW(RelatedIDTable, kMemMemoryProfiler)();
    // An unknown ID starts at 0, so reporting 100 and then 50 bytes for it gives 150.
    m_RelatedIDs->bytes[id] += size;
}

// Takes bytes off an ID's total and drops the ID when nothing is left. From 150, removing 100
// leaves 50. An ID that is not in the table is logged and ignored.
void MemoryProfiler::UnregisterMemoryToID(size_t id, size_t size)
{
    BookkeepingScope bookkeeping;
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_RelatedIDs == nullptr || m_RelatedIDs->bytes.find(id) == m_RelatedIDs->bytes.end())
    {
        ErrorString("Id not found in map");
        return;
    }
    size_t& bytes = m_RelatedIDs->bytes[id];
    // Removing 80 from a total of 50 erases the entry, where an unsigned subtraction would wrap
    // round to a huge value.
    if (bytes <= size)
        m_RelatedIDs->bytes.erase(id);
    else
        bytes -= size;
}

// An ID without an entry gives 0, the same as before any memory was registered. It is looked up
// with find, because indexing would insert it.
size_t MemoryProfiler::GetRelatedIDMemorySize(size_t id)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_RelatedIDs == nullptr)
        return 0;
    const auto entry = m_RelatedIDs->bytes.find(id);
    return entry != m_RelatedIDs->bytes.end() ? entry->second : 0;
}
