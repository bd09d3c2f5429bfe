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

// The distribution's name from "/etc/os-release" with the kernel release, as
// "Debian GNU/Linux 12 (bookworm) (Linux 6.1.0)"; "Linux <release>" without the file.
std::string GetOperatingSystem();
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
}
