// Edge links laid out for the strip walk, for meshes whose triangles all have three different
// references in a range near the triangle count (most meshes): three links per triangle and
// nothing else, a link across opposite windings already cut, since no strip crosses it.
#pragma once

#include <cstdint>

namespace Korva
{
    enum class StripLinksBuild
    {
        kBuilt,
        // Not an edge shared by more than two triangles: three or more share one.
        kNonManifold,
        // A triangle repeats a reference or the references lie far past the triangle count:
        // the general adjacency serves such meshes.
        kNotSuited,
    };

    struct StripLinks
    {
        // links[t * 3 + k] is the triangle across edge k of triangle t (edges numbered as in
        // AdjTriangle) in bits 0..29 and the shared edge's number there in bits 30 and 31, or
        // kNoAdjacency when there is none or the neighbour runs the edge the same way.
        uint32_t* links = nullptr;
        // Per triangle, its neighbour count across every shared edge, whatever the windings.
        uint8_t* neighbourCounts = nullptr;
        uint32_t triangleCount = 0;

        StripLinks() = default;
        ~StripLinks();
        StripLinks(const StripLinks&) = delete;
        StripLinks& operator=(const StripLinks&) = delete;

        // The 16-bit indices are used when not null. edgeScratch, when given, holds three
        // entries per triangle that the build may overwrite; it stays the caller's.
        StripLinksBuild Build(const uint16_t* indices16, const uint32_t* indices32, uint32_t triangles, uint32_t* edgeScratch);
        void Free();
    };
}
