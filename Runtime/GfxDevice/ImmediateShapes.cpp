// The device's immediate shapes: a cube and a sphere (a dodecahedron whose faces touch the
// sphere) drawn through the immediate-mode slots, for debug drawing and the script API.
#include "Runtime/GfxDevice/GfxDevice.h"

#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Corner signs of the cube's six faces, four corners each: z-, z+, x-, x+, y-, y+.
const signed char kCubeCorners[24][3] = {
    { 1, -1, -1 }, { -1, -1, -1 }, { -1, 1, -1 }, { 1, 1, -1 },
    { -1, -1, 1 }, { 1, -1, 1 }, { 1, 1, 1 }, { -1, 1, 1 },
    { -1, 1, -1 }, { -1, -1, -1 }, { -1, -1, 1 }, { -1, 1, 1 },
    { 1, -1, -1 }, { 1, 1, -1 }, { 1, 1, 1 }, { 1, -1, 1 },
    { -1, -1, -1 }, { 1, -1, -1 }, { 1, -1, 1 }, { -1, -1, 1 },
    { 1, 1, -1 }, { -1, 1, -1 }, { -1, 1, 1 }, { 1, 1, 1 },
};

// The dodecahedron's corner directions and its twelve pentagons, each from its fan corner.
const float kSphereDirections[20][3] = {
    { 0.607f, 0.0f, 0.795f }, { 0.188f, 0.577f, 0.795f }, { -0.491f, 0.357f, 0.795f }, { -0.491f, -0.357f, 0.795f },
    { 0.188f, -0.577f, 0.795f }, { 0.982f, 0.0f, 0.188f }, { 0.795f, 0.577f, -0.188f }, { 0.304f, 0.934f, 0.188f },
    { -0.304f, 0.934f, -0.188f }, { -0.795f, 0.577f, 0.188f }, { -0.982f, 0.0f, -0.188f }, { -0.795f, -0.577f, 0.188f },
    { -0.304f, -0.934f, -0.188f }, { 0.304f, -0.934f, 0.188f }, { 0.795f, -0.577f, -0.188f }, { 0.491f, 0.357f, -0.795f },
    { -0.188f, 0.577f, -0.795f }, { -0.607f, 0.0f, -0.795f }, { -0.188f, -0.577f, -0.795f }, { 0.491f, -0.357f, -0.795f },
};
const unsigned char kSphereFaces[12][5] = {
    { 0, 1, 2, 3, 4 }, { 0, 5, 6, 7, 1 }, { 1, 7, 8, 9, 2 }, { 2, 9, 10, 11, 3 }, { 3, 11, 12, 13, 4 }, { 4, 13, 14, 5, 0 },
    { 15, 16, 8, 7, 6 }, { 16, 17, 10, 9, 8 }, { 17, 18, 12, 11, 10 }, { 18, 19, 14, 13, 12 }, { 19, 15, 6, 5, 14 }, { 15, 19, 18, 17, 16 },
};
// A regular dodecahedron's corners lie this far out when its faces touch the unit sphere.
const float kDodecahedronCornerRadius = 1.258408f;
}

void GfxDevice::ImmediateShape(float x, float y, float z, float size, ImmediateShapeType shape)
{
    if (shape == kShapeCube)
    {
        ImmediateBegin(kPrimitiveQuads);
        ImmediateNormal(0.0f, 0.0f, 0.0f);
        for (const signed char* corner : kCubeCorners)
            ImmediateVertex(x + size * corner[0], y + size * corner[1], z + size * corner[2]);
        ImmediateEnd();
    }
    else if (shape == kShapeSphere)
    {
        const float radius = size * kDodecahedronCornerRadius;
        ImmediateBegin(kPrimitiveTriangles);
        ImmediateNormal(0.0f, 0.0f, 0.0f);
        for (const unsigned char* face : kSphereFaces)
        {
            for (int fan = 1; fan <= 3; ++fan)
            {
                const int corners[3] = { face[0], face[fan], face[fan + 1] };
                for (int corner : corners)
                {
                    const float* d = kSphereDirections[corner];
                    ImmediateVertex(x + radius * d[0], y + radius * d[1], z + radius * d[2]);
                }
            }
        }
        ImmediateEnd();
    }
    else
        ErrorString("Unknown ImmediateShape");
}
