// One recorded profiler sample. A thread's samples for one frame form a tree kept in pre-order
// in one array: sample 0 is the whole frame, and each sample is followed by its children's subtrees.
#pragma once

#include <cstddef>
#include <cstdint>

struct ProfilerInformation;

struct ProfilerSample
{
    // Microseconds of the absolute clock.
    uint64_t startTimeUS;
    uint32_t timeUS;
    // Null only for the frame's root sample.
    ProfilerInformation* information;
    int32_t nbChildren;
};

// The position just behind the subtree of the sample at `index`. Counts the samples still owed
// instead of recursing, so deep trees cost no stack; it stops at `sampleCount`, so a tree whose
// child counts claim more samples than exist ends at the array's end.
inline size_t SkipSampleRecurse(const ProfilerSample* samples, size_t sampleCount, size_t index)
{
    int64_t owed = 1;
    while (owed > 0 && index < sampleCount)
    {
        owed += (int64_t)samples[index].nbChildren - 1;
        ++index;
    }
    return index;
}
