// POSIX thread creation, joining and priorities. Linux thread handles are never 0, so 0
// marks a PlatformThread with no thread attached.
#include "Runtime/Threads/PlatformThread.h"

#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadHelper.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <cerrno>
#include <sched.h>

bool PlatformThread::Create(Thread* thread, uint32_t stackSize, int processor)
{
    m_DefaultPriority = 0;
    m_Processor = processor;

    pthread_attr_t attributes;
    pthread_attr_t* usedAttributes = nullptr;
    if (stackSize != 0)
    {
        pthread_attr_init(&attributes);
        const int stackError = pthread_attr_setstacksize(&attributes, stackSize);
        if (stackError != 0)
        {
            pthread_attr_destroy(&attributes);
            ErrorString(Format("Failed to create thread '%s': a stack of %u bytes is refused (error %d)", thread->GetName() != nullptr ? thread->GetName() : "", (unsigned)stackSize, stackError));
            return false;
        }
        usedAttributes = &attributes;
    }

    // The handle is stored by the system before the new thread starts, so the thread can
    // compare itself with it.
    const int error = pthread_create(&m_Thread, usedAttributes, Thread::RunThreadWrapper, thread);
    if (usedAttributes != nullptr)
        pthread_attr_destroy(usedAttributes);
    if (error != 0)
    {
        m_Thread = 0;
        ErrorString(Format("Failed to create thread '%s': error %d", thread->GetName() != nullptr ? thread->GetName() : "", error));
        return false;
    }

    int policy;
    sched_param param;
    if (pthread_getschedparam(m_Thread, &policy, &param) == 0)
        m_DefaultPriority = param.sched_priority;

    if (thread->GetPriority() != kNormalPriority)
        UpdatePriority(thread);
    return true;
}

void PlatformThread::Enter(const Thread*)
{
    // A new Linux thread inherits its creator's binding; without a processor of its own it
    // may run anywhere, as on systems where affinity is only a hint.
    if (m_Processor == -1)
        ThreadHelper::ClearThreadProcessor();
    else
        ThreadHelper::SetThreadProcessor(nullptr, m_Processor);
}

void PlatformThread::Exit(const Thread*, void*)
{
}

void PlatformThread::Join(const Thread* thread)
{
    const bool joinsItself = HasThread() && pthread_equal(m_Thread, pthread_self());
    if (joinsItself)
        ErrorString(Format("***Thread '%s' tried to join itself!***", thread->GetName() != nullptr ? thread->GetName() : ""));
    if (!HasThread())
        return;
    // A join of the calling thread fails with EDEADLK; it is not attempted, since some thread
    // libraries forget the thread on the failed attempt and then cannot join it later.
    const int error = joinsItself ? EDEADLK : pthread_join(m_Thread, nullptr);
    if (error != 0)
    {
        // The thread keeps its handle so that its owner can still join it.
        ErrorString(Format("Error joining threads: %d", error));
        return;
    }
    m_Thread = 0;
}

int PlatformThread::SchedulingPriorityFor(ThreadPriority priority, int defaultPriority, int minimum, int maximum)
{
    switch (priority)
    {
        case kBelowNormalPriority: return minimum + (defaultPriority - minimum) / 2;
        case kNormalPriority: return defaultPriority;
        case kHighPriority: return maximum;
        case kLowPriority:
        default: return minimum;
    }
}

void PlatformThread::UpdatePriority(const Thread* thread) const
{
    int policy = SCHED_OTHER;
    sched_param param = {};
    if (pthread_getschedparam(m_Thread, &policy, &param) != 0)
        ErrorString("pthread_getschedparam(m_Thread, &policy, &param)");

    const int minimum = sched_get_priority_min(policy);
    const int maximum = sched_get_priority_max(policy);
    const int target = SchedulingPriorityFor(thread->GetPriority(), m_DefaultPriority, minimum, maximum);
    if (target == param.sched_priority)
        return;
    param.sched_priority = target;
    if (pthread_setschedparam(m_Thread, policy, &param) != 0)
        ErrorString("pthread_setschedparam(m_Thread, policy, &param)");
}
