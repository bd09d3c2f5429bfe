// The initialise/clean-up registry of the runtime.
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>

namespace
{
// constinit makes the build fail if this object ever needs code to run at start-up. Such code
// could run after other static objects had registered and wipe their entries.
constinit OrderedCallbackRegistry gCallbacks;
}

bool OrderedCallbackRegistry::Add(RuntimeCallback initialize, RuntimeCallback cleanup, int order)
{
    if (m_Count >= kMaxCallbacks)
    {
        ErrorString("Too many runtime initialize and cleanup registrations; the registration is ignored");
        return false;
    }
    m_Callbacks[m_Count++] = OrderedCallback{ order, initialize, cleanup };
    return true;
}

void OrderedCallbackRegistry::Sort()
{
    // The sort is stable, so callbacks with equal order numbers keep the order in which they were
    // added.
    std::stable_sort(m_Callbacks, m_Callbacks + m_Count, [](const OrderedCallback& a, const OrderedCallback& b) { return a.order < b.order; });
}

void OrderedCallbackRegistry::ExecuteInitializations()
{
    Sort();
    for (int i = 0; i < m_Count; ++i)
    {
        // Either half of a pair may be null and is then skipped.
        if (m_Callbacks[i].initialize != nullptr)
            m_Callbacks[i].initialize();
    }
}

void OrderedCallbackRegistry::ExecuteCleanup()
{
    // Does not sort; it walks the array backwards as ExecuteInitializations left it. Entries added
    // after that call sit at the end and are cleaned up first.
    for (int i = m_Count - 1; i >= 0; --i)
    {
        if (m_Callbacks[i].cleanup != nullptr)
            m_Callbacks[i].cleanup();
    }
}

RegisterRuntimeInitializeAndCleanup::RegisterRuntimeInitializeAndCleanup(RuntimeCallback initialize, RuntimeCallback cleanup, int order)
{
    gCallbacks.Add(initialize, cleanup, order);
}

void RegisterRuntimeInitializeAndCleanup::ExecuteInitializations()
{
    gCallbacks.ExecuteInitializations();
}

void RegisterRuntimeInitializeAndCleanup::ExecuteCleanup()
{
    gCallbacks.ExecuteCleanup();
}
