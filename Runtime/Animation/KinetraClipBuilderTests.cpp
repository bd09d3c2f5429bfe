// The clip builders: classification, the dense range, the streamed build keys and words, object
// reference curves, and muscle clips built from analytic curves sampled against those curves,
// also after a write and read of the clip.
#include "Runtime/Animation/KinetraClipBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "Runtime/Animation/AnimationClipTestAccess.h"
#include "Runtime/Animation/DenseClipBuilder.h"
#include "Runtime/Animation/StreamedClipBuilder.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/BaseClasses/ObjectTransferTestUtility.h"
#include "Runtime/kinetra/animation/curvedata.h"
#include "Runtime/kinetra/animation/denseclip.h"
#include "Runtime/kinetra/animation/streamedclip.h"
#include "Runtime/kinetra/generic/crc32.h"
#include "Runtime/kinetra/memory/chainedallocator.h"

using namespace KorvaEngine::Animation;

namespace
{
// Checks the clip builder from single decisions up to whole clips. The first test classifies
// curves, the second drives the dense and streamed builders directly and compares counts, keys and
// words, and the third builds a clip from one constant curve. The fixture test goes the whole way:
// curves are added, PrepareClipBuilder settles ranges and indices, BuildMuscleClip makes the clip,
// and EvaluateClip is compared with the formulas, on the built clip and on a copy read back. The
// builder points at its curves, so those added are named locals that outlive the build.
const float kLowest = -3.4028235e38f;
// Serves twice: as the time of a stream's closing frame, and as the outgoing slope that makes a
// key stepped.
const float kInfinity = std::numeric_limits<float>::infinity();

AnimationCurve FloatCurve(std::initializer_list<KeyframeTpl<float> > keys)
{
    AnimationCurve curve;
    for (const KeyframeTpl<float>& key : keys)
        curve.AddKey(key);
    return curve;
}

// One slope serves both sides of the key. The default of zero matters for classification: equal
// values with zero slopes make a constant curve.
KeyframeTpl<float> SlopedKey(float time, float value, float slope = 0.0f)
{
    KeyframeTpl<float> key(time, value);
    key.inSlope = slope;
    key.outSlope = slope;
    return key;
}

// The keys split the length into count - 1 steps, so count must be at least 2. EvenKeys(31, 1.0f)
// puts key 15 at 15 / 30 = 0.5 with the value 15.
AnimationCurve EvenKeys(int count, float length, float value = 0.0f)
{
    AnimationCurve curve;
    for (int i = 0; i < count; ++i)
        curve.AddKey(SlopedKey(length * i / (count - 1), value + (float)i));
    return curve;
}

// Stream data is an array of integer words, so expected floats are compared by bit pattern; memcpy
// reads it without an aliasing cast.
uint32_t Bits(float value)
{
    uint32_t bits;
    memcpy(&bits, &value, 4);
    return bits;
}

// The class is the same for every binding made here, so the attribute is what tells them apart.
GenericBinding FloatBinding(uint32_t attribute)
{
    GenericBinding binding;
    binding.attribute = attribute;
    binding.classID = kAnimatorClassID;
    return binding;
}
}

TEST(KinetraClipBuilder, ClassifiesCurves)
{
    AnimationCurve stepped = EvenKeys(31, 1.0f);
    // Without this slope the curve equals the 31-key one that is expected to be dense, so the row
    // shows that a single step rules dense out.
    stepped.GetKey(10).outSlope = kInfinity;
    // A quaternion and its negative are the same rotation, so keys whose components all change
    // sign still describe no motion.
    AnimationCurveTpl<Quaternionf> flipping;
    for (int i = 0; i < 4; ++i)
        flipping.AddKey(KeyframeTpl<Quaternionf>((float)i, i % 2 == 0 ? Quaternionf(0.6f, 0, 0, 0.8f) : Quaternionf(-0.6f, 0, 0, -0.8f)));
    AnimationCurveTpl<Vector3f> flatVector;
    flatVector.AddKey(KeyframeTpl<Vector3f>(0.0f, Vector3f(1, 2, 3)));
    flatVector.AddKey(KeyframeTpl<Vector3f>(2.0f, Vector3f(1, 2, 3)));
    struct Row
    {
        const char* name;
        std::function<int()> classify;
        int expected;
    };
    // ClassifyCurve is done with the curve when it returns, so temporaries are enough here, unlike
    // curves added to a builder.
    const Row rows[] = {
        { "keys all 2.5 with zero slopes are constant", [] { return ClassifyCurve(FloatCurve({ SlopedKey(0, 2.5f), SlopedKey(1, 2.5f), SlopedKey(3, 2.5f) }), false); }, kClipOptConstant },
        { "a flat curve is constant even when forced streamed", [] { return ClassifyCurve(FloatCurve({ SlopedKey(1, 5.0f) }), true); }, kClipOptConstant },
        { "keys at 0 and 0.02 are streamed", [] { return ClassifyCurve(FloatCurve({ SlopedKey(0, 0), SlopedKey(0.02f, 1) }), false); }, kClipOptStreamed },
        { "31 keys a frame apart over 1 s are dense", [] { return ClassifyCurve(EvenKeys(31, 1.0f), false); }, kClipOptDense },
        { "the same forced streamed", [] { return ClassifyCurve(EvenKeys(31, 1.0f), true); }, kClipOptStreamed },
        { "3 keys over 1 s are streamed", [] { return ClassifyCurve(EvenKeys(3, 1.0f), false); }, kClipOptStreamed },
        { "a stepped key is never dense", [&] { return ClassifyCurve(stepped, false); }, kClipOptStreamed },
        { "rotations alternating q and -q are constant", [&] { return ClassifyCurve(flipping, false); }, kClipOptConstant },
        { "a flat vector curve is constant", [&] { return ClassifyCurve(flatVector, false); }, kClipOptConstant },
        { "no keys is left out", [] { return ClassifyCurve(AnimationCurve(), false); }, -1 },
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.classify(), row.expected) << row.name;
}

TEST(KinetraClipBuilder, BuildsTheStoredClipData)
{
    kinetra::memory::ChainedAllocator allocator(4096);
    struct DenseRow
    {
        float begin, end;
        int32_t frames;
    };
    // Both ends of the range are sampled: 0.5 s at 30 per second gives 15 + 1 = 16 frames. An
    // empty or reversed range still gives one frame. With two curves the sample array holds twice
    // the frame count.
    for (const DenseRow& row : { DenseRow { 0.0f, 1.0f, 31 }, DenseRow { 0.0f, 0.5f, 16 }, DenseRow { 0.0f, 0.0f, 1 }, DenseRow { 2.0f, 1.0f, 1 } })
    {
        kinetra::animation::DenseClip dense;
        ASSERT_TRUE(CreateDenseClip(dense, 2, row.begin, row.end, 30.0f, allocator));
        EXPECT_EQ(dense.m_FrameCount, row.frames) << row.begin << " to " << row.end;
        EXPECT_EQ(dense.m_SampleArraySize, (uint32_t)row.frames * 2);
    }

    // One key at 1 of value 5 with a slope, forced streamed: the value from the lowest float on
    // and held after the key.
    KinetraClipBuilder single;
    // The slope of 2 keeps this single key from being constant; with a zero slope it would be
    // constant even when forced streamed.
    const AnimationCurve oneKey = FloatCurve({ SlopedKey(1.0f, 5.0f, 2.0f) });
    AddGenericCurveToClipBuilder(oneKey, FloatBinding(1), single, true);
    ASSERT_EQ(single.curves[kClipOptStreamed].generics.size(), 1u);
    StreamedClipBuilder* builder = CreateStreamedClipBuilder(1, 2);
    AddCurveToStreamedClip(*builder, 0, oneKey);
    ASSERT_EQ(builder->keys.size(), 2u);
    // The columns are time, curve index and the four coefficients, the last being the value. The
    // key's slope of 2 appears in neither row, because nothing lies before or after the key to
    // slope towards.
    const float expectedKeys[2][6] = { { kLowest, 0, 0, 0, 0, 5 }, { 1, 0, 0, 0, 0, 5 } };
    for (int k = 0; k < 2; ++k)
    {
        const BuildCurveKey& key = builder->keys[k];
        const float got[6] = { key.time, (float)key.curveIndex, key.coeff[0], key.coeff[1], key.coeff[2], key.coeff[3] };
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(got[i], expectedKeys[k][i]) << "key " << k << " word " << i;
    }

    // A second curve keyed at the same times: its keys follow in each frame. Two one-key frames
    // take 2 + 5 words each, then the closing frame: 16 words.
    DestroyStreamedClipBuilder(builder);
    // Two curves are declared but only curve 1 gets keys; the clip's curve count below is still 2.
    builder = CreateStreamedClipBuilder(2, 4);
    // The first key already sits at the lowest float, so no extra leading frame appears, and the
    // two keys give exactly two frames.
    AddCurveToStreamedClip(*builder, 1, FloatCurve({ SlopedKey(kLowest, 7.0f), SlopedKey(1.0f, 8.0f) }));
    kinetra::animation::StreamedClip streamed;
    ASSERT_TRUE(CreateStreamClipConstant(*builder, streamed, allocator));
    const uint32_t one = Bits(1.0f);
    // A frame is its time, its key count and five words per key: curve index, then four
    // coefficients. The second frame therefore starts at word 7, its value is at 7 + 2 + 4 = 13,
    // and the closing frame with no keys takes words 14 and 15.
    ASSERT_EQ(streamed.dataSize, 16u);
    EXPECT_EQ(streamed.data[0], Bits(kLowest));
    EXPECT_EQ(streamed.data[1], 1u);
    EXPECT_EQ(streamed.data[2], 1u) << "curve index";
    EXPECT_EQ(streamed.data[7], one);
    EXPECT_EQ(streamed.data[8], 1u);
    EXPECT_EQ(streamed.data[13], Bits(8.0f));
    EXPECT_EQ(streamed.data[14], Bits(kInfinity));
    EXPECT_EQ(streamed.data[15], 0u);
    EXPECT_EQ(streamed.curveCount, 2u);
    DestroyStreamedClipBuilder(builder);

    builder = CreateStreamedClipBuilder(2, 8);
    // Curve 1 is added before curve 0 on purpose: the stream must order the keys within a frame by
    // curve index, not by the order of adding.
    AddCurveToStreamedClip(*builder, 1, FloatCurve({ SlopedKey(0.0f, 1.0f), SlopedKey(1.0f, 2.0f) }));
    AddCurveToStreamedClip(*builder, 0, FloatCurve({ SlopedKey(0.0f, 3.0f), SlopedKey(1.0f, 4.0f) }));
    ASSERT_TRUE(CreateStreamClipConstant(*builder, streamed, allocator));
    // Frames at the lowest float, 0 and 1 with two keys each, curve 0 first.
    ASSERT_EQ(streamed.dataSize, 3u * 12 + 2);
    // With two keys a frame takes 2 + 2 * 5 = 12 words, so the curve indices stand at offsets 2
    // and 7 of each frame and the closing frame begins at word 36.
    for (uint32_t frame = 0; frame < 3; ++frame)
    {
        EXPECT_EQ(streamed.data[frame * 12 + 1], 2u);
        EXPECT_EQ(streamed.data[frame * 12 + 2], 0u);
        EXPECT_EQ(streamed.data[frame * 12 + 7], 1u);
    }
    EXPECT_EQ(streamed.data[36], Bits(kInfinity));
    DestroyStreamedClipBuilder(builder);

    // Object-reference keys A and B after 2 mapped objects become the integers 2 and 3.
    AnimationClipBindingConstant bindings;
    // Entries already in the mapping must keep their places, since a key refers to its object by
    // position; new objects go behind them.
    bindings.pptrCurveMapping.push_back(PPtr<Object>(1));
    bindings.pptrCurveMapping.push_back(PPtr<Object>(2));
    dynamic_array<PPtrKeyframe> pptrKeys;
    pptrKeys.push_back(PPtrKeyframe { 0.0f, PPtr<Object>(11) });
    pptrKeys.push_back(PPtrKeyframe { 1.0f, PPtr<Object>(12) });
    builder = CreateStreamedClipBuilder(1, 2);
    AddMappedPPtrCurveToStreamedClip(*builder, 0, bindings, pptrKeys);
    ASSERT_EQ(builder->keys.size(), 2u);
    // The first key is moved from 0 to the lowest float, so the first object also holds before the
    // clip starts. No separate key stays at 0, hence two keys in all.
    EXPECT_EQ(builder->keys[0].time, kLowest);
    EXPECT_EQ(builder->keys[0].coeff[3], 2.0f);
    EXPECT_EQ(builder->keys[1].time, 1.0f);
    EXPECT_EQ(builder->keys[1].coeff[3], 3.0f);
    ASSERT_EQ(bindings.pptrCurveMapping.size(), 4u);
    EXPECT_EQ(bindings.pptrCurveMapping[2], PPtr<Object>(11));
    EXPECT_EQ(bindings.pptrCurveMapping[3], PPtr<Object>(12));
    DestroyStreamedClipBuilder(builder);

    KinetraClipBuilder empty;
    // Without curves there is nothing to build and the answer is false; forceBuild turns it to
    // true, and the dense range is then (0, 0).
    EXPECT_FALSE(PrepareClipBuilder(empty));
    empty.forceBuild = true;
    EXPECT_TRUE(PrepareClipBuilder(empty));
    EXPECT_EQ(empty.startTime, 0.0f);
    EXPECT_EQ(empty.stopTime, 0.0f);
}

TEST(KinetraClipBuilder, ConstantCurvesHoldTheirFirstValue)
{
    // The muscle clip lives in this allocator's memory, so the allocator has to outlast every use
    // of the clip below.
    kinetra::memory::ChainedAllocator allocator(4096);
    KinetraClipBuilder builder;
    const AnimationCurve flat = FloatCurve({ SlopedKey(0, 2.5f), SlopedKey(1, 2.5f) });
    AddGenericCurveToClipBuilder(flat, FloatBinding(9), builder, false);
    ASSERT_TRUE(PrepareClipBuilder(builder));
    AnimationClipBindingConstant bindings;
    kinetra::animation::ClipMuscleConstant* muscleClip = BuildMuscleClip(builder, AnimationClipSettings(), false, bindings, allocator);
    ASSERT_NE(muscleClip, nullptr);
    const kinetra::animation::Clip& clip = *muscleClip->m_Clip;
    // A constant curve takes a single float however many keys it had: two keys of 2.5 become one
    // value.
    ASSERT_EQ(clip.m_ConstantClip.dataSize, 1u);
    EXPECT_EQ(clip.m_ConstantClip.data[0], 2.5f);
    // Without streamed curves the stream still holds its closing frame.
    ASSERT_EQ(clip.m_StreamedClip.dataSize, 2u);
    EXPECT_EQ(clip.m_StreamedClip.data[0], Bits(kInfinity));
    ASSERT_EQ(bindings.genericBindings.size(), 1u);
    EXPECT_EQ(bindings.genericBindings[0].attribute, 9u);
    // The built clip carries no binding of its own; the bindings are handed back through the
    // separate binding constant.
    EXPECT_TRUE(clip.m_Binding.IsNull());
}

// Muscle clips of analytic curves: cubic segments (streamed), lines sampled on their frames
// (dense) and constants; EvaluateClip at 1,000 times gives the curves' values.
class KinetraClipBuilderSampling : public GameObjectFixture
{
protected:
    // The two vectors run in parallel: bindings[i] belongs to curves[i]. A builder filled from
    // them points into curves, which must not grow or go away before the build.
    struct Source
    {
        std::vector<AnimationCurve> curves;
        std::vector<GenericBinding> bindings;
    };

    static Source AnalyticCurves(bool humanoid)
    {
        Source source;
        auto binding = [humanoid](uint32_t index) {
            GenericBinding result = FloatBinding(index);
            // In the humanoid case the attribute then serves as the index into muscleIndexArray,
            // which the test reads at 10 to 13.
            if (humanoid)
                result.customType = 8;
            return result;
        };
        // A cubic through two keys with its exact slopes: (t³ − 2t² + t) on [0, 1].
        source.curves.push_back(FloatCurve({ SlopedKey(0.0f, 0.0f, 1.0f), SlopedKey(1.0f, 0.0f, 0.0f) }));
        source.curves.back().GetKey(1).inSlope = 0.0f;
        source.curves.push_back(FloatCurve({ SlopedKey(0.0f, 1.0f, -2.0f), SlopedKey(0.5f, 0.0f, -2.0f), SlopedKey(1.0f, -1.0f, -2.0f) }));
        // A line keyed every frame: dense, exact between samples.
        AnimationCurve line;
        // The bound is inclusive: 31 keys at the default rate of 30 put one key on each dense
        // sample, from 0.5 up to 3.5.
        for (int frame = 0; frame <= 30; ++frame)
            line.AddKey(SlopedKey(frame / 30.0f, 0.5f + 3.0f * frame / 30.0f, 3.0f));
        source.curves.push_back(line);
        source.curves.push_back(FloatCurve({ SlopedKey(0.0f, 4.0f), SlopedKey(1.0f, 4.0f) }));
        // The curves were pushed as streamed, streamed, dense and constant, so source index i is
        // also the clip curve index that the checks rely on.
        for (uint32_t i = 0; i < source.curves.size(); ++i)
            source.bindings.push_back(binding(humanoid ? 10 + i : 1000 + i));
        return source;
    }

    // The cubic in nested form: at t = 0.5 it is ((-1.5) * 0.5 + 1) * 0.5 = 0.125.
    static float CubicValue(float t) { return ((t - 2.0f) * t + 1.0f) * t; }

    // Expected value of each clip curve in clip order (streamed, dense, constant).
    static void ExpectClipFollowsCurves(const kinetra::animation::ClipMuscleConstant& muscleClip)
    {
        kinetra::memory::ChainedAllocator allocator(4096);
        const kinetra::animation::Clip& clip = *muscleClip.m_Clip;
        // These counts fix which output value belongs to which curve, so a mismatch ends the check
        // before values are read. An ASSERT leaves only this function; the calling test goes on.
        ASSERT_EQ(clip.m_StreamedClip.curveCount, 2u);
        ASSERT_EQ(clip.m_DenseClip.m_CurveCount, 1u);
        ASSERT_EQ(clip.m_ConstantClip.dataSize, 1u);
        kinetra::animation::ClipMemory* memory = kinetra::animation::CreateClipMemory(clip, allocator);
        kinetra::animation::ClipOutput* output = kinetra::animation::CreateClipOutput(clip, allocator);
        kinetra::animation::ClipInput input;
        for (int i = 0; i < 1000; ++i)
        {
            // Dividing by 999 makes the last of the 1000 times exactly 1, so both ends of the clip
            // are covered.
            const float t = i / 999.0f;
            input.m_Time = t;
            // The same memory and output are passed to every call while the time rises, as in
            // continuous playback.
            kinetra::animation::EvaluateClip(clip, input, *memory, *output);
            EXPECT_NEAR(output->m_Values[0], CubicValue(t), 1e-5f) << t;
            EXPECT_NEAR(output->m_Values[1], 1.0f - 2.0f * t, 1e-5f) << t;
            EXPECT_NEAR(output->m_Values[2], 0.5f + 3.0f * t, 1e-5f) << t;
            EXPECT_NEAR(output->m_Values[3], 4.0f, 1e-5f) << t;
        }
    }
};

TEST_F(KinetraClipBuilderSampling, HumanoidAndGenericClipsFollowTheirCurvesAlsoAfterStoring)
{
    for (bool humanoid : { false, true })
    {
        SCOPED_TRACE(humanoid ? "humanoid" : "generic");
        const Source source = AnalyticCurves(humanoid);
        KinetraClipBuilder builder;
        // All curves are float curves, so the required order of curve kinds holds by itself.
        for (size_t i = 0; i < source.curves.size(); ++i)
            AddGenericCurveToClipBuilder(source.curves[i], source.bindings[i], builder, false);
        ASSERT_TRUE(PrepareClipBuilder(builder));
        if (humanoid)
        {
            // Muscle bindings map their channel to the clip curve: streamed 0, 1, dense 2, constant 3.
            EXPECT_EQ(builder.muscleIndexArray[10], 0);
            EXPECT_EQ(builder.muscleIndexArray[11], 1);
            EXPECT_EQ(builder.muscleIndexArray[12], 2);
            EXPECT_EQ(builder.muscleIndexArray[13], 3);
        }
        AnimationClip* clip = Make<AnimationClip>(kAnimationClipClassID);
        clip->SetName("Analytic");
        clip->SetAnimationType(humanoid ? kAnimationTypeHumanoid : kAnimationTypeGeneric);
        AnimationClipSettings settings;
        // Bindings and memory both come from the clip object itself, so the muscle clip is tied to
        // the clip that receives it below and not to a local allocator.
        kinetra::animation::ClipMuscleConstant* muscleClip = BuildMuscleClip(builder, settings, humanoid, AnimationClipTestAccess::GetBindings(*clip),
            AnimationClipTestAccess::GetAllocator(*clip));
        ASSERT_NE(muscleClip, nullptr);
        ExpectClipFollowsCurves(*muscleClip);
        ASSERT_TRUE(kinetra::animation::ValidateClipMuscleConstant(*muscleClip, "Analytic"));
        AnimationClipTestAccess::SetMuscleClip(*clip, muscleClip, 8192);

        AnimationClip* copy = Make<AnimationClip>(kAnimationClipClassID);
        // The copy is filled only from the written data, so the checks after this show that
        // curves, bindings and index map all survive storing.
        ASSERT_TRUE(ObjectTransferTest::ReadObject<false>(static_cast<Object&>(*copy), ObjectTransferTest::WriteObject<false>(static_cast<Object&>(*clip))));
        ASSERT_NE(copy->GetRuntimeAsset(), nullptr);
        ExpectClipFollowsCurves(*copy->GetRuntimeAsset());
        EXPECT_EQ(copy->GetBindingConstant().genericBindings.size(), source.curves.size());
        if (humanoid)
        {
            // Attribute 12 is the dense line, clip curve 2 behind the two streamed ones.
            EXPECT_EQ(copy->GetRuntimeAsset()->m_IndexArray[12], 2);
        }
    }
}
