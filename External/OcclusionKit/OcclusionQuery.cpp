// The portal query: the view's planes from the camera's matrix, a flood over the cell graph
// through open gates whose openings the view keeps, and the visible static objects; and the
// occlusion buffer's test of further boxes against what the flood reached.
#include "External/OcclusionKit/OcclusionQuery.h"

#include <cmath>

#include "External/OcclusionKit/OcclusionTome.h"

namespace Umbra
{
namespace
{
// Row 3, column 0 is m[12] in a row-major matrix and m[3] in a column-major one.
float MatrixElement(const Matrix4x4& matrix, CameraTransform::MatrixFormat format, int row, int column)
{
    return format == CameraTransform::MF_ROW_MAJOR ? matrix.m[row * 4 + column] : matrix.m[row + column * 4];
}

// False as soon as one component is a NaN or an infinity.
bool IsFinitePlane(const Vector4& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) && std::isfinite(p.w);
}
} // namespace

// Replaces the earlier user planes; null just removes them. A plane that is not finite is skipped
// without using up a slot. Slots start at 6, after the frustum planes, so this and set() can be
// called in either order.
void CameraTransform::setUserClipPlanes(const Vector4* planes, int count)
{
    m_UserPlaneCount = 0;
    if (planes == nullptr)
        return;
    for (int i = 0; i < count && m_UserPlaneCount < MAX_USER_PLANES; ++i)
        if (IsFinitePlane(planes[i]))
            m_Planes[6 + m_UserPlaneCount++] = planes[i];
}

void CameraTransform::set(const Matrix4x4& worldToClip, const Vector3& position, DepthRange depthRange, MatrixFormat format)
{
    float rows[4][4];
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            rows[row][column] = MatrixElement(worldToClip, format, row, column);
    // Clip-space bounds -w <= x, y <= w and -w (or 0) <= z <= w, as planes in world space.
    auto combine = [&](int row, float sign) {
        // A bound such as -w <= x means w + x >= 0, so adding or subtracting a row from the w row
        // gives a plane that is non-negative on the inside. The planes are not normalized, so
        // their values are not distances.
        return Vector4(rows[3][0] + sign * rows[row][0], rows[3][1] + sign * rows[row][1], rows[3][2] + sign * rows[row][2], rows[3][3] + sign * rows[row][3]);
    };
    m_Planes[0] = combine(0, 1.0f);
    m_Planes[1] = combine(0, -1.0f);
    m_Planes[2] = combine(1, 1.0f);
    m_Planes[3] = combine(1, -1.0f);
    // With depth from 0 to 1 the near bound is z >= 0, which is the z row alone.
    m_Planes[4] = depthRange == DEPTHRANGE_ZERO_TO_ONE ? Vector4(rows[2][0], rows[2][1], rows[2][2], rows[2][3]) : combine(2, 1.0f);
    m_Planes[5] = combine(2, -1.0f);
    m_Position = position;
    // One plane that is not finite revokes this below. The plane count then reads as 0 and the
    // query answers ERROR_USE_FRUSTUM.
    m_IsSet = true;
    for (int i = 0; i < 6; ++i)
        if (!IsFinitePlane(m_Planes[i]))
            m_IsSet = false;
}

OcclusionBuffer::OcclusionBuffer()
    : m_Tome(nullptr)
    , m_PlaneCount(0)
    , m_ReachedCells(kMemCulling)
{
}

// Goes through all cells and stops at the first reached one the box overlaps, so the cost of a
// hidden box grows with the cell count.
bool OcclusionBuffer::isBoxVisible(const detail::Box& box) const
{
    if (m_Tome == nullptr)
        return true;
    if (!detail::IsBoxInsidePlanes(box, m_Planes, m_PlaneCount))
        return false;
    bool touchesAnyCell = false;
    const int cellCount = m_Tome->getCellCount();
    for (int cell = 0; cell < cellCount; ++cell)
    {
        if (!detail::BoxesOverlap(box, m_Tome->getCellBox(cell)))
            continue;
        if (m_ReachedCells[(size_t)cell] != 0)
            return true;
        touchesAnyCell = true;
    }
    // A box that overlaps only unreached cells is hidden. One that overlaps none lies in space the
    // data says nothing about and must stay visible.
    return !touchesAnyCell;
}

int OcclusionBuffer::testAABBVisibility(const Vector3& min, const Vector3& max, uint32_t) const
{
    detail::Box box { min, max };
    return isBoxVisible(box) ? 1 : 0;
}

// A tome whose status is not 0 is treated like a null one, and every query then answers
// ERROR_USE_FRUSTUM. The tome is only pointed to, never freed here, so it must outlive the query.
Query::Query(const Tome* tome)
    : m_Tome(tome != nullptr && tome->getStatus() == 0 ? tome : nullptr)
    , m_CellPortalStart(kMemCulling)
    , m_CellPortals(kMemCulling)
{
    if (m_Tome == nullptr)
        return;
    // Each portal is listed under both of its cells.
    const int cellCount = m_Tome->getCellCount();
    const int portalCount = m_Tome->getPortalCount();
    // Counts go one slot up so that the running sum turns them into start positions. For four
    // cells with portals 0-1 and 1-2 the counts 1, 2, 1, 0 become starts 0, 1, 3, 4, 4, so cell 1
    // owns entries 1 and 2.
    m_CellPortalStart.resize_initialized((size_t)cellCount + 1, 0);
    int cellA, cellB, gate;
    detail::Box opening;
    for (int portal = 0; portal < portalCount; ++portal)
    {
        m_Tome->getPortal(portal, cellA, cellB, gate, opening);
        ++m_CellPortalStart[(size_t)cellA + 1];
        // A portal from a cell to itself is listed once. The filling pass below must use the same
        // condition, or entries would spill into the next cell's range.
        if (cellB != cellA)
            ++m_CellPortalStart[(size_t)cellB + 1];
    }
    for (int cell = 0; cell < cellCount; ++cell)
        m_CellPortalStart[(size_t)cell + 1] += m_CellPortalStart[(size_t)cell];
    m_CellPortals.resize_uninitialized((size_t)m_CellPortalStart[(size_t)cellCount]);
    // A moving write position for each cell, copied so that the starts themselves stay intact.
    dynamic_array<int32_t> fill(kMemTempAlloc);
    fill.assign(m_CellPortalStart.begin(), m_CellPortalStart.end() - 1);
    for (int portal = 0; portal < portalCount; ++portal)
    {
        m_Tome->getPortal(portal, cellA, cellB, gate, opening);
        m_CellPortals[(size_t)fill[(size_t)cellA]++] = portal;
        if (cellB != cellA)
            m_CellPortals[(size_t)fill[(size_t)cellB]++] = portal;
    }
}

void Query::setGateStates(const GateStateVector* states)
{
    m_GateStates = states != nullptr ? *states : GateStateVector();
}

bool Query::IsGateOpen(int gate) const
{
    // A negative gate marks a portal that has no gate and so never closes.
    if (gate < 0 || !m_GateStates.isValid())
        return true;
    return m_GateStates.getState(gate);
}

// Outputs are cleared before anything can fail, so an early return leaves empty lists and a buffer
// that lets every box through.
Query::ErrorCode Query::queryPortalVisibility(uint32_t, Visibility& visibility, const CameraTransform& camera, float, float, const float*, int, int) const
{
    IndexList* objects = visibility.getOutputObjects();
    OcclusionBuffer* buffer = visibility.getOutputBuffer();
    IndexList* clusters = visibility.getOutputClusters();
    if (objects != nullptr)
        objects->setSize(0);
    if (clusters != nullptr)
        clusters->setSize(0);
    if (buffer != nullptr)
        buffer->invalidate();
    if (m_Tome == nullptr || objects == nullptr || buffer == nullptr || !camera.isSet() || m_Tome->forcesFrustumCulling())
        return ERROR_USE_FRUSTUM;
    const int objectCount = m_Tome->getObjectCount();
    // Room for every object is demanded up front, so the list cannot fill up halfway through. With
    // no objects a null array is accepted.
    if (objects->getCapacity() < objectCount || (objectCount != 0 && objects->getPtr() == nullptr))
        return ERROR_USE_FRUSTUM;

    const int cellCount = m_Tome->getCellCount();
    buffer->m_ReachedCells.resize_initialized((size_t)cellCount, 0);
    // The buffer is reused between queries; marks left from the last one would count as reached
    // cells.
    for (uint8_t& reached : buffer->m_ReachedCells)
        reached = 0;
    // The planes are copied so that later box tests use this query's view whatever becomes of the
    // camera.
    buffer->m_PlaneCount = camera.getPlaneCount();
    for (int i = 0; i < buffer->m_PlaneCount; ++i)
        buffer->m_Planes[i] = camera.getPlanes()[i];

    dynamic_array<int32_t> pending(kMemTempAlloc);
    // Does not stop at the first match: a camera on a shared face can be in several cells, and the
    // flood starts from all of them.
    for (int cell = 0; cell < cellCount; ++cell)
    {
        if (detail::BoxContainsPoint(m_Tome->getCellBox(cell), camera.getPosition()))
        {
            buffer->m_ReachedCells[(size_t)cell] = 1;
            pending.push_back(cell);
        }
    }
    // A camera outside every cell sees space the data does not model.
    if (pending.empty())
        return ERROR_USE_FRUSTUM;

    while (!pending.empty())
    {
        const int cell = pending.back();
        pending.pop_back();
        for (int32_t at = m_CellPortalStart[(size_t)cell]; at < m_CellPortalStart[(size_t)cell + 1]; ++at)
        {
            int cellA, cellB, gate;
            detail::Box opening;
            m_Tome->getPortal(m_CellPortals[(size_t)at], cellA, cellB, gate, opening);
            // For a portal from a cell to itself this is the cell being visited, which is already
            // marked and gets skipped.
            const int other = cellA == cell ? cellB : cellA;
            if (buffer->m_ReachedCells[(size_t)other] != 0 || !IsGateOpen(gate))
                continue;
            // Each opening is tested against the whole view, not against the openings passed on
            // the way, so a cell may be reached that those would hide.
            if (!detail::IsBoxInsidePlanes(opening, buffer->m_Planes, buffer->m_PlaneCount))
                continue;
            // Marked when pushed, not when popped, so a cell enters the stack only once and loops
            // of portals come to an end.
            buffer->m_ReachedCells[(size_t)other] = 1;
            pending.push_back(other);
        }
    }
    // Must come after the flood and before the object loop: while the pointer is null,
    // isBoxVisible passes every box.
    buffer->m_Tome = m_Tome;

    for (int object = 0; object < objectCount; ++object)
        if (buffer->isBoxVisible(m_Tome->getObjectBox(object)))
            objects->pushBack(object);

    if (clusters != nullptr)
    {
        // Several cells can share a cluster, so this keeps each one from being listed twice.
        // Reached cells 0 and 1, both in cluster 0, add one entry.
        dynamic_array<uint8_t> listed(kMemTempAlloc);
        listed.resize_initialized((size_t)m_Tome->getClusterCount(), 0);
        for (int cell = 0; cell < cellCount; ++cell)
        {
            const int cluster = m_Tome->getCellCluster(cell);
            if (buffer->m_ReachedCells[(size_t)cell] == 0 || listed[(size_t)cluster] != 0)
                continue;
            listed[(size_t)cluster] = 1;
            clusters->pushBack(cluster);
        }
    }
    return ERROR_OK;
}
} // namespace Umbra
