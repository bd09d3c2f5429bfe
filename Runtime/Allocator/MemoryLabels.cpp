// The fixed label constants with their names, and the counted root reference that every
// MemLabelId carries.
#include "Runtime/Allocator/MemoryLabels.h"

#include "Runtime/Allocator/MemoryMacros.h"

// Defines the label constants and name table by expanding one list several times, and implements
// the counted half of MemLabelId. A label owns one count on its root reference: copying takes
// another, and assignment, ReleaseReference and the destructor give it back. The inline members in
// the header call in here only when a reference is involved.
#define KORVA_MEM_LABEL(number, name) MemLabelId kMem##name(kMem##name##Id);
#include "Runtime/Allocator/MemoryLabelList.h"
#undef KORVA_MEM_LABEL

const char* const MemLabelName[kMemLabelCount] = {
#define KORVA_MEM_LABEL(number, name) #name,
#include "Runtime/Allocator/MemoryLabelList.h"
#undef KORVA_MEM_LABEL
};

namespace
{
// Filled by position, while the identifiers take the list's numbers, so the list must run from 0
// to kMemLabelCount - 1 in order.
MemLabelId* const gMemoryLabels[kMemLabelCount] = {
#define KORVA_MEM_LABEL(number, name) &kMem##name,
#include "Runtime/Allocator/MemoryLabelList.h"
#undef KORVA_MEM_LABEL
};
}

void InitializeMemoryLabels()
{
    for (int i = 0; i < kMemLabelCount; ++i)
    {
        gMemoryLabels[i]->label = (MemLabelIdentifier)i;
        gMemoryLabels[i]->rootReference = nullptr;
    }
}

MemLabelId::MemLabelId(MemLabelIdentifier identifier, ProfilerAllocationHeader* rootHeader)
    : label(identifier)
    , rootReference(get_root_reference_from_header(rootHeader))
{
}

AllocationRootReference* MemLabelId::CopyReference(AllocationRootReference* reference)
{
    return copy_root_reference(reference);
}

void MemLabelId::AssignCounted(const MemLabelId& other)
{
    // Take the new count before dropping the old one: other may share this reference.
    AllocationRootReference* reference = copy_root_reference(other.rootReference);
    release_root_reference(rootReference);
    label = other.label;
    rootReference = reference;
}

void MemLabelId::ReleaseReference()
{
    AllocationRootReference* reference = rootReference;
    // Cleared before the release, so the destructor cannot release the same count again.
    rootReference = nullptr;
    release_root_reference(reference);
}

ProfilerAllocationHeader* MemLabelId::GetRootHeader() const
{
    return get_root_header_from_reference(rootReference);
}

void MemLabelId::SetRootHeader(ProfilerAllocationHeader* rootHeader)
{
    ReleaseReference();
    rootReference = get_root_reference_from_header(rootHeader);
}
