// CrowdProfiler: the navigation manager's context for crowd updates, turning the crowd's timers
// into profiler samples of the navigation group.
#pragma once

#include "External/Recast/DetourCrowd/Source/DetourCrowd.h"

class CrowdProfiler : public dtContext
{
public:
    CrowdProfiler() : dtContext(true) {}
    ~CrowdProfiler() override {}

protected:
    // Labels 1 to 9 begin their sample; any other label begins nothing.
    void doStartTimer(dtTimerLabel label) override;
    // Ends the innermost open sample: the crowd nests its timers, so that is the one it started.
    void doStopTimer(dtTimerLabel label) override;
};
