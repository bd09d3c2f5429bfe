// What lines and trails share to draw: a point array that stays on the stack for short strips,
// and the draw of one strip through the device's dynamic vertex buffer in the camera's space.
#pragma once

#include <cstddef>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Math/Vector3.h"

class Camera;
class ChannelAssigns;
class MaterialPropertyBlock;
struct LineParameters;

class StripPoints
{
public:
    enum { kStackPoints = 165 };

    explicit StripPoints(size_t count)
        : m_Heap(kMemTempAlloc)
    {
        if (count > kStackPoints)
            m_Heap.resize_uninitialized(count);
        m_Points = count > kStackPoints ? m_Heap.data() : m_Stack;
    }
    StripPoints(const StripPoints&) = delete;
    StripPoints& operator=(const StripPoints&) = delete;

    Vector3f& operator[](size_t index) { return m_Points[index]; }
    const Vector3f* data() const { return m_Points; }

private:
    Vector3f m_Stack[kStackPoints];
    dynamic_array<Vector3f> m_Heap;
    Vector3f* m_Points;
};

// Builds the strip of the points for the camera into a dynamic-buffer chunk and draws it with
// the camera-to-world matrix as world matrix, so the eye-space vertices land in place. False
// (nothing drawn) when the buffer gives no chunk. The parameters' vertex pointer and camera
// transform are set here; their box pointer is the caller's.
bool DrawStrip(LineParameters& parameters, Camera& camera, const Vector3f* points, int count, const MaterialPropertyBlock* customProperties, const ChannelAssigns& channels);
