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
    ParticleSort onStack[kMaxStackParticleSortCount];
    ParticleSort* sorted = ParticleSortFitsOnStack(count) ? onStack : static_cast<ParticleSort*>(KORVA_MALLOC_ALIGNED(kMemTempAlloc, count * sizeof(ParticleSort), 16));

    GenerateSortIndices(sorted, axis, particles, mode);
    std::sort(sorted, sorted + count, &ParticleSort::CompareValue);
    // Each entry's key becomes its particle's destination; the indices keep the sorted order.
    for (size_t j = 0; j < count; ++j)
        sorted[sorted[j].index].key = (int32_t)j;
    const bool withTemp = swapTemp && temp != nullptr;
    for (size_t i = 0; i < count; ++i)
    {
        // The particle at i goes to its destination d, and the one from d takes its place here.
        while ((size_t)sorted[i].key != i)
        {
            const size_t d = (size_t)sorted[i].key;
            particles.element_swap(i, d);
            if (withTemp)
                temp->element_swap(i, d);
            const int32_t oldIndex = sorted[i].index;
            sorted[i] = sorted[d];
            sorted[d].index = oldIndex;
            sorted[d].key = (int32_t)d;
        }
    }

    if (sorted != onStack)
        KORVA_FREE(kMemTempAlloc, sorted);
}
