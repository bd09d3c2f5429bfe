// CompressedAnimationCurve: the stored record of one rotation curve of a clip whose curves are
// compressed: key times in steps of 1/100, rotations in 32 bits each, slopes at 6 bits, the
// wrap modes and the transform path.
#pragma once

#include <cstdint>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Containers/KorvaString.h"
#include "Runtime/Filters/Mesh/PackedBitVector.h"

class CompressedAnimationCurve
{
public:
    KorvaStr m_Path;
    PackedIntVector m_Times;
    PackedQuatVector m_Values;
    PackedFloatVector m_Slopes;
    int32_t m_PreInfinity = 0;
    int32_t m_PostInfinity = 0;

    void CompressQuatCurve(const AnimationClip::QuaternionCurve& source);
    // False, with one error logged and the curve left as it was, when the record's counts do
    // not fit together.
    bool DecompressQuatCurve(AnimationClip::QuaternionCurve& destination) const;

    // The time part of the two above.
    void CompressTimeKeys(const AnimationCurveTpl<Quaternionf>& curve);
    // Resizes the curve's keys to the stored count and sets their times; false when the times
    // are not whole.
    bool DecompressTimeKeys(AnimationCurveTpl<Quaternionf>& curve) const;

    static const char* GetTypeString() { return "CompressedAnimationCurve"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Path, "m_Path");
        transfer.Transfer(m_Times, "m_Times");
        transfer.Transfer(m_Values, "m_Values");
        transfer.Transfer(m_Slopes, "m_Slopes");
        transfer.Transfer(m_PreInfinity, "m_PreInfinity");
        transfer.Transfer(m_PostInfinity, "m_PostInfinity");
    }
};
