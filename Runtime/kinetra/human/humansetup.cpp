// Set-up of a human on its rest pose and the body measures: mass points, centre of mass, body
// orientation, axes and colliders.
#include "Runtime/kinetra/human/humansetup.h"

#include "Runtime/kinetra/math/quaternion.h"
#include "Runtime/kinetra/skeleton/skeleton.h"
#include "Runtime/kinetra/skeleton/skeletonaxes.h"
#include "Runtime/kinetra/skeleton/skeletonpose.h"

namespace kinetra
{
namespace human
{
using math::float1;
using math::float4;

namespace
{
// m_HumanBoneIndex is read without a range check, so a −1 that stands for "no bone" has to be
// turned away before this call, as FirstPresent does.
bool HasBone(const Human* human, int32_t bone) { return human->m_HumanBoneIndex[bone] >= 0; }

// For present bones only: BoneNode gives a negative node for an absent one, and m_X would be read
// before its start. Callers test the bone first or name bones they take as given, such as the
// upper arms and legs.
float4 Position(const Human* human, const skeleton::SkeletonPose* global, int32_t bone) { return global->m_X[BoneNode(human, bone)].t; }

// Clears w bitwise, so that whatever the positions carry there stays out of the vectors that are
// normalised into body directions.
float4 WithoutW(const float4& v) { return float4(_mm_and_ps(v.v, math::detail::XYZBits())); }

// The rotation of the body frame measured on the pose, before the rest pose's is taken out.
float4 BodyFrameRotation(const Human* human, const skeleton::SkeletonPose* global)
{
    const float4 leftArm = Position(human, global, kLeftUpperArm);
    const float4 rightArm = Position(human, global, kRightUpperArm);
    const float4 leftLeg = Position(human, global, kLeftUpperLeg);
    const float4 rightLeg = Position(human, global, kRightUpperLeg);
    const float1 half(0.5f);
    // Points from the middle of the upper legs to the middle of the upper arms. With the arms'
    // middle at y = 1.4 and the legs' at 0.9 the difference is (0, 0.5, 0), which normalises to
    // (0, 1, 0).
    const float4 up = math::normalize(WithoutW((leftArm + rightArm) * half - (leftLeg + rightLeg) * half));
    // Legs and arms are summed before normalising, so the wider pair counts for more and a twist
    // between them gives a direction in between. Legs 0.2 apart and arms 0.4 apart along x sum to
    // (0.6, 0, 0), hence (1, 0, 0).
    const float4 right = math::normalize(WithoutW((rightLeg - leftLeg) + (rightArm - leftArm)));
    // right and up are measured separately and need not be perpendicular. up is kept as it is, and
    // x is rebuilt from up and z to stand square to both. The operand order follows x × y = z and
    // y × z = x; a swap would flip the axis.
    const float4 z = math::cross(right, up);
    const float4 x = math::cross(up, z);
    return math::quatFromFrame(x, up, z);
}

float4 OrientationRelativeTo(const Human* human, const skeleton::SkeletonPose* global, const float4& restRotation)
{
    // On the pose that restRotation was measured on, the product is q times its own conjugate, the
    // identity. HumanSetupAxes passes the identity instead, to get the raw rotation that it stores
    // as the rest pose's.
    return math::quatNormalize(math::quatMul(BodyFrameRotation(human, global), math::quatConj(restRotation)));
}

// The first present bone of up to three, −1 when none is.
int32_t FirstPresent(const Human* human, int32_t a, int32_t b = -1, int32_t c = -1)
{
    // The order of the arguments is the order of preference. The −1 defaults are dropped by the
    // first test, before HasBone can index with them.
    for (int32_t bone : { a, b, c })
        if (bone >= 0 && HasBone(human, bone))
            return bone;
    return -1;
}

// With a child, the axes' length is the distance to it times the size of the factor, and a
// negative factor turns the bone axis away from the child. Without a child the size of the factor
// is the length itself.
struct AxesChild
{
    // A body bone, −1 for none.
    int32_t bone;
    float lengthFactor;
};

// The bone that a bone's axes point to, and the factor its length is taken with.
AxesChild AxesChildOf(const Human* human, const skeleton::SkeletonPose* global, int32_t bone)
{
    switch (bone)
    {
        case kHips: return { kSpine, 1.0f };
        case kLeftUpperLeg: return { kLeftLowerLeg, 1.0f };
        case kRightUpperLeg: return { kRightLowerLeg, 1.0f };
        case kLeftLowerLeg: return { kLeftFoot, 1.0f };
        case kRightLowerLeg: return { kRightFoot, 1.0f };
        // The foot's axes point down (its forced axis) by the ankle's height above the ground.
        case kLeftFoot:
        // The ground is y = 0 of the global pose, so an ankle at y = 0.1 gives the factor −0.1 and
        // axes 0.1 long. HumanGetFootHeight reads that length back later.
        case kRightFoot: return { -1, -Position(human, global, bone).y };
        // An absent chest or neck is bridged by the next bone up, so the axis still runs along the
        // trunk.
        case kSpine: return { FirstPresent(human, kChest, kNeck, kHead), 1.0f };
        case kChest: return { FirstPresent(human, kNeck, kHead), 1.0f };
        case kNeck: return { kHead, 1.0f };
        case kHead:
        {
            // Away from the neck, or from further down with a shorter factor.
            const int32_t below = FirstPresent(human, kNeck, kChest, kSpine);
            // The negative sign makes the axis point up, away from the bone below. The factor
            // shrinks as that bone lies further off: a chest 0.4 below the head gives a length of
            // 0.2.
            return { below, below == kNeck ? -1.0f : below == kChest ? -0.5f : -0.25f };
        }
        case kLeftShoulder: return { kLeftUpperArm, 1.0f };
        case kRightShoulder: return { kRightUpperArm, 1.0f };
        case kLeftUpperArm: return { kLeftLowerArm, 1.0f };
        case kRightUpperArm: return { kRightLowerArm, 1.0f };
        case kLeftLowerArm: return { kLeftHand, 1.0f };
        case kRightLowerArm: return { kRightHand, 1.0f };
        // A hand has no body bone beyond it, so it continues the line of the forearm at half its
        // length: a forearm of 0.25 gives a hand of 0.125.
        case kLeftHand: return { kLeftLowerArm, -0.5f };
        case kRightHand: return { kRightLowerArm, -0.5f };
        case kLeftToes: return { kLeftFoot, 0.5f };
        case kRightToes: return { kRightFoot, 0.5f };
        // Bones with no case of their own, such as the eyes and the jaw, get a fixed length of
        // 0.1.
        default: return { -1, 0.1f };
    }
}

// The stored codes and limits of each bone's collider: shape, motion per axis, and whether the
// limits (minimum x, maximum x, y and z, in degrees) are written.
struct ColliderCodes
{
    uint32_t type;
    uint32_t motion[3];
    // When false, HumanSetupCollider leaves the collider's limit fields as they were, and the
    // zeros in the row go unused.
    bool hasLimits;
    float limits[4];
};

// Indexed by the body bone's number, so the rows have to stay in the order of the bone
// enumeration. A bone inserted there without a row here would hand each later bone its neighbour's
// codes.
const ColliderCodes kColliderCodes[kLastBone] = {
    { 1, { 0, 0, 0 }, false, { 0, 0, 0, 0 } },
    { 4, { 2, 2, 2 }, true, { -70, 10, 45, 60 } },
    { 4, { 2, 2, 2 }, true, { -70, 10, 45, 60 } },
    { 4, { 2, 1, 2 }, true, { 0, 130, 0, 10 } },
    { 4, { 2, 1, 2 }, true, { 0, 130, 0, 10 } },
    { 1, { 2, 2, 2 }, true, { -45, 20, 30, 50 } },
    { 1, { 2, 2, 2 }, true, { -45, 20, 30, 50 } },
    { 2, { 2, 2, 2 }, true, { -7, 7, 7, 7 } },
    { 1, { 2, 2, 2 }, true, { -11, 11, 11, 11 } },
    { 2, { 2, 2, 2 }, true, { -10, 10, 20, 5 } },
    { 2, { 2, 2, 2 }, true, { -5, 8, 20, 10 } },
    { 0, { 0, 0, 0 }, false, { 0, 0, 0, 0 } },
    { 0, { 0, 0, 0 }, false, { 0, 0, 0, 0 } },
    { 4, { 2, 2, 2 }, true, { -100, 100, 20, 45 } },
    { 4, { 2, 2, 2 }, true, { -100, 100, 20, 45 } },
    { 4, { 2, 1, 2 }, true, { -130, 0, 5, 20 } },
    { 4, { 2, 1, 2 }, true, { 0, 130, 5, 20 } },
    { 1, { 2, 2, 2 }, true, { -30, 30, 40, 25 } },
    { 1, { 2, 2, 2 }, true, { -30, 30, 40, 25 } },
    { 0, { 0, 0, 0 }, false, { 0, 0, 0, 0 } },
    { 0, { 0, 0, 0 }, false, { 0, 0, 0, 0 } },
    { 0, { 0, 0, 0 }, false, { 0, 0, 0, 0 } },
    { 0, { 0, 0, 0 }, false, { 0, 0, 0, 0 } },
    { 0, { 0, 0, 0 }, false, { 0, 0, 0, 0 } },
};

// The collider's extents and placement in the bone's axes frame; x starts as the bone's length
// L with the collider centred half way along it.
void SizeCollider(int32_t bone, float shoulderWidth, float hipWidth, math::xform& x)
{
    // References into the caller's transform: each write lands in the collider at once, and the
    // cases below read s.x as the bone length that the caller has put there.
    float4& t = x.t;
    float4& s = x.s;
    switch (bone)
    {
        case kHips:
            // Takes back the half-length offset, so the hips' collider is centred on the joint
            // itself. A hip width of 0.2 gives extents of 0.2 in y and 0.3 in z.
            t.x = 0.0f;
            s.y = hipWidth;
            s.z = 1.5f * hipWidth;
            break;
        case kLeftUpperLeg:
        case kRightUpperLeg:
        case kLeftLowerLeg:
        case kRightLowerLeg:
            s.y = s.z = 0.175f * s.x;
            break;
        case kLeftFoot:
        case kRightFoot:
            s.y = 0.85f * shoulderWidth;
            s.z = 0.4f * shoulderWidth;
            // Read after s.y is set. With shoulders 0.4 apart s.y is 0.34 and the centre moves by
            // −0.085.
            t.y = -0.25f * s.y;
            break;
        case kSpine:
            s.y = 0.8f * hipWidth;
            s.z = 1.2f * hipWidth;
            break;
        case kChest:
            s.y = 0.6f * shoulderWidth;
            s.z = shoulderWidth;
            break;
        case kNeck:
            t.y = 0.1f * s.x;
            s.y = s.z = 0.33f * s.x;
            break;
        case kHead:
            // The head is sized by the shoulders; its centre stays half way along its bone.
            s.x = 0.6f * shoulderWidth;
            // Uses the new s.x, not the bone length, so it has to follow the line above: shoulders
            // 0.4 apart give s.x = 0.24 and an offset of 0.048.
            t.y = 0.2f * s.x;
            s.y = 0.45f * shoulderWidth;
            s.z = 0.4f * shoulderWidth;
            break;
        case kLeftShoulder:
        case kRightShoulder:
            s.y = 0.2f * shoulderWidth;
            s.z = 0.1f * shoulderWidth;
            break;
        case kLeftUpperArm:
        case kRightUpperArm:
        case kLeftLowerArm:
        case kRightLowerArm:
            s.y = s.z = 0.25f * s.x;
            break;
        case kLeftHand:
        case kRightHand:
            s.y = 0.2f * s.x;
            s.z = 0.5f * s.x;
            break;
        case kLeftToes:
        case kRightToes:
            s.y = 0.2f * shoulderWidth;
            s.z = 0.4f * shoulderWidth;
            // Half the extent down: the collider reaches from −s.y to 0 in y, with its upper side
            // on the bone's axis.
            t.y = -0.5f * s.y;
            break;
        // The y and z extents keep what the collider held before, which is 1 in a default one;
        // only the length and the offset along x come from the bone.
        default:
            break;
    }
}

// The bone's axes and collider, null where HumanGetColliderXform and its inverse give the identity.
bool ColliderFrame(const Human* human, int32_t bone, float4& postQ, const math::xform*& collider)
{
    // The node is tested before it indexes m_Node, and both ids before they index their arrays. On
    // false neither output is written. On true, collider points into the human's own array.
    const int32_t node = BoneNode(human, bone);
    if (node < 0)
        return false;
    const skeleton::Skeleton* skeleton = human->m_Skeleton.Get();
    const int32_t axesId = skeleton->m_Node[node].m_AxesId;
    const int32_t colliderIndex = human->m_ColliderIndex[bone];
    if (axesId < 0 || colliderIndex < 0)
        return false;
    postQ = skeleton->m_AxesArray[axesId].m_PostQ;
    collider = &human->m_ColliderArray[colliderIndex].m_X;
    return true;
}
}

void HumanAdjustMass(Human* human)
{
    float* mass = human->m_HumanBoneMass;
    // Each target is a bone that is either present or is itself a later source in the list, so no
    // mass stays on an absent bone named here.
    const struct
    {
        int32_t from;
        int32_t to;
    } moves[] = {
        { kNeck, kChest }, { kLeftShoulder, kChest }, { kRightShoulder, kChest }, { kChest, kSpine }, { kLeftToes, kLeftFoot }, { kRightToes, kRightFoot },
    };
    // In this order: the chest passes on what the neck and shoulders gave it.
    for (const auto& move : moves)
    {
        if (HasBone(human, move.from))
            continue;
        mass[move.to] += mass[move.from];
        // Clearing the source keeps the total the same and makes a second call harmless. Without
        // chest, neck and shoulders the spine ends with 2.5 + 24 + 1 + 0.5 + 0.5 = 28.5 in default
        // units.
        mass[move.from] = 0.0f;
    }
}

bool HumanSetupAxes(Human* human, const skeleton::SkeletonPose* global)
{
    const float4 rotation = OrientationRelativeTo(human, global, math::quatIdentity());
    // Weighs with m_HumanBoneMass as it stands, so HumanAdjustMass has to run first for the moved
    // masses to count.
    const float4 center = HumanComputeMassCenter(human, global);
    // Written as a negated comparison so that a NaN is refused too; y <= 0 would let it through.
    // The test stands before the first write, which is what leaves the human unchanged on failure.
    if (!(center.y > 0.0f))
        return false;
    human->m_RootX = math::xform(center, rotation, float4(1.0f, 1.0f, 1.0f, 1.0f));
    human->m_Scale = center.y;

    skeleton::Skeleton* skeleton = human->m_Skeleton.Get();
    skeleton::SkeletonPoseComputeLocal(skeleton, global, human->m_SkeletonPose.Get());
    for (int32_t bone = 0; bone < kLastBone; ++bone)
    {
        const int32_t node = BoneNode(human, bone);
        if (node < 0)
            continue;
        const AxesChild child = AxesChildOf(human, global, bone);
        // −1 is passed on as "no child" and must not reach BoneNode, which would look up a bone of
        // that number.
        const int32_t childNode = child.bone >= 0 ? BoneNode(human, child.bone) : -1;
        skeleton::SetupAxes(skeleton, global, GetAxeInfo((uint32_t)bone), node, childNode, true, child.lengthFactor);
    }
    return true;
}

void HumanSetupCollider(Human* human, const skeleton::SkeletonPose* global)
{
    // Measured between the upper arms, not the shoulder bones, so the width exists for a body
    // without shoulders as well.
    const float shoulderWidth = (float)math::length3(Position(human, global, kLeftUpperArm) - Position(human, global, kRightUpperArm));
    const float hipWidth = (float)math::length3(Position(human, global, kLeftUpperLeg) - Position(human, global, kRightUpperLeg));
    const skeleton::Skeleton* skeleton = human->m_Skeleton.Get();
    uint32_t next = 0;
    for (int32_t bone = 0; bone < kLastBone; ++bone)
    {
        const int32_t node = BoneNode(human, bone);
        if (node < 0)
            continue;
        if (next >= human->m_ColliderCount)
        {
            // The loop goes on instead of stopping, so that each later present bone is marked −1
            // too and ColliderFrame turns it away. A count of 5 on a complete body leaves bones 0
            // to 4 with colliders.
            human->m_ColliderIndex[bone] = -1;
            continue;
        }
        human->m_ColliderIndex[bone] = (int32_t)next;
        math::Collider& collider = human->m_ColliderArray[next];
        const int32_t axesId = skeleton->m_Node[node].m_AxesId;
        // This is why HumanSetupAxes has to run first: it writes the lengths. A node without an
        // axes record is taken as 1 long.
        const float length = axesId >= 0 ? skeleton->m_AxesArray[axesId].m_Length : 1.0f;
        // Length and offset go in before SizeCollider, which reads s.x and overrides t.x for the
        // hips. The rotation is not written here.
        collider.m_X.s.x = length;
        collider.m_X.t.x = 0.5f * length;
        SizeCollider(bone, shoulderWidth, hipWidth, collider.m_X);

        const ColliderCodes& codes = kColliderCodes[bone];
        collider.m_Type = codes.type;
        collider.m_XMotionType = codes.motion[0];
        collider.m_YMotionType = codes.motion[1];
        collider.m_ZMotionType = codes.motion[2];
        if (codes.hasLimits)
        {
            collider.m_MinLimitX = codes.limits[0];
            collider.m_MaxLimitX = codes.limits[1];
            collider.m_MaxLimitY = codes.limits[2];
            collider.m_MaxLimitZ = codes.limits[3];
        }
        ++next;
    }
}

float4 HumanComputeBoneMassCenter(const Human* human, const skeleton::SkeletonPose* global, int32_t bone)
{
    const auto at = [human, global](int32_t b) { return Position(human, global, b); };
    const float1 half(0.5f);
    const float1 third(0.33333334f);
    // A bone's mass point is as a rule the middle between its joint and the next one. Bones that
    // fall to the default, such as feet and hands, use the joint itself.
    switch (bone)
    {
        case kHips: return (at(kLeftUpperLeg) + at(kRightUpperLeg) + at(kSpine)) * third;
        case kLeftUpperLeg: return (at(kLeftUpperLeg) + at(kLeftLowerLeg)) * half;
        case kRightUpperLeg: return (at(kRightUpperLeg) + at(kRightLowerLeg)) * half;
        case kLeftLowerLeg: return (at(kLeftLowerLeg) + at(kLeftFoot)) * half;
        case kRightLowerLeg: return (at(kRightLowerLeg) + at(kRightFoot)) * half;
        case kSpine:
            if (HasBone(human, kChest))
                return (at(kSpine) + at(kChest)) * half;
            // Without a chest the spine carries the chest's mass as well, so its point moves up
            // towards the arms. The weights 0.1 + 0.45 + 0.45 make 1: a spine at y = 1.0 and arms
            // at 1.4 give 0.1 + 1.26 = 1.36.
            return at(kSpine) * float1(0.1f) + (at(kLeftUpperArm) + at(kRightUpperArm)) * float1(0.45f);
        case kChest:
            // All three neighbours are needed; if one is absent the upper arms replace the whole
            // set, since Position cannot be asked for an absent bone.
            if (HasBone(human, kNeck) && HasBone(human, kLeftShoulder) && HasBone(human, kRightShoulder))
                return (at(kChest) + at(kNeck) + at(kLeftShoulder) + at(kRightShoulder)) * float1(0.25f);
            return (at(kChest) + at(kLeftUpperArm) + at(kRightUpperArm)) * third;
        case kNeck: return (at(kNeck) + at(kHead)) * half;
        case kLeftShoulder: return (at(kLeftShoulder) + at(kLeftUpperArm)) * half;
        case kRightShoulder: return (at(kRightShoulder) + at(kRightUpperArm)) * half;
        case kLeftUpperArm: return (at(kLeftUpperArm) + at(kLeftLowerArm)) * half;
        case kRightUpperArm: return (at(kRightUpperArm) + at(kRightLowerArm)) * half;
        // From the upper arm, not the forearm, unlike the right side: stored avatars and their
        // clips were measured so.
        case kLeftLowerArm: return (at(kLeftUpperArm) + at(kLeftHand)) * half;
        case kRightLowerArm: return (at(kRightLowerArm) + at(kRightHand)) * half;
        default: return at(bone);
    }
}

float4 HumanComputeMassCenter(const Human* human, const skeleton::SkeletonPose* global)
{
    float4 sum;
    float1 massSum(0.0f);
    for (int32_t bone = 0; bone < kLastBone; ++bone)
    {
        if (!HasBone(human, bone))
            continue;
        const float1 mass(human->m_HumanBoneMass[bone]);
        sum += mass * HumanComputeBoneMassCenter(human, global, bone);
        massSum += mass;
    }
    // Dividing by the sum means the masses need not add up to 1. Masses 0.3 at y = 1 and 0.1 at y
    // = 2 give 0.5 / 0.4 = 1.25.
    return sum / massSum;
}

float HumanComputeMomentumOfInertia(const Human* human, const skeleton::SkeletonPose* global)
{
    const float4 center = HumanComputeMassCenter(human, global);
    float1 momentum(0.0f);
    for (int32_t bone = 0; bone < kLastBone; ++bone)
    {
        if (!HasBone(human, bone))
            continue;
        const float4 arm = HumanComputeBoneMassCenter(human, global, bone) - center;
        // Each bone counts as a point, without inertia of its own. A mass of 0.5 at a distance of
        // 0.2 adds 0.5 · 0.04 = 0.02.
        momentum += float1(human->m_HumanBoneMass[bone]) * math::dot3(arm, arm);
    }
    return (float)momentum;
}

float ComputeHierarchicMass(int32_t bone, float masses[kLastBone])
{
    float mass = HumanBoneDefaultMass[bone];
    // Entry 0 of a BoneChildren row is the number of children and the children follow from entry
    // 1. They are summed first, so masses is filled from the leaves up, and entries outside this
    // bone's subtree are not touched.
    for (int32_t i = 0; i < BoneChildren[bone][0]; ++i)
        mass += ComputeHierarchicMass(BoneChildren[bone][i + 1], masses);
    masses[bone] = mass;
    return mass;
}

float4 HumanComputeOrientation(const Human* human, const skeleton::SkeletonPose* global)
{
    // m_RootX.q is the raw rest rotation, so HumanSetupAxes must have succeeded before. The result
    // is the identity on the rest pose, whichever way that pose faces.
    return OrientationRelativeTo(human, global, human->m_RootX.q);
}

math::xform HumanComputeRootXform(const Human* human, const skeleton::SkeletonPose* global)
{
    return math::xform(HumanComputeMassCenter(human, global), HumanComputeOrientation(human, global), float4(1.0f, 1.0f, 1.0f, 1.0f));
}

float HumanGetFootHeight(const Human* human, bool left)
{
    return skeleton::SkeletonNodeLength(human->m_Skeleton.Get(), BoneNode(human, left ? kLeftFoot : kRightFoot));
}

float4 HumanGetFootBottom(const Human* human, bool left) { return float4(HumanGetFootHeight(human, left), 0.0f, 0.0f, 0.0f); }

math::xform HumanGetColliderXform(const Human* human, const math::xform& boneX, int32_t bone)
{
    float4 postQ;
    const math::xform* collider = nullptr;
    if (!ColliderFrame(human, bone, postQ, collider))
        return math::xform();
    // postQ turns the node's frame into the axes frame, whose x runs along the bone; the collider
    // was sized and placed in that frame.
    const math::xform frame(boneX.t, math::quatNormalize(math::quatMul(boneX.q, postQ)), boneX.s);
    return math::mul(frame, *collider);
}

math::xform HumanSubColliderXform(const Human* human, const math::xform& colliderX, int32_t bone)
{
    float4 postQ;
    const math::xform* collider = nullptr;
    if (!ColliderFrame(human, bone, postQ, collider))
        return math::xform();
    const float4 inverseRotation = math::quatConj(collider->q);
    // The inverse of p → t + q·(s·p): with t.x = 0.2, s.x = 0.4 and no rotation it has the offset
    // −0.5 and the scale 2.5. No extent may be 0. Extents differ per axis, so the form is exact
    // for an unrotated collider, which is how HumanSetupCollider leaves it.
    const math::xform inverse(math::quatMulVec(inverseRotation, -collider->t) / collider->s, inverseRotation, float4(1.0f, 1.0f, 1.0f, 1.0f) / collider->s);
    const math::xform frame = math::mul(colliderX, inverse);
    // Undoes HumanGetColliderXform in reverse: the collider is taken off first, then postQ by its
    // conjugate on the right, where it had been multiplied in.
    return math::xform(frame.t, math::quatNormalize(math::quatMul(frame.q, math::quatConj(postQ))), frame.s);
}
}
}
