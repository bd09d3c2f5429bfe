// libFuzzer target of the navigation-mesh set loader and the byte-order conversion: every input
// is loaded as a set as it stands and, converted from the other byte order, once more. A mesh
// that loads must link only to polygons that resolve; it then answers nearest-polygon searches
// over each tile, takes and drops dynamic off-mesh links, switches its connections off and on,
// and has every tile restored from the same blob, after which the links must resolve again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "External/Recast/Detour/Source/DetourNavMesh.h"
#include "External/Recast/Detour/Source/DetourNavMeshQuery.h"
#include "External/Recast/Detour/Source/DetourSwapEndian.h"
#include "Runtime/Allocator/MemoryManager.h"

namespace
{
void CheckLinksResolve(const dtNavMesh& mesh)
{
    for (int t = 0; t < mesh.getMaxTiles(); ++t)
    {
        const dtMeshTile* tile = mesh.getTile(t);
        if (tile->header == nullptr)
            continue;
        for (int p = 0; p < tile->header->polyCount; ++p)
        {
            int steps = 0;
            for (uint32_t i = tile->polys[p].firstLink; i != kDtNullLink; i = tile->links[i].next)
            {
                if ((int)i >= tile->header->maxLinkCount || ++steps > tile->header->maxLinkCount || !mesh.isValidPolyRef(tile->links[i].ref))
                    abort();
            }
        }
    }
}

void Exercise(dtNavMesh& mesh, const std::vector<uint8_t>& set)
{
    CheckLinksResolve(mesh);
    dtNavMeshQuery* query = dtAllocNavMeshQuery(&mesh, 64);
    if (query == nullptr)
        abort();
    const dtQueryFilter filter;
    const dtMeshTile* previous = nullptr;
    for (int t = 0; t < mesh.getMaxTiles(); ++t)
    {
        const dtMeshTile* tile = mesh.getTile(t);
        if (tile->header == nullptr)
            continue;
        const dtMeshHeader& header = *tile->header;
        const float centre[3] = { (header.bmin[0] + header.bmax[0]) / 2, (header.bmin[1] + header.bmax[1]) / 2, (header.bmin[2] + header.bmax[2]) / 2 };
        const float extents[3] = { header.bmax[0] - header.bmin[0], header.bmax[1] - header.bmin[1], header.bmax[2] - header.bmin[2] };
        dtPolyRef ref = 0;
        float nearest[3];
        query->findNearestPoly(centre, extents, &filter, &ref, nearest);
        if (ref != 0 && !mesh.isValidPolyRef(ref))
            abort();
        for (int v = 0; v < header.vertCount && v < 4; ++v)
            query->findNearestPoly(&tile->verts[v * 3], extents, &filter, &ref, nearest);

        if (previous != nullptr && header.vertCount > 0 && previous->header->vertCount > 0)
        {
            const dtPolyRef link = mesh.AddDynamicOffMeshLink(&previous->verts[0], &tile->verts[0], t, true, (uint8_t)(t & 31));
            mesh.setOffMeshPolyCostOverride(link, 2.0f);
            mesh.RemoveDynamicOffMeshLink(link);
            mesh.RemoveDynamicOffMeshLink(link);
        }
        for (int c = 0; c < header.offMeshConCount; ++c)
        {
            const dtPolyRef connection = mesh.getPolyRefBase(tile) | tile->offMeshCons[c].poly;
            mesh.setOffMeshPolyAccess(connection, false);
            mesh.setOffMeshPolyAccess(connection, true);
        }
        previous = tile;
    }
    mesh.ClearDynamicOffMeshLinks();
    dtFreeNavMeshQuery(query);

    for (int t = 0; t < mesh.getMaxTiles(); ++t)
        mesh.restoreTile(set.data(), (int)set.size(), t);
    CheckLinksResolve(mesh);
}

void LoadAndExercise(const std::vector<uint8_t>& set)
{
    dtNavMesh* mesh = dtAllocNavMesh();
    if (mesh == nullptr)
        abort();
    if (dtStatusSucceed(mesh->initTiles(set.data(), (int)set.size())))
        Exercise(*mesh, set);
    dtFreeNavMesh(mesh);
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    MemoryManager::StaticInitialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The blob as the asset holds it: its own block, the tiles unaligned within it.
    std::vector<uint8_t> set(data, data + size);
    LoadAndExercise(set);
    if (dtNavMeshSetSwapEndian(set.data(), (int)set.size()))
        LoadAndExercise(set);
    return 0;
}
