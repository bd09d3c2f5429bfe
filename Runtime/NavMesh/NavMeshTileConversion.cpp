// Tile data to DynamicMesh and back, in the stored tile layout: header, vertices, polygons, links,
// detail records, detail vertices, detail triangles, off-mesh connections; carved tiles carry no
// bounding-volume tree.
#include "Runtime/NavMesh/NavMeshTileConversion.h"

#include <cmath>
#include <cstring>

#include "External/Recast/Detour/Source/DetourAlloc.h"
#include "External/Recast/Detour/Source/DetourNavMesh.h"
#include "Runtime/NavMesh/DynamicMesh.h"

namespace
{
// Border codes are recomputed from positions: an edge this close to a side of the tile bounds lies on it.
const float kBorderTolerance = 0.01f;

// The byte packs the area in its low 6 bits and the polygon type in the top 2, so a value below 64
// means type 0, ground. An off-mesh connection with area 5 reads 64 + 5 = 69 and is left out.
bool IsGround(const dtPoly& poly)
{
    return poly.areaAndtype < 64;
}

// Both end points must lie near the side; an edge that only touches it with one corner does not
// count.
bool NearAll(float a, float b, float side)
{
    return std::fabs(a - side) < kBorderTolerance && std::fabs(b - side) < kBorderTolerance;
}

// Gives the outer-edge code for the edge from a to b, or 0 when it lies along no side. The low
// bits name the side: 0 for +x, 2 for +z, 4 for -x, 6 for -z. Positions must be in the same space
// as the header's bounds. With bmax[0] at 10, an edge whose ends have x 10.004 and 9.998 gets
// kDtExternalLink | 0.
uint16_t BorderCode(const float* a, const float* b, const dtMeshHeader& header)
{
    if (NearAll(a[0], b[0], header.bmax[0]))
        return kDtExternalLink | 0;
    if (NearAll(a[2], b[2], header.bmax[2]))
        return kDtExternalLink | 2;
    if (NearAll(a[0], b[0], header.bmin[0]))
        return kDtExternalLink | 4;
    if (NearAll(a[2], b[2], header.bmin[2]))
        return kDtExternalLink | 6;
    return 0;
}

// A carved piece of a height-mesh tile keeps its source's triangles; those of them that name one
// of the source polygon's own vertices need that vertex's position copied as a detail vertex,
// since the piece's vertices are others.
bool NamesPolygonVertex(const dtMeshTile* tile, const dtPoly& poly, const dtPolyDetail& detail)
{
    for (uint32_t t = 0; t < detail.triCount; ++t)
    {
        // Each triangle takes four 16-bit values: three vertex indices and a flags word, which is
        // not looked at here. An index below vertCount names a polygon vertex, a higher one a
        // detail vertex.
        const uint16_t* triangle = &tile->detailTris[(detail.triBase + t) * 4];
        if (triangle[0] < poly.vertCount || triangle[1] < poly.vertCount || triangle[2] < poly.vertCount)
            return true;
    }
    return false;
}
}

bool TileToDynamicMesh(const dtMeshTile* tile, DynamicMesh& mesh, const Vector3f& centre)
{
    if (tile == nullptr || tile->header == nullptr)
        return false;
    const dtMeshHeader& header = *tile->header;
    mesh.Reserve(header.vertCount, header.polyCount);
    for (int i = 0; i < header.vertCount; ++i)
    {
        // Every vertex goes in, in tile order, even those no ground polygon uses, because the
        // polygons below pass their tile indices on unchanged.
        const float* v = &tile->verts[i * 3];
        mesh.AddVertex(Vector3f(v[0], v[1], v[2]) - centre);
    }
    for (int i = 0; i < header.polyCount; ++i)
    {
        const dtPoly& poly = tile->polys[i];
        // The polygon's index travels along as its data; DynamicMeshToTile reads it back through
        // GetData to find the source polygon for area and detail. Off-mesh polygons stay out and
        // are later copied from the source tile itself.
        if (IsGround(poly))
            mesh.AddPolygon(poly.verts, i, poly.vertCount);
    }
    return true;
}

// Works in two passes: the first counts what each section needs, the second fills one zeroed block
// in the same section order. The source tile and centre must be those given to TileToDynamicMesh,
// since polygon data are indices into that tile and positions are relative to that centre. The
// caller owns the returned block.
unsigned char* DynamicMeshToTile(int* dataSize, const DynamicMesh& mesh, const dtMeshTile* sourceTile, const Vector3f& centre)
{
    *dataSize = 0;
    if (sourceTile == nullptr || sourceTile->header == nullptr)
        return nullptr;
    const dtMeshHeader& source = *sourceTile->header;
    const bool heightMesh = (source.flags & kDtTileHasHeightMesh) != 0;
    // Kept in 64 bits so that the sums and the byte size below cannot overflow before they are
    // checked. Each connection adds one polygon and two vertices.
    const int64_t V = (int64_t)mesh.GetVertexCount(), P = (int64_t)mesh.GetPolyCount(), E = source.offMeshConCount;
    // Polygon and vertex indices of the tile are 16-bit.
    if (V + 2 * E > 0xFFFF || P + E > 0xFFFF)
        return nullptr;
    // The connections' end points are the source's last vertices.
    if (E > 0 && ((int64_t)source.vertCount < 2 * E || source.offMeshBase + E > source.polyCount))
        return nullptr;

    // N counts polygon edges, one link slot for each; DV and DT count detail vertices and detail
    // triangles.
    int64_t N = 0, DV = 0, DT = 0;
    for (size_t i = 0; i < (size_t)P; ++i)
    {
        const DynamicMesh::Poly& poly = mesh.GetPoly(i);
        N += poly.m_VertexCount;
        const int src = mesh.GetData(i);
        const dtPolyDetail& detail = sourceTile->detailMeshes[src];
        // Without a height mesh, a piece of status 1 gets a fan over its own vertices: n - 2
        // triangles and no detail vertices, so 3 triangles for a pentagon.
        if (!heightMesh && poly.m_Status == 1)
        {
            DT += (int64_t)poly.m_VertexCount - 2;
            continue;
        }
        DV += detail.vertCount;
        DT += detail.triCount;
        // This test must stay the same as copyCorners in the second pass, or the copied corners
        // would run past the space counted here.
        if (heightMesh && poly.m_Status == 1 && NamesPolygonVertex(sourceTile, sourceTile->polys[src], detail))
            DV += sourceTile->polys[src].vertCount;
    }

    // The factors are the record sizes in bytes. One fanned quad without connections has V = 4, P
    // = 1, N = 4, DV = 0 and DT = 2, which makes the header plus 48 + 36 + 48 + 12 + 16 = 160
    // bytes.
    const int64_t size = (int64_t)sizeof(dtMeshHeader) + 12 * (V + 2 * E) + 36 * (P + E) + 12 * (N + 4 * E) + 12 * P + 12 * DV + 8 * DT + 40 * E;
    if (size > 0x7FFFFFFF)
        return nullptr;
    unsigned char* data = (unsigned char*)dtAlloc((size_t)size);
    if (data == nullptr)
        return nullptr;
    // The link section is never written below, so its zeros come from here.
    std::memset(data, 0, (size_t)size);

    unsigned char* d = data;
    dtMeshHeader* header = (dtMeshHeader*)d;
    d += sizeof(dtMeshHeader);
    float* verts = (float*)d;
    d += 12 * (size_t)(V + 2 * E);
    dtPoly* polys = (dtPoly*)d;
    d += 36 * (size_t)(P + E);
    // Steps over the link slots; the sections after them depend on this gap.
    d += 12 * (size_t)(N + 4 * E);
    dtPolyDetail* details = (dtPolyDetail*)d;
    d += 12 * (size_t)P;
    float* detailVerts = (float*)d;
    d += 12 * (size_t)DV;
    uint16_t* detailTris = (uint16_t*)d;
    d += 8 * (size_t)DT;
    dtOffMeshConnection* connections = (dtOffMeshConnection*)d;

    for (size_t i = 0; i < (size_t)V; ++i)
    {
        // Vertices return to the tile's own space before the border test compares them with the
        // header's bounds.
        const Vector3f v = mesh.GetVertex(i) + centre;
        verts[i * 3 + 0] = v.x;
        verts[i * 3 + 1] = v.y;
        verts[i * 3 + 2] = v.z;
    }

    uint32_t vertexBase = 0, triangleBase = 0;
    for (size_t i = 0; i < (size_t)P; ++i)
    {
        const DynamicMesh::Poly& piece = mesh.GetPoly(i);
        const int src = mesh.GetData(i);
        const dtPoly& sourcePoly = sourceTile->polys[src];
        const dtPolyDetail& sourceDetail = sourceTile->detailMeshes[src];
        dtPoly& poly = polys[i];
        poly.firstLink = 0;
        std::memcpy(poly.verts, piece.m_VertexIDs, sizeof(poly.verts));
        std::memcpy(poly.neis, piece.m_Neighbours, sizeof(poly.neis));
        // One flag bit per area: area 3 gives 0x8.
        poly.flags = 1u << (sourcePoly.getArea() & 31);
        poly.vertCount = (uint8_t)piece.m_VertexCount;
        // The area alone, with the type bits at 0, marks the piece as ground.
        poly.areaAndtype = sourcePoly.getArea();

        for (uint32_t k = 0; k < piece.m_VertexCount; ++k)
        {
            // A neighbour set by the mesh is kept. Only open edges are tested, and one inside the
            // tile, such as the rim of a carved hole, stays 0 and is a wall.
            if (poly.neis[k] != 0)
                continue;
            const float* a = &verts[poly.verts[k] * 3];
            const float* b = &verts[poly.verts[(k + 1) % piece.m_VertexCount] * 3];
            poly.neis[k] = BorderCode(a, b, source);
        }

        dtPolyDetail& detail = details[i];
        if (!heightMesh && piece.m_Status == 1)
        {
            // A fan from vertex 0; bits mark the triangle edges on the polygon outline.
            const uint32_t n = piece.m_VertexCount;
            detail.vertBase = 0;
            detail.vertCount = 0;
            detail.triBase = triangleBase;
            detail.triCount = (uint16_t)(n - 2);
            for (uint32_t j = 2; j < n; ++j)
            {
                uint16_t* triangle = &detailTris[triangleBase * 4];
                triangle[0] = 0;
                triangle[1] = (uint16_t)(j - 1);
                triangle[2] = (uint16_t)j;
                // Each edge has two bits. A quad's triangles get 1 | 4 = 5 and 4 | 0x10 = 0x14,
                // leaving the shared diagonal unmarked; a lone triangle gets all three, 0x15.
                triangle[3] = (uint16_t)(4 | (j == 2 ? 1 : 0) | (j == n - 1 ? 0x10 : 0));
                ++triangleBase;
            }
            continue;
        }

        detail.vertBase = vertexBase;
        detail.vertCount = sourceDetail.vertCount;
        detail.triBase = triangleBase;
        detail.triCount = sourceDetail.triCount;
        // Detail vertices come straight from the source tile and never had the centre taken off,
        // so none is added. Pieces of the same source polygon each get their own copy.
        std::memcpy(&detailVerts[vertexBase * 3], &sourceTile->detailVerts[sourceDetail.vertBase * 3], 12 * (size_t)sourceDetail.vertCount);
        std::memcpy(&detailTris[triangleBase * 4], &sourceTile->detailTris[sourceDetail.triBase * 4], 8 * (size_t)sourceDetail.triCount);
        if (heightMesh)
        {
            const uint16_t oldCount = sourcePoly.vertCount, newCount = (uint16_t)piece.m_VertexCount;
            const bool copyCorners = piece.m_Status == 1 && NamesPolygonVertex(sourceTile, sourcePoly, sourceDetail);
            if (copyCorners)
            {
                for (uint16_t k = 0; k < oldCount; ++k)
                    std::memcpy(&detailVerts[(vertexBase + sourceDetail.vertCount + k) * 3], &sourceTile->verts[sourcePoly.verts[k] * 3], 12);
                detail.vertCount = (uint16_t)(sourceDetail.vertCount + oldCount);
            }
            for (uint32_t t = 0; t < sourceDetail.triCount; ++t)
            {
                uint16_t* triangle = &detailTris[(triangleBase + t) * 4];
                for (int k = 0; k < 3; ++k)
                {
                    // Detail indices start after the polygon's vertices, so they shift with the
                    // vertex count. With oldCount 4, newCount 5 and 2 source detail vertices,
                    // index 4 becomes 5, still detail vertex 0, while corner 1 becomes 5 + 2 + 1 =
                    // 8, the copy appended as detail vertex 3.
                    if (copyCorners && triangle[k] < oldCount)
                        triangle[k] = (uint16_t)(newCount + sourceDetail.vertCount + triangle[k]);
                    else
                        triangle[k] = (uint16_t)(triangle[k] + newCount - oldCount);
                }
                triangle[3] = 0;
            }
        }
        // Takes the count with any copied corners, so the next polygon's detail starts behind
        // them.
        vertexBase += detail.vertCount;
        triangleBase += detail.triCount;
    }

    if (E > 0)
    {
        std::memcpy(&polys[P], &sourceTile->polys[source.offMeshBase], 36 * (size_t)E);
        std::memcpy(connections, sourceTile->offMeshCons, 40 * (size_t)E);
        std::memcpy(&verts[V * 3], &sourceTile->verts[(source.vertCount - 2 * E) * 3], 24 * (size_t)E);
        for (int64_t i = 0; i < E; ++i)
        {
            // The copied polygons still hold the source's vertex numbers. With V = 10, connection
            // 1 now owns vertices 12 and 13.
            polys[P + i].verts[0] = (uint16_t)(V + 2 * i);
            polys[P + i].verts[1] = (uint16_t)(V + 2 * i + 1);
            connections[i].poly = (uint16_t)(P + i);
        }
    }

    *header = source;
    header->polyCount = (int32_t)(P + E);
    header->vertCount = (int32_t)(V + 2 * E);
    header->maxLinkCount = (int32_t)(N + 4 * E);
    header->detailMeshCount = (int32_t)P;
    header->detailVertCount = (int32_t)DV;
    header->detailTriCount = (int32_t)DT;
    // The copied header still has the source's node count, but this block has no tree section.
    header->bvNodeCount = 0;
    header->offMeshConCount = (int32_t)E;
    header->offMeshBase = (int32_t)P;
    *dataSize = (int)size;
    return data;
}
