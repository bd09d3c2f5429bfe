// Facts about the machine the player runs on, read from the kernel's figures, the system's
// release file and its machine identity.
#pragma once

#include <string>

namespace systeminfo
{
// The processors online; at least 1.
int GetProcessorCount();
// The installed memory in megabytes; 0 when it cannot be determined.
int GetPhysicalMemoryMB();
// The files of the executable and every loaded library, in megabytes (truncated).
int GetExecutableSizeMB();
// The process's virtual memory in megabytes; 0 when it cannot be read.
int GetUsedVirtualMemoryMB();
// The physical cores: distinct cores of every processor package; 1 when the system does not say.
int GetNumberOfCores();
// The processor's top clock in megahertz; 0 when the system does not say.
int GetProcessorSpeed();

// The distribution's name from "/etc/os-release" with the kernel release, as
// "Debian GNU/Linux 12 (bookworm) (Linux 6.1.0)"; "Linux <release>" without the file.
std::string GetOperatingSystem();
// The kernel's version as major x 100 + minor x 10 + fix, minor and fix capped at 9 so that
// later versions never compare lower ("6.1.0" gives 610).
int GetOperatingSystemNumeric();
const char* GetDeviceSystemName();
// The text of GetOperatingSystem.
std::string GetDeviceSystemVersion();
// The hardware address of the default route's interface as "xx:xx:xx:xx:xx:xx" in lower case;
// empty without a default route or an address.
std::string GetMacAddress();
// The processor's model name with each run of white space cut to its last character;
// "Unknown" when the system does not say.
std::string GetProcessorType();
// Read once and kept for the process; empty when the system has no answer.
const char* GetDeviceModel();
const char* GetDeviceName();
// A stable identifier of this machine derived from its machine ID, in the 8-4-4-4-12 form.
const char* GetDeviceUniqueIdentifier();

// The rules behind those answers, on given system texts.
std::string CollapseWhiteSpaceRuns(const char* text);
// The first "model name" line of a /proc/cpuinfo text; "Unknown" without one.
std::string ProcessorTypeFromCpuinfo(const char* cpuinfo);
std::string OperatingSystemFromRelease(const char* osRelease, const char* kernelRelease);
// Empty for an empty machine ID.
std::string DeviceIdentifierFromMachineID(const std::string& machineID);
int OperatingSystemNumericFromKernelRelease(const char* kernelRelease);
// Distinct (physical id, core id) pairs of a /proc/cpuinfo text; 1 without core ids.
int NumberOfCoresFromCpuinfo(const char* cpuinfo);
// A frequency in kilohertz as the kernel writes it, else the first "cpu MHz" line of a
// /proc/cpuinfo text, in whole megahertz; 0 without either.
int ProcessorSpeedFromKernelFigures(const char* maxFrequencyKHz, const char* cpuinfo);
// The interface of the first default route (destination and mask 0) of a /proc/net/route text.
std::string DefaultRouteInterface(const char* routeTable);
// An interface address as the kernel writes it, checked and in lower case; empty when it is not
// six colon-separated hexadecimal bytes.
std::string MacAddressFromText(const char* address);
}
