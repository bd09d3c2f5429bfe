// Tangent frames from the texture mapping of each triangle, averaged per vertex.
#include "Runtime/Geometry/TangentSpaceCalculation.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

#include <cmath>

// Sums unit directions per vertex in one pass over the triangles, then turns each sum into a frame
// in a second pass.
void CreateTangentSpaceTangents(const Vector3f* positions, const Vector2f* uvs, const Vector3f* normals, Matrix3x3f* outFrames,
    int vertexCount, const int* indices, int triangleCount)
{
    // Returning here leaves outFrames untouched. Null indices are not rejected: the triangle loop
    // is skipped and each frame is built from zero sums.
    if (vertexCount <= 0 || !positions || !uvs || !normals || !outFrames)
        return;

    dynamic_array<Vector3f> tangentSums((size_t)vertexCount, Vector3f::zero, kMemGeometry);
    dynamic_array<Vector3f> binormalSums((size_t)vertexCount, Vector3f::zero, kMemGeometry);

    for (int triangle = 0; indices && triangle < triangleCount; ++triangle)
    {
        const int i0 = indices[triangle * 3], i1 = indices[triangle * 3 + 1], i2 = indices[triangle * 3 + 2];
        // An index outside the vertices names no vertex: such a triangle adds nothing.
        if (i0 < 0 || i1 < 0 || i2 < 0 || i0 >= vertexCount || i1 >= vertexCount || i2 >= vertexCount)
            continue;

        const float du1 = uvs[i1].x - uvs[i0].x, dv1 = uvs[i1].y - uvs[i0].y;
        const float du2 = uvs[i2].x - uvs[i0].x, dv2 = uvs[i2].y - uvs[i0].y;
        // Twice the signed area of the triangle in texture space; it is negative for a mirrored
        // mapping. Near zero, the division below would blow up.
        const float det = du1 * dv2 - du2 * dv1;
        if (std::fabs(det) < 1e-6f)
            continue;

        const Vector3f e1 = positions[i1] - positions[i0];
        const Vector3f e2 = positions[i2] - positions[i0];
        // Solves e1 = du1 * T + dv1 * B and e2 = du2 * T + dv2 * B for T and B. Dividing by the
        // signed det keeps the directions right when the mapping is mirrored.
        Vector3f tangent = (dv2 * e1 - dv1 * e2) / det;
        Vector3f binormal = (du1 * e2 - du2 * e1) / det;
        tangent = tangent / Magnitude(tangent);
        binormal = binormal / Magnitude(binormal);

        for (int corner : { i0, i1, i2 })
        {
            tangentSums[corner] = tangentSums[corner] + tangent;
            binormalSums[corner] = binormalSums[corner] + binormal;
        }
    }

    for (int i = 0; i < vertexCount; ++i)
    {
        const Vector3f binormal = NormalizeRobust(binormalSums[i]);
        Vector3f tangent = tangentSums[i];
        // Opposed tangents, as on a mirrored seam, can cancel. A sum shorter than 0.01 is replaced
        // by a direction perpendicular to the binormal and the normal.
        if (SqrMagnitude(tangent) < 1e-4f)
            tangent = Cross(binormal, normals[i]);
        tangent = NormalizeRobust(tangent);
        outFrames[i].SetOrthoNormalBasis(tangent, binormal, normals[i]);
    }
}
