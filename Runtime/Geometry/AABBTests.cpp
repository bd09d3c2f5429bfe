/*
 * Checks both box forms against values worked out by hand, on one shared constant box and on small
 * boxes built inside the tests. Results whose arithmetic is exact are compared for equality or
 * with a tolerance of 0; those that pass through rotations get a small tolerance. Table-driven
 * tests attach the case name to their failures, so a broken row can be told from its neighbours. A
 * small recording visitor takes the place of a serializer to pin down field names and their order.
 * The tests share only constants, so they can run in any order.
 */
#include "Runtime/Geometry/AABB.h"

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

namespace
{
// Compares per axis, so a failure shows which component is off; a tolerance of 0 demands equal
// values.
void ExpectNear(const Vector3f& actual, const Vector3f& expected, float tolerance, const std::string& what)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// A box from -1 to 3 on x, 0 to 2 on y and -5 to 5 on z.
const AABB kBox(Vector3f(1, 1, 0), Vector3f(2, 1, 5));

// Records field names, nested ones with their parent, in visiting order.
struct RecordingTransfer
{
    std::vector<std::string> names;
    // Path of the enclosing fields with a trailing dot; empty at the top level.
    std::string prefix;

    // A float ends the descent and is recorded; any other type is asked to visit its own fields
    // with this same object. Inside m_Center the prefix is "m_Center.", so its x is recorded as
    // "m_Center.x".
    template<class T>
    void Transfer(T& value, const char* name)
    {
        if constexpr (std::is_same_v<T, float>)
        {
            names.push_back(prefix + name);
        }
        else
        {
            const std::string saved = prefix;
            prefix += std::string(name) + ".";
            value.Transfer(*this);
            // Without this the second field would be recorded below the first, as
            // "m_Center.m_Extent.x".
            prefix = saved;
        }
    }
};
} // namespace

TEST(AABB, SqrDistanceAndClosestPoint)
{
    struct Case
    {
        const char* name;
        Vector3f point;
        float sqrDistance;
        Vector3f closest;
    };
    // The last row overshoots by 1 on x (4 past 3), 2 on y (-2 below 0) and 2 on z (7 past 5), so
    // the squares add up to 9 and the closest point is the corner (3, 0, 5).
    const Case cases[] = {
        { "inside", Vector3f(0.3f, 1.7f, -2.1f), 0.0f, Vector3f(0.3f, 1.7f, -2.1f) },
        { "on a face", Vector3f(3, 1, 0), 0.0f, Vector3f(3, 1, 0) },
        { "on an edge", Vector3f(-1, 2, 0), 0.0f, Vector3f(-1, 2, 0) },
        { "on a corner", Vector3f(3, 0, -5), 0.0f, Vector3f(3, 0, -5) },
        { "outside one face", Vector3f(1, 5, 0), 9.0f, Vector3f(1, 2, 0) },
        { "outside a corner", Vector3f(4, -2, 7), 1.0f + 4.0f + 4.0f, Vector3f(3, 0, 5) },
    };
    for (const Case& c : cases)
    {
        EXPECT_FLOAT_EQ(CalculateSqrDistance(c.point, kBox), c.sqrDistance) << c.name;
        // Start values that no case expects, so an output left unwritten is noticed.
        Vector3f closest(99, 99, 99);
        float sqrDistance = -1;
        CalculateClosestPoint(c.point, kBox, closest, sqrDistance);
        EXPECT_FLOAT_EQ(sqrDistance, c.sqrDistance) << c.name;
        // Rebuilding an inside point from the centre plus an offset could round it, so equality is
        // demanded here and a tolerance is allowed only for points outside.
        if (c.sqrDistance == 0.0f)
            EXPECT_EQ(closest, c.point) << c.name << ": the very point, not a recomputed one";
        else
            ExpectNear(closest, c.closest, 1e-6f, c.name);
    }
}

TEST(AABB, InsideIncludesFacesInBothForms)
{
    // Built from the corners of kBox, so both classes describe the same box and must agree on each
    // point.
    const MinMaxAABB minMax(kBox.GetMin(), kBox.GetMax());
    struct Case
    {
        const char* name;
        Vector3f point;
        bool inside;
    };
    const Case cases[] = {
        { "centre", Vector3f(1, 1, 0), true },
        { "min face", Vector3f(-1, 1, 0), true },
        { "max corner", Vector3f(3, 2, 5), true },
        { "just beyond x", Vector3f(3.0001f, 1, 0), false },
        { "just below y", Vector3f(1, -0.0001f, 0), false },
        { "beyond z only", Vector3f(1, 1, 5.5f), false },
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(kBox.IsInside(c.point), c.inside) << c.name;
        EXPECT_EQ(minMax.IsInside(c.point), c.inside) << c.name;
    }
}

TEST(AABB, ContainmentAllowsTouchingFaces)
{
    // This box spans 1 to 3 on x, 0 to 2 on y and 3 to 5 on z, so it shares the maximum face of
    // kBox on all three axes.
    EXPECT_TRUE(IsContainedInAABB(AABB(Vector3f(2, 1, 4), Vector3f(1, 1, 1)), kBox)) << "touching from inside";
    EXPECT_TRUE(IsContainedInAABB(kBox, kBox)) << "itself";
    // Moved by 0.5, the box reaches z = 5.5, past the limit of 5.
    EXPECT_FALSE(IsContainedInAABB(AABB(Vector3f(2, 1, 4.5f), Vector3f(1, 1, 1)), kBox)) << "poking out on z";
    EXPECT_FALSE(IsContainedInAABB(kBox, AABB(Vector3f(1, 1, 0), Vector3f(2, 1, 4.9f)))) << "outer smaller";
}

TEST(AABB, AddAABBIgnoresEmptyBoxes)
{
    const MinMaxAABB empty;
    const MinMaxAABB a(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    const MinMaxAABB b(Vector3f(-2, 0.5f, 0.5f), Vector3f(0.5f, 3, 0.7f));
    const float inf = Vector3f::infinity;
    // Only x and y of the minimum are infinite; z is 0, so the corner differs from the reset value
    // and the box counts as valid.
    const MinMaxAABB partlyInfinite(Vector3f(inf, inf, 0), Vector3f(2, 2, 2));
    struct Case
    {
        const char* name;
        MinMaxAABB lhs, rhs;
        bool valid;
        Vector3f min, max;
    };
    const Case cases[] = {
        { "two empty boxes", empty, empty, false, Vector3f::infinityVec, -Vector3f::infinityVec },
        { "empty and valid", empty, a, true, a.m_Min, a.m_Max },
        { "valid and empty", b, empty, true, b.m_Min, b.m_Max },
        { "two valid boxes", a, b, true, Vector3f(-2, 0, 0), Vector3f(1, 3, 1) },
        { "min infinite on two axes is not empty", partlyInfinite, empty, true, partlyInfinite.m_Min, partlyInfinite.m_Max },
        // Both corners of the second box take part on both sides, so its +inf minimum reaches the maximum.
        { "partly infinite joins a valid box", a, partlyInfinite, true, Vector3f(0, 0, 0), Vector3f(inf, inf, 2) },
    };
    for (const Case& c : cases)
    {
        const MinMaxAABB result = AddAABB(c.lhs, c.rhs);
        EXPECT_EQ(result.IsValid(), c.valid) << c.name;
        // Infinity compares equal to itself, so the empty and partly infinite rows need no
        // separate check.
        EXPECT_EQ(result.m_Min, c.min) << c.name;
        EXPECT_EQ(result.m_Max, c.max) << c.name;
    }
}

TEST(AABB, EncapsulateGrowsFromAPointAndFromEmpty)
{
    AABB box(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    box.Encapsulate(Vector3f(3, 0.5f, -2));
    // The point moves the x maximum to 3 and the z minimum to -2, while y = 0.5 is already
    // covered. The stored form becomes centre (1, 0, -0.5) and extent (2, 1, 1.5), all exact in
    // float, hence the tolerance of 0.
    ExpectNear(box.GetMin(), Vector3f(-1, -1, -2), 0.0f, "min");
    ExpectNear(box.GetMax(), Vector3f(3, 1, 1), 0.0f, "max");

    MinMaxAABB minMax;
    EXPECT_FALSE(minMax.IsValid());
    minMax.Encapsulate(Vector3f(1, 2, 3));
    EXPECT_TRUE(minMax.IsValid());
    EXPECT_EQ(minMax.m_Min, Vector3f(1, 2, 3));
    EXPECT_EQ(minMax.m_Max, Vector3f(1, 2, 3));
}

TEST(AABB, CornerOrdersDifferBetweenTheTwoForms)
{
    Vector3f corners[8];
    kBox.GetVertices(corners);
    const Vector3f lo = kBox.GetMin(), hi = kBox.GetMax();
    // Index 3 is binary 011: maximum on x and y, minimum on z.
    const Vector3f expectedAABB[8] = {
        Vector3f(lo.x, lo.y, lo.z), Vector3f(hi.x, lo.y, lo.z), Vector3f(lo.x, hi.y, lo.z), Vector3f(hi.x, hi.y, lo.z),
        Vector3f(lo.x, lo.y, hi.z), Vector3f(hi.x, lo.y, hi.z), Vector3f(lo.x, hi.y, hi.z), Vector3f(hi.x, hi.y, hi.z)
    };
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(corners[i], expectedAABB[i]) << "AABB corner " << i;

    MinMaxAABB(lo, hi).GetVertices(corners);
    // The same eight corners, but 2 and 3 as well as 6 and 7 change places, so index tables
    // written for one form do not fit the other.
    const Vector3f expectedMinMax[8] = {
        Vector3f(lo.x, lo.y, lo.z), Vector3f(hi.x, lo.y, lo.z), Vector3f(hi.x, hi.y, lo.z), Vector3f(lo.x, hi.y, lo.z),
        Vector3f(lo.x, lo.y, hi.z), Vector3f(hi.x, lo.y, hi.z), Vector3f(hi.x, hi.y, hi.z), Vector3f(lo.x, hi.y, hi.z)
    };
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(corners[i], expectedMinMax[i]) << "MinMaxAABB corner " << i;
}

TEST(AABB, Transforms)
{
    const AABB box(Vector3f(1, 2, 3), Vector3f(4, 1, 2));
    // Equal z and w parts mean a half angle of 45°, so this is a quarter turn: (x, y) goes to (-y,
    // x) and the centre (1, 2, 3) to (-2, 1, 3).
    const Quaternionf quarterZ = Normalize(Quaternionf(0, 0, 1, 1));

    Matrix4x4f rotation;
    rotation.SetTR(Vector3f::zero, quarterZ);
    AABB result;
    TransformAABB(box, rotation, result);
    ExpectNear(result.m_Extent, Vector3f(1, 4, 2), 1e-6f, "90° about z swaps x and y extents");
    ExpectNear(result.m_Center, Vector3f(-2, 1, 3), 1e-6f, "centre rotated");

    Matrix4x4f translation;
    translation.SetTranslate(Vector3f(10, 20, 30));
    TransformAABB(box, translation, result);
    EXPECT_EQ(result.m_Extent, box.m_Extent);
    EXPECT_EQ(result.m_Center, Vector3f(11, 22, 33));

    // An affine matrix with rotation, non-uniform and negative scale: the corner form agrees.
    const Quaternionf rotationQ = Normalize(Quaternionf(0.3f, -0.2f, 0.5f, 0.7f));
    Matrix4x4f trs;
    trs.SetTRS(Vector3f(-3, 1, 2), rotationQ, Vector3f(2, -0.5f, 3));
    AABB fast, slow;
    TransformAABB(box, trs, fast);
    TransformAABBSlow(box, trs, slow);
    ExpectNear(fast.m_Center, slow.m_Center, 1e-5f, "slow centre");
    ExpectNear(fast.m_Extent, slow.m_Extent, 1e-5f, "slow extent");

    // Perspective is not divided out: the bottom row is ignored.
    Matrix4x4f projective = translation;
    // Dividing would use w = 5 * 1 + 1 = 6 at the box centre, so an unchanged centre shows that
    // the row is not read.
    projective.Get(3, 0) = 5.0f;
    TransformAABB(box, projective, result);
    EXPECT_EQ(result.m_Center, Vector3f(11, 22, 33));

    Matrix4x4f tr;
    tr.SetTR(Vector3f(-3, 1, 2), rotationQ);
    AABB byMatrix, byRotation, back;
    TransformAABB(box, tr, byMatrix);
    TransformAABB(box, Vector3f(-3, 1, 2), rotationQ, byRotation);
    ExpectNear(byRotation.m_Center, byMatrix.m_Center, 1e-5f, "position and rotation centre");
    ExpectNear(byRotation.m_Extent, byMatrix.m_Extent, 1e-5f, "position and rotation extent");
    // byRotation is already a box around the turned box, and turning it back wraps it once more.
    // The centre returns, but the extents may end up larger, so they are checked from one side
    // only.
    InverseTransformAABB(byRotation, Vector3f(-3, 1, 2), rotationQ, back);
    ExpectNear(back.m_Center, box.m_Center, 1e-5f, "inverse brings the centre back");
    // The round trip can only grow the box.
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_GE(back.m_Extent[axis], box.m_Extent[axis] - 1e-5f);

    // Transforming in place is allowed.
    AABB inPlace = box;
    // Input and result are one object, so the function has to read the old values before it
    // overwrites them.
    TransformAABB(inPlace, rotation, inPlace);
    ExpectNear(inPlace.m_Extent, Vector3f(1, 4, 2), 1e-6f, "in place");
}

TEST(AABB, RotateExtentsUsesMagnitudes)
{
    // Rows (0, -1, 0), (1, 0, 0), (0, 0, -2), given column by column.
    const Matrix3x3f m(0, 1, 0, -1, 0, 0, 0, 0, -2);
    // Row by row: |-1| * 2 = 2, 1 * 1 = 1 and |-2| * 3 = 6. Signed entries would give -2 and -6,
    // which are no valid half sizes.
    ExpectNear(RotateExtents(Vector3f(1, 2, 3), m), Vector3f(2, 1, 6), 0.0f, "signed entries");
}

TEST(AABB, StoredFormAndZero)
{
    AABB box(Vector3f(1, 2, 3), Vector3f(4, 5, 6));
    RecordingTransfer transfer;
    box.Transfer(transfer);
    const std::vector<std::string> expected = { "m_Center.x", "m_Center.y", "m_Center.z", "m_Extent.x", "m_Extent.y", "m_Extent.z" };
    // Vectors compare element by element, so a renamed, missing or reordered field fails here.
    EXPECT_EQ(transfer.names, expected);
    EXPECT_EQ(AABB::zero.m_Center, Vector3f::zero);
    EXPECT_EQ(AABB::zero.m_Extent, Vector3f::zero);
}
