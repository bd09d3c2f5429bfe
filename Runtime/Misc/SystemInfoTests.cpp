// The machine facts agree with what the kernel reports through other calls, and the rules that
// turn the system's texts into the processor, operating-system and device-identifier answers.
#include "Runtime/Misc/SystemInfo.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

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

TEST(SystemInfo, ProcessorNamesKeepTheLastCharacterOfEachWhiteSpaceRun)
{
    const struct
    {
        const char* name;
        const char* cpuinfo;
        const char* expected;
    } cases[] = {
        { "plain", "processor\t: 0\nmodel name\t: AMD EPYC 7B13\nflags\t\t: fpu\n", "AMD EPYC 7B13" },
        { "leading blanks and double spaces", "model name\t:   Intel(R)  Xeon(R) CPU   @ 2.20GHz\n", " Intel(R) Xeon(R) CPU @ 2.20GHz" },
        { "a tab after a blank", "model name\t: Core \t2\n", "Core\t2" },
        { "the first processor's", "model name\t: First\nmodel name\t: Second\n", "First" },
        { "no model line", "processor\t: 0\nflags\t\t: fpu\n", "Unknown" },
        { "an empty model", "model name\t: \n", "Unknown" },
        { "nothing read", "", "Unknown" },
    };
    for (const auto& row : cases)
        EXPECT_EQ(row.expected, systeminfo::ProcessorTypeFromCpuinfo(row.cpuinfo)) << row.name;
    EXPECT_EQ(" a b\n", systeminfo::CollapseWhiteSpaceRuns("  a  \t b \n"));
}

TEST(SystemInfo, TheOperatingSystemIsTheDistributionWithTheKernel)
{
    const struct
    {
        const char* name;
        const char* osRelease;
        const char* expected;
    } cases[] = {
        { "quoted pretty name", "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n", "Debian GNU/Linux 12 (bookworm) (Linux 6.1.0-18-amd64)" },
        { "unquoted name only", "ID=arch\nNAME=Arch\n", "Arch (Linux 6.1.0-18-amd64)" },
        { "a key that only starts alike", "PRETTY_NAME_EXTRA=\"x\"\n", "Linux 6.1.0-18-amd64" },
        { "no file", "", "Linux 6.1.0-18-amd64" },
    };
    for (const auto& row : cases)
        EXPECT_EQ(row.expected, systeminfo::OperatingSystemFromRelease(row.osRelease, "6.1.0-18-amd64")) << row.name;
}

TEST(SystemInfo, TheDeviceIdentifierIsStableAndDoesNotShowTheMachineID)
{
    const std::string machineID = "0123456789abcdef0123456789abcdef";
    const std::string identifier = systeminfo::DeviceIdentifierFromMachineID(machineID);
    ASSERT_EQ(36u, identifier.size()) << identifier;
    for (size_t i = 0; i < identifier.size(); ++i)
    {
        if (i == 8 || i == 13 || i == 18 || i == 23)
            EXPECT_EQ('-', identifier[i]) << identifier;
        else
            EXPECT_TRUE(isxdigit((unsigned char)identifier[i]) && !islower((unsigned char)identifier[i])) << identifier;
    }
    EXPECT_EQ(identifier, systeminfo::DeviceIdentifierFromMachineID(machineID));
    EXPECT_NE(identifier, systeminfo::DeviceIdentifierFromMachineID("fedcba9876543210fedcba9876543210"));
    std::string bare = identifier;
    bare.erase(std::remove(bare.begin(), bare.end(), '-'), bare.end());
    EXPECT_EQ(std::string::npos, machineID.find(bare.substr(0, 8))) << "no part of the machine ID shows";
    EXPECT_EQ("", systeminfo::DeviceIdentifierFromMachineID(""));
}
