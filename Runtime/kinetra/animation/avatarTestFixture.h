// Test support for avatar evaluation: a character rig with everything the animator would make
// for one animated object, built from a small description of its controller (state machines of
// single-leaf or blended states with transitions, layers with weights, modes and motion sets)
// and of its clips (analytic curves of clip time, cut into Hermite segments by the muscle clip
// fixture). The binding layer's part, the animation set's slots and the binding constant, is
// filled by hand here: each slot takes the clip whose ID its leaf names.
//
// The generic avatar animates two floats, an integer, the position and rotation of "Body" and the
// position, rotation and scale of "Body/Arm"; its root motion variant carries the motion on
// "Body". The humanoid is the synthetic humanoid, animating a float and its hand prop.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/kinetra/animation/avatar.h"
#include "Runtime/kinetra/animation/avatarInstanceTestUtility.h"
#include "Runtime/kinetra/animation/blendtree.h"
#include "Runtime/kinetra/animation/clipmuscleTestFixture.h"
#include "Runtime/kinetra/animation/posevalues.h"
#include "Runtime/kinetra/generic/valuearray.h"
#include "Runtime/kinetra/human/humanoidTestFixture.h"
#include "Runtime/kinetra/memory/allocatorTestUtility.h"
#include "Runtime/kinetra/statemachine/statemachine.h"

namespace avatartest
{
using kinetra::ValueArray;
using kinetra::ValueArrayConstant;
using kinetra::animation::AvatarConstant;
using kinetra::animation::ControllerConstant;
using math::float4;
using math::xform;

typedef std::function<double(double)> Curve;

// The tests' frame step.
const float kFrame = 1.0f / 60.0f;

enum AvatarKind
{
    kGenericAvatar,
    kGenericRootMotionAvatar,
    kHumanoidAvatar
};

inline const char* AvatarKindName(AvatarKind kind)
{
    return kind == kGenericAvatar ? "generic" : kind == kGenericRootMotionAvatar ? "generic with root motion" : "humanoid";
}

// The generic object's values, in layout order.
enum GenericValue
{
    kWeightValue,
    kSpeedValue,
    kSpriteValue,
    kBodyPositionValue,
    kBodyRotationValue,
    kArmPositionValue,
    kArmRotationValue,
    kArmScaleValue,
    kGenericValueCount
};
// The humanoid object's values: the float, then its prop's position and rotation.
enum HumanoidValue
{
    kPropPositionValue = 1,
    kPropRotationValue,
    kHumanoidValueCount
};

// The controller's parameters.
enum Parameter
{
    kBlendParameter,
    kGoParameter,
    kSpeedParameter,
    kParameterCount
};
inline uint32_t ParameterID(int32_t parameter) { return 0xC0DE0 + (uint32_t)parameter; }

inline uint32_t LaneCount(uint32_t type)
{
    return type == kinetra::kPositionType || type == kinetra::kScaleType ? 3 : type == kinetra::kQuaternionType ? 4 : 1;
}

// One value of the object's layout: its type, name ID, and the avatar node of a transform value.
struct ValueSpec
{
    uint32_t type;
    uint32_t id;
    int32_t node;
};

// The curves of one value in a clip, one per lane; none for a value the clip does not animate.
// Constant curves go to the clip's constant part, with their value at time 0.
struct ValueCurves
{
    std::vector<Curve> lanes;
    bool constant = false;
};

struct ClipSpec
{
    uint32_t id = 0;
    // By value of the layout.
    std::vector<ValueCurves> values;
    // Generic motion curves (a walk along x turning slowly), the humanoid walk, or a humanoid
    // standing still with no motion.
    bool motion = false;
    bool walk = false;
    bool stand = false;
    // Muscles a standing clip holds away from 0: (muscle, value).
    std::vector<std::pair<int32_t, double> > heldMuscles;
    float startTime = 0.0f;
    float stopTime = 1.0f;
    bool loop = true;
};

inline Curve Constant(double value)
{
    return [value](double) { return value; };
}

// A rotation's four lanes from a yaw and a pitch of clip time.
inline std::vector<Curve> RotationCurves(const Curve& yaw, const Curve& pitch)
{
    std::vector<Curve> lanes;
    for (size_t lane = 0; lane < 4; ++lane)
        lanes.push_back([yaw, pitch, lane](double t) { return clipmuscletest::YawPitch(yaw(t), pitch(t))[lane]; });
    return lanes;
}

// A clip of the generic object animating every value (the arm and body where asked) on curves
// shifted by the phase, and the integer sprite's curve at a constant.
inline ClipSpec GenericClip(uint32_t id, double p, double sprite = 1.0, bool body = true, bool arm = true)
{
    ClipSpec clip;
    clip.id = id;
    clip.values.resize(kGenericValueCount);
    clip.values[kWeightValue].lanes = { [p](double t) { return 0.5 + 0.3 * std::sin(2 * t + p); } };
    clip.values[kSpeedValue].lanes = { [p](double t) { return 1.0 + 0.4 * std::cos(3 * t + p); } };
    clip.values[kSpriteValue].lanes = { Constant(sprite) };
    clip.values[kSpriteValue].constant = true;
    if (body)
    {
        clip.values[kBodyPositionValue].lanes = { [p](double t) { return 0.2 * std::sin(2 * t + p); }, [p](double t) { return 1.0 + 0.1 * std::cos(t + p); },
            [p](double t) { return 0.3 * std::sin(t + p); } };
        clip.values[kBodyRotationValue].lanes =
            RotationCurves([p](double t) { return 0.6 * std::sin(t + p); }, [p](double t) { return 0.2 * std::cos(2 * t + p); });
    }
    if (arm)
    {
        clip.values[kArmPositionValue].lanes = { [p](double t) { return 0.3 + 0.05 * std::sin(3 * t + p); }, Constant(0.4),
            [p](double t) { return 0.1 * std::cos(2 * t + p); } };
        clip.values[kArmRotationValue].lanes = RotationCurves([p](double t) { return 0.3 + 0.4 * std::sin(2 * t + p); }, Constant(0.1));
        clip.values[kArmScaleValue].lanes = { [p](double t) { return 1.0 + 0.2 * std::sin(t + p); }, [p](double t) { return 1.0 + 0.1 * std::cos(t + p); },
            Constant(1.0) };
    }
    clip.motion = true;
    return clip;
}

// A generic clip whose every value holds still, away from the defaults.
inline ClipSpec StillGenericClip(uint32_t id)
{
    ClipSpec clip;
    clip.id = id;
    clip.values.resize(kGenericValueCount);
    clip.values[kWeightValue].lanes = { Constant(5.0) };
    clip.values[kSpeedValue].lanes = { Constant(-2.0) };
    clip.values[kBodyPositionValue].lanes = { Constant(1.0), Constant(2.0), Constant(3.0) };
    clip.values[kBodyRotationValue].lanes = RotationCurves(Constant(0.5), Constant(0.0));
    clip.values[kArmPositionValue].lanes = { Constant(0.5), Constant(-0.5), Constant(0.25) };
    clip.values[kArmRotationValue].lanes = RotationCurves(Constant(-0.4), Constant(0.3));
    clip.values[kArmScaleValue].lanes = { Constant(2.0), Constant(2.0), Constant(2.0) };
    return clip;
}

// The humanoid's walk (looping between 0.5 and 1.7 s), or it standing still, with its float and
// prop animated.
inline ClipSpec HumanoidClip(uint32_t id, bool walk)
{
    ClipSpec clip;
    clip.id = id;
    clip.walk = walk;
    clip.stand = !walk;
    clip.values.resize(kHumanoidValueCount);
    clip.values[kWeightValue].lanes = { [](double t) { return 0.5 + 0.25 * std::sin(3 * t); } };
    clip.values[kPropPositionValue].lanes = { Constant(0.05), [](double t) { return 0.02 * std::sin(4 * t); }, Constant(0.0) };
    clip.values[kPropRotationValue].lanes = RotationCurves([](double t) { return 0.5 * std::sin(2 * t); }, Constant(0.0));
    if (walk)
    {
        const clipmuscletest::Walk w;
        clip.startTime = (float)w.startTime;
        clip.stopTime = (float)w.stopTime;
    }
    return clip;
}

struct TransitionSpec
{
    uint32_t destination = 0;
    // Of the source state's normalised time.
    float duration = 0.25f;
    // An exit time condition at this normalised time; none when below 0.
    float exitTime = -1.0f;
    // A condition on the trigger parameter.
    bool onGo = false;
    float offset = 0.0f;
    bool atomic = false;
};

struct StateSpec
{
    // Per motion set, the clips of its tree: one gives a leaf, several a 1D blend over the blend
    // parameter at even thresholds from 0 to 1 (a freeform cartesian blend around a circle when
    // freeform), none no tree.
    std::vector<std::vector<uint32_t> > motionSets;
    float speed = 1.0f;
    bool freeform = false;
    std::vector<TransitionSpec> transitions;
};

struct MachineSpec
{
    std::vector<StateSpec> states;
    uint32_t motionSetCount = 1;
};

struct LayerSpec
{
    // kNoStateMachine for a layer without one.
    uint32_t machine = 0;
    uint32_t motionSet = 0;
    float weight = 1.0f;
    bool additive = false;
    bool syncedLayerAffectsTiming = false;
};

struct ControllerSpec
{
    std::vector<MachineSpec> machines;
    std::vector<LayerSpec> layers;
};

// A controller of one machine of one state playing the clip, on one layer.
inline ControllerSpec SingleClipController(uint32_t clip)
{
    ControllerSpec spec;
    spec.machines.resize(1);
    spec.machines[0].states.resize(1);
    spec.machines[0].states[0].motionSets = { { clip } };
    spec.layers.resize(1);
    return spec;
}

// One clip as the rig built it, with the analytic curves of each value.
struct RigClip
{
    ClipSpec spec;
    std::unique_ptr<clipmuscletest::TestMuscleClip> clip;
    std::vector<int16_t> bindings[5];
    std::vector<int32_t> remap { 10, 11, 12, 13 };
    kinetra::animation::ClipBindings clipBindings;
};

// The five binding arrays of ClipBindings, by value type.
inline int BindingArrayOf(uint32_t type)
{
    switch (type)
    {
        case kinetra::kPositionType:
            return 0;
        case kinetra::kQuaternionType:
            return 1;
        case kinetra::kScaleType:
            return 2;
        case kinetra::kFloatType:
            return 3;
        default:
            return 4;
    }
}

// The instance's records are its own, so that a test can replace one (by a copy, say).
class AvatarRig : public kinetra_test::AvatarInstance
{
public:
    AvatarKind m_Kind;
    kinetra::memory::ChainedAllocator m_ConstantAllocator { 1 << 20 };
    // Every per-instance record comes from it, so that a test can count the calls.
    kinetra_test::BudgetAllocator m_Allocator { 1 << 30 };
    std::unique_ptr<humantest::Humanoid> m_Humanoid;
    std::vector<ValueSpec> m_ValueSpecs;
    std::vector<RigClip> m_Clips;

    kinetra::skeleton::Skeleton* m_Skeleton = nullptr;
    kinetra::skeleton::SkeletonPose* m_ReferencePose = nullptr;
    kinetra::skeleton::Skeleton* m_RootMotionChain = nullptr;
    ValueArrayConstant* m_Values = nullptr;
    ValueArray* m_Defaults = nullptr;
    std::vector<kinetra::animation::SkeletonTQSMap> m_Map;
    std::unique_ptr<bool[]> m_RootMotionLayerMask;
    ValueArrayConstant* m_Parameters = nullptr;
    ValueArray* m_ParameterDefaults = nullptr;
    ControllerConstant* m_Controller = nullptr;
    AvatarConstant* m_Avatar = nullptr;
    kinetra::animation::AnimationSet* m_Set = nullptr;
    kinetra::animation::ControllerBindingConstant m_Binding;


    AvatarRig(AvatarKind kind, const std::vector<ClipSpec>& clips, const ControllerSpec& controller) : m_Kind(kind)
    {
        kinetra::animation::InitializeMuscleClipTables();
        BuildAvatar();
        for (const ClipSpec& clip : clips)
            AddClip(clip);
        BuildController(controller);
        BuildInstance();
    }
    AvatarRig(const AvatarRig&) = delete;
    AvatarRig& operator=(const AvatarRig&) = delete;

    // One frame as the animator's first job runs it; the caller's part, clearing the first
    // evaluation flag after a completed frame, included.
    void Frame(float deltaTime) { AvatarInstance::Frame(m_Binding, deltaTime); }
    void Frames(int count, float deltaTime)
    {
        for (int i = 0; i < count; ++i)
            Frame(deltaTime);
    }

    void SetBlend(float value) { m_ControllerMemory->m_Values->m_FloatValues[ParameterSlot(kBlendParameter)] = value; }
    void Go() { m_ControllerMemory->m_Values->m_BoolValues[ParameterSlot(kGoParameter)] = true; }
    uint32_t ParameterSlot(int32_t parameter) const { return m_Parameters->m_ValueArray[parameter].m_Index; }

    const ValueArray& Output() const { return *m_Output->m_DynamicValuesOutput; }
    std::vector<kinetra::animation::ClipInfo> ClipInfos() const
    {
        return std::vector<kinetra::animation::ClipInfo>(m_ControllerWorkspace->m_ClipInfoArray,
            m_ControllerWorkspace->m_ClipInfoArray + m_ControllerWorkspace->m_ClipInfoCount);
    }
    kinetra::statemachine::StateMachineMemory& MachineMemory(uint32_t machine) { return *m_ControllerMemory->m_StateMachineMemory[machine]; }
    const RigClip& ClipWithID(uint32_t id) const
    {
        for (const RigClip& clip : m_Clips)
            if (clip.spec.id == id)
                return clip;
        ADD_FAILURE() << "no clip " << id;
        return m_Clips.front();
    }
    // Where a value of the layout lives in its typed array.
    uint32_t Slot(int32_t value) const { return m_Values->m_ValueArray[value].m_Index; }

private:
    void BuildAvatar()
    {
        using namespace kinetra;
        if (m_Kind == kHumanoidAvatar)
        {
            m_Humanoid = std::make_unique<humantest::Humanoid>();
            m_Skeleton = m_Humanoid->m_Skeleton;
            m_ReferencePose = m_Humanoid->m_LocalRest;
            const int32_t prop = m_Humanoid->NodeNamed("RightHandProp");
            const uint32_t propID = m_Skeleton->m_ID[prop];
            m_ValueSpecs = { { kFloatType, 0xF10A7, -1 }, { kPositionType, propID, prop }, { kQuaternionType, propID, prop } };
        }
        else
        {
            // Root, "Body", "Body/Arm", "Body/Arm/Hand".
            m_Skeleton = skeleton::CreateSkeleton(4, 0, m_ConstantAllocator);
            const char* const paths[] = { "", "Body", "Body/Arm", "Body/Arm/Hand" };
            for (int32_t i = 0; i < 4; ++i)
            {
                m_Skeleton->m_Node[i].m_ParentId = i - 1;
                m_Skeleton->m_ID[i] = humantest::PathID(paths[i]);
            }
            m_ReferencePose = skeleton::CreateSkeletonPose(m_Skeleton, m_ConstantAllocator);
            m_ReferencePose->m_X[1].t = float4(0.0f, 1.0f, 0.0f, 0.0f);
            m_ReferencePose->m_X[2] = xform(float4(0.3f, 0.4f, 0.0f, 0.0f), math::quatNormalize(float4(0.0f, 0.1f, 0.0f, 1.0f)), math::unitScale());
            m_ReferencePose->m_X[3].t = float4(0.2f, 0.0f, 0.0f, 0.0f);
            const uint32_t body = m_Skeleton->m_ID[1], arm = m_Skeleton->m_ID[2];
            m_ValueSpecs = { { kFloatType, 0xF10A7, -1 }, { kFloatType, 0x5BEED, -1 }, { kIntType, 0x5B417E, -1 }, { kPositionType, body, 1 },
                { kQuaternionType, body, 1 }, { kPositionType, arm, 2 }, { kQuaternionType, arm, 2 }, { kScaleType, arm, 2 } };
            if (m_Kind == kGenericRootMotionAvatar)
            {
                m_RootMotionChain = skeleton::CreateSkeleton(2, 0, m_ConstantAllocator);
                m_RootMotionChain->m_Node[1].m_ParentId = 0;
                m_RootMotionChain->m_ID[0] = m_Skeleton->m_ID[0];
                m_RootMotionChain->m_ID[1] = body;
            }
        }
        std::vector<uint32_t> types;
        for (const ValueSpec& value : m_ValueSpecs)
            types.push_back(value.type);
        m_Values = CreateValueArrayConstant(types.data(), (uint32_t)types.size(), m_ConstantAllocator);
        for (size_t i = 0; i < m_ValueSpecs.size(); ++i)
            m_Values->m_ValueArray[i].m_ID = m_ValueSpecs[i].id;
        m_Map.resize(m_Skeleton->m_Count);
        for (size_t i = 0; i < m_ValueSpecs.size(); ++i)
        {
            const ValueSpec& value = m_ValueSpecs[i];
            if (value.node < 0)
                continue;
            const int32_t slot = (int32_t)m_Values->m_ValueArray[i].m_Index;
            animation::SkeletonTQSMap& entry = m_Map[(size_t)value.node];
            (value.type == kPositionType ? entry.m_TIndex : value.type == kQuaternionType ? entry.m_QIndex : entry.m_SIndex) = slot;
        }
        // The object as it was bound: its reference pose and a few property values.
        m_Defaults = CreateValueArray(m_Values, m_ConstantAllocator);
        animation::ValueFromSkeletonPose(*m_Skeleton, *m_ReferencePose, m_Map.data(), *m_Defaults);
        m_Defaults->m_FloatValues[0] = 0.25f;
        if (m_Kind != kHumanoidAvatar)
        {
            m_Defaults->m_FloatValues[1] = 1.5f;
            m_Defaults->m_IntValues[0] = 7;
        }
        const int32_t rootMotionBone = m_Kind == kGenericRootMotionAvatar ? 1 : -1;
        m_Avatar = animation::CreateAvatarConstant(m_Skeleton, m_ReferencePose, nullptr, m_Humanoid != nullptr ? m_Humanoid->m_Human : nullptr,
            m_RootMotionChain, rootMotionBone, xform(), m_ConstantAllocator);
        ASSERT_TRUE(animation::ValidateAvatarConstant(*m_Avatar, "test avatar"));
    }

    void AddClip(const ClipSpec& spec)
    {
        using namespace kinetra::animation;
        RigClip rig;
        rig.spec = spec;
        clipmuscletest::ClipCurves curves;
        // The walk's curves refer to it until the clip is built.
        const std::unique_ptr<clipmuscletest::Walk> walk = spec.walk || spec.stand ? std::make_unique<clipmuscletest::Walk>() : nullptr;
        if (spec.walk)
            curves = walk->Curves();
        if (spec.stand)
        {
            // The walk's first root frame and the feet and hands at rest, held.
            const auto hold = [&curves](int32_t first, const clipmuscletest::Vec& t) {
                const double lanes[7] = { t.x, t.y, t.z, 0, 0, 0, 1 };
                for (int32_t lane = 0; lane < 7; ++lane)
                    curves.constant.push_back({ first + lane, Constant(lanes[lane]) });
            };
            hold(kRootCurveStart, clipmuscletest::Vec { 0.0, 0.97, 0.0 });
            for (int32_t goal = 0; goal < kinetra::human::kLastGoal; ++goal)
                hold(kGoalCurveStart + kTransformCurveCount * goal, walk->goalRest[goal]);
            for (const auto& muscle : spec.heldMuscles)
                curves.constant.push_back({ kMuscleCurveStart + muscle.first, Constant(muscle.second) });
        }
        if (spec.motion)
        {
            curves.streamed.push_back({ kMotionCurveStart + 0, [](double t) { return 0.5 * t; } });
            curves.streamed.push_back({ kMotionCurveStart + 2, [](double t) { return 0.2 * std::sin(t); } });
            curves.streamed.push_back({ kMotionCurveStart + 4, [](double t) { return clipmuscletest::YawPitch(0.3 * t, 0)[1]; } });
            curves.streamed.push_back({ kMotionCurveStart + 6, [](double t) { return clipmuscletest::YawPitch(0.3 * t, 0)[3]; } });
            curves.constant.push_back({ kMotionCurveStart + 1, Constant(0.0) });
        }
        curves.end = std::max(curves.end, (double)spec.stopTime + 0.2);
        // First curve of each value: in the streamed part, or the constant part (numbered later).
        std::vector<int32_t> firstCurve(m_ValueSpecs.size(), -1);
        std::vector<int32_t> firstConstant(m_ValueSpecs.size(), -1);
        for (size_t v = 0; v < spec.values.size(); ++v)
        {
            const ValueCurves& value = spec.values[v];
            if (value.lanes.empty())
                continue;
            std::vector<clipmuscletest::AnalyticCurve>& part = value.constant ? curves.constant : curves.streamed;
            (value.constant ? firstConstant : firstCurve)[v] = (int32_t)part.size();
            for (const Curve& lane : value.lanes)
                part.push_back({ -1, lane });
        }
        const int32_t constantStart = (int32_t)(curves.streamed.size() + curves.dense.size());
        rig.clip = std::make_unique<clipmuscletest::TestMuscleClip>(curves);
        ClipMuscleConstant& constant = *rig.clip->m_Constant;
        constant.m_StartTime = spec.startTime;
        constant.m_StopTime = spec.stopTime;
        constant.m_LoopTime = spec.loop;
        if (spec.walk || spec.stand)
            rig.clip->InitHumanoid();
        else
            rig.clip->InitGeneric();

        uint32_t counts[5] = { m_Defaults->m_PositionCount, m_Defaults->m_QuaternionCount, m_Defaults->m_ScaleCount, m_Defaults->m_FloatCount,
            m_Defaults->m_IntCount };
        for (int a = 0; a < 5; ++a)
            rig.bindings[a].assign(counts[a], (int16_t)-1);
        for (size_t v = 0; v < m_ValueSpecs.size(); ++v)
        {
            const int32_t curve = firstConstant[v] >= 0 ? constantStart + firstConstant[v] : firstCurve[v];
            if (curve >= 0)
                rig.bindings[BindingArrayOf(m_ValueSpecs[v].type)][m_Values->m_ValueArray[v].m_Index] = (int16_t)curve;
        }
        const auto array = [](const std::vector<int16_t>& indices) { return indices.empty() ? nullptr : indices.data(); };
        rig.clipBindings.m_PositionIndex = array(rig.bindings[0]);
        rig.clipBindings.m_QuaternionIndex = array(rig.bindings[1]);
        rig.clipBindings.m_ScaleIndex = array(rig.bindings[2]);
        rig.clipBindings.m_FloatIndex = array(rig.bindings[3]);
        rig.clipBindings.m_IntIndex = array(rig.bindings[4]);
        rig.clipBindings.m_IntegerRemap = rig.remap.data();
        rig.clipBindings.m_IntegerRemapCount = (uint32_t)rig.remap.size();
        m_Clips.push_back(std::move(rig));
    }

    kinetra::animation::BlendTreeConstant* MakeTree(const std::vector<uint32_t>& clips, bool freeform)
    {
        using namespace kinetra::animation;
        if (clips.size() == 1)
            return CreateBlendTreeConstant(clips[0], m_ConstantAllocator);
        std::vector<BlendTreeNodeConstant*> nodes(clips.size() + 1);
        std::vector<uint32_t> children;
        std::vector<float> thresholds;
        std::vector<Vector2f> positions;
        for (size_t i = 0; i < clips.size(); ++i)
        {
            nodes[i + 1] = CreateBlendTreeNodeConstant(clips[i], 1.0f, false, 0.0f, m_ConstantAllocator);
            children.push_back((uint32_t)i + 1);
            thresholds.push_back((float)i / (float)(clips.size() - 1));
            const float angle = 6.2831853f * (float)i / (float)clips.size();
            positions.push_back(Vector2f(std::cos(angle), std::sin(angle)));
        }
        const uint32_t blend = ParameterID(kBlendParameter);
        nodes[0] = freeform ? CreateBlendTreeNodeConstant(blend, blend, (int32_t)kBlend2dFreeformCartesian, (uint32_t)clips.size(), children.data(),
                                  positions.data(), m_ConstantAllocator)
                            : CreateBlendTreeNodeConstant(blend, (uint32_t)clips.size(), children.data(), thresholds.data(), m_ConstantAllocator);
        return CreateBlendTreeConstant(nodes.data(), (uint32_t)nodes.size(), m_ConstantAllocator);
    }

    kinetra::statemachine::StateMachineConstant* MakeMachine(const MachineSpec& spec)
    {
        using namespace kinetra::statemachine;
        std::vector<StateConstant*> states;
        for (size_t s = 0; s < spec.states.size(); ++s)
        {
            const StateSpec& state = spec.states[s];
            std::vector<TransitionConstant*> transitions;
            for (const TransitionSpec& t : state.transitions)
            {
                std::vector<ConditionConstant*> conditions;
                if (t.exitTime >= 0.0f)
                    conditions.push_back(CreateConditionConstant(kConditionModeExitTime, 0, 0.0f, t.exitTime, m_ConstantAllocator));
                if (t.onGo)
                    conditions.push_back(CreateConditionConstant(kConditionModeIf, ParameterID(kGoParameter), 0.0f, 0.0f, m_ConstantAllocator));
                transitions.push_back(CreateTransitionConstant(conditions.data(), (uint32_t)conditions.size(), t.destination, t.duration, t.offset, t.atomic,
                    (uint32_t)transitions.size(), 0, m_ConstantAllocator));
            }
            std::vector<kinetra::animation::BlendTreeConstant*> trees(spec.motionSetCount, nullptr);
            for (size_t m = 0; m < spec.motionSetCount && m < state.motionSets.size(); ++m)
                if (!state.motionSets[m].empty())
                    trees[m] = MakeTree(state.motionSets[m], state.freeform);
            states.push_back(CreateStateConstant(transitions.data(), (uint32_t)transitions.size(), state.speed, true, false, 0.0f, trees.data(),
                spec.motionSetCount, 100 + (uint32_t)s, 200 + (uint32_t)s, 0, true, m_ConstantAllocator));
        }
        return CreateStateMachineConstant(states.data(), (uint32_t)states.size(), 0, nullptr, 0, spec.motionSetCount, m_ConstantAllocator);
    }

    void BuildController(const ControllerSpec& spec)
    {
        using namespace kinetra;
        const uint32_t types[kParameterCount] = { kFloatType, kTriggerType, kFloatType };
        m_Parameters = CreateValueArrayConstant(types, kParameterCount, m_ConstantAllocator);
        for (int32_t i = 0; i < kParameterCount; ++i)
            m_Parameters->m_ValueArray[i].m_ID = ParameterID(i);
        m_ParameterDefaults = CreateValueArray(m_Parameters, m_ConstantAllocator);
        std::vector<statemachine::StateMachineConstant*> machines;
        for (const MachineSpec& machine : spec.machines)
            machines.push_back(MakeMachine(machine));
        std::vector<animation::LayerConstant*> layers;
        for (const LayerSpec& layerSpec : spec.layers)
        {
            animation::LayerConstant* layer = animation::CreateLayerConstant(layerSpec.machine, layerSpec.motionSet, m_ConstantAllocator);
            layer->m_DefaultWeight = layerSpec.weight;
            layer->m_LayerBlendingMode = layerSpec.additive ? animation::kLayerBlendingModeAdditive : animation::kLayerBlendingModeOverride;
            layer->m_SyncedLayerAffectsTiming = layerSpec.syncedLayerAffectsTiming;
            layer->m_BodyMask = human::FullBodyMask();
            layers.push_back(layer);
        }
        m_Controller = animation::CreateControllerConstant((uint32_t)layers.size(), layers.data(), (uint32_t)machines.size(), machines.data(), m_Parameters,
            m_ParameterDefaults, m_ConstantAllocator);
        ASSERT_TRUE(animation::ValidateControllerConstant(*m_Controller, "test controller"));

        // The binding layer's part: each slot takes the clip its leaf names, every layer's clips
        // may animate every value, and the speed parameter follows the speed value.
        m_Set = animation::CreateAnimationSet(m_Controller, m_ConstantAllocator);
        for (uint32_t l = 0; l < m_Controller->m_LayerCount; ++l)
        {
            m_Set->m_DynamicValuesMaskArray[l] = CreateValueArrayMask(m_Values, m_ConstantAllocator);
            SetValueMask(m_Set->m_DynamicValuesMaskArray[l], true);
            const animation::LayerConstant& layer = *m_Controller->m_LayerArray[l];
            if (layer.m_StateMachineIndex == animation::kNoStateMachine)
                continue;
            const statemachine::StateMachineConstant& machine = *m_Controller->m_StateMachineArray[layer.m_StateMachineIndex];
            for (uint32_t s = 0; s < machine.m_StateConstantCount; ++s)
            {
                const statemachine::LeafInfoConstant& leaves = machine.m_StateConstantArray[s]->m_LeafInfoArray[layer.m_StateMachineMotionSetIndex];
                for (uint32_t j = 0; j < leaves.m_Count; ++j)
                    for (size_t c = 0; c < m_Clips.size(); ++c)
                        if (m_Clips[c].spec.id == leaves.m_IDArray[j])
                        {
                            animation::AnimationSetClip& slot = m_Set->m_ClipConstant[l][leaves.m_IndexOffset + j];
                            slot.m_Clip = m_Clips[c].clip->m_Constant;
                            slot.m_ClipIndex = (int32_t)c;
                            slot.m_CurveCount = (int32_t)animation::GetClipCurveCount(*slot.m_Clip);
                            slot.m_Bindings = m_Clips[c].clipBindings;
                        }
            }
        }
        if (m_Kind != kHumanoidAvatar)
            m_Set->m_AdditionalIndexArray[kSpeedParameter] = kSpeedValue;
        m_Set->m_IntegerRemapStride = 4;

        m_RootMotionLayerMask = std::make_unique<bool[]>(m_Controller->m_LayerCount + 1);
        for (uint32_t l = 0; l < m_Controller->m_LayerCount; ++l)
            m_RootMotionLayerMask[l] = true;
        m_Binding.m_DynamicValuesConstant = m_Values;
        m_Binding.m_DynamicValuesDefault = m_Defaults;
        m_Binding.m_SkeletonTQSMap = m_Map.data();
        m_Binding.m_RootMotionLayerMask = m_RootMotionLayerMask.get();
        m_Binding.m_Avatar = m_Avatar;
        m_Binding.m_Controller = m_Controller;
        m_Binding.m_AnimationSet = m_Set;
    }

    void BuildInstance() { ASSERT_TRUE(Create(m_Binding, m_Allocator)); }
};

// The lanes of one value of the layout.
struct Lanes
{
    double v[4] = { 0, 0, 0, 0 };
};

inline Lanes ReadLanes(const AvatarRig& rig, const ValueArray& values, size_t value)
{
    Lanes lanes;
    const uint32_t slot = rig.Slot((int32_t)value);
    const uint32_t type = rig.m_ValueSpecs[value].type;
    const float4* vector = type == kinetra::kPositionType ? values.m_PositionValues.Get()
        : type == kinetra::kQuaternionType                ? values.m_QuaternionValues.Get()
        : type == kinetra::kScaleType                     ? values.m_ScaleValues.Get()
                                                          : nullptr;
    if (vector != nullptr)
        for (int lane = 0; lane < 4; ++lane)
            lanes.v[lane] = (&vector[slot].x)[lane];
    else if (type == kinetra::kFloatType)
        lanes.v[0] = values.m_FloatValues[slot];
    else
        lanes.v[0] = values.m_IntValues[slot];
    return lanes;
}

// Whether two rigs left the same bits in every output.
inline void ExpectSameOutputs(AvatarRig& a, AvatarRig& b)
{
    for (size_t v = 0; v < a.m_ValueSpecs.size(); ++v)
    {
        const Lanes x = ReadLanes(a, a.Output(), v), y = ReadLanes(b, b.Output(), v);
        for (int lane = 0; lane < 4; ++lane)
            EXPECT_EQ(x.v[lane], y.v[lane]) << "value " << v << " lane " << lane;
    }
    if (a.m_Output->m_MotionOutput != nullptr)
    {
        EXPECT_EQ(memcmp(&a.m_Output->m_MotionOutput->m_DX, &b.m_Output->m_MotionOutput->m_DX, sizeof(xform)), 0);
    }
    if (a.m_Output->m_HumanPoseOutput != nullptr)
    {
        EXPECT_TRUE(humantest::SameHumanPose(*a.m_Output->m_HumanPoseOutput, *b.m_Output->m_HumanPoseOutput));
        EXPECT_TRUE(humantest::SameHumanPose(*a.m_Output->m_HumanPoseBaseOutput, *b.m_Output->m_HumanPoseBaseOutput));
    }
}

inline bool IsIdentity(const xform& x)
{
    const xform identity;
    return memcmp(&x, &identity, sizeof(xform)) == 0;
}
}
