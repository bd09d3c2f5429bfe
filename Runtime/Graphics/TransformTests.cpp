// Tests of Transform: scale classification, world values against Imath products on random
// hierarchies, the matrix cache on deep chains, change masks and their order, re-parenting,
// searches by name and path, the stored form and the repair of inconsistent loaded hierarchies.
#include "Runtime/Graphics/Transform.h"

#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializeTestUtility.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Utilities/Word.h"
#include "Tools/DataFolderBuilder/DataFileBuilder.h"
#include "Tools/DataFolderBuilder/StoredRecordRewriter.h"

#include <gtest/gtest.h>

#include <Imath/ImathMatrix.h>
#include <Imath/ImathQuat.h>
#include <Imath/ImathVec.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

using namespace SerializeTest;

namespace
{
// Angles in these tests are radians, in the rotation helper as well as in the RotateAround family.
// The Euler setter and getter take degrees, so the test that checks them multiplies by kPi / 180
// to build its expected rotation.
const float kPi = 3.14159265358979323846f;

// The changes that reached the recorders, each under its game object's name.
typedef ActivityRecorder::Change Notification;
// This is a reference to the recorders' static list, so clearing it here empties the very list
// they append to. Tests compare the whole list, order included, so any change made during set-up
// has to be cleared out right before the step under test.
std::vector<Notification>& gNotifications = ActivityRecorder::s_Changes;

// Prints the mask in hexadecimal so that it reads like the literals in the tests: a mask of 43
// comes out as 0x2b. The base is a sticky stream setting, so without std::dec the numbers printed
// after it would be hexadecimal too.
[[maybe_unused]] std::ostream& operator<<(std::ostream& out, const Notification& n)
{
    return out << "{" << n.name << ", 0x" << std::hex << n.mask << std::dec << "}";
}

Notification Message(const char* name, int mask) { return Notification{ name, mask }; }

typedef ActivityFixture TransformTest;

// Dereferences each child, so it fits lists whose references resolve, such as those left after a
// repair. Names come in list order with repeats kept, which lets one comparison cover order,
// duplicates and missing children.
std::vector<std::string> ChildNames(Transform& transform)
{
    std::vector<std::string> names;
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        names.push_back(transform.GetChild(i)->GetName());
    return names;
}

// The tolerance is absolute and applies per component, so callers with large coordinates scale it
// themselves. A NaN component fails, because no comparison with NaN holds.
void ExpectNear(const Vector3f& actual, const Vector3f& expected, float tolerance, const std::string& what = "")
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// A quaternion and its negation describe the same rotation. A negative dot product means the two
// lie on opposite sides, so the actual one is negated before comparing: (0, 0, 0, -1) against the
// identity gives a dot of -1, sign -1, and passes.
void ExpectSameRotation(const Quaternionf& actual, const Quaternionf& expected, float tolerance, const std::string& what = "")
{
    const float sign = Dot(actual, expected) < 0.0f ? -1.0f : 1.0f;
    EXPECT_NEAR(actual.x * sign, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y * sign, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z * sign, expected.z, tolerance) << what;
    EXPECT_NEAR(actual.w * sign, expected.w, tolerance) << what;
}

// Compares bit for bit, with no tolerance. The cache tests need that: a kept matrix comes back
// with the same sixteen floats, while one computed again from changed values would differ. It also
// tells 0 from -0, so use it on results of the same computation, not on equal values reached in
// two ways.
bool SameMatrix(const Matrix4x4f& a, const Matrix4x4f& b)
{
    return std::memcmp(a.GetPtr(), b.GetPtr(), sizeof(float) * 16) == 0;
}

// Builds the half-angle form: a quarter turn about z gives (0, 0, 0.7071, 0.7071). The axis may
// have any length except zero, as it is normalised first; the random callers pass a random
// position as the axis.
Quaternionf RotationAboutAxis(const Vector3f& axis, float angle)
{
    const Vector3f unit = Normalize(axis);
    const float s = std::sin(angle * 0.5f);
    return Quaternionf(unit.x * s, unit.y * s, unit.z * s, std::cos(angle * 0.5f));
}

// ---------------------------------------------------------------------------------------------
// Imath reference: row vectors, so a local matrix is S·R·T and a world matrix is the local
// matrix times the parent's world matrix. Its memory holds the same sixteen values as ours.

Imath::M44d ReferenceLocalMatrix(const Transform& transform)
{
    // The pose is read in float and multiplied in double, so the rounding of the reference is
    // small beside the float rounding the tolerances are meant to allow.
    const Vector3f& s = transform.GetLocalScale();
    const Quaternionf& q = transform.GetLocalRotation();
    const Vector3f& p = transform.GetLocalPosition();
    Imath::M44d scale;
    scale.setScale(Imath::V3d(s.x, s.y, s.z));
    // Imath takes the real part of a quaternion first, whereas Quaternionf's constructor has w
    // last. Passing x first would still compile and give a wrong rotation.
    const Imath::M44d rotation = Imath::Quatd(q.w, q.x, q.y, q.z).toMatrix44();
    Imath::M44d translation;
    translation.setTranslation(Imath::V3d(p.x, p.y, p.z));
    // With row vectors the leftmost factor acts first, so a point is scaled, then rotated, then
    // moved. Any other order would let the scale or the rotation act on the position as well.
    return scale * rotation * translation;
}

// Uses nothing but local values and father links, so it neither fills a cache nor brings a pending
// change up to date. Tests can therefore compute it before the read they are checking without
// altering what that read finds.
Imath::M44d ReferenceWorldMatrix(const Transform& transform)
{
    Imath::M44d world = ReferenceLocalMatrix(transform);
    for (const Transform* ancestor = transform.GetParent(); ancestor != nullptr; ancestor = ancestor->GetParent())
        world = world * ReferenceLocalMatrix(*ancestor);
    return world;
}

// The ancestor goes on the left here, while in the row-vector matrices it goes on the right.
// Scales play no part: a mirrored or sheared ancestor changes the world matrix but not this
// product, and GetRotation is held to the same rule.
Imath::Quatd ReferenceWorldRotation(const Transform& transform)
{
    const Quaternionf& local = transform.GetLocalRotation();
    Imath::Quatd world(local.w, local.x, local.y, local.z);
    for (const Transform* ancestor = transform.GetParent(); ancestor != nullptr; ancestor = ancestor->GetParent())
    {
        const Quaternionf& q = ancestor->GetLocalRotation();
        world = Imath::Quatd(q.w, q.x, q.y, q.z) * world;
    }
    return world;
}

Vector3f ToVector(const Imath::V3d& v) { return Vector3f((float)v.x, (float)v.y, (float)v.z); }

// The tolerance is relative for large elements and close to absolute near zero: with relative
// 1e-4, an expected 100 allows 0.0101 and an expected 0 allows 0.0001. The ASSERT leaves this
// helper at the first bad element, so a wrong matrix gives one message and the calling test goes
// on.
void ExpectMatrixNear(const float* actual, const double* expected, int count, double relative, const std::string& what)
{
    for (int i = 0; i < count; ++i)
        ASSERT_NEAR(actual[i], expected[i], relative * (1.0 + std::fabs(expected[i]))) << what << " element " << i;
}

// World position, rotation and the conversion of a point both ways against the reference, within
// tolerances that grow with slack.
void ExpectWorldValuesNear(const Transform& node, const Imath::M44d& world, const Vector3f& point, float slack, const std::string& what)
{
    // The position's own length widens its tolerance, because float rounding grows with the size
    // of the coordinates. For a position 9 units from the origin and slack 1 the limit is 2e-4 *
    // 10 = 0.002.
    const Vector3f position = node.GetPosition();
    ExpectNear(position, ToVector(world.translation()), slack * 2e-4f * (1 + Magnitude(position)), what + " position");
    const Imath::Quatd rotation = ReferenceWorldRotation(node);
    ExpectSameRotation(node.GetRotation(), Quaternionf((float)rotation.v.x, (float)rotation.v.y, (float)rotation.v.z, (float)rotation.r), slack * 2e-5f, what + " rotation");
    const Imath::V3d worldPoint = Imath::V3d(point.x, point.y, point.z) * world;
    ExpectNear(node.TransformPoint(point), ToVector(worldPoint), slack * 2e-4f * (1 + (float)worldPoint.length()), what + " point");
    // The way back starts from a world point already rounded to float and undoes every scale on
    // the chain, which magnifies that rounding. Its limit is therefore ten times the base of the
    // forward one, and it is not scaled by length, since the callers' points stay within a few
    // units.
    ExpectNear(node.InverseTransformPoint(ToVector(worldPoint)), point, slack * 2e-3f, what + " inverse point");
}

class RandomPoses
{
public:
    // A fixed seed makes the sequence repeat from run to run of one build, so a failing hierarchy
    // can be looked at again. The draws share one generator: an extra draw in the middle of a test
    // shifts every value after it.
    explicit RandomPoses(unsigned seed) : m_Random(seed) {}

    float Uniform(float low, float high) { return std::uniform_real_distribution<float>(low, high)(m_Random); }
    // The standard distribution includes both bounds, hence count - 1. The count must be at least
    // 1, as the range would otherwise be reversed.
    int Index(int count) { return std::uniform_int_distribution<int>(0, count - 1)(m_Random); }
    Vector3f Position(float range) { return Vector3f(Uniform(-range, range), Uniform(-range, range), Uniform(-range, range)); }
    // Draws four components and tries again when the squared length is 0.01 or less, that is a
    // length of at most 0.1. Normalising a quaternion that short would magnify its rounding, and a
    // zero one has no direction at all.
    Quaternionf Rotation()
    {
        for (;;)
        {
            const Quaternionf q(Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1));
            if (SqrMagnitude(q) > 0.01f)
                return Normalize(q);
        }
    }
    // Identity, uniform, non-uniform and mirroring scales in equal shares.
    Vector3f Scale()
    {
        // The ranges 0.8 to 1.25 are reciprocal at their ends (1 / 0.8 = 1.25), so products down a
        // random chain have no built-in drift far from one, and the inverse matrices stay in a
        // range where float tolerances mean something.
        switch (Index(4))
        {
            case 0: return Vector3f::one;
            // One draw is used for the three axes. Three separate draws would give different
            // values and make the scale non-uniform.
            case 1: { const float s = Uniform(0.8f, 1.25f); return Vector3f(s, s, s); }
            case 2: return Vector3f(Uniform(0.8f, 1.25f), Uniform(0.8f, 1.25f), Uniform(0.8f, 1.25f));
            default:
            {
                Vector3f s(Uniform(0.8f, 1.25f), Uniform(0.8f, 1.25f), Uniform(0.8f, 1.25f));
                // Exactly one axis is negated, which mirrors the transform. Negating two would
                // cancel out to a half turn and leave the handedness, and so the odd-negative
                // flag, untouched.
                s[Index(3)] *= -1.0f;
                return s;
            }
        }
    }

private:
    std::mt19937 m_Random;
};
} // namespace

// ---------------------------------------------------------------------------------------------
// Local values

TEST(TransformScale, ClassifiesScalesByTheirKind)
{
    struct Case
    {
        const char* name;
        Vector3f scale;
        int type;
    };
    // The flag follows the number of negative axes, not their presence: (-2, -2, -2) has three and
    // (-1, 2, 3) one, so both carry it, while the two in (-1, -1, 1) cancel. Equal negative axes
    // still count as non-uniform, and a zero axis is non-uniform without the flag.
    const Case cases[] = {
        { "one", Vector3f(1, 1, 1), kScaleIdentity },
        { "one within tolerance", Vector3f(1, 1, 1.00005f), kScaleIdentity },
        { "uniform", Vector3f(2, 2, 2), kScaleUniform },
        { "uniform negative mirrors as non-uniform", Vector3f(-2, -2, -2), kScaleNonUniform | kScaleOddNegative },
        { "non-uniform", Vector3f(1, 2, 3), kScaleNonUniform },
        { "one negative axis", Vector3f(-1, 2, 3), kScaleNonUniform | kScaleOddNegative },
        { "two negative axes", Vector3f(-1, -1, 1), kScaleNonUniform },
        { "zero axis", Vector3f(0, 1, 1), kScaleNonUniform },
    };
    for (const Case& c : cases)
        EXPECT_EQ((int)ClassifyLocalScale(c.scale), c.type) << c.name;
}

TEST_F(TransformTest, RoundsNearlyWholeEditorValues)
{
    Transform* t = Make("t");
    t->SetLocalScale(Vector3f(0.999995f, 2.000004f, 1e-9f));
    // The first value is about a millionth off -3 and is rounded; 0.5 lies between whole numbers
    // and stays. The literal 33554432.5f already becomes 33554432 (2 to the 25th, where floats are
    // 4 apart), so the last component checks that a large value passes through unchanged.
    t->SetLocalPosition(Vector3f(-3.000001f, 0.5f, 33554432.5f));
    t->MakeEditorValuesLookNice();
    EXPECT_EQ(t->GetLocalScale(), Vector3f(1.0f, 2.0f, 0.0f));
    EXPECT_EQ(t->GetLocalPosition(), Vector3f(-3.0f, 0.5f, 33554432.5f));
}

TEST_F(TransformTest, LocalRotationIsStoredAsGivenUnlessSafe)
{
    Transform* t = Make("t");
    t->SetLocalRotation(Quaternionf(0, 0, 0, 2));
    EXPECT_EQ(t->GetLocalRotation(), Quaternionf(0, 0, 0, 2));
    t->SetLocalRotationSafe(Quaternionf(0, 0, 0, 0));
    EXPECT_EQ(t->GetLocalRotation(), Quaternionf::identity);
    // The length of (0, 0, 3, 4) is 5, which gives (0, 0, 0.6, 0.8). The plain setter above keeps
    // a quaternion of length 2 as it is, so callers of it must pass unit rotations if they want
    // the world values to be rigid.
    t->SetLocalRotationSafe(Quaternionf(0, 0, 3, 4));
    ExpectSameRotation(t->GetLocalRotation(), Quaternionf(0, 0, 0.6f, 0.8f), 1e-6f);
}

TEST_F(TransformTest, LocalEulerAnglesRoundTripInDegrees)
{
    Transform* t = Make("t");
    t->SetLocalEulerAngles(Vector3f(30, 45, 60));
    // The x angle is the middle one of the y, x, z order, and 30 is well inside plus or minus 90
    // degrees, so the same three angles come back. Outside that range another triple can describe
    // the same rotation, and a round trip need not return the input.
    ExpectNear(t->GetLocalEulerAngles(), Vector3f(30, 45, 60), 1e-3f);
    // Ry(y)·Rx(x)·Rz(z) of the radian angles.
    const Quaternionf expected = RotationAboutAxis(Vector3f::yAxis, 45 * kPi / 180) * RotationAboutAxis(Vector3f::xAxis, 30 * kPi / 180) * RotationAboutAxis(Vector3f::zAxis, 60 * kPi / 180);
    ExpectSameRotation(t->GetLocalRotation(), expected, 1e-5f);
}

// ---------------------------------------------------------------------------------------------
// World values

TEST_F(TransformTest, PointsGoThroughScaleRotationAndPosition)
{
    Transform* root = Make("root");
    root->SetLocalPosition(Vector3f(1, 2, 3));
    root->SetLocalScale(Vector3f(2, 2, 2));
    // Traced through: (1, 0, 0) scaled by 2 is (2, 0, 0), the identity rotation leaves it, and
    // adding the position (1, 2, 3) gives (3, 2, 3). The inverse call subtracts first and divides
    // last.
    ExpectNear(root->TransformPoint(Vector3f(1, 0, 0)), Vector3f(3, 2, 3), 1e-6f);
    ExpectNear(root->InverseTransformPoint(Vector3f(3, 2, 3)), Vector3f(1, 0, 0), 1e-6f);
}

TEST_F(TransformTest, CollapsedScaleAxisInvertsToZeroNotInfinity)
{
    Transform* root = Make("root");
    root->SetLocalScale(Vector3f(0, 1, 1));
    // With a scale of 0 on x, every local x maps to the same world plane, so there is no true
    // inverse. The x component is answered as 0 instead of 5 / 0, and the other axes still invert
    // normally.
    const Vector3f local = root->InverseTransformPoint(Vector3f(5, 6, 7));
    EXPECT_EQ(local.x, 0.0f);
    EXPECT_EQ(local.y, 6.0f);
    const Matrix4x4f worldToLocal = root->GetWorldToLocalMatrix();
    // The entire x row is zero, its translation column included. An infinity or NaN in one element
    // would spread to every point multiplied by this matrix.
    for (int column = 0; column < 4; ++column)
        EXPECT_EQ(worldToLocal.Get(0, column), 0.0f) << "column " << column;
    EXPECT_EQ(worldToLocal.Get(1, 1), 1.0f);
}

TEST_F(TransformTest, WorldValuesMatchImathProductsOnRandomHierarchies)
{
    RandomPoses random(20261216);
    for (int hierarchy = 0; hierarchy < 8; ++hierarchy)
    {
        std::vector<Transform*> nodes;
        for (int i = 0; i < 60; ++i)
        {
            // Every third node starts a deeper branch below the newest one.
            Transform* parent = nodes.empty() ? nullptr : (i % 3 == 0 ? nodes.back() : nodes[(size_t)random.Index((int)nodes.size())]);
            Transform* node = Make("n", parent);
            node->SetLocalTRS(random.Position(4), random.Rotation(), random.Scale());
            nodes.push_back(node);
        }

        // Several rounds: after the first, one node changes and every node is checked again, so
        // stale caches below a change would show.
        for (int round = 0; round < 4; ++round)
        {
            if (round > 0)
            {
                // Rounds 1, 2 and 3 change a position, a rotation and a scale in turn, while round
                // 0 checks the hierarchy as built. The checks of the round before have filled the
                // caches, so this change has something stale to invalidate.
                Transform* changed = nodes[(size_t)random.Index((int)nodes.size())];
                switch (round)
                {
                    case 1: changed->SetLocalPosition(random.Position(4)); break;
                    case 2: changed->SetLocalRotation(random.Rotation()); break;
                    default: changed->SetLocalScale(random.Scale()); break;
                }
            }
            // Every node is compared, not just those below the changed one: nodes above and beside
            // it must keep their values, and nodes below must take the new ones.
            for (size_t i = 0; i < nodes.size(); ++i)
            {
                const Transform& node = *nodes[i];
                const std::string what = "hierarchy " + std::to_string(hierarchy) + " round " + std::to_string(round) + " node " + std::to_string(i);
                const Imath::M44d world = ReferenceWorldMatrix(node);

                Matrix4x4f ours;
                const TransformType type = node.CalculateTransformMatrix(ours);
                ExpectMatrixNear(ours.GetPtr(), world.getValue(), 16, 2e-5, what + " local-to-world");
                // A negative determinant means the chain turns the space inside out. The returned
                // type has to agree with it, because it is counted from the signs of the local
                // scales and not taken from the finished matrix.
                EXPECT_EQ((type & kScaleOddNegative) != 0, world.determinant() < 0) << what;

                ExpectWorldValuesNear(node, world, random.Position(3), 1.0f, what);

                // The expected inverse is a general one in double precision. It also covers the
                // mirrored and sheared chains, for which transposing the rotation part would not
                // be an inverse.
                const Imath::M44d inverse = world.inverse();
                const Matrix4x4f worldToLocal = node.GetWorldToLocalMatrix();
                ExpectMatrixNear(worldToLocal.GetPtr(), inverse.getValue(), 16, 1e-4, what + " world-to-local");

                const Matrix3x3f rotationAndScale = node.GetWorldRotationAndScale();
                // The rows of the row-vector matrix are the columns of a column-vector one, so
                // writing them one after another gives the memory order of our matrix, and GetPtr
                // can be compared element by element.
                const double expectedRS[9] = { world[0][0], world[0][1], world[0][2], world[1][0], world[1][1], world[1][2], world[2][0], world[2][1], world[2][2] };
                ExpectMatrixNear(rotationAndScale.GetPtr(), expectedRS, 9, 2e-5, what + " rotation and scale");

                // In row-vector form the world scale R(conj(q))·RS is RS·R(conj(q)).
                const Imath::Quatd rotation = ReferenceWorldRotation(node);
                // For a unit quaternion, negating the vector part gives the inverse rotation.
                // Multiplying by it takes the world rotation out and leaves the scale, with the
                // shear that non-uniform ancestors add off the diagonal.
                const Imath::M33d scaleReference = Imath::M33d(expectedRS[0], expectedRS[1], expectedRS[2], expectedRS[3], expectedRS[4], expectedRS[5], expectedRS[6], expectedRS[7], expectedRS[8]) *
                    Imath::Quatd(rotation.r, -rotation.v).toMatrix33();
                ExpectMatrixNear(node.GetWorldScale().GetPtr(), scaleReference.getValue(), 9, 5e-5, what + " world scale");
            }
        }
    }
}

TEST_F(TransformTest, LossyWorldScaleIsAlongTheTransformsOwnAxes)
{
    Transform* parent = Make("parent");
    parent->SetLocalScale(Vector3f(3, 1, 1));
    Transform* child = Make("child", parent);
    // The quarter turn lays the child's y axis along the parent's x axis. Its own y scale of 2
    // therefore meets the parent's x scale of 3 and gives 6, while its x axis lies along the
    // parent's unscaled y and stays 1.
    child->SetLocalRotation(RotationAboutAxis(Vector3f::zAxis, kPi / 2));
    child->SetLocalScale(Vector3f(1, 2, 1));
    ExpectNear(child->GetWorldScaleLossy(), Vector3f(1, 6, 1), 1e-5f);
}

TEST_F(TransformTest, WorldSettersLandOnTheRequestedWorldValues)
{
    Transform* root = Make("root");
    // The root is rotated and scaled differently per axis, so a world setter cannot pass by
    // copying the value into the local one or by subtracting positions alone: it has to undo the
    // rotations and scales of both ancestors.
    root->SetLocalTRS(Vector3f(1, -2, 3), RotationAboutAxis(Vector3f(1, 2, 3), 0.7f), Vector3f(2, 0.5f, 1.5f));
    Transform* parent = Make("parent", root);
    parent->SetLocalTRS(Vector3f(0, 4, 0), RotationAboutAxis(Vector3f(0, 1, 1), -1.1f), Vector3f(1, 1, 1));
    Transform* t = Make("t", parent);

    t->SetPosition(Vector3f(5, 6, 7));
    ExpectNear(t->GetPosition(), Vector3f(5, 6, 7), 1e-4f);
    const Quaternionf target = RotationAboutAxis(Vector3f(-1, 0.5f, 2), 2.0f);
    t->SetRotation(target);
    ExpectSameRotation(t->GetRotation(), target, 1e-5f);
    t->SetPositionAndRotationSafe(Vector3f(-1, 0, 1), RotationAboutAxis(Vector3f::xAxis, 0.3f));
    ExpectNear(t->GetPosition(), Vector3f(-1, 0, 1), 1e-4f);
    ExpectSameRotation(t->GetRotation(), RotationAboutAxis(Vector3f::xAxis, 0.3f), 1e-5f);

    // The point offset of the local space lands on the requested position.
    t->SetPositionWithLocalOffset(Vector3f(2, 2, 2), Vector3f(0, 1, 0));
    ExpectNear(t->TransformPoint(Vector3f(0, 1, 0)), Vector3f(2, 2, 2), 1e-4f);
    // This asks where the transform would have to stand for its local offset to land on the given
    // point. The setter has just put it there, so the answer is its present position.
    ExpectNear(t->TransformPointWithLocalOffset(Vector3f(2, 2, 2), Vector3f(0, 1, 0)), t->GetPosition(), 1e-4f);

    // Directions rotate only.
    const Vector3f direction(0.3f, -0.2f, 0.9f);
    // Scales and positions are left out, so a direction keeps its length even below the
    // non-uniform root, and the inverse gives it back without any division.
    ExpectNear(t->TransformDirection(direction), RotateVectorByQuat(t->GetRotation(), direction), 1e-6f);
    ExpectNear(t->InverseTransformDirection(t->TransformDirection(direction)), direction, 1e-5f);
}

TEST_F(TransformTest, WorldRotationAndScaleBecomesLocalScaleUnderTheParent)
{
    Transform* parent = Make("parent");
    parent->SetLocalScale(Vector3f(2, 2, 2));
    Transform* child = Make("child", parent);
    Matrix3x3f target;
    target.SetScale(Vector3f(4, 6, 8));
    // The parent contributes 2 on every axis, so a world scale of (4, 6, 8) leaves (2, 3, 4) for
    // the child. The stored local type has to be worked out again in the same call; a kept
    // identity type would make the matrix code treat the child as unscaled.
    child->SetWorldRotationAndScale(target);
    ExpectNear(child->GetLocalScale(), Vector3f(2, 3, 4), 1e-5f);
    EXPECT_EQ(child->GetLocalTransformType(), kScaleNonUniform);
}

TEST_F(TransformTest, RotationAboutAnAxisNormalisesOnlyAfterTheProduct)
{
    Transform* t = Make("t");
    // The axis has length 2 and is not normalised before the quaternion is built. The vector part
    // becomes 2 * sin(pi/8) beside a real part of cos(pi/8), and normalising the product turns
    // that into a half angle of atan(2 * tan(pi/8)), about 0.69.
    t->RotateAround(Vector3f(0, 0, 2), kPi / 4);
    const float angle = 2 * std::acos(t->GetLocalRotation().w);
    EXPECT_NEAR(angle, 2 * std::atan(2 * std::tan(kPi / 8)), 1e-5f);
    // The rotation comes out at about 1.38 radians instead of the 0.79 asked for. Callers that
    // want the exact angle must pass a unit axis or use the Safe form, which the next lines check.
    EXPECT_GT(angle, kPi / 4 + 0.1f);

    // Starts again from no rotation, because RotateAroundSafe adds to what is there and the
    // comparison expects its turn alone.
    t->SetLocalRotation(Quaternionf::identity);
    t->RotateAroundSafe(Vector3f(0, 0, 2), kPi / 4);
    ExpectSameRotation(t->GetLocalRotation(), RotationAboutAxis(Vector3f::zAxis, kPi / 4), 1e-6f);

    // The world axis is taken into local space first; the local axis is in the parent's space.
    Transform* parent = Make("parent");
    parent->SetLocalRotation(RotationAboutAxis(Vector3f::xAxis, kPi / 2));
    Transform* child = Make("child", parent);
    child->RotateAroundSafe(Vector3f::yAxis, 0.5f);
    // A turn about a world axis multiplies the world rotation from the left. The child had no
    // rotation of its own, so its earlier world rotation was the parent's.
    ExpectSameRotation(child->GetRotation(), RotationAboutAxis(Vector3f::yAxis, 0.5f) * parent->GetRotation(), 1e-5f);
    child->SetLocalRotation(RotationAboutAxis(Vector3f::zAxis, 0.2f));
    // The axis is given in the parent's space, so the new turn stands to the left of the existing
    // local rotation of 0.2 about z. Its length of 3 must not matter in the Safe form.
    child->RotateAroundLocalSafe(Vector3f(0, 3, 0), 0.5f);
    ExpectSameRotation(child->GetLocalRotation(), RotationAboutAxis(Vector3f::yAxis, 0.5f) * RotationAboutAxis(Vector3f::zAxis, 0.2f), 1e-5f);
}

TEST_F(TransformTest, ChainTypeCountsMirrorsByParity)
{
    struct Case
    {
        const char* name;
        std::vector<Vector3f> scales;
        int type;
    };
    // The scales run from the root down to the leaf. Once one transform is non-uniform the whole
    // chain is, even below a uniform one, and two mirrors cancel the odd flag but do not bring the
    // chain back to uniform. The third mirror makes the count odd again.
    const Case cases[] = {
        { "identity chain", { Vector3f(1, 1, 1), Vector3f(1, 1, 1) }, kScaleIdentity },
        { "one uniform", { Vector3f(1, 1, 1), Vector3f(2, 2, 2) }, kScaleUniform },
        { "uniform over non-uniform", { Vector3f(1, 2, 3), Vector3f(2, 2, 2) }, kScaleNonUniform },
        { "two mirrors", { Vector3f(-1, 1, 1), Vector3f(-1, 1, 1) }, kScaleNonUniform },
        { "three mirrors", { Vector3f(-1, 1, 1), Vector3f(-1, 1, 1), Vector3f(-1, 1, 1) }, kScaleNonUniform | kScaleOddNegative },
    };
    for (const Case& c : cases)
    {
        Transform* parent = nullptr;
        for (const Vector3f& scale : c.scales)
        {
            parent = Make("n", parent);
            parent->SetLocalScale(scale);
        }
        Matrix4x4f matrix;
        EXPECT_EQ((int)parent->CalculateTransformMatrix(matrix), c.type) << c.name;
        Vector3f position;
        Quaternionf rotation;
        EXPECT_EQ((int)parent->GetPositionAndRotationWithTransformType(position, rotation), c.type) << c.name;
        // The type describes the scales along the chain even where the matrix returned beside it
        // has none in it, so callers can still learn of a mirror from it. The three queries have
        // to agree on it.
        EXPECT_EQ((int)parent->CalculateTransformMatrixDisableScale(matrix), c.type) << c.name;
    }
}

TEST_F(TransformTest, NonUniformScaleSplitsIntoRigidMatrixAndScaleMatrix)
{
    Transform* parent = Make("parent");
    parent->SetLocalTRS(Vector3f(1, 2, 3), RotationAboutAxis(Vector3f(1, 1, 0), 0.6f), Vector3f(1, 2, 3));
    Transform* child = Make("child", parent);
    child->SetLocalTRS(Vector3f(0, 1, 0), RotationAboutAxis(Vector3f(0, 0, 1), 0.4f), Vector3f(2, 2, 2));

    const Matrix4x4f full = child->GetLocalToWorldMatrix();
    Matrix4x4f rigid, scaleMatrix;
    float uniformScale = 0;
    // With a non-uniform chain the matrix is split: the first output is rigid, the second takes
    // the scale and the shear, and the uniform factor is reported as 1 because nothing was left in
    // the rigid part.
    EXPECT_EQ(child->CalculateTransformMatrixDisableNonUniformScale(rigid, scaleMatrix, uniformScale), kScaleNonUniform);
    EXPECT_EQ(uniformScale, 1.0f);
    Matrix4x4f product;
    // The scale matrix belongs on the right, so it acts in the child's own space before the
    // rotation and the move. Only then does the product give back the full local-to-world matrix.
    MultiplyMatrices3x4(rigid, scaleMatrix, product);
    EXPECT_TRUE(CompareApproximately(product, full, 1e-4f));
    EXPECT_TRUE(CompareApproximately(rigid, child->GetLocalToWorldMatrixNoScale(), 1e-6f));

    Matrix4x4f delta;
    // The delta is the same idea from the other side: what has to be multiplied onto the matrix
    // without scale, on its right, to reach the full matrix.
    EXPECT_EQ(child->CalculateTransformMatrixScaleDelta(delta), kScaleNonUniform);
    MultiplyMatrices3x4(child->GetLocalToWorldMatrixNoScale(), delta, product);
    EXPECT_TRUE(CompareApproximately(product, full, 1e-4f));
    Matrix4x4f inverseRigid;
    // The two matrices without scale have to be inverses of each other. Multiplying them shows it
    // directly, without comparing elements of either.
    MultiplyMatrices3x4(child->GetWorldToLocalMatrixNoScale(), rigid, inverseRigid);
    EXPECT_TRUE(inverseRigid.IsIdentity(1e-5f));

    // A uniform chain keeps its scale in the matrix and reports it.
    parent->SetLocalScale(Vector3f(3, 3, 3));
    EXPECT_EQ(child->CalculateTransformMatrixDisableNonUniformScale(rigid, scaleMatrix, uniformScale), kScaleUniform);
    // The parent's 3 times the child's 2. As the whole chain is uniform, the factor stays in the
    // matrix, the scale matrix is the identity, and the first output equals the full matrix.
    EXPECT_FLOAT_EQ(uniformScale, 6.0f);
    EXPECT_TRUE(scaleMatrix.IsIdentity(1e-7f));
    EXPECT_TRUE(CompareApproximately(rigid, child->GetLocalToWorldMatrix(), 1e-5f));
}

// ---------------------------------------------------------------------------------------------
// The matrix cache

TEST_F(TransformTest, CacheFillsThirtyTwoLowestTransformsOfADeepChain)
{
    // chain[0] is the root, chain[39] the leaf.
    RandomPoses random(7);
    std::vector<Transform*> chain;
    for (int i = 0; i < 40; ++i)
    {
        chain.push_back(Make("n", chain.empty() ? nullptr : chain.back()));
        chain.back()->SetLocalTRS(random.Position(0.5f), RotationAboutAxis(random.Position(1), random.Uniform(-0.3f, 0.3f)), Vector3f::one);
    }
    // The reference matrices are taken while the chain still stands at its first place. After the
    // root moves, ReferenceWorldMatrix can no longer give the values that the filled caches are
    // expected to hold.
    std::vector<Imath::M44d> before;
    for (Transform* node : chain)
        before.push_back(ReferenceWorldMatrix(*node));

    Matrix4x4f leaf;
    chain.back()->CalculateTransformMatrix(leaf);
    ExpectMatrixNear(leaf.GetPtr(), before.back().getValue(), 16, 1e-4, "leaf");

    // Move the root without invalidating anything: transforms with a valid cache keep the old
    // matrix, the others compute the new one. Asking from the leaf upwards keeps the answers of
    // the cached ones from being refilled.
    chain[0]->SetPositionWithoutNotification(Vector3f(100, 0, 0));
    for (int i = 39; i >= 0; --i)
    {
        Matrix4x4f matrix;
        chain[(size_t)i]->CalculateTransformMatrix(matrix);
        // The single query at index 39 filled 32 caches, those from 39 up to 8. Nodes 0 to 7 were
        // left without one, so they are the ones that see the root's new position. If the number
        // filled per query changes, this 8 has to change with it.
        const bool cached = i >= 8;
        const Imath::M44d expected = cached ? before[(size_t)i] : ReferenceWorldMatrix(*chain[(size_t)i]);
        ExpectMatrixNear(matrix.GetPtr(), expected.getValue(), 16, 1e-4, "node " + std::to_string(i) + (cached ? " (cached)" : " (computed)"));
    }
}

TEST_F(TransformTest, VeryDeepChainsMatchTheDirectProduct)
{
    RandomPoses random(11);
    // The depths sit on both sides of 32 and 64, where one pass of the cache ends and another
    // begins, and 200 needs several passes. A matrix dropped or multiplied twice at such a border
    // would show at 33 but not at 31.
    for (int depth : { 31, 32, 33, 62, 63, 64, 200 })
    {
        std::vector<Transform*> chain;
        for (int i = 0; i < depth; ++i)
        {
            chain.push_back(Make("n", chain.empty() ? nullptr : chain.back()));
            chain.back()->SetLocalTRS(random.Position(0.3f), RotationAboutAxis(random.Position(1), random.Uniform(-0.1f, 0.1f)), Vector3f::one);
        }
        // A mirror at the root must reach the leaf across the passes of the cache.
        chain[0]->SetLocalScale(Vector3f(-1, 1, 1));
        const std::string what = "depth " + std::to_string(depth);
        Matrix4x4f matrix;
        // One mirror on the root makes the whole chain non-uniform and odd, although every
        // transform below it has unit scale. The type therefore has to be carried from pass to
        // pass together with the matrix.
        EXPECT_EQ(chain.back()->CalculateTransformMatrix(matrix), kScaleNonUniform | kScaleOddNegative) << what;
        ExpectMatrixNear(matrix.GetPtr(), ReferenceWorldMatrix(*chain.back()).getValue(), 16, 1e-3, what);
        // The second query finds the cache valid and has to hand out the same bits, which shows
        // that what was stored is what the first query returned.
        EXPECT_TRUE(SameMatrix(matrix, chain.back()->GetLocalToWorldMatrix())) << what;

        // A change in the middle invalidates what is below it.
        chain[(size_t)depth / 2]->SetLocalPosition(Vector3f(0, 5, 0));
        chain.back()->CalculateTransformMatrix(matrix);
        ExpectMatrixNear(matrix.GetPtr(), ReferenceWorldMatrix(*chain.back()).getValue(), 16, 1e-3, what + " after a change");
        Matrix4x4f iterative;
        // Invalidates the chain from the root down, so the loop cannot answer from the matrices
        // that the query before it left behind.
        chain[0]->SetCacheDirty();
        chain.back()->CalculateTransformMatrixIterative(iterative);
        EXPECT_TRUE(CompareApproximately(iterative, matrix, 1e-5f)) << what;
    }
}

// Below eight levels the world pose is the parent's kept one composed with the local pose: the
// values still follow the reference after changes above (with and without a message) and a
// re-parenting that keeps the world pose, and the shallow levels keep the walk's exact values.
TEST_F(TransformTest, DeepWorldPosesFollowChangesAboveThem)
{
    RandomPoses random(23);
    std::vector<Transform*> chain;
    for (int i = 0; i < 300; ++i)
    {
        chain.push_back(Make("n", chain.empty() ? nullptr : chain.back()));
        // The scales are close to one because they multiply along 300 levels: without rotations,
        // 1.01 to the 300th power is already about 20 and 0.99 to it about 0.05. They still differ
        // per axis, so shear builds up on the way down.
        chain.back()->SetLocalTRS(random.Position(0.3f), RotationAboutAxis(random.Position(1), random.Uniform(-0.1f, 0.1f)), Vector3f(1.01f, 0.99f, 1.0f));
    }
    auto expectFollowsReference = [&](const std::string& what) {
        // A node's index is its number of ancestors. 7, 8 and 9 lie around the level where the
        // walk up the parents gives way to composing kept poses; 150 and the leaf are far below it
        // and below the changes at 3 and 100.
        for (size_t i : { (size_t)0, (size_t)7, (size_t)8, (size_t)9, (size_t)150, chain.size() - 1 })
        {
            const Transform& node = *chain[i];
            // A chain this long gathers more rounding than the shallow hierarchies do.
            ExpectWorldValuesNear(node, ReferenceWorldMatrix(node), random.Position(2), 5.0f, what + " node " + std::to_string(i));
        }
    };
    expectFollowsReference("built");
    chain[3]->SetLocalRotation(RotationAboutAxis(Vector3f::yAxis, 0.4f));
    expectFollowsReference("rotated at 3");
    chain[100]->SetLocalScale(Vector3f(2, 1, 0.5f));
    expectFollowsReference("scaled at 100");
    // A write without a message leaves the matrix cache alone but still invalidates the world
    // poses below it. The check that follows reads positions, rotations and points, so it must see
    // the new place of the root.
    chain[0]->SetPositionWithoutNotification(Vector3f(10, 0, 0));
    expectFollowsReference("moved without a message");

    // The walk's own values near the root: a child of a root as the walk composes it.
    Transform* root = Make("root");
    root->SetLocalTRS(Vector3f(1, 2, 3), RotationAboutAxis(Vector3f::zAxis, 0.7f), Vector3f(2, 2, 2));
    Transform* child = Make("child", root);
    child->SetLocalPosition(Vector3f(0.25f, 0.5f, 0.75f));
    // Spelled out in the walk's own order: scale, rotate, then add. Floats round at every step, so
    // the same formula arranged differently could miss in the last bit, and the comparison below
    // has no tolerance.
    const Vector3f walked = root->GetLocalPosition() + RotateVectorByQuat(root->GetLocalRotation(), Scale(root->GetLocalScale(), child->GetLocalPosition()));
    EXPECT_EQ(child->GetPosition(), walked);

    // Re-parenting the deep leaf keeps its world pose.
    Transform* leaf = chain.back();
    const Vector3f before = leaf->GetPosition();
    // The new father is far up the leaf's own old chain, which is allowed since it is an ancestor
    // and not a descendant. The local pose has to be worked out from the world pose before the
    // link changes, and the caches of the old chain must not answer afterwards.
    leaf->SetParent(chain[40]);
    ExpectNear(leaf->GetPosition(), before, 1e-3f * (1 + Magnitude(before)), "re-parented leaf");
}

TEST_F(TransformTest, NotificationFreeWritesLeaveTheCacheAlone)
{
    Transform* t = Make("t");
    // This read fills the cache, and the test depends on it: with no valid matrix kept, the read
    // after the write would compute the new one and the two would differ.
    const Matrix4x4f before = t->GetLocalToWorldMatrix();
    t->SetPositionAndRotationWithoutNotification(Vector3f(1, 2, 3), RotationAboutAxis(Vector3f::xAxis, 1));
    EXPECT_TRUE(gNotifications.empty());
    EXPECT_TRUE(SameMatrix(t->GetLocalToWorldMatrix(), before));
    // The caller of the notification-free setters owes this call. It invalidates the matrix, and
    // the next read computes it at (1, 2, 3).
    t->SendTransformChanged(kChangedPosition | kChangedRotation);
    EXPECT_EQ(t->GetLocalToWorldMatrix().GetPosition(), Vector3f(1, 2, 3));
}

// ---------------------------------------------------------------------------------------------
// Change messages

TEST_F(TransformTest, EverySetterSendsItsMaskAndChildrenAddThePositionBit)
{
    struct Case
    {
        const char* name;
        std::function<void(Transform&)> change;
        int mask;
    };
    const Quaternionf q = RotationAboutAxis(Vector3f(1, 2, 3), 0.5f);
    const Vector3f p(1, 2, 3);
    Matrix3x3f rs;
    rs.SetScale(Vector3f(2, 3, 4));
    // The masks are sums of the change bits. A scale sends 0xB, which is 0x1, 0x2 and 0x8
    // together, so position and rotation are reported along with it. Setting the parent without
    // keeping the pose adds 0x20 to that and gives 0x2B.
    const Case cases[] = {
        { "SetLocalPosition", [&](Transform& t) { t.SetLocalPosition(p); }, 0x1 },
        { "SetPosition", [&](Transform& t) { t.SetPosition(p); }, 0x1 },
        { "SetPositionWithLocalOffset", [&](Transform& t) { t.SetPositionWithLocalOffset(p, p); }, 0x1 },
        { "SetLocalRotation", [&](Transform& t) { t.SetLocalRotation(q); }, 0x2 },
        { "SetLocalRotationSafe", [&](Transform& t) { t.SetLocalRotationSafe(q); }, 0x2 },
        { "SetRotation", [&](Transform& t) { t.SetRotation(q); }, 0x2 },
        { "SetRotationSafe", [&](Transform& t) { t.SetRotationSafe(q); }, 0x2 },
        { "SetLocalEulerAngles", [&](Transform& t) { t.SetLocalEulerAngles(p); }, 0x2 },
        { "RotateAround", [&](Transform& t) { t.RotateAround(p, 1); }, 0x2 },
        { "RotateAroundSafe", [&](Transform& t) { t.RotateAroundSafe(p, 1); }, 0x2 },
        { "RotateAroundLocal", [&](Transform& t) { t.RotateAroundLocal(p, 1); }, 0x2 },
        { "RotateAroundLocalSafe", [&](Transform& t) { t.RotateAroundLocalSafe(p, 1); }, 0x2 },
        { "SetLocalPositionAndRotation", [&](Transform& t) { t.SetLocalPositionAndRotation(p, q); }, 0x3 },
        { "SetPositionAndRotation", [&](Transform& t) { t.SetPositionAndRotation(p, q); }, 0x3 },
        { "SetPositionAndRotationSafe", [&](Transform& t) { t.SetPositionAndRotationSafe(p, q); }, 0x3 },
        { "SetLocalScale", [&](Transform& t) { t.SetLocalScale(p); }, 0xB },
        { "SetLocalTRS", [&](Transform& t) { t.SetLocalTRS(p, q, p); }, 0xB },
        { "SetWorldRotationAndScale", [&](Transform& t) { t.SetWorldRotationAndScale(rs); }, 0xB },
        { "AwakeFromLoad created from code", [&](Transform& t) { t.AwakeFromLoad(kAwakeCreatedOrInstantiated); }, 0xB },
        { "SetParent to the same parent, world pose not kept", [&](Transform& t) { t.SetParent(t.GetParent(), 0); }, 0x2B },
        { "an animation's own mask", [&](Transform& t) { t.SendTransformChanged(kChangedPosition | kChangedByAnimatedPhysics); }, 0x11 },
    };
    Transform* parent = Make("parent");
    parent->SetLocalTRS(Vector3f(0, 1, 0), RotationAboutAxis(Vector3f::zAxis, 0.3f), Vector3f(1, 2, 1));
    Transform* moved = Make("moved", parent);
    Transform* child = Make("child", moved);
    for (const Case& c : cases)
    {
        gNotifications.clear();
        parent->SetHasChanged(false);
        moved->SetHasChanged(false);
        child->SetHasChanged(false);
        c.change(*moved);
        // Turning or scaling a transform carries its children along, so their position has changed
        // even when its own has not: 0x2 becomes 0x3 for the child, while 0xB and 0x1 hold the bit
        // already.
        const std::vector<Notification> expected = { Message("moved", c.mask), Message("child", c.mask | kChangedPosition) };
        EXPECT_EQ(gNotifications, expected) << c.name;
        EXPECT_TRUE(moved->GetHasChanged()) << c.name;
        EXPECT_TRUE(child->GetHasChanged()) << c.name;
        // Changes go down the hierarchy and not up. The flag was cleared before the change, so a
        // walk that began at the father would be caught here.
        EXPECT_FALSE(parent->GetHasChanged()) << c.name;
    }
}

TEST_F(TransformTest, SomeWritesSendNothing)
{
    struct Case
    {
        const char* name;
        std::function<void(Transform&)> change;
    };
    // The writes are silent for different reasons: four setters leave the message to their caller,
    // the two Safe turns find no usable axis and change nothing, the load leaves telling others to
    // the loading code's own steps, and SetParent is told to keep quiet by its option.
    const Case cases[] = {
        { "SetPositionWithoutNotification", [](Transform& t) { t.SetPositionWithoutNotification(Vector3f(1, 2, 3)); } },
        { "SetRotationWithoutNotification", [](Transform& t) { t.SetRotationWithoutNotification(RotationAboutAxis(Vector3f::xAxis, 1)); } },
        { "SetPositionAndRotationWithoutNotification", [](Transform& t) { t.SetPositionAndRotationWithoutNotification(Vector3f(1, 2, 3), Quaternionf::identity); } },
        { "SetPositionAndRotationSafeWithoutNotification", [](Transform& t) { t.SetPositionAndRotationSafeWithoutNotification(Vector3f(1, 2, 3), Quaternionf(0, 0, 0, 0)); } },
        { "RotateAroundSafe with the zero axis", [](Transform& t) { t.RotateAroundSafe(Vector3f::zero, 1); } },
        { "RotateAroundLocalSafe with a tiny axis", [](Transform& t) { t.RotateAroundLocalSafe(Vector3f(0.001f, 0, 0), 1); } },
        { "AwakeFromLoad loaded from a file", [](Transform& t) { t.AwakeFromLoad(kAwakeLoadedFromDisk); } },
        { "MakeEditorValuesLookNice", [](Transform& t) { t.MakeEditorValuesLookNice(); } },
        { "SetParent without messages", [](Transform& t) { t.SetParent(nullptr, Transform::kNoChangeMessages); } },
    };
    for (const Case& c : cases)
    {
        // Every row gets a new parent, transform and child, because the last row takes the
        // transform off its parent and others move or turn it.
        Transform* parent = Make("parent");
        Transform* t = Make("t", parent);
        Make("child", t);
        const Quaternionf rotationBefore = t->GetLocalRotation();
        gNotifications.clear();
        c.change(*t);
        EXPECT_TRUE(gNotifications.empty()) << c.name;
        // Picks the two rows about unusable axes by the text "Safe with" in their names. The
        // setter ending in "SafeWithoutNotification" has no space there and is not matched.
        // Renaming a row can therefore drop this check without a failure.
        if (std::strstr(c.name, "Safe with") != nullptr)
        {
            EXPECT_EQ(t->GetLocalRotation(), rotationBefore) << c.name;
        }
    }
}

TEST_F(TransformTest, NotificationVisitsTheSubtreeInPreOrder)
{
    Transform* root = Make("root");
    Transform* a = Make("A", root);
    Make("A1", a);
    Transform* b = Make("B", root);
    Make("B1", b);
    // A transform whose game object does not listen is still walked through.
    a->SupportedMessagesDidChange(0);
    root->SetLocalRotation(RotationAboutAxis(Vector3f::yAxis, 1));
    // A is missing, yet A1 below it is reached with the position bit. That bit comes from being
    // below the transform that changed, not from whether the father in between took the message.
    const std::vector<Notification> expected = { Message("root", 0x2), Message("A1", 0x3), Message("B", 0x3), Message("B1", 0x3) };
    EXPECT_EQ(gNotifications, expected);
}

TEST_F(TransformTest, ReparentingKeepingTheWorldPoseSendsFourMessages)
{
    Transform* oldParent = Make("old");
    Transform* newParent = Make("new");
    newParent->SetLocalTRS(Vector3f(1, 0, 0), RotationAboutAxis(Vector3f::zAxis, 0.5f), Vector3f(2, 2, 2));
    Transform* moved = Make("moved", oldParent);
    Make("child", moved);
    gNotifications.clear();
    ASSERT_TRUE(moved->SetParent(newParent, Transform::kKeepWorldPose));
    // Rotation, position, scale and parent are sent one after another, and each message goes
    // through the whole subtree before the next starts. The child adds 0x1 each time: 0x2 becomes
    // 0x3 and 0x20 becomes 0x21, while 0x1 and 0xB stay as they are.
    const std::vector<Notification> expected = {
        Message("moved", 0x2), Message("child", 0x3),
        Message("moved", 0x1), Message("child", 0x1),
        Message("moved", 0xB), Message("child", 0xB),
        Message("moved", 0x20), Message("child", 0x21),
    };
    EXPECT_EQ(gNotifications, expected);
}

TEST_F(TransformTest, ReparentingWithoutKeepingTheWorldPoseSendsOneMessage)
{
    Transform* newParent = Make("new");
    newParent->SetLocalPosition(Vector3f(5, 0, 0));
    Transform* moved = Make("moved");
    moved->SetLocalPosition(Vector3f(1, 2, 3));
    gNotifications.clear();
    ASSERT_TRUE(moved->SetParent(newParent, 0));
    const std::vector<Notification> expected = { Message("moved", 0x2B) };
    EXPECT_EQ(gNotifications, expected);
    EXPECT_EQ(moved->GetLocalPosition(), Vector3f(1, 2, 3));
    // The local position stays (1, 2, 3), so under a parent at x = 5 the transform moves to (6, 2,
    // 3) in the world. That is why one message with all the bits is enough: every world value may
    // have changed at once.
    ExpectNear(moved->GetPosition(), Vector3f(6, 2, 3), 1e-6f);
}

// ---------------------------------------------------------------------------------------------
// Subtrees without listeners. Once a walk found that no transform of a subtree listens, later
// changes above it reach its transforms only when they are read; what a game sees must be the
// same as if the walk had gone through.

class TransformQuietSubtreeTest : public TransformTest
{
protected:
    // The class hierarchy's own handlers are registered first, then one for the probe component.
    // Having this handler makes a game object with a probe count as a listener, even while no
    // action is set.
    void RegisterHandlers() override
    {
        TransformTest::RegisterHandlers();
        Korva::GameObject::RegisterMessageHandler(ProbeComponent::kTestClassID, kTransformChanged, &OnProbeChanged, kMessageParamInt);
    }
    void TearDown() override
    {
        // The action usually captures a test's locals by reference. It is cleared before the base
        // class tears down the objects, so a message sent during that cannot run it after those
        // locals are gone. This also covers a test that left early through an ASSERT.
        s_OnProbeChanged = nullptr;
        TransformTest::TearDown();
    }

    // A game object with a Transform and nothing that listens.
    Transform* MakeSilent(const char* name, Transform* parent)
    {
        Korva::GameObject* gameObject = MakeGameObject(name);
        Transform* transform = Make<Transform>(kTransformClassID);
        transform->Reset();
        gameObject->AddComponentInternal(transform);
        if (parent != nullptr)
        {
            // With kNoChangeMessages alone the pose is not kept in the world, so the local values
            // stay as Reset left them, and building the hierarchy adds nothing to the recorded
            // messages.
            EXPECT_TRUE(transform->SetParent(parent, Transform::kNoChangeMessages));
        }
        return transform;
    }
    // As a script adds a component.
    Korva::Component* AddListener(Transform* transform, int classID = ActivityRecorder::kTestClassID)
    {
        // The component goes through AddComponent, the way running code adds one, so the quiet
        // marks above it have to be cleared by that path. The error text is shown if the class is
        // refused, and the pointer lets a test destroy the component later.
        std::string error;
        Korva::Component* component = AddComponent(GameObjectOf(transform), classID, nullptr, &error);
        EXPECT_NE(component, nullptr) << error;
        return component;
    }
    // Changes the root twice, so that the first walk has found the quiet subtrees, and answers
    // the messages of the second.
    std::vector<Notification> MessagesOfASecondChange(Transform* root)
    {
        // The first change is a walk over whatever the test has just altered, and it leaves its
        // findings in the quiet marks. The messages of the second, a rotation, are what is
        // returned, so a mark set wrongly shows as a missing name. The root gets 0x2 and those
        // below it 0x3. The root's pose changes with every call.
        root->SetLocalPosition(root->GetLocalPosition() + Vector3f(0, 0.5f, 0));
        gNotifications.clear();
        root->SetLocalRotation(RotationAboutAxis(Vector3f(0, 1, 1), 0.2f) * root->GetLocalRotation());
        return gNotifications;
    }

    static void OnProbeChanged(void*, int, MessageData&)
    {
        // A probe without an action still listens but does nothing, so a test can let the walks
        // learn the hierarchy before it sets one.
        if (s_OnProbeChanged)
            s_OnProbeChanged();
    }
    // Static because the message handler is a plain function with no access to the fixture. There
    // is one action for every probe, so a test that uses several probes would run it once for each
    // message.
    static inline std::function<void()> s_OnProbeChanged;
};

// Each row reads the leaf in its own way first after a change above it, and checks what it
// read: a read that did not take the change answers the cached values of before or a cleared
// flag. The last rows reset the leaf's own caches first, as physics does after writing a pose,
// so that only the fathers' caches are left to take the change.
TEST_F(TransformQuietSubtreeTest, ChangesReachTransformsWithoutListenersWhenTheyAreRead)
{
    auto expectMatrix = [](const Matrix4x4f& matrix, const Transform& t, const std::string& what) {
        ExpectMatrixNear(matrix.GetPtr(), ReferenceWorldMatrix(t).getValue(), 16, 1e-4, what);
    };
    struct Case
    {
        const char* name;
        std::function<void(Transform&, const std::string&)> firstRead;
    };
    const Case cases[] = {
        { "the change flag", [](Transform& t, const std::string& what) { EXPECT_TRUE(t.GetHasChanged()) << what; } },
        { "the flag cleared unread", [](Transform& t, const std::string& what) {
            // The setter takes the pending change first and clears the flag after it. If it only
            // wrote false, the stamp above would still be newer and the next read would set the
            // flag again.
            t.SetHasChanged(false);
            EXPECT_FALSE(t.GetHasChanged()) << what;
        } },
        { "the cached matrix", [&](Transform& t, const std::string& what) {
            Matrix4x4f m;
            t.CalculateTransformMatrix(m);
            expectMatrix(m, t, what);
        } },
        { "the matrix by the loop", [&](Transform& t, const std::string& what) {
            Matrix4x4f m;
            t.CalculateTransformMatrixIterative(m);
            expectMatrix(m, t, what);
        } },
        { "the father's matrix", [&](Transform& t, const std::string& what) { expectMatrix(t.GetParent()->GetLocalToWorldMatrix(), *t.GetParent(), what); } },
        { "the world position", [](Transform& t, const std::string& what) { ExpectNear(t.GetPosition(), ToVector(ReferenceWorldMatrix(t).translation()), 1e-4f, what); } },
        { "a point to world space", [](Transform& t, const std::string& what) {
            const Imath::V3d point = Imath::V3d(1, 2, 3) * ReferenceWorldMatrix(t);
            ExpectNear(t.TransformPoint(Vector3f(1, 2, 3)), ToVector(point), 1e-4f, what);
        } },
        { "its own caches reset, then its matrix", [&](Transform& t, const std::string& what) {
            // Makes the leaf current while its fathers still hold matrices from before the change.
            // The query must not start from those just because the leaf itself looks up to date.
            t.SetCacheDirty();
            expectMatrix(t.GetLocalToWorldMatrix(), t, what);
        } },
        { "its own caches reset, then its matrix by the loop", [&](Transform& t, const std::string& what) {
            t.SetCacheDirty();
            Matrix4x4f m;
            t.CalculateTransformMatrixIterative(m);
            expectMatrix(m, t, what);
        } },
        { "its own caches reset, then its position", [](Transform& t, const std::string& what) {
            t.SetCacheDirty();
            ExpectNear(t.GetPosition(), ToVector(ReferenceWorldMatrix(t).translation()), 1e-4f, what);
        } },
    };
    for (const Case& c : cases)
    {
        // root (listens) ─ arm ─ … ─ hand ─ finger, none below the root listening; deep enough
        // that the world poses below compose their fathers' kept ones.
        RandomPoses random(3);
        Transform* root = Make("root");
        Transform* arm = MakeSilent("arm", root);
        Transform* hand = arm;
        // The loop adds nine transforms below arm, so hand has ten ancestors and finger eleven.
        // That is past the eight levels within which a world pose is walked from the root.
        for (int i = 0; i < 9; ++i)
            hand = MakeSilent(i == 8 ? "hand" : "joint", hand);
        Transform* finger = MakeSilent("finger", hand);
        for (Transform* t = finger; t != nullptr; t = t->GetParent())
            t->SetLocalTRS(random.Position(1), RotationAboutAxis(random.Position(1), random.Uniform(-0.5f, 0.5f)), random.Scale());
        // Only the root hears the change, which confirms that nothing below it listens. From here
        // on a change at the root stamps the subtree instead of walking it.
        EXPECT_EQ(MessagesOfASecondChange(root), std::vector<Notification>{ Message("root", 0x2) }) << c.name;
        // Fills both caches and clears the flags. Without valid old values in place, the reads
        // below would compute new ones anyway, and a change that was not taken would go unnoticed.
        for (Transform* t : { arm, hand, finger })
        {
            (void)t->GetLocalToWorldMatrix();
            (void)t->GetPosition();
            t->SetHasChanged(false);
        }

        root->SetLocalPosition(Vector3f(4, 5, 6));
        c.firstRead(*finger, std::string(c.name) + ", first read");
        const bool cleared = std::strcmp(c.name, "the flag cleared unread") == 0;
        // Reading the flag does not clear it, so it is still set in every row but the one that
        // cleared it by hand.
        EXPECT_EQ(finger->GetHasChanged(), !cleared) << c.name;
        // Reading the finger must not use up the change for the transforms above it. They have
        // their own flags, and these have to turn up whether they were settled on the way or are
        // settled by this read.
        EXPECT_TRUE(hand->GetHasChanged()) << c.name;
        EXPECT_TRUE(arm->GetHasChanged()) << c.name;
        for (Transform* t : { arm, hand, finger })
        {
            const std::string what = std::string(c.name) + ", " + t->GetName();
            expectMatrix(t->GetLocalToWorldMatrix(), *t, what);
            ExpectWorldValuesNear(*t, ReferenceWorldMatrix(*t), Vector3f(1, 0, 2), 1.0f, what);
        }

        // Read and cleared, the flags stay clear until the next change above.
        for (Transform* t : { arm, hand, finger })
            t->SetHasChanged(false);
        EXPECT_FALSE(finger->GetHasChanged()) << c.name;
        // The stamp now lies on arm instead of the root. The finger has to find it in the middle
        // of its chain, although it was brought up to date a moment ago.
        arm->SetLocalScale(Vector3f(1, 2, 1));
        EXPECT_TRUE(finger->GetHasChanged()) << c.name;
        expectMatrix(finger->GetLocalToWorldMatrix(), *finger, std::string(c.name) + " after a scale");
    }
}

// The listeners of a hierarchy get their messages in pre-order whatever lies between them, as
// listeners come and go the way a game adds and destroys components.
TEST_F(TransformQuietSubtreeTest, ListenersAddedAndRemovedBelowQuietTransformsGetTheirMessagesInOrder)
{
    // root ─ a ─ a1         listeners: root, b1, c
    //      ├ b ─ b1
    //      └ c ─ c1
    Transform* root = Make("root");
    Transform* a = MakeSilent("a", root);
    Transform* a1 = MakeSilent("a1", a);
    Transform* b = MakeSilent("b", root);
    Make("b1", b);
    Transform* c = Make("c", root);
    Transform* c1 = MakeSilent("c1", c);
    const std::vector<Notification> threeListeners = { Message("root", 0x2), Message("b1", 0x3), Message("c", 0x3) };
    EXPECT_EQ(MessagesOfASecondChange(root), threeListeners);
    // Asked again with nothing altered, the answer must be the same: the walks now rely on the
    // quiet marks, which skip a and c1 but must not skip b, since b1 below it listens.
    EXPECT_EQ(MessagesOfASecondChange(root), threeListeners);

    Korva::Component* added = AddListener(a1);
    // The new listener sits two levels down in a part marked quiet. Its own mark and those of a
    // and the root have to go, or the walk would stop at a and not reach it. It is told before b1
    // because a is the root's first child.
    EXPECT_EQ(MessagesOfASecondChange(root), (std::vector<Notification>{ Message("root", 0x2), Message("a1", 0x3), Message("b1", 0x3), Message("c", 0x3) }));
    // Here the father c is a listener itself, so the walk visits it in any case. What is checked
    // is that it also goes on to c1, which it had found quiet.
    Korva::Component* deep = AddListener(c1);
    EXPECT_EQ(MessagesOfASecondChange(root),
        (std::vector<Notification>{ Message("root", 0x2), Message("a1", 0x3), Message("b1", 0x3), Message("c", 0x3), Message("c1", 0x3) }));

    DestroyObjectHighLevel(added);
    DestroyObjectHighLevel(deep);
    // With the two components gone, the list is the first one again. A mark still cleared would
    // cost a needless walk but send no wrong message.
    EXPECT_EQ(MessagesOfASecondChange(root), threeListeners);
    // A change at a quiet transform sends nothing and still reaches its subtree.
    gNotifications.clear();
    // Cleared first, so that a set flag further down can come only from the change to a.
    a1->SetHasChanged(false);
    a->SetLocalPosition(Vector3f(0, 1, 0));
    EXPECT_TRUE(gNotifications.empty());
    EXPECT_TRUE(a1->GetHasChanged());
    ExpectMatrixNear(a1->GetLocalToWorldMatrix().GetPtr(), ReferenceWorldMatrix(*a1).getValue(), 16, 1e-5, "a1");
}

TEST_F(TransformQuietSubtreeTest, ReparentingCarriesListenersAndPendingChanges)
{
    Transform* root = Make("root");
    Transform* arm = MakeSilent("arm", root);
    Transform* hand = MakeSilent("hand", arm);
    Transform* other = Make("other");
    // The scale is uniform, so the arm's world pose can be held exactly when it moves here. Under
    // a non-uniform scale a rotated child would shear, and the comparison with its earlier world
    // matrix would not hold.
    other->SetLocalTRS(Vector3f(-3, 0, 1), RotationAboutAxis(Vector3f::xAxis, 0.6f), Vector3f(2, 2, 2));
    Transform* lamp = Make("lamp", other);
    EXPECT_EQ(MessagesOfASecondChange(root), std::vector<Notification>{ Message("root", 0x2) });

    // A listener moved into the quiet subtree hears the changes above it from then on.
    ASSERT_TRUE(lamp->SetParent(hand));
    EXPECT_EQ(MessagesOfASecondChange(root), (std::vector<Notification>{ Message("root", 0x2), Message("lamp", 0x3) }));
    ASSERT_TRUE(lamp->SetParent(other));
    EXPECT_EQ(MessagesOfASecondChange(root), std::vector<Notification>{ Message("root", 0x2) });

    // A change not yet read when the quiet part moves: the world pose kept is the new one.
    (void)hand->GetLocalToWorldMatrix();
    hand->SetHasChanged(false);
    root->SetLocalPosition(Vector3f(10, 0, 0));
    // Worked out from local values after the root has moved, while the hand's own matrix is still
    // the one from before. The move below therefore has to hold on to a pose that no cache knows
    // yet.
    const Imath::M44d moved = ReferenceWorldMatrix(*hand);
    // The change is still only a stamp on the old chain. Once the arm hangs under the other
    // parent, no walk up from the hand meets the old root any more, so the arm has to take the
    // pending change along before the link is cut.
    ASSERT_TRUE(arm->SetParent(other));
    EXPECT_TRUE(hand->GetHasChanged());
    ExpectWorldValuesNear(*hand, moved, Vector3f(0, 1, 0), 2.0f, "hand under other");
    ExpectMatrixNear(hand->GetLocalToWorldMatrix().GetPtr(), ReferenceWorldMatrix(*hand).getValue(), 16, 1e-5, "hand matrix");

    // Left behind by a father that goes: the pending change stays with the subtree.
    Transform* finger = MakeSilent("finger", hand);
    (void)finger->GetLocalToWorldMatrix();
    finger->SetHasChanged(false);
    other->SetLocalPosition(Vector3f(0, -7, 0));
    // Detaching sends no message and leaves the local pose alone, so the hand becomes a root at
    // its local values. The finger has not read the move of the former grandfather; the hand has
    // to keep that change for it, or its flag would stay clear.
    hand->DetachFromParentInternal();
    EXPECT_TRUE(finger->GetHasChanged());
    ExpectMatrixNear(finger->GetLocalToWorldMatrix().GetPtr(), ReferenceWorldMatrix(*finger).getValue(), 16, 1e-5, "finger under a new root");
}

// The parent bit re-evaluates the active state of a moved subtree even when nothing in it
// listens.
TEST_F(TransformQuietSubtreeTest, AQuietSubtreeFollowsTheActiveStateOfItsNewParent)
{
    for (int options : { (int)Transform::kKeepWorldPose, 0 })
    {
        Transform* shelf = MakeTransform("shelf", Vector3f(0, 0, 0));
        Transform* box = MakeTransform("box", Vector3f(1, 0, 0), shelf);
        MakeTransform("lid", Vector3f(1, 1, 0), box);
        Transform* closet = MakeTransform("closet", Vector3f(5, 0, 0));
        GameObjectOf(closet).SetSelfActive(false);
        // Two moves there and back: the walks find the box's subtree quiet, and its position ends
        // where it began. A quiet subtree is not walked, which is the case in which the active
        // state could be forgotten.
        box->SetLocalPosition(Vector3f(2, 0, 0));
        box->SetLocalPosition(Vector3f(1, 0, 0));
        ASSERT_TRUE(GameObjectOf(box).IsActive());
        // The closet is inactive, so the box has to become inactive although its own setting is
        // unchanged and no one in it hears the parent bit. The way back to the shelf checks the
        // opposite change.
        ASSERT_TRUE(box->SetParent(closet, options));
        EXPECT_FALSE(GameObjectOf(box).IsActive()) << options;
        ASSERT_TRUE(box->SetParent(shelf, options));
        EXPECT_TRUE(GameObjectOf(box).IsActive()) << options;
    }
}

// A handler that destroys the part of the hierarchy the walk is in, and the walks after it.
TEST_F(TransformQuietSubtreeTest, AHandlerDestroyingTheWalkedHierarchyLeavesLaterWalksRight)
{
    Transform* root = Make("root");
    Make("last", root);
    Transform* doomed = MakeSilent("doomed", root);
    Transform* inner = MakeSilent("inner", doomed);
    MakeSilent("deep", inner);
    Transform* bell = MakeSilent("bell", inner);
    ProbeComponent* probe = Make<ProbeComponent>(ProbeComponent::kTestClassID);
    GameObjectOf(bell).AddComponentInternal(probe);
    EXPECT_EQ(MessagesOfASecondChange(root), (std::vector<Notification>{ Message("root", 0x2), Message("last", 0x3) }));

    // The walk stands at bell, three levels below the root, when doomed and everything under it
    // goes, bell itself included. The walk has to find its way back to the root without touching
    // any of the destroyed transforms.
    s_OnProbeChanged = [&] { DestroyObjectHighLevel(&GameObjectOf(doomed)); };
    gNotifications.clear();
    root->SetLocalPosition(Vector3f(0, 2, 0));
    EXPECT_EQ(gNotifications, (std::vector<Notification>{ Message("root", 0x1), Message("last", 0x1) }));
    // Cleared before the next change, since the action holds a pointer to a transform that no
    // longer exists.
    s_OnProbeChanged = nullptr;
    EXPECT_EQ(root->GetChildrenCount(), 1);
    EXPECT_EQ(MessagesOfASecondChange(root), (std::vector<Notification>{ Message("root", 0x2), Message("last", 0x3) }));
}

// A handler that destroys transforms the walk has yet to reach, has passed, or is in. Every
// transform still in the hierarchy when the walk reaches its place gets its message once, in
// pre-order; destroyed ones get none. The hierarchy is root: A, B (B1, B2), C, D; the probe on
// the trigger destroys the victims once, after the trigger's own recorder took the message.
// Both walks a game goes through: a change's notification and a broadcast.
TEST_F(TransformQuietSubtreeTest, HandlersDestroyingSiblingsLeaveEveryLivingTransformOneMessage)
{
    struct Case
    {
        const char* trigger;
        std::vector<const char*> victims;
        std::vector<const char*> expected;
    };
    // Some rows worked through: when C destroys A, the later siblings move up one slot and D must
    // be neither skipped nor told twice. When B destroys itself, B1 and B2 were not yet reached
    // and get nothing. When B1 destroys B, the walk is inside the destroyed part and continues
    // with C and D.
    const Case cases[] = {
        { "C", { "A" }, { "root", "A", "B", "B1", "B2", "C", "D" } },
        { "B", { "D" }, { "root", "A", "B", "B1", "B2", "C" } },
        { "C", { "C" }, { "root", "A", "B", "B1", "B2", "C", "D" } },
        { "B", { "B" }, { "root", "A", "B", "C", "D" } },
        { "C", { "A", "B", "D" }, { "root", "A", "B", "B1", "B2", "C" } },
        { "B1", { "A" }, { "root", "A", "B", "B1", "B2", "C", "D" } },
        { "B1", { "B1" }, { "root", "A", "B", "B1", "B2", "C", "D" } },
        { "B2", { "B1", "A" }, { "root", "A", "B", "B1", "B2", "C", "D" } },
        { "B1", { "B2", "C" }, { "root", "A", "B", "B1", "D" } },
        { "B1", { "B" }, { "root", "A", "B", "B1", "C", "D" } },
    };
    const char* const walks[] = { "change", "broadcast" };
    for (const char* walk : walks)
    {
        for (const Case& c : cases)
        {
            std::string what = std::string(walk) + ", " + c.trigger + " destroys";
            for (const char* victim : c.victims)
                what += std::string(" ") + victim;
            std::map<std::string, Transform*> named;
            Transform* root = named["root"] = Make("root");
            named["A"] = Make("A", root);
            Transform* b = named["B"] = Make("B", root);
            named["B1"] = Make("B1", b);
            named["B2"] = Make("B2", b);
            named["C"] = Make("C", root);
            named["D"] = Make("D", root);
            // Settles the walks' knowledge of the hierarchy first, as a running game has.
            root->SetLocalPosition(Vector3f(0, 1, 0));
            root->SetLocalPosition(Vector3f(0, 2, 0));
            // Instance IDs are kept instead of pointers and looked up when the probe fires, so
            // each victim is found by what exists at that moment.
            std::vector<int> victimIDs;
            for (const char* victim : c.victims)
                victimIDs.push_back(GameObjectOf(named[victim]).GetInstanceID());
            GameObjectOf(named[c.trigger]).AddComponentInternal(Make<ProbeComponent>(ProbeComponent::kTestClassID));
            bool fired = false;
            s_OnProbeChanged = [&] {
                // The probe could be called again, and the IDs would then name objects already
                // destroyed. The flag limits the destruction to the first message.
                if (fired)
                    return;
                fired = true;
                for (int id : victimIDs)
                    DestroyObjectHighLevel(Object::IDToPointer(id));
            };
            gNotifications.clear();
            if (std::strcmp(walk, "change") == 0)
            {
                root->SetLocalPosition(Vector3f(0, 3, 0));
            }
            else
            {
                // Only the names are compared below, so the value sent is of no account. What
                // matters is that the broadcast reaches the same transforms in the same order as
                // the change walk.
                MessageData data = MessageData::Int(0x40);
                root->BroadcastMessageAny(kTransformChanged, data);
            }
            s_OnProbeChanged = nullptr;
            std::vector<std::string> reached;
            for (const Notification& n : gNotifications)
                reached.push_back(n.name);
            EXPECT_EQ(reached, std::vector<std::string>(c.expected.begin(), c.expected.end())) << what;

            // The walks after it reach exactly the transforms left under the root.
            std::vector<std::string> left;
            // A pre-order walk with its own stack, reading the child lists directly, so it does
            // not depend on the walks being tested. Children are pushed from last to first, so the
            // first one is taken off next.
            std::vector<Transform*> pending = { root };
            while (!pending.empty())
            {
                Transform* t = pending.back();
                pending.pop_back();
                left.push_back(t->GetName());
                for (int i = t->GetChildrenCount(); i-- > 0;)
                    pending.push_back(t->GetChild(i));
            }
            reached.clear();
            for (const Notification& n : MessagesOfASecondChange(root))
                reached.push_back(n.name);
            EXPECT_EQ(reached, left) << what;
            // Clears the hierarchy away before the next row. Otherwise the probe and recorders of
            // this one would still be alive when names such as A and B are used again.
            DestroyObjectHighLevel(&GameObjectOf(root));
        }
    }
}

// The same past transforms without listeners: the sibling that moves into the freed slot is
// silent, its child listens. The child gets the change, and later walks still enter the
// silent sibling.
TEST_F(TransformQuietSubtreeTest, ASiblingDestroyedBeforeASilentOneLeavesItsListenersTheirMessages)
{
    Transform* root = Make("root");
    Transform* early = Make("early", root);
    Transform* trigger = Make("trigger", root);
    Transform* silent = MakeSilent("silent", root);
    Make("listener", silent);
    MakeSilent("quiet", silent);
    EXPECT_EQ(MessagesOfASecondChange(root), (std::vector<Notification>{ Message("root", 0x2), Message("early", 0x3), Message("trigger", 0x3), Message("listener", 0x3) }));

    const int earlyID = GameObjectOf(early).GetInstanceID();
    GameObjectOf(trigger).AddComponentInternal(Make<ProbeComponent>(ProbeComponent::kTestClassID));
    // When the trigger fires, early has had its message and sits in slot 0. Removing it moves
    // trigger to slot 0 and silent to slot 1, the slot the walk was at, so a walk that just
    // counted on would pass over silent and its listener.
    s_OnProbeChanged = [&] { DestroyObjectHighLevel(Object::IDToPointer(earlyID)); };
    gNotifications.clear();
    root->SetLocalPosition(Vector3f(0, 2, 0));
    s_OnProbeChanged = nullptr;
    EXPECT_EQ(gNotifications, (std::vector<Notification>{ Message("root", 0x1), Message("early", 0x1), Message("trigger", 0x1), Message("listener", 0x1) }));
    EXPECT_EQ(MessagesOfASecondChange(root), (std::vector<Notification>{ Message("root", 0x2), Message("trigger", 0x3), Message("listener", 0x3) }));
}

// ---------------------------------------------------------------------------------------------
// Re-parenting

TEST_F(TransformTest, RefusesParentingToItselfOrADescendant)
{
    Transform* root = Make("root");
    Transform* child = Make("child", root);
    Transform* grandchild = Make("grandchild", child);
    gNotifications.clear();
    // A refusal is reported by the return value alone. The captured log must stay empty, and
    // neither links nor child lists may have been touched by the time it returns.
    LogCapture log;
    EXPECT_FALSE(child->SetParent(child));
    EXPECT_FALSE(child->SetParent(grandchild));
    EXPECT_FALSE(root->SetParent(grandchild, 0));
    EXPECT_EQ(log.Stop(), "");
    EXPECT_TRUE(gNotifications.empty());
    EXPECT_EQ(child->GetParent(), root);
    EXPECT_EQ(grandchild->GetParent(), child);
    EXPECT_EQ(root->GetParent(), nullptr);
    EXPECT_EQ(ChildNames(*root), std::vector<std::string>{ "child" });
}

TEST_F(TransformTest, KeepingTheWorldPoseUnderAScaledParent)
{
    Transform* parent = Make("parent");
    parent->SetLocalTRS(Vector3f(3, 0, 0), RotationAboutAxis(Vector3f::yAxis, 0.8f), Vector3f(2, 2, 2));
    Transform* t = Make("t");
    t->SetLocalTRS(Vector3f(1, 2, 3), RotationAboutAxis(Vector3f::xAxis, 0.4f), Vector3f::one);
    ASSERT_TRUE(t->SetParent(parent));
    ExpectNear(t->GetPosition(), Vector3f(1, 2, 3), 1e-5f);
    ExpectSameRotation(t->GetRotation(), RotationAboutAxis(Vector3f::xAxis, 0.4f), 1e-6f);
    // The world scale of one under a parent scale of 2 leaves 0.5 on each axis. Position and
    // rotation above are compared in world space, where they must not have moved at all.
    ExpectNear(t->GetLocalScale(), Vector3f(0.5f, 0.5f, 0.5f), 1e-6f);
    EXPECT_EQ(t->GetLocalTransformType(), kScaleUniform);
}

TEST_F(TransformTest, KeepingTheWorldPoseKeepsTheScaleAlongOwnAxes)
{
    Transform* parent = Make("parent");
    parent->SetLocalScale(Vector3f(1, 3, 1));
    Transform* t = Make("t");
    t->SetLocalTRS(Vector3f(0, 1, 0), RotationAboutAxis(Vector3f::zAxis, kPi / 2), Vector3f(2, 1, 1));
    ASSERT_TRUE(t->SetParent(parent));
    ExpectNear(t->GetWorldScaleLossy(), Vector3f(2, 1, 1), 1e-5f);
    ExpectNear(t->GetPosition(), Vector3f(0, 1, 0), 1e-6f);
    // The quarter turn lays the transform's x axis along the parent's y, which is scaled by 3. To
    // stay 2 in the world, its local x becomes 2 / 3, and the other two axes meet a scale of 1 and
    // do not change.
    ExpectNear(t->GetLocalScale(), Vector3f(2.0f / 3, 1, 1), 1e-5f);
}

TEST_F(TransformTest, KeepingTheWorldPoseDropsShear)
{
    // A 45° rotation under a non-uniform parent shears; a root cannot hold that.
    Transform* parent = Make("parent");
    parent->SetLocalScale(Vector3f(1, 3, 1));
    Transform* t = Make("t", parent);
    t->SetLocalRotation(RotationAboutAxis(Vector3f::zAxis, kPi / 4));
    // Seen from the turned child, the parent's scales 1 and 3 mix: half of their difference, (3 -
    // 1) / 2 = 1, stands off the diagonal. Three scale numbers cannot hold that, so the lossy
    // scale is what survives detaching.
    const Matrix3x3f shearedScale = t->GetWorldScale();
    EXPECT_GT(std::fabs(shearedScale.Get(0, 1)), 0.5f);
    const Vector3f lossy = t->GetWorldScaleLossy();

    ASSERT_TRUE(t->SetParent(nullptr));
    ExpectNear(t->GetLocalScale(), lossy, 1e-5f);
    const Matrix3x3f scale = t->GetWorldScale();
    EXPECT_NEAR(scale.Get(0, 1), 0.0f, 1e-5f);
    EXPECT_NEAR(scale.Get(1, 0), 0.0f, 1e-5f);
}

TEST_F(TransformTest, DetachingKeepsTheWorldPoseAndTheOrderOfTheOldSiblings)
{
    Transform* parent = Make("parent");
    parent->SetLocalTRS(Vector3f(1, 2, 3), RotationAboutAxis(Vector3f(1, 1, 1), 1.0f), Vector3f(2, 3, 4));
    Make("a", parent);
    Transform* b = Make("b", parent);
    Make("c", parent);
    b->SetLocalTRS(Vector3f(0.5f, 0, 0), Quaternionf::identity, Vector3f::one);
    Vector3f worldPosition;
    Quaternionf worldRotation;
    // Read before detaching and compared with the local values after it: a root has no father, so
    // its local pose is its world pose.
    b->GetPositionAndRotation(worldPosition, worldRotation);
    const Vector3f lossy = b->GetWorldScaleLossy();

    ASSERT_TRUE(b->SetParent(nullptr));
    EXPECT_EQ(b->GetParent(), nullptr);
    ExpectNear(b->GetLocalPosition(), worldPosition, 1e-5f);
    ExpectSameRotation(b->GetLocalRotation(), worldRotation, 1e-6f);
    ExpectNear(b->GetLocalScale(), lossy, 1e-5f);
    EXPECT_EQ(ChildNames(*parent), (std::vector<std::string>{ "a", "c" }));
}

TEST_F(TransformTest, ANewChildComesLast)
{
    Transform* parent = Make("parent");
    Transform* a = Make("a", parent);
    Make("b", parent);
    // Setting the parent a transform already has is not skipped: the child leaves its place and is
    // added at the end. Code that relies on the order of children has to expect this.
    ASSERT_TRUE(a->SetParent(parent));
    EXPECT_EQ(ChildNames(*parent), (std::vector<std::string>{ "b", "a" }));
    Transform* other = Make("other");
    Transform* c = Make("c", other);
    ASSERT_TRUE(c->SetParent(parent));
    EXPECT_EQ(ChildNames(*parent), (std::vector<std::string>{ "b", "a", "c" }));
    EXPECT_EQ(other->GetChildrenCount(), 0);
    EXPECT_EQ(&c->GetRoot(), parent);
    EXPECT_EQ(GetTransformDepth(*c), 1);
    EXPECT_TRUE(IsChildOrSameTransform(*c, *parent));
    EXPECT_TRUE(IsChildOrSameTransform(*c, *c));
    EXPECT_FALSE(IsChildOrSameTransform(*parent, *c));
    EXPECT_FALSE(IsChildOrSameTransform(*c, *other));
}

TEST_F(TransformTest, ListEditsTouchOnlyTheList)
{
    Transform* parent = Make("parent");
    Transform* a = Make("a", parent);
    Transform* b = Make("b", parent);
    Transform* c = Make("c", parent);
    gNotifications.clear();
    // ClearChild edits the father's list alone, so b still names the parent as its father. The two
    // sides disagree until the caller completes the change; RemoveFromParent below does the same
    // edit from the child's side.
    parent->ClearChild(b);
    EXPECT_EQ(ChildNames(*parent), (std::vector<std::string>{ "a", "c" }));
    EXPECT_EQ(b->GetParent(), parent);
    c->RemoveFromParent();
    EXPECT_EQ(ChildNames(*parent), std::vector<std::string>{ "a" });
    EXPECT_EQ(c->GetParent(), parent);
    EXPECT_EQ(parent->Find(c), parent->end());
    EXPECT_EQ(parent->Find(a), parent->begin());
    // Clears the father of the children still listed, here a. b was taken off the list earlier and
    // is not reached, so it keeps its pointer.
    parent->ClearChildrenParentPointer();
    EXPECT_EQ(a->GetParent(), nullptr);
    EXPECT_EQ(b->GetParent(), parent);
    EXPECT_TRUE(gNotifications.empty());
}

// ---------------------------------------------------------------------------------------------
// Searches

class TransformSearch : public TransformTest
{
protected:
    void SetUp() override
    {
        // The base class has to set up first, because Make needs the object system and the
        // registered classes. The two siblings named a, the first without children, are there for
        // searches that have to try a second match.
        TransformTest::SetUp();
        // root ─ arm ─ hand
        //      ├ a                (no children)
        //      ├ a ─ b
        //      ├ .
        //      └ Hero ─ Arm
        m_Root = Make("root");
        m_Arm = Make("arm", m_Root);
        m_Hand = Make("hand", m_Arm);
        m_FirstA = Make("a", m_Root);
        m_SecondA = Make("a", m_Root);
        m_B = Make("b", m_SecondA);
        m_Dot = Make(".", m_Root);
        m_Hero = Make("Hero", m_Root);
        m_HeroArm = Make("Arm", m_Hero);
    }

    Transform* m_Root;
    Transform* m_Arm;
    Transform* m_Hand;
    Transform* m_FirstA;
    Transform* m_SecondA;
    Transform* m_B;
    Transform* m_Dot;
    Transform* m_Hero;
    Transform* m_HeroArm;
};

TEST_F(TransformSearch, FindsNamesDepthFirstInPreOrder)
{
    EXPECT_EQ(FindTransformWithName(m_Root, "root"), m_Root);
    EXPECT_EQ(FindTransformWithName(m_Root, "hand"), m_Hand);
    EXPECT_EQ(FindTransformWithName(m_Root, "a"), m_FirstA);
    // The capital letter decides: the search passes the lower-case arm, an earlier child of the
    // root, and goes on to the one under Hero. A part of a name, such as "ar" in the next line,
    // does not match either.
    EXPECT_EQ(FindTransformWithName(m_Root, "Arm"), m_HeroArm);
    EXPECT_EQ(FindTransformWithName(m_Root, "ar"), nullptr);
    EXPECT_EQ(FindTransformWithName(m_SecondA, "hand"), nullptr);
}

TEST_F(TransformSearch, PathsRunFromBelowTheAncestor)
{
    EXPECT_EQ(CalculateTransformPath(*m_Hand, m_Hand), "");
    EXPECT_EQ(CalculateTransformPath(*m_Hand, m_Root), "arm/hand");
    EXPECT_EQ(CalculateTransformPath(*m_Hand, nullptr), "root/arm/hand");
    // Not an ancestor: the path starts at the top.
    EXPECT_EQ(CalculateTransformPath(*m_Hand, m_Hero), "root/arm/hand");

    std::string path;
    // The first name goes into an empty path without a slash, and later ones are put behind a
    // slash. The overload for the other string type has to follow the same rule.
    AppendTransformPath(path, "x");
    AppendTransformPath(path, "y");
    EXPECT_EQ(path, "x/y");
    KorvaStr korvaPath;
    AppendTransformPath(korvaPath, "x");
    AppendTransformPath(korvaPath, "y");
    EXPECT_EQ(std::string(korvaPath.c_str()), "x/y");
}

TEST_F(TransformSearch, FindsRelativePaths)
{
    struct Case
    {
        const char* name;
        Transform* from;
        const char* path;
        Transform* expected;
    };
    // For "a/b" the first a matches but has no child b, so the search goes back and tries the
    // second a. A trailing slash leaves an empty rest, which names the transform reached so far.
    // Two dots go up only as a whole path part, and above a root there is nothing to go to.
    const Case cases[] = {
        { "empty path", m_Arm, "", m_Arm },
        { "child", m_Root, "arm", m_Arm },
        { "grandchild", m_Root, "arm/hand", m_Hand },
        { "trailing slash", m_Root, "arm/", m_Arm },
        { "second match when the first has none", m_Root, "a/b", m_B },
        { "parent", m_Hand, "..", m_Arm },
        { "sibling", m_Arm, "../Hero", m_Hero },
        { "up two and down", m_Hand, "../../Hero/Arm", m_HeroArm },
        { "parent of a root", m_Root, "..", nullptr },
        { "parent of a root and further", m_Root, "../arm", nullptr },
        { "dot is a name", m_Root, ".", m_Dot },
        { "dots without slash are a name", m_Root, "..x", nullptr },
        { "prefix of a name", m_Root, "Her", nullptr },
        { "longer than a name", m_Root, "Hero2", nullptr },
        { "names compare by case", m_Root, "hero", nullptr },
        { "missing", m_Root, "arm/foot", nullptr },
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindRelativeTransformWithPath(c.from, c.path), c.expected) << c.name;
}

TEST_F(TransformTest, RelativePathSearchStopsBeyondTwoThousandLevels)
{
    std::vector<Transform*> chain;
    // Makes 2002 transforms, so index 2001 exists. The search for it below can then fail because
    // of the limit and not because the chain ends.
    for (int i = 0; i <= 2001; ++i)
        chain.push_back(Make("n", chain.empty() ? nullptr : chain.back()));
    std::string path = "n";
    // One name is there already and the loop adds 1999, so the path has 2000 parts and leads from
    // index 0 to index 2000, the deepest level still answered.
    for (int i = 1; i < 2000; ++i)
        path += "/n";
    EXPECT_EQ(FindRelativeTransformWithPath(chain[0], path.c_str()), chain[2000]);
    path += "/n";
    EXPECT_EQ(FindRelativeTransformWithPath(chain[0], path.c_str()), nullptr);
    // The counter unwinds: a short search works again.
    EXPECT_EQ(FindRelativeTransformWithPath(chain[0], "n/n"), chain[2]);
}

// ---------------------------------------------------------------------------------------------
// Stored form

namespace
{
// The stored layout written field by field, to build data a writer of Transform cannot make.
struct StoredTransform
{
    DECLARE_SERIALIZE(Transform)

    PPtr<Object> gameObject;
    // The defaults describe a root without children at the origin, so a test sets just the fields
    // it is about and leaves the rest valid.
    Quaternionf rotation = Quaternionf::identity;
    Vector3f position = Vector3f::zero;
    Vector3f scale = Vector3f::one;
    std::vector<PPtr<Transform> > children;
    PPtr<Transform> father;

    // The fields have to be written in the order in which Transform reads them: rotation,
    // position, scale, children, father. Nothing here checks or repairs a value, so lists that
    // contradict each other and poses that are not finite reach the reader as given.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Every component's stored form starts with its game object.
        transfer.Transfer(gameObject, "m_GameObject");
        transfer.Transfer(rotation, "m_LocalRotation");
        transfer.Transfer(position, "m_LocalPosition");
        transfer.Transfer(scale, "m_LocalScale");
        transfer.Transfer(children, "m_Children");
        transfer.Transfer(father, "m_Father");
    }
};

template<class T>
T ReadAt(const dynamic_array<uint8_t>& bytes, size_t offset)
{
    // Copies the bytes because an offset need not be aligned for T, and a cast pointer would also
    // break the aliasing rules. The caller keeps offset + sizeof(T) within the data; there is no
    // check here.
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

// Writes the stored form to bytes and reads it into an existing transform. It does not wake the
// transform, so the broken values stay until the test itself calls CheckConsistency or
// AwakeFromLoad. The ASSERT leaves this helper and not the calling test.
void Load(Transform& transform, const StoredTransform& stored)
{
    StoredTransform copy = stored;
    // The transform stays on its game object.
    copy.gameObject = PPtr<Object>(transform.GetGameObjectInstanceID());
    dynamic_array<uint8_t> bytes = WriteToBytes<false>(copy);
    ASSERT_TRUE(ReadFromBytes<false>(transform, bytes));
}
} // namespace

TEST_F(TransformTest, StoredFormHoldsPoseChildrenAndFather)
{
    Transform* father = Make("father");
    Transform* t = Make("t", father);
    Transform* a = Make("a", t);
    Transform* b = Make("b", t);
    t->SetLocalTRS(Vector3f(4, 5, 6), Quaternionf::identity, Vector3f(2, 2, 2));
    t->SetLocalRotation(Quaternionf(0, 0.6f, 0, 0.8f));

    // The component's game-object reference comes first.
    const size_t kPose = 8;
    dynamic_array<uint8_t> bytes = WriteToBytes<false>(*t);
    // 8 bytes of game object, 16 of rotation, 12 of position, 12 of scale, a count of 4, two
    // children and a father of 8 each: 76 in all. The offsets below follow from this, for example
    // 28 for the scale, which is 16 + 12 after the start of the pose.
    ASSERT_EQ(bytes.size(), kPose + 16u + 12u + 12u + 4u + 2u * 8u + 8u);
    EXPECT_EQ(ReadAt<float>(bytes, kPose + 4), 0.6f);
    EXPECT_EQ(ReadAt<float>(bytes, kPose + 12), 0.8f);
    EXPECT_EQ(ReadAt<float>(bytes, kPose + 16), 4.0f);
    EXPECT_EQ(ReadAt<float>(bytes, kPose + 28), 2.0f);
    EXPECT_EQ(ReadAt<int32_t>(bytes, kPose + 40), 2);
    // Without file references a reference is the instance ID and path ID 0.
    EXPECT_EQ(ReadAt<int32_t>(bytes, kPose + 44), a->GetInstanceID());
    EXPECT_EQ(ReadAt<int32_t>(bytes, kPose + 48), 0);
    EXPECT_EQ(ReadAt<int32_t>(bytes, kPose + 52), b->GetInstanceID());
    EXPECT_EQ(ReadAt<int32_t>(bytes, kPose + 60), father->GetInstanceID());

    // Clones leave the hierarchy out.
    dynamic_array<uint8_t> clone = WriteToBytes<false>(*t, kTransferSkipComponentLinks);
    // Just the pose is left: 16 + 12 + 12. The game-object reference is skipped together with the
    // children and the father.
    EXPECT_EQ(clone.size(), 40u);

    Transform* copy = Make("copy");
    ASSERT_TRUE(ReadFromBytes<false>(*copy, bytes));
    EXPECT_EQ(copy->GetLocalPosition(), Vector3f(4, 5, 6));
    EXPECT_EQ(copy->GetLocalRotation(), Quaternionf(0, 0.6f, 0, 0.8f));
    // The local type follows the scale that was read.
    EXPECT_EQ(copy->GetLocalTransformType(), kScaleUniform);
    EXPECT_EQ(copy->GetParent(), father);
    EXPECT_EQ(ChildNames(*copy), (std::vector<std::string>{ "a", "b" }));

    // Reading a clone's data keeps the hierarchy the reader already has.
    Transform* target = Make("target", father);
    // The data holds no links, and the reader must not take that for an empty list and no father.
    // Its father stays, while the pose is overwritten.
    ASSERT_TRUE(ReadFromBytes<false>(*target, clone, kTransferSkipComponentLinks));
    EXPECT_EQ(target->GetParent(), father);
    EXPECT_EQ(target->GetChildrenCount(), 0);
    EXPECT_EQ(target->GetLocalPosition(), Vector3f(4, 5, 6));
}

TEST_F(TransformTest, ConsistencyRepairCleansLoadedValues)
{
    Transform* t = Make("t");
    StoredTransform stored;
    stored.rotation = Quaternionf(0, 0, 0, 0);
    stored.position = Vector3f(std::numeric_limits<float>::quiet_NaN(), 1, 2);
    stored.scale = Vector3f(std::numeric_limits<float>::infinity(), 1, 1);
    // This read does not use file references, so the values arrive as stored and CheckConsistency
    // has to clean them. It works per component: the NaN in x becomes 0 and the 1 and 2 beside it
    // stay. A read from a file replaces the whole field instead.
    Load(*t, stored);
    t->CheckConsistency();
    EXPECT_EQ(t->GetLocalRotation(), Quaternionf::identity);
    EXPECT_EQ(t->GetLocalPosition(), Vector3f(0, 1, 2));
    EXPECT_EQ(t->GetLocalScale(), Vector3f(0, 1, 1));
    // The repaired scale is (0, 1, 1), so the type has to be worked out again after the repair.
    // The one set while reading was based on the infinity.
    EXPECT_EQ(t->GetLocalTransformType(), kScaleNonUniform);

    stored.rotation = Quaternionf(0, 0, 3, 4);
    Load(*t, stored);
    t->CheckConsistency();
    ExpectSameRotation(t->GetLocalRotation(), Quaternionf(0, 0, 0.6f, 0.8f), 1e-6f);
}

TEST_F(TransformTest, ConsistencyRepairFixesChildLists)
{
    Transform* parent = Make("parent");
    Transform* a = Make("a");
    Transform* b = Make("b");
    Transform* stranger = Make("stranger");
    Transform* elsewhere = Make("elsewhere");
    Transform* orphan = Make("orphan");
    const int missingID = 1000000;

    // The parent lists a twice, a child of someone else, a reference to nothing, and b.
    StoredTransform storedParent;
    // Walked in order: the first a is kept, stranger names another father, the next ID leads to
    // nothing, the second a is a repeat, b is kept, and the last a is a repeat again. That leaves
    // a and b.
    storedParent.children = { PPtr<Transform>(a), PPtr<Transform>(stranger), PPtr<Transform>(missingID), PPtr<Transform>(a), PPtr<Transform>(b), PPtr<Transform>(a) };
    Load(*parent, storedParent);
    StoredTransform storedChild;
    storedChild.father = PPtr<Transform>(parent);
    Load(*a, storedChild);
    Load(*b, storedChild);
    StoredTransform storedStranger;
    storedStranger.father = PPtr<Transform>(elsewhere);
    Load(*stranger, storedStranger);
    // The orphan names the parent as father but is not listed.
    Load(*orphan, storedChild);

    LogCapture log;
    // The parent comes first, so its list is clean before the orphan's own check finds itself
    // missing and adds itself at the end. In the other order the list would be checked with the
    // orphan already in it.
    parent->CheckConsistency();
    orphan->CheckConsistency();
    // Two extra entries for a give a single message, so a list with many repeats does not fill the
    // log.
    EXPECT_EQ(log.Count("CheckConsistency: Transform child is linked multiple times to parent; removed extraneous links from parent"), 1);
    EXPECT_EQ(log.Count("CheckConsistency: Transform child has another parent"), 1);
    EXPECT_EQ(log.Count("CheckConsistency: Transform child can't be loaded"), 1);
    EXPECT_EQ(ChildNames(*parent), (std::vector<std::string>{ "a", "b", "orphan" }));
}

TEST_F(TransformTest, StoredFatherOrChildOfAnotherClassIsDroppedWithAMessage)
{
    Transform* t = Make("t");
    Transform* child = Make("child");
    // References that name game objects, not their transforms.
    const int gameObjectID = child->GetGameObjectInstanceID();
    StoredTransform stored;
    stored.father = PPtr<Transform>(gameObjectID);
    stored.children = { PPtr<Transform>(gameObjectID) };
    Load(*t, stored);

    LogCapture log;
    // The father is looked up here, which finds a game object and logs the first line. The child
    // is looked up by the consistency check and logs the second, so the count of 2 covers both
    // links.
    EXPECT_EQ(t->GetParent(), nullptr);
    t->CheckConsistency();
    EXPECT_EQ(t->GetChildrenCount(), 0);
    EXPECT_EQ(log.Count(Format("A stored reference to object %d names a GameObject where a Transform is expected", gameObjectID).c_str()), 2);
    // A reference resolved as a plain reference tests the class the same way.
    EXPECT_EQ(static_cast<Transform*>(PPtr<Transform>(gameObjectID)), nullptr);
    EXPECT_EQ(static_cast<Transform*>(PPtr<Transform>(child->GetInstanceID())), child);
}

TEST_F(TransformTest, LoadedCyclesOfParentsAreBrokenWithAnError)
{
    struct Case
    {
        const char* name;
        int count;
        // father[i] is the index of node i's stored father, -1 for none; children follow it.
        std::vector<int> father;
        // The order in which the loaded transforms are awoken.
        std::vector<int> awakeOrder;
    };
    // In the last two rows the first transform to wake is not part of the loop but hangs below it.
    // Going up from there one never comes back to the start, so a check that only compares with
    // the start would run forever. In the last row node 7 leads through 6 and 5 into the loop 0,
    // 1, 2, 3, 4.
    const Case cases[] = {
        { "its own parent", 1, { 0 }, { 0 } },
        { "two", 2, { 1, 0 }, { 0, 1 } },
        { "three, awoken from below", 4, { 1, 2, 0, 0 }, { 3, 2, 1, 0 } },
        { "five above a chain", 8, { 1, 2, 3, 4, 0, 0, 5, 6 }, { 7, 6, 5, 4, 3, 2, 1, 0 } },
    };
    for (const Case& c : cases)
    {
        std::vector<Transform*> nodes;
        for (int i = 0; i < c.count; ++i)
            nodes.push_back(Make("n"));
        for (int i = 0; i < c.count; ++i)
        {
            StoredTransform stored;
            if (c.father[(size_t)i] >= 0)
                stored.father = PPtr<Transform>(nodes[(size_t)c.father[(size_t)i]]);
            // Derives the children from the fathers, so the two sides agree and the loop is the
            // one thing wrong with the data. No repair of child lists gets in the way of the
            // message count.
            for (int j = 0; j < c.count; ++j)
            {
                if (c.father[(size_t)j] == i)
                    stored.children.push_back(PPtr<Transform>(nodes[(size_t)j]));
            }
            Load(*nodes[(size_t)i], stored);
        }

        LogCapture log;
        // One message in total, however many transforms wake: the first one cuts the loop and the
        // rest find a sound hierarchy.
        for (int index : c.awakeOrder)
            nodes[(size_t)index]->AwakeFromLoad(kAwakeLoadedFromDisk);
        EXPECT_EQ(log.Count("form a cycle; it is detached from its parent."), 1) << c.name;

        // Every walk ends, and parents and children agree.
        for (Transform* node : nodes)
        {
            // With n transforms a path without a loop has at most n - 1 steps up. If the loop were
            // still there, this call would not return at all.
            EXPECT_LT(GetTransformDepth(*node), c.count) << c.name;
            EXPECT_EQ(node->GetRoot().GetParent(), nullptr) << c.name;
            if (Transform* parent = node->GetParent())
            {
                EXPECT_NE(parent->Find(node), parent->end()) << c.name;
            }
            for (int i = 0; i < node->GetChildrenCount(); ++i)
                EXPECT_EQ(node->GetChild(i)->GetParent(), node) << c.name;
        }
        gNotifications.clear();
        nodes[0]->GetRoot().SendTransformChanged(kChangedPosition);
        // Cutting one link leaves a single tree holding every node, so a change at its root is
        // heard exactly as often as there are transforms. Fewer would mean a lost part and more a
        // node listed twice.
        EXPECT_EQ(gNotifications.size(), (size_t)c.count) << c.name;
    }
}

TEST_F(TransformTest, LoadedChildListsThatLoopOrRepeatAreRepairedOnAwake)
{
    // a lists b and b lists a, but only b names its father: the child walk would circle.
    Transform* a = Make("a");
    Transform* b = Make("b");
    StoredTransform storedA;
    storedA.children = { PPtr<Transform>(b) };
    Load(*a, storedA);
    StoredTransform storedB;
    storedB.father = PPtr<Transform>(a);
    storedB.children = { PPtr<Transform>(a) };
    Load(*b, storedB);
    {
        LogCapture log;
        // Waking a checks the children below it as well: b lists a as a child, but a names no
        // father, so that entry goes. b's father link and a's entry for b agree and stay.
        a->AwakeFromLoad(kAwakeLoadedFromDisk);
        EXPECT_EQ(log.Count("CheckConsistency: Transform child has another parent"), 1);
    }
    EXPECT_EQ(ChildNames(*a), std::vector<std::string>{ "b" });
    EXPECT_EQ(b->GetChildrenCount(), 0);

    // Every transform of a chain lists its child four times: walked as stored, that is 4^30 visits.
    std::vector<Transform*> chain;
    for (int i = 0; i < 31; ++i)
        chain.push_back(Make("n"));
    for (size_t i = 0; i < chain.size(); ++i)
    {
        StoredTransform stored;
        if (i > 0)
            stored.father = PPtr<Transform>(chain[i - 1]);
        // Four entries for the same child, which means four ways down at every level. The last
        // transform has no child and gets none.
        if (i + 1 < chain.size())
            stored.children.assign(4, PPtr<Transform>(chain[i + 1]));
        Load(*chain[i], stored);
    }
    const auto start = std::chrono::steady_clock::now();
    LogCapture log;
    // Waking the top alone has to repair the whole chain, and each list must be cleaned before the
    // walk goes down through it. Cleaning after the descent would already have taken the four ways
    // at each level.
    chain[0]->AwakeFromLoad(kAwakeLoadedFromDisk);
    // 31 transforms have 30 links between them, so 30 lists had repeats and each is named once.
    EXPECT_EQ(log.Count("linked multiple times"), 30);
    // A walk over the stored lists would make about 10 to the 18th visits, so the generous limit
    // tells a repaired walk from that without depending on the speed of the machine.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    for (size_t i = 0; i + 1 < chain.size(); ++i)
        EXPECT_EQ(chain[i]->GetChildrenCount(), 1);
}

// A pose another writer stored with a value that is not finite, read from a file as a level or
// alone: the field is the identity, zero or one before anything below reads the transform, the
// other fields keep what was stored, and one line names the transform and the field.
TEST_F(TransformTest, AStoredPoseThatIsNotFiniteIsReplacedAsItIsReadWithOneLine)
{
    struct Row
    {
        const char* name;
        const char* field;
        double stored;
        bool alone;
        const char* line;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Row rows[] = {
        { "rotation w of NaN, in a level", "m_LocalRotation.w", std::numeric_limits<double>::quiet_NaN(), false,
            "Transform 'Crate': m_LocalRotation is not finite; it is the identity (0, 0, 0, 1)." },
        { "position y of +inf, in a level", "m_LocalPosition.y", inf, false, "Transform 'Crate': m_LocalPosition is not finite; it is (0, 0, 0)." },
        { "scale z of -inf, read alone", "m_LocalScale.z", -inf, true, "Transform 'Crate': m_LocalScale is not finite; it is (1, 1, 1)." },
    };
    const Quaternionf turned(0.0f, 0.6f, 0.0f, 0.8f);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Korva::GameObject* crate = MakeGameObject("Crate");
        Korva::GameObject* lid = MakeGameObject("Lid");
        Transform* crateTransform = static_cast<Transform*>(AddNew(*crate, kTransformClassID));
        Transform* lidTransform = static_cast<Transform*>(AddNew(*lid, kTransformClassID));
        crateTransform->Reset();
        lidTransform->Reset();
        crateTransform->SetLocalTRS(Vector3f(1, 2, 3), turned, Vector3f(2, 2, 2));
        lidTransform->SetLocalPosition(Vector3f(0, 1, 0));
        // With options 0 the lid keeps its local position (0, 1, 0) instead of being placed to
        // hold its world position. The comparison after loading relies on that value.
        ASSERT_TRUE(lidTransform->SetParent(crateTransform, 0));
        DataFileBuilder builder;
        const Object* const objects[] = { crate, crateTransform, lid, lidTransform };
        // Every object gets its ID in the file, 1 to 4 in the order of the array, before any
        // object is written. The objects refer to each other, so a reference written earlier than
        // its target's mapping could not be resolved to a place in the file.
        for (int i = 0; i < 4; ++i)
            builder.MapInstanceID(objects[i]->GetInstanceID(), 0, i + 1);
        for (int i = 0; i < 4; ++i)
            builder.AddObject(i + 1, *const_cast<Object*>(objects[i]));
        const TypeTree* tree = nullptr;
        // ID 2 is the crate's transform, the second in the array. The bad number goes into the
        // bytes already written, since it would otherwise have to be put into a living transform
        // first.
        std::vector<uint8_t>* bytes = builder.GetStoredBytes(2, tree);
        ASSERT_NE(bytes, nullptr);
        std::string error;
        ASSERT_TRUE(SetStoredNumberField(*tree, *bytes, row.field, row.stored, error)) << error;
        // The source objects are gone before the file is loaded, so what the lookups below find
        // was read from the file.
        DestroyObjectHighLevel(crate, true);
        // The process ID keeps test runs that share a temporary folder from writing to the same
        // file.
        const std::string file = testing::TempDir() + "TransformTests_pose_" + std::to_string(getpid()) + ".assets";
        const KorvaStr path(file.c_str());
        ASSERT_TRUE(builder.WriteToFile(file));

        LogCapture log;
        PersistentManager& manager = GetPersistentManager();
        std::vector<int32_t> instanceIDs(4, 0);
        if (!row.alone)
        {
            int32_t pathIDs[] = { 1, 2, 3, 4 };
            // Loads the four objects as one batch, after which they are integrated on this thread.
            // The other branch has the same file read object by object, so the replacement is
            // checked on both ways in.
            ASSERT_EQ(manager.LoadFileCompletelyThreaded(path, pathIDs, instanceIDs.data(), 4, true, nullptr), 0);
            manager.IntegrateAllThreadedObjects();
        }
        else
        {
            // This just obtains the instance IDs. The objects themselves are read by the lookups
            // below, the lid's transform before the crate's.
            for (int i = 0; i < 4; ++i)
                instanceIDs[(size_t)i] = manager.GetInstanceIDFromPathAndFileID(path, i + 1);
        }
        // The child is read first: the father it reads is already sound.
        Transform* loadedLid = dynamic_instanceID_cast<Transform*>(instanceIDs[3]);
        ASSERT_NE(loadedLid, nullptr);
        // Taken before the crate's transform is looked up by the test. The position passes through
        // the crate's pose, so a value that is not finite there would turn up here.
        const Vector3f lidPosition = loadedLid->GetPosition();
        Transform* loaded = dynamic_instanceID_cast<Transform*>(instanceIDs[1]);
        ASSERT_NE(loaded, nullptr);
        const std::string field = row.field;
        // Searching backwards from position 0 with rfind tests for a prefix, so the part after the
        // dot does not matter.
        const bool rotation = field.rfind("m_LocalRotation", 0) == 0;
        const bool position = field.rfind("m_LocalPosition", 0) == 0;
        const bool scale = field.rfind("m_LocalScale", 0) == 0;
        // One bad component replaces the whole field: a NaN in w gives the identity and does not
        // keep the stored y of 0.6. The two other fields must come through as written.
        EXPECT_EQ(loaded->GetLocalRotation(), rotation ? Quaternionf::identity : turned);
        EXPECT_EQ(loaded->GetLocalPosition(), position ? Vector3f::zero : Vector3f(1, 2, 3));
        EXPECT_EQ(loaded->GetLocalScale(), scale ? Vector3f::one : Vector3f(2, 2, 2));
        // The type is worked out after the replacement, so a scale replaced by one counts as
        // identity. Otherwise the stored (2, 2, 2) stays uniform.
        EXPECT_EQ(loaded->GetLocalTransformType(), scale ? kScaleIdentity : kScaleUniform);
        ExpectNear(lidPosition, loaded->TransformPoint(Vector3f(0, 1, 0)), 1e-5f);
        EXPECT_EQ(loadedLid->GetLocalPosition(), Vector3f(0, 1, 0));
        EXPECT_EQ(log.Count(row.line), 1) << log.Stop();
        // The search for the shorter text counts lines about any field or transform. Together with
        // the check above, it shows that the lid and the sound fields were not reported.
        EXPECT_EQ(log.Count("not finite"), 1) << log.Stop();
        // The objects go first, then the open file, then the file on disk, so the next row can
        // write to the same path and load it from the start.
        DestroyObjectHighLevel(loaded->GetGameObjectPtr(), true);
        manager.UnloadStream(path);
        remove(file.c_str());
    }
}
