// AnimationClip: the engine class with class ID 74, derived from Motion; its declaration,
// stored form and factory.
#pragma once

#include <cstdint>

#include "Runtime/Animation/Motion.h"
#include "Runtime/Containers/KorvaString.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Quaternion.h"

class AnimationClip : public Motion
{
    REGISTER_DERIVED_CLASS(AnimationClip, Motion)
    DECLARE_OBJECT_SERIALIZE()
public:
    AnimationClip(MemLabelId label, ObjectCreationMode mode);

    // The rotation curve of one transform path below the animated root.
    struct QuaternionCurve
    {
        KorvaStr path;
        AnimationCurveTpl<Quaternionf> curve;
        // The legacy binder's cached hash; 0 until it computes it.
        int32_t hash = 0;
    };

    static void InitializeClass();
    static void CleanupClass();
};

template<class TransferFunction>
void AnimationClip::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
