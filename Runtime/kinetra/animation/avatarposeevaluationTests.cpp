// Tests of the avatar's root motion, retargeting, IK and end steps, one at a time on the rigs of
// the avatar fixture, and of a humanoid's whole frame in the caller's order.
#include "Runtime/kinetra/animation/avatarposeevaluation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "Runtime/kinetra/animation/allocationLogTestUtility.h"
#include "Runtime/kinetra/animation/avatarTestFixture.h"
#include "Runtime/kinetra/animation/motionoutput.h"
#include "Runtime/kinetra/human/humanRetargetTestUtility.h"
#include "Runtime/kinetra/human/humanpose.h"
#include "Runtime/kinetra/human/humanretarget.h"
#include "Runtime/kinetra/skeleton/skeletonpose.h"

namespace avatartest
{
namespace posesteps
{
using namespace kinetra::animation;
using kinetra::human::HumanPose;

// The motion sets in Layers refer to clips by these numbers, and Clips builds the clips under the
// same ones.
const uint32_t kWalk = 40, kStand = 41;

// Describes a controller of count layers, the first at weight 1 and the others at 0.5. The first
// machine has one state, which plays either the walk alone or a freeform blend tree with the
// leaves walk, stand, walk.
ControllerSpec Layers(uint32_t count, bool blendTree)
{
    ControllerSpec spec;
    spec.machines.resize(1);
    spec.machines[0].states.resize(1);
    spec.machines[0].states[0].motionSets = { blendTree ? std::vector<uint32_t> { kWalk, kStand, kWalk } : std::vector<uint32_t> { kWalk } };
    spec.machines[0].states[0].freeform = blendTree;
    for (uint32_t l = 0; l < count; ++l)
    {
        LayerSpec layer;
        layer.weight = l == 0 ? 1.0f : 0.5f;
        spec.layers.push_back(layer);
    }
    if (count > 1)
    {
        // The second layer plays the standing clip over the walk.
        MachineSpec second;
        second.states.resize(1);
        second.states[0].motionSets = { { kStand } };
        spec.machines.push_back(second);
        // Index 1 is the machine just added behind machines[0]. A third or later layer would keep
        // the default machine of its LayerSpec.
        spec.layers[1].machine = 1;
    }
    return spec;
}

std::vector<ClipSpec> Clips() { return { HumanoidClip(kWalk, true), HumanoidClip(kStand, false) }; }

// A humanoid rig with the pose steps bound to its own records. A test can change the input, the
// poses or the memory between two steps and see what the next step makes of them.
struct HumanoidRig
{
    AvatarRig rig;
    explicit HumanoidRig(uint32_t layers, bool blendTree = false) : rig(kHumanoidAvatar, Clips(), Layers(layers, blendTree)) {}
    kinetra::human::Human* Human() { return rig.m_Humanoid->m_Human; }
    HumanPose& Out() { return *rig.m_Output->m_HumanPoseOutput; }
    HumanPose& Base() { return *rig.m_Output->m_HumanPoseBaseOutput; }
    void Retarget() { EvaluateAvatarRetarget(rig.m_Avatar, rig.m_Input, rig.m_Output, rig.m_Memory, rig.m_Workspace, rig.m_Controller); }
    void IK() { EvaluateAvatarIK(rig.m_Avatar, rig.m_Input, rig.m_Output, rig.m_Memory, rig.m_Workspace, rig.m_Controller); }
    void End() { EvaluateAvatarEnd(rig.m_Avatar, rig.m_Input, rig.m_Output, rig.m_Memory, rig.m_Workspace, rig.m_Controller); }
    // The local pose RetargetTo makes of these poses, for comparison.
    std::vector<math::xform> RetargetedBy(const HumanPose& base, const HumanPose* full)
    {
        // The expected pose is built in poses of its own and a local HumanPose, so the rig's
        // output and workspace stay untouched for the step under test. It reads the rig's current
        // m_AvatarX, so that transform must not change between this call and Retarget.
        kinetra::skeleton::SkeletonPose* local = kinetra::skeleton::CreateSkeletonPose(rig.m_Skeleton, rig.m_ConstantAllocator);
        kinetra::skeleton::SkeletonPose* global = kinetra::skeleton::CreateSkeletonPose(rig.m_Skeleton, rig.m_ConstantAllocator);
        HumanPose out;
        kinetra::human::RetargetTo(Human(), &base, full, rig.m_Memory->m_AvatarX, &out, local, global);
        return skeletontest::PoseSnapshot(local);
    }
    // Base and all-layers poses that differ in their muscles.
    void PosesApart()
    {
        for (int32_t m = 0; m < kinetra::human::kLastDoF; ++m)
        {
            // Muscle 0 gets 0 in the base pose and -0.4 in the all-layers pose. With the two poses
            // apart, a retarget that picks the wrong one gives a visibly different result.
            Base().m_DoFArray[m] = 0.3f * std::sin((float)m);
            Out().m_DoFArray[m] = -0.4f * std::cos((float)m);
        }
    }
};

// Compares bytes rather than using a tolerance: both sides come from RetargetTo with equal inputs,
// so even the last bit has to agree.
void ExpectSamePose(const kinetra::skeleton::SkeletonPose* pose, const std::vector<math::xform>& expected)
{
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(skeletontest::SameBytes(pose->m_X[i], expected[i])) << "node " << i;
}

// A foot goal from the last foot transform under a speed limit (units per second).
struct FootCase
{
    // Empty in the rows of the Steps table, where the row's own name is already traced.
    const char* name;
    // How far the goal lies from the last foot along the world's z axis; moved is the part of it
    // that the foot should cover.
    float distance;
    float deltaTime;
    float limit;
    float moved;
    // The goal turned about the vertical from the foot, the turning speed limit (radians per
    // second) and how far the foot turns.
    float angle = 0.0f;
    // A row that leaves out the three turning values tests translation alone: the goal has the
    // foot's rotation and the expected turn is 0.
    float limitQ = 0.0f;
    float turned = 0.0f;
};

// Places the left foot's goal at a known distance and angle from the remembered foot, runs
// SetIKOnFeet once and measures how much of each the goal still has. Everything else that could
// move the foot is switched off first.
void RunFoot(const FootCase& c)
{
    SCOPED_TRACE(c.name);
    HumanoidRig h(1);
    h.rig.Frames(2, kFrame);
    // Without this the sideways offset added at the end of SetIKOnFeet would be measured as
    // movement.
    h.Human()->m_FeetSpacing = 0.0f;
    h.rig.m_Input->m_StabilizeFeet = true;
    h.rig.m_Input->m_DeltaTime = c.deltaTime;
    // With the flag set, SetIKOnFeet would skip the speed limit and leave the goal where it is.
    h.rig.m_Memory->m_FirstEval = false;
    // The character stands still: only the foot's own speed counts.
    h.rig.m_Memory->m_AvatarX = math::xform();
    // Equal transforms in memory and workspace make the character's speed 0 in translation and
    // rotation, so the limits are exactly c.limit and c.limitQ.
    h.rig.m_Workspace->m_AvatarX = math::xform();
    // The foot is turned about the vertical, so a movement that is not rotated into the foot's
    // frame and back would show up in x, which is checked below.
    const math::xform foot(math::float4(0.1f, 0.2f, 0.3f, 0.0f), math::quatNormalize(math::float4(0.0f, 0.3f, 0.0f, 1.0f)), math::unitScale());
    h.rig.m_Memory->m_LeftFootX = foot;
    h.rig.m_Workspace->m_LeftFootSpeedT = c.limit;
    h.rig.m_Workspace->m_LeftFootSpeedQ = c.limitQ;
    kinetra::human::HumanGoal& goal = h.Out().m_GoalArray[kinetra::human::kLeftFootGoal];
    goal.m_X = foot;
    goal.m_X.t += math::float4(0.0f, 0.0f, c.distance, 0.0f);
    // A rotation by c.angle about the y axis, multiplied on the right so that it is relative to
    // the foot. For 0.5 the factor is (0, sin 0.25, 0, cos 0.25).
    goal.m_X.q = math::quatMul(foot.q, math::float4(0.0f, std::sin(0.5f * c.angle), 0.0f, std::cos(0.5f * c.angle)));
    SetIKOnFeet(true, *h.rig.m_Avatar, *h.rig.m_Input, *h.rig.m_Memory, *h.rig.m_Workspace, *h.rig.m_Output);
    EXPECT_NEAR(goal.m_X.t.z - foot.t.z, c.moved, 1e-6f);
    EXPECT_NEAR(goal.m_X.t.x, foot.t.x, 1e-6f);
    const math::float4 turn = math::quatMul(math::quatConj(foot.q), goal.m_X.q);
    // Undoes the construction above: the rotation left between the foot and the limited goal, read
    // back as an angle about y.
    EXPECT_NEAR(2.0f * std::atan2(turn.y, turn.w), c.turned, 1e-4f);
    EXPECT_EQ(goal.m_WeightT, 1.0f);
    EXPECT_EQ(goal.m_WeightR, 1.0f);
    // Rows with a distance or an angle of 0, or a delta time of 0, would yield NaN here if a
    // division by them were not guarded.
    EXPECT_TRUE(skeletontest::IsFinite(goal.m_X.t) && skeletontest::IsFinite(goal.m_X.q));
}

TEST(KinetraAvatarPoseSteps, Steps)
{
    // Each row builds its own rig, so the rows share no state and their order does not matter. The
    // row's name is traced, and so appears with a failure.
    const struct
    {
        const char* name;
        std::function<void()> run;
    } cases[] = {
        { "a generic avatar without root motion bone keeps its transform",
            [] {
                // This avatar takes the early return of EvaluateAvatarX. The transform is set
                // before the frame runs, so it has to survive both the frame and the extra call.
                AvatarRig rig(kGenericAvatar, { StillGenericClip(1) }, SingleClipController(1));
                const math::xform before(math::float4(1, 2, 3, 0), math::quatNormalize(math::float4(0, 1, 0, 1)), math::unitScale());
                rig.m_Memory->m_AvatarX = before;
                rig.Frame(kFrame);
                EvaluateAvatarX(rig.m_Avatar, rig.m_Input, rig.m_Output, rig.m_Memory, rig.m_Workspace);
                EXPECT_TRUE(skeletontest::SameBytes(rig.m_Memory->m_AvatarX, before));
            } },
        { "a humanoid of scale 2 moved by (1, 0, 0) moves by (2, 0, 0)",
            [] {
                HumanoidRig h(1);
                h.Human()->m_Scale = 2.0f;
                h.rig.m_Output->m_MotionOutput->m_DX = math::xform(math::float4(1, 0, 0, 0), math::quatIdentity(), math::unitScale());
                EvaluateAvatarX(h.rig.m_Avatar, h.rig.m_Input, h.rig.m_Output, h.rig.m_Memory, h.rig.m_Workspace);
                // A tolerance of 0 is possible because 1 times 2 is exact in floating point.
                skeletontest::ExpectFloat4Near(h.rig.m_Memory->m_AvatarX.t, math::float4(2, 0, 0, 0), 0.0f);
                EXPECT_TRUE(skeletontest::SameFloat4(h.rig.m_Memory->m_AvatarX.q, math::quatIdentity()));
            } },
        { "one layer: no full pose",
            [] {
                HumanoidRig h(1);
                h.rig.Frames(2, kFrame);
                h.PosesApart();
                // The expectation comes first, since Retarget overwrites the output pose. With one
                // layer the differing all-layers pose must have no influence, hence the null.
                const std::vector<math::xform> expected = h.RetargetedBy(h.Base(), nullptr);
                h.Retarget();
                ExpectSamePose(h.rig.m_Workspace->m_BodySkeletonPoseWs, expected);
            } },
        { "two layers: the all-layers pose is the full pose",
            [] {
                HumanoidRig h(2);
                h.rig.Frames(2, kFrame);
                h.PosesApart();
                // Kept as a copy because it stands for the pose as it was before the step. The
                // step itself has to make such a copy too, as it reads and writes the same output
                // pose.
                const HumanPose full = h.Out();
                const std::vector<math::xform> expected = h.RetargetedBy(h.Base(), &full);
                h.Retarget();
                ExpectSamePose(h.rig.m_Workspace->m_BodySkeletonPoseWs, expected);
            } },
        { "layers affect the mass centre: the all-layers pose replaces the base pose first",
            [] {
                HumanoidRig h(2);
                h.rig.Frames(2, kFrame);
                h.PosesApart();
                h.rig.m_Input->m_LayersAffectMassCenter = true;
                // The copy is still needed after Retarget has overwritten the output pose: the
                // loop at the end compares the base pose's muscles with it.
                const HumanPose all = h.Out();
                // The all-layers pose serves as the base and the full pose is null although there
                // are two layers, so the flag takes precedence over the layer count.
                const std::vector<math::xform> expected = h.RetargetedBy(all, nullptr);
                h.Retarget();
                ExpectSamePose(h.rig.m_Workspace->m_BodySkeletonPoseWs, expected);
                for (int32_t m = 0; m < kinetra::human::kLastDoF; ++m)
                    EXPECT_EQ(h.Base().m_DoFArray[m], all.m_DoFArray[m]);
            } },
        { "feet: 0.05 in 0.1 s under 0.3 per second moves 0.03", [] { RunFoot({ "", 0.05f, 0.1f, 0.3f, 0.03f }); } },
        { "feet: a limit of 0.08 counts as 0", [] { RunFoot({ "", 0.05f, 0.1f, 0.08f, 0.0f }); } },
        { "feet: a limit of 1.5 counts as 3", [] { RunFoot({ "", 0.25f, 0.1f, 1.5f, 0.25f }); } },
        { "feet: a limit of 1.0 is not doubled", [] { RunFoot({ "", 0.25f, 0.1f, 1.0f, 0.1f }); } },
        { "feet: a delta time of 0 keeps the last foot", [] { RunFoot({ "", 0.05f, 0.0f, 0.3f, 0.0f, 0.5f, 3.0f, 0.0f }); } },
        { "feet: a turn of 0.5 in 0.1 s under 1.5 per second turns 0.15", [] { RunFoot({ "", 0.0f, 0.1f, 0.0f, 0.0f, 0.5f, 1.5f, 0.15f }); } },
        { "feet: a turning limit below 10 degrees counts as 0", [] { RunFoot({ "", 0.0f, 0.1f, 0.0f, 0.0f, 0.5f, 0.17f, 0.0f }); } },
        { "feet: a turning limit above 100 degrees counts twice", [] { RunFoot({ "", 0.0f, 0.1f, 0.0f, 0.0f, 0.5f, 2.0f, 0.4f }); } },
        { "feet: the spacing offset is horizontal",
            [] {
                HumanoidRig h(1);
                h.rig.Frames(2, kFrame);
                h.Human()->m_FeetSpacing = 0.1f;
                for (bool left : { true, false })
                {
                    // Goals 0 and 1 are the left and the right foot.
                    kinetra::human::HumanGoal& goal = h.Out().m_GoalArray[left ? 0 : 1];
                    // Tilted, so that the offset across the foot would point up and down.
                    goal.m_X.q = math::quatNormalize(math::float4(0.5f, 0.2f, 0.4f, 0.7f));
                    const math::float4 before = goal.m_X.t;
                    SetIKOnFeet(left, *h.rig.m_Avatar, *h.rig.m_Input, *h.rig.m_Memory, *h.rig.m_Workspace, *h.rig.m_Output);
                    // Exact equality holds because the offset's y is set to 0, not merely made
                    // small. The length check after it makes sure that a horizontal offset was
                    // really added.
                    EXPECT_EQ(goal.m_X.t.y, before.y);
                    EXPECT_GT((float)math::length3(goal.m_X.t - before), 0.01f);
                }
            } },
        { "IK clears every weight",
            [] {
                HumanoidRig h(1);
                h.rig.Frames(2, kFrame);
                h.Retarget();
                // Weights above 0 make AnyIKWeight true, so the clearing is checked after a real
                // solve and not just on the path that skips it.
                h.Out().m_LookAtWeight = math::float4(0.5f, 0.5f, 0.5f, 0.5f);
                h.Out().m_LookAtPosition = math::float4(0, 1.6f, 1, 0);
                for (kinetra::human::HumanGoal& goal : h.Out().m_GoalArray)
                    goal.m_WeightT = goal.m_WeightR = 0.5f;
                h.IK();
                EXPECT_TRUE(skeletontest::SameFloat4(h.Out().m_LookAtWeight, math::float4(0, 0, 0, 0)));
                for (const kinetra::human::HumanGoal& goal : h.Out().m_GoalArray)
                    EXPECT_TRUE(goal.m_WeightT == 0.0f && goal.m_WeightR == 0.0f);
                // Clearing touches the weights alone: the goal's transform stays and is what the
                // memory keeps for the next frame.
                EXPECT_TRUE(skeletontest::SameBytes(h.rig.m_Memory->m_LeftFootX, h.Out().m_GoalArray[0].m_X));
            } },
        { "the end pose: the reference pose, the avatar transform at the root, the hips where they were",
            [] {
                HumanoidRig h(1);
                h.rig.Frames(2, kFrame);
                // Away from the origin and turned, so that hips left under the wrong parent would
                // land somewhere else in the world.
                h.rig.m_Memory->m_AvatarX = math::xform(math::float4(1, 0, 2, 0), math::quatNormalize(math::float4(0, 0.4f, 0, 1)), math::unitScale());
                h.Retarget();
                h.IK();
                h.End();
                const kinetra::skeleton::SkeletonPose* out = h.rig.m_Output->m_SkeletonPoseOutput;
                EXPECT_TRUE(skeletontest::SameBytes(out->m_X[0], h.rig.m_Memory->m_AvatarX));
                // Where the body poses put the hips in the world.
                const std::vector<humantest::GlobalD> body = humantest::ForwardKinematics(h.rig.m_Skeleton, h.rig.m_Workspace->m_BodySkeletonPoseWs);
                const std::vector<humantest::GlobalD> world = humantest::ForwardKinematics(h.rig.m_Skeleton, out);
                // One index serves both lists because this rig uses the same skeleton for the
                // human and for the avatar.
                const size_t hips = (size_t)h.Human()->m_HumanBoneIndex[kinetra::human::kHips];
                EXPECT_NEAR((world[hips].t - body[hips].t).length(), 0.0, 1e-5);
                EXPECT_NEAR(humantest::RotationMatchD(world[hips].q, body[hips].q), 1.0, 1e-10);
                // A node that no bone maps to keeps its reference transform.
                const int32_t prop = h.rig.m_Humanoid->NodeNamed("HeadTop");
                EXPECT_TRUE(skeletontest::SameBytes(out->m_X[prop], h.rig.m_ReferencePose->m_X[prop]));
            } },
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        row.run();
    }
}

// The caller's frame: the first job, root motion, retargeting, IK and end, then an IK pass for
// each layer that asks for one, a script setting goals before it.
void CallerFrame(HumanoidRig& h, float deltaTime, const std::function<void(int32_t layer)>& script)
{
    // Runs the steps in the order they depend on each other: the state machines and layers produce
    // the poses and the motion, the root motion moves the character, and retargeting reads the
    // moved transform. IK and end then turn the body pose into the output.
    AvatarRig& r = h.rig;
    r.m_Input->m_DeltaTime = deltaTime;
    EvaluateAvatarSM(r.m_Avatar, r.m_Input, r.m_Output, r.m_Memory, r.m_Workspace, r.m_Controller);
    EvaluateAvatarLayers(&r.m_Binding, r.m_Input, r.m_Output, r.m_Memory, r.m_Workspace, r.m_SetMemory);
    EvaluateAvatarX(r.m_Avatar, r.m_Input, r.m_Output, r.m_Memory, r.m_Workspace);
    h.Retarget();
    h.IK();
    h.End();
    for (uint32_t layer = 0; layer < r.m_Controller->m_LayerCount; ++layer)
    {
        if (!r.m_Controller->m_LayerArray[layer]->m_IKPass)
            continue;
        // The IK step before this has cleared all weights, so the pass applies just what the
        // script sets now. End has to follow each pass, since it is the step that carries the body
        // pose into the output skeleton.
        script((int32_t)layer);
        h.IK();
        h.End();
    }
    r.m_Memory->m_FirstEval = false;
}

TEST(KinetraAvatarPoseSteps, AHumanoidFrameInTheCallersOrder)
{
    // Two layers and a blend tree, so that the frame goes through the full-pose copy in the
    // retarget step and through blending by parameter.
    HumanoidRig h(2, true);
    // Where each foot is to go this frame, relative to where the animation puts it.
    const math::float4 lift(0.0f, 0.06f, 0.03f, 0.0f);
    math::float4 footGoal[2];
    bool degenerate = false;
    // Made once: a std::function made from the lambda at every call would allocate.
    const std::function<void(int32_t)> script = [&](int32_t layer) {
        HumanPose& pose = h.Out();
        if (layer == 0)
            for (int32_t foot = 0; foot < 2; ++foot)
            {
                kinetra::human::HumanGoal& goal = pose.m_GoalArray[foot];
                // Remembered outside the script and replaced every frame, so after the loops it
                // holds the goals of the last frame, which the feet are measured against.
                footGoal[foot] = goal.m_X.t + lift;
                goal.m_X.t = footGoal[foot];
                goal.m_WeightT = 1.0f;
            }
        if (layer == 1 && degenerate)
        {
            // A look target on the head, a hand goal on its shoulder.
            const std::vector<humantest::GlobalD> body = humantest::ForwardKinematics(h.rig.m_Skeleton, h.rig.m_Workspace->m_BodySkeletonPoseWs);
            // Looks up a bone's position in the current body pose. The look target then has no
            // distance from the head and the hand goal none from the upper arm, so a solver that
            // normalises such a direction without a check would divide by 0.
            const auto at = [&](int32_t bone) {
                const Imath::V3d& t = body[(size_t)h.Human()->m_HumanBoneIndex[bone]].t;
                return math::float4((float)t.x, (float)t.y, (float)t.z, 0.0f);
            };
            pose.m_LookAtPosition = at(kinetra::human::kHead);
            pose.m_LookAtWeight = math::float4(0.5f, 1.0f, 1.0f, 1.0f);
            pose.m_GoalArray[kinetra::human::kLeftHandGoal].m_X.t = at(kinetra::human::kLeftUpperArm);
            pose.m_GoalArray[kinetra::human::kLeftHandGoal].m_WeightT = 1.0f;
            pose.m_GoalArray[kinetra::human::kLeftHandGoal].m_WeightR = 1.0f;
        }
    };
    // Checks that every node is finite and has a unit rotation within 1e-4. An ASSERT inside the
    // lambda leaves the lambda only; the test goes on after it.
    const auto expectSound = [&](const char* when) {
        const kinetra::skeleton::SkeletonPose* out = h.rig.m_Output->m_SkeletonPoseOutput;
        for (uint32_t i = 0; i < out->m_Count; ++i)
        {
            const math::xform& x = out->m_X[i];
            ASSERT_TRUE(skeletontest::IsFinite(x.t) && skeletontest::IsFinite(x.q) && skeletontest::IsFinite(x.s)) << when << ", node " << i;
            ASSERT_NEAR((float)math::dot(x.q, x.q), 1.0f, 1e-4f) << when << ", node " << i;
        }
        ASSERT_TRUE(skeletontest::IsFinite(h.rig.m_Memory->m_AvatarX.t) && skeletontest::IsFinite(h.rig.m_Memory->m_AvatarX.q)) << when;
    };

    // Three frames run before the counters are read, so requests made on the way to a steady state
    // are not held against the measured frames.
    for (int frame = 0; frame < 3; ++frame)
        CallerFrame(h, kFrame, script);
    const size_t requests = h.rig.m_Allocator.RequestCount();
    const int engineCount = EngineAllocationCount();
    int framesWithAllocations = 0, loggedAllocations = 0;
    {
        AllocationLog log;
        for (int frame = 0; frame < 300; ++frame)
        {
            // The parameter sweeps from 0 to 59/60 and starts again, five times in 300 frames;
            // frame 90 gives 0.5.
            h.rig.SetBlend((float)(frame % 60) / 60.0f);
            CallerFrame(h, kFrame, script);
            // The counters are compared with their values before the loop, so after one allocation
            // every later frame counts as well: a single request in frame 10 gives 290. Only 0
            // says that no frame allocated.
            framesWithAllocations += h.rig.m_Allocator.RequestCount() != requests || EngineAllocationCount() != engineCount ? 1 : 0;
        }
        // Read while the log still exists. The expectations stand outside the block, so whatever
        // they allocate is not logged.
        loggedAllocations = log.Count();
    }
    EXPECT_EQ(framesWithAllocations, 0);
    EXPECT_EQ(loggedAllocations, 0);
    expectSound("after 300 frames");

    // The feet reach their goals in the world, which the output pose is placed in.
    const std::vector<humantest::GlobalD> world = humantest::ForwardKinematics(h.rig.m_Skeleton, h.rig.m_Output->m_SkeletonPoseOutput);
    for (int32_t foot = 0; foot < 2; ++foot)
    {
        const int32_t bone = foot == 0 ? kinetra::human::kLeftFoot : kinetra::human::kRightFoot;
        // The goals were set on the body pose and the feet are read from the output pose, so this
        // also checks that the end step keeps the world placement.
        EXPECT_NEAR((world[(size_t)h.Human()->m_HumanBoneIndex[bone]].t - skeletontest::ToImathVec(footGoal[foot])).length(), 0.0, 1e-4) << foot;
    }

    // The full frame with no time passing, after a normal one, so the steps have a previous state
    // to start from.
    CallerFrame(h, 0.0f, script);
    expectSound("a delta time of 0");
    // The script holds this flag by reference, so it takes its second branch from the next frame
    // on, if layer 1 has an IK pass.
    degenerate = true;
    for (int frame = 0; frame < 5; ++frame)
        CallerFrame(h, kFrame, script);
    expectSound("degenerate goals");
}
}
}
