// Tests of the particle storage: channels switched on for particles already there, emit
// accumulators falling out of step, the record form both ways, merging, collision events, a
// borrowed block and its region order, removal by moving the last particle, and the record's
// byte layout.
#include "Runtime/Graphics/ParticleSystem/ParticleSystemParticles.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

namespace
{
// A storage of count particles whose every value tells particle and channel apart.
void FillParticles(ParticleSystemParticles& storage, size_t count)
{
    // Optional channels have to be switched on before this resize, as the writes below index
    // whichever channels are flagged as in use at that moment.
    storage.array_resize(count);
    for (size_t i = 0; i < count; ++i)
    {
        // Each scalar channel starts at its own multiple of ten and adds the index, so particle 1
        // has rotation 31, size 41 and lifetime 61. The values stay distinct between channels for
        // up to ten particles; an eleventh would make rotation 40, which is particle 0's size.
        const float f = (float)i;
        storage.position[i] = Vector3f(f, f + 0.1f, f + 0.2f);
        storage.velocity[i] = Vector3f(10 + f, 0, 0);
        storage.animatedVelocity[i] = Vector3f(20 + f, 0, 0);
        storage.rotation[i] = 30 + f;
        storage.size[i] = 40 + f;
        // Red carries the particle index, so a moved colour can be traced by that byte alone.
        storage.color[i] = ColorRGBA32((uint8_t)i, 1, 2, 3);
        storage.randomSeed[i] = 50 + (uint32_t)i;
        storage.lifetime[i] = 60 + f;
        storage.startLifetime[i] = 70 + f;
        if (storage.usesRotationalSpeed)
            storage.rotationalSpeed[i] = 80 + f;
        if (storage.usesAxisOfRotation)
            storage.axisOfRotation[i] = Vector3f(90 + f, 0, 0);
        // Accumulator k of particle i holds 100 + 10k + i: the second accumulator of particle 1 is
        // 100 + 10 + 1 = 111.
        for (int k = 0; k < storage.numEmitAccumulators; ++k)
            storage.emitAccumulator[k][i] = 100 + 10 * k + f;
    }
}

// Covers the channels that hold a value per particle. Collision events have a switch of their own
// and are left alone here.
void UseEveryChannel(ParticleSystemParticles& storage)
{
    storage.SetUsesAxisOfRotation();
    storage.SetUsesRotationalSpeed();
    storage.SetUsesEmitAccumulator(2);
}

// The scalar fields are offsets from base, so a test can work out what to expect: base 1 gives
// rotation 3, rotational speed 4 and size 5, while base -1 gives rotational speed 2.
ParticleSystemParticle MakeRecord(float base)
{
    ParticleSystemParticle record;
    record.position = Vector3f(base, base, base);
    record.velocity = Vector3f(base + 1, 0, 0);
    // Non-zero on purpose, as are the accumulators below: a storage that took them over instead of
    // starting at zero would show it.
    record.animatedVelocity = Vector3f(5, 5, 5);
    record.axisOfRotation = Vector3f(0, 0, 1);
    record.rotation = base + 2;
    record.rotationalSpeed = base + 3;
    record.size = base + 4;
    record.color = ColorRGBA32(9, 8, 7, 6);
    record.randomSeed = 1234;
    record.lifetime = base + 5;
    record.startLifetime = base + 6;
    record.emitAccumulator[0] = 0.75f;
    record.emitAccumulator[1] = 0.25f;
    return record;
}
}

TEST(ParticleSystemParticles, ChannelsSwitchedOnFillTheParticlesAlreadyThere)
{
    ParticleSystemParticles storage;
    FillParticles(storage, 3);
    // Left-over values in the arrays before the channels go on must not survive.
    storage.axisOfRotation.resize_initialized(3, Vector3f(7, 7, 7));
    // Seven is none of the values the channels start with, so an entry that was skipped stands
    // out.
    storage.rotationalSpeed.resize_initialized(3, 7.0f);
    storage.emitAccumulator[0].resize_initialized(3, 7.0f);
    storage.emitAccumulator[1].resize_initialized(3, 7.0f);

    // The particles exist before the channels do, so it is the switches themselves that have to
    // fill three entries in each array.
    UseEveryChannel(storage);

    for (size_t i = 0; i < 3; ++i)
    {
        // The axis starts as the unit Y vector, not as zero like the other channels.
        EXPECT_EQ(storage.axisOfRotation[i], Vector3f(0, 1, 0)) << i;
        EXPECT_EQ(storage.rotationalSpeed[i], 0.0f) << i;
        EXPECT_EQ(storage.emitAccumulator[0][i], 0.0f) << i;
        EXPECT_EQ(storage.emitAccumulator[1][i], 0.0f) << i;
    }
}

TEST(ParticleSystemParticles, FewerAccumulatorsLeaveTheRestOutOfStep)
{
    ParticleSystemParticles storage;
    FillParticles(storage, 4);
    storage.SetUsesEmitAccumulator(2);
    // Lowering the count drops the second accumulator from use but keeps its array, which still
    // has four entries.
    storage.SetUsesEmitAccumulator(1);
    EXPECT_EQ(storage.numEmitAccumulators, 1);

    // The resize reaches only the accumulators in use, so the first grows to 9 and the second
    // stays at 4. Indexing the second by particle would now run past its end.
    storage.array_resize(9);
    EXPECT_EQ(storage.emitAccumulator[0].size(), 9u);
    EXPECT_EQ(storage.emitAccumulator[1].size(), 4u);

    // Asked for again, the second is filled afresh for the particles there now.
    storage.SetUsesEmitAccumulator(5);
    // A request for five is cut to two, the number of accumulator slots a record has.
    EXPECT_EQ(storage.numEmitAccumulators, 2);
    EXPECT_EQ(storage.emitAccumulator[1].size(), 9u);
}

TEST(ParticleSystemParticles, AddParticleStartsAnimatedVelocityAndAccumulatorsAtZero)
{
    ParticleSystemParticles storage;
    // Switched on while the storage is empty, so the values checked below can come only from the
    // added record.
    UseEveryChannel(storage);
    storage.AddParticle(MakeRecord(1.0f));

    ASSERT_EQ(storage.array_size(), 1u);
    EXPECT_EQ(storage.position[0], Vector3f(1, 1, 1));
    EXPECT_EQ(storage.velocity[0], Vector3f(2, 0, 0));
    // The record held (5, 5, 5) here, and 0.75 and 0.25 in its accumulators. Adding ignores these
    // fields, whereas the copy from an array of records takes them.
    EXPECT_EQ(storage.animatedVelocity[0], Vector3f(0, 0, 0));
    EXPECT_EQ(storage.axisOfRotation[0], Vector3f(0, 0, 1));
    EXPECT_EQ(storage.rotation[0], 3.0f);
    EXPECT_EQ(storage.rotationalSpeed[0], 4.0f);
    EXPECT_EQ(storage.size[0], 5.0f);
    EXPECT_EQ(storage.color[0], ColorRGBA32(9, 8, 7, 6));
    EXPECT_EQ(storage.randomSeed[0], 1234u);
    EXPECT_EQ(storage.lifetime[0], 6.0f);
    EXPECT_EQ(storage.startLifetime[0], 7.0f);
    EXPECT_EQ(storage.emitAccumulator[0][0], 0.0f);
    EXPECT_EQ(storage.emitAccumulator[1][0], 0.0f);
}

TEST(ParticleSystemParticles, RecordsCarryEveryChannelInUseAndLeaveTheOthers)
{
    ParticleSystemParticles storage;
    storage.SetUsesAxisOfRotation();
    storage.SetUsesEmitAccumulator(2);
    FillParticles(storage, 2);

    // Base -1 puts -1 + 3 = 2 in each record's rotational speed, a value the storage could not
    // have supplied.
    std::vector<ParticleSystemParticle> records(2, MakeRecord(-1.0f));
    storage.CopyToArrayAOS(records.data(), 2);
    EXPECT_EQ(records[1].position, Vector3f(1, 1.1f, 1.2f));
    EXPECT_EQ(records[1].animatedVelocity, Vector3f(21, 0, 0));
    EXPECT_EQ(records[1].axisOfRotation, Vector3f(91, 0, 0));
    // Particle 1, second accumulator: 100 + 10 * 1 + 1.
    EXPECT_EQ(records[1].emitAccumulator[1], 111.0f);
    // No rotational-speed channel: the records keep what they held.
    EXPECT_EQ(records[0].rotationalSpeed, 2.0f);
    EXPECT_EQ(records[1].rotationalSpeed, 2.0f);

    records[0].animatedVelocity = Vector3f(3, 3, 3);
    records[0].emitAccumulator[0] = 0.5f;
    // With a count of 1 only particle 0 is written. Particle 1 keeps its values and the storage
    // keeps its second entry.
    storage.CopyFromArrayAOS(records.data(), 1);
    EXPECT_EQ(storage.animatedVelocity[0], Vector3f(3, 3, 3));
    EXPECT_EQ(storage.emitAccumulator[0][0], 0.5f);
    EXPECT_EQ(storage.position[1], Vector3f(1, 1.1f, 1.2f));

    // A count of zero or below touches nothing.
    records[1].size = -5.0f;
    storage.CopyToArrayAOS(records.data(), 0);
    storage.CopyFromArrayAOS(records.data(), -1);
    EXPECT_EQ(records[1].size, -5.0f);
    // Still the filled value 40 + 1; a copy back from the record would have left -5 here.
    EXPECT_EQ(storage.size[1], 41.0f);
}

TEST(ParticleSystemParticles, MergingCopiesIntoTheRoomMadeAndAnEmptyStorageChangesNothing)
{
    ParticleSystemParticles main;
    main.SetUsesAxisOfRotation();
    main.SetUsesEmitAccumulator(1);
    FillParticles(main, 2);
    ParticleSystemParticles staging;
    staging.SetUsesAxisOfRotation();
    staging.SetUsesEmitAccumulator(1);

    // Offset 2 is already the end of main. With no particles in staging there is nothing to place,
    // so no room has to be made first.
    main.array_merge_preallocated(staging, 2, true, true);
    EXPECT_EQ(main.array_size(), 2u);
    EXPECT_EQ(main.position[1], Vector3f(1, 1.1f, 1.2f));

    FillParticles(staging, 1);
    staging.position[0] = Vector3f(-1, -2, -3);
    staging.axisOfRotation[0] = Vector3f(0, 0, -1);
    staging.emitAccumulator[0][0] = 0.5f;
    // The merge does not make room itself: the target must already hold offset + source count
    // entries, here 2 + 1 = 3.
    main.array_resize(3);
    main.axisOfRotation[2] = Vector3f(4, 4, 4);
    main.emitAccumulator[0][2] = 4.0f;
    // The third argument governs the axis and the last one the accumulators. Both storages use
    // both channels, so it is the flags alone that keep the 4s in place, while position and
    // lifetime are copied regardless.
    main.array_merge_preallocated(staging, 2, false, false);
    EXPECT_EQ(main.position[2], Vector3f(-1, -2, -3));
    EXPECT_EQ(main.lifetime[2], 60.0f);
    EXPECT_EQ(main.axisOfRotation[2], Vector3f(4, 4, 4));
    EXPECT_EQ(main.emitAccumulator[0][2], 4.0f);
    main.array_merge_preallocated(staging, 2, true, true);
    EXPECT_EQ(main.axisOfRotation[2], Vector3f(0, 0, -1));
    EXPECT_EQ(main.emitAccumulator[0][2], 0.5f);
}

TEST(ParticleSystemParticles, CollisionEventsAreEmptiedOnlyWhenSwitchedOff)
{
    ParticleCollisionEvent event = {};
    event.m_ColliderInstanceID = 5;

    ParticleSystemParticles storage;
    storage.collisionEvents.AddEvent(event);
    // The switch is already off, so this is no change of state and the stored event stays.
    storage.SetUsesCollisionEvents(false);
    EXPECT_EQ(storage.collisionEvents.GetCollisionEventThreadArray().size(), 1u);

    storage.SetUsesCollisionEvents(true);
    // Repeating the current state must not clear anything either.
    storage.SetUsesCollisionEvents(true);
    EXPECT_TRUE(storage.GetUsesCollisionEvents());
    EXPECT_EQ(storage.collisionEvents.GetCollisionEventThreadArray().size(), 1u);

    // Going from on to off is the one step here that drops the events.
    storage.SetUsesCollisionEvents(false);
    EXPECT_FALSE(storage.GetUsesCollisionEvents());
    EXPECT_TRUE(storage.collisionEvents.GetCollisionEventThreadArray().empty());
}

TEST(ParticleSystemParticles, ABorrowedBlockHoldsTheChannelsInOrderAndIsCopiedBeforeGrowing)
{
    const int count = 2;
    ParticleSystemParticles storage;
    // The channels in use decide which regions the block is cut into, so they have to be set
    // before the block is assigned.
    UseEveryChannel(storage);
    // Regions, each count long: position, velocity, animated velocity (3 floats each), rotation,
    // rotational speed, size, colour, seed, lifetime, start lifetime (1 each), axis (3), then the
    // accumulators: 21 floats a particle, at most the record's 84 bytes.
    const int floatsPerParticle = 3 + 3 + 3 + 7 + 3 + 2;
    // This lets a caller size a block as count times GetParticleSize() whichever channels are on,
    // as RenderInternal does for its scratch storage.
    ASSERT_LE(floatsPerParticle * sizeof(float), ParticleSystemParticles::GetParticleSize());
    std::vector<float> block((size_t)floatsPerParticle * count);
    // Each float holds its own index, so a value read through a channel tells where in the block
    // that channel starts.
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = (float)i;
    const std::vector<float> original = block;

    // Nothing is copied: the arrays point into the block, which stays the caller's and must live
    // as long as they refer to it.
    storage.array_assign_external(block.data(), count);
    ASSERT_EQ(storage.array_size(), 2u);
    EXPECT_FALSE(storage.position.owns_data());
    EXPECT_EQ((const void*)storage.position.data(), (const void*)block.data());
    EXPECT_EQ(storage.position[1], Vector3f(3, 4, 5));
    EXPECT_EQ(storage.velocity[0], Vector3f(6, 7, 8));
    EXPECT_EQ(storage.animatedVelocity[0], Vector3f(12, 13, 14));
    EXPECT_EQ(storage.rotation[1], 19.0f);
    EXPECT_EQ(storage.rotationalSpeed[0], 20.0f);
    EXPECT_EQ(storage.size[0], 22.0f);
    // Colour and seed are not floats, so their place is checked by address. With two particles, 9
    // + 3 scalar regions of two floats come first, which gives 24.
    EXPECT_EQ((const void*)storage.color.data(), (const void*)(block.data() + 24));
    EXPECT_EQ((const void*)storage.randomSeed.data(), (const void*)(block.data() + 26));
    EXPECT_EQ(storage.lifetime[0], 28.0f);
    EXPECT_EQ(storage.startLifetime[1], 31.0f);
    EXPECT_EQ(storage.axisOfRotation[0], Vector3f(32, 33, 34));
    // The axis region covers floats 32 to 37, so the first accumulator starts at 38 and its
    // particle 1 is at 39.
    EXPECT_EQ(storage.emitAccumulator[0][1], 39.0f);
    EXPECT_EQ(storage.emitAccumulator[1][1], 41.0f);

    // Growing past the two borrowed particles moves each array to memory of its own and carries
    // the old values along.
    storage.array_resize(5);
    EXPECT_TRUE(storage.position.owns_data());
    EXPECT_TRUE(storage.emitAccumulator[1].owns_data());
    EXPECT_NE((const void*)storage.position.data(), (const void*)block.data());
    EXPECT_EQ(storage.position[1], Vector3f(3, 4, 5));
    EXPECT_EQ(storage.emitAccumulator[1][1], 41.0f);
    // A write after the move must land in the storage's own memory, which the comparison with the
    // saved block proves.
    storage.position[0] = Vector3f(-1, -1, -1);
    EXPECT_EQ(block, original);
}

TEST(ParticleSystemParticles, RemovingMovesTheLastParticleAndSwappingExchangesEveryChannel)
{
    ParticleSystemParticles storage;
    UseEveryChannel(storage);
    FillParticles(storage, 3);

    // The destination comes first, the source second. The source entry stays and the count does
    // not change, so removal also needs the caller to shrink the storage.
    storage.element_assign(0, 2);
    EXPECT_EQ(storage.position[0], Vector3f(2, 2.1f, 2.2f));
    EXPECT_EQ(storage.rotationalSpeed[0], 82.0f);
    EXPECT_EQ(storage.axisOfRotation[0], Vector3f(92, 0, 0));
    // Particle 2's second accumulator: 100 + 10 + 2.
    EXPECT_EQ(storage.emitAccumulator[1][0], 112.0f);
    EXPECT_EQ(storage.color[0].r, 2);

    // Particle 2 was not altered by the assignment above, so the seeds 51 and 52 simply trade
    // places.
    storage.element_swap(1, 2);
    EXPECT_EQ(storage.randomSeed[1], 52u);
    EXPECT_EQ(storage.randomSeed[2], 51u);
    EXPECT_EQ(storage.emitAccumulator[0][2], 101.0f);
    EXPECT_EQ(storage.startLifetime[1], 72.0f);
}

TEST(ParticleSystemParticles, TheRecordHoldsTwentyOneFourByteValuesWithoutGaps)
{
    struct Offset
    {
        const char* field;
        size_t offset;
        size_t expected;
    };
    // The record's order differs from that of a borrowed block: here the axis follows animated
    // velocity at byte 36, there it comes after start lifetime.
    const Offset offsets[] = {
        { "position", offsetof(ParticleSystemParticle, position), 0 },
        { "velocity", offsetof(ParticleSystemParticle, velocity), 12 },
        { "animatedVelocity", offsetof(ParticleSystemParticle, animatedVelocity), 24 },
        { "axisOfRotation", offsetof(ParticleSystemParticle, axisOfRotation), 36 },
        { "rotation", offsetof(ParticleSystemParticle, rotation), 48 },
        { "rotationalSpeed", offsetof(ParticleSystemParticle, rotationalSpeed), 52 },
        { "size", offsetof(ParticleSystemParticle, size), 56 },
        { "color", offsetof(ParticleSystemParticle, color), 60 },
        { "randomSeed", offsetof(ParticleSystemParticle, randomSeed), 64 },
        { "lifetime", offsetof(ParticleSystemParticle, lifetime), 68 },
        { "startLifetime", offsetof(ParticleSystemParticle, startLifetime), 72 },
        { "emitAccumulator[0]", offsetof(ParticleSystemParticle, emitAccumulator), 76 },
        { "emitAccumulator[1]", offsetof(ParticleSystemParticle, emitAccumulator) + sizeof(float), 80 },
    };
    for (const Offset& row : offsets)
        EXPECT_EQ(row.offset, row.expected) << row.field;
    // The last accumulator starts at 80 and takes 4 bytes, so the record ends at 84 with no
    // padding behind it.
    EXPECT_EQ(sizeof(ParticleSystemParticle), 84u);
    EXPECT_EQ(ParticleSystemParticles::GetParticleSize(), 84u);
}

TEST(ParticleSystemParticles, CopyingAStorageTakesItsSizeAndTheChannelsThisOneUses)
{
    ParticleSystemParticles source;
    source.SetUsesRotationalSpeed();
    FillParticles(source, 3);
    ParticleSystemParticles copy;
    copy.SetUsesRotationalSpeed();
    // Seven particles against the source's three, so the assignment has to shrink the arrays, the
    // optional one included.
    FillParticles(copy, 7);

    copy.array_assign(source);
    ASSERT_EQ(copy.array_size(), 3u);
    EXPECT_EQ(copy.rotationalSpeed.size(), 3u);
    EXPECT_EQ(copy.rotationalSpeed[2], 82.0f);
    EXPECT_EQ(copy.position[2], Vector3f(2, 2.1f, 2.2f));
    EXPECT_TRUE(copy.axisOfRotation.empty());

    ParticleSystemParticles halfway;
    halfway.SetUsesRotationalSpeed();
    ParticleSystemParticles later;
    later.SetUsesRotationalSpeed();
    FillParticles(later, 3);
    for (size_t i = 0; i < 3; ++i)
    {
        // A shift of 2 blended at 0.25 adds 0.5, which takes particle 1 from (1, 1.1, 1.2) to
        // (1.5, 1.6, 1.7).
        later.position[i] += Vector3f(2, 2, 2);
        later.size[i] = 0.0f;
    }
    // Given three entries beforehand so that there is something to preserve. The value -1 is
    // neither the source's 41 nor the later 0, nor the 30.75 a blend would give.
    halfway.size.resize_initialized(3, -1.0f);
    ParticleSystemParticles::array_lerp(halfway, source, later, 0.25f);
    EXPECT_FLOAT_EQ(halfway.position[1].x, 1.5f);
    EXPECT_FLOAT_EQ(halfway.position[1].y, 1.6f);
    EXPECT_FLOAT_EQ(halfway.position[1].z, 1.7f);
    // Both inputs hold 81, so this shows that the channel is filled, not whether it was blended or
    // copied.
    EXPECT_EQ(halfway.rotationalSpeed[1], 81.0f);
    // Channels that are not blended are left as they were.
    EXPECT_EQ(halfway.size[1], -1.0f);
}
