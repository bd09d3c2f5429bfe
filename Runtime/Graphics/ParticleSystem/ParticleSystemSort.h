// Sorting particles for drawing: one integer key per particle (its view depth or its age), the
// keys sorted with their indices, then the storage permuted in place along the permutation's
// cycles, so that each particle moves once per cycle step and no copy of the storage is made.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Graphics/ParticleSystem/ParticleSystemRendererData.h"

class Matrix4x4f;
class ParticleSystemParticles;
class Vector3f;
struct ParticleSystemParticlesTempData;

struct ParticleSort
{
    int32_t index;
    int32_t key;

    static bool CompareValue(const ParticleSort& a, const ParticleSort& b) { return a.key < b.key; }
};

// Keys are the sorted value times this, truncated to an integer.
const float kParticleSortKeyScale = 40000.0f;

// Sorts of up to this many particles keep their keys on the stack (8 bytes each, within 2000
// bytes with the alignment slack); larger ones take temporary memory.
const size_t kMaxStackParticleSortCount = (1999 - 15) / sizeof(ParticleSort);
inline bool ParticleSortFitsOnStack(size_t count)
{
    return count <= kMaxStackParticleSortCount;
}

// Entry i gets index i and particle i's key; modes outside 1 to 3 leave the entries as they are.
void GenerateSortIndices(ParticleSort* out, const Vector3f& axis, const ParticleSystemParticles& particles, ParticleSystemSortMode mode);

// Reorders particles (and, with swapTemp, temp alongside) by ascending key. The depth axis is the
// third row of matrix's rotation part, so that with the view matrix the farthest particle comes
// first. Modes outside 1 to 3 change nothing.
void Sort(const Matrix4x4f& matrix, ParticleSystemParticles& particles, ParticleSystemSortMode mode, ParticleSystemParticlesTempData* temp, bool swapTemp);
