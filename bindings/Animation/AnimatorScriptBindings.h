// The Animator bindings' conversions: the name hash of a script string, as Animator.StringToHash
// gives it (the CRC-32 of its UTF-8 text, 0 for null and for the empty string), and clip states.
#pragma once

#include <cstdint>

struct AnimationInfo;
struct ICallString;

uint32_t ScriptingStringToCRC32(const ICallString& name);
// The engine's clip state entry as scripts get it: the clip's instance ID only while it exists.
void AnimationInfoToMono(const AnimationInfo& info, AnimationInfo& script);
