// The number of physical processor cores that the process may use (its affinity mask, as a
// taskset or a container's CPU set limits it), which sizes the engine's thread pools. Tests
// override it to act as a machine of another size.
#pragma once

// Physical cores among the processors the process may use (hardware threads of one core count
// once); 1 when unknown.
int GetPhysicalCoreCount();
// A count other than 0 replaces the machine's; 0 restores it.
void SetPhysicalCoreCountOverride(int count);
// Counts distinct (package, core) pairs under a folder laid out like /sys/devices/system/cpu.
// isAllowed, when given, keeps only the cpuN folders whose N it accepts.
int CountPhysicalCores(const char* cpuFolder, bool (*isAllowed)(int cpu) = nullptr);
