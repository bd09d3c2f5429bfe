// Seam fix-up of cube maps: blends the texels along the twelve cube edges (and the eight
// corners) of six float faces so that filtering across a seam shows no discontinuity.
#pragma once

struct CImageSurface
{
    int width;
    int height;
    int channels;
    float* data;
};

enum CubeFixupType
{
    kCubeFixupNone = 0,
    kCubeFixupLinearEdge = 1,
    kCubeFixupSmoothEdge = 2,
    kCubeFixupLinearTexel = 3,
    kCubeFixupSmoothTexel = 4
};

// Works in place on six faces of equal square size, faces in the order +X, -X, +Y, -Y, +Z, -Z.
void FixupCubeEdges(CImageSurface* faces, int kind, int width);
