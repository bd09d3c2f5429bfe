// The process-wide pool of GL query names and the chain of the frame's elapsed-time queries.
#include "Runtime/GfxDevice/opengl/TimerQueriesGL.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/OpenGLIncludes.h"
#include "Runtime/Utilities/LogAssert.h"

TimerQueriesGL g_TimerQueriesGL;

namespace
{
// A stretch of one frame that takes four seconds of GPU time is a driver fault, not a measure.
const uint64_t kImplausibleResultNS = 1ull << 32;

// The 64-bit read of ARB_timer_query; the GL library links it directly.
void GetQueryResult(unsigned int query, GLenum what, GLuint64* result)
{
    glGetQueryObjectui64v(query, what, result);
}

TimerQueryGL* QueryOf(ListNode<GfxTimerQuery>* node)
{
    return static_cast<TimerQueryGL*>(node->GetData());
}
}

TimerQueryGL::TimerQueryGL()
    : m_Query(g_TimerQueriesGL.AllocateQuery()), m_Time(~0ull)
{
}

TimerQueryGL::~TimerQueryGL()
{
    GetPendingNode().RemoveFromList();
    g_TimerQueriesGL.ReleaseQuery(m_Query);
}

void TimerQueryGL::Measure()
{
    glEndQuery(GL_TIME_ELAPSED);
    MeasureBegin();
}

void TimerQueryGL::MeasureBegin()
{
    // The GL query object is begun again: a result still owed by it is collected first.
    if (m_Pending)
        GetElapsed(2);
    glBeginQuery(GL_TIME_ELAPSED, m_Query);
    g_TimerQueriesGL.AddActiveTimerQuery(this);
    m_Time = ~0ull;
}

uint64_t TimerQueryGL::GetElapsed(unsigned int flags)
{
    const bool wait = (flags & 2) != 0;
    // Queries are collected in the order they were begun, each taking the previous one's result.
    while (m_Pending)
    {
        const bool collected = wait ? g_TimerQueriesGL.PollNextTimerQuery() : g_TimerQueriesGL.PollNextAvailableTimerQuery();
        if (!collected)
            break;
    }
    if (m_Pending || GetPendingNode().IsInList())
        return ~0ull;
    return m_Time;
}

void TimerQueryGL::PollResult(uint64_t& previousResult, uint64_t rawResult)
{
    m_Time = previousResult;
    previousResult = rawResult;
}

unsigned int TimerQueriesGL::AllocateQuery()
{
    if (m_FreeCount == 0)
    {
        glGenQueries(kNameBatch, m_FreeNames);
        m_FreeCount = kNameBatch;
    }
    return m_FreeNames[--m_FreeCount];
}

void TimerQueriesGL::ReleaseQuery(unsigned int name)
{
    if (m_FreeCount == kNameBatch)
    {
        glDeleteQueries(kNameBatch, m_FreeNames);
        m_FreeCount = 0;
    }
    m_FreeNames[m_FreeCount++] = name;
}

void TimerQueriesGL::AddActiveTimerQuery(TimerQueryGL* query)
{
    query->m_Pending = false;
    m_ActiveQueries.push_back(query->GetPendingNode());
}

void TimerQueriesGL::BeginTimerQueries()
{
    TimerQueryGL*& start = m_FrameStartQueries[m_FrameStartIndex];
    if (start == nullptr)
        start = KORVA_NEW(TimerQueryGL, kMemGfxDevice)();
    start->MeasureBegin();
    m_FrameStartIndex = (m_FrameStartIndex + 1) % kFrameStartQueryCount;
    m_Active = true;
}

void TimerQueriesGL::EndTimerQueries()
{
    glEndQuery(GL_TIME_ELAPSED);
    glFlush();
    for (ListNode<GfxTimerQuery>* node = m_ActiveQueries.begin(); node != m_ActiveQueries.end(); node = node->GetNext())
        QueryOf(node)->m_Pending = true;
    m_PendingQueries.append(m_ActiveQueries);
    PollTimerQueries();
    m_Active = false;
}

void TimerQueriesGL::StoreResult(TimerQueryGL& query, uint64_t rawResult)
{
    if (rawResult >= kImplausibleResultNS)
        gGraphicsCaps.buggyTimerQuery = true;
    query.PollResult(m_LastQueryTime, rawResult);
    query.m_Pending = false;
    query.GetPendingNode().RemoveFromList();
}

bool TimerQueriesGL::PollNextTimerQuery()
{
    ListNode<GfxTimerQuery>* first = m_PendingQueries.front();
    if (first == nullptr)
        return false;
    TimerQueryGL* query = QueryOf(first);
    GLuint64 raw = 0;
    GetQueryResult(query->m_Query, GL_QUERY_RESULT, &raw);
    StoreResult(*query, raw);
    return true;
}

bool TimerQueriesGL::PollNextAvailableTimerQuery()
{
    ListNode<GfxTimerQuery>* first = m_PendingQueries.front();
    if (first == nullptr)
        return false;
    GLuint64 available = 0;
    GetQueryResult(QueryOf(first)->m_Query, GL_QUERY_RESULT_AVAILABLE, &available);
    return available != 0 && PollNextTimerQuery();
}

void TimerQueriesGL::PollTimerQueries()
{
    while (PollNextTimerQuery())
    {
    }
}
