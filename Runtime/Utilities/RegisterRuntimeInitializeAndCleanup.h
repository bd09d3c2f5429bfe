// The static registry of initialise/clean-up pairs: static objects queue a pair during static
// initialisation; runtime initialisation runs the initialisers by ascending order number and
// runtime clean-up runs the clean-ups in the reverse of that order.
#pragma once

typedef void (*RuntimeCallback)();

struct OrderedCallback
{
    int order = 0;
    RuntimeCallback initialize = nullptr;
    RuntimeCallback cleanup = nullptr;
};

// A fixed-size registry; constant-initialised, so it can be filled by other static objects in
// any translation unit.
class OrderedCallbackRegistry
{
public:
    enum { kMaxCallbacks = 40 };

    constexpr OrderedCallbackRegistry() : m_Callbacks(), m_Count(0) {}

    // False (and an error) when the registry is full.
    bool Add(RuntimeCallback initialize, RuntimeCallback cleanup, int order);
    void ExecuteInitializations();
    void ExecuteCleanup();
    int GetCount() const { return m_Count; }

private:
    void Sort();

    OrderedCallback m_Callbacks[kMaxCallbacks];
    int m_Count;
};

class RegisterRuntimeInitializeAndCleanup
{
public:
    RegisterRuntimeInitializeAndCleanup(RuntimeCallback initialize, RuntimeCallback cleanup, int order = 0);

    static void ExecuteInitializations();
    static void ExecuteCleanup();
};
