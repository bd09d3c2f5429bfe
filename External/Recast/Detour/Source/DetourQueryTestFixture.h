// Test support for the queries of dtNavMeshQuery: a fixture set loaded into a mesh with a query
// of 2048 nodes over it and a filter that lets everything in, the polygon under a point, and a
// whole path search the way the asset runs one.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "External/Recast/Detour/Source/DetourNavMeshQuery.h"
#include "Tools/DataFolderBuilder/NavMeshFixtures.h"

inline void ExpectPoint(const float* actual, float x, float y, float z, const std::string& what)
{
    EXPECT_NEAR(actual[0], x, 1e-5f) << what;
    EXPECT_NEAR(actual[1], y, 1e-5f) << what;
    EXPECT_NEAR(actual[2], z, 1e-5f) << what;
}

struct QueriedMesh
{
    explicit QueriedMesh(const std::vector<uint8_t>& set, int maxNodes = 2048) : loaded(set)
    {
        if (loaded.mesh != nullptr)
            query = dtAllocNavMeshQuery(loaded.mesh, maxNodes);
    }
    ~QueriedMesh() { dtFreeNavMeshQuery(query); }
    QueriedMesh(const QueriedMesh&) = delete;
    QueriedMesh& operator=(const QueriedMesh&) = delete;

    bool Ready() const { return query != nullptr; }
    dtNavMesh& Mesh() { return *loaded.mesh; }

    // The polygon nearest the point within half a unit across and height up or down.
    dtPolyRef Poly(float x, float y, float z, float height = 1.0f) const
    {
        const float center[3] = { x, y, z }, extents[3] = { 0.5f, height, 0.5f };
        dtPolyRef ref = 0;
        float nearest[3];
        query->findNearestPoly(center, extents, &filter, &ref, nearest);
        return ref;
    }
    uint32_t Index(dtPolyRef ref) const { return loaded.mesh->decodePolyIdPoly(ref); }
    uint32_t Slot(dtPolyRef ref) const { return loaded.mesh->decodePolyIdTile(ref); }

    struct Path
    {
        dtStatus initStatus = 0;
        dtStatus status = 0;
        std::vector<dtPolyRef> polys;
    };

    // One init, one update of budget 0xFFFF and one finalize into maxPath polygons.
    Path FindPath(dtPolyRef startRef, dtPolyRef endRef, const float* startPos, const float* endPos, int maxPath = 256)
    {
        Path path;
        path.initStatus = query->initSlicedFindPath(startRef, endRef, startPos, endPos, &filter);
        if (!dtStatusFailed(path.initStatus))
            query->updateSlicedFindPath(0xffff, nullptr);
        path.polys.resize((size_t)maxPath);
        int count = 0;
        path.status = query->finalizeSlicedFindPath(path.polys.data(), &count, maxPath);
        path.polys.resize((size_t)count);
        return path;
    }
    Path FindPath(const float* startPos, const float* endPos, int maxPath = 256)
    {
        return FindPath(Poly(startPos[0], startPos[1], startPos[2]), Poly(endPos[0], endPos[1], endPos[2]), startPos, endPos, maxPath);
    }

    struct Corners
    {
        dtStatus status = 0;
        std::vector<float> points;
        std::vector<uint8_t> flags;
        std::vector<dtPolyRef> refs;
        size_t Count() const { return flags.size(); }
        const float* At(size_t i) const { return &points[i * 3]; }
    };

    Corners StraightPath(const float* startPos, const float* endPos, const std::vector<dtPolyRef>& corridor, int maxCorners = 32) const
    {
        Corners corners;
        corners.points.resize((size_t)maxCorners * 3);
        corners.flags.resize((size_t)maxCorners);
        corners.refs.resize((size_t)maxCorners);
        int count = 0;
        corners.status = query->findStraightPath(startPos, endPos, corridor.data(), (int)corridor.size(), corners.points.data(), corners.flags.data(),
            corners.refs.data(), &count, maxCorners);
        corners.points.resize((size_t)count * 3);
        corners.flags.resize((size_t)count);
        corners.refs.resize((size_t)count);
        return corners;
    }

    NavMeshFixtureMesh loaded;
    dtNavMeshQuery* query = nullptr;
    dtQueryFilter filter;
};
