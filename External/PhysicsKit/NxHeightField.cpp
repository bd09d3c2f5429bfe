// Height fields: the samples, the library's terrain over them (with hole triangles dropped from
// the triangles it hands to collision), and exact rays through the cells the ray crosses.
#include "External/PhysicsKit/NxHeightField.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/CollisionShapes/btTriangleCallback.h>

#include "External/PhysicsKit/BulletBridge.h"
#include "External/PhysicsKit/NxMeshRaycast.h"
#include "External/PhysicsKit/NxPhysicsSDK.h"
#include "External/PhysicsKit/NxTriangleMesh.h"

namespace
{
// The library's terrain of one shape, which passes over the hole triangles. The library gives
// its triangles about the terrain's centre, in scaled units.
class HoledTerrainShape : public btHeightfieldTerrainShape
{
public:
    HoledTerrainShape(const NxHeightField& field, const NxHeightFieldLayout& layout, const int16_t* heights, int16_t minHeight, int16_t maxHeight)
        : btHeightfieldTerrainShape((int)field.getNbRows(), (int)field.getNbColumns(), heights, 1.0f, (float)minHeight, (float)maxHeight, 1, false)
        , m_Field(field)
        , m_Layout(layout)
    {
        setLocalScaling(btVector3(layout.rowScale, layout.heightScale, layout.columnScale));
    }

    void processAllTriangles(btTriangleCallback* callback, const btVector3& aabbMin, const btVector3& aabbMax) const override
    {
        if (m_Layout.holeMaterial == 0)
        {
            btHeightfieldTerrainShape::processAllTriangles(callback, aabbMin, aabbMax);
            return;
        }
        class SkipHoles : public btTriangleCallback
        {
        public:
            SkipHoles(const HoledTerrainShape& shape, btTriangleCallback& next) : m_Shape(shape), m_Next(next) {}
            void processTriangle(btVector3* triangle, int partId, int triangleIndex) override
            {
                if (!m_Shape.isHole(triangle))
                    m_Next.processTriangle(triangle, partId, triangleIndex);
            }

        private:
            const HoledTerrainShape& m_Shape;
            btTriangleCallback& m_Next;
        };
        SkipHoles skip(*this, *callback);
        btHeightfieldTerrainShape::processAllTriangles(&skip, aabbMin, aabbMax);
    }

private:
    // The cell and half of the triangle from its centre.
    bool isHole(const btVector3* triangle) const
    {
        const btVector3 centre = (triangle[0] + triangle[1] + triangle[2]) / 3.0f;
        const float row = centre.x() / m_Layout.rowScale + 0.5f * (float)(m_Field.getNbRows() - 1);
        const float column = centre.z() / m_Layout.columnScale + 0.5f * (float)(m_Field.getNbColumns() - 1);
        const NxU32 r = (NxU32)std::min(std::max(std::floor(row), 0.0f), (float)(m_Field.getNbRows() - 2));
        const NxU32 c = (NxU32)std::min(std::max(std::floor(column), 0.0f), (float)(m_Field.getNbColumns() - 2));
        const bool second = (row - (float)r) + (column - (float)c) > 1.0f;
        return m_Field.isHole(r, c, second, m_Layout.holeMaterial);
    }

    const NxHeightField& m_Field;
    NxHeightFieldLayout m_Layout;
};
}

bool NxHeightFieldDesc::isValid() const
{
    return nbRows >= 2 && nbColumns >= 2 && nbRows <= 0x8000 && nbColumns <= 0x8000 && samples != nullptr && sampleStride >= sizeof(NxHeightFieldSample)
        && format == NX_HF_S16_TM && std::isfinite(verticalExtent) && std::isfinite(thickness);
}

NxHeightField* NxHeightField::create(NxPhysicsSDK& sdk, const NxHeightFieldDesc& desc)
{
    if (!desc.isValid())
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "NxPhysicsSDK::createHeightField: the height-field descriptor is not valid");
        return nullptr;
    }
    return NxKitNew<NxHeightField>(sdk, desc);
}

NxHeightField::NxHeightField(NxPhysicsSDK& sdk, const NxHeightFieldDesc& desc)
    : m_SDK(sdk)
    , m_Rows(desc.nbRows)
    , m_Columns(desc.nbColumns)
    , m_MinHeight(0)
    , m_MaxHeight(0)
{
    m_Samples.resize((size_t)m_Rows * m_Columns);
    m_LibraryHeights.resize(m_Samples.size());
    const unsigned char* bytes = static_cast<const unsigned char*>(desc.samples);
    for (size_t i = 0; i < m_Samples.size(); ++i)
        std::memcpy(&m_Samples[i], bytes + i * desc.sampleStride, sizeof(NxHeightFieldSample));
    m_MinHeight = m_MaxHeight = m_Samples[0].height;
    for (NxU32 row = 0; row < m_Rows; ++row)
    {
        for (NxU32 column = 0; column < m_Columns; ++column)
        {
            const int16_t height = getSample(row, column).height;
            m_LibraryHeights[(size_t)column * m_Rows + row] = height;
            m_MinHeight = std::min(m_MinHeight, height);
            m_MaxHeight = std::max(m_MaxHeight, height);
        }
    }
}

NxMaterialIndex NxHeightField::getTriangleMaterial(NxU32 row, NxU32 column, bool second) const
{
    const NxHeightFieldSample& sample = getSample(row, column);
    return (NxMaterialIndex)(second ? sample.materialIndex1 : sample.materialIndex0);
}

bool NxHeightField::isHole(NxU32 row, NxU32 column, bool second, NxMaterialIndex holeMaterial) const
{
    return holeMaterial != 0 && getTriangleMaterial(row, column, second) == holeMaterial;
}

btCollisionShape* NxHeightField::createCollisionShape(const NxHeightFieldLayout& layout) const
{
    // The library centres its terrain on its bounds; the compound puts sample (0, 0) back at the
    // origin.
    HoledTerrainShape* terrain = new HoledTerrainShape(*this, layout, m_LibraryHeights.data(), m_MinHeight, m_MaxHeight);
    const btVector3 centre(0.5f * (float)(m_Rows - 1) * layout.rowScale, 0.5f * ((float)m_MinHeight + (float)m_MaxHeight) * layout.heightScale,
        0.5f * (float)(m_Columns - 1) * layout.columnScale);
    btCompoundShape* placed = new btCompoundShape(false, 1);
    placed->addChildShape(btTransform(btQuaternion::getIdentity(), centre), terrain);
    return placed;
}

void NxHeightField::destroyCollisionShape(btCollisionShape* shape)
{
    btCompoundShape* placed = static_cast<btCompoundShape*>(shape);
    if (placed == nullptr)
        return;
    // The compound does not own its child.
    if (placed->getNumChildShapes() > 0)
        delete placed->getChildShape(0);
    delete placed;
}

bool NxHeightField::raycast(const NxHeightFieldLayout& layout, const NxVec3& rayOrigin, const NxVec3& rayDirection, float maxDistance, NxMeshRaycastHit& hit) const
{
    const btVector3 origin = ToBullet(rayOrigin);
    const btVector3 direction = ToBullet(rayDirection);
    const float reach = std::min(maxDistance, 1e7f);
    const btVector3 end = origin + direction * reach;
    // The cells under the ray's path, clipped to the field.
    auto cellRange = [](float a, float b, float scale, NxU32 cells, NxU32& first, NxU32& last) {
        const float low = std::min(a, b) / scale;
        const float high = std::max(a, b) / scale;
        const float lowCell = std::min(low, high);
        const float highCell = std::max(low, high);
        if (highCell < 0.0f || lowCell > (float)cells)
            return false;
        first = (NxU32)std::max(0.0f, std::floor(lowCell));
        last = (NxU32)std::min((float)cells - 1.0f, std::floor(highCell));
        return first <= last;
    };
    NxU32 firstRow, lastRow, firstColumn, lastColumn;
    if (!cellRange(origin.x(), end.x(), layout.rowScale, m_Rows - 1, firstRow, lastRow)
        || !cellRange(origin.z(), end.z(), layout.columnScale, m_Columns - 1, firstColumn, lastColumn))
        return false;

    bool found = false;
    hit.distance = reach;
    auto corner = [&](NxU32 row, NxU32 column) {
        return btVector3((float)row * layout.rowScale, (float)getSample(row, column).height * layout.heightScale, (float)column * layout.columnScale);
    };
    for (NxU32 row = firstRow; row <= lastRow; ++row)
    {
        for (NxU32 column = firstColumn; column <= lastColumn; ++column)
        {
            const btVector3 a = corner(row, column);
            const btVector3 b = corner(row + 1, column);
            const btVector3 c = corner(row, column + 1);
            const btVector3 d = corner(row + 1, column + 1);
            for (int half = 0; half < 2; ++half)
            {
                if (isHole(row, column, half == 1, layout.holeMaterial))
                    continue;
                NxMeshRaycastHit candidate;
                const bool entered = half == 0 ? NxRayFrontTriangle(origin, direction, a, c, b, candidate) : NxRayFrontTriangle(origin, direction, b, c, d, candidate);
                if (entered && candidate.distance <= hit.distance)
                {
                    found = true;
                    hit = candidate;
                    hit.faceID = (row * (m_Columns - 1) + column) * 2 + (NxU32)half;
                }
            }
        }
    }
    return found;
}

void NxHeightField::removeReference()
{
    if (dropReference())
        m_SDK.destroyHeightField(*this);
}
