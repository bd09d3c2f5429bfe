// Real time since start-up, the clock the time manager and the loader's time budgets read. It
// lies below the time manager, in the object layer, so that loading can read it; any thread may.
#pragma once

// Seconds since the first call; never runs backward by more than a second.
double GetTimeSinceStartup();
// Replaces the source of GetTimeSinceStartup (tests drive time through it); null restores the
// system clock. Each source starts a new clock.
typedef double (*TimeSinceStartupSource)();
void SetTimeSinceStartupSource(TimeSinceStartupSource source);
