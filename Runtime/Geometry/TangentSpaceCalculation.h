// Per-vertex tangent frames of an indexed triangle mesh: tangent along increasing u, binormal
// along increasing v, the normal unchanged. Tangent and binormal are unit vectors but are not
// made orthogonal to each other or to the normal, and no handedness is stored.
#pragma once

class Matrix3x3f;
class Vector2f;
class Vector3f;

// Every triangle adds its unit directions once to each of its corners, whatever its area;
// triangles whose texture mapping is degenerate add nothing.
void CreateTangentSpaceTangents(const Vector3f* positions, const Vector2f* uvs, const Vector3f* normals, Matrix3x3f* outFrames,
    int vertexCount, const int* indices, int triangleCount);
