// The machine facts agree with what the kernel reports through other calls, and the rules that
// turn the system's texts into the processor, operating-system and device-identifier answers.
#include "Runtime/Misc/SystemInfo.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

// Checks the machine facts in two ways. Pure rules such as ProcessorTypeFromCpuinfo and
// DefaultRouteInterface get fixed texts with exact expected answers, mostly from tables whose rows
// print their own label or input when they fail. Calls that read the real machine have no fixed
// answer, so they are only compared with another kernel call, with each other or with a bound.
// Null and empty texts are passed in as well, because the rules must answer those with their
// fallback values.
TEST(SystemInfo, PhysicalMemoryIsTheKernelsTotalInMegabytes)
{
    const long long pages = sysconf(_SC_PHYS_PAGES);
    const long long pageSize = sysconf(_SC_PAGESIZE);
    // sysconf returns -1 on failure, which would make the expected figure meaningless, so the test
    // stops here.
    ASSERT_GT(pages, 0);
    const long long expected = pages * pageSize / (1024 * 1024);
    const int reported = systeminfo::GetPhysicalMemoryMB();
    EXPECT_GT(reported, 0);
    // A difference of one megabyte is allowed because the two figures may come from different
    // sources and be rounded differently.
    EXPECT_LE(std::llabs(reported - expected), 1);
}

TEST(SystemInfo, ProcessorNamesKeepTheLastCharacterOfEachWhiteSpaceRun)
{
    // The second row fixes the order of the steps: of the three blanks after the colon one is
    // dropped as the separator, then the other two collapse to one, so the name keeps a leading
    // blank. In the third row the run is a blank followed by a tab, and the tab survives as its
    // last character.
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
    // Three runs, three survivors: two blanks leave a blank, the run around the tab ends in a
    // blank, and the last run ends in the line break, which is kept too.
    EXPECT_EQ(" a b\n", systeminfo::CollapseWhiteSpaceRuns("  a  \t b \n"));
}

TEST(SystemInfo, TheOperatingSystemIsTheDistributionWithTheKernel)
{
    // PRETTY_NAME wins over a NAME that stands before it, and quotes are removed. ID is never used
    // as a name, and the key must match in full, so PRETTY_NAME_EXTRA counts as no name and leaves
    // just the kernel release.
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
    // 32 hexadecimal digits and 4 hyphens. The checks below index fixed positions, so a wrong
    // length ends the test here.
    ASSERT_EQ(36u, identifier.size()) << identifier;
    for (size_t i = 0; i < identifier.size(); ++i)
    {
        // The hyphens follow groups of 8, 4, 4 and 4 digits, which puts them at offsets 8, 13, 18
        // and 23. Letters among the digits must be upper case.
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
    // A machine without an ID gets no identifier; deriving one from the empty text would give all
    // such machines the same one.
    EXPECT_EQ("", systeminfo::DeviceIdentifierFromMachineID(""));
}

TEST(SystemInfo, TheNumericVersionCapsMinorAndFixAtNine)
{
    // The cap works on each part separately: "5.15.0" is 500 + 90 + 0, and "4.19.312" is 400 + 90
    // + 9. Parts that are missing count as 0, as does a text that does not start with a number.
    const struct
    {
        const char* release;
        int expected;
    } cases[] = {
        { "6.1.0-18-amd64", 610 },
        { "5.15.0", 590 },
        { "4.19.312", 499 },
        { "6.8", 680 },
        { "6", 600 },
        { "", 0 },
        { "garbage", 0 },
    };
    for (const auto& row : cases)
        EXPECT_EQ(row.expected, systeminfo::OperatingSystemNumericFromKernelRelease(row.release)) << row.release;
    EXPECT_EQ(0, systeminfo::OperatingSystemNumericFromKernelRelease(nullptr));
    EXPECT_STREQ("Linux", systeminfo::GetDeviceSystemName());
    EXPECT_EQ(systeminfo::GetOperatingSystem(), systeminfo::GetDeviceSystemVersion());
}

namespace
{
// A /proc/cpuinfo text of packages x cores, each core with two hardware threads.
std::string CpuinfoOf(int packages, int coresPerPackage)
{
    std::string text;
    int processor = 0;
    // The thread loop is outermost, so the second thread of a core is listed only after every core
    // has appeared once. Repeated pairs are therefore not always neighbours, and a count that
    // merely compares adjacent entries would come out too high.
    for (int thread = 0; thread < 2; ++thread)
        for (int package = 0; package < packages; ++package)
            for (int core = 0; core < coresPerPackage; ++core)
                text += "processor\t: " + std::to_string(processor++) + "\nmodel name\t: Test CPU\ncpu MHz\t\t: 2445.404\nphysical id\t: " +
                    std::to_string(package) + "\ncore id\t\t: " + std::to_string(core) + "\n\n";
    return text;
}
}

TEST(SystemInfo, CoresAreTheDistinctCoresOfEveryPackage)
{
    // 16 processors but 8 cores. Both packages number their cores 0 to 3, so counting core ids
    // alone would give 4.
    EXPECT_EQ(8, systeminfo::NumberOfCoresFromCpuinfo(CpuinfoOf(2, 4).c_str()));
    EXPECT_EQ(4, systeminfo::NumberOfCoresFromCpuinfo(CpuinfoOf(1, 4).c_str()));
    // Two processors without core ids still give 1: the processor entries are not counted in their
    // place.
    EXPECT_EQ(1, systeminfo::NumberOfCoresFromCpuinfo("processor\t: 0\nmodel name\t: Board\nprocessor\t: 1\nmodel name\t: Board\n"));
    EXPECT_EQ(1, systeminfo::NumberOfCoresFromCpuinfo(""));
    EXPECT_EQ(1, systeminfo::NumberOfCoresFromCpuinfo(nullptr));
    EXPECT_GE(systeminfo::GetNumberOfCores(), 1);
    // A core has at least one hardware thread, so the processor count is the upper bound.
    EXPECT_LE(systeminfo::GetNumberOfCores(), systeminfo::GetProcessorCount());
}

TEST(SystemInfo, TheSpeedIsTheKernelsFrequencyInMegahertz)
{
    const std::string cpuinfo = CpuinfoOf(1, 1);
    // 3500000 kHz is 3500 MHz; the 2445.404 in the cpuinfo text must not be used while the kernel
    // gives a top frequency.
    EXPECT_EQ(3500, systeminfo::ProcessorSpeedFromKernelFigures("3500000\n", cpuinfo.c_str())) << "the top frequency wins";
    EXPECT_EQ(2445, systeminfo::ProcessorSpeedFromKernelFigures("", cpuinfo.c_str())) << "else the reported clock, truncated";
    EXPECT_EQ(0, systeminfo::ProcessorSpeedFromKernelFigures("", "processor\t: 0\n"));
    EXPECT_EQ(0, systeminfo::ProcessorSpeedFromKernelFigures(nullptr, nullptr));
    EXPECT_GE(systeminfo::GetProcessorSpeed(), 0);
}

TEST(SystemInfo, TheMacAddressIsTheDefaultRoutesInterfaces)
{
    const char header[] = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
    // The default route stands second, behind a network route with a nonzero destination and mask,
    // so taking the first row after the header would answer "eth1".
    const std::string withDefault = std::string(header) + "eth1\t0011A8C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n" +
        "eth0\t00000000\t0101A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n";
    EXPECT_EQ("eth0", systeminfo::DefaultRouteInterface(withDefault.c_str()));
    const std::string withoutDefault = std::string(header) + "eth1\t0011A8C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n";
    EXPECT_EQ("", systeminfo::DefaultRouteInterface(withoutDefault.c_str()));
    // Same default route, but flags 0002 lack the lowest bit, which marks a route as up; the 0003
    // above has it.
    const std::string downDefault = std::string(header) + "eth0\t00000000\t0101A8C0\t0002\t0\t0\t100\t00000000\t0\t0\t0\n";
    EXPECT_EQ("", systeminfo::DefaultRouteInterface(downDefault.c_str())) << "a route that is not up";
    EXPECT_EQ("", systeminfo::DefaultRouteInterface(""));
    EXPECT_EQ("", systeminfo::DefaultRouteInterface(nullptr));

    const struct
    {
        // The trailing line break of the kernel's file is accepted, and so is an address of zeros.
        // Five bytes, hyphens as separators or a digit beyond "f" reject the whole text.
        const char* text;
        const char* expected;
    } addresses[] = {
        { "52:54:00:AB:cd:0F\n", "52:54:00:ab:cd:0f" },
        { "00:00:00:00:00:00", "00:00:00:00:00:00" },
        { "52:54:00:ab:cd", "" },
        { "52-54-00-ab-cd-0f", "" },
        { "52:54:00:ab:cd:0g", "" },
        { "", "" },
    };
    for (const auto& row : addresses)
        EXPECT_EQ(row.expected, systeminfo::MacAddressFromText(row.text)) << row.text;
    EXPECT_EQ("", systeminfo::MacAddressFromText(nullptr));
    const std::string own = systeminfo::GetMacAddress();
    // An address that was already checked and lowered must pass through the rule unchanged. Empty
    // is allowed, since the test machine may have no default route.
    EXPECT_TRUE(own.empty() || own == systeminfo::MacAddressFromText(own.c_str())) << own;
}
