// 100 generic animated objects per frame, each playing a 1D blend of three 10-second looping clips
// at its own time and blend position (EvaluateAvatarSM, EvaluateAvatarLayers), beside the same
// three clips' curves as AnimationCurve objects, one set per object so that each keeps its own
// caches, evaluated and blended by the same 1D weights in a plain loop; read each pair as a ratio.
// Two layouts: a character of 16 bones that move and turn with 4 float properties, and a small
// one of 4 bones and 10 floats, where the per-object and per-value work weighs most. The clips'
// key streams are made from the curves' own segments.
#include "Runtime/kinetra/animation/avatar.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "Runtime/kinetra/animation/avatarInstanceTestUtility.h"
#include "Runtime/kinetra/animation/blendtree.h"
#include "Runtime/kinetra/animation/clipmuscle.h"
#include "Runtime/kinetra/animation/streamedclipTestUtility.h"
#include "Runtime/kinetra/memory/chainedallocator.h"

namespace
{
using math::float4;

// Sizes both object vectors and scales the items processed, so the two sides always advance the
// same number of objects per iteration.
const int kBlendObjectCount = 100;
const int kBlendClipCount = 3;
// The most values of each kind a layout has.
const int kMaxBlendFloatCount = 10;
// Together with the float limit this sizes the fixed arrays in CurveObject. Evaluate loops up to
// the layout's counts without a bounds check, so a layout larger than these limits would write
// past the arrays.
const int kMaxBlendTransformCount = 16;
// Used both as the stop time of the looping clips and as the wrap length of the baseline's clock;
// the two sides stay in step only while these agree.
const float kBlendClipLength = 10.0f;
const float kBlendFrame = 1.0f / 60.0f;
// Given to the one controller parameter and to the root of the blend tree, which ties the tree's
// blend position to that parameter.
const uint32_t kBlendParameterID = 0xB1E4D;

// The 1D weights of the three clips at thresholds 0, 0.5 and 1.
void BlendWeights(float blend, float (&weights)[kBlendClipCount])
{
    // Expects blend in 0 to 1. The thresholds are 0.5 apart, so doubling gives a position in clip
    // units: 0.74 becomes 1.48, lower is 1, and the weights are 0, 0.52 and 0.48. At blend 1 the
    // position is 2 but lower stays 1, which keeps lower + 1 inside the array and gives the last
    // clip the full weight.
    const float position = blend * 2.0f;
    const int lower = position >= 1.0f ? 1 : 0;
    const float upperWeight = position - (float)lower;
    // Only two of the three weights are written below, so the third must be cleared here.
    for (float& weight : weights)
        weight = 0.0f;
    weights[lower] = 1.0f - upperWeight;
    weights[lower + 1] = upperWeight;
}

// The animated values of each object: floats, positions and rotations.
struct BlendLayout
{
    int floats;
    int positions;
    int rotations;

    // A position takes three curves and a rotation four: 4 + 48 + 64 = 116 for the first layout,
    // 10 + 12 + 16 = 38 for the second.
    int CurveCount() const { return floats + 3 * positions + 4 * rotations; }
};
const BlendLayout kBlendLayouts[] = { { 4, 16, 16 }, { 10, 4, 4 } };

// One object of the baseline: its own copies of the clips' curves, its time and its values.
struct CurveObject
{
    BlendLayout layout;
    std::vector<AnimationCurve> curves[kBlendClipCount];
    float time = 0.0f;
    float blend = 0.0f;
    float floats[kMaxBlendFloatCount];
    float4 positions[kMaxBlendTransformCount];
    float4 rotations[kMaxBlendTransformCount];

    // Accumulates weight times value over the clips, so every output in use is reset first. The
    // result depends only on time, blend and the curves, not on the previous frame's values.
    void Evaluate()
    {
        float weights[kBlendClipCount];
        BlendWeights(blend, weights);
        for (int i = 0; i < layout.floats; ++i)
            floats[i] = 0.0f;
        for (int i = 0; i < layout.positions; ++i)
            positions[i] = float4();
        for (int i = 0; i < layout.rotations; ++i)
            rotations[i] = float4();
        for (int c = 0; c < kBlendClipCount; ++c)
        {
            // At most two clips have weight, so at least one is skipped each time. At a blend of
            // exactly 0.5 only the middle clip is evaluated.
            if (weights[c] <= 0.0f)
                continue;
            const std::vector<AnimationCurve>& clip = curves[c];
            const float w = weights[c];
            // Walks the clip's curves in the order floats, positions, rotations. The bindings
            // built for the animated objects use the same order; change one and the two sides read
            // different curves.
            int curve = 0;
            for (int i = 0; i < layout.floats; ++i)
                floats[i] += w * clip[(size_t)curve++].Evaluate(time);
            for (int i = 0; i < layout.positions; ++i)
            {
                const float x = clip[(size_t)curve].Evaluate(time), y = clip[(size_t)curve + 1].Evaluate(time), z = clip[(size_t)curve + 2].Evaluate(time);
                positions[i] = positions[i] + math::float1(w) * float4(x, y, z, 0.0f);
                curve += 3;
            }
            for (int i = 0; i < layout.rotations; ++i)
            {
                const float4 q(clip[(size_t)curve].Evaluate(time), clip[(size_t)curve + 1].Evaluate(time), clip[(size_t)curve + 2].Evaluate(time),
                    clip[(size_t)curve + 3].Evaluate(time));
                rotations[i] = math::quatBlendAdd(rotations[i], q, math::float1(w));
                curve += 4;
            }
        }
        // A weighted sum of rotations is in general not of unit length, so it is normalised once,
        // after the last clip has been added.
        for (int i = 0; i < layout.rotations; ++i)
            rotations[i] = math::quatNormalize(rotations[i]);
    }

    // Steps the clock before evaluating, so the stored values belong to the new time. The
    // remainder carries over at the loop: 9.99 s plus a frame continues at about 0.007 s.
    void Advance()
    {
        time = std::fmod(time + kBlendFrame, kBlendClipLength);
        Evaluate();
    }
};

// Builds both sides from the same random curves, sets them to the same times and blends, and
// checks that they agree before anything is timed. The allocators are declared first, so they are
// destroyed after the objects that use their memory.
struct AvatarBlendBenchmarkData
{
    kinetra::memory::ChainedAllocator constants { 1 << 20 };
    kinetra::memory::ChainedAllocator records { 1 << 22 };
    std::vector<AnimationCurve> clipCurves[kBlendClipCount];
    // The clip bindings keep raw pointers into these vectors, so they live as long as the data and
    // must not grow once the pointers are taken.
    std::vector<int16_t> bindings[3];
    kinetra::animation::ControllerBindingConstant binding;
    std::vector<kinetra_test::AvatarInstance> objects { (size_t)kBlendObjectCount };
    std::vector<CurveObject> curveObjects { (size_t)kBlendObjectCount };
    // Turns false when an object cannot be created or when the sampled values differ, and stays
    // false from then on.
    bool agree = true;

    explicit AvatarBlendBenchmarkData(const BlendLayout& layout)
    {
        using namespace kinetra;
        animation::InitializeMuscleClipTables();
        // The fixed seed starts each run and each layout from the same generator state, which
        // keeps timings comparable between runs.
        std::mt19937 random(119);
        animation::ClipMuscleConstant* clips[kBlendClipCount];
        for (int c = 0; c < kBlendClipCount; ++c)
        {
            std::vector<std::vector<kinetra_test::CurveSegment> > segments;
            for (int k = 0; k < layout.CurveCount(); ++k)
            {
                clipCurves[c].push_back(kinetra_test::MakeRandomAnimationCurve(random));
                segments.push_back(kinetra_test::AnimationCurveSegments(clipCurves[c].back()));
            }
            animation::Clip* clip = kinetra_test::BuildTestClip(kinetra_test::MakeKeyStream(segments), (uint32_t)layout.CurveCount(), {}, {}, constants);
            clips[c] = animation::CreateClipMuscleConstant(clip, constants);
            clips[c]->m_StopTime = kBlendClipLength;
            clips[c]->m_LoopTime = true;
            animation::InitClipMuscleDeltaValues(*clips[c]);
        }

        // The values: floats, positions, rotations, each bound to the same curves in every clip.
        std::vector<uint32_t> types;
        types.insert(types.end(), (size_t)layout.floats, kFloatType);
        types.insert(types.end(), (size_t)layout.positions, kPositionType);
        types.insert(types.end(), (size_t)layout.rotations, kQuaternionType);
        ValueArrayConstant* values = CreateValueArrayConstant(types.data(), (uint32_t)types.size(), constants);
        // Distinct consecutive IDs, one per value: 36 values in the first layout, 18 in the
        // second.
        for (uint32_t i = 0; i < values->m_Count; ++i)
            values->m_ValueArray[i].m_ID = 0x7000 + i;
        // Each value is bound to its first curve, hence the steps of 1, 3 and 4. In the first
        // layout floats start at curve 0, positions at 4 and rotations at 52; the last rotation
        // begins at 112 and ends at 115, the last of 116 curves.
        int16_t curve = 0;
        for (int i = 0; i < layout.floats; ++i, ++curve)
            bindings[0].push_back(curve);
        for (int i = 0; i < layout.positions; ++i, curve += 3)
            bindings[1].push_back(curve);
        for (int i = 0; i < layout.rotations; ++i, curve += 4)
            bindings[2].push_back(curve);
        // The scale and integer indices stay null because the layouts have no values of those
        // kinds.
        animation::ClipBindings clipBindings;
        clipBindings.m_FloatIndex = bindings[0].data();
        clipBindings.m_PositionIndex = bindings[1].data();
        clipBindings.m_QuaternionIndex = bindings[2].data();

        // One layer of one state: the 1D blend of the three clips over the parameter.
        const uint32_t parameterType = kFloatType;
        ValueArrayConstant* parameters = CreateValueArrayConstant(&parameterType, 1, constants);
        parameters->m_ValueArray[0].m_ID = kBlendParameterID;
        animation::BlendTreeNodeConstant* nodes[kBlendClipCount + 1];
        // Positions in the nodes array, where the root is 0 and the leaves follow it.
        const uint32_t children[kBlendClipCount] = { 1, 2, 3 };
        const float thresholds[kBlendClipCount] = { 0.0f, 0.5f, 1.0f };
        // Leaf c carries the number c, which must match the animation set slot that receives clip
        // c further down.
        for (int c = 0; c < kBlendClipCount; ++c)
            nodes[c + 1] = animation::CreateBlendTreeNodeConstant((uint32_t)c, 1.0f, false, 0.0f, constants);
        nodes[0] = animation::CreateBlendTreeNodeConstant(kBlendParameterID, kBlendClipCount, children, thresholds, constants);
        animation::BlendTreeConstant* tree = animation::CreateBlendTreeConstant(nodes, kBlendClipCount + 1, constants);
        statemachine::StateConstant* state = statemachine::CreateStateConstant(nullptr, 0, 1.0f, true, false, 0.0f, &tree, 1, 1, 1, 0, true, constants);
        statemachine::StateMachineConstant* machine = statemachine::CreateStateMachineConstant(&state, 1, 0, nullptr, 0, 1, constants);
        animation::LayerConstant* layer = animation::CreateLayerConstant(0, 0, constants);
        // The baseline has no layer weight, so the layer needs full weight for the results to
        // match.
        layer->m_DefaultWeight = 1.0f;
        animation::ControllerConstant* controller =
            animation::CreateControllerConstant(1, &layer, 1, &machine, parameters, CreateValueArray(parameters, constants), constants);
        // No skeleton, no human and no root motion bone, so the objects animate plain values only.
        animation::AvatarConstant* avatar = animation::CreateAvatarConstant(nullptr, nullptr, nullptr, nullptr, nullptr, -1, math::xform(), constants);

        // The binding layer's part.
        animation::AnimationSet* set = animation::CreateAnimationSet(controller, constants);
        for (int c = 0; c < kBlendClipCount; ++c)
        {
            animation::AnimationSetClip& slot = set->m_ClipConstant[0][c];
            slot.m_Clip = clips[c];
            slot.m_ClipIndex = c;
            slot.m_CurveCount = layout.CurveCount();
            slot.m_Bindings = clipBindings;
        }
        set->m_DynamicValuesMaskArray[0] = CreateValueArrayMask(values, constants);
        // The layer's clips animate every value, so none is masked out.
        SetValueMask(set->m_DynamicValuesMaskArray[0], true);
        binding.m_DynamicValuesConstant = values;
        binding.m_DynamicValuesDefault = CreateValueArray(values, constants);
        binding.m_Avatar = avatar;
        binding.m_Controller = controller;
        binding.m_AnimationSet = set;

        // Each object at its own time and blend position.
        for (int i = 0; i < kBlendObjectCount; ++i)
        {
            // The state's time is a fraction of the clip while the curves take seconds: object 25
            // starts at 0.25 and its counterpart at 2.5 s.
            const float start = (float)i / (float)kBlendObjectCount;
            const float blend = std::fmod(0.37f * (float)i, 1.0f);
            kinetra_test::AvatarInstance& object = objects[(size_t)i];
            // Create stands on the left of the && so that it still runs for the remaining objects
            // after one has failed.
            agree = object.Create(binding, records) && agree;
            object.m_ControllerMemory->m_Values->m_FloatValues[0] = blend;
            object.m_ControllerMemory->m_StateMachineMemory[0]->m_StateMemoryArray[0]->m_PreviousTime = start;
            CurveObject& curveObject = curveObjects[(size_t)i];
            curveObject.layout = layout;
            for (int c = 0; c < kBlendClipCount; ++c)
                curveObject.curves[c] = clipCurves[c];
            curveObject.time = start * kBlendClipLength;
            curveObject.blend = blend;
        }
        // Both sides take the same three steps, 0.05 s in all, so they are compared at equal
        // times.
        for (int frame = 0; frame < 3; ++frame)
        {
            AdvanceObjects();
            AdvanceCurveObjects();
        }
        // Samples 15 objects, 0 to 98. Float 3 and position 2 exist in both layouts; a layout with
        // fewer would make these reads invalid.
        for (int i = 0; i < kBlendObjectCount; i += 7)
        {
            const ValueArray& values = *objects[(size_t)i].m_Output->m_DynamicValuesOutput;
            const CurveObject& curveObject = curveObjects[(size_t)i];
            agree = agree && std::fabs(values.m_FloatValues[3] - curveObject.floats[3]) < 1e-3f &&
                std::fabs(values.m_PositionValues[2].y - curveObject.positions[2].y) < 1e-3f;
        }
    }

    void AdvanceObjects()
    {
        for (kinetra_test::AvatarInstance& object : objects)
            object.Frame(binding, kBlendFrame);
    }

    void AdvanceCurveObjects()
    {
        for (CurveObject& curveObject : curveObjects)
            curveObject.Advance();
    }
};

// The first call builds both layouts, whichever is asked for, and does so before the timed loop.
// Later calls return the same data, so the objects carry on from where the previous run left them.
AvatarBlendBenchmarkData& GetAvatarBlendBenchmarkData(int64_t layout)
{
    static AvatarBlendBenchmarkData characters(kBlendLayouts[0]);
    static AvatarBlendBenchmarkData smallObjects(kBlendLayouts[1]);
    return layout == 0 ? characters : smallObjects;
}

void AvatarBlendOf100Objects_Kinetra(benchmark::State& state)
{
    AvatarBlendBenchmarkData& data = GetAvatarBlendBenchmarkData(state.range(0));
    // Once an error is set, the loop below runs no iterations and the benchmark reports the
    // message instead of a time.
    if (!data.agree)
        state.SkipWithError("the objects and the curves disagree");
    for (auto _ : state)
    {
        data.AdvanceObjects();
        // Makes the compiler treat the written values as observed, so the work cannot be dropped.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBlendObjectCount);
}

void AvatarBlendOf100Objects_AnimationCurve(benchmark::State& state)
{
    AvatarBlendBenchmarkData& data = GetAvatarBlendBenchmarkData(state.range(0));
    for (auto _ : state)
    {
        data.AdvanceCurveObjects();
        benchmark::ClobberMemory();
    }
    // Counts one object advanced by one frame as an item, as the other benchmark does, so their
    // rates compare directly.
    state.SetItemsProcessed(state.iterations() * kBlendObjectCount);
}
}

// Argument 0: 16 bones and 4 floats; 1: 4 bones and 10 floats.
BENCHMARK(AvatarBlendOf100Objects_Kinetra)->Arg(0)->Arg(1);
BENCHMARK(AvatarBlendOf100Objects_AnimationCurve)->Arg(0)->Arg(1);
