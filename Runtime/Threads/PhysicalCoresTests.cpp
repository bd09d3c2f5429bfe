// Tests of the physical-core count: hardware threads of one core count once, and tests may
// stand in for a machine of another size.
#include "Runtime/Threads/PhysicalCores.h"

#include "Runtime/Threads/ThreadHelper.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
class CpuFolder
{
public:
    CpuFolder()
    {
        char pattern[] = "/tmp/korva-cpus-XXXXXX";
        m_Root = mkdtemp(pattern);
    }
    ~CpuFolder() { std::system(("rm -rf '" + m_Root + "'").c_str()); }

    void AddCpu(const std::string& name, long package, long core)
    {
        const std::string topology = m_Root + "/" + name + "/topology";
        mkdir((m_Root + "/" + name).c_str(), 0755);
        mkdir(topology.c_str(), 0755);
        Write(topology + "/physical_package_id", package);
        Write(topology + "/core_id", core);
    }
    void AddFolder(const std::string& name) { mkdir((m_Root + "/" + name).c_str(), 0755); }
    const char* Path() const { return m_Root.c_str(); }

private:
    static void Write(const std::string& path, long value)
    {
        FILE* file = fopen(path.c_str(), "w");
        fprintf(file, "%ld\n", value);
        fclose(file);
    }
    std::string m_Root;
};
}

TEST(PhysicalCores, CountsEachPackageAndCoreOnce)
{
    CpuFolder folder;
    folder.AddCpu("cpu0", 0, 0);
    folder.AddCpu("cpu1", 0, 1);
    folder.AddCpu("cpu2", 0, 0);  // second hardware thread of core 0
    folder.AddCpu("cpu3", 1, 0);  // core 0 of another package
    folder.AddCpu("cpu11", 0, 1);
    folder.AddFolder("cpu4");     // offline: no topology
    folder.AddFolder("cpufreq");
    folder.AddCpu("cpuidle", 5, 5);
    EXPECT_EQ(3, CountPhysicalCores(folder.Path()));
    // A process kept off cpu1 and cpu11 (a taskset) has no thread on core 1 of package 0.
    EXPECT_EQ(2, CountPhysicalCores(folder.Path(), [](int cpu) { return cpu != 1 && cpu != 11; }));
}

TEST(PhysicalCores, UnknownTopologyCountsAsOneCore)
{
    CpuFolder empty;
    EXPECT_EQ(1, CountPhysicalCores(empty.Path()));
    EXPECT_EQ(1, CountPhysicalCores("/nonexistent/korva/cpu"));
}

TEST(PhysicalCores, OverrideStandsInForTheMachine)
{
    const int machine = GetPhysicalCoreCount();
    EXPECT_GE(machine, 1);
    EXPECT_EQ(machine, CountPhysicalCores("/sys/devices/system/cpu", &ThreadHelper::IsProcessProcessor));
    EXPECT_LE(machine, ThreadHelper::GetProcessProcessorCount());
    SetPhysicalCoreCountOverride(200);
    EXPECT_EQ(200, GetPhysicalCoreCount());
    SetPhysicalCoreCountOverride(0);
    EXPECT_EQ(machine, GetPhysicalCoreCount());
}
