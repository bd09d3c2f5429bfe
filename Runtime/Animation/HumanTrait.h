// HumanTrait: the fixed humanoid every humanoid avatar maps onto, in one numbering of 54 bones
// (body 0-23, left hand 24-38, right hand 39-53) and 92 muscles (body 0-51, left hand 52-71,
// right hand 72-91): names, parents, required bones, muscle and bone conversions, default limits.
#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Containers/KorvaString.h"

class Avatar;

typedef std::vector<KorvaStr, stl_allocator<KorvaStr, kMemAnimationId> > HumanNameList;

class HumanTrait
{
public:
    struct Body
    {
        static int GetBoneCount() { return 24; }
        static int GetMuscleCount() { return 52; }
        static KorvaStr GetBoneName(int bone);
        static KorvaStr GetMuscleName(int muscle);
    };
    struct LeftFinger
    {
        static int GetBoneCount() { return 15; }
        static int GetMuscleCount() { return 20; }
        static bool IsLeftHand() { return true; }
        static KorvaStr GetBoneName(int handBone) { return GetFingerName(handBone, true); }
        static KorvaStr GetMuscleName(int handMuscle) { return GetFingerMuscleName(handMuscle, true); }
    };
    struct RightFinger
    {
        static int GetBoneCount() { return 15; }
        static int GetMuscleCount() { return 20; }
        static bool IsLeftHand() { return false; }
        static KorvaStr GetBoneName(int handBone) { return GetFingerName(handBone, false); }
        static KorvaStr GetMuscleName(int handMuscle) { return GetFingerMuscleName(handMuscle, false); }
    };

    static const int kBoneCount = 54;
    static const int kMuscleCount = 92;

    // −1 for the root and for a number outside the bones.
    static int GetParent(int bone);
    static bool RequiredBone(int bone);
    static int RequiredBoneCount();
    // −1 where there is none, or the number is out of range.
    static int BoneFromMuscle(int muscle);
    static int MuscleFromBone(int bone, int dof);
    // In degrees; 0 for a number out of range.
    static float GetMuscleDefaultMin(int muscle);
    static float GetMuscleDefaultMax(int muscle);

    // "Left " or "Right ", then the finger and phalange (or degree of freedom) of an index in range.
    static KorvaStr GetFingerName(int handBone, bool left);
    static KorvaStr GetFingerMuscleName(int handMuscle, bool left);
    // A new copy of the 54 bone names or the 92 muscle names on every call.
    static HumanNameList GetBoneName();
    static HumanNameList GetMuscleName();

    // The avatar's human-skeleton node of the bone, −1 when it is not mapped.
    static int GetBoneId(const Avatar& avatar, int bone);
    // The collider of a body bone, −1 when none.
    static int GetColliderId(const Avatar& avatar, int bone);
    static bool HasCollider(const Avatar& avatar, int bone) { return GetColliderId(avatar, bone) != -1; }
};
