// The clock of GetTimeSinceStartup: the monotonic system clock from its first reading, or the
// source a test installs, kept from running backward.
#include "Runtime/Misc/TimeSinceStartup.h"

#include <ctime>
#include <mutex>

namespace
{
TimeSinceStartupSource gTimeSinceStartupSource = nullptr;
double gFirstSystemTime = -1.0;
// What the last call answered and what was added to absorb a clock set back.
double gLastTimeSinceStartup = 0.0;
double gTimeSinceStartupOffset = 0.0;
bool gTimeSinceStartupStarted = false;
// The render thread reads the time for its frame statistics while the main thread does.
std::mutex gTimeSinceStartupLock;

double MonotonicSeconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)now.tv_sec + (double)now.tv_nsec * 1e-9;
}

double SourceSeconds()
{
    if (gTimeSinceStartupSource != nullptr)
        return gTimeSinceStartupSource();
    const double now = MonotonicSeconds();
    if (gFirstSystemTime < 0.0)
        gFirstSystemTime = now;
    return now - gFirstSystemTime;
}

void RestartTimeSinceStartup()
{
    const std::lock_guard<std::mutex> lock(gTimeSinceStartupLock);
    gLastTimeSinceStartup = 0.0;
    gTimeSinceStartupOffset = 0.0;
    gTimeSinceStartupStarted = false;
}
}

double GetTimeSinceStartup()
{
    const std::lock_guard<std::mutex> lock(gTimeSinceStartupLock);
    double t = gTimeSinceStartupOffset + SourceSeconds();
    if (!gTimeSinceStartupStarted)
        gTimeSinceStartupStarted = true;
    // A clock set back by more than a second is absorbed, so time never jumps far backward.
    else if (t < gLastTimeSinceStartup - 1.0)
    {
        gTimeSinceStartupOffset += gLastTimeSinceStartup - t;
        t = gLastTimeSinceStartup;
    }
    gLastTimeSinceStartup = t;
    return t;
}

void SetTimeSinceStartupSource(TimeSinceStartupSource source)
{
    gTimeSinceStartupSource = source;
    RestartTimeSinceStartup();
}
