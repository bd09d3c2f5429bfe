// Meshes made in code for data files, tests and benchmarks: cubes, spheres, grids, triangle
// strips and skinned cylinders with every channel their shape has, and the stored record of a
// mesh in the other byte order, which the mesh's own swapping writer does not write.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Mesh;
class TypeTree;

enum ProceduralMeshShape
{
    kProceduralCube,
    kProceduralSphere,
    kProceduralGrid,
    kProceduralStrip,
    kProceduralSkinnedCylinder
};

// "cube", "sphere", "grid", "strip" or "cylinder"; false for any other name.
bool ParseProceduralMeshShape(const std::string& name, ProceduralMeshShape& shape);

// Fills an empty mesh with the shape, its detail being the subdivisions: the sphere's rings and
// segments, the grid's cells per side, the strip's quads, the cylinder's rings and segments; the
// cube has none. Every shape has positions, normals, texture coordinates and colours; all but the
// strip have tangents; the grid has a second UV set; the cube has two submeshes, the strip one
// triangle strip; the cylinder has four bones, their bind poses and name hashes, and one blend
// shape channel "bulge". The grid may have more vertices than 16-bit indices reach: its triangles
// then cover the vertices they can.
void BuildProceduralMesh(Mesh& mesh, ProceduralMeshShape shape, int detail);

// Fills an empty mesh with the geometry of a built-in primitive mesh, by its name in the
// built-in table ("Cube.fbx", "New-Sphere.fbx", "Quad.fbx", ...): unit cube, spheres and
// capsules of radius 0.5, capsule and cylinder two units tall, a 10 by 10 plane facing up, a
// unit quad facing -Z, and the light volumes: two spheres enclosing the unit sphere and a pyramid
// with its apex at the origin and its base spanning -1..1 at z = 1. Every triangle winds
// clockwise seen from outside and every texture reads unmirrored from outside. False, and the
// mesh untouched, for any other name.
bool BuildBuiltinPrimitiveMesh(Mesh& mesh, const std::string& name);

// The mesh's stored record and the type tree describing it, in the machine's byte order or the
// other one. Written here rather than as an object, since a mesh made outside the object
// registry has no class ID of its own. For the other order the mesh must hold its colours in
// their stored order.
bool WriteMeshRecord(Mesh& mesh, std::vector<uint8_t>& bytes, TypeTree& tree);
bool WriteMeshRecordSwapped(Mesh& mesh, std::vector<uint8_t>& bytes, TypeTree& tree);
