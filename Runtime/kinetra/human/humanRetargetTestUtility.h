// Test support for retargeting and IK: double-precision forward kinematics with Imath, the
// muscle-to-rotation rule written out for twist-swing joints, and random human poses inside the
// limits.
#pragma once

#include <Imath/ImathQuat.h>
#include <Imath/ImathVec.h>

#include <cmath>
#include <vector>

#include "Runtime/kinetra/human/human.h"
#include "Runtime/kinetra/human/humanpose.h"
#include "Runtime/kinetra/skeleton/skeleton.h"
#include "Runtime/kinetra/skeleton/skeletonTestUtility.h"

namespace humantest
{
struct GlobalD
{
    Imath::V3d t;
    Imath::Quatd q;
    Imath::V3d s;
};

// The global form of a local pose in double precision: each node on its parent's transform.
inline std::vector<GlobalD> ForwardKinematics(const kinetra::skeleton::Skeleton* skeleton, const kinetra::skeleton::SkeletonPose* local)
{
    std::vector<GlobalD> global(local->m_Count);
    for (uint32_t i = 0; i < local->m_Count; ++i)
    {
        const math::xform& x = local->m_X[i];
        const GlobalD own { skeletontest::ToImathVec(x.t), skeletontest::ToImathQuat(x.q).normalized(), skeletontest::ToImathVec(x.s) };
        const int32_t parent = skeleton->m_Node[i].m_ParentId;
        if (parent < 0)
        {
            global[i] = own;
            continue;
        }
        const GlobalD& p = global[(size_t)parent];
        const Imath::V3d scaled(p.s.x * own.t.x, p.s.y * own.t.y, p.s.z * own.t.z);
        global[i] = { p.t + p.q.rotateVector(scaled), (p.q * own.q).normalized(), Imath::V3d(p.s.x * own.s.x, p.s.y * own.s.y, p.s.z * own.s.z) };
    }
    return global;
}

// The double-precision pose as a float pose, for the body measures.
inline void StoreGlobal(const std::vector<GlobalD>& global, kinetra::skeleton::SkeletonPose* pose)
{
    for (size_t i = 0; i < global.size(); ++i)
    {
        const GlobalD& g = global[i];
        pose->m_X[i] = math::xform(math::float4((float)g.t.x, (float)g.t.y, (float)g.t.z, 0.0f),
            math::float4((float)g.q.v.x, (float)g.q.v.y, (float)g.q.v.z, (float)g.q.r), math::float4((float)g.s.x, (float)g.s.y, (float)g.s.z, 1.0f));
    }
}

// The local rotation a twist-swing joint takes for a DoF vector: angles from the limits
// (−1 the minimum, +1 the maximum), tangents of the half angles signed by the axes, the twist
// then the swing, between the pre- and post-rotation.
inline Imath::Quatd MuscleRotation(const math::Axes& axes, const double dof[3])
{
    const double minimum[3] = { axes.m_Limit.m_Min.x, axes.m_Limit.m_Min.y, axes.m_Limit.m_Min.z };
    const double maximum[3] = { axes.m_Limit.m_Max.x, axes.m_Limit.m_Max.y, axes.m_Limit.m_Max.z };
    const double sign[3] = { std::signbit(axes.m_Sgn.x) ? -1.0 : 1.0, std::signbit(axes.m_Sgn.y) ? -1.0 : 1.0, std::signbit(axes.m_Sgn.z) ? -1.0 : 1.0 };
    double r[3];
    for (int i = 0; i < 3; ++i)
    {
        // Human joints have a minimum at or below 0 and a maximum at or above.
        const double angle = dof[i] < 0.0 ? -dof[i] * minimum[i] : dof[i] * maximum[i];
        r[i] = std::tan(angle * 0.5) * sign[i];
    }
    const Imath::Quatd twistSwing(1.0, r[0], r[1] + r[0] * r[2], r[2] - r[0] * r[1]);
    return (skeletontest::ToImathQuat(axes.m_PreQ) * twistSwing.normalized() * skeletontest::ToImathQuat(axes.m_PostQ).inverse()).normalized();
}

// A human pose of muscles and fingers drawn inside ±range, root and goals at identity.
inline kinetra::human::HumanPose RandomMuscles(skeletontest::Random& random, float range)
{
    kinetra::human::HumanPose pose;
    for (float& muscle : pose.m_DoFArray)
        muscle = random.Uniform(-range, range);
    for (int32_t i = 0; i < kinetra::hand::kHandMuscleCount; ++i)
    {
        pose.m_LeftHandPose.m_DoFArray[i] = random.Uniform(-range, range);
        pose.m_RightHandPose.m_DoFArray[i] = random.Uniform(-range, range);
    }
    return pose;
}

inline double RotationMatchD(const Imath::Quatd& a, const Imath::Quatd& b) { return std::fabs(a.normalized() ^ b.normalized()); }
}
