// Height fields: the samples, their reload in place and by block, the library's terrain over them
// (cells split as their samples say, hole triangles dropped from what it hands to collision), and
// exact rays through the cells the ray crosses.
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
// The library's terrain of one shape: its triangles split each cell as the cell's sample says and
// pass over the hole triangles. The library gives its triangles about the terrain's centre, in
// scaled units.
class FieldTerrainShape : public btHeightfieldTerrainShape
{
public:
    // The library takes the rows as its width (local X) and the columns as its length (local Z),
    // and it keeps the heights pointer without copying. The array must therefore outlive the shape
    // and be laid out with the row index running fastest.
    FieldTerrainShape(const NxHeightField& field, const NxHeightFieldLayout& layout, const int16_t* heights, int16_t minHeight, int16_t maxHeight)
        : btHeightfieldTerrainShape((int)field.getNbRows(), (int)field.getNbColumns(), heights, 1.0f, (float)minHeight, (float)maxHeight, 1, false)
        , m_Field(field)
        , m_Layout(layout)
        , m_Rows(field.getNbRows())
        , m_Columns(field.getNbColumns())
    {
        // The library is given a height scale of 1 and raw sample heights, so all three scales act
        // through the local scaling alone. processAllTriangles divides by it to get back to
        // samples.
        setLocalScaling(btVector3(layout.rowScale, layout.heightScale, layout.columnScale));
    }

    // Turns the box into a range of cells, skips cells whose heights lie wholly above or below it,
    // and hands over at most two triangles for each remaining cell.
    void processAllTriangles(btTriangleCallback* callback, const btVector3& aabbMin, const btVector3& aabbMax) const override
    {
        // A shape of a field reloaded at another size touches nothing until it is made again.
        if (m_Rows != m_Field.getNbRows() || m_Columns != m_Field.getNbColumns())
            return;
        // The box in sample units from sample (0, 0); a negative scale turns an axis over.
        const btVector3& scaling = getLocalScaling();
        float low[3], high[3];
        for (int axis = 0; axis < 3; ++axis)
        {
            // With 5 rows at a row scale of 2, the local origin is 2 samples along X. A box from
            // -4 to -1 becomes -4 / 2 + 2 = 0 to -1 / 2 + 2 = 1.5, which covers cell rows 0 and 1.
            const float a = aabbMin[axis] / scaling[axis] + m_localOrigin[axis];
            const float b = aabbMax[axis] / scaling[axis] + m_localOrigin[axis];
            low[axis] = std::min(a, b);
            high[axis] = std::max(a, b);
        }
        const int cellRows = (int)m_Field.getNbRows() - 1;
        const int cellColumns = (int)m_Field.getNbColumns() - 1;
        // Written as a negated "overlaps" test so that a bound that is not a number also returns
        // here, before it is cast to an integer.
        if (!(high[0] >= 0.0f && high[2] >= 0.0f && low[0] <= (float)cellRows && low[2] <= (float)cellColumns))
            return;
        const int firstRow = std::max(0, (int)std::floor(low[0]));
        const int lastRow = std::min(cellRows - 1, (int)std::floor(high[0]));
        const int firstColumn = std::max(0, (int)std::floor(low[2]));
        const int lastColumn = std::min(cellColumns - 1, (int)std::floor(high[2]));
        for (int row = firstRow; row <= lastRow; ++row)
        {
            for (int column = firstColumn; column <= lastColumn; ++column)
            {
                const NxU32 r = (NxU32)row;
                const NxU32 c = (NxU32)column;
                const int16_t h[4] = {m_Field.getSample(r, c).height, m_Field.getSample(r + 1, c).height, m_Field.getSample(r, c + 1).height,
                    m_Field.getSample(r + 1, c + 1).height};
                // Raw heights can be compared directly because the box was already brought back to
                // sample units, the height axis included.
                if ((float)*std::max_element(h, h + 4) < low[1] || (float)*std::min_element(h, h + 4) > high[1])
                    continue;
                btVector3 a, b, cc, d;
                getVertex(row, column, a);
                getVertex(row + 1, column, b);
                getVertex(row, column + 1, cc);
                getVertex(row + 1, column + 1, d);
                const bool mainDiagonal = m_Field.isMainDiagonal(r, c);
                // With a, b, cc and d at (row, column), (row + 1, column), (row, column + 1) and
                // (row + 1, column + 1), the main diagonal gives a-cc-d and a-d-b, the other
                // a-cc-b and b-cc-d. Each order faces up when the scales are positive, and raycast
                // uses the same four triangles.
                btVector3 first[3] = {a, cc, mainDiagonal ? d : b};
                btVector3 second[3] = {mainDiagonal ? a : b, mainDiagonal ? d : cc, mainDiagonal ? b : d};
                // The part number carries both the row and the half: 2 * row for the first
                // triangle, one more for the second. The column is the triangle index, so a
                // contact's numbers differ from the face that raycast reports.
                if (!m_Field.isHole(r, c, false, m_Layout.holeMaterial))
                    callback->processTriangle(first, 2 * row, column);
                if (!m_Field.isHole(r, c, true, m_Layout.holeMaterial))
                    callback->processTriangle(second, 2 * row + 1, column);
            }
        }
    }

private:
    // Held by reference, so samples changed in place show at the next query. The size is copied
    // below as it was when the shape was made, which is how a reload at another size is noticed.
    const NxHeightField& m_Field;
    NxHeightFieldLayout m_Layout;
    NxU32 m_Rows;
    NxU32 m_Columns;
};

// The samples of a descriptor, one after another at its stride.
void ReadSample(const NxHeightFieldDesc& desc, size_t index, NxHeightFieldSample& sample)
{
    // Copied bytewise because a stride may leave samples at addresses not aligned for the struct.
    std::memcpy(&sample, static_cast<const unsigned char*>(desc.samples) + index * desc.sampleStride, sizeof(NxHeightFieldSample));
}
}

bool NxHeightFieldDesc::isValid() const
{
    // The cap of 0x8000 a side keeps a grid within 2^30 samples. Sample indices and raycast's face
    // numbers, at most 2 * 32767 * 32767 - 1, then fit 32 bits.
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

// Does not check the descriptor. takeSamples reads sample 0 unconditionally, so an invalid one has
// to be refused beforehand, as create does.
NxHeightField::NxHeightField(NxPhysicsSDK& sdk, const NxHeightFieldDesc& desc)
    : m_SDK(sdk)
    , m_Rows(0)
    , m_Columns(0)
    , m_MinHeight(0)
    , m_MaxHeight(0)
{
    takeSamples(desc);
}

void NxHeightField::takeSamples(const NxHeightFieldDesc& desc)
{
    // The total count is compared, not the two sides. A 3 x 5 field reloaded as 5 x 3 keeps its
    // array of 15 heights, and the older shapes fall silent through their own size check.
    const size_t count = (size_t)desc.nbRows * desc.nbColumns;
    // Shapes made from the field read its heights until they go: heights of another size move
    // aside for them instead of being freed.
    if (count != m_LibraryHeights.size() && getReferenceCount() > 0)
        m_RetiredHeights.push_back(std::move(m_LibraryHeights));
    m_Rows = desc.nbRows;
    m_Columns = desc.nbColumns;
    m_Format = desc.format;
    m_SampleStride = desc.sampleStride;
    m_VerticalExtent = desc.verticalExtent;
    m_Thickness = desc.thickness;
    m_ConvexEdgeThreshold = desc.convexEdgeThreshold;
    m_Flags = desc.flags;
    m_Samples.resize(count);
    m_LibraryHeights.resize(count);
    for (size_t i = 0; i < count; ++i)
        ReadSample(desc, i, m_Samples[i]);
    // Starts from a real sample rather than 0, so a field lying wholly above or below 0 gets a
    // tight range. A full reload is also where a range widened by updateBlock can shrink again.
    m_MinHeight = m_MaxHeight = m_Samples[0].height;
    for (NxU32 row = 0; row < m_Rows; ++row)
    {
        for (NxU32 column = 0; column < m_Columns; ++column)
        {
            const int16_t height = getSample(row, column).height;
            // The library's order is the transpose of the samples'. In a field of 3 rows and 4
            // columns, sample (1, 2) is entry 1 * 4 + 2 = 6 of m_Samples but entry 2 * 3 + 1 = 7
            // here.
            m_LibraryHeights[(size_t)column * m_Rows + row] = height;
            m_MinHeight = std::min(m_MinHeight, height);
            m_MaxHeight = std::max(m_MaxHeight, height);
        }
    }
}

bool NxHeightField::loadFromDesc(const NxHeightFieldDesc& desc)
{
    if (!desc.isValid())
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "NxHeightField::loadFromDesc: the height-field descriptor is not valid");
        return false;
    }
    takeSamples(desc);
    return true;
}

bool NxHeightField::updateBlock(NxU32 rowStart, NxU32 columnStart, NxU32 rows, NxU32 columns, NxU32 rowBytes, const void* samples)
{
    // The sums are made in 64 bits because a start of 0xFFFFFFFF plus 2 rows would wrap to 1 and
    // pass. An empty block may come with null samples, but its start must still lie within the
    // field.
    if ((uint64_t)rowStart + rows > m_Rows || (uint64_t)columnStart + columns > m_Columns || (uint64_t)rowBytes < (uint64_t)columns * sizeof(NxHeightFieldSample)
        || (samples == nullptr && rows > 0 && columns > 0))
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "NxHeightField::updateBlock: the block of %u x %u samples at (%u, %u), rows %u bytes apart, does not fit the %u x %u field",
            rows, columns, rowStart, columnStart, rowBytes, m_Rows, m_Columns);
        return false;
    }
    const unsigned char* bytes = static_cast<const unsigned char*>(samples);
    for (NxU32 i = 0; i < rows; ++i)
    {
        for (NxU32 j = 0; j < columns; ++j)
        {
            const NxU32 row = rowStart + i;
            const NxU32 column = columnStart + j;
            NxHeightFieldSample& sample = m_Samples[(size_t)row * m_Columns + column];
            std::memcpy(&sample, bytes + (size_t)i * rowBytes + (size_t)j * sizeof(NxHeightFieldSample), sizeof(NxHeightFieldSample));
            // Both copies have to change together: contacts take their vertices from this array
            // but splits, materials and height culling from m_Samples, while rays read only
            // m_Samples.
            m_LibraryHeights[(size_t)column * m_Rows + row] = sample.height;
            // The range only widens: the bounds of the shapes stay conservative.
            m_MinHeight = std::min(m_MinHeight, sample.height);
            m_MaxHeight = std::max(m_MaxHeight, sample.height);
        }
    }
    return true;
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
    FieldTerrainShape* terrain = new FieldTerrainShape(*this, layout, m_LibraryHeights.data(), m_MinHeight, m_MaxHeight);
    // Cancels the library's centring. For 5 rows at scale 2 the offset is 4, and row 0 sits at -4
    // in the terrain. For heights 100 to 300 at scale 0.01 it is 2, so height 100 lands at (100 -
    // 200) * 0.01 + 2 = 1. The terrain must get the same range as this line, and both stay fixed
    // when the field's range later widens.
    const btVector3 centre(0.5f * (float)(m_Rows - 1) * layout.rowScale, 0.5f * ((float)m_MinHeight + (float)m_MaxHeight) * layout.heightScale,
        0.5f * (float)(m_Columns - 1) * layout.columnScale);
    btCompoundShape* placed = new btCompoundShape(false, 1);
    placed->addChildShape(btTransform(btQuaternion::getIdentity(), centre), terrain);
    return placed;
}

void NxHeightField::destroyCollisionShape(btCollisionShape* shape)
{
    // The cast is unchecked, so only shapes from createCollisionShape may come here.
    btCompoundShape* placed = static_cast<btCompoundShape*>(shape);
    if (placed == nullptr)
        return;
    // The compound does not own its child.
    if (placed->getNumChildShapes() > 0)
        delete placed->getChildShape(0);
    delete placed;
}

// Works straight from the samples, not the library's shape, with sample (0, 0) at the origin. It
// tests each cell in the rectangle spanned by the ray's two ends and keeps the nearest hit. On a
// miss, hit may still have been written to, so only a true result makes it meaningful.
bool NxHeightField::raycast(const NxHeightFieldLayout& layout, const NxVec3& rayOrigin, const NxVec3& rayDirection, float maxDistance, NxMeshRaycastHit& hit) const
{
    const btVector3 origin = ToBullet(rayOrigin);
    const btVector3 direction = ToBullet(rayDirection);
    // An infinite distance times a zero direction component would give an end point that is not a
    // number, so the reach is capped.
    const float reach = std::min(maxDistance, 1e7f);
    const btVector3 end = origin + direction * reach;
    // The cells under the ray's path, clipped to the field.
    auto cellRange = [](float a, float b, float scale, NxU32 cells, NxU32& first, NxU32& last) {
        // Dividing by a negative scale swaps the ends, hence the second sort: -6 to -2 at scale -2
        // gives 3 and 1, which become cells 1 to 3.
        const float low = std::min(a, b) / scale;
        const float high = std::max(a, b) / scale;
        const float lowCell = std::min(low, high);
        const float highCell = std::max(low, high);
        if (highCell < 0.0f || lowCell > (float)cells)
            return false;
        // A ray down the far edge belongs to the last cell.
        first = (NxU32)std::min((float)cells - 1.0f, std::max(0.0f, std::floor(lowCell)));
        // The rejection above guarantees a value of at least 0 here, which the cast to unsigned
        // needs.
        last = (NxU32)std::min((float)cells - 1.0f, std::floor(highCell));
        return first <= last;
    };
    NxU32 firstRow, lastRow, firstColumn, lastColumn;
    if (!cellRange(origin.x(), end.x(), layout.rowScale, m_Rows - 1, firstRow, lastRow)
        || !cellRange(origin.z(), end.z(), layout.columnScale, m_Columns - 1, firstColumn, lastColumn))
        return false;

    bool found = false;
    // The reach serves as the first distance to beat, so one comparison enforces both the limit
    // and the nearest hit.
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
            const bool mainDiagonal = isMainDiagonal(row, column);
            for (int half = 0; half < 2; ++half)
            {
                // Skipping a hole leaves the best hit untouched, so the ray can still strike
                // ground beyond it.
                if (isHole(row, column, half == 1, layout.holeMaterial))
                    continue;
                NxMeshRaycastHit candidate;
                bool entered;
                if (mainDiagonal)
                    entered = half == 0 ? NxRayFrontTriangle(origin, direction, a, c, d, candidate) : NxRayFrontTriangle(origin, direction, a, d, b, candidate);
                else
                    entered = half == 0 ? NxRayFrontTriangle(origin, direction, a, c, b, candidate) : NxRayFrontTriangle(origin, direction, b, c, d, candidate);
                // On equal distances the later triangle wins, as when a ray meets an edge shared
                // by two.
                if (entered && candidate.distance <= hit.distance)
                {
                    found = true;
                    hit = candidate;
                    // Set after the copy, which would overwrite it. With 4 columns there are 3
                    // cells a row, so the second triangle of cell (2, 1) is (2 * 3 + 1) * 2 + 1 =
                    // 15.
                    hit.faceID = (row * (m_Columns - 1) + column) * 2 + (NxU32)half;
                }
            }
        }
    }
    return found;
}

// The caller must have freed its collision shape first, since that shape may read the retired
// heights cleared here.
void NxHeightField::removeReference()
{
    const bool last = dropReference();
    if (getReferenceCount() == 0)
        m_RetiredHeights.clear();
    // Comes last because the field may not be touched once it has been handed over for
    // destruction.
    if (last)
        m_SDK.destroyHeightField(*this);
}
