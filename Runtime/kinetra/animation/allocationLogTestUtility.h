// Test support for "evaluation allocates nothing": the engine's live allocation counts over every
// label, and the memory manager's allocation log with its lines counted.
#pragma once

#include <atomic>
#include <cstdarg>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/LogAssert.h"

namespace avatartest
{
inline int EngineAllocationCount()
{
    int count = 0;
    for (int label = 0; label < kMemLabelCount; ++label)
        count += GetMemoryManager().GetAllocCount(MemLabelId((MemLabelIdentifier)label));
    return count;
}

// The memory manager's allocation log, its lines counted rather than printed: a line for every
// block taken or given back, so it also sees a block given back within the frame, which the live
// counts do not.
inline std::atomic<int> gLoggedAllocations { 0 };

inline bool CountAllocationLine(LogType, const char* format, va_list)
{
    if (strstr(format, "Total:") != nullptr)
        ++gLoggedAllocations;
    return false;
}

class AllocationLog
{
public:
    AllocationLog()
    {
        gLoggedAllocations = 0;
        SetLogEntryHandler(CountAllocationLine);
        GetMemoryManager().StartLoggingAllocations(0);
    }
    ~AllocationLog()
    {
        GetMemoryManager().StopLoggingAllocations();
        SetLogEntryHandler(nullptr);
    }
    int Count() const { return gLoggedAllocations; }
};
}
