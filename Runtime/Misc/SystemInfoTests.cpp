// The machine facts agree with what the kernel reports through other calls.
#include "Runtime/Misc/SystemInfo.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

TEST(SystemInfo, PhysicalMemoryIsTheKernelsTotalInMegabytes)
{
    const long long pages = sysconf(_SC_PHYS_PAGES);
    const long long pageSize = sysconf(_SC_PAGESIZE);
    ASSERT_GT(pages, 0);
    const long long expected = pages * pageSize / (1024 * 1024);
    const int reported = systeminfo::GetPhysicalMemoryMB();
    EXPECT_GT(reported, 0);
    EXPECT_LE(std::llabs(reported - expected), 1);
}
