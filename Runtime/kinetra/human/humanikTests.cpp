// Tests of full-body IK, look-at and the limb fix-ups on the synthetic humanoid, with the
// expected rotations and positions worked out in double precision with Imath.
#include "Runtime/kinetra/human/humanik.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "Runtime/kinetra/human/humanRetargetTestUtility.h"
#include "Runtime/kinetra/human/humanoidTestFixture.h"
#include "Runtime/kinetra/human/humanpose.h"
#include "Runtime/kinetra/human/humanretarget.h"
#include "Runtime/kinetra/skeleton/skeletonaxes.h"
#include "Runtime/kinetra/skeleton/skeletonik.h"
#include "Runtime/kinetra/skeleton/skeletonpose.h"

using math::float4;
using math::xform;

namespace humantest
{
namespace ik
{
using namespace kinetra::human;
using kinetra::skeleton::SkeletonPose;
using skeletontest::ToImathQuat;
using skeletontest::ToImathVec;

// A bent pose of the humanoid (so that no limb is straight), its global form and a scratch pose.
struct Solve
{
    Humanoid h;
    SkeletonPose* local;
    SkeletonPose* global;
    SkeletonPose* scratch;
    HumanPose pose;
    std::vector<GlobalD> before;

    explicit Solve(const HumanoidOptions& options) : h(options)
    {
        local = kinetra::skeleton::CreateSkeletonPose(h.m_Skeleton, h.m_Allocator);
        global = kinetra::skeleton::CreateSkeletonPose(h.m_Skeleton, h.m_Allocator);
        scratch = kinetra::skeleton::CreateSkeletonPose(h.m_Skeleton, h.m_Allocator);
        // The seed is fixed, so two Solve objects with the same options start from the same pose.
        // The stretch case relies on it when it compares results byte by byte.
        skeletontest::Random random(21);
        HumanPose bent = RandomMuscles(random, 0.4f);
        HumanPose placed;
        RetargetTo(h.m_Human, &bent, nullptr, xform(), &placed, local, global);
        // FullBodySolve expects the global form of the local pose on entry, so it is computed here
        // from the final local pose.
        kinetra::skeleton::SkeletonPoseComputeGlobal(h.m_Skeleton, local, global);
        // The starting state is kept in double precision, separate from the global pose that Run
        // overwrites.
        before = ForwardKinematics(h.m_Skeleton, local);
    }
    void Run() { FullBodySolve(h.m_Human, pose, local, global, scratch); }
    std::vector<GlobalD> After() const { return ForwardKinematics(h.m_Skeleton, local); }
    // The bone must exist and have axes; neither is tested here.
    Imath::Quatd PostQ(int32_t bone) const { return ToImathQuat(kinetra::skeleton::SkeletonNodeAxes(h.m_Skeleton, h.Node(bone))->m_PostQ); }
    // An absent bone would give the index -1, so cases that remove a bone must not ask for it.
    const GlobalD& Before(int32_t bone) const { return before[(size_t)h.Node(bone)]; }
    // Where the eyes are on a head placed at g.
    Imath::V3d EyeCentre(const GlobalD& g) const
    {
        // The fallback matches the solver's: if either eye is absent, the head's position stands
        // in for the centre.
        if (h.Node(kLeftEye) == -1 || h.Node(kRightEye) == -1)
            return g.t;
        // The head's scale is left out, although the solver applies it, so the expected values
        // hold for a head of unit scale.
        const Imath::V3d between = (ToImathVec(h.m_LocalRest->m_X[h.Node(kLeftEye)].t) + ToImathVec(h.m_LocalRest->m_X[h.Node(kRightEye)].t)) * 0.5;
        return g.t + g.q.rotateVector(between);
    }
};

Imath::Quatd Arc(const Imath::V3d& u, const Imath::V3d& v)
{
    // In Imath ^ is the dot product and % the cross product. For u along X and v along Y this is w
    // = 1 and v = (0, 0, 1), which normalises to a turn of 90 degrees about Z. Taking the lengths
    // into w makes vectors of unequal length work too.
    Imath::Quatd arc(u.length() * v.length() + (u ^ v), u % v);
    return arc.normalized();
}

Imath::Quatd Weighted(Imath::Quatd q, double weight)
{
    // The weight scales the vector part, not the angle. Half of a 90 degree turn goes from
    // (0.7071, 0.7071) to (0.3536, 0.7071), whose half angle has a tangent of 0.5: a turn of 53.13
    // degrees, not 45.
    q.v *= weight;
    return q.normalized();
}

double DirectionMatch(const Imath::V3d& a, const Imath::V3d& b) { return a.normalized() ^ b.normalized(); }

Imath::V3d V(const float4& v) { return ToImathVec(v); }

TEST(KinetraFullBodyIK, Cases)
{
    // The near point serves the head case, the far one the other look-at cases.
    const float4 lookAt(0.6f, 2.1f, 1.5f, 0.0f), nearLookAt(0.2f, 1.8f, 0.25f, 0.0f);
    const auto lookWithBody = [&](Solve& s) {
        s.pose.m_LookAtPosition = lookAt;
        s.pose.m_LookAtWeight = float4(0.0f, 1.0f, 0.0f, 0.0f);
    };
    // The spine's first aim step: the head's gaze point turned onto the target, by weight.
    const auto expectSpineTurn = [&](Solve& s, double weight) {
        const GlobalD &head = s.Before(kHead), &spine = s.Before(kSpine);
        const Imath::V3d gaze = (head.q * s.PostQ(kHead)).rotateVector(Imath::V3d(0, -(V(lookAt) - head.t).length(), 0));
        // The expected turn needs just the starting pose, because the spine aims first. The
        // chest's later step writes its own rotation and leaves the spine's as it was, so the
        // final spine can be compared directly.
        const Imath::Quatd expected = Weighted(Arc(head.t + gaze - spine.t, V(lookAt) - spine.t), weight) * spine.q;
        EXPECT_NEAR(RotationMatchD(s.After()[(size_t)s.h.Node(kSpine)].q, expected), 1.0, 1e-10);
    };
    // A row's set fills in the goals before the solve and its check reads the result afterwards.
    // The lambdas capture the locals above by reference, which is fine as long as the rows are run
    // inside this test.
    const struct
    {
        const char* name;
        HumanoidOptions options;
        std::function<void(Solve&)> set;
        std::function<void(Solve&)> check;
    } cases[] = {
        { "all weights 0 change nothing", HumanoidOptions(), [&](Solve& s) { s.pose.m_LookAtPosition = lookAt; },
            [](Solve& s) {
                // The look-at position is set, so it is the zero weights of a default HumanPose
                // that keep the pose unchanged. A tolerance of 1e-12 leaves no room for even a
                // small turn.
                const std::vector<GlobalD> after = s.After();
                for (size_t i = 0; i < after.size(); ++i)
                    EXPECT_NEAR(RotationMatchD(after[i].q, s.before[i].q), 1.0, 1e-12) << i;
            } },
        { "x = 0: the neck takes half a step, then the head three full ones at the look-at point", HumanoidOptions(),
            [&](Solve& s) {
                // Near, so that each step moves the eyes enough for the next one to count.
                s.pose.m_LookAtPosition = nearLookAt;
                s.pose.m_LookAtWeight = float4(0.0f, 0.0f, 1.0f, 0.0f);
            },
            [&](Solve& s) {
                const Imath::V3d target = V(nearLookAt);
                // These are copies, since the steps below advance them in the way the solver
                // advances its global pose.
                GlobalD head = s.Before(kHead), neck = s.Before(kNeck);
                const auto aim = [&](GlobalD& joint, const GlobalD& from, double weight) {
                    // Origin and gaze are worked out before joint.q is written. That matters for
                    // the head, where joint and from are the same object.
                    const Imath::V3d origin = s.EyeCentre(from);
                    const Imath::V3d gaze = (from.q * s.PostQ(kHead)).rotateVector(Imath::V3d(0, -(target - origin).length(), 0));
                    joint.q = (Weighted(Arc(origin + gaze - joint.t, target - joint.t), weight) * joint.q).normalized();
                };
                aim(neck, head, 0.5);
                // The head's local translation is read after the solve. Without position goals the
                // solve writes rotations alone, so it still has its starting value.
                const Imath::V3d headOffset = V(s.local->m_X[s.h.Node(kHead)].t);
                Imath::Quatd afterTwo;
                for (int i = 0; i < 3; ++i)
                {
                    // The first step starts from the head as it was before the neck turned.
                    aim(head, head, 1.0);
                    // The position follows the turned neck from the first pass on, as the solver's
                    // refresh after each head step does. The neck's own position stays, since
                    // nothing above it turns with a body weight of 0.
                    head.t = neck.t + neck.q.rotateVector(headOffset);
                    if (i == 1)
                        afterTwo = head.q;
                }
                const GlobalD solved = s.After()[(size_t)s.h.Node(kHead)];
                EXPECT_NEAR(RotationMatchD(solved.q, head.q), 1.0, 1e-10);
                EXPECT_NEAR(RotationMatchD(s.After()[(size_t)s.h.Node(kNeck)].q, neck.q), 1.0, 1e-10);
                // The third pass must make a measurable difference. Otherwise a solver that
                // stopped after two would meet the other expectations as well.
                EXPECT_LT(RotationMatchD(afterTwo, head.q), 1.0 - 1e-9);
                const Imath::V3d gaze = (solved.q * s.PostQ(kHead)).rotateVector(Imath::V3d(0, -1, 0));
                // The head turns about its joint while the eyes sit off it, so three passes come
                // close to the target without reaching it exactly. Hence the looser bound.
                EXPECT_GT(DirectionMatch(gaze, target - s.EyeCentre(solved)), 0.999);
            } },
        { "x = 1: the turn is limited to (r.xyz r.w, 1)", HumanoidOptions(),
            [&](Solve& s) {
                s.pose.m_LookAtPosition = lookAt;
                s.pose.m_LookAtWeight = float4(1.0f, 0.0f, 0.0f, 1.0f);
            },
            [&](Solve& s) {
                const GlobalD& head = s.Before(kHead);
                // Body and head weights are 0 here, so the head of the starting pose is also the
                // head after the solve.
                const Imath::V3d origin = s.EyeCentre(head);
                const Imath::V3d toTarget = V(lookAt) - origin;
                const Imath::V3d g0 = (head.q * s.PostQ(kHead)).rotateVector(Imath::V3d(0, -toTarget.length(), 0));
                Imath::Quatd r = Arc(g0, toTarget);
                if (r.r < 0)
                    r = -r;
                // At limit 1 the solver's cosine is cos 0 = 1, so k = 1 - r.w. The vector part is
                // scaled by 1 - k = r.w, and w becomes 1 + k · 0 = 1. The quaternion is
                // deliberately left without unit length, because the solver's formula uses it that
                // way.
                const Imath::V3d v = r.v * r.r;
                const double w = 1.0;
                const Imath::V3d target = origin + (-g0 + g0 * (2 * w * w) + (v % g0) * (2 * w) + v * (2 * (v ^ g0)));
                const std::vector<GlobalD> after = s.After();
                for (int32_t eye : { kLeftEye, kRightEye })
                {
                    const GlobalD& e = after[(size_t)s.h.Node(eye)];
                    // The eyes must point at the limited target and, by the next check, clearly
                    // miss the original one. The first alone could also pass if the two points
                    // nearly coincided.
                    EXPECT_GT(DirectionMatch((e.q * s.PostQ(eye)).rotateVector(Imath::V3d(1, 0, 0)), target - e.t), 1.0 - 1e-9) << BoneName(eye);
                    EXPECT_LT(DirectionMatch((e.q * s.PostQ(eye)).rotateVector(Imath::V3d(1, 0, 0)), V(lookAt) - e.t), 0.999) << BoneName(eye);
                }
            } },
        { "with chest the spine takes half the body weight", HumanoidOptions(), lookWithBody, [&](Solve& s) { expectSpineTurn(s, 0.5); } },
        { "without chest the spine takes the whole body weight", HumanoidOptions().Without(kChest), lookWithBody,
            [&](Solve& s) { expectSpineTurn(s, 1.0); } },
        { "without one eye the head aims from itself and the other eye still turns", HumanoidOptions().Without(kLeftEye).Without(kNeck),
            [&](Solve& s) {
                s.pose.m_LookAtPosition = lookAt;
                s.pose.m_LookAtWeight = float4(0.0f, 0.0f, 1.0f, 1.0f);
            },
            [&](Solve& s) {
                const std::vector<GlobalD> after = s.After();
                const GlobalD& head = after[(size_t)s.h.Node(kHead)];
                // With one eye gone the gaze starts at the head joint, which does not move as the
                // head turns. A single step of weight 1 is then exact, so the bound is much
                // tighter than in the case with both eyes.
                EXPECT_GT(DirectionMatch((head.q * s.PostQ(kHead)).rotateVector(Imath::V3d(0, -1, 0)), V(lookAt) - head.t), 1.0 - 1e-9);
                const GlobalD& eye = after[(size_t)s.h.Node(kRightEye)];
                EXPECT_GT(DirectionMatch((eye.q * s.PostQ(kRightEye)).rotateVector(Imath::V3d(1, 0, 0)), V(lookAt) - eye.t), 1.0 - 1e-9);
            } },
        { "a position goal of weight 1 within reach puts the hand on it", HumanoidOptions(),
            [](Solve& s) {
                HumanGoal& goal = s.pose.m_GoalArray[kLeftHandGoal];
                // The goal is offset from where the hand already is, by about 0.11 in length,
                // which keeps it within the bent arm's reach.
                const Imath::V3d hand = s.Before(kLeftHand).t + Imath::V3d(0.05, -0.08, 0.06);
                goal.m_X.t = float4((float)hand.x, (float)hand.y, (float)hand.z, 0.0f);
                goal.m_WeightT = 1.0f;
            },
            [](Solve& s) {
                EXPECT_NEAR((s.After()[(size_t)s.h.Node(kLeftHand)].t - V(s.pose.m_GoalArray[kLeftHandGoal].m_X.t)).length(), 0.0, 1e-4);
            } },
        { "a position goal of weight 0.5 uses 0.5 in the stretch and the two-bone step", HumanoidOptions(),
            [](Solve& s) {
                HumanGoal& goal = s.pose.m_GoalArray[kRightFootGoal];
                goal.m_X.t = s.global->m_X[s.h.Node(kRightFoot)].t + float4(0.1f, 0.15f, 0.05f, 0.0f);
                goal.m_WeightT = 0.5f;
            },
            [](Solve& s) {
                // A second Solve repeats the steps by hand from the same starting pose. It must
                // use the same options as the row, or the two poses would differ from the outset.
                Solve expected(HumanoidOptions {});
                const int32_t top = s.h.Node(kRightUpperLeg), middle = s.h.Node(kRightLowerLeg), end = s.h.Node(kRightFoot);
                const float4 goal = s.pose.m_GoalArray[kRightFootGoal].m_X.t;
                // The starting end position is read before the length adjustment, which changes
                // the chain.
                const float4 at = expected.global->m_X[end].t;
                kinetra::skeleton::Skeleton2BoneAdjustLength(expected.h.m_Skeleton, top, middle, end, at + (goal - at) * math::float1(0.5f),
                    math::float1(0.5f * expected.h.m_Human->m_LegStretch), expected.local, expected.global);
                kinetra::skeleton::SkeletonPoseComputeGlobal(expected.h.m_Skeleton, expected.local, expected.global, end, top);
                kinetra::skeleton::Skeleton2BoneIK(expected.h.m_Skeleton, top, middle, end, goal, 0.5f, expected.local, expected.global);
                // Equal bytes, not close values, are required: a weight applied in another place
                // or a different order of the calls would show up here.
                for (int32_t node : { top, middle, end })
                    EXPECT_TRUE(skeletontest::SameBytes(s.local->m_X[node], expected.local->m_X[node])) << node;
                // At half weight the foot must still be short of the goal. Without this, a goal
                // that had no effect on the weighting could go unnoticed.
                EXPECT_GT((expected.After()[(size_t)end].t - V(goal)).length(), 1e-3);
            } },
        { "a rotation goal of weight 1 gives the hand's DoF frame the goal rotation", HumanoidOptions(),
            [](Solve& s) {
                HumanGoal& goal = s.pose.m_GoalArray[kRightHandGoal];
                goal.m_X.q = math::quatNormalize(float4(0.3f, -0.2f, 0.5f, 0.8f));
                goal.m_WeightR = 1.0f;
            },
            [](Solve& s) {
                const std::vector<GlobalD> after = s.After();
                // The goal is compared with the DoF frame, the node's rotation times PostQ, and
                // not with the node's rotation itself.
                const Imath::Quatd frame = after[(size_t)s.h.Node(kRightHand)].q * s.PostQ(kRightHand);
                EXPECT_NEAR(RotationMatchD(frame, ToImathQuat(s.pose.m_GoalArray[kRightHandGoal].m_X.q)), 1.0, 1e-10);
                // The forearm keeps its direction and takes the twist; the hand keeps none.
                const Imath::V3d axisBefore = (s.Before(kRightLowerArm).q * s.PostQ(kRightLowerArm)).rotateVector(Imath::V3d(1, 0, 0));
                const Imath::V3d axisAfter = (after[(size_t)s.h.Node(kRightLowerArm)].q * s.PostQ(kRightLowerArm)).rotateVector(Imath::V3d(1, 0, 0));
                // The X axis of the forearm's DoF frame is the one its twist turns about, so it
                // must stay in place while the rotation around it may change.
                EXPECT_GT(DirectionMatch(axisBefore, axisAfter), 1.0 - 1e-9);
                EXPECT_NEAR(kinetra::skeleton::SkeletonGetDoF(s.h.m_Skeleton, s.local, s.h.Node(kRightHand)).x, 0.0f, 1e-4f);
            } },
        { "degenerate goals: a look target on the head, a hand goal on its shoulder", HumanoidOptions(),
            [](Solve& s) {
                // With the target on the head, vectors of no or little length can enter the arcs.
                // A limit of 0.5 sends the point through the cone step as well.
                s.pose.m_LookAtPosition = s.global->m_X[s.h.Node(kHead)].t;
                s.pose.m_LookAtWeight = float4(0.5f, 1.0f, 1.0f, 1.0f);
                HumanGoal& goal = s.pose.m_GoalArray[kLeftHandGoal];
                // The goal lies on the chain's top joint, so the direction from shoulder to goal
                // has no length.
                goal.m_X = xform(s.global->m_X[s.h.Node(kLeftUpperArm)].t, math::quatIdentity(), math::unitScale());
                goal.m_WeightT = 1.0f;
                goal.m_WeightR = 1.0f;
            },
            [](Solve& s) {
                for (uint32_t i = 0; i < s.local->m_Count; ++i)
                {
                    ASSERT_TRUE(skeletontest::IsFinite(s.local->m_X[i].t) && skeletontest::IsFinite(s.local->m_X[i].q)) << i;
                    // The squared length of each rotation must stay near 1, which also catches a
                    // zero quaternion that passes the finite test.
                    EXPECT_NEAR((float)math::dot(s.local->m_X[i].q, s.local->m_X[i].q), 1.0f, 1e-5f) << i;
                }
            } },
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        // Each row gets its own humanoid and pose, so no row sees the changes of another.
        Solve s(row.options);
        row.set(s);
        s.Run();
        row.check(s);
    }
}

TEST(KinetraFullBodyIK, FixTwistKeepsOrRemovesTheTopBonesTwist)
{
    const int32_t limbs[][2] = { { kLeftLowerArm, kLeftHand }, { kRightUpperArm, kRightLowerArm }, { kLeftUpperLeg, kLeftLowerLeg },
        { kRightLowerLeg, kRightFoot } };
    for (const auto& limb : limbs)
    {
        SCOPED_TRACE(BoneName((uint32_t)limb[0]));
        Solve keep(HumanoidOptions {});
        // The bottom's local rotation is copied before the call. At factor 1 the top keeps its
        // twist, so there is nothing for the bottom to take over.
        const xform bottom = keep.local->m_X[keep.h.Node(limb[1])];
        HumanFixTwist(keep.h.m_Human, keep.local, keep.scratch, limb[0], limb[1], math::float1(1.0f));
        EXPECT_NEAR(RotationMatchD(ToImathQuat(keep.local->m_X[keep.h.Node(limb[1])].q), ToImathQuat(bottom.q)), 1.0, 1e-10);

        Solve remove(HumanoidOptions {});
        const GlobalD bottomBefore = remove.Before(limb[1]);
        // The pose must hold some twist to begin with, or the check for 0 after the call would
        // prove nothing.
        EXPECT_GT(std::fabs(kinetra::skeleton::SkeletonGetDoF(remove.h.m_Skeleton, remove.local, remove.h.Node(limb[0])).x), 0.01f);
        HumanFixTwist(remove.h.m_Human, remove.local, remove.scratch, limb[0], limb[1], math::float1(0.0f));
        EXPECT_NEAR(kinetra::skeleton::SkeletonGetDoF(remove.h.m_Skeleton, remove.local, remove.h.Node(limb[0])).x, 0.0f, 2e-3f);
        // The local rotation of the bottom does change here; it is the global orientation that has
        // to survive the top's loss of twist.
        EXPECT_NEAR(RotationMatchD(remove.After()[(size_t)remove.h.Node(limb[1])].q, bottomBefore.q), 1.0, 1e-10);
    }
}

TEST(KinetraFullBodyIK, FixMidDoFWithoutYSwingChangesNothing)
{
    Solve s(HumanoidOptions {});
    const int32_t limbs[][2] = { { kLeftUpperArm, kLeftLowerArm }, { kRightUpperLeg, kRightLowerLeg } };
    for (const auto& limb : limbs)
    {
        // Muscles give the elbows and knees no Y swing.
        const xform top = s.local->m_X[s.h.Node(limb[0])], middle = s.local->m_X[s.h.Node(limb[1])];
        // Dropping a swing that is already 0 returns the same middle rotation, so the turn passed
        // on to the top is the identity and both local rotations should come back unchanged.
        HumanFixMidDoF(s.h.m_Human, s.local, s.scratch, limb[0], limb[1]);
        EXPECT_NEAR(RotationMatchD(ToImathQuat(s.local->m_X[s.h.Node(limb[0])].q), ToImathQuat(top.q)), 1.0, 1e-10) << BoneName((uint32_t)limb[0]);
        EXPECT_NEAR(RotationMatchD(ToImathQuat(s.local->m_X[s.h.Node(limb[1])].q), ToImathQuat(middle.q)), 1.0, 1e-10) << BoneName((uint32_t)limb[1]);
    }
}
}
}
