// Failure simulation of the procedural texture kit layer. The vendor kit fails in ways our
// generator never does (exhausted budgets, lost devices); callers' handling of those failures is
// exercised by making the next calls of one kit function report failure.
#pragma once

enum SubstanceKitCall
{
    kSubstanceKitSwitchHard,
    kSubstanceKitStart,
    kSubstanceKitGetOutputs,
    kSubstanceKitPushSetInput,
    kSubstanceKitPushOutputs,
    kSubstanceKitHandleInit,
    kSubstanceKitLinkerPush,
    kSubstanceKitLink,
    kSubstanceKitLinkerHandleInit,
    kSubstanceKitSelectOne,
    kSubstanceKitCallCount
};

void substanceKitFailNextCalls(SubstanceKitCall call, int count);
void substanceKitClearFailures();
// The call succeeds `skip` more times, then fails once.
void substanceKitFailCallAfter(SubstanceKitCall call, int skip);
// Linker contexts and handles created and not yet released.
int substanceKitLiveLinkerObjects();
// Consumes one planned failure of the call; true when the call is to fail.
bool substanceKitConsumeFailure(SubstanceKitCall call);
