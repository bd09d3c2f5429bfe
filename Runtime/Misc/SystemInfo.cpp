// Machine facts from the kernel.
#include "Runtime/Misc/SystemInfo.h"

#include "PlatformDependent/Linux/PlatformUtilities.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace
{
// "MemTotal:  16318460 kB" among the other lines; 0 without it.
int PhysicalMemoryMBFromMeminfo(const char* meminfo)
{
    if (meminfo == nullptr)
        return 0;
    const char* line = meminfo;
    while (line != nullptr && *line != '\0')
    {
        if (strncmp(line, "MemTotal:", 9) == 0)
        {
            char* end = nullptr;
            const unsigned long long kilobytes = strtoull(line + 9, &end, 10);
            if (end == line + 9)
                return 0;
            const unsigned long long megabytes = kilobytes / 1024;
            return megabytes > 0x7FFFFFFFull ? 0x7FFFFFFF : (int)megabytes;
        }
        line = strchr(line, '\n');
        if (line != nullptr)
            ++line;
    }
    return 0;
}
}

int systeminfo::GetProcessorCount()
{
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 ? (int)count : 1;
}

int systeminfo::GetPhysicalMemoryMB()
{
    FILE* file = fopen("/proc/meminfo", "r");
    if (file == nullptr)
        return 0;
    // MemTotal is the first line; the start of the file is enough.
    char text[512];
    const size_t length = fread(text, 1, sizeof(text) - 1, file);
    fclose(file);
    text[length] = '\0';
    return PhysicalMemoryMBFromMeminfo(text);
}

int systeminfo::GetExecutableSizeMB()
{
    // The loader's list begins with the executable itself.
    const int64_t bytes = GetLoadedDylibFileSize();
    return bytes > 0 ? (int)(bytes / (1024 * 1024)) : 0;
}

int systeminfo::GetUsedVirtualMemoryMB()
{
    FILE* file = fopen("/proc/self/statm", "r");
    if (file == nullptr)
        return 0;
    unsigned long long pages = 0;
    const int read = fscanf(file, "%llu", &pages);
    fclose(file);
    if (read != 1)
        return 0;
    const unsigned long long megabytes = pages * (unsigned long long)sysconf(_SC_PAGESIZE) / (1024 * 1024);
    return megabytes > 0x7FFFFFFFull ? 0x7FFFFFFF : (int)megabytes;
}
