// The occlusion kit's per-scene query and per-camera records. A portal query finds the cells
// around the camera, floods from them through every portal whose gate is open and whose opening
// the view's planes (the frustum's six and the caller's extra planes) do not cut away, and lists
// the static objects inside the view that touch a reached cell. It leaves an occlusion buffer
// behind against which any other box can be tested the same way. Space outside every cell is
// not modelled, so a box there counts as visible wherever it is inside the view.
#pragma once

#include <cstdint>

#include "External/OcclusionKit/OcclusionTypes.h"
#include "Runtime/Containers/dynamic_array.h"

namespace Umbra
{
class Tome;
class ShadowCullerExt;

class CameraTransform
{
public:
    enum DepthRange
    {
        DEPTHRANGE_MINUS_ONE_TO_ONE = 0,
        DEPTHRANGE_ZERO_TO_ONE = 1
    };
    // Column-major: element (row, column) at m[row + column * 4].
    enum MatrixFormat
    {
        MF_COLUMN_MAJOR = 0,
        MF_ROW_MAJOR = 1
    };
    enum { MAX_USER_PLANES = 8 };

    CameraTransform() = default;
    // Planes beyond the frustum that a box must also be inside; past the limit the rest are
    // dropped, which only lets more through.
    void setUserClipPlanes(const Vector4* planes, int count);
    void set(const Matrix4x4& worldToClip, const Vector3& position, DepthRange depthRange = DEPTHRANGE_MINUS_ONE_TO_ONE, MatrixFormat format = MF_COLUMN_MAJOR);

    const Vector3& getPosition() const { return m_Position; }
    // Left, right, bottom, top, near, far, then the user planes.
    int getPlaneCount() const { return m_IsSet ? 6 + m_UserPlaneCount : 0; }
    const Vector4* getPlanes() const { return m_Planes; }
    bool isSet() const { return m_IsSet; }

private:
    Vector4 m_Planes[6 + MAX_USER_PLANES];
    int m_UserPlaneCount = 0;
    Vector3 m_Position;
    bool m_IsSet = false;
};

// What a successful portal query saw, for testing further boxes. Until a query succeeds every
// box tests visible.
class OcclusionBuffer
{
public:
    OcclusionBuffer();

    // Non-zero when the box may be visible.
    int testAABBVisibility(const Vector3& min, const Vector3& max, uint32_t flags = 0) const;

    bool isValid() const { return m_Tome != nullptr; }
    // Inside the view's planes and touching a reached cell or no cell at all.
    bool isBoxVisible(const detail::Box& box) const;
    void invalidate() { m_Tome = nullptr; }

private:
    friend class Query;
    const Tome* m_Tome;
    Vector4 m_Planes[6 + CameraTransform::MAX_USER_PLANES];
    int m_PlaneCount;
    // One byte per cell of the data: reached by the last query.
    dynamic_array<uint8_t> m_ReachedCells;
};

// The output record of one camera's query: the visible objects, the occlusion buffer and,
// when set, the clusters of the reached cells (each once).
class Visibility
{
public:
    Visibility(IndexList* objects, OcclusionBuffer* buffer) : m_Objects(objects), m_Buffer(buffer) {}

    void setOutputClusters(IndexList* clusters) { m_Clusters = clusters; }
    IndexList* getOutputObjects() const { return m_Objects; }
    OcclusionBuffer* getOutputBuffer() const { return m_Buffer; }
    IndexList* getOutputClusters() const { return m_Clusters; }

private:
    IndexList* m_Objects;
    OcclusionBuffer* m_Buffer;
    IndexList* m_Clusters = nullptr;
};

class DebugRenderer;

class Query
{
public:
    enum ErrorCode
    {
        ERROR_OK = 0,
        // The query cannot answer (the data asks for it, the camera is in no cell, the record
        // is unusable): cull by the frustum instead. The objects list is left empty.
        ERROR_USE_FRUSTUM = 5
    };

    explicit Query(const Tome* tome);
    virtual ~Query() = default;
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    // The query reads the caller's gate bits on every query, so later changes to them apply
    // without calling this again. Without gate states every gate is open.
    void setGateStates(const GateStateVector* states);
    void setDebugRenderer(DebugRenderer*) {}

    // The distance parameters and the job split (index, count) are accepted for the callers'
    // sake; this kit answers one job over every object without distance limits.
    ErrorCode queryPortalVisibility(uint32_t flags, Visibility& visibility, const CameraTransform& camera, float contributionThreshold = 0.0f,
        float distanceLimit = -1.0f, const float* objectDistances = nullptr, int jobIndex = 0, int jobCount = 1) const;

    const Tome* getTome() const { return m_Tome; }

protected:
    bool IsGateOpen(int gate) const;

    const Tome* m_Tome;
    GateStateVector m_GateStates;
    // Portals by cell: the portals of cell c are m_CellPortals[m_CellPortalStart[c] ..
    // m_CellPortalStart[c + 1]).
    dynamic_array<int32_t> m_CellPortalStart;
    dynamic_array<int32_t> m_CellPortals;
};

// The query with shadow-caster culling for directional lights.
class QueryExt : public Query
{
public:
    explicit QueryExt(const Tome* tome) : Query(tome) {}

    // The static objects whose shadows can fall on something the camera sees.
    ErrorCode queryStaticShadowCasters(const ShadowCullerExt& culler, IndexList& casters, int jobIndex = 0, int jobCount = 1) const;
    // The indices of the boxes (2 corners each, minimum first) whose shadows can fall on
    // something the camera sees.
    ErrorCode queryDynamicShadowCasters(const ShadowCullerExt& culler, IndexList& casters, const Vector3* boxCorners, int boxCount) const;
};
} // namespace Umbra
