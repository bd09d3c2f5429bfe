// Facts about the machine the player runs on, read from the kernel's figures.
#pragma once

namespace systeminfo
{
// The processors online; at least 1.
int GetProcessorCount();
// The installed memory in megabytes; 0 when it cannot be determined.
int GetPhysicalMemoryMB();
}
