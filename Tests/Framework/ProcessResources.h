// What the process has used so far, for tests that bound the work or memory a hostile input
// may cost: processor time (every thread counted), rather than the wall clock, which other
// processes on the machine stretch, and the peak of resident memory, which the kernel resets
// on request.
#pragma once

#include <cstdio>
#include <cstring>
#include <ctime>

inline double ProcessCpuSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return (double)now.tv_sec + (double)now.tv_nsec * 1e-9;
}

// The kernel's "VmHWM" (or "VmRSS") line of the process, in bytes; 0 when it cannot be read.
inline size_t ProcessStatusBytes(const char* field)
{
    FILE* status = fopen("/proc/self/status", "r");
    if (status == nullptr)
        return 0;
    char line[256];
    size_t kilobytes = 0;
    while (fgets(line, sizeof(line), status) != nullptr)
    {
        if (strncmp(line, field, strlen(field)) == 0 && line[strlen(field)] == ':')
            sscanf(line + strlen(field) + 1, "%zu", &kilobytes);
    }
    fclose(status);
    return kilobytes * 1024;
}

// The peak starts again from what is resident now; false when the kernel refuses.
inline bool ResetPeakResidentMemory()
{
    FILE* clear = fopen("/proc/self/clear_refs", "w");
    if (clear == nullptr)
        return false;
    const bool written = fputs("5", clear) >= 0;
    return fclose(clear) == 0 && written;
}

// How far the peak of resident memory rose above what was resident at the last reset.
inline size_t PeakResidentGrowth(size_t residentAtReset)
{
    const size_t peak = ProcessStatusBytes("VmHWM");
    return peak > residentAtReset ? peak - residentAtReset : 0;
}
