// The instance-ID map: a dense open-addressing hash map from instance ID to object, with
// Robert Jenkins' 32-bit integer hash. The keys -1 (empty) and -2 (deleted) are never
// instance IDs. Included only where the map is used, to keep sparsehash out of other headers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>

#include <sparsehash/dense_hash_map>

#include "Runtime/Allocator/MemoryMacros.h"

class Object;

struct InstanceIDHashFunctor
{
    size_t operator()(int32_t instanceID) const
    {
        uint32_t a = (uint32_t)instanceID;
        a = (a + 0x7ED55D16u) + (a << 12);
        a = (a ^ 0xC761C23Cu) ^ (a >> 19);
        a = (a + 0x165667B1u) + (a << 5);
        a = (a + 0xD3A2646Cu) ^ (a << 9);
        a = (a + 0xFD7046C5u) + (a << 3);
        a = (a ^ 0xB55A4F09u) ^ (a >> 16);
        return a;
    }
};

// The map's buckets live under kMemSTL.
template<typename T>
class InstanceIDMapAllocator
{
public:
    typedef T value_type;
    typedef T* pointer;
    typedef const T* const_pointer;
    typedef T& reference;
    typedef const T& const_reference;
    typedef size_t size_type;
    typedef ptrdiff_t difference_type;

    template<typename U>
    struct rebind { typedef InstanceIDMapAllocator<U> other; };

    InstanceIDMapAllocator() = default;
    template<typename U>
    InstanceIDMapAllocator(const InstanceIDMapAllocator<U>&) {}

    pointer allocate(size_type count)
    {
        return static_cast<pointer>(malloc_internal(count * sizeof(T), alignof(T) < 16 ? 16 : (int)alignof(T), MemLabelId(kMemSTLId), kAllocateOptionNone, __FILE__, __LINE__));
    }
    void deallocate(pointer ptr, size_type) { free_alloc_internal(ptr, MemLabelId(kMemSTLId)); }
    size_type max_size() const { return std::numeric_limits<size_type>::max() / sizeof(T); }

    template<typename U>
    bool operator==(const InstanceIDMapAllocator<U>&) const { return true; }
    template<typename U>
    bool operator!=(const InstanceIDMapAllocator<U>&) const { return false; }
};

class InstanceIdToObjectPtrHashMap
    : public google::dense_hash_map<int32_t, Object*, InstanceIDHashFunctor, std::equal_to<int32_t>, InstanceIDMapAllocator<std::pair<const int32_t, Object*> > >
{
public:
    typedef google::dense_hash_map<int32_t, Object*, InstanceIDHashFunctor, std::equal_to<int32_t>, InstanceIDMapAllocator<std::pair<const int32_t, Object*> > > Base;

    enum { kEmptyKey = -1, kDeletedKey = -2 };

    // sparsehash sizes a table for n expected items as the smallest power of two whose half
    // exceeds n: 65,535 gives 131,072 buckets, which hold 65,536 objects before a rebuild.
    explicit InstanceIdToObjectPtrHashMap(size_t expectedItems = 65535) : Base(expectedItems)
    {
        set_empty_key(kEmptyKey);
        set_deleted_key(kDeletedKey);
        set_resizing_parameters(0.2f, 0.5f);
    }

    // A hint for a batch of look-ups or insertions: fetches the bucket where the ID's probing
    // starts. Callers hold what a look-up needs (the creation lock, or the main thread's turn).
    void PrefetchBucketOf(int32_t instanceID) const
    {
        if (bucket_count() != 0)
            __builtin_prefetch(&*begin(InstanceIDHashFunctor()(instanceID) & (bucket_count() - 1)));
    }
};
