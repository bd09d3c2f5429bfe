// RetargetTo of the synthetic humanoid with both hands, one frame's retargeting, beside a plain
// double-precision reference that turns the same muscles (body and fingers) into local rotations
// by the twist-swing rule and composes the global pose with Imath's Quatd and V3d. Read the pair
// as a ratio; ours also measures the body frame and places the hips.
#include "Runtime/kinetra/human/humanretarget.h"

#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "Runtime/kinetra/human/humanRetargetTestUtility.h"
#include "Runtime/kinetra/human/humanoidTestFixture.h"

namespace
{
using kinetra::human::HumanPose;

// Both benchmarks draw on this one set of data, so they turn the same muscles on the same
// skeleton. The constructor flattens body and finger muscles into a single double array and gives
// each node the indices of its three axes.
struct RetargetBenchmarkData
{
    humantest::Humanoid humanoid;
    HumanPose pose;
    HumanPose out;
    kinetra::skeleton::SkeletonPose* local;
    kinetra::skeleton::SkeletonPose* global;
    // Per node: the muscle (body or finger, into one value array) of each axis, −1 for none.
    std::vector<std::array<int32_t, 3> > muscles;
    std::vector<double> values;
    std::vector<humantest::GlobalD> doubleGlobal;

    RetargetBenchmarkData()
    {
        local = kinetra::skeleton::CreateSkeletonPose(humanoid.m_Skeleton, humanoid.m_Allocator);
        global = kinetra::skeleton::CreateSkeletonPose(humanoid.m_Skeleton, humanoid.m_Allocator);
        // The fixed seed makes each run time the same pose.
        skeletontest::Random random(120);
        pose = humantest::RandomMuscles(random, 0.8f);
        // Nodes that are neither a body bone nor a finger, such as helper nodes, stay at −1 on all
        // axes.
        muscles.assign(humanoid.m_Skeleton->m_Count, { -1, -1, -1 });
        for (int32_t bone = 1; bone < kinetra::human::kLastBone; ++bone)
            for (int32_t axis = 0; axis < 3; ++axis)
                muscles[(size_t)humanoid.Node(bone)][(size_t)axis] = kinetra::human::MuscleFromBone(bone, axis);
        // Side 0 is the left hand. Its muscles follow the body's and the right hand's come after
        // them, so finger muscle 5 of the right hand has index kLastDoF + kHandMuscleCount + 5.
        for (int32_t side = 0; side < 2; ++side)
            for (int32_t bone = 0; bone < kinetra::hand::kHandBoneCount; ++bone)
                for (int32_t axis = 0; axis < 3; ++axis)
                {
                    const int32_t finger = kinetra::hand::MuscleFromBone(bone, axis);
                    muscles[(size_t)humanoid.FingerNode(side == 0, bone)][(size_t)axis] =
                        finger != -1 ? kinetra::human::kLastDoF + side * kinetra::hand::kHandMuscleCount + finger : -1;
                }
        // The order of these three loops has to match the indices given out above: body, left
        // hand, right hand.
        for (float muscle : pose.m_DoFArray)
            values.push_back(muscle);
        for (float finger : pose.m_LeftHandPose.m_DoFArray)
            values.push_back(finger);
        for (float finger : pose.m_RightHandPose.m_DoFArray)
            values.push_back(finger);
        doubleGlobal.resize(humanoid.m_Skeleton->m_Count);
    }
};

// The data is built on the first call. Both benchmarks call this before their timed loop, so the
// setup is not measured.
RetargetBenchmarkData& GetRetargetData()
{
    static RetargetBenchmarkData data;
    return data;
}

void RetargetTo_Kinetra(benchmark::State& state)
{
    RetargetBenchmarkData& data = GetRetargetData();
    for (auto _ : state)
    {
        kinetra::human::RetargetTo(data.humanoid.m_Human, &data.pose, nullptr, math::xform(), &data.out, data.local, data.global);
        // Reading a node of the result keeps the compiler from dropping the work.
        benchmark::DoNotOptimize(data.global->m_X[data.global->m_Count - 1]);
    }
}

void RetargetTo_ImathQuatdReference(benchmark::State& state)
{
    RetargetBenchmarkData& data = GetRetargetData();
    const kinetra::skeleton::Skeleton* skeleton = data.humanoid.m_Skeleton;
    const kinetra::skeleton::SkeletonPose* rest = data.humanoid.m_LocalRest;
    for (auto _ : state)
    {
        // Parents have to come before their children in the node order, because each node reads
        // its parent's global transform from this same pass.
        for (uint32_t i = 0; i < skeleton->m_Count; ++i)
        {
            const math::xform& x = rest->m_X[i];
            Imath::Quatd q = skeletontest::ToImathQuat(x.q);
            const int32_t axesId = skeleton->m_Node[i].m_AxesId;
            // A node with axes has its rotation replaced by the one its muscles give; the others
            // keep their rest rotation.
            if (axesId != -1)
            {
                const std::array<int32_t, 3>& m = data.muscles[i];
                const double dof[3] = { m[0] != -1 ? data.values[(size_t)m[0]] : 0.0, m[1] != -1 ? data.values[(size_t)m[1]] : 0.0,
                    m[2] != -1 ? data.values[(size_t)m[2]] : 0.0 };
                q = humantest::MuscleRotation(skeleton->m_AxesArray[axesId], dof);
            }
            const Imath::V3d t = skeletontest::ToImathVec(x.t), s = skeletontest::ToImathVec(x.s);
            const int32_t parent = skeleton->m_Node[i].m_ParentId;
            if (parent < 0)
            {
                data.doubleGlobal[i] = { t, q, s };
                continue;
            }
            const humantest::GlobalD& p = data.doubleGlobal[(size_t)parent];
            // The child's offset is scaled by the parent, then rotated, then added to the parent's
            // position. Scales multiply component by component, so no shear is carried down. A
            // parent scale of 2 turns an offset of 0.3 into 0.6.
            data.doubleGlobal[i] = { p.t + p.q.rotateVector(Imath::V3d(p.s.x * t.x, p.s.y * t.y, p.s.z * t.z)), p.q * q,
                Imath::V3d(p.s.x * s.x, p.s.y * s.y, p.s.z * s.z) };
        }
        benchmark::DoNotOptimize(data.doubleGlobal.back());
    }
}
}

BENCHMARK(RetargetTo_Kinetra);
BENCHMARK(RetargetTo_ImathQuatdReference);
