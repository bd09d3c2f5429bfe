// Physical cores from the CPU topology in sysfs: every cpuN folder names its package and its
// core; hardware threads of one core share the pair.
#include "Runtime/Threads/PhysicalCores.h"

#include "Runtime/Threads/ThreadHelper.h"

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>

namespace
{
// 0 means no override. Relaxed access is enough because no other data is published through this
// number.
std::atomic<int> gPhysicalCoreCountOverride { 0 };

// True only when the file opens and starts with a number; otherwise the caller's value stays as it
// was.
bool ReadNumber(const char* path, long& value)
{
    FILE* file = fopen(path, "r");
    if (file == nullptr)
        return false;
    const bool read = fscanf(file, "%ld", &value) == 1;
    fclose(file);
    return read;
}

bool IsCpuFolderName(const char* name)
{
    if (strncmp(name, "cpu", 3) != 0 || name[3] == '\0')
        return false;
    // Accepts cpu0 and cpu11 but turns down cpufreq and cpuidle, which also start with cpu. The
    // cast matters because isdigit is undefined for negative char values.
    for (const char* c = name + 3; *c != '\0'; ++c)
        if (!isdigit((unsigned char)*c))
            return false;
    return true;
}
}

int CountPhysicalCores(const char* cpuFolder, bool (*isAllowed)(int cpu))
{
    DIR* folder = opendir(cpuFolder);
    if (folder == nullptr)
        return 1;

    // Far more than any machine the player runs on; further cores are not told apart.
    enum { kMaxCores = 1024 };
    long packages[kMaxCores];
    long cores[kMaxCores];
    int count = 0;
    while (dirent* entry = readdir(folder))
    {
        if (!IsCpuFolderName(entry->d_name))
            continue;
        // The name check above guarantees that only digits follow the three letters, so cpu11
        // gives 11.
        if (isAllowed != nullptr && !isAllowed(atoi(entry->d_name + 3)))
            continue;
        char path[512];
        long package = 0;
        long core = 0;
        snprintf(path, sizeof(path), "%s/%s/topology/physical_package_id", cpuFolder, entry->d_name);
        // A processor without readable topology, such as an offline one, is left out rather than
        // counted as package 0, core 0.
        if (!ReadNumber(path, package))
            continue;
        snprintf(path, sizeof(path), "%s/%s/topology/core_id", cpuFolder, entry->d_name);
        if (!ReadNumber(path, core))
            continue;
        bool known = false;
        // Both numbers must match, because core numbers repeat between packages: (0, 0) and (1, 0)
        // are two cores, while a second (0, 0) adds nothing.
        for (int i = 0; i < count && !known; ++i)
            known = packages[i] == package && cores[i] == core;
        if (!known && count < kMaxCores)
        {
            packages[count] = package;
            cores[count] = core;
            ++count;
        }
    }
    closedir(folder);
    // Never 0, so a caller can size a pool by the result even when every folder was skipped.
    return count > 0 ? count : 1;
}

int GetPhysicalCoreCount()
{
    const int overridden = gPhysicalCoreCountOverride.load(std::memory_order_relaxed);
    if (overridden > 0)
        return overridden;
    // Nothing is cached: without an override, each call walks the folder again.
    return CountPhysicalCores("/sys/devices/system/cpu", &ThreadHelper::IsProcessProcessor);
}

void SetPhysicalCoreCountOverride(int count)
{
    // Negative counts are stored as 0 and so also bring back the machine's own count.
    gPhysicalCoreCountOverride.store(count > 0 ? count : 0, std::memory_order_relaxed);
}
