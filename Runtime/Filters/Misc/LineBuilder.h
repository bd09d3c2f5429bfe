// The camera-facing strip builder that lines and trails share: two vertices per point, offset
// in the screen plane by half the width at that point, with a colour and texture coordinates
// that run along the line. Vertices are position, colour and first texture coordinate.
#pragma once

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Serialize/SerializationMetaFlags.h"

class MinMaxAABB;
class Vector3f;

// The channels of a strip vertex: position, colour, first texture coordinate.
const unsigned int kLineChannelMask = 0x0D;

struct LineVertex
{
    float x, y, z;
    ColorRGBA32 color;
    float u, v;
};
static_assert(sizeof(LineVertex) == 24, "strip vertices are 24 bytes");

struct LineParameters
{
    // Set for each draw.
    LineVertex* outVertices = nullptr;
    MinMaxAABB* outAABB = nullptr;
    // Five keys at t = 0, 0.25, 0.5, 0.75 and 1; without them the colours run from start to end.
    const ColorRGBA32* gradient = nullptr;
    ColorRGBA32 m_StartColor = ColorRGBA32(0, 0, 0, 0);
    ColorRGBA32 m_EndColor = ColorRGBA32(0, 0, 0, 0);
    // The drawing camera's world-to-camera matrix.
    Matrix4x4f cameraTransform = Matrix4x4f::identity;
    float startWidth = 1.0f;
    float endWidth = 1.0f;

    static const char* GetTypeString() { return "LineParameters"; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        const TransferMetaFlags editorFlag = (TransferMetaFlags)0x800;
        transfer.Transfer(startWidth, "startWidth", editorFlag);
        transfer.Transfer(endWidth, "endWidth", editorFlag);
        transfer.Transfer(m_StartColor, "m_StartColor", editorFlag);
        transfer.Transfer(m_EndColor, "m_EndColor", editorFlag);
    }
};

// Writes 2 x count vertices to outVertices, in camera space, and grows outAABB by the points as
// given. Needs at least two points.
void Build3DLine(LineParameters* parameters, const Vector3f* points, int count);
