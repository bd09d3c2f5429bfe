// The human pose algebra against a double-precision reference written out from the rules (Imath
// quaternions, per-lane powers): the named cases of sums, differences, blends, layers, mirroring
// and masks, the same operations on random poses and masks, and the degenerate inputs.
#include "Runtime/kinetra/human/humanpose.h"

#include <gtest/gtest.h>

#include <Imath/ImathQuat.h>
#include <Imath/ImathVec.h>

#include <cmath>
#include <functional>
#include <vector>

#include "Runtime/kinetra/human/humanoidTestFixture.h"
#include "Runtime/kinetra/human/humansetup.h"
#include "Runtime/kinetra/skeleton/skeletonTestUtility.h"

using kinetra::HumanPoseMask;
using kinetra::human::HumanPose;
using math::float4;
using math::xform;

namespace humantest
{
namespace
{
const int kTransforms = 5;
const int kFingers = 20;

// A transform in double precision; the scale keeps its four lanes, which weighting raises.
struct RefTransform
{
    Imath::V3d t;
    Imath::Quatd q;
    double s[4];
};

// Holds just the fields the operations compute. The look-at data, goal weights and other hand
// values have no reference here; ExpectUntouchedPartsOf checks those against the original pose
// instead.
struct RefPose
{
    // 0 the root, 1 + g goal g.
    RefTransform x[kTransforms];
    double dof[52];
    double fingers[2][kFingers];
};

xform& TransformOf(HumanPose& pose, int k) { return k == 0 ? pose.m_RootX : pose.m_GoalArray[k - 1].m_X; }
const xform& TransformOf(const HumanPose& pose, int k) { return k == 0 ? pose.m_RootX : pose.m_GoalArray[k - 1].m_X; }
// The mask keeps the root at bit 0, muscle m at bit m + 1 (1 to 52), goals at 53 to 56 and the
// left and right hands at 57 and 58. Transform 1, the first goal, therefore gives 53 and transform
// 4 gives 56.
size_t TransformBit(int k) { return k == 0 ? 0u : (size_t)(52 + k); }

RefPose Reference(const HumanPose& pose)
{
    RefPose ref;
    for (int k = 0; k < kTransforms; ++k)
    {
        const xform& x = TransformOf(pose, k);
        ref.x[k].t = Imath::V3d(x.t.x, x.t.y, x.t.z);
        ref.x[k].q = skeletontest::ToImathQuat(x.q);
        const float s[4] = { x.s.x, x.s.y, x.s.z, x.s.w };
        for (int i = 0; i < 4; ++i)
            ref.x[k].s[i] = s[i];
    }
    for (int m = 0; m < 52; ++m)
        ref.dof[m] = pose.m_DoFArray[m];
    for (int f = 0; f < kFingers; ++f)
    {
        ref.fingers[0][f] = pose.m_LeftHandPose.m_DoFArray[f];
        ref.fingers[1][f] = pose.m_RightHandPose.m_DoFArray[f];
    }
    return ref;
}

// Reads the sign bit rather than comparing with 0, so -0.0 counts as negative.
double Sign(double x) { return std::signbit(x) ? -1.0 : 1.0; }
Imath::V3d Scaled(const double s[4], const Imath::V3d& v) { return Imath::V3d(s[0] * v.x, s[1] * v.y, s[2] * v.z); }

// Applies b inside a's frame: b's translation is scaled and rotated by a, then offset by a's
// translation. With a at (1, 0, 0), scale 2 and no rotation, a b at (3, 0, 0) lands at (7, 0, 0).
// Scales multiply lane by lane, whatever the rotations are.
RefTransform RefMul(const RefTransform& a, const RefTransform& b)
{
    RefTransform r;
    r.t = a.t + a.q.normalized().rotateVector(Scaled(a.s, b.t));
    r.q = (a.q * b.q).normalized();
    for (int i = 0; i < 4; ++i)
        r.s[i] = a.s[i] * b.s[i];
    return r;
}

// Expresses a's translation and rotation in b's frame and ignores the scales of both. RefMul(b,
// RefSub(a, b)) therefore returns a's translation and rotation only when b's scale is 1, and it
// never brings back a's scale. The conjugate stands for the inverse, which needs b.q to have unit
// length.
RefTransform RefSub(const RefTransform& a, const RefTransform& b)
{
    RefTransform r;
    r.t = (~b.q).rotateVector(a.t - b.t);
    r.q = (~b.q * a.q).normalized();
    for (double& s : r.s)
        s = 1.0;
    return r;
}

// Scales the vector part and renormalises, which weights the tangent of the half angle and not the
// angle itself. A turn of 90 degrees at 0.5 becomes about 53 degrees, not 45. A weight of 1 gives
// the rotation back, and 0 gives the identity.
RefTransform RefWeight(const RefTransform& x, double w)
{
    RefTransform r;
    r.t = x.t * w;
    r.q = Imath::Quatd(x.q.r, x.q.v * w).normalized();
    // The sign is put back after the power, so -4 at 0.5 gives -2 and at 0 gives -1. A negative
    // weight gives reciprocals: 4 at -0.5 is 0.5.
    for (int i = 0; i < 4; ++i)
        r.s[i] = Sign(x.s[i]) * std::pow(std::fabs(x.s[i]), w);
    return r;
}

// Visits the muscles and both hands' fingers, and leaves the transforms to the caller. Each slot
// is read before it is written and depends on no other slot, so r may be the same object as a or
// b; RefPoseBlend relies on that to accumulate.
template<class Apply>
void ForEachRefValue(RefPose& r, const RefPose& a, const RefPose& b, Apply apply)
{
    for (int m = 0; m < 52; ++m)
        r.dof[m] = apply(a.dof[m], b.dof[m]);
    for (int h = 0; h < 2; ++h)
        for (int f = 0; f < kFingers; ++f)
            r.fingers[h][f] = apply(a.fingers[h][f], b.fingers[h][f]);
}

RefPose RefPoseAdd(const RefPose& a, const RefPose& b)
{
    RefPose r;
    for (int k = 0; k < kTransforms; ++k)
        r.x[k] = RefMul(a.x[k], b.x[k]);
    ForEachRefValue(r, a, b, [](double x, double y) { return x + y; });
    return r;
}

RefPose RefPoseSub(const RefPose& a, const RefPose& b)
{
    RefPose r;
    for (int k = 0; k < kTransforms; ++k)
        r.x[k] = RefSub(a.x[k], b.x[k]);
    ForEachRefValue(r, a, b, [](double x, double y) { return x - y; });
    return r;
}

RefPose RefPoseWeight(const RefPose& a, double w)
{
    RefPose r;
    for (int k = 0; k < kTransforms; ++k)
        r.x[k] = RefWeight(a.x[k], w);
    // Weighting has one operand, so a is passed twice and the second value is ignored.
    ForEachRefValue(r, a, a, [w](double x, double) { return w * x; });
    return r;
}

// The sums are not divided by the total weight: translations and values shrink toward 0 when the
// weights add up to less than 1 and grow beyond the poses when they add up to more. Only the
// rotations are normalised. Since each rotation's side is picked against the sum so far, the order
// of the poses can matter.
RefPose RefPoseBlend(const std::vector<RefPose>& poses, const std::vector<double>& weights)
{
    RefPose r;
    double sum = 0.0;
    for (int k = 0; k < kTransforms; ++k)
    {
        r.x[k].t = Imath::V3d(0, 0, 0);
        // A zero start makes the first dot product 0, which counts as positive, so the first pose
        // keeps its own sign and sets the side for those that follow.
        r.x[k].q = Imath::Quatd(0, 0, 0, 0);
        for (double& s : r.x[k].s)
            s = 1.0;
    }
    for (int m = 0; m < 52; ++m)
        r.dof[m] = 0.0;
    for (int h = 0; h < 2; ++h)
        for (int f = 0; f < kFingers; ++f)
            r.fingers[h][f] = 0.0;
    for (size_t i = 0; i < poses.size(); ++i)
    {
        const double w = weights[i];
        sum += w;
        for (int k = 0; k < kTransforms; ++k)
        {
            const RefTransform& x = poses[i].x[k];
            r.x[k].t += x.t * w;
            // Compared with the accumulated rotation, not with the first pose, so this has to be
            // computed before the next line changes the sum.
            const double dot = (r.x[k].q.r * x.q.r) + (r.x[k].q.v ^ x.q.v);
            const double sign = dot >= 0.0 ? 1.0 : -1.0;
            r.x[k].q = Imath::Quatd(r.x[k].q.r + sign * w * x.q.r, r.x[k].q.v + x.q.v * (sign * w));
            // Scales combine as a weighted geometric mean: 4 and 1 at 0.5 each give 2. Signs
            // multiply, so two negative lanes give a positive one.
            for (int l = 0; l < 4; ++l)
                r.x[k].s[l] *= Sign(x.s[l]) * std::pow(std::fabs(x.s[l]), w);
        }
        ForEachRefValue(r, r, poses[i], [w](double total, double value) { return total + w * value; });
    }
    // Weights summing to 0.7 leave 0.3 for the identity. A sum of 1.3 leaves nothing, because a
    // negative remainder would push the rotation away from the identity.
    const double missing = std::clamp(1.0 - sum, 0.0, 1.0);
    for (int k = 0; k < kTransforms; ++k)
        r.x[k].q = Imath::Quatd(r.x[k].q.r + missing, r.x[k].q.v).normalized();
    return r;
}

// Interpolates between the pose and one layer, so at small w the result stays near the pose and
// not near the identity as in RefPoseBlend. The rotation is a normalised linear interpolation,
// with the layer first moved to the pose's side.
RefTransform RefBlendTransform(const RefTransform& pose, const RefTransform& layer, double w)
{
    RefTransform r;
    r.t = pose.t + (layer.t - pose.t) * w;
    const double dot = (pose.q.r * layer.q.r) + (pose.q.v ^ layer.q.v);
    // Uses the sign bit, so a dot product of -0.0 flips the layer here, whereas the >= 0 test in
    // RefPoseBlend would keep it.
    const double sigma = std::signbit(dot) ? -1.0 : 1.0;
    r.q = Imath::Quatd(pose.q.r + (sigma * layer.q.r - pose.q.r) * w, pose.q.v + (layer.q.v * sigma - pose.q.v) * w).normalized();
    // The magnitudes mix as powers and the sign comes whole from one side: the layer's above 0.5,
    // the pose's up to and including 0.5. A pose of -4 under a layer of 9 at 0.5 gives 2 * 3 with
    // the pose's sign, -6.
    for (int l = 0; l < 4; ++l)
        r.s[l] = std::pow(std::fabs(pose.s[l]), 1.0 - w) * std::pow(std::fabs(layer.s[l]), w) * Sign(w > 0.5 ? layer.s[l] : pose.s[l]);
    return r;
}

// Replaces the parts the mask selects by a mix of pose and layer. The result starts as a copy of
// the pose, so whatever the mask leaves out passes through unchanged.
RefPose RefOverride(const RefPose& pose, const RefPose& layer, double w, const HumanPoseMask& mask)
{
    RefPose r = pose;
    // Written as a negation so that NaN, for which w > 0 is false, also returns the pose
    // unchanged.
    if (!(w > 0.0))
        return r;
    // From 1 upward the layer's value is taken as it is, so weights above 1 don't extrapolate and
    // no rounding enters at full weight.
    const auto value = [w](double p, double l) { return w >= 1.0 ? l : p * (1.0 - w) + l * w; };
    for (int m = 0; m < 52; ++m)
        if (mask.test((size_t)m + 1))
            r.dof[m] = value(pose.dof[m], layer.dof[m]);
    // One bit switches all twenty fingers of a hand; single fingers can't be masked.
    for (int h = 0; h < 2; ++h)
        if (mask.test(57u + (size_t)h))
            for (int f = 0; f < kFingers; ++f)
                r.fingers[h][f] = value(pose.fingers[h][f], layer.fingers[h][f]);
    for (int k = 0; k < kTransforms; ++k)
        if (mask.test(TransformBit(k)))
            r.x[k] = w >= 1.0 ? layer.x[k] : RefBlendTransform(pose.x[k], layer.x[k], w);
    return r;
}

// Adds the weighted layer on top of the pose, under the same mask bits and the same early return
// as RefOverride. There is no special case at 1, so a larger weight goes on adding more.
RefPose RefAdditive(const RefPose& pose, const RefPose& layer, double w, const HumanPoseMask& mask)
{
    RefPose r = pose;
    if (!(w > 0.0))
        return r;
    for (int m = 0; m < 52; ++m)
        if (mask.test((size_t)m + 1))
            r.dof[m] += w * layer.dof[m];
    for (int h = 0; h < 2; ++h)
        if (mask.test(57u + (size_t)h))
            for (int f = 0; f < kFingers; ++f)
                r.fingers[h][f] += w * layer.fingers[h][f];
    for (int k = 0; k < kTransforms; ++k)
        if (mask.test(TransformBit(k)))
            r.x[k] = RefMul(pose.x[k], RefWeight(layer.x[k], w));
    return r;
}

// Reflects the pose across the plane x = 0. Muscles either flip sign or trade places with the
// other side, and goals and hands trade sides. Each step undoes itself when repeated, which is
// what lets the test mirror twice and expect the source back.
RefPose RefMirror(const RefPose& source)
{
    RefPose r = source;
    // Of the first six muscles, 0 and 3 keep their sign.
    for (int m : { 1, 2, 4, 5 })
        r.dof[m] = -source.dof[m];
    const double head[12] = { 1, -1, -1, 1, -1, -1, 1, -1, 1, -1, 1, -1 };
    for (int i = 0; i < 12; ++i)
        r.dof[6 + i] = head[i] * source.dof[6 + i];
    // Muscles 18 to 25 trade with 26 to 33, and the loop below trades 34 to 42 with 43 to 51. With
    // the eighteen sign-handled muscles before them, that covers all 52.
    for (int i = 0; i < 8; ++i)
        std::swap(r.dof[18 + i], r.dof[26 + i]);
    for (int i = 0; i < 9; ++i)
        std::swap(r.dof[34 + i], r.dof[43 + i]);
    for (int g = 0; g < 4; ++g)
    {
        // g ^ 1 pairs goal 0 with 1 and 2 with 3. It reads from source because r already holds the
        // mirrored goal when the second of a pair is computed.
        const RefTransform& other = source.x[1 + (g ^ 1)];
        // A half turn about y for goals 0 and 1, about z for goals 2 and 3, applied in the goal's
        // own frame. Mirroring again negates this turn, and the negated turn times the turn is +1,
        // so two mirrorings restore the rotation with its original sign.
        const Imath::Quatd turn = g < 2 ? Imath::Quatd(0, 0, 1, 0) : Imath::Quatd(0, 0, 0, 1);
        RefTransform& x = r.x[1 + g];
        x.t = Imath::V3d(-other.t.x, other.t.y, other.t.z);
        x.q = (Imath::Quatd(other.q.r, other.q.v.x, -other.q.v.y, -other.q.v.z) * turn).normalized();
        std::copy(other.s, other.s + 4, x.s);
    }
    // The root has no partner: it changes in place, gets no extra turn and keeps its scale.
    r.x[0].t.x = -source.x[0].t.x;
    r.x[0].q = Imath::Quatd(source.x[0].q.r, source.x[0].q.v.x, -source.x[0].q.v.y, -source.x[0].q.v.z);
    for (int f = 0; f < kFingers; ++f)
        std::swap(r.fingers[0][f], r.fingers[1][f]);
    return r;
}

// Averages over the muscles, weighted by the mass of the bone each one moves, how much of the
// tolerance is left. A change of 0.025 at tolerance 0.1 scores 0.75, and 0.1 or more scores 0. The
// tolerance must be above 0 because it divides; fingers and transforms don't count.
double RefDeltaPoseQuality(const RefPose& pose, double tolerance)
{
    float masses[24];
    kinetra::human::ComputeHierarchicMass(kinetra::human::kHips, masses);
    double weighted = 0.0, total = 0.0;
    for (int m = 0; m < 52; ++m)
    {
        const double mass = masses[kinetra::human::DoF2Bone[m]];
        weighted += mass * std::clamp((tolerance - std::fabs(pose.dof[m])) / tolerance, 0.0, 1.0);
        total += mass;
    }
    return weighted / total;
}

// A tolerance of 0 asks for equal values, which one case uses to compare two results of the same
// operation.
void ExpectPoseNear(const HumanPose& actual, const RefPose& expected, double tolerance)
{
    for (int k = 0; k < kTransforms; ++k)
    {
        SCOPED_TRACE(testing::Message() << (k == 0 ? "root" : "goal ") << (k == 0 ? "" : std::to_string(k - 1)));
        const xform& x = TransformOf(actual, k);
        const RefTransform& e = expected.x[k];
        EXPECT_NEAR(x.t.x, e.t.x, tolerance);
        EXPECT_NEAR(x.t.y, e.t.y, tolerance);
        EXPECT_NEAR(x.t.z, e.t.z, tolerance);
        // Rotations compare sign and all: the sign decides later blends.
        EXPECT_NEAR(x.q.x, e.q.v.x, tolerance);
        EXPECT_NEAR(x.q.y, e.q.v.y, tolerance);
        EXPECT_NEAR(x.q.z, e.q.v.z, tolerance);
        EXPECT_NEAR(x.q.w, e.q.r, tolerance);
        const float s[4] = { x.s.x, x.s.y, x.s.z, x.s.w };
        // Scale lanes are products and powers, so their rounding error grows with their size. An
        // expected 4 at tolerance 2e-5 is allowed 8e-5, while lanes below 1 keep the plain
        // tolerance.
        for (int l = 0; l < 4; ++l)
            EXPECT_NEAR(s[l], e.s[l], tolerance * std::max(1.0, std::fabs(e.s[l]))) << "scale lane " << l;
    }
    for (int m = 0; m < 52; ++m)
        EXPECT_NEAR(actual.m_DoFArray[m], expected.dof[m], tolerance) << "muscle " << m;
    for (int f = 0; f < kFingers; ++f)
    {
        EXPECT_NEAR(actual.m_LeftHandPose.m_DoFArray[f], expected.fingers[0][f], tolerance) << "left finger " << f;
        EXPECT_NEAR(actual.m_RightHandPose.m_DoFArray[f], expected.fingers[1][f], tolerance) << "right finger " << f;
    }
}

// Everything is drawn in sequence from one seeded generator, so a pose depends on the draws made
// before it. Adding, removing or reordering a draw changes the poses that follow in the same test.
class PoseMaker
{
public:
    explicit PoseMaker(uint32_t seed) : m_Random(seed) {}

    // Every field random; scales positive unless negative lanes are asked for.
    HumanPose Pose(bool negativeScales = false)
    {
        HumanPose pose;
        for (int k = 0; k < kTransforms; ++k)
        {
            xform& x = TransformOf(pose, k);
            x.t = m_Random.Vector(1.0f);
            x.q = m_Random.Rotation();
            const float lanes[4] = { m_Random.Uniform(0.5f, 2.0f), m_Random.Uniform(0.5f, 2.0f), m_Random.Uniform(0.5f, 2.0f), 1.0f };
            x.s = float4(lanes[0], lanes[1], lanes[2], lanes[3]);
            // Only the y lane can turn negative. Without negativeScales the condition stops before
            // drawing, so the two modes also use up the random sequence differently.
            if (negativeScales && m_Random.Integer(0, 2) == 0)
                x.s.y = -x.s.y;
        }
        pose.m_LookAtPosition = m_Random.Vector(3.0f);
        pose.m_LookAtWeight = float4(m_Random.Uniform(0, 1), m_Random.Uniform(0, 1), m_Random.Uniform(0, 1), m_Random.Uniform(0, 1));
        for (kinetra::human::HumanGoal& goal : pose.m_GoalArray)
        {
            goal.m_WeightT = m_Random.Uniform(0, 1);
            goal.m_WeightR = m_Random.Uniform(0, 1);
        }
        for (kinetra::hand::HandPose* hand : { &pose.m_LeftHandPose, &pose.m_RightHandPose })
        {
            hand->m_GrabX = m_Random.Transform(1.0f);
            for (float& value : hand->m_DoFArray)
                value = m_Random.Uniform(-1, 1);
            hand->m_Override = m_Random.Uniform(0, 1);
            hand->m_CloseOpen = m_Random.Uniform(-1, 1);
            hand->m_InOut = m_Random.Uniform(-1, 1);
            hand->m_Grab = m_Random.Uniform(0, 1);
        }
        for (float& value : pose.m_DoFArray)
            value = m_Random.Uniform(-1, 1);
        return pose;
    }

    // Each bit is drawn on its own, so masks mix root, muscles, goals and hands freely.
    HumanPoseMask Mask()
    {
        HumanPoseMask mask;
        for (size_t bit = 0; bit < mask.size(); ++bit)
            mask.set(bit, m_Random.Integer(0, 1) == 1);
        return mask;
    }

    float Uniform(float low, float high) { return m_Random.Uniform(low, high); }

private:
    skeletontest::Random m_Random;
};

HumanPoseMask MaskOf(std::initializer_list<size_t> bits)
{
    HumanPoseMask mask;
    for (size_t bit : bits)
        mask.set(bit);
    return mask;
}

// The pose's parts that no operation but construction writes: look-at data, goal weights and
// the hands' values other than the fingers'.
void ExpectUntouchedPartsOf(const HumanPose& actual, const HumanPose& original)
{
    // These fields are compared without a tolerance: an operation that leaves them alone changes
    // no bit of them, so even a rounding difference would mean they had been written.
    EXPECT_TRUE(skeletontest::SameFloat4(actual.m_LookAtPosition, original.m_LookAtPosition));
    EXPECT_TRUE(skeletontest::SameFloat4(actual.m_LookAtWeight, original.m_LookAtWeight));
    for (int g = 0; g < 4; ++g)
    {
        EXPECT_EQ(actual.m_GoalArray[g].m_WeightT, original.m_GoalArray[g].m_WeightT);
        EXPECT_EQ(actual.m_GoalArray[g].m_WeightR, original.m_GoalArray[g].m_WeightR);
    }
    for (bool left : { true, false })
    {
        const kinetra::hand::HandPose& a = left ? actual.m_LeftHandPose : actual.m_RightHandPose;
        const kinetra::hand::HandPose& b = left ? original.m_LeftHandPose : original.m_RightHandPose;
        EXPECT_TRUE(skeletontest::SameBytes(a.m_GrabX, b.m_GrabX));
        EXPECT_TRUE(a.m_Override == b.m_Override && a.m_CloseOpen == b.m_CloseOpen && a.m_InOut == b.m_InOut && a.m_Grab == b.m_Grab);
    }
}
}

TEST(KinetraHumanPose, AlgebraCasesAgreeWithTheReference)
{
    PoseMaker maker(161);
    const HumanPose a = maker.Pose();
    HumanPose b = maker.Pose();
    // A difference carries no scale, so adding it back onto b restores a's translation only when
    // b's own scale is 1.
    for (int k = 0; k < kTransforms; ++k)
        TransformOf(b, k).s = float4(1, 1, 1, 1);
    const HumanPose layer = maker.Pose();

    // The checks capture the poses above by reference and run in the loop below, within the same
    // scope. The poses shared between cases are const or left unmodified, and each case works on
    // its own copies, so the rows don't depend on their order.
    const struct
    {
        const char* name;
        std::function<void()> check;
    } cases[] = {
        { "Sub(a, a) is the identity with unit scales and zero values",
            [&] {
                // Starts as a copy of a so that the fields the subtraction must leave alone can be
                // compared with a at the end.
                HumanPose result = a;
                kinetra::human::HumanPoseSub(result, a, a);
                for (int k = 0; k < kTransforms; ++k)
                {
                    skeletontest::ExpectFloat4Near(TransformOf(result, k).t, float4(0, 0, 0, 0), 1e-6f);
                    skeletontest::ExpectFloat4Near(TransformOf(result, k).q, math::quatIdentity(), 1e-6f);
                    EXPECT_TRUE(skeletontest::SameFloat4(TransformOf(result, k).s, float4(1, 1, 1, 1)));
                }
                for (float value : result.m_DoFArray)
                    EXPECT_EQ(value, 0.0f);
                for (int f = 0; f < kFingers; ++f)
                    EXPECT_EQ(result.m_LeftHandPose.m_DoFArray[f] + result.m_RightHandPose.m_DoFArray[f], 0.0f);
                ExpectPoseNear(result, RefPoseSub(Reference(a), Reference(a)), 1e-6);
                ExpectUntouchedPartsOf(result, a);
            } },
        { "Add(b, Sub(a, b)) restores a where b's scale is 1",
            [&] {
                HumanPose difference;
                kinetra::human::HumanPoseSub(difference, a, b);
                HumanPose restored;
                kinetra::human::HumanPoseAdd(restored, b, difference);
                for (int k = 0; k < kTransforms; ++k)
                {
                    skeletontest::ExpectFloat4Near(TransformOf(restored, k).t, TransformOf(a, k).t, 1e-5f);
                    skeletontest::ExpectFloat4Near(TransformOf(restored, k).q, TransformOf(a, k).q, 1e-5f);
                }
                for (int m = 0; m < 52; ++m)
                    EXPECT_NEAR(restored.m_DoFArray[m], a.m_DoFArray[m], 1e-6f);
                ExpectPoseNear(difference, RefPoseSub(Reference(a), Reference(b)), 1e-5);
                ExpectPoseNear(restored, RefPoseAdd(Reference(b), RefPoseSub(Reference(a), Reference(b))), 1e-5);
                // The result may be either operand.
                HumanPose inPlace = a;
                kinetra::human::HumanPoseSub(inPlace, inPlace, b);
                // inPlace still has a's look-at data and goal weights, while difference was
                // default-constructed. Copying the difference's muscles, fingers and transforms
                // onto a copy of a makes the two comparable as whole poses.
                EXPECT_TRUE(SameHumanPose(inPlace, [&] { HumanPose x = a; HumanPoseCopy(x, difference); return x; }()));
                HumanPose sum = difference;
                // Here the result is the second operand, so an implementation that writes a
                // transform before it has finished reading that operand would fail.
                kinetra::human::HumanPoseAdd(sum, b, sum);
                ExpectPoseNear(sum, Reference(restored), 0.0);
            } },
        { "a blend of one pose at 0.25 gives a quarter of it",
            [&] {
                const HumanPose* poses[] = { &a };
                const float weights[] = { 0.25f };
                HumanPose result;
                kinetra::human::HumanPoseBlend(result, poses, weights, 1);
                for (int k = 0; k < kTransforms; ++k)
                {
                    skeletontest::ExpectFloat4Near(TransformOf(result, k).t, TransformOf(a, k).t * math::float1(0.25f), 1e-6f);
                    // The missing 0.75 goes to the identity before normalising, which is why the
                    // rotation is not simply a itself at reduced length, as normalising a quarter
                    // of it would give.
                    const float4 expected = math::quatNormalize(TransformOf(a, k).q * math::float1(0.25f) + float4(0, 0, 0, 0.75f));
                    skeletontest::ExpectFloat4Near(TransformOf(result, k).q, expected, 1e-6f);
                }
                for (int m = 0; m < 52; ++m)
                    EXPECT_FLOAT_EQ(result.m_DoFArray[m], 0.25f * a.m_DoFArray[m]);
                ExpectPoseNear(result, RefPoseBlend({ Reference(a) }, { 0.25 }), 1e-6);
            } },
        { "q and −q at 0.5 each blend to q",
            [&] {
                HumanPose negated = a;
                // The same rotations with the opposite sign. Summed without choosing a side, 0.5q
                // - 0.5q would be zero and the rotation would be lost.
                for (int k = 0; k < kTransforms; ++k)
                    TransformOf(negated, k).q = -TransformOf(a, k).q;
                const HumanPose* poses[] = { &a, &negated };
                const float weights[] = { 0.5f, 0.5f };
                HumanPose result;
                kinetra::human::HumanPoseBlend(result, poses, weights, 2);
                for (int k = 0; k < kTransforms; ++k)
                {
                    skeletontest::ExpectFloat4Near(TransformOf(result, k).q, TransformOf(a, k).q, 1e-6f);
                    skeletontest::ExpectFloat4Near(TransformOf(result, k).t, TransformOf(a, k).t, 1e-6f);
                }
                ExpectPoseNear(result, RefPoseBlend({ Reference(a), Reference(negated) }, { 0.5, 0.5 }), 1e-6);
            } },
        { "the override scale of 1 under a layer of −16",
            [&] {
                HumanPose pose = a;
                pose.m_RootX.s = float4(1, 1, 1, 1);
                HumanPose over = layer;
                over.m_RootX.s = float4(-16, -16, -16, -16);
                // At 0.75 the magnitude is 1^0.25 * 16^0.75 = 8 and the sign is the layer's,
                // giving -8. At 0.25 it is 16^0.25 = 2 with the pose's sign, giving +2.
                for (const auto& [weight, scale] : { std::pair<float, float>(0.75f, -8.0f), std::pair<float, float>(0.25f, 2.0f) })
                {
                    SCOPED_TRACE(testing::Message() << "weight " << weight);
                    HumanPose result = pose;
                    kinetra::human::HumanPoseAddOverrideLayer(result, over, weight, MaskOf({ 0 }));
                    skeletontest::ExpectFloat4Near(result.m_RootX.s, float4(scale, scale, scale, scale), 1e-5f);
                    ExpectPoseNear(result, RefOverride(Reference(pose), Reference(over), weight, MaskOf({ 0 })), 1e-5);
                    // Only bit 0 is set, so the goals must keep their exact bytes and not merely
                    // come out close.
                    for (int k = 1; k < kTransforms; ++k)
                        EXPECT_TRUE(skeletontest::SameBytes(TransformOf(result, k), TransformOf(pose, k)));
                }
            } },
        { "the override with only bit 57 takes the left fingers and nothing else",
            [&] {
                for (float weight : { 1.0f, 0.5f })
                {
                    SCOPED_TRACE(testing::Message() << "weight " << weight);
                    HumanPose result = a;
                    kinetra::human::HumanPoseAddOverrideLayer(result, layer, weight, MaskOf({ 57 }));
                    HumanPose expected = a;
                    for (int f = 0; f < kFingers; ++f)
                        expected.m_LeftHandPose.m_DoFArray[f] =
                            weight >= 1.0f ? layer.m_LeftHandPose.m_DoFArray[f] : a.m_LeftHandPose.m_DoFArray[f] * 0.5f + layer.m_LeftHandPose.m_DoFArray[f] * 0.5f;
                    EXPECT_TRUE(SameHumanPose(result, expected));
                    ExpectPoseNear(result, RefOverride(Reference(a), Reference(layer), weight, MaskOf({ 57 })), 1e-6);
                }
            } },
        { "the additive layer at 0 changes nothing",
            [&] {
                // Zero, negative and NaN weights all fail the w > 0 test and must leave the pose
                // alone. The same result goes through both layer kinds, so the second check also
                // starts from a.
                for (float weight : { 0.0f, -0.5f, std::nanf("") })
                {
                    SCOPED_TRACE(testing::Message() << "weight " << weight);
                    HumanPose result = a;
                    kinetra::human::HumanPoseAddAdditiveLayer(result, layer, weight, kinetra::human::FullBodyMask());
                    EXPECT_TRUE(SameHumanPose(result, a));
                    kinetra::human::HumanPoseAddOverrideLayer(result, layer, weight, kinetra::human::FullBodyMask());
                    EXPECT_TRUE(SameHumanPose(result, a));
                }
            } },
        { "mirroring twice gives the pose back, goal rotations included",
            [&] {
                HumanPose mirrored;
                kinetra::human::HumanPoseMirror(mirrored, a);
                ExpectPoseNear(mirrored, RefMirror(Reference(a)), 1e-6);
                ExpectUntouchedPartsOf(mirrored, a);
                HumanPose twice = mirrored;
                // The pose is both source and destination, so sides that trade places must not
                // read values already overwritten.
                kinetra::human::HumanPoseMirror(twice, twice);
                ExpectPoseNear(twice, Reference(a), 1e-6);
                // Muscles are only negated or moved, so two mirrorings restore their exact bits;
                // the transforms above need a tolerance because goal rotations are multiplied.
                EXPECT_EQ(memcmp(twice.m_DoFArray, a.m_DoFArray, sizeof(a.m_DoFArray)), 0);
            } },
        { "MaskHasLegs needs every leg muscle",
            [&] {
                HumanPoseMask mask = kinetra::human::FullBodyMask();
                EXPECT_TRUE(kinetra::human::MaskHasLegs(mask));
                // The leg muscles 18 to 33 sit at bits 19 to 34. These are the two ends of that
                // range and bit 27, the first of the second leg.
                for (size_t bit : { 34u, 19u, 27u })
                {
                    HumanPoseMask lacking = mask;
                    lacking.reset(bit);
                    EXPECT_FALSE(kinetra::human::MaskHasLegs(lacking)) << "without bit " << bit;
                }
                // Bits 18 and 35 are the neighbours just outside the leg range; 0 is the root and
                // 53 the first goal. None of them may matter.
                for (size_t bit : { 18u, 35u, 0u, 53u })
                {
                    HumanPoseMask lacking = mask;
                    lacking.reset(bit);
                    EXPECT_TRUE(kinetra::human::MaskHasLegs(lacking)) << "without bit " << bit;
                }
            } },
        { "DeltaPoseQuality is 1 for a zero pose and 0 at the tolerance",
            [&] {
                HumanPose zero;
                EXPECT_EQ(kinetra::human::DeltaPoseQuality(zero, 0.1f), 1.0f);
                HumanPose atTolerance;
                // Even muscles sit exactly at the tolerance and score 0. Odd ones lie beyond it on
                // the negative side, which checks both the absolute value and that an excess is
                // clamped rather than subtracted.
                for (int m = 0; m < 52; ++m)
                    atTolerance.m_DoFArray[m] = m % 2 == 0 ? 0.1f : -0.25f;
                EXPECT_EQ(kinetra::human::DeltaPoseQuality(atTolerance, 0.1f), 0.0f);
                HumanPose small = a;
                // The values now lie within 0.1 of zero. With a tolerance of 0.08 that leaves room
                // for both partly scored muscles and ones past the limit.
                for (float& value : small.m_DoFArray)
                    value *= 0.1f;
                EXPECT_NEAR(kinetra::human::DeltaPoseQuality(small, 0.08f), RefDeltaPoseQuality(Reference(small), 0.08), 1e-6);
                // The spine carries more of the body than an eye.
                HumanPose spine, eye;
                // Each pose has one muscle at half the tolerance, which loses half of that
                // muscle's share of the mass. The heavier bone therefore gives the lower quality.
                spine.m_DoFArray[0] = 0.05f;
                eye.m_DoFArray[12] = 0.05f;
                EXPECT_LT(kinetra::human::DeltaPoseQuality(spine, 0.1f), kinetra::human::DeltaPoseQuality(eye, 0.1f));
            } },
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        row.check();
    }
}

// Runs each operation on the same result object in turn, so values left by one operation would
// show up as errors in the next. Seed and iteration together identify a failing input.
TEST(KinetraHumanPose, OperationsAgreeWithTheReferenceOnRandomPoses)
{
    PoseMaker maker(162);
    for (int iteration = 0; iteration < 50; ++iteration)
    {
        SCOPED_TRACE(testing::Message() << "iteration " << iteration);
        const HumanPose a = maker.Pose(true);
        const HumanPose b = maker.Pose(true);
        // Filled with random values rather than defaults, so that a stray write to a field the
        // operations must leave alone is noticed against before.
        HumanPose result = maker.Pose();
        const HumanPose before = result;

        kinetra::human::HumanPoseAdd(result, a, b);
        ExpectPoseNear(result, RefPoseAdd(Reference(a), Reference(b)), 2e-5);
        // Goes below 0 and above 1 because weighting doesn't clamp: a negative weight reverses
        // translation and rotation and inverts the scale magnitudes.
        const float weight = maker.Uniform(-0.5f, 1.5f);
        kinetra::human::HumanPoseWeight(result, a, weight);
        ExpectPoseNear(result, RefPoseWeight(Reference(a), weight), 2e-5);
        ExpectUntouchedPartsOf(result, before);

        // Eight poses, negative scale lanes among them, with weights summing below, at and above 1.
        std::vector<HumanPose> poses;
        std::vector<const HumanPose*> pointers;
        std::vector<float> weights;
        std::vector<RefPose> references;
        std::vector<double> referenceWeights;
        const float total = iteration % 3 == 0 ? 0.7f : iteration % 3 == 1 ? 1.0f : 1.3f;
        // The loop stores pointers to the elements as it adds them. Without this reservation a
        // later push_back could reallocate the vector and leave the earlier pointers dangling.
        poses.reserve(8);
        for (int i = 0; i < 8; ++i)
        {
            poses.push_back(maker.Pose(true));
            pointers.push_back(&poses.back());
            // The offsets alternate and cancel over the eight poses, so the weights differ but
            // still sum to total. The smallest is 0.7 / 8 - 0.03 = 0.0575, so none is negative.
            weights.push_back(total / 8.0f + (i % 2 == 0 ? 0.03f : -0.03f));
            references.push_back(Reference(poses.back()));
            // Widened from the float so that the reference uses the very weight the blend receives
            // and the tolerance covers only the arithmetic.
            referenceWeights.push_back(weights.back());
        }
        kinetra::human::HumanPoseBlend(result, pointers.data(), weights.data(), 8);
        ExpectPoseNear(result, RefPoseBlend(references, referenceWeights), 2e-5);
        ExpectUntouchedPartsOf(result, before);

        const HumanPoseMask mask = maker.Mask();
        // Every fifth iteration takes the full-weight branch, where the override copies the layer;
        // the others stay strictly between 0 and 1 and interpolate.
        const float layerWeight = iteration % 5 == 0 ? 1.0f : maker.Uniform(0.05f, 0.95f);
        HumanPose layered = a;
        kinetra::human::HumanPoseAddOverrideLayer(layered, b, layerWeight, mask);
        ExpectPoseNear(layered, RefOverride(Reference(a), Reference(b), layerWeight, mask), 2e-5);
        // Starts again from a, because the override has already changed layered.
        layered = a;
        kinetra::human::HumanPoseAddAdditiveLayer(layered, b, layerWeight, mask);
        ExpectPoseNear(layered, RefAdditive(Reference(a), Reference(b), layerWeight, mask), 2e-5);
        ExpectUntouchedPartsOf(layered, a);
    }
}

TEST(KinetraHumanPose, CopiesAndClearTouchOnlyWhatTheySay)
{
    PoseMaker maker(163);
    const HumanPose source = maker.Pose();
    const HumanPose original = maker.Pose();

    HumanPose cleared = original;
    kinetra::human::HumanPoseClear(cleared);
    for (int k = 0; k < kTransforms; ++k)
        EXPECT_TRUE(skeletontest::SameBytes(TransformOf(cleared, k), xform()));
    for (float value : cleared.m_DoFArray)
        EXPECT_EQ(value, 0.0f);
    for (int f = 0; f < kFingers; ++f)
        EXPECT_TRUE(cleared.m_LeftHandPose.m_DoFArray[f] == 0.0f && cleared.m_RightHandPose.m_DoFArray[f] == 0.0f);
    ExpectUntouchedPartsOf(cleared, original);

    // The flag decides only about the transforms: when it is true the destination keeps its own,
    // not identities. Muscles and fingers are copied either way.
    for (bool musclesOnly : { true, false })
    {
        SCOPED_TRACE(musclesOnly ? "muscles only" : "with transforms");
        HumanPose copy = original;
        kinetra::human::HumanPoseCopy(copy, source, musclesOnly);
        EXPECT_EQ(memcmp(copy.m_DoFArray, source.m_DoFArray, sizeof(copy.m_DoFArray)), 0);
        EXPECT_EQ(memcmp(copy.m_RightHandPose.m_DoFArray, source.m_RightHandPose.m_DoFArray, sizeof(float) * kFingers), 0);
        for (int k = 0; k < kTransforms; ++k)
            EXPECT_TRUE(skeletontest::SameBytes(TransformOf(copy, k), TransformOf(musclesOnly ? original : source, k)));
        ExpectUntouchedPartsOf(copy, original);
    }

    // Under a mask: what it selects from the source, the rest cleared; a full mask copies all.
    PoseMaker masks(164);
    for (int iteration = 0; iteration < 20; ++iteration)
    {
        // The first round selects everything, so nothing may be cleared; the random masks then mix
        // copied and cleared parts.
        const HumanPoseMask mask = iteration == 0 ? kinetra::human::FullBodyMask() : masks.Mask();
        HumanPose copy = original;
        kinetra::human::HumanPoseCopy(copy, source, mask);
        for (int m = 0; m < 52; ++m)
            EXPECT_EQ(copy.m_DoFArray[m], mask.test((size_t)m + 1) ? source.m_DoFArray[m] : 0.0f) << "muscle " << m;
        for (int f = 0; f < kFingers; ++f)
        {
            EXPECT_EQ(copy.m_LeftHandPose.m_DoFArray[f], mask.test(57) ? source.m_LeftHandPose.m_DoFArray[f] : 0.0f);
            EXPECT_EQ(copy.m_RightHandPose.m_DoFArray[f], mask.test(58) ? source.m_RightHandPose.m_DoFArray[f] : 0.0f);
        }
        for (int k = 0; k < kTransforms; ++k)
            EXPECT_TRUE(skeletontest::SameBytes(TransformOf(copy, k), mask.test(TransformBit(k)) ? TransformOf(source, k) : xform())) << "transform " << k;
        ExpectUntouchedPartsOf(copy, original);
    }
}

TEST(KinetraHumanPose, DegenerateInputsGiveDefinedPoses)
{
    // A rotation of 180 degrees (w 0) weighted by 0 has no length: the identity, not NaN.
    HumanPose halfTurn;
    // The rotation has x = 1 and w = 0, so scaling its vector part by 0 leaves all four components
    // at 0 and nothing to normalise.
    for (int k = 0; k < kTransforms; ++k)
        TransformOf(halfTurn, k) = xform(float4(1, 2, 3, 0), float4(1, 0, 0, 0), float4(-2, 3, 0.5f, 1));
    HumanPose weighted;
    kinetra::human::HumanPoseWeight(weighted, halfTurn, 0.0f);
    for (int k = 0; k < kTransforms; ++k)
    {
        EXPECT_TRUE(skeletontest::SameFloat4(TransformOf(weighted, k).q, math::quatIdentity()));
        EXPECT_TRUE(skeletontest::SameFloat4(TransformOf(weighted, k).t, float4(0, 0, 0, 0)));
        // Each scale lane keeps its sign.
        skeletontest::ExpectFloat4Near(TransformOf(weighted, k).s, float4(-1, 1, 1, 1), 0.0f);
    }
    const HumanPose* poses[] = { &halfTurn };
    const float zeroWeight[] = { 0.0f };
    HumanPose blended;
    // The pose contributes nothing at weight 0, so the whole missing weight of 1 goes to the
    // identity and gives the rotation its length.
    kinetra::human::HumanPoseBlend(blended, poses, zeroWeight, 1);
    EXPECT_TRUE(skeletontest::SameFloat4(blended.m_RootX.q, math::quatIdentity()));

    // No poses at all: identity transforms and zero values.
    HumanPose none = PoseMaker(165).Pose();
    // With a count of 0 the arrays may be null. The sums stay at 0, the scales at 1 and the full
    // missing weight makes each rotation the identity.
    kinetra::human::HumanPoseBlend(none, nullptr, nullptr, 0);
    for (int k = 0; k < kTransforms; ++k)
        EXPECT_TRUE(skeletontest::SameBytes(TransformOf(none, k), xform()));
    for (float value : none.m_DoFArray)
        EXPECT_EQ(value, 0.0f);

    // A tolerance of 0 or less, or not a number, measures nothing: perfect only without change.
    HumanPose zero;
    HumanPose nudged;
    // A single slightly moved muscle must bring the quality to 0 outright, not just take away its
    // own share of the mass.
    nudged.m_DoFArray[30] = 1e-4f;
    // The usual ratio would divide by 0, turn negative or become NaN for these, so the result has
    // to come from a separate rule.
    for (float tolerance : { 0.0f, -0.5f, std::nanf("") })
    {
        SCOPED_TRACE(testing::Message() << "tolerance " << tolerance);
        EXPECT_EQ(kinetra::human::DeltaPoseQuality(zero, tolerance), 1.0f);
        EXPECT_EQ(kinetra::human::DeltaPoseQuality(nudged, tolerance), 0.0f);
    }
}
}
