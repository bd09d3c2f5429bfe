// The number of physical processor cores, which sizes the job scheduler's worker pool. Tests
// override it to act as a machine of another size.
#pragma once

// Physical cores of the machine (hardware threads of one core count once); 1 when unknown.
int GetPhysicalCoreCount();
// A count other than 0 replaces the machine's; 0 restores it.
void SetPhysicalCoreCountOverride(int count);
// Counts distinct (package, core) pairs under a folder laid out like /sys/devices/system/cpu.
int CountPhysicalCores(const char* cpuFolder);
