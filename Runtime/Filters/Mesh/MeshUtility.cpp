// Vertex normals from positions and triangles.
#include "Runtime/Filters/Mesh/MeshUtility.h"

#include <cmath>

void CalculateNormals(StrideIterator<Vector3f> positions, const uint32_t* indices, unsigned int vertexCount, unsigned int triangleCount, StrideIterator<Vector3f> normals)
{
    for (unsigned int i = 0; i < vertexCount; ++i)
        normals[i] = Vector3f::zero;
    for (unsigned int t = 0; t < triangleCount; ++t)
    {
        const uint32_t i0 = indices[t * 3];
        const uint32_t i1 = indices[t * 3 + 1];
        const uint32_t i2 = indices[t * 3 + 2];
        if (i0 >= vertexCount || i1 >= vertexCount || i2 >= vertexCount)
            continue;
        const Vector3f e1 = positions[i1] - positions[i0];
        const Vector3f e2 = positions[i2] - positions[i0];
        const Vector3f face(e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x);
        normals[i0] += face;
        normals[i1] += face;
        normals[i2] += face;
    }
    for (unsigned int i = 0; i < vertexCount; ++i)
    {
        Vector3f& normal = normals[i];
        const float squared = normal.x * normal.x + normal.y * normal.y + normal.z * normal.z;
        if (squared != 0.0f)
            normal *= 1.0f / std::sqrt(squared);
    }
}
