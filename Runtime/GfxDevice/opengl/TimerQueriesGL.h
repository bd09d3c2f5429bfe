// GPU timer queries on OpenGL: elapsed-time queries, of which one runs at a time, chained so that
// each measurement point ends the running query and begins its own. Each query, once collected,
// reports the GPU time from the measurement point before it to its own.
#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/GfxTimerQuery.h"
#include "Runtime/Utilities/LinkedList.h"

class TimerQueriesGL;

class TimerQueryGL : public GfxTimerQuery
{
public:
    TimerQueryGL();
    ~TimerQueryGL() override;

    // Ends the running query and begins this one.
    void Measure() override;
    // Begins this one without ending a running query (the frame's first).
    void MeasureBegin();
    // Bit 1 (value 2) waits for the result; without it, a result the GPU has not finished is
    // all ones, and so is the result of a query measured in the current, unfinished frame.
    uint64_t GetElapsed(unsigned int flags) override;
    // Collects this query: its time becomes the previous result, which becomes its raw result.
    void PollResult(uint64_t& previousResult, uint64_t rawResult);

    unsigned int GetQueryName() const { return m_Query; }
    bool IsPending() const { return m_Pending; }

private:
    friend class TimerQueriesGL;
    unsigned int m_Query;
    uint64_t m_Time;
    bool m_Pending = false;
};

class TimerQueriesGL
{
public:
    enum { kNameBatch = 128, kFrameStartQueryCount = 3 };

    unsigned int AllocateQuery();
    void ReleaseQuery(unsigned int name);
    void AddActiveTimerQuery(TimerQueryGL* query);
    void BeginTimerQueries();
    void EndTimerQueries();
    bool IsActive() const { return m_Active; }
    // Collects the first pending query, waiting for it; false when none is pending.
    bool PollNextTimerQuery();
    // The same while the first pending query's result is there already.
    bool PollNextAvailableTimerQuery();
    void PollTimerQueries();
    // Stores a query's raw GPU time: an implausible one (2^32 ns or more) marks timer queries
    // as unreliable in the capability record.
    void StoreResult(TimerQueryGL& query, uint64_t rawResult);

    int GetFreeNameCount() const { return m_FreeCount; }

private:
    unsigned int m_FreeNames[kNameBatch];
    int m_FreeCount = 0;
    uint64_t m_LastQueryTime = 0;
    TimerQueryGL* m_FrameStartQueries[kFrameStartQueryCount] = {};
    int m_FrameStartIndex = 0;
    List<GfxTimerQuery> m_ActiveQueries;
    List<GfxTimerQuery> m_PendingQueries;
    bool m_Active = false;
};

extern TimerQueriesGL g_TimerQueriesGL;
