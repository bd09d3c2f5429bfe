// Edge links laid out for the strip walk, for meshes whose triangles all have three different
// references in a range near the triangle count (most meshes): three links per triangle, in one
// word where the neighbours lie near, and nothing else, a link across opposite windings already
// cut, since no strip crosses it.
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

    // Near links: one word per triangle, whose bits 21k..21k+20 hold the link across its edge k
    // (edges numbered as in AdjTriangle): zero for none, else the neighbour's distance in
    // triangle numbers (signed, 19 bits, never 0) above the shared edge's number there. Eight
    // bytes a triangle instead of twelve: the strip walk waits on these, and more of them stay
    // in the caches.
    constexpr uint32_t kNearLinkBits = 21;
    constexpr int64_t kNearLinkReach = (int64_t)1 << 18;

    inline uint32_t NearLinkField(uint64_t word, uint32_t edge) { return (uint32_t)(word >> (edge * kNearLinkBits)) & ((1u << kNearLinkBits) - 1); }
    inline uint32_t NearLinkTriangle(uint32_t triangle, uint32_t field) { return triangle + (uint32_t)((int32_t)(field << 11) >> 13); }

    struct StripLinks
    {
        // The near links when every linked neighbour lies within kNearLinkReach triangles (as on
        // most meshes), else null and the wide links serve.
        uint64_t* nearLinks = nullptr;
        // Wide links: links[t * 3 + k] is the triangle across edge k of triangle t in bits 0..29
        // and the shared edge's number there in bits 30 and 31, or kNoAdjacency.
        // Either form links only a neighbour that runs the edge the other way.
        uint32_t* links = nullptr;
        // Per triangle, its neighbour count across every shared edge, whatever the windings.
        uint8_t* neighbourCounts = nullptr;
        uint32_t triangleCount = 0;

        // The link across edge k of triangle t in the wide form, from whichever form holds it.
        uint32_t Link(uint32_t triangle, uint32_t edge) const;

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
