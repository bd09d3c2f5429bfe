// The particle storage's array operations: sizing, channels, copies between storages and to and
// from the record form, and borrowing an outside block.
#include "Runtime/Graphics/ParticleSystem/ParticleSystemParticles.h"

#include <algorithm>
#include <type_traits>
#include <utility>

#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Calls visit(array of a, the same array of b) for every array a keeps in step, in the order in
// which an outside block holds them: position, velocity, animated velocity, rotation, rotational
// speed, size, colour, seed, lifetime, start lifetime, axis of rotation, emit accumulators.
template<class StorageA, class StorageB, class Visit>
void VisitParticleArrays(StorageA& a, StorageB& b, bool withAxisOfRotation, int emitAccumulators, Visit visit)
{
    // These arrays are always in use. This order also fixes where each region of an outside block
    // begins, so moving a line here changes the layout that array_assign_external reads.
    visit(a.position, b.position);
    visit(a.velocity, b.velocity);
    visit(a.animatedVelocity, b.animatedVelocity);
    visit(a.rotation, b.rotation);
    // Only a's flag is asked. The matching array of b may be empty or shorter, so a visitor that
    // works on two storages has to check its size.
    if (a.usesRotationalSpeed)
        visit(a.rotationalSpeed, b.rotationalSpeed);
    visit(a.size, b.size);
    visit(a.color, b.color);
    visit(a.randomSeed, b.randomSeed);
    visit(a.lifetime, b.lifetime);
    visit(a.startLifetime, b.startLifetime);
    if (withAxisOfRotation)
        visit(a.axisOfRotation, b.axisOfRotation);
    for (int i = 0; i < emitAccumulators; ++i)
        visit(a.emitAccumulator[i], b.emitAccumulator[i]);
}

// Passes the storage as both sides and drops the second, so that work on one storage and work on
// two share a single list of channels.
template<class Storage, class Visit>
void VisitPresentParticleArrays(Storage& storage, Visit visit)
{
    VisitParticleArrays(storage, storage, storage.usesAxisOfRotation, storage.numEmitAccumulators, [&](auto& array, auto&) { visit(array); });
}

// Calls visit(element i of a channel, the record's field) for every channel in use, in the
// record's order.
template<class Storage, class Record, class Visit>
void VisitRecordFields(Storage& storage, Record& record, size_t i, Visit visit)
{
    // The visitor decides the direction of the copy: CopyToArrayAOS writes the field,
    // CopyFromArrayAOS writes the channel.
    visit(storage.position[i], record.position);
    visit(storage.velocity[i], record.velocity);
    visit(storage.animatedVelocity[i], record.animatedVelocity);
    if (storage.usesAxisOfRotation)
        visit(storage.axisOfRotation[i], record.axisOfRotation);
    visit(storage.rotation[i], record.rotation);
    if (storage.usesRotationalSpeed)
        visit(storage.rotationalSpeed[i], record.rotationalSpeed);
    visit(storage.size[i], record.size);
    visit(storage.color[i], record.color);
    visit(storage.randomSeed[i], record.randomSeed);
    visit(storage.lifetime[i], record.lifetime);
    visit(storage.startLifetime[i], record.startLifetime);
    for (int k = 0; k < storage.numEmitAccumulators; ++k)
        visit(storage.emitAccumulator[k][i], record.emitAccumulator[k]);
}

// Works in place with one held value per cycle. For the cycle 2, 0, 1, stored as 2, 0, -2, it
// holds value 2, then moves value 0 to slot 2 and value 1 to slot 0, and finally puts the held
// value in slot 1.
template<class T>
void PermuteAlongCycles(T* values, const int32_t* cycles, size_t length)
{
    for (size_t i = 0; i < length;)
    {
        // A cycle's first entry is used as an index without decoding, so each cycle needs at least
        // two entries. A particle that stays in place needs none.
        const size_t first = (size_t)cycles[i];
        const T held = values[first];
        size_t at = first;
        // Each element takes the value of the next one in its cycle; the last takes the first's.
        while (cycles[i] >= 0)
        {
            const int32_t next = cycles[i + 1];
            // Decodes the end mark: -2 stands for index 1. The offset of one lets index 0 be
            // marked too, as -1.
            const size_t from = (size_t)(next >= 0 ? next : -next - 1);
            values[at] = values[from];
            at = from;
            ++i;
        }
        values[at] = held;
        ++i;
    }
}

// Overwrites every element, not just the new ones, so earlier contents of the channel are lost.
template<class T>
void ResizeParticleChannelAndFill(dynamic_array<T>& array, size_t count, const T& value)
{
    array.resize_uninitialized(count);
    std::fill(array.begin(), array.end(), value);
}
}

// The optional channels start switched off; the operations below skip them until a SetUses call
// turns them on.
ParticleSystemParticles::ParticleSystemParticles()
    : usesAxisOfRotation(false)
    , usesRotationalSpeed(false)
    , usesCollisionEvents(false)
    , numEmitAccumulators(0)
{
}

// The particle count is read from position alone, so all present arrays have to change size
// together here.
void ParticleSystemParticles::array_resize(size_t n)
{
    VisitPresentParticleArrays(*this, [n](auto& array) { array.resize_uninitialized(n); });
}

// Existing particles get the y axis, a usable unit axis, where zero would give no direction.
// Calling this again resets every particle's axis.
void ParticleSystemParticles::SetUsesAxisOfRotation()
{
    usesAxisOfRotation = true;
    ResizeParticleChannelAndFill(axisOfRotation, array_size(), Vector3f(0.0f, 1.0f, 0.0f));
}

// Existing particles start without spin, and a repeated call sets all speeds back to zero.
void ParticleSystemParticles::SetUsesRotationalSpeed()
{
    usesRotationalSpeed = true;
    ResizeParticleChannelAndFill(rotationalSpeed, array_size(), 0.0f);
}

void ParticleSystemParticles::SetUsesEmitAccumulator(int count)
{
    count = std::clamp(count, 0, (int)kMaxNumEmitAccumulators);
    // Accumulators already in use keep their values. Going from 2 to 1 and back to 2 sizes the
    // second one afresh and zeroes it, which brings it back into step with the other arrays.
    for (int i = numEmitAccumulators; i < count; ++i)
        InitializeEmitAccumulator(emitAccumulator[i], array_size());
    numEmitAccumulators = count;
}

void ParticleSystemParticles::SetUsesCollisionEvents(bool uses)
{
    if (uses == usesCollisionEvents)
        return;
    usesCollisionEvents = uses;
    // This runs in the system's job: the script array, which scripts read without waiting, is
    // emptied by the main thread at the frame end.
    if (!uses)
        collisionEvents.ClearThreadArray();
}

// The source stays where it is. To remove a particle, callers copy the last one over it and then
// shorten the storage, which does not keep the order.
void ParticleSystemParticles::element_assign(size_t dst, size_t src)
{
    VisitPresentParticleArrays(*this, [dst, src](auto& array) { array[dst] = array[src]; });
}

void ParticleSystemParticles::element_swap(size_t a, size_t b)
{
    VisitPresentParticleArrays(*this, [a, b](auto& array) { std::swap(array[a], array[b]); });
}

// The cycle list is only read, so the same list can be run over each array in turn, and over the
// render-time arrays afterwards.
void ParticleSystemParticles::array_permute_cycles(const int32_t* cycles, size_t length)
{
    VisitPresentParticleArrays(*this, [cycles, length](auto& array) { PermuteAlongCycles(array.data(), cycles, length); });
}

// This storage's own flags decide which channels are copied; they are not taken over from other.
void ParticleSystemParticles::array_assign(const ParticleSystemParticles& other)
{
    const size_t count = other.array_size();
    VisitParticleArrays(*this, other, usesAxisOfRotation, numEmitAccumulators, [count](auto& mine, const auto& theirs) {
        // A channel the other storage does not keep holds fewer elements: copy what it has.
        const size_t copied = std::min(count, theirs.size());
        // If other has 100 particles but no such channel, nothing is copied and the resize leaves
        // 100 unset elements, which keeps the array in step.
        mine.assign(theirs.begin(), theirs.begin() + copied);
        mine.resize_uninitialized(count);
    });
}

void ParticleSystemParticles::array_merge_preallocated(const ParticleSystemParticles& other, int at, bool mergeAxisOfRotation, bool mergeEmitAccumulators)
{
    const size_t count = other.array_size();
    if (count == 0)
        return;
    // The negative test comes first because the cast would turn a negative position into a huge
    // one. Nothing is copied when the range does not fit.
    if (at < 0 || (size_t)at + count > array_size())
    {
        AssertMsg(false, "array_merge_preallocated: no room made for the merged particles");
        return;
    }
    // The optional channels need both storages to keep them as well as the caller's consent;
    // otherwise the elements already at the target stay as they were.
    const bool withAxis = mergeAxisOfRotation && usesAxisOfRotation && other.usesAxisOfRotation;
    const int accumulators = mergeEmitAccumulators ? std::min(numEmitAccumulators, other.numEmitAccumulators) : 0;
    VisitParticleArrays(*this, other, withAxis, accumulators, [at, count](auto& mine, const auto& theirs) {
        // This covers rotational speed, which is visited on this storage's flag alone: a shorter
        // source is skipped instead of being read past its end.
        if (theirs.size() >= count)
            std::copy(theirs.begin(), theirs.begin() + count, mine.begin() + at);
    });
}

// At t = 0 the blended channels equal a's, at t = 1 they equal b's. Size, colour, seed, start
// lifetime, axis and accumulators are not written.
void ParticleSystemParticles::array_lerp(ParticleSystemParticles& out, const ParticleSystemParticles& a, const ParticleSystemParticles& b, float t)
{
    // The shared count is taken before out is resized, so it stays right even if out is also b.
    const size_t count = std::min(a.array_size(), b.array_size());
    out.array_resize(a.array_size());
    const float keep = 1.0f - t;
    for (size_t i = 0; i < count; ++i)
    {
        out.position[i] = a.position[i] * keep + b.position[i] * t;
        out.velocity[i] = a.velocity[i] * keep + b.velocity[i] * t;
        out.animatedVelocity[i] = a.animatedVelocity[i] * keep + b.animatedVelocity[i] * t;
        out.rotation[i] = a.rotation[i] * keep + b.rotation[i] * t;
        out.lifetime[i] = a.lifetime[i] * keep + b.lifetime[i] * t;
    }
    if (a.usesRotationalSpeed && b.usesRotationalSpeed && out.usesRotationalSpeed)
        for (size_t i = 0; i < count; ++i)
            out.rotationalSpeed[i] = a.rotationalSpeed[i] * keep + b.rotationalSpeed[i] * t;
}

void ParticleSystemParticles::AddParticle(const ParticleSystemParticle& record)
{
    // The index has to be read before the resize, which changes array_size(). The new elements are
    // unset, so every channel in use must be written below.
    const size_t i = array_size();
    array_resize(i + 1);
    position[i] = record.position;
    velocity[i] = record.velocity;
    animatedVelocity[i] = Vector3f::zero;
    lifetime[i] = record.lifetime;
    startLifetime[i] = record.startLifetime;
    size[i] = record.size;
    rotation[i] = record.rotation;
    if (usesRotationalSpeed)
        rotationalSpeed[i] = record.rotationalSpeed;
    color[i] = record.color;
    randomSeed[i] = record.randomSeed;
    if (usesAxisOfRotation)
        axisOfRotation[i] = record.axisOfRotation;
    for (int k = 0; k < numEmitAccumulators; ++k)
        emitAccumulator[k][i] = 0.0f;
}

void ParticleSystemParticles::array_assign_external(float* block, int count)
{
    // A negative count is treated as zero and leaves every array empty.
    const size_t n = count > 0 ? (size_t)count : 0;
    float* region = block;
    // The regions follow one another without gaps. For 10 particles, position takes floats 0 to
    // 29, velocity begins at 30, animated velocity at 60 and rotation at 90. Capturing region by
    // reference carries the advance from one array to the next.
    VisitPresentParticleArrays(*this, [&region, n](auto& array) {
        typedef typename std::remove_reference_t<decltype(array)>::value_type Element;
        static_assert(sizeof(Element) % sizeof(float) == 0, "every channel is made of four-byte values");
        Element* first = reinterpret_cast<Element*>(region);
        array.assign_external(first, first + n);
        region += n * (sizeof(Element) / sizeof(float));
    });
}

// Copies no more than the smaller of count and the stored particles; records beyond that are left
// untouched.
void ParticleSystemParticles::CopyToArrayAOS(ParticleSystemParticle* records, int count) const
{
    const size_t n = count > 0 ? std::min((size_t)count, array_size()) : 0;
    for (size_t i = 0; i < n; ++i)
        VisitRecordFields(*this, records[i], i, [](const auto& channel, auto& field) { field = channel; });
}

// Does not grow the storage: it has to be sized with array_resize first, or the extra records are
// ignored.
void ParticleSystemParticles::CopyFromArrayAOS(const ParticleSystemParticle* records, int count)
{
    const size_t n = count > 0 ? std::min((size_t)count, array_size()) : 0;
    for (size_t i = 0; i < n; ++i)
        VisitRecordFields(*this, records[i], i, [](auto& channel, const auto& field) { channel = field; });
}

void InitializeEmitAccumulator(dynamic_array<float>& accumulator, size_t count)
{
    ResizeParticleChannelAndFill(accumulator, count, 0.0f);
}

// Needs the same cycle list as the particle storage, or index i would pair one particle with
// another's colour and size.
void ParticleSystemParticlesTempData::array_permute_cycles(const int32_t* cycles, size_t length)
{
    PermuteAlongCycles(color, cycles, length);
    PermuteAlongCycles(size, cycles, length);
    if (sheetIndex != nullptr)
        PermuteAlongCycles(sheetIndex, cycles, length);
}

// Must accompany a swap of the same two indices in the particle storage, so that both sides keep
// describing the same particle.
void ParticleSystemParticlesTempData::element_swap(size_t a, size_t b)
{
    std::swap(color[a], color[b]);
    std::swap(size[a], size[b]);
    if (sheetIndex != nullptr)
        std::swap(sheetIndex[a], sheetIndex[b]);
}
