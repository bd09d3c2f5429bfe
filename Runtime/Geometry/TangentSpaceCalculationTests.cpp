/*
 * Runs the tangent frame builder on small meshes in the z = 0 plane, whose frames can be worked
 * out by hand. Each test passes positions, texture coordinates and indices, then reads the
 * resulting matrices back column by column. The meshes cover a plain mapping, one with no area in
 * texture space, a mirrored one, and a seam where mirrored and unmirrored triangles meet.
 */
#include "Runtime/Geometry/TangentSpaceCalculation.h"

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

#include <gtest/gtest.h>

namespace
{
    // Columns 0, 1 and 2 hold the tangent, binormal and normal, in the order in which the builder
    // passes them to SetOrthoNormalBasis.
    Vector3f FrameColumn(const Matrix3x3f& frame, int column)
    {
        return Vector3f(frame.Get(0, column), frame.Get(1, column), frame.Get(2, column));
    }

    // Compares by component with a tolerance, as the directions come from divisions and square
    // roots; what names the vector in a failure message.
    void ExpectVectorNear(const Vector3f& actual, const Vector3f& expected, const char* what)
    {
        EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
        EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
        EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
    }
}

TEST(TangentSpace, QuadMappedAlongXAndYGivesAxisFrames)
{
    // A quad twice as wide as its texture: lengths must not leak into the unit directions.
    const Vector3f positions[] = { { 0, 0, 0 }, { 2, 0, 0 }, { 2, 1, 0 }, { 0, 1, 0 } };
    const Vector2f uvs[] = { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } };
    const Vector3f normals[] = { { 0, 0, 1 }, { 0, 0, 1 }, { 0, 0, 1 }, { 0, 0, 1 } };
    // In the first triangle e1 = (2, 0, 0) spans one unit of u, so the unnormalised tangent is (2,
    // 0, 0). Vertices 0 and 2 receive two contributions and the others one, yet all four frames
    // must agree.
    const int indices[] = { 0, 1, 2, 0, 2, 3 };
    Matrix3x3f frames[4];
    CreateTangentSpaceTangents(positions, uvs, normals, frames, 4, indices, 2);
    for (const Matrix3x3f& frame : frames)
    {
        ExpectVectorNear(FrameColumn(frame, 0), Vector3f(1, 0, 0), "tangent");
        ExpectVectorNear(FrameColumn(frame, 1), Vector3f(0, 1, 0), "binormal");
        ExpectVectorNear(FrameColumn(frame, 2), Vector3f(0, 0, 1), "normal");
    }
}

TEST(TangentSpace, DegenerateAndMirroredMappings)
{
    const Vector3f normal(0, 0, 1);
    const Vector3f normals[] = { normal, normal, normal, normal };

    {
        // Collinear texture coordinates add nothing: b is NormalizeRobust of zero, t = b × n.
        const Vector3f positions[] = { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } };
        // The determinant is 1 * 2 - 2 * 1 = 0, so the triangle is skipped and all three vertices
        // keep zero sums.
        const Vector2f uvs[] = { { 0, 0 }, { 1, 1 }, { 2, 2 } };
        const int indices[] = { 0, 1, 2 };
        Matrix3x3f frames[3];
        CreateTangentSpaceTangents(positions, uvs, normals, frames, 3, indices, 1);
        // The expected values come from the same helpers as the builder uses, so the test does not
        // depend on what NormalizeRobust returns for a zero vector.
        const Vector3f b = NormalizeRobust(Vector3f::zero);
        const Vector3f t = NormalizeRobust(Cross(b, normal));
        for (const Matrix3x3f& frame : frames)
        {
            ExpectVectorNear(FrameColumn(frame, 1), b, "collinear binormal");
            ExpectVectorNear(FrameColumn(frame, 0), t, "collinear tangent");
        }
    }
    {
        // u runs along -x: the tangent flips, the binormal does not.
        const Vector3f positions[] = { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } };
        // Here du1 = -1 and dv2 = 1, so the determinant is -1. The tangent is e1 / -1 = (-1, 0,
        // 0), while in the binormal the two minus signs cancel and leave e2.
        const Vector2f uvs[] = { { 1, 0 }, { 0, 0 }, { 1, 1 } };
        const int indices[] = { 0, 1, 2 };
        Matrix3x3f frames[3];
        CreateTangentSpaceTangents(positions, uvs, normals, frames, 3, indices, 1);
        ExpectVectorNear(FrameColumn(frames[0], 0), Vector3f(-1, 0, 0), "mirrored tangent");
        ExpectVectorNear(FrameColumn(frames[0], 1), Vector3f(0, 1, 0), "mirrored binormal");
    }
    {
        // Two triangles sharing vertices 0 and 1, one with u mirrored: at the shared vertices the
        // tangents cancel and the tangent falls back to b × n.
        const Vector3f positions[] = { { 0, 0, 0 }, { 0, 1, 0 }, { 1, 0, 0 }, { -1, 0, 0 } };
        const Vector2f uvs[] = { { 0, 0 }, { 0, 1 }, { 1, 0 }, { 1, 0 } };
        // The first triangle contributes tangent (1, 0, 0) and the second (-1, 0, 0), while both
        // contribute binormal (0, 1, 0). The shared sums are therefore zero for the tangent and
        // (0, 2, 0) for the binormal.
        const int indices[] = { 0, 2, 1, 0, 1, 3 };
        Matrix3x3f frames[4];
        CreateTangentSpaceTangents(positions, uvs, normals, frames, 4, indices, 2);
        const Vector3f b(0, 1, 0);
        ExpectVectorNear(FrameColumn(frames[0], 1), b, "shared binormal");
        ExpectVectorNear(FrameColumn(frames[0], 0), Cross(b, normal), "fall-back tangent");
        ExpectVectorNear(FrameColumn(frames[1], 0), Cross(b, normal), "fall-back tangent at vertex 1");
        // Vertices 2 and 3 each belong to one triangle, so they keep that triangle's own tangent
        // and show that the fall-back is decided per vertex.
        ExpectVectorNear(FrameColumn(frames[2], 0), Vector3f(1, 0, 0), "unmirrored side");
        ExpectVectorNear(FrameColumn(frames[3], 0), Vector3f(-1, 0, 0), "mirrored side");
    }
}
