// The records the Animator's state queries fill, laid out as scripts receive them in place:
// a state, a transition, and one clip of a clip state with its weight.
#pragma once

#include <cstddef>
#include <cstdint>

struct AnimatorStateInfo
{
    uint32_t m_Name = 0;
    uint32_t m_Path = 0;
    float m_NormalizedTime = 0.0f;
    float m_Length = 0.0f;
    uint32_t m_Tag = 0;
    // 1 when the state loops.
    int32_t m_Loop = 0;
};

struct AnimatorTransitionInfo
{
    uint32_t m_Name = 0;
    uint32_t m_UserName = 0;
    float m_NormalizedTime = 0.0f;
};

struct AnimationInfo
{
    // The clip's instance ID; 0 for a clip that is gone or a leaf that names none.
    int32_t m_ClipInstanceID = 0;
    float m_Weight = 0.0f;
};

static_assert(sizeof(AnimatorStateInfo) == 24 && offsetof(AnimatorStateInfo, m_Loop) == 20, "AnimatorStateInfo is a script record of 24 bytes");
static_assert(sizeof(AnimatorTransitionInfo) == 12, "AnimatorTransitionInfo is a script record of 12 bytes");
static_assert(sizeof(AnimationInfo) == 8, "AnimationInfo is a script record of 8 bytes");
