// The state machine and layer steps on rigs of a generic avatar (floats, an integer, positions,
// rotations, a scale), its root motion variant and the synthetic humanoid: one table of layer
// behaviours, each checked against a double-precision reference that samples the clips the clip
// records name at their times and blends them by the records' weights, or against a rig that
// differs by one thing; and evaluation over many frames without any allocation.
#include "Runtime/kinetra/animation/avatarevaluation.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/kinetra/animation/allocationLogTestUtility.h"
#include "Runtime/kinetra/animation/avatarTestFixture.h"
#include "Runtime/kinetra/animation/motionoutput.h"
#include "Runtime/kinetra/human/humanpose.h"

namespace avatartest
{
namespace
{
using kinetra::animation::ClipInfo;
using kinetra::animation::kNoStateMachine;
using kinetra::animation::MotionOutput;

// The clips of the tests: the generic ones, then the humanoid's.
enum TestClipID : uint32_t
{
    // Ids are no indices: a clip record's m_ClipIndex counts into the rig's clips, and a test that
    // wants one of these ids goes back through spec.id. The humanoid's start at 20 so that the two
    // sets can't overlap.
    kClipA = 1,
    kClipB,
    kClipC,
    kClipBodyOnly,
    kClipArmOnly,
    kClipStill,
    kClipSprite27,
    kClipSpriteMinusHalf,
    kClipSpriteOutsideTable,
    kClipLong,
    kClipWalk = 20,
    kClipStand,
    kClipStandStill,
};

// Muscles the humanoid's still clip holds, and where.
const int32_t kHeldSpineMuscle = 3;
// An index into a pose's m_DoFArray, counted from the start of the left leg's muscles; the
// additive case reads the same element back.
const int32_t kHeldLegMuscle = (int32_t)kinetra::human::kLeftLegDoFStart + 3;

std::vector<ClipSpec> GenericClips()
{
    // The edits below go by position: clips[4] has to stay the arm-only clip and the last element
    // the long one, so a new clip belongs between those two.
    std::vector<ClipSpec> clips = { GenericClip(kClipA, 0.0, 1.0), GenericClip(kClipB, 1.3, 2.0), GenericClip(kClipC, 2.1, 3.2),
        GenericClip(kClipBodyOnly, 0.7, 1.0, true, false), GenericClip(kClipArmOnly, 2.9, 1.0, false, true), StillGenericClip(kClipStill),
        GenericClip(kClipSprite27, 0.4, 2.7), GenericClip(kClipSpriteMinusHalf, 0.4, -0.5), GenericClip(kClipSpriteOutsideTable, 0.4, 9.0),
        GenericClip(kClipLong, 0.9) };
    // Lengths of 1 s, and the long clip's of 3 s.
    clips.back().stopTime = 3.0f;
    // The arm-only clip lacks the floats and the sprite too, but for the weight.
    clips[4].values[kSpeedValue].lanes.clear();
    // Empty lanes mean "not animated": SampleClip then returns false, and a layer playing this
    // clip leaves the sprite of the layers below it as it was.
    clips[4].values[kSpriteValue].lanes.clear();
    return clips;
}

// The walk, standing, and standing still: muscles held away from rest, values held.
std::vector<ClipSpec> HumanoidClips()
{
    // Held values are deliberately away from those of the walk. As an additive layer the clip must
    // add nothing, since it never leaves its first frame; were it to override instead, 0.9 and 0.5
    // would show up in the output.
    ClipSpec still = HumanoidClip(kClipStandStill, false);
    still.heldMuscles = { { kHeldSpineMuscle, 0.5 }, { kHeldLegMuscle, -0.3 } };
    still.values[kWeightValue].lanes = { Constant(0.9) };
    still.values[kPropPositionValue].lanes = { Constant(0.3), Constant(-0.2), Constant(0.1) };
    still.values[kPropRotationValue].lanes = RotationCurves(Constant(0.4), Constant(0.2));
    return { HumanoidClip(kClipWalk, true), HumanoidClip(kClipStand, false), still };
}

std::vector<ClipSpec> ClipsFor(AvatarKind kind) { return kind == kHumanoidAvatar ? HumanoidClips() : GenericClips(); }

// A clip's value at a clip time, the default where it does not animate it; an integer is picked
// from the remap table (stride 4) and is unset outside it.
bool SampleClip(const RigClip& clip, uint32_t type, size_t value, double time, const Lanes& fallback, Lanes& sample)
{
    // Returns whether the clip writes the value, which is not the same as having a sample: on
    // false the sample still holds the default, and the caller blends that in at the clip's
    // weight.
    const ValueCurves& curves = clip.spec.values[value];
    sample = fallback;
    if (curves.lanes.empty())
        return false;
    // A constant curve is read at time 0 whatever the clip time, so its function need not cope
    // with other times.
    for (size_t lane = 0; lane < curves.lanes.size(); ++lane)
        sample.v[lane] = curves.lanes[lane](curves.constant ? 0.0 : time);
    // A position or a scale takes its fourth lane from the default, since its curves describe
    // three; a rotation keeps its sampled w.
    if (type == kinetra::kQuaternionType || type == kinetra::kPositionType || type == kinetra::kScaleType)
        sample.v[3] = type == kinetra::kQuaternionType ? sample.v[3] : fallback.v[3];
    if (type == kinetra::kIntType)
    {
        // Truncation goes towards zero, so 2.7 picks entry 2 and -0.5 becomes -0, which is not
        // below 0 and picks entry 0. Rounding down would give -1 and thus the default.
        const double index = std::trunc(sample.v[0]);
        if (index < 0 || index >= (double)clip.remap.size())
        {
            // Outside the table the clip counts as not writing the integer at all, so a layer with
            // no other writer passes the lower layer's value on.
            sample = fallback;
            return false;
        }
        sample.v[0] = clip.remap[(size_t)index];
    }
    return true;
}

double Dot(const Lanes& a, const Lanes& b) { return a.v[0] * b.v[0] + a.v[1] * b.v[1] + a.v[2] * b.v[2] + a.v[3] * b.v[3]; }

// The length must not be zero: the division would turn the lanes into NaN, and a comparison
// against NaN fails.
Lanes Normalized(Lanes q)
{
    const double length = std::sqrt(Dot(q, q));
    for (double& lane : q.v)
        lane /= length;
    return q;
}

// The blend of a layer's states by their weights, the defaults filling what they miss.
Lanes BlendStates(uint32_t type, const std::vector<Lanes>& samples, const std::vector<double>& weights, const Lanes& defaults)
{
    // Weights that sum to less than 1 leave the rest to the defaults: 0.3 and 0.5 bring them in at
    // 0.2. A sum above 1 is neither scaled down nor given defaults, as for a destination at full
    // weight during a transition.
    double weightSum = 0.0;
    for (double w : weights)
        weightSum += w;
    // Copies, because the defaults may be appended as one more input; the integer branch goes on
    // using the plain samples and weights.
    std::vector<Lanes> inputs = samples;
    std::vector<double> inputWeights = weights;
    if (weightSum < 1.0)
    {
        inputs.push_back(defaults);
        inputWeights.push_back(1.0 - weightSum);
    }
    Lanes result;
    if (type == kinetra::kIntType)
    {
        // An integer can't be mixed, so the heaviest state wins, and the first one among equals
        // because the comparison is strict. The defaults take no part: one state at 0.2 still
        // gives its own integer. There must be at least one sample.
        size_t heaviest = 0;
        for (size_t k = 1; k < weights.size(); ++k)
            if (weights[k] > weights[heaviest])
                heaviest = k;
        return samples[heaviest];
    }
    if (type == kinetra::kScaleType)
    {
        // Scales blend as a weighted product of magnitudes, not as a sum: 2 and 8 at 0.5 each give
        // 2^0.5 * 8^0.5 = 4 where a sum would give 5. The sign is dropped by fabs.
        for (int lane = 0; lane < 3; ++lane)
        {
            double product = 1.0;
            for (size_t k = 0; k < inputs.size(); ++k)
                product *= std::pow(std::fabs(inputs[k].v[lane]), inputWeights[k]);
            result.v[lane] = product;
        }
        return result;
    }
    // Input order matters for rotations: the sign of each is chosen against the sum of those
    // before it, so the samples must come in the order of the clip records, with the defaults
    // last.
    for (size_t k = 0; k < inputs.size(); ++k)
    {
        // Rotations add on the running sum's side of the sphere.
        const double w = type == kinetra::kQuaternionType && Dot(result, inputs[k]) < 0.0 ? -inputWeights[k] : inputWeights[k];
        for (int lane = 0; lane < 4; ++lane)
            result.v[lane] += w * inputs[k].v[lane];
    }
    // A weighted sum of unit quaternions is shorter than 1 unless they agree, hence the
    // normalisation; other types are returned as summed.
    return type == kinetra::kQuaternionType ? Normalized(result) : result;
}

// An override layer of the weight over the base.
Lanes OverrideLayer(uint32_t type, const Lanes& base, const Lanes& layer, double weight)
{
    // Full weight returns the layer's value as it is, without passing through the arithmetic
    // below; layer 0 takes this way, as its weight is 1.
    if (weight >= 1.0)
        return layer;
    Lanes result;
    // The integer switches over strictly above 0.5, so a layer of exactly 0.5 keeps the base.
    if (type == kinetra::kIntType)
        return weight > 0.5 ? layer : base;
    if (type == kinetra::kScaleType)
    {
        // The same weighted product as between states: a layer of 4 at 0.5 over a base of 1 gives
        // 2.
        for (int lane = 0; lane < 3; ++lane)
            result.v[lane] = std::pow(std::fabs(layer.v[lane]), weight) * std::pow(std::fabs(base.v[lane]), 1.0 - weight);
        return result;
    }
    // A quaternion and its negative are the same rotation, so the layer is flipped onto the base's
    // side first; otherwise the blend would take the long way round or come close to zero length.
    const double side = type == kinetra::kQuaternionType && Dot(base, layer) < 0.0 ? -1.0 : 1.0;
    // Written as base plus a weighted difference: base 2, layer 6 and weight 0.25 give 3.
    for (int lane = 0; lane < 4; ++lane)
        result.v[lane] = base.v[lane] + (side * layer.v[lane] - base.v[lane]) * weight;
    return type == kinetra::kQuaternionType ? Normalized(result) : result;
}

// Every value of the output in double precision from the clip records alone: per layer the
// clips it played at their times, blended by their weights, layered in order.
std::vector<Lanes> ReferenceValues(AvatarRig& rig)
{
    // Call it right after the rig's Frame: the clip records, the layer weights and the automatic
    // weights it reads are those of the frame just evaluated.
    const size_t count = rig.m_ValueSpecs.size();
    std::vector<Lanes> defaults(count);
    // The defaults serve twice: as the result where no layer writes a value, and as the filler
    // where a clip or the weights fall short.
    for (size_t v = 0; v < count; ++v)
        defaults[v] = ReadLanes(rig, *rig.m_Defaults, v);
    std::vector<Lanes> out = defaults;
    std::vector<bool> untouched(count, true);
    const std::vector<ClipInfo> infos = rig.ClipInfos();
    for (uint32_t l = 0; l < rig.m_Controller->m_LayerCount; ++l)
    {
        const kinetra::animation::LayerConstant& layer = *rig.m_Controller->m_LayerArray[l];
        if (layer.m_StateMachineIndex == kNoStateMachine)
            continue;
        EXPECT_NE(layer.m_LayerBlendingMode, kinetra::animation::kLayerBlendingModeAdditive) << "the reference layers by override only";
        // Layer 0 counts fully whatever its stored weight. A later layer has its own weight
        // multiplied by the automatic weight its state machine holds for the layer's motion set:
        // 0.6 and 0.5 make 0.3.
        const double weight = l == 0 ? 1.0
                                     : rig.m_ControllerMemory->m_LayerWeights[l] *
                rig.MachineMemory(layer.m_StateMachineIndex).m_MotionSetAutoWeightArray[layer.m_StateMachineMotionSetIndex];
        for (size_t v = 0; v < count; ++v)
        {
            const uint32_t type = rig.m_ValueSpecs[v].type;
            std::vector<Lanes> samples;
            std::vector<double> weights;
            // Gathered per value, not per layer, because the clips of one layer may animate
            // different values.
            bool written = false;
            for (const ClipInfo& info : infos)
            {
                // The records of the layers share one list, so those of the others are passed
                // over.
                if (info.m_LayerIndex != (int32_t)l)
                    continue;
                Lanes sample;
                // SampleClip has to stand left of the ||: the other way round it would be skipped
                // once a clip had written the value, and the remaining samples would be left
                // unset.
                written = SampleClip(rig.m_Clips[(size_t)info.m_ClipIndex], type, v, info.m_Time, defaults[v], sample) || written;
                // The sample goes in even if the clip does not animate the value. It is the
                // default then and takes its weight, so a clip at 0.4 without the value pulls the
                // result 0.4 of the way to the default.
                samples.push_back(sample);
                weights.push_back(info.m_Weight);
            }
            // With no writer among the layer's clips the layer is passed over for this value;
            // blending anyway would pull what lies below towards the defaults.
            if (!written)
                continue;
            out[v] = OverrideLayer(type, untouched[v] ? defaults[v] : out[v], BlendStates(type, samples, weights, defaults[v]), weight);
            untouched[v] = false;
        }
    }
    return out;
}

void ExpectValuesNear(AvatarRig& rig, const std::vector<Lanes>& expected, double tolerance)
{
    for (size_t v = 0; v < expected.size(); ++v)
    {
        const uint32_t type = rig.m_ValueSpecs[v].type;
        Lanes actual = ReadLanes(rig, rig.Output(), v);
        // The output's rotation may be of another length than 1, so it is brought to the
        // reference's. The sign is not evened out: the reference must reach the same side of the
        // sphere as the code under test.
        if (type == kinetra::kQuaternionType)
            actual = Normalized(actual);
        // The comparison stops at the type's own number of lanes, so the unused lanes of a
        // position or a scale go unchecked here.
        const int lanes = (int)LaneCount(type);
        for (int lane = 0; lane < lanes; ++lane)
            EXPECT_NEAR(actual.v[lane], expected[v].v[lane], tolerance) << "value " << v << " lane " << lane;
    }
}

void ExpectXformNear(const xform& actual, const xform& expected, float tolerance)
{
    // Indexes from x over four adjacent floats, w included. Rotations compare lane by lane, so a
    // negated but equal rotation counts as different.
    for (int lane = 0; lane < 4; ++lane)
    {
        EXPECT_NEAR((&actual.t.x)[lane], (&expected.t.x)[lane], tolerance) << "t lane " << lane;
        EXPECT_NEAR((&actual.q.x)[lane], (&expected.q.x)[lane], tolerance) << "q lane " << lane;
        EXPECT_NEAR((&actual.s.x)[lane], (&expected.s.x)[lane], tolerance) << "s lane " << lane;
    }
}

// The first clip of a layer or of an avatar kind.
uint32_t MainClip(AvatarKind kind) { return kind == kHumanoidAvatar ? kClipWalk : kClipA; }
// For the generic avatars the second clip animates only part of the values, so a layer playing it
// shows both the overridden values and those passed through from layer 0.
uint32_t SecondClip(AvatarKind kind) { return kind == kHumanoidAvatar ? kClipStand : kClipArmOnly; }

// Two layers on machines of their own, each of one state of one clip.
ControllerSpec TwoLayerController(uint32_t first, uint32_t second, float secondWeight)
{
    ControllerSpec spec;
    spec.machines.resize(2);
    spec.machines[0].states.resize(1);
    // The outer list goes by motion set, the inner one by the leaves of the blend: { { a } } is
    // one set with one clip, { { a, b, c } } one set blending three, { {} } one set without
    // motion.
    spec.machines[0].states[0].motionSets = { { first } };
    spec.machines[1].states.resize(1);
    spec.machines[1].states[0].motionSets = { { second } };
    spec.layers.resize(2);
    // Layer 1 has to name its machine, or it would not play the second clip; layer 0 stays on the
    // spec's default.
    spec.layers[1].machine = 1;
    spec.layers[1].weight = secondWeight;
    return spec;
}

struct LayerCase
{
    const char* name;
    std::vector<AvatarKind> avatars;
    // Called once for each kind in avatars and given that kind, so that one case can choose its
    // clips and checks by it.
    std::function<void(AvatarKind)> run;
};

const LayerCase kLayerCases[] = {
    { "values follow the reference of the clip records over a blend, a transition and a second layer",
        { kGenericAvatar, kHumanoidAvatar },
        [](AvatarKind kind) {
            // At 0.6 the second layer lets part of layer 0 through, and it lies above 0.5, where
            // an integer would switch to the layer.
            ControllerSpec spec = TwoLayerController(MainClip(kind), SecondClip(kind), 0.6f);
            if (kind == kGenericAvatar)
            {
                // A blend of three clips, then an exit into a clip of the body alone.
                spec.machines[0].states.resize(2);
                spec.machines[0].states[0].motionSets = { { kClipA, kClipB, kClipC } };
                // The first number is the destination state. This transition needs no trigger, so
                // the case gets from the blend through the transition to the lone clip by running
                // alone.
                spec.machines[0].states[0].transitions = { TransitionSpec { 1, 0.4f, 0.7f } };
                spec.machines[0].states[1].motionSets = { { kClipBodyOnly } };
            }
            AvatarRig rig(kind, ClipsFor(kind), spec);
            // Counts the frames that put a real blend to the test; without it the case would also
            // pass if layer 0 played a single clip throughout.
            int compared = 0;
            for (int frame = 0; frame < 150; ++frame)
            {
                // The parameter swings between 0 and 1 with a period of about 126 frames (2 pi /
                // 0.05), so 150 frames cover a full sweep.
                rig.SetBlend(0.5f + 0.5f * std::sin(0.05f * (float)frame));
                rig.Frame(kFrame);
                SCOPED_TRACE(testing::Message() << "frame " << frame);
                ExpectValuesNear(rig, ReferenceValues(rig), 2e-4);
                // Layer 1 accounts for one record, so more than two in all means at least two on
                // layer 0.
                compared += rig.m_ControllerWorkspace->m_ClipInfoCount > 2 ? 1 : 0;
            }
            if (kind == kGenericAvatar)
            {
                EXPECT_GT(compared, 30) << "frames with a blend of several states on layer 0";
                // Values that drive parameters reach them.
                EXPECT_EQ(rig.m_ControllerMemory->m_Values->m_FloatValues[rig.ParameterSlot(kSpeedParameter)], rig.Output().m_FloatValues[kSpeedValue]);
            }
        } },
    { "a layer without state machine contributes nothing and no clip records",
        { kGenericAvatar, kGenericRootMotionAvatar, kHumanoidAvatar },
        [](AvatarKind kind) {
            ControllerSpec spec = TwoLayerController(MainClip(kind), SecondClip(kind), 1.0f);
            // Just the layer loses its machine. It keeps its weight of 1 and the controller keeps
            // the second machine, so whatever differs from the single-layer rig must come from the
            // layer itself.
            spec.layers[1].machine = kNoStateMachine;
            AvatarRig rig(kind, ClipsFor(kind), spec);
            AvatarRig alone(kind, ClipsFor(kind), SingleClipController(MainClip(kind)));
            for (int frame = 0; frame < 20; ++frame)
            {
                rig.Frame(kFrame);
                alone.Frame(kFrame);
                for (const ClipInfo& info : rig.ClipInfos())
                    EXPECT_EQ(info.m_LayerIndex, 0);
                ExpectSameOutputs(rig, alone);
            }
        } },
    { "layer 0 without a state clears the motion and both poses; a later layer of weight 0 leaves them",
        { kGenericRootMotionAvatar, kHumanoidAvatar },
        [](AvatarKind kind) {
            for (float secondWeight : { 0.0f, 0.5f })
            {
                SCOPED_TRACE(testing::Message() << "layer 1 of weight " << secondWeight);
                ControllerSpec spec = TwoLayerController(MainClip(kind), MainClip(kind), secondWeight);
                // One motion set with no leaf: the state machine still runs, but layer 0 has no
                // state to take a motion or a pose from.
                spec.machines[0].states[0].motionSets = { {} };
                AvatarRig rig(kind, ClipsFor(kind), spec);
                MotionOutput& motion = *rig.m_Output->m_MotionOutput;
                // The outputs are filled with values no clip put there, since clearing can't be
                // told from leaving alone if they start out clear.
                motion.m_DX.t = float4(9, 9, 9, 0);
                motion.m_GravityWeight = 0.5f;
                // An avatar that isn't humanoid may have no poses, hence the null checks around
                // them.
                kinetra::human::HumanPose* poses[2] = { rig.m_Output->m_HumanPoseOutput, rig.m_Output->m_HumanPoseBaseOutput };
                for (kinetra::human::HumanPose* pose : poses)
                    if (pose != nullptr)
                    {
                        pose->m_RootX.t = float4(1, 2, 3, 0);
                        pose->m_DoFArray[7] = 0.7f;
                    }
                rig.Frame(kFrame);
                // One flag checks both ways: at weight 0 the outputs must be exactly clear, at 0.5
                // they must not be, which shows that layer 1 does reach them.
                const bool untouched = secondWeight == 0.0f;
                EXPECT_EQ(IsIdentity(motion.m_DX) && IsIdentity(motion.m_MotionX) && motion.m_GravityWeight == 0.0f, untouched);
                for (kinetra::human::HumanPose* pose : poses)
                    if (pose != nullptr)
                    {
                        // A freshly constructed pose is what a cleared one is compared with.
                        kinetra::human::HumanPose cleared;
                        EXPECT_EQ(humantest::SameHumanPose(*pose, cleared), untouched);
                    }
            }
        } },
    { "a transition on layer 1 from a state without motion of layer 0 gives the destination its full weight at once",
        { kGenericAvatar },
        [](AvatarKind kind) {
            ControllerSpec spec;
            spec.machines.resize(1);
            spec.machines[0].motionSetCount = 2;
            spec.machines[0].states.resize(2);
            // State 0 has nothing in set 0, which layer 0 plays, but clip B in set 1, which layer
            // 1 plays. Both layers follow the same machine, so they go through the same
            // transition.
            spec.machines[0].states[0].motionSets = { {}, { kClipB } };
            spec.machines[0].states[0].transitions = { TransitionSpec { 1, 0.5f, -1.0f, true } };
            spec.machines[0].states[1].motionSets = { { kClipA }, { kClipC } };
            spec.layers.resize(2);
            spec.layers[1].motionSet = 1;
            AvatarRig rig(kind, ClipsFor(kind), spec);
            rig.Frames(3, kFrame);
            rig.Go();
            for (int frame = 0; frame < 12; ++frame)
            {
                rig.Frame(kFrame);
                // The transition's progress as the machine reported it for this frame, so the
                // expected weights need no timing of their own.
                const float blend = rig.m_ControllerWorkspace->m_StateMachineOutput[0]->m_BlendFactor;
                for (const ClipInfo& info : rig.ClipInfos())
                {
                    const uint32_t id = rig.m_Clips[(size_t)info.m_ClipIndex].spec.id;
                    // At a blend of 0.25, layer 0 has clip A at 0.25 and layer 1 has clip B at
                    // 0.75 but clip C at 1 already. Layer 1's weights then sum to 1.75, not to 1.
                    const float expected = info.m_LayerIndex == 0 ? blend : id == kClipC ? 1.0f : 1.0f - blend;
                    EXPECT_FLOAT_EQ(info.m_Weight, expected) << "clip " << id << " on layer " << info.m_LayerIndex;
                }
            }
            // The loop has to end inside the transition; past it, the weights above would say
            // nothing about the case.
            EXPECT_TRUE(rig.MachineMemory(0).m_InTransition);
        } },
    { "a synchronised layer takes part in the timing only with m_SyncedLayerAffectsTiming",
        { kGenericAvatar },
        [](AvatarKind kind) {
            for (bool affectsTiming : { false, true })
            {
                SCOPED_TRACE(affectsTiming ? "affects timing" : "does not affect timing");
                ControllerSpec spec;
                spec.machines.resize(1);
                spec.machines[0].motionSetCount = 2;
                spec.machines[0].states.resize(1);
                // One state, two motion sets of different length: layer 0 plays the 1 s clip, and
                // layer 1 the 3 s clip on the same machine.
                spec.machines[0].states[0].motionSets = { { kClipA }, { kClipLong } };
                spec.layers.resize(2);
                spec.layers[1].motionSet = 1;
                spec.layers[1].weight = 0.6f;
                spec.layers[1].syncedLayerAffectsTiming = affectsTiming;
                AvatarRig rig(kind, ClipsFor(kind), spec);
                rig.Frame(kFrame);
                // The array goes by motion set, and layer 1 plays set 1. With 0.6 the state lasts
                // 0.4 * 1 s + 0.6 * 3 s = 2.2 s; with 0 the first layer's clip alone sets the
                // length, 1 s.
                EXPECT_FLOAT_EQ(rig.m_ControllerWorkspace->m_MotionSetTimingWeightArray[1], affectsTiming ? 0.6f : 0.0f);
                // Clips of 1 s and 3 s.
                EXPECT_NEAR(rig.MachineMemory(0).m_StateMemoryArray[0]->m_Duration, affectsTiming ? 0.4f + 1.8f : 1.0f, 1e-5);
            }
        } },
    { "an integer curve value picks its remap table entry at the truncated value times the stride, the default outside the table",
        { kGenericAvatar },
        [](AvatarKind kind) {
            // 2.7 truncates to 2, and times the stride of 4 that is byte 8, the third integer, 12.
            // -0.5 truncates to 0 and gives the first, 10. 9.0 lies past the table, so the default
            // 7 stays.
            const struct
            {
                uint32_t clip;
                int32_t expected;
            } rows[] = { { kClipSprite27, 12 }, { kClipSpriteMinusHalf, 10 }, { kClipSpriteOutsideTable, 7 } };
            for (const auto& row : rows)
            {
                SCOPED_TRACE(testing::Message() << "clip " << row.clip);
                AvatarRig rig(kind, ClipsFor(kind), SingleClipController(row.clip));
                rig.Frame(kFrame);
                EXPECT_EQ(rig.Output().m_IntValues[0], row.expected);
            }
        } },
    { "a leaf whose index lies past its layer's slots is skipped",
        { kGenericAvatar },
        [](AvatarKind kind) {
            ControllerSpec spec = SingleClipController(kClipA);
            // Two leaves in one set, of which the reduced slot count below leaves room for the
            // first.
            spec.machines[0].states[0].motionSets = { { kClipA, kClipB } };
            AvatarRig rig(kind, ClipsFor(kind), spec);
            rig.SetBlend(0.5f);
            // A binding layer that made fewer slots than the machine has leaves.
            rig.m_Set->m_ClipPerLayer[0] = 1;
            rig.Frame(kFrame);
            // An assertion rather than an expectation, because the next line reads the first
            // record.
            ASSERT_EQ(rig.m_ControllerWorkspace->m_ClipInfoCount, 1u);
            EXPECT_EQ(rig.ClipInfos()[0].m_ClipIndex, 0);
        } },
    { "an additive layer over a clip that does not move adds nothing",
        { kGenericAvatar, kHumanoidAvatar },
        [](AvatarKind kind) {
            const bool humanoid = kind == kHumanoidAvatar;
            ControllerSpec spec = TwoLayerController(MainClip(kind), humanoid ? kClipStandStill : kClipStill, 1.0f);
            // Additive layers contribute a clip's difference from its first frame, which for a
            // still clip is nothing, even at the full weight of 1.
            spec.layers[1].additive = true;
            AvatarRig rig(kind, ClipsFor(kind), spec);
            AvatarRig alone(kind, ClipsFor(kind), SingleClipController(MainClip(kind)));
            for (int frame = 0; frame < 10; ++frame)
            {
                rig.Frame(kFrame);
                alone.Frame(kFrame);
                // The expected values come from the rig without the layer, not from
                // ReferenceValues, which handles override layers only.
                std::vector<Lanes> expected;
                for (size_t v = 0; v < alone.m_ValueSpecs.size(); ++v)
                    expected.push_back(ReadLanes(alone, alone.Output(), v));
                ExpectValuesNear(rig, expected, 1e-6);
                if (!humanoid)
                    continue;
                // The still clip's muscles, root and goals, less those of its first frame, add nothing either.
                const kinetra::human::HumanPose& layered = *rig.m_Output->m_HumanPoseOutput;
                const kinetra::human::HumanPose& single = *alone.m_Output->m_HumanPoseOutput;
                for (int32_t m = 0; m < (int32_t)kinetra::human::kLastDoF; ++m)
                    EXPECT_NEAR(layered.m_DoFArray[m], single.m_DoFArray[m], 1e-6f) << "muscle " << m;
                ExpectXformNear(layered.m_RootX, single.m_RootX, 1e-5f);
                for (int32_t goal = 0; goal < kinetra::human::kLastGoal; ++goal)
                    ExpectXformNear(layered.m_GoalArray[goal].m_X, single.m_GoalArray[goal].m_X, 1e-5f);
            }
            // The still clip itself is far from those values.
            if (humanoid)
            {
                // Agreement with the other rig would prove little if the still clip happened to
                // hold the same values, so they must also lie well away from the held ones.
                EXPECT_GT(std::fabs(rig.Output().m_FloatValues[kWeightValue] - 0.9f), 0.1f);
                EXPECT_GT(std::fabs(rig.m_Output->m_HumanPoseOutput->m_DoFArray[kHeldSpineMuscle] - 0.5f), 0.1f);
                EXPECT_GT(std::fabs(rig.m_Output->m_HumanPoseOutput->m_DoFArray[kHeldLegMuscle] + 0.3f), 0.1f);
                // The checks below belong to the generic still clip, whose weight value and scale
                // the humanoid's does not share.
                return;
            }
            EXPECT_GT(std::fabs(rig.Output().m_FloatValues[kWeightValue] - 5.0f), 1.0f);
            // Its scale's differences divide by its first frame's scale, w lane included.
            EXPECT_EQ(rig.Output().m_ScaleValues[0].w, 1.0f);
        } },
    { "a reversed leaf's clip record has its time below its previous time while time advances",
        { kGenericAvatar, kHumanoidAvatar },
        [](AvatarKind kind) {
            ControllerSpec spec = SingleClipController(MainClip(kind));
            spec.machines[0].states[0].speed = -1.0f;
            AvatarRig rig(kind, ClipsFor(kind), spec);
            const kinetra::animation::ClipMuscleConstant& clip = *rig.ClipWithID(MainClip(kind)).clip->m_Constant;
            // Used to turn the state's normalised progress into clip time. After n frames the
            // expected time comes to the stop time less n * kFrame.
            const double length = clip.m_StopTime - clip.m_StartTime;
            // The frames must stay within a single pass through the clip: on a wrap the time would
            // jump back to the end and lie above the previous one.
            for (int frame = 1; frame <= 20; ++frame)
            {
                rig.Frame(kFrame);
                ASSERT_EQ(rig.m_ControllerWorkspace->m_ClipInfoCount, 1u);
                const ClipInfo info = rig.ClipInfos()[0];
                EXPECT_TRUE(info.m_Reverse);
                EXPECT_LT(info.m_Time, info.m_PreviousTime) << "frame " << frame;
                // The state's time runs forwards through the clip's length, the clip backwards from its end.
                EXPECT_NEAR(info.m_Time, clip.m_StartTime + length * (1.0 - frame * kFrame / length), 1e-4) << "frame " << frame;
            }
        } },
    { "with m_FirstEval set the motion is not shifted by the pivot, and still feet give a pivot weight of 0.5",
        { kHumanoidAvatar },
        [](AvatarKind kind) {
            AvatarRig walk(kind, ClipsFor(kind), SingleClipController(kClipWalk));
            const MotionOutput& motion = *walk.m_Output->m_MotionOutput;
            // The layer's motion before the pivot is applied; the difference between it and the
            // output's motion is the shift under test.
            const MotionOutput& layerMotion = *walk.m_ControllerWorkspace->m_LayerBlendingState.m_MotionBlending;
            // Far from the feet on purpose, so that a shift applied in the first frame could not
            // go unnoticed.
            walk.m_Memory->m_Pivot = float4(5.0f, 0.0f, 5.0f, 0.0f);
            walk.Frame(kFrame);
            // Compared bit by bit: without a shift the motion is passed on unchanged, not merely
            // nearly so.
            EXPECT_EQ(memcmp(&motion.m_DX, &layerMotion.m_DX, sizeof(xform)), 0);
            // Once cleared, the pivot of the last frame, moved here by a known offset, pulls the
            // motion by its horizontal offset.
            for (int frame = 0; frame < 5; ++frame)
            {
                walk.m_Memory->m_Pivot += float4(0.3f, 0.2f, -0.1f, 0.0f);
                // Pivot and weight are copied before the frame, which reads them and then stores
                // those of the new frame in the same memory.
                const float4 pivot = walk.m_Memory->m_Pivot;
                const float weight = walk.m_Memory->m_PivotWeight;
                walk.Frame(kFrame);
                // The weight runs from the left foot at 0 to the right foot at 1, so this is the
                // gap between the stored pivot and where it lies between the feet's previous
                // positions.
                float4 shift = pivot - math::lerp(motion.m_PrevLeftFootX.t, motion.m_PrevRightFootX.t, math::float1(weight));
                // The height is dropped before the rotation into the motion's frame, so the 0.2
                // added to the pivot's y must not show up.
                shift.y = 0.0f;
                const float4 expected = layerMotion.m_DX.t + math::quatMulVec(layerMotion.m_DX.q, shift * layerMotion.m_DX.s);
                for (int lane = 0; lane < 3; ++lane)
                    EXPECT_NEAR((&motion.m_DX.t.x)[lane], (&expected.x)[lane], 1e-5f);
                // The added offset is about 0.32 long horizontally, so a missing shift would fall
                // well short of 0.1 and be caught here.
                EXPECT_GT((float)math::length3(motion.m_DX.t - layerMotion.m_DX.t), 0.1f);
            }

            AvatarRig stand(kind, ClipsFor(kind), SingleClipController(kClipStand));
            // Starts away from 0.5, so that the weight checked below has to come from the frame
            // and can't be left over.
            stand.m_Memory->m_PivotWeight = 0.2f;
            stand.Frame(kFrame);
            EXPECT_NEAR(stand.m_Workspace->m_LeftFootSpeedT, 0.0f, 1e-4f);
            EXPECT_NEAR(stand.m_Workspace->m_RightFootSpeedT, 0.0f, 1e-4f);
            EXPECT_NEAR(stand.m_Memory->m_PivotWeight, 0.5f, 1e-4f);
        } },
    { "generic root motion: the bone's values become relative to the motion",
        { kGenericRootMotionAvatar },
        [](AvatarKind kind) {
            AvatarRig rig(kind, ClipsFor(kind), SingleClipController(kClipA));
            const RigClip& clip = rig.ClipWithID(kClipA);
            for (int frame = 0; frame < 10; ++frame)
            {
                rig.Frame(kFrame);
                // The clip is sampled at the time its record names, so the check does not depend
                // on how the state machine arrived at it.
                const double time = rig.ClipInfos()[0].m_Time;
                Lanes position, rotation;
                SampleClip(clip, kinetra::kPositionType, kBodyPositionValue, time, Lanes(), position);
                SampleClip(clip, kinetra::kQuaternionType, kBodyRotationValue, time, Lanes(), rotation);
                // Curves interpolated lane by lane need not give a unit quaternion, so the
                // rotation is normalised before it goes into a transform.
                const xform body(float4((float)position.v[0], (float)position.v[1], (float)position.v[2], 0.0f),
                    math::quatNormalize(float4((float)rotation.v[0], (float)rotation.v[1], (float)rotation.v[2], (float)rotation.v[3])), math::unitScale());
                // The inverse of the motion times the bone's sampled transform: applying the
                // motion to the output's value gives back what the clip holds.
                const xform expected = math::invMul(rig.m_Output->m_MotionOutput->m_MotionX, body);
                const float4 actualT = rig.Output().m_PositionValues[0];
                const float4 actualQ = math::quatNormalize(rig.Output().m_QuaternionValues[0]);
                for (int lane = 0; lane < 3; ++lane)
                    EXPECT_NEAR((&actualT.x)[lane], (&expected.t.x)[lane], 1e-4f);
                for (int lane = 0; lane < 4; ++lane)
                    EXPECT_NEAR((&actualQ.x)[lane], (&expected.q.x)[lane], 1e-4f);
                // Were the motion the identity, the relative values would equal the clip's own and
                // the checks above would pass without any conversion.
                EXPECT_FALSE(IsIdentity(rig.m_Output->m_MotionOutput->m_MotionX));
            }
        } },
    { "an interrupted transition of layer 0 blends from its own last result, whatever later layers did",
        { kGenericAvatar },
        [](AvatarKind kind) {
            // The exit transition is interrupted by the trigger's, which comes before it.
            ControllerSpec spec = TwoLayerController(kClipA, kClipArmOnly, 0.5f);
            spec.machines[0].states.resize(3);
            // Order is priority: the triggered transition comes first, so it can interrupt the
            // other one while that is running. With the two swapped the case would meet no
            // interruption.
            spec.machines[0].states[0].transitions = { TransitionSpec { 2, 0.5f, -1.0f, true }, TransitionSpec { 1, 0.8f, 0.2f } };
            spec.machines[0].states[1].motionSets = { { kClipB } };
            spec.machines[0].states[2].motionSets = { { kClipC } };
            // The same controller with layer 1 silenced, so that its output is layer 0's result,
            // which can't be read from the first rig directly.
            ControllerSpec silent = spec;
            silent.layers[1].weight = 0.0f;
            AvatarRig rig(kind, ClipsFor(kind), spec);
            AvatarRig alone(kind, ClipsFor(kind), silent);
            int interrupted = 0;
            for (int frame = 0; frame < 40; ++frame)
            {
                // Both rigs must be triggered in the same frame, or their state machines would
                // drift apart and the comparison mean nothing.
                if (frame == 20)
                {
                    rig.Go();
                    alone.Go();
                }
                rig.Frame(kFrame);
                alone.Frame(kFrame);
                if (!rig.MachineMemory(0).m_InInterruptedTransition)
                    continue;
                ++interrupted;
                // Layer 1 overrides half of the weight and the arm: what remains is layer 0's.
                const ValueArray& layer1 = *rig.m_ControllerWorkspace->m_LayerBlendingState.m_DynamicValuesBlending;
                // At weight 0.5 the output is (base + layer) / 2, so the base is twice the output
                // less the layer: base 2 and layer 6 give 4, and 2 * 4 - 6 = 2. The workspace's
                // blending state is that of the last layer evaluated, layer 1.
                EXPECT_NEAR(2.0f * rig.Output().m_FloatValues[kWeightValue] - layer1.m_FloatValues[kWeightValue], alone.Output().m_FloatValues[kWeightValue], 1e-5f);
                const float4 arm = rig.Output().m_PositionValues[1] * math::float1(2.0f) - layer1.m_PositionValues[1];
                for (int lane = 0; lane < 3; ++lane)
                    EXPECT_NEAR((&arm.x)[lane], (&alone.Output().m_PositionValues[1].x)[lane], 1e-5f);
            }
            // Frames outside the interruption are skipped, so without this count the case could
            // pass having compared none.
            EXPECT_GT(interrupted, 5);
        } },
    { "a state machine that no owning layer plays gets no jump request of another layer's",
        { kGenericAvatar },
        [](AvatarKind kind) {
            ControllerSpec spec = TwoLayerController(kClipA, kClipB, 1.0f);
            // The machine has two motion sets, but its one layer plays set 1. Set 0 has no layer,
            // so there is no owner whose jump request the machine could take.
            spec.machines[1].motionSetCount = 2;
            spec.machines[1].states.resize(2);
            spec.machines[1].states[0].motionSets = { {}, { kClipB } };
            spec.machines[1].states[0].transitions = { TransitionSpec { 1, 0.2f, 0.5f } };
            spec.machines[1].states[1].motionSets = { {}, { kClipC } };
            spec.layers[1].motionSet = 1;
            AvatarRig rig(kind, ClipsFor(kind), spec);
            const kinetra::statemachine::GotoStateInfo request { 1234, 0.75f, 0.1f, 0.2f, 0.3f };
            // Slot 0 belongs to layer 0, which plays the other machine; machine 1 must not fall
            // back on it.
            rig.m_Input->m_GotoStateInfos[0] = request;
            // Long enough for machine 1 to go through its own transition, which shows that it
            // still runs without an owning layer.
            rig.Frames(60, kFrame);
            EXPECT_EQ(rig.MachineMemory(1).m_CurrentStateIndex, 1u);
            EXPECT_EQ(memcmp(&rig.m_Input->m_GotoStateInfos[0], &request, sizeof(request)), 0);
            EXPECT_EQ(rig.MachineMemory(0).m_CurrentStateIndex, 0u);
        } },
};

// A failed assertion inside a case returns from that case's function alone, so the remaining cases
// still run; the trace names the case and the avatar kind.
TEST(KinetraAvatarLayers, LayerEvaluation)
{
    for (const LayerCase& c : kLayerCases)
        for (AvatarKind kind : c.avatars)
        {
            SCOPED_TRACE(testing::Message() << c.name << ", " << AvatarKindName(kind));
            c.run(kind);
        }
}


// Three counts must stand still: the requests to the rig's own allocator, the engine's allocation
// count, and the log, which also sees memory taken and given back within one frame.
TEST(KinetraAvatarLayers, EvaluationAllocatesNothing)
{
    for (AvatarKind kind : { kGenericAvatar, kGenericRootMotionAvatar, kHumanoidAvatar })
        for (uint32_t layers = 1; layers <= 3; ++layers)
        {
            SCOPED_TRACE(testing::Message() << AvatarKindName(kind) << ", " << layers << " layers");
            // Each layer a machine of a blend and a clip with transitions both ways.
            ControllerSpec spec;
            for (uint32_t l = 0; l < layers; ++l)
            {
                MachineSpec machine;
                machine.states.resize(2);
                machine.states[0].motionSets = { kind == kHumanoidAvatar ? std::vector<uint32_t> { kClipWalk, kClipStand }
                                                                        : std::vector<uint32_t> { kClipA, kClipB, kClipC } };
                machine.states[0].transitions = { TransitionSpec { 1, 0.3f, 0.6f } };
                machine.states[1].motionSets = { { MainClip(kind) } };
                // The way back needs the trigger, so a machine stays in state 1 until Go and the
                // blend is not left and re-entered by itself.
                machine.states[1].transitions = { TransitionSpec { 0, 0.3f, -1.0f, true } };
                spec.machines.push_back(machine);
                LayerSpec layer;
                layer.machine = l;
                layer.weight = 0.7f;
                // The third layer is the additive one, so that path is exercised only by the rigs
                // with three layers.
                layer.additive = l == 2;
                spec.layers.push_back(layer);
            }
            AvatarRig rig(kind, ClipsFor(kind), spec);
            // The counts are taken after two frames, so allocations of those first frames would
            // not be held against the ones that follow.
            rig.Frames(2, kFrame);
            const size_t requests = rig.m_Allocator.RequestCount();
            const int engineCount = EngineAllocationCount();
            {
                // What this test reads does see an allocation of the engine's, also one given back.
                AllocationLog log;
                void* probe = malloc_internal(16, 16, kMemAnimation, kAllocateOptionNone, __FILE__, __LINE__);
                EXPECT_EQ(EngineAllocationCount(), engineCount + 1);
                EXPECT_EQ(log.Count(), 1);
                // Freeing brings the engine's count back to engineCount, the value the frame loop
                // below compares with.
                free_alloc_internal(probe, kMemAnimation);
            }
            int framesWithAllocations = 0;
            int loggedAllocations = 0;
            {
                AllocationLog log;
                for (int frame = 0; frame < 300; ++frame)
                {
                    // Ramps from 0 to 0.98 over 50 frames and starts again, so the blend's weights
                    // change from frame to frame.
                    rig.SetBlend((float)(frame % 50) / 50.0f);
                    // Fires in frames 45, 135 and 225, so the triggered transition gets its turns
                    // amid the untriggered ones.
                    if (frame % 90 == 45)
                        rig.Go();
                    rig.Frame(kFrame);
                    // The conditional takes the whole || as its condition, so a frame adds 1 at
                    // most, even when both counts have changed.
                    framesWithAllocations += rig.m_Allocator.RequestCount() != requests || EngineAllocationCount() != engineCount ? 1 : 0;
                }
                // Read inside the scope, while the log still exists.
                loggedAllocations = log.Count();
            }
            EXPECT_EQ(framesWithAllocations, 0);
            EXPECT_EQ(loggedAllocations, 0);
            EXPECT_EQ(rig.m_Allocator.RequestCount(), requests);
        }
}

// Instances share the constants read-only and nothing else: four on threads of their own give the
// values one gives alone.
TEST(KinetraAvatarLayers, InstancesOfSharedConstantsEvaluateOnThreadsAsAlone)
{
    for (AvatarKind kind : { kGenericRootMotionAvatar, kHumanoidAvatar })
    {
        SCOPED_TRACE(AvatarKindName(kind));
        ControllerSpec spec = TwoLayerController(MainClip(kind), SecondClip(kind), 0.5f);
        spec.machines[0].states[0].motionSets = { kind == kHumanoidAvatar ? std::vector<uint32_t> { kClipWalk, kClipStand }
                                                                         : std::vector<uint32_t> { kClipA, kClipB, kClipC } };
        AvatarRig rig(kind, ClipsFor(kind), spec);
        const int kFrames = 100;
        // Everything the lambda changes belongs to the instance passed in; from the rig it takes
        // the binding and a parameter's slot, which the threads merely read.
        const auto run = [&rig](kinetra_test::AvatarInstance& instance) {
            // The parameter lives in the instance's controller memory, so it has to be set for
            // each of them, or the blends would differ in their input.
            instance.m_ControllerMemory->m_Values->m_FloatValues[rig.ParameterSlot(kBlendParameter)] = 0.3f;
            for (int frame = 0; frame < kFrames; ++frame)
                instance.Frame(rig.m_Binding, kFrame);
        };
        // One allocator per instance, so the threads share none. They are declared before the
        // instances and thus destroyed after them, which keeps the memory alive as long as its
        // users.
        kinetra::memory::ChainedAllocator blocks[5] = { kinetra::memory::ChainedAllocator(1 << 16), kinetra::memory::ChainedAllocator(1 << 16),
            kinetra::memory::ChainedAllocator(1 << 16), kinetra::memory::ChainedAllocator(1 << 16), kinetra::memory::ChainedAllocator(1 << 16) };
        kinetra_test::AvatarInstance instances[5];
        for (int i = 0; i < 5; ++i)
            ASSERT_TRUE(instances[i].Create(rig.m_Binding, blocks[i]));
        // The instance to compare with runs to its end on this thread before the others start.
        run(instances[4]);
        std::vector<std::thread> threads;
        // The index is captured by value: the loop changes i while earlier threads may still be
        // starting, so a reference could lead two of them to the same instance.
        for (int i = 0; i < 4; ++i)
            threads.emplace_back([&run, &instances, i] { run(instances[i]); });
        // Joining has to come before the outputs are read, and before the vector goes: destroying
        // a thread that is still joinable ends the program.
        for (std::thread& thread : threads)
            thread.join();
        const ValueArray& alone = *instances[4].m_Output->m_DynamicValuesOutput;
        for (int i = 0; i < 4; ++i)
        {
            const ValueArray& threaded = *instances[i].m_Output->m_DynamicValuesOutput;
            // Equal bits, no tolerance: the same code on the same input must give the same floats,
            // so any difference points to state shared between instances.
            EXPECT_EQ(memcmp(threaded.m_FloatValues.Get(), alone.m_FloatValues.Get(), alone.m_FloatCount * sizeof(float)), 0);
            EXPECT_EQ(memcmp(threaded.m_PositionValues.Get(), alone.m_PositionValues.Get(), alone.m_PositionCount * sizeof(float4)), 0);
            EXPECT_EQ(memcmp(threaded.m_QuaternionValues.Get(), alone.m_QuaternionValues.Get(), alone.m_QuaternionCount * sizeof(float4)), 0);
            EXPECT_EQ(memcmp(&instances[i].m_Output->m_MotionOutput->m_DX, &instances[4].m_Output->m_MotionOutput->m_DX, sizeof(xform)), 0);
        }
    }
}
}
}
