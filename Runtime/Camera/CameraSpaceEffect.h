// What lens flares and halos share: both write camera-space vertices of position, colour and one
// texture coordinate into the dynamic vertex buffer and draw them with an identity view, the
// camera's projection kept, and the view and world matrices given back afterwards. GUI textures
// write the same vertices in pixels.
#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"

class ChannelAssigns;
class GfxDevice;
class Object;

struct CameraSpaceVertex
{
    float x, y, z;
    ColorRGBA32 color;
    float u, v;
};
static_assert(sizeof(CameraSpaceVertex) == 24, "camera-space effect vertices are 24 bytes");

inline CameraSpaceVertex MakeCameraSpaceVertex(float x, float y, float z, const ColorRGBA32& color, float u, float v)
{
    CameraSpaceVertex vertex;
    vertex.x = x;
    vertex.y = y;
    vertex.z = z;
    vertex.color = color;
    vertex.u = u;
    vertex.v = v;
    return vertex;
}

// Position, colour and the first texture coordinate.
const uint32_t kCameraSpaceChannelMask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);

// Sets the identity view (which resets the world matrix too) and restores the view, then the
// world matrix, when it goes.
class CameraSpaceScope
{
public:
    CameraSpaceScope();
    ~CameraSpaceScope();
    CameraSpaceScope(const CameraSpaceScope&) = delete;
    CameraSpaceScope& operator=(const CameraSpaceScope&) = delete;

private:
    Matrix4x4f m_SavedView;
    Matrix4x4f m_SavedWorld;
};

// Draws the chunk just released under "Mesh.SubmitVBO" (for the object, when given) and takes a
// GPU time sample.
void SubmitCameraSpaceChunk(const ChannelAssigns& channels, const Object* object = nullptr);
