// Machine facts from the kernel, the release file and the machine identity.
#include "Runtime/Misc/SystemInfo.h"

#include "PlatformDependent/Linux/PlatformUtilities.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>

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

// The cached answers; each is asked again only while it is still empty.
std::string gDeviceModel;
std::string gDeviceName;
std::string gDeviceUniqueIdentifier;

// The identifier is keyed, so the raw machine ID, which the system keeps confidential, never
// reaches a game; every game of this player sees the same value on one machine.
const char kDeviceIdentifierKey[] = "Korva player device identifier";

// The start of a system text file, up to limit bytes; files under /proc report no size.
std::string ReadSystemText(const char* path, size_t limit)
{
    std::string text;
    FILE* file = fopen(path, "r");
    if (file == nullptr)
        return text;
    text.resize(limit);
    const size_t length = fread(text.data(), 1, limit, file);
    fclose(file);
    text.resize(length);
    return text;
}

std::string TrimmedLine(const std::string& text)
{
    size_t begin = 0;
    while (begin < text.size() && isspace((unsigned char)text[begin]))
        ++begin;
    size_t end = text.find('\n', begin);
    if (end == std::string::npos)
        end = text.size();
    while (end > begin && isspace((unsigned char)text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

// The value of KEY=value or KEY="value" in an os-release text; empty without the key.
std::string OsReleaseValue(const char* osRelease, const char* key)
{
    const size_t keyLength = strlen(key);
    for (const char* line = osRelease; line != nullptr && *line != '\0';)
    {
        const char* lineEnd = strchr(line, '\n');
        const size_t length = lineEnd != nullptr ? (size_t)(lineEnd - line) : strlen(line);
        if (length > keyLength && strncmp(line, key, keyLength) == 0 && line[keyLength] == '=')
        {
            std::string value(line + keyLength + 1, length - keyLength - 1);
            if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
                value = value.substr(1, value.size() - 2);
            return value;
        }
        line = lineEnd != nullptr ? lineEnd + 1 : nullptr;
    }
    return std::string();
}

// Calls visit with each line of a text, without its line break.
template <typename Visit>
void ForEachLine(const char* text, Visit visit)
{
    for (const char* line = text; line != nullptr && *line != '\0';)
    {
        const char* lineEnd = strchr(line, '\n');
        const size_t length = lineEnd != nullptr ? (size_t)(lineEnd - line) : strlen(line);
        visit(std::string(line, length));
        line = lineEnd != nullptr ? lineEnd + 1 : nullptr;
    }
}

// The value after the colon of a "key\t: value" line of /proc/cpuinfo; false for another key.
bool CpuinfoField(const std::string& line, const char* key, std::string& value)
{
    const size_t keyLength = strlen(key);
    if (line.compare(0, keyLength, key) != 0)
        return false;
    const size_t colon = line.find(':', keyLength);
    if (colon == std::string::npos)
        return false;
    for (size_t i = keyLength; i < colon; ++i)
        if (line[i] != ' ' && line[i] != '\t')
            return false;
    value = TrimmedLine(line.substr(colon + 1));
    return true;
}

// A release's leading decimal number, stopping at its first non-digit; false without digits.
bool ReadVersionNumber(const char*& text, int& number)
{
    if (!isdigit((unsigned char)*text))
        return false;
    long value = 0;
    while (isdigit((unsigned char)*text))
    {
        if (value < 100000)
            value = value * 10 + (*text - '0');
        ++text;
    }
    number = (int)value;
    return true;
}
}

std::string systeminfo::CollapseWhiteSpaceRuns(const char* text)
{
    std::string collapsed;
    for (const char* c = text; c != nullptr && *c != '\0'; ++c)
    {
        if (isspace((unsigned char)c[0]) && c[1] != '\0' && isspace((unsigned char)c[1]))
            continue;
        collapsed.push_back(*c);
    }
    return collapsed;
}

std::string systeminfo::ProcessorTypeFromCpuinfo(const char* cpuinfo)
{
    for (const char* line = cpuinfo; line != nullptr && *line != '\0';)
    {
        const char* lineEnd = strchr(line, '\n');
        const size_t length = lineEnd != nullptr ? (size_t)(lineEnd - line) : strlen(line);
        const std::string text(line, length);
        if (text.compare(0, 10, "model name") == 0)
        {
            const size_t colon = text.find(':');
            if (colon != std::string::npos)
            {
                // The kernel writes "model name\t: " before the brand text.
                const size_t start = colon + 1 < text.size() && text[colon + 1] == ' ' ? colon + 2 : colon + 1;
                const std::string brand = CollapseWhiteSpaceRuns(text.c_str() + start);
                if (!brand.empty())
                    return brand;
            }
        }
        line = lineEnd != nullptr ? lineEnd + 1 : nullptr;
    }
    return "Unknown";
}

std::string systeminfo::OperatingSystemFromRelease(const char* osRelease, const char* kernelRelease)
{
    std::string kernel = std::string("Linux ") + (kernelRelease != nullptr ? kernelRelease : "");
    while (!kernel.empty() && kernel.back() == ' ')
        kernel.pop_back();
    std::string name = osRelease != nullptr ? OsReleaseValue(osRelease, "PRETTY_NAME") : std::string();
    if (name.empty() && osRelease != nullptr)
        name = OsReleaseValue(osRelease, "NAME");
    return name.empty() ? kernel : name + " (" + kernel + ")";
}

std::string systeminfo::DeviceIdentifierFromMachineID(const std::string& machineID)
{
    if (machineID.empty())
        return std::string();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    if (HMAC(EVP_sha256(), kDeviceIdentifierKey, (int)strlen(kDeviceIdentifierKey), reinterpret_cast<const unsigned char*>(machineID.data()),
            machineID.size(), digest, &digestLength) == nullptr || digestLength < 16)
        return std::string();
    char text[37];
    snprintf(text, sizeof(text), "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", digest[0], digest[1], digest[2], digest[3],
        digest[4], digest[5], digest[6], digest[7], digest[8], digest[9], digest[10], digest[11], digest[12], digest[13], digest[14], digest[15]);
    return text;
}

std::string systeminfo::GetOperatingSystem()
{
    struct utsname names;
    const bool named = uname(&names) == 0;
    std::string osRelease = ReadSystemText("/etc/os-release", 4096);
    if (osRelease.empty())
        osRelease = ReadSystemText("/usr/lib/os-release", 4096);
    return OperatingSystemFromRelease(osRelease.c_str(), named ? names.release : "");
}

std::string systeminfo::GetProcessorType()
{
    // The first processor's record lies well within the start of the file.
    return ProcessorTypeFromCpuinfo(ReadSystemText("/proc/cpuinfo", 16384).c_str());
}

const char* systeminfo::GetDeviceModel()
{
    if (gDeviceModel.empty())
        gDeviceModel = TrimmedLine(ReadSystemText("/sys/class/dmi/id/product_name", 256));
    return gDeviceModel.c_str();
}

const char* systeminfo::GetDeviceName()
{
    if (gDeviceName.empty())
    {
        struct utsname names;
        if (uname(&names) == 0)
            gDeviceName = names.nodename;
    }
    return gDeviceName.c_str();
}

const char* systeminfo::GetDeviceUniqueIdentifier()
{
    if (gDeviceUniqueIdentifier.empty())
        gDeviceUniqueIdentifier = DeviceIdentifierFromMachineID(TrimmedLine(ReadSystemText("/etc/machine-id", 64)));
    return gDeviceUniqueIdentifier.c_str();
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

int systeminfo::OperatingSystemNumericFromKernelRelease(const char* kernelRelease)
{
    if (kernelRelease == nullptr)
        return 0;
    int parts[3] = { 0, 0, 0 };
    const char* text = kernelRelease;
    for (int i = 0; i < 3; ++i)
    {
        if (!ReadVersionNumber(text, parts[i]) || *text != '.')
            break;
        ++text;
    }
    const int minor = parts[1] > 9 ? 9 : parts[1];
    const int fix = parts[2] > 9 ? 9 : parts[2];
    return parts[0] * 100 + minor * 10 + fix;
}

int systeminfo::NumberOfCoresFromCpuinfo(const char* cpuinfo)
{
    std::set<std::pair<std::string, std::string>> cores;
    std::string package;
    ForEachLine(cpuinfo, [&](const std::string& line) {
        std::string value;
        if (CpuinfoField(line, "processor", value))
            package.clear();
        else if (CpuinfoField(line, "physical id", value))
            package = value;
        else if (CpuinfoField(line, "core id", value))
            cores.insert(std::make_pair(package, value));
    });
    return cores.empty() ? 1 : (int)cores.size();
}

int systeminfo::ProcessorSpeedFromKernelFigures(const char* maxFrequencyKHz, const char* cpuinfo)
{
    if (maxFrequencyKHz != nullptr && isdigit((unsigned char)*maxFrequencyKHz))
    {
        const unsigned long long kilohertz = strtoull(maxFrequencyKHz, nullptr, 10);
        if (kilohertz > 0)
            return kilohertz / 1000 > 0x7FFFFFFFull ? 0x7FFFFFFF : (int)(kilohertz / 1000);
    }
    int megahertz = 0;
    bool found = false;
    ForEachLine(cpuinfo, [&](const std::string& line) {
        std::string value;
        if (found || !CpuinfoField(line, "cpu MHz", value))
            return;
        found = true;
        const double figure = strtod(value.c_str(), nullptr);
        megahertz = figure > 0.0 && figure < 2147483647.0 ? (int)figure : 0;
    });
    return megahertz;
}

std::string systeminfo::DefaultRouteInterface(const char* routeTable)
{
    std::string interfaceName;
    ForEachLine(routeTable, [&](const std::string& line) {
        if (!interfaceName.empty())
            return;
        // Iface Destination Gateway Flags RefCnt Use Metric Mask ...
        char name[64], destination[16], mask[16];
        unsigned flags = 0;
        if (sscanf(line.c_str(), "%63s %15s %*s %x %*s %*s %*s %15s", name, destination, &flags, mask) != 4)
            return;
        const unsigned kRouteUp = 0x1;
        if (strcmp(destination, "00000000") == 0 && strcmp(mask, "00000000") == 0 && (flags & kRouteUp) != 0)
            interfaceName = name;
    });
    // The name becomes part of a path under /sys/class/net.
    if (interfaceName.find('/') != std::string::npos || interfaceName == "." || interfaceName == "..")
        return std::string();
    return interfaceName;
}

std::string systeminfo::MacAddressFromText(const char* address)
{
    const std::string text = address != nullptr ? TrimmedLine(address) : std::string();
    if (text.size() != 17)
        return std::string();
    std::string lower;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const bool separator = i % 3 == 2;
        if (separator ? text[i] != ':' : !isxdigit((unsigned char)text[i]))
            return std::string();
        lower.push_back((char)tolower((unsigned char)text[i]));
    }
    return lower;
}

int systeminfo::GetOperatingSystemNumeric()
{
    struct utsname names;
    return uname(&names) == 0 ? OperatingSystemNumericFromKernelRelease(names.release) : 0;
}

const char* systeminfo::GetDeviceSystemName()
{
    return "Linux";
}

std::string systeminfo::GetDeviceSystemVersion()
{
    return GetOperatingSystem();
}

int systeminfo::GetNumberOfCores()
{
    return NumberOfCoresFromCpuinfo(ReadSystemText("/proc/cpuinfo", 1 << 20).c_str());
}

int systeminfo::GetProcessorSpeed()
{
    const std::string maxFrequency = ReadSystemText("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq", 64);
    return ProcessorSpeedFromKernelFigures(maxFrequency.c_str(), ReadSystemText("/proc/cpuinfo", 16384).c_str());
}

std::string systeminfo::GetMacAddress()
{
    const std::string interfaceName = DefaultRouteInterface(ReadSystemText("/proc/net/route", 65536).c_str());
    if (interfaceName.empty())
        return std::string();
    const std::string path = "/sys/class/net/" + interfaceName + "/address";
    return MacAddressFromText(ReadSystemText(path.c_str(), 64).c_str());
}
