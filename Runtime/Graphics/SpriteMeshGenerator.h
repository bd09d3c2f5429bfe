// SpriteMeshGenerator: turns a block of RGBA32 pixels into closed outlines of its opaque areas
// (traced on the lattice of pixel corners, fitted, pushed one pixel outwards and simplified to
// whole pixels) and, on request, into triangles covering them. One generator serves one outline
// request; the sprite outline utility is its only caller.
#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Containers/stl_allocator.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/dynamic_bitset.h"

class ColorRGBA32;
class Rectf;

class SpriteMeshGenerator
{
public:
    // Coordinates are block pixels: x along a row, y counting rows in stored order (the bottom
    // row first), so y points up; counter-clockwise is meant with y up.
    struct vertex
    {
        Vector2f position;
        // Unit bisector pointing away from the opaque side, or (0, 0) where undefined.
        Vector2f normal;
        // -1 for a convex corner of the opaque area, +1 for a concave one.
        int convexity;
        // Removal costs of removed neighbours, inherited.
        float accumulatedCost;
        // What removing this vertex costs; -1 when it cannot be removed.
        float cost;
        // How far the neighbours move out when this (convex) vertex is removed.
        float push;

        vertex() : position(0, 0), normal(0, 0), convexity(0), accumulatedCost(0), cost(0), push(0) {}
        explicit vertex(const Vector2f& at) : position(at), normal(0, 0), convexity(0), accumulatedCost(0), cost(0), push(0) {}
    };

    typedef dynamic_array<vertex> vertices;

    // The corner lattice of a pixel block: (width + 1) x (height + 1) points, a point set when a
    // pixel it is a corner of is opaque.
    struct mask
    {
        int width = 0;
        int height = 0;
        dynamic_bitset bits { MemLabelId(kMemSpritesId) };

        mask() = default;
        mask(const ColorRGBA32* pixels, int pixelWidth, int pixelHeight, uint8_t alphaTolerance, unsigned int dilation);

        bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
        bool test(int x, int y) const { return bits.test((size_t)x + (size_t)y * width); }
        void set(int x, int y) { bits.set((size_t)x + (size_t)y * width); }
        void clear(int x, int y) { bits.reset((size_t)x + (size_t)y * width); }
        void toggle(int x, int y)
        {
            if (test(x, y))
                clear(x, y);
            else
                set(x, y);
        }

        // Grows the opaque pixels of a pixelWidth x pixelHeight bit set to every pixel within
        // a city-block distance of dilation.
        static void dilate(unsigned int dilation, dynamic_bitset& pixelBits, int pixelWidth, int pixelHeight);
        // City-block distance of every pixel to the nearest set one; false without a buffer.
        static bool mdist(uint32_t* distances, const dynamic_bitset& pixelBits, int pixelWidth, int pixelHeight);
    };

    // One closed outline; the last point connects to the first, indices are cyclic.
    struct path
    {
        vertices points { MemLabelId(kMemSpritesId) };
        int width = 0;
        int height = 0;
        // '+' for the outer boundary of opaque pixels, '-' for the boundary of a hole.
        int sign = '+';
        // Doubled area of the traced chain.
        float area = 0;
        float minX = 0, minY = 0, maxX = 0, maxY = 0;
        // The points right after the fit; every simplification starts again from them.
        vertices fitted { MemLabelId(kMemSpritesId) };
        dynamic_array<int> dirty { MemLabelId(kMemSpritesId) };

        int size() const { return (int)points.size(); }
        vertex& at(int i) { return points[wrap(i)]; }
        const vertex& at(int i) const { return points[wrap(i)]; }
        int wrap(int i) const
        {
            const int n = size();
            const int r = i % n;
            return r < 0 ? r + n : r;
        }

        bool opt();
        void fit(dynamic_array<int>& result, int a, int b) const;
        void dec(int i);
        void bbox();

        void simplify(float detail);
        void inf(int i);
        void cve_cost(int i);
        void cvx_cost(int i);
        bool select();
        // Whether segment a-b crosses an edge of the path; the two edges at point ignoredCorner
    // (when not -1) are not tested.
    bool self_intersect(const Vector2f& a, const Vector2f& b, int ignoredCorner = -1) const;
        int min_cost() const;
        void clip();
        void clip_edge(int side);
        static bool clip_test(const Vector2f& point, int side, float bound);
        static Vector2f clip_isec(const Vector2f& cur, const Vector2f& next, bool entering, int side, float bound);
    };

    typedef std::vector<path, stl_allocator<path, kMemSpritesId> > path_list;

    SpriteMeshGenerator() = default;

    // Traces, fits and simplifies the outlines of a width x height block (row-major, first row
    // the bottom one) into paths. detail is the fraction of vertices to remove, or negative
    // for a choice from the outlines' area; dilation is 1 to 32.
    void MakeShape(const ColorRGBA32* pixels, int width, int height, float detail, uint8_t alphaTolerance, bool holeDetection, unsigned int dilation);
    // Triangles over every path: unique whole-pixel points and three indices per triangle.
    // Without paths both outputs are left as they are.
    void Decompose(dynamic_array<Vector2f>& points, dynamic_array<int>& indices) const;
    // The union of the paths' bounds; false (rect untouched) without paths.
    bool FindBounds(Rectf& rect) const;
    // The automatic detail: 1 - scale * totalArea / count, count from the current paths.
    float evaluateLOD(float totalArea, float scale) const;

    const path_list& GetPaths() const { return m_Paths; }
    path_list& GetPaths() { return m_Paths; }

    // The tracing stage, one boundary at a time out of the working mask.
    bool contour(dynamic_array<Vector2f>& points, int& sign, float& area);
    bool trace(const Vector2f& prev, const Vector2f& cur, Vector2f& next) const;
    void invmask(const dynamic_array<Vector2f>& points);
    // Builds the reference and the working mask of a block, as MakeShape does first.
    void BuildMasks(const ColorRGBA32* pixels, int width, int height, uint8_t alphaTolerance, unsigned int dilation);
    const mask& GetWorkingMask() const { return m_Working; }

private:
    path_list m_Paths;
    mask m_Reference;
    mask m_Working;
    // Every bit before this word of the working mask is clear: tracing a boundary changes only
    // rows at or above its start point, which is the lowest set point.
    size_t m_ScanWord = 0;
};
