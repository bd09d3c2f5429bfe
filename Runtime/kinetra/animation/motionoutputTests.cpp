// The motion output operations as one table: blends of none, one and opposite-signed inputs,
// the override layer at and below a weight of 1 with its scale signs, the additive layer, and
// which groups the flags and the human pose mask let each operation touch.
#include "Runtime/kinetra/animation/motionoutput.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "Runtime/kinetra/skeleton/skeletonTestUtility.h"

using kinetra::HumanPoseMask;
using kinetra::animation::MotionOutput;
using math::float4;
using math::xform;

namespace
{
// The position in this array is the index that kTransformNames and Touched::transforms also use,
// so the three must keep one order: 0 is m_DX, 1 to 3 are the m_Motion ones, 4 to 6 the m_Prev
// ones and 7 is m_TargetX. A new transform needs an entry in each, and the loops' bound of 8
// raised.
xform MotionOutput::*const kTransforms[] = {
    &MotionOutput::m_DX, &MotionOutput::m_MotionX, &MotionOutput::m_MotionStartX, &MotionOutput::m_MotionStopX,
    &MotionOutput::m_PrevRootX, &MotionOutput::m_PrevLeftFootX, &MotionOutput::m_PrevRightFootX, &MotionOutput::m_TargetX,
};
const char* const kTransformNames[] = { "m_DX", "m_MotionX", "m_MotionStartX", "m_MotionStopX", "m_PrevRootX", "m_PrevLeftFootX", "m_PrevRightFootX", "m_TargetX" };

// Scale magnitudes stay between 0.5 and 2, so the powers taken of them later do not meet zero. The
// z scale is negative in every record, while x takes the sign of scaleSign: one axis where two
// records can disagree in sign and one where they agree.
MotionOutput RandomMotion(skeletontest::Random& random, float scaleSign = 1.0f)
{
    MotionOutput output;
    for (xform MotionOutput::*field : kTransforms)
        output.*field = xform(random.Vector(2.0f), random.Rotation(), float4(scaleSign * random.Uniform(0.5f, 2.0f), random.Uniform(0.5f, 2.0f), -random.Uniform(0.5f, 2.0f), 1.0f));
    output.m_GravityWeight = random.Uniform(0.0f, 1.0f);
    return output;
}

HumanPoseMask FullMask()
{
    HumanPoseMask mask;
    mask.set();
    return mask;
}

HumanPoseMask Without(size_t bit)
{
    HumanPoseMask mask = FullMask();
    mask.reset(bit);
    return mask;
}

// Compares bits, not values, so 0 and -0 differ here. Proving that a transform was left alone
// needs this strictness, as a tolerance would hide a small change.
bool Same(const xform& a, const xform& b) { return memcmp(&a, &b, sizeof(xform)) == 0; }

// Which of the eight transforms an operation may touch, and whether the gravity weight.
struct Touched
{
    bool transforms[8];
    bool gravity;
};

const Touched kEverything = { { true, true, true, true, true, true, true, true }, true };

// Checks one direction only: what is not selected must come through unchanged. Whether the
// selected transforms did change is for the caller to check.
void ExpectTouchedOnly(const MotionOutput& before, const MotionOutput& after, const Touched& touched)
{
    for (int i = 0; i < 8; ++i)
    {
        if (!touched.transforms[i])
        {
            EXPECT_TRUE(Same(before.*kTransforms[i], after.*kTransforms[i])) << kTransformNames[i] << " was touched";
        }
    }
    if (!touched.gravity)
    {
        EXPECT_EQ(before.m_GravityWeight, after.m_GravityWeight);
    }
}

TEST(KinetraMotionOutput, BlendsLayersAndTheGroupsTheyTouch)
{
    // One generator feeds the cases by reference in table order, so adding or moving a case
    // changes the random numbers of those after it. The fixed seed makes a failure repeatable.
    skeletontest::Random random(142);
    const HumanPoseMask full = FullMask();
    struct Case
    {
        const char* name;
        std::function<void()> run;
    };
    const Case cases[] = {
        { "blending no inputs gives identity rotations, zero translations and gravity 0",
            [&] {
                // The output starts with random contents, so the identity found below can only
                // come from the blend writing it. The null arrays go with a count of 0, so there
                // is no element to read.
                MotionOutput output = RandomMotion(random);
                kinetra::animation::MotionOutputBlend(&output, nullptr, nullptr, 0, true, true, full);
                for (int i = 0; i < 8; ++i)
                {
                    EXPECT_TRUE(skeletontest::SameFloat4((output.*kTransforms[i]).q, math::quatIdentity())) << kTransformNames[i];
                    EXPECT_TRUE(skeletontest::SameFloat4((output.*kTransforms[i]).t, float4(0, 0, 0, 0))) << kTransformNames[i];
                    EXPECT_TRUE(skeletontest::SameFloat4((output.*kTransforms[i]).s, math::unitScale())) << kTransformNames[i];
                }
                EXPECT_EQ(output.m_GravityWeight, 0.0f);
            } },
        { "one input at 0.5 goes halfway to the identity",
            [&] {
                MotionOutput input = RandomMotion(random);
                MotionOutput* inputs[] = { &input };
                float weights[] = { 0.5f };
                MotionOutput output;
                kinetra::animation::MotionOutputBlend(&output, inputs, weights, 1, true, true, full);
                for (int i = 0; i < 8; ++i)
                {
                    const xform& x = input.*kTransforms[i];
                    // The weight missing from 1 goes to the identity rotation (0, 0, 0, 1): each
                    // component is halved, 0.5 is added to w, and the sum is normalised.
                    // Translations have zero as their identity, so they are just halved, 2
                    // becoming 1.
                    const float4 expected = math::quatNormalize(float4(0.5f * x.q.x, 0.5f * x.q.y, 0.5f * x.q.z, 0.5f * x.q.w + 0.5f));
                    skeletontest::ExpectFloat4Near((output.*kTransforms[i]).q, expected, 1e-6f);
                    skeletontest::ExpectFloat4Near((output.*kTransforms[i]).t, x.t * math::float1(0.5f), 1e-6f);
                    EXPECT_TRUE(skeletontest::SameFloat4((output.*kTransforms[i]).s, math::unitScale())) << "scales are not blended";
                }
                // Unlike the transforms, gravity is not pulled towards its cleared value: an input
                // of 0.8 at weight 0.5 gives 0.4 / 0.5 = 0.8.
                EXPECT_FLOAT_EQ(output.m_GravityWeight, input.m_GravityWeight) << "divided by the weight sum";
            } },
        { "opposite-signed copies of a rotation blend to the rotation",
            [&] {
                MotionOutput a = RandomMotion(random);
                MotionOutput b = a;
                // q and -q are the same rotation, but a plain weighted sum would give 0.5q - 0.5q
                // = 0 and leave nothing to normalise. The blend has to bring its inputs to one
                // sign before adding them.
                for (xform MotionOutput::*field : kTransforms)
                    (b.*field).q = -(a.*field).q;
                MotionOutput* inputs[] = { &a, &b };
                float weights[] = { 0.5f, 0.5f };
                MotionOutput output;
                kinetra::animation::MotionOutputBlend(&output, inputs, weights, 2, true, true, full);
                for (int i = 0; i < 8; ++i)
                    EXPECT_GT(skeletontest::RotationMatch((output.*kTransforms[i]).q, (a.*kTransforms[i]).q), 1.0f - 1e-6f) << kTransformNames[i];
            } },
        { "the override layer at 1 copies the selected groups exactly",
            [&] {
                MotionOutput output = RandomMotion(random);
                const MotionOutput layer = RandomMotion(random);
                kinetra::animation::MotionAddOverrideLayer(&output, &layer, 1.0f, true, true, full);
                // The comparison runs from the start of the record to the end of the gravity
                // weight and leaves out what follows, such as padding. It relies on the transforms
                // standing before m_GravityWeight. Being bitwise, it also rules out an
                // interpolation that only comes close to the layer at weight 1.
                EXPECT_EQ(memcmp(&output, &layer, offsetof(MotionOutput, m_GravityWeight) + sizeof(float)), 0);
            } },
        { "the override layer at 0.5 keeps the destination's scale signs and at 0.6 takes the layer's",
            [&] {
                const MotionOutput layer = RandomMotion(random, -1.0f);
                // The two weights stand on either side of the switch: the sign changes only above
                // 0.5, so exactly 0.5 still belongs to the destination. The destination is drawn
                // afresh for each weight, while the layer stays the same.
                for (float weight : { 0.5f, 0.6f })
                {
                    MotionOutput output = RandomMotion(random, 1.0f);
                    const MotionOutput before = output;
                    kinetra::animation::MotionAddOverrideLayer(&output, &layer, weight, true, true, full);
                    for (int i = 0; i < 8; ++i)
                    {
                        const xform& x = before.*kTransforms[i];
                        const xform& y = layer.*kTransforms[i];
                        // Scales are interpolated geometrically on their magnitudes, with the sign
                        // chosen apart. From 0.5 to -2, weight 0.5 gives 0.707 * 1.414 = 1 with
                        // the destination's plus sign, and weight 0.6 gives 0.758 * 1.516 = 1.149
                        // with the layer's sign, so -1.149.
                        const float expectedX = std::pow(std::fabs(x.s.x), 1.0f - weight) * std::pow(std::fabs(y.s.x), weight);
                        EXPECT_NEAR((output.*kTransforms[i]).s.x, weight > 0.5f ? -expectedX : expectedX, 1e-5) << kTransformNames[i] << " at " << weight;
                        EXPECT_LT((output.*kTransforms[i]).s.z, 0.0f) << "both negative";
                        skeletontest::ExpectFloat4Near((output.*kTransforms[i]).t, x.t + (y.t - x.t) * math::float1(weight), 1e-5f);
                    }
                    // Gravity is interpolated linearly: from 0.2 to 0.7 at weight 0.6 it becomes
                    // 0.2 + 0.5 * 0.6 = 0.5.
                    EXPECT_FLOAT_EQ(output.m_GravityWeight, before.m_GravityWeight + (layer.m_GravityWeight - before.m_GravityWeight) * weight);
                }
            } },
        { "an identity additive layer changes nothing",
            [&] {
                MotionOutput output = RandomMotion(random);
                const MotionOutput before = output;
                MotionOutput identity;
                kinetra::animation::MotionOutputClear(&identity);
                // Translations and rotations pass through a multiplication and may pick up
                // rounding, hence the tolerance below. Scales and gravity must come back exactly,
                // the latter because the cleared layer adds 0.7 * 0.
                kinetra::animation::MotionAddAdditiveLayer(&output, &identity, 0.7f, true, true, full);
                for (int i = 0; i < 8; ++i)
                {
                    skeletontest::ExpectFloat4Near((output.*kTransforms[i]).t, (before.*kTransforms[i]).t, 1e-6f);
                    skeletontest::ExpectFloat4Near((output.*kTransforms[i]).q, (before.*kTransforms[i]).q, 1e-6f);
                    EXPECT_TRUE(skeletontest::SameFloat4((output.*kTransforms[i]).s, (before.*kTransforms[i]).s));
                }
                EXPECT_EQ(output.m_GravityWeight, before.m_GravityWeight);
            } },
        { "an additive layer follows each transform with the weighted layer's",
            [&] {
                MotionOutput output = RandomMotion(random);
                const MotionOutput before = output;
                const MotionOutput layer = RandomMotion(random);
                kinetra::animation::MotionAddAdditiveLayer(&output, &layer, 0.3f, true, true, full);
                for (int i = 0; i < 8; ++i)
                {
                    // The weighted layer is the right-hand factor, so it acts in the space of the
                    // existing transform. Composition does not commute: swapping the factors would
                    // give other translations and rotations.
                    const xform expected = math::mul(before.*kTransforms[i], math::xformWeight(layer.*kTransforms[i], math::float1(0.3f)));
                    skeletontest::ExpectFloat4Near((output.*kTransforms[i]).t, expected.t, 1e-6f);
                    skeletontest::ExpectFloat4Near((output.*kTransforms[i]).q, expected.q, 1e-6f);
                    skeletontest::ExpectFloat4Near((output.*kTransforms[i]).s, expected.s, 1e-6f);
                }
                // Gravity is added, not interpolated, and the expected sum is not clamped: 0.9
                // with a layer of 0.8 at weight 0.3 is expected to be 1.14.
                EXPECT_FLOAT_EQ(output.m_GravityWeight, before.m_GravityWeight + 0.3f * layer.m_GravityWeight);
            } },
        { "MotionOutputClear sets the gravity weight to 0",
            [&] {
                MotionOutput output = RandomMotion(random);
                // Set to 1 so that a random weight that happened to be 0 could not make the check
                // pass by itself.
                output.m_GravityWeight = 1.0f;
                kinetra::animation::MotionOutputClear(&output);
                EXPECT_EQ(output.m_GravityWeight, 0.0f);
                for (int i = 0; i < 8; ++i)
                    EXPECT_TRUE(Same(output.*kTransforms[i], xform())) << kTransformNames[i];
            } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.run();
    }
}

TEST(KinetraMotionOutput, FlagsAndMaskChooseTheGroups)
{
    skeletontest::Random random(1420);
    struct Case
    {
        const char* name;
        bool motion;
        bool humanoid;
        HumanPoseMask mask;
        Touched touched;
    };
    const Touched nothing = { { false, false, false, false, false, false, false, false }, false };
    // Read down the columns, the rows give four rules. The m_Motion transforms follow the motion
    // flag. m_DX and gravity need the motion flag, or the humanoid flag with the root bit.
    // m_TargetX needs the humanoid flag with the root bit. The m_Prev transforms need the humanoid
    // flag and the leg muscles, whatever the root bit says. The mask has no effect on what the
    // motion flag selects.
    const Case cases[] = {
        { "motion, humanoid, every bit", true, true, FullMask(), kEverything },
        { "humanoid without the root bit", false, true, Without(kinetra::kMaskRootIndex), { { false, false, false, false, true, true, true, false }, false } },
        { "humanoid with motion, without the root bit", true, true, Without(kinetra::kMaskRootIndex), { { true, true, true, true, true, true, true, false }, true } },
        { "humanoid missing a leg muscle", false, true, Without(kinetra::kMaskDoFStartIndex + 27), { { true, false, false, false, false, false, false, true }, true } },
        { "humanoid missing an arm muscle", false, true, Without(kinetra::kMaskDoFStartIndex + 40), { { true, false, false, false, true, true, true, true }, true } },
        { "motion only", true, false, FullMask(), { { true, true, true, true, false, false, false, false }, true } },
        { "neither flag", false, false, FullMask(), nothing },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const MotionOutput layer = RandomMotion(random);
        const MotionOutput start = RandomMotion(random);
        // These four must agree on the groups they touch. The override layer is listed twice
        // because weight 1 is expected to copy exactly while a lower weight interpolates, and both
        // must respect the same selection.
        const std::function<void(MotionOutput*)> operations[] = {
            [&](MotionOutput* o) { kinetra::animation::MotionOutputCopy(o, &layer, c.motion, c.humanoid, c.mask); },
            [&](MotionOutput* o) { kinetra::animation::MotionAddAdditiveLayer(o, &layer, 0.4f, c.motion, c.humanoid, c.mask); },
            [&](MotionOutput* o) { kinetra::animation::MotionAddOverrideLayer(o, &layer, 0.4f, c.motion, c.humanoid, c.mask); },
            [&](MotionOutput* o) { kinetra::animation::MotionAddOverrideLayer(o, &layer, 1.0f, c.motion, c.humanoid, c.mask); },
        };
        for (const auto& operation : operations)
        {
            // Each operation gets its own copy of start, so a change made by one cannot be taken
            // for the work of the next.
            MotionOutput output = start;
            operation(&output);
            ExpectTouchedOnly(start, output, c.touched);
            for (int i = 0; i < 8; ++i)
            {
                if (c.touched.transforms[i])
                {
                    // Start and layer are separate random draws, so an operation that really ran
                    // on a transform leaves other bits in it.
                    EXPECT_FALSE(Same(start.*kTransforms[i], output.*kTransforms[i])) << kTransformNames[i] << " was left";
                }
            }
        }
        // A blend writes what it selects from the inputs, the rest at the identity.
        MotionOutput blended = start;
        // The blend takes an array of pointers to non-const records, so the const layer is copied
        // first.
        MotionOutput input = layer;
        MotionOutput* inputs[] = { &input };
        float weights[] = { 1.0f };
        kinetra::animation::MotionOutputBlend(&blended, inputs, weights, 1, c.motion, c.humanoid, c.mask);
        for (int i = 0; i < 8; ++i)
        {
            const xform& x = blended.*kTransforms[i];
            if (c.touched.transforms[i])
            {
                // Only the rotation is compared with the layer, since a blend does not carry
                // scales over: even at weight 1 they come out as unit scale.
                EXPECT_GT(skeletontest::RotationMatch(x.q, (layer.*kTransforms[i]).q), 1.0f - 1e-6f) << kTransformNames[i];
            }
            else
            {
                // Here the blend parts from the four operations above: an unselected transform
                // does not keep what start held but is overwritten with the exact identity. The
                // same goes for gravity, which falls to 0.
                EXPECT_TRUE(Same(x, xform())) << kTransformNames[i];
            }
        }
        EXPECT_FLOAT_EQ(blended.m_GravityWeight, c.touched.gravity ? layer.m_GravityWeight : 0.0f);
    }
}
}
