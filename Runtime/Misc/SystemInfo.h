// Facts about the machine the player runs on, read from the kernel's figures.
#pragma once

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
}
