// The Mesh asset: construction, waking and destruction, every editing operation with its checks,
// the choice of vertex layouts, bounds, and the messages that tell users of changes.
#include "Runtime/Filters/Mesh/Mesh.h"

#include <algorithm>
#include <cstring>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/StoredFieldChecks.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Filters/Mesh/MeshUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

// Builds and edits a mesh's CPU-side vertices, indices, skin and bounds, and tells the objects
// that use it what changed. Most setters check their input, wait for the render thread, bring the
// vertex data into the needed layout through ResizeVertices, write, then set an upload-pending
// flag and send a message. The layout is not chosen by the caller: it follows from the bone
// weights, the blend shapes and the stream compression, so a change to either of the first two
// must be followed by another layout pass. Geometry read from storage goes through
// CheckReadGeometry, which empties the mesh at the first inconsistency it finds.
PROFILER_INFORMATION(gMeshAwakeFromLoadProfile, "Mesh.AwakeFromLoad", kProfilerRender);
PROFILER_INFORMATION(gMeshRecalculateNormalsProfile, "Mesh.RecalculateNormals", kProfilerRender);

// Shared by all meshes. An m_SmallMeshID of 0 means that no ID is held; AwakeFromLoad takes one
// and MainThreadCleanup gives it back.
UniqueIDGenerator Mesh::s_MeshIDGenerator;

namespace
{
// Channel masks hold one bit per shader channel, at the position of its enum value; this is the
// bit for positions.
const unsigned int kVertexBit = 1u << kShaderChannelVertex;

// True when no index reaches vertexCount. An empty list passes even for a mesh without vertices,
// which lets an empty submesh be valid there. Wide indices have to be tested here before they are
// narrowed: 70000 cut to 16 bits would become 4464 and could pass for a real vertex.
template<class Index>
bool IndicesBelow(const Index* indices, size_t count, unsigned int vertexCount)
{
    for (size_t i = 0; i < count; ++i)
    {
        if ((unsigned int)indices[i] >= vertexCount)
            return false;
    }
    return true;
}
}

// Both upload flags start as pending, so that the first upload sends vertices and indices without
// any edit having been made. The bone index cache starts at -1, the same "not known" value that
// ClearSkinCache restores.
Mesh::Mesh(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_MeshCompression(0)
    , m_StreamCompression(0)
    , m_IsReadable(true)
    , m_KeepVertices(false)
    , m_KeepIndices(false)
    , m_SmallMeshID(0)
    , m_MeshUsageFlags(0)
    , m_RootBoneNameHash(0)
    , m_CachedMaxBoneIndex(-1)
    , m_LocalAABB(AABB::zero)
    , m_RenderThreadFence(0)
    , m_WaitForRenderThread(false)
    , m_InstanceOwnerID(0)
    , m_SharedVBO(nullptr)
    , m_VBOChannels(0)
    , m_VertexUploadPending(true)
    , m_IndexUploadPending(true)
    , m_DynamicBuffers(false)
    , m_ExcludeFromVBOStats(false)
    , m_ColorsInDeviceOrder(false)
{
    // A new mesh has one empty submesh, so indices can be set on submesh 0 without a call to
    // SetSubMeshCount. Clear and DropReadGeometry return to this same state.
    m_SubMeshes.push_back(SubMesh());
}

// The user lists are emptied only after the cleanup, since the cleanup still walks them to
// announce the deletion.
Mesh::~Mesh()
{
    Mesh::MainThreadCleanup();
    m_IntermediateRendererUsers.Clear();
    m_MeshUsers.clear();
}

// Waits for the render thread before anything is released, then tells the users while the mesh
// data still exists, and only then lets go of the collision data, the device buffer and the ID.
// The buffer pointer and the ID are reset, so when the destructor runs this again after an earlier
// call neither is released twice.
bool Mesh::MainThreadCleanup()
{
    WaitOnRenderThreadUse();
    NotifyObjectUsers(kDidDeleteMesh);
    m_IntermediateRendererUsers.Notify(kImNotifyAssetDeleted);
    m_CollisionData.Cleanup();
    if (m_SharedVBO != nullptr && IsGfxDevice())
        GetGfxDevice().DeleteVBO(m_SharedVBO);
    m_SharedVBO = nullptr;
    if (m_SmallMeshID != 0)
    {
        s_MeshIDGenerator.RemoveID(m_SmallMeshID);
        m_SmallMeshID = 0;
    }
    return true;
}

void Mesh::AwakeFromLoadThreaded()
{
    Super::AwakeFromLoadThreaded();
    m_CollisionData.AwakeFromLoadThreaded(*this);
}

// Finishes loading on the main thread. The order matters: bounds are repaired from the vertices
// first, because the upload at the end may leave no CPU copy to read. The ID is taken only if
// there is none yet, so waking the same mesh again keeps the ID it has.
void Mesh::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    PROFILER_AUTO(gMeshAwakeFromLoadProfile, this);
    // Stored bounds that are not finite would cull every renderer of the mesh or none: they are
    // taken from the vertices, while the data is still here.
    if ((mode & kAwakeLoadedFromDisk) != 0)
    {
        if (!IsFinite(m_LocalAABB.m_Center) || !IsFinite(m_LocalAABB.m_Extent))
        {
            LogStoredFieldError(*this, "m_LocalAABB", "is not finite", "it is taken from the vertices");
            RecalculateBoundsInternal();
        }
        // If the mesh bounds were bad, the step above has already recalculated the submesh bounds
        // too. This loop is for the case where only single submeshes hold bad values, and it
        // leaves finite stored bounds untouched.
        for (unsigned int submesh = 0; submesh < GetSubMeshCount(); ++submesh)
        {
            const AABB& bounds = m_SubMeshes[submesh].localAABB;
            if (IsFinite(bounds.m_Center) && IsFinite(bounds.m_Extent))
                continue;
            LogStoredFieldError(*this, Format("m_SubMeshes[%u].localAABB", submesh).c_str(), "is not finite", "it is taken from the vertices");
            RecalculateSubmeshBoundsInternal(submesh);
        }
    }
    // Streams cooked on the loading thread become collision meshes.
    m_CollisionData.AwakeFromLoad(mode);
    // Leaves the readable flag as it is.
    UploadMeshData(!m_IsReadable);
    if (m_SmallMeshID == 0)
        m_SmallMeshID = s_MeshIDGenerator.AllocateID();
}

size_t Mesh::GetRuntimeMemorySize() const
{
    return Super::GetRuntimeMemorySize() + (m_SharedVBO != nullptr ? (size_t)m_SharedVBO->GetRuntimeMemorySize() : 0);
}

// Records the fence that the next edit has to wait for. A later call replaces the earlier fence,
// so only the latest one is waited on.
void Mesh::SetRenderThreadFence(uint32_t fence)
{
    m_RenderThreadFence = fence;
    m_WaitForRenderThread = true;
}

// Must come before any change to data the render thread may still be reading. The flag is cleared
// after the wait, so the further calls made within one edit, such as a setter followed by
// ResizeVertices, return at once until a new fence is set.
void Mesh::WaitOnRenderThreadUse()
{
    if (!m_WaitForRenderThread)
        return;
    if (IsGfxDevice())
        GetGfxDevice().WaitOnCPUFence(m_RenderThreadFence);
    m_WaitForRenderThread = false;
}

// ---- change bookkeeping ----

void Mesh::NotifyObjectUsers(const MessageIdentifier& message)
{
    MessageData data = MessageData::Pointer(kMeshClassID, this);
    // The next node is taken first: a user may unlink itself when told.
    for (ListNode<Object>* node = m_MeshUsers.begin(); node != m_MeshUsers.end();)
    {
        Object* user = node->GetData();
        node = node->GetNext();
        if (user != nullptr)
            Korva::SendMessageDirect(*user, message, data);
    }
}

// Bounds have two audiences: the linked objects, and the intermediate renderers, which are kept in
// a separate list and have their own notification.
void Mesh::NotifyBoundsChanged()
{
    NotifyObjectUsers(kDidModifyBounds);
    m_IntermediateRendererUsers.Notify(kImNotifyBoundsChanged);
}

// Turns a change into the least work that follows from it. New colours only make the vertex upload
// pending, while new positions or indices also invalidate the collision data and the cached bone
// bounds, which depend on the shape. Users are told in either case, even when the mask is 0 and no
// indices changed.
void Mesh::SetChannelsDirty(unsigned int changedChannels, bool indicesChanged)
{
    if (changedChannels != 0)
        m_VertexUploadPending = true;
    if (indicesChanged)
        m_IndexUploadPending = true;
    if ((changedChannels & kVertexBit) != 0 || indicesChanged)
    {
        m_CollisionData.VertexDataHasChanged();
        m_CachedBonesBounds.clear_dealloc();
    }
    NotifyObjectUsers(kDidModifyMesh);
}

// Drops everything derived from the bone weights. The maximum bone index goes back to -1 rather
// than 0, since 0 is a valid bone.
void Mesh::ClearSkinCache()
{
    m_CachedBonesBounds.clear_dealloc();
    m_CachedTwoBoneSkin.clear_dealloc();
    m_CachedOneBoneSkin.clear_dealloc();
    m_CachedMaxBoneIndex = -1;
}

// ---- layouts ----

const VertexStreamsLayout& Mesh::GetStreamsLayout() const
{
    if (!m_Skin.empty() || HasBlendShapes())
        return VertexDataInfo::kVertexStreamsSkinnedHotColdSplit;
    return VertexDataInfo::kVertexStreamsDefault;
}

const VertexChannelsLayout& Mesh::GetChannelsLayout() const
{
    // Skinning and blend shapes read and write their channels as floats; and a compact layout
    // can only be kept, never made, since floats do not convert to the compact formats.
    if (m_StreamCompression == 0 || !GetGraphicsCaps().has16BitFloatVertex || !m_Skin.empty() || HasBlendShapes())
        return VertexDataInfo::kVertexChannelsDefault;
    // A compression value of 2 selects the aggressive layout and any other non-zero value the
    // milder one. An empty mesh may take either, as it has no data to convert; one with vertices
    // keeps the compact layout only if it already conforms to it, and otherwise falls back to the
    // default.
    const VertexChannelsLayout& compact = m_StreamCompression == 2 ? VertexDataInfo::kVertexChannelsCompressedAggressive : VertexDataInfo::kVertexChannelsCompressed;
    if (m_VertexData.GetVertexCount() == 0 || m_VertexData.ConformsToChannelsLayout(compact))
        return compact;
    return VertexDataInfo::kVertexChannelsDefault;
}

// The one place where the vertex data changes its count, channels or layout while keeping the
// mesh. Returns the channels that were added: going from positions only to positions and normals
// returns the normal bit. A change of count or format alone returns 0.
unsigned int Mesh::ResizeVertices(unsigned int count, unsigned int channelMask, const VertexStreamsLayout& streams, const VertexChannelsLayout& channels)
{
    const unsigned int oldMask = m_VertexData.GetChannelMask();
    // Nothing would change, so the wait for the render thread and the reallocation are both
    // spared. This makes it cheap for setters to call the method each time.
    if (count == m_VertexData.GetVertexCount() && channelMask == oldMask
        && m_VertexData.ConformsToStreamsLayout(streams) && m_VertexData.ConformsToChannelsLayout(channels))
        return 0;
    WaitOnRenderThreadUse();
    ObjectAllocationRootScope root(this);
    m_VertexData.Resize(count, channelMask, streams, channels);
    // There must be one bone influence per vertex, or none at all, so the skin follows the new
    // count. Added vertices get zeroed influences. An empty skin stays empty, because filling it
    // would turn a plain mesh into a skinned one.
    if (!m_Skin.empty())
    {
        BoneInfluence none = {};
        m_Skin.resize_initialized(count, none);
    }
    return m_VertexData.GetChannelMask() & ~oldMask;
}

unsigned int Mesh::ResizeVertices(unsigned int count, unsigned int channelMask)
{
    return ResizeVertices(count, channelMask, GetStreamsLayout(), GetChannelsLayout());
}

// The mask is the full set of channels wanted, not an addition: a channel that is missing from it
// is dropped.
void Mesh::FormatVertices(unsigned int channelMask)
{
    ResizeVertices(GetVertexCount(), channelMask);
}

// Applies the layout that the present skin, blend shapes and compression call for, with count and
// channels unchanged, and then puts the colours in the order the device wants.
void Mesh::UpdateVertexFormat()
{
    ResizeVertices(GetVertexCount(), GetAvailableChannels());
    SwizzleVertexColorsIfNeeded();
}

// Rewrites the colours in place. A mesh without colours, or with colours in a format other than
// the packed 32-bit one, is left as it is.
void Mesh::ExchangeColorRedAndBlue()
{
    if (!m_VertexData.HasChannel(kShaderChannelColor) || m_VertexData.GetChannel(kShaderChannelColor).format != kChannelFormatColor)
        return;
    StrideIterator<ColorRGBA32> colors = m_VertexData.MakeStrideIterator<ColorRGBA32>(kShaderChannelColor);
    if (colors.GetPointer() == nullptr)
        return;
    for (unsigned int i = 0; i < GetVertexCount(); ++i)
        colors[i] = SwizzleColorForPlatform(colors[i]);
}

// m_ColorsInDeviceOrder records which order the stored colours are in. The exchange runs only when
// that differs from what the device needs, so repeated calls do not swap the colours back and
// forth. The same exchange serves both directions, which relies on the swap undoing itself.
void Mesh::SwizzleVertexColorsIfNeeded()
{
    const bool wanted = GetGraphicsCaps().needsToSwizzleVertexColors;
    if (m_ColorsInDeviceOrder != wanted)
        ExchangeColorRedAndBlue();
    m_ColorsInDeviceOrder = wanted;
}

// Gives a range of vertices neutral values in the channels named by the mask: white for colours,
// zero for the others. A range that starts past the end does nothing, and one that runs over it is
// cut: first 100 and count 50 in a mesh of 120 vertices touches 100 to 119.
void Mesh::InitChannelsToDefault(unsigned int firstVertex, unsigned int count, unsigned int channelMask)
{
    const unsigned int vertexCount = GetVertexCount();
    if (firstVertex >= vertexCount)
        return;
    count = std::min(count, vertexCount - firstVertex);
    const VertexData& data = m_VertexData;
    // The defaults are floats (and one colour word): channels held otherwise are left alone.
    auto isFloat = [&data](ShaderChannel channel, unsigned int dimension) {
        return data.GetChannelDataPtr(channel) != nullptr && data.GetChannel(channel).format == kChannelFormatFloat && data.GetChannel(channel).dimension >= dimension;
    };
    for (unsigned int i = firstVertex; i < firstVertex + count; ++i)
    {
        if ((channelMask & kVertexBit) != 0 && isFloat(kShaderChannelVertex, 3))
            data.MakeStrideIterator<Vector3f>(kShaderChannelVertex)[i] = Vector3f::zero;
        if ((channelMask & (1u << kShaderChannelNormal)) != 0 && isFloat(kShaderChannelNormal, 3))
            data.MakeStrideIterator<Vector3f>(kShaderChannelNormal)[i] = Vector3f::zero;
        if ((channelMask & (1u << kShaderChannelColor)) != 0 && data.GetChannelDataPtr(kShaderChannelColor) != nullptr && data.GetChannel(kShaderChannelColor).format == kChannelFormatColor)
            data.MakeStrideIterator<ColorRGBA32>(kShaderChannelColor)[i] = ColorRGBA32(255, 255, 255, 255);
        if ((channelMask & (1u << kShaderChannelTexCoord0)) != 0 && isFloat(kShaderChannelTexCoord0, 2))
            data.MakeStrideIterator<Vector2f>(kShaderChannelTexCoord0)[i] = Vector2f(0.0f, 0.0f);
        if ((channelMask & (1u << kShaderChannelTangent)) != 0 && isFloat(kShaderChannelTangent, 4))
            data.MakeStrideIterator<Vector4f>(kShaderChannelTangent)[i] = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
        // Has to stay after the first UV set. When both sets are asked for, the value copied here
        // is the default just written above; when only the second is, it is the vertex's existing
        // first UV.
        if ((channelMask & (1u << kShaderChannelTexCoord1)) != 0 && isFloat(kShaderChannelTexCoord1, 2))
        {
            // The second set starts as a copy of the first.
            const Vector2f uv = isFloat(kShaderChannelTexCoord0, 2) ? data.MakeStrideIterator<Vector2f>(kShaderChannelTexCoord0)[i] : Vector2f(0.0f, 0.0f);
            data.MakeStrideIterator<Vector2f>(kShaderChannelTexCoord1)[i] = uv;
        }
    }
}

// ---- vertices ----

void Mesh::SetVertices(const Vector3f* vertices, size_t count)
{
    if (m_StreamCompression != 0)
        return;
    if (vertices == nullptr)
        count = 0;
    if (count > kMaxVertexCount)
    {
        ErrorString("Mesh.vertices is too large. A mesh may not have more than 65000 vertices.");
        return;
    }
    // Only a smaller count can leave indices pointing past the end, so the triangles are checked
    // just in that case. A caller that shrinks a mesh has to clear or replace its triangles first.
    const unsigned int previousCount = GetVertexCount();
    if (count < previousCount && !ValidateVertexCount((unsigned int)count))
    {
        ErrorString("Mesh.vertices is too small. The supplied vertex array has less vertices than are referenced by the triangles array.");
        return;
    }
    WaitOnRenderThreadUse();

    // The mask is taken before the resize, to tell the channels that existed from the position
    // channel this call may add. When 100 vertices grow to 120 and there are normals, only the
    // normals of 100 to 119 are set to the default.
    const unsigned int previousMask = GetAvailableChannels();
    ResizeVertices((unsigned int)count, previousMask | kVertexBit);
    const unsigned int otherChannels = previousMask & ~kVertexBit;
    if (previousCount != 0 && count > previousCount && otherChannels != 0)
        InitChannelsToDefault(previousCount, (unsigned int)count - previousCount, otherChannels);

    // Taken after the resize, which may move the vertex storage; an iterator made earlier could
    // point at the old block.
    StrideIterator<Vector3f> positions = m_VertexData.MakeStrideIterator<Vector3f>(kShaderChannelVertex);
    if (positions.GetPointer() != nullptr)
    {
        for (size_t i = 0; i < count; ++i)
            positions[i] = vertices[i];
    }
    m_VertexUploadPending = true;
    m_CollisionData.VertexDataHasChanged();
    m_CachedBonesBounds.clear_dealloc();
    NotifyObjectUsers(kDidModifyMesh);

    // Positions of the same count keep the bounds until they are recalculated.
    if (count != previousCount)
    {
        RecalculateBoundsInternal();
        NotifyBoundsChanged();
    }
}

namespace
{
template<class T>
void CopyIntoChannel(VertexData& data, ShaderChannel channel, const T* values, size_t count)
{
    StrideIterator<T> dest = data.MakeStrideIterator<T>(channel);
    for (size_t i = 0; i < count; ++i)
        dest[i] = values[i];
}
}

// Common first half of the per-vertex setters. True means the channel exists with room for one
// value per vertex, and the caller must then write it and call SetChannelsDirty. False means there
// is nothing to write: the mesh is compressed, the count was wrong, or the channel has just been
// removed.
bool Mesh::PrepareChannelWrite(ShaderChannel channel, const char* name, const void* values, size_t count)
{
    if (m_StreamCompression != 0)
        return false;
    WaitOnRenderThreadUse();
    const unsigned int bit = 1u << channel;
    // An empty or null array is a request to remove the channel. That change is complete here, so
    // it is marked and announced at once rather than by the caller.
    if (count == 0 || values == nullptr)
    {
        ResizeVertices(GetVertexCount(), GetAvailableChannels() & ~bit);
        SetChannelsDirty(bit, false);
        return false;
    }
    // Checked before the layout is touched, so a wrong count leaves the existing channel as it
    // was.
    if (count != GetVertexCount())
    {
        ErrorString(Format("Mesh.%s is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.", name));
        return false;
    }
    // Also brings a channel held in another format into the one written here.
    ResizeVertices(GetVertexCount(), GetAvailableChannels() | bit);
    return m_VertexData.GetChannelDataPtr(channel) != nullptr;
}

void Mesh::SetNormals(const Vector3f* normals, size_t count)
{
    if (!PrepareChannelWrite(kShaderChannelNormal, "normals", normals, count))
        return;
    CopyIntoChannel(m_VertexData, kShaderChannelNormal, normals, count);
    SetChannelsDirty(1u << kShaderChannelNormal, false);
}

void Mesh::SetTangents(const Vector4f* tangents, size_t count)
{
    if (!PrepareChannelWrite(kShaderChannelTangent, "tangents", tangents, count))
        return;
    CopyIntoChannel(m_VertexData, kShaderChannelTangent, tangents, count);
    SetChannelsDirty(1u << kShaderChannelTangent, false);
}

// Set 0 is reported to users as "uv" and set 1 as "uv2", which is why the name passed on does not
// match the index.
void Mesh::SetUv(int uvIndex, const Vector2f* uvs, size_t count)
{
    if (uvIndex != 0 && uvIndex != 1)
    {
        ErrorString(Format("Mesh UV set %d does not exist: a mesh has the sets 0 and 1.", uvIndex));
        return;
    }
    const ShaderChannel channel = uvIndex == 0 ? kShaderChannelTexCoord0 : kShaderChannelTexCoord1;
    if (!PrepareChannelWrite(channel, uvIndex == 0 ? "uv" : "uv2", uvs, count))
        return;
    CopyIntoChannel(m_VertexData, channel, uvs, count);
    SetChannelsDirty(1u << channel, false);
}

// Expects PrepareChannelWrite to have succeeded, so that count equals the vertex count. Because
// the whole channel is overwritten, the order flag can simply be set to what the device wants,
// with no conversion of the old colours.
void Mesh::WriteColors(const ColorRGBA32* colors, size_t count)
{
    m_ColorsInDeviceOrder = GetGraphicsCaps().needsToSwizzleVertexColors;
    StrideIterator<ColorRGBA32> dest = m_VertexData.MakeStrideIterator<ColorRGBA32>(kShaderChannelColor);
    for (size_t i = 0; i < count; ++i)
        dest[i] = m_ColorsInDeviceOrder ? SwizzleColorForPlatform(colors[i]) : colors[i];
    SetChannelsDirty(1u << kShaderChannelColor, false);
}

void Mesh::SetColors(const ColorRGBA32* colors, size_t count)
{
    if (!PrepareChannelWrite(kShaderChannelColor, "colors", colors, count))
        return;
    WriteColors(colors, count);
}

void Mesh::SetColorsConverting(const ColorRGBAf* colors, size_t count)
{
    if (!PrepareChannelWrite(kShaderChannelColor, "colors", colors, count))
        return;
    // The conversion goes through a temporary array so that both colour setters share WriteColors
    // and its handling of the device order.
    dynamic_array<ColorRGBA32> converted(count, kMemTempAlloc);
    for (size_t i = 0; i < count; ++i)
    {
        const float components[4] = { colors[i].r, colors[i].g, colors[i].b, colors[i].a };
        uint8_t bytes[4];
        // Clamps to 0..1 and rounds to the nearest byte: 0.5 gives 127.5 + 0.5 = 128, and 1.0
        // gives 255.5, cut to 255. The clamp must come first, as casting an out-of-range float to
        // a byte is undefined. With 0.0f as the first argument of std::max, a NaN also ends up as
        // 0.
        for (int k = 0; k < 4; ++k)
            bytes[k] = (uint8_t)(std::min(1.0f, std::max(0.0f, components[k])) * 255.0f + 0.5f);
        converted[i] = ColorRGBA32(bytes[0], bytes[1], bytes[2], bytes[3]);
    }
    WriteColors(converted.data(), count);
}

// ---- skin ----

bool Mesh::SetBoneWeights(const BoneInfluence* influences, size_t count)
{
    WaitOnRenderThreadUse();
    ClearSkinCache();
    if (influences == nullptr)
        count = 0;
    if (count != 0 && count != GetVertexCount())
    {
        ErrorString("Mesh.boneWeights is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.");
        return false;
    }
    for (size_t v = 0; v < count; ++v)
    {
        for (int k = 0; k < 4; ++k)
        {
            if (influences[v].boneIndex[k] < 0)
            {
                ErrorString(Format("Mesh.boneWeights[%u] names bone %d; bone indices cannot be negative.", (unsigned int)v, (int)influences[v].boneIndex[k]));
                return false;
            }
        }
    }
    if (count != 0)
    {
        m_Skin.assign(influences, influences + count);
        NotifyObjectUsers(kDidModifyMesh);
    }
    else
        m_Skin.clear_dealloc();
    // Gaining or losing bone weights switches between one stream and the hot/cold split.
    ResizeVertices(GetVertexCount(), GetAvailableChannels());
    SwizzleVertexColorsIfNeeded();
    return true;
}

// A null pointer becomes the empty range, which clears the bind poses.
void Mesh::SetBindposes(const Matrix4x4f* bindPoses, size_t count)
{
    if (bindPoses == nullptr)
        count = 0;
    m_BindPose.assign(bindPoses, bindPoses + count);
}

// Exchanges rather than copies: afterwards the caller's object holds the mesh's previous shapes.
// The swap must come before the format update, which looks at the new shapes to choose the
// streams.
void Mesh::SwapBlendShapeData(BlendShapeData& shapes)
{
    WaitOnRenderThreadUse();
    m_Shapes.swap(shapes);
    // Blend shapes choose the hot/cold streams as bone weights do.
    UpdateVertexFormat();
    NotifyObjectUsers(kDidModifyMesh);
}

// ---- indices and submeshes ----

bool Mesh::SetIndices(const uint16_t* indices, unsigned int count, unsigned int submesh, GfxPrimitiveType topology)
{
    // Both overloads share one path. The flag is the only record of the element width once the
    // pointer has become void, so it has to match the array type.
    return SetIndicesComplex(indices, count, submesh, topology, kIndicesDefaultOptions | k16BitIndices);
}

bool Mesh::SetIndices(const uint32_t* indices, unsigned int count, unsigned int submesh, GfxPrimitiveType topology)
{
    return SetIndicesComplex(indices, count, submesh, topology, kIndicesDefaultOptions);
}

// Checks all arguments before changing anything, so a false result leaves the indices and
// submeshes as they were. When room is only reserved, the pointer and the index values are not
// looked at.
bool Mesh::SetIndicesComplex(const void* indices, unsigned int count, unsigned int submesh, GfxPrimitiveType topology, int options)
{
    WaitOnRenderThreadUse();
    const bool onlyReserve = (options & kOnlyReserveIndices) != 0;
    if (indices == nullptr && count != 0 && !onlyReserve)
    {
        ErrorString("failed setting triangles. triangles is NULL");
        return false;
    }
    if (submesh >= GetSubMeshCount())
    {
        ErrorString("Failed setting triangles. Submesh index is out of bounds.");
        return false;
    }
    // The unsigned cast makes a negative value very large, so a single comparison rejects both
    // ends of the range.
    if ((unsigned int)topology >= (unsigned int)kPrimitiveTypeCount)
    {
        ErrorString(Format("Failed setting triangles. Topology %d is not a primitive type.", (int)topology));
        return false;
    }
    if (topology == kPrimitiveTriangles && count % 3 != 0)
    {
        ErrorString("Failed setting triangles. The number of supplied triangle indices must be a multiple of 3.");
        return false;
    }
    if (!onlyReserve)
    {
        const bool valid = (options & k16BitIndices) != 0
            ? IndicesBelow(static_cast<const uint16_t*>(indices), count, GetVertexCount())
            : IndicesBelow(static_cast<const uint32_t*>(indices), count, GetVertexCount());
        if (!valid)
        {
            ErrorString("Failed setting triangles. Some indices are referencing out of bounds vertices.");
            return false;
        }
    }

    SetIndexData(submesh, count, indices, topology, options);
    SubMesh& target = m_SubMeshes[submesh];
    // Without a computed range the submesh is described by the whole mesh: all its vertices and
    // the mesh bounds. That is wider than needed but spares a pass over the indices.
    if ((options & kDontComputeSubMeshRange) != 0)
    {
        target.firstVertex = 0;
        target.vertexCount = GetVertexCount();
        target.localAABB = m_LocalAABB;
    }
    else
    {
        // Both calls read the indices back from the buffer, so they have to follow SetIndexData.
        UpdateSubMeshVertexRange(submesh);
        RecalculateSubmeshBoundsInternal(submesh);
        NotifyBoundsChanged();
    }
    SetChannelsDirty(0, true);
    return true;
}

// Resizes one submesh's range inside the shared index buffer and moves the later ones along. With
// submeshes of 6 and 3 indices, giving the first 9 inserts 6 bytes at offset 12, and the second
// then starts at byte 18 instead of 12. Indices are stored as 16 bits, hence the factor of 2
// throughout.
void Mesh::SetIndexData(unsigned int submesh, unsigned int count, const void* indices, GfxPrimitiveType topology, int options)
{
    if (submesh >= GetSubMeshCount())
        return;
    SubMesh& target = m_SubMeshes[submesh];
    const size_t first = target.firstByte;
    const size_t oldBytes = (size_t)target.indexCount * 2;
    const size_t newBytes = (size_t)count * 2;
    // A range past the buffer (its CPU copy was released) is given back its room first.
    if (first + oldBytes > m_IndexBuffer.size())
        m_IndexBuffer.resize(first + oldBytes, 0);
    // Both branches work within or at the end of this submesh's old range, so the bytes of later
    // submeshes are moved but not altered. What remains in the range itself is overwritten below,
    // unless room is only being reserved.
    if (newBytes <= oldBytes)
        m_IndexBuffer.erase(m_IndexBuffer.begin() + (ptrdiff_t)first, m_IndexBuffer.begin() + (ptrdiff_t)(first + oldBytes - newBytes));
    else
        m_IndexBuffer.insert(m_IndexBuffer.begin() + (ptrdiff_t)(first + oldBytes), newBytes - oldBytes, 0);

    target.indexCount = count;
    target.topology = topology;
    // Each start is derived from the submesh before it, so the loop must run upwards and after the
    // new indexCount is stored. It also keeps the ranges packed without gaps.
    for (size_t i = (size_t)submesh + 1; i < m_SubMeshes.size(); ++i)
        m_SubMeshes[i].firstByte = m_SubMeshes[i - 1].firstByte + m_SubMeshes[i - 1].indexCount * 2;

    if ((options & kOnlyReserveIndices) != 0 || count == 0)
        return;
    uint8_t* dest = m_IndexBuffer.data() + first;
    // 16-bit input is copied as it is. Wide indices are narrowed one by one, which loses nothing
    // for values already checked against a vertex count of at most 65000. The copy through memcpy
    // avoids writing a uint16_t through a byte pointer.
    if ((options & k16BitIndices) != 0)
        memcpy(dest, indices, newBytes);
    else
    {
        const uint32_t* wide = static_cast<const uint32_t*>(indices);
        for (unsigned int i = 0; i < count; ++i)
        {
            const uint16_t narrow = (uint16_t)wide[i];
            memcpy(dest + i * 2, &narrow, 2);
        }
    }
}

void Mesh::SetSubMeshCount(unsigned int count)
{
    WaitOnRenderThreadUse();
    const size_t current = m_SubMeshes.size();
    // Changed indices are sent again (no indices at all delete the device buffer) though the
    // users are not told.
    if (count == 0)
    {
        m_IndexBuffer.clear();
        m_SubMeshes.clear();
        m_IndexUploadPending = true;
        return;
    }
    // The buffer is cut where the first dropped submesh begins: with starts at 0, 12 and 18, a
    // count of 2 leaves 18 bytes. The start has to be read before the submesh list is shortened.
    if (count < current)
    {
        m_IndexBuffer.resize(m_SubMeshes[count].firstByte, 0);
        m_SubMeshes.resize(count);
        m_IndexUploadPending = true;
        return;
    }
    if (count == current)
        return;
    // Added submeshes are empty and all start at the end of the buffer, so the index bytes stay
    // the same and no index upload is needed.
    SubMesh added;
    added.firstByte = (uint32_t)m_IndexBuffer.size();
    m_SubMeshes.resize(count, added);
    RecalculateBoundsInternal();
    NotifyBoundsChanged();
}

// ---- bounds ----

void Mesh::SetBounds(const AABB& bounds)
{
    m_LocalAABB = bounds;
    NotifyBoundsChanged();
}

void Mesh::SetBounds(unsigned int submesh, const AABB& bounds)
{
    if (submesh >= GetSubMeshCount())
    {
        ErrorString("Failed setting bounds. Submesh index is out of bounds.");
        return;
    }
    m_SubMeshes[submesh].localAABB = bounds;
    NotifyBoundsChanged();
}

void Mesh::RecalculateBounds()
{
    RecalculateBoundsInternal();
    NotifyBoundsChanged();
}

void Mesh::RecalculateSubmeshBounds(unsigned int submesh)
{
    if (submesh >= GetSubMeshCount())
    {
        ErrorString("Failed recalculating bounds. Submesh index is out of bounds.");
        return;
    }
    RecalculateSubmeshBoundsInternal(submesh);
    NotifyBoundsChanged();
}

// Computes the mesh box and then each submesh box, without telling anyone, so callers can finish
// other work before they notify. Submesh bounds that were set by hand are overwritten too.
void Mesh::RecalculateBoundsInternal()
{
    dynamic_array<Vector3f> scratch(kMemTempAlloc);
    const StrideIterator<Vector3f> positions = GetFloatPositions(scratch);
    const unsigned int vertexCount = GetVertexCount();
    MinMaxAABB box;
    if (positions.GetPointer() != nullptr)
    {
        for (unsigned int i = 0; i < vertexCount; ++i)
            box.Encapsulate(positions[i]);
        // Blend shapes may move vertices outside the rest pose.
        for (const BlendShapeVertex& shaped : m_Shapes.vertices)
        {
            if (shaped.index < vertexCount)
                box.Encapsulate(positions[shaped.index] + shaped.vertex);
        }
    }
    // The box stays invalid if no point was added, as in a mesh without vertices. Zero bounds are
    // stored then, not the inverted limits of an empty box.
    if (box.IsValid())
        m_LocalAABB = AABB(box.GetCenter(), box.GetExtent());
    else
        m_LocalAABB = AABB::zero;
    for (unsigned int submesh = 0; submesh < GetSubMeshCount(); ++submesh)
        RecalculateSubmeshBoundsInternal(submesh);
}

// Covers only the vertices that the submesh's indices name, in their rest position. The submesh
// number is not checked here, so callers must pass one below GetSubMeshCount().
void Mesh::RecalculateSubmeshBoundsInternal(unsigned int submesh)
{
    dynamic_array<Vector3f> scratch(kMemTempAlloc);
    const StrideIterator<Vector3f> positions = GetFloatPositions(scratch);
    const unsigned int vertexCount = GetVertexCount();
    const uint16_t* indices = nullptr;
    uint32_t count = 0;
    MinMaxAABB box;
    if (positions.GetPointer() != nullptr && GetSubMeshIndices(submesh, indices, count))
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            // Indices past the last vertex are skipped, because this also runs while loaded data
            // is being repaired and must not read beyond the positions.
            if (indices[i] < vertexCount)
                box.Encapsulate(positions[indices[i]]);
        }
    }
    m_SubMeshes[submesh].localAABB = box.IsValid() ? AABB(box.GetCenter(), box.GetExtent()) : AABB::zero;
}

// Adds the normal channel if it is missing and fills it from the triangles. A mesh without
// vertices gets no new channel, but its users are still told.
void Mesh::RecalculateNormals()
{
    if (m_StreamCompression != 0)
        return;
    WaitOnRenderThreadUse();
    PROFILER_AUTO(gMeshRecalculateNormalsProfile, this);
    const unsigned int vertexCount = GetVertexCount();
    if (vertexCount != 0)
    {
        // The channel is added before either iterator is made, since the resize may move the
        // positions as well.
        ResizeVertices(vertexCount, GetAvailableChannels() | (1u << kShaderChannelNormal));
        TemporaryIndexContainer triangles(kMemTempAlloc);
        GetTriangles(triangles);
        dynamic_array<Vector3f> scratch(kMemTempAlloc);
        const StrideIterator<Vector3f> positions = GetFloatPositions(scratch);
        StrideIterator<Vector3f> normals = m_VertexData.MakeStrideIterator<Vector3f>(kShaderChannelNormal);
        if (positions.GetPointer() != nullptr && normals.GetPointer() != nullptr)
            CalculateNormals(positions, triangles.data(), vertexCount, (unsigned int)(triangles.size() / 3), normals);
    }
    m_VertexUploadPending = true;
    NotifyObjectUsers(kDidModifyMesh);
}

// ---- clearing ----

void Mesh::Clear(bool keepVertexLayout)
{
    WaitOnRenderThreadUse();
    const unsigned int previousMask = GetAvailableChannels();
    m_SubMeshes.clear();
    m_SubMeshes.push_back(SubMesh());
    ClearBlendShapes(m_Shapes);
    m_IndexBuffer.clear();
    if (GetVertexCount() != 0)
    {
        // The current layouts are passed explicitly. The shorter overload would choose them anew,
        // and with the blend shapes already cleared it could pick different streams.
        if (keepVertexLayout)
            ResizeVertices(0, previousMask, m_VertexData.GetStreamsLayout(), m_VertexData.GetChannelsLayout());
        else
        {
            VertexData empty;
            swap(m_VertexData, empty);
        }
    }
    m_Skin.clear_dealloc();
    m_ColorsInDeviceOrder = false;
    ClearSkinCache();
    // The mask from before the clearing is used, so that removed positions still count as a
    // change; the present mask may be empty by now.
    SetChannelsDirty(previousMask, true);
}

// ---- reading ----

void Mesh::CheckReadGeometry()
{
    ClearSkinCache();
    m_VertexUploadPending = true;
    m_IndexUploadPending = true;

    const unsigned int vertexCount = GetVertexCount();
    const bool hasPositions = m_VertexData.GetDataPtr() != nullptr;
    std::string problem;
    if (m_IndexBuffer.size() % 2 != 0)
        problem = Format("its index buffer holds an odd %u bytes", (unsigned int)m_IndexBuffer.size());
    for (size_t s = 0; s < m_SubMeshes.size() && problem.empty(); ++s)
    {
        const SubMesh& submesh = m_SubMeshes[s];
        const uint16_t* indices = nullptr;
        uint32_t count = 0;
        // The order of the three tests matters: the index pointer and count are filled in by
        // GetSubMeshIndices, so the values can be examined only after it has succeeded. A submesh
        // with no indices is accepted even without positions.
        if ((unsigned int)submesh.topology >= (unsigned int)kPrimitiveTypeCount)
            problem = Format("submesh %u has no known topology", (unsigned int)s);
        else if (!GetSubMeshIndices((unsigned int)s, indices, count))
            problem = Format("submesh %u lies outside the index buffer", (unsigned int)s);
        else if (count != 0 && (!hasPositions || !IndicesBelow(indices, count, vertexCount)))
            problem = Format("submesh %u references vertices the mesh does not have", (unsigned int)s);
    }
    // A skin is either absent or has exactly one entry per vertex, the same rule that
    // ResizeVertices keeps.
    if (problem.empty() && !m_Skin.empty() && m_Skin.size() != vertexCount)
        problem = Format("it has %u bone weights for %u vertices", (unsigned int)m_Skin.size(), vertexCount);
    // Skinning reads the bone matrix a vertex names: an index below zero would read before them.
    for (size_t v = 0; v < m_Skin.size() && problem.empty(); ++v)
    {
        for (int k = 0; k < 4; ++k)
        {
            if (m_Skin[v].boneIndex[k] < 0)
            {
                problem = Format("vertex %u names bone %d", (unsigned int)v, (int)m_Skin[v].boneIndex[k]);
                break;
            }
        }
    }
    for (const BlendShapeVertex& shaped : m_Shapes.vertices)
    {
        if (!problem.empty())
            break;
        if (shaped.index >= vertexCount)
            problem = Format("a blend shape moves vertex %u of %u", shaped.index, vertexCount);
    }
    if (problem.empty() && m_Shapes.fullWeights.size() != m_Shapes.shapes.size())
        problem = Format("it has %u blend shape full weights for %u frames", (unsigned int)m_Shapes.fullWeights.size(), (unsigned int)m_Shapes.shapes.size());
    for (const BlendShape& shape : m_Shapes.shapes)
    {
        if (!problem.empty())
            break;
        // Added in 64 bits, because a 32-bit sum could wrap: 4294967295 + 2 would come out as 1
        // and pass.
        if ((uint64_t)shape.firstVertex + shape.vertexCount > m_Shapes.vertices.size())
            problem = "a blend shape frame lies outside the blend shape vertices";
    }
    for (const BlendShapeChannel& channel : m_Shapes.channels)
    {
        if (!problem.empty())
            break;
        // Negative values are rejected before the casts. A frameIndex of -1 with a frameCount of 2
        // would otherwise wrap around to a sum of 1 and look valid.
        if (channel.frameIndex < 0 || channel.frameCount < 0 || (uint64_t)channel.frameIndex + (uint64_t)channel.frameCount > m_Shapes.shapes.size())
            problem = "a blend shape channel lies outside the blend shape frames";
    }
    if (problem.empty())
        return;

    ErrorString(Format("The mesh '%s' is refused: %s.", GetName(), problem.c_str()));
    DropReadGeometry();
}

// Empties the geometry down to a state that passes the checks again: one submesh without indices,
// no vertices, skin or shapes, and zero bounds. Keeping some parts would not do, as each refers to
// the others by index.
void Mesh::DropReadGeometry()
{
    ClearSkinCache();
    m_SubMeshes.clear();
    m_SubMeshes.push_back(SubMesh());
    m_IndexBuffer.clear();
    m_Skin.clear_dealloc();
    ClearBlendShapes(m_Shapes);
    VertexData empty;
    swap(m_VertexData, empty);
    m_LocalAABB = AABB::zero;
}

IMPLEMENT_CLASS(Mesh)

// Meshes are stored in the machine's byte order only: the byte-swapping writer keeps Object's
// empty entry.
void Mesh::VirtualRedirectTransfer(StreamedBinaryWrite<false>& transfer) { Transfer(transfer); }
void Mesh::VirtualRedirectTransfer(StreamedBinaryWrite<true>& transfer) { Object::VirtualRedirectTransfer(transfer); }
void Mesh::VirtualRedirectTransfer(StreamedBinaryRead<false>& transfer)
{
    ObjectAllocationRootScope root(this);
    Transfer(transfer);
}
void Mesh::VirtualRedirectTransfer(StreamedBinaryRead<true>& transfer)
{
    ObjectAllocationRootScope root(this);
    Transfer(transfer);
}
// This transfer needs a root node around the fields, named "Base" and carrying the class name, so
// BeginTransfer and EndTransfer have to stay paired around the call.
void Mesh::VirtualRedirectTransfer(ProxyTransfer& transfer)
{
    transfer.BeginTransfer("Base", Mesh::GetClassStringStatic(), nullptr, kNoTransferFlags);
    Transfer(transfer);
    transfer.EndTransfer();
}
void Mesh::VirtualRedirectTransfer(SafeBinaryRead& transfer) { TransferObjectWithSafeBinaryRead(*this, transfer, Mesh::GetClassStringStatic()); }
void Mesh::VirtualRedirectTransfer(RemapPPtrTransfer& transfer) { Transfer(transfer); }

IMPLEMENT_REGISTER_CLASS(Mesh, nullptr, nullptr, nullptr)
