// Memory labels: the area of the engine a block belongs to. A label selects the allocator that
// serves a request, the statistics bucket and, through its counted root reference, the
// allocation root that the memory profiler charges.
#pragma once

#include <cstdint>

struct AllocationRootReference;
struct ProfilerAllocationHeader;

enum MemLabelIdentifier : int32_t
{
#define KORVA_MEM_LABEL(number, name) kMem##name##Id = number,
#include "Runtime/Allocator/MemoryLabelList.h"
#undef KORVA_MEM_LABEL
    kMemLabelCount = 93,
    kMemFirstCustomLabel = 4096
};

struct MemLabelId
{
    MemLabelIdentifier label = kMemDefaultId;
    AllocationRootReference* rootReference = nullptr;

    // constexpr so that the label constants are constant-initialised: the first allocation of
    // the process can happen before any dynamic initialiser has run.
    constexpr MemLabelId() = default;
    constexpr explicit MemLabelId(MemLabelIdentifier identifier) : label(identifier) {}
    MemLabelId(MemLabelIdentifier identifier, ProfilerAllocationHeader* rootHeader);
    MemLabelId(const MemLabelId& other);
    MemLabelId& operator=(const MemLabelId& other);
    ~MemLabelId() { ReleaseReference(); }

    void ReleaseReference();
    ProfilerAllocationHeader* GetRootHeader() const;
    void SetRootHeader(ProfilerAllocationHeader* rootHeader);
};

// One constant per fixed label; their identifiers are written by InitializeMemoryLabels.
#define KORVA_MEM_LABEL(number, name) extern MemLabelId kMem##name;
#include "Runtime/Allocator/MemoryLabelList.h"
#undef KORVA_MEM_LABEL

extern const char* const MemLabelName[kMemLabelCount];

void InitializeMemoryLabels();
