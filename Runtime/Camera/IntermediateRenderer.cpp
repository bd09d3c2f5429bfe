// The per-frame renderers: their pools, their fixed placement, joining the drawn asset's user
// list, drawing, and the functions that queue them on a camera's or the scene's list.
#include "Runtime/Camera/IntermediateRenderer.h"

#include "Runtime/Allocator/MemoryPool.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/IntermediateUsers.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Filters/DrawUtil.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
// One renderer per block, bubbles of 64 KiB.
const int kIntermediatePoolBubbleSize = 65536;
const float kIntermediateScaleTolerance = 0.00001f;

// Each renderer class has a pool of its own because the block size is the size of that class.
MemoryPool* gMeshIntermediatePool = nullptr;
MemoryPool* gSpriteIntermediatePool = nullptr;

// Made at start-up; a renderer queued before that (a test, a tool) makes its pool on first use.
MemoryPool& GetIntermediatePool(MemoryPool*& pool, const char* name, size_t blockSize)
{
    // The pointer is taken by reference, so a pool made here is stored in the caller's global and
    // found by the next call.
    if (pool == nullptr)
        pool = KORVA_NEW(MemoryPool, kMemPoolAlloc)(true, name, (int)blockSize, kIntermediatePoolBubbleSize, kMemPoolAlloc);
    return *pool;
}

void InitializeIntermediateRendererPools()
{
    // The name and block size match those in the class's operator new, so the pool is the same
    // whichever of the two calls makes it.
    GetIntermediatePool(gMeshIntermediatePool, "MeshIntermediateRenderer", sizeof(MeshIntermediateRenderer));
    GetIntermediatePool(gSpriteIntermediatePool, "SpriteIntermediateRenderer", sizeof(SpriteIntermediateRenderer));
}

void CleanupIntermediateRendererPools()
{
    // The pools are checked one by one, since first use makes only the pool it needs and the other
    // may not exist.
    if (gMeshIntermediatePool != nullptr)
        KORVA_DELETE(gMeshIntermediatePool, kMemPoolAlloc);
    if (gSpriteIntermediatePool != nullptr)
        KORVA_DELETE(gSpriteIntermediatePool, kMemPoolAlloc);
}

// Constructing this static object registers both callbacks with the runtime's start-up and
// clean-up.
RegisterRuntimeInitializeAndCleanup s_IntermediateRendererPoolCallbacks(&InitializeIntermediateRendererPools, &CleanupIntermediateRendererPools, 0);

// The renderer must be initialised before it is queued: the list is given the layer stored by
// Initialize, and before that GetLayer returns 0. A null camera selects the scene's list.
void QueueIntermediateRenderer(IntermediateRenderer* renderer, Camera* camera)
{
    IntermediateRenderers& list = camera != nullptr ? camera->GetIntermediateRenderers() : Korva::GetScene().m_IntermediateRenderers;
    list.Add(renderer, renderer->GetLayer());
}

// Without a resource manager, or when the material is not found, the reference carries instance ID
// 0 and the sprite is queued all the same.
PPtr<Korva::Material> GetDefaultSpriteMaterialForIntermediate()
{
    BuiltinResourceManager* resources = GetBuiltinResourceManagerPtr();
    Object* material = resources != nullptr ? resources->GetResource(kMaterialClassID, "Sprites-Default.mat") : nullptr;
    return PPtr<Korva::Material>(material != nullptr ? material->GetInstanceID() : 0);
}
}

// ---- common part ----

IntermediateRenderer::~IntermediateRenderer()
{
    // Leaves the asset's user list, so that an asset outliving this renderer does not notify a
    // destroyed object.
    m_UserNode.RemoveFromList();
    // After SetPropertyBlock this points into m_OwnProperties, a member that is destroyed before
    // the base class destructor runs, so the base must not find the old address.
    m_CustomProperties = nullptr;
}

void IntermediateRenderer::Initialize(const Matrix4x4f& matrix, const AABB& localBounds, PPtr<Korva::Material> material, int layer, bool castShadows, bool receiveShadows)
{
    m_DrawMaterial = material;
    // The cast handles both ends of the range in one test: -1 becomes a huge unsigned number, so
    // it fails the comparison just as 32 does, and both give layer 0.
    m_DrawLayer = (unsigned)layer < 32u ? layer : 0;
    m_CastShadows = castShadows;
    m_ReceiveShadows = receiveShadows;

    TransformInfo& info = m_TransformInfo;
    info.worldMatrix = matrix;
    // Starts at 1, so the inverse below is also 1 if ComputeTransformType does not set it.
    float uniformScale = 1.0f;
    info.transformType = ComputeTransformType(matrix, uniformScale, kIntermediateScaleTolerance);
    // A scale of 2 gives 0.5. A scale of zero, as from a flattened matrix, falls back to 1 and
    // avoids the division.
    info.invScale = uniformScale != 0.0f ? 1.0f / uniformScale : 1.0f;
    info.localAABB = localBounds;
    TransformAABB(localBounds, matrix, info.worldAABB);

    RendererBecameVisible();
    // UpdateTransformInfo is empty in this class, so the values filled in above are the final ones
    // and must be marked current here; no later update would compute them.
    SetTransformInfoCurrent();
}

void IntermediateRenderer::SetPropertyBlock(const MaterialPropertyBlock& properties)
{
    // The copy comes first, then the pointer to it, then the hash, which must describe the new
    // block. A second call replaces the earlier properties.
    m_OwnProperties = properties;
    m_CustomProperties = &m_OwnProperties;
    ComputeCustomPropertiesHash();
}

void IntermediateRenderer::ApplyCustomProperties() const
{
    if (m_CustomProperties != nullptr)
        GetGfxDevice().SetMaterialProperties(*m_CustomProperties);
}

// ---- meshes ----

void* MeshIntermediateRenderer::operator new(size_t size)
{
    // Blocks are sized for exactly this class. A derived class with more fields would inherit this
    // operator and ask for more than a block holds, so it needs its own operators and pool.
    return GetIntermediatePool(gMeshIntermediatePool, "MeshIntermediateRenderer", sizeof(MeshIntermediateRenderer)).Allocate(size);
}

void MeshIntermediateRenderer::operator delete(void* block)
{
    // Unlike operator new this makes no pool: a block to return can only have come from one that
    // already existed.
    if (gMeshIntermediatePool != nullptr)
        gMeshIntermediatePool->Deallocate(block);
}

void MeshIntermediateRenderer::Initialize(const Matrix4x4f& matrix, Mesh* mesh, const AABB& localBounds, PPtr<Korva::Material> material, int layer, bool castShadows, bool receiveShadows, int subMesh)
{
    m_DrawMesh = mesh;
    if (mesh != nullptr)
    {
        // Joining the mesh's user list is what brings OnAssetDeleted here, which clears m_DrawMesh
        // before a queued draw could use a dead mesh. The destructor takes the node out again.
        mesh->GetIntermediateUsers().AddUser(m_UserNode);
        // For a mesh with 3 submeshes, -1 and 3 both become 0. Without a mesh the index is kept as
        // given, which does no harm because Render returns before using it.
        if (subMesh < 0 || (unsigned)subMesh >= mesh->GetSubMeshCount())
            subMesh = 0;
    }
    m_DrawSubMesh = subMesh;
    IntermediateRenderer::Initialize(matrix, localBounds, material, layer, castShadows, receiveShadows);
}

void MeshIntermediateRenderer::Render(int, const ChannelAssigns& channels)
{
    // The mesh may have been null from the start or deleted between queuing and drawing; either
    // way the renderer stays in its list and draws nothing.
    if (m_DrawMesh == nullptr)
        return;
    // Must come before the draw call, because the device applies the properties to the draw that
    // follows.
    ApplyCustomProperties();
    DrawUtil::DrawMeshRaw(channels, *m_DrawMesh, m_DrawSubMesh);
}

// ---- sprites ----

void* SpriteIntermediateRenderer::operator new(size_t size)
{
    return GetIntermediatePool(gSpriteIntermediatePool, "SpriteIntermediateRenderer", sizeof(SpriteIntermediateRenderer)).Allocate(size);
}

void SpriteIntermediateRenderer::operator delete(void* block)
{
    if (gSpriteIntermediatePool != nullptr)
        gSpriteIntermediatePool->Deallocate(block);
}

void SpriteIntermediateRenderer::Initialize(const Matrix4x4f& matrix, Sprite* sprite, const AABB& localBounds, PPtr<Korva::Material> material, int layer, const ColorRGBA32& color)
{
    m_DrawSprite = sprite;
    if (sprite != nullptr)
        sprite->GetIntermediateUsers().AddUser(m_UserNode);
    // Maps bytes to the range 0 to 1: 255 becomes 1.0 and 51 becomes 0.2.
    m_DrawColor = ColorRGBAf(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f);
    // The conversion to a pointer looks the object up, so a reference whose object is gone counts
    // as missing too, not just an empty one.
    Korva::Material* resolved = material;
    if (resolved == nullptr)
        material = GetDefaultSpriteMaterialForIntermediate();
    // Sprites queued this way neither cast nor receive shadows.
    IntermediateRenderer::Initialize(matrix, localBounds, material, layer, false, false);
}

void SpriteIntermediateRenderer::Render(int, const ChannelAssigns& channels)
{
    // Null when no sprite was given or when OnAssetDeleted has cleared it since queuing.
    if (m_DrawSprite == nullptr)
        return;
    ApplyCustomProperties();
    DrawUtil::DrawSpriteRaw(channels, *m_DrawSprite, m_DrawColor);
}

// ---- queuing ----

IntermediateRenderer* AddMeshIntermediateRenderer(const Matrix4x4f& matrix, Mesh* mesh, const AABB& localBounds, PPtr<Korva::Material> material, int layer, bool castShadows, bool receiveShadows, int subMesh, Camera* camera)
{
    MeshIntermediateRenderer* renderer = new MeshIntermediateRenderer();
    renderer->Initialize(matrix, mesh, localBounds, material, layer, castShadows, receiveShadows, subMesh);
    // From here the list owns the renderer and destroys it after use. The caller may still adjust
    // the returned object, for instance with SetPropertyBlock, but must not delete it or keep it
    // beyond that use.
    QueueIntermediateRenderer(renderer, camera);
    return renderer;
}

IntermediateRenderer* AddMeshIntermediateRenderer(const Matrix4x4f& matrix, Mesh* mesh, PPtr<Korva::Material> material, int layer, bool castShadows, bool receiveShadows, int subMesh, Camera* camera)
{
    // A null mesh is still queued, with zero bounds, so the caller gets a valid renderer back.
    const AABB bounds = mesh != nullptr ? mesh->GetBounds() : AABB::zero;
    return AddMeshIntermediateRenderer(matrix, mesh, bounds, material, layer, castShadows, receiveShadows, subMesh, camera);
}

IntermediateRenderer* AddSpriteIntermediateRenderer(const Matrix4x4f& matrix, Sprite* sprite, const AABB& localBounds, PPtr<Korva::Material> material, int layer, const ColorRGBA32& color, Camera* camera)
{
    SpriteIntermediateRenderer* renderer = new SpriteIntermediateRenderer();
    renderer->Initialize(matrix, sprite, localBounds, material, layer, color);
    // Queued after Initialize for the same reason as meshes: the layer has to be known by then.
    // Ownership passes to the list here as well.
    QueueIntermediateRenderer(renderer, camera);
    return renderer;
}

IntermediateRenderer* AddSpriteIntermediateRenderer(const Matrix4x4f& matrix, Sprite* sprite, PPtr<Korva::Material> material, int layer, const ColorRGBA32& color, Camera* camera)
{
    // The sprite's bounds are read once, now; a later change to them does not move the queued
    // draw.
    const AABB bounds = sprite != nullptr ? sprite->GetBounds() : AABB::zero;
    return AddSpriteIntermediateRenderer(matrix, sprite, bounds, material, layer, color, camera);
}
