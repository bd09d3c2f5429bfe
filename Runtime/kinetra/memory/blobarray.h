// Counted arrays of the animation records: count elements allocated behind a count field and an
// offset pointer (or, in the per-instance scratch records, a plain pointer), and given back. A
// count of 0 leaves a null pointer and allocates nothing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Serialize/Blobification/OffsetPtr.h"
#include "Runtime/kinetra/memory/allocator.h"

namespace kinetra
{
namespace memory
{
// count default-constructed elements behind field; false, with the field left null, when the
// allocator fails.
template<class T>
bool AllocateBlobElements(uint32_t count, size_t align, OffsetPtr<T>& field, Allocator& allocator)
{
    field = nullptr;
    if (count == 0)
        return true;
    T* elements = allocator.ConstructArray<T>(count, align);
    if (elements == nullptr)
        return false;
    field = elements;
    return true;
}

// As AllocateBlobElements, setting the count field to count on success and to 0 otherwise.
template<class T>
bool AllocateBlobArray(uint32_t count, size_t align, uint32_t& countField, OffsetPtr<T>& field, Allocator& allocator)
{
    countField = 0;
    if (!AllocateBlobElements(count, align, field, allocator))
        return false;
    countField = count;
    return true;
}

// As AllocateBlobArray, each element assigned from source (a record's address for an array of
// references).
template<class T, class Source>
bool AllocateBlobArrayCopy(uint32_t count, size_t align, const Source* source, uint32_t& countField, OffsetPtr<T>& field, Allocator& allocator)
{
    if (!AllocateBlobArray(count, align, countField, field, allocator))
        return false;
    T* elements = field.Get();
    for (uint32_t i = 0; i < count; ++i)
        elements[i] = source[i];
    return true;
}

template<class T>
void FreeBlobElements(OffsetPtr<T>& field, Allocator& allocator)
{
    if (!field.IsNull())
        allocator.Deallocate(field.Get());
    field = nullptr;
}

template<class T>
void FreeBlobArray(uint32_t& countField, OffsetPtr<T>& field, Allocator& allocator)
{
    FreeBlobElements(field, allocator);
    countField = 0;
}

// count default-constructed elements behind a plain pointer; false, with the pointer left null,
// when the allocator fails.
template<class T>
bool AllocateArray(uint32_t count, size_t align, T*& field, Allocator& allocator)
{
    field = nullptr;
    if (count == 0)
        return true;
    field = allocator.ConstructArray<T>(count, align);
    return field != nullptr;
}

template<class T>
void FreeArray(T*& field, Allocator& allocator)
{
    if (field != nullptr)
        allocator.Deallocate(const_cast<void*>(static_cast<const void*>(field)));
    field = nullptr;
}
}
}
