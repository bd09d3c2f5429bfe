// Two-bone and three-bone limb solvers and the two-bone stretch. Lengths and dot products are
// taken over x, y and z: positions keep 0 in w, and a goal's w carries no meaning.
#include "Runtime/kinetra/skeleton/skeletonik.h"

#include <algorithm>
#include <cmath>

#include "Runtime/kinetra/math/quaternion.h"
#include "Runtime/kinetra/math/xform.h"
#include "Runtime/kinetra/skeleton/skeleton.h"
#include "Runtime/kinetra/skeleton/skeletonaxes.h"
#include "Runtime/kinetra/skeleton/skeletonpose.h"

namespace kinetra
{
namespace skeleton
{
using math::float1;
using math::float4;

namespace
{
// Below this sine of the angle between the two bones a chain counts as straight: its bend axis
// is noise, or nothing when a bone has no length.
const float kStraightChainSine = 1e-6f;

// The angle at the middle joint of a triangle with sides a and b around it and c opposite.
float JointAngle(float a, float b, float c)
{
    return std::acos(std::clamp(((a * a + b * b - c * c) / (a * b)) * 0.5f, -1.0f, 1.0f));
}
}

void Skeleton2BoneIK(const Skeleton* skeleton, int32_t top, int32_t middle, int32_t end, const float4& goal, float weight, SkeletonPose* local,
    SkeletonPose* global)
{
    math::xform* l = local->m_X.Get();
    math::xform* w = global->m_X.Get();
    const float4 topEntry = l[top].q;
    const float4 middleEntry = l[middle].q;
    const float keepTop = (1.0f - weight) * (1.0f - weight) * (1.0f - weight) * (1.0f - weight);

    // The middle joint loses its y DoF and keeps 90 % of its bend before solving.
    const float4 dof = SkeletonGetDoF(skeleton, local, middle);
    SkeletonSetDoF(skeleton, local, float4(dof.x, 0.0f, 0.9f * dof.z, 0.0f), middle);
    SkeletonPoseComputeGlobal(skeleton, local, global, end, middle);

    const float4 ab = w[middle].t - w[top].t;
    const float4 bc = w[end].t - w[middle].t;
    const float4 ac = w[end].t - w[top].t;
    const float4 ag = goal - w[top].t;
    const float lengthAB = (float)math::length3(ab);
    const float lengthBC = (float)math::length3(bc);
    const float4 bendAxis = math::cross(ab, bc);
    const float bendAxisLength = (float)math::length3(bendAxis);
    if (bendAxisLength > kStraightChainSine * lengthAB * lengthBC)
    {
        // Half the difference between the current angle at the middle joint and the one that
        // puts the end at the goal's distance.
        const float current = JointAngle(lengthAB, lengthBC, (float)math::length3(ac));
        const float wanted = JointAngle(lengthAB, lengthBC, (float)math::length3(ag));
        const float half = (current - wanted) * 0.5f;
        const float4 axis = bendAxis * float1(std::sin(half) / bendAxisLength);
        w[middle].q = math::quatNormalize(math::quatMul(float4(axis.x, axis.y, axis.z, std::cos(half)), w[middle].q));
    }
    SkeletonPoseComputeLocal(skeleton, global, local, middle, middle);
    l[middle].q = math::quatBlendNear(middleEntry, l[middle].q, float1(weight));

    SkeletonPoseComputeGlobal(skeleton, local, global, end, middle);
    w[top].q = math::quatNormalize(math::quatMul(math::quatArcRotate(w[end].t - w[top].t, ag), w[top].q));
    SkeletonPoseComputeLocal(skeleton, global, local, top, top);
    l[top].q = math::quatBlendNear(l[top].q, topEntry, float1(keepTop));
}

void Skeleton2BoneAdjustLength(const Skeleton*, int32_t top, int32_t middle, int32_t end, const float4& goal, const float1& stretch, SkeletonPose* local,
    const SkeletonPose* global)
{
    const math::xform* w = global->m_X.Get();
    const float chain = (float)math::length3(w[middle].t - w[top].t) + (float)math::length3(w[end].t - w[middle].t);
    if (!(chain > 0.0f))
        return;
    const float u = (float)stretch;
    const float ratio = (float)math::length3(goal - w[top].t) / chain;
    if (!(ratio > 1.0f - u))
        return;
    // With no stretch the quotient is +∞ and the factor exactly 1.
    const float k = std::clamp((ratio - (1.0f - u)) / (2.0f * u), 0.0f, 1.0f);
    const float1 factor(1.0f + u * k * k);
    local->m_X[middle].t *= factor;
    local->m_X[end].t *= factor;
}

void Skeleton3BoneIK(const Skeleton* skeleton, int32_t first, int32_t second, int32_t third, const float4& goal, float weight, SkeletonPose* local,
    SkeletonPose* global)
{
    if (!(weight > 0.0f))
        return;
    math::xform* l = local->m_X.Get();
    math::xform* w = global->m_X.Get();
    const int32_t chain[3] = { first, second, third };
    float4 entry[3];
    for (int i = 0; i < 3; ++i)
        entry[i] = l[chain[i]].q;

    // A goal at the root curls the chain fully (−1), one at full reach straightens it (+1).
    const float reach = SkeletonNodeLength(skeleton, first) + SkeletonNodeLength(skeleton, second) + SkeletonNodeLength(skeleton, third);
    const float k = reach > 0.0f ? std::clamp((float)math::length3(w[first].t - goal) / reach, 0.0f, 1.0f) : 1.0f;
    const float curl = 2.0f * k * k * k * k - 1.0f;
    SkeletonSetDoF(skeleton, local, float4(0.0f, 0.0f, curl, 0.0f), second);
    SkeletonSetDoF(skeleton, local, float4(0.0f, 0.0f, curl, 0.0f), third);

    SkeletonPoseComputeGlobal(skeleton, local, global, third, second);
    const float4 tip = SkeletonNodeEndPoint(skeleton, third, global);
    w[first].q = math::quatMul(math::quatArcRotate(tip - w[first].t, goal - w[first].t), w[first].q);
    SkeletonPoseComputeLocal(skeleton, global, local, first, first);
    for (int i = 0; i < 3; ++i)
        l[chain[i]].q = math::quatBlendNear(entry[i], l[chain[i]].q, float1(weight));
}
}
}
