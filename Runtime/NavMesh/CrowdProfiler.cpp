/*
 * Turns the crowd's timer calls into nested profiler samples: a start looks its label up in a
 * fixed table and begins the sample found there, while a stop ends the innermost open sample
 * without looking at its label. Starts and stops must therefore pair up strictly, last begun first
 * ended.
 */
#include "Runtime/NavMesh/CrowdProfiler.h"

#include "Runtime/Profiler/Profiler.h"

namespace
{
ProfilerInformation gAvoidance("CrowdManager.Avoidance", kProfilerAI);
ProfilerInformation gAvoidanceSampling("CrowdManager.Avoidance.Sampling", kProfilerAI);
ProfilerInformation gProximity("CrowdManager.Proximity", kProfilerAI);
ProfilerInformation gProximityInsert("CrowdManager.Proximity.Insert", kProfilerAI);
ProfilerInformation gProximityCollect("CrowdManager.Proximity.Collect", kProfilerAI);
ProfilerInformation gPathFinding("CrowdManager.PathFinding", kProfilerAI);
ProfilerInformation gPathFollowing("CrowdManager.PathFollowing", kProfilerAI);
ProfilerInformation gPathFollowingLate("CrowdManager.PathFollowing.Late", kProfilerAI);
ProfilerInformation gCollision("CrowdManager.Collision", kProfilerAI);

// Indexed by timer label.
ProfilerInformation* const kTimerSamples[] = { nullptr, &gAvoidance, &gAvoidanceSampling, &gProximity, &gProximityInsert,
    &gProximityCollect, &gPathFinding, &gPathFollowing, &gPathFollowingLate, &gCollision };
}

void CrowdProfiler::doStartTimer(dtTimerLabel label)
{
    const unsigned index = (unsigned)label;
    // The unsigned index puts a negative label past the table's end, so one comparison covers both
    // bounds.
    if (index < sizeof(kTimerSamples) / sizeof(kTimerSamples[0]) && kTimerSamples[index] != nullptr)
        profiler_begin(kTimerSamples[index], nullptr);
}

void CrowdProfiler::doStopTimer(dtTimerLabel)
{
    profiler_end();
}
