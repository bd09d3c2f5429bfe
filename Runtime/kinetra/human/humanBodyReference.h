// Test support: the body measures of a human (mass points, centre of mass, momentum of inertia,
// body orientation) in double precision with Imath, written out from the rules rather than from
// the engine code, so that tests check the measures and what is built on them independently.
#pragma once

#include <Imath/ImathQuat.h>
#include <Imath/ImathVec.h>

#include <algorithm>

#include "Runtime/kinetra/human/human.h"
#include "Runtime/kinetra/skeleton/skeleton.h"
#include "Runtime/kinetra/skeleton/skeletonTestUtility.h"

namespace humantest
{
namespace bodyreference
{
using namespace kinetra::human;
using math::float4;

inline Imath::V3d ToVec(const float4& v) { return Imath::V3d(v.x, v.y, v.z); }

// The body measures in double precision, from the positions of a global pose and the human's
// bone indices and masses, written out from the rules rather than from the code.
class BodyReference
{
public:
    BodyReference(const Human* human, const kinetra::skeleton::SkeletonPose* global) : m_Human(human), m_Global(global) {}

    bool Has(int32_t bone) const { return m_Human->m_HumanBoneIndex[bone] >= 0; }
    Imath::V3d At(int32_t bone) const { return ToVec(m_Global->m_X[m_Human->m_HumanBoneIndex[bone]].t); }

    Imath::V3d MassPoint(int32_t bone) const
    {
        switch (bone)
        {
            case kHips: return (At(kLeftUpperLeg) + At(kRightUpperLeg) + At(kSpine)) / 3.0;
            case kLeftUpperLeg: return (At(kLeftUpperLeg) + At(kLeftLowerLeg)) / 2.0;
            case kRightUpperLeg: return (At(kRightUpperLeg) + At(kRightLowerLeg)) / 2.0;
            case kLeftLowerLeg: return (At(kLeftLowerLeg) + At(kLeftFoot)) / 2.0;
            case kRightLowerLeg: return (At(kRightLowerLeg) + At(kRightFoot)) / 2.0;
            case kSpine: return Has(kChest) ? (At(kSpine) + At(kChest)) / 2.0 : At(kSpine) * 0.1 + (At(kLeftUpperArm) + At(kRightUpperArm)) * 0.45;
            case kChest:
                return Has(kNeck) && Has(kLeftShoulder) && Has(kRightShoulder) ? (At(kChest) + At(kNeck) + At(kLeftShoulder) + At(kRightShoulder)) / 4.0
                                                                                : (At(kChest) + At(kLeftUpperArm) + At(kRightUpperArm)) / 3.0;
            case kNeck: return (At(kNeck) + At(kHead)) / 2.0;
            case kLeftShoulder: return (At(kLeftShoulder) + At(kLeftUpperArm)) / 2.0;
            case kRightShoulder: return (At(kRightShoulder) + At(kRightUpperArm)) / 2.0;
            case kLeftUpperArm: return (At(kLeftUpperArm) + At(kLeftLowerArm)) / 2.0;
            case kRightUpperArm: return (At(kRightUpperArm) + At(kRightLowerArm)) / 2.0;
            case kLeftLowerArm: return (At(kLeftUpperArm) + At(kLeftHand)) / 2.0;
            case kRightLowerArm: return (At(kRightLowerArm) + At(kRightHand)) / 2.0;
            default: return At(bone);
        }
    }

    Imath::V3d MassCenter() const
    {
        Imath::V3d sum(0, 0, 0);
        double mass = 0.0;
        for (int32_t bone = 0; bone < kLastBone; ++bone)
        {
            if (!Has(bone))
                continue;
            sum += MassPoint(bone) * (double)m_Human->m_HumanBoneMass[bone];
            mass += m_Human->m_HumanBoneMass[bone];
        }
        return sum / mass;
    }

    double Momentum() const
    {
        const Imath::V3d center = MassCenter();
        double momentum = 0.0;
        for (int32_t bone = 0; bone < kLastBone; ++bone)
            if (Has(bone))
                momentum += m_Human->m_HumanBoneMass[bone] * (MassPoint(bone) - center).length2();
        return momentum;
    }

    // The body frame's rotation by the branch rule, relative to the rest pose's; branch receives
    // which of the four branches was taken.
    Imath::Quatd Orientation(int* branch) const
    {
        const Imath::V3d up = ((At(kLeftUpperArm) + At(kRightUpperArm)) * 0.5 - (At(kLeftUpperLeg) + At(kRightUpperLeg)) * 0.5).normalized();
        const Imath::V3d right = ((At(kRightUpperLeg) - At(kLeftUpperLeg)) + (At(kRightUpperArm) - At(kLeftUpperArm))).normalized();
        const Imath::V3d z = right % up;
        const Imath::V3d x = up % z;
        const Imath::V3d y = up;
        // m[r][c]: row r, column c; the columns are x, y, z.
        const double m[3][3] = { { x.x, y.x, z.x }, { x.y, y.y, z.y }, { x.z, y.z, z.z } };
        double q[4];
        if (x.x >= 0.0 && y.y + z.z >= 0.0)
        {
            *branch = 0;
            const double v[4] = { m[2][1] - m[1][2], m[0][2] - m[2][0], m[1][0] - m[0][1], 1 + m[0][0] + m[1][1] + m[2][2] };
            std::copy(v, v + 4, q);
        }
        else if (x.x >= 0.0)
        {
            *branch = 1;
            const double v[4] = { 1 + m[0][0] - m[1][1] - m[2][2], m[1][0] + m[0][1], m[0][2] + m[2][0], m[2][1] - m[1][2] };
            std::copy(v, v + 4, q);
        }
        else if (y.y - z.z >= 0.0)
        {
            *branch = 2;
            const double v[4] = { m[1][0] + m[0][1], 1 - m[0][0] + m[1][1] - m[2][2], m[2][1] + m[1][2], m[0][2] - m[2][0] };
            std::copy(v, v + 4, q);
        }
        else
        {
            *branch = 3;
            const double v[4] = { m[0][2] + m[2][0], m[2][1] + m[1][2], 1 - m[0][0] - m[1][1] + m[2][2], m[1][0] - m[0][1] };
            std::copy(v, v + 4, q);
        }
        const Imath::Quatd frame = Imath::Quatd(q[3], q[0], q[1], q[2]).normalized();
        return (frame * skeletontest::ToImathQuat(m_Human->m_RootX.q).inverse()).normalized();
    }

private:
    const Human* m_Human;
    const kinetra::skeleton::SkeletonPose* m_Global;
};

}
using bodyreference::BodyReference;
}
