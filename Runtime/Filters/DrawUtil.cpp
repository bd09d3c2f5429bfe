// Mesh, sprite and procedural draws straight through the current device.
#include "Runtime/Filters/DrawUtil.h"

#include <algorithm>

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/BatchTransforms.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Shaders/ComputeBuffer.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Utilities/LogAssert.h"

// Turns each request into calls on the device that GetGfxDevice returns and keeps nothing between
// calls. Both DrawMesh overloads go through DrawMeshWithTransform, which sets the world matrix,
// fetches the mesh's shared buffer and hands submeshes to DrawVBOMeshRaw; DrawMeshRaw takes the
// same last step under the matrices already set. Sprites are copied into a chunk of the device's
// dynamic buffer instead. Procedural draws use no vertex buffer and check the graphics caps first.
// A missing buffer or empty input ends a draw silently, while an unmet procedural requirement logs
// an error.
PROFILER_INFORMATION(gDrawVBOMeshProfile, "Mesh.DrawVBO", kProfilerRender);
PROFILER_INFORMATION(gDrawProceduralProfile, "Graphics.DrawProcedural", kProfilerRender);

namespace
{
// Sprites carry position, colour and the first texture coordinates.
const unsigned int kSpriteChannelMask = (1 << kShaderChannelVertex) | (1 << kShaderChannelColor) | (1 << kShaderChannelTexCoord0);

void DrawMeshWithTransform(const ChannelAssigns& channels, Mesh& mesh, const Matrix4x4f& matrix, TransformType transformType, int subMesh)
{
    GfxDevice& device = GetGfxDevice();
    // Copies, not pointers into the device, so that setting the world matrix below leaves the
    // saved values alone.
    Matrix4x4f savedView(device.GetViewMatrix());
    Matrix4x4f savedWorld(device.GetWorldMatrix());
    device.SetWorldMatrixAndType(matrix.GetPtr(), transformType);
    VBO* vbo = mesh.GetSharedVBO(channels.GetSourceMap());
    if (vbo != nullptr)
    {
        // -1 has to be expanded here, because DrawVBOMeshRaw would take it as the last submesh.
        if (subMesh == -1)
        {
            for (unsigned int index = 0; index < mesh.GetSubMeshCount(); ++index)
                DrawUtil::DrawVBOMeshRaw(*vbo, mesh, channels, (int)index, 0);
        }
        else
            DrawUtil::DrawVBOMeshRaw(*vbo, mesh, channels, subMesh, 0);
    }
    // Reached without a shared buffer too, so the device gets its matrices back whether or not
    // anything was drawn.
    device.SetViewMatrix(savedView.GetPtr());
    device.SetWorldMatrix(savedWorld.GetPtr());
}
}

namespace DrawUtil
{
void DrawVBOMeshRaw(VBO& vbo, Mesh& mesh, const ChannelAssigns& channels, int subMesh, unsigned int)
{
    const unsigned int count = mesh.GetSubMeshCount();
    // Must come before count - 1, which would wrap to the largest unsigned number and let any
    // index through.
    if (count == 0)
        return;
    PROFILER_AUTO(gDrawVBOMeshProfile, &mesh);
    // As an unsigned number, -1 is past every submesh and becomes the last.
    const unsigned int index = std::min((unsigned int)subMesh, count - 1);
    const SubMesh& sub = mesh.GetSubMeshFast(index);
    vbo.DrawVBO(channels, sub.firstByte, sub.indexCount, sub.topology, sub.firstVertex, sub.vertexCount);
}

void DrawMeshRaw(const ChannelAssigns& channels, Mesh& mesh, int subMesh)
{
    VBO* vbo = mesh.GetSharedVBO(channels.GetSourceMap());
    if (vbo != nullptr)
        DrawVBOMeshRaw(*vbo, mesh, channels, subMesh, 0);
}

void DrawMesh(const ChannelAssigns& channels, Mesh& mesh, const Matrix4x4f& matrix, int subMesh)
{
    DrawMeshWithTransform(channels, mesh, matrix, (TransformType)1, subMesh);
}

void DrawMesh(const ChannelAssigns& channels, Mesh& mesh, const Vector3f& position, const Quaternionf& rotation, int subMesh)
{
    Matrix4x4f matrix;
    QuaternionToMatrix(rotation, matrix);
    // The translation goes into the fourth column, beside the rotation; no scale enters this
    // matrix.
    matrix.Get(0, 3) = position.x;
    matrix.Get(1, 3) = position.y;
    matrix.Get(2, 3) = position.z;
    DrawMeshWithTransform(channels, mesh, matrix, (TransformType)0, subMesh);
}

ColorRGBA32 ConvertSpriteColor(const ColorRGBAf& color)
{
    // Adding a half before the cast, which truncates, rounds to nearest: 0.25 gives 64.25 and so
    // 64, while 1.0 gives 255.5 and stays 255.
    const float components[4] = { color.r, color.g, color.b, color.a };
    uint8_t bytes[4];
    for (int i = 0; i < 4; ++i)
        bytes[i] = (uint8_t)(std::min(1.0f, std::max(0.0f, components[i])) * 255.0f + 0.5f);
    if (GetGraphicsCaps().needsToSwizzleVertexColors)
        std::swap(bytes[0], bytes[2]);
    return ColorRGBA32(bytes[0], bytes[1], bytes[2], bytes[3]);
}

void DrawSpriteRaw(const ChannelAssigns& channels, Sprite& sprite, const ColorRGBAf& color)
{
    const SpriteRenderData& data = sprite.GetRenderData(false);
    // Leaves before a chunk of the dynamic buffer is requested.
    if (data.indices.empty() || data.vertices.empty())
        return;
    const unsigned int vertexCount = (unsigned int)data.vertices.size();
    const unsigned int indexCount = (unsigned int)data.indices.size();
    DynamicVBO& vbo = GetGfxDevice().GetDynamicVBO();
    void* vertices = nullptr;
    void* indices = nullptr;
    // The order is fixed: get the chunk, fill it, release it with the counts written, then draw. A
    // refused chunk is neither released nor drawn.
    if (!vbo.GetChunk(kSpriteChannelMask, vertexCount, indexCount, DynamicVBO::kDrawIndexedTriangles, &vertices, &indices))
        return;
    TransformSprite((uint8_t*)vertices, (uint16_t*)indices, nullptr, data, ConvertSpriteColor(color), 0);
    vbo.ReleaseChunk(vertexCount, indexCount);
    vbo.DrawChunk(channels);
}

void DrawProcedural(GfxPrimitiveType topology, int vertexCount, int instanceCount)
{
    // A single instance needs no instancing support and passes.
    if (instanceCount > 1 && !GetGraphicsCaps().hasInstancing)
    {
        ErrorString("Can't do instanced Graphics.DrawProcedural");
        return;
    }
    PROFILER_AUTO(gDrawProceduralProfile, nullptr);
    GfxDevice& device = GetGfxDevice();
    device.DrawNullGeometry(topology, vertexCount, instanceCount);
    GfxDeviceStats& stats = device.GetFrameStats();
    if (stats.IsEnabled())
        stats.AddDrawCallPrimitives(vertexCount * instanceCount, vertexCount * instanceCount);
}

void DrawProceduralIndirect(GfxPrimitiveType topology, ComputeBuffer* bufferWithArgs, unsigned int argsOffset)
{
    if (!GetGraphicsCaps().hasComputeShader)
    {
        ErrorString("Can't do indirect Graphics.DrawProcedural");
        return;
    }
    // The null test comes first, since the handle is read through the pointer.
    if (bufferWithArgs == nullptr || bufferWithArgs->GetBufferHandle() == 0)
    {
        ErrorString("Graphics.DrawProcedural with invalid buffer");
        return;
    }
    PROFILER_AUTO(gDrawProceduralProfile, nullptr);
    // No frame statistics are added, as the counts lie in the buffer and are not read here.
    GetGfxDevice().DrawNullGeometryIndirect(topology, bufferWithArgs->GetBufferHandle(), argsOffset);
}
}
