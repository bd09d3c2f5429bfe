// The particles of a particle system as a structure of parallel arrays (index i of every array is
// particle i), with its optional channels; the 84-byte one-particle record that crosses to and
// from scripts; and the render-time side arrays of colour, size and texture-sheet frame.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Graphics/ParticleSystem/ParticleCollisionEvents.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"

// One particle, 21 four-byte values without gaps; scripts see this layout element for element.
struct ParticleSystemParticle
{
    Vector3f position;
    Vector3f velocity;
    Vector3f animatedVelocity;
    Vector3f axisOfRotation;
    float rotation;
    float rotationalSpeed;
    float size;
    ColorRGBA32 color;
    uint32_t randomSeed;
    float lifetime;
    float startLifetime;
    float emitAccumulator[2];
};

static_assert(sizeof(ParticleSystemParticle) == 84, "a particle record is 84 bytes");

class ParticleSystemParticles
{
public:
    enum { kMaxNumEmitAccumulators = 2 };

    ParticleSystemParticles();

    size_t array_size() const { return position.size(); }
    // Every present array gets n elements; new ones are left unset.
    void array_resize(size_t n);

    // Switching a channel on fills it for the particles already there.
    void SetUsesAxisOfRotation();
    void SetUsesRotationalSpeed();
    // count is limited to 0..2; accumulators beyond it stay allocated but fall out of step.
    void SetUsesEmitAccumulator(int count);
    void SetUsesCollisionEvents(bool uses);
    bool GetUsesCollisionEvents() const { return usesCollisionEvents; }
    static size_t GetParticleSize() { return sizeof(ParticleSystemParticle); }

    void element_assign(size_t dst, size_t src);
    void element_swap(size_t a, size_t b);
    // Reorders every array along permutation cycles, one array at a time: each cycle lists
    // indices j0, j1, ..., jk, its last entry stored as -(jk + 1); afterwards j0 holds what j1
    // held, j1 what j2 held, ..., and jk what j0 held.
    void array_permute_cycles(const int32_t* cycles, size_t length);
    void array_assign(const ParticleSystemParticles& other);
    // Copies all of other's particles to [at, at + other's count), which the caller has made.
    void array_merge_preallocated(const ParticleSystemParticles& other, int at, bool mergeAxisOfRotation, bool mergeEmitAccumulators);
    static void array_lerp(ParticleSystemParticles& out, const ParticleSystemParticles& a, const ParticleSystemParticles& b, float t);

    // Appends the record's particle; its animated velocity and accumulators start at zero.
    void AddParticle(const ParticleSystemParticle& record);
    // Every present array borrows a region of the block, in the order of the record's fields
    // (optional channels only when present); the block holds at most GetParticleSize() bytes per
    // particle.
    void array_assign_external(float* block, int count);
    // Channels not in use leave the records' values as they are (or ignore them).
    void CopyToArrayAOS(ParticleSystemParticle* records, int count) const;
    void CopyFromArrayAOS(const ParticleSystemParticle* records, int count);

    dynamic_array<Vector3f> position;
    dynamic_array<Vector3f> velocity;
    dynamic_array<Vector3f> animatedVelocity;
    dynamic_array<Vector3f> axisOfRotation;
    dynamic_array<float> rotation;
    dynamic_array<float> rotationalSpeed;
    dynamic_array<float> size;
    dynamic_array<ColorRGBA32> color;
    dynamic_array<uint32_t> randomSeed;
    dynamic_array<float> lifetime;
    dynamic_array<float> startLifetime;
    dynamic_array<float> emitAccumulator[kMaxNumEmitAccumulators];

    CollisionEvents collisionEvents;
    bool usesAxisOfRotation;
    bool usesRotationalSpeed;
    bool usesCollisionEvents;
    int32_t numEmitAccumulators;
};

void InitializeEmitAccumulator(dynamic_array<float>& accumulator, size_t count);

// The render-time values of the particles being drawn; the renderer owns the arrays.
struct ParticleSystemParticlesTempData
{
    ColorRGBA32* color = nullptr;
    float* size = nullptr;
    // Null until the texture-sheet module first needs it.
    float* sheetIndex = nullptr;
    uint64_t particleCount = 0;

    void element_swap(size_t a, size_t b);
    void array_permute_cycles(const int32_t* cycles, size_t length);
};
