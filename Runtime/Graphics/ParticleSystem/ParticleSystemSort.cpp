// The sort keys of the three sort modes, the key sort and the in-place permutation of the storage.
#include "Runtime/Graphics/ParticleSystem/ParticleSystemSort.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Profiler/Profiler.h"

PROFILER_INFORMATION(gParticleSystemSortProfile, "ParticleSystem.Sort", kProfilerParticles);

namespace
{
// Depths or ages past about 53687 units or seconds would overflow the key; they take the end of
// the range, and a NaN sorts as 0.
int32_t ToSortKey(float scaled)
{
    if (std::isnan(scaled))
        return 0;
    if (scaled >= 2147483648.0f)
        return std::numeric_limits<int32_t>::max();
    if (scaled <= -2147483648.0f)
        return std::numeric_limits<int32_t>::min();
    return (int32_t)scaled;
}

// The key as an unsigned value of the same order.
inline uint32_t OrderedKey(const ParticleSort& entry)
{
    return (uint32_t)entry.key ^ 0x80000000u;
}

// Large sorts order their keys by four byte-wide counting passes, lowest byte first, through
// scratch (count entries): several times faster than comparing for thousands of particles. Equal
// keys keep their order, which is one of the orders the sort allows.
void RadixSortByKey(ParticleSort* entries, ParticleSort* scratch, size_t count)
{
    uint32_t histograms[4][256] = {};
    for (size_t i = 0; i < count; ++i)
    {
        const uint32_t key = OrderedKey(entries[i]);
        for (int pass = 0; pass < 4; ++pass)
            ++histograms[pass][(key >> (8 * pass)) & 0xFFu];
    }
    ParticleSort* from = entries;
    ParticleSort* to = scratch;
    for (int pass = 0; pass < 4; ++pass)
    {
        const int shift = 8 * pass;
        uint32_t* starts = histograms[pass];
        // A byte that every key shares changes no position.
        if (starts[(OrderedKey(from[0]) >> shift) & 0xFFu] == count)
            continue;
        uint32_t offset = 0;
        for (int digit = 0; digit < 256; ++digit)
        {
            const uint32_t n = starts[digit];
            starts[digit] = offset;
            offset += n;
        }
        for (size_t i = 0; i < count; ++i)
            to[starts[(OrderedKey(from[i]) >> shift) & 0xFFu]++] = from[i];
        std::swap(from, to);
    }
    if (from != entries)
        std::copy(from, from + count, entries);
}

template<class KeyOf>
void FillSortKeys(ParticleSort* out, size_t count, KeyOf keyOf)
{
    for (size_t i = 0; i < count; ++i)
    {
        out[i].index = (int32_t)i;
        out[i].key = ToSortKey(keyOf(i));
    }
}
}

void GenerateSortIndices(ParticleSort* out, const Vector3f& axis, const ParticleSystemParticles& particles, ParticleSystemSortMode mode)
{
    const size_t count = particles.array_size();
    const Vector3f* position = particles.position.data();
    const float* lifetime = particles.lifetime.data();
    const float* startLifetime = particles.startLifetime.data();
    switch (mode)
    {
    case kParticleSortModeDistance:
        FillSortKeys(out, count, [&](size_t i) { return Dot(position[i], axis) * kParticleSortKeyScale; });
        break;
    case kParticleSortModeOldestInFront:
        FillSortKeys(out, count, [&](size_t i) { return (startLifetime[i] - lifetime[i]) * kParticleSortKeyScale; });
        break;
    case kParticleSortModeYoungestInFront:
        FillSortKeys(out, count, [&](size_t i) { return (startLifetime[i] - lifetime[i]) * -kParticleSortKeyScale; });
        break;
    default:
        break;
    }
}

void Sort(const Matrix4x4f& matrix, ParticleSystemParticles& particles, ParticleSystemSortMode mode, ParticleSystemParticlesTempData* temp, bool swapTemp)
{
    if (SanitizedSortMode(mode) == kParticleSortModeNone)
        return;
    PROFILER_AUTO(gParticleSystemSortProfile, nullptr);
    const Vector3f axis(matrix.Get(2, 0), matrix.Get(2, 1), matrix.Get(2, 2));
    const size_t count = particles.array_size();
    // The keys, and the permutation's cycles after them; on the heap, the cycles take the room
    // the key sort used as scratch.
    ParticleSort sortOnStack[kMaxStackParticleSortCount];
    int32_t cyclesOnStack[kMaxStackParticleSortCount];
    void* heap = ParticleSortFitsOnStack(count) ? nullptr : KORVA_MALLOC_ALIGNED(kMemTempAlloc, count * 2 * sizeof(ParticleSort), 16);
    ParticleSort* sorted = heap != nullptr ? static_cast<ParticleSort*>(heap) : sortOnStack;
    int32_t* cycles = heap != nullptr ? reinterpret_cast<int32_t*>(sorted + count) : cyclesOnStack;

    GenerateSortIndices(sorted, axis, particles, mode);
    if (heap != nullptr)
        RadixSortByKey(sorted, sorted + count, count);
    else
        std::sort(sorted, sorted + count, [](const ParticleSort& a, const ParticleSort& b) { return ParticleSort::CompareValue(a, b); });
    // Position j is to take particle sorted[j].index: the cycles of that permutation, each
    // walked once and its last entry stored negated, so that each particle moves once.
    size_t length = 0;
    for (size_t start = 0; start < count; ++start)
    {
        if (sorted[start].index < 0 || (size_t)sorted[start].index == start)
            continue;
        for (size_t j = start;;)
        {
            const int32_t next = sorted[j].index;
            sorted[j].index = -1;
            if ((size_t)next == start)
            {
                cycles[length++] = -(int32_t)j - 1;
                break;
            }
            cycles[length++] = (int32_t)j;
            j = (size_t)next;
        }
    }
    particles.array_permute_cycles(cycles, length);
    if (swapTemp && temp != nullptr)
        temp->array_permute_cycles(cycles, length);

    if (heap != nullptr)
        KORVA_FREE(kMemTempAlloc, heap);
}
