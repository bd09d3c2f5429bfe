// Mesh: the engine's geometry asset (class ID 43, derived from NamedObject): vertex channels in
// a VertexData block, one buffer of 16-bit indices cut into submeshes, bone weights, bind poses
// and blend shapes, with its editing operations, queries, skin caches, device buffer and stored
// form (raw, or compressed at one of three levels).
#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Camera/IntermediateUsers.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Containers/stl_allocator.h"
#include "Runtime/Dynamics/CollisionMeshData.h"
#include "Runtime/Filters/Mesh/BlendShapeData.h"
#include "Runtime/Filters/Mesh/BoneInfluence.h"
#include "Runtime/Filters/Mesh/CompressedMesh.h"
#include "Runtime/Filters/Mesh/VertexData.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Utilities/UniqueIDGenerator.h"

class MessageIdentifier;
class SafeBinaryRead;
class VBO;
struct IndexBufferData;
struct VertexBufferData;

// One submesh: a range of the index buffer with its topology, the vertex range its indices use
// and the bounds of those vertices.
struct SubMesh
{
    uint32_t firstByte = 0;
    uint32_t indexCount = 0;
    GfxPrimitiveType topology = kPrimitiveTriangles;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    AABB localAABB = AABB::zero;

    static const char* GetTypeString() { return "SubMesh"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        if (VertexData::ReadsOlderLayout(transfer.GetFlags()))
        {
            TransferOlderLayout(transfer);
            return;
        }
        transfer.SetVersion(2);
        transfer.Transfer(firstByte, "firstByte");
        transfer.Transfer(indexCount, "indexCount");
        if (transfer.IsOldVersion(1))
        {
            // The first version stored a strip flag where the topology stands now.
            uint32_t isTriStrip = 0;
            transfer.Transfer(isTriStrip, "isTriStrip");
            topology = isTriStrip != 0 ? kPrimitiveTriangleStrip : kPrimitiveTriangles;
        }
        else
        {
            int32_t storedTopology = (int32_t)topology;
            transfer.Transfer(storedTopology, "topology");
            // An unknown value is kept as the count, which no draw or query accepts.
            topology = (storedTopology >= 0 && storedTopology < kPrimitiveTypeCount) ? (GfxPrimitiveType)storedTopology : kPrimitiveTypeCount;
        }
        transfer.Transfer(firstVertex, "firstVertex");
        transfer.Transfer(vertexCount, "vertexCount");
        transfer.Transfer(localAABB, "localAABB");
    }

    // The older fixed layout of 48 bytes: a strip flag for the topology and a triangle count
    // that is read and dropped.
    template<class TransferFunction>
    void TransferOlderLayout(TransferFunction& transfer)
    {
        transfer.Transfer(firstByte, "firstByte");
        transfer.Transfer(indexCount, "indexCount");
        uint32_t isTriStrip = topology == kPrimitiveTriangleStrip ? 1 : 0;
        transfer.Transfer(isTriStrip, "isTriStrip");
        uint32_t triangleCount = isTriStrip != 0 ? (indexCount > 2 ? indexCount - 2 : 0) : indexCount / 3;
        transfer.Transfer(triangleCount, "triangleCount");
        if (transfer.IsReading())
            topology = isTriStrip != 0 ? kPrimitiveTriangleStrip : kPrimitiveTriangles;
        transfer.Transfer(firstVertex, "firstVertex");
        transfer.Transfer(vertexCount, "vertexCount");
        transfer.Transfer(localAABB, "localAABB");
    }
};

class Mesh : public NamedObject
{
    REGISTER_DERIVED_CLASS(Mesh, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    typedef std::vector<SubMesh, stl_allocator<SubMesh, kMemGeometryId> > SubMeshContainer;
    typedef std::vector<uint8_t, stl_allocator<uint8_t, kMemVertexDataId, 16> > IndexContainer;
    typedef dynamic_array<BoneInfluence, 16> BoneInfluenceContainer;
    typedef dynamic_array<TwoBoneInfluence, 16> TwoBoneInfluenceContainer;
    typedef dynamic_array<int32_t> OneBoneInfluenceContainer;
    typedef dynamic_array<Matrix4x4f> MatrixContainer;
    typedef dynamic_array<uint32_t> BoneNameHashContainer;
    typedef dynamic_array<MinMaxAABB> BonesBoundsContainer;
    typedef dynamic_array<uint32_t> TemporaryIndexContainer;
    typedef List<Object> MeshUserList;

    // Option bits of SetIndicesComplex and SetIndexData.
    enum
    {
        k16BitIndices = 1,
        // Passed by SetIndices and other callers; changes nothing here.
        kIndicesDefaultOptions = 4,
        // Only make room: the caller writes the indices into the buffer afterwards.
        kOnlyReserveIndices = 8,
        // The submesh spans every vertex and the mesh's bounds.
        kDontComputeSubMeshRange = 16
    };

    // Indices are 16-bit: 65536 vertices is one more than they can reach.
    enum { kMaxVertexCount = 65535 };

    Mesh(MemLabelId label, ObjectCreationMode mode);
    ~Mesh() override;

    bool MainThreadCleanup() override;
    // On the loading thread: cooks the collision meshes the stored usage flags ask for.
    void AwakeFromLoadThreaded() override;
    // Uploads the mesh and, for a mesh scripts may not read, releases its CPU copies.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override {}
    // The collection of unused assets does not follow references out of a mesh.
    bool ShouldIgnoreInGarbageDependencyTracking() override { return true; }
    size_t GetRuntimeMemorySize() const override;

    // ---- editing (main thread) ----
    void SetVertices(const Vector3f* vertices, size_t count);
    void SetNormals(const Vector3f* normals, size_t count);
    void SetTangents(const Vector4f* tangents, size_t count);
    // Set 0 is TEXCOORD, set 1 TEXCOORD1.
    void SetUv(int uvIndex, const Vector2f* uvs, size_t count);
    void SetColors(const ColorRGBA32* colors, size_t count);
    void SetColorsConverting(const ColorRGBAf* colors, size_t count);
    bool SetBoneWeights(const BoneInfluence* influences, size_t count);
    void SetBindposes(const Matrix4x4f* bindPoses, size_t count);
    bool SetIndices(const uint16_t* indices, unsigned int count, unsigned int submesh, GfxPrimitiveType topology);
    bool SetIndices(const uint32_t* indices, unsigned int count, unsigned int submesh, GfxPrimitiveType topology);
    bool SetIndicesComplex(const void* indices, unsigned int count, unsigned int submesh, GfxPrimitiveType topology, int options);
    // Stores indices without checks, bounds or messages.
    void SetIndexData(unsigned int submesh, unsigned int count, const void* indices, GfxPrimitiveType topology, int options);
    void SetSubMeshCount(unsigned int count);
    void SetBounds(const AABB& bounds);
    void SetBounds(unsigned int submesh, const AABB& bounds);
    void RecalculateBounds();
    void RecalculateSubmeshBounds(unsigned int submesh);
    void RecalculateNormals();
    void Clear(bool keepVertexLayout);
    void FormatVertices(unsigned int channelMask);
    void UpdateVertexFormat();
    void InitChannelsToDefault(unsigned int firstVertex, unsigned int count, unsigned int channelMask);
    void SwapBlendShapeData(BlendShapeData& shapes);
    // This mesh becomes the source with positions, normals and tangents transformed; the
    // bounds are copied as they are.
    void CopyTransformed(const Mesh& source, const Matrix4x4f& matrix);
    // This mesh draws the source's index buffer and submeshes, with colours in the source's order.
    void CopyIndicesAndSubMeshes(const Mesh& source);
    void MarkDynamic() { m_DynamicBuffers = true; }
    void SetChannelsDirty(unsigned int changedChannels, bool indicesChanged);
    void NotifyObjectUsers(const MessageIdentifier& message);

    // Changes channels or count with the given layouts (or the ones chosen now); returns the
    // channels it added. Does nothing when the data already has the count, mask and layouts.
    unsigned int ResizeVertices(unsigned int count, unsigned int channelMask, const VertexStreamsLayout& streams, const VertexChannelsLayout& channels);
    unsigned int ResizeVertices(unsigned int count, unsigned int channelMask);
    // Hot/cold streams for skinned and blend-shaped meshes, else one stream.
    const VertexStreamsLayout& GetStreamsLayout() const;
    const VertexChannelsLayout& GetChannelsLayout() const;
    void SwizzleVertexColorsIfNeeded();

    // The owner's own copy of the mesh, made on first use.
    static Mesh* GetInstantiatedMesh(Mesh* mesh, Object& owner);

    // ---- queries (no waiting, no messages) ----
    unsigned int GetAvailableChannels() const { return m_VertexData.GetChannelMask(); }
    unsigned int GetAvailableChannelsForRendering() const { return m_VertexData.GetChannelMask(); }
    unsigned int GetVertexCount() const { return m_VertexData.GetVertexCount(); }
    const VertexData& GetVertexData() const { return m_VertexData; }
    VertexData& GetVertexData() { return m_VertexData; }

    unsigned int GetSubMeshCount() const { return (unsigned int)m_SubMeshes.size(); }
    const SubMesh& GetSubMeshFast(unsigned int index) const { return m_SubMeshes[index]; }
    void SetSubMeshes(const SubMeshContainer& subMeshes) { m_SubMeshes = subMeshes; }
    unsigned int GetTotalndexCount() const { return (unsigned int)(m_IndexBuffer.size() / 2); }
    const IndexContainer& GetIndexBuffer() const { return m_IndexBuffer; }
    // Null when the buffer is empty or the submesh does not lie inside it.
    const uint16_t* GetSubMeshBuffer16(unsigned int submesh) const;
    unsigned int GetPrimitiveCount() const;
    unsigned int CalculateTriangleCount() const;
    bool IsSuitableSizeForDynamicBatching() const;

    void GetIndices(TemporaryIndexContainer& indices, unsigned int submesh) const;
    void GetStrips(TemporaryIndexContainer& indices, unsigned int submesh) const;
    void GetTriangles(TemporaryIndexContainer& triangles, unsigned int submesh) const;
    void GetTriangles(TemporaryIndexContainer& triangles) const;
    void AppendTriangles(TemporaryIndexContainer& triangles, unsigned int submesh) const;
    bool ExtractTriangle(uint32_t triangle, uint32_t* indices) const;

    // The channels as floats, whatever format they are held in; the destination holds one
    // element per vertex. A missing channel leaves it untouched.
    void ExtractVertexArray(Vector3f* destination) const;
    void ExtractNormalArray(Vector3f* destination) const;
    void ExtractUvArray(int uvIndex, Vector2f* destination) const;
    void ExtractTangentArray(Vector4f* destination) const;
    void ExtractColorArray(ColorRGBA32* destination) const;
    void ExtractColorArrayConverting(ColorRGBAf* destination) const;

    // Whether every given index (or, with none, every index of the buffer) is below the count.
    bool ValidateVertexCount(unsigned int vertexCount, const uint32_t* indices = nullptr, size_t indexCount = 0) const;
    void UpdateSubMeshVertexRange(unsigned int submesh);
    void ByteSwapIndices();

    int GetMaxBoneIndex();
    // BoneInfluence, TwoBoneInfluence or one bone index per vertex for 4, 2 or 1 bones; null
    // without a skin or for any other count.
    const void* GetSkinInfluence(int bonesPerVertex);
    const BonesBoundsContainer& GetCachedBonesBounds();
    const BoneInfluenceContainer& GetSkin() const { return m_Skin; }
    const MatrixContainer& GetBindposes() const { return m_BindPose; }
    const BlendShapeData& GetBlendShapeData() const { return m_Shapes; }
    bool HasBlendShapes() const { return !m_Shapes.channels.empty(); }

    bool CanAccessFromScript() const { return m_IsReadable; }
    bool GetIsReadable() const { return m_IsReadable; }
    uint8_t GetMeshCompression() const { return m_MeshCompression; }
    void SetMeshCompression(uint8_t level) { m_MeshCompression = level; }
    // The channel layout the stored asset asks for: 0 default, 1 compressed, 2 aggressive.
    uint8_t GetStreamCompression() const { return m_StreamCompression; }
    void SetStreamCompression(uint8_t compression) { m_StreamCompression = compression; }
    const AABB& GetBounds() const { return m_LocalAABB; }
    const AABB& GetBounds(unsigned int submesh) const { return m_SubMeshes[submesh].localAABB; }
    uint32_t GetMeshIDSmall() const { return m_SmallMeshID; }
    int GetInstanceOwnerID() const { return m_InstanceOwnerID; }
    bool GetColorsInDeviceOrder() const { return m_ColorsInDeviceOrder; }
    bool GetVertexUploadPending() const { return m_VertexUploadPending; }
    bool GetIndexUploadPending() const { return m_IndexUploadPending; }

    NxTriangleMesh* GetSharedNxMesh() { return m_CollisionData.GetSharedNxMesh(*this); }
    NxConvexMesh* GetSharedNxConvexMesh() { return m_CollisionData.GetSharedNxConvexMesh(*this); }
    void RebuildCollisionTriangles() { m_CollisionData.VertexDataHasChanged(); }
    // The geometry changed after the shared collision meshes were cooked: colliders cook their own.
    bool IsCollisionMeshDirty() const { return m_CollisionData.IsDirty(); }

    // Users (renderers, colliders, particle systems) own their nodes; the mesh sends them its
    // messages and unlinks what is left when it is destroyed.
    void AddObjectUser(ListNode<Object>& node) { m_MeshUsers.push_back(node); }
    IntermediateUsers& GetIntermediateUsers() { return m_IntermediateRendererUsers; }

    // A draw or skinning job gave this mesh's CPU data to the render thread: every later change
    // waits until the render thread has passed the fence.
    void SetRenderThreadFence(uint32_t fence);
    void WaitOnRenderThreadUse();

    // ---- device buffer ----
    // The buffer to draw with, holding at least the channels of the mask (positions when the
    // mask is 0), created or refreshed as needed; null for a mesh without indices.
    VBO* GetSharedVBO(unsigned int channelMask);
    // Creates the buffer when missing and uploads what is pending.
    void CreateSharedVBO(unsigned int channelMask);
    // Uploads the mesh into a buffer someone else owns; false without indices.
    bool CopyToVBO(unsigned int channelMask, VBO& vbo);
    // Adds the wanted channels the buffer can be given (a white COLOR) and describes the
    // vertices; TEXCOORD1 reads TEXCOORD when the mesh has only the first set.
    void GetVertexBufferData(VertexBufferData& buffer, unsigned int wantedChannels);
    void InitVertexBufferData(unsigned int wantedChannels);
    void GetIndexBufferData(IndexBufferData& buffer) const;
    // Lays the data out for the device, uploads it and, when the mesh is not readable, releases
    // the CPU copies the device holds.
    void UploadMeshData(bool markNoLongerReadable);
    // The device is about to release every resource, and has made them again.
    void UnloadVBOFromGfxDevice();
    void ReloadVBOToGfxDevice();
    VBO* GetSharedVBOIfCreated() const { return m_SharedVBO; }
    uint32_t GetVBOChannels() const { return m_VBOChannels; }
    void SetExcludeFromVBOStats(bool exclude) { m_ExcludeFromVBOStats = exclude; }

    // Stored settings of the asset.
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    bool GetKeepVertices() const { return m_KeepVertices; }
    void SetKeepVertices(bool keep) { m_KeepVertices = keep; }
    bool GetKeepIndices() const { return m_KeepIndices; }
    void SetKeepIndices(bool keep) { m_KeepIndices = keep; }
    int32_t GetMeshUsageFlags() const { return m_MeshUsageFlags; }
    void SetMeshUsageFlags(int32_t flags) { m_MeshUsageFlags = flags; }
    uint32_t GetRootBoneNameHash() const { return m_RootBoneNameHash; }
    void SetRootBoneNameHash(uint32_t hash) { m_RootBoneNameHash = hash; }
    const BoneNameHashContainer& GetBoneNameHashes() const { return m_BoneNameHashes; }
    void SetBoneNameHashes(const uint32_t* hashes, size_t count) { m_BoneNameHashes.assign(hashes, hashes + count); }

    // ---- conversions of older stored layouts ----
    void DestripifyIndices();
    void DestripifySubmeshOnTransferInternal();

    static UniqueIDGenerator s_MeshIDGenerator;

private:
    friend class CompressedMesh;

    void ClearSkinCache();
    void NotifyBoundsChanged();
    void RecalculateBoundsInternal();
    void RecalculateSubmeshBoundsInternal(unsigned int submesh);
    // Shared start of the channel setters: false when nothing is to be written.
    bool PrepareChannelWrite(ShaderChannel channel, const char* name, const void* values, size_t count);
    void WriteColors(const ColorRGBA32* colors, size_t count);
    // The positions as Vector3f: the channel itself when it holds floats, else a converted copy
    // in scratch. A null iterator without positions.
    StrideIterator<Vector3f> GetFloatPositions(dynamic_array<Vector3f>& scratch) const;
    void ExtractChannelAsFloats(ShaderChannel channel, unsigned int dimension, float* destination) const;
    // The range of the submesh's indices inside the buffer; false when it does not lie inside.
    bool GetSubMeshIndices(unsigned int submesh, const uint16_t*& indices, uint32_t& count) const;
    void ExchangeColorRedAndBlue();
    // After reading: geometry whose indices, skin or blend shapes do not fit its vertices is
    // refused (logged), leaving an empty mesh.
    void CheckReadGeometry();
    // Empties what a read gave the mesh: submeshes, indices, skin, blend shapes, vertices.
    void DropReadGeometry();
    // Gives the device buffer back (after the render thread is done with it); the next buffer
    // starts from nothing uploaded.
    void DeleteSharedVBO();

    // The geometry fields as stored raw: the index buffer (padded to four inside its field), the
    // skin and the vertex data.
    template<class TransferFunction>
    static void TransferRawGeometry(TransferFunction& transfer, IndexContainer& indices, BoneInfluenceContainer& skin, VertexData& vertices);
    // Decompresses a compressed record that the read found; false when it was refused.
    template<class TransferFunction>
    bool DecompressReadRecord(TransferFunction& transfer, const CompressedMesh& record);
    // The fixed layout of files of one older engine version (transfer flag 128); defined beside
    // the other conversions of older layouts for the transfer functions Mesh redirects to.
    template<class TransferFunction>
    void TransferOlderLayout(TransferFunction& transfer);
    // The tolerant reader's side of stored versions 1 to 7: positions, coordinates, normals,
    // tangents and colours in arrays of their own (version 5 and lower), read where the vertex
    // block stands now; and, after the last field, level-of-detail records, submesh vertex ranges,
    // tangent records and strips. The strips are converted for every version when alwaysDestripify.
    void ReadPerChannelVertices(SafeBinaryRead& transfer);
    void ConvertStoredVersion(SafeBinaryRead& transfer, bool alwaysDestripify);
    // Vertex range and bounds of every submesh from the indices it names.
    void RecalculateSubMeshVertexRanges();

    VertexData m_VertexData;
    uint8_t m_MeshCompression;
    uint8_t m_StreamCompression;
    bool m_IsReadable;
    bool m_KeepVertices;
    bool m_KeepIndices;
    uint32_t m_SmallMeshID;
    int32_t m_MeshUsageFlags;
    IndexContainer m_IndexBuffer;
    SubMeshContainer m_SubMeshes;
    MatrixContainer m_BindPose;
    BlendShapeData m_Shapes;
    BoneNameHashContainer m_BoneNameHashes;
    uint32_t m_RootBoneNameHash;
    BonesBoundsContainer m_CachedBonesBounds;
    BoneInfluenceContainer m_Skin;
    TwoBoneInfluenceContainer m_CachedTwoBoneSkin;
    OneBoneInfluenceContainer m_CachedOneBoneSkin;
    int32_t m_CachedMaxBoneIndex;
    AABB m_LocalAABB;
    CollisionMeshData m_CollisionData;
    MeshUserList m_MeshUsers;
    IntermediateUsers m_IntermediateRendererUsers;
    uint32_t m_RenderThreadFence;
    bool m_WaitForRenderThread;
    int32_t m_InstanceOwnerID;
    VBO* m_SharedVBO;
    uint32_t m_VBOChannels;
    bool m_VertexUploadPending;
    bool m_IndexUploadPending;
    bool m_DynamicBuffers;
    bool m_ExcludeFromVBOStats;
    bool m_ColorsInDeviceOrder;
};

// The index buffer's field: its bytes, then padding to four inside the field.
struct MeshIndexBufferField
{
    Mesh::IndexContainer& bytes;

    static const char* GetTypeString() { return "vector"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(bytes);
        transfer.Align();
    }
};

template<class TransferFunction>
void Mesh::TransferRawGeometry(TransferFunction& transfer, IndexContainer& indices, BoneInfluenceContainer& skin, VertexData& vertices)
{
    MeshIndexBufferField indexField { indices };
    transfer.Transfer(indexField, "m_IndexBuffer", kMetaHiddenField);
    transfer.Transfer(skin, "m_Skin", kMetaHiddenField);
    transfer.Transfer(vertices, "m_VertexData", kMetaHiddenField);
}

template<class TransferFunction>
bool Mesh::DecompressReadRecord(TransferFunction& transfer, const CompressedMesh& record)
{
    // The tolerant reader decompresses only a record the stored data holds: a mesh whose data
    // lacks it keeps the geometry it had.
    if constexpr (std::is_same<TransferFunction, SafeBinaryRead>::value)
    {
        if (!transfer.DidReadLastField())
            return true;
    }
    return record.Decompress(*this);
}

template<class TransferFunction>
void Mesh::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if (VertexData::ReadsOlderLayout(transfer.GetFlags()))
    {
        TransferOlderLayout(transfer);
        return;
    }
    transfer.SetVersion(8);
    // Stored colours are always red, green, blue, alpha; the mesh's own order is restored at
    // the end, for what it holds then.
    const bool colorsWereInDeviceOrder = m_ColorsInDeviceOrder;
    if (colorsWereInDeviceOrder)
    {
        ExchangeColorRedAndBlue();
        m_ColorsInDeviceOrder = false;
    }

    transfer.Transfer(m_SubMeshes, "m_SubMeshes", kMetaHiddenField);
    transfer.Transfer(m_Shapes, "m_Shapes", kMetaHiddenField);
    transfer.Transfer(m_BindPose, "m_BindPose", kMetaHiddenField);
    transfer.Transfer(m_BoneNameHashes, "m_BoneNameHashes", kMetaHiddenField);
    transfer.Transfer(m_RootBoneNameHash, "m_RootBoneNameHash", kMetaHiddenField);
    transfer.Transfer(m_MeshCompression, "m_MeshCompression", kMetaHiddenField);
    transfer.Transfer(m_StreamCompression, "m_StreamCompression", kMetaHiddenField);
    transfer.Transfer(m_IsReadable, "m_IsReadable", kMetaHiddenField);
    transfer.Transfer(m_KeepVertices, "m_KeepVertices", kMetaHiddenField);
    transfer.Transfer(m_KeepIndices, "m_KeepIndices", kMetaHiddenField);
    transfer.Align();

    // A compressed mesh stores its geometry in m_CompressedMesh and the raw fields empty; a copy
    // in memory (cloning) carries the raw geometry whatever the level.
    const bool rawGeometry = m_MeshCompression == 0 || (transfer.GetFlags() & kTransferSkipComponentLinks) != 0;
    bool perChannelVertices = false;
    if constexpr (std::is_same<TransferFunction, SafeBinaryRead>::value)
        perChannelVertices = rawGeometry && transfer.IsVersionSmallerOrEqual(5);
    if (perChannelVertices)
    {
        MeshIndexBufferField indexField { m_IndexBuffer };
        transfer.Transfer(indexField, "m_IndexBuffer", kMetaHiddenField);
        transfer.Transfer(m_Skin, "m_Skin", kMetaHiddenField);
        if (transfer.ConvertEndianess())
            ByteSwapIndices();
        if constexpr (std::is_same<TransferFunction, SafeBinaryRead>::value)
            ReadPerChannelVertices(transfer);
    }
    else if (rawGeometry)
    {
        TransferRawGeometry(transfer, m_IndexBuffer, m_Skin, m_VertexData);
        if (transfer.IsReading() && transfer.ConvertEndianess())
        {
            ByteSwapIndices();
            m_VertexData.SwapEndianess();
        }
    }
    else
    {
        // Read into scratch and dropped, or written empty.
        IndexContainer scratchIndices;
        BoneInfluenceContainer scratchSkin(kMemTempAlloc);
        VertexData scratchVertices;
        TransferRawGeometry(transfer, scratchIndices, scratchSkin, scratchVertices);
    }
    transfer.Align();

    CompressedMesh compressed;
    if (!rawGeometry && transfer.IsWriting())
        compressed.Compress(*this, m_MeshCompression);
    transfer.Transfer(compressed, "m_CompressedMesh", kMetaHiddenField);
    bool geometryRefused = false;
    if (!rawGeometry && transfer.IsReading())
        geometryRefused = !DecompressReadRecord(transfer, compressed);

    if (colorsWereInDeviceOrder)
    {
        ExchangeColorRedAndBlue();
        m_ColorsInDeviceOrder = true;
    }
    transfer.Transfer(m_LocalAABB, "m_LocalAABB", kMetaHiddenField);
    transfer.Transfer(m_MeshUsageFlags, "m_MeshUsageFlags", kMetaHiddenField);
    if constexpr (std::is_same<TransferFunction, SafeBinaryRead>::value)
    {
        if (!geometryRefused && transfer.IsVersionSmallerOrEqual(7))
            ConvertStoredVersion(transfer, false);
    }
    if (transfer.IsReading())
    {
        if (geometryRefused)
            DropReadGeometry();
        else
            CheckReadGeometry();
    }
}
