// Skybox's registration and factory, its material, and the drawing of a sky for a camera.
#include "Runtime/Camera/Skybox.h"

#include <cstring>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Profiler/GPUProfiler.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Shaders/IntShader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/SubShader.h"

// Six faces of four corners, as x, y, z, u, v, in the order +z, -z, +x, -x, +y, -y. The order is
// tied to the shader: in a six-pass shader, pass n draws face n. The row layout must agree with
// kSkyboxChannelMask and the copy size in RenderSkybox.
const float kSkyboxVB[24][5] = {
    { -1, 1, 1, 0, 1 }, { 1, 1, 1, 1, 1 }, { 1, -1, 1, 1, 0 }, { -1, -1, 1, 0, 0 },
    { 1, 1, -1, 0, 1 }, { -1, 1, -1, 1, 1 }, { -1, -1, -1, 1, 0 }, { 1, -1, -1, 0, 0 },
    { 1, 1, 1, 0, 1 }, { 1, 1, -1, 1, 1 }, { 1, -1, -1, 1, 0 }, { 1, -1, 1, 0, 0 },
    { -1, 1, -1, 0, 1 }, { -1, 1, 1, 1, 1 }, { -1, -1, 1, 1, 0 }, { -1, -1, -1, 0, 0 },
    { -1, 1, -1, 0, 1 }, { 1, 1, -1, 1, 1 }, { 1, 1, 1, 1, 0 }, { -1, 1, 1, 0, 0 },
    { -1, -1, 1, 0, 1 }, { 1, -1, 1, 1, 1 }, { 1, -1, -1, 1, 0 }, { -1, -1, -1, 0, 0 },
};

namespace
{
ProfilerInformation gRenderSkyboxProfile("Camera.RenderSkybox", kProfilerRender);

// Position and the first texture coordinate.
const unsigned kSkyboxChannelMask = (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0);
const int kSkyboxFacePasses = 6;
}

Skybox::Skybox(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

// Null is accepted: GetMaterial then returns null, and RenderSkybox draws nothing for a null
// material.
void Skybox::SetMaterial(Korva::Material* material)
{
    m_CustomSkybox = material;
}

Korva::Material* Skybox::GetMaterial() const
{
    return m_CustomSkybox;
}

// Unpacks the material for the overload below, which also deals with a null shader.
void Skybox::RenderSkybox(Korva::Material* material, const Camera& camera)
{
    if (material == nullptr)
        return;
    RenderSkybox(material->GetShader(), material->GetProperties(), camera);
}

void Skybox::RenderSkybox(Shader* shader, const Tintcraft::PropertySheet* properties, const Camera& camera)
{
    if (shader == nullptr)
        return;
    Tintcraft::IntShader* runtimeShader = shader->GetShader();
    // The early returns come before BeginProfileEvent, so begin and end stay paired, and
    // GetActiveSubShader below has a subshader to return.
    if (runtimeShader == nullptr || runtimeShader->GetSubShaderCount() == 0)
        return;
    PROFILER_AUTO(gRenderSkyboxProfile, &camera);
    GfxDevice& device = GetGfxDevice();
    device.BeginProfileEvent("Camera.RenderSkybox");
    {
        // Lives until the inner block closes, so the matrices set below are restored before the
        // profile event ends. The view matrix isn't set here: the device must already hold the
        // camera's.
        const DeviceMVPMatricesState savedMatrices;

        // With near 0.3 and far 1000 the cube reaches 10000 units each way and the near plane
        // moves in to 0.003. The cube lies beyond the camera's own far plane, which is why the
        // projection is changed below.
        const float distance = 10.0f * camera.GetFar();
        const float nearPlane = 0.01f * camera.GetNear();
        Matrix4x4f projection;
        // An orthographic camera sees the sky through a fixed square frustum, whatever its size.
        if (camera.GetOrthographic())
            projection.SetIdentity();
        else
            camera.GetImplicitProjectionMatrix(nearPlane, projection);
        // The far plane at infinity; the constants stay short of -1 and -2 so that depth keeps
        // a little range in single precision.
        projection.Get(2, 2) = -0.999999f;
        projection.Get(3, 2) = -1.0f;
        // For a perspective camera, depth at distance d becomes 0.999999 - 1.999999 × nearPlane /
        // d: -1 on the near plane and just under 1 far away, so the cube isn't clipped however
        // large far is. These entries must be written after the branch above, which fills the
        // whole matrix.
        projection.Get(2, 3) = -1.999999f * nearPlane;

        Matrix4x4f world;
        world.SetScale(Vector3f(distance, distance, distance));
        const Vector3f position = camera.GetPosition();
        // The cube is centred on the camera but not rotated with it, so the sky turns with the
        // view and shows no parallax when the camera moves.
        world.Get(0, 3) = position.x;
        world.Get(1, 3) = position.y;
        world.Get(2, 3) = position.z;
        device.SetWorldMatrix(world.GetPtr());
        device.SetProjectionMatrix(projection);

        const int subShaderIndex = shader->GetActiveSubShaderIndex();
        const int passCount = runtimeShader->GetActiveSubShader().GetValidPassCount();
        // Exactly six passes means one face per pass. With another count, each pass draws the
        // whole cube, and with none nothing is drawn.
        if (passCount == kSkyboxFacePasses)
        {
            DynamicVBO& vbo = device.GetDynamicVBO();
            for (int face = 0; face < kSkyboxFacePasses; ++face)
            {
                void* vertices = nullptr;
                // A failed request skips this face alone; there is no chunk to release.
                if (!vbo.GetChunk(kSkyboxChannelMask, 4, 0, DynamicVBO::kDrawQuads, &vertices, nullptr))
                    continue;
                // Copies 4 rows of 5 floats, 80 bytes; face 2 takes rows 8 to 11.
                std::memcpy(vertices, kSkyboxVB[face * 4], sizeof(float) * 5 * 4);
                vbo.ReleaseChunk(4, 0);
                // The chunk is filled and released before it is drawn. A null result from SetPass
                // leaves the face out.
                if (const ChannelAssigns* channels = shader->SetPass(subShaderIndex, face, 0, properties))
                    vbo.DrawChunk(*channels);
                gpu_time_sample();
            }
        }
        else
        {
            for (int pass = 0; pass < passCount; ++pass)
            {
                shader->SetPass(subShaderIndex, pass, 0, properties);
                device.ImmediateBegin(kPrimitiveQuads);
                for (const float* vertex : kSkyboxVB)
                {
                    // The corner's position doubles as a three-part texture coordinate, a
                    // direction from the cube's centre, and the u, v columns go unused. It has to
                    // be set before ImmediateVertex, which emits the vertex with the current
                    // coordinate.
                    device.ImmediateTexCoordAll(vertex[0], vertex[1], vertex[2]);
                    device.ImmediateVertex(vertex[0], vertex[1], vertex[2]);
                }
                device.ImmediateEnd();
                gpu_time_sample();
            }
        }
    }
    device.EndProfileEvent();
}

IMPLEMENT_CLASS(Skybox)
IMPLEMENT_OBJECT_SERIALIZE(Skybox)

IMPLEMENT_REGISTER_CLASS(Skybox, nullptr, nullptr, nullptr)
