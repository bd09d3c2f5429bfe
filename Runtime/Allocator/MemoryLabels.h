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
    // Inline for the label without a reference, as labels are passed by value on every object's
    // way in: only a reference is counted.
    MemLabelId(const MemLabelId& other)
        : label(other.label)
        , rootReference(other.rootReference != nullptr ? CopyReference(other.rootReference) : nullptr)
    {
    }
    MemLabelId& operator=(const MemLabelId& other)
    {
        if (rootReference == nullptr && other.rootReference == nullptr)
            label = other.label;
        else
            AssignCounted(other);
        return *this;
    }
    ~MemLabelId()
    {
        if (rootReference != nullptr)
            ReleaseReference();
    }

    void ReleaseReference();
    ProfilerAllocationHeader* GetRootHeader() const;
    void SetRootHeader(ProfilerAllocationHeader* rootHeader);

private:
    static AllocationRootReference* CopyReference(AllocationRootReference* reference);
    void AssignCounted(const MemLabelId& other);
};

// One constant per fixed label; their identifiers are written by InitializeMemoryLabels.
#define KORVA_MEM_LABEL(number, name) extern MemLabelId kMem##name;
#include "Runtime/Allocator/MemoryLabelList.h"
#undef KORVA_MEM_LABEL

extern const char* const MemLabelName[kMemLabelCount];

void InitializeMemoryLabels();
