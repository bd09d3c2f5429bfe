// Conversions between indexed triangle lists and single triangle strips. In a strip, triangle j
// is (s[j], s[j+1], s[j+2]) for even j and (s[j+1], s[j], s[j+2]) for odd j, so every triangle
// keeps one winding; triangles with two equal indices are degenerate and join strips.
#pragma once

#include "Runtime/Containers/dynamic_array.h"

#include <cstdint>

// One strip for the whole list (a count not a multiple of 3 ignores the rest). False, with out
// empty, for fewer than three indices or a mesh with an edge shared by three triangles.
bool Stripify(const uint32_t* indices, int count, dynamic_array<uint32_t>& out);

int CountTrianglesInStrip(const uint16_t* strip, int length);
int CountTrianglesInStrip(const uint32_t* strip, int length);

// Into a plain buffer from its start; writing stops before a triangle that would pass capacity
// (in indices).
void Destripify(const uint32_t* strip, int length, uint32_t* out, int capacity);
void Destripify(const uint16_t* strip, int length, uint16_t* out, int capacity);
void Destripify(const uint16_t* strip, int length, uint32_t* out, int capacity);

// Appending after the array's current end.
void Destripify(const uint32_t* strip, int length, dynamic_array<uint32_t>& out);
void Destripify(const uint16_t* strip, int length, dynamic_array<uint32_t>& out);
void Destripify(const uint16_t* strip, int length, dynamic_array<uint16_t>& out);

// Makes the capacity exactly the given one, keeping the contents (truncated when longer).
template<typename T, size_t Align>
void reserve_trimmed(dynamic_array<T, Align>& array, size_t capacity)
{
    if (array.capacity() == capacity && array.owns_data())
        return;
    dynamic_array<T, Align> trimmed(array.get_memory_label());
    trimmed.reserve(capacity);
    const size_t kept = array.size() < capacity ? array.size() : capacity;
    trimmed.assign(array.begin(), array.begin() + kept);
    array.swap(trimmed);
}
