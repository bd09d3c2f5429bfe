// The Avatar asset: the defaults of every query, the rotations of the humanoid bones (against an
// independent double-precision computation), the setters, SetAsset with outside and own data,
// the repair of the index array and the notices its users get.
#include "Runtime/Animation/Avatar.h"

#include <gtest/gtest.h>

#include <Imath/ImathQuat.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <random>
#include <string>

#include "Runtime/Animation/AvatarTestFixture.h"
#include "Runtime/Animation/HumanTrait.h"
#include "Runtime/kinetra/human/human.h"
#include "Runtime/kinetra/math/axes.h"

using namespace avatarasset;

// Named, so that the helpers stay apart from those of other tests built in one batch.
namespace avatarqueries
{
// Quaternionf takes x, y, z, w, so the 1 comes last; the Imath quaternions further down take w
// first.
const Quaternionf kIdentityQ(0.0f, 0.0f, 0.0f, 1.0f);

Quaternionf Mul(const Quaternionf& a, const Quaternionf& b)
{
    // The Hamilton product a * b: applied to a vector, b turns first and a second. The tests build
    // chains such as parent * pre * twist * conj(post), so the order of the arguments matters.
    return Quaternionf(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
        a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}
// This is the inverse only for a unit quaternion, because nothing is divided by the length.
Quaternionf Conj(const Quaternionf& q) { return Quaternionf(-q.x, -q.y, -q.z, q.w); }
// The input must not be all zero, since the length is the divisor.
Quaternionf Unit(const Quaternionf& q)
{
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return Quaternionf(q.x / length, q.y / length, q.z / length, q.w / length);
}
Quaternionf Of(const math::float4& q) { return Quaternionf(q.x, q.y, q.z, q.w); }

// Compares lane by lane, so q and -q count as different although they are the same rotation. A
// query must therefore also match the sign of the expected value.
void ExpectNear(const Quaternionf& actual, const Quaternionf& expected, float tolerance, const std::string& what)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
    EXPECT_NEAR(actual.w, expected.w, tolerance) << what;
}

// The bones of the avatar with an axes record.
std::vector<int> BonesWithAxes(const Avatar& avatar)
{
    std::vector<int> bones;
    for (int bone = 0; bone < HumanTrait::kBoneCount; ++bone)
    {
        // An unmapped bone gives a negative node. The test for it has to come first in the
        // condition below, because the node then indexes the skeleton.
        const int node = HumanTrait::GetBoneId(avatar, bone);
        if (node >= 0 && avatar.GetAsset()->m_Human->m_Skeleton->m_Node[node].m_AxesId >= 0)
            bones.push_back(bone);
    }
    return bones;
}

// Gives a reference into the avatar's own asset, so writes change what the queries read, and later
// setter calls show through it. Nothing is checked: the bone must be mapped and have an axes
// record, as those from BonesWithAxes do.
math::Axes& AxesOf(Avatar& avatar, int bone)
{
    const kinetra::skeleton::Skeleton& skeleton = *avatar.GetAsset()->m_Human->m_Skeleton;
    return skeleton.m_AxesArray[skeleton.m_Node[HumanTrait::GetBoneId(avatar, bone)].m_AxesId];
}

// Changes the type alone. Limits, signs and the pre and post rotations stay, so one avatar can be
// run through the types in turn.
void SetEveryAxesType(Avatar& avatar, uint32_t type)
{
    kinetra::skeleton::Skeleton& skeleton = *avatar.GetAsset()->m_Human->m_Skeleton;
    for (uint32_t i = 0; i < skeleton.m_AxesCount; ++i)
        skeleton.m_AxesArray[i].m_Type = type;
}

// GetZYPostQ in double precision, with exact tangents and arctangents.
typedef Imath::Quatd Qd;
Qd ToD(const math::float4& q) { return Qd(q.w, q.x, q.y, q.z); }
Qd ToD(const Quaternionf& q) { return Qd(q.w, q.x, q.y, q.z); }
Qd Norm(const Qd& q) { return q.normalized(); }
Qd ConjD(const Qd& q) { return Qd(q.r, -q.v); }
// Any index other than 0 and 1 reads z; the loops here pass 0 to 2.
double LaneOf(const math::float4& v, int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; }

// Muscle value to angle. Each side is scaled by the size of its own limit: with limits -0.8 and
// 1.2, -0.5 gives -0.4 and 0.5 gives 0.6. A limit of zero locks that side at 0, and a limit with
// the wrong sign for its side passes the value through unscaled.
double Project(double v, double mn, double mx)
{
    if (v < 0)
        return mn < 0 ? v * -mn : mn > 0 ? v : 0;
    return mx > 0 ? v * mx : mx < 0 ? v : 0;
}
// The inverse of Project: with limits -0.8 and 1.2, the angle -0.4 gives -0.5 again. Where the
// limit is zero the angle is lost, because both directions answer 0.
double Unproject(double a, double mn, double mx)
{
    if (a < 0)
        return mn < 0 ? a / -mn : mn > 0 ? a : 0;
    return mx > 0 ? a / mx : mx < 0 ? a : 0;
}

// Takes q out of the parent's space and into the bone's axes frame, splits it into three angles,
// clears the x one, rebuilds a rotation from the rest and goes back out. Every step runs in
// double, so the float query's error is nearly all that the comparison sees.
Quaternionf ReferenceZYPostQ(const math::Axes& axes, const Quaternionf& parentQ, const Quaternionf& q)
{
    const Qd parent = ToD(parentQ), pre = ToD(axes.m_PreQ), post = ToD(axes.m_PostQ);
    const Qd local = Norm(ConjD(parent) * ToD(q));
    // Undoes pre on the left and post on the right. For q = parent * pre * f * conj(post), this
    // leaves exactly f.
    const Qd a = Norm(ConjD(pre) * (local * post));
    double s[3], mn[3], mx[3];
    for (int i = 0; i < 3; ++i)
    {
        // The sign bit is read instead of comparing with zero, so -0.0 counts as negative too.
        s[i] = std::signbit(LaneOf(axes.m_Sgn, i)) ? -1.0 : 1.0;
        mn[i] = LaneOf(axes.m_Limit.m_Min, i);
        mx[i] = LaneOf(axes.m_Limit.m_Max, i);
    }
    const double x = a.v.x, y = a.v.y, z = a.v.z, w = a.r == 0 ? 1e-6 : a.r;
    double h[3];
    if (axes.m_Type == 3)
    {
        // For a rotation composed as z * y * x, k is minus half the sine of the y angle. For
        // example k = 0.25 gives -asin(0.5), which is -30 degrees.
        const double k = x * z - a.r * y;
        // Close to k = 0.5 or -0.5 the y angle is a quarter turn, and the x and z turns share one
        // axis. Only their combination is defined there, so x takes all of it and z is set to 0.
        if (k >= 0.499999)
            h[0] = std::atan2(x * a.r - y * z, -x * z - a.r * y), h[1] = -M_PI / 2, h[2] = 0;
        else if (k <= -0.499999)
            h[0] = std::atan2(x * y - a.r * z, y * y + a.r * a.r - 0.5), h[1] = M_PI / 2, h[2] = 0;
        else
            h[0] = std::atan2(y * z + x * a.r, z * z + a.r * a.r - 0.5), h[1] = -std::asin(2 * k), h[2] = std::atan2(x * y + a.r * z, x * x + a.r * a.r - 0.5);
    }
    else
    {
        // Dividing by w gives the tangents of the half angles, mixed together for types 1 and 2.
        // Any other type, such as 0, uses them as they are.
        const double tx = x / w, ty = y / w, tz = z / w, n = 1 + tx * tx;
        double t[3] = { tx, ty, tz };
        // Solves the type 1 composition used for r below, where y = t1 + t0 * t2 and z = t2 - t0 *
        // t1. With t = (1, 0.5, 0.25) that gives y = 0.75 and z = -0.25; here n = 2, and 0.5 and
        // 0.25 come back. Type 2 is the same with the signs of the cross terms swapped.
        if (axes.m_Type == 1)
            t[1] = (ty - tx * tz) / n, t[2] = (tx * ty + tz) / n;
        else if (axes.m_Type == 2)
            t[1] = (ty + tx * tz) / n, t[2] = (tz - tx * ty) / n;
        // The sign decides whether the min or the max limit applies to an angle. It is multiplied
        // in again when the tangents are rebuilt, so it cancels out of the final rotation.
        for (int i = 0; i < 3; ++i)
            h[i] = 2 * std::atan(s[i] * t[i]);
    }
    double u[3];
    for (int i = 0; i < 3; ++i)
        u[i] = Unproject(h[i], mn[i], mx[i]);
    // This is the whole purpose of the query: the twist about the bone's own x axis goes, while y
    // and z stay.
    u[0] = 0;
    Qd r;
    if (axes.m_Type == 3)
    {
        // The factor order has to match the one the angles were extracted for. With u[0] at zero,
        // qx is the identity.
        const Qd qx(std::cos(u[0] / 2), std::sin(u[0] / 2), 0, 0), qy(std::cos(u[1] / 2), 0, std::sin(u[1] / 2), 0), qz(std::cos(u[2] / 2), 0, 0, std::sin(u[2] / 2));
        r = qz * qy * qx;
    }
    else
    {
        double t[3];
        for (int i = 0; i < 3; ++i)
            t[i] = s[i] * std::tan(Project(u[i], mn[i], mx[i]) / 2);
        // Since t[0] is zero by now, the cross terms vanish and the three forms give the same
        // rotation. The types differ only in how y and z were extracted above.
        if (axes.m_Type == 1)
            r = Norm(Qd(1, t[0], t[1] + t[0] * t[2], t[2] - t[0] * t[1]));
        else if (axes.m_Type == 2)
            r = Norm(Qd(1, t[0], t[1] - t[0] * t[2], t[2] + t[0] * t[1]));
        else
            r = Norm(Qd(1, t[0], t[1], t[2]));
    }
    // The conj(post) put on here is cancelled by the post in the next line, so the result equals
    // parent * pre * r.
    const Qd b = Norm(pre * (r * ConjD(post)));
    const Qd result = Norm(parent * (b * post));
    return Quaternionf((float)result.v.x, (float)result.v.y, (float)result.v.z, (float)result.r);
}

// Turns by an angle between -maxAngle and maxAngle about a random axis. For a maxAngle below pi, w
// stays positive.
Quaternionf RandomRotation(std::mt19937& random, float maxAngle)
{
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    const float ax = unit(random), ay = unit(random), az = unit(random);
    // The small addend avoids a division by zero for an axis of zero length; it leaves the
    // quaternion very slightly short of unit length.
    const float length = std::sqrt(ax * ax + ay * ay + az * az) + 1e-6f;
    const float angle = maxAngle * unit(random);
    const float s = std::sin(angle / 2) / length;
    return Quaternionf(ax * s, ay * s, az * s, std::cos(angle / 2));
}
}
using namespace avatarqueries;

TEST_F(AvatarFixture, QueriesAnswerTheirDefaults)
{
    Avatar* fresh = MakeAvatar("Fresh");
    Avatar* generic = MakeGenericAvatar();
    Avatar* humanoid = MakeHumanoidAvatar();
    const struct
    {
        const char* name;
        const Avatar* avatar;
        bool valid, human, rootMotion;
    } rows[] = {
        { "a fresh avatar", fresh, false, false, false },
        { "a generic avatar with a root-motion node", generic, true, false, true },
        { "a humanoid", humanoid, true, true, false },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.avatar->IsValid(), row.valid);
        EXPECT_EQ(row.avatar->IsHuman(), row.human);
        EXPECT_EQ(row.avatar->HasRootMotion(), row.rootMotion);
        // A humanoid answers the remaining queries from its own data, so the defaults do not apply
        // to it.
        if (row.human)
            continue;
        EXPECT_EQ(row.avatar->GetHumanScale(), 1.0f);
        EXPECT_EQ(row.avatar->GetLeftFeetBottomHeight(), 0.0f);
        EXPECT_EQ(row.avatar->GetRightFeetBottomHeight(), 0.0f);
        // Runs one past the humanoid's bones on both sides, so numbers that are out of range are
        // covered along with the real ones.
        for (int bone = -1; bone <= 54; ++bone)
        {
            EXPECT_EQ(row.avatar->GetAxisLength(bone), 0.0f) << bone;
            EXPECT_EQ(row.avatar->GetLimitSign(bone), Vector3f(1, 1, 1)) << bone;
            EXPECT_EQ(row.avatar->GetPreRotation(bone), kIdentityQ) << bone;
            EXPECT_EQ(row.avatar->GetPostRotation(bone), kIdentityQ) << bone;
            EXPECT_EQ(row.avatar->GetZYRoll(bone, Vector3f(0.3f, 0.2f, 0.1f)), kIdentityQ) << bone;
            // Both inputs are unit rotations other than the identity (0.36 + 0.64 = 1), so an
            // answer that merely passed one of them through would fail.
            EXPECT_EQ(row.avatar->GetZYPostQ(bone, Quaternionf(0, 0.6f, 0, 0.8f), Quaternionf(0.6f, 0, 0, 0.8f)), kIdentityQ) << bone;
        }
    }
    // Bone numbers outside the humanoid answer as an unmapped bone does on a humanoid too.
    for (int bone : { -1, 54 })
    {
        EXPECT_EQ(humanoid->GetAxisLength(bone), 0.0f);
        EXPECT_EQ(humanoid->GetLimitSign(bone), Vector3f(1, 1, 1));
        EXPECT_EQ(humanoid->GetPreRotation(bone), kIdentityQ);
        EXPECT_EQ(humanoid->GetZYPostQ(bone, Quaternionf(0, 0.6f, 0, 0.8f), Quaternionf(0.6f, 0, 0, 0.8f)), kIdentityQ);
    }
    // The humanoid's feet stand on the ground 0.1 below the ankles.
    EXPECT_NEAR(humanoid->GetLeftFeetBottomHeight(), 0.1f, 1e-5f);
    EXPECT_NEAR(humanoid->GetRightFeetBottomHeight(), 0.1f, 1e-5f);
    EXPECT_EQ(humanoid->GetHumanScale(), humanoid->GetAsset()->m_Human->m_Scale);
}

TEST_F(AvatarFixture, ZYRollOfZeroMusclesIsTheIdentity)
{
    Avatar* avatar = MakeHumanoidAvatar();
    const std::vector<int> bones = BonesWithAxes(*avatar);
    // Without this, an avatar with no axes records would skip the loop and pass.
    ASSERT_GT(bones.size(), 40u);
    for (int bone : bones)
    {
        ExpectNear(avatar->GetZYRoll(bone, Vector3f(0, 0, 0)), kIdentityQ, 1e-6f, "bone " + std::to_string(bone));
        // A muscle value of 1 on y turns by the y limit: the roll is no longer the identity.
        const Quaternionf turned = avatar->GetZYRoll(bone, Vector3f(0, 1, 0));
        // Bones with hardly any y limit are left out, as they cannot turn measurably. At a limit
        // of 0.01 rad, w is cos(0.005) = 0.9999875, which is just below the bound of 0.99999.
        if (AxesOf(*avatar, bone).m_Limit.m_Max.y > 0.01f)
        {
            EXPECT_LT(turned.w, 0.99999f) << bone;
        }
    }
}

TEST_F(AvatarFixture, ZYPostQDropsOnlyTheTwistForEveryAxesType)
{
    Avatar* avatar = MakeHumanoidAvatar(humantest::HumanoidOptions().Turned());
    // The squares of these components add up to 0.9, so the quaternion has to be normalized first.
    const Quaternionf parentQ = Unit(Quaternionf(0.1f, 0.7f, -0.2f, 0.6f));
    // Type 7 is none of those the reference handles separately; it checks that an unknown type
    // drops the twist as well.
    for (uint32_t type : { 1u, 2u, 3u, 7u })
    {
        SetEveryAxesType(*avatar, type);
        for (int bone : BonesWithAxes(*avatar))
        {
            const math::Axes& axes = AxesOf(*avatar, bone);
            const Quaternionf pre = Of(axes.m_PreQ), post = Of(axes.m_PostQ);
            // The query's answer includes the post rotation, which cancels the conj(post) in the
            // input. What is left is parent * pre.
            const Quaternionf expected = Unit(Mul(parentQ, pre));
            const std::string what = "type " + std::to_string(type) + ", bone " + std::to_string(bone);
            ExpectNear(avatar->GetZYPostQ(bone, parentQ, Mul(Mul(parentQ, pre), Conj(post))), expected, 2e-5f, what);
            // A twist about the bone's own axis in the axes frame is what the query removes.
            const Quaternionf twist(std::sin(0.35f), 0, 0, std::cos(0.35f));
            // The twist of 0.7 rad about x sits between pre and conj(post), which is the axes
            // frame. The expected value is the same as without it.
            ExpectNear(avatar->GetZYPostQ(bone, parentQ, Mul(Mul(Mul(parentQ, pre), twist), Conj(post))), expected, 2e-5f, what + " twisted");
        }
    }
}

TEST_F(AvatarFixture, ZYPostQAgreesWithADoublePrecisionReference)
{
    Avatar* avatar = MakeHumanoidAvatar(humantest::HumanoidOptions().Turned());
    // A fixed seed repeats the generator's sequence on each run, so the type, bone and sample in a
    // failure message can be found again.
    std::mt19937 random(127);
    for (uint32_t type : { 1u, 2u, 3u, 0u })
    {
        SetEveryAxesType(*avatar, type);
        for (int bone : BonesWithAxes(*avatar))
        {
            const math::Axes& axes = AxesOf(*avatar, bone);
            for (int sample = 0; sample < 8; ++sample)
            {
                const Quaternionf parentQ = RandomRotation(random, 3.1f);
                // Staying within 1.2 rad keeps w at cos(0.6), about 0.83, or more, and keeps the y
                // angle away from a quarter turn. The samples thus avoid the places where the
                // split into angles is ill-conditioned.
                const Quaternionf inFrame = RandomRotation(random, 1.2f);
                const Quaternionf q = Mul(Mul(Mul(parentQ, Of(axes.m_PreQ)), inFrame), Conj(Of(axes.m_PostQ)));
                ExpectNear(avatar->GetZYPostQ(bone, parentQ, q), ReferenceZYPostQ(axes, parentQ, q), 1e-5f,
                    "type " + std::to_string(type) + ", bone " + std::to_string(bone) + ", sample " + std::to_string(sample));
            }
        }
    }
}

TEST_F(AvatarFixture, MuscleLimitsAndParameters)
{
    Avatar* avatar = MakeHumanoidAvatar();
    math::Axes& lowerLeg = AxesOf(*avatar, 3);
    // A copy by value, because lowerLeg itself shows the new limits after the call.
    const math::Limit before = lowerLeg.m_Limit;
    avatar->SetMuscleMinMax(21, -80.0f, 80.0f);
    // The setter takes degrees and the record holds radians: 80 degrees become about 1.396. Muscle
    // 21 is the z lane of bone 3, so x and y must keep their old limits.
    EXPECT_FLOAT_EQ(lowerLeg.m_Limit.m_Min.z, -80.0f * 0.017453292f);
    EXPECT_FLOAT_EQ(lowerLeg.m_Limit.m_Max.z, 80.0f * 0.017453292f);
    EXPECT_EQ(lowerLeg.m_Limit.m_Min.x, before.m_Min.x);
    EXPECT_EQ(lowerLeg.m_Limit.m_Min.y, before.m_Min.y);
    EXPECT_EQ(lowerLeg.m_Limit.m_Max.x, before.m_Max.x);
    EXPECT_EQ(lowerLeg.m_Limit.m_Max.y, before.m_Max.y);
    // Numbers outside the muscles change nothing anywhere.
    const kinetra::skeleton::Skeleton& skeleton = *avatar->GetAsset()->m_Human->m_Skeleton;
    // A byte copy of all axes records, so a stray write to any bone or field is noticed, not just
    // one to the leg.
    const std::vector<uint8_t> axesBefore((const uint8_t*)skeleton.m_AxesArray.Get(), (const uint8_t*)(skeleton.m_AxesArray.Get() + skeleton.m_AxesCount));
    for (int muscle : { 92, -1, 1000 })
        avatar->SetMuscleMinMax(muscle, -10.0f, 10.0f);
    EXPECT_EQ(0, memcmp(axesBefore.data(), skeleton.m_AxesArray.Get(), axesBefore.size()));

    const kinetra::human::Human& human = *avatar->GetAsset()->m_Human;
    avatar->SetParameter(3, 0.7f);
    EXPECT_EQ(human.m_LegTwist, 0.7f);
    // The fields after the offset pointers, which a copy would not keep.
    const size_t fieldsAt = offsetof(kinetra::human::Human, m_HumanBoneIndex);
    // Taken after the leg twist was set, so the snapshot already holds that change and only the
    // two calls below could alter it.
    const std::vector<uint8_t> fields((const uint8_t*)&human + fieldsAt, (const uint8_t*)&human + sizeof(human));
    avatar->SetParameter(7, 0.7f);
    avatar->SetParameter(-1, 0.7f);
    EXPECT_EQ(0, memcmp(fields.data(), (const uint8_t*)&human + fieldsAt, fields.size()));
    // The highest number that sets something here: 7 was shown above to change nothing.
    avatar->SetParameter(6, 0.25f);
    EXPECT_EQ(human.m_FeetSpacing, 0.25f);

    // Without a human, nothing to set.
    Avatar* generic = MakeGenericAvatar();
    generic->SetParameter(3, 0.7f);
    generic->SetMuscleMinMax(21, -80.0f, 80.0f);
    EXPECT_FALSE(generic->IsHuman());
}

TEST_F(AvatarFixture, SetAssetCopiesIntoOneBlockAndTellsTheUsers)
{
    Avatar* avatar = MakeAvatar();
    // The user has to be linked before the first SetAsset, or that notice would not be counted.
    AddUser(*avatar);
    uint32_t firstSize = 0;
    {
        HumanoidConstant source;
        avatar->SetAsset(source.constant, source.names);
        EXPECT_EQ(gAvatarNotices, 1);
        EXPECT_NE(avatar->GetAsset(), source.constant);
        EXPECT_EQ(avatar->GetTOS(), source.names);
        firstSize = avatar->GetAvatarSize();
        EXPECT_GT(firstSize, 256u);
        // The source is the caller's: changing it leaves the avatar's copy.
        source.constant->m_Human->m_Scale = 3.0f;
    }
    // The source's memory is gone; the copy stands alone.
    EXPECT_TRUE(avatar->IsHuman());
    EXPECT_NE(avatar->GetHumanScale(), 3.0f);
    const uint8_t* const base = reinterpret_cast<const uint8_t*>(avatar->GetAsset());
    const uint8_t* human = reinterpret_cast<const uint8_t*>(avatar->GetAsset()->m_Human.Get());
    // The human lies inside the avatar's single block of GetAvatarSize bytes, so the copy's inner
    // pointers lead into the copy and not into the source.
    EXPECT_TRUE(human > base && human < base + firstSize);

    // Its own constant and table: both survive the replacement.
    const TOSVector names = avatar->GetTOS();
    const std::vector<int> bonesBefore = BonesWithAxes(*avatar);
    const Quaternionf preBefore = avatar->GetPreRotation(13);
    // Both arguments refer to what the call replaces, so SetAsset has to finish reading them
    // before it lets the old data go. The names and rotation to compare with were copied out
    // beforehand for the same reason.
    avatar->SetAsset(avatar->GetAsset(), avatar->GetTOS());
    EXPECT_EQ(gAvatarNotices, 2);
    EXPECT_EQ(avatar->GetTOS(), names);
    EXPECT_EQ(avatar->GetAvatarSize(), firstSize);
    EXPECT_TRUE(avatar->IsHuman());
    EXPECT_EQ(BonesWithAxes(*avatar), bonesBefore);
    EXPECT_EQ(avatar->GetPreRotation(13), preBefore);

    // Another avatar's table replaces this one's.
    GenericConstant generic;
    avatar->SetAsset(generic.constant, generic.names);
    EXPECT_EQ(avatar->GetTOS(), generic.names);
    EXPECT_FALSE(avatar->IsHuman());
    EXPECT_TRUE(avatar->HasRootMotion());
}

TEST_F(AvatarFixture, CheckConsistencyRebuildsAnIndexArrayOfAnotherLength)
{
    Avatar* avatar = MakeHumanoidAvatar();
    kinetra::animation::AvatarConstant& constant = *avatar->GetAsset();
    const uint32_t nodes = constant.m_Human->m_Skeleton->m_Count;
    ASSERT_EQ(constant.m_HumanSkeletonIndexCount, nodes);
    // Kept to tell the two cases apart: a matching length must leave the array where it is, and a
    // wrong one must bring a new array.
    const int32_t* matching = constant.m_HumanSkeletonIndexArray.Get();
    avatar->CheckConsistency();
    EXPECT_EQ(constant.m_HumanSkeletonIndexArray.Get(), matching);

    // Only the count is changed; the array behind it still has its old contents.
    constant.m_HumanSkeletonIndexCount = 3;
    avatar->CheckConsistency();
    // An assertion and not an expectation, because the loop below indexes up to the node count.
    ASSERT_EQ(constant.m_HumanSkeletonIndexCount, nodes);
    EXPECT_NE(constant.m_HumanSkeletonIndexArray.Get(), matching);
    // Avatar and human skeleton are one here: every node maps to itself.
    for (uint32_t i = 0; i < nodes; ++i)
        EXPECT_EQ(constant.m_HumanSkeletonIndexArray[i], (int32_t)i) << i;
}

TEST_F(AvatarFixture, UsersHearOfLoadsAndOfTheEnd)
{
    // The asset is set before anyone is linked, so its notice reaches nobody and the count starts
    // at 0. After that each event adds one per user: 2 after the load, 4 after the destruction.
    Avatar* avatar = MakeHumanoidAvatar();
    AddUser(*avatar);
    AddUser(*avatar);
    avatar->AwakeFromLoad(kAwakeLoadedFromDisk);
    EXPECT_EQ(gAvatarNotices, 2);
    DestroySingleObject(avatar);
    EXPECT_EQ(gAvatarNotices, 4);
    // Their links went with the avatar.
    for (const std::unique_ptr<UserList>& list : m_UserLists)
        EXPECT_EQ(list->size(), 0u);
}
