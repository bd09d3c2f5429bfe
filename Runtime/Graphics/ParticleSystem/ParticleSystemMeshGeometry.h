// Mesh particles: each particle draws a copy of one of up to four meshes, chosen from its seed,
// placed, turned about its axis and scaled by its size on the CPU straight into indexed chunks of
// the dynamic vertex buffer, in the system's simulation space.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Math/Color.h"

class ChannelAssigns;
class Matrix4x4f;
class Mesh;
class Object;
class ParticleSystemParticles;
struct ParticleSystemParticlesTempData;

// The triangle list of a mesh's first submesh: lists as they are (a last partial triangle left
// out), strips unrolled. False, with no triangles, for any other topology.
bool CopySubMeshTriangles(const Mesh& mesh, dynamic_array<uint16_t>& triangles);

// Where one mesh's channels are read; a missing channel reads a constant with stride 0.
struct ParticleMeshData
{
    int32_t vertexCount;
    const uint8_t* positions;
    int32_t positionStride;
    const uint8_t* normals;
    int32_t normalStride;
    const uint8_t* tangents;
    int32_t tangentStride;
    const uint8_t* colors;
    int32_t colorStride;
    const uint8_t* uvs;
    int32_t uvStride;
    int32_t indexCount;
    const uint16_t* indices;
};

const int kMaxParticleMeshes = 4;

// Records for meshes[0], meshes[1], ... with their triangle lists; the first mesh without
// indices, without vertex data in memory or whose indices no longer fit its vertices ends the
// list. Returns the number of records.
int BuildParticleMeshData(ParticleMeshData records[kMaxParticleMeshes], Mesh* const meshes[kMaxParticleMeshes], const uint16_t* const indices[kMaxParticleMeshes],
    const int32_t indexCounts[kMaxParticleMeshes]);

// The mesh of a particle among meshCount: the same for the same seed and count.
int ChooseParticleMesh(uint32_t randomSeed, int meshCount);
// The first mesh j whose share [j, j + 1] / meshCount holds the random factor r.
int ParticleMeshForFactor(float r, int meshCount);

// Writes the mesh's vertices placed by scaled (positions) and rotation (normals, tangents), tinted
// by color, at out, and moves out past them.
template<bool kWithNormals, bool kWithTangents>
void TransformParticleMesh(const ParticleMeshData& mesh, ColorRGBA32 color, const Matrix4x4f& scaled, const Matrix4x4f& rotation, uint8_t*& out);

// Draws every particle with the channels the shader reads, the view matrix view and the world
// matrix world; a chunk the device refuses ends the drawing.
void DrawMeshParticles(const ParticleMeshData* meshes, int meshCount, const ParticleSystemParticles& particles, const ParticleSystemParticlesTempData& temp, const Matrix4x4f& view,
    const Matrix4x4f& world, const ChannelAssigns& channels, const Object* profilerObject);
