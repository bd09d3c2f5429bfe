// Entry points of the triangle stripper and the strip-to-list conversions.
#include "Runtime/Graphics/TriStripper.h"

#include "External/Tristripper/Striper.h"

namespace
{
    // Builds one strip from a triangle list through Striper, and turns strips back into lists with
    // templates shared by the 16-bit and 32-bit overloads. Counting and writing use the same
    // degeneracy test, so the appending form can size its array from the count and then fill it
    // exactly. The plain-buffer form relies on the caller's capacity instead.
    template<typename T>
    bool IsStripTriangleDegenerate(const T* strip, int j)
    {
        return strip[j] == strip[j + 1] || strip[j] == strip[j + 2] || strip[j + 1] == strip[j + 2];
    }

    template<typename T>
    int CountStripTriangles(const T* strip, int length)
    {
        if (!strip || length <= 2)
            return 0;
        int count = 0;
        for (int j = 0; j + 2 < length; ++j)
            if (!IsStripTriangleDegenerate(strip, j))
                count++;
        return count;
    }

    // Writes at most capacity indices; returns how many were written.
    template<typename In, typename Out>
    int DestripifyInto(const In* strip, int length, Out* out, int capacity)
    {
        if (!strip || !out || length <= 2)
            return 0;
        int written = 0;
        for (int j = 0; j + 2 < length; ++j)
        {
            if (IsStripTriangleDegenerate(strip, j))
                continue;
            // Checked per whole triangle, so no partial one is written: with capacity 4, the
            // second triangle would need 6 and the loop ends with 3 indices written.
            if (written + 3 > capacity)
                break;
            // Parity comes from the position in the strip, not from the triangles written, because
            // skipped ones still flip the winding. In { 2, 0, 1, 1, 5, 5, 5, 3, 4 } the second
            // triangle written starts at j = 6, which is even, so it stays (5, 3, 4).
            const bool odd = (j & 1) != 0;
            out[written++] = (Out)(odd ? strip[j + 1] : strip[j]);
            out[written++] = (Out)(odd ? strip[j] : strip[j + 1]);
            out[written++] = (Out)strip[j + 2];
        }
        return written;
    }

    template<typename In, typename Out>
    void DestripifyAppend(const In* strip, int length, dynamic_array<Out>& out)
    {
        const int triangles = CountStripTriangles(strip, length);
        if (triangles == 0)
            return;
        const size_t oldSize = out.size();
        // Resizing may move the storage, so the write pointer is taken only afterwards, and strip
        // must not point into out.
        out.resize_initialized(oldSize + (size_t)triangles * 3, 0);
        DestripifyInto(strip, length, out.data() + oldSize, triangles * 3);
    }
}

bool Stripify(const uint32_t* indices, int count, dynamic_array<uint32_t>& out)
{
    out.clear();
    if (!indices || count < 3)
        return false;

    STRIPERCREATE create;
    create.nbFaces = (uint32_t)(count / 3);
    create.dFaces = indices;
    create.wFaces = nullptr;

    Striper striper;
    STRIPERRESULT result;
    if (!striper.Init(create) || !striper.Compute(result) || result.nbStrips != 1)
        return false;

    const uint32_t length = result.stripLengths[0];
    // out is empty here, so this only sets the capacity to exactly length, and the assign fills it
    // without growing.
    reserve_trimmed(out, length);
    out.assign(result.stripRuns, result.stripRuns + length);
    return true;
}

int CountTrianglesInStrip(const uint16_t* strip, int length) { return CountStripTriangles(strip, length); }
int CountTrianglesInStrip(const uint32_t* strip, int length) { return CountStripTriangles(strip, length); }

// The number of indices written is dropped here; a caller that needs it can use
// CountTrianglesInStrip.
void Destripify(const uint32_t* strip, int length, uint32_t* out, int capacity) { DestripifyInto(strip, length, out, capacity); }
void Destripify(const uint16_t* strip, int length, uint16_t* out, int capacity) { DestripifyInto(strip, length, out, capacity); }
void Destripify(const uint16_t* strip, int length, uint32_t* out, int capacity) { DestripifyInto(strip, length, out, capacity); }

void Destripify(const uint32_t* strip, int length, dynamic_array<uint32_t>& out) { DestripifyAppend(strip, length, out); }
void Destripify(const uint16_t* strip, int length, dynamic_array<uint32_t>& out) { DestripifyAppend(strip, length, out); }
void Destripify(const uint16_t* strip, int length, dynamic_array<uint16_t>& out) { DestripifyAppend(strip, length, out); }
