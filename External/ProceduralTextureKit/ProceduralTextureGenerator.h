// ProceduralTextureGenerator: evaluates the nodes of one package graph into RGBA pixels; the kit
// layer runs it for every output it is asked to generate.
//
// Pixels are RGBA floats, row 0 first; a pixel's centre is u = (x + 0.5) / width,
// v = (y + 0.5) / height. A node's missing colour source is the default named below.
//   constant colour  parameters 0-3; with an input, the input's components replace the first ones
//   linear gradient  parameters 0-3 at u = 0 to parameters 4-7 at u = 1, linearly in u
//   checker          t = max(1, int(parameter 0)) tiles a side: tile floor(x t / width) +
//                    floor(y t / height) even shows source 0 (white), odd source 1 (black)
//   value noise      lattice of max(1, int(parameter 0)) cells a side, moved along u by
//                    "$time" x parameter 1 cells; lattice value Hash(ix, iy, "$randomseed"),
//                    blended with weights s = f f (3 - 2 f); grey, alpha 1
//   blend            source 0 (black) to source 1 (white) by f: source 2's red when present,
//                    else the input's first component, else parameter 0
//   image input      the image of the node's input, nearest texel (x w' / width, y h' / height);
//                    transparent black when the input has no image
//   levels           colour channels of source 0 (black) remapped (c - p0) / (p1 - p0) and
//                    clamped to 0..1; alpha unchanged
// The output size is 2^a x 2^b for "$outputsize" (a, b), each clamped to 0..12 (256 when the
// graph has no such input).
#pragma once

#include <cstddef>
#include <cstdint>

struct ProceduralPackageGraph;

// An image handed to an image input: 8-bit RGBA or RGB rows, or the same widened to 16 bits.
struct ProceduralImageView
{
    const void* pixels = nullptr;
    int width = 0;
    int height = 0;
    int channels = 4;
    bool sixteenBit = false;
};

// Where evaluation takes its working buffers from; null from allocate ends the evaluation.
struct ProceduralWorkAllocator
{
    void* (*allocate)(size_t size, size_t alignment, void* user) = nullptr;
    void (*release)(void* block, void* user) = nullptr;
    void* user = nullptr;
};

class ProceduralTextureGenerator
{
public:
    // values: four components per graph input, in input order; images: one per graph input
    // (read for image inputs only), or null.
    ProceduralTextureGenerator(const ProceduralPackageGraph& graph, const float (*values)[4], const ProceduralImageView* images, const ProceduralWorkAllocator& allocator);

    void GetOutputSize(int& width, int& height) const;
    // Bytes of working buffers the evaluation of the node holds at most.
    size_t GetWorkingBytes(int node, int width, int height) const;
    // destination holds width x height x 4 floats.
    bool EvaluateNode(int node, int width, int height, float* destination) const;
    // The node's pixels as RGBA8 (each channel rounded from 0..1), at the graph's output size.
    bool GenerateRGBA8(int node, uint8_t* destination) const;

    static uint32_t Hash(int32_t x, int32_t y, int32_t seed);

private:
    const float* InputValue(uint32_t uid) const;
    const float* BuiltinValue(const char* identifier) const;
    int CountNodes(int node) const;

    const ProceduralPackageGraph& m_Graph;
    const float (*m_Values)[4];
    const ProceduralImageView* m_Images;
    ProceduralWorkAllocator m_Allocator;
};
