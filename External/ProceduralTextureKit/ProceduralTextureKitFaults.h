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
    kSubstanceKitCallCount
};

void substanceKitFailNextCalls(SubstanceKitCall call, int count);
void substanceKitClearFailures();
// Consumes one planned failure of the call; true when the call is to fail.
bool substanceKitConsumeFailure(SubstanceKitCall call);
