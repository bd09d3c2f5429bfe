// Clips made in code for data files: curves of every kind, events, and a muscle clip built from
// the clip's curves by the clip builders, as an Animator clip stores it.
#pragma once

class AnimationClip;

// Fills a fresh clip: rotation, position, scale, float and object-reference curves, two events
// and the generic muscle clip of those curves with its bindings and stored size.
void FillSampleAnimatorClip(AnimationClip& clip);
