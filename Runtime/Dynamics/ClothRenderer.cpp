// ClothRenderer: the cloth's vertices into an interleaved dynamic buffer with the channels a draw
// asks for and the cloth has, bounds from the simulated vertices, pausing while invisible, and
// the buffer's part in device resets.
#include "Runtime/Dynamics/ClothRenderer.h"

#include <algorithm>
#include <cstring>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Dynamics/InteractiveCloth.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceResetCallbacks.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Profiler/Profiler.h"

namespace
{
ProfilerInformation gClothRenderProfile("DeformableMeshRenderer.Render", kProfilerRender);

const ColorRGBA32 kClothWhite(255, 255, 255, 255);

// Appends one value at the write position and moves that position past it. Copying bytes works at
// any alignment. The offset of a channel is thus decided by the order of the calls, which must
// match the layout announced to the buffer.
template<class T>
void WriteChannel(uint8_t*& out, const T& value)
{
    memcpy(out, &value, sizeof(T));
    out += sizeof(T);
}
}

// No buffer is made here; that waits for AwakeFromLoad. The bounds start dirty so that the first
// UpdateTransformInfo computes them from the cloth.
ClothRenderer::ClothRenderer(MemLabelId label, ObjectCreationMode mode)
    : Super(kRendererCloth, label, mode)
    , m_VBO(nullptr)
    , m_ChannelsInVBO(0)
    , m_AABB(Vector3f::zero, Vector3f::zero)
    , m_PauseWhenNotVisible(true)
    , m_IsPaused(false)
    , m_AABBDirty(true)
{
}

ClothRenderer::~ClothRenderer()
{
    UnloadVBOFromGfxDevice();
}

// Restores the setting only. m_IsPaused is left alone, because it records a suspension that still
// has to be undone when the renderer becomes visible.
void ClothRenderer::Reset()
{
    Super::Reset();
    m_PauseWhenNotVisible = true;
}

void ClothRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    ReloadVBOToGfxDevice();
}

// Puts a new, empty buffer in place of whatever is there, so it can be called repeatedly, on each
// awake and after a device reset, without leaking the old one. Without a device nothing changes.
// If the device returns no buffer, Render draws nothing.
void ClothRenderer::ReloadVBOToGfxDevice()
{
    if (!IsGfxDevice())
        return;
    if (m_VBO != nullptr)
        GetGfxDevice().DeleteVBO(m_VBO);
    m_VBO = GetGfxDevice().CreateVBO();
    if (m_VBO != nullptr)
    {
        m_VBO->SetVertexStreamMode(0, VBO::kStreamModeDynamic);
        m_VBO->SetIndicesDynamic(true);
    }
    // The new buffer holds no channels, so the next Render that asks for one finds it missing and
    // fills the buffer, even if the simulation has produced nothing new.
    m_ChannelsInVBO = 0;
}

// The pointer is cleared even when the device has already gone, since the buffer cannot be used
// any more. A second call does nothing. m_ChannelsInVBO may stay as it is: Render stops at the
// null buffer, and the reload sets the mask to zero.
void ClothRenderer::UnloadVBOFromGfxDevice()
{
    if (m_VBO != nullptr && IsGfxDevice())
        GetGfxDevice().DeleteVBO(m_VBO);
    m_VBO = nullptr;
}

// Leaves the renderers alive but without buffers, a state in which Render returns early, until
// ReloadAllClothVBOs gives them new ones.
void ClothRenderer::UnloadAllClothVBOs()
{
    dynamic_array<Object*, alignof(Object*)> renderers(kMemTempAlloc);
    Object::FindObjectsOfType(kClothRendererClassID, &renderers, false);
    for (Object* renderer : renderers)
        static_cast<ClothRenderer*>(renderer)->UnloadVBOFromGfxDevice();
}

void ClothRenderer::ReloadAllClothVBOs()
{
    dynamic_array<Object*, alignof(Object*)> renderers(kMemTempAlloc);
    Object::FindObjectsOfType(kClothRendererClassID, &renderers, false);
    for (Object* renderer : renderers)
        static_cast<ClothRenderer*>(renderer)->ReloadVBOToGfxDevice();
}

namespace
{
// The constructors of these two objects register the static methods during static initialisation,
// so no other code has to call them by name.
RegisterGfxDeviceResetCallback s_ClothUnloadOnDeviceReset(kGfxResetUnloadCloth, &ClothRenderer::UnloadAllClothVBOs);
RegisterGfxDeviceResetCallback s_ClothReloadOnDeviceReset(kGfxResetReloadCloth, &ClothRenderer::ReloadAllClothVBOs);
}

// Looked up at each use and not cached, so a cloth added or removed later is noticed. Null without
// a game object or without a cloth on it, which callers have to check.
InteractiveCloth* ClothRenderer::GetCloth() const
{
    Korva::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->GetComponentT<InteractiveCloth>() : nullptr;
}

// Suspends the cloth at most once: m_IsPaused blocks a repeated call, so a single
// SetSuspended(false) is enough to balance it. If there is no cloth the flag stays false, and
// there is nothing to resume later.
void ClothRenderer::RendererBecameInvisible()
{
    Super::RendererBecameInvisible();
    if (!m_PauseWhenNotVisible || m_IsPaused)
        return;
    if (InteractiveCloth* cloth = GetCloth())
    {
        m_IsPaused = true;
        cloth->SetSuspended(true);
    }
}

void ClothRenderer::RendererBecameVisible()
{
    Super::RendererBecameVisible();
    // What this renderer paused it resumes, whatever the setting says now.
    if (!m_IsPaused)
        return;
    // Cleared before the lookup, so that a cloth removed in the meantime does not leave the
    // renderer marked as paused and unable to pause the next one.
    m_IsPaused = false;
    if (InteractiveCloth* cloth = GetCloth())
        cloth->SetSuspended(false);
}

// The one place where new simulation output is consumed. Setting the count from physics to zero
// marks it as taken; otherwise Render would refill the buffer at every draw. The bounds are
// computed last, from the vertices just processed.
void ClothRenderer::TakeSimulationOutput(InteractiveCloth& cloth)
{
    cloth.ProcessMeshForRenderer();
    cloth.SetNumVerticesFromPhysics(0);
    UpdateAABB();
}

void ClothRenderer::UpdateClothVerticesFromPhysics()
{
    if (InteractiveCloth* cloth = GetCloth())
        TakeSimulationOutput(*cloth);
}

void ClothRenderer::UpdateAABB()
{
    InteractiveCloth* cloth = GetCloth();
    const uint32_t count = cloth != nullptr ? std::min<uint32_t>(cloth->GetNumVertices(), (uint32_t)cloth->GetSimulationVertices().size()) : 0;
    if (count > 0)
    {
        const dynamic_array<Vector3f>& vertices = cloth->GetSimulationVertices();
        // The box starts at the first vertex, not at the origin. Starting from zero, a cloth
        // between y = 1 and y = 2 would get a box from 0 to 2.
        MinMaxAABB box(vertices[0], vertices[0]);
        for (uint32_t i = 1; i < count; ++i)
            box.Encapsulate(vertices[i]);
        m_AABB = AABB(box.GetCenter(), box.GetExtent());
    }
    else
        m_AABB = AABB(Vector3f::zero, Vector3f::zero);
    BoundsChanged();
    m_AABBDirty = false;
}

// Reports an identity transform, since the vertices need no further placement, and derives the
// local bounds by taking the world box back through the object's transform without its scale.
// While the bounds are dirty it first takes the simulation's output, so that bounds exist before
// the first draw.
void ClothRenderer::UpdateTransformInfo()
{
    TransformInfo& info = m_TransformInfo;
    info.worldMatrix = Matrix4x4f::identity;
    info.invScale = 1.0f;
    info.transformType = kScaleIdentity;
    if (m_AABBDirty)
    {
        if (InteractiveCloth* cloth = GetCloth())
            TakeSimulationOutput(*cloth);
        else
            m_AABBDirty = false;
    }
    info.worldAABB = m_AABB;
    Transform* transform = GetTransform();
    const Matrix4x4f worldToLocal = transform != nullptr ? transform->GetWorldToLocalMatrixNoScale() : Matrix4x4f::identity;
    TransformAABB(m_AABB, worldToLocal, info.localAABB);
}

// Describes the layout, sizes the buffer, writes the vertices through a mapping and then hands
// over the indices. Channels that were asked for but that the cloth lacks are left out of
// m_ChannelsInVBO, so a draw that keeps asking for them refills the buffer each time.
void ClothRenderer::UpdateClothVBOImmediate(InteractiveCloth& cloth, uint32_t requestedChannels)
{
    const dynamic_array<Vector3f>& positions = cloth.GetDrawnVertices();
    const dynamic_array<Vector3f>& normals = cloth.GetDrawnNormals();
    const size_t n = positions.size();
    uint32_t available = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelColor);
    // An optional channel counts as available only if it has exactly one entry for each drawn
    // vertex. The write loop indexes these arrays without a further check.
    if (cloth.GetUV0().size() == n)
        available |= 1u << kShaderChannelTexCoord0;
    if (cloth.GetUV1().size() == n)
        available |= 1u << kShaderChannelTexCoord1;
    if (cloth.GetTangents().size() == n)
        available |= 1u << kShaderChannelTangent;
    dynamic_array<ColorRGBA32>& colors = cloth.GetColors();
    // This resizes the cloth's own array, not a copy, so the white entries are still there at the
    // next fill. It also follows the vertex count when tearing adds vertices.
    if (colors.size() != n)
        colors.resize_initialized(n, kClothWhite);
    const uint32_t channels = requestedChannels & available;

    VertexBufferData layout;
    memset(&layout, 0, sizeof(layout));
    uint32_t offset = 0;
    // Channels are laid out in the order of their enum values, and the write loop below must keep
    // that order. Position, normal and colour, for example, land at offsets 0, 12 and 24 with a
    // stride of 28.
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
    {
        if ((channels & (1u << channel)) == 0)
            continue;
        layout.channels[channel].stream = 0;
        layout.channels[channel].offset = (uint8_t)offset;
        layout.channels[channel].format = (uint8_t)VBO::GetDefaultChannelFormat(channel);
        layout.channels[channel].dimension = (uint8_t)VBO::GetDefaultChannelDimension(channel);
        offset += (uint32_t)VBO::GetDefaultChannelByteSize(channel);
    }
    // Never more vertices than the arrays hold.
    const uint32_t vertexCount = std::min<uint32_t>(cloth.GetNumRenderVertices(), (uint32_t)n);
    layout.streams[0].channelMask = channels;
    layout.streams[0].offset = 0;
    layout.streams[0].stride = (uint8_t)offset;
    // No source data is given here: the vertices are written through the mapped stream once the
    // buffer has its size.
    layout.buffer = nullptr;
    layout.bufferSize = offset * vertexCount;
    layout.vertexCount = vertexCount;
    m_VBO->SetVertexStreamMode(0, VBO::kStreamModeWritePersist);
    m_VBO->UpdateVertexData(layout);

    const dynamic_array<uint16_t>& indices = cloth.GetDrawnIndices();
    IndexBufferData indexData;
    indexData.indices = indices.empty() ? nullptr : indices.data();
    indexData.count = (uint32_t)indices.size();
    indexData.hasTopologies = 1u << kPrimitiveTriangles;

    VertexStreamData mapped;
    if (vertexCount != 0)
    {
        if (!m_VBO->MapVertexStream(mapped, 0))
            return;
        uint8_t* out = mapped.buffer;
        for (uint32_t j = 0; j < vertexCount; ++j)
        {
            if (channels & (1u << kShaderChannelVertex))
                WriteChannel(out, positions[j]);
            // The normal channel is always announced, so a vertex without a normal gets a zero
            // one. Skipping the write would shift all the data that follows.
            if (channels & (1u << kShaderChannelNormal))
                WriteChannel(out, j < normals.size() ? normals[j] : Vector3f::zero);
            if (channels & (1u << kShaderChannelColor))
                WriteChannel(out, colors[j]);
            if (channels & (1u << kShaderChannelTexCoord0))
                WriteChannel(out, cloth.GetUV0()[j]);
            if (channels & (1u << kShaderChannelTexCoord1))
                WriteChannel(out, cloth.GetUV1()[j]);
            if (channels & (1u << kShaderChannelTangent))
                WriteChannel(out, cloth.GetTangents()[j]);
        }
        m_VBO->UnmapVertexStream(0);
    }
    // Recorded only once the vertices are written. If the first mapping of a new buffer fails, the
    // mask is still zero and the next draw tries again.
    m_ChannelsInVBO = channels;
    m_VBO->UpdateIndexData(indexData);
}

// Draws the whole cloth whatever subset is asked for. The buffer is refilled only when needed;
// otherwise the draw reuses what it holds.
void ClothRenderer::Render(int, const ChannelAssigns& channels)
{
    PROFILER_AUTO(gClothRenderProfile, this);
    InteractiveCloth* cloth = GetCloth();
    if (cloth == nullptr || m_VBO == nullptr)
        return;
    const uint32_t requested = channels.GetSourceMap();
    if (cloth->GetNumVertices() == 0 && cloth->GetNumVerticesFromPhysics() == 0)
        return;
    // Three reasons to refill: a requested channel is missing, the simulation has new output, or
    // the device lost the contents. Extra channels do no harm: a buffer with position and normal
    // serves a draw that asks for position alone.
    if ((requested & ~m_ChannelsInVBO) != 0 || cloth->GetNumVerticesFromPhysics() != 0 || m_VBO->IsVertexBufferLost())
    {
        if (cloth->GetNumVerticesFromPhysics() != 0)
            TakeSimulationOutput(*cloth);
        UpdateClothVBOImmediate(*cloth, requested);
    }
    if (m_CustomProperties != nullptr)
        GetGfxDevice().SetMaterialProperties(*m_CustomProperties);
    // Read after the refill, because taking the output can change the counts when the cloth tears.
    // Both are limited to what the arrays really hold.
    const uint32_t vertexCount = std::min<uint32_t>(cloth->GetNumRenderVertices(), (uint32_t)cloth->GetDrawnVertices().size());
    const uint32_t indexCount = std::min<uint32_t>(cloth->GetNumRenderIndices(), (uint32_t)cloth->GetDrawnIndices().size());
    m_VBO->DrawVBO(channels, 0, indexCount, kPrimitiveTriangles, 0, vertexCount);
}

IMPLEMENT_CLASS(ClothRenderer)
IMPLEMENT_OBJECT_SERIALIZE(ClothRenderer)

IMPLEMENT_REGISTER_CLASS(ClothRenderer, nullptr, nullptr, nullptr)
