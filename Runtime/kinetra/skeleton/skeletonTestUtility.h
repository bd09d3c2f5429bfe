// Test helpers of the skeleton, axes, limb IK and hand tests: random values, conversions to
// Imath's double-precision types, and skeletons built in code.
#pragma once

#include <gtest/gtest.h>

#include <Imath/ImathMatrix.h>
#include <Imath/ImathQuat.h>
#include <Imath/ImathVec.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "Runtime/kinetra/math/quaternion.h"
#include "Runtime/kinetra/math/xform.h"
#include "Runtime/kinetra/memory/allocator.h"
#include "Runtime/kinetra/memory/allocatorTestUtility.h"
#include "Runtime/kinetra/skeleton/skeleton.h"

namespace skeletontest
{
using math::float4;
using math::xform;

inline Imath::Quatd ToImathQuat(const float4& q) { return Imath::Quatd(q.w, q.x, q.y, q.z); }
inline Imath::V3d ToImathVec(const float4& v) { return Imath::V3d(v.x, v.y, v.z); }

// The matrix of a transform for Imath's row vectors: v·M = t + rotate(q, s ⊙ v).
inline Imath::M44d TRSMatrix(const xform& x)
{
    const Imath::Quatd q = ToImathQuat(x.q).normalized();
    const double scale[3] = { x.s.x, x.s.y, x.s.z };
    Imath::M44d m;
    for (int row = 0; row < 3; ++row)
    {
        Imath::V3d axis(0, 0, 0);
        axis[row] = scale[row];
        const Imath::V3d turned = q.rotateVector(axis);
        for (int column = 0; column < 3; ++column)
            m[row][column] = turned[column];
        m[row][3] = 0.0;
    }
    m[3][0] = x.t.x;
    m[3][1] = x.t.y;
    m[3][2] = x.t.z;
    m[3][3] = 1.0;
    return m;
}

// |dot| of two rotations: 1 when they are one rotation, whatever their signs.
inline float RotationMatch(const float4& a, const float4& b) { return std::fabs((float)math::dot(math::quatNormalize(a), math::quatNormalize(b))); }

inline bool SameFloat4(const float4& a, const float4& b) { return memcmp(&a, &b, sizeof(float4)) == 0; }
inline bool SameBytes(const xform& a, const xform& b) { return memcmp(&a, &b, sizeof(xform)) == 0; }

// The transforms of a pose as they are now, and the check that a pose still holds them.
inline std::vector<xform> PoseSnapshot(const kinetra::skeleton::SkeletonPose* pose) { return std::vector<xform>(pose->m_X.Get(), pose->m_X.Get() + pose->m_Count); }
inline void ExpectPoseUnchanged(const kinetra::skeleton::SkeletonPose* pose, const std::vector<xform>& snapshot)
{
    for (uint32_t i = 0; i < pose->m_Count; ++i)
        EXPECT_TRUE(memcmp(&pose->m_X[i], &snapshot[i], sizeof(xform)) == 0) << "transform " << i;
}

// A value of a blob at a byte offset, for tests that pin a stored layout.
template<class T>
T ReadAt(const void* blob, size_t offset)
{
    T value;
    memcpy(&value, static_cast<const uint8_t*>(blob) + offset, sizeof(T));
    return value;
}

inline bool IsFinite(const float4& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w); }

inline void ExpectFloat4Near(const float4& actual, const float4& expected, float tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
    EXPECT_NEAR(actual.w, expected.w, tolerance);
}

// Runs create with budgets of 0, 1, 2 ... allocations until it succeeds, checking that each
// failed attempt gave back everything it took; the number of allocations it needed, or −1 when
// it did not succeed within maxBudget.
inline int ExpectCreateGivesBackOnFailure(const std::function<bool(kinetra::memory::Allocator&)>& create, int maxBudget)
{
    for (int budget = 0; budget <= maxBudget; ++budget)
    {
        SCOPED_TRACE(testing::Message() << "allocations allowed: " << budget);
        kinetra_test::BudgetAllocator allocator(budget);
        if (create(allocator))
            return budget;
        EXPECT_EQ(allocator.LiveCount(), 0u);
    }
    ADD_FAILURE() << "never succeeded within " << maxBudget << " allocations";
    return -1;
}

class Random
{
public:
    explicit Random(uint32_t seed) : m_Engine(seed) {}

    float Uniform(float low, float high) { return std::uniform_real_distribution<float>(low, high)(m_Engine); }
    int32_t Integer(int32_t low, int32_t high) { return std::uniform_int_distribution<int32_t>(low, high)(m_Engine); }
    float4 Vector(float range) { return float4(Uniform(-range, range), Uniform(-range, range), Uniform(-range, range), 0.0f); }
    float4 Rotation()
    {
        for (;;)
        {
            const float4 q(Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1));
            if ((float)math::dot(q, q) > 0.01f)
                return math::quatNormalize(q);
        }
    }
    // Uniform scales: a pose of them composes like Imath's matrices, which have no shear.
    xform Transform(float translationRange)
    {
        const float scale = Uniform(0.9f, 1.1f);
        return xform(Vector(translationRange), Rotation(), float4(scale, scale, scale, 1.0f));
    }

private:
    std::mt19937 m_Engine;
};

// A skeleton whose every node but the root hangs from a random earlier node, IDs 1000 + index.
inline kinetra::skeleton::Skeleton* CreateRandomSkeleton(int32_t count, Random& random, kinetra::memory::Allocator& allocator)
{
    kinetra::skeleton::Skeleton* skeleton = kinetra::skeleton::CreateSkeleton(count, 0, allocator);
    for (int32_t i = 0; i < count; ++i)
    {
        skeleton->m_Node[i].m_ParentId = i == 0 ? -1 : random.Integer(0, i - 1);
        skeleton->m_ID[i] = 1000u + (uint32_t)i;
    }
    return skeleton;
}

// A chain: node i hangs from node i − 1.
inline kinetra::skeleton::Skeleton* CreateChainSkeleton(int32_t count, int32_t axesCount, kinetra::memory::Allocator& allocator)
{
    kinetra::skeleton::Skeleton* skeleton = kinetra::skeleton::CreateSkeleton(count, axesCount, allocator);
    for (int32_t i = 0; i < count; ++i)
    {
        skeleton->m_Node[i].m_ParentId = i - 1;
        skeleton->m_ID[i] = 2000u + (uint32_t)i;
    }
    return skeleton;
}
}
