// Test access to a clip's muscle clip and its allocator, which only the stored form's readers
// and the clip's own code otherwise touch.
#pragma once

#include <initializer_list>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/kinetra/animation/clipmuscle.h"

// Static helpers that read and write an AnimationClip's muscle clip, its size, its bindings and
// its allocator directly. None of them runs the clip's own edit code, so planting a muscle clip
// sends no message to users and makes no states' callback. A test can therefore set this state up
// first and then watch what a real edit does to it.
struct AnimationClipTestAccess
{
    // Builds the muscle clip in the clip's own allocator and sets a matching size, since a clip
    // with size 0 reports no runtime asset. Bindings are appended, so a second call adds to those
    // already there.
    static void GiveMuscleClip(AnimationClip& clip, std::initializer_list<KorvaEngine::Animation::GenericBinding> bindings)
    {
        clip.m_MuscleClip = clip.m_ClipAllocator.Construct<kinetra::animation::ClipMuscleConstant>();
        clip.m_MuscleClipSize = (uint32_t)sizeof(kinetra::animation::ClipMuscleConstant);
        for (const KorvaEngine::Animation::GenericBinding& binding : bindings)
            clip.m_ClipBindingConstant.genericBindings.push_back(binding);
    }
    static void SetMuscleClipSize(AnimationClip& clip, uint32_t size) { clip.m_MuscleClipSize = size; }
    static kinetra::memory::ChainedAllocator& GetAllocator(AnimationClip& clip) { return clip.m_ClipAllocator; }
    static kinetra::animation::ClipMuscleConstant* GetMuscleClip(AnimationClip& clip) { return clip.m_MuscleClip; }
    // Stores pointer and size as given and leaves the bindings alone; the caller keeps the two
    // consistent.
    static void SetMuscleClip(AnimationClip& clip, kinetra::animation::ClipMuscleConstant* muscleClip, uint32_t size)
    {
        clip.m_MuscleClip = muscleClip;
        clip.m_MuscleClipSize = size;
    }
    static KorvaEngine::Animation::AnimationClipBindingConstant& GetBindings(AnimationClip& clip) { return clip.m_ClipBindingConstant; }
};
