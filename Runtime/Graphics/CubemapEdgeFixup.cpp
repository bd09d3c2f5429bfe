// The cube edge fix-up: corners first, then every edge with its neighbour, blended inward.
#include "Runtime/Graphics/CubemapEdgeFixup.h"

#include <algorithm>

namespace
{
// Averages the texels that touch across cube seams and fades the correction into the faces, in
// place. The tables say which face and edge lie across each edge and which cube corner each face
// corner belongs to. FixupCubeEdges first evens out the corners, then walks each shared edge on
// both faces in step, using MakeEdgeWalk for the path and CubeFaceTexel for the address. The edge
// numbers index the neighbour table and enter the direction test, so they cannot be renumbered
// alone.
enum { kEdgeLeft = 0, kEdgeRight = 1, kEdgeTop = 2, kEdgeBottom = 3 };

struct FaceEdge
{
    int face;
    int edge;
};

// The face and edge across each face's left, right, top and bottom edge.
const FaceEdge sg_CubeNgh[6][4] = {
    { { 4, kEdgeRight }, { 5, kEdgeLeft }, { 2, kEdgeRight }, { 3, kEdgeRight } },
    { { 5, kEdgeRight }, { 4, kEdgeLeft }, { 2, kEdgeLeft }, { 3, kEdgeLeft } },
    { { 1, kEdgeTop }, { 0, kEdgeTop }, { 5, kEdgeTop }, { 4, kEdgeTop } },
    { { 1, kEdgeBottom }, { 0, kEdgeBottom }, { 4, kEdgeBottom }, { 5, kEdgeBottom } },
    { { 1, kEdgeRight }, { 0, kEdgeLeft }, { 2, kEdgeBottom }, { 3, kEdgeTop } },
    { { 0, kEdgeRight }, { 1, kEdgeLeft }, { 2, kEdgeTop }, { 3, kEdgeBottom } },
};

// Cube corner of each face's upper-left, upper-right, lower-left and lower-right texel.
const int sg_CubeCornerList[6][4] = {
    { 7, 6, 5, 4 }, { 2, 3, 0, 1 }, { 2, 6, 3, 7 }, { 1, 5, 0, 4 }, { 3, 7, 1, 5 }, { 6, 2, 4, 0 },
};

// Each of the twelve edges appears once, from one side only. The left and right edges of faces 4
// and 5 are missing because faces 0 and 1 reach them as neighbours; listing them would blend those
// seams twice.
const FaceEdge sg_CubeEdgeList[12] = {
    { 0, kEdgeLeft }, { 0, kEdgeRight }, { 0, kEdgeTop }, { 0, kEdgeBottom },
    { 1, kEdgeLeft }, { 1, kEdgeRight }, { 1, kEdgeTop }, { 1, kEdgeBottom },
    { 4, kEdgeTop }, { 4, kEdgeBottom }, { 5, kEdgeTop }, { 5, kEdgeBottom },
};

struct EdgeWalk
{
    int x, y;       // start
    int dx, dy;     // along the edge
    int ix, iy;     // inward
};

// Reversing moves the start to the other end and flips the direction, but inward stays the same:
// the right edge of a 16-texel face then starts at (15, 15) and goes up.
EdgeWalk MakeEdgeWalk(int edge, int size, bool reversed)
{
    const int last = size - 1;
    switch (edge)
    {
        case kEdgeLeft: return reversed ? EdgeWalk{ 0, last, 0, -1, 1, 0 } : EdgeWalk{ 0, 0, 0, 1, 1, 0 };
        case kEdgeRight: return reversed ? EdgeWalk{ last, last, 0, -1, -1, 0 } : EdgeWalk{ last, 0, 0, 1, -1, 0 };
        case kEdgeTop: return reversed ? EdgeWalk{ last, 0, -1, 0, 0, 1 } : EdgeWalk{ 0, 0, 1, 0, 0, 1 };
        default: return reversed ? EdgeWalk{ last, last, -1, 0, 0, -1 } : EdgeWalk{ 0, last, 1, 0, 0, -1 };
    }
}

float* CubeFaceTexel(const CImageSurface& face, int x, int y)
{
    // Rows are tightly packed with interleaved channels: (3, 2) in a face 16 wide with 4 channels
    // is float (2 * 16 + 3) * 4 = 140.
    return face.data + ((size_t)y * face.width + x) * face.channels;
}
}

void FixupCubeEdges(CImageSurface* faces, int kind, int width)
{
    if (kind == kCubeFixupNone || width == 0)
        return;
    const int size = faces[0].width;
    const int channels = faces[0].channels;
    if (size < 1)
        return;

    // A single texel is every corner and edge of its face at once, so all six faces take one
    // common average.
    if (size == 1)
    {
        for (int c = 0; c < channels; ++c)
        {
            float sum = 0.0f;
            for (int f = 0; f < 6; ++f)
                sum += faces[f].data[c];
            for (int f = 0; f < 6; ++f)
                faces[f].data[c] = sum / 6.0f;
        }
        return;
    }

    // Every cube corner collects the three face texels that meet there.
    float* cornerTexels[8][3] = {};
    int cornerCount[8] = {};
    const int last = size - 1;
    const int cornerX[4] = { 0, last, 0, last };
    const int cornerY[4] = { 0, 0, last, last };
    for (int f = 0; f < 6; ++f)
        for (int k = 0; k < 4; ++k)
        {
            const int corner = sg_CubeCornerList[f][k];
            // The count is the next free slot. The table names each corner exactly three times,
            // which fills the three slots without overrunning them.
            cornerTexels[corner][cornerCount[corner]++] = CubeFaceTexel(faces[f], cornerX[k], cornerY[k]);
        }
    for (int corner = 0; corner < 8; ++corner)
        for (int c = 0; c < channels; ++c)
        {
            const float value = (cornerTexels[corner][0][c] + cornerTexels[corner][1][c] + cornerTexels[corner][2][c]) * 0.33333334f;
            for (int t = 0; t < 3; ++t)
                cornerTexels[corner][t][c] = value;
        }

    // Half the side is the limit so that bands from opposite edges do not overlap: width 4 stays 4
    // on a 16-texel face but becomes 2 on a 4-texel one.
    const int depth = std::min(width, size / 2);
    for (const FaceEdge& edge : sg_CubeEdgeList)
    {
        const FaceEdge neighbour = sg_CubeNgh[edge.face][edge.edge];
        // Equal edges, and pairs adding up to 3 (left with bottom, right with top), run in
        // opposite directions. Face 0's top goes from corner 7 to 6, while face 2's right edge
        // goes from 6 down to 7.
        const bool reversed = neighbour.edge == edge.edge || edge.edge + neighbour.edge == 3;
        const EdgeWalk a = MakeEdgeWalk(edge.edge, size, false);
        const EdgeWalk b = MakeEdgeWalk(neighbour.edge, size, reversed);
        const CImageSurface& faceA = faces[edge.face];
        const CImageSurface& faceB = faces[neighbour.face];
        // The end texels are skipped because they already hold the three-face corner average. The
        // inward steps also stay off the border, so finished edges are not changed again.
        for (int step = 1; step <= size - 2; ++step)
        {
            const int ax = a.x + a.dx * step, ay = a.y + a.dy * step;
            const int bx = b.x + b.dx * step, by = b.y + b.dy * step;
            float* e = CubeFaceTexel(faceA, ax, ay);
            float* n = CubeFaceTexel(faceB, bx, by);
            for (int c = 0; c < channels; ++c)
            {
                const float mean = (e[c] + n[c]) * 0.5f;
                // Taken before the edge is overwritten: values 0 and 4 give mean 2 and deviations
                // -2 and 2.
                float deviationA = e[c] - mean;
                float deviationB = n[c] - mean;
                e[c] = mean;
                n[c] = mean;
                for (int i = 1; i < depth; ++i)
                {
                    float* innerA = CubeFaceTexel(faceA, ax + a.ix * i, ay + a.iy * i);
                    float* innerB = CubeFaceTexel(faceB, bx + b.ix * i, by + b.iy * i);
                    // For depth 4, t is 3/4, 2/4, 1/4, which the smooth kinds turn into 0.84375,
                    // 0.5 and 0.15625.
                    const double t = (double)(depth - i) / (double)depth;
                    const float weight = (kind == kCubeFixupSmoothEdge || kind == kCubeFixupSmoothTexel) ? (float)((-2.0 * t + 3.0) * t * t) : (float)t;
                    // The texel kinds pull each inner texel towards the mean by its own distance;
                    // the edge kinds shift it by the faded deviation of the edge texel, which
                    // keeps inner detail.
                    if (kind == kCubeFixupLinearTexel || kind == kCubeFixupSmoothTexel)
                    {
                        deviationA = innerA[c] - mean;
                        deviationB = innerB[c] - mean;
                    }
                    innerA[c] -= weight * deviationA;
                    innerB[c] -= weight * deviationB;
                }
            }
        }
    }
}
