// Drawing a line or trail strip through the dynamic vertex buffer.
#include "Runtime/Filters/Misc/StripDrawing.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Filters/Misc/LineBuilder.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Profiler/Profiler.h"

PROFILER_INFORMATION(gStripSubmitVBOProfile, "Mesh.SubmitVBO", kProfilerRender);

bool DrawStrip(LineParameters& parameters, Camera& camera, const Vector3f* points, int count, const MaterialPropertyBlock* customProperties, const ChannelAssigns& channels)
{
    GfxDevice& device = GetGfxDevice();
    DynamicVBO& vbo = device.GetDynamicVBO();
    // Each point takes two vertices, so a strip of 3 points asks for 6. DrawStrip passes the same
    // number to GetChunk and ReleaseChunk.
    const unsigned int vertexCount = 2u * (unsigned int)count;
    void* vertices = nullptr;
    if (!vbo.GetChunk(kLineChannelMask, vertexCount, 0, DynamicVBO::kDrawTriangleStrip, &vertices, nullptr) || vertices == nullptr)
        return false;
    parameters.outVertices = static_cast<LineVertex*>(vertices);
    parameters.cameraTransform = camera.GetWorldToCameraMatrix();
    Build3DLine(&parameters, points, count);
    vbo.ReleaseChunk(vertexCount, 0);
    // The pointer led into the chunk just released. Clearing it keeps the caller's parameters from
    // carrying a stale address out of this call.
    parameters.outVertices = nullptr;

    const Matrix4x4f cameraToWorld = camera.GetCameraToWorldMatrix();
    device.SetWorldMatrix(cameraToWorld.GetPtr());
    if (customProperties != nullptr)
        device.SetMaterialProperties(*customProperties);
    // The profiler scope opens only here, so the sample covers DrawChunk and leaves out the
    // building of the vertices.
    PROFILER_AUTO(gStripSubmitVBOProfile, nullptr);
    vbo.DrawChunk(channels);
    return true;
}
