// The animation interface of skinned meshes: bone matrices from an Animator's global skeleton
// pose in the skin-matrix job, checked against a reference built with a plain square root; the
// bone lookup and the main-thread matrices through a real Animator.
#include "Runtime/Animation/KinetraAnimation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Animation/AnimatorTestFixture.h"
#include "Runtime/Filters/Deformation/CalculateSkinMatricesTask.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/kinetra/generic/crc32.h"
#include "Runtime/kinetra/memory/chainedallocator.h"
#include "Runtime/kinetra/skeleton/skeleton.h"
#include "Tests/Framework/TestLogCapture.h"

namespace KinetraAnimationTests
{
// Checks how skeleton poses become bone matrices, at two levels. The first half fills a pose by
// hand, runs the skin-matrix job or the single-node conversion on it, and compares with matrices
// that ReferenceTRS computes in double precision. The second half asks the animation interface of
// a real Animator for the bone lookup and the world matrices, before and after an update. Output
// arrays are often filled with a recognisable value first, so that a slot the code must leave
// alone can be told from one it wrote.
struct NodeTRS
{
    float t[3];
    // In x, y, z, w order. The length may differ from one but must not be zero, since ReferenceTRS
    // divides by it.
    float q[4];
    float s[3];
};

// Column-major 4×4 of T × R(normalised q) × S, the normalisation by a plain square root.
Matrix4x4f ReferenceTRS(const NodeTRS& node)
{
    // Computed in double, so the reference's own rounding stays far below the tolerances of the
    // tests.
    const double length = std::sqrt((double)node.q[0] * node.q[0] + (double)node.q[1] * node.q[1] + (double)node.q[2] * node.q[2] + (double)node.q[3] * node.q[3]);
    const double x = node.q[0] / length, y = node.q[1] / length, z = node.q[2] / length, w = node.q[3] / length;
    // Rows first, for column vectors. For kNodes[2] the length is 2, so z = w = 0.7071 and the top
    // row is (0, -1, 0), a turn of 90° about z; with scale 2 it becomes (0, -2, 0).
    const double rotation[3][3] = {
        { 1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y) },
        { 2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x) },
        { 2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y) },
    };
    Matrix4x4f matrix;
    matrix.SetIdentity();
    for (int row = 0; row < 3; ++row)
    {
        // Scaling by column gives R × S, so the scale acts along the node's own axes before the
        // turn. Scaling by row would give a different matrix for the non-uniform scale of
        // kNodes[1].
        for (int column = 0; column < 3; ++column)
            matrix.Get(row, column) = (float)(rotation[row][column] * node.s[column]);
        // The translation fills the last column; the bottom row keeps 0, 0, 0, 1 from SetIdentity.
        matrix.Get(row, 3) = node.t[row];
    }
    return matrix;
}

// Compares all sixteen elements, bottom row included. A tolerance of 0 demands equal values, which
// the tests use for untouched slots and exact results.
void ExpectMatrixNear(const Matrix4x4f& actual, const Matrix4x4f& expected, float tolerance, const std::string& what)
{
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_NEAR(actual.Get(row, column), expected.Get(row, column), tolerance) << what << " at (" << row << ", " << column << ")";
}

// A global pose of the given nodes.
class PoseFixture : public testing::Test
{
protected:
    // The nodes are taken as already global: they are written to the pose as given, with no parent
    // links set and nothing combined. Each call makes a new skeleton and pose in the same
    // allocator, and m_Skeleton then points to the latest skeleton.
    kinetra::skeleton::SkeletonPose* MakePose(const std::vector<NodeTRS>& nodes)
    {
        m_Skeleton = kinetra::skeleton::CreateSkeleton((int32_t)nodes.size(), 0, m_Allocator);
        kinetra::skeleton::SkeletonPose* pose = kinetra::skeleton::CreateSkeletonPose(m_Skeleton, m_Allocator);
        for (size_t i = 0; i < nodes.size(); ++i)
        {
            const NodeTRS& n = nodes[i];
            // The quaternion is stored without normalising, so that a length other than one
            // reaches the code under test.
            pose->m_X[i] = math::xform(math::float4(n.t[0], n.t[1], n.t[2], 0.0f), math::float4(n.q[0], n.q[1], n.q[2], n.q[3]),
                math::float4(n.s[0], n.s[1], n.s[2], 1.0f));
        }
        return pose;
    }

    kinetra::memory::ChainedAllocator m_Allocator { 1 << 14 };
    kinetra::skeleton::Skeleton* m_Skeleton = nullptr;
};

// An identity node, a general turn with uneven scale and a quaternion length just under one (about
// 0.9997), a length of 2, and a turn whose four components are all ±0.5. Tests refer to these by
// index, so new nodes belong at the end.
const std::vector<NodeTRS> kNodes = {
    { { 0.0f, 0.0f, 0.0f }, { 0.0f, 0.0f, 0.0f, 1.0f }, { 1.0f, 1.0f, 1.0f } },
    { { 1.0f, -2.0f, 0.5f }, { 0.2f, 0.3f, -0.1f, 0.927f }, { 1.0f, 2.0f, 0.5f } },
    // Length 2: normalised before it becomes a matrix.
    { { -0.25f, 4.0f, 3.0f }, { 0.0f, 0.0f, 1.41421356f, 1.41421356f }, { 2.0f, 2.0f, 2.0f } },
    { { 0.0f, 1.0f, 0.0f }, { -0.5f, 0.5f, 0.5f, 0.5f }, { 1.0f, 1.0f, 1.0f } },
};

class SkinMatrixJob : public PoseFixture
{
};

TEST_F(SkinMatrixJob, GivesRootTimesNodeTimesBindPoseForEveryBone)
{
    kinetra::skeleton::SkeletonPose* pose = MakePose(kNodes);
    // Out of order and with node 1 used twice, so bone i cannot be mistaken for node i. There are
    // four bones but just three different nodes.
    const uint16_t indices[4] = { 3, 1, 2, 1 };
    Matrix4x4f root;
    // The quaternion is a 45° turn about y: sin 22.5° = 0.38268 and cos 22.5° = 0.92388.
    root.SetTRS(Vector3f(0.5f, 0.0f, -1.0f), Quaternionf(0.0f, 0.38268343f, 0.0f, 0.92387953f), Vector3f(1.0f, 1.0f, 1.0f));
    Matrix4x4f bindPoses[4];
    for (int i = 0; i < 4; ++i)
        bindPoses[i].SetTranslate(Vector3f(0.0f, -0.5f * (float)i, 0.25f));
    Matrix4x4f out[5];
    // One slot more than the bone count, filled with a value the job would not produce, to catch a
    // write past the end.
    out[4].SetScale(Vector3f(7.0f, 7.0f, 7.0f));
    const Matrix4x4f sentinel = out[4];

    CalculateSkinMatricesTask task;
    task.skeletonPose = pose;
    task.skeletonIndices = indices;
    task.rootPose = root;
    task.boneCount = 4;
    task.bindPose = bindPoses;
    task.outPose = out;
    EXPECT_TRUE(DoCalculateAnimatorSkinMatrices(&task));

    for (int i = 0; i < 4; ++i)
    {
        // The order matters: a vertex goes through the bind pose first, then the node, then the
        // root. Bone 0 reads node 3, so its matrix is root × node 3 × bindPoses[0].
        const Matrix4x4f expected = MultiplyMatrices4x4(MultiplyMatrices4x4(root, ReferenceTRS(kNodes[indices[i]])), bindPoses[i]);
        ExpectMatrixNear(out[i], expected, 1e-5f, "bone " + std::to_string(i));
    }
    ExpectMatrixNear(out[4], sentinel, 0.0f, "past the bone count");
}

TEST_F(SkinMatrixJob, NodeMatrixMatchesThePlainSquareRootReference)
{
    kinetra::skeleton::SkeletonPose* pose = MakePose(kNodes);
    for (uint32_t node = 0; node < kNodes.size(); ++node)
    {
        Matrix4x4f matrix;
        CalculateSkeletonNodeMatrix(*pose, node, matrix);
        ExpectMatrixNear(matrix, ReferenceTRS(kNodes[node]), 1e-6f * 8.0f, "node " + std::to_string(node));
    }
    // The rotation of length 2 turns into the same matrix as its unit form.
    NodeTRS unit = kNodes[2];
    // Half of (0, 0, 1.4142, 1.4142) is (0, 0, 0.7071, 0.7071), the same rotation at length one.
    for (float& q : unit.q)
        q *= 0.5f;
    Matrix4x4f doubled, normalised;
    CalculateSkeletonNodeMatrix(*pose, 2, doubled);
    kinetra::skeleton::SkeletonPose* unitPose = MakePose({ unit });
    CalculateSkeletonNodeMatrix(*unitPose, 0, normalised);
    // Tighter than the check against the reference, because both sides come from the same function
    // and differ by the input length alone.
    ExpectMatrixNear(doubled, normalised, 1e-6f * 4.0f, "length 2 against length 1");
}

TEST_F(SkinMatrixJob, IndicesPastTheNodesGiveTheIdentityNode)
{
    kinetra::skeleton::SkeletonPose* pose = MakePose(kNodes);
    // The pose has nodes 0 to 3. 0xFFFF is the mark of a failed lookup and 4 is the first index
    // out of range, so testing for the mark alone would not be enough.
    const uint16_t indices[3] = { 0xFFFF, (uint16_t)kNodes.size(), 1 };
    Matrix4x4f root;
    root.SetTranslate(Vector3f(0.0f, 3.0f, 0.0f));
    Matrix4x4f bindPoses[3];
    for (int i = 0; i < 3; ++i)
        bindPoses[i].SetTranslate(Vector3f((float)i, 0.0f, 0.0f));
    Matrix4x4f out[3];
    CalculateSkinMatricesTask task;
    task.skeletonPose = pose;
    task.skeletonIndices = indices;
    task.rootPose = root;
    task.boneCount = 3;
    task.bindPose = bindPoses;
    task.outPose = out;
    DoCalculateAnimatorSkinMatrices(&task);
    // Root × identity × bind pose is simply root × bind pose, and the match has to be exact.
    ExpectMatrixNear(out[0], MultiplyMatrices4x4(root, bindPoses[0]), 0.0f, "the failed lookup's 0xFFFF");
    ExpectMatrixNear(out[1], MultiplyMatrices4x4(root, bindPoses[1]), 0.0f, "one past the last node");
    // The valid bone comes after two bad ones, which shows that a bad index does not stop the
    // loop.
    ExpectMatrixNear(out[2], MultiplyMatrices4x4(MultiplyMatrices4x4(root, ReferenceTRS(kNodes[1])), bindPoses[2]), 1e-5f, "a valid node");
}

TEST_F(SkinMatrixJob, NoBonesWritesNothing)
{
    kinetra::skeleton::SkeletonPose* pose = MakePose(kNodes);
    const uint16_t indices[1] = { 1 };
    Matrix4x4f out[1];
    out[0].SetScale(Vector3f(3.0f, 3.0f, 3.0f));
    const Matrix4x4f before = out[0];
    // A negative count must act like zero. Taken as unsigned, -4 would become a huge count and run
    // far past these one-element arrays.
    for (int boneCount : { 0, -4 })
    {
        CalculateSkinMatricesTask task;
        task.skeletonPose = pose;
        task.skeletonIndices = indices;
        task.rootPose.SetIdentity();
        task.boneCount = boneCount;
        task.outPose = out;
        DoCalculateAnimatorSkinMatrices(&task);
        ExpectMatrixNear(out[0], before, 0.0f, "bone count " + std::to_string(boneCount));
    }
}
}

// Through a real Animator: the bone lookup and the main-thread matrices.
namespace KinetraAnimationTests
{
uint32_t PathHash(const char* path)
{
    return kinetra::processCRC32(path);
}

// The animator made here has the avatar nodes 1 Hips, 2 Hips/Spine and 3 Hips/Spine/Chest below
// node 0, which is where the expected indices of the tests come from.
class AnimatorSkinInterface : public AnimatorTest::AnimatorFixture
{
protected:
    // The generic avatar's four nodes, on an optimised animator at a turned, scaled place.
    Animator* MakeOptimisedAnimator(RuntimeAnimatorController* controller = nullptr)
    {
        Transform* root = Node("Crate", nullptr, Vector3f(1.0f, 2.0f, 3.0f));
        // A turn of 90° about y takes (x, y, z) to (z, y, -x). Together with the scale of 2 and
        // the offset, a step applied in the wrong order gives a visibly different matrix.
        root->SetRotation(Quaternionf(0.0f, 0.70710678f, 0.0f, 0.70710678f));
        root->SetLocalScale(Vector3f(2.0f, 2.0f, 2.0f));
        Animator* animator = AddAnimator(*root, controller, MakeGenericAvatar());
        animator->SetHasTransformHierarchy(false);
        return animator;
    }

    static IAnimation& Interface()
    {
        IAnimation* animation = GetAnimationInterface();
        EXPECT_NE(animation, nullptr) << "the Animator class registers the interface";
        return *animation;
    }
};

TEST_F(AnimatorSkinInterface, TheClassRegistersItsInterfaceAndTheJob)
{
    IAnimation& animation = Interface();
    // Ties the two halves together: the function the interface hands out is the very one the job
    // tests call directly.
    EXPECT_EQ(animation.GetCalculateAnimatorSkinMatricesFunc(), &DoCalculateAnimatorSkinMatrices);
}

TEST_F(AnimatorSkinInterface, BoneHashesMapToNodesUntilTheFirstMiss)
{
    Animator* animator = MakeOptimisedAnimator();
    // The unknown path stands between two known ones, so the result shows both what the miss gets
    // and what happens after it.
    const uint32_t hashes[3] = { PathHash("Hips/Spine"), PathHash("Hips/Tail"), PathHash("Hips") };
    // 7 is neither one of the four nodes nor 0xFFFF, so a slot that still holds 7 was not written.
    uint16_t indices[3] = { 7, 7, 7 };
    TestLogCapture log;
    EXPECT_FALSE(Interface().PathHashesToIndices(*animator, hashes, 3, indices));
    EXPECT_EQ(indices[0], 2u);
    EXPECT_EQ(indices[1], 0xFFFFu);
    EXPECT_EQ(indices[2], 7u) << "slots after the miss are not written";
    EXPECT_EQ(log.Count("The input bones do not match the skeleton of the Avatar(Crate).\nPlease check if the Avatar is generated in optimized mode"), 1) << log.Text();

    // The message of the miss has to go, or the checks for an empty log below would find it.
    log.Clear();
    uint16_t all[2] = { 7, 7 };
    const uint32_t found[2] = { PathHash("Hips/Spine/Chest"), PathHash("Hips") };
    EXPECT_TRUE(Interface().PathHashesToIndices(*animator, found, 2, all));
    EXPECT_EQ(all[0], 3u);
    EXPECT_EQ(all[1], 1u);
    // Zero hashes count as success even though the array holds an unknown path, since none of it
    // is looked at.
    EXPECT_TRUE(Interface().PathHashesToIndices(*animator, hashes, 0, indices)) << "nothing to map";
    EXPECT_TRUE(log.GetLines().empty()) << log.Text();

    // With its transform hierarchy the renderer skins from its bones: false, silently.
    animator->SetHasTransformHierarchy(true);
    // The same two hashes mapped a moment ago, so the hierarchy flag alone causes this refusal.
    EXPECT_FALSE(Interface().PathHashesToIndices(*animator, found, 2, all));
    EXPECT_TRUE(log.GetLines().empty()) << log.Text();
}

TEST_F(AnimatorSkinInterface, BeforeAnyEvaluationTheDefaultPoseStandsAtTheGameObject)
{
    Animator* animator = MakeOptimisedAnimator();
    ASSERT_EQ(animator->GetGlobalSpaceSkeletonPose(), nullptr);
    // The order differs from the node order, so output slot i must follow indices[i] and not i.
    const uint16_t indices[4] = { 3, 0, 1, 2 };
    Matrix4x4f out[4];
    // These are plain world matrices of the nodes, with no bind pose applied, unlike the results
    // of the skin-matrix job.
    ASSERT_TRUE(Interface().CalculateWorldSpaceMatricesMainThread(*animator, indices, 4, out));
    // The generic avatar's default pose: node i at (0, 0.5, 0.1) from its parent, unturned.
    Matrix4x4f root;
    root.SetTRS(Vector3f(1.0f, 2.0f, 3.0f), Quaternionf(0.0f, 0.70710678f, 0.0f, 0.70710678f), Vector3f(2.0f, 2.0f, 2.0f));
    for (int i = 0; i < 4; ++i)
    {
        const float node = (float)indices[i];
        Matrix4x4f local;
        // The steps grow with the node index, so node n sits at n(n + 1) / 2 steps. Node 3 gives 6
        // steps: y = 0.5 × 6 = 3.0 and z = 0.1 × 6 = 0.6. Scaled by 2, turned and moved by the
        // root, its origin lands at (2.2, 8, 3).
        local.SetTranslate(Vector3f(0.0f, 0.5f * node * (node + 1.0f) / 2.0f, 0.1f * node * (node + 1.0f) / 2.0f));
        ExpectMatrixNear(out[i], MultiplyMatrices4x4(root, local), 1e-5f, "bone " + std::to_string(i));
    }
}

TEST_F(AnimatorSkinInterface, WithoutAnAvatarConstantNothingIsWritten)
{
    Animator* animator = AddAnimator(*Node("Plain"));
    const uint16_t indices[1] = { 0 };
    Matrix4x4f out[1];
    out[0].SetScale(Vector3f(5.0f, 5.0f, 5.0f));
    const Matrix4x4f before = out[0];
    EXPECT_FALSE(Interface().CalculateWorldSpaceMatricesMainThread(*animator, indices, 1, out));
    ExpectMatrixNear(out[0], before, 0.0f, "untouched");
    uint16_t mapped[1] = { 9 };
    const uint32_t hashes[1] = { PathHash("Hips") };
    // With the hierarchy flag cleared, the flag can no longer explain the refusal; the absent
    // avatar has to.
    animator->SetHasTransformHierarchy(false);
    EXPECT_FALSE(Interface().PathHashesToIndices(*animator, hashes, 1, mapped));
    // The slot keeps its 9: with no skeleton to search, not even the 0xFFFF mark is written.
    EXPECT_EQ(mapped[0], 9u);
}

TEST_F(AnimatorSkinInterface, AfterTheWriteStepTheGlobalPoseGivesTheMatrices)
{
    Animator* animator = MakeOptimisedAnimator(MakeController({ MakeClip("Walk") }));
    animator->Update(0.1f);
    const kinetra::skeleton::SkeletonPose* pose = animator->GetGlobalSpaceSkeletonPose();
    ASSERT_NE(pose, nullptr) << "an optimised animator writes one global pose";
    // The same pointer, so the interface hands out the Animator's own pose and not a copy.
    EXPECT_EQ(Interface().GetGlobalSpaceSkeletonPose(*animator), pose);
    const uint16_t indices[2] = { 2, 0xFFFF };
    Matrix4x4f out[2];
    // A count of zero succeeds, as it does for the bone lookup.
    EXPECT_TRUE(Interface().CalculateWorldSpaceMatricesMainThread(*animator, indices, 0, out));
    ASSERT_TRUE(Interface().CalculateWorldSpaceMatricesMainThread(*animator, indices, 2, out));
    Matrix4x4f expected;
    CalculateSkeletonNodeMatrix(*pose, 2, expected);
    // An exact match, so the interface must give the same values as the single-node conversion.
    ExpectMatrixNear(out[0], expected, 0.0f, "node 2");
    Matrix4x4f identity;
    identity.SetIdentity();
    // A plain identity, without the root. The global pose already contains the game object's
    // placement, so no root is multiplied in on this path.
    ExpectMatrixNear(out[1], identity, 0.0f, "an unknown node");
    // The pose is the avatar's, carried by the game object.
    Matrix4x4f root;
    root.SetTRS(Vector3f(1.0f, 2.0f, 3.0f), Quaternionf(0.0f, 0.70710678f, 0.0f, 0.70710678f), Vector3f(2.0f, 2.0f, 2.0f));
    Matrix4x4f local;
    local.SetTranslate(Vector3f(0.0f, 1.5f, 0.3f));
    // Node 2 sits at (0, 1.5, 0.3) in the avatar; scaled by 2, turned and moved, its origin lands
    // at (1.6, 5, 3). This checks the pose itself, where the exact comparison above would also
    // accept a wrong one.
    ExpectMatrixNear(out[0], MultiplyMatrices4x4(root, local), 1e-5f, "node 2 placed");
}
}
