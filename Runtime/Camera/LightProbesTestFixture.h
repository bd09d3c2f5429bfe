// Test support of the light-probe tests and benchmark: builds the subdivision a baker would
// store for probes on a grid (each grid cube split into six tetrahedra around its diagonal,
// closed by outer cells over every hull triangle, rays pointing away from the grid's centre),
// with coefficients that are a linear function of the position.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Math/Matrix3x3.h"

namespace LightProbesTest
{
// The linear field the probes sample: coefficient i at p is i + (i + 1) p.x - 0.5 i p.y + 0.25 p.z.
inline float LinearField(int i, const Vector3f& p)
{
    return (float)i + (float)(i + 1) * p.x - 0.5f * (float)i * p.y + 0.25f * p.z;
}

inline LightProbeCoefficients LinearFieldAt(const Vector3f& p)
{
    LightProbeCoefficients coefficients;
    for (int i = 0; i < kLightProbeCoefficientCount; ++i)
        coefficients.sh[i] = LinearField(i, p);
    return coefficients;
}

// Rows of an outer cell's sweep polynomial: the plane of the swept triangle passes through P
// where det(q1 - q0, q2 - q0, P - q0) = 0, a cubic in t whose coefficients are affine in P.
inline void SetOuterCellRows(Tetrahedron& tet, const Vector3f& p0, const Vector3f& p1, const Vector3f& p2, const Vector3f& r0, const Vector3f& r1, const Vector3f& r2)
{
    const Vector3f a0 = p1 - p0, a1 = r1 - r0, b0 = p2 - p0, b1 = r2 - r0, c1 = -1.0f * r0;
    const Vector3f n0 = Cross(a0, b0);
    const Vector3f n1 = Cross(a0, b1) + Cross(a1, b0);
    const Vector3f n2 = Cross(a1, b1);
    // coefficient k = normal[k] . (P - p0) + constant[k]
    const Vector3f normals[4] = { n0, n1, n2, Vector3f(0.0f, 0.0f, 0.0f) };
    const float constants[4] = { 0.0f, Dot(n0, c1), Dot(n1, c1), Dot(n2, c1) };
    const bool cubic = std::fabs(constants[3]) > 1e-6f;
    tet.indices[3] = cubic ? -1 : -2;
    // Rows a, b, c: t² t¹ t⁰ of the monic cubic, or of the quadratic as it is.
    const int powers[3] = { 2, 1, 0 };
    float scale = cubic ? constants[3] : 1.0f;
    if (!cubic)
    {
        // The quadratic's root formula takes one of its two roots: the sign is chosen so that it
        // takes the outward one, t = 1 at the swept triangle's centre.
        const Vector3f probe = (p0 + r0 + p1 + r1 + p2 + r2) / 3.0f;
        float coefficient[3];
        for (int row = 0; row < 3; ++row)
            coefficient[row] = Dot(normals[powers[row]], probe - p0) + constants[powers[row]];
        const float a = coefficient[0], b = coefficient[1], c = coefficient[2];
        if (std::fabs(a) >= 1e-5f)
        {
            const float root = std::sqrt(std::max(b * b - 4.0f * a * c, 0.0f));
            const float taken = (root - b) * (0.5f / a);
            const float other = (-root - b) * (0.5f / a);
            if (std::fabs(other - 1.0f) < std::fabs(taken - 1.0f))
                scale = -1.0f;
        }
    }
    for (int row = 0; row < 3; ++row)
    {
        const Vector3f& n = normals[powers[row]];
        tet.matrix.Get(row, 0) = n.x / scale;
        tet.matrix.Get(row, 1) = n.y / scale;
        tet.matrix.Get(row, 2) = n.z / scale;
        tet.matrix.Get(row, 3) = (constants[powers[row]] - Dot(n, p0)) / scale;
    }
}

// Cells over the given inner tetrahedra: their matrices, neighbours across shared faces, and one
// outer cell over each face that no other tetrahedron shares. Coefficients follow LinearField.
inline void BuildSubdivision(LightProbeData& data, const std::vector<std::array<int, 4> >& inner)
{
    typedef std::array<int, 3> Face;
    typedef std::pair<int, int> Edge;
    std::map<Face, std::pair<int, int> > openFaces;
    data.tetrahedra.clear();
    for (const std::array<int, 4>& corners : inner)
    {
        Tetrahedron tet;
        for (int i = 0; i < 4; ++i)
        {
            tet.indices[i] = corners[i];
            tet.neighbors[i] = -1;
        }
        const Vector3f& p3 = data.positions[(size_t)corners[3]];
        Matrix3x3f edges;
        for (int column = 0; column < 3; ++column)
        {
            const Vector3f edge = data.positions[(size_t)corners[column]] - p3;
            for (int row = 0; row < 3; ++row)
                edges.Get(row, column) = edge[row];
        }
        edges.Invert();
        tet.matrix = Matrix3x4f(edges);
        data.tetrahedra.push_back(tet);
    }
    std::vector<std::pair<int, int> > hullFaces;
    for (int cell = 0; cell < (int)inner.size(); ++cell)
    {
        for (int face = 0; face < 4; ++face)
        {
            Face key;
            int k = 0;
            for (int i = 0; i < 4; ++i)
                if (i != face)
                    key[(size_t)k++] = inner[(size_t)cell][(size_t)i];
            std::sort(key.begin(), key.end());
            auto found = openFaces.find(key);
            if (found == openFaces.end())
            {
                openFaces[key] = std::make_pair(cell, face);
                continue;
            }
            data.tetrahedra[(size_t)cell].neighbors[face] = found->second.first;
            data.tetrahedra[(size_t)found->second.first].neighbors[found->second.second] = cell;
            openFaces.erase(found);
        }
    }
    std::map<Edge, std::vector<std::pair<int, int> > > outerEdges;
    for (const auto& open : openFaces)
    {
        const int innerCell = open.second.first;
        const int face = open.second.second;
        std::array<int, 3> corners;
        int k = 0;
        for (int i = 0; i < 4; ++i)
            if (i != face)
                corners[(size_t)k++] = inner[(size_t)innerCell][(size_t)i];
        const Vector3f& opposite = data.positions[(size_t)inner[(size_t)innerCell][(size_t)face]];
        const Vector3f& q0 = data.positions[(size_t)corners[0]];
        // (p1 - p0) x (p2 - p0) points inwards, towards the inner cell's fourth corner.
        if (Dot(Cross(data.positions[(size_t)corners[1]] - q0, data.positions[(size_t)corners[2]] - q0), opposite - q0) < 0.0f)
            std::swap(corners[1], corners[2]);
        Tetrahedron tet;
        for (int i = 0; i < 3; ++i)
            tet.indices[i] = corners[(size_t)i];
        tet.neighbors[3] = innerCell;
        const int outerCell = (int)data.tetrahedra.size();
        data.tetrahedra[(size_t)innerCell].neighbors[face] = outerCell;
        SetOuterCellRows(tet, data.positions[(size_t)corners[0]], data.positions[(size_t)corners[1]], data.positions[(size_t)corners[2]],
            data.hullRays[(size_t)corners[0]], data.hullRays[(size_t)corners[1]], data.hullRays[(size_t)corners[2]]);
        data.tetrahedra.push_back(tet);
        for (int i = 0; i < 3; ++i)
        {
            const int a = corners[(size_t)((i + 1) % 3)], b = corners[(size_t)((i + 2) % 3)];
            outerEdges[Edge(std::min(a, b), std::max(a, b))].push_back(std::make_pair(outerCell, i));
        }
    }
    for (const auto& edge : outerEdges)
    {
        if (edge.second.size() != 2)
            continue;
        data.tetrahedra[(size_t)edge.second[0].first].neighbors[edge.second[0].second] = edge.second[1].first;
        data.tetrahedra[(size_t)edge.second[1].first].neighbors[edge.second[1].second] = edge.second[0].first;
    }
    data.coefficients.clear();
    for (const Vector3f& position : data.positions)
        data.coefficients.push_back(LinearFieldAt(position));
}

// Probes on a grid of cubes of the given size, counts of cubes per axis; rays from the centre.
inline void BuildGrid(LightProbeData& data, int cubesX, int cubesY, int cubesZ, float cubeSize = 1.0f)
{
    data.positions.clear();
    data.hullRays.clear();
    auto probe = [&](int x, int y, int z) { return x + (cubesX + 1) * (y + (cubesY + 1) * z); };
    const Vector3f centre(0.5f * cubeSize * (float)cubesX, 0.5f * cubeSize * (float)cubesY, 0.5f * cubeSize * (float)cubesZ);
    for (int z = 0; z <= cubesZ; ++z)
        for (int y = 0; y <= cubesY; ++y)
            for (int x = 0; x <= cubesX; ++x)
            {
                const Vector3f position(cubeSize * (float)x, cubeSize * (float)y, cubeSize * (float)z);
                data.positions.push_back(position);
                data.hullRays.push_back(position - centre);
            }
    // The six tetrahedra of a cube around its diagonal from corner 0 to corner 7 (bit 0 x,
    // bit 1 y, bit 2 z): neighbouring cubes split their shared faces alike.
    static const int kCubeTetrahedra[6][4] = { { 0, 1, 3, 7 }, { 0, 1, 5, 7 }, { 0, 2, 3, 7 }, { 0, 2, 6, 7 }, { 0, 4, 5, 7 }, { 0, 4, 6, 7 } };
    std::vector<std::array<int, 4> > inner;
    for (int z = 0; z < cubesZ; ++z)
        for (int y = 0; y < cubesY; ++y)
            for (int x = 0; x < cubesX; ++x)
                for (const auto& tet : kCubeTetrahedra)
                {
                    std::array<int, 4> corners;
                    for (int i = 0; i < 4; ++i)
                    {
                        const int corner = tet[i];
                        corners[(size_t)i] = probe(x + (corner & 1), y + ((corner >> 1) & 1), z + ((corner >> 2) & 1));
                    }
                    inner.push_back(corners);
                }
    BuildSubdivision(data, inner);
}
}
