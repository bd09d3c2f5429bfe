// TerrainIndexGenerator: the triangles of a 17 x 17 terrain patch for each of the 16 edge masks
// (a clear bit leaves out the odd vertices of that edge, where a coarser neighbour meets it), and
// the one triangle strip per mask that every patch of every terrain shares.
#pragma once

#include <cstdint>

class TerrainIndexGenerator
{
public:
    // Vertices along each side of a patch.
    static const int kPatchSide = 17;

    // Edge mask bits: a set bit means the neighbour there is as fine or finer (or absent).
    enum EdgeMask
    {
        kEdgeNegativeX = 1,
        kEdgePositiveX = 2,
        kEdgePositiveZ = 4,
        kEdgeNegativeZ = 8,
        kAllEdgesFine = 15
    };

    // The triangle list of the mask (vertex x * 17 + z, clockwise seen with x right and z up),
    // allocated under kMemTerrain: the caller frees it with KORVA_FREE.
    static uint32_t* GetIndexBuffer(int edgeMask, unsigned int& count);
    // The cached strip of the mask's low four bits, built on first use; owned by the cache. A
    // list that makes no single strip gives a count of 0.
    static const uint16_t* GetOptimizedIndexStrip(int edgeMask, unsigned int& count);
};
