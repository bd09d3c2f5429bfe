// Cancelling the delayed calls of one target after another while N targets each have one call
// pending (scripts whose Start is due, destroyed one by one): ours, indexed by target, against
// the scan of every pending call that the same cancel takes without the index. Each 4× step of
// N should cost about 4× for ours and about 16× for the scan.
#include "Runtime/GameCode/DelayedCallManager.h"

#include <benchmark/benchmark.h>

#include <set>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"

namespace
{
void NothingToCall(Object*, void*) {}

void EnsureTimeManager()
{
    if (Object::ClassIDToRTTI(kTimeManagerClassID) == nullptr)
    {
        RegisterAllClasses();
        Object::InitializeAllClasses();
    }
    if (GetManagerPtrFromContext(ManagerContext::kTimeManager) == nullptr)
    {
        ManagerContextInitializeClasses();
        SetManagerPtrInContext(ManagerContext::kTimeManager, CreateGameManager(kTimeManagerClassID));
    }
}

// Instance IDs of targets that need not exist: the manager keys its calls by ID.
int TargetID(int index) { return 2 * index + 2; }

void DelayedCallCancelByTarget(benchmark::State& state)
{
    EnsureTimeManager();
    const int count = (int)state.range(0);
    DelayedCallManager* calls = static_cast<DelayedCallManager*>(CreateGameManager(kDelayedCallManagerClassID));
    for (auto _ : state)
    {
        state.PauseTiming();
        for (int i = 0; i < count; ++i)
            calls->CallDelayed(&NothingToCall, PPtr<Object>(TargetID(i)), -10.0f, nullptr, 0.0f, nullptr, DelayedCallManager::kCallAtFrameStart);
        state.ResumeTiming();
        for (int i = 0; i < count; ++i)
            calls->CancelCallDelayed(PPtr<Object>(TargetID(i)), &NothingToCall, nullptr, nullptr);
    }
    DestroySingleObject(calls);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(DelayedCallCancelByTarget)->Arg(4000)->Arg(16000)->Arg(65536)->Unit(benchmark::kMillisecond);

// The baseline: the same records in a due-time ordered multiset, each cancel scanning them all.
struct PlainCall
{
    double dueTime;
    int target;
    DelayedCall* callback;
    bool operator<(const PlainCall& other) const { return dueTime < other.dueTime; }
};

void DelayedCallCancelByScan(benchmark::State& state)
{
    const int count = (int)state.range(0);
    std::multiset<PlainCall> calls;
    for (auto _ : state)
    {
        state.PauseTiming();
        for (int i = 0; i < count; ++i)
            calls.insert(PlainCall { -10.0, TargetID(i), &NothingToCall });
        state.ResumeTiming();
        for (int i = 0; i < count; ++i)
        {
            for (std::multiset<PlainCall>::iterator call = calls.begin(); call != calls.end();)
            {
                std::multiset<PlainCall>::iterator next = call;
                ++next;
                if (call->target == TargetID(i) && call->callback == &NothingToCall)
                    calls.erase(call);
                call = next;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(DelayedCallCancelByScan)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);
}
