// Clip-level curve operations: cutting a time range out of every curve of a clip into another
// (the legacy component's clips added with a first and last frame) and copying curve lists.
#pragma once

#include "Runtime/Animation/AnimationClip.h"

// The curves of source between times a and b (either order), moved to begin at 0, appended to
// destination's lists; with addLoopFrame each cut curve ends one frame after the range on its
// first key's value.
void ClipAnimation(AnimationClip& source, AnimationClip& destination, float a, float b, bool addLoopFrame);
// One list of that: records whose cut fails (a single key, a range under 0.001) are left out.
template<class T, class Record, class Records>
void ClipAnimations(const Records& source, float start, float end, float sampleRate, bool addLoopFrame, Records& destination);
// Destination's rotation, position, scale and float lists become copies of source's.
void CopyAnimation(AnimationClip& source, AnimationClip& destination);
