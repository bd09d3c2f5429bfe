// A kit height field: a grid of 16-bit height samples, rows along the shape's X and columns along
// its Z. The sample at a cell's first corner (row, column) says how the cell splits: with its
// tessellation flag set along the diagonal from (row, column) to (row + 1, column + 1), else from
// (row + 1, column) to (row, column + 1). A sample carries the 7-bit material of the cell's two
// triangles; the shape's hole material (when not 0) leaves a triangle out of contacts and rays.
// One field serves every height-field shape made from it; the SDK frees a released field once its
// last shape goes. A field is reloaded in place, so the shapes made from it stay valid.
#pragma once

#include <cstdint>

#include "External/PhysicsKit/NxFoundation.h"
#include "External/PhysicsKit/NxKitAllocator.h"
#include "External/PhysicsKit/NxMaterial.h"
#include "External/PhysicsKit/NxSharedMesh.h"

class NxPhysicsSDK;
class btCollisionShape;
struct NxMeshRaycastHit;

// Four bytes: the height, then the two triangles' materials (the first in the low seven bits,
// with the tessellation flag above it; the second likewise in the next byte). A cell's first
// triangle is the one holding its corner (row, column + 1).
struct NxHeightFieldSample
{
    int16_t height;
    uint8_t materialIndex0 : 7;
    uint8_t tessFlag : 1;
    uint8_t materialIndex1 : 7;
    uint8_t unused : 1;
};
static_assert(sizeof(NxHeightFieldSample) == 4, "a height-field sample is four bytes");

enum NxHeightFieldFormat
{
    NX_HF_S16_TM = 1 << 0
};

struct NxHeightFieldDesc
{
    // At least two rows and two columns of samples, stored row after row.
    bool isValid() const;

    NxU32 nbRows = 0;
    NxU32 nbColumns = 0;
    NxU32 format = NX_HF_S16_TM;
    // Bytes from one sample to the next; at least a sample's size.
    NxU32 sampleStride = sizeof(NxHeightFieldSample);
    const void* samples = nullptr;
    float verticalExtent = 0.0f;
    float thickness = 0.0f;
    float convexEdgeThreshold = 0.0f;
    NxU32 flags = 0;
};

// How a shape lays a field out: the scales of its samples and the materials it gives them.
struct NxHeightFieldLayout
{
    float heightScale;
    float rowScale;
    float columnScale;
    NxMaterialIndex holeMaterial;
};

class NxHeightField : public NxSharedMesh
{
public:
    // Null (reported) for a descriptor that is not valid.
    static NxHeightField* create(NxPhysicsSDK& sdk, const NxHeightFieldDesc& desc);
    NxHeightField(NxPhysicsSDK& sdk, const NxHeightFieldDesc& desc);
    NxHeightField(const NxHeightField&) = delete;
    NxHeightField& operator=(const NxHeightField&) = delete;

    // Takes the descriptor's grid, which may have another size; false (reported, nothing changed)
    // for a descriptor that is not valid.
    bool loadFromDesc(const NxHeightFieldDesc& desc);
    // Overwrites the rows × columns samples from (rowStart, columnStart); the block holds its rows
    // rowBytes apart, each of columns samples. False (reported, nothing changed) for a block that
    // leaves the field or rows that do not hold their samples.
    bool updateBlock(NxU32 rowStart, NxU32 columnStart, NxU32 rows, NxU32 columns, NxU32 rowBytes, const void* samples);

    NxU32 getNbRows() const { return m_Rows; }
    // What the last descriptor said of its samples and the field's surface.
    NxU32 getFormat() const { return m_Format; }
    NxU32 getSampleStride() const { return m_SampleStride; }
    float getVerticalExtent() const { return m_VerticalExtent; }
    float getThickness() const { return m_Thickness; }
    float getConvexEdgeThreshold() const { return m_ConvexEdgeThreshold; }
    NxU32 getFlags() const { return m_Flags; }
    NxU32 getNbColumns() const { return m_Columns; }
    const NxHeightFieldSample& getSample(NxU32 row, NxU32 column) const { return m_Samples[row * m_Columns + column]; }
    // The 7-bit material of a cell's first triangle (the one at (row, column)) or second.
    NxMaterialIndex getTriangleMaterial(NxU32 row, NxU32 column, bool second) const;
    // Whether the cell of first corner (row, column) splits from that corner to (row + 1, column + 1).
    bool isMainDiagonal(NxU32 row, NxU32 column) const { return getSample(row, column).tessFlag != 0; }
    // Material 0 is the scene's default: a hole material of 0 makes no holes.
    bool isHole(NxU32 row, NxU32 column, bool second, NxMaterialIndex holeMaterial) const;

    // The library's terrain for a shape of the layout, placed so that sample (0, 0) is at the
    // shape's origin; the shape owns it.
    btCollisionShape* createCollisionShape(const NxHeightFieldLayout& layout) const;
    // Frees what createCollisionShape made: the placing compound and the terrain in it.
    static void destroyCollisionShape(btCollisionShape* shape);
    // The first up-facing triangle the ray (in the shape's frame, unit direction) meets within
    // the distance, holes passed over; the face is (cell × 2 + triangle), cells row after row.
    bool raycast(const NxHeightFieldLayout& layout, const NxVec3& origin, const NxVec3& direction, float maxDistance, NxMeshRaycastHit& hit) const;

    // A shape let the field go.
    void removeReference();

private:
    void takeSamples(const NxHeightFieldDesc& desc);

    NxPhysicsSDK& m_SDK;
    NxU32 m_Rows;
    NxU32 m_Columns;
    NxU32 m_Format = NX_HF_S16_TM;
    NxU32 m_SampleStride = sizeof(NxHeightFieldSample);
    float m_VerticalExtent = 0.0f;
    float m_Thickness = 0.0f;
    float m_ConvexEdgeThreshold = 0.0f;
    NxU32 m_Flags = 0;
    NxKitArray<NxHeightFieldSample> m_Samples;
    // The heights as the library reads them: row-major along its X, which is our rows.
    NxKitArray<int16_t> m_LibraryHeights;
    int16_t m_MinHeight;
    int16_t m_MaxHeight;
    // Heights of an earlier size that shapes made before a reload still read; they go with the
    // last shape.
    NxKitArray<NxKitArray<int16_t> > m_RetiredHeights;
};
