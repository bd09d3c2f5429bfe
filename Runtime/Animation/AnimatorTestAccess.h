// Test access to an Animator's recorder mode, which only the recorder sets.
#pragma once

#include "Runtime/Animation/Animator.h"

struct AnimatorTestAccess
{
    static void SetRecorderMode(Animator& animator, int32_t mode) { animator.m_RecorderMode = mode; }
    static const MatchTargetWeightMask& GetMatchTargetMask(const Animator& animator) { return animator.m_MatchTargetMask; }
    static float GetMatchStartTime(const Animator& animator) { return animator.m_MatchStartTime; }
};
