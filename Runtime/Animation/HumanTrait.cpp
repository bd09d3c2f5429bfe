// The humanoid numbering over the body and hand tables of the human model, the parent table of
// all 54 bones, and the lookups of a bone in an avatar.
#include "Runtime/Animation/HumanTrait.h"

#include "Runtime/Animation/Avatar.h"
#include "Runtime/kinetra/animation/avatar.h"
#include "Runtime/kinetra/human/hand.h"
#include "Runtime/kinetra/human/human.h"
#include "Runtime/kinetra/skeleton/skeleton.h"
#include "Runtime/kinetra/skeleton/skeletonaxes.h"

namespace
{
// Lays the body table and the hand table of the human model end to end in one numbering, with the
// hand table used twice, once for each side. A public number is sorted into body, left hand or
// right hand. For a hand, the start of its range is subtracted before the hand table is asked, and
// added back where the answer is itself a bone or muscle number. Name lists, default limits and
// avatar lookups rest on the same start constants, so these, the parent table and the counts in
// the class have to change together.
const int kBodyBoneCount = 24;
const int kLeftHandBoneStart = 24;
const int kRightHandBoneStart = 39;
const int kBodyMuscleCount = 52;
const int kLeftHandMuscleStart = 52;
const int kRightHandMuscleStart = 72;

// Bone 43 has parent 42, whose parent is 18, the hand bone where that finger joins the body.
// Parents stand before their children, so a single pass in rising order meets the parent first.
const int32_t humanParent[HumanTrait::kBoneCount] = {
    -1, 0, 0, 1, 2, 3, 4, 0, 7, 8, 9, 8,
    8, 11, 12, 13, 14, 15, 16, 5, 6, 10, 10, 10,
    17, 24, 25, 17, 27, 28, 17, 30, 31, 17, 33, 34, 17, 36, 37,
    18, 39, 40, 18, 42, 43, 18, 45, 46, 18, 48, 49, 18, 51, 52,
};

KorvaStr TableName(const char* name)
{
    return name != nullptr ? KorvaStr(name) : KorvaStr();
}

// The set-up row of a muscle's bone (b from BoneFromMuscle), whose limits are in degrees.
const kinetra::skeleton::SetupAxesInfo& SetupRowOfMuscle(int muscle, int bone)
{
    // Both hands share one set of rows: muscle 53 is on bone 24 and muscle 73 on bone 39, and both
    // become hand bone 0.
    if (muscle < kBodyMuscleCount)
        return kinetra::human::GetAxeInfo((uint32_t)bone);
    return kinetra::hand::GetAxeInfo((uint32_t)(bone - (muscle < kRightHandMuscleStart ? kLeftHandBoneStart : kRightHandBoneStart)));
}

// Which degree of freedom of its bone the muscle is, −1 when none.
int DoFOfMuscle(int muscle, int bone)
{
    // Inverts MuscleFromBone by trying the three degrees of freedom. For muscle 53 on bone 24, dof
    // 1 gives 53 back, so the answer is 1.
    for (int dof = 0; dof < 3; ++dof)
        if (HumanTrait::MuscleFromBone(bone, dof) == muscle)
            return dof;
    return -1;
}

float MuscleDefaultLimit(int muscle, bool maximum)
{
    const int bone = HumanTrait::BoneFromMuscle(muscle);
    // Both −1 checks come before the row is read, since −1 would otherwise index the set-up table
    // or the limit arrays.
    if (bone == -1)
        return 0.0f;
    const int dof = DoFOfMuscle(muscle, bone);
    if (dof == -1)
        return 0.0f;
    const kinetra::skeleton::SetupAxesInfo& row = SetupRowOfMuscle(muscle, bone);
    return maximum ? row.m_Max[dof] : row.m_Min[dof];
}

const kinetra::human::Human* HumanOf(const Avatar& avatar)
{
    // Null covers an avatar without an asset as well as one that is not humanoid, so the lookups
    // below need a single test.
    const kinetra::animation::AvatarConstant* constant = avatar.GetAsset();
    return constant != nullptr && constant->IsHumanoid() ? constant->m_Human.Get() : nullptr;
}

HumanNameList InternalGetBoneName()
{
    HumanNameList names;
    names.reserve(HumanTrait::kBoneCount);
    for (int i = 0; i < HumanTrait::kBoneCount; ++i)
    {
        // Bone 42 falls in the last range and becomes hand bone 42 − 39 = 3, "Right Index
        // Proximal".
        if (i < kLeftHandBoneStart)
            names.push_back(HumanTrait::Body::GetBoneName(i));
        else if (i < kRightHandBoneStart)
            names.push_back(HumanTrait::GetFingerName(i - kLeftHandBoneStart, true));
        else
            names.push_back(HumanTrait::GetFingerName(i - kRightHandBoneStart, false));
    }
    return names;
}

HumanNameList InternalGetMuscleName()
{
    HumanNameList names;
    names.reserve(HumanTrait::kMuscleCount);
    for (int i = 0; i < HumanTrait::kMuscleCount; ++i)
    {
        if (i < kLeftHandMuscleStart)
            names.push_back(HumanTrait::Body::GetMuscleName(i));
        else if (i < kRightHandMuscleStart)
            names.push_back(HumanTrait::GetFingerMuscleName(i - kLeftHandMuscleStart, true));
        else
            names.push_back(HumanTrait::GetFingerMuscleName(i - kRightHandMuscleStart, false));
    }
    return names;
}
}

KorvaStr HumanTrait::Body::GetBoneName(int bone)
{
    return TableName(kinetra::human::BoneName((uint32_t)bone));
}

KorvaStr HumanTrait::Body::GetMuscleName(int muscle)
{
    return TableName(kinetra::human::MuscleName((uint32_t)muscle));
}

int HumanTrait::GetParent(int bone)
{
    return bone >= 0 && bone < kBoneCount ? humanParent[bone] : -1;
}

bool HumanTrait::RequiredBone(int bone)
{
    // The range test comes first, so finger bones are not required and a negative number is not
    // cast to unsigned.
    return bone >= 0 && bone < kBodyBoneCount && kinetra::human::RequiredBone((uint32_t)bone);
}

int HumanTrait::RequiredBoneCount()
{
    int count = 0;
    for (int bone = 0; bone < kBodyBoneCount; ++bone)
        count += RequiredBone(bone) ? 1 : 0;
    return count;
}

int HumanTrait::BoneFromMuscle(int muscle)
{
    if (muscle < 0 || muscle >= kMuscleCount)
        return -1;
    if (muscle < kBodyMuscleCount)
        return kinetra::human::BoneFromMuscle(muscle);
    const bool left = muscle < kRightHandMuscleStart;
    const int handBone = kinetra::hand::BoneFromMuscle(muscle - (left ? kLeftHandMuscleStart : kRightHandMuscleStart));
    // The −1 has to be caught before the offset is added: −1 + 24 would be 23, the valid number of
    // the jaw. Muscle 91 goes the whole way: 91 − 72 = 19, hand bone 14, bone 53.
    return handBone != -1 ? handBone + (left ? kLeftHandBoneStart : kRightHandBoneStart) : -1;
}

int HumanTrait::MuscleFromBone(int bone, int dof)
{
    if (bone < 0 || bone >= kBoneCount)
        return -1;
    if (bone < kBodyBoneCount)
        return kinetra::human::MuscleFromBone(bone, dof);
    const bool left = bone < kRightHandBoneStart;
    const int handMuscle = kinetra::hand::MuscleFromBone(bone - (left ? kLeftHandBoneStart : kRightHandBoneStart), dof);
    // Bone 43 with dof 2 becomes hand bone 4, hand muscle 6 and muscle 78. An unchecked −1 on the
    // left hand would turn into 51, a body muscle.
    return handMuscle != -1 ? handMuscle + (left ? kLeftHandMuscleStart : kRightHandMuscleStart) : -1;
}

float HumanTrait::GetMuscleDefaultMin(int muscle)
{
    return MuscleDefaultLimit(muscle, false);
}

float HumanTrait::GetMuscleDefaultMax(int muscle)
{
    return MuscleDefaultLimit(muscle, true);
}

KorvaStr HumanTrait::GetFingerName(int handBone, bool left)
{
    KorvaStr name(left ? "Left " : "Right ");
    // The unsigned comparison also rejects negative numbers, and what remains is the side alone.
    // Three phalanges per finger: 14 / 3 = 4 and 14 % 3 = 2 give "Little Distal".
    if ((unsigned)handBone < (unsigned)kinetra::hand::kHandBoneCount)
    {
        name += kinetra::hand::FingerName((uint32_t)handBone / 3);
        name += ' ';
        name += kinetra::hand::PhalangeName((uint32_t)handBone % 3);
    }
    return name;
}

KorvaStr HumanTrait::GetFingerMuscleName(int handMuscle, bool left)
{
    KorvaStr name(left ? "Left " : "Right ");
    // Five fingers with four muscles each: 5 / 4 = 1 and 5 % 4 = 1 give "Index Spread".
    if ((unsigned)handMuscle < 20u)
    {
        name += kinetra::hand::FingerName((uint32_t)handMuscle / 4);
        name += ' ';
        name += kinetra::hand::FingerDoFName((uint32_t)handMuscle % 4);
    }
    return name;
}

HumanNameList HumanTrait::GetBoneName()
{
    // Built once, read-only afterwards; every caller gets its own copy.
    static const HumanNameList names = InternalGetBoneName();
    return names;
}

HumanNameList HumanTrait::GetMuscleName()
{
    static const HumanNameList names = InternalGetMuscleName();
    return names;
}

int HumanTrait::GetBoneId(const Avatar& avatar, int bone)
{
    const kinetra::human::Human* human = HumanOf(avatar);
    if (human == nullptr || bone < 0 || bone >= kBoneCount)
        return -1;
    if (bone < kBodyBoneCount)
        return human->m_HumanBoneIndex[bone];
    const bool left = bone < kRightHandBoneStart;
    // An avatar may lack either hand; the bones of that hand then give −1 while the body and the
    // other hand still resolve.
    const kinetra::hand::Hand* hand = left ? human->m_LeftHand.Get() : human->m_RightHand.Get();
    return hand != nullptr ? hand->m_HandBoneIndex[bone - (left ? kLeftHandBoneStart : kRightHandBoneStart)] : -1;
}

int HumanTrait::GetColliderId(const Avatar& avatar, int bone)
{
    const kinetra::human::Human* human = HumanOf(avatar);
    // The limit is the body count, not kBoneCount, because finger bones have no entry in the
    // collider index.
    if (human == nullptr || bone < 0 || bone >= kBodyBoneCount)
        return -1;
    return human->m_ColliderIndex[bone];
}
