// Numbers of the wake-up batches; main thread only, like the wake-ups themselves.
#include "Runtime/BaseClasses/AwakeBatch.h"

namespace
{
// 0 means no batch is open.
uint32_t s_CurrentAwakeBatch = 0;
uint32_t s_LastAwakeBatch = 0;

uint32_t NextAwakeBatch()
{
    if (++s_LastAwakeBatch == 0)
        ++s_LastAwakeBatch;
    return s_LastAwakeBatch;
}
}

AwakeBatchScope::AwakeBatchScope() : m_Outer(s_CurrentAwakeBatch)
{
    s_CurrentAwakeBatch = NextAwakeBatch();
}

AwakeBatchScope::~AwakeBatchScope()
{
    s_CurrentAwakeBatch = m_Outer;
}

uint32_t AwakeBatchScope::CurrentOrFresh()
{
    return s_CurrentAwakeBatch != 0 ? s_CurrentAwakeBatch : NextAwakeBatch();
}
