// The processor time the process has used so far, every thread counted. A test that work must
// not grow with the square of its input bounds this, with a wide margin, rather than the wall
// clock, which other processes on the machine stretch.
#pragma once

#include <ctime>

inline double ProcessCpuSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return (double)now.tv_sec + (double)now.tv_nsec * 1e-9;
}
